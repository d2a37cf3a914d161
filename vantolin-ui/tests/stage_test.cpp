// Tests of the Images stage: its geometry as pure functions, then the stage itself in a
// windowless context, driven by the pointer and keys.
#include "vantolin-ui/images/ui/stage/stage.h"

#include <cmath>
#include <set>
#include <string>
#include <utility>

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include "vantolin-ui/tests/fake_textures.h"
#include "vantolin-ui/tests/headless_imgui.h"
#include "vantolin-ui/tests/image_fixtures.h"
#include "vantolin-ui/tests/images_rig.h"
#include "vantolin-ui/tests/imgui_driver.h"
#include "vantolin-ui/widgets/layout.h"

namespace vantolin::ui {
namespace {

// The fit takes the smaller of the two ratios left after 16 points on both sides: for 100 × 50 in
// 900 × 600, (900 - 32) / 100 = 8.68 against (600 - 32) / 50 = 11.36. The pan then centres the
// scaled image: (900 - 868) / 2 = 16 and (600 - 434) / 2 = 83.
TEST(StageGeometry, FitKeepsSixteenPointsOnTheTighterSideWithinTheZoomRange) {
  struct Case {
    ImVec2 stage;
    std::uint32_t w, h;
    float zoom;
    ImVec2 pan;
  };
  // The clamped rows are still centred, but with the clamped zoom: at 64 a single pixel gives (900
  // - 64) / 2 = 418, and at 0.02 the 100000-pixel row is 2000 points wide, so its pan is (900 -
  // 2000) / 2 = -550, which leaves both ends outside the stage.
  const Case cases[] = {
      {{900, 600}, 100, 50, 8.68f, {16, 83}},
      {{900, 600}, 1, 1, 64, {418, 268}},               // enlarged to the upper clamp
      {{900, 600}, 100000, 10, 0.02f, {-550, 299.9f}},  // the lower clamp
      {{900, 600}, 0, 50, 11.36f, {444.32f, 16}},       // a zero side counts as 1 pixel
  };
  for (const Case& c : cases) {
    const StageView view = fit_view(c.stage, c.w, c.h);
    EXPECT_NEAR(view.zoom, c.zoom, 1e-4) << c.w << "x" << c.h;
    EXPECT_NEAR(view.pan.x, c.pan.x, 1e-2) << c.w << "x" << c.h;
    EXPECT_NEAR(view.pan.y, c.pan.y, 1e-2) << c.w << "x" << c.h;
  }
}

TEST(StageGeometry, ZoomKeepsThePointUnderThePointerAndStaysInRange) {
  const StageView before{ImVec2(40, 30), 2};
  const ImVec2 pointer(300, 200);
  // The pointer lies over image point ((300 - 40) / 2, (200 - 30) / 2) = (130, 85). To hold it
  // there the pan has to move as the zoom grows, to about 300 - 130 × 2.323 = -2 in x.
  const StageView after = zoom_about(before, zoom_factor(50, 1), pointer);
  EXPECT_NEAR(after.zoom / before.zoom, 1.1616, 1e-4);
  // The image point under the pointer before and after.
  EXPECT_NEAR((pointer.x - before.pan.x) / before.zoom, (pointer.x - after.pan.x) / after.zoom, 1e-3);
  EXPECT_NEAR((pointer.y - before.pan.y) / before.zoom, (pointer.y - after.pan.y) / after.zoom, 1e-3);
  // The product of zoom and factor is what gets clamped: 60 × 10 = 600 stops at the upper bound
  // and 0.03 × 0.1 = 0.003 at the lower. The result is compared exactly because a clamp returns
  // the bound itself.
  EXPECT_EQ(zoom_about({ImVec2(0, 0), 60}, 10, pointer).zoom, kMaxViewZoom);
  EXPECT_EQ(zoom_about({ImVec2(0, 0), 0.03f}, 0.1f, pointer).zoom, kMinViewZoom);
  // With no wheel movement the second argument passes through as the factor, so a zoom gesture
  // works without a wheel.
  EXPECT_NEAR(zoom_factor(0, 1.5f), 1.5f, 1e-6);
}

TEST(StageGeometry, TheCropsAfterRectangleIsItsShareOfTheImage) {
  const StageRect image{ImVec2(10, 20), ImVec2(210, 120)};  // a 100 × 50 image at zoom 2
  // The box is an origin, a size and the frame they are measured in. On screen the left edge is 10
  // + 25 × 2 = 60 and the right edge 60 + 50 × 2 = 160; vertically 20 + 10 × 2 = 40 and 40 + 20 ×
  // 2 = 80.
  const StageRect a = after_rect(image, core::CropBox{25, 10, 50, 20, 100, 50, core::CropState::Found});
  EXPECT_FLOAT_EQ(a.min.x, 60);
  EXPECT_FLOAT_EQ(a.min.y, 40);
  EXPECT_FLOAT_EQ(a.max.x, 160);
  EXPECT_FLOAT_EQ(a.max.y, 80);
  // No placement, or a frame with a zero side: the whole image.
  for (const std::optional<core::CropBox>& none :
       {std::optional<core::CropBox>(), std::optional(core::CropBox{1, 1, 2, 2, 0, 50, core::CropState::Found})}) {
    const StageRect whole = after_rect(image, none);
    EXPECT_EQ(whole.min.x, image.min.x);
    EXPECT_EQ(whole.max.y, image.max.y);
  }
  // The read-out finds the result pixel only over the crop.
  EXPECT_FALSE(result_pixel_at({0, 0}, image, 2, a, 50, 20));
  // The result is as large as the crop here, so its pixel is the image pixel less the crop's
  // origin: (25, 10) gives (0, 0), and (74, 29) gives (49, 19), the last pixel of a 50 × 20
  // result. The pair checks both ends for an off-by-one.
  const auto inside = result_pixel_at({25, 10}, image, 2, a, 50, 20);
  ASSERT_TRUE(inside);
  EXPECT_EQ(inside->column, 0u);
  EXPECT_EQ(inside->row, 0u);
  const auto last = result_pixel_at({74, 29}, image, 2, a, 50, 20);
  ASSERT_TRUE(last);
  EXPECT_EQ(last->column, 49u);
  EXPECT_EQ(last->row, 19u);
}

TEST(StageGeometry, GridLinesCoverOnlyTheVisiblePartOfTheImage) {
  // A 4096-pixel row at zoom 64 reaching far past both sides of a 900-point stage.
  const GridLines lines = grid_lines(-1000, -1000 + 4096 * 64.0f, 0, 900, 64);
  EXPECT_EQ(lines.first, 15);  // floor(1000 / 64)
  EXPECT_EQ(lines.last, 30);   // ceil(1900 / 64)
  const GridLines whole = grid_lines(100, 356, 0, 900, 64);
  EXPECT_EQ(whole.first, 0);
  EXPECT_EQ(whole.last, 4);
  const GridLines off = grid_lines(1000, 1256, 0, 900, 64);
  // Off the stage the range comes back empty, with first beyond last, so a loop from first to last
  // runs zero times and needs no separate visibility check.
  EXPECT_GT(off.first, off.last);
}

TEST(StageGeometry, PixelUnderAPointAndTheReadOutTexts) {
  const StageRect image{ImVec2(100, 100), ImVec2(356, 228)};  // 4 × 2 at zoom 64
  // The position is floored to a pixel: (300 - 100) / 64 = 3.1 gives column 3, and (227.9 - 100) /
  // 64 = 1.998 gives row 1. The left and top edges belong to the image; x = 356 would be column 4
  // of 4 and is refused.
  const auto p = pixel_at(ImVec2(300, 227.9f), image, 64, 4, 2);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->column, 3u);
  EXPECT_EQ(p->row, 1u);
  EXPECT_FALSE(pixel_at(ImVec2(356, 150), image, 64, 4, 2));  // the right edge is off the image
  EXPECT_FALSE(pixel_at(ImVec2(99.9f, 150), image, 64, 4, 2));

