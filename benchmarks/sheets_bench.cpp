// The Sheets workspace: a refresh with nothing changed over 500 loose images (its budget is well
// under 1% of a frame), and packing 200 sprites of 64 × 64 and sending the sheet to Images,
// beside the whole `free-tex-packer-cli` process packing the same PNG files, in the same run.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "run_tool.h"
#include "scratch_dir.h"
#include "vantolin-codecs/codec_set.h"
#include "vantolin-core/image/io/png_writer.h"
#include "vantolin-ui/images/open_image.h"
#include "vantolin-ui/images/worker.h"
#include "vantolin-ui/sheets/workspace.h"

namespace {

namespace fs = std::filesystem;
using namespace vantolin;
using bench::run_tool;

constexpr int kSprites = 200;
constexpr std::uint32_t kSide = 64;

// The folder is made on the first call and kept until the program ends, since the PNG files, the
// project and the output folder written for the peer must last through its runs.
const bench::ScratchDir& scratch() {
  static const bench::ScratchDir dir("sheets-bench");
  return dir;
}

// A sprite with a clear margin that differs from sprite to sprite, so that trimming has work.
std::vector<std::uint8_t> sprite_pixels(std::uint32_t seed) {
  // All zero means fully transparent, so a texel that the loops below skip belongs to the clear
  // margin.
  std::vector<std::uint8_t> px(std::size_t{kSide} * kSide * 4, 0);
  // The margin runs from 0 to 8 and is uneven on purpose: whole at the top and right, halved at
  // the bottom and left. Seed 13 gives 4, so rows 4 to 61 and columns 2 to 59 are opaque, a 58 ×
  // 58 block; seed 9 gives 0 and fills the whole sprite.
  const std::uint32_t margin = seed % 9;
  for (std::uint32_t y = margin; y < kSide - margin / 2; ++y)
    for (std::uint32_t x = margin / 2; x < kSide - margin; ++x) {
      std::uint8_t* p = &px[(std::size_t{y} * kSide + x) * 4];
      // The casts keep the low 8 bits, so the sums may pass 255 and wrap; the seed in each channel
      // makes the colours differ between sprites too.
      p[0] = static_cast<std::uint8_t>(x * 4 + seed);
      p[1] = static_cast<std::uint8_t>(y * 4 + seed * 3);
      p[2] = static_cast<std::uint8_t>((x ^ y) + seed);
      p[3] = 255;
    }
  return px;
}

// Builds an entry that already holds a finished preview, so no image has to be decoded or run
// through the pipeline first. The pixels must be side × side × 4 bytes, since the one side is used
// for both width and height.
ui::ImageEntry loose_entry(std::uint64_t id, std::vector<std::uint8_t> pixels, std::uint32_t side) {
  ui::ImageEntry entry;
  entry.id = id;
  entry.name = "sprite" + std::to_string(id) + ".png";
  ui::ImagePreview preview;
  preview.output.image = std::make_shared<const std::vector<std::uint8_t>>(std::move(pixels));
  preview.output.width = preview.output.height = side;
  entry.result = ui::PreviewOutput(preview);
  entry.result_version = id;
  return entry;
}

void BM_SheetsUnchangedRefresh500(benchmark::State& state) {
  ui::ImagesWorkspace images(ui::PipelineRemote::run_inline(ui::pipeline_runner(nullptr, nullptr)));
  // As 7 and 9 share no factor, seeds of 7 × id still go through all nine margins: id 1 gives 7,
  // id 2 gives 5.
  for (std::uint64_t id = 1; id <= 500; ++id) images.entries.push_back(loose_entry(id, sprite_pixels(7 * id), kSide));
  ui::SheetsWorkspace sheets;
  core::MessageLog log;
  // The one real pack happens here, before the timed loop, so that each timed call meets images
  // that have not changed since. Without a sheet the loop would measure something else, hence the
  // stop.
  if (!sheets.refresh_pack(images, log) || !sheets.sheet) {
    state.SkipWithError("the first pack did not make a sheet");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(sheets.refresh_pack(images, log));
}

void BM_SheetsPackAndSend200(benchmark::State& state) {
  const auto codecs = std::make_shared<const codecs::CodecSet>();
  ui::ImagesWorkspace images(ui::PipelineRemote::run_inline(ui::pipeline_runner(codecs, nullptr)));
  for (std::uint64_t id = 1; id <= kSprites; ++id)
    images.entries.push_back(loose_entry(id, sprite_pixels(static_cast<std::uint32_t>(id)), kSide));
  // Moves the next id past 1 to 200, which the loose sprites already use.
  images.next_image_id = kSprites + 1;
  core::MessageLog log;
  for (auto _ : state) {
    // A workspace kept between iterations would find nothing changed and skip the work, so each
    // iteration makes its own; making and destroying it is part of the measured time.
    ui::SheetsWorkspace sheets;  // nothing packed yet
    const bool packed = sheets.refresh_pack(images, log);
    const core::Result<std::uint64_t> sent = sheets.send_to_images(images, *codecs, log);
    if (!packed || !sent) {
      state.SkipWithError("the pack or the send failed");
      return;
    }
  }
}

// The same sprites as PNG files and a project that packs them like the defaults: 2048 at most,
// trimmed, not turned, no padding.
fs::path peer_project() {
  // The lambda runs once, on the first call, and later calls get the same path. Seeds 1 to 200
  // match those of the pack benchmark, so both sides pack equal pixels.
  static const fs::path project = [] {
    const fs::path dir = scratch().path();
    std::string images;
    for (int i = 1; i <= kSprites; ++i) {
      const std::string name = "sprite" + std::to_string(i) + ".png";
      const auto png = core::encodeRgba8(sprite_pixels(static_cast<std::uint32_t>(i)), kSide, kSide, 6).value();
      // The stream is a temporary, closed at the end of this statement, so the file is complete
      // before another process reads it.
      std::ofstream(dir / name, std::ios::binary)
          .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
      images += std::string(images.empty() ? "" : ",") + "{\"name\":\"" + name + "\",\"path\":\"" +
                (dir / name).string() + "\"}";
    }
    const fs::path file = dir / "sheet.ftpp";
    std::ofstream(file) << "{\"images\":[" << images << "],\"folders\":[],\"packOptions\":{\"textureName\":\"sheet\","
                        << "\"width\":2048,\"height\":2048,\"fixedSize\":false,\"powerOfTwo\":false,\"padding\":0,"
                        << "\"extrude\":0,\"allowRotation\":false,\"detectIdentical\":false,\"allowTrim\":true,"
                        << "\"alphaThreshold\":0,\"exporter\":\"JsonHash\",\"removeFileExtension\":true,"
                        << "\"prependFolderName\":false,\"textureFormat\":\"png\"}}";
    fs::create_directories(dir / "out");
    return file;
  }();
  return project;
}

void BM_FreeTexPackerCli200(benchmark::State& state) {
  const fs::path cli = fs::path(VANTOLIN_SOURCE_DIR) / ".deps/npm/node_modules/free-tex-packer-cli/index.js";
  // Checked before the project is made, so a machine without the tool does not encode 200 PNG
  // files for nothing.
  if (!fs::exists(cli)) {
    state.SkipWithError("free-tex-packer-cli is not installed: scripts/install-deps.sh");
    return;
  }
  // Called ahead of the loop to keep the writing of the sprites out of the measured time.
  const fs::path project = peer_project();
  const fs::path out = scratch().path() / "out";
  for (auto _ : state) {
    // Removes the sheet of the previous run; otherwise the check below would pass on an old file
    // even if this run wrote none.
    fs::remove(out / "sheet.png");
    if (!run_tool({"node", cli.string(), "--project", project.string(), "--output", out.string()}) ||
        !fs::exists(out / "sheet.png")) {
      state.SkipWithError("free-tex-packer-cli did not write its sheet");
      return;
    }
  }
}

BENCHMARK(BM_SheetsUnchangedRefresh500)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SheetsPackAndSend200)->Unit(benchmark::kMillisecond)->UseRealTime();
// Wall-clock time is needed here, as the work happens in a child process and this process spends
// that time waiting.
BENCHMARK(BM_FreeTexPackerCli200)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
