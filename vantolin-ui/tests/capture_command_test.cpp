// Tests of capture.region on a headless App: which pixels each side reads, the crop budget and the PNG.
#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vantolin-core/image/io/png_reader.h"
#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/commands/images/image_commands.h"
#include "vantolin-ui/commands/registry/queue.h"
#include "vantolin-ui/shell/workspaces.h"
#include "vantolin-ui/tests/fake_host.h"
#include "vantolin-ui/tests/image_fixtures.h"

namespace vantolin::ui {
namespace {

using testing::gradient;
using testing::rgba_image;
using testing::shared;

// JSON text has no spelling for NaN or infinity, so the crop cases put these doubles straight into
// a json object.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

class CaptureCommandTest : public ::testing::Test {
 protected:
  // Queues the command and takes its output in the same call, with no frame in between, so it
  // suits only commands that finish at once. Results left over from earlier commands would be
  // counted too, so a test must take those first. An empty list yields a default output, because
  // back() on an empty list is undefined.
  CommandOutput now(const CommandArgs& args = nlohmann::json::object()) {
    queue_command_json(app, host, "capture.region", args);
    auto results = take_finished_commands(app);
    EXPECT_EQ(results.size(), 1u);
    return results.empty() ? CommandOutput{} : results.back().output;
  }
  // An open, selected image of source pixels `source`, in the "images" group.
  ImageEntry& open(std::uint32_t w, std::uint32_t h, std::vector<std::uint8_t> source) {
    // The id is fixed at 1 to match the selection set below, so this is meant to be called once
    // per test.
    app.images.entries.push_back(
        ImageEntry{.id = 1, .name = "a.png", .source_pixels = shared(std::move(source)), .size = {w, h}});
    app.images.selection = 1;
    return app.images.entries.back();
  }
  // A finished result of w × h pixels, all of one colour.
  static PreviewOutput result_of(std::uint32_t w, std::uint32_t h, std::uint32_t colour) {
    ImagePreview preview;
    preview.output.image = shared(rgba_image(w, h, [&](std::uint32_t, std::uint32_t) { return colour; }));
    preview.output.width = w;
    preview.output.height = h;
    return preview;
  }
  // A missing image is decoded as zero bytes. Failures are recorded with EXPECT, since ASSERT
  // cannot be used in a function that returns a value, and the caller then gets an empty PngImage.
  static core::PngImage decoded(const CommandOutput& out) {
    EXPECT_TRUE(out.image.has_value());
    auto png = core::decode_png(out.image ? out.image->png : std::vector<std::uint8_t>{});
    EXPECT_TRUE(png.ok());
    return png.ok() ? *png : core::PngImage{};
  }

