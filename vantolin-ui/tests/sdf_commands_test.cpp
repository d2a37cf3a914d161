// Tests of the SDF commands on a headless App: the settings sdf.set stores, the report, the
// preview's zoom, threshold and colours, and sdf.save's refusals.
#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vantolin-core/image/io/png_reader.h"
#include "vantolin-core/image/io/png_writer.h"
#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/commands/registry/queue.h"
#include "vantolin-ui/commands/sdf/sdf_commands.h"
#include "vantolin-ui/shell/workspaces.h"
#include "vantolin-ui/tests/fake_host.h"
#include "vantolin-ui/tests/image_fixtures.h"

namespace vantolin::ui {
namespace {

using core::SdfSettings;
using testing::rgba_image;

// A C++ double can carry NaN into the JSON arguments, where JSON text has no such number, so the
// table below can hand NaN to sdf.set directly.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A w × h picture, transparent but for an opaque white disc of radius r at its centre.
std::vector<std::uint8_t> disc_png(std::uint32_t w, std::uint32_t h, double r) {
  // Measures from pixel centres, so the disc is symmetric about the middle of the picture. At
  // 16×16 with r = 5, pixel (0, 0) lies hypot(7.5, 7.5) ≈ 10.6 away and stays transparent. Adding
  // 0.5 also makes the subtraction a double one, where unsigned coordinates left of the centre
  // would wrap.
  const auto pixels = rgba_image(w, h, [&](std::uint32_t x, std::uint32_t y) -> std::uint32_t {
    return std::hypot(x + 0.5 - w / 2.0, y + 0.5 - h / 2.0) <= r ? 0xffffffffu : 0u;
  });
  return core::encodeRgba8(pixels, w, h, 6).value();
}

// Runs commands by name against an App that starts without worker threads, so a test can queue a
// command and read its answer on its own thread. Each test gets a new App and a new fake host, and
// within a test the images and settings carry over from one command to the next.
class SdfCommandsTest : public ::testing::Test {
 protected:
  // Queues the command, then drains the finished ones and picks its own answer by id. Other
  // answers drained on the way are dropped. A command that is still running fails the test and
  // gives an empty output, so the caller's checks go on without a crash.
  CommandOutput now(std::string_view name, const CommandArgs& args = nlohmann::json::object()) {
    const std::uint64_t id = queue_command_json(app, host, name, args);
    for (const CommandResult& result : take_finished_commands(app))
      if (result.id == id) return result.output;
    ADD_FAILURE() << name << " did not answer at once";
    return {};
  }
  // Imports through the real command from the fake file system, then takes the last entry as the
  // new image. It selects that image by hand, and the commands that name no target depend on the
  // selection.
  std::uint64_t open(const std::string& path, std::vector<std::uint8_t> png) {
    host.fs.files[path] = std::move(png);
    EXPECT_TRUE(now("image.import", {{"path", path}}).ok);
    app.images.selection = app.images.entries.back().id;
    return app.images.entries.back().id;
  }
  // The id must belong to an open image, since the result of find_image is dereferenced without a
  // test.
  const SdfSettings& settings_of(std::uint64_t id) { return find_image(app.images, id)->settings.sdf; }

