// The few things the console, the layout, the assets list, the About window, the panel rows, the
// wrapped runs and the captions need that Dear ImGui 1.86 offers only through imgui_internal.h.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include <imgui.h>

namespace vantolin::ui::imgui_internals {

// The item of this id holds the keyboard now, before it is drawn this frame.
bool is_active(ImGuiID id);

// Puts the current window above every other without giving it the focus.
void bring_current_window_to_front();

// Puts the current window above every window but popups and tooltips, so that it stays in front
// of the panels (which a click brings forward) and under the menus opened over it.
void keep_current_window_above_panels();

// Up and Down reach the active item this frame instead of moving the keyboard navigation.
void keep_up_down_from_navigation();

// Hides the taken keys from the items drawn while it lives (1.86 has no key ownership).
class KeyMask {
 public:
  KeyMask() = default;
  KeyMask(const KeyMask&) = delete;
  KeyMask& operator=(const KeyMask&) = delete;
  ~KeyMask();

  void take(ImGuiKey key);

 private:
  std::vector<std::pair<ImGuiKey, int>> saved_;
};

// The screen x where SameLine would put the next item.
float same_line_x();

// A vertical line as tall as the current row, between two items of it.
void vertical_separator();

// The storage of the named window, or none before it was first drawn.
ImGuiStorage* window_storage(const char* name);

// The height of the named window's contents as of its last frame, or none before it was drawn.
std::optional<float> window_content_height(const char* name);

// Whether the child window `id` of the current window held more than its height, as of its last
// frame; false before it was first drawn.
bool child_overflowed(const char* id);

// The current window, a bar along the top of the main viewport, takes `height` in this frame,
// and the work area under it moves with it: the toolkit sizes a window in its Begin, before its
// contents are known. Call before the bar's End.
void resize_current_top_bar(float height);

// The height of the current window's contents so far this frame, as its End will record it.
float content_height_so_far();

// The current window's contents (and the group being laid out) reach down to screen y `y` at
// least, with no item placed.
void reach_down_to(float y);

// The current window's contents are `height` high at least, as its End will record them.
void reach_content_height(float height);

// How high the current window's contents may be with nothing to scroll.
float unscrolled_content_height();

// The current window's vertical scroll moves by `dy` in the next frame, on top of any scroll asked
// for already this frame (the wheel's, say).
void scroll_next_frame_by(float dy);

// The scroll the current window will have in the next frame as asked so far.
float next_frame_scroll();

// The id of `text` under `seed`, as the toolkit hashes an id text.
ImGuiID hash_text(const char* text, ImGuiID seed = 0);

// A bar along one side of the main viewport, as the toolkit's viewport side bars are.
bool begin_viewport_side_bar(const char* name, ImGuiDir dir, float size, ImGuiWindowFlags flags);

// The main viewport's work area as it stands while this frame's bars are added: its corners.
std::pair<ImVec2, ImVec2> main_build_work_rect();

// Draws the text whole (no "##" cut) at `at` in the current window, font and text colour, taking
// no layout space.
void render_text(ImVec2 at, const char* begin, const char* end);

// An invisible button that lets an item drawn over it later take the pointer.
bool invisible_button_under_items(const char* id, ImVec2 size);

// The right edge of the current window's content region, in screen space.
float content_region_right();

// Decodes the UTF-8 character at `begin` into `c`, as the toolkit reads text; the bytes it took.
int decode_utf8(unsigned int& c, const char* begin, const char* end);

// Dear ImGui's checkbox, with the same id and look, whose label wraps at the region's edge.
bool wrapping_checkbox(const char* label, bool& value);

// Dear ImGui's combo, with the same id, look and list, whose closed box is `width` wide and wraps
// its text onto further lines instead of cutting it. True while the list is open: then call
// ImGui::EndCombo.
bool wrapping_combo(const char* label, const char* preview, float width);

// How far the current line lowers its text to sit level with a frame drawn on it; clearing it
// lets the next text start at the line's top.
float line_text_offset();
void clear_line_text_offset();

// Whether the front-most window holding the point belongs to another window tree than the
// current window's (a popup or a floating window above it).
bool other_window_above(ImVec2 point);

// A selectable row that lays out at `width` but answers clicks across the whole row.
bool full_row_selectable(const char* id, bool selected, float width);

}  // namespace vantolin::ui::imgui_internals
