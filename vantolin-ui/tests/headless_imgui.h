// A Dear ImGui context that draws frames with no window, for the panel and shell tests.
#pragma once

#include <imgui.h>

#include "vantolin-ui/widgets/fonts.h"

namespace vantolin::ui::testing {

// Creates and makes current a context of the given display size, one frame every 1/60 s,
// with its font atlas built (a frame cannot start without it) and no settings file.
inline ImGuiContext* create_headless_imgui(ImVec2 display_size) {
  ImGuiContext* context = ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.DisplaySize = display_size;
  io.DeltaTime = 1.0f / 60.0f;
  unsigned char* pixels = nullptr;
  int w = 0;
  int h = 0;
  io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  return context;
}

// From the next frame on, draws with the program's own fonts instead of Dear ImGui's, so that texts
// are as wide as in the window; call it before the context's first frame.
inline void use_app_fonts() {
  ImGuiIO& io = ImGui::GetIO();
  io.Fonts->Clear();
  add_app_fonts(*io.Fonts);
  unsigned char* pixels = nullptr;
  int w = 0;
  int h = 0;
  io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
}

}  // namespace vantolin::ui::testing
