// The UV editor's captions, buttons and swatches.
#include "vantolin-ui/uv/widgets.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "vantolin-ui/widgets/drawn_text.h"
#include "vantolin-ui/widgets/fonts.h"

namespace vantolin::ui {

namespace {

// Builds the UV editor's widgets on ImGui, with icons drawn as lines over an empty button. Text
// goes through drawable_text both when measured and when shown, so the width functions agree with
// the widgets they serve. The buttons submit their item inside a disabled block, then call
// uv_hover_text, which reads ImGui's last item and so must run before another is submitted.
// draw_arrow serves the arrow and flip faces of uv_icon_button.
void draw_arrow(ImDrawList* draw, ImVec2 centre, float dx, float dy, float half, ImU32 colour) {
  const float len = std::sqrt(dx * dx + dy * dy);
  // Rejects a zero or NaN direction before the divisions below.
  if (!(len > 0)) return;
  dx /= len;
  dy /= len;
  const ImVec2 tail(centre.x - dx * half, centre.y - dy * half);
  const ImVec2 head(centre.x + dx * half, centre.y + dy * half);
  draw->AddLine(tail, head, colour, 1.5f);
  const float wing = 3.5f;
  // Each wing runs 3.5 back and 3.5 sideways from the head, so the barbs stand at 45 degrees to
  // the shaft in whatever direction it points.
  draw->AddLine(head, ImVec2(head.x - dx * wing - dy * wing, head.y - dy * wing + dx * wing), colour, 1.5f);
  draw->AddLine(head, ImVec2(head.x - dx * wing + dy * wing, head.y - dy * wing - dx * wing), colour, 1.5f);
}

}  // namespace

void uv_hover_text(std::string_view text) {
  // Without the flag ImGui reports a disabled item as not hovered. The "%s" format keeps percent
  // signs in the text from being read as format codes.
  if (!text.empty() && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
    ImGui::SetTooltip("%s", drawable_text(text).c_str());
}

void uv_caption(std::string_view text) {
  // Face and size must match those in uv_caption_width, or layouts measured there will not fit the
  // caption.
  FontScope font(FontFace::Sans, 11);
  ImGui::PushStyleColor(ImGuiCol_Text, kCaptionColour);
  const std::string shown = drawable_text(text);
  ImGui::TextUnformatted(shown.c_str());
  ImGui::PopStyleColor();
}

bool uv_toggle_button(bool enabled, bool selected, std::string_view label, std::string_view hover) {
  const std::string text = drawable_text(label);
  ImGui::BeginDisabled(!enabled);
  if (selected) ImGui::PushStyleColor(ImGuiCol_Button, ImGui::GetStyleColorVec4(ImGuiCol_ButtonActive));
  // The label is also the ImGui id, so two toggles with the same label in one id scope would
  // clash.
  const bool clicked = ImGui::Button(text.c_str());
  if (selected) ImGui::PopStyleColor();
  uv_hover_text(hover);
  ImGui::EndDisabled();
  return clicked && enabled;
}

float uv_caption_width(std::string_view text) {
  FontScope font(FontFace::Sans, 11);
  return ImGui::CalcTextSize(drawable_text(text).c_str()).x;
}

float uv_icon_button_width(const ButtonFace& face) {
  const auto* label = std::get_if<std::string_view>(&face);
  if (!label) return 24;
  // Text plus padding on both sides, never under 24: with padding 4, a 30-pixel label gives 38 and
  // a 10-pixel one gives 24. The current font is used, so measure under the font the button is
  // drawn with.
  return std::max(24.0f, ImGui::CalcTextSize(drawable_text(*label).c_str()).x + ImGui::GetStyle().FramePadding.x * 2);
}

bool uv_icon_button(bool enabled, const ButtonFace& face, std::string_view hover, std::string_view id) {
  ImGui::BeginDisabled(!enabled);
  bool clicked = false;
  if (const auto* label = std::get_if<std::string_view>(&face)) {
    // ImGui hides what follows "##" but hashes the whole string, so buttons with equal labels stay
    // distinct through their ids. The width is measured without this suffix.
    const std::string text = drawable_text(*label) + "##" + std::string(id);
    clicked = ImGui::Button(text.c_str(), ImVec2(uv_icon_button_width(face), std::max(18.0f, ImGui::GetFrameHeight())));
  } else {
    const std::string text = "##" + std::string(id);
    clicked = ImGui::Button(text.c_str(), ImVec2(24, std::max(18.0f, ImGui::GetFrameHeight())));
    // The item rectangle exists only after the button is submitted; drawing afterwards also puts
    // the icon on top of its background.
    const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
    const ImVec2 centre((lo.x + hi.x) / 2, (lo.y + hi.y) / 2);
    ImU32 colour = ImGui::GetColorU32(ImGuiCol_Text);
    if (!enabled) {
      // ColorConvertFloat4ToU32 does not apply the style alpha that BeginDisabled lowers, so the
      // icon is dimmed here by scaling its RGB.
      ImVec4 weak = ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled);
      weak.x *= 0.6f, weak.y *= 0.6f, weak.z *= 0.6f;
      colour = ImGui::ColorConvertFloat4ToU32(weak);
    }
    ImDrawList* draw = ImGui::GetWindowDrawList();
    if (const auto* arrow = std::get_if<ArrowFace>(&face)) {
      draw_arrow(draw, centre, arrow->dx, arrow->dy, 6, colour);
    } else if (const auto* flip = std::get_if<FlipFace>(&face)) {
      // Two opposed arrows, each 3 pixels off the centre. Screen y grows downward, so a dy of -1
      // points up.
      if (flip->horizontal) {
        draw_arrow(draw, ImVec2(centre.x, centre.y - 3), 1, 0, 6, colour);
        draw_arrow(draw, ImVec2(centre.x, centre.y + 3), -1, 0, 6, colour);
      } else {
        draw_arrow(draw, ImVec2(centre.x - 3, centre.y), 0, -1, 6, colour);
        draw_arrow(draw, ImVec2(centre.x + 3, centre.y), 0, 1, 6, colour);
      }
    }
  }
  uv_hover_text(hover);
  ImGui::EndDisabled();
  return clicked && enabled;
}

// Unpacks from the low byte: 0x80FF0000 is blue at alpha 128/255. The channels are not scaled by
// alpha, as ImGui takes straight-alpha colours.
ImU32 premultiplied_colour(std::uint32_t rgba) {
  const float a = float(rgba >> 24) / 255.0f;
  if (a <= 0) return IM_COL32(0, 0, 0, 0);
  const ImVec4 c(float(rgba & 0xFF) / 255.0f, float((rgba >> 8) & 0xFF) / 255.0f, float((rgba >> 16) & 0xFF) / 255.0f,
                 a);
  return ImGui::ColorConvertFloat4ToU32(c);
}

bool colour_swatch(std::string_view id, float width, float height, std::optional<std::uint32_t> colour,
                   std::optional<ImU32> outline) {
  // Read before the button, which moves the cursor on. ImGui requires a non-zero width and height
  // here.
  const ImVec2 lo = ImGui::GetCursorScreenPos();
  const bool clicked = ImGui::InvisibleButton(std::string(id).c_str(), ImVec2(width, height));
  const ImVec2 hi(lo.x + width, lo.y + height);
  const ImVec2 mid(lo.x + width / 2, lo.y + height / 2);
  ImDrawList* draw = ImGui::GetWindowDrawList();
  // A light base with two dark quarters makes a checkerboard. It goes down before the colour so
  // that it shows through a translucent one, and the outline comes last so nothing covers it.
  draw->AddRectFilled(lo, hi, IM_COL32(58, 58, 58, 255), 2);
  draw->AddRectFilled(lo, mid, IM_COL32(42, 42, 42, 255));
  draw->AddRectFilled(mid, hi, IM_COL32(42, 42, 42, 255));
  if (colour) draw->AddRectFilled(lo, hi, premultiplied_colour(*colour), 2);
  draw->AddRect(lo, hi, outline.value_or(IM_COL32(85, 85, 85, 255)), 0, 0, 1);
  return clicked;
}

}  // namespace vantolin::ui
