// The inspector's Resize and Crop sections.
#include <imgui.h>

#include "vantolin-ui/images/ui/inspector/image_rows.h"
#include "vantolin-ui/images/ui/inspector/sections.h"
#include "vantolin-ui/panels/rows.h"
#include "vantolin-ui/panels/setting_rows.h"

namespace vantolin::ui::inspector {

void resize_section(const SectionContext& c) {
  section_heading("Resize");
  core::ResizeSettings& resize = c.copy.resize;
  const bool was_on = resize.enabled;
  checkbox_with_note(resize.enabled, "Resize", was_on ? "" : "source size");
  // Switching on takes the size shown for the whole group, even where an image already has it.
  if (!was_on && resize.enabled) {
    c.touched.emplace_back("resize.width");
    c.touched.emplace_back("resize.height");
  }
  if (resize.enabled) {
    resize_size_rows(resize, size_rows_source(resize, c.facts.image), c.touched);
    draw_setting_row("resize.filter", c.copy);
    if (resize.filter == core::ResizeFilter::Bicubic) cubic_row(resize);
    static constexpr std::string_view kDrawnAbove[] = {"resize.enabled", "resize.filter"};
    table_rows(c, "Resize", kDrawnAbove);
  }
  section_separator();
}

void crop_section(const SectionContext& c) {
  section_heading("Crop");
  table_rows(c, "Crop");
  if (c.copy.crop.enabled) crop_rows(c.copy.crop, crop_outcome(c.facts.image));
  section_separator();
}

}  // namespace vantolin::ui::inspector