  struct Zoom {
    float zoom;
    const char* text;
  };
  // The percentage has no decimals, and 0.125 pins the halfway case: 12.5 is shown as 12, not 13.
  for (const Zoom& z :
       {Zoom{0.125f, "12%"}, Zoom{2.5f, "250%"}, Zoom{64, "6400%"}, Zoom{0.02f, "2%"}, Zoom{1.1616f, "116%"}})
    EXPECT_EQ(zoom_text(z.zoom), z.text) << z.zoom;
  const std::uint8_t half[4] = {0xAB, 0x01, 0xFF, 128};
  // The colour is in hex but alpha is in decimal, after a Greek alpha in UTF-8. The literal is
  // split because a hex escape takes in all hex digits that follow, so "\xB1" joined to "128"
  // would be read as one oversized escape.
  EXPECT_EQ(pixel_colour_text(std::span<const std::uint8_t, 4>(half, 4)),
            "#ab01ff \xCE\xB1"
            "128");
}

TEST(StageGeometry, TheCheckerTileIsTwoGreysInQuarters) {
  const std::vector<std::uint8_t> tile = checker_tile_rgba();
  ASSERT_EQ(tile.size(), 16u * 16 * 4);
  // Rows are 16 pixels of 4 bytes, hence the offset (y * 16 + x) * 4. The bytes are widened to int
  // so that a failed comparison prints numbers rather than characters.
  const auto at = [&](int x, int y) {
    return std::vector<int>(tile.begin() + (y * 16 + x) * 4, tile.begin() + (y * 16 + x) * 4 + 4);
  };
  EXPECT_EQ(at(0, 0), (std::vector<int>{58, 61, 71, 255}));
  EXPECT_EQ(at(15, 15), (std::vector<int>{58, 61, 71, 255}));
  // The quarters are 8 pixels wide. (8, 0) and (7, 8) lie just across a boundary from the top left
  // quarter, so a quarter that is one pixel too large or too small fails here.
  EXPECT_EQ(at(8, 0), (std::vector<int>{42, 45, 54, 255}));
  EXPECT_EQ(at(7, 8), (std::vector<int>{42, 45, 54, 255}));
}

// The stage in a 900 × 600 window at the display's corner.
class StageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    context = testing::create_headless_imgui(ImVec2(1200, 800));
    ImGuiIO& io = ImGui::GetIO();
    // Dear ImGui looks up its named keys through this map, whose values are indices into KeysDown.
    // The tests must therefore press Escape as KeysDown[300]; the letter H is not mapped and is
    // indexed by its own character.
    io.KeyMap[ImGuiKey_Escape] = 300;
    io.KeyMap[ImGuiKey_Space] = ' ';
  }
  void TearDown() override { ImGui::DestroyContext(context); }

  // A 100 × 50 image: red in its left half, blue in its right, selected.
  std::uint64_t add_image(std::uint32_t w = 100, std::uint32_t h = 50) {
    ImageEntry entry;
    entry.id = images.next_image_id++;
    entry.name = "picture.png";
    entry.size = {w, h};
    entry.source_pixels = testing::shared(testing::rgba_image(
        w, h, [w](std::uint32_t x, std::uint32_t) { return x < w / 2 ? 0xFF0000FFu : 0x0000FFFFu; }));
    // The entry starts with the settings of the "images" group. Tests that want the after side to
    // differ set that group's changed flag themselves.
    entry.settings = images.groups.at("images").settings;
    images.entries.push_back(entry);
    images.selection = entry.id;
    return entry.id;
  }

  // The entry with a result of its own pixels and that result's texture.
  ImageEntry& with_result(std::uint64_t id) {
    ImageEntry& entry = *find_image(images, id);
    ImagePreview preview;
    preview.output.image = entry.source_pixels;
    preview.output.width = entry.size.width;
    preview.output.height = entry.size.height;
    entry.result = PreviewOutput{preview};
    // The texture is set by hand rather than loaded through the port, so its id is known in
    // advance and a test can look for it among the drawn textures.
    entry.after_texture = Texture{testing::FakeTexturePort::id_of(99), entry.size.width, entry.size.height};
    return entry;
  }

  // Input written to ImGuiIO before this call takes effect in the NewFrame here. Render comes last
  // because drawn_textures() reads the draw data it leaves behind.
  void frame() {
    ImGui::NewFrame();
    begin_panel("stage", PanelRect{ImVec2(0, 0), size}, ImVec2(0, 0));
    // The id is hashed from the current window's id stack, so this has to come after begin_panel
    // and before the stage is drawn. The exchange makes the focus request good for one frame.
    if (std::exchange(focus_stage, false)) ImGui::SetFocusID(ImGui::GetID("##stage"), ImGui::GetCurrentWindow());
    images_stage(images, &textures, log);
    end_panel();
    // This runs after the stage's panel has ended, so a test can open a window of its own here.
    draw_extra();
    ImGui::Render();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  // The pointer gets one frame at the new place before the button goes down, so the press meets a
  // stage that is already hovered and the jump to p is not taken for part of a drag.
  void press_at(ImVec2 p, int button = 0) {
    ImGui::GetIO().MousePos = p;
    frame();
    ImGui::GetIO().MouseDown[button] = true;
    frame();
  }
  void drag_to(ImVec2 p) {
    ImGui::GetIO().MousePos = p;
    frame();
  }
  void release(int button = 0) {
    ImGui::GetIO().MouseDown[button] = false;
    frame();
  }
  void click_at(ImVec2 p, int button = 0) {
    press_at(p, button);
    release(button);
  }
  // The textures drawn in the last frame.
  std::set<ImTextureID> drawn_textures() const {
    std::set<ImTextureID> ids;
    const ImDrawData* data = ImGui::GetDrawData();
    for (int l = 0; l < data->CmdListsCount; ++l)
      for (const ImDrawCmd& cmd : data->CmdLists[l]->CmdBuffer)
        if (cmd.ElemCount > 0) ids.insert(cmd.TextureId);
    return ids;
  }
  // This draws a further frame of its own, so pending input is consumed here too. It leaves out
  // draw_extra and focus_stage, and the inner scope limits the captured text to what the stage
  // writes.
  std::string drawn_text() {
    std::string text;
    ImGui::NewFrame();
    begin_panel("stage", PanelRect{ImVec2(0, 0), size}, ImVec2(0, 0));
    {
      testing::TextLog log_text(&text);
      images_stage(images, &textures, log);
    }
    end_panel();
    ImGui::Render();
    return text;
  }

  ImGuiContext* context = nullptr;
  testing::HandWorker worker;
  // Members are initialised in the order of their declaration, so worker has to stay above images,
  // which is built from it.
  ImagesWorkspace images = testing::workspace_with(worker);
  testing::FakeTexturePort textures;
  core::MessageLog log;
  ImVec2 size{900, 600};
  std::function<void()> draw_extra = [] {};
  bool focus_stage = false;
};

