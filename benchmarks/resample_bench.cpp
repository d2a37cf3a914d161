// Benchmarks of the Lanczos resize on the generated photo, beside one-thread ImageMagick and PIL:
// plane to plane and RGBA8 to RGBA8 (raw files for the peers), and PNG file to PNG file.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "benchmarks/run_tool.h"
#include "benchmarks/scratch_dir.h"
#include "vantolin-core/image/io/png_reader.h"
#include "vantolin-core/image/io/png_writer.h"
#include "vantolin-core/tests/photo_image.h"
#include "vantolin-core/image/pipeline/stage_ops.h"
#include "vantolin-core/image/resample/dering.h"
#include "vantolin-core/image/resample/resample.h"

namespace {

namespace core = vantolin::core;
namespace fs = std::filesystem;
using vantolin::bench::RgbaImage;

// The two resizes timed: a large preview downscale and an upscale.
struct Job {
  std::uint32_t from, to;
};
constexpr Job kJobs[] = {{4096, 1024}, {512, 2048}};

const RgbaImage& photo(std::uint32_t side) {
  static std::map<std::uint32_t, RgbaImage> cache;
  auto it = cache.find(side);
  if (it == cache.end()) it = cache.emplace(side, vantolin::bench::photo_like(side, side, 1)).first;
  return it->second;
}

// A scratch folder for the raw files the peers read, removed at exit.
const fs::path& scratch() {
  static const vantolin::bench::ScratchDir s("vantolin-resample-bench");
  return s.path();
}

fs::path raw_photo(std::uint32_t side) {
  const fs::path p = scratch() / ("photo" + std::to_string(side) + ".rgba");
  if (!fs::exists(p)) {
    const RgbaImage& img = photo(side);
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(img.pixels.data()), std::streamsize(img.pixels.size()));
  }
  return p;
}

// The pipeline's byte conversions (sRGB values, premultiplied), so both sides go from RGBA8 to RGBA8.
core::SharedPlane to_plane(const RgbaImage& img) {
  auto p =
      std::make_shared<core::RgbaPlane>(core::RgbaPlane{std::vector<float>(img.pixels.size()), img.width, img.height});
  for (std::size_t i = 0; i < img.pixels.size(); i += 4) {
    const double a = img.pixels[i + 3] / 255.0;
    for (int c = 0; c < 3; ++c) p->values[i + c] = float(img.pixels[i + c] / 255.0 * a);
    p->values[i + 3] = float(a);
  }
  return p;
}

std::vector<std::uint8_t> to_bytes(const core::RgbaPlane& p) {
  std::vector<std::uint8_t> out(p.values.size());
  for (std::size_t i = 0; i < out.size(); i += 4) {
    const double a = p.values[i + 3];
    if (a <= 0) continue;
    out[i + 3] = a >= 1 ? 255 : std::uint8_t(std::floor(a * 255 + 0.5));
    for (int c = 0; c < 3; ++c)
      out[i + c] = std::uint8_t(std::floor(std::clamp(p.values[i + c] / a, 0.0, 1.0) * 255 + 0.5));
  }
  return out;
}

// The resample stage for Lanczos, as the pipeline runs it: the separable result alone, or the
// default blend of it with the radial result (box pre-shrink for large downscales, alpha
// de-ringing of both), the source read a row at a time.
core::SharedPlane lanczos(const core::PlaneRows& working, std::uint64_t w, std::uint64_t h, double blend) {
  const core::ResampleKernel kernel = core::ResampleKernel::lanczos(3);
  auto a = std::make_shared<core::RgbaPlane>(core::resample_separable(working, w, h, kernel, false));
  if (blend <= 0) return a;
  const double r = std::min(double(working.width) / double(w), double(working.height) / double(h));
  core::PlaneRows source = working;
  if (r >= 4) source = core::box_downscale_rows(working, std::uint64_t(std::max(std::floor(r * 0.5), 1.0)));
  auto b = std::make_shared<core::RgbaPlane>(core::resample_non_separable(source, w, h, kernel, false));
  const core::AlphaBounds bounds = core::alpha_bounds(working, w, h);
  core::dering_coverage(*a, bounds);
  core::dering_coverage(*b, bounds);
  return core::blend_planes(a, b, blend);
}
core::SharedPlane lanczos(const core::SharedPlane& working, std::uint64_t w, std::uint64_t h, double blend) {
  return lanczos(core::PlaneRows::of(*working), w, h, blend);
}
// RGBA8 in and out through the pipeline's own conversions.
std::vector<std::uint8_t> lanczos_bytes(const std::vector<std::uint8_t>& rgba, std::uint64_t side, std::uint64_t to,
                                        double blend) {
  return core::plane_to_rgba8(*lanczos(core::rgba8_rows(rgba, side, side, false), to, to, blend), false);
}

