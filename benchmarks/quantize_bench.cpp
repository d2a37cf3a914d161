// Benchmarks of palette building and dithering on a generated 2048 x 2048 photo, beside pngquant and
// libimagequant.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <libimagequant.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "benchmarks/scratch_dir.h"
#include "vantolin-core/tests/photo_image.h"
#include "png_min.h"
#include "vantolin-core/image/colour/oklab.h"
#include "vantolin-core/image/dither/dither.h"
#include "vantolin-core/image/io/png_reader.h"
#include "vantolin-core/image/io/png_writer.h"
#include "vantolin-core/image/quantize/matcher.h"
#include "vantolin-core/image/quantize/palette.h"

namespace {

using vantolin::bench::RgbaImage;
namespace core = vantolin::core;

const RgbaImage& photo() {
  static const RgbaImage image = vantolin::bench::photo_like(2048, 2048, 1);
  return image;
}

const std::filesystem::path& work_dir() {
  static const vantolin::bench::ScratchDir dir("vantolin-bench");
  return dir.path();
}

// The image settings' defaults: Variance split in OKLab, alpha weight 0.5, no refinement.
core::QuantizeParams default_params(double size, bool refine = false) {
  core::QuantizeParams p;
  p.weights = core::PaletteWeights{};
  p.size = size;
  p.refine = refine;
  return p;
}

core::DitherParams dither_of(core::DitherMethod method, double strength = 0.35) {
  core::DitherParams d;
  d.method = method;
  d.strength = strength;
  d.alpha_strength = strength;
  return d;
}

std::vector<std::uint8_t> quantise(const RgbaImage& img, double size, const core::DitherParams& dither,
                                   bool refine = false) {
  const core::BuiltPalette built = core::build_palette(img.pixels, img.width, img.height, default_params(size, refine));
  const auto indices =
      core::match_to_palette(img.pixels, img.width, img.height, built.palette, built.has_transparent,
                             std::uint8_t(built.transparent_index), core::PaletteSpace::Oklab, 0.5, dither);
  std::vector<std::uint8_t> out(indices.size() * 4);
  for (std::size_t i = 0; i < indices.size(); ++i) {
    std::copy_n(built.palette.begin() + std::ptrdiff_t(indices[i]) * 4, 4, out.begin() + std::ptrdiff_t(i * 4));
  }
  return out;
}

// The same palette with every pixel sent to its truly nearest entry, without the matcher's memo.
std::vector<std::uint8_t> quantise_exact(const RgbaImage& img, double size) {
  const core::BuiltPalette built = core::build_palette(img.pixels, img.width, img.height, default_params(size));
  const core::PaletteMatcher matcher(built.palette, core::PaletteSpace::Oklab, 0.5);
  std::vector<std::uint8_t> out(img.pixels.size());
  for (std::size_t i = 0; i < img.pixels.size(); i += 4) {
    const std::uint8_t* c = img.pixels.data() + i;
    const std::uint32_t index = matcher.scan_nearest(c[0], c[1], c[2], c[3]);
    std::copy_n(built.palette.begin() + std::ptrdiff_t(index) * 4, 4, out.begin() + std::ptrdiff_t(i));
  }
  return out;
}

// Mean Euclidean OKLab distance between two opaque images.
double mean_oklab_error(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  double sum = 0;
  const std::size_t n = a.size() / 4;
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t* p = a.data() + i * 4;
    const std::uint8_t* q = b.data() + i * 4;
    if (p[0] == q[0] && p[1] == q[1] && p[2] == q[2]) continue;
    const core::Oklab x = core::srgb8_to_oklab(p[0], p[1], p[2]);
    const core::Oklab y = core::srgb8_to_oklab(q[0], q[1], q[2]);
    sum += std::sqrt((x.L - y.L) * (x.L - y.L) + (x.a - y.a) * (x.a - y.a) + (x.b - y.b) * (x.b - y.b));
  }
  return sum / double(n);
}

// On one thread, as ours runs.
std::string pngquant_command(const std::filesystem::path& in, const std::filesystem::path& out, int colours,
                             bool dither) {
  std::string cmd = "OMP_NUM_THREADS=1 pngquant --speed 3 --force ";
  if (!dither) cmd += "--nofs ";
  cmd += "--output '" + out.string() + "' " + std::to_string(colours) + " '" + in.string() + "'";
  return cmd;
}

