// Tests of the EnvMaps workspace: the input projection read from proportions, when a conversion
// runs again, the names it suggests, Send to Images and saving by extension and by dialog.
#include "vantolin-ui/envmaps/workspace.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vantolin-core/image/io/hdr.h"
#include "vantolin-core/tests/memory_limit.h"
#include "vantolin-ui/images/close_image.h"
#include "vantolin-ui/images/open_image.h"
#include "vantolin-ui/images/replace_content.h"
#include "vantolin-ui/images/workspace.h"
#include "vantolin-ui/tests/fake_host.h"
#include "vantolin-ui/tests/image_fixtures.h"
#include "vantolin-ui/tests/images_rig.h"

namespace vantolin::ui {
namespace {

using testing::HandWorker;

// The shape alone decides: 2:1 is equirect, 1:1 angular, 6:1 a row, 1:6 a column, 4:3 and 3:4 the
// crosses and 3:2 the grid. The output changes only when it would equal the input: equirect to
// equirect becomes cube, and angular to angular becomes equirect. Cube to cube stays, as the two
// sides can differ in layout.
TEST(EnvMapsProportions, TheFirstMatchingRuleSetsTheInputProjection) {
  struct Case {
    std::uint32_t w, h;
    // The output projection chosen before the size is read, as the rule may keep it or replace it.
    Projection to_before;
    Projection from, to;
    std::optional<FaceLayout> layout;  // of fromCube, when read as a cube
  };
  const Case cases[] = {
      {2048, 1024, Projection::Equirect, Projection::Equirect, Projection::Cube, {}},
      {2048, 1024, Projection::Angular, Projection::Equirect, Projection::Angular, {}},
      {512, 512, Projection::Angular, Projection::Angular, Projection::Equirect, {}},
      {512, 512, Projection::Cube, Projection::Angular, Projection::Cube, {}},
      {3072, 512, Projection::Cube, Projection::Cube, Projection::Cube, FaceLayout::Row},
      {512, 3072, Projection::Equirect, Projection::Cube, Projection::Equirect, FaceLayout::Column},
      {1024, 768, Projection::Cube, Projection::Cube, Projection::Cube, FaceLayout::CrossH},
      {768, 1024, Projection::Cube, Projection::Cube, Projection::Cube, FaceLayout::CrossV},
      {1536, 1024, Projection::Angular, Projection::Cube, Projection::Angular, FaceLayout::Grid3x2},
  };
  for (const Case& c : cases) {
    // Fresh settings for each case, so that a layout left by one cannot satisfy the next.
    EnvMapSettings s;
    s.to = c.to_before;
    read_projection_from_size(s, c.w, c.h);
    EXPECT_EQ(s.from, c.from) << c.w << "×" << c.h;
    EXPECT_EQ(s.to, c.to) << c.w << "×" << c.h;
    if (c.layout) {
      EXPECT_EQ(s.fromCube.layout, *c.layout) << c.w << "×" << c.h;
    }
  }
  // No rule: nothing at all changes.
  EnvMapSettings odd;
  // Starts from values other than the defaults, so that a reset would show as well as a wrong
  // match. 1000×700 is about 1.43, between 4:3 and 3:2, and must not be rounded to either.
  odd.from = Projection::Cube;
  odd.fromCube = core::cube_face_layout(odd.fromCube, FaceLayout::CrossV);
  const EnvMapSettings before = odd;
  read_projection_from_size(odd, 1000, 700);
  EXPECT_EQ(odd, before);
}

TEST(EnvMapsProportions, ANewCubeLayoutResetsTurnsAndTheSameOneKeepsThem) {
  EnvMapSettings s;
  s.fromCube = core::cube_face_layout(s.fromCube, FaceLayout::CrossV);
  // Order, turns and world all differ from the defaults. The new layout may clear only the turns:
  // order and world describe how the faces are named and oriented, and must survive.
  s.fromCube.order = {Face::Nx, Face::Px, Face::Py, Face::Ny, Face::Pz, Face::Nz};
  s.fromCube.turns = {1, 1, 1, 1, 1, 3};
  s.fromCube.world = World::ZUpLeft;
  read_projection_from_size(s, 3072, 512);
  EXPECT_EQ(s.fromCube.layout, FaceLayout::Row);
  EXPECT_EQ(s.fromCube.turns, (std::array<std::uint8_t, 6>{}));
  EXPECT_EQ(s.fromCube.order[0], Face::Nx);
  EXPECT_EQ(s.fromCube.world, World::ZUpLeft);

  // The layout is already Row, so reading 6:1 again has nothing to change and the turn set by hand
  // stays.
  s.fromCube.turns = {0, 3, 0, 0, 0, 0};
  read_projection_from_size(s, 3072, 512);
  EXPECT_EQ(s.fromCube.turns[1], 3);
}

// Opens images through the real open path with fake codecs and a fake host. Most tests then call
// refresh, or let save or send convert, and tell conversions apart by the address of the result's
// pixels.
class EnvMapsTest : public ::testing::Test {
 protected:
  std::uint64_t open_png(std::string_view name, std::uint32_t w, std::uint32_t h,
                         std::optional<std::string> path = std::nullopt) {
    auto id = open_image_bytes(images, name, std::move(path), testing::png_file(w, h), codecs, log);
    EXPECT_TRUE(id);
    images.selection = id;  // as the assets list does on a click
    // A failed open is reported by the check above and gives the id 0 instead of stopping the test
    // inside the helper.
    return id.value_or(0);
  }
  std::uint64_t open_hdr(std::string_view name, std::uint32_t w, std::uint32_t h) {
    core::HdrImage hdr{{}, w, h};
    // Red runs from 4 to 10, above what 8-bit pixels can hold, and varies along the row, so that a
    // result has float content worth comparing.
    for (std::uint32_t i = 0; i < w * h; ++i) hdr.data.insert(hdr.data.end(), {4.0f + i % 7, 0.5f, 0.25f, 1.0f});
    auto id = open_image_bytes(images, name, std::nullopt, testing::shared(core::write_hdr(hdr)), codecs, log);
    EXPECT_TRUE(id);
    EXPECT_TRUE(id && find_image(images, *id)->hdr);
    images.selection = id;
    return id.value_or(0);
  }
  // Null without a result. A test keeps this address and compares it later to see whether the
  // pixels were made again.
  const float* result_data() const { return env.result ? env.result->data.data() : nullptr; }
  std::string last_line() const { return log.entries().empty() ? "" : log.entries().back().text; }

