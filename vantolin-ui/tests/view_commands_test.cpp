// Tests of the view commands on a headless App: which view each one acts on, clamps and refusals.
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/commands/images/image_commands.h"
#include "vantolin-ui/commands/registry/queue.h"
#include "vantolin-ui/shell/workspaces.h"
#include "vantolin-ui/tests/fake_host.h"

namespace vantolin::ui {
namespace {

// These go into the arguments as in-memory JSON numbers. JSON text has no form for them, so dump()
// shows them as null in failure messages.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Runs commands by name against an App without worker threads, and then reads the answer text and
// the App's state directly.
class ViewCommandsTest : public ::testing::Test {
 protected:
  // Expects the command to finish within the queue call, since nothing is pumped before the
  // results are taken. An empty result is a non-fatal failure that returns a default output, so
  // the caller can go on.
  CommandOutput now(std::string_view name, const CommandArgs& args = nlohmann::json::object()) {
    queue_command_json(app, host, name, args);
    auto results = take_finished_commands(app);
    EXPECT_EQ(results.size(), 1u) << name;
    return results.empty() ? CommandOutput{} : results.back().output;
  }
  // Adds an entry with an ID, a name and a size but no pixels, and does not select it.
  void open_image(std::uint64_t id, std::uint32_t w, std::uint32_t h) {
    app.images.entries.push_back(ImageEntry{.id = id, .name = "i.png", .size = {w, h}});
  }

