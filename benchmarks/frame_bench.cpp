// Whole frames of the real application drawn by Dear ImGui's OpenGL 3 renderer on the software
// rasteriser (llvmpipe, surfaceless EGL) at 1280 × 800: update, render and glFinish, with the
// median and 95th-percentile frame times as counters, and the processor time of a frame on every
// thread and on the GL context's own. Dear ImGui's own demo window is timed in
// the same run as the reference. A scene is one row of the table at the bottom.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <glad/gl.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "benchmarks/scratch_dir.h"
#include "benchmarks/window_rig.h"
#include "foundation/number_text.h"
#include "qesh/writer.h"
#include "vantolin-app/desktop_host.h"
#include "vantolin-app/gl_textures.h"
#include "vantolin-app/tests/egl_context.h"
#include "vantolin-app/view3d/gl_renderer.h"
#include "vantolin-core/image/io/png_writer.h"
#include "vantolin-core/model/gltf/read/read.h"
#include "vantolin-core/model/gltf/scene/scene_flatten.h"
#include "vantolin-core/model/scene/material_edit.h"
#include "vantolin-core/model/scene_gltf/from_gltf.h"
#include "vantolin-core/tests/grid_glb.h"
#include "vantolin-core/tests/qesh_model_builder.h"
#include "vantolin-core/tests/scene_glb.h"
#include "vantolin-core/tests/uv_qesh_fixture.h"
#include "vantolin-ui/animations/ui/texts.h"
#include "vantolin-ui/app/idle.h"
#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/app/open_paths.h"
#include "vantolin-ui/images/update.h"
#include "vantolin-ui/scenes/keys.h"
#include "vantolin-ui/scenes/materials.h"
#include "vantolin-ui/scenes/ui/viewport.h"
#include "vantolin-ui/shell/workspaces.h"
#include "vantolin-ui/top_bar/profile_menu.h"
#include "vantolin-ui/widgets/fonts.h"

namespace {

namespace fs = std::filesystem;
using namespace vantolin;

constexpr int kWidth = 1280;
constexpr int kHeight = 800;

// One ImGui context with the program's fonts and renderer, the application and a desktop host
// whose profiles live in a scratch folder.
class FrameRig {
 public:
  explicit FrameRig(bool with_app) {
    context_ = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(kWidth, kHeight);
    io.DeltaTime = 1.0f / 60.0f;
    ui::add_app_fonts(*io.Fonts);
    ImGui_ImplOpenGL3_Init("#version 330 core");
    if (!with_app) return;
    app::DesktopHostOptions options;
    options.places = app::ProfilesPlaces{.exe_dir = scratch_.path()};
    host_ = std::make_unique<app::DesktopHost>(std::move(options));
    ui::AppStart start{.spawn_workers = false, .textures = std::make_shared<app::GlTexturePort>()};
    if (auto renderer = app::GlView3dRenderer::create())
      start.view3d = std::shared_ptr<app::GlView3dRenderer>(std::move(*renderer));
    app_ = std::make_unique<ui::App>(ui::start_with_workspaces(std::move(start)), context_);
  }
  FrameRig(const FrameRig&) = delete;
  FrameRig& operator=(const FrameRig&) = delete;
  ~FrameRig() {
    app_.reset();  // its textures go while the context is current
    host_.reset();
    ImGui_ImplOpenGL3_Shutdown();
    ImGui::DestroyContext(context_);
  }

  ui::App& app() { return *app_; }
  ui::Host& host() { return *host_; }
  const fs::path& scratch() const { return scratch_.path(); }
  double update_ms = 0;  // the application's own update in the last frame, before any drawing

