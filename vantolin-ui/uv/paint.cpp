// The paint row and the palette popup.
#include "vantolin-ui/uv/paint.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <imgui.h>

#include "foundation/number_text.h"
#include "vantolin-ui/uv/tools.h"
#include "vantolin-ui/uv/widgets.h"
#include "vantolin-ui/widgets/fonts.h"
#include "vantolin-ui/widgets/row_flow.h"

namespace vantolin::ui {

namespace {

// Edits the two paint values in UvViewState, background and pencil, which hold either a packed
// RGBA colour or a palette index depending on the rgba flag passed in. The paint row shows both
// values, and its buttons set palette_target and sample_request in the view or run the
// unused-texel actions on the store. The palette popup then writes through a reference to the
// targeted value. Since the values carry no mark of their kind, the row and the popup must be
// given the same rgba flag and palette.
struct PaintEntry {
  const char* label;
  // Selects the value in paint_value, is stored as palette_target and is cast to SampleRequest, so
  // these numberings have to agree.
  std::uint8_t slot;
  const char* sample_hover;
};

const PaintEntry kPaintEntries[] = {
    {"Background", 0, "Sample a background colour from the texture"},
    {"Pencil", 1, "Sample a pencil colour from the texture (or alt-click with the pencil out)"},
};

// Returns a reference into the view, so assigning to it changes the paint colour itself. Slots
// other than 0 all mean the pencil, which is why the popup checks its target first.
std::uint32_t& paint_value(UvViewState& view, std::uint8_t slot) {
  return slot == 0 ? view.background_colour : view.pencil_colour;
}

// Red sits in the lowest byte and alpha in the highest: 255, 128, 0, 255 packs to 0xFF0080FF. The
// shifts and masks elsewhere in this file rely on that order.
std::uint32_t pack(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
  return std::uint32_t(r) | std::uint32_t(g) << 8 | std::uint32_t(b) << 16 | std::uint32_t(a) << 24;
}

bool sample_button(const PaintEntry& entry, bool sampling) {
  // Both buttons carry the label "##sample", so the slot number is what gives them separate ids.
  ImGui::PushID(entry.slot);
  if (sampling) ImGui::PushStyleColor(ImGuiCol_Button, ImGui::GetStyleColorVec4(ImGuiCol_ButtonActive));
  const bool clicked = ImGui::Button("##sample", ImVec2(22, std::max(18.0f, ImGui::GetFrameHeight())));
  if (sampling) ImGui::PopStyleColor();
  uv_hover_text(entry.sample_hover);
  // The icon is drawn by hand from the button's rectangle, after the button so that it lies on
  // top: a slanted stroke with a dot at its upper right end.
  const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
  const ImVec2 c((lo.x + hi.x) / 2, (lo.y + hi.y) / 2);
  const ImU32 colour = sampling ? IM_COL32(255, 255, 255, 255) : kCaptionColour;
  ImDrawList* draw = ImGui::GetWindowDrawList();
  draw->AddLine(ImVec2(c.x - 4, c.y + 4), ImVec2(c.x + 2, c.y - 2), colour, 2);
  draw->AddCircleFilled(ImVec2(c.x + 3, c.y - 3), 2.5f, colour);
  ImGui::PopID();
  return clicked;
}

}  // namespace

std::optional<std::uint32_t> nearest_palette_entry(std::span<const std::uint8_t> palette,
                                                   std::array<std::uint8_t, 3> colour) {
  std::optional<std::uint32_t> best;
  std::int64_t best_d = 0;
  // The bound leaves out a trailing entry of fewer than four bytes.
  for (std::size_t i = 0; i + 4 <= palette.size(); i += 4) {
    if (palette[i + 3] == 0) continue;
    std::int64_t d = 0;
    for (int k = 0; k < 3; ++k) {
      // Widened to a signed type, because the difference may be negative: 10 - 200 is -190, and
      // its square 36100 is what counts.
      const std::int64_t diff = std::int64_t(palette[i + k]) - colour[k];
      d += diff * diff;
    }
    // The strict comparison is what lets the lowest index win a tie.
    if (!best || d < best_d) {
      best = std::uint32_t(i / 4);
      best_d = d;
    }
  }
  return best;
}

// A full row is 64 bytes, 16 entries of four. A palette of 200 bytes gives 16, 16, 16 and 2; one
// of 66 bytes gives a single row of 16, as the last two bytes make no entry.
std::vector<std::uint64_t> palette_row_sizes(std::span<const std::uint8_t> palette) {
  std::vector<std::uint64_t> rows;
  for (std::size_t at = 0; at < palette.size(); at += 64) {
    const std::uint64_t entries = std::min<std::size_t>(64, palette.size() - at) / 4;
    if (entries > 0) rows.push_back(entries);
  }
  return rows;
}

std::optional<std::uint32_t> paint_value_colour(std::uint32_t value, bool rgba, std::span<const std::uint8_t> palette) {
  if (rgba) return value;
  // Computed in 64 bits, since a packed colour read as an index can be huge: 0x40000000 * 4 would
  // wrap to 0 in 32 bits and pass the check as entry 0.
  const std::uint64_t at = std::uint64_t(value) * 4;
  if (at + 4 > palette.size()) return std::nullopt;
  return pack(palette[at], palette[at + 1], palette[at + 2], palette[at + 3]);
}

std::string paint_swatch_hover(std::uint32_t value, bool rgba) {
  std::string what;
  if (rgba)
    what = "RGBA " + std::to_string(value & 0xFF) + ", " + std::to_string((value >> 8) & 0xFF) + ", " +
           std::to_string((value >> 16) & 0xFF) + ", " + std::to_string(value >> 24);
  else what = "Palette index " + std::to_string(value);
  return what + " — click to pick another";
}

std::string palette_entry_hover(std::span<const std::uint8_t> palette, std::uint64_t index) {
  // There is no bounds check, so the caller must pass the index of a complete entry; the popup
  // takes its indexes from palette_row_sizes. An alpha byte of 128 prints as 0.502.
  const std::uint8_t* p = &palette[index * 4];
  return std::to_string(index) + ": rgba(" + std::to_string(p[0]) + ", " + std::to_string(p[1]) + ", " +
         std::to_string(p[2]) + ", " + core::js_to_fixed(p[3] / 255.0, 3) + ")";
}

const char* paint_hint(const UvViewState& view) {
  // A pending sample comes before the tool, because the next click on the texture samples even
  // with the pencil out.
  if (view.sample_request != SampleRequest::None) return "Click the texture to sample a colour";
  if (view.tool == Tool::Pencil) return "Drag to paint one texel at a time · alt-click picks up a colour";
  return "One texel of padding travels with each island · park islands in the scratch area around the texture while "
         "you repack";
}

void uv_paint_row(UvViewState& view, const UvDescription& description, bool rgba, std::span<const std::uint8_t> palette,
                  UvStore& store, core::MessageLog& log) {
  RowFlow flow(ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x);
  ImGui::PushID("uv-paint");
  for (const PaintEntry& entry : kPaintEntries) {
    flow.place(RowFlow::label_width(entry.label));
    uv_caption(entry.label);
    const std::uint32_t value = paint_value(view, entry.slot);
    flow.place(26);
    const std::string id = std::string("##swatch") + entry.label;
    // Clicking the swatch whose palette is already open closes it, while clicking the other one
    // moves the popup to that value.
    if (colour_swatch(id, 26, 18, paint_value_colour(value, rgba, palette)))
      view.palette_target = view.palette_target == entry.slot ? kPaletteClosed : entry.slot;
    uv_hover_text(paint_swatch_hover(value, rgba));
    flow.place(22);
    // The cast needs SampleRequest to number its two requests like the slots, with None outside 0
    // and 1. A second click on the active button withdraws the request.
    const auto slot_request = static_cast<SampleRequest>(entry.slot);
    if (sample_button(entry, view.sample_request == slot_request))
      view.sample_request = view.sample_request == slot_request ? SampleRequest::None : slot_request;
  }
  // A slot message means the texture cannot be painted, and the same message then replaces the
  // hover text of both actions.
  const bool paintable = !description.slot_message.has_value();
  const std::string refused = description.slot_message.value_or("");
  flow.place(RowFlow::button_width("Fill Unused"));
  if (uv_toggle_button(paintable, false, "Fill Unused",
                       paintable ? "Repaint every texel outside an island (and its one-texel skirt) with the "
                                   "background colour"
                                 : refused))
    run_uv_action(view, store, description, FillUnusedAction{}, log);
  flow.place(RowFlow::button_width("Solidify Unused"));
  if (uv_toggle_button(paintable, false, "Solidify Unused",
                       paintable ? "Extend every island outward across its skirt and all unused texels of the "
                                   "texture — each takes the colour of the nearest island texel, so filtering past "
                                   "an edge finds the island, not the background (the old Solidify plugin)"
                                 : refused))
    run_uv_action(view, store, description, SolidifyUnusedAction{}, log);
  const char* hint = paint_hint(view);
  {
    // Set before the hint is measured, so that the width matches the small font it is drawn in.
    FontScope small(FontFace::Sans, 11);
    flow.place(ImGui::CalcTextSize(hint).x);
    ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(86, 93, 107, 255));
    ImGui::TextUnformatted(hint);
    ImGui::PopStyleColor();
  }
  ImGui::PopID();
}

