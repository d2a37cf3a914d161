// The Images settings panel: the peak of a 4096 × 2048 float image beside numpy's nanmax over the
// same colour channels (in one run), and whole panel frames with every section open in a
// windowless Dear ImGui context (p50 and p95 over 300 frames).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "vantolin-ui/channel.h"
#include "vantolin-ui/fonts.h"
#include "vantolin-ui/images/hdr_peak.h"
#include "vantolin-ui/images/settings_groups.h"
#include "vantolin-ui/panels/images_settings_panel.h"

namespace {

using namespace vantolin;
using Clock = std::chrono::steady_clock;

constexpr std::uint32_t kWide = 4096;
constexpr std::uint32_t kHigh = 2048;

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double percentile(std::vector<double> v, double share) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[static_cast<std::size_t>(share * static_cast<double>(v.size() - 1) + 0.5)];
}

// A sky-like float image: values from 0 to about 40, one in a thousand not a number.
const std::shared_ptr<const core::HdrImage>& sky() {
  static const std::shared_ptr<const core::HdrImage> image = [] {
    core::HdrImage made{std::vector<float>(std::size_t{kWide} * kHigh * 4), kWide, kHigh};
    std::mt19937 random(5);
    std::uniform_real_distribution<float> value(0.0f, 1.0f);
    for (std::size_t i = 0; i < made.data.size(); ++i) {
      const float v = value(random);
      made.data[i] = i % 4 == 3 ? 1.0f : v * v * v * 40.0f;
      if (i % 997 == 5) made.data[i] = std::nanf("");
    }
    return std::make_shared<const core::HdrImage>(std::move(made));
  }();
  return image;
}

std::vector<double> g_ours_seconds;

void BM_HdrPeak4096x2048(benchmark::State& state) {
  const core::HdrImage& image = *sky();
  for (auto _ : state) {
    const auto start = Clock::now();
    benchmark::DoNotOptimize(ui::hdr_peak(image));
    g_ours_seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
  }
}
BENCHMARK(BM_HdrPeak4096x2048)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20)->Repetitions(5);

// numpy's nanmax over the colour channels of the same floats, timed inside Python after they
// are loaded (the interpreter's start is not counted): the median of 20 calls per run.
const char* kNumpyTiming = R"PY(
import sys, time
import numpy as np
a = np.fromfile(sys.argv[1], dtype=np.float32).reshape(int(sys.argv[3]), int(sys.argv[2]), 4)
times = []
for _ in range(20):
    start = time.perf_counter()
    peak = np.nanmax(a[..., :3])
    times.append(time.perf_counter() - start)
times.sort()
print(times[len(times) // 2], float(peak))
)PY";

void BM_NumpyNanmax4096x2048(benchmark::State& state) {
  static std::vector<double> numpy_seconds;
  const auto dir = std::filesystem::temp_directory_path() / ("vantolin-peak-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto floats = dir / "sky.f32", script = dir / "peak.py";
  if (!std::filesystem::exists(floats)) {
    const core::HdrImage& image = *sky();
    std::ofstream(floats, std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data.data()), std::streamsize(image.data.size() * sizeof(float)));
    std::ofstream(script) << kNumpyTiming;
  }
  const std::string cmd = "/usr/bin/python3 '" + script.string() + "' '" + floats.string() + "' " +
                          std::to_string(kWide) + " " + std::to_string(kHigh);
  for (auto _ : state) {
    double seconds = -1;
    double peak = -1;
    if (FILE* p = popen(cmd.c_str(), "r")) {
      if (std::fscanf(p, "%lf %lf", &seconds, &peak) != 2) seconds = -1;
      if (pclose(p) != 0) seconds = -1;
    }
    if (seconds < 0) {
      state.SkipWithError("Debian's python3 with numpy did not run");
      break;
    }
    if (static_cast<float>(peak) != ui::hdr_peak(*sky())) {
      state.SkipWithError("numpy found another peak");
      break;
    }
    state.SetIterationTime(seconds);
    numpy_seconds.push_back(seconds);
  }
  if (!g_ours_seconds.empty() && !numpy_seconds.empty())
    state.counters["ours_over_numpy"] = median(g_ours_seconds) / median(numpy_seconds);
}
BENCHMARK(BM_NumpyNanmax4096x2048)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(5);

// Every section open: a selected PNG with a float source and a palette result, used by a model,
// with resize, manual crop, adjust with both bakes, an automatic palette with its saturation
// boost, dither, swizzle and the combine section, and "Same as source" over four source formats.
void BM_SettingsPanelFrame(benchmark::State& state) {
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
    entry.size = {kWide, kHigh};
    entry.source_info.format = formats[id % 4];
    images.entries.push_back(std::move(entry));
  }
  ui::ImageEntry& shown = images.entries[3];  // a PNG
  shown.hdr = sky();
  shown.float_kind = "Radiance HDR";
  ui::ImagePreview preview;
  preview.output.palette = core::StagePalette{std::vector<std::uint8_t>(256 * 4, 255), true, 255};
  preview.output.colour_count = 123456;
  preview.output.crop = core::CropBox{10, 20, 80, 60, 100, 100, core::CropState::Found};
  shown.result = preview;
  core::Settings& s = shown.settings;
  s.resize.enabled = true;
  s.crop.enabled = true;
  s.crop.mode = core::CropMode::Manual;
  s.adjust.enabled = s.adjust.ao = s.adjust.zenith = true;
  s.palette.enabled = s.palette.saturateEnabled = true;
  s.channels.enabled = true;
  s.channels.storage = core::ChannelStorage::Premultiply;
  images.selection = shown.id;
  images.combine_slots.slots[0] = ui::CombineSlot{true, 2, 0, 0};
  const ui::ImageUsers users = ui::ImageUsedBy{{ui::ImageUser::Kind::Model, "Crate"}, {ui::ImageUser::Kind::Scene, "Dock"}};

  auto frame = [&] {
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(264, 3000));
    ImGui::Begin("settings", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
    ui::images_settings_panel(images, users);
    ImGui::End();
    ImGui::Render();
  };
  // The combine section starts closed: open it once, then let the layout settle.
  frame();
  ImGui::NewFrame();
  ImGui::Begin("settings");
  ImGui::PushID("channels");
  ImGui::GetStateStorage()->SetInt(ImGui::GetID("Combine from channels"), 1);
  ImGui::PopID();
  ImGui::End();
  ImGui::Render();
  for (int i = 0; i < 10; ++i) frame();

  std::vector<double> ms;
  for (auto _ : state) {
    for (int i = 0; i < 300; ++i) {
      const auto start = Clock::now();
      frame();
      ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
  }
  state.counters["p50_ms"] = percentile(ms, 0.5);
  state.counters["p95_ms"] = percentile(ms, 0.95);
  state.counters["max_ms"] = percentile(ms, 1.0);
  state.counters["vertices"] = static_cast<double>(ImGui::GetDrawData()->TotalVtxCount);
  ImGui::DestroyContext(context);
}
BENCHMARK(BM_SettingsPanelFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3);

}  // namespace
