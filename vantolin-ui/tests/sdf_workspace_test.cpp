// Tests of the SDF workspace: the description line, the working size, when the field and the
// preview are made again, applying settings to the image's group, and the PNG and its save.
#include "vantolin-ui/sdf/workspace.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vantolin-core/tests/interop_tools.h"
#include "vantolin-core/tests/memory_limit.h"
#include "vantolin-ui/images/close_image.h"
#include "vantolin-ui/images/open_image.h"
#include "vantolin-ui/images/workspace.h"
#include "vantolin-ui/tests/fake_host.h"
#include "vantolin-ui/tests/image_fixtures.h"
#include "vantolin-ui/tests/images_rig.h"

namespace vantolin::ui {
namespace {

namespace tools = core::testing;
using testing::HandWorker;

// Compares whole lines, first for the defaults and then with nearly every field changed, so a
// change in wording, order or number format shows up here. Width 100 of a 300×200 source gives a
// height of 100 · 200 / 300 = 66.7, written as 67, and the padding stays a separate figure.
TEST(DescribeSdf, TheLineNamesEverySettingAndTheOutputSize) {
  EXPECT_EQ(describe_sdf({}, 64, 32),
            "not shipped as an SDF · PNG 8-bit, 256 levels, 64×32 (the source's) + 0 padding · mask: alpha, smooth "
            "edge at 0.5 · ×4 upscale, exact distance, centre downscale · spread 4 in / 4 out, edge value 0.5");
  SdfSettings s;
  s.enabled = true;
  s.invert = true;
  s.channel = SdfChannel::Luma;
  s.mask = SdfMask::Hard;
  s.threshold = 0.25;
  s.method = SdfMethod::Antialiased;
  s.downscale = SdfDownscale::Tent;
  s.upscale = 16;
  s.inside = 2.5;
  s.outside = 12;
  s.edge = 0.125;
  s.padding = 3;
  s.width = 100;
  EXPECT_EQ(describe_sdf(s, 300, 200),
            "shipped as its SDF · PNG 8-bit, 256 levels, 100×67 + 3 padding · mask: luma inverted, hard edge at "
            "0.25 · ×16 upscale, antialiased distance, tent downscale · spread 2.5 in / 12 out, edge value 0.125");
}

// Each case changes a few fields and looks for one part of the line, so the rest of the wording is
// free to change without touching this table.
TEST(DescribeSdf, SizesLevelsAndPlaneBits) {
  struct Case {
    std::function<void(SdfSettings&)> set;
    std::uint64_t w, h;
    std::string part;  // found in the line
  };
  // One side given keeps the source's proportions: height 50 of 300×200 gives 300 · 50 / 200 = 75
  // for the width. With both given, the proportions are ignored. Levels under 2 mean the format's
  // full count and larger ones stop at it, so 300 becomes 256 in 8 bits but stays 300 in 16. Plane
  // bits are held to 1..3, which gives 2 to 8 levels. A NaN threshold ends at the upper limit, 1.
  const Case cases[] = {
      {[](SdfSettings& s) { s.width = 100; }, 300, 200, ", 100×67 + 0 padding"},
      {[](SdfSettings& s) { s.height = 50; }, 300, 200, ", 75×50 + "},
      {[](SdfSettings& s) { s.height = 1; }, 1000, 1, ", 1000×1 + "},
      {[](SdfSettings& s) { s.width = 1; }, 1, 1000, ", 1×1000 + "},
      {[](SdfSettings& s) { s.width = 1; }, 1000, 1, ", 1×1 + "},  // the other side is at least 1
      {[](SdfSettings& s) {
         s.width = 7;
         s.height = 9;
       },
       300, 200, ", 7×9 + "},
      {[](SdfSettings&) {}, 0, 0, ", 1×1 (the source's) + "},
      {[](SdfSettings& s) { s.width = 5; }, 2, 1, ", 5×3 + "},  // 2.5 rounds away from zero
      {[](SdfSettings& s) { s.levels = 1; }, 8, 8, "PNG 8-bit, 256 levels"},
      {[](SdfSettings& s) { s.levels = 300; }, 8, 8, "PNG 8-bit, 256 levels"},
      {[](SdfSettings& s) { s.levels = 2; }, 8, 8, "PNG 8-bit, 2 levels"},
      {[](SdfSettings& s) {
         s.output = SdfOutput::Grey16;
         s.levels = 300;
       },
       8, 8, "PNG 16-bit, 300 levels"},
      {[](SdfSettings& s) { s.output = SdfOutput::Grey16; }, 8, 8, "PNG 16-bit, 65536 levels"},
      {[](SdfSettings& s) {
         s.output = SdfOutput::Plane;
         s.plane_bits = 0;
       },
       8, 8, " · ZORB SDF plane (1 bits, 2 levels, spread ±1 texel, at the size Images makes) · "},
      {[](SdfSettings& s) {
         s.output = SdfOutput::Plane;
         s.plane_bits = 5;
       },
       8, 8, "(3 bits, 8 levels"},
      // The threshold as the field is made with it, held to 0.000001..1.
      {[](SdfSettings& s) { s.threshold = 1e-7; }, 8, 8, "edge at 0.000001 ·"},
      {[](SdfSettings& s) { s.threshold = 0; }, 8, 8, "edge at 0.000001 ·"},
      {[](SdfSettings& s) { s.threshold = std::numeric_limits<double>::quiet_NaN(); }, 8, 8, "edge at 1 ·"},
      {[](SdfSettings& s) { s.threshold = 7; }, 8, 8, "edge at 1 ·"},
      {[](SdfSettings& s) { s.threshold = 0.3; }, 8, 8, "edge at 0.3 ·"},
  };
  for (const Case& c : cases) {
    SdfSettings s;
    c.set(s);
    const std::string line = describe_sdf(s, c.w, c.h);
    EXPECT_NE(line.find(c.part), std::string::npos) << line;
  }
}

// While resize is off the image's own size counts. Once it is on, the stored doubles must become
// whole sizes of at least 1, whatever they hold.
TEST(SdfWorkingSize, TheResizeSizeRoundedHalfUpWhileItIsOn) {
  ImageEntry image;
  image.size = {300, 200};
  EXPECT_EQ(sdf_working_size(image).width, 300u);
  image.settings.resize.enabled = true;
  const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
  // 0.2 rounds to 0 and is raised to 1, and 2.5 goes up to 3. Infinity is treated like NaN and
  // gives 1, while the finite 1e12 is held to the largest 32-bit number.
  const std::tuple<double, double, std::uint32_t, std::uint32_t> cases[] = {
      {99.5, 0.2, 100, 1}, {99.49, 2.5, 99, 3}, {nan, inf, 1, 1}, {-5, 1e12, 1, 4294967295u}};
  for (const auto& [w, h, ew, eh] : cases) {
    image.settings.resize.width = w;
    image.settings.resize.height = h;
    EXPECT_EQ(sdf_working_size(image).width, ew) << w;
    EXPECT_EQ(sdf_working_size(image).height, eh) << h;
  }
}

// The asked zoom is first held to 1..64 and then lowered until the pixels fit. At 8× a 512×512
// field would take 4096² = 2^24 pixels, four times the limit. A 4096×4096 field is over it even at
// 1×, and still gets 1.
TEST(SdfPreviewZoom, LoweredUntilThePreviewFitsTwoToTheTwentySecondPixels) {
  EXPECT_EQ(sdf_preview_zoom(8, 2048, 2048), 1u);
  EXPECT_EQ(sdf_preview_zoom(8, 512, 512), 4u);  // 4 × 4 × 512² is exactly 2^22
  EXPECT_EQ(sdf_preview_zoom(8, 64, 64), 8u);
  EXPECT_EQ(sdf_preview_zoom(0, 4, 4), 1u);
  EXPECT_EQ(sdf_preview_zoom(1000, 1, 1), 64u);
  EXPECT_EQ(sdf_preview_zoom(8, 4096, 4096), 1u);  // never below 1
}

// The panel needs this comparison to tell a real edit from a NaN that was there before. A NaN in
// both counts as equal, yet a difference in another field must still be found.
TEST(SameSdfSettings, ANanEqualsANanInTheSameField) {
  SdfSettings a, b;
  a.threshold = b.threshold = std::nan("");
  EXPECT_FALSE(a == b);
  EXPECT_TRUE(same_sdf_settings(a, b));
  b.edge = 0.25;
  EXPECT_FALSE(same_sdf_settings(a, b));
  b = a;
  b.plane_bits = 3;
  EXPECT_FALSE(same_sdf_settings(a, b));
}

// A shape in the alpha channel: an opaque disc in a transparent square.
SharedBytes disc_png(std::uint32_t size) {
  // Pixels within size / 3 of the centre are opaque. The colour is white inside and outside, so
  // the shape exists in the alpha alone and the other channels are flat. At size 32 the radius is
  // about 10.7.
  const auto rgba = testing::rgba_image(size, size, [size](std::uint32_t x, std::uint32_t y) {
    const double dx = x + 0.5 - size / 2.0, dy = y + 0.5 - size / 2.0;
    return dx * dx + dy * dy < size * size / 9.0 ? 0xFFFFFFFFu : 0xFFFFFF00u;
  });
  return testing::shared(core::encodeRgba8(rgba, size, size, 6).value());
}

// Drives SdfWorkspace directly, with no window and no commands. A test opens images, changes
// settings through set(), calls refresh() as a frame would, and then looks at the field, the
// error, the log or the fake host's files.
class SdfTest : public ::testing::Test {
 protected:
  // The optional path is the file the image is taken to come from, which matters to the check that
  // a save does not overwrite its source. A failed opening is reported and gives 0.
  std::uint64_t open(std::string_view name, std::uint32_t size, std::optional<std::string> path = std::nullopt) {
    auto id = open_image_bytes(images, name, std::move(path), disc_png(size), codecs, log);
    EXPECT_TRUE(id);
    images.selection = id;  // as the assets list does on a click
    return id.value_or(0);
  }
  ImageEntry& entry(std::uint64_t id) { return *find_image(images, id); }
  // Starts from the settings of the image the workspace resolves to, so an image must be open and
  // chosen first. Changes add up over several calls, because each starts from what the last one
  // stored. The ASSERT leaves only this function, and the test itself goes on after a failure.
  void set(const std::function<void(SdfSettings&)>& change) {
    SdfSettings s = sdf.resolve_source(images)->settings.sdf;
    change(s);
    ASSERT_TRUE(sdf.apply_to_image(images, s));
  }
  // Gives an empty text for an empty log, where back() would be undefined.
  std::string last_line() const { return log.entries().empty() ? "" : log.entries().back().text; }