TEST_F(StageTest, WithNothingSelectedTheStageInvitesDrops) {
  const std::string text = drawn_text();
  EXPECT_NE(text.find("Drop PNG, TGA, JPEG, WebP or .zorb files here, or click \"Open\xE2\x80\xA6\""),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("Several at once is fine."), std::string::npos);
  // Without a selected image the stage loads no texture at all, not even the checker tile.
  EXPECT_TRUE(textures.loaded.empty());
}

TEST_F(StageTest, WithImagesOpenButNoneSelectedTheStageSaysSoAndWhereToPickOne) {
  // As after opening a model: its texture is open in Images, and nothing is selected.
  add_image();
  // add_image() also selects the new entry, so the selection has to be cleared for this state to
  // arise.
  images.selection.reset();
  const std::string text = drawn_text();
  EXPECT_NE(text.find("No image selected"), std::string::npos) << text;
  EXPECT_NE(text.find("Click one in the Images list on the right to show it here."), std::string::npos) << text;
  EXPECT_EQ(text.find("Drop PNG"), std::string::npos) << text;
  EXPECT_EQ(text.find("Several at once"), std::string::npos) << text;
}

TEST_F(StageTest, ANewImageIsFittedOnceTheStageHasAUsableSize) {
  add_image();
  // A stage of 1 × 1 has no room inside the 16-point margins. The fit request must survive such
  // frames with the view untouched, or the image would keep a useless zoom once the panel gets its
  // real size.
  size = ImVec2(1, 1);
  frames(2);
  EXPECT_TRUE(images.fit_pending);
  EXPECT_EQ(images.view_zoom, 1.0f);
  size = ImVec2(900, 600);
  frames(2);
  EXPECT_FALSE(images.fit_pending);
  EXPECT_NEAR(images.view_zoom, 8.68f, 1e-4);
  EXPECT_NEAR(images.view_pan.x, 16, 1e-3);
  EXPECT_NEAR(images.view_pan.y, 83, 1e-3);
  EXPECT_EQ(images.stage_size.x, 900);
  // The checker tile: nearest, repeating, no mip-maps, made once.
  ASSERT_EQ(std::count_if(textures.loaded.begin(), textures.loaded.end(),
                          [](const auto& t) { return t.name == "stage-checker"; }),
            1);
  for (const auto& t : textures.loaded)
    if (t.name == "stage-checker") {
      EXPECT_FALSE(t.sampling.linear);
      EXPECT_TRUE(t.sampling.repeat);
      EXPECT_FALSE(t.sampling.mipmaps);
    }
  // Another image of the same size keeps the view; panning it away is not undone.
  images.view_pan = ImVec2(5, 5);
  add_image();
  frames(1);
  EXPECT_EQ(images.view_pan.x, 5);
  // The Fit request waits for a usable stage too.
  images.fit_pending = true;
  size = ImVec2(1, 1);
  frames(1);
  EXPECT_TRUE(images.fit_pending);
}

