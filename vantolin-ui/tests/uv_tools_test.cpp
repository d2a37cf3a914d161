// The UV editor's one-click edits: what reaches the store, the log lines, and the tools row's
// enable rules and hover texts.
#include "vantolin-ui/uv/tools.h"

#include <gtest/gtest.h>

#include "vantolin-ui/tests/fake_uv_store.h"

namespace vantolin::ui {
namespace {

using core::LogLevel;
using testing::described;
using testing::FakeUvStore;
using testing::quads_map;

// One log entry reduced to what the tests compare. The defaulted equality lets a whole vector of
// them be checked at once, order included.
struct Line {
  LogLevel level;
  std::string text;
  bool operator==(const Line&) const = default;
};

std::vector<Line> lines(const core::MessageLog& log) {
  std::vector<Line> out;
  for (const core::LogEntry& e : log) out.push_back({e.level, e.text});
  return out;
}

// Lets GoogleTest print a mismatched line as level and text. It has to sit in the namespace of
// Line for argument-dependent lookup to find it.
std::ostream& operator<<(std::ostream& os, const Line& l) { return os << int(l.level) << ": " << l.text; }

// The map holds two separate quads of four vertices, so the valid ids are 0 to 7: the first island
// is 0 to 3, the second 4 to 7.
struct Rig {
  FakeUvStore store;
  UvViewState view;
  UvDescription description;
  core::MessageLog log;