void print_quality_table() {
  struct Named {
    std::string name;
    RgbaImage image;
  };
  std::vector<Named> set;
  set.push_back({"photo 2048x2048", photo()});
  set.push_back({"photo 512x512", vantolin::bench::photo_like(512, 512, 2)});
  set.push_back({"hue sweep 512x512", vantolin::bench::smooth_sweep(512, 512)});
  set.push_back({"flat art 512x512", vantolin::bench::flat_art(512, 512, 3)});
  std::printf("Mean OKLab error (lower is better); pngquant 2.17 --speed 3 on the same pixels\n");
  std::printf(
      "ours: default settings (Variance, OKLab, alpha weight 0.5); exact: no memo; +ref: refinement on;\n"
      "fs.35 / fs1: Floyd-Steinberg at strength 0.35 (the default) / 1; pq fs: pngquant's own dithering\n");
  std::printf("%-20s %6s %10s %10s %10s %10s %10s %10s %10s\n", "image", "colours", "ours none", "ours exact",
              "ours +ref", "pq --nofs", "ours fs.35", "ours fs1", "pq fs");
  for (const Named& n : set) {
    const auto in = work_dir() / "quality-in.png";
    const auto out = work_dir() / "quality-out.png";
    vantolin::bench::write_png_rgba(in.string(), n.image);
    for (int colours : {256, 16}) {
      auto pq = [&](bool dither) {
        if (std::system(pngquant_command(in, out, colours, dither).c_str()) != 0) return -1.0;
        const auto back = vantolin::bench::read_png(out.string());
        return back ? mean_oklab_error(n.image.pixels, back->pixels) : -1.0;
      };
      const double ours_none =
          mean_oklab_error(n.image.pixels, quantise(n.image, colours, dither_of(core::DitherMethod::None)));
      const double ours_exact = mean_oklab_error(n.image.pixels, quantise_exact(n.image, colours));
      const double ours_refined =
          mean_oklab_error(n.image.pixels, quantise(n.image, colours, dither_of(core::DitherMethod::None), true));
      const double ours_fs =
          mean_oklab_error(n.image.pixels, quantise(n.image, colours, dither_of(core::DitherMethod::Floyd)));
      const double ours_fs1 =
          mean_oklab_error(n.image.pixels, quantise(n.image, colours, dither_of(core::DitherMethod::Floyd, 1)));
      std::printf("%-20s %6d %10.5f %10.5f %10.5f %10.5f %10.5f %10.5f %10.5f\n", n.name.c_str(), colours, ours_none,
                  ours_exact, ours_refined, pq(false), ours_fs, ours_fs1, pq(true));
    }
  }
  std::fflush(stdout);
}

const core::BuiltPalette& photo_palette(double size) {
  static std::map<double, core::BuiltPalette> cache;
  auto it = cache.find(size);
  if (it == cache.end()) {
    it = cache.emplace(size, core::build_palette(photo().pixels, photo().width, photo().height, default_params(size)))
             .first;
  }
  return it->second;
}

void BM_BuildPalette(benchmark::State& state) {
  const RgbaImage& img = photo();
  for (auto _ : state) {
    auto built = core::build_palette(img.pixels, img.width, img.height, default_params(double(state.range(0))));
    benchmark::DoNotOptimize(built);
  }
  state.counters["colour_count"] = double(photo_palette(double(state.range(0))).colour_count);
  state.counters["coarse"] = photo_palette(double(state.range(0))).coarse ? 1 : 0;
}
BENCHMARK(BM_BuildPalette)->Arg(256)->Arg(16)->Unit(benchmark::kMillisecond);

// The default palette of 256 colours at three sizes of photo. Below 524,288 distinct colours the
// histogram is exact, above it coarse (the counter says how many colours it kept): the pixels a
// second are the counter to compare.
void BM_BuildPaletteSizes(benchmark::State& state) {
  const auto side = std::uint32_t(state.range(0));
  const RgbaImage img = side == 2048 ? photo() : vantolin::bench::photo_like(side, side, 1);
  for (auto _ : state) {
    auto built = core::build_palette(img.pixels, img.width, img.height, default_params(256));
    benchmark::DoNotOptimize(built);
  }
  state.SetItemsProcessed(state.iterations() * std::int64_t(side) * side);
  state.counters["colour_count"] =
      double(core::build_palette(img.pixels, img.width, img.height, default_params(256)).colour_count);
}
BENCHMARK(BM_BuildPaletteSizes)->ArgName("side")->Arg(512)->Arg(1024)->Arg(2048)->Unit(benchmark::kMillisecond);

