// The Animations workspace's screen: the totals bar, the two side panels, the tracks table, the
// playback strip and the before/after preview with its empty-state messages and light overlay.
#pragma once

#include "vantolin-ui/animations/workspace.h"
#include "vantolin-ui/widgets/layout.h"

namespace vantolin::ui {

class Host;
struct App;

void animations_totals_bar(const AnimationsWorkspace& animations);
void playback_strip(AnimationsWorkspace& animations);
void animations_preview_view(App& app, PanelRect rect);

// The area between the side panels, top to bottom: the 3D view, the playback strip and the tracks.
// The tracks take their 210 points, or in a short window less (never under their header, column
// heads and two rows), so that the view keeps 60% of what the strip leaves; the table scrolls.
struct AnimationsCentre {
  PanelRect view;
  PanelRect strip;
  PanelRect tracks;
};
AnimationsCentre animations_centre(PanelRect centre);

// The least width of the centre: room for the tracks' most telling columns and a view to match.
// A narrow window takes it from the side panels first.
inline constexpr float kAnimationsCentreLeast = 420;

// The totals bar as a top panel.
void animations_top_strip(App& app);
void animations_workspace_ui(App& app, Host& host);

}  // namespace vantolin::ui
