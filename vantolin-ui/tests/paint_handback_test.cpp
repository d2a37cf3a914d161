// Tests of handing painted textures back to Images.
#include "vantolin-ui/images/paint_handback.h"

#include <gtest/gtest.h>

#include "vantolin-ui/images/close_image.h"
#include "vantolin-ui/images/open_image.h"
#include "vantolin-ui/tests/image_fixtures.h"
#include "vantolin-ui/tests/images_rig.h"

namespace vantolin::ui {
namespace {

// Follows one image through three syncs: paint that arrives, paint whose image has been closed,
// and a sync with nothing pending.
TEST(PaintHandback, PaintReachesItsImageOnceAndRefusalsAreLogged) {
  testing::HandWorker worker;
  ImagesWorkspace images = testing::workspace_with(worker);
  testing::LossyFakeCodecs codecs;
  core::MessageLog log;
  const auto id = *open_image_bytes(images, "t.png", std::nullopt, testing::png_file(2, 2), codecs, log);
  const SharedBytes unpainted = find_image(images, id)->source_pixels;
  log.clear();

  PaintHandback paint;
  // Four opaque red texels fill a 2×2 grid, the same size as the image opened above.
  core::PaintGrid grid{core::PaintKind::Rgba, {}, std::vector<std::uint32_t>(4, 0xFF0000FFu), core::texture_grid(2, 2)};
  paint.paint_grids[id] = grid;
  paint.pending_paint = {id, 77};  // 77 has no edit state (its model was closed): skipped quietly
  sync_painted_textures(paint, images, codecs, log);
  EXPECT_TRUE(paint.pending_paint.empty());
  EXPECT_TRUE(log.empty());
  // The sync gives the image new source pixels and leaves the grid at the same revision as the
  // image.
  EXPECT_EQ(paint.paint_grids[id].source_revision, find_image(images, id)->source_revision);
  EXPECT_EQ(paint.painted_images, std::set<std::uint64_t>{id});
  // The pixels from before the paint are kept as the image's before side.
  EXPECT_EQ(find_image(images, id)->before_pixels, unpainted);
  EXPECT_EQ((*find_image(images, id)->source_pixels)[0], 0xFF);  // R sits in the low byte

  close_image(images, id);
  // The grid for this id still exists, so it is not skipped as 77 was, and the closed image is
  // reported. The id leaves the pending set even on failure, which is why the third sync logs
  // nothing.
  paint.pending_paint = {id};
  sync_painted_textures(paint, images, codecs, log);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log.begin()->text, "The painted texture could not reach Images: that image is no longer open in Images");
  EXPECT_EQ(log.begin()->level, core::LogLevel::Error);
  sync_painted_textures(paint, images, codecs, log);  // not painted again: nothing
  EXPECT_EQ(log.size(), 1u);
}

}  // namespace
}  // namespace vantolin::ui