// A 1024 x 1024 photo of just under 524,288 distinct colours, the most the exact histogram takes:
// the dearest image of its size for the palette. The photo's grain gives it more; a share of its
// pixels, found by halving, is kept and the rest rounded to multiples of 4.
std::size_t distinct_colours(const RgbaImage& img) {
  std::vector<std::uint32_t> colours(img.pixels.size() / 4);
  std::memcpy(colours.data(), img.pixels.data(), img.pixels.size());
  std::sort(colours.begin(), colours.end());
  return std::size_t(std::unique(colours.begin(), colours.end()) - colours.begin());
}

const RgbaImage& dense_photo() {
  static const RgbaImage image = [] {
    constexpr std::size_t kMaxExact = 524'288;
    const RgbaImage base = vantolin::bench::photo_like(1024, 1024, 5);
    if (distinct_colours(base) < kMaxExact) return base;
    auto mixed = [&](std::uint32_t keep) {  // keep out of 65536
      RgbaImage out = base;
      for (std::size_t i = 0; i < out.pixels.size() / 4; ++i) {
        if (((i * 2654435761u) >> 8 & 0xffff) < keep) continue;
        for (int c = 0; c < 3; ++c)
          out.pixels[i * 4 + c] = std::uint8_t(std::min(252, (out.pixels[i * 4 + c] + 2) / 4 * 4));
      }
      return out;
    };
    std::uint32_t lo = 0, hi = 65536;  // lo is under the limit, hi is not
    while (hi - lo > 1) {
      const std::uint32_t mid = (lo + hi) / 2;
      (distinct_colours(mixed(mid)) < kMaxExact ? lo : hi) = mid;
    }
    return mixed(lo);
  }();
  return image;
}