  HandWorker worker;
  ImagesWorkspace images = testing::workspace_with(worker);
  testing::LossyFakeCodecs codecs;
  core::MessageLog log;
  testing::FakeHost host;
  SdfWorkspace sdf;
};

// Follows one workspace through a chain of changes, so the order of the steps matters: each check
// compares with the buffer, key or hash kept from the step before.
TEST_F(SdfTest, TheFieldIsMeasuredAgainOnlyWhenItsInputsChange) {
  sdf.refresh(images);
  EXPECT_FALSE(sdf.field);
  EXPECT_FALSE(sdf.field_hash);
  EXPECT_EQ(sdf.preview(), nullptr);

  const std::uint64_t id = open("disc.png", 32);
  sdf.refresh(images);
  ASSERT_TRUE(sdf.field) << sdf.error.value_or("");
  EXPECT_EQ(sdf.field->width, 32u);
  EXPECT_EQ(sdf.field->levels, 256u);
  // The grey picture has four bytes for each texel, and the values one float.
  EXPECT_EQ(sdf.field->grey.size(), 32u * 32 * 4);
  EXPECT_EQ(sdf.field->values.size(), 32u * 32);
  EXPECT_GT(sdf.field->values[16 * 32 + 16], 0.5f) << "inside the disc is above the edge";
  EXPECT_LT(sdf.field->values[0], 0.5f);
  EXPECT_TRUE(sdf.view.refit && sdf.second_view.refit);
  // A new field asks both views to fit it. Clearing the flags here lets the later check show that
  // the next field asks again.
  sdf.view.refit = sdf.second_view.refit = false;
  // The address of the values stands for the measurement: the same address after a refresh means
  // that the field was kept.
  const float* measured = sdf.field->values.data();

  // The preview: rendered once per key, and only the preview follows its threshold.
  const ::sdf::RgbaImage* preview = sdf.preview();
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->width, 32u * 8);
  const std::uint8_t* drawn = preview->pixels.data();
  EXPECT_EQ(sdf.preview()->pixels.data(), drawn);
  // The preview's threshold is not one of the field's inputs. The refresh must leave the field
  // alone, and the next call to preview() must draw under a new key.
  sdf.preview_threshold = 0.6f;
  sdf.refresh(images);
  EXPECT_EQ(sdf.field->values.data(), measured);
  // A copy, because the next call to preview() replaces the key in place.
  const SdfPreviewKey before = *sdf.preview_key;
  sdf.preview();
  EXPECT_NE(*sdf.preview_key, before);

