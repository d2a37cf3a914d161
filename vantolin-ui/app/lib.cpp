// Building the application state: the look, the three workers and every workspace's start state.
#include "vantolin-ui/app/lib.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "vantolin-core/image/encode/codecless_decoder.h"
#include "vantolin-ui/animations/worker.h"
#include "vantolin-ui/images/worker.h"
#include "vantolin-ui/models/worker.h"
#include "vantolin-ui/workers/job_runner.h"

namespace vantolin::ui {

namespace {

// The pipeline worker owns every open image's stage cache, with the codecs and the clock.
std::unique_ptr<JobRunner<ImageJob, PipelineResult>> pipeline_runner(const AppStart& start) {
  // The ui:: qualifier is needed: an unqualified call would find this one-argument function of the
  // same name instead of the worker's.
  return ui::pipeline_runner(start.codecs, start.clock);
}
std::unique_ptr<JobRunner<ModelJob, ModelReply>> models_runner(const AppStart& start) {
  return ui::models_runner(ModelsWorkerContext{start.codecs, start.draco});
}
// The animations worker reads rig textures with the codecs.
std::unique_ptr<JobRunner<ClipJob, ClipReply>> animations_runner(const AppStart& start) {
  return ui::animations_runner(start.codecs);
}

using Remotes = App::Remotes;

// Both branches use the same runners; they differ only in whether a worker is spawned or the jobs
// run inline, where no repaint request is passed.
Remotes start_remotes(const AppStart& start) {
  if (start.spawn_workers) {
    // In this order: pipeline, models, animations.
    PipelineRemote pipeline = spawn_worker(kPipelineWorker, pipeline_runner(start), start.repaint);
    ModelsRemote models = spawn_worker(kModelsWorker, models_runner(start), start.repaint);
    AnimationsRemote animations = spawn_worker(kAnimationsWorker, animations_runner(start), start.repaint);
    return {std::move(pipeline), std::move(models), std::move(animations)};
  }
  return {PipelineRemote::run_inline(pipeline_runner(start)), ModelsRemote::run_inline(models_runner(start)),
          AnimationsRemote::run_inline(animations_runner(start))};
}

// The look is set first, then the workers start.
Remotes styled_remotes(const AppStart& start, ImGuiContext* context) {
  // Without a context the style step is skipped and only the workers start. GetStyle works on the
  // current context, so the given one is made current for the call and the caller's is put back
  // afterwards.
  if (context != nullptr) {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(context);
    apply_app_style(ImGui::GetStyle());
    ImGui::SetCurrentContext(previous);
  }
  return start_remotes(start);
}

// The viewer id is taken here, before the workspace is moved into App, so the 3D view has its id
// from the start.
ScenesWorkspace new_scenes() {
  ScenesWorkspace scenes;
  scenes.view.viewer_id = next_viewer_id();
  return scenes;
}

}  // namespace

// The reference may point into the codecs App holds, so it should not be kept longer than the App.
const core::ImageCodecs& App::image_codecs() const { return codecs ? *codecs : core::codecless_codecs(); }

std::string_view App::workspace_name(Workspace tab) const {
  const WorkspaceSeam* seam = find_workspace(workspaces, tab);
  return seam ? seam->word : std::string_view();
}

// 10.02 becomes 320.64, rounds to 321 and gives 10.03125. Dividing by a power of two keeps the
// result exact in a float, so equal sizes compare equal.
float round_to_32nd(float points) { return std::round(points * 32.0f) / 32.0f; }

// The smallest request wins: 100, then 16, then 250 leaves 16.
void request_frame_within(App& app, double ms) {
  app.next_frame_ms = app.next_frame_ms ? std::min(*app.next_frame_ms, ms) : ms;
}

void apply_app_style(ImGuiStyle& style) {
  // The dark preset fills every colour, so it must come before the overrides below; colours not
  // named there keep the preset's value.
  ImGui::StyleColorsDark(&style);
  auto rgb = [](int r, int g, int b) { return ImVec4(r / 255.0f, g / 255.0f, b / 255.0f, 1.0f); };
  ImVec4* c = style.Colors;
  c[ImGuiCol_WindowBg] = rgb(20, 21, 25);
  c[ImGuiCol_ChildBg] = rgb(20, 21, 25);
  c[ImGuiCol_MenuBarBg] = rgb(20, 21, 25);
  c[ImGuiCol_FrameBg] = rgb(15, 16, 19);
  c[ImGuiCol_ScrollbarBg] = rgb(15, 16, 19);
  c[ImGuiCol_TextSelectedBg] = rgb(42, 53, 80);
  c[ImGuiCol_NavHighlight] = rgb(207, 224, 255);
  c[ImGuiCol_Separator] = rgb(33, 35, 42);
  c[ImGuiCol_Border] = rgb(33, 35, 42);
}

// Delegates so that the look is set and the remotes exist before any member is built. The start is
// passed on by reference and copied from, not moved, because both steps read it.
App::App(AppStart start, ImGuiContext* context) : App(start, styled_remotes(start, context)) {}

// Members are built in their order in the class, not in the order of this list. The initialisers
// read from start and remotes rather than from other members, so that order does not matter to
// them.
App::App(const AppStart& start, Remotes remotes)
    : images(std::move(remotes.pipeline)),
      scenes(new_scenes()),
      models(std::move(remotes.models), start.draco),
      animations(std::move(remotes.animations), start.draco),
      commands(start.commands),
      captures(std::make_shared<CaptureQueue>()),
      codecs(start.codecs),
      textures(start.textures),
      view3d(start.view3d),
      workspaces(start.workspaces),
      openers(seam_openers(start.workspaces)) {
  // Runs after every member exists. The workspaces and the dialog replies all get the same
  // registry, so a request entered by one is visible to the others; a workspace left out would
  // keep its own.
  images.requests = sdf.requests = envmaps.requests = scenes.requests = dialogs.requests = requests;
  animations.requests = models.requests = requests;
  if (!workspaces.empty()) workspace = workspaces.front().tab;
}

}  // namespace vantolin::ui