TEST_F(StageTest, AWheelNotchZoomsAboutThePointer) {
  add_image();
  frames(2);
  const ImVec2 p(300, 250);
  ImGui::GetIO().MousePos = p;
  frames(2);
  const float zoom = images.view_zoom;
  const ImVec2 pan = images.view_pan;
  // Dear ImGui clears the wheel at the end of a frame, so one assignment is one notch. KeyCtrl
  // stays as it is set, which is why it is reset by hand further down.
  ImGui::GetIO().MouseWheel = 1;
  frame();
  EXPECT_NEAR(images.view_zoom / zoom, 1.1616, 1e-4);
  EXPECT_NEAR((p.x - pan.x) / zoom, (p.x - images.view_pan.x) / images.view_zoom, 1e-3);
  EXPECT_NEAR((p.y - pan.y) / zoom, (p.y - images.view_pan.y) / images.view_zoom, 1e-3);
  // Ctrl turns the wheel into the zoom gesture: the same zoom per notch.
  ImGui::GetIO().KeyCtrl = true;
  ImGui::GetIO().MouseWheel = -1;
  frame();
  ImGui::GetIO().KeyCtrl = false;
  // A notch back divides by the same 1.1616 and returns to the starting zoom, within rounding.
  EXPECT_NEAR(images.view_zoom, zoom, 1e-3);
}

