// Tests of the environment-map commands on a headless App: the settings env.set stores, what
// env.info reports, and env.save and env.send through the workspace.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vantolin-core/image/io/png_writer.h"
#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/commands/images/image_commands.h"
#include "vantolin-ui/commands/registry/queue.h"
#include "vantolin-ui/shell/workspaces.h"
#include "vantolin-ui/tests/fake_host.h"
#include "vantolin-ui/tests/image_fixtures.h"

namespace vantolin::ui {
namespace {

using core::FaceLayout;
using core::Projection;
using core::Face;

// Reaches the commands because arguments are passed as JSON values in memory; JSON text has no way
// to write it.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Runs commands through the same queue the app uses, against a fake host whose files live in a
// map. Each test starts with a fresh app, so settings, selection and open images carry over only
// between the steps of one test, where their order matters.
class EnvMapCommandsTest : public ::testing::Test {
 protected:
  // Queues one command and returns the result with its id. Results of other commands taken along
  // the way are dropped. If no result is there yet, the test is marked as failed but goes on with
  // an empty output.
  CommandOutput now(std::string_view name, const CommandArgs& args = nlohmann::json::object()) {
    const std::uint64_t id = queue_command_json(app, host, name, args);
    for (const CommandResult& result : take_finished_commands(app))
      if (result.id == id) return result.output;
    ADD_FAILURE() << name << " did not answer at once";
    return {};
  }
  // A w × h picture opened from `path` and selected.
  std::uint64_t open(const std::string& path, std::uint32_t w, std::uint32_t h) {
    // The file must be in the fake file system before the import reads it.
    host.fs.files[path] = *testing::png_file(w, h);
    EXPECT_TRUE(now("image.import", {{"path", path}}).ok);
    // The import appends its entry, so the newest one is at the back.
    app.images.selection = app.images.entries.back().id;
    return app.images.entries.back().id;
  }

