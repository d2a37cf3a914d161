// Whole process against whole process, PNG files in and indexed PNG files out: the real program
// (its window under the virtual X server, its start-up, its workers) running one `batch.run` of the
// built-in "default" profile from VANTOLIN_COMMANDS, beside pngquant --speed 3 on one thread over the
// same files. Once for one 2048 x 2048 photo-like PNG, once for 200 photo-like 256 x 256 PNGs
// (pngquant run file by file, as a person would), and the same two on images of a second, unlike
// generator: one 2048 x 2048 of noise and hard edges, and 200 of sides 64 to 512, 40 of them with
// alpha. Counters: the bytes written. And the program
// left idle, its processor time over ten seconds. VANTOLIN_BENCH_PROGRAM names another build of the
// program to time (an older one, beside this one).
#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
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

// Not the photo generator: a gradient between four random corners under flat shapes with hard edges,
// grain of a strength of its own per image, and with `alpha` a soft vignette with hard-edged holes.
vantolin::bench::RgbaImage edges_and_noise(std::uint32_t width, std::uint32_t height, std::uint32_t seed, bool alpha) {
  auto next = [&seed] { return seed = seed * 747796405u + 2891336453u, (seed >> 8) & 0xffffff; };
  int corners[4][3];
  for (auto& c : corners)
    for (int& v : c) v = int(next() % 256);
  struct Shape {
    int x0, y0, x1, y1, rgb[3];
    bool round;
  };
  std::vector<Shape> shapes(6 + next() % 10);
  for (Shape& sh : shapes) {
    sh.x0 = int(next() % width), sh.y0 = int(next() % height);
    sh.x1 = sh.x0 + 4 + int(next() % (width / 2)), sh.y1 = sh.y0 + 4 + int(next() % (height / 2));
    for (int& v : sh.rgb) v = int(next() % 256);
    sh.round = next() % 2 == 0;
  }
  const int grain = int(next() % 40);
  vantolin::bench::RgbaImage img{std::vector<std::uint8_t>(std::size_t{width} * height * 4), width, height};
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      const double u = double(x) / width, v = double(y) / height;
      int rgb[3];
      for (int c = 0; c < 3; ++c)
        rgb[c] = int((1 - u) * (1 - v) * corners[0][c] + u * (1 - v) * corners[1][c] + (1 - u) * v * corners[2][c] +
                     u * v * corners[3][c]);
      for (const Shape& sh : shapes) {
        const int xi = int(x), yi = int(y);
        bool inside = xi >= sh.x0 && xi < sh.x1 && yi >= sh.y0 && yi < sh.y1;
        if (inside && sh.round) {
          const double cx = (sh.x0 + sh.x1) / 2.0, cy = (sh.y0 + sh.y1) / 2.0;
          const double rx = (sh.x1 - sh.x0) / 2.0, ry = (sh.y1 - sh.y0) / 2.0;
          inside = (xi - cx) * (xi - cx) / (rx * rx) + (yi - cy) * (yi - cy) / (ry * ry) <= 1;
        }
        if (inside) std::copy_n(sh.rgb, 3, rgb);
      }
      std::uint8_t* p = &img.pixels[(std::size_t{y} * width + x) * 4];
      for (int c = 0; c < 3; ++c)
        p[c] = std::uint8_t(std::clamp(rgb[c] + (grain ? int(next() % (2 * grain + 1)) - grain : 0), 0, 255));
      const double r = std::hypot(u - 0.5, v - 0.5);
      p[3] = !alpha                       ? 255
             : (x / 16 + y / 16) % 7 == 0 ? 0
                                          : std::uint8_t(std::clamp(int(255 * (1.2 - 1.6 * r)), 0, 255));
    }
  }
  return img;
}

// "photo": the one large photo (the one the palette benchmarks use); "small": the 200 small ones.
const vantolin::bench::ScratchDir& sources() {
  static const vantolin::bench::ScratchDir dir("vantolin-program-batch-bench");
  static const bool made = [] {
    for (const char* sub : {"photo", "small", "edges", "varied", "cfg"}) fs::create_directories(dir.path() / sub);
    const auto photo = vantolin::bench::photo_like(2048, 2048, 1);
    write_file(dir.path() / "photo" / "photo.png",
               core::encodeRgba8(photo.pixels, photo.width, photo.height, 6).value());
    for (int i = 0; i < kSmallFiles; ++i) {
      const auto small = vantolin::bench::photo_like(256, 256, static_cast<std::uint32_t>(i + 1));
      char name[32];
      std::snprintf(name, sizeof name, "photo-%03d.png", i);
      write_file(dir.path() / "small" / name, core::encodeRgba8(small.pixels, small.width, small.height, 6).value());
    }
    const auto edges = edges_and_noise(2048, 2048, 7, false);
    write_file(dir.path() / "edges" / "edges.png", core::encodeRgba8(edges.pixels, 2048, 2048, 6).value());
    constexpr std::uint32_t kSides[] = {64, 80, 100, 128, 160, 200, 256, 300, 384, 450, 512};
    for (int i = 0; i < kSmallFiles; ++i) {
      const std::uint32_t w = kSides[(i * 7) % 11], h = kSides[(i * 5 + 3) % 11];
      const auto varied = edges_and_noise(w, h, static_cast<std::uint32_t>(1000 + i), i % 5 == 0);
      char name[32];
      std::snprintf(name, sizeof name, "varied-%03d.png", i);
      write_file(dir.path() / "varied" / name, core::encodeRgba8(varied.pixels, w, h, 6).value());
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
void BM_ProgramBatchEdges(benchmark::State& state) { program_batch(state, "edges"); }
void BM_ProgramPngquantEdges(benchmark::State& state) { pngquant_files(state, "edges"); }
void BM_ProgramBatchVaried(benchmark::State& state) { program_batch(state, "varied"); }
void BM_ProgramPngquantVaried(benchmark::State& state) { pngquant_files(state, "varied"); }
BENCHMARK(BM_ProgramBatchPhoto)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_ProgramPngquantPhoto)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_ProgramBatchSmall)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_ProgramPngquantSmall)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_ProgramBatchEdges)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_ProgramPngquantEdges)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_ProgramBatchVaried)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_ProgramPngquantVaried)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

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

// Reaps `pid` if it ends within `limit`.
bool ended_within(pid_t pid, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (::waitpid(pid, nullptr, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// The program with nothing to do: two seconds after it started, its processor time over the next
// ten ("ticks", 1/100 s each; a busy loop would take 1000). The time is the ten seconds waited.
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
    std::this_thread::sleep_for(std::chrono::seconds(10));
    const long after = process_ticks(pid);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    // A start still waiting on its display spends no processor time either: its window must be up.
    const bool window =
        vantolin::bench::run_tool({"xdotool", "search", "--pid", std::to_string(pid)}, {}, std::chrono::seconds(30));
    ::kill(pid, SIGTERM);
    if (!ended_within(pid, std::chrono::seconds(10))) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
      state.SkipWithError("the program did not end on SIGTERM");
      return;
    }
    if (before < 0 || after < 0) {
      state.SkipWithError("the program ended while idle (run the benchmarks under scripts/with-xvfb.sh)");
      return;
    }
    if (!window) {
      state.SkipWithError("the program's window never came up (its display did not answer, or xdotool is missing)");
      return;
    }
    state.counters["ticks"] = static_cast<double>(after - before);
  }
}
BENCHMARK(BM_ProgramIdle)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

}  // namespace
