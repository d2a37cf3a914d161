// Whole process against whole process, PNG files in and indexed PNG files out: the real program
// (its window under the virtual X server, its start-up, its workers) running one `batch.run` of the
// built-in "default" profile from VANTOLIN_COMMANDS, beside pngquant --speed 3 on one thread over the
// same files. Once for one 2048 x 2048 photo-like PNG, once for 200 photo-like 256 x 256 PNGs
// (pngquant run file by file, as a person would). Counters: the bytes written. And the program
// left idle, its processor time over two seconds. VANTOLIN_BENCH_PROGRAM names another build of the
// program to time (an older one, beside this one).
#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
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
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// "photo": the one large photo (the one the palette benchmarks use); "small": the 200 small ones.
const vantolin::bench::ScratchDir& sources() {
  static const vantolin::bench::ScratchDir dir("vantolin-program-batch-bench");
  static const bool made = [] {
    for (const char* sub : {"photo", "small", "cfg"}) fs::create_directories(dir.path() / sub);
    const auto photo = vantolin::bench::photo_like(2048, 2048, 1);
    write_file(dir.path() / "photo" / "photo.png",
               core::encodeRgba8(photo.pixels, photo.width, photo.height, 6).value());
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

double bytes_in(const fs::path& folder) { return vantolin::bench::folder_bytes(folder, ".png"); }

std::string program() {
  const char* other = std::getenv("VANTOLIN_BENCH_PROGRAM");
  return other && *other ? other : VANTOLIN_PROGRAM;
}

// The program with its own settings folder, so no profile of the person running it changes the work.
void program_batch(benchmark::State& state, const char* sub) {
  const fs::path root = sources().path();
  const fs::path out = root / (std::string(sub) + "-ours");
  const std::vector<std::string> env{
      "VANTOLIN_COMMANDS=batch.run " + (root / sub).string() + " default --outDir " + out.string(),
      "XDG_CONFIG_HOME=" + (root / "cfg").string(), "APPDATA="};
  const std::size_t files = pngs_in(root / sub).size();
  for (auto _ : state) {
    fs::remove_all(out);
    if (!vantolin::bench::run_tool({program()}, env)) {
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
      if (!vantolin::bench::run_tool(
              {"pngquant", "--speed", "3", "--force", "--output", (out / in.filename()).string(), "256", in.string()},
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

// User plus system time of a process in clock ticks (1/100 s).
long process_ticks(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::stol(field);
    if (i == 15) stime = std::stol(field);
  }
  return utime + stime;
}

// The program with nothing to do: two seconds after it started, its processor time over the next
// two ("ticks", 1/100 s each; a busy loop would take 200). The time is the two seconds waited.
void BM_ProgramIdle(benchmark::State& state) {
  const std::string exe = program();
  const std::string config = "XDG_CONFIG_HOME=" + (sources().path() / "cfg").string();
  for (auto _ : state) {
    std::vector<char*> envp;
    for (char** e = environ; *e != nullptr; ++e)
      if (std::strncmp(*e, "XDG_CONFIG_HOME=", 16) != 0 && std::strncmp(*e, "VANTOLIN_COMMANDS=", 18) != 0)
        envp.push_back(*e);
    envp.push_back(const_cast<char*>(config.c_str()));
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(exe.c_str()), nullptr};
    pid_t pid = 0;
    if (::posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, envp.data()) != 0) {
      state.SkipWithError("the program did not start");
      return;
    }
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const long before = process_ticks(pid);
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const long after = process_ticks(pid);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (before < 0 || after < 0) {
      state.SkipWithError("the program ended while idle (run the benchmarks under scripts/with-xvfb.sh)");
      return;
    }
    state.counters["ticks"] = static_cast<double>(after - before);
  }
}
BENCHMARK(BM_ProgramIdle)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

}  // namespace
