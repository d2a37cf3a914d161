// Driving a windowless Dear ImGui context as a person would: frames, the pointer and keys; and
// the texts a window drew, as logged or as their glyphs.
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include <imgui.h>
#include <imgui_internal.h>

namespace vantolin::ui::testing {

class UiDriver {
 public:
  explicit UiDriver(std::function<void()> draw) : draw_(std::move(draw)) {}

  void frame() {
    ImGui::NewFrame();
    draw_();
    ImGui::Render();
  }

  void move_to(ImVec2 point) { ImGui::GetIO().MousePos = point; }

  // Pressed in one frame, released in the next.
  void click_at(ImVec2 point) {
    ImGuiIO& io = ImGui::GetIO();
    move_to(point);
    frame();
    io.MouseDown[0] = true;
    frame();
    io.MouseDown[0] = false;
    frame();
  }

  // The first point of the window's area, in rows a few points apart, at which the item with this
  // id is under the pointer in two frames running (a new window settles in its first frames);
  // none when it never is, or for id 0 (the id of nothing). The name is our own copy: the frames
  // drawn here may reassign the caller's string it came from.
  std::optional<ImVec2> locate(std::string window_name, ImGuiID id) {
    if (id == 0) return std::nullopt;
    frame();
    frame();
    const ImGuiWindow* window = ImGui::FindWindowByName(window_name.c_str());
    if (window == nullptr) return std::nullopt;
    const ImVec2 from = window->Pos;
    const ImVec2 to(window->Pos.x + window->Size.x, window->Pos.y + window->Size.y);
    for (float y = from.y + 1; y < to.y; y += 3) {
      for (float x = from.x + 2; x < to.x; x += 8) {
        move_to(ImVec2(x, y));
        frame();
        if (GImGui->HoveredId != id) continue;
        frame();
        if (GImGui->HoveredId == id) return ImVec2(x, y);
      }
    }
    return std::nullopt;
  }

  // Each item the pointer meets going down the column at `x` from `top` to `bottom`, one point a
  // frame: the first and last y at which it is under the pointer.
  std::map<ImGuiID, std::pair<float, float>> rows_down(float x, float top, float bottom) {
    std::map<ImGuiID, std::pair<float, float>> rows;
    for (float y = top; y < bottom; y += 1) {
      move_to(ImVec2(x, y));
      frame();
      if (GImGui->HoveredId == 0) continue;
      auto [at, added] = rows.try_emplace(GImGui->HoveredId, y, y);
      at->second.second = y;
    }
    return rows;
  }

  // Sweeps the pointer down the window, near either side, until hovering shows a text as wide as
  // `whole` in the current font: where that happens, or none.
  std::optional<ImVec2> hover_showing(const std::string& window_name, const std::string& whole) {
    const float width = ImGui::CalcTextSize(whole.c_str()).x;
    const ImGuiWindow* window = ImGui::FindWindowByName(window_name.c_str());
    if (window == nullptr) return std::nullopt;
    const ImVec2 pos = window->Pos, size = window->Size;
    for (float y = pos.y + 2; y < pos.y + size.y; y += 3)
      for (const float x : {pos.x + 40, pos.x + size.x - 50}) {
        move_to(ImVec2(x, y));
        frame();
        // Its contents as drawn this frame: a new hover window learns its size a frame later.
        const ImGuiWindow* tip = ImGui::FindWindowByName("##Tooltip_00");
        if (tip != nullptr && tip->Active && std::abs(tip->DC.CursorMaxPos.x - tip->DC.CursorStartPos.x - width) <= 1)
          return ImVec2(x, y);
      }
    return std::nullopt;
  }

  // Clicks the item; false when it could not be found.
  bool click(std::string window_name, ImGuiID id) {
    const std::optional<ImVec2> at = locate(std::move(window_name), id);
    if (!at) return false;
    click_at(*at);
    return true;
  }

