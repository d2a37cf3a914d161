// Tests of the compare control: the compare mode, fit, actual size and the backdrop list.
#include "vantolin-ui/images/ui/compare_control.h"

#include <string>

#include <gtest/gtest.h>

#include "vantolin-ui/tests/images_rig.h"
#include "vantolin-ui/tests/panel_window.h"

namespace vantolin::ui {
namespace {

using testing::PanelWindow;

// Draws the compare control in a test panel window, clicks it by label, and checks both the texts
// shown and the state it leaves behind. The window's callback reads the fixture's members through
// this, so a test changes the selection, the owner or the on-model state and then calls
// window.frame() to see the effect. Member order matters: the worker exists before the workspace
// made with it, and the window comes last because its callback uses everything above it.
struct CompareControlTest : ::testing::Test {
  testing::HandWorker worker;
  ImagesWorkspace images = testing::workspace_with(worker);
  OnModelView on_model;
  ImageOwner owner = OwnerNone{};
  ImVec2 content{1920, 1080};
  PanelWindow window{[this] { compare_control(images.selection.has_value(), images, owner, on_model, content); },
                     ImVec2(900, 400)};

  // Adds an entry with an id and a size but does not select it; a test sets images.selection to
  // the same id.
  void open_image(std::uint64_t id, std::uint32_t width, std::uint32_t height) {
    ImageEntry entry;
    entry.id = id;
    entry.size = {width, height};
    images.entries.push_back(entry);
  }
};

TEST_F(CompareControlTest, ActualSizeCentresInTheWindowLessTheSidePanels) {
  open_image(1, 256, 128);
  images.selection = 1;
  images.view_zoom = 3;
  images.stage_size = ImVec2(100, 50);  // not used
  ASSERT_TRUE(show_actual_size(images, ImVec2(1920, 1080)));
  EXPECT_EQ(images.view_zoom, 1);
  // Equal margins give 552 + 256 + 552 = 1360 across and 316 + 128 + 316 = 760 down, less than the
  // 1920 by 1080 passed in. Centring in stage_size would give (100 - 256) / 2 = -78 instead.
  EXPECT_EQ(images.view_pan.x, 552);
  EXPECT_EQ(images.view_pan.y, 316);

  // The content size is first rounded to 1/32 point.
  ASSERT_TRUE(show_actual_size(images, ImVec2(1920.01f, 1080.0f)));
  // 1920.01 * 32 = 61440.32 rounds to 61440, which is 1920 again, so the exact comparison holds.
  EXPECT_EQ(images.view_pan.x, 552);
}

TEST_F(CompareControlTest, ActualSizeWithoutAnOpenSelectedImageChangesNothing) {
  images.view_zoom = 3;
  EXPECT_FALSE(show_actual_size(images, content));
  // A selection can outlive its entry: the id is set, but no entry has it.
  images.selection = 4;  // closed
  EXPECT_FALSE(show_actual_size(images, content));
  EXPECT_EQ(images.view_zoom, 3);
  EXPECT_EQ(images.view_pan.x, 0);
}

TEST_F(CompareControlTest, NothingSelectedShowsEveryControlDisabled) {
  window.frame();
  EXPECT_EQ(window.texts(), "Swipe Toggle | Fit 1:1 Backdrop: checker");
  for (const char* label : {"Toggle", "Fit", "1:1"}) {
    // The click's result is not checked, since the controls are disabled; what counts is that the
    // state below keeps its defaults. Swipe is left out because its mode is already on.
    window.click(PanelWindow::id({label}));
  }
  EXPECT_FALSE(images.toggle_compare);
  EXPECT_FALSE(images.fit_pending);
  EXPECT_EQ(images.view_zoom, 1);
  EXPECT_EQ(images.view_pan.x, 0);
}

TEST_F(CompareControlTest, ClicksSetTheModeTheFitAndTheActualSize) {
  open_image(1, 256, 128);
  images.selection = 1;
  images.view_zoom = 2;
  window.frame();
  ASSERT_TRUE(window.click(PanelWindow::id({"Toggle"})));
  EXPECT_TRUE(images.toggle_compare);
  ASSERT_TRUE(window.click(PanelWindow::id({"Swipe"})));
  EXPECT_FALSE(images.toggle_compare);
  ASSERT_TRUE(window.click(PanelWindow::id({"Fit"})));
  // The click only raises a flag; the zoom is not looked at here.
  EXPECT_TRUE(images.fit_pending);
  ASSERT_TRUE(window.click(PanelWindow::id({"1:1"})));
  EXPECT_EQ(images.view_zoom, 1);
  EXPECT_EQ(images.view_pan.x, 552);
  EXPECT_EQ(images.view_pan.y, 316);
}

TEST_F(CompareControlTest, TheBackdropComboShowsTheCurrentBackdrop) {
  images.backdrop = Backdrop::Magenta;
  window.frame();
  EXPECT_NE(window.texts().find("Backdrop: magenta"), std::string::npos);
}

TEST_F(CompareControlTest, OnModelShowsOnlyForAnOwnedImageAndItsChoicesOnlyWhileOn) {
  open_image(1, 64, 64);
  images.selection = 1;
  window.frame();
  // An image is selected, but the owner is still OwnerNone, so "On model" is absent.
  EXPECT_EQ(window.texts(), "Swipe Toggle | Fit 1:1 Backdrop: checker");
  struct Case {
    ImageOwner owner;
    const char* off;
    const char* on;
  };
  // A model's image offers both shader and filtering, a scene's only filtering.
  const Case cases[] = {
      {OwnerModel{3, "crate.glb"}, "Swipe Toggle | On model | Fit 1:1 Backdrop: checker",
       "Swipe Toggle | On model Shader Blinn–Phong (engine) Filtering As the file says | Fit 1:1 Backdrop: checker"},
      {OwnerScene{"Harbour"}, "Swipe Toggle | On model | Fit 1:1 Backdrop: checker",
       "Swipe Toggle | On model Filtering As the file says | Fit 1:1 Backdrop: checker"},
  };
  // Both rows use the same window and state, so everything the previous row changed is set again
  // first.
  for (const Case& c : cases) {
    owner = c.owner;
    on_model.on = false;
    on_model.viewer.camera.eye = {4, 4, 4};
    on_model.scene_counter_seen = 2;
    window.ui().move_to(ImVec2(-100, -100));
    window.frame();
    EXPECT_EQ(window.texts(), c.off);
    ASSERT_TRUE(window.click(PanelWindow::id({"On model"})));
    EXPECT_TRUE(on_model.on);
    // Switching on replaces the camera set above with the starting one and forgets the scene
    // counter.
    EXPECT_EQ(on_model.viewer.camera.eye, (std::array<double, 3>{0, 0.35, 1.5}));
    EXPECT_FALSE(on_model.scene_counter_seen);
    window.ui().move_to(ImVec2(-100, -100));  // its hover text would end the texts
    window.frame();
    EXPECT_EQ(window.texts(), c.on);
    // Off again: the camera is left as it is.
    on_model.viewer.camera.eye = {4, 4, 4};
    ASSERT_TRUE(window.click(PanelWindow::id({"On model"})));
    EXPECT_FALSE(on_model.on);
    EXPECT_EQ(on_model.viewer.camera.eye, (std::array<double, 3>{4, 4, 4}));
  }
}

TEST(BackdropChoices, APickOfAnotherBackdropChangesItTheCurrentOneDoesNot) {
  Backdrop backdrop = Backdrop::Checker;
  bool changed = false;
  std::string texts;
  // The call must stand on the left of ||: the other way round, once changed is true the choices
  // would no longer be drawn. Keeping the old value lets a pick survive later frames that report
  // none.
  PanelWindow window([&] { changed = backdrop_choices(backdrop) || changed; });
  window.frame();
  EXPECT_EQ(window.texts(), "checker\nblack\nwhite\nmagenta");
  ASSERT_TRUE(window.click(PanelWindow::id({"checker"})));
  EXPECT_EQ(backdrop, Backdrop::Checker);
  EXPECT_FALSE(changed);
  ASSERT_TRUE(window.click(PanelWindow::id({"white"})));
  EXPECT_EQ(backdrop, Backdrop::White);
  EXPECT_TRUE(changed);
}

}  // namespace
}  // namespace vantolin::ui
