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

// The totals bar as a top panel.
void animations_top_strip(App& app);
void animations_workspace_ui(App& app, Host& host);

}  // namespace vantolin::ui
