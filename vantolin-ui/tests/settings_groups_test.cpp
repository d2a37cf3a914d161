// Tests of settings groups: whole replacements, key-by-key edits, the JSON form they work on,
// texture groups, closing images and locking a picked colour.
#include "vantolin-ui/images/settings_groups.h"

#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "vantolin-ui/images/close_image.h"
#include "vantolin-ui/images/lock_colour.h"
#include "vantolin-ui/images/open_image.h"
#include "vantolin-ui/tests/fake_host.h"
#include "vantolin-ui/tests/fake_textures.h"
#include "vantolin-ui/tests/image_fixtures.h"
#include "vantolin-ui/tests/images_rig.h"

namespace vantolin::ui {
namespace {

using testing::HandWorker;

// Images open through fake codecs and a worker that the test drives by hand. An image stays busy
// until settle clears it, which decides whether an edit sends a Run at once or only marks a rerun.
class SettingsGroupsTest : public ::testing::Test {
 protected:
  std::uint64_t open(std::string_view name, SharedBytes bytes) {
    auto id = open_image_bytes(images, name, std::nullopt, std::move(bytes), codecs, log);
    EXPECT_TRUE(id);
    // A failed open is recorded but does not stop the test; the caller then gets 0 as the id.
    return id.value_or(0);
  }
  // Two images in "images", the worker idle, the opening jobs read off.
  void open_pair() {
    // The two sizes differ in both directions, so a size copied from one image to the other is
    // noticed.
    wide = open("wide.png", testing::png_file(300, 200));
    square = open("square.png", testing::png_file(64, 64));
    settle();
  }
  // Both steps are needed before counting Runs: a busy image would only be marked for a rerun, and
  // jobs left in the queue would be counted with the next edit. The rerun marks themselves are
  // left alone.
  void settle() {
    for (ImageEntry& e : images.entries) e.job.busy = false;
    worker.take_jobs();
  }
  // The ids of the Runs sent since the last call, in order.
  std::vector<std::uint64_t> runs() {
    std::vector<std::uint64_t> out;
    // Taking the jobs empties the queue, so other kinds of job are dropped here and a second call
    // in a row returns nothing.
    for (const ImageJob& job : worker.take_jobs())
      if (const auto* run = std::get_if<RunJob>(&job)) out.push_back(run->id);
    return out;
  }
  // The id must be open, since the result of the search is dereferenced unchecked.
  const ImageEntry& entry(std::uint64_t id) { return *find_image(images, id); }
  ImageEntry& entry_mut(std::uint64_t id) { return *find_image(images, id); }
  // at throws for a key that has no group, where the index operator would quietly create one and
  // spoil the checks on which groups exist.
  SettingsGroup& group(const std::string& key) { return images.groups.at(key); }

