/*
 * Checks that an App built from the start-up workspaces has both batch entries for optimising
 * animations filled and working. One turns clip bytes into a result or an error; the other also
 * takes a finished mesh result and hands it back with a warning when it cannot use it.
 */
#include <gtest/gtest.h>

#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/batch/animation_port.h"
#include "vantolin-ui/shell/workspaces.h"
#include "vantolin-ui/tests/clip_fixture.h"

namespace vantolin::ui {
namespace {

TEST(BatchAnimationPort, TheApplicationFillsBothEntriesWithTheOptimiser) {
  App app(start_with_workspaces(AppStart{.spawn_workers = false}));
  ASSERT_TRUE(app.batch_models.optimize_animation_glb);
  ASSERT_TRUE(app.batch_models.optimize_animation_over_mesh);

  const auto clip =
      testing::clip_glb({.nodes = testing::bones(3), .animated = {0, 1, 2}, .animations = 2, .mesh = true});
  core::AnimationOptimizeSettings settings;
  settings.strip_geometry = true;
  auto out = app.batch_models.optimize_animation_glb(clip, BatchByteView(clip), settings);
  ASSERT_TRUE(out.ok()) << out.error();
  EXPECT_EQ(out->animations, 2u);
  EXPECT_TRUE(out->geometry_stripped);
  // Three bytes are no GLB, and the failure comes back as a value.
  EXPECT_FALSE(
      app.batch_models.optimize_animation_glb(std::vector<std::uint8_t>{1, 2, 3}, std::nullopt, settings).ok());

  std::vector<std::string> lines;
  const std::vector<std::uint8_t> not_a_mesh{9, 9, 9};
  const BatchBytes kept = app.batch_models.optimize_animation_over_mesh(
      not_a_mesh, clip, settings, "walk.glb", [&](std::string line) { lines.push_back(line); });
  // Exactly one line is logged, and it names the clip.
  EXPECT_EQ(kept, not_a_mesh) << "a failure gives the mesh result back";
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("WARN  walk.glb: ", 0), 0u) << lines[0];
}

}  // namespace
}  // namespace vantolin::ui
