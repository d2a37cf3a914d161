// The box of light levels over the Scenes 3D view, and the drop card while no scene is open.
#pragma once

#include <imgui.h>

namespace vantolin::ui {

class Host;

// A slider value as the stored level: within 0..4 and rounded to the step of 0.05.
double light_level_from_slider(double value);

// One row: the label, a 0..4 slider in steps of 0.05 without its own text, the level to 2 decimals.
void light_slider_row(const char* label, double& level);

// The framed "Sun" and "Ambient" rows, inside a window placed by the caller.
void lighting_box(double& ambient, double& sun);

// Draws the box over the 3D view whose top-left corner is `view_min` (230 × 58 points, 10 in).
void lighting_box_over(ImVec2 view_min, double& ambient, double& sun);

// The drop zone in a muted frame, a third of the way down the available area.
void drop_card_area(Host& host);

}  // namespace vantolin::ui
