// Whole frames of the real application drawn by Dear ImGui's OpenGL 3 renderer on the software
// rasteriser (llvmpipe, surfaceless EGL) at 1280 × 800: update, render and glFinish, with the
// median and 95th-percentile frame times as counters. Dear ImGui's own demo window is timed in
// the same run as the reference. A scene is one row of the table at the bottom.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <glad/gl.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <vector>

#include "vantolin-app/tests/egl_context.h"
#include "vantolin-app/desktop_host.h"
#include "vantolin-app/gl_textures.h"
#include "vantolin-app/view3d/gl_renderer.h"
#include "vantolin-core/image/io/png_writer.h"
#include "vantolin-core/tests/grid_glb.h"
#include "vantolin-ui/images/update.h"
#include "vantolin-ui/fonts.h"
#include "vantolin-ui/idle.h"
#include "vantolin-ui/lib.h"
#include "vantolin-ui/open_paths.h"
#include "vantolin-ui/top_bar/profile_menu.h"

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
    fs::create_directories(scratch_);
    app::DesktopHostOptions options;
    options.places = app::ProfilesPlaces{.exe_dir = scratch_};
    host_ = std::make_unique<app::DesktopHost>(std::move(options));
    ui::AppStart start{.spawn_workers = false, .textures = std::make_shared<app::GlTexturePort>()};
    if (auto renderer = app::GlView3dRenderer::create()) start.view3d = std::shared_ptr<app::GlView3dRenderer>(std::move(*renderer));
    app_ = std::make_unique<ui::App>(std::move(start), context_);
  }
  FrameRig(const FrameRig&) = delete;
  FrameRig& operator=(const FrameRig&) = delete;
  ~FrameRig() {
    app_.reset();  // its textures go while the context is current
    host_.reset();
    ImGui_ImplOpenGL3_Shutdown();
    ImGui::DestroyContext(context_);
    std::error_code ec;
    fs::remove_all(scratch_, ec);
  }

  ui::App& app() { return *app_; }
  ui::Host& host() { return *host_; }
  const fs::path& scratch() const { return scratch_; }

  // One whole frame, until the GPU is done with it.
  void frame(const std::function<void(FrameRig&)>& extra = {}) {
    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
    if (app_) app_->update(*host_);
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
  fs::path scratch_ = fs::temp_directory_path() / ("vantolin-frame-bench-" + std::to_string(::getpid()));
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

double percentile(std::vector<double> values, double share) {
  std::sort(values.begin(), values.end());
  const auto at = static_cast<std::size_t>(share * static_cast<double>(values.size() - 1) + 0.5);
  return values[at];
}

void time_frames(benchmark::State& state, const FrameScene& scene) {
  auto gl = app::testing::EglContext::shared(kWidth, kHeight);
  if (!gl) {
    state.SkipWithError(gl.error().c_str());
    return;
  }
  FrameRig rig(scene.with_app);
  for (int i = 0; i < 3; ++i) rig.frame(scene.extra);  // fonts uploaded, windows settled
  if (scene.prepare) scene.prepare(rig);
  std::vector<double> ms;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    rig.frame(scene.extra);
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  state.counters["p50_ms"] = percentile(ms, 0.50);
  state.counters["p95_ms"] = percentile(ms, 0.95);
  state.SetLabel((*gl)->renderer());
  if (scene.report) scene.report(rig, state);
}

// A square PNG of a pattern in the scratch folder.
fs::path write_png(FrameRig& rig, std::uint32_t side, int seed) {
  std::vector<std::uint8_t> rgba(std::size_t{side} * side * 4);
  for (std::size_t p = 0; p < rgba.size(); ++p) rgba[p] = static_cast<std::uint8_t>((p >> 2) * 31 + seed * 13 + (p & 3) * 77);
  auto png = core::encodeRgba8(rgba, side, side, 1);
  fs::path path = rig.scratch() / ("stage-" + std::to_string(seed) + ".png");
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
  return path;
}

void open_and_settle(FrameRig& rig, const std::vector<fs::path>& paths) {
  ui::open_paths(rig.app(), rig.host(), paths);
  for (int i = 0; i < 4000 && !(rig.app().is_idle() && !ui::images_follow_up_unsent(rig.app().images)); ++i) rig.frame();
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

const FrameScene kScenes[] = {
    {.name = "NothingOpen"},
    {.name = "AboutAndFileMenu",
     .prepare =
         [](FrameRig& rig) {
           rig.app().about_open = true;
           rig.frame();
           rig.click(ImVec2(22, 10));         // "File" on the menu bar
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
    // The Images stage showing a 4096 × 4096 image among 200 open images, the pointer over it:
    // at zoom 64 with the pixel grid, and fitted.
    {.name = "Stage4096AtZoom64WithGridAnd200Assets",
     .prepare = [](FrameRig& rig) { open_stage_scene(rig, false); }},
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
