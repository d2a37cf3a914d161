// Benchmarks of the EnvMaps and SDF workspaces. An unchanged frame (the workspace's own work, and
// the whole panel and view drawn in a windowless Dear ImGui frame) with a 2048 × 1024 float map
// converted, or a 512² glyph's field measured; an exposure change, which remakes the view's
// texture and never converts (counted); and converting a 2048 × 1024 OpenEXR map to 512-pixel
// faces at 4 × 4 samples and saving the .exr, beside the whole `exrenvmap -li -c -w 512 -f 1 4`
// process (the same samples) on the same file.
#include <benchmark/benchmark.h>

#include <imgui.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "scratch_dir.h"
#include "vantolin-app/desktop_host.h"
#include "vantolin-codecs/codec_set.h"
#include "vantolin-codecs/exr.h"
#include "vantolin-core/image/io/png_writer.h"
#include "vantolin-ui/envmaps/ui/panels.h"
#include "vantolin-ui/envmaps/workspace.h"
#include "vantolin-ui/images/open_image.h"
#include "vantolin-ui/images/replace_content.h"
#include "vantolin-ui/images/worker.h"
#include "vantolin-ui/images/workspace.h"
#include "vantolin-ui/sdf/ui/panels.h"
#include "vantolin-ui/sdf/workspace.h"
#include "vantolin-ui/tests/headless_imgui.h"

namespace {

namespace fs = std::filesystem;
using namespace vantolin;

fs::path scratch() {
  static const bench::ScratchDir dir("vantolin-envmaps-sdf-bench");
  return dir.path();
}

// Textures that cost nothing: only what the workspace asks of them is counted.
class CountingTextures final : public ui::TexturePort {
 public:
  ImTextureID load(std::string_view, std::uint32_t, std::uint32_t, std::span<const std::uint8_t>,
                   ui::TextureSampling) override {
    return reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(++loads));
  }
  bool replace_region(ImTextureID, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,
                      std::span<const std::uint8_t>) override {
    return true;
  }
  void release(ImTextureID) override {}
  void frame_rendered() override {}
  std::uint32_t max_side() const override { return 16384; }
  std::int64_t loads = 0;
};

core::HdrImage sky(std::uint32_t width, std::uint32_t height) {
  core::HdrImage image{{}, width, height};
  image.data.reserve(std::size_t{width} * height * 4);
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x)
      image.data.insert(image.data.end(), {6.0f * (1.0f - float(y) / height), 0.5f + 0.5f * std::sin(x * 0.01f),
                                           0.3f + 0.2f * std::cos(y * 0.02f), 1.0f});
  return image;
}

// The Images workspace with its pipeline run inline, and one open image.
struct Rig {
  std::shared_ptr<const codecs::CodecSet> codecs = std::make_shared<const codecs::CodecSet>();
  ui::ImagesWorkspace images{ui::PipelineRemote::run_inline(ui::pipeline_runner(codecs, nullptr))};
  core::MessageLog log;
  app::DesktopHost host;
  CountingTextures textures;
  std::uint64_t id = 0;
};

void open_sky(Rig& rig) {
  const core::HdrImage map = sky(2048, 1024);
  std::vector<std::uint8_t> view(std::size_t{map.width} * map.height * 4, 128);
  rig.id = *ui::open_rgba_as_png(rig.images, "sky.exr", view, map.width, map.height, *rig.codecs, rig.log);
  ui::set_image_hdr_source(rig.images, rig.id, map, "OpenEXR", 0);
  rig.images.selection = rig.id;
}

void open_glyph(Rig& rig) {
  const std::uint32_t side = 512;
  std::vector<std::uint8_t> rgba(std::size_t{side} * side * 4, 255);
  for (std::uint32_t y = 0; y < side; ++y)
    for (std::uint32_t x = 0; x < side; ++x) {
      const double dx = x - 256.0, dy = y - 256.0;
      rgba[(std::size_t{y} * side + x) * 4 + 3] = dx * dx + dy * dy < 180.0 * 180.0 && std::abs(dx) > 40 ? 255 : 0;
    }
  rig.id = *ui::open_rgba_as_png(rig.images, "glyph.png", rgba, side, side, *rig.codecs, rig.log);
  rig.images.selection = rig.id;
}

// A windowless frame of the given drawing, the size of the program's default window.
template <class Draw>
void frame(Draw&& draw) {
  ImGui::NewFrame();
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(ImVec2(1280, 600));
  ImGui::Begin("##workspace", nullptr, ImGuiWindowFlags_NoDecoration);
  draw();
  ImGui::End();
  ImGui::Render();
}

// The refresh as a frame runs it (twice: before the panel and after its edits), with nothing changed.
void BM_EnvMapsUnchangedRefresh(benchmark::State& state) {
  Rig rig;
  open_sky(rig);
  ui::EnvMapsWorkspace env;
  env.refresh(rig.images);
  const float* converted = env.result->data.data();
  for (auto _ : state) {
    env.refresh(rig.images);
    env.refresh(rig.images);
    benchmark::DoNotOptimize(env.settings_key);
  }
  state.counters["conversions"] = env.result->data.data() == converted ? 0 : 1;
}

