// The one-click UV edits and the tools row of the editor's header.
#include "vantolin-ui/uv/tools.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include <imgui.h>

#include "foundation/number_text.h"
#include "vantolin-core/model/qesh/uv_edit.h"
#include "vantolin-ui/uv/widgets.h"
#include "vantolin-ui/widgets/row_flow.h"

namespace vantolin::ui {

namespace {

using core::LogLevel;

// Builds the header's button states from the view and the frame's description, draws them, and
// turns a click into a store call whose result is put into log text. The tables below drive both
// halves: a builder walks a table in order, and `uv_tools_row` pairs entry i with state i, so
// table order is row order. Clicks on edits go through `run_uv_action`, which checks its own
// preconditions again and does not rely on a button having been disabled. `view` can change while
// the row is being drawn, whereas `description` stays as it was passed in, so vertex ids are
// tested against its count.
const char* const kNoTexture = "This slot has no texture, so there is no pixel grid";

// `log_label` serves three places: the start of the log line, the label in `turn_buttons`, and the
// last argument of `uv_icon_button`. The face alone determines the width reserved in the row.
struct TurnButton {
  ButtonFace face;
  const char* hover;
  core::TurnKind kind;
  const char* log_label;
};

// The log labels end in a colon because the vertex count follows, as in "Rotated 180°: 8 UV
// vertex(es)". Each kind appears once, which lets `turn_label` stop at the first match.
const std::array<TurnButton, 5> kTurns{{
    {std::string_view("\u27F2"), "Rotate the selection 90° anticlockwise", core::TurnKind::Anticlockwise,
     "Rotated 90° anticlockwise:"},
    {std::string_view("\u27F3"), "Rotate the selection 90° clockwise", core::TurnKind::Clockwise,
     "Rotated 90° clockwise:"},
    {std::string_view("180°"), "Rotate the selection 180°", core::TurnKind::HalfTurn, "Rotated 180°:"},
    {FlipFace{true}, "Flip the selection left to right", core::TurnKind::FlipLeftRight, "Flipped left to right:"},
    {FlipFace{false}, "Flip the selection top to bottom", core::TurnKind::FlipTopBottom, "Flipped top to bottom:"},
}};

// `axis` and `from_high` are copied into a `MirrorAction` on click; `from_high` picks the half
// that is the source, not the one that is overwritten.
struct MirrorButton {
  ArrowFace face;
  std::uint8_t axis;
  bool from_high;
  const char* hover;
};

// On axis 1 the low half is the bottom one, so `from_high` false copies upwards, while its arrow
// carries -1. Keep face, flag and hover text in step when editing a row, since nothing checks them
// against each other.
const std::array<MirrorButton, 4> kMirrors{{
    {{1, 0}, 0, false, "Mirror the left half onto the right"},
    {{-1, 0}, 0, true, "Mirror the right half onto the left"},
    {{0, -1}, 1, false, "Mirror the bottom half onto the top"},
    {{0, 1}, 1, true, "Mirror the top half onto the bottom"},
}};

struct ToolEntry {
  const char* label;
  Tool tool;
  const char* hover;
};

const std::array<ToolEntry, 4> kTools{{
    {"Vertex", Tool::Vertex, "Move UV vertices"},
    {"Island", Tool::Island, "Move whole UV islands"},
    {"Island + Texture", Tool::IslandTexture, "Move an island and the texture pixels under it, skirt and all"},
    {"Pencil", Tool::Pencil, "Set one texel at a time · alt-click picks the colour under the cursor"},
}};

struct SnapEntry {
  const char* label;
  core::SnapMode mode;
  const char* hover;
};

const std::array<SnapEntry, 3> kSnaps{{
    {"Free", core::SnapMode::Free, "No snapping"},
    {"Corner", core::SnapMode::Corner, "Snap to texel corners"},
    {"Centre", core::SnapMode::Centre, "Snap to texel centres"},
}};

// Zero takes the plural: 0 gives "0 islands", 1 gives "1 island".
std::string count_of(std::uint64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The result goes straight into a `std::string` constructor, so a kind missing from the table must
// yield an empty string and not a null pointer.
const char* turn_label(core::TurnKind kind) {
  for (const TurnButton& t : kTurns)
    if (t.kind == kind) return t.log_label;
  return "";
}

// The separator goes in front of each part except the first, so an empty list gives an empty
// string and a single part comes back unchanged.
std::string join(const std::vector<std::string>& parts, const char* between) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? between : "") + parts[i];
  return out;
}

// Looking at the first id is enough as long as the selection iterates in ascending order: if the
// smallest id is past the map, so are the others. With 500 vertices, {3, 900} counts as a
// selection and {900} does not.
bool has_selection(const UvViewState& view, const UvDescription& description) {
  return !view.selection.empty() && *view.selection.begin() < description.vertex_count;
}

// True while a stroke, a drag or a pan is in progress. Undo and redo consult it so that the
// document is not stepped back in the middle of a gesture.
bool blocked(const UvViewState& view) {
  return view.stroke_open || !std::holds_alternative<std::monostate>(view.drag) || view.pan_button.has_value();
}

}  // namespace

