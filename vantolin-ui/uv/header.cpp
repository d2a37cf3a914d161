// The UV editor's header bar and its two popups.
#include "vantolin-ui/uv/header.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <imgui.h>

#include "vantolin-ui/uv/export.h"
#include "vantolin-ui/uv/widgets.h"
#include "vantolin-ui/widgets/drawn_text.h"
#include "vantolin-ui/widgets/fonts.h"
#include "vantolin-ui/widgets/row_flow.h"
#include "vantolin-ui/widgets/fitted_text.h"

namespace vantolin::ui {

namespace {

// Draws a row of controls that edit UvViewState in place, while the mesh facts they show come from
// a read-only UvDescription. uv_header_bar gives RowFlow the width of an item before drawing it.
// The two popups are plain windows whose open flags live in the view, so they stay up from frame
// to frame until a button flips the flag. Saving a PNG and choosing an overlay image are not done
// here but queued in view.host_requests. Fitting and exporting look up the mesh's session in the
// UvStore at the moment of the click.
const char* const kWireHover = "Wireframe colour and opacity";

struct ContentsEntry {
  const char* label;
  ExportContents value;
  const char* hover;
};

// The export popup draws its buttons in this order.
const std::array<ContentsEntry, 3> kContents{{
    {"Texture", ExportContents::Texture, "The texture alone, as it is on disk"},
    {"Layout", ExportContents::Layout, "The UV wireframe over transparency"},
    {"Both", ExportContents::Both, "The wireframe drawn over the texture"},
}};

// Just 1 takes the singular, so a count of 0 reads "0 islands".
std::string count_of(std::uint64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// A window that hangs below the last item and stays until its button closes it.
bool begin_hanging(const char* name, float width) {
  // The rectangle belongs to the item drawn last, so call this straight after the button the
  // window hangs from; an item drawn in between would become the anchor. Setting the position on
  // each call keeps the window under its button when the row moves.
  ImGui::SetNextWindowPos(ImVec2(ImGui::GetItemRectMin().x, ImGui::GetItemRectMax().y + 2));
  // A width of 0 leaves the content size to the auto-resize flag.
  if (width > 0) ImGui::SetNextWindowContentSize(ImVec2(width, 0));
  const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_AlwaysAutoResize |
                                 ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                                 ImGuiWindowFlags_NoFocusOnAppearing;
  // ImGui::End must follow whatever this returns, so callers put it outside their if.
  return ImGui::Begin(name, nullptr, flags);
}

}  // namespace

// A row of 200 gives 140, a row of 100 stops at 60 and a row of 400 stops at 260.
float slot_picker_width(float row_width) { return std::clamp(row_width - 60.0f, 60.0f, 260.0f); }

std::string uv_counts_caption(const UvDescription& d) {
  return count_of(d.island_count, "island", "islands") + " · " + count_of(d.vertex_count, "UV vert", "UV verts") +
         " · " + std::to_string(d.corner_count) + " loops";
}

std::string slot_entry_text(const UvDescription& d, std::uint64_t index) {
  // This also covers a description without slots, where even index 0 is out of range.
  if (index >= d.slots.size()) return "";
  return std::to_string(index) + ": " + d.slots[index].name + " — " + d.slots[index].texture_label;
}

// The map stays null without a mesh key or a session, and frame_uvs is still called with that
// null. The session is asked for without a texture, since framing reads just the UVs.
void fit_uv_view(UvViewState& view, UvStore& store, const UvDescription& description) {
  const core::UvMap* map = nullptr;
  std::optional<UvSession> session;
  if (description.mesh_key) session = store.session(*description.mesh_key, std::nullopt);
  if (session) map = session->map;
  frame_uvs(view, map);
}

void export_uv_layout(UvViewState& view, UvStore& store, const UvDescription& description) {
  // Cleared before the checks, so an early return closes the popup too.
  view.export_open = false;
  if (!description.mesh_key) return;
  std::optional<std::string_view> texture;
  if (description.texture_key) texture = *description.texture_key;
  const std::optional<UvSession> session = store.session(*description.mesh_key, texture);
  if (!session || session->map == nullptr) return;
  LayoutExportInput input;
  input.map = session->map;
  if (description.texture_key && session->grid != nullptr) input.grid = session->grid;
  // The input only points at the map, grid and palette. The session and the description stay alive
  // until the image is rendered and encoded below, so nothing has to be copied.
  if (description.palette) input.palette = *description.palette;
  input.texture_width = description.texture_width;
  input.texture_height = description.texture_height;
  input.slot = description.slot;
  input.scale = double(view.export_scale);
  input.wire_opacity = view.wire_opacity;
  input.wire_rgb = view.wire_rgb;
  // Each flag is switched off by the one choice that excludes it, so Both leaves the two of them
  // on.
  input.draw_texture = view.export_contents != ExportContents::Layout;
  input.draw_uvs = view.export_contents != ExportContents::Texture;
  core::Result<std::vector<std::uint8_t>> png = encode_layout_png(render_uv_layout(input));
  if (!png.ok()) return;
  view.host_requests.emplace_back(
      SaveLayout{layout_file_name(*description.mesh_key, view.export_contents), std::move(png).value()});
}

// Edits the contents and scale through the references, and returns true just in the frame in which
// the save button is pressed.
bool uv_export_popup(ExportContents& contents, std::uint32_t& scale) {
  uv_caption("Contents");
  for (const ContentsEntry& entry : kContents) {
    ImGui::SameLine();
    if (uv_toggle_button(true, contents == entry.value, entry.label, entry.hover)) {
      contents = entry.value;
      // Choosing contents also resets the scale, to 1x for the bare texture and 4x once a
      // wireframe is drawn. Going from Texture to Both after picking 8x therefore lands on 4x, and
      // the scale has to be chosen after the contents.
      scale = entry.value == ExportContents::Texture ? 1 : 4;
    }
  }
  uv_caption("Scale");
  for (const std::uint32_t s : {1u, 2u, 4u, 8u}) {
    ImGui::SameLine();
    const std::string label = std::to_string(s) + "x";
    if (uv_toggle_button(true, scale == s, label, "")) scale = s;
  }
  ImGui::PushStyleColor(ImGuiCol_Button, IM_COL32(31, 51, 80, 255));
  const bool save = ImGui::Button("Save PNG...");
  ImGui::PopStyleColor();
  return save;
}

void uv_overlay_popup(UvViewState& view) {
  const bool loaded = view.overlay_image.has_value();
  if (uv_toggle_button(view.overlay_picker, false, loaded ? "Replace..." : "Load Image...",
                       view.overlay_picker ? "" : "This host has no file picker for an overlay yet"))
    view.host_requests.emplace_back(ChooseOverlay{});
  ImGui::SameLine();
  if (uv_toggle_button(loaded, false, "Clear", "")) {
    view.overlay_image.reset();
    view.overlay_texture.reset();
  }
  // Read again because Clear may have emptied the image a moment ago. The earlier flag would still
  // be true in that frame, and the caption at the end would dereference an empty optional.
  const bool shown_loaded = view.overlay_image.has_value();
  uv_caption("Show");
  ImGui::SameLine();
  if (uv_toggle_button(shown_loaded, view.overlay_shown, view.overlay_shown ? "On##shown" : "Off##shown", ""))
    view.overlay_shown = !view.overlay_shown;
  uv_caption("Opacity");
  ImGui::SameLine();
  ImGui::BeginDisabled(!shown_loaded);
  // The slider moves a local copy, and the view takes only values snapped to steps of 0.05: 0.43 /
  // 0.05 is 8.6, which rounds to 9 and gives 0.45.
  float opacity = view.overlay_opacity;
  ImGui::SetNextItemWidth(160);
  if (ImGui::SliderFloat("##overlay-opacity", &opacity, 0.05f, 1.0f, "%.2f"))
    view.overlay_opacity = std::clamp(std::round(opacity / 0.05f) * 0.05f, 0.05f, 1.0f);
  ImGui::EndDisabled();
  if (!shown_loaded) {
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 260);
    uv_caption("Any image. It is stretched to the unit tile, so a square layout export lands exactly.");
    ImGui::PopTextWrapPos();
  } else {
    const UvOverlayImage& o = *view.overlay_image;
    uv_caption(o.name + " · " + std::to_string(o.width) + " × " + std::to_string(o.height));
  }
}

void uv_header_bar(float row_width, const UvDescription& description, UvViewState& view, UvStore& store) {
  // The flow is given the row's right edge in screen coordinates, not its width.
  RowFlow flow(ImGui::GetCursorScreenPos().x + row_width);
  ImGui::PushID("uv-header");

  {
    const std::string title = drawable_text(description.title.value_or("No mesh"));
    // The bold font must be in force before CalcTextSize, or the width would be measured in
    // another font. The enclosing block ends its scope before the captions that follow.
    FontScope bold(FontFace::Bold, kMonospaceFontSize);
    flow.place(ImGui::CalcTextSize(title.c_str()).x);
    ImGui::TextUnformatted(title.c_str());
    if (description.mesh_key && ImGui::IsItemHovered())
      ImGui::SetTooltip("%s", drawable_text(*description.mesh_key).c_str());
  }

  // One slot needs no choice and shows as plain text, two or more get the drop-down, and none
  // draws nothing.
  if (description.slots.size() == 1) {
    const std::string text = description.slots[0].name + " — " + description.slots[0].texture_label;
    flow.place(RowFlow::label_width(text.c_str()));
    uv_caption(text);
  } else if (description.slots.size() >= 2) {
    const float width = slot_picker_width(row_width);
    // The extra 40 makes room for the "Slot" caption on the same line as the drop-down.
    flow.place(width + 40);
    uv_caption("Slot");
    ImGui::SameLine();
    if (fitted_combo("##slot", slot_entry_text(description, description.slot), width)) {
      for (std::uint64_t i = 0; i < description.slots.size(); ++i) {
        const std::string entry = drawable_text(slot_entry_text(description, i)) + "##" + std::to_string(i);
        // The choice goes into the view alone; the description is const, so the rest of this frame
        // still shows the slot it was built for.
        if (ImGui::Selectable(entry.c_str(), i == description.slot)) view.slot_index = i;
      }
      ImGui::EndCombo();
    }
  }

  if (description.has_map) {
    const std::string counts = uv_counts_caption(description);
    flow.place(RowFlow::label_width(counts.c_str()));
    uv_caption(counts);
  }
  flow.separator();
  flow.place(RowFlow::label_width("Wire"));
  uv_caption("Wire");

  flow.place(ImGui::GetFrameHeight());
  // Bytes become 0..1 floats for ImGui and are rounded on the way back, not truncated, so that an
  // untouched channel keeps its byte: 74 / 255 * 255 returns to 74 even if the float lands just
  // below it.
  float rgb[3] = {view.wire_rgb[0] / 255.0f, view.wire_rgb[1] / 255.0f, view.wire_rgb[2] / 255.0f};
  if (ImGui::ColorEdit3("##wire", rgb, ImGuiColorEditFlags_NoInputs | ImGuiColorEditFlags_NoLabel))
    for (int c = 0; c < 3; ++c) view.wire_rgb[c] = std::uint8_t(std::clamp(std::round(rgb[c] * 255), 0.0f, 255.0f));
  uv_hover_text(kWireHover);

  flow.place(70);
  ImGui::SetNextItemWidth(70);
  float opacity = view.wire_opacity;
  // Steps of 0.05 are counted from the minimum of 0.1: for 0.83, 0.73 / 0.05 is 14.6, which rounds
  // to 15 and gives 0.85. The outer clamp absorbs float error at the two ends.
  if (ImGui::SliderFloat("##wire-opacity", &opacity, 0.1f, 1.0f, ""))
    view.wire_opacity = std::clamp(0.1f + std::round((opacity - 0.1f) / 0.05f) * 0.05f, 0.1f, 1.0f);
  uv_hover_text(kWireHover);

  flow.place(RowFlow::button_width("Guides"));
  if (uv_toggle_button(true, view.guides, "Guides", "Quarter guides across the tile, at 25 / 50 / 75% on both axes"))
    view.guides = !view.guides;

  flow.place(RowFlow::button_width("Fit"));
  if (uv_toggle_button(description.mesh_key.has_value(), false, "Fit", "")) fit_uv_view(view, store, description);

  flow.place(RowFlow::button_width("Overlay..."));
  // The button is lit while an overlay is visible or while its popup is open, so a lit button does
  // not prove that an image is loaded.
  const bool overlay_on = (view.overlay_image && view.overlay_shown) || view.overlay_open;
  const std::string overlay_hover = view.overlay_image ? "Overlay: " + view.overlay_image->name
                                                       : "Lay another model’s UV layout over this one, to match it";
  if (uv_toggle_button(true, overlay_on, "Overlay...", overlay_hover)) view.overlay_open = !view.overlay_open;
  // This has to stay directly after the button, whose rectangle places the window.
  if (view.overlay_open) {
    if (begin_hanging("##uv-overlay-popup", 260)) uv_overlay_popup(view);
    ImGui::End();
  }

  flow.place(RowFlow::button_width("PNG..."));
  if (uv_toggle_button(description.has_map, view.export_open, "PNG...", "Save the texture and the UV layout as a PNG"))
    view.export_open = !view.export_open;
  bool request = false;
  // The open flag outlives a missing map: the popup is hidden while there is none and returns with
  // the next map if it was left open.
  if (description.has_map && view.export_open) {
    if (begin_hanging("##uv-export-popup", 0)) request = uv_export_popup(view.export_contents, view.export_scale);
    ImGui::End();
  }
  // The export waits until the popup's window has been ended, so rendering and the change to
  // export_open happen outside it.
  if (request) export_uv_layout(view, store, description);
  ImGui::PopID();
}

}  // namespace vantolin::ui
