// The EnvMaps workspace's seam: its command family, save answers and panels.
#include "vantolin-ui/envmaps/seam.h"

#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/commands/images/image_commands.h"
#include "vantolin-ui/envmaps/ui/panels.h"

namespace vantolin::ui {

// The callbacks capture nothing and reach the workspace through the App passed on each call, so
// the seam holds no pointer that could outlive it.
WorkspaceSeam envmaps_seam() {
  WorkspaceSeam seam;
  seam.tab = Workspace::EnvMaps;
  seam.word = "EnvMaps";
  seam.commands = envmap_commands;
  seam.request_start = kEnvMapsRequestStart;
  seam.on_reply = [](App& app, Host& host, std::uint64_t id, DialogReply& reply) {
    const core::ImageCodecs& codecs = app.image_codecs();
    // Only a save answer concerns this workspace, and other kinds of reply are ignored. Matching
    // the id is left to on_save_reply.
    if (auto* saved = std::get_if<dialog::SavePicked>(&reply))
      app.envmaps.on_save_reply(id, saved->path, host, app.images, codecs, app.log);
  };
  seam.panels = [](App& app, Host& host) {
    envmaps_workspace_ui(app.envmaps, app.images, host, app.image_codecs(), app.log, app.textures.get());
  };
  return seam;
}

}  // namespace vantolin::ui
