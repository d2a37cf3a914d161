// Tests of the Channels section: the swizzle rows, the split button and the combine planes.
#include "vantolin-ui/images/ui/inspector/channel_rows.h"

#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "vantolin-ui/tests/images_rig.h"
#include "vantolin-ui/tests/panel_window.h"

namespace vantolin::ui {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testing::PanelWindow;

// Draws the real section in a test window. The lambdas given to PanelWindow refer to the fixture's
// members, so a test can change images or channels between frames and read the effect in the next
// texts().
class ChannelRowsTest : public ::testing::Test {
 protected:
  void SetUp() override { images.emplace(testing::workspace_with(worker)); }
  // Adds a bare entry with only an id and a name, which is all these tests need for the section to
  // list it.
  void open(std::uint64_t id, const char* name) {
    ImageEntry entry;
    entry.id = id;
    entry.name = name;
    images->entries.push_back(entry);
  }
  // Opens the collapsed combine section.
  void open_combine(PanelWindow& panel) {
    // A failed ASSERT here returns from this helper only; the calling test carries on.
    ASSERT_TRUE(panel.click(PanelWindow::id({"channels", "Combine from channels"})));
  }

  // Must come before images, which SetUp builds from it.
  testing::HandWorker worker;
  std::optional<ImagesWorkspace> images;
  core::ChannelSettings channels;
};

TEST_F(ChannelRowsTest, SwizzleOffHidesTheRowsButNotSplitAndCombine) {
  open(3, "a.png");
  PanelWindow panel([&] { channels_section(channels, *images, 3); });
  std::string text = panel.texts();
  EXPECT_THAT(text, HasSubstr("Swizzle each channel from any channel"));
  EXPECT_THAT(text, Not(HasSubstr("invert")));
  EXPECT_THAT(text, Not(HasSubstr("Alpha storage")));
  EXPECT_THAT(text, HasSubstr("Split into channels"));
  EXPECT_THAT(text, HasSubstr("Combine from channels"));
  EXPECT_THAT(text, Not(HasSubstr("Constant")));  // closed at first
  ASSERT_TRUE(panel.click(PanelWindow::id({"channels", "Split into channels"})));
  panel.ui().move_to(ImVec2(400, 2300));
  // The click only records the request in the workspace; the section itself splits nothing, so no
  // image data is needed here.
  ASSERT_TRUE(images->pending_channel_op);
  EXPECT_EQ(std::get<SplitChannelsOp>(*images->pending_channel_op).image, 3u);

  channels.enabled = true;
  channels.storage = core::ChannelStorage::Premultiply;
  text = panel.texts();
  // The word "invert" is the label beside each row and appears although the test sets no
  // inversion. The chosen source follows it.
  EXPECT_THAT(text, HasSubstr("R \xE2\x86\x90 invert R"));
  EXPECT_THAT(text, HasSubstr("Premultiply (colour \xC3\x97 alpha)"));
  EXPECT_THAT(text, HasSubstr("unpremultiplying cannot bring back"));
  EXPECT_THAT(text, HasSubstr("invert G."));
}

TEST_F(ChannelRowsTest, ChoosingOneForGreenStoresFive) {
  channels.enabled = true;
  PanelWindow panel([&] { channels_section(channels, *images, std::nullopt); });
  EXPECT_THAT(panel.texts(), Not(HasSubstr("Split into channels")));  // no single image shown
  ASSERT_TRUE(panel.click(PanelWindow::id({"channels", "G", "##channel-G"})));
  // The first click opens the combo's popup, which is a window of its own, so this click has to
  // name that window as well as the row.
  ASSERT_TRUE(panel.click(testing::id_in_window_row("##Combo_00", 5, "1"), "##Combo_00"));
  EXPECT_EQ(channels.green, core::ChannelSource::One);
  EXPECT_THAT(panel.texts(), HasSubstr("G \xE2\x86\x90 invert 1"));
}

TEST_F(ChannelRowsTest, WithNoImagesOnlyConstantIsOfferedAndCombineIsDisabled) {
  PanelWindow panel([&] { channels_section(channels, *images, std::nullopt); });
  panel.frame();
  open_combine(panel);
  const std::string text = panel.texts();
  EXPECT_THAT(text, HasSubstr("R \xE2\x86\x90 Constant"));
  // The alpha slot starts at 255, so a combine with untouched slots would be opaque.
  EXPECT_THAT(text, HasSubstr("A \xE2\x86\x90 Constant 255"));
  ASSERT_TRUE(panel.click(PanelWindow::id({"channels", "R", "##combine-image-R"})));
  EXPECT_EQ(combine_options(*images).size(), 1u);
  panel.ui().press_key(ImGui::GetIO().KeyMap[ImGuiKey_Enter]);
  // The result is ignored on purpose, since the button is disabled. What counts is that no request
  // gets recorded.
  panel.click(PanelWindow::id({"channels", "Combine"}));
  EXPECT_FALSE(images->pending_channel_op);
}

TEST_F(ChannelRowsTest, ASlotFallsBackToItsConstantWhenItsImageCloses) {
  open(7, "same.png");
  open(8, "same.png");  // two of one name are both offered
  // The slot takes channel 0, red, of image 8 while keeping 200 as its own constant, the value it
  // must return to later.
  images->combine_slots.slots[3] = CombineSlot{true, 8, 0, 200};
  PanelWindow panel([&] { channels_section(channels, *images, std::nullopt); });
  panel.frame();
  open_combine(panel);
  EXPECT_THAT(panel.texts(), HasSubstr("A \xE2\x86\x90 same.png R"));
  // Constant plus the two images: the options are not merged by name, and the slot tells them
  // apart by id.
  EXPECT_EQ(combine_options(*images).size(), 3u);
  ASSERT_TRUE(panel.click(PanelWindow::id({"channels", "Combine"})));
  ASSERT_TRUE(images->pending_channel_op);
  EXPECT_EQ(std::get<CombineRequest>(*images->pending_channel_op), images->combine_slots);  // a copy
  panel.ui().move_to(ImVec2(400, 2300));  // no hover text over the log

  images->entries.pop_back();              // image 8 closes
  const std::string text = panel.texts();  // the same frame shows the constant
  EXPECT_THAT(text, HasSubstr("A \xE2\x86\x90 Constant 200"));
  // Drawing the section writes the fallback into the slot itself, not just into the text, so a
  // later Combine cannot refer to the closed image. The constant was kept all along.
  EXPECT_FALSE(images->combine_slots.slots[3].is_image);
  EXPECT_EQ(images->combine_slots.slots[3].constant, 200);
}

TEST_F(ChannelRowsTest, PickingAnImageForASlotAndPickingItAgain) {
  open(7, "a.png");
  open(8, "b.png");
  PanelWindow panel([&] { channels_section(channels, *images, std::nullopt); });
  panel.frame();
  open_combine(panel);
  ASSERT_TRUE(panel.click(PanelWindow::id({"channels", "G", "##combine-image-G"})));
  // The options are Constant, a.png and b.png.
  ASSERT_TRUE(panel.click(testing::id_in_window_row("##Combo_00", 2, "b.png"), "##Combo_00"));
  EXPECT_TRUE(images->combine_slots.slots[1].is_image);
  EXPECT_EQ(images->combine_slots.slots[1].image, 8u);
  // The green slot reads the image's green channel after the first pick.
  EXPECT_EQ(images->combine_slots.slots[1].channel, 1);
  // Set to alpha by hand. Picking the same image again must keep this choice and not put the
  // channel back to 1.
  images->combine_slots.slots[1].channel = 3;
  ASSERT_TRUE(panel.click(PanelWindow::id({"channels", "G", "##combine-image-G"})));
  ASSERT_TRUE(panel.click(testing::id_in_window_row("##Combo_00", 2, "b.png"), "##Combo_00"));
  EXPECT_TRUE(images->combine_slots.slots[1].is_image);
  EXPECT_EQ(images->combine_slots.slots[1].image, 8u);
  EXPECT_EQ(images->combine_slots.slots[1].channel, 3);
  EXPECT_THAT(panel.texts(), HasSubstr("G \xE2\x86\x90 b.png A"));
}

}  // namespace
}  // namespace vantolin::ui