  explicit Rig(bool textured = true) {
    store.map = quads_map({{0.1f, 0.1f, 0.3f, 0.3f}, {0.5f, 0.5f, 0.7f, 0.7f}});
    description = described(store.map, textured);
  }
  // Clears the log first, so the result holds only this action's lines. The store's calls are not
  // cleared and pile up across runs, which is why later checks read calls.back().
  std::vector<Line> run(const UvAction& action) {
    log.clear();
    run_uv_action(view, store, description, action, log);
    return lines(log);
  }
};

// Each row sets the selection, the snap mode and the store's canned answer, then expects exactly
// one line. The wording depends on whether there is a selection and whether the count is zero.
TEST(UvActions, SnapLogsEveryOutcome) {
  struct Case {
    std::set<std::uint64_t> selection;
    core::SnapMode mode;
    core::Result<std::uint64_t> result;
    Line line;
  };
  const Case cases[] = {
      {{}, core::SnapMode::Corner, std::uint64_t{3}, {LogLevel::Info, "Snapped 3 UV vertex(es) to texel corners"}},
      {{1, 2},
       core::SnapMode::Centre,
       std::uint64_t{2},
       {LogLevel::Info, "Snapped 2 selected UV vertex(es) to texel centres"}},
      {{}, core::SnapMode::Corner, std::uint64_t{0}, {LogLevel::Info, "Every UV vertex was already on the grid"}},
      {{1},
       core::SnapMode::Centre,
       std::uint64_t{0},
       {LogLevel::Info, "Every selected vertex was already on the grid"}},
      {{1}, core::SnapMode::Corner, core::fail("no grid"), {LogLevel::Error, "Edit refused: no grid"}},
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.view.selection = c.selection;
    rig.view.snap = c.mode;
    rig.store.count_result = c.result;
    EXPECT_EQ(rig.run(SnapAction{}), std::vector<Line>{c.line});
    ASSERT_EQ(rig.store.calls.size(), 1u);
    const testing::StoreCall& call = rig.store.calls[0];
    EXPECT_EQ(call.mesh, "7");
    // An empty selection reaches the store as no selection at all, meaning every vertex, rather
    // than as an empty list that would match none.
    EXPECT_EQ(call.selection.has_value(), !c.selection.empty());
    EXPECT_EQ(call.kind, std::uint8_t(c.mode));
    // The steps are one texel in UV units on each axis, here for a texture 512 texels wide and 256
    // high.
    EXPECT_DOUBLE_EQ(call.a, 1.0 / 512);
    EXPECT_DOUBLE_EQ(call.b, 1.0 / 256);
  }
  // Free, or no texture: nothing reaches the store.
  Rig free;
  free.view.snap = core::SnapMode::Free;
  EXPECT_TRUE(free.run(SnapAction{}).empty());
  Rig bare(false);
  EXPECT_TRUE(bare.run(SnapAction{}).empty());
  EXPECT_TRUE(free.store.calls.empty() && bare.store.calls.empty());
}

// Checks both directions: what the turn hands to the store, and how the report it gets back
// becomes log lines.
TEST(UvActions, TurnLogsTheVerticesThePixelsAndTheLosses) {
  Rig rig;
  rig.view.selection = {0, 1, 2, 3};
  rig.view.tool = Tool::IslandTexture;
  rig.view.background_colour = 0xFF00FF00;
  // The report reads as 4 vertices turned, pixels moved, 2 texels lost and 3 overwritten. Each
  // non-zero loss adds its own warning after the info line; the zero losses further down add none.
  rig.store.transform_result = TransformReport{4, true, 2, 3};
  EXPECT_EQ(
      rig.run(TurnAction{core::TurnKind::Anticlockwise}),
      (std::vector<Line>{{LogLevel::Info, "Rotated 90° anticlockwise: 4 UV vertex(es) and the texture under them"},
                         {LogLevel::Warning, "2 texel(s) landed off the edge of the workspace and were lost"},
                         {LogLevel::Warning, "3 texel(s) were written over another island's pixels"}}));
  const testing::StoreCall& call = rig.store.calls.back();
  // Pixels are asked for because the tool is IslandTexture and the slot has no message. The
  // background colour travels along as the call's value.
  EXPECT_TRUE(call.move_pixels);
  EXPECT_EQ(call.texture, "tex");
  EXPECT_EQ(call.value, 0xFF00FF00u);
  EXPECT_EQ(call.kind, std::uint8_t(core::TurnKind::Anticlockwise));

  // A slot whose pixels cannot be edited moves the UVs only.
  rig.description.slot_message = "locked";
  rig.store.transform_result = TransformReport{4, false, 0, 0};
  EXPECT_EQ(rig.run(TurnAction{core::TurnKind::FlipTopBottom}),
            (std::vector<Line>{{LogLevel::Info, "Flipped top to bottom: 4 UV vertex(es)"}}));
  EXPECT_FALSE(rig.store.calls.back().move_pixels);

  const std::pair<core::TurnKind, const char*> labels[] = {
      {core::TurnKind::Clockwise, "Rotated 90° clockwise: 1 UV vertex(es)"},
      {core::TurnKind::HalfTurn, "Rotated 180°: 1 UV vertex(es)"},
      {core::TurnKind::FlipLeftRight, "Flipped left to right: 1 UV vertex(es)"},
  };
  // The Island tool never asks for pixels, so these turns expect the plain wording without the
  // texture, even where the slot is editable.
  rig.view.tool = Tool::Island;
  for (const auto& [kind, text] : labels) {
    rig.store.transform_result = TransformReport{1, false, 0, 0};
    EXPECT_EQ(rig.run(TurnAction{kind}), (std::vector<Line>{{LogLevel::Info, text}}));
    EXPECT_FALSE(rig.store.calls.back().move_pixels);
  }
  rig.store.transform_result = core::fail("off the range");
  EXPECT_EQ(rig.run(TurnAction{}), (std::vector<Line>{{LogLevel::Error, "Transform refused: off the range"}}));
  // An empty result is not a failure: it logs nothing, whereas the failed one above logs an error
  // line.
  rig.store.transform_result = std::nullopt;
  EXPECT_TRUE(rig.run(TurnAction{}).empty());
}

// The tolerance is held in texels but handed over in UV units, and the correction comes back in UV
// units and is logged in texels.
TEST(UvActions, MirrorPassesTheToleranceInUvAndReportsInTexels) {
  Rig rig;
  rig.view.selection = {0, 1};
  // In order: pairs, vertices on the centre line, vertices without a partner, vertices moved,
  // largest correction, pairs out of range. The correction 0.00390625 times 512 texels gives the
  // 2.00 in the log.
  core::MirrorReport report{2, 1, 1, 3, 0.00390625, 1};
  rig.store.mirror_result = report;
  EXPECT_EQ(
      rig.run(MirrorAction{1, true}),
      (std::vector<Line>{
          {LogLevel::Info,
           "2 pair(s) mirrored · 1 on the centre line · 3 vertex(es) moved · largest correction 2.00 texel(s)"},
          {LogLevel::Warning, "1 selected vertex(es) found no partner within 4 texel(s) and were left alone"},
          {LogLevel::Warning, "1 pair(s) would mirror outside the range the format holds, and were left alone"}}));
  const testing::StoreCall& call = rig.store.calls.back();
  // The view's default tolerance of 4 texels is divided by 512, even though the axis here is V and
  // the texture is 256 high.
  EXPECT_DOUBLE_EQ(call.a, 4.0 / 512);
  EXPECT_EQ(call.kind, std::uint8_t(core::MirrorAxis::V));
  EXPECT_TRUE(call.from_high);
  EXPECT_EQ(call.b, -1);  // no line given: the centre

  // With nothing moved, the centre-line and correction parts are left out and the line ends in a
  // fixed phrase.
  rig.store.mirror_result = core::MirrorReport{0, 0, 0, 0, 0, 0};
  EXPECT_EQ(rig.run(MirrorAction{0, false}),
            (std::vector<Line>{{LogLevel::Info, "0 pair(s) mirrored · nothing needed moving"}}));
  rig.store.mirror_result = core::fail("a mirror tolerance must be a distance; got -1");
  EXPECT_EQ(rig.run(MirrorAction{}),
            (std::vector<Line>{{LogLevel::Error, "Mirror refused: a mirror tolerance must be a distance; got -1"}}));

  // Without a texture there is no size to convert by, so 256 takes its place: 2.5 texels become
  // 2.5 / 256. Mirroring therefore still works here, unlike snapping. The fraction is also kept in
  // the warning.
  Rig bare(false);
  bare.view.selection = {0};
  bare.view.mirror_tolerance = 2.5;
  bare.store.mirror_result = core::MirrorReport{0, 0, 3, 0, 0, 0};
  EXPECT_EQ(bare.run(MirrorAction{}),
            (std::vector<Line>{{LogLevel::Info, "0 pair(s) mirrored · nothing needed moving"},
                               {LogLevel::Warning,
                                "3 selected vertex(es) found no partner within 2.5 texel(s) and were left alone"}}));
  EXPECT_DOUBLE_EQ(bare.store.calls.back().a, 2.5 / 256);
}

// Both actions share the store's count result and the same refusal wording, but each has its own
// lines for a positive count and for zero.
TEST(UvActions, FillAndSolidifyLogTheirCounts) {
  struct Case {
    UvAction action;
    bool palette;
    core::Result<std::uint64_t> result;
    Line line;
  };
  const Case cases[] = {
      {FillUnusedAction{},
       true,
       std::uint64_t{5},
       {LogLevel::Info, "Repainted 5 unused texel(s) with palette index 3"}},
      {FillUnusedAction{},
       false,
       std::uint64_t{5},
       {LogLevel::Info, "Repainted 5 unused texel(s) with the background colour"}},
      {FillUnusedAction{}, false, std::uint64_t{0}, {LogLevel::Info, "Nothing outside an island needed repainting"}},
      {FillUnusedAction{}, false, core::fail("gone"), {LogLevel::Error, "Edit refused: gone"}},
      {SolidifyUnusedAction{},
       false,
       std::uint64_t{9},
       {LogLevel::Info, "Solidified 9 unused texel(s) — each now its nearest island’s colour"}},
      {SolidifyUnusedAction{}, true, std::uint64_t{0}, {LogLevel::Info, "Nothing outside an island to solidify"}},
      {SolidifyUnusedAction{}, true, core::fail("gone"), {LogLevel::Error, "Edit refused: gone"}},
  };
  for (const Case& c : cases) {
    Rig rig;
    // The same value 3 is read in two ways: with a palette the log names it as an index, without
    // one it is just the background colour.
    rig.view.background_colour = 3;
    if (c.palette) rig.description.palette = std::make_shared<const std::vector<std::uint8_t>>(16, 255);
    rig.store.count_result = c.result;
    EXPECT_EQ(rig.run(c.action), std::vector<Line>{c.line});
    EXPECT_EQ(rig.store.calls.back().texture, "tex");
  }
  // Both actions write pixels, so a slot message stops them before the store is called and leaves
  // the log empty.
  Rig locked;
  locked.description.slot_message = "locked";
  EXPECT_TRUE(locked.run(FillUnusedAction{}).empty());
  EXPECT_TRUE(locked.run(SolidifyUnusedAction{}).empty());
  EXPECT_TRUE(locked.store.calls.empty());
}

// An idle view passes both actions on and logs nothing itself, so only the recorded calls show
// that they ran.
TEST(UvActions, UndoAndRedoWaitForStrokeDragAndPan) {
  Rig rig;
  EXPECT_TRUE(rig.run(UndoAction{}).empty());
  EXPECT_TRUE(rig.run(RedoAction{}).empty());
  ASSERT_EQ(rig.store.calls.size(), 2u);
  EXPECT_EQ(rig.store.calls[0].name, "undo");
  EXPECT_EQ(rig.store.calls[1].name, "redo");

  // Sets one busy state per pass, so each is shown to block undo and redo on its own: an open
  // stroke, a drag, then a held pan button. The pass number is printed on failure.
  for (int busy = 0; busy < 3; ++busy) {
    Rig held;
    if (busy == 0) held.view.stroke_open = true;
    if (busy == 1) held.view.drag = BoxSelect{};
    if (busy == 2) held.view.pan_button = ImGuiMouseButton_Middle;
    held.run(UndoAction{});
    held.run(RedoAction{});
    EXPECT_TRUE(held.store.calls.empty()) << busy;
  }
}

// A selection can hold ids that the current map lacks. Of these four only 1 is below the map's 8
// vertices, so each of the three actions must hand over just {1}.
TEST(UvActions, IdsPastTheMapNeverReachTheStore) {
  Rig rig;
  rig.view.selection = {1, 99, 1000000, ~0ull};
  rig.store.transform_result = TransformReport{1, false, 0, 0};
  rig.run(TurnAction{});
  rig.run(MirrorAction{});
  rig.run(SnapAction{});
  ASSERT_EQ(rig.store.calls.size(), 3u);
  for (const testing::StoreCall& call : rig.store.calls) EXPECT_EQ(call.selection, std::vector<std::uint64_t>{1});

  // Only foreign ids: nothing is edited at all, not even "every vertex".
  Rig foreign;
  // 8 is the first id past the end, which pins the boundary: a check that let through an id equal
  // to the vertex count would fail here.
  foreign.view.selection = {8, 99};
  foreign.run(TurnAction{});
  foreign.run(MirrorAction{});
  foreign.run(SnapAction{});
  EXPECT_TRUE(foreign.store.calls.empty());
  // The caption and buttons also ignore foreign ids, so they look as they do with an empty
  // selection.
  EXPECT_EQ(selection_caption(foreign.view, foreign.store, foreign.description), "Nothing selected");
  EXPECT_EQ(snap_button(foreign.view, foreign.description).label, "Snap All");
  EXPECT_FALSE(turn_buttons(foreign.view, foreign.description)[0].enabled);
}

TEST(UvTools, ToleranceIsStoredWhole) {
  const std::pair<double, double> cases[] = {{3.5, 4}, {-2, 0}, {500, 128}, {2.49, 2}, {0, 0}, {128, 128}};
  for (const auto& [typed, stored] : cases) EXPECT_EQ(whole_mirror_tolerance(typed), stored) << typed;
}

TEST(UvTools, SelectionCaptionCountsIslands) {
  Rig rig;
  rig.store.map = quads_map({{0.1f, 0.1f, 0.3f, 0.3f}, {0.5f, 0.5f, 0.7f, 0.7f}});
  EXPECT_EQ(selection_caption(rig.view, rig.store, rig.description), "Nothing selected");
  // Four vertices of the first quad and one of the second: an island counts as soon as one of its
  // vertices is selected.
  rig.view.selection = {0, 1, 2, 3, 4};
  EXPECT_EQ(selection_caption(rig.view, rig.store, rig.description), "5 selected · 2 islands");
  rig.view.selection = {0, 1};
  EXPECT_EQ(selection_caption(rig.view, rig.store, rig.description), "2 selected · 1 island");
  // The island count needs the store's session and falls to zero without it, while the number of
  // selected vertices stays.
  rig.store.has_session = false;
  EXPECT_EQ(selection_caption(rig.view, rig.store, rig.description), "2 selected · 0 islands");
}

// What a button should look like. The label is not part of the comparison; it only names the
// button in a failure message.
struct Shown {
  bool enabled, selected;
  std::string hover;
};

void expect_buttons(const std::vector<UvButtonState>& got, const std::vector<Shown>& want, const char* what) {
  // A size mismatch returns from this helper at once, so the loop cannot index past the shorter
  // list. The calling test carries on.
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].enabled, want[i].enabled) << what << " " << got[i].label;
    EXPECT_EQ(got[i].selected, want[i].selected) << what << " " << got[i].label;
    EXPECT_EQ(got[i].hover, want[i].hover) << what << " " << got[i].label;
  }
}