// NaN is handled first because its comparisons are all false, so `std::clamp` would hand it back
// unchanged. Otherwise 2.5 becomes 3, -4 becomes 0 and 500 becomes 128.
double whole_mirror_tolerance(double value) {
  if (std::isnan(value)) return 0;
  return std::clamp(std::floor(value + 0.5), 0.0, 128.0);
}

// Each kind of action is handled in its own branch, which returns before the next test. An unmet
// precondition ends the call without a log line; an error reported by the store is logged as a
// refusal.
void run_uv_action(UvViewState& view, UvStore& store, const UvDescription& description, const UvAction& action,
                   core::MessageLog& log) {
  // The canvas may hold ids of another map; the core indexes by them unchecked.
  const std::vector<std::uint64_t> selection = selection_within(view.selection, description.vertex_count);
  // An empty selection means "snap everything", so a selection that became empty through filtering
  // must be told apart from one that was empty already. With 500 vertices and {900} selected, the
  // snap branch would otherwise move all 500.
  const bool foreign_only = selection.empty() && !view.selection.empty();
  const auto& mesh = description.mesh_key;
  const auto& texture = description.texture_key;
  // The view points into `description.texture_key`, so it is valid for as long as the description
  // is. An absent key stays absent and does not turn into an empty string.
  const auto texture_view = [&]() -> std::optional<std::string_view> {
    if (texture) return std::string_view(*texture);
    return std::nullopt;
  };

  if (std::holds_alternative<UndoAction>(action) || std::holds_alternative<RedoAction>(action)) {
    // The request is dropped, not queued: the user has to ask again once the gesture has ended.
    if (blocked(view)) return;
    if (std::holds_alternative<UndoAction>(action)) (void)store.undo();
    else (void)store.redo();
    return;
  }

  if (std::holds_alternative<SnapAction>(action)) {
    // Snapping needs a texture because the texel size passed below defines the grid, and `Free`
    // names no grid to snap to.
    if (!mesh || !texture || view.snap == core::SnapMode::Free || foreign_only) return;
    const bool all = selection.empty();
    // Left empty, this asks for the whole map. When set, it is a span over the local `selection`
    // and must not outlive this call.
    std::optional<Selection> chosen;
    if (!all) chosen = Selection(selection);
    const core::Result<std::uint64_t> snapped =
        store.snap(*mesh, chosen, view.snap, description.texel_width, description.texel_height);
    // Three outcomes are told apart: a refusal, a number of vertices moved, and zero, which is a
    // success with nothing to do and is logged as information.
    if (!snapped.ok()) {
      log.push(LogLevel::Error, "Edit refused: " + snapped.error());
    } else if (*snapped > 0) {
      log.push(LogLevel::Info, "Snapped " + std::to_string(*snapped) + " " +
                                   (all ? "UV vertex" : "selected UV vertex") + "(es) to texel " +
                                   (view.snap == core::SnapMode::Corner ? "corners" : "centres"));
    } else {
      log.push(LogLevel::Info,
               std::string("Every ") + (all ? "UV vertex" : "selected vertex") + " was already on the grid");
    }
    return;
  }

  if (const auto* turn = std::get_if<TurnAction>(&action)) {
    if (!mesh || selection.empty()) return;
    // Pixels move along only with the island-and-texture tool, a texture key and no slot message.
    // Under any other condition the same action turns the UVs alone.
    const bool move_pixels = view.tool == Tool::IslandTexture && texture && !description.slot_message;
    const auto outcome =
        store.transform(*mesh, selection, turn->kind, texture_view(), move_pixels, view.background_colour);
    // An empty optional is different from an error: it carries no message, so nothing is logged.
    if (!outcome) return;
    if (!outcome->ok()) {
      log.push(LogLevel::Error, "Transform refused: " + outcome->error());
      return;
    }
    const TransformReport& report = outcome->value();
    log.push(LogLevel::Info, std::string(turn_label(turn->kind)) + " " + std::to_string(report.vertices) +
                                 " UV vertex(es)" + (report.pixels_moved ? " and the texture under them" : ""));
    // Lost and overwritten texels do not make the edit fail. These warnings follow the success
    // line, and both can appear for one turn.
    if (report.dropped > 0)
      log.push(LogLevel::Warning,
               std::to_string(report.dropped) + " texel(s) landed off the edge of the workspace and were lost");
    if (report.overlap > 0)
      log.push(LogLevel::Warning,
               std::to_string(report.overlap) + " texel(s) were written over another island's pixels");
    return;
  }

  if (const auto* mirror = std::get_if<MirrorAction>(&action)) {
    if (!mesh || selection.empty()) return;
    // Texels along the longer side, used to convert between texels and UV units. Without a
    // texture, 256 stands in so that the tolerance still has a scale.
    const double texel = texture ? double(std::max(description.texture_width, description.texture_height)) : 256.0;
    core::MirrorOptions options;
    // A tolerance of 2 on a 512 by 256 texture becomes 2 / 512 = 0.00390625 in UV units; with no
    // texture it is 2 / 256 = 0.0078125.
    options.tolerance = view.mirror_tolerance / texel;
    options.axis = mirror->axis == 0 ? core::MirrorAxis::U : core::MirrorAxis::V;
    options.from_high = mirror->from_high;
    const auto outcome = store.mirror(*mesh, selection, options);
    if (!outcome) return;
    if (!outcome->ok()) {
      log.push(LogLevel::Error, "Mirror refused: " + outcome->error());
      return;
    }
    const core::MirrorReport& r = outcome->value();
    // Optional parts are left out when their count is zero, giving for example "12 pair(s)
    // mirrored · 3 on the centre line · nothing needed moving". `max_shift` is in UV units and is
    // multiplied by `texel` again for display: 0.01 at 512 reads as 5.12 texels.
    std::vector<std::string> parts{std::to_string(r.pairs) + " pair(s) mirrored"};
    if (r.on_line > 0) parts.push_back(std::to_string(r.on_line) + " on the centre line");
    parts.push_back(r.moved > 0 ? std::to_string(r.moved) + " vertex(es) moved" : "nothing needed moving");
    if (r.max_shift > 0)
      parts.push_back("largest correction " + core::js_to_fixed(texel * r.max_shift, 2) + " texel(s)");
    log.push(LogLevel::Info, join(parts, " · "));
    if (r.unpaired > 0)
      log.push(LogLevel::Warning, std::to_string(r.unpaired) + " selected vertex(es) found no partner within " +
                                      core::js_number_to_string(view.mirror_tolerance) +
                                      " texel(s) and were left alone");
    if (r.out_of_range > 0)
      log.push(LogLevel::Warning, std::to_string(r.out_of_range) + " pair(s) would mirror outside the range " +
                                      store.holder_name() + " holds, and were left alone");
    return;
  }

  // Both remaining actions repaint pixels, so they share this guard; a slot message rules them out
  // even when there is a texture key.
  if (!texture || !mesh || description.slot_message) return;
  if (std::holds_alternative<FillUnusedAction>(action)) {
    const core::Result<std::uint64_t> n = store.fill_unused(*mesh, *texture, view.background_colour);
    // With a non-empty palette the background colour is an index and can be quoted as a number.
    // Otherwise the message describes it in words.
    if (!n.ok()) log.push(LogLevel::Error, "Edit refused: " + n.error());
    else if (*n == 0) log.push(LogLevel::Info, "Nothing outside an island needed repainting");
    else if (description.palette && !description.palette->empty())
      log.push(LogLevel::Info, "Repainted " + std::to_string(*n) + " unused texel(s) with palette index " +
                                   std::to_string(view.background_colour));
    else log.push(LogLevel::Info, "Repainted " + std::to_string(*n) + " unused texel(s) with the background colour");
    return;
  }
  if (std::holds_alternative<SolidifyUnusedAction>(action)) {
    const core::Result<std::uint64_t> n = store.solidify_unused(*mesh, *texture);
    if (!n.ok()) log.push(LogLevel::Error, "Edit refused: " + n.error());
    else if (*n == 0) log.push(LogLevel::Info, "Nothing outside an island to solidify");
    else
      log.push(LogLevel::Info,
               "Solidified " + std::to_string(*n) + " unused texel(s) — each now its nearest island’s colour");
  }
}