  set([](SdfSettings& s) { s.width = 16; });
  sdf.refresh(images);
  EXPECT_NE(sdf.field->values.data(), measured);
  EXPECT_EQ(sdf.field->width, 16u);
  EXPECT_TRUE(sdf.view.refit);
  EXPECT_FALSE(sdf.preview_key) << "a new field forgets the preview";

  // Resizing matters only to a plane, but a new working size is a new key all the same.
  const std::uint64_t hash = *sdf.field_hash;
  entry(id).settings.resize.enabled = true;
  entry(id).settings.resize.width = 8;
  entry(id).settings.resize.height = 8;
  sdf.refresh(images);
  // The grey output does not use the resize size, but the hash covers it and changes anyway.
  EXPECT_NE(*sdf.field_hash, hash);
  set([](SdfSettings& s) {
    s.output = SdfOutput::Plane;
    s.plane_bits = 1;
  });
  sdf.refresh(images);
  ASSERT_TRUE(sdf.field);
  // The settings still hold width 16 from before, but a plane takes the size Images makes, here
  // the resize to 8×8.
  EXPECT_EQ(sdf.field->width, 8u);
  EXPECT_EQ(sdf.field->levels, 2u);
  // One bit leaves two levels, and they lie at the ends of the range, 0 and 1. The grey picture
  // shows them as 0 and 255.
  for (float v : sdf.field->values) EXPECT_TRUE(v == 0.0f || v == 1.0f);
  EXPECT_EQ(sdf.field->grey[0], sdf.field->values[0] == 1.0f ? 255 : 0);
}

// A mask with every pixel on one side of the threshold gives a flat field: the note says so, and
// which change of Channel, Invert or Threshold gives the image an edge.
TEST_F(SdfTest, AFieldWithoutAnEdgeSaysWhyAndWhatGivesOne) {
  // 0xRRGGBBAA by pixel, on an 8×8 image with a square in its middle.
  const auto square = [](std::uint32_t in, std::uint32_t out) {
    // Captures by value, since the returned function is called after the two colours given to
    // square() are gone. The square covers pixels 2 to 5 each way, so it does not touch the
    // border.
    return [=](std::uint32_t x, std::uint32_t y) { return x >= 2 && x < 6 && y >= 2 && y < 6 ? in : out; };
  };
  struct Case {
    const char* what;
    std::function<std::uint32_t(std::uint32_t, std::uint32_t)> pixel;
    std::function<void(SdfSettings&)> set;
    // Empty when the field has an edge and must come without a note.
    std::optional<std::string> note;
  };
  // The common starts of the notes. Each case adds its threshold and its advice, so a case shows
  // only what differs.
  const std::string inside = "The mask is empty: every pixel is inside (its alpha is at or above the threshold ";
  const std::string outside = "The mask is empty: every pixel is outside (its alpha is below the threshold ";
  // The advised threshold lies midway between the two values. Alpha 0x66 and 0x33 are 0.4 and 0.2,
  // which gives 0.3, and 0x81 and 0x80 need a third decimal, 0.504. Invert is offered only where
  // it works at the present threshold: 0.9 and 0.6 become 0.1 and 0.4, on either side of 0.3. The
  // inverted greys become 0.6 and 0.8 in red, hence 0.7 there.
  const Case cases[] = {
      {"opaque, a black square on white", square(0x000000FF, 0xFFFFFFFF), [](SdfSettings&) {},
       inside + "0.5 everywhere), so the field has no edge. For an edge, choose red, green, blue or luma as the "
                "Channel."},
      {"transparent, the square in its colours", square(0x00000000, 0xFFFFFF00), [](SdfSettings&) {},
       outside + "0.5 everywhere), so the field has no edge. For an edge, choose red, green, blue or luma as the "
                 "Channel."},
      {"faint alpha, black", square(0x00000066, 0x00000033), [](SdfSettings&) {},
       outside + "0.5 everywhere), so the field has no edge. For an edge, set the Threshold to 0.3."},
      {"alpha one level apart", square(0x00000081, 0x00000080), [](SdfSettings& s) { s.threshold = 0.9; },
       outside + "0.9 everywhere), so the field has no edge. For an edge, set the Threshold to 0.504."},
      {"alpha above a low threshold", square(0x000000E6, 0x00000099), [](SdfSettings& s) { s.threshold = 0.3; },
       inside + "0.3 everywhere), so the field has no edge. For an edge, turn Invert on; or set the Threshold to "
                "0.75."},
      {"opaque greys, the alpha inverted", square(0x666666FF, 0x333333FF), [](SdfSettings& s) { s.invert = true; },
       "The mask is empty: every pixel is outside (its alpha inverted is below the threshold 0.5 everywhere), so the "
       "field has no edge. For an edge, choose red as the Channel and set the Threshold to 0.7."},
      {"one flat colour", [](std::uint32_t, std::uint32_t) { return 0x808080FFu; }, [](SdfSettings&) {},
       inside + "0.5 everywhere), so the field has no edge. The image is one flat colour: no Channel, Invert or "
                "Threshold gives it an edge."},
      {"a plane of an opaque image", square(0x000000FF, 0xFFFFFFFF),
       [](SdfSettings& s) {
         // A plane takes no padding, so this image still has no edge. In the next case, a grey
         // output, the same padding puts an empty border round the opaque picture, and that border
         // gives it one.
         s.output = SdfOutput::Plane;
         s.padding = 2;
       },
       inside + "0.5 everywhere), so the field has no edge. For an edge, choose red, green, blue or luma as the "
                "Channel."},
      {"an opaque image with padding round it", square(0x000000FF, 0xFFFFFFFF), [](SdfSettings& s) { s.padding = 2; },
       std::nullopt},
      {"a shape in the alpha", square(0xFFFFFFFF, 0xFFFFFF00), [](SdfSettings&) {}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto rgba = testing::rgba_image(8, 8, c.pixel);
    auto id = open_image_bytes(images, c.what, std::nullopt, testing::shared(core::encodeRgba8(rgba, 8, 8, 6).value()),
                               codecs, log);
    ASSERT_TRUE(id);
    images.selection = id;
    // The images share one group: each case starts from the defaults.
    set([&](SdfSettings& s) {
      // Replaces the whole struct, so nothing that an earlier case stored in the shared group is
      // left.
      s = SdfSettings{};
      c.set(s);
    });
    sdf.refresh(images);
    ASSERT_TRUE(sdf.field) << sdf.error.value_or("");
    const std::vector<std::string>& notes = sdf.field->distance.notes;
    if (!c.note) {
      // The text after << is evaluated only when the check fails, and then there is a note for
      // front() to return.
      EXPECT_TRUE(notes.empty()) << notes.front();
      continue;
    }
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0], *c.note);
  }
}