TEST_F(StageTest, ADragNearTheDividerMovesItAndOneFurtherAwayPans) {
  add_image();
  frames(2);
  // The divider is at 450.
  const ImVec2 pan = images.view_pan;
  // 462 is 12 points from the divider and still grabs it. The divider then follows the pointer
  // itself: 540 / 900 = 0.6, not 528 / 900 as it would be if the 12-point offset were kept.
  press_at(ImVec2(462, 300));
  drag_to(ImVec2(480, 300));
  drag_to(ImVec2(540, 300));
  release();
  EXPECT_NEAR(images.split, 540.0f / 900, 1e-5);
  EXPECT_EQ(images.view_pan.x, pan.x);

  // Pointer positions are whole points: the divider moves half a point instead.
  images.split = 449.5f / 900;
  press_at(ImVec2(462, 300));
  drag_to(ImVec2(480, 310));
  drag_to(ImVec2(500, 320));
  release();
  EXPECT_EQ(images.split, 449.5f / 900);
  EXPECT_GT(images.view_pan.x, pan.x);
  EXPECT_GT(images.view_pan.y, pan.y);

  // With pick mode on a drag does neither.
  images.picking_colour = true;
  images.split = 0.5f;
  const ImVec2 before = images.view_pan;
  // The two drags start on either side of that reach, 5 points from the divider and 250 points
  // from it, so both the swipe and the pan are shown to be off.
  press_at(ImVec2(455, 300));
  drag_to(ImVec2(600, 350));
  release();
  press_at(ImVec2(200, 300));
  drag_to(ImVec2(260, 350));
  release();
  EXPECT_EQ(images.split, 0.5f);
  EXPECT_EQ(images.view_pan.x, before.x);
  EXPECT_EQ(images.view_pan.y, before.y);
}

TEST_F(StageTest, AltClickLocksTheColourUnderThePointer) {
  add_image();
  frames(2);
  // Image pixel (10, 10) of the red half: 16 + 10.5 × 8.68, 83 + 10.5 × 8.68.
  ImGui::GetIO().KeyAlt = true;
  click_at(ImVec2(16 + 10.5f * 8.68f, 83 + 10.5f * 8.68f));
  ImGui::GetIO().KeyAlt = false;
  ASSERT_EQ(log.entries().size(), 1u);
  // rfind with position 0 can match nowhere but at the start, so this is a prefix test, and the
  // rest of the message is free to change.
  EXPECT_EQ(log.entries()[0].text.rfind("Locked #ff0000", 0), 0u) << log.entries()[0].text;
  EXPECT_FALSE(images.picking_colour);
  // Off the image, Alt-click locks nothing and leaves pick mode off.
  ImGui::GetIO().KeyAlt = true;
  // (5, 5) is on the stage but inside the 16-point margin of the fitted image, so there is no
  // pixel to lock.
  click_at(ImVec2(5, 5));
  ImGui::GetIO().KeyAlt = false;
  EXPECT_EQ(log.entries().size(), 1u);
  EXPECT_FALSE(images.picking_colour);
}