  // Declared before images because members are built in this order and the workspace is made from
  // the worker.
  HandWorker worker;
  ImagesWorkspace images = testing::workspace_with(worker);
  testing::LossyFakeCodecs codecs;
  core::MessageLog log;
  std::uint64_t wide = 0, square = 0;
};

TEST_F(SettingsGroupsTest, ReplacingAGroupSizesEachImageWhileResizeIsOff) {
  open_pair();
  core::Settings off = group_default_settings();
  off.resize.width = 999;
  // The count returned is the number of images in the group. Each keeps its own picture size, 300
  // by 200 and 64 by 64, and the 999 reaches neither.
  EXPECT_EQ(set_group_settings(images, "images", off), 2u);
  EXPECT_EQ(entry(wide).settings.resize.width, 300);
  EXPECT_EQ(entry(wide).settings.resize.height, 200);
  EXPECT_EQ(entry(square).settings.resize.width, 64);
  EXPECT_EQ(group("images").settings.resize.width, 999);  // the base keeps what was given
  EXPECT_TRUE(group("images").changed);
  EXPECT_EQ(runs(), (std::vector{wide, square}));

  core::Settings on = off;
  on.resize.enabled = true;
  // With resize on, the given size is meant for the whole group and replaces each image's own.
  on.resize.width = on.resize.height = 128;
  EXPECT_EQ(set_group_settings(images, "images", on), 2u);
  for (std::uint64_t id : {wide, square}) {
    EXPECT_EQ(entry(id).settings.resize.width, 128);
    EXPECT_EQ(entry(id).settings.resize.height, 128);
  }
  EXPECT_TRUE(runs().empty());  // both Runs are still out: each reruns once it answers
  EXPECT_TRUE(entry(wide).job.rerun && entry(square).job.rerun);

  // A group that does not exist takes nothing, and asking for it does not create it.
  EXPECT_EQ(set_group_settings(images, "model:3", on), 0u);
  EXPECT_FALSE(images.groups.contains("model:3"));
}

TEST_F(SettingsGroupsTest, TheSelectedGroupTakesAWholeReplacement) {
  open_pair();
  // The first member becomes the key of the group the texture joins.
  const TextureOrigin origin{"model:7", "albedo", "0", std::nullopt};
  const auto texture = open_image_in_group(images, "albedo.png", testing::png_file(16, 16), origin, codecs, log);
  ASSERT_TRUE(texture);
  settle();
  core::Settings s = group_default_settings();
  s.palette.size = 32;
  images.selection = *texture;
  // The group is found through the selected image, so only the one texture in model:7 is counted
  // and the pair in the default group stays as it was.
  EXPECT_EQ(apply_settings_to_selected_group(images, s), 1u);
  EXPECT_EQ(entry(*texture).settings.palette.size, 32);
  EXPECT_NE(entry(wide).settings.palette.size, 32);
  images.selection = 999;  // not open: the default group
  EXPECT_EQ(apply_settings_to_selected_group(images, s), 2u);
}

TEST_F(SettingsGroupsTest, SwitchingResizeOnGivesTheGroupTheSelectedImagesSize) {
  open_pair();
  images.selection = wide;
  // The item carries no size, so the selected image's 300 by 200 is added for the group and the
  // square image takes it too.
  apply_settings_json(images, {{"resize", "enabled", true}});
  for (std::uint64_t id : {wide, square}) {
    EXPECT_TRUE(entry(id).settings.resize.enabled);
    EXPECT_EQ(entry(id).settings.resize.width, 300);
    EXPECT_EQ(entry(id).settings.resize.height, 200);
  }
  EXPECT_TRUE(group("images").settings.resize.enabled);
  EXPECT_EQ(runs(), (std::vector{wide, square}));
}

TEST_F(SettingsGroupsTest, ResizeItemsWithASizeOrSwitchingOffAddNothing) {
  open_pair();
  images.selection = wide;
  // An explicit width stops the selected image's size from being added. Only the width is shared:
  // the wide image ends at 512 by 200 and the square one at 512 by 64.
  apply_settings_json(images, {{"resize", "enabled", true}, {"resize", "width", 512}});
  EXPECT_EQ(entry(wide).settings.resize.width, 512);
  EXPECT_EQ(entry(wide).settings.resize.height, 200);
  EXPECT_EQ(entry(square).settings.resize.height, 64);  // each keeps its own height

  // Switching off changes the flag alone; the 512 by 64 from the edit before is not reset to the
  // picture's size.
  apply_settings_json(images, {{"resize", "enabled", false}});
  EXPECT_FALSE(entry(square).settings.resize.enabled);
  EXPECT_EQ(entry(square).settings.resize.width, 512);
  EXPECT_EQ(entry(square).settings.resize.height, 64);
}

// Images sharing settings and images apart (more kinds than one edit remembers): each ends as
// the items applied to it alone would leave it.
TEST_F(SettingsGroupsTest, AGroupEditEqualsTheItemsAppliedToEachImageAlone) {
  std::vector<std::uint64_t> ids;
  // Picture sizes repeat every 3 images and palette sizes every 5, which makes 15 combinations.
  // Images 15 to 19 repeat those of 0 to 4, so 0 and 15 both have size 8 and palette 10.
  for (std::uint32_t i = 0; i < 20; ++i) {
    ids.push_back(open("t.png", testing::png_file(8 + i % 3, 8 + i % 3)));
    entry_mut(ids.back()).settings.palette.size = 10 + i % 5;
  }
  // One image also differs in a switch, so a result shared between images must depend on more than
  // their sizes.
  entry_mut(ids[7]).settings.resize.enabled = true;
  settle();
  images.selection = ids[0];
  const std::vector<std::vector<SettingsItem>> edits = {
      {{"dither", "method", "atkinson"}},
      {{"palette", "size", "wide"}},                      // rejected everywhere
      {{"resize", "width", 40}, {"palette", "size", 3}},  // the size itself edited
      {{"nowhere", "size", 1}},
  };
  for (const auto& items : edits) {
    std::vector<core::Settings> expected;
    for (std::uint64_t id : ids) {
      // The expected record is taken before the group edit and from the current settings, so the
      // effects of the rounds add up.
      expected.push_back(entry(id).settings);
      apply_items_to_settings(items, expected.back());
    }
    apply_settings_json(images, items);
    for (std::size_t i = 0; i < ids.size(); ++i)
      EXPECT_EQ(entry(ids[i]).settings, expected[i]) << items[0].section << " " << i;
    // Every round queues every image in opening order, including the rounds whose items are
    // rejected or name an unknown section.
    EXPECT_EQ(runs(), ids);
    // Without this the images would still be busy in the next round, which would mark reruns and
    // send no Runs.
    settle();
  }
  EXPECT_EQ(entry(ids[4]).settings.dither.method, core::DitherMethod::Atkinson);
  EXPECT_EQ(entry(ids[4]).settings.palette.size, 3);
  // Image 4 is 9 pixels high, from 8 + 4 % 3, and the third edit gave only a width.
  EXPECT_EQ(entry(ids[4]).settings.resize.height, 9);
}

TEST_F(SettingsGroupsTest, ARejectedValueChangesNothingButStillMarksAndQueues) {
  open_pair();
  const core::Settings before = entry(wide).settings;
  // The items of one call stand or fall together: the size of 16 is valid by itself but is lost
  // with the width that is not a number.
  apply_settings_json(images, {{"palette", "size", 16}, {"resize", "width", "wide"}});
  EXPECT_EQ(entry(wide).settings, before);  // the palette item of the same call is dropped too
  EXPECT_TRUE(group("images").changed);
  EXPECT_EQ(runs(), (std::vector{wide, square}));

  apply_settings_json(images, {{"nosuch", "size", 16}, {"palette", "size", 16}});  // unknown section ignored
  EXPECT_EQ(entry(wide).settings.palette.size, 16);

  // The mark is cleared by hand because the edits above have set it; an empty list of items must
  // not set it again.
  group("images").changed = false;
  apply_settings_json(images, {});
  EXPECT_FALSE(group("images").changed);
  EXPECT_TRUE(runs().empty());
}

TEST_F(SettingsGroupsTest, APaletteSizeKeepsAnIndexedImagesOwnColours) {
  const std::uint64_t indexed = open("ix.png", testing::indexed_png(8, 8, 16));
  settle();
  // A copy, taken before the edit, so that the comparison at the end is not made against the
  // edited list itself.
  const std::vector<std::string> own = entry(indexed).settings.palette.fixedColors;
  ASSERT_EQ(own.size(), 16u);
  apply_settings_json(images, {{"palette", "size", 16}});
  EXPECT_EQ(entry(indexed).settings.palette.size, 16);
  EXPECT_EQ(group("images").settings.palette.size, 16);
  EXPECT_EQ(entry(indexed).settings.palette.fixedColors, own);
}

TEST_F(SettingsGroupsTest, TheJsonFormAlwaysHoldsChannelsAndWebpSmallest) {
  const nlohmann::json form = settings_to_json(group_default_settings());
  ASSERT_TRUE(form.is_object());
  EXPECT_TRUE(form.at("channels").is_object());
  EXPECT_EQ(form.at("output").at("webpSmallest"), false);
  EXPECT_FALSE(form.contains("sdf"));
  std::string last;
  // The sections come out in strictly ascending key order.
  for (const auto& [key, value] : form.items()) {
    EXPECT_LT(last, key);
    last = key;
  }
  // The completed form reads back as the same settings.
  EXPECT_EQ(core::Settings::from_json(form).value(), group_default_settings());

  core::Settings s = group_default_settings();
  apply_items_to_settings(std::vector<SettingsItem>{{"channels", "enabled", true}, {"output", "webpSmallest", true}},
                          s);
  EXPECT_TRUE(s.channels.enabled);
  EXPECT_TRUE(s.output.webpSmallest);
}

TEST_F(SettingsGroupsTest, PanelEditsApplyWhatDiffersAndWhatWasTouched) {
  open_pair();
  images.selection = wide;
  // A copy of what the panel would show before an edit; the calls below compare their edited
  // record with it.
  const core::Settings shown = entry(wide).settings;

  group("images").changed = false;
  // Nothing differs and nothing was touched, so the group is neither marked nor queued.
  apply_image_edit(images, shown, shown, {});
  EXPECT_FALSE(group("images").changed);
  EXPECT_TRUE(runs().empty());

  // The square's own size differs from the wide image's; an edit of another key leaves it.
  entry_mut(square).settings.palette.size = 8;
  const std::vector<std::string> touched{"palette.size"};
  // The two records are equal, so only the touched key carries the edit. It gives the square image
  // the shown palette size in place of its 8.
  apply_image_edit(images, shown, shown, touched);
  EXPECT_EQ(entry(square).settings.palette.size, shown.palette.size);
  EXPECT_EQ(entry(square).settings.resize.width, 64);
  EXPECT_EQ(runs(), (std::vector{wide, square}));

  core::Settings edited = shown;
  // Negating the flag guarantees a difference whatever the default is.
  edited.adjust.enabled = !shown.adjust.enabled;
  settle();
  // Here the difference alone carries the edit. Only the key that differs is sent: sending the
  // whole record would have given the square image the wide one's size.
  apply_image_edit(images, shown, edited, {});
  EXPECT_EQ(entry(square).settings.adjust.enabled, edited.adjust.enabled);
  EXPECT_EQ(entry(square).settings.resize.width, 64);
}

TEST_F(SettingsGroupsTest, ClosingGroupsKeepsTheDefaultOneAndRemovesAModels) {
  open_pair();
  const TextureOrigin origin{"model:7", "albedo", "0", std::nullopt};
  const auto texture = open_image_in_group(images, "a.png", testing::png_file(8, 8), origin, codecs, log);
  ASSERT_TRUE(texture);
  EXPECT_EQ(entry(*texture).group, "model:7");
  // Opening the first texture creates the group, which does not count as a change to its settings.
  EXPECT_FALSE(group("model:7").changed);

  // An existing group lends its current settings to a new texture.
  group("model:7").settings.palette.size = 12;
  const auto second = open_image_in_group(images, "b.png", testing::png_file(8, 8), origin, codecs, log);
  EXPECT_EQ(entry(*second).settings.palette.size, 12);

  group("images").settings.palette.size = 40;
  // Closing the default group removes its images but leaves the group and its base settings for
  // images opened later.
  close_image_group(images, "images");
  EXPECT_FALSE(find_image(images, wide));
  EXPECT_FALSE(find_image(images, square));
  EXPECT_EQ(group("images").settings.palette.size, 40);

  close_image_group(images, "model:7");
  EXPECT_TRUE(images.entries.empty());
  EXPECT_FALSE(images.groups.contains("model:7"));
  // The key is the same but the group is new, so it starts from the defaults and the 12 set
  // earlier is gone.
  const auto again = open_image_in_group(images, "c.png", testing::png_file(8, 8), origin, codecs, log);
  EXPECT_EQ(entry(*again).settings.palette.size, group_default_settings().palette.size);
}

TEST_F(SettingsGroupsTest, ClosingMovesTheSelectionRetiresTexturesAndForgets) {
  open_pair();
  const std::uint64_t third = open("third.png", testing::png_file(4, 4));
  settle();
  testing::FakeTexturePort port;
  ensure_image_textures(images, &port, square);
  // Without separate unpainted pixels one texture is enough, and the painted one is not made.
  ASSERT_EQ(port.loaded.size(), 1u);
  EXPECT_EQ(port.loaded[0].name, "before-" + std::to_string(square));
  EXPECT_FALSE(entry(square).painted_texture);

  images.selection = wide;
  close_image(images, square);  // not the selected one
  EXPECT_EQ(images.selection, wide);
  // Closing only moves the texture to the retired list, as the frame being built may already refer
  // to it.
  ASSERT_EQ(images.retired_textures.size(), 1u);
  EXPECT_TRUE(port.released.empty());  // released by the next update, after this frame is drawn
  const std::vector<ImageJob> jobs = worker.take_jobs();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(std::get<ForgetJob>(jobs[0]).id, square);
  testing::FakeHost host;
  images.update(1, &port, host, log);
  // Release and freeing are two steps: the update hands the texture to the port, and the port
  // frees it only after the frame has been rendered.
  EXPECT_EQ(port.released, std::vector<ImTextureID>{testing::FakeTexturePort::id_of(0)});
  EXPECT_FALSE(port.is_freed(testing::FakeTexturePort::id_of(0)));  // that frame may still draw it
  port.frame_rendered();
  EXPECT_TRUE(port.is_freed(testing::FakeTexturePort::id_of(0)));
  EXPECT_TRUE(images.retired_textures.empty());
  // Drops whatever the update queued, so that the next check sees only what the second close
  // sends.
  worker.take_jobs();

  close_image(images, square);  // twice: nothing
  EXPECT_TRUE(worker.take_jobs().empty());

  close_image(images, wide);
  // Closing the selected image moves the selection to the one still open; closing that one leaves
  // no selection.
  EXPECT_EQ(images.selection, third);
  close_image(images, third);
  EXPECT_FALSE(images.selection);
}

TEST_F(SettingsGroupsTest, APaintedImageShowsItsUnpaintedPixelsBefore) {
  const std::uint64_t id = open("p.png", testing::png_file(4, 4));
  ImageEntry& e = entry_mut(id);
  // 64 bytes are 4 by 4 pixels of four channels, matching the opened picture.
  e.before_pixels = testing::shared(std::vector<std::uint8_t>(64, 7));
  testing::FakeTexturePort port;
  ensure_image_textures(images, &port, id);
  ensure_image_textures(images, &port, id);  // made once
  // Two textures after two calls: a repeated call finds them made and loads nothing more.
  ASSERT_EQ(port.loaded.size(), 2u);
  EXPECT_EQ(port.loaded[0].name, "before-" + std::to_string(id));
  EXPECT_EQ(port.loaded[1].name, "painted-" + std::to_string(id));
  // Pixels stay sharp when zoomed in, smooth when zoomed out.
  for (const auto& loaded : port.loaded)
    EXPECT_TRUE(loaded.sampling.linear && loaded.sampling.mipmaps && loaded.sampling.magnify_nearest) << loaded.name;
  // An id that is not open loads nothing.
  ensure_image_textures(images, &port, 12345);
  EXPECT_EQ(port.loaded.size(), 2u);
}

class LockColourTest : public SettingsGroupsTest {
 protected:
  // The guard is needed because stepping back from the end of an empty log is undefined.
  std::string last_line() { return log.empty() ? "" : std::prev(log.end())->text; }
};

TEST_F(LockColourTest, APickedColourIsLockedOnceAcrossTheGroup) {
  open_pair();
  lock_palette_colour(images, {255, 0, 0, 255}, log);
  // OKLab chroma of sRGB red: 0.2577.
  EXPECT_EQ(last_line(), "Locked #ff0000 — it will stay in the palette at any size. Reads as red (chroma 0.258).");
  for (std::uint64_t id : {wide, square})
    EXPECT_EQ(entry(id).settings.palette.lockedColors, std::vector<std::string>{"#ff0000"});
  EXPECT_TRUE(group("images").changed);
  EXPECT_EQ(runs(), (std::vector{wide, square}));

  // The same red in other spellings: upper case without the hash, and with an explicit full alpha.
  // Locks are compared as colours, not as text.
  for (const char* written : {"FF0000", "#ff0000ff"}) {
    group("images").settings.palette.lockedColors = {written};
    for (ImageEntry& e : images.entries) e.settings.palette.lockedColors = {written};
    lock_palette_colour(images, {255, 0, 0, 255}, log);
    EXPECT_EQ(last_line(), "#ff0000 is already locked.") << written;
    EXPECT_TRUE(runs().empty());
  }

  lock_palette_colour(images, {0, 0, 255, 128}, log);
  // An alpha of 128 is hex 80 and is written after the colour; an opaque colour leaves the alpha
  // out.
  EXPECT_EQ(entry(wide).settings.palette.lockedColors.back(), "#0000ff80");
}

TEST_F(LockColourTest, SuppliedColoursLockTheirNearestOrWarn) {
  open_pair();
  // Writes straight to the entries without a group edit, so supplying colours queues no Runs, and
  // it clears the locks of the case before.
  auto supply = [&](std::vector<std::string> colours) {
    for (ImageEntry& e : images.entries) {
      e.settings.palette.source = core::PaletteSource::Fixed;
      e.settings.palette.fixedColors = colours;
      e.settings.palette.lockedColors.clear();
    }
  };
  images.selection = wide;
  supply({"#000000", "#ffffff"});
  lock_palette_colour(images, {60, 60, 60, 255}, log);
  // The picked grey is not one of the supplied colours, so the nearer of the two is locked: 60
  // lies closer to black than to white. The image that is not selected gets the lock as well.
  EXPECT_EQ(entry(square).settings.palette.lockedColors, std::vector<std::string>{"#000000"});
  // rfind with position 0 tries only the start of the line, which makes this a prefix test that
  // leaves the colour's name open.
  EXPECT_EQ(last_line().rfind("Locked #000000 — it will stay in the palette at any size. Reads as ", 0), 0u);

  // An empty list and a list whose only text is not a colour end the same way, with a warning and
  // no lock.
  for (const std::vector<std::string>& bad : {std::vector<std::string>{}, std::vector<std::string>{"grey"}}) {
    supply(bad);
    // Empties the queue of Runs from the lock before, so the last check sees only this call.
    runs();
    lock_palette_colour(images, {60, 60, 60, 255}, log);
    EXPECT_EQ(last_line(), "No supplied colours to lock — set some, or switch the source to Auto.");
    EXPECT_EQ(std::prev(log.end())->level, core::LogLevel::Warning);
    EXPECT_TRUE(entry(square).settings.palette.lockedColors.empty());
    EXPECT_TRUE(runs().empty());
  }
}

}  // namespace
}  // namespace vantolin::ui