// A refusal must be remembered like a finished field. Otherwise an image that cannot be measured
// would be tried again at every refresh.
TEST_F(SdfTest, AnImageWithoutPixelsIsNotMeasuredTwice) {
  const std::uint64_t id = open("disc.png", 8);
  // Sets the size by hand and raises the revision, so the workspace sees a changed image with no
  // pixels.
  entry(id).size = {0, 8};
  ++entry(id).source_revision;
  sdf.refresh(images);
  EXPECT_FALSE(sdf.field);
  EXPECT_EQ(sdf.error, "The image has no pixels.");
  // Plants a text that the workspace would not write itself. If the second refresh measured again,
  // the real message would replace it.
  sdf.error = "marker";
  sdf.refresh(images);
  EXPECT_EQ(sdf.error, "marker");
  // A field too large for the tool is refused before anything is allocated.
  entry(id).size = {8, 8};
  set([](SdfSettings& s) {
    // 100000 × 100000 is 10^10 texels, far above the limit of 2^28 = 268,435,456.
    s.width = 100000;
    s.height = 100000;
  });
  sdf.refresh(images);
  EXPECT_FALSE(sdf.field);
  EXPECT_EQ(sdf.error, "SDF: a 100000×100000 field is more than the 268,435,456 texels this tool makes.");
}

