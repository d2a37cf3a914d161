// A selection holding ids of another map, run through every one-click edit over the Models store:
// nothing crashes and nothing changes.
#include <gtest/gtest.h>

#include "vantolin-ui/tests/uv_store_rig.h"
#include "vantolin-ui/uv/header.h"
#include "vantolin-ui/uv/tools.h"

namespace vantolin::ui {
namespace {

TEST(UvForeignSelection, EditsOverTheModelsStoreChangeNothing) {
  testing::UvRig rig;
  rig.open("islands.glb", testing::islands_glb());
  const UvDescription description = rig.store.describe(0);
  ASSERT_TRUE(description.has_map && description.texture_key);
  // Ids run from 0 to n − 1, so n itself is the first that belongs to no vertex here.
  const std::uint64_t n = description.vertex_count;
  const std::vector<float> uvs = rig.map().vertex_uvs;
  const std::vector<std::uint32_t> pixels = rig.grid().rgba;

  UvViewState view;
  // From just past the end to the largest 64-bit value. Doubled to index vertex_uvs, that last one
  // wraps round, so the id has to be checked before the index is worked out.
  view.selection = {n, n + 7, 1u << 20, ~0ull};
  view.tool = Tool::IslandTexture;
  // A log of its own, so messages from opening the model do not count in the checks below.
  core::MessageLog log;
  const UvAction actions[] = {
      SnapAction{},
      TurnAction{core::TurnKind::Clockwise},
      TurnAction{core::TurnKind::Anticlockwise},
      TurnAction{core::TurnKind::HalfTurn},
      TurnAction{core::TurnKind::FlipLeftRight},
      TurnAction{core::TurnKind::FlipTopBottom},
      MirrorAction{0, false},
      MirrorAction{0, true},
      MirrorAction{1, false},
      MirrorAction{1, true},
  };
  for (const UvAction& action : actions) run_uv_action(view, rig.store, description, action, log);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(selection_caption(view, rig.store, description), "Nothing selected");
  // Assigned directly, which leaves the selection alone. The set_tool call after it is then a real
  // change to Island, where the selection grows to whole islands and ids that lie on none fall
  // away.
  view.tool = Tool::Vertex;
  view.set_tool(Tool::Island, &rig.map());
  EXPECT_TRUE(view.selection.empty());
  EXPECT_EQ(rig.map().vertex_uvs, uvs);
  EXPECT_EQ(rig.grid().rgba, pixels);
  EXPECT_FALSE(rig.store.can_undo());

  // Mixed with real ids, only those are edited.
  view.selection = {0, 1, 2, 3, n, ~0ull};
  view.tool = Tool::Vertex;
  run_uv_action(view, rig.store, description, TurnAction{core::TurnKind::HalfTurn}, log);
  ASSERT_EQ(log.size(), 1u);
  // Six ids were selected but four are reported: the message counts the vertices edited, not the
  // size of the selection.
  EXPECT_EQ(log.entries()[0].text, "Rotated 180°: 4 UV vertex(es)");
}

}  // namespace
}  // namespace vantolin::ui
