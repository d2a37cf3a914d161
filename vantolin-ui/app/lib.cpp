// Building the application state: the look, the three workers and every workspace's start state.
#include "vantolin-ui/app/lib.h"

#include <utility>

#include "vantolin-ui/animations/worker.h"
#include "vantolin-ui/images/worker.h"
#include "vantolin-ui/models/worker.h"
#include "vantolin-ui/plumbing/job_runner.h"

namespace vantolin::ui {

namespace {

// The pipeline worker owns every open image's stage cache, with the codecs and the clock.
std::unique_ptr<JobRunner<ImageJob, PipelineResult>> pipeline_runner(const AppStart& start) {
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
  if (context != nullptr) {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(context);
    apply_app_style(ImGui::GetStyle());
    ImGui::SetCurrentContext(previous);
  }
  return start_remotes(start);
}

ScenesWorkspace new_scenes() {
  ScenesWorkspace scenes;
  scenes.view.viewer_id = next_viewer_id();
  return scenes;
}

}  // namespace

std::string_view workspace_name(Workspace workspace) {
  static const std::vector<WorkspaceSeam> seams = builtin_workspaces();
  const WorkspaceSeam* seam = find_workspace(seams, workspace);
  return seam ? seam->word : seams.front().word;
}

void apply_app_style(ImGuiStyle& style) {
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

App::App(AppStart start, ImGuiContext* context) : App(start, styled_remotes(start, context)) {}

App::App(const AppStart& start, Remotes remotes)
    : images(std::move(remotes.pipeline)),
      scenes(new_scenes()),
      models(std::move(remotes.models), start.draco),
      animations(std::move(remotes.animations), start.draco),
      commands(workspace_command_queue(start.workspaces)),
      captures(std::make_shared<CaptureQueue>()),
      codecs(start.codecs),
      textures(start.textures),
      view3d(start.view3d),
      workspaces(start.workspaces) {
  images.requests = sdf.requests = envmaps.requests = scenes.requests = dialogs.requests = requests;
  animations.requests = models.requests = requests;
}

}  // namespace vantolin::ui
