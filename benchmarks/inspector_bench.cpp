// One Images inspector frame with every section open, in a windowless Dear ImGui context:
// p50 and p95 over 300 frames, and the jobs an untouched frame sends (none).
#include <benchmark/benchmark.h>

#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "vantolin-ui/channel.h"
#include "vantolin-ui/fonts.h"
#include "vantolin-ui/inspector/inspector.h"

namespace {

using namespace vantolin;
using Clock = std::chrono::steady_clock;

double percentile(std::vector<double> v, double share) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[static_cast<std::size_t>(share * static_cast<double>(v.size() - 1) + 0.5)];
}

// A 4096 × 2048 float image, so that a peak found again every frame would show.
std::shared_ptr<const core::HdrImage> sky() {
  core::HdrImage made{std::vector<float>(std::size_t{4096} * 2048 * 4, 0.5f), 4096, 2048};
  made.data[12345 * 4 + 1] = 37.0f;
  return std::make_shared<const core::HdrImage>(std::move(made));
}

// A selected PNG with a float source and a palette result, with geometry to bake on, used by a
// model and the scene; resize, manual crop, adjust with both bakes running, an automatic
// palette with its saturation boost, dither, swizzle, the combine section open, and "Same as
// source" over four source formats with the WebP smallest-size lines.
void BM_InspectorFrame(benchmark::State& state) {
  ImGuiContext* context = ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.DisplaySize = ImVec2(1280, 3000);
  io.DeltaTime = 1.0f / 60.0f;
  ui::add_app_fonts(*io.Fonts);
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);

  auto jobs = ui::make_channel<ui::ImageJob>();
  auto results = ui::make_channel<ui::PipelineResult>();
  ui::ImagesWorkspace images(ui::PipelineRemote::over_channel(std::move(jobs.sender), std::move(results.receiver)));
  const core::ImageFormat formats[] = {core::ImageFormat::Png, core::ImageFormat::Tga, core::ImageFormat::Jpeg,
                                       core::ImageFormat::Webp};
  for (std::uint64_t id = 1; id <= 20; ++id) {
    ui::ImageEntry entry;
    entry.id = id;
    entry.name = "texture-" + std::to_string(id) + ".png";
    entry.size = {4096, 2048};
    entry.source_info.format = formats[id % 4];
    images.entries.push_back(std::move(entry));
  }
  ui::ImageEntry& shown = images.entries[3];  // a PNG
  shown.hdr = sky();
  shown.float_kind = "Radiance HDR";
  shown.bake_source = ui::BakeSource{"crate", std::make_shared<const ui::BakeGeometry>()};
  shown.bake_status = ui::BakeRunning{0.375};
  ui::ImagePreview preview;
  preview.output.palette = core::StagePalette{std::vector<std::uint8_t>(256 * 4, 255), true, 255};
  preview.output.colour_count = 123456;
  preview.output.crop = core::CropBox{10, 20, 80, 60, 100, 100, core::CropState::Found};
  preview.smallest_webp = ui::WebpSizes{12595, 10035};
  shown.result = preview;
  core::Settings s = images.groups.at("images").settings;
  s.resize.enabled = true;
  s.crop.enabled = true;
  s.crop.mode = core::CropMode::Manual;
  s.adjust.enabled = s.adjust.ao = s.adjust.zenith = true;
  s.palette.enabled = s.palette.saturateEnabled = true;
  s.channels.enabled = true;
  s.channels.storage = core::ChannelStorage::Premultiply;
  s.output.webpSmallest = true;
  images.groups.at("images").settings = s;
  for (ui::ImageEntry& entry : images.entries) entry.settings = s;
  images.selection = shown.id;
  images.combine_slots.slots[0] = ui::CombineSlot{true, 2, 0, 0};
  const ui::ImageUsers users = ui::ImageUsedBy{{ui::ImageUser::Kind::Model, "Crate"}, {ui::ImageUser::Kind::Scene, "Dock"}};

  auto frame = [&] {
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(264, 3000));
    ImGui::Begin("inspector", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
    ui::images_settings_panel(images, users);
    ImGui::End();
    ImGui::Render();
  };
  // The combine section starts closed: open it once, then let the layout settle.
  frame();
  ImGui::NewFrame();
  ImGui::Begin("inspector");
  ImGui::PushID("channels");
  ImGui::GetStateStorage()->SetInt(ImGui::GetID("Combine from channels"), 1);
  ImGui::PopID();
  ImGui::End();
  ImGui::Render();
  for (int i = 0; i < 10; ++i) frame();
  std::size_t sent = 0;
  while (jobs.receiver.try_receive().message) ++sent;

  std::vector<double> ms;
  for (auto _ : state) {
    for (int i = 0; i < 300; ++i) {
      const auto start = Clock::now();
      frame();
      ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
  }
  std::size_t sent_while_timed = 0;
  while (jobs.receiver.try_receive().message) ++sent_while_timed;
  state.counters["p50_ms"] = percentile(ms, 0.5);
  state.counters["p95_ms"] = percentile(ms, 0.95);
  state.counters["max_ms"] = percentile(ms, 1.0);
  state.counters["vertices"] = static_cast<double>(ImGui::GetDrawData()->TotalVtxCount);
  state.counters["jobs_while_settling"] = static_cast<double>(sent);
  state.counters["jobs_while_timed"] = static_cast<double>(sent_while_timed);
  if (sent_while_timed != 0) state.SkipWithError("an untouched inspector frame sent a job");
  ImGui::DestroyContext(context);
}
BENCHMARK(BM_InspectorFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3);

}  // namespace
