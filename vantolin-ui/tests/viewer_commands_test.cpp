// The 3D viewer commands on a headless App: which viewer each changes, the light and camera texts,
// and the captures, whose render jobs the test answers in place of the renderer.
#include "vantolin-ui/commands/viewers/viewer_commands.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "vantolin-core/image/io/png_reader.h"
#include "vantolin-ui/commands/registry/queue.h"
#include "vantolin-ui/tests/command_rig.h"
#include "vantolin-ui/view3d/port.h"

namespace vantolin::ui {
namespace {

// A renderer that only tells its limits; the test draws the jobs.
class LimitedPort final : public View3dPort {
 public:
  explicit LimitedPort(std::pair<std::uint32_t, std::uint32_t> limit) : limit_(limit) {}
  void add_view(ImDrawList&, SingleViewFrame) override {}
  void prepare(const ImDrawData&) override {}
  std::optional<std::pair<std::uint32_t, std::uint32_t>> largest_capture() const override { return limit_; }

 private:
  std::pair<std::uint32_t, std::uint32_t> limit_;
};

constexpr std::array<std::uint8_t, 4> kBefore{200, 0, 0, 255};
constexpr std::array<std::uint8_t, 4> kAfter{0, 200, 0, 255};

class ViewerCommands : public testing::CommandRig {
 protected:
  // The two limits differ so that a refusal's text shows which side was checked: 4096 is the
  // width's, 2048 the height's.
  ViewerCommands() { app.view3d = std::make_shared<LimitedPort>(std::pair<std::uint32_t, std::uint32_t>{4096, 2048}); }
  void open_model() { app.models.models.emplace_back().id = 1; }
  void open_clip() { app.animations.clips.emplace_back().id = 1; }
  ViewerState& models_viewer() { return app.models.viewer; }
  // Draws every queued job in one colour per side, as a paint would; the sizes it was asked for.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> render() {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> sizes;
    for (const CaptureJob& job : app.captures->hand_out()) {
      // A job whose frame has a non-zero split is painted as the before side, and one with zero as
      // the after side.
      const bool before = std::get<ViewFrame>(job.content).split != 0;
      CaptureImage image{{}, job.width, job.height};
      for (std::uint64_t i = 0; i < std::uint64_t{job.width} * job.height; ++i)
        image.rgba.insert(image.rgba.end(), (before ? kBefore : kAfter).begin(), (before ? kBefore : kAfter).end());
      // This stores the answer under the job's id. The command turns it into a result on a later
      // pass of the queue, so a test calls render() first and poll() after.
      app.captures->finish(job.id, std::move(image));
      sizes.emplace_back(job.width, job.height);
    }
    return sizes;
  }
  // The one finished result after another pass of the queue.
  std::optional<CommandOutput> poll() {
    run_command_queue(app, host);
    auto results = take_finished_commands(app);
    if (results.empty()) return std::nullopt;
    // Earlier results of the same pass are dropped here, so a test should have one command under
    // way at a time.
    return results.back().output;
  }
  std::array<std::uint8_t, 4> pixel(const CommandOutput& out, std::uint32_t x, std::uint32_t y) {
    auto decoded = core::decode_png(out.image->png);
    EXPECT_TRUE(decoded.ok());
    // Rows follow each other with four bytes a pixel: (4, 3) in a picture 5 wide starts at byte (3
    // * 5 + 4) * 4 = 76. The caller keeps x and y inside the picture and passes a result that has
    // an image.
    const std::size_t at = (std::size_t{y} * decoded->width + x) * 4;
    return {decoded->rgba[at], decoded->rgba[at + 1], decoded->rgba[at + 2], decoded->rgba[at + 3]};
  }
};

TEST_F(ViewerCommands, RenderModeGreyAndLightsGoToTheCurrentViewer) {
  EXPECT_EQ(text("light.get"), "sun 1, ambient 0.3");
  // Values outside the range are pulled to its nearest end, not refused: 9 becomes 4 and -1
  // becomes 0.
  EXPECT_EQ(text("light.set", {{"sun", 9}, {"ambient", -1}}), "sun 4, ambient 0");
  EXPECT_EQ(text("light.set"), "sun 4, ambient 0") << "no argument changes nothing";
  models_viewer().shading = ShadingModel::Pbr;
  // Sun is left out and reads 2, the PBR pair's own value; the 4 set above stays with the other
  // shading model.
  EXPECT_EQ(text("light.set", {{"ambient", 0.25}}), "sun 2, ambient 0.25");
  models_viewer().shading = ShadingModel::BlinnPhong;
  EXPECT_EQ(text("light.get"), "sun 4, ambient 0") << "each shading model keeps its own pair";

  app.workspace = Workspace::Scenes;
  EXPECT_EQ(text("view.shading", {{"mode", "wireframe"}}), "View mode set to wireframe.");
  EXPECT_EQ(models_viewer().render_mode, RenderMode::Wireframe) << "any other tab means the Models viewer";
  EXPECT_EQ(text("view.grey", {{"on", true}}), "Grey material on.");
  EXPECT_EQ(models_viewer().grey, 1);

  app.workspace = Workspace::Animations;
  EXPECT_EQ(text("view.shading", {{"mode", "overlay"}}), "View mode set to overlay.");
  EXPECT_EQ(app.animations.viewer.render_mode, RenderMode::Overlay);
  EXPECT_EQ(models_viewer().render_mode, RenderMode::Wireframe);
  EXPECT_EQ(text("light.get"), "sun 1, ambient 0.3");

  // The registry asks for the mode; a direct call without it means shaded.
  EXPECT_EQ(failure("view.shading"), "missing required argument \"mode\"");
  const CommandOutcome direct = view_shading_command(app, host, nlohmann::json::object());
  EXPECT_EQ(std::get<CommandOutcome::Done>(direct.value).output.text, "View mode set to shaded.");
  EXPECT_EQ(app.animations.viewer.render_mode, RenderMode::Shaded);
}

TEST_F(ViewerCommands, CameraNeedsAReadyViewer) {
  const std::string not_ready(kViewerNotReady);
  EXPECT_EQ(failure("camera.get"), not_ready) << "Images showing";
  // Being ready takes two things at once: the Models or Animations tab in front, and an entry open
  // in that tab. The steps here supply one without the other before supplying both.
  open_model();
  EXPECT_EQ(failure("camera.get"), not_ready) << "a model open, but Images showing";
  app.workspace = Workspace::Animations;
  EXPECT_EQ(failure("camera.set", {{"px", 1}, {"py", 2}, {"pz", 3}}), not_ready) << "no clip open";
  EXPECT_EQ(failure("capture.single"), not_ready);

  app.workspace = Workspace::Models;
  EXPECT_EQ(text("camera.get"), "pos 0 0.6 2.8  target 0 0 0");
  // Leftover motion and zoom are planted first, so the checks below fail if camera.set moves the
  // eye without clearing them.
  models_viewer().camera.yaw_velocity = 1;
  models_viewer().camera.zoom = 2;
  EXPECT_EQ(text("camera.set", {{"px", 1}, {"py", 2}, {"pz", 3}}), "Camera set.");
  EXPECT_EQ(text("camera.get"), "pos 1 2 3  target 0 0 0");
  EXPECT_EQ(models_viewer().camera.yaw_velocity, 0) << "no motion still to come";
  EXPECT_EQ(models_viewer().camera.zoom, 1);
  // The target's y is left out and reads 0. In the text 0.1234 is cut to 0.123 while 0.0001
  // survives, so precision counts from the first non-zero digit, not from the decimal point.
  text("camera.set", {{"px", -0.5}, {"py", 1e-4}, {"pz", 100}, {"tx", 0.1234}, {"tz", -2}});
  EXPECT_EQ(text("camera.get"), "pos -0.5 0.0001 100  target 0.123 0 -2");
  EXPECT_EQ(failure("camera.set", {{"px", 1}}), "missing required argument \"py\"");

  EXPECT_EQ(text("camera.preset", {{"preset", "top-far"}}), "Camera: top-far.");
  EXPECT_EQ(text("camera.get"), "pos 0 3.2 1.6  target 0 0 0");
  const CommandOutcome direct = camera_preset_command(app, host, nlohmann::json::object());
  EXPECT_EQ(std::get<CommandOutcome::Done>(direct.value).output.text, "Camera: .");
  EXPECT_EQ(text("camera.get"), "pos 0 0.35 1.5  target 0 0 0");
}

// The viewer fits the first model into the unit box; a preset frames whatever is visible.
TEST_F(ViewerCommands, CameraPresetsFrameEveryVisibleModel) {
  // Builds an entry from its bounds alone. Positions reach the viewer as (centre - first centre) /
  // first size, so the tall model's centre y of 3.5 becomes (3.5 - 0.5) / 1 = 3, and its height of
  // 6 spans y 0 to 6.
  const auto model = [](std::uint64_t id, std::array<double, 3> centre, double size, bool visible) {
    ModelEntry m;
    m.id = id;
    m.visible = visible;
    DrawScene scene;
    scene.center = centre;
    scene.size = size;
    m.before_scene = std::make_shared<const DrawScene>(std::move(scene));
    return m;
  };
  // The expected eye is target + span * (0, 0.5, 3.2), the front-far position for a span of 1.
  // With both visible, y runs from -0.5 to 6: span 6.5, middle 2.75, so the eye is at y 6 and z
  // 20.8.
  struct Case {
    const char* what;
    bool box_visible, tall_visible;
    std::array<double, 3> eye, target;
  };
  // A 1 m box at the origin, then a 6 m model standing on the ground beside it.
  const Case cases[] = {
      {"the box alone: the presets as made", true, false, {0, 0.5, 3.2}, {0, 0, 0}},
      {"both: a box from y -0.5 to 6 and 6.5 across", true, true, {0, 2.75 + 6.5 * 0.5, 6.5 * 3.2}, {0, 2.75, 0}},
      {"the tall one alone", false, true, {0, 3 + 6 * 0.5, 6 * 3.2}, {0, 3, 0}},
      {"nothing visible", false, false, {0, 0.5, 3.2}, {0, 0, 0}},
  };
  app.workspace = Workspace::Models;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Hiding the first model does not change the fit: the tall one alone is still expected at y 3
    // with span 6, measured in the hidden box's units.
    app.models.models = {model(1, {0.5, 0.5, 0.5}, 1, c.box_visible), model(2, {0.5, 3.5, 0.5}, 6, c.tall_visible)};
    EXPECT_EQ(text("camera.preset", {{"preset", "front-far"}}), "Camera: front-far.");
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(models_viewer().camera.eye[i], c.eye[i], 1e-9) << i;
      EXPECT_NEAR(models_viewer().camera.target[i], c.target[i], 1e-9) << i;
    }
  }
}