std::string selection_caption(const UvViewState& view, UvStore& store, const UvDescription& description) {
  const std::set<std::uint64_t> chosen = selection_set_within(view.selection, description.vertex_count);
  if (chosen.empty()) return "Nothing selected";
  std::uint64_t islands = 0;
  if (description.mesh_key) {
    // No texture key is passed because counting islands needs just the map. Without a session or a
    // map the count stays 0 while the number of selected vertices is still shown.
    if (const std::optional<UvSession> session = store.session(*description.mesh_key, std::nullopt);
        session && session->map != nullptr) {
      const core::UvMap& map = *session->map;
      // The ids are filtered a second time, against the live map's own size, because the first
      // filter used the description's count and the two need not agree.
      islands =
          core::islands_of_vertices(map.vertex_island, selection_set_within(chosen, map.vertex_island.size())).size();
    }
  }
  return std::to_string(chosen.size()) + " selected · " + count_of(islands, "island", "islands");
}

// The two tools that change pixels are disabled by a slot message, which then replaces their hover
// text as the reason. The active tool stays marked as selected even if it is disabled.
std::vector<UvButtonState> tool_buttons(const UvViewState& view, const UvDescription& description) {
  std::vector<UvButtonState> out;
  for (const ToolEntry& entry : kTools) {
    const bool paints = entry.tool == Tool::IslandTexture || entry.tool == Tool::Pencil;
    const bool refused = paints && description.slot_message.has_value();
    out.push_back({entry.label, !refused && description.has_map, view.tool == entry.tool,
                   refused ? *description.slot_message : entry.hover});
  }
  return out;
}

