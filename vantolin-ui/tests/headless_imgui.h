// A Dear ImGui context that draws frames with no window, for the panel and shell tests.
#pragma once

#include <imgui.h>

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

}  // namespace vantolin::ui::testing