  App app{start_with_workspaces(AppStart{.spawn_workers = false})};
  testing::FakeHost host;
};

// Checks each stored field against its limits. The expected value is built by changing a default
// SdfSettings, so a field the case leaves out must come back at its default.
TEST_F(SdfCommandsTest, SetClampsEachFieldAndSpreadComesFirst) {
  const std::uint64_t id = open("/in/disc.png", disc_png(16, 16, 5));
  struct Case {
    nlohmann::json args;
    std::function<void(SdfSettings&)> expect;  // from the defaults, after a reset
  };
  // Spread sets both sides and a side given by name then wins: spread 10 with inside 2 stores 2 in
  // and 10 out, whatever the order of the JSON keys. Whole-number fields drop the fraction, so 2.9
  // becomes 2, and the limits apply after that: width -4 becomes 0 and upscale 0.5 becomes 1.
  const Case cases[] = {
      {{{"spread", 10}, {"inside", 2}}, [](SdfSettings& s) { s.inside = 2, s.outside = 10; }},
      {{{"spread", 1000}}, [](SdfSettings& s) { s.inside = s.outside = 256; }},
      {{{"spread", 0}}, [](SdfSettings& s) { s.inside = s.outside = 0.05; }},
      {{{"planeBits", 7}}, [](SdfSettings& s) { s.plane_bits = 3; }},
      {{{"planeBits", 0}}, [](SdfSettings& s) { s.plane_bits = 1; }},
      {{{"upscale", 0.5}}, [](SdfSettings& s) { s.upscale = 1; }},
      {{{"upscale", 2.9}}, [](SdfSettings& s) { s.upscale = 2; }},
      {{{"levels", 70000}, {"width", 9000}, {"height", 2}},
       [](SdfSettings& s) { s.levels = 65536, s.width = 8192, s.height = 2; }},
      {{{"padding", 2000}}, [](SdfSettings& s) { s.padding = 1024; }},
      {{{"width", 2.9}, {"height", -4}}, [](SdfSettings& s) { s.width = 2, s.height = 0; }},
      {{{"threshold", 1.5}, {"edge", -1}}, [](SdfSettings& s) { s.threshold = 1, s.edge = 0; }},
      {{{"upscale", kNaN}, {"threshold", kNaN}}, [](SdfSettings&) {}},  // NaN leaves each as it was
      {{{"enabled", true},
        {"output", "grey16"},
        {"channel", "luma"},
        {"invert", true},
        {"mask", "hard"},
        {"method", "antialiased"},
        {"downscale", "tent"}},
       [](SdfSettings& s) {
         s.enabled = s.invert = true;
         s.output = sdf::SdfOutput::Grey16, s.channel = sdf::SdfChannel::Luma, s.mask = sdf::SdfMask::Hard;
         s.method = sdf::SdfMethod::Antialiased, s.downscale = sdf::SdfDownscale::Tent;
       }},
  };
  // The same image serves every case, so each one sends reset as well. Without it the values of
  // one case would leak into the next and the comparison with the defaults would fail.
  for (const Case& c : cases) {
    nlohmann::json args = c.args;
    args["reset"] = true;
    SdfSettings expected;
    c.expect(expected);
    const CommandOutput out = now("sdf.set", args);
    ASSERT_TRUE(out.ok) << out.text;
    EXPECT_EQ(settings_of(id), expected) << c.args.dump();
    // The command stores into the image's group as well as the image, and the two must agree.
    EXPECT_EQ(app.images.groups.at(find_image(app.images, id)->group).settings.sdf, expected) << c.args.dump();
  }
  // Without reset the image's own settings are the start.
  now("sdf.set", {{"inside", 3}});
  now("sdf.set", {{"outside", 7}});
  EXPECT_EQ(settings_of(id).inside, 3);
  EXPECT_EQ(settings_of(id).outside, 7);
  // Reset with no other field is a valid call and leaves the plain defaults.
  now("sdf.set", {{"reset", true}});
  EXPECT_EQ(settings_of(id), SdfSettings{});
}

// Goes through the refusals in order: no image open, images open but none selected, a target that
// matches nothing. It ends with a target that does match, because that one changes which image the
// later commands use.
TEST_F(SdfCommandsTest, FailuresChangeNothing) {
  EXPECT_EQ(now("sdf.info").text, "sdf.info: No image: open one in Images.");
  EXPECT_EQ(now("sdf.set", {{"inside", 2}}).text, "sdf.set: No image: open one in Images.");
  EXPECT_EQ(now("sdf.preview").text, "sdf.preview: No image: open one in Images.");
  const std::uint64_t id = open("/in/disc.png", disc_png(16, 16, 5));
  open("/in/other.png", disc_png(8, 8, 2));
  // Images open and none chosen: the advice is to choose one, not to open one.
  app.images.selection.reset();
  // Starts at the colon because the loop puts each command's name in front.
  const std::string choose =
      ": No image selected: choose one in the SDF panel's Image box, select one in Images, or name one with target.";
  for (const char* name : {"sdf.info", "sdf.set", "sdf.preview"}) EXPECT_EQ(now(name).text, name + choose);
  EXPECT_EQ(settings_of(id), SdfSettings{});
  const CommandOutput out = now("sdf.set", {{"target", "missing.png"}, {"inside", 2}});
  EXPECT_EQ(out.text, "sdf.set: no image matching \"missing.png\"");
  // The failed lookup must leave the workspace's source unset. Otherwise the next command would
  // work on an image that the user did not choose.
  EXPECT_FALSE(app.sdf.source);
  EXPECT_EQ(settings_of(id), SdfSettings{});
  // A target that resolves stays the workspace's image.
  ASSERT_TRUE(now("sdf.set", {{"target", "disc.png"}, {"inside", 2}}).ok);
  EXPECT_EQ(app.sdf.source, id);
  // The selection is still empty here, so sdf.info finds the image only through the source that
  // the last command set. The prefix is 16 bytes long, not 15, because × takes two bytes in UTF-8.
  EXPECT_EQ(now("sdf.info").text.substr(0, 16), "disc.png 16×16:");
}

TEST_F(SdfCommandsTest, ReportDescribesTheField) {
  open("/in/disc.png", disc_png(64, 64, 20));
  const CommandOutput out = now("sdf.info");
  ASSERT_TRUE(out.ok) << out.text;
  const std::string first = out.text.substr(0, out.text.find('\n'));
  EXPECT_EQ(first,
            "disc.png 64×64: not shipped as an SDF · PNG 8-bit, 256 levels, 64×64 (the source's) + 0 padding · "
            "mask: alpha, smooth edge at 0.5 · ×4 upscale, exact distance, centre downscale · spread 4 in / 4 "
            "out, edge value 0.5");
  // The second line starts after the newline, hence the + 1. Its head ends with the minus sign of
  // the lowest distance, which leaves the exact figures free.
  const std::string second = out.text.substr(first.size() + 1);
  const std::string head = "field: 64×64, 256 levels, 4× high resolution per texel; distances -";
  ASSERT_EQ(second.substr(0, head.size()), head) << second;
  // About π·20² texels lie inside the disc.
  const std::size_t of = second.find(" of 4096 texels inside");
  ASSERT_NE(of, std::string::npos) << second;
  // Steps back from " of 4096" to the space in front of the count, and stoul then reads digits up
  // to the next space. 4096 is 64 × 64, and the disc should cover about 1257 of those texels.
  const std::size_t inside = std::stoul(second.substr(second.rfind(' ', of - 1) + 1));
  EXPECT_NEAR(double(inside), 3.14159 * 400, 40) << second;
}

// At ×16 a 600×600 field needs 9600² ≈ 92 million high-resolution pixels, against a limit of 4096²
// = 16,777,216. ×7 gives 4200² = 17,640,000, still too many, and ×6 gives 3600² = 12,960,000,
// which fits.
TEST_F(SdfCommandsTest, AnUpscaleOverTheCapIsLoweredWithANote) {
  open("/in/big.png", disc_png(600, 600, 200));
  const CommandOutput out = now("sdf.set", {{"upscale", 16}});
  ASSERT_TRUE(out.ok) << out.text;
  EXPECT_NE(out.text.find("\nfield: 600×600, 256 levels, 6× high resolution per texel; "), std::string::npos)
      << out.text;
  EXPECT_TRUE(
      out.text.ends_with("\nnote: upscale lowered: 6× the output instead of 16×, to stay within 16777216 "
                         "high-resolution pixels"))
      << out.text;
}

TEST_F(SdfCommandsTest, PreviewZoomAndColours) {
  open("/in/disc.png", disc_png(10, 10, 3));
  CommandOutput out = now("sdf.preview", {{"zoom", 64}, {"threshold", 0.3}});
  ASSERT_TRUE(out.ok) << out.text;
  EXPECT_EQ(out.text, "10×10 field at 64× (640×640), threshold 0.3, softness 0");
  EXPECT_EQ(out.file_name, "sdf-preview.png");
  ASSERT_TRUE(out.image);
  EXPECT_EQ(out.image->width, 640u);
  auto png = core::decode_png(out.image->png);
  ASSERT_TRUE(png.ok());
  std::set<std::uint32_t> colours;
  // Packs red, green and blue into one number and leaves alpha out, so the set holds the distinct
  // colours.
  for (std::size_t i = 0; i + 3 < png->rgba.size(); i += 4)
    colours.insert(std::uint32_t(png->rgba[i]) << 16 | png->rgba[i + 1] << 8 | png->rgba[i + 2]);
  EXPECT_EQ(colours, (std::set<std::uint32_t>{0xf0f0f0, 0x181a20}));  // a hard test: ink or ground

  // The settings stay; out-of-range values clamp.
  out = now("sdf.preview", {{"softness", 2}, {"threshold", -1}});
  // This call names no zoom and still gets 64×, so the zoom comes from the workspace, where the
  // call before stored it. Threshold -1 is held to 0 and softness 2 to 0.5.
  EXPECT_EQ(out.text, "10×10 field at 64× (640×640), threshold 0, softness 0.5");
  EXPECT_EQ(app.sdf.preview_zoom, 64u);

  open("/in/big.png", disc_png(256, 256, 90));
  out = now("sdf.preview", {{"zoom", 64}, {"softness", 0.1}});
  // 64× would make a side of 16384. The preview is held to 2^22 pixels, which is 2048 × 2048, so
  // 256 texels get 8×. The threshold is still the 0 of the call before.
  EXPECT_EQ(out.text, "256×256 field at 8× (2048×2048), threshold 0, softness 0.1");
  EXPECT_EQ(app.sdf.preview_zoom, 64u);  // the asked zoom is kept; only this answer is lowered
}

TEST_F(SdfCommandsTest, SaveWritesTheGreyPngAndRefusesPlanesAndTheSource) {
  const std::uint64_t id = open("/in/disc.png", disc_png(32, 32, 10));
  now("sdf.set", {{"enabled", true}, {"output", "grey16"}});
  CommandOutput out = now("sdf.save", {{"path", "/out/d.png"}});
  ASSERT_TRUE(out.ok) << out.text;
  const std::vector<std::uint8_t>& written = host.fs.files.at("/out/d.png");
  EXPECT_EQ(out.text, "Saved /out/d.png (" + std::to_string(written.size()) + " bytes).");
  // In a PNG the bit depth follows the 8-byte signature, the chunk's length and type (4 + 4) and
  // the width and height (4 + 4), which puts it at offset 24.
  EXPECT_EQ(written[24], 16) << "bit depth";

  now("sdf.set", {{"output", "plane"}});
  out = now("sdf.save", {{"path", "/out/p.png"}});
  EXPECT_EQ(out.text,
            "sdf.save: The output is a ZORB SDF plane: it ships with the image — save the image from Images as ZORB.");
  EXPECT_FALSE(host.fs.files.contains("/out/p.png"));

  // Back to a grey output, so that the refusal below comes from the path and not from the plane.
  now("sdf.set", {{"output", "grey8"}});
  // A copy, so that it still holds the old bytes if the save were to overwrite the file.
  const std::vector<std::uint8_t> source = host.fs.files.at("/in/disc.png");
  out = now("sdf.save", {{"path", "/in/disc.png"}, {"target", "img" + std::to_string(id)}});
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(host.fs.files.at("/in/disc.png"), source);
}

}  // namespace
}  // namespace vantolin::ui