// The highlighted mode can differ from `view.snap`: with the island-and-texture tool, or without a
// texture, `Free` is shown as selected. The stored mode is not touched, so a chosen `Corner`
// lights up again when the condition ends.
std::vector<UvButtonState> snap_mode_buttons(const UvViewState& view, const UvDescription& description) {
  const bool textured = description.texture_key.has_value();
  std::vector<UvButtonState> out;
  for (const SnapEntry& entry : kSnaps) {
    const bool free = entry.mode == core::SnapMode::Free;
    if (view.tool == Tool::IslandTexture) {
      out.push_back(
          {entry.label, false, free, "Pixels move in whole texels, so the snap modes do not apply to this tool"});
      continue;
    }
    out.push_back({entry.label, description.has_map && (free || textured), textured ? view.snap == entry.mode : free,
                   !free && !textured ? kNoTexture : entry.hover});
  }
  return out;
}

// `enabled` starts out false and is set only in the last branch, so the first two merely explain
// what is lacking. The label follows `has_selection`, which ignores ids past the map just as the
// action does.
UvButtonState snap_button(const UvViewState& view, const UvDescription& description) {
  const bool any = has_selection(view, description);
  UvButtonState state{any ? "Snap Selected" : "Snap All"};
  if (!description.texture_key) {
    state.hover = kNoTexture;
  } else if (view.snap == core::SnapMode::Free) {
    state.hover = "Pick Corner or Centre first — that is what it snaps to";
  } else {
    state.enabled = description.has_map;
    state.hover = any ? "Snap the selected vertices onto the texel grid" : "Snap every vertex onto the texel grid";
  }
  return state;
}