  // One whole frame, until the GPU is done with it.
  void frame(const std::function<void(FrameRig&)>& extra = {}) {
    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
    const auto began = std::chrono::steady_clock::now();
    if (app_) app_->update(*host_);
    update_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
    if (extra) extra(*this);
    ImGui::Render();
    // The 3D views' prepare step, as the window runs it.
    if (app_ && app_->view3d) app_->view3d->prepare(*ImGui::GetDrawData());
    glClearColor(0.08f, 0.08f, 0.1f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    if (app_ && app_->textures) app_->textures->frame_rendered();
    glFinish();
  }

  // A press and release of the primary button at a point, and the pointer left there.
  void click(ImVec2 at) {
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = at;
    frame();
    io.MouseDown[0] = true;
    frame();
    io.MouseDown[0] = false;
    frame();
  }

 private:
  ImGuiContext* context_ = nullptr;
  bench::ScratchDir scratch_{"vantolin-frame-bench"};
  std::unique_ptr<app::DesktopHost> host_;
  std::unique_ptr<ui::App> app_;
};

// A scene: whether the application draws, how the window is prepared before timing, and what is
// drawn besides the application every frame.
struct FrameScene {
  const char* name;
  bool with_app = true;
  std::function<void(FrameRig&)> prepare;
  std::function<void(FrameRig&)> extra;
  std::function<void(FrameRig&, benchmark::State&)> report;  // counters of its own, after the timed frames
};

void time_frames(benchmark::State& state, const FrameScene& scene) {
  auto gl = app::testing::EglContext::shared(kWidth, kHeight);
  if (!gl) {
    state.SkipWithError(gl.error().c_str());
    return;
  }
  FrameRig rig(scene.with_app);
  for (int i = 0; i < 3; ++i) rig.frame(scene.extra);  // fonts uploaded, windows settled
  if (scene.prepare) scene.prepare(rig);
  std::vector<double> ms, update;
  bench::FrameWork work;
  for (auto _ : state) {
    work.begin();
    const auto start = std::chrono::steady_clock::now();
    rig.frame(scene.extra);
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    work.end();
    update.push_back(rig.update_ms);
  }
  bench::frame_time_counters(state, ms);
  bench::frame_time_counters(state, update, "update_");
  work.counters(state);
  state.SetLabel((*gl)->renderer());
  if (scene.report) scene.report(rig, state);
}

// A square PNG of a pattern in the scratch folder.
fs::path write_png(FrameRig& rig, std::uint32_t side, int seed) {
  std::vector<std::uint8_t> rgba(std::size_t{side} * side * 4);
  for (std::size_t p = 0; p < rgba.size(); ++p)
    rgba[p] = static_cast<std::uint8_t>((p >> 2) * 31 + seed * 13 + (p & 3) * 77);
  auto png = core::encodeRgba8(rgba, side, side, 1);
  fs::path path = rig.scratch() / ("stage-" + std::to_string(seed) + ".png");
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
  return path;
}

void open_and_settle(FrameRig& rig, const std::vector<fs::path>& paths) {
  ui::open_paths(rig.app(), rig.host(), paths);
  for (int i = 0; i < 4000 && !(rig.app().is_idle() && !ui::images_follow_up_unsent(rig.app().images)); ++i)
    rig.frame();
}

// One 4096 × 4096 PNG, selected, then 199 small ones; settled; the pointer over the stage.
void open_stage_scene(FrameRig& rig, bool fitted) {
  std::vector<fs::path> paths{write_png(rig, 4096, 0)};
  for (int i = 1; i < 200; ++i) paths.push_back(write_png(rig, 32, i));
  open_and_settle(rig, paths);
  ImGui::GetIO().MousePos = ImVec2(kWidth / 2.0f, kHeight / 3.0f);
  rig.frame();
  ui::ImagesWorkspace& images = rig.app().images;
  if (!fitted) {
    images.view_zoom = 64;
    images.view_pan = ImVec2(-2048 * 64 + images.stage_size.x / 2, -2048 * 64 + images.stage_size.y / 2);
  }
  rig.frame();
}

// The On model view over a grid of 25,088 triangles whose 256 × 256 texture is selected in Images;
// each frame a new result of the image lands, as a re-tune on the pipeline worker gives one.
struct OnModelRetune {
  std::array<ui::ImagePreview, 2> results;
  std::uint64_t image = 0;
  std::uint64_t frames = 0, rebuilds = 0, meshes_replaced = 0;
  std::shared_ptr<const ui::DrawAssets> last;
};
OnModelRetune& on_model_retune() {
  static OnModelRetune state;
  return state;
}

void open_on_model_scene(FrameRig& rig) {
  OnModelRetune& r = on_model_retune();
  r = {};
  std::vector<std::uint8_t> rgba(256 * 256 * 4);
  for (std::size_t p = 0; p < rgba.size(); ++p) rgba[p] = static_cast<std::uint8_t>((p >> 2) * 29 + (p & 3) * 91);
  for (std::size_t p = 3; p < rgba.size(); p += 4) rgba[p] = 255;
  auto png = core::encodeRgba8(rgba, 256, 256, 1);
  const fs::path path = rig.scratch() / "grid.glb";
  const std::vector<std::uint8_t> glb = core::testing::grid_glb_of(112, false, false, *png);
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(glb.data()), static_cast<std::streamsize>(glb.size()));
  open_and_settle(rig, {path});
  ui::App& app = rig.app();
  const ui::ModelEntry& model = app.models.models.back();
  r.image = *model.textures.at(0).image_id;
  app.images.selection = r.image;
  app.workspace = ui::Workspace::Images;
  app.on_model.on = true;
  ui::ImageEntry* entry = ui::find_image(app.images, r.image);
  app.images.groups[entry->group].changed = true;
  for (int i = 0; i < 2; ++i) {
    r.results[i].output.width = 256;
    r.results[i].output.height = 256;
    std::vector<std::uint8_t> pixels = rgba;
    for (std::size_t p = 0; p < pixels.size(); p += 4)
      pixels[p] = static_cast<std::uint8_t>(pixels[p] / (2 + i) * (2 + i));
    r.results[i].output.image = std::make_shared<const std::vector<std::uint8_t>>(std::move(pixels));
  }
  for (int i = 0; i < 3; ++i) rig.frame();
  r.last = app.on_model.after;
}

void land_on_model_result(FrameRig& rig) {
  OnModelRetune& r = on_model_retune();
  ui::ImageEntry* entry = ui::find_image(rig.app().images, r.image);
  if (entry == nullptr) return;
  entry->result = r.results[r.frames % 2];
  entry->result_version = ui::take_result_version();
  const auto& after = rig.app().on_model.after;
  if (after != r.last) {
    r.rebuilds += 1;
    if (r.last && after && after->meshes != r.last->meshes) r.meshes_replaced += 1;
    r.last = after;
  }
  r.frames += 1;
}

void report_on_model(FrameRig& rig, benchmark::State& state) {
  const OnModelRetune& r = on_model_retune();
  state.counters["results"] = static_cast<double>(r.frames);
  state.counters["rebuilds"] = static_cast<double>(r.rebuilds);
  state.counters["meshes_replaced"] = static_cast<double>(r.meshes_replaced);
  state.counters["triangles"] = static_cast<double>(rig.app().on_model.triangles.value_or(0));
}

// The Profiles menu body in its popup, kept open; requests are dropped.
void profiles_popup(FrameRig& rig) {
  if (!ImGui::IsPopupOpen("Profiles")) ImGui::OpenPopup("Profiles");
  if (!ImGui::BeginPopup("Profiles")) return;
  ui::App& app = rig.app();
  ui::ProfileMenuRequests requests;
  ui::profile_menu(app.profiles.profiles, {app.new_profile_name, app.profile_rename, app.profile_delete_pending},
                   requests);
  ImGui::EndPopup();
}

// A skinned strip of `triangles` triangles on a chain of `bones` joints, with one animation turning
// every joint over 31 keys: a file that carries its own rig.
fs::path write_skinned_clip(FrameRig& rig, const char* name, std::uint32_t bones, std::uint32_t triangles) {
  std::vector<std::uint8_t> bin;
  auto put = [&](const auto& value) {
    const auto* raw = reinterpret_cast<const std::uint8_t*>(&value);
    bin.insert(bin.end(), raw, raw + sizeof value);
  };
  std::string views, accessors;
  auto view = [&](std::size_t from, const char* type, int component, std::size_t count, const std::string& extra = "") {
    const std::size_t index = views.empty() ? 0 : std::count(views.begin(), views.end(), '{');
    views += std::string(views.empty() ? "" : ",") + "{\"buffer\":0,\"byteOffset\":" + std::to_string(from) +
             ",\"byteLength\":" + std::to_string(bin.size() - from) + "}";
    accessors += std::string(accessors.empty() ? "" : ",") + "{\"bufferView\":" + std::to_string(index) +
                 ",\"componentType\":" + std::to_string(component) + ",\"count\":" + std::to_string(count) +
                 ",\"type\":\"" + type + "\"" + extra + "}";
  };
  const std::uint32_t cols = 100, rows = triangles / (2 * cols);
  const float height = 2.0f, step = height / float(bones);
  std::size_t from = bin.size();
  for (std::uint32_t r = 0; r <= rows; ++r)
    for (std::uint32_t c = 0; c <= cols; ++c) {
      put(float(c) / cols - 0.5f);
      put(height * float(r) / float(rows));
      put(0.0f);
    }
  const std::size_t vertices = std::size_t{rows + 1} * (cols + 1);
  view(from, "VEC3", 5126, vertices, ",\"min\":[-0.5,0,0],\"max\":[0.5," + std::to_string(height) + ",0]");
  from = bin.size();
  for (std::uint32_t r = 0; r <= rows; ++r)
    for (std::uint32_t c = 0; c <= cols; ++c) {
      put(std::uint16_t(std::min<std::uint32_t>(bones - 1, r * bones / (rows + 1))));
      put(std::uint16_t(0)), put(std::uint16_t(0)), put(std::uint16_t(0));
    }
  view(from, "VEC4", 5123, vertices);
  from = bin.size();
  for (std::size_t v = 0; v < vertices; ++v) put(1.0f), put(0.0f), put(0.0f), put(0.0f);
  view(from, "VEC4", 5126, vertices);
  from = bin.size();
  for (std::uint32_t r = 0; r < rows; ++r)
    for (std::uint32_t c = 0; c < cols; ++c) {
      const std::uint32_t a = r * (cols + 1) + c, b = a + 1, d = a + cols + 1, e = d + 1;
      put(a), put(b), put(e), put(a), put(e), put(d);
    }
  view(from, "SCALAR", 5125, std::size_t{rows} * cols * 6);
  from = bin.size();
  for (std::uint32_t j = 0; j < bones; ++j) {
    const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -step * float(j), 0, 1};
    for (float x : m) put(x);
  }
  view(from, "MAT4", 5126, bones);
  from = bin.size();
  for (int k = 0; k <= 30; ++k) put(float(k) / 30.0f);
  view(from, "SCALAR", 5126, 31, ",\"min\":[0],\"max\":[1]");
  std::string nodes, joints, samplers, channels;
  for (std::uint32_t j = 0; j < bones; ++j) {
    from = bin.size();
    for (int k = 0; k <= 30; ++k) {
      const float half = 0.02f * std::sin(float(k) / 30.0f * 6.2831853f + float(j) * 0.1f);
      put(0.0f), put(0.0f), put(std::sin(half)), put(std::cos(half));
    }
    view(from, "VEC4", 5126, 31);
    const std::string sep = j ? "," : "";
    nodes += sep + "{\"name\":\"bone" + std::to_string(j) + "\",\"translation\":[0," + std::to_string(j ? step : 0.0f) +
             ",0]" + (j + 1 < bones ? ",\"children\":[" + std::to_string(j + 1) + "]" : "") + "}";
    joints += sep + std::to_string(j);
    samplers += sep + "{\"input\":5,\"output\":" + std::to_string(6 + j) + "}";
    channels += sep + "{\"sampler\":" + std::to_string(j) + ",\"target\":{\"node\":" + std::to_string(j) +
                ",\"path\":\"rotation\"}}";
  }
  const std::string mesh_node = std::to_string(bones);
  const std::string json =
      "{\"asset\":{\"version\":\"2.0\"},\"scene\":0,\"scenes\":[{\"nodes\":[0," + mesh_node + "]}],\"nodes\":[" +
      nodes + ",{\"name\":\"body\",\"mesh\":0,\"skin\":0}],\"meshes\":[{\"primitives\":[{\"attributes\":{" +
      "\"POSITION\":0,\"JOINTS_0\":1,\"WEIGHTS_0\":2},\"indices\":3}]}],\"skins\":[{\"joints\":[" + joints +
      "],\"inverseBindMatrices\":4}],\"animations\":[{\"name\":\"sway\",\"samplers\":[" + samplers +
      "],\"channels\":[" + channels + "]}],\"accessors\":[" + accessors + "],\"bufferViews\":[" + views +
      "],\"buffers\":[{\"byteLength\":" + std::to_string(bin.size()) + "}]}";
  std::vector<std::uint8_t> glb{'g', 'l', 'T', 'F'};
  auto le32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) glb.push_back(std::uint8_t(v >> (8 * i)));
  };
  std::string text = json;
  while (text.size() % 4) text.push_back(' ');
  while (bin.size() % 4) bin.push_back(0);
  le32(2);
  le32(std::uint32_t(12 + 8 + text.size() + 8 + bin.size()));
  le32(std::uint32_t(text.size()));
  le32(0x4E4F534A);
  glb.insert(glb.end(), text.begin(), text.end());
  le32(std::uint32_t(bin.size()));
  le32(0x004E4942);
  glb.insert(glb.end(), bin.begin(), bin.end());
  fs::path path = rig.scratch() / name;
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(glb.data()), static_cast<std::streamsize>(glb.size()));
  return path;
}

