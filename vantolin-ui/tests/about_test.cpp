// Tests of the About window: the logo made once and shown at most 240 points wide, the texts,
// and opening and closing through the application's frame.
#include "vantolin-ui/shell/about.h"

#include <memory>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/menu/menu_bar.h"
#include "vantolin-ui/shell/workspaces.h"
#include "vantolin-ui/tests/fake_host.h"
#include "vantolin-ui/tests/fake_textures.h"
#include "vantolin-ui/tests/headless_imgui.h"
#include "vantolin-ui/tests/imgui_driver.h"

namespace vantolin::ui {
namespace {

using ::testing::HasSubstr;

constexpr const char* kAbout = "About Vantolin";

TEST(AboutLogo, IsNeverEnlargedAndScaledDownTo240PointsWide) {
  struct Case {
    std::uint32_t w, h;
    float shown_w, shown_h;
  };
  const Case cases[] = {{100, 50, 100, 50},
                        {240, 7, 240, 7},
                        {480, 480, 240, 240},
                        {600, 300, 240, 120},
                        {241, 1000, 240, 240.0f * 1000 / 241},
                        {0, 0, 0, 0}};
  for (const Case& c : cases) {
    const ImVec2 size = logo_display_size(c.w, c.h);
    EXPECT_FLOAT_EQ(size.x, c.shown_w) << c.w << "x" << c.h;
    EXPECT_FLOAT_EQ(size.y, c.shown_h) << c.w << "x" << c.h;
  }
}

TEST(AboutLogo, TheBuiltInLogoDecodesAndIsUploadedAsOneLinearTexture) {
  testing::FakeTexturePort port;
  const Texture logo = make_logo(&port);
  ASSERT_EQ(port.loaded.size(), 1u);
  EXPECT_EQ(port.loaded[0].name, "vantolin-logo");
  EXPECT_TRUE(port.loaded[0].sampling.linear);
  EXPECT_FALSE(port.loaded[0].sampling.mipmaps);
  EXPECT_EQ(port.loaded[0].bytes, std::size_t{logo.width} * logo.height * 4);
  EXPECT_GT(logo.width, 240u);  // shown scaled down, so it stays sharp on the screen
  EXPECT_NE(logo.id, nullptr);
  // Without a port it still has its size, for the layout.
  const Texture bare = make_logo(nullptr);
  EXPECT_EQ(bare.id, nullptr);
  EXPECT_EQ(bare.width, logo.width);
}

class AboutWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    context_ = testing::create_headless_imgui(ImVec2(1280.0f, 800.0f));
    app_ = std::make_unique<App>(start_with_workspaces(AppStart{.spawn_workers = false, .textures = port_}), context_);
  }
  void TearDown() override {
    app_.reset();
    ImGui::DestroyContext(context_);
  }

  const ImGuiWindow* about() {
    const ImGuiWindow* window = ImGui::FindWindowByName(kAbout);
    return window != nullptr && window->Active ? window : nullptr;
  }

  ImGuiContext* context_ = nullptr;
  std::shared_ptr<testing::FakeTexturePort> port_ = std::make_shared<testing::FakeTexturePort>();
  std::unique_ptr<App> app_;
  testing::FakeHost host;
  testing::UiDriver ui{[this] { app_->update(host); }};
};

TEST_F(AboutWindowTest, OpensFromHelpClosesWithItsButtonAndKeepsTheLogo) {
  ui.frame();
  EXPECT_EQ(about(), nullptr);
  EXPECT_TRUE(port_->loaded.empty());  // nothing is decoded before the window first shows

  run_menu_action(*app_, host, menu_action::kAbout);
  ui.frame();
  ui.frame();
  ASSERT_NE(about(), nullptr);
  ASSERT_EQ(port_->loaded.size(), 1u);
  EXPECT_FLOAT_EQ(about()->ContentSize.x, 320.0f);

  // It cannot be collapsed: a double click on its title bar leaves it open.
  const ImVec2 title(about()->Pos.x + 40, about()->Pos.y + about()->TitleBarHeight() * 0.5f);
  ImGuiIO& io = ImGui::GetIO();
  ui.move_to(title);
  for (int i = 0; i < 2; ++i) {
    io.MouseDown[0] = true;
    ui.frame();
    io.MouseDown[0] = false;
    ui.frame();
  }
  ASSERT_NE(about(), nullptr);
  EXPECT_FALSE(about()->Collapsed);

  ASSERT_TRUE(ui.click(kAbout, testing::id_in_window(kAbout, "#CLOSE")));
  EXPECT_FALSE(app_->about_open);
  ui.frame();
  EXPECT_EQ(about(), nullptr);

  // Again from the menu: the same texture, not decoded again.
  run_menu_action(*app_, host, menu_action::kAbout);
  run_menu_action(*app_, host, menu_action::kAbout);  // choosing it while open keeps it open
  ui.frame();
  EXPECT_NE(about(), nullptr);
  EXPECT_EQ(port_->loaded.size(), 1u);
  EXPECT_EQ(app_->logo->id, reinterpret_cast<ImTextureID>(std::intptr_t{1}));
}