// These states supply the enabled flag and hover text; the row takes the picture from `kTurns` at
// the same index.
std::vector<UvButtonState> turn_buttons(const UvViewState& view, const UvDescription& description) {
  const bool any = has_selection(view, description);
  std::vector<UvButtonState> out;
  for (const TurnButton& turn : kTurns) {
    std::string hover = turn.hover;
    if (!any) hover = "Select something to turn first";
    else if (view.tool == Tool::IslandTexture) hover += ", and the texture under it";
    out.push_back({turn.log_label, description.has_map && any, false, hover});
  }
  return out;
}

// The hover text doubles as the label, which tells the four buttons apart even when all of them
// show the same hint for an empty selection.
std::vector<UvButtonState> mirror_buttons(const UvViewState& view, const UvDescription& description) {
  const bool any = has_selection(view, description);
  std::vector<UvButtonState> out;
  for (const MirrorButton& mirror : kMirrors)
    out.push_back({mirror.hover, description.has_map && any, false,
                   any ? mirror.hover : "Select the vertices on both halves first"});
  return out;
}

// Each group follows one pattern: measure all its items, announce the total to `flow`, then place
// the items in the order they were measured. Adding a widget means adding its width at the same
// position, or later items use the wrong one.
void uv_tools_row(UvViewState& view, UvStore& store, const UvDescription& description, core::MessageLog& log,
                  std::string_view mesh_key) {
  const bool editable = description.has_map;
  // Each group of the row wraps as a whole: a lone mirror arrow on the next line reads as a nudge.
  RowFlow flow(ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x);
  // Scopes the ids of the row's widgets, such as "##tolerance", and must be matched by the `PopID`
  // at the end on every path.
  ImGui::PushID("uv-tools");

  // Every state is read just before its widget: a click earlier in the row shows at once.
  std::vector<float> widths;
  for (const ToolEntry& entry : kTools) widths.push_back(RowFlow::button_width(entry.label));
  flow.group(RowFlow::run_width(widths));
  for (std::size_t i = 0; i < kTools.size(); ++i) {
    // The element is copied because the vector is a temporary that is gone after this statement; a
    // reference into it would dangle.
    const UvButtonState state = tool_buttons(view, description)[i];
    flow.place(widths[i]);
    if (uv_toggle_button(state.enabled, state.selected, state.label, state.hover)) {
      // The session is fetched on the click, without a texture key, since `set_tool` takes just
      // the map; it gets null when there is no session.
      const std::optional<UvSession> session = store.session(mesh_key, std::nullopt);
      view.set_tool(kTools[i].tool, session ? session->map : nullptr);
    }
  }

  widths.clear();
  for (const SnapEntry& entry : kSnaps) widths.push_back(RowFlow::button_width(entry.label));
  // The label is either "Snap All" or "Snap Selected", so its width has to come from the current
  // state. It is measured last and read back as `widths.back()`.
  widths.push_back(RowFlow::button_width(snap_button(view, description).label.c_str()));
  flow.group(RowFlow::run_width(widths), true);
  for (std::size_t i = 0; i < kSnaps.size(); ++i) {
    const UvButtonState state = snap_mode_buttons(view, description)[i];
    flow.place(widths[i]);
    // The new mode is in place before the snap button's state is built below, so picking `Corner`
    // can enable that button in the same frame.
    if (uv_toggle_button(state.enabled, state.selected, state.label, state.hover)) view.snap = kSnaps[i].mode;
  }
  {
    const UvButtonState state = snap_button(view, description);
    flow.place(widths.back());
    if (uv_toggle_button(state.enabled, false, state.label, state.hover))
      run_uv_action(view, store, description, SnapAction{}, log);
  }

  // The caption takes position 0, which is why button i uses `widths[i + 1]` here and in the
  // mirror group.
  widths = {uv_caption_width("Turn")};
  for (const TurnButton& turn : kTurns) widths.push_back(uv_icon_button_width(turn.face));
  flow.group(RowFlow::run_width(widths), true);
  flow.place(widths[0]);
  uv_caption("Turn");
  for (std::size_t i = 0; i < kTurns.size(); ++i) {
    const UvButtonState state = turn_buttons(view, description)[i];
    flow.place(widths[i + 1]);
    if (uv_icon_button(state.enabled, kTurns[i].face, state.hover, kTurns[i].log_label))
      run_uv_action(view, store, description, TurnAction{kTurns[i].kind}, log);
  }

  // The tolerance belongs to the mirror buttons, so it goes with them.
  constexpr float kToleranceWidth = 44, kCaptionGap = 2;
  // The field, the gap and the unit count as one item, so wrapping cannot part "px" from its
  // number. With a caption 14 wide this is 44 + 2 + 14 = 60.
  const float tolerance_width = kToleranceWidth + kCaptionGap + uv_caption_width("px");
  widths = {uv_caption_width("Mirror")};
  for (const MirrorButton& mirror : kMirrors) widths.push_back(uv_icon_button_width(mirror.face));
  widths.push_back(tolerance_width);
  flow.group(RowFlow::run_width(widths));
  flow.place(widths[0]);
  uv_caption("Mirror");
  for (std::size_t i = 0; i < kMirrors.size(); ++i) {
    const UvButtonState state = mirror_buttons(view, description)[i];
    flow.place(widths[i + 1]);
    if (uv_icon_button(state.enabled, kMirrors[i].face, state.hover, kMirrors[i].hover))
      run_uv_action(view, store, description, MirrorAction{kMirrors[i].axis, kMirrors[i].from_high}, log);
  }

  flow.place(tolerance_width);
  ImGui::SetNextItemWidth(kToleranceWidth);
  ImGui::BeginDisabled(!editable);
  // The widget edits a copy, and the view receives the rounded result. Its limits apply to
  // dragging, but a number typed in after Ctrl+click can exceed them by default, so
  // `whole_mirror_tolerance` does the final clamping.
  double tolerance = view.mirror_tolerance;
  const double lo = 0, hi = 128;
  if (ImGui::DragScalar("##tolerance", ImGuiDataType_Double, &tolerance, 0.25f, &lo, &hi, "%.0f"))
    view.mirror_tolerance = whole_mirror_tolerance(tolerance);
  uv_hover_text(
      "How far a vertex may sit from where its partner mirrors to and still be recognised as its partner, in "
      "texels. Raise it when vertices come back unpaired.");
  ImGui::EndDisabled();
  // Uses the same gap that went into `tolerance_width`; changing one without the other would make
  // the reserved width wrong.
  ImGui::SameLine(0, kCaptionGap);
  uv_caption("px");

  // Built after the tools and edit buttons have run, so it reflects any change they made to the
  // view's selection.
  const std::string caption = selection_caption(view, store, description);
  widths = {uv_caption_width(caption), RowFlow::button_width("Undo"), RowFlow::button_width("Redo")};
  flow.group(RowFlow::run_width(widths), true);
  flow.place(widths[0]);
  uv_caption(caption);
  flow.place(widths[1]);
  // The button's state comes from the store alone. A click during a stroke, drag or pan still
  // reaches `run_uv_action`, which ignores it.
  if (uv_toggle_button(store.can_undo(), false, "Undo", "Undo (Ctrl+Z)"))
    run_uv_action(view, store, description, UndoAction{}, log);
  flow.place(widths[2]);
  if (uv_toggle_button(store.can_redo(), false, "Redo", "Redo (Ctrl+Shift+Z)"))
    run_uv_action(view, store, description, RedoAction{}, log);
  ImGui::PopID();
}

}  // namespace vantolin::ui
