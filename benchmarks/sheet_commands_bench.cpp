// The sheet.info command over 256 loose sprites of 16 to 64 pixels with transparent borders (trim
// on): packing, the report and its data, beside npm free-tex-packer-core 0.3.9's packAsync under
// node on the same PNG files with the same options (2048 at most, trimmed, no turns, no padding;
// its OptimalPacker, which like ours tries several placements for the smallest sheet), timed
// inside node with the JIT warm; the sheet areas are compared as counters.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "benchmarks/scratch_dir.h"
#include "vantolin-app/desktop_host.h"
#include "vantolin-core/image/io/png_writer.h"
#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/commands/registry/queue.h"
#include "vantolin-ui/shell/workspaces.h"

namespace {

namespace fs = std::filesystem;
using namespace vantolin;

// The file name pattern for the peer pads the index to three digits, which fits indexes up to 999.
constexpr int kSprites = 256;
// Timed passes only: the script adds its two warm-up passes, so node packs 14 times and prints 12
// times.
constexpr int kPeerPasses = 12;

// Pixels are RGBA, 8 bits a channel, row by row without gaps: width * height * 4 bytes.
struct Sprite {
  std::vector<std::uint8_t> pixels;
  std::uint32_t width = 0, height = 0;
};

// Opaque textured content inside a clear border of 0 to 4 pixels on each side.
const std::vector<Sprite>& sprites() {
  // Built on the first call and kept, with a fixed seed, so both packers work on the same pixels.
  static const std::vector<Sprite> all = [] {
    std::vector<Sprite> out;
    std::mt19937 rng(256);
    std::uniform_int_distribution<std::uint32_t> side(16, 64), border(0, 4);
    for (int i = 0; i < kSprites; ++i) {
      // Braces evaluate left to right, so the width is drawn before the height; swapping draws
      // would change the whole set.
      Sprite s{{}, side(rng), side(rng)};
      const std::uint32_t l = border(rng), r = border(rng), t = border(rng), b = border(rng);
      s.pixels.assign(std::size_t(s.width) * s.height * 4, 0);
      // The border is added to y rather than taken from the unsigned height. At the extremes,
      // height 16 with t = b = 4 fills rows 4 to 11, so at least 8 by 8 opaque pixels remain.
      for (std::uint32_t y = t; y + b < s.height; ++y)
        for (std::uint32_t x = l; x + r < s.width; ++x) {
          std::uint8_t* p = &s.pixels[(std::size_t(y) * s.width + x) * 4];
          // The casts wrap the colours at 256. Alpha 255 throughout the content makes the trimmed
          // box exactly the area inside the borders.
          p[0] = std::uint8_t(x * 5 + i), p[1] = std::uint8_t(y * 3 + i * 7), p[2] = std::uint8_t(x ^ y), p[3] = 255;
        }
      out.push_back(std::move(s));
    }
    return out;
  }();
  return all;
}

const bench::ScratchDir& scratch() {
  static const bench::ScratchDir dir("sheet-commands-bench");
  return dir;
}

// The PNG files are read before the clock starts, so the times cover packAsync alone, including
// its own decoding. w and h come from the first JSON file, so they describe the whole result only
// when sheets is 1.
constexpr const char* kPeerScript = R"JS(
const fs = require("fs");
const path = require("path");
const [, , core, dir, passes] = process.argv;
const pack = require(core).packAsync;
const images = fs.readdirSync(dir).filter(f => f.endsWith(".png")).sort()
  .map(f => ({ path: f, contents: fs.readFileSync(path.join(dir, f)) }));
const options = { textureName: "sheet", width: 2048, height: 2048, fixedSize: false, powerOfTwo: false, padding: 0,
  extrude: 0, allowRotation: false, detectIdentical: false, allowTrim: true, trimMode: "trim", alphaThreshold: 0,
  removeFileExtension: true, prependFolderName: false, exporter: "JsonHash", packer: "OptimalPacker" };
(async () => {
  const times = [];
  let w = 0, h = 0, sheets = 0;
  for (let i = 0; i < Number(passes) + 2; ++i) {
    const start = process.hrtime.bigint();
    const files = await pack(images, options);
    const seconds = Number(process.hrtime.bigint() - start) / 1e9;
    if (i >= 2) times.push(seconds);  // two warm-up passes
    const json = files.filter(f => f.name.endsWith(".json"));
    sheets = json.length;
    const size = JSON.parse(json[0].buffer.toString()).meta.size;
    w = size.w, h = size.h;
  }
  console.log(JSON.stringify({ times, w, h, sheets }));
})();
)JS";

// An empty error means the run succeeded; the other fields hold results only then.
struct Peer {
  std::string error;
  std::vector<double> times;
  double area = 0;
  int sheets = 0;
};