void BM_BuildPaletteDense(benchmark::State& state) {
  const RgbaImage& img = dense_photo();
  for (auto _ : state) {
    auto built = core::build_palette(img.pixels, img.width, img.height, default_params(256));
    benchmark::DoNotOptimize(built);
  }
  const core::BuiltPalette built = core::build_palette(img.pixels, img.width, img.height, default_params(256));
  state.counters["colour_count"] = double(built.colour_count);
  state.counters["coarse"] = built.coarse ? 1 : 0;
}
BENCHMARK(BM_BuildPaletteDense)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Match(benchmark::State& state) {
  const RgbaImage& img = photo();
  const auto method = core::DitherMethod(state.range(0));
  const core::BuiltPalette& built = photo_palette(double(state.range(1)));
  for (auto _ : state) {
    auto indices = core::match_to_palette(img.pixels, img.width, img.height, built.palette, built.has_transparent,
                                          std::uint8_t(built.transparent_index), core::PaletteSpace::Oklab, 0.5,
                                          dither_of(method));
    benchmark::DoNotOptimize(indices);
  }
}
// Methods: 0 none, 1 Bayer, 2 Floyd-Steinberg, 3 Atkinson.
// Wall time: the ordered dither runs on every core.
BENCHMARK(BM_Match)
    ->ArgsProduct({{0, 1, 2, 3}, {256, 16}})
    ->ArgNames({"method", "colours"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Floyd-Steinberg at 256 colours (the default) on photos of three sizes, each with its own
// palette: the pixels a second are the counter to compare.
void BM_MatchSizes(benchmark::State& state) {
  const auto side = std::uint32_t(state.range(0));
  const RgbaImage img = side == 2048 ? photo() : vantolin::bench::photo_like(side, side, 1);
  const core::BuiltPalette built =
      side == 2048 ? photo_palette(256) : core::build_palette(img.pixels, side, side, default_params(256));
  for (auto _ : state) {
    auto indices = core::match_to_palette(img.pixels, side, side, built.palette, built.has_transparent,
                                          std::uint8_t(built.transparent_index), core::PaletteSpace::Oklab, 0.5,
                                          dither_of(core::DitherMethod::Floyd));
    benchmark::DoNotOptimize(indices);
  }
  state.SetItemsProcessed(state.iterations() * std::int64_t(side) * side);
}
BENCHMARK(BM_MatchSizes)->ArgName("side")->Arg(512)->Arg(1024)->Arg(2048)->Unit(benchmark::kMillisecond);

// The peer of the Floyd-Steinberg pass (BM_MatchSizes/side:2048): libimagequant's remap with its
// dithering at its default level, on the same photo and our palette (its fixed colours), on one thread.
// Each call maps the image afresh (its own plain pass, then the diffusion).
void BM_LibimagequantRemapDither(benchmark::State& state) {
  const RgbaImage& img = photo();
  const core::BuiltPalette& built = photo_palette(256);
  // libimagequant spreads its plain pass over OpenMP threads; ours runs on one.
  if (auto set_threads = reinterpret_cast<void (*)(int)>(::dlsym(RTLD_DEFAULT, "omp_set_num_threads"))) set_threads(1);
  liq_attr* attr = liq_attr_create();
  const int entries = int(built.palette.size() / 4);
  liq_set_max_colors(attr, entries);
  liq_image* image = liq_image_create_rgba(attr, img.pixels.data(), int(img.width), int(img.height), 0);
  for (int e = 0; e < entries; ++e) {
    const std::uint8_t* c = &built.palette[std::size_t(e) * 4];
    liq_image_add_fixed_color(image, liq_color{c[0], c[1], c[2], c[3]});
  }
  liq_result* result = nullptr;
  if (!image || liq_image_quantize(image, attr, &result) != LIQ_OK) {
    state.SkipWithError("libimagequant could not take the palette");
  } else {
    liq_set_dithering_level(result, 1.0f);
    std::vector<std::uint8_t> indices(img.pixels.size() / 4);
    for (auto _ : state) {
      if (liq_write_remapped_image(result, image, indices.data(), indices.size()) != LIQ_OK) {
        state.SkipWithError("libimagequant's remap failed");
        break;
      }
      benchmark::DoNotOptimize(indices.data());
    }
    state.counters["entries"] = double(liq_get_palette(result)->count);
    liq_result_destroy(result);
  }
  if (image) liq_image_destroy(image);
  liq_attr_destroy(attr);
}
BENCHMARK(BM_LibimagequantRemapDither)->Unit(benchmark::kMillisecond)->UseRealTime();

// The other matches at the same three sizes and 256 colours: plain, Bayer and Atkinson (methods 0,
// 1, 3; Floyd-Steinberg is BM_MatchSizes). Bayer's goal is its wall time a pixel at 2048².
void BM_MatchMethodSizes(benchmark::State& state) {
  const auto side = std::uint32_t(state.range(0));
  const RgbaImage img = side == 2048 ? photo() : vantolin::bench::photo_like(side, side, 1);
  const core::BuiltPalette built =
      side == 2048 ? photo_palette(256) : core::build_palette(img.pixels, side, side, default_params(256));
  const auto method = core::DitherMethod(state.range(1));
  for (auto _ : state) {
    auto indices = core::match_to_palette(img.pixels, side, side, built.palette, built.has_transparent,
                                          std::uint8_t(built.transparent_index), core::PaletteSpace::Oklab, 0.5,
                                          dither_of(method));
    benchmark::DoNotOptimize(indices);
  }
  state.SetItemsProcessed(state.iterations() * std::int64_t(side) * side);
}
BENCHMARK(BM_MatchMethodSizes)
    ->ArgNames({"side", "method"})
    ->ArgsProduct({{512, 1024, 2048}, {0, 1, 3}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// What a preview of the default settings costs: the palette, then Floyd-Steinberg, in memory (no
// PNG decoding or encoding: not a pair for BM_Pngquant).
void BM_PaletteAndFloyd(benchmark::State& state) {
  const RgbaImage& img = photo();
  for (auto _ : state) {
    auto out = quantise(img, double(state.range(0)), dither_of(core::DitherMethod::Floyd));
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_PaletteAndFloyd)->Arg(256)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();

// The yardstick on the same image: the whole pngquant process on one thread, PNG file in, PNG file
// out (its start, PNG reading and writing included). Ours from file to file, as a whole process,
// is BM_ProgramBatchPhoto; BM_PaletteFileToFile below is the same work in this process.
void BM_Pngquant(benchmark::State& state) {
  const auto in = work_dir() / "photo.png";
  if (!std::filesystem::exists(in)) vantolin::bench::write_png_rgba(in.string(), photo());
  const auto out = work_dir() / "photo-out.png";
  const std::string cmd = pngquant_command(in, out, int(state.range(0)), true);
  for (auto _ : state) {
    if (std::system(cmd.c_str()) != 0) {
      state.SkipWithError("pngquant failed");
      break;
    }
  }
  state.counters["bytes_out"] = std::filesystem::exists(out) ? double(std::filesystem::file_size(out)) : 0;
}
BENCHMARK(BM_Pngquant)->Arg(256)->Arg(16)->ArgName("colours")->Unit(benchmark::kMillisecond)->UseRealTime();

// The peer of BM_BuildPaletteSizes: the whole pngquant process at 256 colours on the photos of the
// same sides. Its work is more than a palette (it dithers and writes too), so ours at half of it
// leaves room for the rest of a file's work.
void BM_PngquantSizes(benchmark::State& state) {
  const auto side = std::uint32_t(state.range(0));
  const auto in = work_dir() / ("photo-" + std::to_string(side) + ".png");
  if (!std::filesystem::exists(in)) {
    vantolin::bench::write_png_rgba(in.string(), side == 2048 ? photo() : vantolin::bench::photo_like(side, side, 1));
  }
  const auto out = work_dir() / ("photo-" + std::to_string(side) + "-out.png");
  const std::string cmd = pngquant_command(in, out, 256, true);
  for (auto _ : state) {
    if (std::system(cmd.c_str()) != 0) {
      state.SkipWithError("pngquant failed");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * std::int64_t(side) * side);
  state.counters["bytes_out"] = std::filesystem::exists(out) ? double(std::filesystem::file_size(out)) : 0;
}
BENCHMARK(BM_PngquantSizes)
    ->ArgName("side")
    ->Arg(512)
    ->Arg(1024)
    ->Arg(2048)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The peer of BM_BuildPaletteDense, as BM_PngquantSizes is of BM_BuildPaletteSizes.
void BM_PngquantDense(benchmark::State& state) {
  const auto in = work_dir() / "photo-dense.png";
  if (!std::filesystem::exists(in)) vantolin::bench::write_png_rgba(in.string(), dense_photo());
  const auto out = work_dir() / "photo-dense-out.png";
  const std::string cmd = pngquant_command(in, out, 256, true);
  for (auto _ : state) {
    if (std::system(cmd.c_str()) != 0) {
      state.SkipWithError("pngquant failed");
      break;
    }
  }
  state.counters["bytes_out"] = std::filesystem::exists(out) ? double(std::filesystem::file_size(out)) : 0;
}
BENCHMARK(BM_PngquantDense)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same work as BM_Pngquant in this process: the PNG file read and decoded, the palette, Floyd-
// Steinberg, the indexed PNG encoded at level 9 and written. The start of a process is left out.
void BM_PaletteFileToFile(benchmark::State& state) {
  const auto in = work_dir() / "photo.png";
  if (!std::filesystem::exists(in)) vantolin::bench::write_png_rgba(in.string(), photo());
  const auto out = work_dir() / "photo-ours.png";
  std::size_t written = 0;
  for (auto _ : state) {
    std::ifstream file(in, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    auto image = core::decode_png(bytes);
    if (!image) {
      state.SkipWithError(image.error().c_str());
      break;
    }
    const core::BuiltPalette built =
        core::build_palette(image->rgba, image->width, image->height, default_params(double(state.range(0))));
    const auto indices = core::match_to_palette(image->rgba, image->width, image->height, built.palette,
                                                built.has_transparent, std::uint8_t(built.transparent_index),
                                                core::PaletteSpace::Oklab, 0.5, dither_of(core::DitherMethod::Floyd));
    auto png = core::encodeIndexed(indices, built.palette, image->width, image->height, 9);
    if (!png) {
      state.SkipWithError(png.error().c_str());
      break;
    }
    std::ofstream(out, std::ios::binary)
        .write(reinterpret_cast<const char*>(png->data()), std::streamsize(png->size()));
    written = png->size();
  }
  state.counters["bytes_out"] = double(written);
}
BENCHMARK(BM_PaletteFileToFile)->Arg(256)->Arg(16)->ArgName("colours")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  bool quality = true;
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::string(argv[i]) == "--no-quality") quality = false;
    else args.push_back(argv[i]);
  }
  int count = int(args.size());
  benchmark::Initialize(&count, args.data());
  if (quality) print_quality_table();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
