// Tests of texture bakes: the delay before a key bakes, one budgeted bake at a time, its maps
// handed to the worker, and keys that are not baked again.
#include "vantolin-ui/images/bakes.h"

#include <memory>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "vantolin-ui/images/close_image.h"
#include "vantolin-ui/images/open_image.h"
#include "vantolin-ui/images/replace_content.h"
#include "vantolin-ui/tests/image_fixtures.h"
#include "vantolin-ui/tests/images_rig.h"

namespace vantolin::ui {
namespace {

using testing::HandWorker;

// A unit floor unwrapped over the whole texture (flagged) under a lid that only occludes.
std::shared_ptr<const BakeGeometry> floor_under_lid(bool flag_floor = true) {
  // The floor is two triangles at y = 0 whose UVs equal (x, z), so it fills the texture. The lid
  // lies at y = 0.3 with its winding reversed, so the two surfaces face each other across the gap.
  // Passing false leaves nothing flagged to bake onto.
  auto g = std::make_shared<BakeGeometry>();
  // One call appends nine position floats, six UV floats and one flag, which keeps the three
  // arrays in step by triangle index. Adding to one array alone would shift the flags onto other
  // triangles.
  auto add = [&](std::array<float, 9> p, std::array<float, 6> uv, bool flag) {
    g->positions.insert(g->positions.end(), p.begin(), p.end());
    g->uvs.insert(g->uvs.end(), uv.begin(), uv.end());
    g->bake_flags.push_back(flag ? 1 : 0);
  };
  add({0, 0, 0, 0, 0, 1, 1, 0, 0}, {0, 0, 0, 1, 1, 0}, flag_floor);
  add({1, 0, 0, 0, 0, 1, 1, 0, 1}, {1, 0, 0, 1, 1, 1}, flag_floor);
  // The lid's height of 0.3 is inside the occlusion distance of 1 that texture() sets, so rays
  // from the floor can hit it. Its UVs are all zero and cover no texels.
  add({0, 0.3f, 0, 1, 0.3f, 0, 0, 0.3f, 1}, {0, 0, 0, 0, 0, 0}, false);
  add({1, 0.3f, 0, 1, 0.3f, 1, 0, 0.3f, 1}, {0, 0, 0, 0, 0, 0}, false);
  return g;
}

// Time and worker are both driven by hand here: frame() sets the clock and steps the bakes once,
// and sent() shows what reached the worker. Several tests keep the clock in a local variable, and
// it must not run backwards between frames.
class BakesTest : public ::testing::Test {
 protected:
  // Opens a square PNG ready to bake. The 64 samples and the distance of 1 become the tail of the
  // bake key, so the source key "model:1" bakes as "model:1|64|1".
  std::uint64_t texture(std::uint32_t side, std::shared_ptr<const BakeGeometry> geometry, std::string key) {
    const auto id = open_image_bytes(images, "t.png", std::nullopt, testing::png_file(side, side), codecs, log);
    ImageEntry& e = *find_image(images, *id);
    e.job.busy = false;
    e.settings.adjust.enabled = true;
    e.settings.adjust.ao = true;
    e.settings.adjust.aoSamples = 64;
    e.settings.adjust.aoDistance = 1;
    set_image_bake_source(images, *id, BakeSource{std::move(key), std::move(geometry)});
    // Jobs queued by the setup are thrown away, so the first sent() in a test reports only what
    // came after it.
    worker.take_jobs();
    return *id;
  }
  void frame(double at) {
    images.now = at;
    step_image_bakes(images);
  }
  ImageEntry& entry(std::uint64_t id) { return *find_image(images, id); }
  // The kinds of the jobs sent since the last call: 1 Run, 3 SetBakedMaps.
  std::vector<std::size_t> sent() {
    // The numbers are variant indices, so they depend on the order of the alternatives in
    // ImageJob. Taking the jobs also empties the list, which is why a bare sent() serves as a
    // reset.
    std::vector<std::size_t> out;
    for (const ImageJob& job : worker.take_jobs()) out.push_back(job.index());
    return out;
  }