// Covers what decides these buttons: a fresh view, a slot message, no texture, the IslandTexture
// tool and an empty description.
TEST(UvTools, ToolAndSnapButtonsFollowTheSlotAndTheTool) {
  Rig rig;
  expect_buttons(tool_buttons(rig.view, rig.description),
                 {{true, true, "Move UV vertices"},
                  {true, false, "Move whole UV islands"},
                  {true, false, "Move an island and the texture pixels under it, skirt and all"},
                  {true, false, "Set one texel at a time · alt-click picks the colour under the cursor"}},
                 "tools");
  expect_buttons(
      snap_mode_buttons(rig.view, rig.description),
      {{true, false, "No snapping"}, {true, true, "Snap to texel corners"}, {true, false, "Snap to texel centres"}},
      "snap modes");
  const UvButtonState all = snap_button(rig.view, rig.description);
  EXPECT_EQ(all.label, "Snap All");
  EXPECT_TRUE(all.enabled);
  EXPECT_EQ(all.hover, "Snap every vertex onto the texel grid");

  // Only the two tools that touch pixels, at positions 2 and 3, are disabled, and the slot's
  // message becomes their hover text. The two UV tools need no editable texture.
  rig.description.slot_message = "This texture is locked";
  const auto locked = tool_buttons(rig.view, rig.description);
  EXPECT_FALSE(locked[2].enabled || locked[3].enabled);
  EXPECT_EQ(locked[2].hover, "This texture is locked");
  EXPECT_EQ(locked[3].hover, "This texture is locked");
  EXPECT_TRUE(locked[0].enabled && locked[1].enabled);

  Rig bare(false);
  // The view asks for Centre, yet Free is shown as selected, because without a texture there is no
  // grid to snap to.
  bare.view.snap = core::SnapMode::Centre;
  const char* no_grid = "This slot has no texture, so there is no pixel grid";
  expect_buttons(snap_mode_buttons(bare.view, bare.description),
                 {{true, true, "No snapping"}, {false, false, no_grid}, {false, false, no_grid}}, "no texture");
  EXPECT_FALSE(snap_button(bare.view, bare.description).enabled);
  EXPECT_EQ(snap_button(bare.view, bare.description).hover, no_grid);

  Rig island;
  island.view.tool = Tool::IslandTexture;
  island.view.snap = core::SnapMode::Centre;
  const char* whole = "Pixels move in whole texels, so the snap modes do not apply to this tool";
  expect_buttons(snap_mode_buttons(island.view, island.description),
                 {{false, true, whole}, {false, false, whole}, {false, false, whole}}, "island + texture");
  // The mode buttons are greyed out under this tool, but the one-click snap still follows the
  // view's mode: enabled with Centre, disabled with Free because it would have no target.
  EXPECT_TRUE(snap_button(island.view, island.description).enabled);
  island.view.snap = core::SnapMode::Free;
  EXPECT_FALSE(snap_button(island.view, island.description).enabled);
  EXPECT_EQ(snap_button(island.view, island.description).hover,
            "Pick Corner or Centre first — that is what it snaps to");

  Rig none;
  // A default description has nothing to edit, so every tool and snap mode is disabled, Free
  // included.
  none.description = UvDescription{};
  for (const auto& b : tool_buttons(none.view, none.description)) EXPECT_FALSE(b.enabled) << b.label;
  for (const auto& b : snap_mode_buttons(none.view, none.description)) EXPECT_FALSE(b.enabled) << b.label;
}

