// The inspector's Adjust section: the colour grade, and the AO and zenith bakes with their status.
#include <imgui.h>

#include "vantolin-ui/images/ui/inspector/image_rows.h"
#include "vantolin-ui/images/ui/inspector/sections.h"
#include "vantolin-ui/panels/rows.h"
#include "vantolin-ui/panels/setting_rows.h"
#include "vantolin-ui/widgets/steady_block.h"

namespace vantolin::ui::inspector {
namespace {

// Shown greyed and bound to nothing: the stored switches keep their values.
void bakes_needing_a_model() {
  ImGui::BeginDisabled();
  ImGui::BeginGroup();
  // A throwaway value for both boxes, so they show as off even when the stored ao or zenith is on.
  bool off = false;
  checkbox_with_note(off, "Bake ambient occlusion", "needs a model");
  checkbox_with_note(off, "Bake zenithal gradient", "needs a model");
  // The group makes the two rows one item, so the hover text below answers over either of them.
  ImGui::EndGroup();
  ImGui::EndDisabled();
  hover_text("AO and the zenithal gradient are baked from the geometry of a model or scene that uses this image.");
}

}  // namespace

void adjust_section(const SectionContext& c) {
  section_heading("Adjust");
  core::AdjustSettings& adjust = c.copy.adjust;
  draw_setting_row("adjust.enabled", c.copy);
  // With the grade switched off, everything below is hidden, the bake switches included, and the
  // stored values stay as they are.
  if (adjust.enabled) {
    adjust_reset_row(c.copy);
    draw_setting_row("adjust.brightness", c.copy);
    draw_setting_row("adjust.contrast", c.copy);
    draw_setting_row("adjust.saturation", c.copy);
    tint_row(adjust.tint);
    draw_setting_row("adjust.tintStrength", c.copy);
    if (c.facts.bake_source) {
      // These ids are handed to table_rows because their rows are already drawn by hand above; a
      // row added by hand here needs its id in this list.
      static constexpr std::string_view kDrawnAbove[] = {"adjust.enabled", "adjust.brightness", "adjust.contrast",
                                                         "adjust.saturation", "adjust.tintStrength"};
      table_rows(c, "Adjust", kDrawnAbove);
      // The block is opened whether or not there is a status line, so the switches above can turn
      // the line on and off inside it.
      SteadyBlock block("##bake_status");
      // The image is dereferenced unchecked, so bake_source may be set only when the facts carry
      // an image.
      if (adjust.ao || adjust.zenith) weak_label(bake_status_line(c.facts.image->bake_status));
    } else {
      bakes_needing_a_model();
    }
  }
  section_separator();
}

}  // namespace vantolin::ui::inspector
