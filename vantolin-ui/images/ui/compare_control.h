// The Images view controls of the top bar: swipe or toggle, fit, actual size and the backdrop.
#pragma once

#include <imgui.h>

#include "vantolin-ui/image_users.h"
#include "vantolin-ui/images/workspace.h"
#include "vantolin-ui/on_model/state.h"

namespace vantolin::ui {

class RowFlow;

// The view at one point per pixel, the image centred in the window's content area less the side
// panels and bars (560 × 320 points); false, and nothing changed, without a selected open image.
bool show_actual_size(ImagesWorkspace& images, ImVec2 content_size);

// Draws the controls left to right (through `flow` when given) and applies their clicks; all
// greyed and inert when `enabled` is false. `content_size` is the window's content area in points.
void compare_control(bool enabled, ImagesWorkspace& images, const ImageOwner& owner, OnModelView& on_model,
                     ImVec2 content_size, RowFlow* flow = nullptr);

// The backdrop list: true when a pick changed it.
bool backdrop_choices(Backdrop& current);

}  // namespace vantolin::ui
