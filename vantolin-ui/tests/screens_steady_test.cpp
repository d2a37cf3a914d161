// The whole application drawn in a windowless context at the window sizes people use, driven as a
// person would: what the pointer rests on stays put through a change, selecting an image never
// moves the page, a text cut to fit is read whole on hover, and SDF's Save is in reach unscrolled.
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
#include "vantolin-ui/tests/window_sizes.h"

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

// "Nothing is changed yet…" goes with the first change: the checkbox just ticked stays under the
// pointer, so a second click unticks it rather than picking 2 colours.
TEST_P(ScreensSteady, TheFirstChangeLeavesTheRowUnderThePointerWhereItIs) {
  app->images.selection = open_image("photo.png", testing::png_file(64, 64));
  show(Workspace::Images);
  const std::string panel = name_of(window_named("##images_settings/"));
  ASSERT_FALSE(panel.empty());
  const ImGuiID tick = testing::id_in_window(panel.c_str(), {"palette", "Reduce to a palette"});
  const std::optional<ImVec2> at = ui->locate(panel, tick);
  ASSERT_TRUE(at) << "the checkbox is in view";
  const bool before = app->images.groups.at("images").settings.palette.enabled;
  ui->click_at(*at);
  ASSERT_NE(app->images.groups.at("images").settings.palette.enabled, before);
  for (int i = 0; i < 6; ++i) {
    ui->frame();
    EXPECT_EQ(GImGui->HoveredId, tick) << "frame " << i << ": the row under the pointer moved";
  }
  ui->click_at(*at);
  EXPECT_EQ(app->images.groups.at("images").settings.palette.enabled, before) << "the second click unticks it";
}

// A lossy output adds notes above the format box and takes the opacity row away: the box stays
// under the pointer that chose JPEG, so choosing PNG again is one click on it.
TEST_P(ScreensSteady, ALossyOutputLeavesTheFormatBoxUnderThePointer) {
  app->images.selection = open_image("photo.png", testing::png_file(64, 64));
  show(Workspace::Images);
  ImGuiWindow* panel = ImGui::FindWindowByName(name_of(window_named("##images_settings/")).c_str());
  ASSERT_NE(panel, nullptr);
  ImGui::SetScrollY(panel, 100000);  // down to Output
  frames(3);
  const ImGuiID box = testing::id_in_window(panel->Name, {"output", "output.format", "##output.format"});
  const std::optional<ImVec2> at = ui->locate(panel->Name, box);
  ASSERT_TRUE(at) << "the format box is in view";
  ui->click_at(*at);
  ASSERT_TRUE(ui->click("##Combo_00", testing::id_in_window_row("##Combo_00", 3, "JPEG")));
  ASSERT_EQ(app->images.groups.at("images").settings.output.format, core::OutputFormat::Jpeg);
  frames(4);
  ui->move_to(*at);
  frames(2);
  EXPECT_EQ(GImGui->HoveredId, box) << "the format box moved";
}

// Lowering the sheet's max size below what the sprites need puts a note of those left out above
// the settings: the size box stays under the pointer that chose it.
TEST_P(ScreensSteady, ThePacksNoteLeavesTheMaxSizeBoxUnderThePointer) {
  for (int i = 0; i < 20; ++i) open_image("sprite_" + std::to_string(i) + ".png", testing::png_file(64, 64));
  show(Workspace::Sheets);
  frames(6);
  const std::string panel = name_of(window_named("##workspace/##sheets_settings"));
  ASSERT_FALSE(panel.empty());
  // Scrolled as far as it goes, so that the box's list opens over the panel in a short window too.
  ImGui::SetScrollY(ImGui::FindWindowByName(panel.c_str()), 100000);
  frames(3);
  const ImGuiID box = testing::id_in_window(panel.c_str(), "##max_size");
  const std::optional<ImVec2> at = ui->locate(panel, box);
  ASSERT_TRUE(at) << "the max size box is in view";
  ui->click_at(*at);
  ASSERT_TRUE(ui->click("##Combo_00", testing::id_in_window("##Combo_00", "256")));
  ASSERT_EQ(app->sheets.pack.maxSize, 256u);
  frames(4);
  ASSERT_TRUE(app->sheets.sheet && !app->sheets.sheet->left_out.empty()) << "some sprites are left out";
  ui->move_to(*at);
  frames(2);
  EXPECT_EQ(GImGui->HoveredId, box) << "the max size box moved";
}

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

// SDF's Save is in reach at the default size and below it, without scrolling the panel.
TEST_P(ScreensSteady, SdfSaveIsInReachUnscrolled) {
  app->images.selection = open_image("glyph.png", testing::png_file(32, 32));
  show(Workspace::Sdf);
  // Its label drawn whole within what the window shows.
  bool found = false;
  for (const ImGuiWindow* window : GImGui->Windows)
    if (window->WasActive && !window->Hidden)
      found = found || testing::drawn_in_band(window, window->InnerClipRect.Min.y, window->InnerClipRect.Max.y)
                               .find(testing::inked("Save PNG…")) != std::string::npos;
  EXPECT_TRUE(found) << "no Save PNG… in view anywhere as the panel stands";
  // The panel and its save row together fill the workspace's height, and no more.
  const ImGuiWindow* workspace = ImGui::FindWindowByName("##workspace");
  ASSERT_NE(workspace, nullptr);
  EXPECT_FALSE(workspace->ScrollbarY) << "the workspace scrolls: the panel reaches below it";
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

INSTANTIATE_TEST_SUITE_P(WindowSizes, ScreensSteady, testing::window_sizes(), testing::window_size_name);

}  // namespace
}  // namespace vantolin::ui
