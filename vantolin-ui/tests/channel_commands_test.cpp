// Tests of the channel commands: the channels stage's patch and report, and splitting and
// combining open images by their planes.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vantolin-ui/commands/images/image_commands.h"
#include "vantolin-ui/commands/registry/image_target.h"
#include "vantolin-ui/tests/command_rig.h"

namespace vantolin::ui {
namespace {

using testing::rgba_image;
using testing::shared;

// Every channel differs: R = 10x, G = 20y, B = 200, A = 255 - 30x.
std::vector<std::uint8_t> four_channels(std::uint32_t w, std::uint32_t h) {
  // Packs red into the top byte and alpha into the lowest: x = 3, y = 1 gives 30, 20, 200, 165.
  // Keep images within 9 columns and 13 rows, because at x = 9 the alpha 255 - 270 wraps as
  // unsigned and spills into the other channels.
  return rgba_image(w, h, [](std::uint32_t x, std::uint32_t y) {
    return (10 * x) << 24 | (20 * y) << 16 | 200u << 8 | (255 - 30 * x);
  });
}

class ChannelCommandsTest : public testing::CommandRig {
 protected:
  // PNG is lossless, so the imported source pixels can be compared directly with the bytes passed
  // in.
  void open_png(const std::string& path, const std::vector<std::uint8_t>& rgba, std::uint32_t w, std::uint32_t h) {
    import(path, shared(core::encodeRgba8(rgba, w, h, 6).value()));
  }
  // Dereferences the lookup unchecked, so the id must belong to an open image.
  const ImageEntry& entry(std::uint64_t id) { return *find_image(app.images, id); }
  // One channel of an image's source pixels.
  std::vector<std::uint8_t> plane(std::uint64_t id, int channel) {
    std::vector<std::uint8_t> out;
    const std::vector<std::uint8_t>& rgba = *entry(id).source_pixels;
    // Starts at the channel's own byte and steps a whole pixel: channel 3 reads bytes 3, 7, 11 and
    // so on.
    for (std::size_t i = channel; i < rgba.size(); i += 4) out.push_back(rgba[i]);
    return out;
  }
  const core::ChannelSettings& channels() { return current_image_settings(app.images).channels; }
};

TEST_F(ChannelCommandsTest, ChannelsSetSwitchesTheStageOnUnlessResetOrEnabledSayOtherwise) {
  struct Case {
    nlohmann::json args;
    bool enabled;
    core::ChannelSource red;
    std::string answer;
  };
  // Each case starts from green = zero with red inverted. Without a reset those settings stay, so
  // inverting green gives R0BA with both R and G inverted. A reset returns to the defaults first
  // and then applies the other arguments, so red = g is stored even though the stage is off and
  // the answer says only that. An explicit enabled wins over both the reset and the automatic
  // switch-on.
  const Case cases[] = {
      {{{"invertGreen", true}},
       true,
       core::ChannelSource::R,
       "Channels: RGBA ← R0BA, invert RG. Call app.wait before reading the result."},
      {{{"reset", true}}, false, core::ChannelSource::R, "Channels: off. Call app.wait before reading the result."},
      {{{"reset", true}, {"red", "g"}},
       false,
       core::ChannelSource::G,
       "Channels: off. Call app.wait before reading the result."},
      {{{"reset", true}, {"red", "g"}, {"enabled", true}},
       true,
       core::ChannelSource::G,
       "Channels: RGBA ← GGBA. Call app.wait before reading the result."},
      {{{"enabled", false}, {"red", "b"}},
       false,
       core::ChannelSource::B,
       "Channels: off. Call app.wait before reading the result."},
      {{{"alpha", "one"}, {"storage", "premultiply"}},
       true,
       core::ChannelSource::R,
       "Channels: RGBA ← R0B1, invert R, premultiply. Call app.wait before reading the result."},
  };
  for (const Case& c : cases) {
    // Starts over for each case, so that no setting carries into the next.
    fresh();
    app.images.groups.at("images").settings.channels =
        core::ChannelSettings{.enabled = true, .green = core::ChannelSource::Zero, .invertRed = true};
    const bool resets = c.args.contains("reset");
    EXPECT_EQ(text("channels.set", c.args), c.answer) << c.args.dump();
    EXPECT_EQ(channels().enabled, c.enabled) << c.args.dump();
    EXPECT_EQ(channels().red, c.red) << c.args.dump();
    // The inversion was set before the command, so it tells a merge into the old settings from a
    // reset.
    EXPECT_EQ(channels().invertRed, !resets) << c.args.dump();
    EXPECT_EQ(channels().green, resets ? core::ChannelSource::G : core::ChannelSource::Zero) << c.args.dump();
  }
  EXPECT_EQ(text("channels.set"), "Nothing to change.");
  // A false reset counts as no argument at all, so the stage is not switched on either.
  EXPECT_EQ(text("channels.set", {{"reset", false}}), "Nothing to change.");
}

TEST_F(ChannelCommandsTest, ChannelsGetReport) {
  EXPECT_EQ(text("channels.get"), "enabled: false\nred:     r\ngreen:   g\nblue:    b\nalpha:   a\nstorage: keep");
  // No enabled is passed, yet the report below says true: changing any of these settings switched
  // the stage on.
  text("channels.set", {{"green", "one"}, {"invertGreen", true}, {"invertAlpha", true}, {"storage", "unpremultiply"}});
  EXPECT_EQ(text("channels.get"),
            "enabled: true\nred:     r\ngreen:   one (inverted)\nblue:    b\nalpha:   a (inverted)\n"
            "storage: unpremultiply");
}

TEST_F(ChannelCommandsTest, SplitAndCombineBackGiveTheSource) {
  const auto source = four_channels(6, 3);
  open_png("/w/p.png", source, 6, 3);
  EXPECT_EQ(text("image.split", {{"target", "p.png"}}), "Opened img2, img3, img4, img5.");
  const char* const names[] = {"p.r.png", "p.g.png", "p.b.png", "p.a.png"};
  // The import took id 1 and the split numbers its images in r, g, b, a order, so channel c is
  // image 2 + c.
  for (int c = 0; c < 4; ++c) {
    EXPECT_EQ(entry(2 + c).name, names[c]);
    EXPECT_EQ(plane(2 + c, 0), plane(1, c)) << "a grey image of channel " << c;
    // 18 is one alpha byte for each of the 6×3 pixels.
    EXPECT_EQ(plane(2 + c, 3), std::vector<std::uint8_t>(18, 255)) << "grey planes are opaque";
  }
  EXPECT_EQ(
      text("image.combine", {{"red", "p.r.png"}, {"green", "p.g.png"}, {"blue", "p.b.png"}, {"alpha", "p.a.png"}}),
      "Opened p.combined.png as img6.");
  // Each grey image's own alpha is 255 everywhere, so reading that channel would lose the source's
  // transparency.
  EXPECT_EQ(*entry(6).source_pixels, source) << "the alpha slot takes an opaque grey image's grey";
  EXPECT_EQ(failure("image.split", {{"target", "img9"}}), "no image matching \"img9\"");
}

TEST_F(ChannelCommandsTest, CombineInputs) {
  open_png("/w/p.png", four_channels(4, 2), 4, 2);                                               // img1
  // The colon in this name tests how a name is told from a channel suffix. Red holds x, while
  // green and blue are 0.
  open_png("/w/a:b.png", rgba_image(4, 2, [](auto x, auto) { return x << 24 | 0xFFu; }), 4, 2);  // img2, opaque
  open_png("/w/small.png", four_channels(2, 2), 2, 2);                                           // img3
  struct Case {
    nlohmann::json args;
    std::vector<std::uint8_t> red, alpha;  // the new image's planes
  };
  const std::vector<std::uint8_t> red_of_p = plane(1, 0);
  // A bare number is a constant, so "3" is the value 3 and not an image, and 12.5 rounds to 13.
  // With a suffix, as in " 1:G ", it names an image; spaces and case do not matter. Without a
  // suffix a slot reads its own channel, except that alpha takes red from an opaque image: img1
  // gives its alpha, img2 its red. An absent alpha becomes 255. The last colon separates the
  // suffix, so "a:b.png:r" is the red of a:b.png.
  const Case cases[] = {
      {{{"red", "12.5"}, {"green", "img1"}}, std::vector<std::uint8_t>(8, 13), std::vector<std::uint8_t>(8, 255)},
      {{{"red", " 1:G "}, {"alpha", "+0"}}, plane(1, 1), std::vector<std::uint8_t>(8, 0)},
      {{{"red", "3"}, {"blue", "img1"}, {"alpha", "1"}},
       std::vector<std::uint8_t>(8, 3),
       std::vector<std::uint8_t>(8, 1)},
      {{{"red", "img1"}, {"alpha", "img1"}}, red_of_p, plane(1, 3)},
      {{{"red", "1:r"}, {"alpha", "img2"}}, red_of_p, plane(2, 0)},
      {{{"red", "a:b.png:r"}}, plane(2, 0), std::vector<std::uint8_t>(8, 255)},
  };
  for (const Case& c : cases) {
    const CommandOutput out = now("image.combine", c.args);
    ASSERT_TRUE(out.ok) << c.args.dump() << ": " << out.text;
    // A combined image is added at the end of the entries, after the inputs.
    const std::uint64_t id = app.images.entries.back().id;
    EXPECT_EQ(out.text, "Opened " + app.images.entries.back().name + " as img" + std::to_string(id) + ".");
    EXPECT_EQ(plane(id, 0), c.red) << c.args.dump();
    EXPECT_EQ(plane(id, 3), c.alpha) << c.args.dump();
  }
  // Compares only the first 20 characters, so the check does not depend on how many images the
  // cases above opened.
  EXPECT_EQ(text("image.combine", {{"green", "a:b.png:g"}, {"name", "mine.png"}}).substr(0, 20),
            "Opened mine.png as i");
  EXPECT_EQ(find_image(app.images, app.images.entries.back().id)->name, "mine.png");
  // Blue is a constant, so the default name comes from the image given for red.
  EXPECT_EQ(text("image.combine", {{"blue", "1"}, {"red", "a:b.png:b"}}).substr(0, 23), "Opened a:b.combined.png");

  const std::size_t open_before = app.images.entries.size();
  // NaN and -Infinity are read as numbers out of range, not as image names. "a:b.png" is refused
  // although an image has that name, because the text after its last colon is taken as the
  // channel. The message shows the trimmed, lower-case form, so RG appears as rg. Constants alone
  // fail because the output size comes from the images.
  const std::pair<nlohmann::json, std::string> refusals[] = {
      {{{"red", "256"}}, "256 is outside 0–255"},
      {{{"red", " -1 "}, {"green", "img1"}}, "-1 is outside 0–255"},
      {{{"green", "NaN"}}, "NaN is outside 0–255"},
      {{{"green", "-Infinity"}}, "-Infinity is outside 0–255"},
      {{{"red", "img3:x"}}, "\"x\" is not a channel: r, g, b or a"},
      {{{"red", "a:b.png"}}, "\"b.png\" is not a channel: r, g, b or a"},
      {{{"red", "img1:RG"}}, "\"rg\" is not a channel: r, g, b or a"},
      {{{"red", "img1"}, {"green", "img99:g"}}, "no image matching \"img99\""},
      {{{"red", "7"}, {"alpha", "0"}}, "Choose at least one image to combine: constants alone have no size."},
      {{{"red", "img1"}, {"green", "img3"}},
       "small.png is 2×2, the others 4×2: every image combined must be the same size."},
  };
  for (const auto& [args, message] : refusals) EXPECT_EQ(failure("image.combine", args), message) << args.dump();
  EXPECT_EQ(app.images.entries.size(), open_before) << "a refused combine opens nothing";
}

}  // namespace
}  // namespace vantolin::ui
