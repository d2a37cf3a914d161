// Settings groups and texture bakes in the Images workspace: one key edited on a group of 500
// open images; and a 2048 × 2048 texture baked under a 100k-triangle model in the frame-budgeted
// steps Images takes, beside the same bake run in one go, in the same run. Counters: the edit's
// time, the steps' p50/p95/max, the frames, the whole stepped bake, the one-go bake and their ratio.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "ao_ground.h"
#include "benchmarks/frame_times.h"
#include "vantolin-codecs/codec_set.h"
#include "vantolin-core/image/ao/bake.h"
#include "vantolin-core/image/io/png_writer.h"
#include "vantolin-ui/images/bakes.h"
#include "vantolin-ui/images/open_image.h"
#include "vantolin-ui/images/settings_groups.h"
#include "vantolin-ui/workers/channel.h"

namespace {

using namespace vantolin;
using Clock = std::chrono::steady_clock;
using vantolin::bench::frame_time_counters;
using vantolin::bench::percentile;

constexpr std::size_t kImages = 500;
constexpr std::uint32_t kTexture = 2048;
// Rays per texel: the bake's cost grows with it, the per-frame step does not (it is budgeted);
// 4 keeps one bake near ten seconds here.
constexpr double kSamples = 4;
constexpr double kDistance = 0.1;

double ms_between(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

// A workspace whose pipeline worker is a channel nobody answers; `drain` empties it.
struct Rig {
  Rig() : images(make()) {}
  ui::ImagesWorkspace make() {
    auto jobs = ui::make_channel<ui::ImageJob>();
    auto results = ui::make_channel<ui::PipelineResult>();
    sent = std::move(jobs.receiver);
    answers = std::move(results.sender);
    return ui::ImagesWorkspace(ui::PipelineRemote::over_channel(std::move(jobs.sender), std::move(results.receiver)));
  }
  void drain() {
    while (sent.try_receive().message) {
    }
  }
  ui::Receiver<ui::ImageJob> sent;
  ui::Sender<ui::PipelineResult> answers;
  ui::ImagesWorkspace images;
  codecs::CodecSet codecs;
  core::MessageLog log;
};

ui::SharedBytes png(std::uint32_t width, std::uint32_t height) {
  const std::vector<std::uint8_t> rgba(std::size_t(width) * height * 4, 180);
  return std::make_shared<const std::vector<std::uint8_t>>(*core::encodeRgba8(rgba, width, height, 1));
}

// "palette.size" flipped between 128 and 64 on the "images" group of 500 idle images, every one
// re-run each time. The argument is the number of image sizes among them (16 to 515 wide, 16
// high): with resize off each size is a settings value of its own.
void BM_ImagesGroupKeyEdit(benchmark::State& state) {
  Rig rig;
  const auto sizes = static_cast<std::uint32_t>(state.range(0));
  std::vector<ui::SharedBytes> files;
  for (std::uint32_t w = 0; w < sizes; ++w) files.push_back(png(16 + w, 16));
  for (std::size_t i = 0; i < kImages; ++i)
    ui::open_image_bytes(rig.images, "i" + std::to_string(i) + ".png", std::nullopt, files[i % sizes], rig.codecs,
                         rig.log);
  if (rig.images.entries.size() != kImages) {
    state.SkipWithError("the images did not open");
    return;
  }
  rig.images.selection = rig.images.entries.front().id;
  const std::string touched[] = {"palette.size"};
  std::vector<double> times;
  for (auto _ : state) {
    for (ui::ImageEntry& e : rig.images.entries) e.job.busy = false;
    rig.drain();
    const core::Settings before = ui::shown_settings(rig.images);
    core::Settings after = before;
    after.palette.size = before.palette.size == 128 ? 64 : 128;
    const auto start = Clock::now();
    ui::apply_image_edit(rig.images, before, after, touched);
    const auto end = Clock::now();
    times.push_back(ms_between(start, end));
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
  const double last = rig.images.entries.back().settings.palette.size;
  if (last != rig.images.groups.at("images").settings.palette.size || (last != 64 && last != 128))
    state.SkipWithError("the edit did not reach the images");
  state.counters["edit_p50_ms"] = percentile(times, 0.5);
  state.counters["images"] = double(kImages);
}
BENCHMARK(BM_ImagesGroupKeyEdit)
    ->ArgName("sizes")
    ->Arg(1)
    ->Arg(kImages)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Repetitions(5);

// One texture with AO and zenith on, the model's geometry as its bake source: every frame's
// `step_image_bakes` is timed from the frame the bake starts to the frame its maps go out; then
// the same job is made and run with no budget.
void BM_ImagesBakeSteps(benchmark::State& state) {
  std::vector<double> steps, stepped, one_go;
  std::uint64_t frames = 0;
  const ui::SharedBytes bytes = png(kTexture, kTexture);
  for (auto _ : state) {
    Rig rig;
    const auto id = ui::open_image_bytes(rig.images, "ground.png", std::nullopt, bytes, rig.codecs, rig.log);
    if (!id) {
      state.SkipWithError("the texture did not open");
      return;
    }
    ui::ImageEntry& e = *ui::find_image(rig.images, *id);
    e.settings.adjust.enabled = true;
    e.settings.adjust.ao = true;
    e.settings.adjust.zenith = true;
    e.settings.adjust.aoSamples = kSamples;
    e.settings.adjust.aoDistance = kDistance;
    ui::set_image_bake_source(rig.images, *id, ui::BakeSource{"model:1", bench::rolling_ground()});
    rig.images.now = 0;
    ui::step_image_bakes(rig.images);  // the key is noted and waits
    double total = 0;
    frames = 0;
    for (double now = ui::kBakeDelaySeconds;; now += 1.0 / 60) {
      rig.images.now = now;
      const auto start = Clock::now();
      ui::step_image_bakes(rig.images);
      const double ms = ms_between(start, Clock::now());
      steps.push_back(ms);
      total += ms;
      ++frames;
      rig.drain();
      if (std::holds_alternative<ui::BakeDone>(e.bake_status)) break;
      if (!std::holds_alternative<ui::BakeRunning>(e.bake_status)) {
        state.SkipWithError("the bake did not run");
        return;
      }
    }
    stepped.push_back(total);

    const auto start = Clock::now();
    auto job = core::AoBakeJob::create(bench::rolling_ground(), kTexture, kTexture, kDistance, kSamples);
    while (job->phase() != core::AoPhase::Done) job->run(std::numeric_limits<std::uint64_t>::max());
    one_go.push_back(ms_between(start, Clock::now()));
    if (job->rays_cast() != std::get<ui::BakeDone>(e.bake_status).rays) {
      state.SkipWithError("the two bakes cast different rays");
      return;
    }
  }
  frame_time_counters(state, steps, "step_");
  state.counters["frames"] = double(frames);
  state.counters["stepped_ms"] = percentile(stepped, 0.5);
  state.counters["one_go_ms"] = percentile(one_go, 0.5);
  state.counters["stepped_vs_one_go"] = percentile(stepped, 0.5) / percentile(one_go, 0.5);
}
BENCHMARK(BM_ImagesBakeSteps)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3);

}  // namespace
