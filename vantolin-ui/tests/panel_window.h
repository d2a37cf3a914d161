// A windowless Dear ImGui context with one plain window for drawing panels in tests: frames,
// the texts drawn, and items found by their id.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include <imgui.h>
#include <imgui_internal.h>

#include "vantolin-ui/tests/headless_imgui.h"
#include "vantolin-ui/tests/imgui_driver.h"

namespace vantolin::ui::testing {

inline constexpr const char* kPanelWindow = "panel";

class PanelWindow {
 public:
  explicit PanelWindow(std::function<void()> draw, ImVec2 size = ImVec2(420, 2400)) {
    create_headless_imgui(ImVec2(size.x + 40, size.y + 40));
    ImGuiIO& io = ImGui::GetIO();
    io.KeyMap[ImGuiKey_Enter] = 10;
    io.KeyMap[ImGuiKey_Backspace] = 11;
    io.KeyMap[ImGuiKey_A] = 12;
    ui_.emplace([this, size, draw = std::move(draw)] {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(size);
      ImGui::Begin(kPanelWindow, nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
      {
        TextLog log(sink_);
        draw();
      }
      ImGui::End();
    });
  }
  ~PanelWindow() { ImGui::DestroyContext(); }
  PanelWindow(const PanelWindow&) = delete;
  PanelWindow& operator=(const PanelWindow&) = delete;

  UiDriver& ui() { return *ui_; }
  void frame() { ui_->frame(); }

  // One frame; the texts drawn, without the log's marks around framed texts.
  std::string texts() {
    std::string text;
    sink_ = &text;
    ui_->frame();
    sink_ = nullptr;
    for (const char* mark : {"{ ", " }", "[ ", " ]"})
      for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark)) text.erase(at, 2);
    return text;
  }

  // Clicks the item with this id in the panel (or in another window, such as an open combo list).
  bool click(ImGuiID id, const char* window = kPanelWindow) { return ui_->click(window, id); }

  // The id of a label inside the given PushID scopes of the panel window.
  static ImGuiID id(std::initializer_list<const char*> labels) { return id_in_window(kPanelWindow, labels); }

 private:
  std::optional<UiDriver> ui_;
  std::string* sink_ = nullptr;
};

}  // namespace vantolin::ui::testing