  App app{start_with_workspaces(AppStart{.spawn_workers = false})};
  testing::FakeHost host;
};

TEST_F(ViewCommandsTest, NothingOpenRefusesAndChangesNothing) {
  // Saved first, so the checks after the loop can show that the refused commands left no trace.
  const float zoom = app.images.view_zoom;
  const float split = app.images.split;
  struct Case {
    const char* name;
    nlohmann::json args;
  };
  // The arguments are ones that would change the state if an image were open, so each refusal
  // comes from the empty stage.
  const Case cases[] = {{"view.get", nlohmann::json::object()},
                        {"view.split", {{"fraction", 0.3}}},
                        {"view.zoom", {{"zoom", 4}}},
                        {"view.fit", nlohmann::json::object()},
                        {"view.actual", nlohmann::json::object()},
                        {"view.mode", {{"mode", "toggle"}}},
                        {"view.background", {{"background", "black"}}}};
  for (const Case& c : cases) {
    const CommandOutput out = now(c.name, c.args);
    EXPECT_FALSE(out.ok) << c.name;
    EXPECT_EQ(out.text, std::string(c.name) + ": no image loaded — the view has nothing to show");
  }
  EXPECT_EQ(app.images.view_zoom, zoom);
  EXPECT_EQ(app.images.split, split);
  EXPECT_FALSE(app.images.toggle_compare);
  EXPECT_FALSE(app.images.fit_pending);
  EXPECT_EQ(app.images.backdrop, Backdrop::Checker);
}

TEST_F(ViewCommandsTest, StageAnswersAndClamps) {
  open_image(1, 64, 48);
  struct Case {
    const char* name;
    nlohmann::json args;
    const char* answer;
  };
  // The order matters, because both NaN cases expect the value left by the case before them. Zoom
  // is held to 0.02 to 64, shown as 2.0% to 6400.0%, and the stage divider to 0 to 1.
  const Case cases[] = {
      {"view.zoom", {{"zoom", 100}}, "Zoom 6400.0%."},
      {"view.zoom", {{"zoom", 0.001}}, "Zoom 2.0%."},
      {"view.zoom", {{"zoom", 1}}, "Zoom 100.0%."},
      {"view.zoom", {{"zoom", kInf}}, "Zoom 6400.0%."},
      {"view.zoom", {{"zoom", kNaN}}, "Zoom 6400.0%."},  // NaN leaves the zoom as it was
      {"view.split", {{"fraction", 1}}, "Divider at 1.000."},
      {"view.split", {{"fraction", -kInf}}, "Divider at 0.000."},
      {"view.split", {{"fraction", 0.99}}, "Divider at 0.990."},
      {"view.split", {{"fraction", kNaN}}, "Divider at 0.990."},
      {"view.mode", {{"mode", "toggle"}}, "Mode toggle."},
      {"view.background", {{"background", "magenta"}}, "Backdrop magenta."},
      {"view.fit", nlohmann::json::object(), "Fitted."},
  };
  for (const Case& c : cases) {
    const CommandOutput out = now(c.name, c.args);
    EXPECT_TRUE(out.ok) << c.name << ": " << out.text;
    EXPECT_EQ(out.text, c.answer) << c.name << " " << c.args.dump();
  }
  // The zoom is still 64 although view.fit ran last. That command just raises fit_pending and
  // leaves the zoom itself for later.
  EXPECT_EQ(app.images.view_zoom, 64.0f);
  EXPECT_FLOAT_EQ(app.images.split, 0.99f);
  EXPECT_TRUE(app.images.toggle_compare);
  EXPECT_EQ(app.images.backdrop, Backdrop::Magenta);
  EXPECT_TRUE(app.images.fit_pending);
}

// A source point appears at pan + zoom * point, so changing the zoom must also shift the pan to
// hold the centre in place.
TEST_F(ViewCommandsTest, ZoomKeepsTheStageCentreStill) {
  open_image(1, 64, 48);
  app.images.stage_size = ImVec2(400, 300);
  app.images.view_pan = ImVec2(10, 20);
  app.images.view_zoom = 2;
  // Source point under the centre (200,150): ((200-10)/2, (150-20)/2) = (95, 65).
  ASSERT_TRUE(now("view.zoom", {{"zoom", 8}}).ok);
  // With the point (95, 65) held at the centre, the new pan is 200 - 760 = -560 and 150 - 520 =
  // -370, the values view.get prints below.
  EXPECT_FLOAT_EQ(app.images.view_pan.x + 8 * 95, 200);
  EXPECT_FLOAT_EQ(app.images.view_pan.y + 8 * 65, 150);
  EXPECT_EQ(now("view.get").text,
            "zoom:       800.0%\npan:        -560, -370\nsplit:      0.500\nmode:       swipe\nbackground: checker");
}

TEST_F(ViewCommandsTest, GetRoundsThePanHalfUp) {
  open_image(1, 64, 48);
  // -2.5 must become -2, where rounding halves away from zero would give -3. 3.5 becomes 4.
  app.images.view_pan = ImVec2(-2.5f, 3.5f);
  EXPECT_NE(now("view.get").text.find("\npan:        -2, 4\n"), std::string::npos);
}

// Sets the zoom to 1 in both cases, but moves the pan just when an image is selected, because
// centring needs that image's size.
TEST_F(ViewCommandsTest, ActualCentresTheSelectionOnly) {
  open_image(1, 64, 48);
  app.images.stage_size = ImVec2(400, 300);
  app.images.view_pan = ImVec2(7, 9);
  app.images.view_zoom = 3;
  EXPECT_EQ(now("view.actual").text, "1:1.");
  EXPECT_EQ(app.images.view_zoom, 1.0f);
  EXPECT_EQ(app.images.view_pan.x, 7.0f) << "no selection: the pan stays";
  // The selection refers to the image by the ID passed to open_image.
  app.images.selection = 1;
  EXPECT_EQ(now("view.actual").text, "1:1.");
  // Centring a 64 by 48 image on a 400 by 300 stage gives (400 - 64) / 2 = 168 and (300 - 48) / 2
  // = 126.
  EXPECT_EQ(app.images.view_pan.x, 168.0f);
  EXPECT_EQ(app.images.view_pan.y, 126.0f);
}

// Shows which commands follow the active workspace and which stay with the stage. The open image
// also lets view.zoom succeed here, as it is refused when none is open.
TEST_F(ViewCommandsTest, ThreeDWorkspacesUseTheirOwnViewer) {
  open_image(1, 64, 48);  // open images do not make the 3D viewer ready
  for (const Workspace workspace : {Workspace::Models, Workspace::Animations}) {
    app.workspace = workspace;
    for (const char* name : {"view.get", "view.split"}) {
      const CommandOutput out = now(name, {{"fraction", 0.5}});
      EXPECT_FALSE(out.ok);
      EXPECT_EQ(out.text, std::string(name) + ": the 3D viewer is not ready — open a .glb first");
    }
    // The mode is set even with nothing open, on the 3D viewer and not the stage.
    EXPECT_EQ(now("view.mode", {{"mode", "toggle"}}).text, "Mode toggle.");
    // Each 3D workspace has a viewer of its own, so the check has to look at the one belonging to
    // the active workspace.
    const ViewerState& viewer = workspace == Workspace::Models ? app.models.viewer : app.animations.viewer;
    EXPECT_EQ(viewer.hold_mode, 1);
    EXPECT_FALSE(app.images.toggle_compare);
    // The zoom always acts on the stage.
    EXPECT_EQ(now("view.zoom", {{"zoom", 2}}).text, "Zoom 200.0%.");
  }
  app.workspace = Workspace::Models;
  // One default model entry is enough to make the viewer ready.
  app.models.models.emplace_back();
  EXPECT_EQ(now("view.split", {{"fraction", 1}}).text, "Divider at 1.000.");
  // The 3D divider is held to 0.02 to 0.98, narrower than on the stage. The answer gives the
  // fraction asked for, while view.get reports the stored one, 0.020 below.
  EXPECT_EQ(app.models.viewer.split, 0.98f);
  EXPECT_EQ(now("view.split", {{"fraction", 0}}).text, "Divider at 0.000.");
  EXPECT_EQ(app.models.viewer.split, 0.02f);
  app.models.viewer.grey = 1;
  app.models.viewer.render_mode = RenderMode::Wireframe;
  EXPECT_EQ(now("view.get").text, "shading: wireframe\nmode:    toggle\nsplit:   0.020\ngrey:    on");
  // The stage keeps its own divider, untouched by the splits made in the 3D viewer.
  EXPECT_EQ(app.images.split, 0.5f);
}

}  // namespace
}  // namespace vantolin::ui
