// The whole application drawn in a windowless context at the window sizes people use, driven as a
// person would: selecting an image never moves the page, and a text cut to fit is read whole on
// hover.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include "vantolin-core/image/encode/codecless_decoder.h"
#include "vantolin-core/image/io/hdr.h"
#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/shell/workspaces.h"
#include "vantolin-ui/tests/fake_host.h"
#include "vantolin-ui/tests/headless_imgui.h"
#include "vantolin-ui/tests/image_fixtures.h"
#include "vantolin-ui/tests/imgui_driver.h"
#include "vantolin-ui/tests/models_fixture.h"

namespace vantolin::ui {
namespace {

constexpr const char* kTextureName = "GlobeTexture_albedo_final.png";
constexpr const char* kPanoramaName = "panorama_evening_sky_2k.hdr";

class ScreensSteady : public ::testing::TestWithParam<ImVec2> {
 protected:
  void SetUp() override {
    context = testing::create_headless_imgui(GetParam());
    testing::use_app_fonts();
    app = std::make_unique<App>(start_with_workspaces(AppStart{.spawn_workers = false}), context);
    app->codecs = std::shared_ptr<const core::ImageCodecs>(&core::codecless_codecs(), [](const core::ImageCodecs*) {});
    ui.emplace([this] { app->update(host); });
  }
  void TearDown() override {
    ui.reset();
    app.reset();
    ImGui::DestroyContext(context);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) ui->frame();
  }
  void show(Workspace workspace) {
    app->workspace = workspace;
    frames(4);
  }
  std::uint64_t open_image(const std::string& name, SharedBytes bytes) {
    EXPECT_TRUE(app->openers.image(*app, name, "/i/" + name, std::move(bytes)));
    frames(2);
    return app->images.entries.back().id;
  }
  // A model whose colour texture is in Images under a long file name.
  std::uint64_t open_textured_model() {
    EXPECT_TRUE(app->openers.model(*app, testing::textured_grid_glb(2, false), "globe.glb", "/m/globe.glb", app->log));
    frames(2);
    ImageEntry& texture = app->images.entries.back();
    texture.name = kTextureName;
    return texture.id;
  }
  // The window of this frame whose name starts with `prefix` (a side scroll is its panel's child).
  static const ImGuiWindow* window_named(const std::string& prefix) {
    for (const ImGuiWindow* window : GImGui->Windows)
      if (window->WasActive && std::string(window->Name).rfind(prefix, 0) == 0) return window;
    return nullptr;
  }
  static std::string name_of(const ImGuiWindow* window) { return window ? window->Name : ""; }
  std::optional<ImVec2> hover_showing(const std::string& window, const std::string& whole) {
    frames(2);
    return ui->hover_showing(window, whole);
  }

  ImGuiContext* context = nullptr;
  std::unique_ptr<App> app;
  testing::FakeHost host;
  std::optional<testing::UiDriver> ui;
};

// Whatever is selected (nothing, a plain image, a model's texture with its On model toggle), the
// bars above keep their height and the panels under them their place.
TEST_P(ScreensSteady, SelectingNeverMovesThePage) {
  const std::uint64_t plain = open_image("photo.png", testing::png_file(64, 64));
  const std::uint64_t texture = open_textured_model();
  app->images.selection.reset();
  show(Workspace::Images);
  const auto tops = [this] {
    frames(3);
    return std::pair{ImGui::FindWindowByName("##images_settings")->Pos.y,
                     ImGui::FindWindowByName("##images_assets")->Pos.y};
  };
  const auto nothing = tops();
  app->images.selection = texture;
  EXPECT_EQ(tops(), nothing) << "a model's texture selected";
  app->images.selection = plain;
  EXPECT_EQ(tops(), nothing) << "a plain image selected";
}

// The file-name boxes cut a long name in its middle, keeping its extension and the size after it,
// and show it whole on hover.
TEST_P(ScreensSteady, CutNamesAreReadWholeOnHover) {
  core::HdrImage hdr{{}, 64, 32};
  for (int i = 0; i < 64 * 32; ++i) hdr.data.insert(hdr.data.end(), {2.0f, 1.0f, 0.5f, 1.0f});
  app->images.selection = open_image(kPanoramaName, testing::shared(core::write_hdr(hdr)));
  open_textured_model();
  app->models.selected = app->models.models.back().id;

  const struct {
    const char* what;
    Workspace workspace;
    const char* window;  // a part of its name
    std::string whole;
    std::string kept;  // what the cut keeps at its end
  } cases[] = {
      {"EnvMaps' Image box", Workspace::EnvMaps, "##left_", std::string(kPanoramaName) + " — 64×32 · HDR",
       ".hdr — 64×32 · HDR"},
      {"Models' material box", Workspace::Models, "##models_inspector/", kTextureName, ".png"},
  };
  for (const auto& c : cases) {
    show(c.workspace);
    std::string window;
    for (const ImGuiWindow* w : GImGui->Windows)
      if (w->WasActive && !w->Hidden && std::string(w->Name).find(c.window) != std::string::npos) window = w->Name;
    ASSERT_FALSE(window.empty()) << c.what;

    const std::optional<ImVec2> at = hover_showing(window, c.whole);
    ASSERT_TRUE(at) << c.what << ": no hover shows the whole text";
    const float line = ImGui::GetFrameHeight();
    const std::string drawn =
        testing::drawn_in_band(ImGui::FindWindowByName(window.c_str()), at->y - line, at->y + line);
    EXPECT_EQ(drawn.find(testing::inked(c.whole)), std::string::npos) << c.what << ": " << drawn;
    EXPECT_NE(drawn.find("…"), std::string::npos) << c.what << ": " << drawn;
    EXPECT_NE(drawn.find(testing::inked(c.kept)), std::string::npos) << c.what << " keeps " << c.kept << ": " << drawn;
  }
}

// The sizes people run it at; the program sets no least size of its own.
INSTANTIATE_TEST_SUITE_P(WindowSizes, ScreensSteady,
                         ::testing::Values(ImVec2(1440, 900), ImVec2(1280, 720), ImVec2(800, 600)),
                         [](const ::testing::TestParamInfo<ImVec2>& size) {
                           return std::to_string(int(size.param.x)) + "x" + std::to_string(int(size.param.y));
                         });

}  // namespace
}  // namespace vantolin::ui