  // The worker is declared before the workspace because the workspace is built from it.
  HandWorker worker;
  ImagesWorkspace images = testing::workspace_with(worker);
  testing::LossyFakeCodecs codecs;
  core::MessageLog log;
};

TEST_F(BakesTest, AKeyWaitsThenBakesInBudgetedStepsAndIsNotBakedAgain) {
  const std::uint64_t id = texture(128, floor_under_lid(), "model:1");
  frame(0);
  EXPECT_TRUE(std::holds_alternative<BakeWaiting>(entry(id).bake_status));
  frame(0.29);
  EXPECT_FALSE(images.running_bake);
  // Starting below zero lets a first progress of 0 pass the strict comparison. After that, a
  // running frame that made no headway would fail the test.
  double last = -1;
  int running_frames = 0;
  double now = 0.3;
  for (; !std::holds_alternative<BakeDone>(entry(id).bake_status) && now < 100; now += 0.02) {
    frame(now);
    if (const auto* running = std::get_if<BakeRunning>(&entry(id).bake_status)) {
      EXPECT_GT(running->progress, last);
      last = running->progress;
      ++running_frames;
    }
  }
  EXPECT_GE(running_frames, 2);  // 128² texels × 64 rays is more than one frame's budget
  EXPECT_GT(std::get<BakeDone>(entry(id).bake_status).rays, 0u);
  ASSERT_TRUE(entry(id).baked_maps);
  EXPECT_EQ(entry(id).baked_maps->key, "model:1|64|1");
  EXPECT_EQ(entry(id).baked_maps->ao.size(), 128u * 128);
  // Index 64 * 128 + 64 is row 64, column 64, a texel near the middle of the floor with the lid
  // spread above it.
  EXPECT_LT(entry(id).baked_maps->ao[64 * 128 + 64], 255);  // the lid darkens the floor
  EXPECT_EQ(sent(), (std::vector<std::size_t>{3, 1}));      // the maps, then one rerun
  EXPECT_FALSE(images.running_bake);

  // Strengths are no part of the key; the next frames start nothing.
  entry(id).settings.adjust.aoStrength = 0.9;
  // Thirty frames of 0.02 cover 0.6, twice the 0.3 wait, so a bake wrongly queued by the strength
  // change would have shown itself by then.
  for (int i = 0; i < 30; ++i) frame(now += 0.02);
  EXPECT_FALSE(entry(id).pending_bake_key);
  EXPECT_TRUE(sent().empty());
}

TEST_F(BakesTest, NothingFlaggedFailsOnceAndIsNeverRetried) {
  const std::uint64_t id = texture(8, floor_under_lid(false), "model:2");
  frame(0);
  frame(0.3);
  EXPECT_EQ(std::get<BakeFailed>(entry(id).bake_status).message,
            "no triangle with UVs samples this texture, so there is nothing to bake onto");
  EXPECT_EQ(entry(id).failed_bake_key, "model:2|64|1");
  // The frames run on well past another 0.3 wait with the failed key unchanged. The remembered
  // failed_bake_key is what keeps the same failure from being queued again.
  for (double t = 0.4; t < 2; t += 0.1) frame(t);
  EXPECT_TRUE(std::holds_alternative<BakeFailed>(entry(id).bake_status));
  EXPECT_FALSE(entry(id).pending_bake_key);
  EXPECT_FALSE(images.running_bake);
  EXPECT_TRUE(sent().empty());
}

// A key changed and changed back within the delay starts nothing and shows what that key got.
TEST_F(BakesTest, AKeyThatComesBackBeforeItsBakeShowsWhatItGot) {
  const std::uint64_t done = texture(8, floor_under_lid(), "model:1");
  const std::uint64_t failed = texture(8, floor_under_lid(false), "model:2");
  double t = 0;
  // Both outcomes are needed before the key is changed: stored maps for one image and a remembered
  // failure for the other. The limit of 20 ends the loop if a bake hangs, and the assertion after
  // it reports that.
  for (; !(entry(done).baked_maps && entry(failed).failed_bake_key) && t < 20; t += 0.1) frame(t);
  ASSERT_TRUE(entry(done).baked_maps && entry(failed).failed_bake_key);
  const std::uint64_t rays = std::get<BakeDone>(entry(done).bake_status).rays;
  ASSERT_GT(rays, 0u);
  sent();
  // The distance is part of the key, so changing it sends both images back to waiting. It is put
  // back one frame later, after 0.1 of the 0.3 wait, before a bake for the new distance can start.
  for (const std::uint64_t id : {done, failed}) entry(id).settings.adjust.aoDistance = 2;
  frame(t += 0.1);
  for (const std::uint64_t id : {done, failed}) {
    EXPECT_TRUE(std::holds_alternative<BakeWaiting>(entry(id).bake_status)) << id;
    entry(id).settings.adjust.aoDistance = 1;
  }
  frame(t += 0.1);
  EXPECT_EQ(std::get<BakeDone>(entry(done).bake_status).rays, rays);
  EXPECT_EQ(std::get<BakeFailed>(entry(failed).bake_status).message, core::AoBakeJob::kNothingToBake);
  for (int i = 0; i < 10; ++i) frame(t += 0.1);
  EXPECT_FALSE(entry(done).pending_bake_key || entry(failed).pending_bake_key);
  EXPECT_FALSE(images.running_bake);
  EXPECT_TRUE(sent().empty());
}

TEST_F(BakesTest, TwoTexturesBakeInListOrder) {
  const std::uint64_t first = texture(32, floor_under_lid(), "model:1");
  const std::uint64_t second = texture(32, floor_under_lid(), "model:1b");
  frame(0);
  frame(0.3);
  // Either outcome is right at this point: 32² texels × 64 samples is 65,536 rays, which may or
  // may not fit into one frame's budget.
  ASSERT_TRUE(images.running_bake || entry(first).baked_maps);
  EXPECT_FALSE(entry(second).baked_maps);
  EXPECT_FALSE(std::holds_alternative<BakeRunning>(entry(second).bake_status));
  double t = 0.3;
  while (!entry(first).baked_maps && t < 50) frame(t += 0.02);
  EXPECT_FALSE(entry(second).baked_maps);  // it starts on a later frame
  while (!entry(second).baked_maps && t < 50) frame(t += 0.02);
  EXPECT_TRUE(entry(second).baked_maps);
}

TEST_F(BakesTest, WithoutASourceOrAfterCloseNothingIsKept) {
  const std::uint64_t id = texture(128, floor_under_lid(), "model:1");
  set_image_bake_source(images, id, std::nullopt);
  frame(0);
  frame(1);
  EXPECT_TRUE(std::holds_alternative<BakeNone>(entry(id).bake_status));

  set_image_bake_source(images, id, BakeSource{"model:1", floor_under_lid()});
  // The source was absent until now, so the wait starts at this frame and not at the earlier ones.
  // The 128 texel side keeps the bake going long enough to be closed in the middle.
  frame(2);
  frame(2.3);
  ASSERT_TRUE(images.running_bake);
  close_image(images, id);
  // Jobs sent by closing are discarded, so the last check sees only what the orphaned bake sends
  // when it ends.
  worker.take_jobs();
  for (double t = 2.4; images.running_bake && t < 100; t += 0.02) frame(t);
  EXPECT_TRUE(sent().empty());  // the closed image's maps are dropped
}

// Geometry is compared by pointer. A second source with the same key is ignored even though its
// geometry is a new object, so a caller that changes the geometry must change the key too.
TEST_F(BakesTest, TheSameSourceKeyKeepsTheSharedGeometry) {
  const auto first = floor_under_lid();
  const std::uint64_t id = texture(8, first, "model:1");
  set_image_bake_source(images, id, BakeSource{"model:1", floor_under_lid()});
  EXPECT_EQ(entry(id).bake_source->geometry, first);
  const auto other = floor_under_lid();
  set_image_bake_source(images, id, BakeSource{"model:9", other});
  EXPECT_EQ(entry(id).bake_source->geometry, other);
  set_image_bake_source(images, id, std::nullopt);
  EXPECT_FALSE(entry(id).bake_source);
  set_image_bake_source(images, 999, BakeSource{"model:1", first});  // not open: dropped
}

TEST_F(BakesTest, NewFileBytesBakeAgain) {
  const std::uint64_t id = texture(8, floor_under_lid(), "model:1");
  for (double t = 0; !entry(id).baked_maps && t < 10; t += 0.1) frame(t);
  ASSERT_TRUE(entry(id).baked_maps);
  ASSERT_TRUE(replace_image_bytes(images, id, testing::png_file(8, 8), codecs));
  EXPECT_FALSE(entry(id).baked_maps);
  // Occlusion is switched on again after the replacement, so the second bake does not depend on
  // what became of the old settings.
  entry(id).settings.adjust.enabled = entry(id).settings.adjust.ao = true;
  entry(id).settings.adjust.aoSamples = 64;
  // The clock resumes at 20, beyond the first loop's limit of 10, so time cannot step back.
  for (double t = 20; !entry(id).baked_maps && t < 30; t += 0.1) frame(t);
  EXPECT_TRUE(entry(id).baked_maps);
}

}  // namespace
}  // namespace vantolin::ui
