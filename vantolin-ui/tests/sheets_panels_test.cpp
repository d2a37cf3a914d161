// Tests of the Sheets panels in a windowless Dear ImGui context: what they say, which buttons they
// offer, and the values the controls write back.
#include "vantolin-ui/sheets/ui/panels.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include "vantolin-core/image/sheet/pack_fields.h"
#include "vantolin-core/image/sheet_split/split_fields.h"
#include "vantolin-ui/images/open_image.h"
#include "vantolin-ui/sheets/members.h"
#include "vantolin-ui/tests/fake_textures.h"
#include "vantolin-ui/tests/headless_imgui.h"
#include "vantolin-ui/tests/image_fixtures.h"
#include "vantolin-ui/tests/images_rig.h"
#include "vantolin-ui/tests/imgui_driver.h"

namespace vantolin::ui {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Draws the Sheets panels frame by frame in an ImGui context that has no window, then checks the
// text they put out and the values they leave in the workspace. Every panel is drawn in one fixed
// ImGui window of this name, which is also how clicks and id lookups find it. Images are opened
// from generated PNG bytes, and their results are put in by hand, so a test decides which images
// are ready to pack. Tests that draw a single panel call refresh_pack themselves; the test of the
// whole workspace lets its frames do it.
constexpr const char* kWindow = "sheets";

class SheetsPanelsTest : public ::testing::Test {
 protected:
  // Each test gets a context of its own, so window state and item ids do not carry over. The
  // display is as large as the widest window that driver() makes.
  void SetUp() override { testing::create_headless_imgui(ImVec2(1000, 700)); }
  void TearDown() override { ImGui::DestroyContext(); }

  // The returned driver runs this closure once for each frame. It holds `this` and reads sink_
  // anew each time, so it must not outlive the fixture.
  testing::UiDriver driver(std::function<void()> panel, float width = 1000) {
    return testing::UiDriver([this, width, panel = std::move(panel)] {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2(width, 700));
      // Without decoration the window has no title bar or scrollbar to take up room, and without
      // saved settings no earlier size or place comes back. End must be called whatever Begin
      // returns.
      ImGui::Begin(kWindow, nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
      {
        // The log lives only in the inner block, so it is finished before End closes the window.
        // Outside texts() the sink is null.
        testing::TextLog text(sink_);
        panel();
      }
      ImGui::End();
    });
  }
  testing::UiDriver settings() {
    return driver([this] { sheets_settings_panel(sheets, images, codecs, log); });
  }
  testing::UiDriver list() {
    // Uses the same window name as settings(). A test may hold both drivers, and the text of a
    // frame is then that of the one panel drawn in it.
    return driver([this] { sheets_list_panel(sheets, images); });
  }
  // Runs one whole frame, so the call also lets controls correct their values. The sink is cleared
  // again because `text` is gone once the function returns.
  std::string texts(testing::UiDriver& ui) {
    std::string text;
    sink_ = &text;
    ui.frame();
    sink_ = nullptr;
    return text;
  }
  // The id of an item drawn straight in the window, once a frame has made the window.
  ImGuiID id_in_window(const char* label) {
    ImGuiWindow* window = ImGui::FindWindowByName(kWindow);
    // ImGui hashes the label with the ids on the window's stack, so this does not find items in a
    // child window or under a pushed id. 0 is ImGui's value for no item.
    return window != nullptr ? window->GetID(label) : 0;
  }
  std::uint64_t open(std::string_view name, std::uint32_t width, std::uint32_t height) {
    return open_image_bytes(images, name, std::nullopt, testing::png_file(width, height), codecs, log).value();
  }
  std::size_t error_lines() const {
    std::size_t n = 0;
    for (const core::LogEntry& line : log) n += line.level == core::LogLevel::Error;
    return n;
  }
  // Stands in for the image pipeline by storing a gradient as the finished result. The id must
  // belong to an open image, since the pointer from find_image is used unchecked.
  void give_result(std::uint64_t id, std::uint32_t width, std::uint32_t height) {
    ImagePreview preview;
    preview.output.image = testing::shared(testing::gradient(width, height));
    preview.output.width = width;
    preview.output.height = height;
    find_image(images, id)->result = PreviewOutput(preview);
    // Raised together with the result, so that code comparing versions does not take the new
    // pixels for ones it has seen.
    find_image(images, id)->result_version += 1;
  }

