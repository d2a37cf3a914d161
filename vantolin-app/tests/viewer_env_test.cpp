// The viewer start-up settings: each variable's accepted words, and everything else left alone.
#include "vantolin-app/viewer_env.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace vantolin::app {
namespace {

// Runs apply_viewer_env on a fresh ViewerState, with the map standing in for the process
// environment, so a test sees exactly the variables it lists. A name missing from the map comes
// back as nullopt, which keeps an unset variable apart from one set to an empty string.
ui::ViewerState applied(std::map<std::string, std::string> env) {
  ui::ViewerState viewer;
  apply_viewer_env(viewer, [&env](const char* name) -> std::optional<std::string> {
    auto found = env.find(name);
    if (found == env.end()) return std::nullopt;
    return found->second;
  });
  return viewer;
}

TEST(ViewerEnvTest, AcceptedValues) {
  const ui::ViewerState v = applied({{"VANTOLIN_SHADER", "pbr"},
                                     {"VANTOLIN_FILTERING", "aniso8"},
                                     {"VANTOLIN_MODELS_MODE", "grey,wireframe"},
                                     {"VANTOLIN_CAMERA", "top-near"},
                                     {"VANTOLIN_COMPARE", "toggle"},
                                     {"VANTOLIN_SPLIT", "1.5"}});
  EXPECT_EQ(v.shading, ui::ShadingModel::Pbr);
  EXPECT_EQ(v.filtering.kind, ui::TextureFiltering::Anisotropic);
  EXPECT_EQ(v.filtering.level, 8);
  // One variable carries two settings: "grey,wireframe" sets the grey flag here and the render
  // mode on the next line.
  EXPECT_EQ(v.grey, 1);
  EXPECT_EQ(v.render_mode, ui::RenderMode::Wireframe);
  EXPECT_EQ(v.camera.eye, (std::array<double, 3>{0, 1.8, 0.9}));
  EXPECT_EQ(v.hold_mode, 1);
  // A number out of range is clamped, not ignored: 1.5 becomes 0.98 here and -3 becomes 0.02
  // below, while 0.25 passes unchanged.
  EXPECT_EQ(v.split, 0.98f);
  EXPECT_EQ(applied({{"VANTOLIN_SHADER", "blinn-phong"}}).shading, ui::ShadingModel::BlinnPhong);
  EXPECT_EQ(applied({{"VANTOLIN_MODELS_MODE", "overlay,unlit"}}).render_mode, ui::RenderMode::Unlit);
  EXPECT_EQ(applied({{"VANTOLIN_SPLIT", "0.25"}}).split, 0.25f);
  EXPECT_EQ(applied({{"VANTOLIN_SPLIT", "-3"}}).split, 0.02f);
}

TEST(ViewerEnvTest, OtherValuesLeaveTheState) {
  const ui::ViewerState defaults;
  struct Case {
    const char* name;
    const char* value;
  };
  // Each case sets a single variable, yet every field is checked, so a value that spilled over
  // into another setting fails too. Words are matched by exact case, hence "PBR" and "Top-Far".
  for (const Case c :
       {Case{"VANTOLIN_SHADER", "PBR"}, Case{"VANTOLIN_FILTERING", "aniso3"}, Case{"VANTOLIN_MODELS_MODE", "shaded"},
        Case{"VANTOLIN_CAMERA", "Top-Far"}, Case{"VANTOLIN_COMPARE", "swipe"}, Case{"VANTOLIN_SPLIT", "0.5 "},
        Case{"VANTOLIN_SPLIT", "nan"}, Case{"VANTOLIN_SPLIT", ""}}) {
    const ui::ViewerState v = applied({{c.name, c.value}});
    EXPECT_EQ(v.shading, defaults.shading) << c.name << c.value;
    EXPECT_TRUE(ui::same_choice(v.filtering, defaults.filtering)) << c.name << c.value;
    EXPECT_EQ(v.render_mode, defaults.render_mode) << c.name << c.value;
    EXPECT_EQ(v.grey, 0) << c.name << c.value;
    EXPECT_EQ(v.camera.eye, defaults.camera.eye) << c.name << c.value;
    EXPECT_EQ(v.hold_mode, 0) << c.name << c.value;
    EXPECT_EQ(v.split, 0.5f) << c.name << c.value;
  }
  // A space after the comma: only the grey material.
  const ui::ViewerState spaced = applied({{"VANTOLIN_MODELS_MODE", "grey, wireframe"}});
  EXPECT_EQ(spaced.grey, 1);
  EXPECT_EQ(spaced.render_mode, ui::RenderMode::Shaded);
  // A camera preset resets the motion too.
  ui::ViewerState moving;
  // Both values differ from what the preset should leave, so the zeros checked below can only come
  // from applying it. The call is made directly because applied() starts from a fresh state.
  moving.camera.yaw_velocity = 3;
  moving.camera.target = {1, 1, 1};
  apply_viewer_env(moving, [](const char* name) -> std::optional<std::string> {
    if (std::string(name) == "VANTOLIN_CAMERA") return "front-far";
    return std::nullopt;
  });
  EXPECT_EQ(moving.camera.eye, (std::array<double, 3>{0, 0.5, 3.2}));
  EXPECT_EQ(moving.camera.target, (std::array<double, 3>{0, 0, 0}));
  EXPECT_EQ(moving.camera.yaw_velocity, 0);
}

}  // namespace
}  // namespace vantolin::app
