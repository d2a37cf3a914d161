// The inspector's Colour, Alpha and Dither sections; a lossy output greys the palette and the
// dithering but keeps their settings.
#include <imgui.h>

#include "vantolin-ui/images/ui/inspector/image_rows.h"
#include "vantolin-ui/images/ui/inspector/palette_panel.h"
#include "vantolin-ui/images/ui/inspector/sections.h"
#include "vantolin-ui/panels/rows.h"
#include "vantolin-ui/panels/setting_rows.h"
#include "vantolin-ui/widgets/steady_block.h"

namespace vantolin::ui::inspector {
namespace {

std::string_view dither_method_note(core::DitherMethod method) {
  switch (method) {
    case core::DitherMethod::None: return "Nearest colour only: flat areas stay flat, gradients band.";
    case core::DitherMethod::Bayer: return "A fixed pattern: stays put on a texture that tiles or moves.";
    case core::DitherMethod::Floyd: return "Error diffusion: the smoothest gradients on a still image.";
    case core::DitherMethod::Atkinson: return "Lighter error diffusion: crisper, loses some shadow detail.";
  }
  return {};
}

}  // namespace

void colour_section(const SectionContext& c) {
  section_heading("Colour");
  // Notes and rows that follow the output format come and go while the pointer is on that format,
  // further down: they keep the rows under it in place.
  {
    SteadyBlock block("##lossy_note");
    if (c.facts.lossy)
      weak_wrapped(
          "Off while saving as a lossy format: its encoder decides the colours. Your settings are kept for "
          "when you switch back.");
  }
  ImGui::BeginDisabled(c.facts.lossy);
  palette_panel(c.copy.palette, c.images);
  ImGui::EndDisabled();
  // Alpha follows without a line: the two read as one.
}

void alpha_section(const SectionContext& c) {
  section_heading("Alpha");
  draw_setting_row("alpha.mode", c.copy);
  if (c.copy.alpha.mode == core::AlphaMode::Opaque) matte_row(c.copy.alpha.matte);
  static constexpr std::string_view kDrawnAbove[] = {"alpha.mode"};
  {
    SteadyBlock block("##alpha_rows");
    table_rows(c, "Alpha", kDrawnAbove);
  }
  section_separator();
}

void dither_section(const SectionContext& c) {
  section_heading("Dither");
  const std::optional<std::string_view> off = dither_off_note(c.copy.palette.enabled, c.facts.lossy);
  {
    SteadyBlock block("##dither_note");
    if (off) weak_wrapped(*off);
  }
  ImGui::BeginDisabled(off.has_value());
  draw_setting_row("dither.method", c.copy);
  weak_wrapped(dither_method_note(c.copy.dither.method));
  if (c.copy.dither.method != core::DitherMethod::None) {
    draw_setting_row("dither.strength", c.copy);
    alpha_strength_row(c.copy.dither);
    static constexpr std::string_view kDrawnAbove[] = {"dither.method", "dither.strength"};
    table_rows(c, "Dither", kDrawnAbove);
  }
  ImGui::EndDisabled();
  section_separator();
}

}  // namespace vantolin::ui::inspector
