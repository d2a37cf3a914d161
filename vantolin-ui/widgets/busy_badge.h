// The small filled "optimizing…" badge a workspace's top-bar group shows while it works.
#pragma once

namespace vantolin::ui {

class RowFlow;

// Placed in the row like any item.
void optimizing_badge(RowFlow& flow);

}  // namespace vantolin::ui