  HandWorker worker;
  ImagesWorkspace images = testing::workspace_with(worker);
  testing::LossyFakeCodecs codecs;
  core::MessageLog log;
  testing::FakeHost host;
  EnvMapsWorkspace env;
};

TEST_F(EnvMapsTest, ConvertsAgainOnlyWhenTheSettingsOrTheInputChange) {
  const std::uint64_t id = open_png("sky.png", 32, 16);
  env.refresh(images);
  ASSERT_TRUE(env.result) << env.error.value_or("");
  EXPECT_EQ(env.settings.to, Projection::Cube);  // a 2:1 input read as equirect
  EXPECT_EQ(env.result->width, 48u);             // faces of 32 × 0.25 = 8
  EXPECT_EQ(env.result->height, 8u);
  EXPECT_TRUE(env.view.refit);
  // Cleared by hand, so that a true seen later can only come from another refresh.
  env.view.refit = false;
  const float* first = result_data();
  const std::uint64_t key = *env.settings_key;

  env.exposure = 3;
  env.refresh(images);
  EXPECT_EQ(result_data(), first) << "the exposure is only the view's";

  // Turning the map changes the pixels but not the size: a new key and new pixels at 48×8, with no
  // need to fit the view again.
  env.settings.yaw = 0.5;
  env.refresh(images);
  EXPECT_NE(*env.settings_key, key);
  EXPECT_NE(result_data(), first);
  EXPECT_FALSE(env.view.refit) << "same size: the view keeps its zoom";
  const float* second = result_data();

  // New pixels in Images: the same settings convert again.
  ASSERT_TRUE(replace_image_bytes(images, id, testing::png_file(32, 16), codecs));
  // The replacement has the same bytes as the first file, so the conversion follows the act of
  // replacing and not a difference in the pixels.
  env.refresh(images);
  EXPECT_NE(result_data(), second);

  // Six faces of 4 make a width of 24. The size has changed, so the view is asked to fit again.
  env.settings.size = 4;
  env.refresh(images);
  EXPECT_EQ(env.result->width, 24u);
  EXPECT_TRUE(env.view.refit);
}

TEST_F(EnvMapsTest, AFailureIsKeptAndNotRetriedUntilAnInputChanges) {
  open_png("strip.png", 12, 2);  // 6:1 is read as a row of 2-pixel faces
  env.settings.to = Projection::Equirect;
  env.settings.size = 16384;
  env.settings.toCube = {};
  // Without this the 6:1 shape would be read as a row, which converts, and the cross set below
  // would be lost.
  env.from_by_hand = true;
  env.settings.from = Projection::Cube;
  env.settings.fromCube.layout = FaceLayout::CrossH;  // 12×2 is too small for a 4×3 cross
  env.refresh(images);
  EXPECT_FALSE(env.result);
  // A 4×3 cross needs at least one pixel per cell, and 2 rows shared among 3 cells leave none.
  EXPECT_EQ(env.error, "12×2 is too small for a 4×3 cross cubemap.");
  const std::uint64_t key = *env.settings_key;
  // A false message put in place of the real one: a second conversion would fail in the same way
  // and write the real text over it.
  env.error = "marker";
  env.refresh(images);
  EXPECT_EQ(env.error, "marker") << "the same inputs are not converted again";
  EXPECT_EQ(*env.settings_key, key);

  // As a row, 12 / 6 and 2 / 1 both give a face of 2, so it converts, and the old error must go
  // with the failure.
  env.settings.fromCube.layout = FaceLayout::Row;
  env.settings.size = 0;
  env.refresh(images);
  EXPECT_TRUE(env.result);
  EXPECT_FALSE(env.error);

  // The output would pass 2^28 pixels.
  env.settings.to = Projection::Cube;
  env.settings.size = 16384;
  // Six faces of 16384 make 98304×16384, about 1.6 billion pixels against a limit of about 268
  // million.
  env.refresh(images);
  EXPECT_EQ(env.error, "98304×16384 is too big: lower the size.");
}

// An output the size limit allows can still be more than the memory there is: a message, kept.
TEST_F(EnvMapsTest, RunningOutOfMemoryBecomesTheError) {
  open_png("sky.png", 32, 16);
  env.settings.toCube.layout = FaceLayout::Column;
  // 216 million pixels pass the 2^28 limit, so it is the allocation that has to fail. At four
  // floats each they need about 3.5 GB, more than the 2 GiB allowed below.
  env.settings.size = 6000;  // 6000 × 36000 floats, 3.5 GB
  EXPECT_TRUE(core::testing::passes_with_memory_limit(std::uint64_t{2} << 30, [&] {
    env.refresh(images);
    // The key has to be set even though there is no result, since it is what keeps the next
    // refresh from trying the same allocation again.
    return !env.result && env.error == "There is not enough memory for a 6000×36000 map." && env.settings_key;
  }));
}

TEST_F(EnvMapsTest, SetByHandKeepsTheProjectionUntilTheProportionsAreReadAgain) {
  const std::uint64_t wide = open_png("wide.png", 32, 16);
  const std::uint64_t square = open_png("probe.png", 16, 16);
  // open_png selects each image it opens, so the wide one has to be chosen again.
  images.selection = wide;
  env.refresh(images);
  EXPECT_EQ(env.settings.from, Projection::Equirect);

  env.from_by_hand = true;
  env.settings.from = Projection::Cube;
  images.selection = square;
  env.refresh(images);
  EXPECT_EQ(env.settings.from, Projection::Cube) << "set by hand: another image does not change it";

  env.from_by_hand = false;
  // Forgets which image was last read, so that the next refresh reads the proportions of the
  // square one: 1:1 gives angular.
  env.detected_for.reset();
  env.refresh(images);
  EXPECT_EQ(env.settings.from, Projection::Angular);
  // The reading is remembered by the image's id together with its source revision, so it belongs
  // to one state of that image's content.
  EXPECT_EQ(env.detected_for, std::make_pair(square, find_image(images, square)->source_revision));
}

TEST_F(EnvMapsTest, TheInputIsTheChosenImageWhileOpenElseTheSelection) {
  const std::uint64_t a = open_png("a.png", 32, 16);
  const std::uint64_t b = open_png("b.png", 16, 16);
  images.selection = b;
  // The image chosen here comes before the selection, which stays on b.
  env.source = a;
  EXPECT_EQ(env.input(images)->id, a);
  close_image(images, a);
  EXPECT_EQ(env.input(images)->id, b);
  // Closing the image leaves its id in source. The input falls back to the selection because the
  // id no longer finds an open image.
  EXPECT_EQ(env.source, a) << "not forgotten";
  images.selection.reset();
  EXPECT_EQ(env.input(images), nullptr);
  // With no input, a refresh ends with neither a result nor a key, and no conversion is
  // remembered.
  env.refresh(images);
  EXPECT_FALSE(env.result);
  EXPECT_FALSE(env.settings_key);
}

TEST_F(EnvMapsTest, SuggestedNamesAreTheInputStemAndTheOutputProjection) {
  // Without an input the stem is "env".
  EXPECT_EQ(env.suggested_file_name(images, "hdr"), "env_cube.hdr");
  // Only the last extension is dropped, so "a.b.exr" keeps "a.b". A leading dot starts the stem
  // and not an extension, folders are left out, and ".." leaves an empty stem.
  const std::pair<std::string, std::string> names[] = {{"sky.hdr", "sky_cube.png"},      {"sky", "sky_cube.png"},
                                                       {".sky", ".sky_cube.png"},        {"a.b.exr", "a.b_cube.png"},
                                                       {"maps/sky.hdr", "sky_cube.png"}, {"..", "_cube.png"}};
  for (const auto& [name, suggested] : names) {
    env.source = open_png(name, 4, 4);
    env.settings.to = Projection::Cube;
    EXPECT_EQ(env.suggested_file_name(images, "png"), suggested) << name;
  }
  env.settings.to = Projection::Angular;
  // The source is still the image named "..", which is why nothing stands before the underscore.
  EXPECT_EQ(env.suggested_file_name(images, "exr"), "_angular.exr");
}

TEST_F(EnvMapsTest, SavesByTheExtensionWithoutRegardToCase) {
  EXPECT_EQ(env.save_to("/out/x.hdr", host, images, codecs, log).error(),
            "Nothing to convert: open an environment map in Images.");
  open_png("sky.png", 32, 16, "/maps/sky.png");
  // The source is put on the fake disk too, so that the end of the test can show its bytes were
  // kept.
  host.fs.files["/maps/sky.png"] = *testing::png_file(32, 16);

  // No refresh comes before this: saving converts by itself. The path is written as given, with
  // its capitals, and only the choice of format ignores case.
  ASSERT_TRUE(env.save_to("/out/out.HDR", host, images, codecs, log));
  const Bytes& hdr = host.fs.files.at("/out/out.HDR");
  ASSERT_TRUE(core::read_hdr(hdr));
  EXPECT_EQ(core::read_hdr(hdr)->width, 48u);
  EXPECT_EQ(last_line(), "Saved /out/out.HDR — Cubemap, " + std::to_string(hdr.size()) + " bytes.");

  ASSERT_TRUE(env.save_to("/out/o.Png", host, images, codecs, log));
  // The second byte of a PNG signature is the letter P, which shows that the format was chosen by
  // the extension.
  EXPECT_EQ(host.fs.files.at("/out/o.Png")[1], 'P');

  // A name with no extension and one that is only a leading dot and a word both count as having an
  // empty extension. The message then ends in two dots, one before the empty extension and one
  // closing the sentence.
  const std::pair<std::string, std::string> refused[] = {
      {"/out/out.tif", "A result is saved as .hdr, .exr or .png, not .tif."},
      {"/out/out", "A result is saved as .hdr, .exr or .png, not .."},
      {"/out/.hdr", "A result is saved as .hdr, .exr or .png, not .."},
      {"/out/x.exr", "no EXR here"},
      {"/maps/sky.png", "could not write /maps/sky.png: that is the image this was made from"},
  };
  for (const auto& [path, message] : refused) {
    const auto saved = env.save_to(path, host, images, codecs, log);
    ASSERT_FALSE(saved) << path;
    EXPECT_EQ(saved.error(), message);
  }
  EXPECT_EQ(host.fs.files.at("/maps/sky.png"), *testing::png_file(32, 16)) << "the source is never overwritten";
  // A folder already has the target's name, so the host refuses the write, and its reason is
  // passed on behind the path.
  host.fs.dirs.insert("/out/dir.hdr");
  EXPECT_EQ(env.save_to("/out/dir.hdr", host, images, codecs, log).error(),
            "could not write /out/dir.hdr: Is a directory");
}

TEST_F(EnvMapsTest, TheSaveDialogAsksByFormatAndAddsAMissingExtension) {
  open_png("studio.hdr", 32, 16);
  env.request_save(host, images, "exr");
  ASSERT_EQ(host.requests.size(), 1u);
  const dialog::SaveFile asked = std::get<dialog::SaveFile>(host.requests[0]);
  EXPECT_EQ(asked.title, "Save the result as OpenEXR");
  EXPECT_EQ(asked.file_name, "studio_cube.exr");
  EXPECT_EQ(asked.filters, (std::vector<FileFilter>{{"OpenEXR", {"exr"}}}));
  // Ids of these dialogs count up from 2^39, so the first is 2^39 + 1. The reply is matched by
  // this id.
  EXPECT_EQ(asked.id, (std::uint64_t{1} << 39) + 1);
  EXPECT_EQ(env.pending_save, asked.id);

  env.request_save(host, images, "hdr");
  const dialog::SaveFile second = std::get<dialog::SaveFile>(host.requests[1]);
  EXPECT_EQ(second.title, "Save the result as Radiance HDR");
  EXPECT_EQ(second.filters, (std::vector<FileFilter>{{"Radiance HDR", {"hdr"}}}));
  EXPECT_EQ(env.pending_save, asked.id + 1) << "a second request replaces the first";

  // The path has no extension, so the one of the pending request is added: .hdr, from the second
  // request.
  env.on_save_reply(asked.id + 1, std::filesystem::path("/out/scene"), host, images, codecs, log);
  EXPECT_FALSE(env.pending_save);
  EXPECT_TRUE(host.fs.files.count("/out/scene.hdr"));

  // A write that fails is logged; a cancelled dialog writes and logs nothing.
  env.request_save(host, images, "exr");
  env.on_save_reply(*env.pending_save, std::filesystem::path("/out/scene"), host, images, codecs, log);
  EXPECT_EQ(last_line(), "EnvMaps: no EXR here");
  // Counted after the failure above, so that the cancelled dialog has to add no line at all.
  const std::size_t lines = log.entries().size();
  env.request_save(host, images, "hdr");
  env.on_save_reply(*env.pending_save, std::nullopt, host, images, codecs, log);
  EXPECT_EQ(log.entries().size(), lines);
  EXPECT_FALSE(env.pending_save);
}

TEST_F(EnvMapsTest, SendingReplacesTheImageSentBeforeAndCarriesFloatPixels) {
  const std::uint64_t sky = open_hdr("sky.hdr", 32, 16);
  // The exposure travels with the sent image as a setting of its own. The pixels are sent
  // unscaled, as the comparison with the result's data shows.
  env.exposure = -1;
  const core::Result<std::uint64_t> first = env.send_to_images(images, codecs, log);
  ASSERT_TRUE(first) << first.error();
  const ImageEntry* sent = find_image(images, *first);
  ASSERT_NE(sent, nullptr);
  EXPECT_EQ(sent->name, "sky_cube.png");
  EXPECT_EQ(sent->size.width, 48u);
  ASSERT_TRUE(sent->hdr);
  EXPECT_EQ(sent->float_kind, "converted HDR");
  EXPECT_EQ(sent->exposure, -1.0f);
  EXPECT_EQ(sent->hdr->data, env.result->data);
  EXPECT_EQ(images.selection, *first);
  // Sending selects the new image. If source were not fixed to the sky, the input would follow the
  // selection and the next conversion would start from its own result.
  EXPECT_EQ(env.source, sky) << "the input stays the map it was converted from";
  EXPECT_EQ(last_line(), "Sent sky_cube.png to Images: Cubemap 48×8.");

  // The image sent before is still open, so its entry is filled again: same id, and still two
  // entries, the sky and its cubemap.
  const core::Result<std::uint64_t> again = env.send_to_images(images, codecs, log);
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, *first);
  EXPECT_EQ(images.entries.size(), 2u);

