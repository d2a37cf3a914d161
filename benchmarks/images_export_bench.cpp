// "Export images to folder" of 20 photo-like 1024 × 1024 images as WebP quality 85: the report,
// the encodings on the pipeline worker (inline, one thread) and the writes, beside the whole
// `cwebp -q 85` process run on the same PNG files one after another, in the same run.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "run_tool.h"
#include "scratch_dir.h"
#include "vantolin-codecs/codec_set.h"
#include "vantolin-core/image/io/png_writer.h"
#include "vantolin-core/tests/photo_image.h"
#include "vantolin-ui/images/export_images.h"
#include "vantolin-ui/images/open_image.h"
#include "vantolin-ui/images/worker.h"
#include "vantolin-ui/tests/fake_host.h"

namespace {

using vantolin::bench::run_tool;

namespace fs = std::filesystem;
using namespace vantolin;

constexpr int kImages = 20;
constexpr std::uint32_t kSide = 1024;

const bench::ScratchDir& scratch() {
  static const bench::ScratchDir dir("images-export-bench");
  return dir;
}

// The 20 source files, made once; each image its own seed.
const std::vector<std::shared_ptr<const std::vector<std::uint8_t>>>& sources() {
  // Each PNG is kept in memory for the in-process export and also saved for cwebp, so both sides
  // start from the same bytes.
  static const auto files = [] {
    std::vector<std::shared_ptr<const std::vector<std::uint8_t>>> out;
    for (int i = 0; i < kImages; ++i) {
      const bench::RgbaImage photo = bench::photo_like(kSide, kSide, static_cast<std::uint32_t>(i + 1));
      auto png = std::make_shared<const std::vector<std::uint8_t>>(*core::encodeRgba8(photo.pixels, kSide, kSide, 6));
      std::ofstream(scratch().path() / ("photo" + std::to_string(i) + ".png"), std::ios::binary)
          .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
      out.push_back(std::move(png));
    }
    return out;
  }();
  return files;
}

void BM_ImagesExportWebp(benchmark::State& state) {
  const auto codecs = std::make_shared<const codecs::CodecSet>();
  ui::ImagesWorkspace images(ui::PipelineRemote::run_inline(ui::pipeline_runner(codecs, nullptr)));
  ui::testing::FakeHost host;
  core::MessageLog log;
  for (int i = 0; i < kImages; ++i)
    ui::open_image_bytes(images, "photo" + std::to_string(i) + ".png", std::nullopt, sources()[i], *codecs, log);
  // A made-up clock, moved on by 1 at each update, so nothing here waits for real time to pass.
  double now = 0;
  // Every first preview made before the clock starts.
  for (int i = 0; i < 10 * kImages; ++i) images.update(now += 1, nullptr, host, log);
  // Changed only after the previews are made, with no update before the timed loop, so work the
  // new settings call for in update() is timed.
  for (ui::ImageEntry& entry : images.entries) {
    entry.settings.output.format = core::OutputFormat::Webp;
    entry.settings.output.webpQuality = 85;
  }
  std::uint64_t written = 0;
  for (auto _ : state) {
    // The export goes on over several updates, and a request beyond this count shows that it has
    // reached the folder dialog.
    const std::size_t asked = host.requests.size();
    ui::request_images_export(images, ui::kExportOwnFormats);
    while (host.requests.size() == asked) images.update(now += 1, nullptr, host, log);
    // std::get throws if the newest request is not a folder dialog, so an unexpected one cannot be
    // answered by mistake.
    const auto& folder = std::get<ui::dialog::PickFolder>(host.requests.back());
    // Plays the user's part: the dialog's own id ties the chosen folder to the request that asked
    // for it.
    ui::on_images_export_folder(images, folder.id, fs::path("/export"), host, log);
    // Also throws if the export ended in another state, so a failed one is not timed as a success.
    written += std::get<ui::ExportWritten>(images.last_export).written;
  }
  // Averaged over iterations: three exports of 20 files give 60 / 3 = 20.
  state.counters["files"] = benchmark::Counter(static_cast<double>(written), benchmark::Counter::kAvgIterations);
}

void BM_CwebpTwentyFiles(benchmark::State& state) {
  // Called only for its effect: the PNG files must be on disk before timing starts, even when this
  // benchmark runs alone.
  sources();
  const fs::path dir = scratch().path();
  for (auto _ : state) {
    for (int i = 0; i < kImages; ++i) {
      const std::string name = "photo" + std::to_string(i);
      // One process per file, so its start and the PNG decoding are part of the time.
      if (!run_tool({"cwebp", "-quiet", "-q", "85", (dir / (name + ".png")).string(), "-o",
                     (dir / (name + ".webp")).string()})) {
        state.SkipWithError("could not run cwebp");
        // A break would leave only the inner loop and let the timed one go on after the error.
        return;
      }
    }
  }
}

BENCHMARK(BM_ImagesExportWebp)->Unit(benchmark::kMillisecond)->UseRealTime();
// Real time is needed here, because the work happens in child processes, whose CPU time is not the
// benchmark thread's own.
BENCHMARK(BM_CwebpTwentyFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
