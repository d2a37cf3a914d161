// The inspector's sections, each drawn over the frame's edited copy of the shown settings.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vantolin-core/common/settings/settings.h"
#include "vantolin-ui/images/ui/inspector/inspector_texts.h"
#include "vantolin-ui/images/workspace.h"

namespace vantolin::ui::inspector {

// What every section draws with.
struct SectionContext {
  core::Settings& copy;
  std::vector<std::string>& touched;
  ImagesWorkspace& images;
  const InspectorFacts& facts;
};

void resize_section(const SectionContext& c);
void crop_section(const SectionContext& c);
void adjust_section(const SectionContext& c);
void colour_section(const SectionContext& c);
void alpha_section(const SectionContext& c);
void dither_section(const SectionContext& c);
void output_section(const SectionContext& c);

// Shared by the sections: the rows of the settings table in one section whose condition holds,
// but for the keys drawn by hand; the line after a section; wrapped weak text; a hover text
// that shows even over a disabled item.
void table_rows(const SectionContext& c, std::string_view section, std::span<const std::string_view> skip = {});
void section_separator();
void weak_wrapped(std::string_view text);
void hover_text(std::string_view text);

}  // namespace vantolin::ui::inspector