// Frames of a workspace with nothing changed, after three to settle: the change counted by
// `changed` (a conversion or a measurement) and the textures uploaded must stay at 0.
template <class Setup>
void unchanged_frames(benchmark::State& state, const char* changed, Setup&& setup) {
  ImGuiContext* context = ui::testing::create_headless_imgui(ImVec2(1280, 800));
  {
    Rig rig;
    auto [draw, work] = setup(rig);
    for (int i = 0; i < 3; ++i) frame(draw);
    const void* made = work();
    const std::int64_t loads = rig.textures.loads;
    for (auto _ : state) frame(draw);
    state.counters[changed] = work() == made ? 0 : 1;
    state.counters["uploads"] = double(rig.textures.loads - loads);
  }
  ImGui::DestroyContext(context);
}

void BM_EnvMapsUnchangedFrame(benchmark::State& state) {
  ui::EnvMapsWorkspace env;
  unchanged_frames(state, "conversions", [&](Rig& rig) {
    open_sky(rig);
    return std::pair{[&] { ui::envmaps_workspace_ui(env, rig.images, rig.host, *rig.codecs, rig.log, &rig.textures); },
                     [&]() -> const void* { return env.result ? env.result->data.data() : nullptr; }};
  });
}

// The view exposure moves every frame: one new 8-bit view per frame, never a conversion.
void BM_EnvMapsExposureChange(benchmark::State& state) {
  ImGuiContext* context = ui::testing::create_headless_imgui(ImVec2(1280, 800));
  {
    Rig rig;
    open_sky(rig);
    ui::EnvMapsWorkspace env;
    auto draw = [&] { ui::envmaps_workspace_ui(env, rig.images, rig.host, *rig.codecs, rig.log, &rig.textures); };
    frame(draw);
    const float* converted = env.result->data.data();
    std::int64_t frames = 0, conversions = 0;
    const std::int64_t loads = rig.textures.loads;
    for (auto _ : state) {
      env.exposure = float(frames % 20) * 0.1f - 1.0f;
      frame(draw);
      conversions += env.result->data.data() != converted;
      ++frames;
    }
    state.counters["conversions"] = double(conversions);
    state.counters["uploads_per_frame"] =
        double(rig.textures.loads - loads) / double(std::max<std::int64_t>(frames, 1));
  }
  ImGui::DestroyContext(context);
}

void BM_SdfUnchangedRefresh(benchmark::State& state) {
  Rig rig;
  open_glyph(rig);
  ui::SdfWorkspace sdf;
  sdf.refresh(rig.images);
  sdf.preview();
  const float* measured = sdf.field->values.data();
  for (auto _ : state) {
    sdf.refresh(rig.images);
    sdf.refresh(rig.images);
    benchmark::DoNotOptimize(sdf.preview());
  }
  state.counters["measurements"] = sdf.field->values.data() == measured ? 0 : 1;
}

void BM_SdfUnchangedFrame(benchmark::State& state) {
  ui::SdfWorkspace sdf;
  unchanged_frames(state, "measurements", [&](Rig& rig) {
    open_glyph(rig);
    return std::pair{[&] { ui::sdf_workspace_ui(sdf, rig.images, rig.host, rig.log, &rig.textures); },
                     [&]() -> const void* { return sdf.field ? sdf.field->values.data() : nullptr; }};
  });
}

const fs::path& sky_exr() {
  static const fs::path path = [] {
    const fs::path p = scratch() / "sky.exr";
    const std::vector<std::uint8_t> bytes = *codecs::write_exr(sky(2048, 1024));
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return p;
  }();
  return path;
}

// What the tool does: read the file, convert it to 512-pixel faces, write the .exr. The image it
// becomes in Images is made beforehand, untimed.
void BM_EnvMapsConvertExrFile(benchmark::State& state) {
  const std::string out = (scratch() / "ours.exr").string();
  std::uint32_t face = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto rig = std::make_unique<Rig>();
    std::vector<std::uint8_t> view(std::size_t{2048} * 1024 * 4, 128);
    rig->id = *ui::open_rgba_as_png(rig->images, "sky.exr", view, 2048, 1024, *rig->codecs, rig->log);
    rig->images.selection = rig->id;
    ui::EnvMapsWorkspace env;
    env.settings.size = 512;
    env.settings.toCube.layout = ui::FaceLayout::Column;  // the tool's vertical strip of faces
    env.settings.samples = 4;                             // the most we take; the tool's default is 5
    state.ResumeTiming();
    auto bytes = rig->host.read_file(sky_exr());
    auto map = codecs::read_exr(*bytes);
    ui::set_image_hdr_source(rig->images, rig->id, std::move(*map), "OpenEXR", 0);
    if (!env.save_to(out, rig->host, rig->images, *rig->codecs, rig->log)) {
      state.SkipWithError("the conversion failed");
      break;
    }
    face = env.result->width;
    state.PauseTiming();
    rig.reset();
    state.ResumeTiming();
  }
  state.counters["face"] = double(face);
}

void BM_ExrenvmapCube512(benchmark::State& state) {
  const std::string command = "exrenvmap -li -c -w 512 -f 1 4 '" + sky_exr().string() + "' '" +
                              (scratch() / "tool.exr").string() + "' >/dev/null 2>&1";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("could not run exrenvmap (Debian openexr)");
      break;
    }
  }
}

// On a noisy machine: --benchmark_repetitions=5 --benchmark_filter='EnvMaps|Sdf|Exrenvmap', medians.
BENCHMARK(BM_EnvMapsUnchangedRefresh)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EnvMapsUnchangedFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EnvMapsExposureChange)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SdfUnchangedRefresh)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SdfUnchangedFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EnvMapsConvertExrFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExrenvmapCube512)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