void uv_palette_popup(std::uint8_t target, UvViewState& view, bool rgba, std::span<const std::uint8_t> palette) {
  // Returns before PushID, so the id stack stays balanced when there is no paint value to edit.
  if (target > 1) return;
  std::uint32_t& value = paint_value(view, target);
  ImGui::PushID("uv-palette");
  if (rgba) {
    uv_caption("Colour");
    ImGui::SameLine();
    float rgb[3] = {(value & 0xFF) / 255.0f, ((value >> 8) & 0xFF) / 255.0f, ((value >> 16) & 0xFF) / 255.0f};
    if (ImGui::ColorEdit3("##colour", rgb, ImGuiColorEditFlags_NoInputs | ImGuiColorEditFlags_NoLabel)) {
      auto byte = [](float x) { return std::uint8_t(std::clamp(std::round(x * 255), 0.0f, 255.0f)); };
      // The colour editor covers three channels, so the alpha is carried over from the old value.
      value = pack(byte(rgb[0]), byte(rgb[1]), byte(rgb[2]), std::uint8_t(value >> 24));
    }
    ImGui::SameLine();
    // Exactly "#", six digits and the terminating zero.
    char hex[8];
    std::snprintf(hex, sizeof hex, "#%02x%02x%02x", value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
    uv_caption(hex);
    uv_caption("Alpha");
    ImGui::SameLine();
    int alpha = int(value >> 24);
    ImGui::SetNextItemWidth(160);
    // The mask keeps red, green and blue and replaces just the top byte.
    if (ImGui::SliderInt("##alpha", &alpha, 0, 255, ""))
      value = (value & 0x00FFFFFFu) | std::uint32_t(std::clamp(alpha, 0, 255)) << 24;
    ImGui::SameLine();
    uv_caption(std::to_string(value >> 24));
  } else {
    uv_caption("Match");
    ImGui::SameLine();
    // The wanted colour is kept in the view apart from the value, because the palette may hold no
    // exact match.
    float rgb[3] = {view.match_colour[0] / 255.0f, view.match_colour[1] / 255.0f, view.match_colour[2] / 255.0f};
    const bool changed = ImGui::ColorEdit3("##match", rgb, ImGuiColorEditFlags_NoInputs | ImGuiColorEditFlags_NoLabel);
    for (int k = 0; k < 3; ++k) view.match_colour[k] = std::uint8_t(std::clamp(std::round(rgb[k] * 255), 0.0f, 255.0f));
    // Searches only when the colour was edited. Doing so on each frame would overwrite an entry
    // picked from the grid below. If there is no visible entry, the value stays as it was.
    if (changed)
      if (const auto nearest = nearest_palette_entry(palette, view.match_colour)) value = *nearest;
    ImGui::SameLine();
    uv_caption("nearest entry");
    // Held back until the grid is finished, so the outline does not jump partway through the loop
    // and the styles are popped before the popup closes.
    std::optional<std::uint32_t> picked;
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(2, 2));
    // Sixteen swatches of 16 with a spacing of 2 take 18 each, 288 in all.
    ImGui::SetNextWindowContentSize(ImVec2(std::max(64.0f, 16 * 18.0f), 0));
    const float rows = float(palette_row_sizes(palette).size());
    // One row would need 22 and is raised to 64; 16 rows take 292; from 17 rows on the height
    // stays at 300 and the grid scrolls.
    const float height = std::clamp(rows * 18.0f + 4, 64.0f, 300.0f);
    if (ImGui::BeginChild("##palette-grid", ImVec2(16 * 18.0f + 16, height), false)) {
      std::uint64_t row = 0;
      for (const std::uint64_t count : palette_row_sizes(palette)) {
        for (std::uint64_t col = 0; col < count; ++col) {
          // Counting 16 per earlier row is right because only the last row can be short.
          const std::uint64_t index = row * 16 + col;
          if (col > 0) ImGui::SameLine();
          ImGui::PushID(int(index));
          const std::optional<ImU32> outline =
              index == value ? std::optional<ImU32>(IM_COL32(255, 255, 255, 255)) : std::nullopt;
          if (colour_swatch("##entry", 16, 16, paint_value_colour(std::uint32_t(index), false, palette), outline))
            picked = std::uint32_t(index);
          uv_hover_text(palette_entry_hover(palette, index));
          ImGui::PopID();
        }
        ++row;
      }
    }
    // Needed even when BeginChild returned false.
    ImGui::EndChild();
    ImGui::PopStyleVar();
    if (picked) {
      value = *picked;
      view.palette_target = kPaletteClosed;
    }
  }
  ImGui::PopID();
}

}  // namespace vantolin::ui
