// The Images workspace's seam: its frame update, busy test, opener, save and folder answers and panels.
#include "vantolin-ui/images/seam.h"

#include <imgui.h>

#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/app/recipe_actions.h"
#include "vantolin-ui/commands/images/image_commands.h"
#include "vantolin-ui/image_users.h"
#include "vantolin-ui/images/busy.h"
#include "vantolin-ui/images/export_images.h"
#include "vantolin-ui/images/open_image.h"
#include "vantolin-ui/images/queries.h"
#include "vantolin-ui/images/status.h"
#include "vantolin-ui/images/ui/assets/assets_panel.h"
#include "vantolin-ui/images/ui/inspector/inspector.h"
#include "vantolin-ui/images/ui/stage/stage.h"
#include "vantolin-ui/on_model/ui/view.h"
#include "vantolin-ui/images/ui/save_compare.h"
#include "vantolin-ui/top_bar/top_bar.h"
#include "vantolin-ui/widgets/drawn_text.h"
#include "vantolin-ui/widgets/layout.h"

namespace vantolin::ui {

namespace {

constexpr double kImagesPendingFrameMs = 100;

ImVec4 rgb(int r, int g, int b) { return ImVec4(r / 255.0f, g / 255.0f, b / 255.0f, 1.0f); }

// The top row: the selected image's save and compare strip.
void images_compare(App& app) {
  begin_top_panel("##images_top", 20, rgb(22, 24, 29), ImVec2(10, 6));
  const ImageEntry* selected = app.images.selection ? find_image(app.images, *app.images.selection) : nullptr;
  if (!selected) {
    ImGui::AlignTextToFramePadding();
    ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyle().Colors[ImGuiCol_TextDisabled]);
    draw_text("No image selected");
    ImGui::PopStyleColor();
  } else {
    save_compare_panel(*selected, app.images);
  }
  end_top_panel();
}

// The settings panel on the left, the assets on the right and the stage between them.
void images_panels(App& app, Host&) {
  const SidePanelLayout layout = side_panels("##images", work_area(app.console.height));
  begin_side_panel("##images_settings", layout.left, ImVec2(8, 8));
  images_settings_panel(app.images, image_users(app.images.selection, app.images, app.models, app.scenes));
  if (app.codecs) run_pending_image_ops(app.images, *app.codecs, app.log);
  end_side_panel();
  begin_panel("##images_assets", layout.right, ImVec2(8, 8), ImGuiWindowFlags_NoScrollbar);
  begin_side_scroll("##assets_scroll");
  assets_panel(app.images, app.textures.get());
  end_side_scroll();
  end_panel();
  begin_panel("##images_stage", layout.centre, ImVec2(0, 0),
              ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
  // The selected image on its model or scene while On model is on; else the 2D stage.
  const OwnerTarget owner = owner_target(image_owner(app.images.selection, app.images, app.models, app.scenes));
  if (app.on_model.on && owner.kind != kOwnerNoneKind) {
    on_model_view(app.on_model, owner, app.images, app.models, app.scenes, app.view3d.get());
  } else {
    app.on_model.forget_target();
    images_stage(app.images, app.textures.get(), app.log);
  }
  end_panel();
  side_panel_splitters("##images", layout);
}

}  // namespace

WorkspaceSeam images_seam() {
  WorkspaceSeam seam;
  seam.tab = Workspace::Images;
  seam.word = "Images";
  seam.first_update = [](App& app, Host& host, double now) {
    if (app.images.update(now, app.textures.get(), host, app.log)) request_frame_within(app, kImagesPendingFrameMs);
  };
  seam.busy = [](const App& app) { return images_busy(app.images); };
  seam.commands = register_image_commands;
  // The report opens with Images and closes with the active image's result.
  seam.status = [](const App& app, std::vector<std::string>& lines) { images_status_lines(app.images, lines); };
  seam.status_place = 0;
  seam.status_closing = [](const App& app, std::vector<std::string>& lines) {
    image_result_status_lines(app.images, lines);
  };
  seam.openers = [](Openers& openers) {
    openers.image_tab = Workspace::Images;
    openers.image = [](App& app, const std::string& name, const Path& path, std::shared_ptr<const Bytes> bytes) {
      const core::ImageCodecs& codecs = app.image_codecs();
      const std::optional<std::uint64_t> id =
          open_image_bytes(app.images, name, path.string(), std::move(bytes), codecs, app.log);
      // The file the user just opened is the one shown, as a new model or clip is in its workspace.
      if (id) app.images.selection = id;
      return id.has_value();
    };
  };
  seam.request_start = kImagesRequestStart;
  seam.on_reply = [](App& app, Host& host, std::uint64_t id, DialogReply& reply) {
    if (auto* saved = std::get_if<dialog::SavePicked>(&reply)) app.images.on_save_reply(id, saved->path, host, app.log);
    if (auto* folder = std::get_if<dialog::FolderPicked>(&reply))
      on_images_export_folder(app.images, id, folder->path, host, app.log);
  };
  seam.compare = images_compare;
  seam.top_bar = images_top_bar;
  seam.recipe_asset = [](const App& app) -> core::Result<std::filesystem::path> {
    const ImageEntry* selected = app.images.selection ? find_image(app.images, *app.images.selection) : nullptr;
    if (!selected) return core::fail("No image selected.");
    return image_recipe_asset(*selected);
  };
  seam.panels = images_panels;
  seam.lays_out_whole_area = true;
  return seam;
}

}  // namespace vantolin::ui