TEST_F(StageTest, PickModeLocksEachClickUntilEscRightClickOrAClickOffTheImage) {
  add_image();
  frames(2);
  // The extra half pixel aims at a pixel's centre, away from rounding at its edges. Column 80 is
  // in the blue half and column 3 in the red, so the log shows both which click was locked and in
  // what order.
  const ImVec2 blue(16 + 80.5f * 8.68f, 83 + 20.5f * 8.68f);
  const ImVec2 red(16 + 3.5f * 8.68f, 83 + 20.5f * 8.68f);

  images.picking_colour = true;
  click_at(blue);
  click_at(red);
  EXPECT_TRUE(images.picking_colour);
  ASSERT_EQ(log.entries().size(), 2u);
  EXPECT_EQ(log.entries()[0].text.rfind("Locked #0000ff", 0), 0u) << log.entries()[0].text;
  EXPECT_EQ(log.entries()[1].text.rfind("Locked #ff0000", 0), 0u) << log.entries()[1].text;

  ImGuiIO& io = ImGui::GetIO();
  io.KeysDown[300] = true;
  frame();
  io.KeysDown[300] = false;
  frame();
  EXPECT_FALSE(images.picking_colour);

  images.picking_colour = true;
  click_at(red, 1);
  EXPECT_FALSE(images.picking_colour);

  images.picking_colour = true;
  // The fitted image spans 16 to 884 across and 83 to 517 down, so this point misses it on both
  // axes. The log still holds two entries afterwards, so neither the right click nor this one
  // locked a colour.
  click_at(ImVec2(890, 590));  // the stage, outside the image
  EXPECT_FALSE(images.picking_colour);
  EXPECT_EQ(log.entries().size(), 2u);
}

TEST_F(StageTest, AKeyboardActivationCannotBePlacedOnAPixelSoItEndsPickMode) {
  ImGuiIO& io = ImGui::GetIO();
  io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
  add_image();
  frames(2);
  images.picking_colour = true;
  // The pointer is over red pixel (21, 13). If the key were handled like a click, that colour
  // would be locked and the log would not be empty.
  ImGui::GetIO().MousePos = ImVec2(200, 200);  // over the image, but not what the key means
  focus_stage = true;
  frames(2);
  // Dear ImGui does not activate the focused item from the keyboard while its navigation highlight
  // is off. Without this line Space would do nothing and pick mode would stay on.
  GImGui->NavDisableHighlight = false;  // as after a navigation key
  io.KeysDown[' '] = true;
  frame();
  io.KeysDown[' '] = false;
  frames(2);
  EXPECT_FALSE(images.picking_colour);
  EXPECT_TRUE(log.entries().empty());
}

TEST_F(StageTest, HoldingHInToggleModeShowsOnlyTheBefore) {
  ImageEntry& entry = with_result(add_image());
  // A result alone does not bring its texture on screen; the group must also count as changed.
  // Without this the texture would be missing for a reason that has nothing to do with H.
  images.groups.at("images").changed = true;
  images.toggle_compare = true;
  const ImTextureID after = entry.after_texture->id;
  frames(2);
  EXPECT_TRUE(drawn_textures().contains(after));

  ImGuiIO& io = ImGui::GetIO();
  io.KeysDown['H'] = true;
  frames(2);
  EXPECT_FALSE(drawn_textures().contains(after));
  io.KeysDown['H'] = false;
  frame();
  EXPECT_TRUE(drawn_textures().contains(after));

  // In swipe mode H changes nothing.
  images.toggle_compare = false;
  io.KeysDown['H'] = true;
  frames(2);
  EXPECT_TRUE(drawn_textures().contains(after));
  io.KeysDown['H'] = false;

  // While a text field has the keyboard, H types there and the view is as it was.
  images.toggle_compare = true;
  char typed[16] = "";
  bool focus = true;
  draw_extra = [&] {
    ImGui::SetNextWindowPos(ImVec2(950, 10));
    ImGui::Begin("field");
    // Focus is asked for once and takes hold in a later frame, hence the three frames before
    // typing. The lambda refers to locals of this test, so no frame may run after they are gone.
    if (focus) ImGui::SetKeyboardFocusHere();
    focus = false;
    ImGui::InputText("##field", typed, sizeof typed);
    ImGui::End();
  };
  frames(3);
  io.KeysDown['H'] = true;
  // A text field takes its letters from the character queue, not from KeysDown, so a real key
  // press has to be imitated in both. The stage sees the key as held and must ignore it while the
  // field has the keyboard.
  io.AddInputCharacter('h');
  frames(2);
  EXPECT_STREQ(typed, "h");
  EXPECT_TRUE(drawn_textures().contains(after));
  io.KeysDown['H'] = false;
}

