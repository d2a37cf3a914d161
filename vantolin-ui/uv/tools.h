// The UV editor's one-click edits and the header's tools row that offers them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>
#include <variant>

#include "vantolin-core/common/log.h"
#include "vantolin-core/model/qesh/uv_transform.h"
#include "vantolin-ui/uv/store.h"
#include "vantolin-ui/uv/view.h"

namespace vantolin::ui {

struct MirrorAction {
  std::uint8_t axis = 0;  // 0 across a vertical line, 1 across a horizontal one
  bool from_high = false;
};
struct SnapAction {};
struct TurnAction {
  core::TurnKind kind = core::TurnKind::Clockwise;
};
struct FillUnusedAction {};
struct SolidifyUnusedAction {};
struct UndoAction {};
struct RedoAction {};

using UvAction =
    std::variant<MirrorAction, SnapAction, TurnAction, FillUnusedAction, SolidifyUnusedAction, UndoAction, RedoAction>;

// Carries out one edit through the store and writes its outcome to the log.
void run_uv_action(UvViewState& view, UvStore& store, const UvDescription& description, const UvAction& action,
                   core::MessageLog& log);

// One button of the row as this frame's state shows it.
struct UvButtonState {
  std::string label;
  bool enabled = false;
  bool selected = false;
  std::string hover;
};

// The buttons of each group, in row order: tools, snap modes, the snap button, turns, mirrors.
std::vector<UvButtonState> tool_buttons(const UvViewState& view, const UvDescription& description);
std::vector<UvButtonState> snap_mode_buttons(const UvViewState& view, const UvDescription& description);
UvButtonState snap_button(const UvViewState& view, const UvDescription& description);
std::vector<UvButtonState> turn_buttons(const UvViewState& view, const UvDescription& description);
std::vector<UvButtonState> mirror_buttons(const UvViewState& view, const UvDescription& description);

// The tolerance as the field stores it: the nearest whole number (halves up), 0 .. 128.
double whole_mirror_tolerance(double value);

// "{n} selected · {k} island(s)" or "Nothing selected"; ids past the map are not counted.
std::string selection_caption(const UvViewState& view, UvStore& store, const UvDescription& description);

// The second header row: tools, snap modes, snap, turns, mirrors, tolerance, selection, undo.
void uv_tools_row(UvViewState& view, UvStore& store, const UvDescription& description, core::MessageLog& log,
                  std::string_view mesh_key);

}  // namespace vantolin::ui