  // No workers are spawned, so tests that need an image processed drive the work themselves by
  // calling update_app_state frame by frame.
  App app{start_with_workspaces(AppStart{.spawn_workers = false})};
  testing::FakeHost host;
};

TEST_F(CaptureCommandTest, MagnifiedWholeLargeResultKeepsItsCentre) {
  ImageEntry& entry = open(2048, 2048, gradient(2048, 2048));
  ImagePreview preview;
  // Result and source share one buffer, so the pixel check below can read the source to know what
  // the result holds.
  preview.output.image = entry.source_pixels;
  preview.output.width = preview.output.height = 2048;
  entry.result = preview;
  app.images.groups["images"].changed = true;
  const CommandOutput out = now({{"zoom", 4}});
  ASSERT_TRUE(out.ok) << out.text;
  // No crop is given, so the command picks one: 192 source pixels at 4× make 768 output pixels a
  // side, and the origin is (2048 - 192) / 2 = 928 on both axes.
  EXPECT_EQ(
      out.text,
      "after: 192×192 at (928,928) of 2048×2048 · 4× nearest · CROPPED to fit the size budget (never downscaled)");
  EXPECT_EQ(out.file_name, "capture.png");
  ASSERT_TRUE(out.image);
  EXPECT_EQ(out.image->width, 768u);
  EXPECT_EQ(out.image->height, 768u);
  const core::PngImage png = decoded(out);
  // The offsets below assume rows of 768 pixels, so any other width has to stop the test here.
  ASSERT_EQ(png.width, 768u);
  // Output pixel (4i+a, 4j+b) is source pixel (928+i, 928+j).
  const auto& src = *entry.source_pixels;
  // (0,0) and (3,3) are opposite corners of one enlarged pixel, (4,0) starts the next, and
  // (767,767) ends the last, source (1119,1119). (401,222) lies inside: 401 / 4 = 100 and 222 / 4
  // = 55 give source (1028,983).
  for (const auto [ox, oy] : {std::pair{0u, 0u}, {3u, 3u}, {4u, 0u}, {767u, 767u}, {401u, 222u}}) {
    const std::size_t s = (std::size_t(928 + oy / 4) * 2048 + 928 + ox / 4) * 4;
    const std::size_t o = (std::size_t(oy) * 768 + ox) * 4;
    EXPECT_TRUE(std::equal(src.begin() + s, src.begin() + s + 4, png.rgba.begin() + o)) << ox << "," << oy;
  }
}

TEST_F(CaptureCommandTest, EachSideReadsItsPixels) {
  const std::vector<std::uint8_t> source = gradient(64, 48);
  ImageEntry& entry = open(64, 48, source);
  // The result is half the source's size, so the width alone tells which of the two was read.
  entry.result = result_of(32, 24, 0x11223344);
  struct Case {
    bool changed;
    const char* side;
    std::uint32_t width;
    const char* text;
  };
  // An unchanged group's after is its source, whatever result is kept.
  const Case cases[] = {
      {false, "after", 64, "after: 64×48 at (0,0) of 64×48 · 1:1"},
      {false, "before", 64, "before: 64×48 at (0,0) of 64×48 · 1:1"},
      {true, "after", 32, "after: 32×24 at (0,0) of 32×24 · 1:1"},
      {true, "before", 64, "before: 64×48 at (0,0) of 64×48 · 1:1"},
  };
  for (const Case& c : cases) {
    app.images.groups["images"].changed = c.changed;
    const CommandOutput out = now({{"side", c.side}});
    ASSERT_TRUE(out.ok) << out.text;
    EXPECT_EQ(out.text, c.text);
    const core::PngImage png = decoded(out);
    EXPECT_EQ(png.width, c.width);
    // A 64 wide picture must be the source byte for byte. The 32 wide one is the result, whose
    // first byte is red, the top byte of 0x11223344.
    if (c.width == 64) EXPECT_EQ(png.rgba, source) << c.side;
    else EXPECT_EQ(png.rgba[0], 0x11);
  }
  // A painted image's before is the picture from before the first paint.
  entry.before_pixels = shared(rgba_image(64, 48, [](std::uint32_t, std::uint32_t) { return 0xFF0000FFu; }));
  // The last case left the group marked as changed, and the before side now prefers before_pixels
  // to source_pixels.
  EXPECT_EQ(decoded(now({{"side", "before"}})).rgba, *entry.before_pixels);
  app.images.groups["images"].changed = false;
  EXPECT_EQ(decoded(now()).rgba, source) << "after shows the current (painted) source";
}

TEST_F(CaptureCommandTest, CropArgumentsClampAndNaNCountsAsAbsent) {
  open(64, 48, gradient(64, 48));
  struct Case {
    nlohmann::json args;
    const char* text;
  };
  // An x of 1000 stops at 63, the last column, which leaves a width of 1. In the infinite case the
  // zoom stops at 16, where 48 source pixels make 768 output pixels; the full 64 columns are too
  // many, so the crop keeps the middle 48, starting at (64 - 48) / 2 = 8. The height of 48 just
  // fits, so y stays 0. A zoom of 0 rises to 1.
  const Case cases[] = {
      {{{"x", 10}, {"y", 5}, {"w", 8}, {"h", 4}, {"zoom", 2}}, "after: 8×4 at (10,5) of 64×48 · 2× nearest"},
      {{{"x", 1000}}, "after: 1×48 at (63,0) of 64×48 · 1:1"},
      {{{"x", kNaN}, {"y", kNaN}, {"w", kNaN}, {"zoom", kNaN}}, "after: 64×48 at (0,0) of 64×48 · 1:1"},
      {{{"x", -kInf}, {"w", kInf}, {"zoom", kInf}},
       "after: 48×48 at (8,0) of 64×48 · 16× nearest · CROPPED to fit "
       "the size budget (never downscaled)"},
      {{{"zoom", 0}}, "after: 64×48 at (0,0) of 64×48 · 1:1"},
  };
  for (const Case& c : cases) {
    const CommandOutput out = now(c.args);
    ASSERT_TRUE(out.ok) << out.text;
    // dump() writes NaN and infinity as null, which is how those cases appear in a failure
    // message.
    EXPECT_EQ(out.text, c.text) << c.args.dump();
    ASSERT_TRUE(out.image);
    const core::PngImage png = decoded(out);
    EXPECT_EQ(png.width, out.image->width);
    EXPECT_EQ(png.height, out.image->height);
  }
}

TEST_F(CaptureCommandTest, AfterAPaletteChangeOnlyTheAfterSideIsReduced) {
  const std::vector<std::uint8_t> source = gradient(64, 48);
  host.fs.files["/in/a.png"] = *testing::png_file(64, 48);
  for (const auto& [name, args] : {std::pair<const char*, nlohmann::json>{"image.import", {{"path", "/in/a.png"}}},
                                   {"palette.set", {{"size", 4}}}})
    queue_command_json(app, host, name, args);
  // Drops the results of the two commands above; what matters is the state they leave.
  take_finished_commands(app);
  app.images.selection = app.images.entries.at(0).id;
  const std::uint64_t wait = queue_command_json(app, host, "app.wait", nlohmann::json::object());
  bool answered = false;
  // The frame limit turns a wait that is never answered into a failed assertion instead of an
  // endless loop. Time is simulated in steps of 0.1 s.
  for (int frame = 1; frame < 200 && !answered; ++frame) {
    update_app_state(app, host, FrameInput{.now = frame * 0.1});
    for (const CommandResult& result : take_finished_commands(app)) answered |= result.id == wait;
  }
  ASSERT_TRUE(answered);
  EXPECT_EQ(decoded(now({{"side", "before"}})).rgba, source);
  const std::vector<std::uint8_t> after = decoded(now()).rgba;
  std::set<std::uint32_t> colours;
  // Packs each pixel into one 32-bit key so that the set counts distinct colours, alpha included.
  // Writing i + 3 < size avoids the unsigned wrap that size - 3 would give on an empty picture.
  for (std::size_t i = 0; i + 3 < after.size(); i += 4)
    colours.insert(std::uint32_t(after[i]) << 24 | after[i + 1] << 16 | after[i + 2] << 8 | after[i + 3]);
  EXPECT_LE(colours.size(), 4u);
  // A blank or one-colour picture would also meet the upper limit, so this shows that the gradient
  // survived the reduction.
  EXPECT_GT(colours.size(), 1u);
}

TEST_F(CaptureCommandTest, AfterAFailedRunTheStatusAndTheAfterSideGiveTheErrorNotTheOldResult) {
  host.fs.files["/in/a.png"] = *testing::png_file(64, 48);
  // Runs one command and then frames until app.wait is answered, so the image's work has settled
  // on return. It also takes every finished result on the way, which now() and status() rely on.
  const auto run = [&](const char* name, const nlohmann::json& args) {
    queue_command_json(app, host, name, args);
    take_finished_commands(app);
    const std::uint64_t wait = queue_command_json(app, host, "app.wait", nlohmann::json::object());
    bool answered = false;
    for (int frame = 1; frame < 200 && !answered; ++frame) {
      update_app_state(app, host, FrameInput{.now = frame * 0.1});
      for (const CommandResult& result : take_finished_commands(app)) answered |= result.id == wait;
    }
    // ASSERT returns from the lambda only; the test itself carries on after a failure here.
    ASSERT_TRUE(answered) << name;
  };
  const auto status = [&] {
    queue_command_json(app, host, "app.status", nlohmann::json::object());
    auto results = take_finished_commands(app);
    return results.empty() ? std::string() : results.back().output.text;
  };
  run("image.import", {{"path", "/in/a.png"}});
  app.images.selection = app.images.entries.at(0).id;
  run("resize.set", {{"enabled", true}, {"width", 32}, {"height", 24}});
  EXPECT_NE(status().find("output:  32×24"), std::string::npos) << status();
  ASSERT_TRUE(now().ok);

  // Only the size changes; the resize stage stays enabled from the run before. At 4 bytes a pixel
  // this would need 40 GB, and the run is expected to fail.
  run("resize.set", {{"width", 100000}, {"height", 100000}});
  const ImageEntry& entry = app.images.entries.at(0);
  ASSERT_TRUE(entry.error);
  ASSERT_TRUE(entry.result) << "the workspace keeps the last good result to show";
  const std::string report = status();
  EXPECT_NE(report.find("\nerror:   " + *entry.error), std::string::npos) << report;
  // The entry still holds the old 32×24 result, so these lines would reappear if the report looked
  // at the result without checking the error first.
  for (const char* stale : {"output:", "format:", "palette:"})
    EXPECT_EQ(report.find(stale), std::string::npos) << report;
  const CommandOutput after = now();
  EXPECT_FALSE(after.ok);
  EXPECT_EQ(after.text, "capture.region: a.png: " + *entry.error);
  EXPECT_FALSE(after.image);
  EXPECT_TRUE(now({{"side", "before"}}).ok) << "the source is still there";

  // The next good run clears the error and reports its result again.
  run("resize.set", {{"width", 16}, {"height", 12}});
  EXPECT_NE(status().find("output:  16×12"), std::string::npos) << status();
  EXPECT_EQ(decoded(now()).width, 16u);
}

TEST_F(CaptureCommandTest, Refusals) {
  CommandOutput out = now();
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(out.text, "capture.region: no image selected — specify one by name or index");
  open(4, 4, gradient(4, 4));
  // open() selected image 1; no entry has id 9, so the selection now points at nothing.
  app.images.selection = 9;
  out = now();
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(out.text, "capture.region: No image with id \"img9\".");
  EXPECT_FALSE(out.image);
}

}  // namespace
}  // namespace vantolin::ui