// A grid of 50 × 50 quads standing on a chain of 8 bones, each row weighted to one bone, and 60
// frames at 30 a second swaying every bone about Z.
qesh::QeshModel skinned_grid_qesh() {
  constexpr int kSide = 50, kBones = 8;
  core::testing::QeshBuilder b;
  for (int r = 0; r <= kSide; ++r)
    for (int c = 0; c <= kSide; ++c) b.corner(float(c) / kSide - 0.5f, 2.0f * float(r) / kSide, 0);
  for (int r = 0; r < kSide; ++r)
    for (int c = 0; c < kSide; ++c) {
      const auto a = static_cast<std::uint16_t>(r * (kSide + 1) + c);
      const auto up = static_cast<std::uint16_t>(a + kSide + 1);
      b.side({a, static_cast<std::uint16_t>(a + 1), static_cast<std::uint16_t>(up + 1), up});
    }
  b.all_smooth();
  std::vector<std::uint8_t> weights, indices;
  for (std::uint32_t c = 0; c < b.m.cornerCount; ++c) {
    const int row = static_cast<int>(c) / (kSide + 1);
    weights.insert(weights.end(), {255, 0, 0, 0});
    indices.insert(indices.end(),
                   {static_cast<std::uint8_t>(std::min(kBones - 1, row * kBones / (kSide + 1))), 0, 0, 0});
  }
  b.add(qesh::AttributeDomain::Corner, "Bone Weights", 12, 4, weights);
  b.add(qesh::AttributeDomain::Corner, "Bone Indices", 13, 4, indices);
  qesh::QeshModel m = std::move(b.m);
  qesh::QeshSkeleton skeleton;
  for (int i = 0; i < kBones; ++i) {
    qesh::QeshBone bone;
    bone.name = "bone" + std::to_string(i);
    bone.parentIndex = i == 0 ? 0xFF : static_cast<std::uint8_t>(i - 1);
    bone.translation = {0, i == 0 ? 0.0 : 2.0 / kBones, 0};
    skeleton.bones.push_back(bone);
  }
  skeleton.roots = {0};
  m.skeleton = skeleton;
  m.boneCount = kBones;
  qesh::QeshAnimation a;
  a.frameRate = 30;
  a.totalFrameCount = 60;
  a.tracks.resize(kBones);
  for (std::uint16_t f = 0; f < 60; ++f)
    for (int i = 0; i < kBones; ++i) {
      const double half = 0.05 * std::sin(f * 0.21 + i * 0.3);
      a.tracks[i].rotationKeys.push_back({f, {std::cos(half), 0, 0, std::sin(half)}, 0, std::nullopt, std::nullopt});
      a.tracks[i].translationKeys.push_back({f, {0, 0, 0}, 0, std::nullopt});
    }
  m.animation = a;
  return m;
}