// A field the size limit allows can still be more than the memory there is: a message.
TEST_F(SdfTest, RunningOutOfMemoryBecomesTheError) {
  open("disc.png", 8);
  set([](SdfSettings& s) {
    // 16000 × 16000 is 256,000,000 texels, just under the size limit, so the request is not
    // refused for its size. One float for each texel already takes about 1 GB, twice the 2^29
    // bytes allowed below.
    s.width = 16000;
    s.height = 16000;
    s.upscale = 1;
  });
  // The lambda is true only if refresh() returns with the message set and no field. An allocation
  // failure that escaped as an exception would not get that far.
  EXPECT_TRUE(core::testing::passes_with_memory_limit(std::uint64_t{1} << 29, [&] {
    sdf.refresh(images);
    return !sdf.field && sdf.error == "SDF: there is not enough memory for this field.";
  }));
}

TEST_F(SdfTest, TheSourceFollowsTheSelectionOnceTheChosenImageCloses) {
  EXPECT_EQ(sdf.apply_to_image(images, {}).error(), "No image: open one in Images.");
  const std::uint64_t a = open("a.png", 8), b = open("b.png", 8);
  // An image chosen in the workspace goes before the selection. Once it closes, the selection
  // decides again, and with neither there is nothing to measure.
  sdf.source = a;
  images.selection = b;
  EXPECT_EQ(sdf.resolve_source(images)->id, a);
  close_image(images, a);
  EXPECT_EQ(sdf.resolve_source(images)->id, b);
  images.selection.reset();
  sdf.refresh(images);
  EXPECT_FALSE(sdf.field);
}

