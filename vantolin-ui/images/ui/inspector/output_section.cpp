// The inspector's Output section: the format, the options of each format a save may write, and
// what saving does.
#include <imgui.h>

#include "vantolin-ui/images/ui/inspector/sections.h"
#include "vantolin-ui/panels/rows.h"
#include "vantolin-ui/panels/setting_rows.h"
#include "vantolin-ui/widgets/drawn_text.h"
#include "vantolin-ui/widgets/steady_block.h"

namespace vantolin::ui::inspector {
namespace {

// Draws the format choice, then one block of options for each format that output_option_formats
// returns, then the closing note. The helpers edit the settings copy in the context, which
// images_settings_panel applies after the whole panel is drawn. Several blocks can appear at once
// under Source, so each is drawn under its own ImGui id.
void png_options(const SectionContext& c) {
  draw_setting_row("output.pngLevel", c.copy);
  // It goes when a result comes back indexed, while the pointer may be on the rows below.
  SteadyBlock block("##png_note");
  if (!c.facts.indexed) weak_wrapped("Truecolor PNG gains little from the level.");
}

void tga_options(const SectionContext& c) {
  draw_setting_row("output.tgaRle", c.copy);
  // Greyed out rather than hidden, so the rows below do not move when a result turns indexed. No
  // result yet also counts as not indexed.
  ImGui::BeginDisabled(!c.facts.indexed);
  draw_setting_row("output.tgaColorMapped", c.copy);
  ImGui::EndDisabled();
}

void webp_options(const SectionContext& c) {
  const core::OutputSettings& out = c.copy.output;
  draw_setting_row("output.webpSmallest", c.copy);
  // The two tests leave three layouts: smallest shows only quality, lossless without smallest
  // shows only the lossless box, and neither shows both.
  if (!out.webpSmallest) draw_setting_row("output.webpLossless", c.copy);
  if (out.webpSmallest || !out.webpLossless) draw_setting_row("output.webpQuality", c.copy);
  {
    // Opened even when there are no lines to draw, since the sizes come and go with results.
    SteadyBlock block("##webp_sizes");
    if (out.webpSmallest)
      if (const auto lines = smallest_webp_lines(c.facts.image, out.webpQuality)) {
        draw_text(lines->lossless);
        draw_text(lines->lossy);
      }
  }
  if (out.format == core::OutputFormat::Source && c.facts.image != nullptr &&
      c.facts.image->source_info.format == core::ImageFormat::Webp &&
      c.facts.image->source_info.webp_lossless.value_or(false))
    weak_wrapped("A lossless WebP saved as source stays lossless.");
}

}  // namespace

void output_section(const SectionContext& c) {
  ImGui::PushID("output");
  section_heading("Output");
  // Drawn before the format is read, so a new choice decides the note and options of this same
  // frame.
  draw_setting_row("output.format", c.copy);
  if (c.copy.output.format == core::OutputFormat::Source)
    if (const auto note = source_format_note(c.images, c.facts.image)) weak_wrapped(*note);
  for (const core::ImageFormat format : output_option_formats(c.copy.output.format, c.images)) {
    // The cast value keeps equal labels in different format blocks from sharing an ImGui id; each
    // push needs the pop after the switch.
    ImGui::PushID(static_cast<int>(format));
    switch (format) {
      case core::ImageFormat::Png: png_options(c); break;
      case core::ImageFormat::Tga: tga_options(c); break;
      case core::ImageFormat::Jpeg: draw_setting_row("output.jpegQuality", c.copy); break;
      case core::ImageFormat::Webp: webp_options(c); break;
      case core::ImageFormat::Zorb:
        // The literal is split after the multiplication sign because a hex escape takes in every
        // hex digit that follows, and would swallow "256".
        weak_wrapped(
            "ZORB has no settings: it is indexed, 1-bit alpha, up to 256\xC3\x97"
            "256.");
        break;
    }
    ImGui::PopID();
  }
  weak_wrapped("No metadata is ever written.");
  ImGui::PopID();
}

}  // namespace vantolin::ui::inspector
