// Whole process against whole process, PNG files in and indexed PNG files out: the real program
// (its window under the virtual X server, its start-up, its workers) running one `batch.run` of the
// built-in "default" profile from VANTOLIN_COMMANDS, beside pngquant --speed 3 on one thread over the
// same files. Once for one 2048 x 2048 photo-like PNG, once for 200 photo-like 256 x 256 PNGs
// (pngquant run file by file, as a person would). Counters: the bytes written.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "benchmarks/run_tool.h"
#include "benchmarks/scratch_dir.h"
#include "vantolin-core/image/io/png_writer.h"
#include "vantolin-core/tests/photo_image.h"

namespace {

namespace fs = std::filesystem;
namespace core = vantolin::core;

constexpr int kSmallFiles = 200;

void write_file(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// "photo": the one large photo (the one the palette benchmarks use); "small": the 200 small ones.
const vantolin::bench::ScratchDir& sources() {
  static const vantolin::bench::ScratchDir dir("vantolin-program-batch-bench");
  static const bool made = [] {
    for (const char* sub : {"photo", "small", "cfg"}) fs::create_directories(dir.path() / sub);
    const auto photo = vantolin::bench::photo_like(2048, 2048, 1);
    write_file(dir.path() / "photo" / "photo.png", core::encodeRgba8(photo.pixels, photo.width, photo.height, 6).value());
    for (int i = 0; i < kSmallFiles; ++i) {
      const auto small = vantolin::bench::photo_like(256, 256, static_cast<std::uint32_t>(i + 1));
      char name[32];
      std::snprintf(name, sizeof name, "photo-%03d.png", i);
      write_file(dir.path() / "small" / name, core::encodeRgba8(small.pixels, small.width, small.height, 6).value());
    }
    return true;
  }();
  (void)made;
  return dir;
}

std::vector<fs::path> pngs_in(const fs::path& folder) {
  std::vector<fs::path> out;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.is_regular_file() && entry.path().extension() == ".png") out.push_back(entry.path());
  return out;
}

double bytes_in(const fs::path& folder) {
  std::uintmax_t total = 0;
  for (const fs::path& p : pngs_in(folder)) total += fs::file_size(p);
  return double(total);
}

// The program with its own settings folder, so no profile of the person running it changes the work.
void program_batch(benchmark::State& state, const char* sub) {
  const fs::path root = sources().path();
  const fs::path out = root / (std::string(sub) + "-ours");
  const std::vector<std::string> env{"VANTOLIN_COMMANDS=batch.run " + (root / sub).string() + " default --outDir " + out.string(),
                                     "XDG_CONFIG_HOME=" + (root / "cfg").string(), "APPDATA="};
  const std::size_t files = pngs_in(root / sub).size();
  for (auto _ : state) {
    fs::remove_all(out);
    if (!vantolin::bench::run_tool({VANTOLIN_PROGRAM}, env)) {
      state.SkipWithError("the program failed (run the benchmarks under scripts/with-xvfb.sh)");
      return;
    }
  }
  if (pngs_in(out).size() != files) state.SkipWithError("not every file was written");
  state.SetItemsProcessed(state.iterations() * std::int64_t(files));
  state.counters["bytes_out"] = bytes_in(out);
}

void pngquant_files(benchmark::State& state, const char* sub) {
  const fs::path root = sources().path();
  const fs::path out = root / (std::string(sub) + "-pngquant");
  fs::create_directories(out);
  const std::vector<fs::path> files = pngs_in(root / sub);
  for (auto _ : state) {
    for (const fs::path& in : files) {
      if (!vantolin::bench::run_tool({"pngquant", "--speed", "3", "--force", "--output", (out / in.filename()).string(),
                                      "256", in.string()},
                                     vantolin::bench::one_thread_env())) {
        state.SkipWithError("pngquant failed (it comes from scripts/install-deps.sh)");
        return;
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * std::int64_t(files.size()));
  state.counters["bytes_out"] = bytes_in(out);
}

void BM_ProgramBatchPhoto(benchmark::State& state) { program_batch(state, "photo"); }
void BM_ProgramPngquantPhoto(benchmark::State& state) { pngquant_files(state, "photo"); }
void BM_ProgramBatchSmall(benchmark::State& state) { program_batch(state, "small"); }
void BM_ProgramPngquantSmall(benchmark::State& state) { pngquant_files(state, "small"); }
BENCHMARK(BM_ProgramBatchPhoto)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_ProgramPngquantPhoto)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_ProgramBatchSmall)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_ProgramPngquantSmall)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
