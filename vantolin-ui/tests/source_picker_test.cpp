// Tests of the source image list the SDF, EnvMaps and Sheets panels open from their combo box.
#include "vantolin-ui/panels/source_picker.h"

#include <gtest/gtest.h>

#include "vantolin-ui/tests/headless_imgui.h"
#include "vantolin-ui/tests/imgui_driver.h"

namespace vantolin::ui {
namespace {

constexpr const char* kWindow = "panel";

class SourcePickerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::create_headless_imgui(ImVec2(800.0f, 600.0f));
    images.push_back(ImageEntry{.id = 4, .name = "tree.png"});
    images.push_back(ImageEntry{.id = 9, .name = "tree.png"});  // the same name: told apart by position
    images.push_back(ImageEntry{.id = 11, .name = "rock##1.png"});
  }
  void TearDown() override { ImGui::DestroyContext(); }

  // The list in a 300×300 window at the origin, drawn once; a pick is written to `picked`.
  testing::UiDriver list_window(std::optional<std::uint64_t>& picked) {
    testing::UiDriver ui([this, &picked] {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2(300, 300));
      ImGui::Begin(kWindow, nullptr, ImGuiWindowFlags_NoDecoration);
      source_image_list(images, current, picked);
      ImGui::End();
    });
    ui.frame();
    return ui;
  }

  std::optional<std::uint64_t> pick_row(int row) {
    std::optional<std::uint64_t> picked;
    testing::UiDriver ui = list_window(picked);
    EXPECT_TRUE(ui.click(kWindow, testing::id_in_window_row(kWindow, row, "##image"))) << row;
    return picked;
  }

  std::vector<ImageEntry> images;
  std::optional<std::uint64_t> current;
};

TEST_F(SourcePickerTest, EveryOpenImageIsListedAndAPickWritesItsId) {
  EXPECT_EQ(pick_row(0), 4u);
  EXPECT_EQ(pick_row(1), 9u);
  EXPECT_EQ(pick_row(2), 11u);
  current = 9;
  EXPECT_EQ(pick_row(1), 9u);  // the current source picked again is written again
}

// A short name still makes a row as wide as the list to click on.
TEST_F(SourcePickerTest, ARowAnswersAClickPastTheEndOfItsName) {
  std::optional<std::uint64_t> picked;
  testing::UiDriver ui = list_window(picked);
  const float row_y = ImGui::GetTextLineHeightWithSpacing() * 1.5f + ImGui::GetStyle().WindowPadding.y;
  ui.click_at(ImVec2(260.0f, row_y));
  EXPECT_EQ(picked, 9u);
}

TEST_F(SourcePickerTest, NoImagesNoRows) {
  images.clear();
  std::optional<std::uint64_t> picked;
  testing::UiDriver ui([&] {
    ImGui::Begin(kWindow);
    source_image_list(images, current, picked);
    ImGui::End();
  });
  ui.frame();
  EXPECT_EQ(ImGui::FindWindowByName(kWindow)->DC.CursorMaxPos.y, ImGui::FindWindowByName(kWindow)->DC.CursorStartPos.y);
  EXPECT_FALSE(picked);
}

}  // namespace
}  // namespace vantolin::ui