  // The key held in one frame with the given modifiers, released in the next.
  void press_key(int key, bool ctrl = false, bool shift = false) {
    ImGuiIO& io = ImGui::GetIO();
    io.KeyCtrl = ctrl;
    io.KeyShift = shift;
    io.KeysDown[key] = true;
    frame();
    io.KeysDown[key] = false;
    io.KeyCtrl = io.KeyShift = false;
    frame();
  }

  void type(const char* utf8) {
    ImGui::GetIO().AddInputCharactersUTF8(utf8);
    frame();
  }

 private:
  std::function<void()> draw_;
};

// Inside one window, collects into `into` (when given) the texts drawn while it lives, as Dear
// ImGui's log writes them: items of a line apart by a space, lines by a line feed. The log stops
// at the End of any window that is not a child, so a popup drawn meanwhile ends it.
class TextLog {
 public:
  explicit TextLog(std::string* into) : into_(into) {
    if (into_ != nullptr) ImGui::LogToBuffer();
  }
  TextLog(const TextLog&) = delete;
  TextLog& operator=(const TextLog&) = delete;
  ~TextLog() {
    if (into_ == nullptr) return;
    *into_ += GImGui->LogBuffer.c_str();
    ImGui::LogFinish();
  }

 private:
  std::string* into_;
};

// A text as its glyphs are drawn: spaces leave no ink.
inline std::string inked(std::string text) {
  std::erase(text, ' ');
  return text;
}

// The glyphs the window drew whole inside the band, left to right as drawn: the fonts share one
// atlas, so a glyph is known by its picture's corners there, which a glyph cut by the window's
// edge does not keep.
inline std::string drawn_in_band(const ImGuiWindow* window, float top, float bottom) {
  std::map<std::pair<float, float>, const ImFontGlyph*> glyphs;
  for (const ImFont* font : ImGui::GetIO().Fonts->Fonts)
    for (const ImFontGlyph& glyph : font->Glyphs)
      if (glyph.Visible) glyphs[{glyph.U0, glyph.V0}] = &glyph;
  std::string text;
  const ImVector<ImDrawVert>& v = window->DrawList->VtxBuffer;
  for (int i = 0; i + 2 < v.Size; ++i) {
    const auto found = glyphs.find({v[i].uv.x, v[i].uv.y});
    if (found == glyphs.end() || v[i].pos.y < top || v[i + 2].pos.y > bottom) continue;
    const ImFontGlyph& glyph = *found->second;
    if (v[i + 2].uv.x != glyph.U1 || v[i + 2].uv.y != glyph.V1) continue;
    char utf8[5] = {};
    ImTextCharToUtf8(utf8, glyph.Codepoint);
    text += utf8;
    i += 3;  // the glyph's other corners
  }
  return text;
}

// How far the items drawn in the window's last frame reached past the right edge of its work area
// (the panel's edge, or the scroll bar's); 0 or less when none did.
inline float reach_past_edge(const char* window_name) {
  const ImGuiWindow* window = ImGui::FindWindowByName(window_name);
  return window == nullptr ? 0.0f : window->DC.CursorMaxPos.x - window->WorkRect.Max.x;
}

// The id of the item labelled by the last of `labels`, each earlier one a PushID scope inside the
// window (a menu bar's items sit in the scope "##menubar"); 0 while the window does not exist.
inline ImGuiID id_in_window(const char* window_name, std::initializer_list<const char*> labels) {
  const ImGuiWindow* window = ImGui::FindWindowByName(window_name);
  if (window == nullptr) return 0;
  ImGuiID id = window->ID;
  for (const char* label : labels) id = ImHashStr(label, 0, id);
  return id;
}
inline ImGuiID id_in_window(const char* window_name, const char* label) { return id_in_window(window_name, {label}); }

// The id of an item labelled `label` inside PushID(index) in the window's scope.
inline ImGuiID id_in_window_row(const char* window_name, int index, const char* label) {
  const ImGuiWindow* window = ImGui::FindWindowByName(window_name);
  if (window == nullptr) return 0;
  return ImHashStr(label, 0, ImHashData(&index, sizeof index, window->ID));
}

}  // namespace vantolin::ui::testing