  // No worker threads are started, which suits tests that expect their answers at once.
  App app{start_with_workspaces(AppStart{.spawn_workers = false})};
  testing::FakeHost host;
};

// Numbers out of range are clamped: 100000 becomes 16384, 0 samples become 1 and a yaw of 720
// becomes 360. Size and samples drop their fraction, so 300.7 is stored as 300, while yaw keeps
// it.
TEST_F(EnvMapCommandsTest, SetClampsAndStoresOnlyWhenEveryArgumentReads) {
  EXPECT_EQ(now("env.set", {{"size", 100000}, {"samples", 0}, {"yaw", 720}}).text,
            "EnvMaps settings set. env.info converts and describes the result.");
  EXPECT_EQ(app.envmaps.settings.size, 16384u);
  EXPECT_EQ(app.envmaps.settings.samples, 1u);
  EXPECT_EQ(app.envmaps.settings.yaw, 360);
  now("env.set", {{"size", 300.7}, {"samples", 3.9}, {"yaw", -12.5}});
  EXPECT_EQ(app.envmaps.settings.size, 300u);
  EXPECT_EQ(app.envmaps.settings.samples, 3u);
  EXPECT_EQ(app.envmaps.settings.yaw, -12.5);
  now("env.set", {{"size", kNaN}, {"samples", kNaN}, {"yaw", kNaN}});  // NaN leaves each as it was
  EXPECT_EQ(app.envmaps.settings.size, 300u);
  EXPECT_EQ(app.envmaps.settings.samples, 3u);
  EXPECT_EQ(app.envmaps.settings.yaw, -12.5);

  // A bad order keeps every setting, the size given with it too; the hand flag from `from` stays.
  const core::EnvMapSettings before = app.envmaps.settings;
  // The order names five faces. Size and layout are valid, yet they must not be stored, since the
  // call is refused as a whole.
  const CommandOutput out =
      now("env.set", {{"from", "cube"}, {"size", 64}, {"fromLayout", "crossV"}, {"fromOrder", "+X,-X,+Y,-Y,+Z"}});
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(out.text, "env.set: the order names six faces");
  EXPECT_EQ(app.envmaps.settings, before);
  EXPECT_TRUE(app.envmaps.from_by_hand);
  EXPECT_EQ(now("env.set", {{"toTurns", "0,45,0,0,0,0"}}).text, "env.set: \"45\" is not a turn: 0, 90, 180 or 270");

  // Each side reads its own words.
  now("env.set", {{"from", "angular"}, {"to", "cube"}, {"toLayout", "crossV"}, {"toPreset", "godot"}});
  EXPECT_EQ(app.envmaps.settings.from, Projection::Angular);
  // Only the cube settings of the side named in the call change; the input side keeps its own.
  EXPECT_EQ(app.envmaps.settings.fromCube, before.fromCube);
  EXPECT_EQ(app.envmaps.settings.toCube.layout, FaceLayout::CrossV);
  EXPECT_EQ(app.envmaps.settings.toCube.world, core::World::YUpRight);
  // The preset brings face turns as well as the axes, here for the last face, and leaves the
  // layout given beside it in place.
  EXPECT_EQ(app.envmaps.settings.toCube.turns, (std::array<std::uint8_t, 6>{0, 0, 0, 0, 0, 2}));
  env_set_command(app, host, {{"to", "somewhere"}});  // past the queue's check of the choices
  // An unknown word falls back to Equirect; the call before had set Cube.
  EXPECT_EQ(app.envmaps.settings.to, Projection::Equirect);

  // detect: the proportions are read again, even with a `from` in the same call.
  open("/in/sky.png", 64, 32);
  // Describing the input is what records the image its proportions were read for.
  now("env.info");
  ASSERT_TRUE(app.envmaps.detected_for);
  now("env.set", {{"from", "cube"}, {"detect", true}});
  EXPECT_FALSE(app.envmaps.from_by_hand);
  EXPECT_FALSE(app.envmaps.detected_for);
  // The given projection is stored, but no longer counts as set by hand, so the next reading may
  // replace it.
  EXPECT_EQ(app.envmaps.settings.from, Projection::Cube);
}

TEST_F(EnvMapCommandsTest, InfoDescribesInputAndResult) {
  EXPECT_EQ(now("env.info").text, "env.info: Nothing to convert: open an environment map in Images.");
  // An id that no open image has, which is answered differently from having no selection.
  app.images.selection = 77;
  EXPECT_EQ(now("env.info").text, "env.info: That image is not open.");
  open("/in/sky.png", 2048, 1024);
  open("/in/other.png", 8, 8);
  EXPECT_EQ(now("env.info", {{"target", "nope"}}).text, "env.info: no image matching \"nope\"");
  // Six faces of 32 in a row give the 192×32 below, and the third turn belongs to +Y.
  now("env.set", {{"size", 32}, {"toLayout", "row"}, {"toTurns", "0,0,90,0,0,0"}});
  const CommandOutput out = now("env.info", {{"target", "sky.png"}});
  ASSERT_TRUE(out.ok) << out.text;
  // The peak comes from the converted pixels, so its five characters are taken from the answer and
  // put back into the expected text.
  const std::string peak = out.text.substr(out.text.find("peak ") + 5, 5);
  EXPECT_EQ(out.text,
            "in:  sky.png 2048×1024 — Equirectangular (by its proportions)\n"
            "out: Cubemap 192×32, yaw 0°, 4 samples per pixel, peak " +
                peak +
                " → sky_cube.png\n"
                "     6×1 row, Y up, left-handed (Unity) — +X −X +Y 90° −Y +Z −Z");
  EXPECT_EQ(app.envmaps.source, app.images.entries[0].id);  // the target stays the source

  // The next call names no target, and other.png is still selected, yet sky.png is described,
  // because it stayed the source.
  now("env.set", {{"from", "cube"}, {"fromLayout", "crossH"}, {"to", "equirect"}, {"samples", 1}});
  const CommandOutput by_hand = now("env.info");
  ASSERT_TRUE(by_hand.ok) << by_hand.text;
  EXPECT_EQ(
      by_hand.text.substr(0, by_hand.text.find("\nout: ")),
      "in:  sky.png 2048×1024 — Cubemap (set by hand)\n     4×3 cross, Y up, left-handed (Unity) — +X −X +Y −Y +Z −Z");
  EXPECT_NE(by_hand.text.find(", yaw 0°, 1 samples per pixel, peak "), std::string::npos) << by_hand.text;
  EXPECT_TRUE(by_hand.text.ends_with(" → sky_equirect.png")) << by_hand.text;

  // Oversized work stops at the workspace's cap, with its message.
  now("env.set", {{"from", "equirect"}, {"to", "cube"}, {"toLayout", "crossH"}, {"size", 16384}});
  // A 4×3 cross of 16384 faces: 4 × 16384 = 65536 by 3 × 16384 = 49152.
  EXPECT_EQ(now("env.info").text, "env.info: 65536×49152 is too big: lower the size.");
}

// Runs from nothing open, through an open but unselected image, to saving and sending. The early
// steps rely on no image having been opened yet.
TEST_F(EnvMapCommandsTest, SaveAndSend) {
  CommandOutput out = now("env.save", {{"path", "/out/c.hdr"}, {"exposure", -50}});
  EXPECT_EQ(out.text, "env.save: Nothing to convert: open an environment map in Images.");
  // Clamped from -50, and stored although the save itself was refused.
  EXPECT_EQ(app.envmaps.exposure, -20.0f);  // set before anything else
  now("env.save", {{"path", "/out/c.hdr"}, {"exposure", 2.5}});
  EXPECT_EQ(app.envmaps.exposure, 2.5f);

  // Images open and none selected: the advice is to choose one.
  open("/in/sky.png", 256, 128);
  // Opening also selects, so the selection is cleared to get the other advice.
  app.images.selection.reset();
  const std::string choose =
      "Nothing to convert: no image is selected — choose one in the EnvMaps panel's Image box or select one in Images.";
  EXPECT_EQ(now("env.save", {{"path", "/out/c.hdr"}}).text, "env.save: " + choose);
  EXPECT_EQ(now("env.info").text, "env.info: " + choose);
  app.images.selection = app.images.entries[0].id;
  now("env.set", {{"size", 16}});
  out = now("env.save", {{"path", "/out/c.hdr"}});
  ASSERT_TRUE(out.ok) << out.text;
  // The reported size must equal that of the file really written.
  EXPECT_EQ(out.text, "Saved /out/c.hdr (" + std::to_string(host.fs.files.at("/out/c.hdr").size()) + " bytes).");
  EXPECT_EQ(now("env.save", {{"path", "/out/c.tif"}}).text,
            "env.save: A result is saved as .hdr, .exr or .png, not .tif.");
  EXPECT_FALSE(host.fs.files.contains("/out/c.tif"));
  // A console path with single spaces reaches the command whole; without a path it is refused.
  submit_console_line(app, host, "env.save /out/my maps/c.hdr");
  EXPECT_TRUE(host.fs.files.contains("/out/my maps/c.hdr")) << app.log.entries().back().text;
  // Left without a path, the command must fail and not pick one itself.
  EXPECT_FALSE(now("env.save").ok);
  // Never over the file the input was opened from.
  const std::vector<std::uint8_t> source = host.fs.files.at("/in/sky.png");
  // Checked by the bytes as well as the answer, since a refusal after writing would still lose the
  // source.
  EXPECT_FALSE(now("env.save", {{"path", "/in/sky.png"}}).ok);
  EXPECT_EQ(host.fs.files.at("/in/sky.png"), source);

  out = now("env.send");
  ASSERT_TRUE(out.ok) << out.text;
  // The sent result is appended as a new image, named after its source with the target projection
  // added.
  const ImageEntry& sent = app.images.entries.back();
  EXPECT_EQ(sent.name, "sky_cube.png");
  EXPECT_EQ(out.text, "Sent the result to Images as img" + std::to_string(sent.id) +
                          ". Call app.wait before reading its result.");
  // A number as target is a position counted from 1. Two images are open by now, the source and
  // the sent result.
  EXPECT_EQ(now("env.send", {{"target", "9"}}).text, "env.send: image index 9 out of range (1–2)");
}

}  // namespace
}  // namespace vantolin::ui