// Where the window stands in the display order among the windows drawn this frame that are not
// popups, tooltips or children: 0 is the back.
int display_place(const ImGuiWindow* of, int* panels) {
  int place = -1, n = 0;
  for (const ImGuiWindow* window : GImGui->Windows) {
    if (!window->Active ||
        (window->Flags & (ImGuiWindowFlags_Popup | ImGuiWindowFlags_Tooltip | ImGuiWindowFlags_ChildWindow)))
      continue;
    if (window == of) place = n;
    ++n;
  }
  *panels = n;
  return place;
}

TEST_F(AboutWindowTest, OpenedAtStartItStaysInFrontOfThePanelsUntilClosed) {
  app_->about_open = true;  // as VANTOLIN_ABOUT opens it, before the first frame
  for (int i = 0; i < 3; ++i) ui.frame();
  ASSERT_NE(about(), nullptr);
  int panels = 0;
  int place = display_place(about(), &panels);
  EXPECT_EQ(place, panels - 1) << "in front of the top bar and the splitters";
  // Its close button is what the pointer finds, not a panel under it.
  const ImVec2 close(about()->Pos.x + about()->Size.x - about()->TitleBarHeight() * 0.5f,
                     about()->Pos.y + about()->TitleBarHeight() * 0.5f);
  ui.move_to(close);
  ui.frame();
  EXPECT_EQ(GImGui->HoveredWindow, about());

  // A click on each panel (which brings it forward) leaves the About window in front.
  for (const char* name : {"##top_bar", "##images_stage", "##images##split_left", "##images_assets"}) {
    const ImGuiWindow* panel = ImGui::FindWindowByName(name);
    ASSERT_NE(panel, nullptr) << name;
    const ImVec2 at(panel->Pos.x + panel->Size.x - 3, panel->Pos.y + panel->Size.y - 3);
    ui.click_at(at);
    ui.frame();
    ASSERT_NE(about(), nullptr) << name;
    place = display_place(about(), &panels);
    EXPECT_EQ(place, panels - 1) << "after a click on " << name;
  }
  ASSERT_TRUE(ui.click(kAbout, testing::id_in_window(kAbout, "#CLOSE")));
  EXPECT_FALSE(app_->about_open);
}

TEST(AboutWindowContents, NameVersionAndLibrariesCentredUnderTheLogo) {
  ImGuiContext* context = testing::create_headless_imgui(ImVec2(800.0f, 600.0f));
  const Texture logo{reinterpret_cast<ImTextureID>(std::intptr_t{9}), 480, 360};
  std::string text;
  ImGui::NewFrame();
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowContentSize(ImVec2(320, 0));
  ImGui::Begin("column", nullptr, ImGuiWindowFlags_NoDecoration);
  const float left = ImGui::GetCursorScreenPos().x;
  {
    testing::TextLog log(&text);
    about_window_contents(logo);
  }
  ImGui::End();
  ImGui::Render();
  EXPECT_EQ(text, "VANTOLIN\nVersion 3.10.0\nDear ImGui 1.86 \xC2\xB7 OpenGL 3.3");

  // Where the logo's quad was drawn: 240 × 180, in the middle of the 320-point column.
  const ImDrawList& list = *ImGui::FindWindowByName("column")->DrawList;
  ImVec2 min(1e9f, 1e9f), max(-1e9f, -1e9f);
  for (const ImDrawCmd& cmd : list.CmdBuffer) {
    if (cmd.TextureId != logo.id) continue;
    for (unsigned i = cmd.IdxOffset; i < cmd.IdxOffset + cmd.ElemCount; ++i) {
      const ImVec2 p = list.VtxBuffer[static_cast<int>(list.IdxBuffer[static_cast<int>(i)] + cmd.VtxOffset)].pos;
      min = ImVec2(std::min(min.x, p.x), std::min(min.y, p.y));
      max = ImVec2(std::max(max.x, p.x), std::max(max.y, p.y));
    }
  }
  EXPECT_FLOAT_EQ(max.x - min.x, 240.0f);
  EXPECT_FLOAT_EQ(max.y - min.y, 180.0f);
  EXPECT_FLOAT_EQ(min.x, left + 40.0f);
  ImGui::DestroyContext(context);
}

}  // namespace
}  // namespace vantolin::ui