TEST_F(ViewerCommands, SingleCapturesTheirSizesAndNames) {
  open_model();
  app.workspace = Workspace::Models;
  // Never on screen, both sizes given: queued at once, rounded half up.
  queue_command_json(app, host, "capture.single", {{"side", "before"}, {"width", 10.5}, {"height", 7.4}});
  EXPECT_EQ(render(), (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{11, 7}}));
  std::optional<CommandOutput> out = poll();
  ASSERT_TRUE(out && out->ok) << (out ? out->text : "pending");
  // The bytes C3 97 are the multiplication sign in UTF-8. The literal is cut after them because a
  // hex escape runs on through hex digits, so \x97 followed by 7 would be read as one escape.
  EXPECT_EQ(out->text,
            "Captured before 11\xC3\x97"
            "7.");
  EXPECT_EQ(out->file_name, "capture-before.png");
  EXPECT_EQ(out->image->width, 11u);
  EXPECT_EQ(out->image->height, 7u);
  EXPECT_EQ(pixel(*out, 10, 6), kBefore);

  // Shown once: the canvas fills in what is not given; 0.5 rounds to a pixel.
  models_viewer().pixel_size = std::pair<std::uint32_t, std::uint32_t>{64, 48};
  queue_command_json(app, host, "capture.single", nlohmann::json::object());
  EXPECT_EQ(render(), (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{64, 48}}));
  out = poll();
  ASSERT_TRUE(out);
  EXPECT_EQ(out->text,
            "Captured after 64\xC3\x97"
            "48.");
  EXPECT_EQ(out->file_name, "capture-after.png");
  queue_command_json(app, host, "capture.single", {{"width", 0.5}});
  EXPECT_EQ(render(), (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{1, 48}}));
  ASSERT_TRUE(poll());
}