TEST_F(StageTest, TheAfterSideIsTheFileUntilAGroupSettingChanges) {
  ImageEntry& entry = with_result(add_image());
  frames(2);
  EXPECT_FALSE(drawn_textures().contains(entry.after_texture->id));
  images.groups.at("images").changed = true;
  frame();
  EXPECT_TRUE(drawn_textures().contains(entry.after_texture->id));
  // The zoom read-out and the captions.
  const std::string text = drawn_text();
  EXPECT_NE(text.find("868%"), std::string::npos) << text;
  EXPECT_NE(text.find("Before"), std::string::npos);
  EXPECT_NE(text.find("After"), std::string::npos);
}

TEST_F(StageTest, TheReadOutNamesThePixelAndItsResultOverTheCropOnly) {
  const std::uint64_t id = add_image();
  ImageEntry& entry = *find_image(images, id);
  ImagePreview preview;
  preview.output.image =
      testing::shared(testing::rgba_image(50, 25, [](std::uint32_t, std::uint32_t) { return 0x11223380u; }));
  preview.output.width = 50;
  preview.output.height = 25;
  // The crop is the upper right quarter of the image: columns 50 to 99 and rows 0 to 24. Pixel
  // (60, 5) falls inside it, while (10, 30) is outside on both axes.
  preview.output.crop = core::CropBox{50, 0, 50, 25, 100, 50, core::CropState::Found};
  entry.result = PreviewOutput{preview};
  images.groups.at("images").changed = true;
  frames(2);
  ImGui::GetIO().MousePos = ImVec2(16 + 60.5f * 8.68f, 83 + 5.5f * 8.68f);  // pixel (60, 5), in the crop
  frames(2);
  std::string text = drawn_text();
  EXPECT_NE(text.find("60, 5"), std::string::npos) << text;
  EXPECT_NE(text.find("#0000ff \xCE\xB1"
                      "255"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\xE2\x86\x92"), std::string::npos) << text;
  // The result's pixels are 0x11223380, so the colour after the arrow is #112233 with alpha 0x80,
  // which is 128 in decimal.
  EXPECT_NE(text.find("#112233 \xCE\xB1"
                      "128"),
            std::string::npos)
      << text;
  ImGui::GetIO().MousePos = ImVec2(16 + 10.5f * 8.68f, 83 + 30.5f * 8.68f);  // pixel (10, 30), cropped away
  frames(2);
  text = drawn_text();
  EXPECT_NE(text.find("10, 30"), std::string::npos) << text;
  EXPECT_EQ(text.find("\xE2\x86\x92"), std::string::npos) << text;
  ImGui::GetIO().MousePos = ImVec2(3, 3);
  frames(2);
  text = drawn_text();
  EXPECT_NE(text.find("drag to pan \xC2\xB7 wheel to zoom \xC2\xB7 double-click to fit"), std::string::npos) << text;
}

TEST_F(StageTest, ADoubleClickFits) {
  add_image();
  frames(2);
  // The view is moved off the fit first, since fitting a view that is already fitted would change
  // nothing and prove nothing.
  images.view_zoom = 3;
  images.view_pan = ImVec2(-50, 7);
  click_at(ImVec2(300, 300));
  // A single click must leave the view alone. The second one is made at the same point because
  // Dear ImGui accepts a double-click only if the pointer has hardly moved in between.
  EXPECT_EQ(images.view_zoom, 3);
  // The second click within the double-click time.
  click_at(ImVec2(300, 300));
  EXPECT_NEAR(images.view_zoom, 8.68f, 1e-4);
  EXPECT_NEAR(images.view_pan.x, 16, 1e-3);
}

}  // namespace
}  // namespace vantolin::ui
