// The crosshair cursor, which Dear ImGui 1.86 does not know: asked for by a view during the
// frame and set by the window after the toolkit has set its own.
#pragma once

namespace vantolin::ui {

// The pointer shows a crosshair until the end of this frame.
void request_crosshair_cursor();

// Whether this frame asked for the crosshair; the request is cleared.
bool take_crosshair_request();

}  // namespace vantolin::ui
