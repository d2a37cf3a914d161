// Tests of the Profiles menu body: plain rows, renaming, deleting after a confirmation and saving
// the settings as a new profile, drawn inside an open popup as the top bar does.
#include "vantolin-ui/top_bar/profile_menu.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vantolin-ui/tests/panel_window.h"

namespace vantolin::ui {
namespace {

using testing::PanelWindow;

core::Profile profile(std::string id, std::string name, bool built_in) {
  core::Profile p;
  p.id = std::move(id);
  p.name = std::move(name);
  p.built_in = built_in;
  return p;
}

// The index the tests press for Escape. The fixture's constructor maps ImGui's Escape to the same
// number; if the two differed, the press would not be seen as Escape.
constexpr int kEscapeKey = 13;

// Draws the menu body once per frame and keeps the requests of each frame. The edit state (new
// name, rename, pending delete) lives here, so a test can set it before a frame and read what the
// menu did to it afterwards. Members are built in the order declared, and the window's callback
// uses those above it, so the window stays last.
struct ProfileMenuTest : ::testing::Test {
  std::vector<core::Profile> profiles{profile("web", "Web", true), profile("user-1", "Mine", false)};
  std::string new_name;
  // The id of the profile being renamed and the text as edited so far; empty when no rename is
  // open.
  std::optional<std::pair<std::string, std::string>> rename;
  // The id of the profile whose deletion waits for an answer.
  std::optional<std::string> delete_pending;
  std::vector<ProfileMenuRequests> requests;  // one per frame drawn with the menu open
  bool open_next = true;
  bool is_open = false;
  std::string popup;  // the popup window's name

  bool in_popup = true;  // false: the body is drawn straight in the panel, where its texts are read
  PanelWindow window{[this] {
    if (!in_popup) {
      ProfileMenuRequests frame_requests;
      profile_menu(profiles, {new_name, rename, delete_pending}, frame_requests);
      requests.push_back(std::move(frame_requests));
      return;
    }
    // The popup is asked to open once, not on every frame. Otherwise a menu that closed itself
    // would come straight back, and the tests could not see it closed.
    if (open_next) ImGui::OpenPopup("Profiles");
    open_next = false;
    // Dear ImGui names a popup's window after its id in eight hex digits. The id depends on the
    // current id stack, so it is taken here, beside the call that opens the popup.
    popup = "##Popup_" + hex(ImGui::GetID("Profiles"));
    is_open = ImGui::BeginPopup("Profiles");
    // EndPopup may be called only when BeginPopup returned true. A frame with the menu closed
    // therefore adds no entry to the requests.
    if (!is_open) return;
    ProfileMenuRequests frame_requests;
    profile_menu(profiles, {new_name, rename, delete_pending}, frame_requests);
    requests.push_back(std::move(frame_requests));
    ImGui::EndPopup();
  }};

  // Members are ready before the constructor's body runs, so the window exists by the time the key
  // map is changed.
  ProfileMenuTest() { ImGui::GetIO().KeyMap[ImGuiKey_Escape] = kEscapeKey; }

