// The About window and the logo it shows.
#include "vantolin-ui/shell/about.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "foundation/version.h"
#include "vantolin-core/image/io/png_reader.h"
#include "vantolin-ui/panels/rows.h"
#include "vantolin-ui/widgets/fonts.h"
#include "vantolin-ui/widgets/imgui_internals.h"
#include "vantolin-ui/widgets/logo.h"

namespace vantolin::ui {
namespace {

constexpr float kBodyWidth = 320.0f;
constexpr float kMaxLogoWidth = 240.0f;
// The GL version the loader is generated for: the program calls nothing newer.
constexpr const char* kGlVersion = "3.3";

// Moves the cursor so an item of this width sits in the middle of the column.
void centre(float width) { ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max((kBodyWidth - width) * 0.5f, 0.0f)); }

void centred_text(const std::string& text) {
  centre(ImGui::CalcTextSize(text.c_str()).x);
  ImGui::TextUnformatted(text.c_str());
}

}  // namespace

Texture make_logo(TexturePort* port) {
  auto png = core::decode_png(std::span(kLogoPng, kLogoPngSize));
  if (!png) {
    std::fprintf(stderr, "internal error: build/logo.png is a PNG\n");
    std::abort();
  }
  Texture logo{nullptr, png->width, png->height};
  if (port != nullptr)
    logo.id = port->load("vantolin-logo", png->width, png->height, png->rgba, TextureSampling{.linear = true});
  return logo;
}

ImVec2 logo_display_size(std::uint32_t width, std::uint32_t height) {
  if (width == 0) return ImVec2(0.0f, 0.0f);
  const float shown = std::min(static_cast<float>(width), kMaxLogoWidth);
  return ImVec2(shown, static_cast<float>(height) * shown / static_cast<float>(width));
}

std::string about_versions_line() {
  return std::string("Dear ImGui ") + IMGUI_VERSION + " \xC2\xB7 OpenGL " + kGlVersion;
}

void about_window(bool& open, const Texture& logo) {
  ImGui::SetNextWindowContentSize(ImVec2(kBodyWidth, 0.0f));
  const bool shown = ImGui::Begin("About Vantolin", &open, ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize);
  // In front of the panels until closed: a click on them would otherwise bury its close button.
  imgui_internals::keep_current_window_above_panels();
  if (shown) about_window_body(logo);
  ImGui::End();
}

void about_window_body(const Texture& logo) {
  // The width is the window's content size, set before it began.
  ImGui::BeginGroup();
  about_window_contents(logo);
  ImGui::EndGroup();
}

void about_window_contents(const Texture& logo) {
  const ImVec2 size = logo_display_size(logo.width, logo.height);
  centre(size.x);
  if (logo.id != nullptr) ImGui::Image(logo.id, size);
  else ImGui::Dummy(size);
  vertical_space(8.0f);
  {
    FontScope bold(FontFace::Bold, 20.0f);
    centred_text("VANTOLIN");
  }
  ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyle().Colors[ImGuiCol_TextDisabled]);
  centred_text("Version " VANTOLIN_VERSION);
  vertical_space(20.0f);
  centred_text(about_versions_line());
  ImGui::PopStyleColor();
  vertical_space(14.0f);
}

}  // namespace vantolin::ui