// A side that rounds below one pixel is refused before anything renders, not made 1 pixel.
TEST_F(ViewerCommands, CaptureSidesBelowAPixelAreRefused) {
  open_model();
  app.workspace = Workspace::Models;
  models_viewer().pixel_size = std::pair<std::uint32_t, std::uint32_t>{64, 48};
  struct Case {
    const char* command;
    nlohmann::json args;
    const char* message;
  };
  // 0.2 is the near miss: it rounds to 0 and is refused, where the 0.5 of the test above rounds to
  // 1 and is drawn.
  const Case cases[] = {
      {"capture.single", {{"width", -5}}, "\"width\" must be at least 1 pixel; got -5"},
      {"capture.single", {{"width", 8}, {"height", 0}}, "\"height\" must be at least 1 pixel; got 0"},
      {"capture.single", {{"width", 0.2}}, "\"width\" must be at least 1 pixel; got 0.2"},
      {"capture.split", {{"height", -1e300}}, "\"height\" must be at least 1 pixel; got -1e+300"},
      {"capture.split",
       {{"width", -std::numeric_limits<double>::infinity()}},
       "\"width\" must be at least 1 pixel; got -Infinity"},
  };
  // The message repeats the number as it was given, not rounded or clamped, so even -1e300 and
  // minus infinity must be turned away before any conversion to a pixel count.
  for (const Case& c : cases) {
    EXPECT_EQ(failure(c.command, c.args), c.message) << c.args.dump();
    EXPECT_TRUE(render().empty()) << c.args.dump();
  }
}

