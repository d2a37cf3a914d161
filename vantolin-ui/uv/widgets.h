// The UV editor's small widgets: captions, toggle and icon buttons that explain themselves
// while disabled, and colour swatches.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>

#include <imgui.h>

namespace vantolin::ui {

struct ArrowFace {
  float dx = 1;
  float dy = 0;
};
struct FlipFace {
  bool horizontal = true;
};
using ButtonFace = std::variant<std::string_view, ArrowFace, FlipFace>;

inline constexpr ImU32 kCaptionColour = IM_COL32(154, 160, 171, 255);

void uv_caption(std::string_view text);
float uv_caption_width(std::string_view text);

// True when clicked. The hover text shows also while disabled.
bool uv_toggle_button(bool enabled, bool selected, std::string_view label, std::string_view hover);

bool uv_icon_button(bool enabled, const ButtonFace& face, std::string_view hover, std::string_view id);
float uv_icon_button_width(const ButtonFace& face);

// A straight-alpha RGBA colour (red in the low byte) as the toolkit draws it.
ImU32 premultiplied_colour(std::uint32_t rgba);

// True when clicked; `colour` of none is fully transparent.
bool colour_swatch(std::string_view id, float width, float height, std::optional<std::uint32_t> colour,
                   std::optional<ImU32> outline = std::nullopt);

// Shows the hover text of the last item, also while it is disabled.
void uv_hover_text(std::string_view text);

}  // namespace vantolin::ui
