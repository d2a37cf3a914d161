// The On model start-up: the walk to the first image a model or the scene uses, Images made
// current, the view switched on with the viewer variables, and the profile given to that image's group.
#include <map>

#include <gtest/gtest.h>

#include "vantolin-app/shell.h"
#include "vantolin-core/common/recipe/builtin_profiles.h"
#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/shell/workspaces.h"

namespace vantolin::app {
namespace {

class OnModelStartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 4; ++i) {
      ui::ImageEntry entry;
      entry.id = 10 + i;
      entry.name = "i" + std::to_string(i) + ".png";
      app.images.entries.push_back(entry);
    }
    // The third image is a model's texture.
    app.images.entries[2].group = "model:3";
    app.images.entries[2].origin = ui::TextureOrigin{"model:3", "albedo", "", {}};
    app.images.groups["model:3"].settings = ui::group_default_settings();
    ui::ModelEntry model;
    model.id = 3;
    model.name = "crate.glb";
    app.models.models.push_back(model);
    app.workspace = ui::Workspace::Models;
  }

  ui::App app{ui::start_with_workspaces(ui::AppStart{.spawn_workers = false})};
  std::map<std::string, std::string> env;
  EnvReader read = [this](const char* name) -> std::optional<std::string> {
    auto found = env.find(name);
    if (found == env.end()) return std::nullopt;
    return found->second;
  };
};

TEST_F(OnModelStartTest, TheWalkStopsAtTheFirstImageInUse) {
  struct Case {
    std::optional<std::string> image;
    std::optional<std::uint64_t> selected;
  };
  const Case cases[] = {
      {std::nullopt, 12},  {"0", 12}, {"1", 12},
      {"3", 12},           {"x", 12}, {"4", 13},  // nothing used from there on: the last walked
      {"9", std::nullopt},                        // past the end: the selection stays
  };
  for (const Case& c : cases) {
    app.images.selection.reset();
    app.workspace = ui::Workspace::Models;
    apply_on_model_images(app, c.image, std::nullopt, read);
    EXPECT_EQ(app.images.selection, c.selected) << c.image.value_or("unset");
    EXPECT_EQ(app.workspace, ui::Workspace::Images);
  }
}

TEST_F(OnModelStartTest, TheProfileGoesToTheSelectedImagesGroup) {
  std::optional<core::Settings> texture;
  for (const auto& profile : core::builtin_profiles())
    if (profile.id == "texture-256") texture = profile.settings;
  ASSERT_TRUE(texture);
  apply_on_model_images(app, std::nullopt, std::string("texture-256"), read);
  EXPECT_EQ(app.images.groups.at("model:3").settings, *texture);
  EXPECT_EQ(app.images.groups.at("images").settings, ui::group_default_settings());
  apply_on_model_images(app, std::nullopt, std::string("no-such-profile"), read);
  EXPECT_EQ(app.images.groups.at("images").settings, ui::group_default_settings());
}

TEST_F(OnModelStartTest, TheViewIsSwitchedOnWithTheViewerVariablesAndTheSceneFiltering) {
  app.images.entries.clear();  // with no images the view still switches on
  app.on_model.viewer.camera.eye = {4, 4, 4};
  app.on_model.scene_counter_seen = 3;
  env = {{"VANTOLIN_SHADER", "pbr"}, {"VANTOLIN_FILTERING", "point"}, {"VANTOLIN_MODELS_MODE", "unlit"}};
  apply_on_model_images(app, std::string("0"), std::nullopt, read);
  EXPECT_EQ(app.workspace, ui::Workspace::Images);
  EXPECT_TRUE(app.on_model.on);
  EXPECT_EQ(app.on_model.viewer.camera.eye, (std::array<double, 3>{0, 0.35, 1.5}));
  EXPECT_FALSE(app.on_model.scene_counter_seen);
  EXPECT_EQ(app.on_model.viewer.shading, ui::ShadingModel::Pbr);
  EXPECT_EQ(app.on_model.viewer.render_mode, ui::RenderMode::Unlit);
  EXPECT_TRUE(ui::same_choice(app.on_model.viewer.filtering, {ui::TextureFiltering::Point}));
  EXPECT_TRUE(ui::same_choice(app.on_model.view.filtering, {ui::TextureFiltering::Point}));

  // Already on: the camera is kept unless a preset is asked for; an unknown word leaves the filtering.
  app.on_model.viewer.camera.eye = {4, 4, 4};
  env = {{"VANTOLIN_FILTERING", "sharp"}};
  apply_on_model_images(app, std::nullopt, std::nullopt, read);
  EXPECT_EQ(app.on_model.viewer.camera.eye, (std::array<double, 3>{4, 4, 4}));
  EXPECT_TRUE(ui::same_choice(app.on_model.view.filtering, {ui::TextureFiltering::Point}));
  env = {{"VANTOLIN_CAMERA", "top-far"}};
  apply_on_model_images(app, std::nullopt, std::nullopt, read);
  EXPECT_EQ(app.on_model.viewer.camera.eye, (std::array<double, 3>{0, 3.2, 1.6}));
}

}  // namespace
}  // namespace vantolin::app