// Only image a is the source, but b is in the same group, so b and the group itself must receive
// the settings too. Code that changed the one image alone would let them drift apart.
TEST_F(SdfTest, ApplyingSetsTheWholeGroupsSettings) {
  const std::uint64_t a = open("a.png", 8), b = open("b.png", 8);
  sdf.source = a;
  SdfSettings s;
  s.enabled = true;
  s.upscale = 2;
  ASSERT_TRUE(sdf.apply_to_image(images, s));
  EXPECT_EQ(entry(b).settings.sdf, s);
  EXPECT_EQ(images.groups.at("images").settings.sdf, s);
}

TEST_F(SdfTest, ThePngIsBuiltAfreshAndNamedAfterTheImage) {
  EXPECT_EQ(sdf.build_png(images).error(), "No image: open one in Images.");
  // Only the last extension is replaced, so a.b.c becomes a.b.sdf.png. A leading dot belongs to
  // the name, so .hidden keeps all of it.
  const std::pair<std::string, std::string> names[] = {{"photo.png", "photo.sdf.png"},
                                                       {"sprite", "sprite.sdf.png"},
                                                       {"a.b.c", "a.b.sdf.png"},
                                                       {".hidden", ".hidden.sdf.png"}};
  for (const auto& [name, png] : names) {
    sdf.source = open(name, 8);
    core::Result<SdfPng> built = sdf.build_png(images);
    ASSERT_TRUE(built) << built.error();
    EXPECT_EQ(built->file_name, png);
  }
  set([](SdfSettings& s) { s.output = SdfOutput::Plane; });
  EXPECT_EQ(sdf.build_png(images).error(),
            "The output is a ZORB SDF plane: it ships with the image — save the image from Images as ZORB.");

  // The dialog opens all the same, with the plain name.
  sdf.request_save(host, images);
  const dialog::SaveFile asked = std::get<dialog::SaveFile>(host.requests.at(0));
  EXPECT_EQ(asked.title, "Save the SDF as PNG");
  EXPECT_EQ(asked.file_name, "sdf.png");
  EXPECT_EQ(asked.filters, (std::vector<FileFilter>{{"PNG", {"png"}}}));
  EXPECT_EQ(asked.id, 0xA000000001u);
  // The workspace remembers the id it sent with the request, and on_save_reply uses it to
  // recognise the answer.
  EXPECT_EQ(sdf.pending_save, 0xA000000001u);
  // The refusal comes only now, after a path was chosen. As there is no caller to return it to, it
  // goes to the log with SDF: in front, and no file is written.
  sdf.on_save_reply(asked.id, std::filesystem::path("/o/x.png"), host, images, log);
  EXPECT_EQ(last_line(),
            "SDF: The output is a ZORB SDF plane: it ships with the image — save the image from Images as ZORB.");
  EXPECT_FALSE(host.fs.files.count("/o/x.png"));
}

