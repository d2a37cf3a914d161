// One Images inspector frame with every section open, and one Scenes inspector frame over the
// 200-node scene with 50 materials, in a windowless Dear ImGui context: p50 and p95 over 300
// frames, and the jobs an untouched Images frame sends (none).
#include <benchmark/benchmark.h>

#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "benchmarks/frame_times.h"
#include "benchmarks/scene_scratch.h"
#include "benchmarks/scratch_dir.h"
#include "vantolin-app/desktop_host.h"
#include "vantolin-codecs/codec_set.h"
#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/images/ui/inspector/inspector.h"
#include "vantolin-ui/workers/channel.h"
#include "vantolin-ui/scenes/keys.h"
#include "vantolin-ui/scenes/open.h"
#include "vantolin-ui/scenes/ui/inspector.h"
#include "vantolin-ui/shell/workspaces.h"
#include "vantolin-ui/tests/headless_imgui.h"
#include "vantolin-ui/tests/scene_anim_fixture.h"
#include "vantolin-ui/widgets/fonts.h"

namespace {

using namespace vantolin;
using Clock = std::chrono::steady_clock;
using vantolin::bench::frame_time_counters;
using vantolin::bench::percentile;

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
// A windowless context with the program's fonts baked.
ImGuiContext* headless_context() {
  ImGuiContext* context = ui::testing::create_headless_imgui(ImVec2(1280, 3000));
  ui::testing::use_app_fonts();
  return context;
}

// 300 frames an iteration, each timed on its own.
template <typename Frame>
std::vector<double> timed_frames(benchmark::State& state, const Frame& frame) {
  std::vector<double> ms;
  for (auto _ : state) {
    for (int i = 0; i < 300; ++i) {
      const auto start = Clock::now();
      frame();
      ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
  }
  return ms;
}

void frame_counters(benchmark::State& state, const std::vector<double>& ms) {
  frame_time_counters(state, ms);
  state.counters["vertices"] = static_cast<double>(ImGui::GetDrawData()->TotalVtxCount);
}

void BM_InspectorFrame(benchmark::State& state) {
  ImGuiContext* context = headless_context();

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
  const ui::ImageUsers users =
      ui::ImageUsedBy{{ui::ImageUser::Kind::Model, "Crate"}, {ui::ImageUser::Kind::Scene, "Dock"}};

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

  const std::vector<double> ms = timed_frames(state, frame);
  std::size_t sent_while_timed = 0;
  while (jobs.receiver.try_receive().message) ++sent_while_timed;
  frame_counters(state, ms);
  state.counters["jobs_while_settling"] = static_cast<double>(sent);
  state.counters["jobs_while_timed"] = static_cast<double>(sent_while_timed);
  if (sent_while_timed != 0) state.SkipWithError("an untouched inspector frame sent a job");
  ImGui::DestroyContext(context);
}
BENCHMARK(BM_InspectorFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3);

constexpr int kSceneGrid = 50;  // quads a side: 5,000 triangles a mesh
constexpr std::size_t kSceneMaterials = 50;

const bench::SceneScratch& scene_scratch() {
  static const bench::ScratchDir folder("vantolin-bench-scene-inspector");
  static const bench::SceneScratch s = bench::write_scene_scratch(folder.path(), kSceneGrid);
  return s;
}

// The skinned strip with its 60 frames of keys repeated up to `frames` frames, its last clip
// running to the end: a long take, whose keys the panel counts and compares every frame.
qesh::QeshModel strip_of_frames(std::uint16_t frames) {
  qesh::QeshModel m = ui::testing::skinned_strip_model();
  qesh::QeshAnimation& a = *m.animation;
  const std::uint32_t opened = a.totalFrameCount;
  for (qesh::QeshTrack& track : a.tracks) {
    auto stretch = [&](auto& keys) {
      const std::size_t n = keys.size();
      for (std::uint32_t f = opened; n == opened && f < frames; ++f) {
        keys.push_back(keys[f % opened]);
        keys.back().frame = static_cast<std::uint16_t>(f);
      }
    };
    stretch(track.translationKeys);
    stretch(track.rotationKeys);
  }
  a.totalFrameCount = std::max<std::uint32_t>(opened, frames);
  m.clips.back().endFrame = a.totalFrameCount - 1;
  return m;
}

// The 200-node scene opened, its materials made up to 50; the selected node draws three of them
// and its mesh is a skinned strip with three clips over the argument's frames, its first clip
// playing; its keys as opened, or reduced once (so both key counts and Reduced / As opened show).
void BM_SceneInspectorFrame(benchmark::State& state) {
  const bench::SceneScratch& s = scene_scratch();
  if (!s.error.empty()) return state.SkipWithError(s.error.c_str());
  app::DesktopHost host;
  const auto codecs = std::make_shared<const codecs::CodecSet>();
  ui::App app(ui::start_with_workspaces(ui::AppStart{.codecs = codecs, .spawn_workers = false}));
  ui::open_scene(app.scenes, host, s.bundle, app.images, *codecs, app.log);
  if (!app.scenes.scene) return state.SkipWithError("the bundle did not open");
  ui::OpenScene& scene = *app.scenes.scene;
  core::SceneManifest& manifest = scene.bundle.document.manifest;
  const std::size_t made = manifest.materials.size();
  if (made == 0) return state.SkipWithError("the scene has no materials");
  for (std::size_t i = made; i < kSceneMaterials; ++i) {
    core::ManifestMaterial material = manifest.materials[i % made];
    material.id = "extra" + std::to_string(i);
    material.index = i;
    manifest.material_index[material.id] = i;
    manifest.materials.push_back(std::move(material));
  }
  const auto node = std::find_if(manifest.nodes.begin(), manifest.nodes.end(),
                                 [](const core::ManifestNode& n) { return n.mesh.has_value(); });
  if (node == manifest.nodes.end()) return state.SkipWithError("no node draws a mesh");
  node->mats = std::vector<std::string>{manifest.materials[3].id, manifest.materials[17].id, manifest.materials[41].id};
  const std::string mesh(node->mesh->view());
  core::BundleMesh* bundle_mesh = nullptr;
  for (core::BundleMesh& m : scene.bundle.meshes)
    if (m.id == mesh) bundle_mesh = &m;
  if (!bundle_mesh) return state.SkipWithError("the node's mesh is not in the bundle");
  bundle_mesh->model = strip_of_frames(static_cast<std::uint16_t>(state.range(0)));
  const bool reduced = state.range(1) != 0;
  if (reduced && !ui::reduce_scene_keys(scene, mesh, 5, 2)) return state.SkipWithError("the keys did not reduce");
  app.scenes.selected_node = static_cast<std::size_t>(node - manifest.nodes.begin());
  app.scenes.playback = ui::new_scene_playback(mesh, 0);

  const std::unique_ptr<ImGuiContext, void (*)(ImGuiContext*)> context(headless_context(), ImGui::DestroyContext);
  auto frame = [&](bool logged = false) {
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(300, 3000));
    ImGui::Begin("inspector", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
    if (logged) ImGui::LogToClipboard();  // the toolkit's own clipboard: no window here
    ui::inspector_side_panel(app.scenes, app.images, app.log);
    ImGui::End();
    ImGui::Render();
  };
  for (int i = 0; i < 10; ++i) frame();
  // Every section of the selection is drawn.
  frame(true);
  const std::string drawn = ImGui::GetClipboardText();
  for (const char* text : {"Material \xC2\xB7 slot 2", "Keyframes", "into the clip", "Textures"})
    if (drawn.find(text) == std::string::npos)
      return state.SkipWithError(("the panel shows no " + std::string(text)).c_str());
  if ((drawn.find("As opened") != std::string::npos) != reduced)
    return state.SkipWithError(
        "the Reduced / As opened choice shows for an unchanged animation or not for a reduced one");
  const std::size_t edits = scene.edits.undo.size();
  const std::vector<double> ms = timed_frames(state, frame);
  frame_counters(state, ms);
  state.counters["materials"] = static_cast<double>(manifest.materials.size());
  state.counters["nodes"] = static_cast<double>(manifest.nodes.size());
  state.counters["keys_opened"] = static_cast<double>(ui::scene_keys_report(scene, mesh)->keys_as_opened);
  if (scene.edits.undo.size() != edits) state.SkipWithError("an untouched inspector frame made an edit");
}
BENCHMARK(BM_SceneInspectorFrame)
    ->ArgNames({"frames", "reduced"})
    ->ArgsProduct({{60, 30000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(3);

}  // namespace