// Runs node once per process and keeps the outcome, failures included, so later calls return the
// same error without another try.
const Peer& peer() {
  static const Peer result = [] {
    Peer out;
    const fs::path core = fs::path(VANTOLIN_SOURCE_DIR) / ".deps/npm/node_modules/free-tex-packer-core";
    if (!fs::exists(core)) {
      out.error = "free-tex-packer-core is missing (scripts/install-deps.sh installs it)";
      return out;
    }
    const fs::path dir = scratch().path() / "sprites";
    fs::create_directories(dir);
    for (std::size_t i = 0; i < sprites().size(); ++i) {
      const Sprite& s = sprites()[i];
      const auto png = core::encodeRgba8(s.pixels, s.width, s.height, 6).value();
      char name[32];
      // The zero padding makes the script's text sort follow the index: s002 comes before s010.
      std::snprintf(name, sizeof name, "s%03zu.png", i);
      std::ofstream(dir / name, std::ios::binary)
          .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    }
    // The temporary stream closes at the end of the statement, so the script is fully written
    // before node starts.
    std::ofstream(scratch().path() / "peer.cjs") << kPeerScript;
    const fs::path result = scratch().path() / "peer.out";
    // The argument order must match the script's destructuring: module, sprite directory, passes.
    const std::string command = "node '" + (scratch().path() / "peer.cjs").string() + "' '" + core.string() + "' '" +
                                dir.string() + "' " + std::to_string(kPeerPasses) + " > '" + result.string() + "'";
    if (std::system(command.c_str()) != 0) {
      out.error = "node free-tex-packer-core failed";
      return out;
    }
    std::stringstream text;
    text << std::ifstream(result).rdbuf();
    // With exceptions turned off, bad JSON gives a discarded value, which the next check turns
    // into an error.
    const auto json = nlohmann::json::parse(text.str(), nullptr, false);
    if (json.is_discarded()) {
      out.error = "node free-tex-packer-core printed no result";
      return out;
    }
    out.times = json["times"].get<std::vector<double>>();
    out.area = json["w"].get<double>() * json["h"].get<double>();
    out.sheets = json["sheets"].get<int>();
    return out;
  }();
  return result;
}

// The loose images as Images holds them once their results are made.
void open_sprites(ui::App& app) {
  for (std::size_t i = 0; i < sprites().size(); ++i) {
    const Sprite& s = sprites()[i];
    ui::ImageEntry entry;
    entry.id = app.images.next_image_id++;
    entry.name = "s" + std::to_string(i) + ".png";
    entry.size = {s.width, s.height};
    ui::ImagePreview preview;
    preview.output.image = std::make_shared<const std::vector<std::uint8_t>>(s.pixels);
    preview.output.width = s.width;
    preview.output.height = s.height;
    entry.result = ui::PreviewOutput(preview);
    // Ids come from the app's counter, so each entry gets a different version.
    entry.result_version = entry.id;
    app.images.entries.push_back(std::move(entry));
  }
}

void BM_SheetInfoCommand256(benchmark::State& state) {
  // No workers are spawned; the finished results are put in by hand instead.
  ui::App app{ui::start_with_workspaces(ui::AppStart{.spawn_workers = false})};
  open_sprites(app);
  app::DesktopHostOptions options;
  options.places = app::ProfilesPlaces{.exe_dir = scratch().path()};
  app::DesktopHost host(std::move(options));
  double area = 0;
  for (auto _ : state) {
    app.sheets.pack_key.reset();  // as after a change: packs again
    ui::queue_command_json(app, host, "sheet.info", nlohmann::json::object());
    // Taking the answers on every pass lets the check below expect exactly one.
    const auto results = ui::take_finished_commands(app);
    if (results.size() != 1 || !results[0].output.ok || !app.sheets.sheet) {
      state.SkipWithError(results.empty() ? "sheet.info did not answer" : results[0].output.text.c_str());
      return;
    }
    area = double(app.sheets.sheet->width) * app.sheets.sheet->height;
  }
  state.counters["area"] = area;
  // A pass without a sheet returns early, so the sheet from the last pass is present here.
  state.counters["left_out"] = double(app.sheets.sheet->left_out.size());
  // The first call to peer() may start node, so it stays outside the timed loop. A ratio below 1
  // means our sheet is smaller.
  if (peer().error.empty()) state.counters["area_vs_peer"] = area / peer().area;
}
BENCHMARK(BM_SheetInfoCommand256)->Unit(benchmark::kMillisecond)->UseRealTime();

// Each repetition reports the next of node's timed passes.
void BM_FreeTexPackerCore256(benchmark::State& state) {
  const Peer& p = peer();
  // Must come before the loop: after a failure times is empty, and the modulo would divide by
  // zero.
  if (!p.error.empty()) {
    state.SkipWithError(p.error.c_str());
    return;
  }
  // Static, so the position survives between repetitions; with 12 times, the 13th repetition
  // starts again at the first.
  static std::size_t next = 0;
  for (auto _ : state) state.SetIterationTime(p.times[next++ % p.times.size()]);
  state.counters["area"] = p.area;
  state.counters["sheets"] = p.sheets;
}
// Manual time makes the benchmark report node's seconds instead of the loop's own. One iteration
// uses one time per repetition; the repetition count is not set here, so by default only the first
// is reported.
BENCHMARK(BM_FreeTexPackerCore256)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace
