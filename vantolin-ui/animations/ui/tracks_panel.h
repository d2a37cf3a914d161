// The Animations workspace's bottom panel: what the optimiser did to each track of the
// selected animation.
#pragma once

#include <array>
#include <cstddef>

#include "vantolin-ui/animations/workspace.h"

namespace vantolin::ui {

void tracks_panel(AnimationsWorkspace& animations);

// The table's columns in the order drawn, and each one's width (by its place in the full table:
// bone, path, keys, bar, bytes, what happened, error).
inline constexpr std::size_t kTrackColumns = 7;
struct TrackColumns {
  std::array<std::size_t, kTrackColumns> order{};
  std::array<float, kTrackColumns> width{};
};

// The columns for a table of `width` points between its margins: the full table where it fits;
// narrower, the bone names and the path letters give up width, and where what happened to a
// track would start out of sight it comes straight after the keys. The rest scrolls sideways.
TrackColumns track_columns(float width);

}  // namespace vantolin::ui
