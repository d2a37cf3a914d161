// The SDF workspace's seam: its save answers, panels and recipe request.
#include "vantolin-ui/sdf/seam.h"

#include <filesystem>
#include <utility>

#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/app/recipe_actions.h"
#include "vantolin-ui/commands/sdf/sdf_commands.h"
#include "vantolin-ui/sdf/ui/panels.h"

namespace vantolin::ui {

namespace {

// The Save recipe button of the SDF panel asks; the recipe is written once the panel is drawn.
void take_sdf_recipe_request(App& app, Host& host) {
  if (!std::exchange(app.sdf.save_recipe_requested, false)) return;
  core::Result<std::filesystem::path> target = resolve_recipe_target(app, std::nullopt);
  if (target) {
    core::Result<std::filesystem::path> saved = save_asset_recipe(app, host, *target);
    if (saved) return;
    target = core::fail(saved.error());
  }
  app.log.push(core::LogLevel::Error, "SDF: " + target.error());
}

}  // namespace

WorkspaceSeam sdf_seam() {
  WorkspaceSeam seam;
  seam.tab = Workspace::Sdf;
  seam.word = "SDF";
  seam.commands = sdf_commands;
  seam.request_start = kSdfRequestStart;
  seam.on_reply = [](App& app, Host& host, std::uint64_t id, DialogReply& reply) {
    if (auto* saved = std::get_if<dialog::SavePicked>(&reply))
      app.sdf.on_save_reply(id, saved->path, host, app.images, app.log);
  };
  // The image it works on, else the one selected in Images.
  seam.recipe_asset = [](const App& app) -> core::Result<std::filesystem::path> {
    const ImageEntry* worked_on = app.sdf.source ? find_image(app.images, *app.sdf.source) : nullptr;
    if (!worked_on && app.images.selection) worked_on = find_image(app.images, *app.images.selection);
    if (!worked_on) return core::fail(SdfWorkspace::no_image_text(app.images));
    return image_recipe_asset(*worked_on);
  };
  seam.panels = [](App& app, Host& host) {
    sdf_workspace_ui(app.sdf, app.images, host, app.log, app.textures.get());
    take_sdf_recipe_request(app, host);
  };
  return seam;
}

}  // namespace vantolin::ui
