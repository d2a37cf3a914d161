// A tool workspace's panels side by side inside the current window: widths kept in the window's
// storage, dragged by thin splitters between them.
#pragma once

#include <functional>

namespace vantolin::ui {

// The width kept under `id`, `initial` until a splitter moves it, always within min..max.
float kept_panel_width(const char* id, float initial, float min, float max);

// A 4-point strip as high as `height` that drags `width` (`direction` 1: right widens it, −1:
// left does) within min..max, with the separator line through it.
void panel_splitter(const char* id, float height, float& width, float direction, float min, float max);

// A scrolling settings panel on the left, `initial` points wide at first and min..max points when
// dragged, a splitter, and the rest of the space for the centre, which does not scroll. A `footer`
// (the panel's primary action) stays under the scrolling part, in reach whatever the window's height.
void left_panel_and_centre(const char* id, float initial, float min, float max, const std::function<void()>& left,
                           const std::function<void()>& centre, const std::function<void()>& footer = {});

}  // namespace vantolin::ui
