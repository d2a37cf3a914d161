// The Models workspace's seam: its frame update and export step, busy test, opener and answers.
#include "vantolin-ui/models/seam.h"

#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/app/recipe_actions.h"
#include "vantolin-ui/commands/models/model_commands.h"
#include "vantolin-ui/commands/viewers/viewer_commands.h"
#include "vantolin-ui/dialog_routing.h"
#include "vantolin-ui/images/paint_handback.h"
#include "vantolin-ui/models/bake_sources.h"
#include "vantolin-ui/models/busy.h"
#include "vantolin-ui/models/export.h"
#include "vantolin-ui/models/open.h"
#include "vantolin-ui/models/pack.h"
#include "vantolin-ui/models/status.h"
#include "vantolin-ui/models/ui/models_screen.h"
#include "vantolin-ui/models/update.h"
#include "vantolin-ui/models/uv_host.h"
#include "vantolin-ui/models/view_scenes.h"
#include "vantolin-ui/view3d/capture.h"

namespace vantolin::ui {

// Fills the record of callbacks through which the application runs this workspace. The lambdas
// capture nothing and take the App on each call, so the seam holds no state of its own and can be
// returned by value.
WorkspaceSeam models_seam() {
  WorkspaceSeam seam;
  seam.tab = Workspace::Models;
  seam.word = "Models";
  // The model and mesh rows, then those of the model files and of the 3D view.
  seam.commands = [] { return command_families({model_commands(), model_file_commands(), viewer_commands()}); };
  // update_models goes first, so the export step, the bake sources and the animation sources work
  // from the state it leaves in the same frame. Painted textures are synced last, and only when
  // `app.codecs` is set, because that pointer is dereferenced.
  seam.update = [](App& app, Host& host, double now) {
    const core::ImageCodecs& codecs = app.image_codecs();
    update_models(app.models, now, app.images, app.log);
    run_models_export(app.models, app.images, codecs, host, app.log);
    sync_model_bake_sources(app.models, app.images);
    app.models.animation_sources = collect_animation_sources(app.animations);
    if (app.codecs) sync_painted_textures(app.models.paint, app.images, *app.codecs, app.log);
  };
  // An export alone is not reported here; `exporting` below tells of it, and models_badge_busy
  // joins the two for the badge.
  seam.busy = [](const App& app) { return models_busy(app.models); };
  seam.status = [](const App& app, std::vector<std::string>& lines) {
    models_status_lines(app.models, app.images, lines);
  };
  seam.status_place = 2;  // after the scene in the report
  seam.exporting = [](const App& app) { return !std::holds_alternative<model_export::Idle>(app.models.export_state); };
  seam.openers = [](Openers& openers) {
    openers.model_tab = Workspace::Models;
    openers.probe_glb = inspect_glb;
    openers.model = [](App& app, Bytes bytes, const std::string& name, const Path& path, core::MessageLog& log) {
      const core::ImageCodecs& codecs = app.image_codecs();
      std::optional<std::string> where;
      // An empty path is passed on as no path at all, not as an empty string.
      if (!path.empty()) where = path.string();
      return open_model_glb(app.models, name, std::move(where), std::move(bytes), app.images, codecs, log);
    };
  };
  seam.request_start = kModelsRequestStart;
  // The type of the reply picks the handler, and the request id goes along so that the handler can
  // match it with what it asked for. A reply of a type not tested here is dropped.
  seam.on_reply = [](App& app, Host& host, std::uint64_t id, DialogReply& reply) {
    if (auto* saved = std::get_if<dialog::SavePicked>(&reply)) {
      on_save_file(app.models, id, saved->path, host, app.log);
      return;
    }
    if (auto* folder = std::get_if<dialog::FolderPicked>(&reply))
      return on_export_folder(app.models, id, folder->path, host, app.log);
    if (auto* file = std::get_if<dialog::FilePicked>(&reply)) {
      on_overlay_image(app.models, id, file->path, host, app.log);
      return;
    }
    // open_chosen_models does not receive the id, so the match with `pending_import` has to be
    // made here. A list of files answering some other request opens nothing.
    if (auto* files = std::get_if<dialog::FilesPicked>(&reply); files && app.models.pending_import == id)
      return open_chosen_models(app, host, files->paths);
    if (auto* confirmed = std::get_if<dialog::Confirmed>(&reply))
      return on_overwrite_answer(app.models, id, confirmed->yes, host, app.log);
  };
  seam.compare = models_compare_strip;
  seam.top_bar = [](App& app, Host&, RowFlow& flow) { models_top_bar(app.models, app.log, flow); };
  seam.recipe_asset = [](const App& app) {
    return selected_recipe_asset(app.models.models, app.models.selected, "model", "No model selected.");
  };
  // A profile applies to the selected model's textures as one group.
  seam.settings_group = [](const App& app) -> std::optional<std::string> {
    // There is no group when nothing is selected, when the selected id is no longer found, or when
    // the model has no texture images.
    const ModelEntry* model = app.models.selected ? find_model(app.models, *app.models.selected) : nullptr;
    if (!model || texture_image_ids(*model).empty()) return std::nullopt;
    // remove_model closes the group under this same key, so the two spellings have to change
    // together.
    return "model:" + std::to_string(model->id);
  };
  // The written return type matters: without it the lambda would return a copy of the viewer
  // state, and changes made through it would be lost.
  seam.viewer = [](App& app) -> ViewerState& { return app.models.viewer; };
  seam.viewer_ready = [](const App& app) { return !app.models.models.empty(); };
  // Every visible model, as the preset buttons frame.
  seam.viewer_reach = [](const App& app) { return visible_reach(app.models); };
  // The pair as the viewer last drew it.
  seam.viewer_models = [](App& app) {
    ViewerModels out;
    // Both sides stay empty until a "before" scene has been cached. While there is no "after", the
    // "before" scene fills both sides, so a caller never gets only one of them.
    if (const auto& cache = app.models.scene_cache; cache && cache->before) {
      out.before = cache->before;
      out.after = cache->after ? cache->after : cache->before;
    }
    return out;
  };
  seam.panels = models_workspace_ui;
  seam.lays_out_whole_area = true;
  return seam;
}

}  // namespace vantolin::ui
