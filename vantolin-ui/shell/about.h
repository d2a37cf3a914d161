// The About window: the logo, the program's name and version, and the libraries it is built with.
#pragma once

#include <cstdint>
#include <string>

#include <imgui.h>

#include "vantolin-ui/textures/textures.h"

namespace vantolin::ui {

// The built-in logo decoded and handed to the port as "vantolin-logo" (linear, no mipmaps). Without
// a port it has its size but no id. A logo that does not decode is a broken build: the program stops.
Texture make_logo(TexturePort* port);

// The logo's size on screen: its own, or scaled down to 240 points wide.
ImVec2 logo_display_size(std::uint32_t width, std::uint32_t height);

// "Dear ImGui 1.86 · OpenGL 3.3": the toolkit and the GL version the program is built for.
std::string about_versions_line();

// The window, titled "About Vantolin", neither collapsible nor resizable; its close button clears `open`.
void about_window(bool& open, const Texture& logo);
// Inside the window: a centred column 320 points wide.
void about_window_body(const Texture& logo);
// The column's items, top to bottom.
void about_window_contents(const Texture& logo);

}  // namespace vantolin::ui