// Ours. Arg 0 picks the job; arg 1 is blend x 100 (0: separable only); arg 2 is 0 for plane to
// plane or 1 for RGBA8 in and out (what the pipeline does: it keeps no float plane).
void BM_ResampleOurs(benchmark::State& state) {
  const Job job = kJobs[state.range(0)];
  const double blend = double(state.range(1)) / 100;
  const bool bytes = state.range(2) != 0;
  const RgbaImage& img = photo(job.from);
  const core::SharedPlane working = to_plane(img);
  for (auto _ : state) {
    if (bytes) {
      auto out = lanczos_bytes(img.pixels, job.from, job.to, blend);
      benchmark::DoNotOptimize(out);
    } else {
      auto out = lanczos(working, job.to, job.to, blend);
      benchmark::DoNotOptimize(out);
    }
  }
  state.SetLabel(std::to_string(job.from) + " -> " + std::to_string(job.to) + (blend > 0 ? " default" : " separable") +
                 (bytes ? ", RGBA8 in and out" : ", plane to plane"));
}
BENCHMARK(BM_ResampleOurs)
    ->ArgsProduct({{0, 1}, {0, 45}, {0, 1}})
    ->ArgNames({"job", "blend", "bytes"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5);

// How the cost grows: the default Lanczos (blend 0.45), RGBA8 in and out, shrinking by 4 from
// three sides; items are source pixels.
void BM_ResampleSizes(benchmark::State& state) {
  const auto side = std::uint32_t(state.range(0));
  const RgbaImage& img = photo(side);
  for (auto _ : state) {
    auto out = lanczos_bytes(img.pixels, side, side / 4, 0.45);
    benchmark::DoNotOptimize(out);
  }
  state.SetItemsProcessed(state.iterations() * std::int64_t(side) * side);
}
BENCHMARK(BM_ResampleSizes)
    ->ArgName("side")
    ->Arg(1024)
    ->Arg(2048)
    ->Arg(4096)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// How far ImageMagick's bytes are from ours for the same resize, in 8-bit levels per channel:
// the mean and the largest difference, against our separable result and our default blend.
void compare_with_ours(benchmark::State& state, const Job& job, const fs::path& theirs_file) {
  // Once per job: the repetitions write the same bytes.
  static std::map<std::uint32_t, std::map<std::string, double>> done;
  auto& counters = done[job.from];
  if (counters.empty()) {
    std::ifstream file(theirs_file, std::ios::binary);
    const std::vector<std::uint8_t> theirs((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const core::SharedPlane working = to_plane(photo(job.from));
    for (const auto& [name, blend] : {std::pair{"separable", 0.0}, std::pair{"default", 0.45}}) {
      const std::vector<std::uint8_t> ours = to_bytes(*lanczos(working, job.to, job.to, blend));
      if (theirs.size() != ours.size()) {
        state.SkipWithError("ImageMagick's output has another size");
        return;
      }
      double sum = 0;
      int most = 0;
      for (std::size_t i = 0; i < ours.size(); ++i) {
        const int d = std::abs(int(ours[i]) - int(theirs[i]));
        sum += d;
        most = std::max(most, d);
      }
      counters[std::string("mean_diff_") + name] = sum / double(ours.size());
      counters[std::string("max_diff_") + name] = most;
    }
  }
  for (const auto& [name, value] : counters) state.counters[name] = value;
}

// ImageMagick on one thread, raw RGBA file in and out (its process start and file reads included);
// its output is then compared with ours (the counters).
void BM_ResampleImageMagick(benchmark::State& state) {
  const Job job = kJobs[state.range(0)];
  const std::string side = std::to_string(job.from), to = std::to_string(job.to);
  const std::string cmd = "convert -limit thread 1 -size " + side + "x" + side +
                          " -depth 8 'rgba:" + raw_photo(job.from).string() + "' -filter Lanczos -resize " + to + "x" +
                          to + "! 'rgba:" + (scratch() / "magick-out.rgba").string() + "'";
  for (auto _ : state) {
    if (std::system(cmd.c_str()) != 0) {
      state.SkipWithError("convert failed");
      return;
    }
  }
  compare_with_ours(state, job, scratch() / "magick-out.rgba");
  state.SetLabel(side + " -> " + to);
}
BENCHMARK(BM_ResampleImageMagick)
    ->DenseRange(0, 1)
    ->ArgName("job")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5);

// The same command without the resize: what ImageMagick spends on starting and on the files.
void BM_ImageMagickCopyOnly(benchmark::State& state) {
  const Job job = kJobs[state.range(0)];
  const std::string side = std::to_string(job.from);
  const std::string cmd = "convert -limit thread 1 -size " + side + "x" + side +
                          " -depth 8 'rgba:" + raw_photo(job.from).string() +
                          "' 'rgba:" + (scratch() / "magick-copy.rgba").string() + "'";
  for (auto _ : state) {
    if (std::system(cmd.c_str()) != 0) {
      state.SkipWithError("convert failed");
      break;
    }
  }
}
BENCHMARK(BM_ImageMagickCopyOnly)
    ->DenseRange(0, 1)
    ->ArgName("job")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5);

fs::path png_photo(std::uint32_t side) {
  const fs::path p = scratch() / ("photo" + std::to_string(side) + ".png");
  if (!fs::exists(p)) {
    const RgbaImage& img = photo(side);
    const auto png = core::encodeRgba8(img.pixels, img.width, img.height, 6).value();
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
  }
  return p;
}

// File to file, the same work as the ImageMagick pair below: the PNG read and decoded, the default
// Lanczos blend, the result encoded as PNG at the program's default level 9 and written.
// What a downscale wrote, measured the same way for each tool: its size in pixels, and its PSNR
// against the plain area average of the source (each output pixel the mean of the source pixels it
// covers, in stored values), over RGB. Only for whole-number reductions.
void output_counters(benchmark::State& state, const Job& job, const fs::path& written) {
  std::ifstream file(written, std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  auto image = core::decode_png(bytes);
  if (!image) {
    state.SkipWithError(("the output did not read back: " + image.error()).c_str());
    return;
  }
  state.counters["width"] = image->width;
  state.counters["height"] = image->height;
  if (job.to >= job.from || job.from % job.to != 0 || image->width != job.to || image->height != job.to) return;
  const std::uint32_t k = job.from / job.to;
  const RgbaImage& source = photo(job.from);
  double squared = 0;
  for (std::uint32_t y = 0; y < job.to; ++y)
    for (std::uint32_t x = 0; x < job.to; ++x)
      for (int c = 0; c < 3; ++c) {
        double sum = 0;
        for (std::uint32_t dy = 0; dy < k; ++dy)
          for (std::uint32_t dx = 0; dx < k; ++dx)
            sum += source.pixels[(std::size_t{y * k + dy} * job.from + x * k + dx) * 4 + c];
        const double d = image->rgba[(std::size_t{y} * job.to + x) * 4 + c] - sum / (k * k);
        squared += d * d;
      }
  const double mse = squared / (3.0 * job.to * job.to);
  state.counters["psnr_area_db"] = mse > 0 ? 10 * std::log10(255.0 * 255.0 / mse) : 99;
}

void BM_ResamplePngFileToFile(benchmark::State& state) {
  const Job job = kJobs[state.range(0)];
  const fs::path in = png_photo(job.from), out = scratch() / "ours-out.png";
  double written = 0;
  for (auto _ : state) {
    std::ifstream file(in, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    auto image = core::decode_png(bytes);
    if (!image) {
      state.SkipWithError(image.error().c_str());
      break;
    }
    const auto rgba = lanczos_bytes(image->rgba, job.from, job.to, 0.45);
    auto png = core::encodeRgba8(rgba, job.to, job.to, 9);
    if (!png) {
      state.SkipWithError(png.error().c_str());
      break;
    }
    std::ofstream(out, std::ios::binary)
        .write(reinterpret_cast<const char*>(png->data()), std::streamsize(png->size()));
    written = double(png->size());
  }
  state.counters["bytes_out"] = written;
  output_counters(state, job, out);
  state.SetLabel(std::to_string(job.from) + " -> " + std::to_string(job.to) + " default, PNG file to PNG file");
}
BENCHMARK(BM_ResamplePngFileToFile)
    ->DenseRange(0, 1)
    ->ArgName("job")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5);

// The whole ImageMagick process on one thread, PNG file in and out at its own PNG settings.
void BM_ResampleImageMagickPng(benchmark::State& state) {
  const Job job = kJobs[state.range(0)];
  const std::string to = std::to_string(job.to);
  const std::vector<std::string> args{"convert",
                                      "-limit",
                                      "thread",
                                      "1",
                                      png_photo(job.from).string(),
                                      "-filter",
                                      "Lanczos",
                                      "-resize",
                                      to + "x" + to + "!",
                                      (scratch() / "magick-out.png").string()};
  for (auto _ : state) {
    if (!vantolin::bench::run_tool(args)) {
      state.SkipWithError("convert failed");
      break;
    }
  }
  state.counters["bytes_out"] = double(fs::file_size(scratch() / "magick-out.png"));
  output_counters(state, job, scratch() / "magick-out.png");
  state.SetLabel(std::to_string(job.from) + " -> " + to + ", PNG file to PNG file");
}
BENCHMARK(BM_ResampleImageMagickPng)
    ->DenseRange(0, 1)
    ->ArgName("job")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5);

// PIL's resize(LANCZOS), timed inside Python around the call alone.
const char* kPilTimer = R"PY(
import sys, time
from PIL import Image
side, to = int(sys.argv[2]), int(sys.argv[3])
im = Image.frombytes('RGBA', (side, side), open(sys.argv[1], 'rb').read())
t = time.perf_counter()
im.resize((to, to), Image.LANCZOS)
print(time.perf_counter() - t)
)PY";

void BM_ResamplePil(benchmark::State& state) {
  const Job job = kJobs[state.range(0)];
  const fs::path script = scratch() / "pil_timer.py";
  if (!fs::exists(script)) std::ofstream(script) << kPilTimer;
  const std::string cmd = "/usr/bin/python3 '" + script.string() + "' '" + raw_photo(job.from).string() + "' " +
                          std::to_string(job.from) + " " + std::to_string(job.to);
  for (auto _ : state) {
    FILE* pipe = ::popen(cmd.c_str(), "r");
    double seconds = -1;
    if (pipe) {
      if (std::fscanf(pipe, "%lf", &seconds) != 1) seconds = -1;
      ::pclose(pipe);
    }
    if (seconds < 0) {
      state.SkipWithError("PIL failed");
      break;
    }
    state.SetIterationTime(seconds);
  }
  state.SetLabel(std::to_string(job.from) + " -> " + std::to_string(job.to));
}
BENCHMARK(BM_ResamplePil)
    ->DenseRange(0, 1)
    ->ArgName("job")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Repetitions(5);

}  // namespace