  static std::string hex(ImGuiID id) {
    // Eight hex digits and the closing zero.
    char text[9];
    std::snprintf(text, sizeof text, "%08x", id);
    return text;
  }
  // The row's index is part of the button's id, which tells apart buttons that carry the same
  // label in different rows.
  bool click_row(int index, const char* label) {
    return window.ui().click(popup, testing::id_in_window_row(popup.c_str(), index, label));
  }
  bool click(const char* label) { return window.ui().click(popup, testing::id_in_window(popup.c_str(), label)); }
  // Every request handed over since the last call.
  ProfileMenuRequests taken() {
    // A click may span several frames with the request in just one of them, so all frames are
    // merged, a later request of the same kind winning. Clearing the list makes the next call
    // report only what came after this one.
    ProfileMenuRequests all;
    for (ProfileMenuRequests& r : requests) {
      if (r.apply) all.apply = r.apply;
      if (r.save_as_new) all.save_as_new = r.save_as_new;
      if (r.rename) all.rename = r.rename;
      if (r.remove) all.remove = r.remove;
    }
    requests.clear();
    return all;
  }
};

TEST_F(ProfileMenuTest, BuiltInProfilesHaveNoRenameOrDeleteButtons) {
  in_popup = false;
  window.frame();
  const std::string texts = window.texts();
  EXPECT_EQ(texts.find("Web ✎"), std::string::npos) << texts;
  EXPECT_NE(texts.find("Mine ✎ ✕"), std::string::npos) << texts << "|" << popup << "|" << is_open;
  // Looking the buttons up by id backs the text check: row 0 is the built-in, row 1 the user's
  // profile.
  EXPECT_FALSE(window.ui().locate(testing::kPanelWindow, testing::id_in_window_row(testing::kPanelWindow, 0, "✕")));
  EXPECT_TRUE(window.ui().locate(testing::kPanelWindow, testing::id_in_window_row(testing::kPanelWindow, 1, "✕")));
  EXPECT_TRUE(window.ui().locate(testing::kPanelWindow, testing::id_in_window_row(testing::kPanelWindow, 1, "✎")));
}

TEST_F(ProfileMenuTest, ClickingANameAppliesItAndClosesTheMenu) {
  window.frame();
  ASSERT_TRUE(click_row(1, "Mine"));
  // The request carries the position in the list, not the id: 1 is "Mine".
  EXPECT_EQ(taken().apply, 1u);
  // The closing shows only when the popup is begun again, so one more frame is drawn before
  // looking.
  window.frame();
  EXPECT_FALSE(is_open);
}

TEST_F(ProfileMenuTest, DeleteAsksFirstAndCancelOrDeleteEndTheQuestion) {
  const auto shown = [&](int row, const char* label) {
    return window.ui().locate(popup, testing::id_in_window_row(popup.c_str(), row, label)).has_value();
  };
  window.frame();
  ASSERT_TRUE(click_row(1, "✕"));
  // The first click only notes the id and swaps the row for the question; the request comes with
  // the click on Delete.
  EXPECT_EQ(delete_pending, "user-1");
  EXPECT_TRUE(shown(1, "Cancel"));
  EXPECT_FALSE(shown(1, "Mine"));

  ASSERT_TRUE(click_row(1, "Cancel"));
  EXPECT_FALSE(delete_pending);
  EXPECT_FALSE(taken().remove);
  EXPECT_TRUE(shown(1, "Mine"));

  ASSERT_TRUE(click_row(1, "✕"));
  ASSERT_TRUE(click_row(1, "Delete"));
  EXPECT_FALSE(delete_pending);
  EXPECT_EQ(taken().remove, "user-1");
  window.frame();
  // Deleting leaves the menu open, while applying a profile closes it.
  EXPECT_TRUE(is_open);
}

TEST_F(ProfileMenuTest, TheConfirmationNamesTheProfile) {
  in_popup = false;
  delete_pending = "user-1";
  window.frame();
  EXPECT_NE(window.texts().find("Web\nDelete \"Mine\"? Delete Cancel"), std::string::npos) << window.texts();
}

TEST_F(ProfileMenuTest, AVeryLongNameKeepsEveryButtonInsideTheWindow) {
  std::string name;
  // Four letters 400 times make a name of 1600 characters, meant to be far wider than the display.
  for (int i = 0; i < 400; ++i) name += "Long";
  profiles[1].name = name;
  const float display = ImGui::GetIO().DisplaySize.x;
  const auto inside = [&](int row, const char* label) {
    const auto at = window.ui().locate(popup, testing::id_in_window_row(popup.c_str(), row, label));
    return at && at->x < display;
  };
  // ImGui fits a popup to the content measured in the frame before, so the positions are read
  // after a second frame.
  window.frame();
  window.frame();
  EXPECT_TRUE(inside(1, "✎"));
  EXPECT_TRUE(inside(1, "✕"));
  // A button that is not found counts as lying far to the right, so the comparison fails instead
  // of reading an empty value.
  EXPECT_TRUE(window.ui().locate(popup, testing::id_in_window(popup.c_str(), "Save as")).value_or(ImVec2(1e9f, 0)).x <
              display);
  ASSERT_TRUE(click_row(1, "✕"));
  window.frame();
  EXPECT_TRUE(inside(1, "Delete"));
  EXPECT_TRUE(inside(1, "Cancel"));
  ASSERT_TRUE(click_row(1, "Delete"));
  EXPECT_EQ(taken().remove, "user-1");
}

TEST_F(ProfileMenuTest, RenameTakesTheFocusEscapeCancelsAndEnterHandsItOver) {
  window.frame();
  ASSERT_TRUE(click_row(1, "✎"));
  ASSERT_EQ(rename, (std::pair<std::string, std::string>("user-1", "Mine")));
  // These frames let the field take the keyboard before anything is typed.
  window.frame();
  window.frame();
  // The field holds the keyboard with its text selected: typing replaces the name.
  window.ui().type("Yours");
  EXPECT_EQ(rename->second, "Yours");
  // Escape ends the rename without a request, although the text had already been changed.
  window.ui().press_key(kEscapeKey);
  EXPECT_FALSE(rename);
  EXPECT_FALSE(taken().rename);

  ASSERT_TRUE(click_row(1, "✎"));
  window.frame();
  window.frame();
  window.ui().type("Theirs");
  window.frame();
  ASSERT_TRUE(rename);
  EXPECT_TRUE(rename->second.ends_with("Theirs")) << rename->second;  // still focused after frames with no key
  // Kept before Enter, because the edit state is emptied when the name is handed over.
  const std::string edited = rename->second;
  window.ui().press_key(10);
  EXPECT_FALSE(rename);
  EXPECT_EQ(taken().rename, (std::pair<std::string, std::string>("user-1", edited)));
  // Neither Escape nor Enter in the rename field closes the menu around it.
  EXPECT_TRUE(is_open);
}

TEST_F(ProfileMenuTest, RenameWinsOverAPendingDelete) {
  rename.emplace("user-1", "Other");
  delete_pending = "user-1";
  window.frame();
  EXPECT_EQ(window.texts().find("Delete \"Mine\"?"), std::string::npos);
}

TEST_F(ProfileMenuTest, ANewNameIsHandedOverAsTypedAndABlankOneIsNot) {
  new_name = "   ";
  window.frame();
  // Passes either when the button cannot be clicked or when the click brings no request.
  EXPECT_FALSE(click("Save as") && taken().save_as_new);
  // Enter in the field does nothing either.
  ASSERT_TRUE(click("##new_profile"));
  window.ui().press_key(10);
  EXPECT_FALSE(taken().save_as_new);
  EXPECT_EQ(new_name, "   ");

  new_name = "  a b  ";
  ASSERT_TRUE(click("##new_profile"));
  window.ui().press_key(10);
  // The name is handed over with its spaces: the menu only refuses blank ones, and trimming is
  // left to the save. Handing it over empties the field and closes the menu, whereas the blank
  // name above stayed as it was.
  EXPECT_EQ(taken().save_as_new, "  a b  ");
  EXPECT_EQ(new_name, "");
  window.frame();
  EXPECT_FALSE(is_open);

  // The menu closed itself after the save, so it must be asked to open again.
  open_next = true;
  window.frame();
  new_name = "Another";
  ASSERT_TRUE(click("Save as"));
  EXPECT_EQ(taken().save_as_new, "Another");
}

TEST(ProfileNamePresent, OnlyWhiteSpaceIsBlank) {
  EXPECT_FALSE(profile_name_present(""));
  EXPECT_FALSE(profile_name_present(" \t "));
  EXPECT_TRUE(profile_name_present("  a b  "));
}

}  // namespace
}  // namespace vantolin::ui
