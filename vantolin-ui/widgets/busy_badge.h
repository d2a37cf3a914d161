// The small filled "optimizing…" badge a workspace's top-bar group shows while it works.
#pragma once

namespace vantolin::ui {

class RowFlow;

// Placed in the row like any item.
void optimizing_badge(RowFlow& flow);
// While idle: the badge's room on the row, so that the row's lines stay when work starts.
void optimizing_badge_room(RowFlow& flow);

}  // namespace vantolin::ui