  // Declared before `images`, which is built from it: members are made in this order and destroyed
  // in reverse.
  testing::HandWorker worker;
  ImagesWorkspace images = testing::workspace_with(worker);
  testing::LossyFakeCodecs codecs;
  core::MessageLog log;
  SheetsWorkspace sheets;
  std::string* sink_ = nullptr;
};

TEST_F(SheetsPanelsTest, ValuesBeyondAControlsRangeComeIntoItWhenShown) {
  sheets.pack.margin = 100;
  sheets.pack.maxSize = 3000;
  sheets.pack.alphaThreshold = 255;
  // sheet.set accepts a scale up to 1000, but the panel's control ends at 100, so merely showing
  // the panel brings 250 down.
  sheets.pack.scale = 250;
  sheets.split.padding = 999;  // split controls are not shown in Pack mode
  testing::UiDriver ui = settings();
  const std::string shown = texts(ui);
  EXPECT_EQ(sheets.pack.margin, 64u);
  // An unusual sheet size is kept and shown as it is, unlike the values around it.
  EXPECT_EQ(sheets.pack.maxSize, 3000u);
  EXPECT_EQ(sheets.pack.alphaThreshold, 254u);
  EXPECT_EQ(sheets.pack.scale, 100);
  EXPECT_EQ(sheets.split.padding, 999u);
  EXPECT_THAT(shown, HasSubstr("3000"));
  sheets.mode = SheetsMode::Split;
  ui.frame();
  // One frame in Split mode is enough to correct the padding that Pack mode had left alone.
  EXPECT_EQ(sheets.split.padding, 256u);
}

TEST_F(SheetsPanelsTest, APackWaitingForAnImageSaysSoAndOffersNoSend) {
  const std::uint64_t a = open("a.png", 8, 8);
  open("b.png", 4, 4);
  give_result(a, 8, 8);
  testing::UiDriver ui = settings();
  EXPECT_THAT(texts(ui), HasSubstr("Waiting for 1 image(s) in Images…"));
  // click() gives true here although the button is disabled, so its result does not tell whether
  // the button acted.
  ASSERT_TRUE(ui.click(kWindow, id_in_window("Send to Images")));
  EXPECT_EQ(error_lines(), 0u);  // disabled: the click sends nothing
  testing::UiDriver sprites = list();
  EXPECT_THAT(texts(sprites), HasSubstr("being made in Images…"));
}

TEST_F(SheetsPanelsTest, ThePackStatusAndTheSpriteList) {
  testing::UiDriver ui = settings();
  testing::UiDriver sprites = list();
  EXPECT_THAT(texts(sprites), HasSubstr("No loose images in Images: open some there."));
  // The settings panel shows the outcome of the last refresh, so the message about missing sprites
  // needs this call first.
  sheets.refresh_pack(images, log);
  EXPECT_THAT(texts(ui), HasSubstr("No sprites to pack: open some images."));

  const std::uint64_t a = open("a.png", 8, 8), b = open("b.png", 4, 6);
  give_result(a, 8, 8);
  give_result(b, 4, 6);
  ASSERT_TRUE(sheets.refresh_pack(images, log));
  const std::string status = texts(ui);
  EXPECT_THAT(status, HasSubstr("2 sprites in "));
  EXPECT_THAT(status, HasSubstr(" bytes"));
  // In a side panel of the least width the line is still there whole (it wraps).
  testing::UiDriver narrow = driver([this] { sheets_settings_panel(sheets, images, codecs, log); }, 160);
  narrow.frame();
  EXPECT_THAT(texts(narrow), HasSubstr(" bytes"));
  EXPECT_THAT(status, Not(HasSubstr("No sprites")));
  const std::string listed = texts(sprites);
  EXPECT_THAT(listed, HasSubstr("a.png"));
  EXPECT_THAT(listed, HasSubstr("8×8 at "));

  // Unticking b's box leaves it out; the next refresh packs without it.
  ImGuiWindow* child = nullptr;
  // ImGui builds a child window's name from its parent's name and its own label, so the child is
  // looked for by a part of its name.
  for (ImGuiWindow* w : GImGui->Windows)
    if (std::string_view(w->Name).find("##sprites") != std::string_view::npos) child = w;
  ASSERT_NE(child, nullptr);
  // Repeats what the panel does for a row: the image id is pushed as an int, and the checkbox
  // label is hashed on top of it. The push is undone at once, because ImGui expects the stack to
  // be balanced.
  child->IDStack.push_back(child->GetID(static_cast<int>(b)));
  const ImGuiID box = child->GetID("##included");
  child->IDStack.pop_back();
  ASSERT_TRUE(sprites.click(child->Name, box));
  EXPECT_TRUE(sheets.excluded.contains(b));
  ASSERT_TRUE(sheets.refresh_pack(images, log));
  EXPECT_THAT(texts(sprites), HasSubstr("4×6 · left out"));
}

TEST_F(SheetsPanelsTest, SplitWithNothingOpen) {
  // With no source, both panels must still draw and treat zero pieces as an ordinary state.
  sheets.mode = SheetsMode::Split;
  testing::UiDriver ui = settings();
  const std::string shown = texts(ui);
  EXPECT_THAT(shown, HasSubstr("open one in Images"));
  EXPECT_THAT(shown, HasSubstr("0 piece(s)"));
  ASSERT_TRUE(ui.click(kWindow, id_in_window("Split into Images")));
  EXPECT_EQ(error_lines(), 0u);  // disabled: the click splits nothing
  testing::UiDriver pieces = list();
  EXPECT_THAT(texts(pieces), HasSubstr("None found."));
}

TEST_F(SheetsPanelsTest, AGridPresetSetsTheCellFromTheSheetsSize) {
  const std::uint64_t sheet = open("s.png", 256, 128);
  images.selection = sheet;
  sheets.mode = SheetsMode::Split;
  sheets.split.mode = SplitMode::Grid;
  // The offset and spacing start away from 0, so that the preset clearing them can be seen.
  sheets.split.offsetX = 5;
  sheets.split.spacingY = 3;
  testing::UiDriver ui = settings();
  // The window has to exist before id_in_window can give the button's id.
  ui.frame();
  ASSERT_TRUE(ui.click(kWindow, id_in_window("4×4")));
  // 256 / 4 is 64 and 128 / 4 is 32.
  EXPECT_EQ(sheets.split.cellWidth, 64u);
  EXPECT_EQ(sheets.split.cellHeight, 32u);
  EXPECT_EQ(sheets.split.offsetX, 0u);
  EXPECT_EQ(sheets.split.spacingY, 0u);
  EXPECT_THAT(texts(ui), HasSubstr("16 piece(s)"));
  testing::UiDriver pieces = list();
  const std::string listed = texts(pieces);
  EXPECT_THAT(listed, HasSubstr("000  64×32 at 0,0"));
  // Pieces are numbered from 000 row by row, so 015 is column 3 of row 3: 3 × 64 = 192 and 3 × 32
  // = 96.
  EXPECT_THAT(listed, HasSubstr("015  64×32 at 192,96"));

  SplitSettings tiny;
  // 3 / 16 is 0 in whole numbers; the preset keeps a cell at least 1 pixel wide and high.
  apply_grid_preset(tiny, {3, 3}, 16);
  EXPECT_EQ(tiny.cellWidth, 1u);
  EXPECT_EQ(tiny.cellHeight, 1u);
}

// At the left panel's default width, in the window's own fonts, every row's items stay inside
// the panel, going on onto a further line where they need to.
TEST_F(SheetsPanelsTest, TheSettingsStayInsideTheLeftPanelsDefaultWidth) {
  // Row widths follow from the glyph widths, so the check means something only in the fonts the
  // app uses.
  testing::use_app_fonts();
  const std::uint64_t sheet = open("walk.png", 256, 128), wide = open("banner.png", 300, 40);
  give_result(sheet, 256, 128);
  give_result(wide, 300, 40);
  images.selection = sheet;
  sheets.pack.maxSize = 256;  // the banner is over the budget
  sheets.pack.trim = true;
  ASSERT_TRUE(sheets.refresh_pack(images, log));
  const struct {
    const char* what;
    SheetsMode mode;
    SplitMode split;
    std::vector<const char*> texts;
  } cases[] = {
      {"pack", SheetsMode::Pack, SplitMode::Regions, {"Quarter turns", "resamples: not for pixel art", "Square"}},
      {"split by regions", SheetsMode::Split, SplitMode::Regions, {"Drop pieces under", "Add padding"}},
      {"split by a grid", SheetsMode::Split, SplitMode::Grid, {"Spacing", "16×16", "Trim each piece"}},
  };
  testing::UiDriver ui = driver([this] { sheets_settings_panel(sheets, images, codecs, log); }, 264);
  // One driver serves every case; only the modes change between frames.
  for (const auto& c : cases) {
    sheets.mode = c.mode;
    sheets.split.mode = c.split;
    const std::string shown = texts(ui);
    // Reads the layout of the frame that texts() has just drawn, so it must come after it. Half a
    // pixel is allowed.
    EXPECT_LE(testing::reach_past_edge(kWindow), 0.5f) << c.what;
    for (const char* text : c.texts) EXPECT_THAT(shown, HasSubstr(text)) << c.what;
  }
}

TEST_F(SheetsPanelsTest, TheWholeWorkspaceUploadsEachTextureOncePerKey) {
  const std::uint64_t big = open("big.png", 40, 40), small = open("small.png", 8, 8);
  give_result(big, 40, 40);
  give_result(small, 8, 8);
  sheets.pack.maxSize = 16;  // big is over the budget: the strip shows beside the sheet
  testing::FakeTexturePort port;
  testing::UiDriver ui = driver([&] { sheets_workspace_ui(sheets, images, codecs, log, &port); });
  // Three frames but only two uploads: a texture is kept as long as its key stays the same.
  for (int i = 0; i < 3; ++i) ui.frame();
  ASSERT_EQ(port.loaded.size(), 2u);
  EXPECT_EQ(port.loaded[0].name, "sheets-pack");
  EXPECT_EQ(port.loaded[1].name, "sheets-overflow");
  EXPECT_EQ(port.loaded[1].width, 40u);
  EXPECT_EQ(error_lines(), 0u);

  // A new pack: both made again, the old ones given back.
  sheets.pack.padding = 1;
  ui.frame();
  ASSERT_EQ(port.loaded.size(), 4u);
  EXPECT_EQ(port.released.size(), 2u);

  // Split mode shows the selected image's own pixels.
  images.selection = small;
  sheets.mode = SheetsMode::Split;
  ui.frame();
  ui.frame();
  // `loaded` keeps every upload, also of textures given back since: 2 + 2 + 1. The second frame in
  // Split mode adds none.
  ASSERT_EQ(port.loaded.size(), 5u);
  EXPECT_EQ(port.loaded[4].name, "sheets-split");
  EXPECT_EQ(port.loaded[4].width, 8u);
}

// Each drag pulls a value from past its described panel range to that range's end when shown,
// whatever a command let in beyond it.
TEST_F(SheetsPanelsTest, EachDragKeepsToItsDescribedPanelRange) {
  // `value` returns a reference, so one function serves both to write the excessive value and to
  // read the corrected one. `split_mode` is empty for the pack controls, which do not depend on
  // it.
  struct Drag {
    const core::NumberField* field;
    SheetsMode mode;
    std::optional<SplitMode> split_mode;
    std::function<std::uint32_t&(SheetsWorkspace&)> value;
  };
  std::vector<Drag> drags{
      {&core::kPackMargin, SheetsMode::Pack, {}, [](SheetsWorkspace& s) -> std::uint32_t& { return s.pack.margin; }},
      {&core::kPackPadding, SheetsMode::Pack, {}, [](SheetsWorkspace& s) -> std::uint32_t& { return s.pack.padding; }},
      {&core::kPackExtrude, SheetsMode::Pack, {}, [](SheetsWorkspace& s) -> std::uint32_t& { return s.pack.extrude; }},
      {&core::kPackSpriteMax,
       SheetsMode::Pack,
       {},
       [](SheetsWorkspace& s) -> std::uint32_t& { return s.pack.spriteMax; }},
      {&core::kSplitGap, SheetsMode::Split, SplitMode::Regions,
       [](SheetsWorkspace& s) -> std::uint32_t& { return s.split.gap; }},
      {&core::kSplitMinSize, SheetsMode::Split, SplitMode::Regions,
       [](SheetsWorkspace& s) -> std::uint32_t& { return s.split.minSize; }},
      {&core::kSplitCellWidth, SheetsMode::Split, SplitMode::Grid,
       [](SheetsWorkspace& s) -> std::uint32_t& { return s.split.cellWidth; }},
      {&core::kSplitCellHeight, SheetsMode::Split, SplitMode::Grid,
       [](SheetsWorkspace& s) -> std::uint32_t& { return s.split.cellHeight; }},
      {&core::kSplitOffsetX, SheetsMode::Split, SplitMode::Grid,
       [](SheetsWorkspace& s) -> std::uint32_t& { return s.split.offsetX; }},
      {&core::kSplitOffsetY, SheetsMode::Split, SplitMode::Grid,
       [](SheetsWorkspace& s) -> std::uint32_t& { return s.split.offsetY; }},
      {&core::kSplitSpacingX, SheetsMode::Split, SplitMode::Grid,
       [](SheetsWorkspace& s) -> std::uint32_t& { return s.split.spacingX; }},
      {&core::kSplitSpacingY, SheetsMode::Split, SplitMode::Grid,
       [](SheetsWorkspace& s) -> std::uint32_t& { return s.split.spacingY; }},
      {&core::kSplitPadding, SheetsMode::Split, SplitMode::Grid,
       [](SheetsWorkspace& s) -> std::uint32_t& { return s.split.padding; }},
  };
  testing::UiDriver ui = settings();
  for (const Drag& d : drags) {
    SCOPED_TRACE(std::string(d.field->key));
    // The settings are reset before the modes are set, because assigning SplitSettings also
    // overwrites split.mode.
    sheets.pack = PackSettings{};
    sheets.split = SplitSettings{};
    sheets.mode = d.mode;
    if (d.split_mode) sheets.split.mode = *d.split_mode;
    // If the two limits were equal, nothing would need correcting and the check below would pass
    // without testing the drag.
    ASSERT_LT(d.field->slider_maximum, d.field->maximum);  // a command may set what the panel cannot
    d.value(sheets) = static_cast<std::uint32_t>(d.field->maximum);
    ui.frame();
    // For the pack margin, for one, the drag brings the value down to 64.
    EXPECT_EQ(d.value(sheets), static_cast<std::uint32_t>(d.field->slider_maximum));
  }
}

}  // namespace
}  // namespace vantolin::ui
