// Tests of the EnvMaps panel and result view in a windowless Dear ImGui context: what they say,
// the layout editor's rules, the slot outlines and when the result's texture is made again.
#include "vantolin-ui/envmaps/ui/panels.h"

#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include "vantolin-core/image/io/hdr.h"
#include "vantolin-ui/images/open_image.h"
#include "vantolin-ui/tests/fake_host.h"
#include "vantolin-ui/tests/fake_textures.h"
#include "vantolin-ui/tests/image_fixtures.h"
#include "vantolin-ui/tests/images_rig.h"
#include "vantolin-ui/tests/panel_window.h"

namespace vantolin::ui {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Slot 5 of the vertical cross gets a turn of 2 and the other slots get 0. That default is written
// when the layout changes, not each time one is chosen.
TEST(CubeLayoutEditing, ChoosingALayoutFollowsTheArrangementRule) {
  CubeLayout cube;
  choose_face_layout(cube, FaceLayout::CrossV);
  EXPECT_EQ(cube.turns, (std::array<std::uint8_t, 6>{0, 0, 0, 0, 0, 2}));
  choose_face_layout(cube, FaceLayout::CrossV);  // the current one: nothing changes
  EXPECT_EQ(cube.turns[5], 2);
  // A turn of 3 set by hand tells a true no-op from writing the defaults again, which would put
  // slot 0 back to 0.
  cube.turns[0] = 3;
  choose_face_layout(cube, FaceLayout::CrossV);
  EXPECT_EQ(cube.turns[0], 3);
  // A different layout clears the turns, so both the 3 set by hand and the cross's own 2 are gone.
  choose_face_layout(cube, FaceLayout::Row);
  EXPECT_EQ(cube.turns, (std::array<std::uint8_t, 6>{}));
}

TEST(CubeLayoutEditing, AFacePutInASlotSwapsWithTheSlotThatHeldIt) {
  CubeLayout cube;
  // Slots 0 and 5, the two that will trade faces, hold different turns. If the turns moved with
  // the faces, the result would be 3 first and 1 last.
  cube.turns = {1, 0, 0, 0, 0, 3};
  put_face_in_slot(cube, 0, Face::Nz);
  // Nz was in slot 5, so Px, pushed out of slot 0, goes there. Swapping keeps each face in the
  // order exactly once, where a plain assignment would list Nz twice and lose Px.
  EXPECT_EQ(cube.order, (std::array<Face, 6>{Face::Nz, Face::Nx, Face::Py, Face::Ny, Face::Pz, Face::Px}));
  EXPECT_EQ(cube.turns, (std::array<std::uint8_t, 6>{1, 0, 0, 0, 0, 3})) << "turns stay with their slots";
  // Putting a face in the slot it already holds must leave it there.
  put_face_in_slot(cube, 0, Face::Nz);
  EXPECT_EQ(cube.order[0], Face::Nz);
  EXPECT_FALSE(core::matches_preset(cube, CubePreset::Unity));
}

TEST(CubeSlotOutlines, SquaresOfTheFaceSizeAtTheLayoutsCells) {
  const CubeLayout row;
  // A row is six cells by one, so 6144 / 6 and 1024 / 1 both give a face of 1024.
  const std::vector<ViewOutline> strip = cube_slot_outlines(6144, 1024, row);
  ASSERT_EQ(strip.size(), 6u);
  for (std::uint32_t k = 0; k < 6; ++k) {
    EXPECT_EQ(strip[k].x, k * 1024);
    EXPECT_EQ(strip[k].y, 0u);
    EXPECT_EQ(strip[k].w, 1024u);
    EXPECT_EQ(strip[k].h, 1024u);
  }
  // Labels count slots from 1 while the vector counts from 0, and the minus is the sign −, not a
  // hyphen.
  EXPECT_EQ(strip[4].label, "slot 5 · +Z");
  EXPECT_EQ(strip[1].label, "slot 2 · −X");

  CubeLayout cross;
  cross.layout = FaceLayout::CrossH;
  // Py comes from slot 2, so Nz moves there. The labels below must follow the order, while the
  // cells stay tied to the slots.
  put_face_in_slot(cross, 5, Face::Py);
  const std::vector<ViewOutline> h = cube_slot_outlines(4096, 3072, cross);
  // The horizontal cross has 4×3 cells of 1024, and its last slot is in column 3 of row 1.
  EXPECT_EQ(h[5].x, 3072u);
  EXPECT_EQ(h[5].y, 1024u);
  EXPECT_EQ(h[5].label, "slot 6 · +Y");
  EXPECT_EQ(h[2].label, "slot 3 · −Z");
  EXPECT_EQ(h[4].x, 1024u);
  // A sheet not a whole number of faces: the face is the smaller whole fit.
  EXPECT_EQ(cube_slot_outlines(1000, 10, row)[5].x, 50u);
}

TEST(EnvMapsTexts, OutputSizeAndTextureKey) {
  EXPECT_EQ(format_output_size(0), "from the input");
  EXPECT_EQ(format_output_size(512), "512 px");
  EXPECT_EQ(envmaps_texture_key(std::nullopt, 0), 0u);
  // 0x3F800000 is the bit pattern of 1.0f. The exposure's bits are shifted by 17 and combined with
  // the settings key by exclusive or, so either one changing gives another key.
  EXPECT_EQ(envmaps_texture_key(5, 1.0f), 5u ^ (std::uint64_t{0x3F800000} << 17));
  EXPECT_NE(envmaps_texture_key(5, 0.1f), envmaps_texture_key(5, 0.2f));
}

// Both windows draw the same workspace, images and log, so what a test changes between frames
// shows in the next one. Their callbacks hold a pointer to the fixture and must not outlive it.
class EnvMapsPanelsTest : public ::testing::Test {
 protected:
  testing::PanelWindow panel() {
    return testing::PanelWindow([this] { envmaps_settings_panel(env, images, host, codecs, log); });
  }
  testing::PanelWindow view() {
    return testing::PanelWindow([this] { envmaps_result_view(env, images, &textures); });
  }
  static ImGuiID item(const char* label) { return testing::PanelWindow::id({label}); }
  // Writes a map of one colour as Radiance HDR and opens those bytes, so the pixels have been
  // through the file format. The value goes in red and is the peak when it is above 0.5. The new
  // image becomes the selection.
  std::uint64_t open_hdr(std::string_view name, std::uint32_t w, std::uint32_t h, float value) {
    core::HdrImage hdr{{}, w, h};
    for (std::uint32_t i = 0; i < w * h; ++i) hdr.data.insert(hdr.data.end(), {value, 0.5f, 0.25f, 1.0f});
    const std::uint64_t id =
        open_image_bytes(images, name, std::nullopt, testing::shared(core::write_hdr(hdr)), codecs, log).value();
    images.selection = id;
    return id;
  }
  std::size_t error_lines() const {
    std::size_t n = 0;
    for (const core::LogEntry& line : log) n += line.level == core::LogLevel::Error;
    return n;
  }