// write_png takes its path literally, and on_save_reply is the step that completes a name from the
// dialog. The test then covers the replies that must write nothing and the paths that must be
// refused.
TEST_F(SdfTest, WritesThePathAsGivenAndTheDialogAddsAMissingExtension) {
  sdf.source = open("glyph.png", 16, "/art/glyph.png");
  host.fs.files["/art/glyph.png"] = {1, 2, 3};
  const core::Result<std::uint64_t> written = sdf.write_png("/o/out", host, images, log);
  ASSERT_TRUE(written) << written.error();
  EXPECT_EQ(host.fs.files.at("/o/out").size(), *written);
  EXPECT_EQ(last_line(), "Saved /o/out — SDF, " + std::to_string(*written) + " bytes.");

  // A name without an extension gets .png, and another extension is kept as the user typed it.
  // /o/.c counts as having none, because its dot starts the name.
  for (const auto& [chosen, file] : {std::pair{"/o/a", "/o/a.png"}, {"/o/b.bin", "/o/b.bin"}, {"/o/.c", "/o/.c.png"}}) {
    sdf.request_save(host, images);
    EXPECT_EQ(std::get<dialog::SaveFile>(host.requests.back()).file_name, "glyph.sdf.png");
    sdf.on_save_reply(*sdf.pending_save, std::filesystem::path(chosen), host, images, log);
    EXPECT_TRUE(host.fs.files.count(file)) << chosen;
    EXPECT_FALSE(sdf.pending_save);
  }
  // Cancelled: nothing written, nothing said. Another id: not this workspace's answer.
  const std::size_t lines = log.entries().size();
  sdf.request_save(host, images);
  // An answer with another id must leave the request pending, so that the real answer is still
  // accepted afterwards.
  sdf.on_save_reply(*sdf.pending_save + 1, std::filesystem::path("/o/other"), host, images, log);
  EXPECT_TRUE(sdf.pending_save);
  // No path means the dialog was cancelled. That ends the request, and the log stays at the length
  // it had before.
  sdf.on_save_reply(*sdf.pending_save, std::nullopt, host, images, log);
  EXPECT_EQ(log.entries().size(), lines);
  EXPECT_FALSE(host.fs.files.count("/o/other"));

  // Saving over the file the image came from is refused before anything is written, so its three
  // bytes stay.
  EXPECT_EQ(sdf.write_png("/art/glyph.png", host, images, log).error(),
            "could not write /art/glyph.png: that is the image this was made from");
  EXPECT_EQ(host.fs.files.at("/art/glyph.png"), (Bytes{1, 2, 3}));
  // A directory at the target makes the fake's write fail, and the error must give the path
  // together with the reason.
  host.fs.dirs.insert("/o/dir");
  EXPECT_EQ(sdf.write_png("/o/dir", host, images, log).error(), "could not write /o/dir: Is a directory");
}

// Has an independent reader confirm the size, the bit depth and the grey colour type, where the
// other tests look only at the workspace's own results.
TEST_F(SdfTest, ThePngIsGreyAtTheFieldsSizeByPngcheck) {
  // A missing tool fails the test and does not skip it, so a machine without pngcheck cannot pass
  // unnoticed.
  ASSERT_TRUE(tools::have_tool("pngcheck")) << "pngcheck comes from scripts/install-deps.sh";
  const std::filesystem::path dir = tools::scratch_dir("sdf-png");
  sdf.source = open("glyph.png", 24);
  struct Case {
    SdfOutput output;
    std::uint32_t width;
    std::string expect;
  };
  // Width 0 follows the 24-pixel source. Width 10 makes the height 10 as well, because the source
  // is square.
  const Case cases[] = {{SdfOutput::Grey8, 0, "24x24, 8-bit grayscale"},
                        {SdfOutput::Grey16, 10, "10x10, 16-bit grayscale"}};
  for (const Case& c : cases) {
    set([&](SdfSettings& s) {
      s.output = c.output;
      s.width = c.width;
    });
    // build_png makes its own field, so the refresh is here for the last check, which needs
    // sdf.field to match the new settings.
    sdf.refresh(images);
    core::Result<SdfPng> png = sdf.build_png(images);
    ASSERT_TRUE(png) << png.error();
    tools::write_file(dir / "f.png", png->bytes);
    const std::string out = (dir / "out.txt").string();
    // Sends both output streams to a file, which is read back for the wording. Exit status 0 means
    // that pngcheck accepted the whole PNG.
    EXPECT_EQ(tools::run("pngcheck " + (dir / "f.png").string() + " > " + out + " 2>&1"), 0);
    const std::vector<std::uint8_t> said = tools::read_file(out);
    EXPECT_NE(std::string(said.begin(), said.end()).find(c.expect), std::string::npos)
        << std::string(said.begin(), said.end());
    EXPECT_EQ(sdf.field->width, c.width ? c.width : 24u) << "the PNG is the field's size";
  }
}

}  // namespace
}  // namespace vantolin::ui