TEST_F(ViewerCommands, SplitCapturesJoinBothSides) {
  open_clip();
  app.workspace = Workspace::Animations;
  app.animations.viewer.pixel_size = std::pair<std::uint32_t, std::uint32_t>{30, 4};
  queue_command_json(app, host, "capture.split", {{"width", 5}});
  // Width 5 is shared as 5 / 2 = 2 for the before side and the remaining 3 for the after side; the
  // before job comes first. The height comes from the canvas.
  EXPECT_EQ(render(), (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{2, 4}, {3, 4}}));
  std::optional<CommandOutput> out = poll();
  ASSERT_TRUE(out && out->ok) << (out ? out->text : "pending");
  EXPECT_EQ(out->text,
            "Captured split 5\xC3\x97"
            "4.");
  EXPECT_EQ(out->file_name, "capture-split.png");
  EXPECT_EQ(pixel(*out, 1, 3), kBefore);
  EXPECT_EQ(pixel(*out, 4, 3), kAfter);
  // Column 2 is the first of the after side, where the divider falls; columns 1 and 4 stay clear
  // of it and keep their plain colours.
  EXPECT_NE(pixel(*out, 2, 3), kAfter) << "the divider column is lightened";

  queue_command_json(app, host, "capture.split", {{"width", 1}});
  // Half of 1 rounds down to 0, yet the before side still gets the single column, which leaves
  // nothing for an after job.
  EXPECT_EQ(render(), (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{1, 4}})) << "no after side at all";
  out = poll();
  ASSERT_TRUE(out && out->ok);
  EXPECT_EQ(out->image->width, 1u);
  EXPECT_EQ(pixel(*out, 0, 0), kBefore);
}