  testing::HandWorker worker;
  // Built from the worker, so it has to be declared after it: members are initialised in the order
  // of declaration.
  ImagesWorkspace images = testing::workspace_with(worker);
  testing::LossyFakeCodecs codecs;
  core::MessageLog log;
  testing::FakeHost host;
  testing::FakeTexturePort textures;
  EnvMapsWorkspace env;
};

TEST_F(EnvMapsPanelsTest, WithNothingOpenThePanelOffersNothingToSave) {
  {
    testing::PanelWindow ui = panel();
    const std::string shown = ui.texts();
    EXPECT_THAT(shown, HasSubstr("open one in Images"));
    EXPECT_THAT(shown, Not(HasSubstr("peak")));
    EXPECT_THAT(shown, HasSubstr("from the input"));
    // The click only has to find the button. That it did nothing is shown by the empty requests
    // and entries below.
    ASSERT_TRUE(ui.click(item("Send to Images")));
    ASSERT_TRUE(ui.click(item("Save .hdr…")));
    EXPECT_TRUE(host.requests.empty()) << "disabled without a result";
    EXPECT_TRUE(images.entries.empty());
    EXPECT_EQ(error_lines(), 0u);
  }
  {
    testing::PanelWindow result = view();
    result.frame();
    EXPECT_TRUE(textures.loaded.empty());
  }
  // With images open and none chosen the box asks for a choice.
  open_hdr("sky.hdr", 64, 32, 1);
  // open_hdr selects what it opens, so the selection is cleared to leave an image open with none
  // chosen.
  images.selection.reset();
  testing::PanelWindow again = panel();
  const std::string shown = again.texts();
  EXPECT_THAT(shown, HasSubstr("choose an image"));
  EXPECT_THAT(shown, Not(HasSubstr("open one in Images")));
}

TEST_F(EnvMapsPanelsTest, AFloatInputIsNamedAsHdrAndItsResultReportsThePeak) {
  // A 2:1 map is read as equirect and gives cube faces of a quarter of its width: 64 / 4 = 16, so
  // the row is 96×16.
  open_hdr("sky.hdr", 64, 32, 15.237f);
  testing::PanelWindow ui = panel();
  const std::string shown = ui.texts();
  EXPECT_THAT(shown, HasSubstr("sky.hdr — 64×32 · HDR"));
  EXPECT_THAT(shown, HasSubstr("Cubemap 96×16, peak 15.2"));  // RGBE keeps about three digits
  EXPECT_THAT(shown, HasSubstr("Face"));
  ASSERT_TRUE(ui.click(item("Send to Images")));
  ASSERT_EQ(images.entries.size(), 2u);
  // The name ends in .png although the entry carries float pixels, which float_kind tells.
  EXPECT_EQ(images.entries[1].name, "sky_cube.png");
  EXPECT_EQ(images.entries[1].float_kind, "converted HDR");
}

TEST_F(EnvMapsPanelsTest, SetByHandOffReadsTheProportionsAgainInTheSameFrame) {
  // Read as a row of six faces, a width of 4 leaves none a whole pixel. Read by its 2:1
  // proportions, the same image converts.
  open_hdr("wide.hdr", 4, 2, 1);
  env.from_by_hand = true;
  env.settings.from = Projection::Cube;
  testing::PanelWindow ui = panel();
  EXPECT_THAT(ui.texts(), HasSubstr("4×2 is too small for a 6×1 row cubemap."));
  ASSERT_TRUE(ui.click(item("Set by hand")));
  EXPECT_FALSE(env.from_by_hand);
  EXPECT_EQ(env.settings.from, Projection::Equirect);
  EXPECT_TRUE(env.result);
}

TEST_F(EnvMapsPanelsTest, TheResultTextureIsRemadeForANewExposureWithoutConverting) {
  open_hdr("sky.hdr", 32, 16, 2);
  // Makes the result before the view's first frame.
  env.refresh(images);
  testing::PanelWindow ui = view();
  ui.frame();
  ui.frame();
  ASSERT_EQ(textures.loaded.size(), 1u);
  EXPECT_EQ(textures.loaded[0].name, "envmaps-result");
  EXPECT_EQ(textures.loaded[0].width, 48u);
  // The address of the pixels stands for the conversion: if it is unchanged after the new
  // exposure, the result was kept.
  const float* converted = env.result->data.data();
  env.exposure = 1.5f;
  // Two frames add one texture, so the new exposure is uploaded once and then reused.
  ui.frame();
  ui.frame();
  EXPECT_EQ(textures.loaded.size(), 2u);
  EXPECT_EQ(env.result->data.data(), converted);
  // The outlines are no part of what the texture is made from, so hiding them loads nothing.
  env.face_outlines = false;
  ui.frame();
  EXPECT_EQ(textures.loaded.size(), 2u);
}

}  // namespace
}  // namespace vantolin::ui
