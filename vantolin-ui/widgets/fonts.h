// The window's fonts: DejaVu Sans, Bold and Mono baked at the few sizes the interface uses, Oblique at the body size.
#pragma once

#include <cstdint>
#include <string>

#include <imgui.h>

namespace vantolin::ui {

enum class FontFace : std::uint8_t { Sans, Bold, Mono, Oblique };

// Every face is baked at each of these sizes (Dear ImGui 1.86 blurs scaled text).
inline constexpr float kFontSizes[] = {10.0f, 11.0f, 11.5f, 12.0f, 13.0f, 14.0f, 15.0f, 20.0f};
// Plain text: Sans at this size, the atlas's first font and so the default one.
inline constexpr float kBodyFontSize = 15.0f;
// The monospace text style of read-outs.
inline constexpr float kMonospaceFontSize = 13.0f;

struct FontFiles {
  std::string sans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  std::string bold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
  std::string mono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
  std::string oblique = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Oblique.ttf";  // fonts-dejavu-extra
};

// Adds every face at every size, with the symbols the interface writes (✕ ✎ ↔ → ← − — … • × α ≤ Δ ⟲ ⟳).
// A face whose file cannot be read is left out; with no Sans the atlas gets Dear ImGui's own font
// first, so text still shows. False when anything was left out.
bool add_app_fonts(ImFontAtlas& atlas, const FontFiles& files = {});

// The baked font of that face and size in the current context, or the default font.
ImFont* app_font(FontFace face, float size);

// Draws with a baked font while it lives.
class FontScope {
 public:
  FontScope(FontFace face, float size) { ImGui::PushFont(app_font(face, size)); }
  FontScope(const FontScope&) = delete;
  FontScope& operator=(const FontScope&) = delete;
  ~FontScope() { ImGui::PopFont(); }
};

}  // namespace vantolin::ui