  // With the sent image closed there is nothing to replace, so the next send has to open a new
  // entry under a new id.
  close_image(images, *first);
  const std::uint64_t flat = open_png("flat.png", 16, 16);
  // Selecting the flat image is not enough, as source has held the sky since the first send.
  env.source = flat;
  const core::Result<std::uint64_t> third = env.send_to_images(images, codecs, log);
  ASSERT_TRUE(third);
  EXPECT_NE(*third, *first);
  EXPECT_FALSE(find_image(images, *third)->hdr) << "an 8-bit input's result is 8-bit";
  EXPECT_EQ(find_image(images, *third)->name, "flat_cube.png");
}

TEST_F(EnvMapsTest, SendAndSaveSayWhyThereIsNoResult) {
  EXPECT_EQ(env.send_to_images(images, codecs, log).error(), "Nothing to convert: open an environment map in Images.");
  open_png("strip.png", 12, 2);
  env.from_by_hand = true;
  env.settings.from = Projection::Cube;
  env.settings.fromCube.layout = FaceLayout::CrossV;
  // A 3×4 cross shares 2 rows among 4 cells, so no face gets a whole pixel.
  EXPECT_EQ(env.send_to_images(images, codecs, log).error(), "12×2 is too small for a 3×4 cross cubemap.");
  EXPECT_FALSE(env.sent);
  // The input goes: the last failure is still what send and save report.
  images.selection.reset();
  // With nothing open and no failure before, the message would be the "Nothing to convert" one
  // above. Here the kept error comes first.
  EXPECT_EQ(env.save_to("/o.hdr", host, images, codecs, log).error(), "12×2 is too small for a 3×4 cross cubemap.");
}

TEST(EnvMapsPeak, TheLargestColourValueSkippingNotANumber) {
  // The fourth value of each pixel is alpha. Here it is 99 and 100, larger than any colour, so
  // counting it would show at once. The not-a-number must neither win nor hide the 3 after it.
  core::HdrImage image{{1, 2, 15.237f, 99, std::nanf(""), -4, 3, 100}, 2, 1};
  EXPECT_FLOAT_EQ(envmap_peak(image), 15.237f);
  // With no colour above zero the peak is 0 and not the largest negative value, and the alpha of 1
  // is again left out.
  core::HdrImage dark{{-1, std::nanf(""), -3, 1}, 1, 1};
  EXPECT_EQ(envmap_peak(dark), 0.0f);
}

}  // namespace
}  // namespace vantolin::ui