TEST_F(ViewerCommands, CapturesThatCannotBeDrawn) {
  open_model();
  app.workspace = Workspace::Models;
  // A side more than the GPU draws: refused before anything is queued, in the renderer's words for
  // the job (a split's job is half as wide).
  const struct {
    // In the split rows the job is checked, not the whole picture: 8000 by 2049 becomes 4000 by
    // 2049, whose height passes 2048, and 8194 halves to 4097, one past the width limit. Where
    // both sides are too long, as in the first row, the width's limit is named.
    const char* command;
    int width, height;
    const char* refusal;
  } sides[] = {
      {"capture.single", 100000, 100000,
       "100000\xC3\x97"
       "100000 is more than this GPU draws \xE2\x80\x94 4096 pixels a side at most"},
      {"capture.single", 4097, 10,
       "4097\xC3\x97"
       "10 is more than this GPU draws \xE2\x80\x94 4096 pixels a side at most"},
      {"capture.split", 8000, 2049,
       "4000\xC3\x97"
       "2049 is more than this GPU draws \xE2\x80\x94 2048 pixels a side at most"},
      {"capture.split", 8194, 20,
       "4097\xC3\x97"
       "20 is more than this GPU draws \xE2\x80\x94 4096 pixels a side at most"},
  };
  for (const auto& c : sides)
    EXPECT_EQ(failure(c.command, {{"width", c.width}, {"height", c.height}}), c.refusal) << c.command << " " << c.width;
  EXPECT_FALSE(app.captures->busy());
  queue_command_json(app, host, "capture.single", {{"width", 4096}, {"height", 8}});
  EXPECT_EQ(render(), (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{4096, 8}})) << "the limit itself is drawn";
  ASSERT_TRUE(poll());
  // Limits this high let each side through, so the pixel count is what refuses: 16385 * 16384 =
  // 268,451,840, which is 16,384 more than 2^28 = 268,435,456.
  app.view3d = std::make_shared<LimitedPort>(std::pair<std::uint32_t, std::uint32_t>{1u << 16, 1u << 16});
  EXPECT_EQ(failure("capture.single", {{"width", 16385}, {"height", 16384}}),
            "a capture of 16385\xC3\x97"
            "16384 is more than this GPU renders (65536\xC3\x97"
            "65536 at most)")
      << "past 2^28 pixels";
  EXPECT_FALSE(app.captures->busy());

  // Never on screen and a size missing: thirty polls, then it gives up.
  queue_command_json(app, host, "capture.single", {{"width", 8}});
  // Twenty-nine polls come back empty and the thirtieth carries the refusal, so a change to the
  // command's patience has to change this number too.
  for (int i = 0; i < 29; ++i) EXPECT_FALSE(poll()) << i;
  std::optional<CommandOutput> out = poll();
  ASSERT_TRUE(out);
  EXPECT_EQ(
      out->text,
      "capture.single: the 3D view has not been on screen yet \xE2\x80\x94 show it, or give --width and --height");

  // The tab changed before the jobs were queued.
  queue_command_json(app, host, "capture.single", {{"height", 8}});
  // The width is missing, so the command is still waiting for the canvas when the tab changes. It
  // looks at the viewer again on the next pass and fails there, without using up its thirty tries.
  app.workspace = Workspace::Images;
  out = poll();
  ASSERT_TRUE(out);
  EXPECT_EQ(out->text, "capture.single: " + std::string(kViewerNotReady));

  // A failed job fails the command and takes its sibling with it.
  app.workspace = Workspace::Models;
  queue_command_json(app, host, "capture.split", {{"width", 6}, {"height", 2}});
  const std::vector<CaptureJob> jobs = app.captures->hand_out();
  ASSERT_EQ(jobs.size(), 2u);
  app.captures->finish(jobs[0].id, std::string("the GPU said no"));
  app.captures->finish(jobs[1].id, CaptureImage{std::vector<std::uint8_t>(3 * 2 * 4), 3, 2});
  out = poll();
  ASSERT_TRUE(out);
  EXPECT_EQ(out->text, "capture.split: the GPU said no");
  // The after side was finished with an image, yet nothing is kept under its id: the failed
  // command has cleared both jobs, so no capture is left behind.
  EXPECT_FALSE(app.captures->is_done(jobs[1].id));
}

}  // namespace
}  // namespace vantolin::ui
