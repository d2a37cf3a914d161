// Drawing the On model view and its top bar toggle.
#include "vantolin-ui/on_model/ui/view.h"

#include <string>

#include <imgui.h>

#include "vantolin-ui/on_model/refresh.h"
#include "vantolin-ui/view3d/bounds.h"
#include "vantolin-ui/view3d/captions.h"
#include "vantolin-ui/view3d/filtering.h"
#include "vantolin-ui/view3d/filtering_widths.h"
#include "vantolin-ui/view3d/widget.h"
#include "vantolin-ui/widgets/drawn_text.h"
#include "vantolin-ui/widgets/fonts.h"
#include "vantolin-ui/widgets/row_flow.h"

namespace vantolin::ui {
namespace {

// Draws the 3D view of an image's owner and the toggle that switches it on. on_model_view first
// asks refresh_on_model_view for lists that match the owner, and while there are none it draws
// only the reading text. With the lists ready, a model goes to the compare viewer; a scene goes to
// the single 3D widget, and scene_path itself swaps the two lists while the key is held.
// on_model_menu changes view.on and the shading and filtering kept in the view, but draws nothing
// in 3D.
constexpr float kReadingFontSize = 14;
const char* const kOriginal = "ORIGINAL TEXTURE";
const char* const kResult = "THIS RESULT";

// On the top bar's row, or beside the item before when drawn on its own.
void place(RowFlow* flow, float width) {
  if (flow != nullptr) flow->place(width);
  else ImGui::SameLine();
}

void model_path(OnModelView& view, const ModelsWorkspace& models, ImVec2 min, ImVec2 max, View3dPort* renderer) {
  ViewerState& viewer = view.viewer;
  // The lights are taken from the Models workspace's viewer on each drawing, so a change there
  // shows here too.
  viewer.lights = models.viewer.lights;
  viewer.hold_mode = 1;
  viewer.labels.before = kOriginal;
  viewer.labels.after = kResult;
  viewer.labels.hint = on_model_hint(view.triangles);
  model_viewer("##on_model_viewer", viewer, min, max, view.before, view.after, nullptr, nullptr, renderer);
}

void scene_path(OnModelView& view, const ScenesWorkspace& scenes, ImVec2 min, ImVec2 max, View3dPort* renderer) {
  // Compared before the next line stores the generation: a new generation is framed once, and
  // edits that leave it alone keep the camera where the user put it.
  const bool seen = view.scene_counter_seen && *view.scene_counter_seen == scenes.scene_generation;
  view.scene_counter_seen = scenes.scene_generation;
  const ImGuiIO& io = ImGui::GetIO();
  // Losing the application's focus ends the hold, so the original does not stay up when the key's
  // release goes unseen.
  const bool holding = !io.AppFocusLost && hold_key_down(io);
  view.showing_original = holding;
  const std::shared_ptr<const DrawAssets>& shown = holding ? view.before : view.after;
  if (!(seen && view.view.scene == shown)) view.view.scene = shown;
  if (!seen) frame_scene_camera(view.view, shown ? scene_bounds(*shown) : std::nullopt);
  view3d_widget("##on_model_scene", view.view, min, max, std::nullopt, renderer);
  ImDrawList& painter = *ImGui::GetWindowDrawList();
  painter.PushClipRect(min, max, true);
  viewer_caption(painter, min.x + 14, min.y + 10, 0, holding ? kOriginal : kResult);
  viewer_caption(painter, max.x - 14, min.y + 10, 2, "HOLD H FOR THE ORIGINAL");
  painter.PopClipRect();
}

}  // namespace

std::string reading_text(std::string_view owner_name) { return "Reading " + std::string(owner_name) + "…"; }

void on_model_view(OnModelView& view, const OwnerTarget& owner, const ImagesWorkspace& images,
                   const ModelsWorkspace& models, const ScenesWorkspace& scenes, View3dPort* renderer) {
  const ImVec2 min = ImGui::GetCursorScreenPos();
  const ImVec2 avail = ImGui::GetContentRegionAvail();
  // The available size can come out negative when no room is left; clamped, the rectangle is empty
  // rather than inverted.
  const ImVec2 max(min.x + std::max(avail.x, 0.0f), min.y + std::max(avail.y, 0.0f));
  ImDrawList& painter = *ImGui::GetWindowDrawList();
  painter.AddRectFilled(min, max, IM_COL32(20, 22, 27, 255));
  // Recorded before the refresh, so the target is set even while the lists are not ready.
  view.target_kind = owner.kind;
  view.target_id = owner.id;
  if (!refresh_on_model_view(view, owner.kind, owner.id, images, models, scenes)) {
    const std::string text = drawable_text(reading_text(owner.name));
    ImFont* font = app_font(FontFace::Sans, kReadingFontSize);
    const ImVec2 size = font->CalcTextSizeA(kReadingFontSize, FLT_MAX, 0, text.c_str());
    const ImVec2 at((min.x + max.x - size.x) / 2, (min.y + max.y - size.y) / 2);
    painter.AddText(font, kReadingFontSize, at, IM_COL32(154, 160, 171, 255), text.c_str());
    return;
  }
  if (owner.kind == kOwnerModelKind) model_path(view, models, min, max, renderer);
  else scene_path(view, scenes, min, max, renderer);
}

void on_model_menu(OnModelView& view, const OwnerTarget& owner, RowFlow* flow) {
  const float width = RowFlow::label_width("On model");
  // Each image may have an owner or none: the row keeps room for the toggle and, while it is on,
  // for a model's choices, whichever image is selected.
  if (owner.kind == kOwnerNoneKind) {
    if (flow == nullptr) return;
    flow->reserve(width);
    if (view.on) {
      flow->reserve(shading_model_combo_width());
      flow->reserve(texture_filtering_combo_width());
    }
    return;
  }
  place(flow, width);
  if (ImGui::Selectable("On model", view.on, 0, ImVec2(width, 0))) {
    view.on = !view.on;
    // Switching off leaves the cameras and the built lists in the view, so switching on again for
    // an unchanged owner moves the cameras back but needs no rebuild.
    if (view.on) view.reset_cameras();
  }
  // This asks about the last item drawn, so it has to follow the Selectable directly.
  if (ImGui::IsItemHovered())
    ImGui::SetTooltip("%s", drawable_text("See this result on " + owner.name +
                                          " in 3D, as you tune it — hold H for the original texture")
                                .c_str());
  if (!view.on) return;
  if (owner.kind == kOwnerSceneKind) {
    // A scene offers no shading choice here, but its room is kept, so the filtering combo does not
    // shift between a scene and a model.
    if (flow != nullptr) flow->reserve(shading_model_combo_width());
    place(flow, texture_filtering_combo_width());
    texture_filtering_combo("on-model-scene-filtering", view.view.filtering);
  } else {
    place(flow, shading_model_combo_width());
    shading_model_combo("on-model-shader", view.viewer.shading);
    place(flow, texture_filtering_combo_width());
    texture_filtering_combo("on-model-filtering", view.viewer.filtering);
  }
}

}  // namespace vantolin::ui
