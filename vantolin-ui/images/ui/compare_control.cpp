// The compare control: the stage's compare mode, fit, 1:1 and backdrop, edited in place.
#include "vantolin-ui/images/ui/compare_control.h"

#include <algorithm>
#include <array>
#include <string>

#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/on_model/ui/view.h"
#include "vantolin-ui/widgets/imgui_internals.h"
#include "vantolin-ui/widgets/row_flow.h"

namespace vantolin::ui {
namespace {

constexpr std::array kBackdrops{Backdrop::Checker, Backdrop::Black, Backdrop::White, Backdrop::Magenta};
// What the side panels and bars are taken to leave of the window for the stage.
constexpr float kStageMarginX = 560;
// Only show_actual_size uses these two margins. They are fixed estimates, so the centring does not
// follow the real panel widths.
constexpr float kStageMarginY = 320;

// Without a flow the next control simply joins the current line; with one, the flow is told the
// width before the control is drawn.
void place(RowFlow* flow, float width) {
  if (flow != nullptr) flow->place(width);
  else ImGui::SameLine();
}

}  // namespace

// Both early returns come before any write, so a selection whose image has been closed leaves zoom
// and pan as they were.
bool show_actual_size(ImagesWorkspace& images, ImVec2 content_size) {
  if (!images.selection) return false;
  const ImageEntry* entry = find_image(images, *images.selection);
  if (entry == nullptr) return false;
  const float w = static_cast<float>(entry->size.width);
  const float h = static_cast<float>(entry->size.height);
  const float rw = round_to_32nd(content_size.x);
  const float rh = round_to_32nd(content_size.y);
  images.view_zoom = 1;
  // Half of what is left after the margins and the image: a 512 × 256 image in a 1600 × 1000
  // content area gets a pan of (264, 212). The pan turns negative when the image is larger than
  // the space left.
  images.view_pan = ImVec2((rw - kStageMarginX - w) / 2, (rh - kStageMarginY - h) / 2);
  return true;
}

void compare_control(bool enabled, ImagesWorkspace& images, const ImageOwner& owner, OnModelView& on_model,
                     ImVec2 content_size, RowFlow* flow) {
  // Every path must reach the matching EndDisabled at the end, so this function must not return
  // early.
  ImGui::BeginDisabled(!enabled);
  if (flow != nullptr) flow->place(RowFlow::label_width("Swipe"));
  if (ImGui::Selectable("Swipe", !images.toggle_compare, 0, ImVec2(RowFlow::label_width("Swipe"), 0)))
    images.toggle_compare = false;
  place(flow, RowFlow::label_width("Toggle"));
  if (ImGui::Selectable("Toggle", images.toggle_compare, 0, ImVec2(RowFlow::label_width("Toggle"), 0)))
    images.toggle_compare = true;
  if (flow != nullptr) {
    flow->separator();
  } else {
    // The separator needs its own SameLine here, since outside a flow ImGui would put it on a new
    // line.
    ImGui::SameLine();
    imgui_internals::vertical_separator();
  }
  const OwnerTarget target = owner_target(owner);
  on_model_menu(on_model, target, flow);
  if (target.kind == kOwnerNoneKind) {
    if (flow != nullptr) flow->reserve(1);  // its separator
  } else {
    if (flow != nullptr) {
      flow->separator();
    } else {
      ImGui::SameLine();
      imgui_internals::vertical_separator();
    }
  }
  place(flow, RowFlow::button_width("Fit"));
  // Only a request is left here; the zoom and pan are not touched, unlike 1:1, which sets them at
  // once.
  if (ImGui::Button("Fit")) images.fit_pending = true;
  place(flow, RowFlow::button_width("1:1"));
  if (ImGui::Button("1:1")) show_actual_size(images, content_size);
  const auto backdrop_width = [](Backdrop backdrop) {
    const std::string text = "Backdrop: " + std::string(backdrop_text(backdrop));
    // The frame height added to the button width makes room for the combo's square arrow.
    return RowFlow::button_width(text.c_str()) + ImGui::GetFrameHeight();
  };
  const std::string preview = "Backdrop: " + std::string(backdrop_text(images.backdrop));
  const float combo_width = backdrop_width(images.backdrop);
  // The flow gets the width of the longest choice next to the current one, as the combo's own
  // width changes with each pick.
  float widest = 0;
  for (const Backdrop backdrop : kBackdrops) widest = std::max(widest, backdrop_width(backdrop));
  if (flow != nullptr) flow->place(combo_width, widest);
  else ImGui::SameLine();
  ImGui::SetNextItemWidth(combo_width);
  // The id is the fixed "##backdrop" and the changing text is only the preview, so a pick does not
  // change the combo's identity. EndCombo may be called only when BeginCombo returned true.
  if (ImGui::BeginCombo("##backdrop", preview.c_str())) {
    backdrop_choices(images.backdrop);
    ImGui::EndCombo();
  }
  ImGui::EndDisabled();
}

bool backdrop_choices(Backdrop& current) {
  bool changed = false;
  for (const Backdrop backdrop : kBackdrops) {
    const std::string text(backdrop_text(backdrop));
    // Selectable comes first in the condition so that the current entry is drawn as well; clicking
    // it again reports no change.
    if (ImGui::Selectable(text.c_str(), backdrop == current) && backdrop != current) {
      current = backdrop;
      changed = true;
    }
  }
  return changed;
}

}  // namespace vantolin::ui
