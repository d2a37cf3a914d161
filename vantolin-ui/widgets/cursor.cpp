// The crosshair request of the frame being built (interface thread only).
#include "vantolin-ui/widgets/cursor.h"

#include <utility>

namespace vantolin::ui {

namespace {
bool g_crosshair = false;
}

void request_crosshair_cursor() { g_crosshair = true; }

bool take_crosshair_request() { return std::exchange(g_crosshair, false); }

}  // namespace vantolin::ui