// The 200-node, 1M-triangle bundle made from the generated glTF scene, with the skinned grid
// "skinned" as one more root node; made once per run.
const fs::path& scenes_bundle() {
  static const bench::ScratchDir folder("vantolin-frame-bench-scene");
  static const fs::path made = [] {
    const fs::path bundle = folder.path() / "bundle";
    const core::testing::GeneratedScene scene = core::testing::generated_scene_glb(50);
    std::map<std::uint64_t, core::GltfTextureFile> zorbs;
    for (const auto& [image, texture] : scene.textures) zorbs[image] = {texture.name, texture.zorb};
    auto document = core::load_gltf(scene.glb);
    auto flat =
        document ? core::flatten_gltf_scene(*document) : core::Result<core::FlatScene>(core::fail(document.error()));
    auto files = flat ? core::bundle_from_gltf(*flat, "scene", zorbs, "3.10.0", "now")
                      : core::Result<core::GltfBundle>(core::fail(flat.error()));
    if (!files) return fs::path();
    auto write = [&](const fs::path& path, const std::vector<std::uint8_t>& bytes) {
      fs::create_directories(path.parent_path());
      std::ofstream(path, std::ios::binary)
          .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
    for (const auto& [path, bytes] : files->files) {
      if (path != "scene.json") {
        write(bundle / path, bytes);
        continue;
      }
      nlohmann::json manifest = nlohmann::json::parse(bytes.begin(), bytes.end());
      manifest["assets"]["meshes"].push_back({{"id", "skinned"}, {"file", "skinned.qesh"}});
      const std::size_t node = manifest["nodes"].size();
      manifest["nodes"].push_back({{"i", node}, {"n", "skinned"}, {"type", "mesh"}, {"mesh", "skinned"}});
      manifest["roots"].push_back(node);
      const std::string text = manifest.dump();
      write(bundle / path, std::vector<std::uint8_t>(text.begin(), text.end()));
    }
    write(bundle / "skinned.qesh", qesh::write_qesh(skinned_grid_qesh()).value());
    return bundle;
  }();
  return made;
}

// One shared 2 × 2 quad grid of one material on `meshes` nodes, 20 to a row: as a chain of
// `chain_nodes` nodes, each the child of the one before and every (chain_nodes / meshes)-th a mesh
// whose step places the next quad, or with no chain as `meshes` roots at the same places.
const fs::path& quads_bundle(std::size_t meshes, std::size_t chain_nodes) {
  static std::map<std::pair<std::size_t, std::size_t>, std::unique_ptr<bench::ScratchDir>> folders;
  auto& folder = folders[{meshes, chain_nodes}];
  if (folder) return folder->path();
  folder = std::make_unique<bench::ScratchDir>("vantolin-frame-bench-quads-" + std::to_string(meshes) + "-" +
                                               std::to_string(chain_nodes));
  const auto write = [&](const char* name, const std::string& text) {
    std::ofstream(folder->path() / name, std::ios::binary) << text;
  };
  const auto qesh_bytes = qesh::write_qesh(core::testing::qesh_quad_grid(2, 2)).value();
  write("quad.qesh", std::string(qesh_bytes.begin(), qesh_bytes.end()));
  std::string json = R"({"manifestVersion":9,"sceneName":"quads","assets":{"meshes":[{"id":"quad","file":"quad.qesh",)"
                     R"("material":"paint"}],"materials":[{"id":"paint","color":[0.8,0.5,0.3]}]},"nodes":[)";
  const auto step = [](std::size_t j) { return j == 0 ? "0,0" : j % 20 != 0 ? "0.3,0" : "-5.7,0.3"; };
  const std::size_t every = chain_nodes == 0 ? 1 : chain_nodes / meshes;
  const std::size_t nodes = chain_nodes == 0 ? meshes : chain_nodes;
  for (std::size_t k = 0; k < nodes; ++k) {
    json += k == 0 ? "{" : ",{";
    json += "\"i\":" + std::to_string(k);
    if (chain_nodes == 0) {
      json += ",\"type\":\"mesh\",\"mesh\":\"quad\",\"t\":[" +
              core::js_number_to_string(0.3 * static_cast<double>(k % 20)) + "," +
              core::js_number_to_string(0.3 * static_cast<double>(k / 20)) + ",0]";
    } else {
      if (k != 0) json += ",\"p\":" + std::to_string(k - 1);
      if (k % every == every - 1)
        json += ",\"type\":\"mesh\",\"mesh\":\"quad\",\"t\":[" + std::string(step(k / every)) + ",0]";
    }
    json += "}";
  }
  json += "]}";
  write("scene.json", json);
  return folder->path();
}

// What the timed frames of a Scenes row rebuilt: the draw list and the view's draw scene.
struct ScenesRun {
  std::uint64_t frames = 0, list_rebuilds = 0, view_rebuilds = 0;
  std::uint64_t passes_before = 0;  // the view's scene passes when counting began
  std::shared_ptr<const ui::SceneDrawListHandle> list;
  std::shared_ptr<const ui::DrawAssets> view;
  std::string material;
  const core::MaterialField* field = nullptr;
};
ScenesRun& scenes_run() {
  static ScenesRun run;
  return run;
}

// How many times the Scenes view has drawn its scene into its targets.
std::uint64_t scene_view_passes(FrameRig& rig) {
  auto* renderer = dynamic_cast<app::GlView3dRenderer*>(rig.app().view3d.get());
  if (renderer == nullptr) return 0;
  const auto report = renderer->view_report(rig.app().scenes.view.viewer_id);
  return report ? report->passes : 0;
}

// Opens the bundle in the Scenes tab, settles, applies `set_up`, draws a few frames and starts counting.
void open_scenes_bundle(FrameRig& rig, const std::function<void(ui::ScenesWorkspace&)>& set_up,
                        const fs::path& bundle = scenes_bundle()) {
  ScenesRun& run = scenes_run();
  run = {};
  if (bundle.empty()) return;
  open_and_settle(rig, {bundle});
  ui::App& app = rig.app();
  app.workspace = ui::Workspace::Scenes;
  ui::ScenesWorkspace& scenes = app.scenes;
  if (!scenes.scene) return;
  for (const core::MaterialField& field : core::material_fields())
    if (field.kind == core::MaterialFieldKind::Number && field.min && field.max) {
      run.field = &field;
      break;
    }
  if (!scenes.scene->bundle.document.manifest.materials.empty())
    run.material = scenes.scene->bundle.document.manifest.materials.front().id;
  if (set_up) set_up(scenes);
  ImGui::GetIO().MousePos = ImVec2(kWidth / 2.0f, kHeight / 2.0f);
  for (int i = 0; i < 5; ++i) rig.frame();
  run.list = scenes.draw_list;
  run.view = scenes.view.scene;
  run.passes_before = scene_view_passes(rig);
}

void count_scene_rebuilds(FrameRig& rig) {
  ScenesRun& run = scenes_run();
  const ui::ScenesWorkspace& scenes = rig.app().scenes;
  run.frames += 1;
  if (scenes.draw_list != run.list) run.list_rebuilds += 1;
  if (scenes.view.scene != run.view) run.view_rebuilds += 1;
  run.list = scenes.draw_list;
  run.view = scenes.view.scene;
}

void orbit_scene(FrameRig& rig) {
  rig.app().scenes.view.camera.yaw += 0.01;
  count_scene_rebuilds(rig);
}

// A material slider dragged across its range, one step a frame, all of it one undo step.
void drag_material_slider(FrameRig& rig) {
  ScenesRun& run = scenes_run();
  ui::ScenesWorkspace& scenes = rig.app().scenes;
  if (scenes.scene && run.field && !run.material.empty()) {
    const double share = static_cast<double>(run.frames % 50) / 50;
    const double value = *run.field->min + (*run.field->max - *run.field->min) * share;
    (void)ui::set_scene_material_field(*scenes.scene, run.material, run.field->key, core::MaterialValue::number(value),
                                       1);
  }
  count_scene_rebuilds(rig);
}

void report_scenes(bool idle, FrameRig& rig, benchmark::State& state) {
  const ScenesRun& run = scenes_run();
  const ui::ScenesWorkspace& scenes = rig.app().scenes;
  if (!scenes.scene) {
    state.SkipWithError("the scene bundle did not open");
    return;
  }
  std::uint64_t triangles = 0;
  for (const auto& [name, mesh] : scenes.scene->draw_meshes)
    if (mesh && mesh->mesh) triangles += mesh->mesh->indices.size() / 3;
  state.counters["nodes"] = static_cast<double>(scenes.scene->bundle.document.manifest.nodes.size());
  state.counters["triangles"] = static_cast<double>(triangles);
  state.counters["list_rebuilds"] = static_cast<double>(run.list_rebuilds);
  state.counters["view_rebuilds"] = static_cast<double>(run.view_rebuilds);
  state.counters["view_passes"] = static_cast<double>(scene_view_passes(rig) - run.passes_before);
  if (auto* renderer = dynamic_cast<app::GlView3dRenderer*>(rig.app().view3d.get()))
    if (const auto report = renderer->view_report(scenes.view.viewer_id)) {
      state.counters["view_draws"] = static_cast<double>(report->draws);
      state.counters["instances_drawn"] = static_cast<double>(report->instances_drawn);
    }
  if (idle && (run.list_rebuilds != 0 || run.view_rebuilds != 0))
    state.SkipWithError("an idle frame rebuilt the draw list");
}

// A Scenes row over `quads_bundle(meshes, chain_nodes)`, each frame's step `extra`.
FrameScene quads_row(const char* name, std::size_t meshes, std::size_t chain_nodes, void (*extra)(FrameRig&)) {
  return {.name = name,
          .prepare = [=](FrameRig& rig) { open_scenes_bundle(rig, {}, quads_bundle(meshes, chain_nodes)); },
          .extra = extra,
          .report = [](FrameRig& rig, benchmark::State& state) { report_scenes(false, rig, state); }};
}

const FrameScene kScenes[] = {
    {.name = "NothingOpen"},
    {.name = "AboutAndFileMenu",
     .prepare =
         [](FrameRig& rig) {
           rig.app().about_open = true;
           rig.frame();
           rig.click(ImVec2(22, 10));                 // "File" on the menu bar
           ImGui::GetIO().MousePos = ImVec2(60, 80);  // resting over its entries
           rig.frame();
         }},
    {.name = "TwentyImagesOpen",
     .prepare =
         [](FrameRig& rig) {
           std::vector<fs::path> paths;
           for (int i = 0; i < 20; ++i) {
             std::vector<std::uint8_t> rgba(512 * 512 * 4);
             for (std::size_t p = 0; p < rgba.size(); ++p) rgba[p] = static_cast<std::uint8_t>(p * 7 + i * 13);
             auto png = core::encodeRgba8(rgba, 512, 512, 1);
             paths.push_back(rig.scratch() / ("image-" + std::to_string(i) + ".png"));
             std::ofstream(paths.back(), std::ios::binary)
                 .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
           }
           ui::open_paths(rig.app(), rig.host(), paths);
           for (int i = 0; i < 2000 && !(rig.app().is_idle() && !ui::images_follow_up_unsent(rig.app().images)); ++i)
             rig.frame();
         }},
    {.name = "DemoWindowReference", .with_app = false, .extra = [](FrameRig&) { ImGui::ShowDemoWindow(); }},
    // The Animations tab playing a 100-bone clip on its own 100k-triangle skinned mesh, both sides
    // posed, the joint lines on and the tracks table showing its 100 rows; a second clip open.
    {.name = "AnimationsPlaying100BonesOn100kTriangles",
     .prepare =
         [](FrameRig& rig) {
           const fs::path clip = write_skinned_clip(rig, "sway.glb", 100, 100000);
           const fs::path other = write_skinned_clip(rig, "other.glb", 100, 2000);
           open_and_settle(rig, {clip, other});
           ui::AnimationsWorkspace& animations = rig.app().animations;
           rig.app().workspace = ui::Workspace::Animations;
           animations.selected = animations.clips.front().id;
           animations.animation_index = 0;
           animations.playing = true;
           animations.show_joints = true;
           for (int i = 0; i < 2000 && !(rig.app().is_idle() && ui::preview_rig_ready(animations)); ++i) rig.frame();
         }},
    // The Images stage showing a 4096 × 4096 image among 200 open images, the pointer over it:
    // at zoom 64 with the pixel grid, and fitted.
    {.name = "Stage4096AtZoom64WithGridAnd200Assets", .prepare = [](FrameRig& rig) { open_stage_scene(rig, false); }},
    {.name = "Stage4096FittedAnd200Assets", .prepare = [](FrameRig& rig) { open_stage_scene(rig, true); }},
    // 200 small images open under the top bar, and the Profiles menu of 100 user profiles open
    // over the window's right side, the pointer resting on one of its rows.
    {.name = "TopBarWith200ImagesAnd100ProfilesMenuOpen",
     .prepare =
         [](FrameRig& rig) {
           std::vector<fs::path> paths;
           for (int i = 0; i < 200; ++i) paths.push_back(write_png(rig, 32, i));
           open_and_settle(rig, paths);
           for (int i = 0; i < 100; ++i) {
             core::Profile p;
             p.id = "user-" + std::to_string(i);
             p.name = "Profile " + std::to_string(i);
             rig.app().profiles.profiles.push_back(std::move(p));
           }
           ImGui::GetIO().MousePos = ImVec2(kWidth - 400, 120);
           rig.frame(profiles_popup);
         },
     .extra = profiles_popup},
    // The same view with no new result: what the re-tune adds to the frame.
    {.name = "OnModel25kTrianglesStill", .prepare = open_on_model_scene, .report = report_on_model},
    {.name = "OnModel25kTrianglesWhileRetuned",
     .prepare = open_on_model_scene,
     .extra = land_on_model_result,
     .report = report_on_model},
    // The Scenes tab over the 200-node, 1M-triangle bundle (and a skinned 5,000-triangle grid):
    // untouched; the camera orbiting a step each frame; a material slider dragged; the grid's
    // clip playing; and Split, the UV editor showing the selected node's mesh and texture.
    {.name = "Scenes200Nodes1MTrianglesIdle",
     .prepare = [](FrameRig& rig) { open_scenes_bundle(rig, {}); },
     .extra = count_scene_rebuilds,
     .report = [](FrameRig& rig, benchmark::State& state) { report_scenes(true, rig, state); }},
    {.name = "Scenes200Nodes1MTrianglesOrbiting",
     .prepare = [](FrameRig& rig) { open_scenes_bundle(rig, {}); },
     .extra = orbit_scene,
     .report = [](FrameRig& rig, benchmark::State& state) { report_scenes(false, rig, state); }},
    {.name = "Scenes200Nodes1MTrianglesMaterialSliderDrag",
     .prepare = [](FrameRig& rig) { open_scenes_bundle(rig, {}); },
     .extra = drag_material_slider,
     .report = [](FrameRig& rig, benchmark::State& state) { report_scenes(false, rig, state); }},
    {.name = "Scenes200Nodes1MTrianglesPlayingSkinnedMesh",
     .prepare =
         [](FrameRig& rig) {
           open_scenes_bundle(rig, [](ui::ScenesWorkspace& scenes) {
             scenes.playback = ui::new_scene_playback("skinned", std::nullopt);
           });
         },
     .extra = count_scene_rebuilds,
     .report = [](FrameRig& rig, benchmark::State& state) { report_scenes(false, rig, state); }},
    {.name = "Scenes200Nodes1MTrianglesSplitWithUvEditor",
     .prepare =
         [](FrameRig& rig) {
           open_scenes_bundle(rig, [](ui::ScenesWorkspace& scenes) {
             scenes.view_mode = 2;
             scenes.selected_node = 1;
           });
         },
     .extra = count_scene_rebuilds,
     .report = [](FrameRig& rig, benchmark::State& state) { report_scenes(true, rig, state); }},
    // One shared quad on 200 nodes at the end of a 200,000-node chain, beside the same 200 quads
    // as roots, and 20,000 of them as roots: orbiting, so each frame draws every instance.
    quads_row("ScenesChain200kNodes200QuadsOrbiting", 200, 200000, orbit_scene),
    quads_row("ScenesChain200kNodes200QuadsMaterialSliderDrag", 200, 200000, drag_material_slider),
    quads_row("ScenesRoots200QuadsOrbiting", 200, 0, orbit_scene),
    quads_row("ScenesRoots20kQuadsOrbiting", 20000, 0, orbit_scene),
};

const bool kRegistered = [] {
  for (const FrameScene& scene : kScenes)
    benchmark::RegisterBenchmark((std::string("BM_Frame/") + scene.name).c_str(), time_frames, scene)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(300)
        ->Repetitions(3);
  return true;
}();

}  // namespace