TEST(UvTools, TurnAndMirrorButtonsWantASelection) {
  Rig rig;
  for (const auto& b : turn_buttons(rig.view, rig.description)) {
    EXPECT_FALSE(b.enabled);
    EXPECT_EQ(b.hover, "Select something to turn first");
  }
  for (const auto& b : mirror_buttons(rig.view, rig.description)) {
    EXPECT_FALSE(b.enabled);
    EXPECT_EQ(b.hover, "Select the vertices on both halves first");
  }
  // One selected vertex is enough to enable both groups, even though a mirror needs a partner to
  // do anything; a missing partner is reported only when the action runs.
  rig.view.selection = {0};
  const std::vector<std::string> turns{"Rotate the selection 90° anticlockwise", "Rotate the selection 90° clockwise",
                                       "Rotate the selection 180°", "Flip the selection left to right",
                                       "Flip the selection top to bottom"};
  const auto shown = turn_buttons(rig.view, rig.description);
  for (std::size_t i = 0; i < turns.size(); ++i) {
    EXPECT_TRUE(shown[i].enabled);
    EXPECT_EQ(shown[i].hover, turns[i]);
  }
  // The tool changes the hover to mention the texture, as the turn would then move pixels too.
  // Position 2 is the half turn.
  rig.view.tool = Tool::IslandTexture;
  EXPECT_EQ(turn_buttons(rig.view, rig.description)[2].hover, "Rotate the selection 180°, and the texture under it");
  EXPECT_EQ(snap_button(rig.view, rig.description).label, "Snap Selected");
  EXPECT_EQ(snap_button(rig.view, rig.description).hover, "Snap the selected vertices onto the texel grid");
  // The order matters, since the buttons are matched by position: the left and right pair first,
  // then bottom and top, each in both directions.
  const std::vector<std::string> mirrors{"Mirror the left half onto the right", "Mirror the right half onto the left",
                                         "Mirror the bottom half onto the top", "Mirror the top half onto the bottom"};
  const auto m = mirror_buttons(rig.view, rig.description);
  for (std::size_t i = 0; i < mirrors.size(); ++i) {
    EXPECT_TRUE(m[i].enabled);
    EXPECT_EQ(m[i].hover, mirrors[i]);
  }
}

}  // namespace
}  // namespace vantolin::ui
