// Tests of the Images inspector drawn in a windowless context: the notes at its top, the
// sections in order and their conditions, and the frame's edit handed to the group.
#include "vantolin-ui/images/ui/inspector/inspector.h"

#include <cmath>
#include <memory>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <imgui_internal.h>
#include <nlohmann/json.hpp>

#include "vantolin-ui/images/open_image.h"
#include "vantolin-ui/images/queries.h"
#include "vantolin-ui/images/replace_content.h"
#include "vantolin-ui/panels/rows.h"
#include "vantolin-ui/tests/image_fixtures.h"
#include "vantolin-ui/tests/images_rig.h"
#include "vantolin-ui/tests/panel_window.h"

namespace vantolin::ui {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testing::PanelWindow;

// Held as one constant because several tests look for the whole note. Where the note must be gone
// they look for its opening words alone, so a shortened form would be caught too.
constexpr std::string_view kUntouched =
    "Nothing is changed yet: After is the file, and saving in its own format writes it back as it is. Move any "
    "control to start.";

// The id of a button drawn as the index-th of a row inside PushID(scope).
ImGuiID button_in(const char* scope, int index, const char* label) {
  // Dear ImGui keeps a window from its first frame on, and the pointer is used unchecked here, so
  // a panel has to be drawn before this is called.
  const ImGuiWindow* window = ImGui::FindWindowByName(testing::kPanelWindow);
  // An item's id is a hash seeded by the scope around it. The nesting therefore has to match the
  // panel's: window, scope, index, then label. The index is hashed by its bytes, as PushID(int)
  // does it.
  return ImHashStr(label, 0, ImHashData(&index, sizeof index, ImHashStr(scope, 0, window->ID)));
}

// The id of an option row of the Output section, drawn inside PushID("output"), the format and the key.
ImGuiID format_row_id(core::ImageFormat format, const char* key, const char* label) {
  const ImGuiWindow* window = ImGui::FindWindowByName(testing::kPanelWindow);
  // Made an int first because PushID(int) hashes an int's bytes; an enum of another size would
  // give another id.
  const int index = static_cast<int>(format);
  const ImGuiID scope = ImHashData(&index, sizeof index, ImHashStr("output", 0, window->ID));
  return ImHashStr(label, 0, ImHashStr(key, 0, scope));
}

// The text with each run of white space (the log's line breaks among them) as one space.
std::string words(const std::string& text) {
  std::string out;
  for (const char c : text) {
    const bool space = c == ' ' || c == '\n';
    // The first blank of a run is kept and the later ones dropped, so "a \n b" becomes "a b".
    // Blanks before the first word vanish, while one at the very end can remain.
    if (space && (out.empty() || out.back() == ' ')) continue;
    out += space ? ' ' : c;
  }
  return out;
}

// The top of the first text drawn in the accent colour (the first section heading) in the panel.
float first_heading_top() {
  // The list holds what the last drawn frame left in it, so draw a frame after changing the panel
  // and before measuring.
  const ImDrawList* list = ImGui::FindWindowByName(testing::kPanelWindow)->DrawList;
  const ImU32 accent = ImGui::ColorConvertFloat4ToU32(kAccentColour);
  // Stays FLT_MAX when nothing has the accent colour, which makes a difference of two such results
  // meaningless.
  float top = FLT_MAX;
  for (const ImDrawVert& v : list->VtxBuffer)
    if (v.col == accent) top = std::min(top, v.pos.y);
  return top;
}

// The worker here holds the jobs it is sent until a test takes them, so a test can count what an
// edit caused. Tests change the workspace or the users between frames and read the next frame's
// texts.
class InspectorTest : public ::testing::Test {
 protected:
  // The opening's own jobs are taken and its log lines cleared, so what a test counts later comes
  // from the panel. No answer is given, so the image's first run stays out and it has no result
  // until a test sets one. With `select` false the earlier selection stays.
  std::uint64_t open(std::string_view name, SharedBytes bytes, bool select = true) {
    const auto id = open_image_bytes(images, name, std::nullopt, std::move(bytes), codecs, log);
    EXPECT_TRUE(id);
    worker.take_jobs();
    log.clear();
    if (select) images.selection = id.value_or(0);
    return id.value_or(0);
  }
  // Takes the jobs as it counts them, so a second call counts just those sent since the first.
  std::size_t jobs_sent() { return worker.take_jobs().size(); }
  core::Settings& group() { return images.groups.at("images").settings; }
  ImageEntry& image(std::uint64_t id) { return *find_image(images, id); }
  // Sets the group's and its images' settings as a command would, without a job.
  template <class Edit>
  void set(Edit edit) {
    // The group and its images get the same edit so that they still agree. The group's `changed`
    // flag is left alone, so the panel does not take this for an edit made by the user.
    edit(group());
    for (ImageEntry& entry : images.entries) edit(entry.settings);
  }
  // Focuses the field, types over what it shows and presses Enter.
  void type_into(PanelWindow& panel, ImGuiID field, const char* text) {
    // A failed ASSERT leaves this helper but not the test that called it, which goes on with its
    // next check.
    ASSERT_TRUE(panel.click(field));
    // press_key lets go of Ctrl again before the typing starts; Dear ImGui's text fields ignore
    // characters that arrive while it is held.
    panel.ui().press_key(12, true);
    panel.ui().type(text);
    // KeysDown is indexed by the backend's key numbers, so Enter has to be looked up in KeyMap
    // first.
    panel.ui().press_key(ImGui::GetIO().KeyMap[ImGuiKey_Enter]);
  }
  PanelWindow panel_of_inspector() {
    // Captures the fixture and not copies of its members, so each frame draws the workspace and
    // users as they are at that moment.
    return PanelWindow([this] { images_settings_panel(images, users); });
  }

  // Declared before the workspace, which is built from it: members are made in this order and
  // destroyed in reverse, so the worker outlives the workspace.
  testing::HandWorker worker;
  ImagesWorkspace images = testing::workspace_with(worker);
  testing::LossyFakeCodecs codecs;
  core::MessageLog log;
  ImageUsers users;
};

TEST_F(InspectorTest, AnUntouchedPanelAppliesNothingAndKeepsItsNote) {
  open("a.png", testing::png_file(8, 8));
  PanelWindow panel = panel_of_inspector();
  const std::string text = panel.texts();
  std::size_t at = text.find(std::string(kUntouched));
  ASSERT_NE(at, std::string::npos);
  for (const char* heading : {"Resize", "Crop", "Adjust", "Colour", "Alpha", "Dither", "Channels", "Output"}) {
    // Searching on from the previous heading checks the order as well as the presence. The line
    // feed makes the word end its line, so a longer label that merely begins with it does not
    // count.
    const std::size_t found = text.find(std::string(heading) + "\n", at);
    ASSERT_NE(found, std::string::npos) << heading;
    at = found;
  }
  EXPECT_THAT(text.substr(at), HasSubstr("No metadata is ever written."));
  // Drawing alone must not count as an edit: a control that wrote its value back each frame would
  // send a job or set `changed` here.
  for (int i = 0; i < 5; ++i) panel.frame();
  EXPECT_EQ(jobs_sent(), 0u);
  EXPECT_FALSE(images.groups.at("images").changed);
  EXPECT_THAT(panel.texts(), HasSubstr(std::string(kUntouched)));

  // The first edit ends it: the group is changed from then on.
  ASSERT_TRUE(panel.click(PanelWindow::id({"Resize"})));
  EXPECT_TRUE(images.groups.at("images").changed);
  EXPECT_THAT(panel.texts(), Not(HasSubstr("Nothing is changed yet")));
}

TEST_F(InspectorTest, OwnerAndUsersLinesAndThePaintedNote) {
  const std::uint64_t id = open("albedo.png", testing::png_file(4, 4));
  // The flag is what makes the line speak of a scene and of Save Scene As. The owner's line also
  // says that nothing is changed, so the general note gives way to it.
  users = ImageOwnedBy{"Dock", true};
  PanelWindow panel = panel_of_inspector();
  std::string text = panel.texts();
  // The log sets a space between the pieces of a line.
  EXPECT_THAT(words(text),
              HasSubstr("Editing scene Dock \xE2\x80\x99s textures \xE2\x80\x94 one set of settings for "
                        "all of them. Unchanged so far: Save Scene As writes them back exactly as they are."));
  EXPECT_THAT(text, Not(HasSubstr("Nothing is changed yet")));

  // Users, unlike an owner, leave the general note in place; the list keeps their order and puts
  // "scene" before a scene's name.
  users = ImageUsedBy{{ImageUser::Kind::Model, "Crate"}, {ImageUser::Kind::Scene, "Dock"}};
  text = panel.texts();
  EXPECT_THAT(words(text), HasSubstr("Used by Crate , scene Dock : its UV editor paints this image"));
  EXPECT_THAT(text, HasSubstr(std::string(kUntouched)));

  // Painted pixels are no longer those of the file, so the claim that saving writes it back as it
  // is has to go, although no setting has changed.
  image(id).painted_bytes = testing::png_file(4, 4);
  text = panel.texts();
  EXPECT_THAT(text, HasSubstr("Painted in a UV editor \xE2\x80\x94 the pixels here are the painted ones"));
  EXPECT_THAT(text, Not(HasSubstr("Nothing is changed yet")));
}

TEST_F(InspectorTest, TheOwnerLineWrapsAsOneParagraphAtTheSidePanelsWidth) {
  open("skin.png", testing::png_file(4, 4));
  images.groups.at("images").changed = true;  // so no note of its own under the line
  PanelWindow panel([this] { images_settings_panel(images, users); }, ImVec2(264, 2400));
  testing::use_app_fonts();
  // An empty list of users draws no line, which gives the height to compare with.
  users = ImageUsedBy{};
  panel.frame();
  panel.frame();
  const float bare = first_heading_top();
  users = ImageOwnedBy{"rigged.glb", false};
  panel.frame();
  const float noted = first_heading_top();
  // Some 150 characters: a few lines of the panel's width, not a column of letters.
  const float line = ImGui::GetTextLineHeight();
  // At least two lines show that the text wraps, and at most six, with 12 points for spacing, that
  // it wraps at the panel's width. With a line height of 15 that allows 30 to 102 points; one
  // letter to a line would need some 150 lines.
  EXPECT_GE(noted - bare, 2 * line);
  EXPECT_LE(noted - bare, 6 * line + 12) << "the settings start " << noted - bare << " points lower";
  const ImGuiWindow* window = ImGui::FindWindowByName(testing::kPanelWindow);
  // CursorMaxPos is the furthest point any item reached; half a point is allowed for rounding.
  EXPECT_LE(window->DC.CursorMaxPos.x, window->WorkRect.Max.x + 0.5f);
}

TEST_F(InspectorTest, ResizeSizesReachTheWholeGroup) {
  const std::uint64_t id = open("sprite.png", testing::png_file(300, 200));
  const std::uint64_t other = open("other.png", testing::png_file(64, 64), false);
  std::vector<std::string> touched;
  // The inspector is called directly on a copy here, so the switch is still off in the workspace
  // when the whole panel is tried below.
  core::Settings copy = image(id).settings;
  {
    PanelWindow alone([&] { images_inspector(images, users, copy, touched); });
    alone.frame();
    ASSERT_TRUE(alone.click(PanelWindow::id({"Resize"})));
    // One click names both keys, since switching the resize on fills in the width and the height
    // together.
    EXPECT_EQ(touched, (std::vector<std::string>{"resize.width", "resize.height"}));
  }

  // Switched on through the panel, the size shown goes to every image of the group.
  PanelWindow panel = panel_of_inspector();
  panel.frame();
  ASSERT_TRUE(panel.click(PanelWindow::id({"Resize"})));
  // The group shares the numbers themselves, not a scale: the 64 by 64 image is also given the
  // selected image's 300 by 200.
  EXPECT_EQ(image(other).settings.resize.width, 300);
  EXPECT_EQ(image(other).settings.resize.height, 200);
  // Run again: at once, or once the run still out from the opening answers.
  EXPECT_TRUE(jobs_sent() >= 1 || (image(id).job.rerun && image(other).job.rerun));

  struct Step {
    const char* what;
    std::function<void()> act;
    double width, height;
  };
  // The other side follows the source's 300 by 200 and is rounded: a height of 101 gives 151.5, so
  // 152, and a width of 512 gives 341.3, so 341. The percentage is of the source and not of the
  // size before it: 12.5% gives 37.5 by 25, so 38 by 25, where 512 would have given 64.
  const Step steps[] = {
      {"W 150", [&] { type_into(panel, PanelWindow::id({"##resize-width"}), "150"); }, 150, 100},
      {"H 101", [&] { type_into(panel, PanelWindow::id({"##resize-height"}), "101"); }, 152, 101},
      {"512px", [&] { ASSERT_TRUE(panel.click(button_in("quick", 3, "512px"))); }, 512, 341},
      {"12.5%", [&] { ASSERT_TRUE(panel.click(button_in("quick", 2, "12.5%"))); }, 38, 25},
  };
  for (const Step& step : steps) {
    step.act();
    EXPECT_EQ(image(id).settings.resize.width, step.width) << step.what;
    EXPECT_EQ(image(id).settings.resize.height, step.height) << step.what;
    EXPECT_EQ(image(other).settings.resize.width, step.width) << step.what;
  }

  set([](core::Settings& s) { s.resize.filter = core::ResizeFilter::Bicubic; });
  EXPECT_THAT(panel.texts(), HasSubstr("Catmull\xE2\x80\x93Rom (sharper)"));
  ASSERT_TRUE(panel.click(PanelWindow::id({"##resize-cubic"})));
  // An open combo's list is a window of its own, so both the id and the search for it need that
  // window's name. The choice is the row with index 1.
  ASSERT_TRUE(panel.click(testing::id_in_window_row("##Combo_00", 1, "Mitchell (softer)"), "##Combo_00"));
  // Compared exactly, which holds as long as the panel stores the quotient itself and not a
  // rounded 0.333.
  EXPECT_EQ(image(id).settings.resize.cubicB, 1.0 / 3.0);
  EXPECT_EQ(image(id).settings.resize.cubicC, 1.0 / 3.0);
  EXPECT_THAT(panel.texts(), HasSubstr("Mitchell (softer)"));
}

TEST_F(InspectorTest, FromCurrentStartsManualCropFromTheAutoCrop) {
  const std::uint64_t id = open("sprite.png", testing::png_file(64, 64));
  set([](core::Settings& s) {
    s.crop.enabled = true;
    s.crop.mode = core::CropMode::Manual;
  });
  PanelWindow panel = panel_of_inspector();
  std::string text = panel.texts();
  EXPECT_THAT(text, Not(HasSubstr("from current")));  // no result yet
  ImagePreview preview;
  preview.output.crop = core::CropBox{10, 5, 40, 55, 64, 64, core::CropState::Found};  // x 10..49, y 5..59
  // Set by hand in place of a worker's answer; the panel takes the box to start from out of the
  // result.
  image(id).result = preview;
  // The literal is split because a hex escape takes in every hex digit after it: "\x97" followed
  // directly by 55 would be read as one number.
  EXPECT_THAT(panel.texts(), HasSubstr("40\xC3\x97"
                                       "55 from 64\xC3\x97"
                                       "64 at (10, 5)"));
  ASSERT_TRUE(panel.click(PanelWindow::id({"from current"})));
  const core::CropSettings& crop = image(id).settings.crop;
  // The box is a position and a size, the manual crop a margin on each side: right is 64 - 10 - 40
  // = 14 and bottom 64 - 5 - 55 = 4.
  EXPECT_EQ(std::vector<double>({crop.left, crop.top, crop.right, crop.bottom}), std::vector<double>({10, 5, 14, 4}));
}

TEST_F(InspectorTest, AdjustTextsTintAndReset) {
  const std::uint64_t id = open("photo.png", testing::png_file(4, 4));
  set([](core::Settings& s) {
    s.adjust.enabled = true;
    s.adjust.saturation = 1.5;
    s.adjust.brightness = -0.25;
  });
  PanelWindow panel = panel_of_inspector();
  std::string text = panel.texts();
  // Saturation is a factor, so 1.5 reads 150%, while brightness and contrast are offsets around 0.
  // The minus expected below is the typographic one, not a hyphen.
  EXPECT_THAT(text, HasSubstr("Saturation 150%"));
  EXPECT_THAT(text, HasSubstr("Brightness \xE2\x88\x92"
                              "25%"));
  EXPECT_THAT(text, HasSubstr("Contrast 0%"));

  const ImGuiID tint = PanelWindow::id({"##tint-text"});
  // Six digits are accepted without the "#" and kept as typed, neither completed nor put in lower
  // case.
  type_into(panel, tint, "ABCDEF");
  EXPECT_EQ(image(id).settings.adjust.tint, "ABCDEF");
  // Eight digits and three are both refused, and the last accepted tint stays.
  for (const char* dropped : {"#abcdef80", "abc"}) {
    type_into(panel, tint, dropped);
    EXPECT_EQ(image(id).settings.adjust.tint, "ABCDEF") << dropped;
  }

  // Upper-case white is no neutral grade: "reset" works and restores the lower-case one.
  set([](core::Settings& s) {
    // The other two are put back to neutral so that the tint settings alone give "reset" something
    // to do.
    s.adjust.saturation = 1;
    s.adjust.brightness = 0;
    s.adjust.tint = "#FFFFFF";
    s.adjust.tintStrength = 0.8;
  });
  panel.frame();
  // Dear ImGui shows the part before "##" and hashes the whole label, so the id needs the suffix
  // as well.
  ASSERT_TRUE(panel.click(PanelWindow::id({"reset##adjust"})));
  EXPECT_EQ(image(id).settings.adjust.tint, "#ffffff");
  EXPECT_EQ(image(id).settings.adjust.tintStrength, 0.5);
}

TEST_F(InspectorTest, BakesNeedGeometryAndShowTheirStatus) {
  const std::uint64_t id = open("albedo.png", testing::png_file(4, 4));
  set([](core::Settings& s) {
    s.adjust.enabled = true;
    s.adjust.ao = true;  // as a profile may have it
  });
  users = ImageUsedBy{{ImageUser::Kind::Model, "Crate"}};  // a user alone gives nothing to bake on
  PanelWindow panel = panel_of_inspector();
  std::string text = panel.texts();
  EXPECT_THAT(text, HasSubstr("Bake ambient occlusion needs a model"));
  EXPECT_THAT(text, HasSubstr("Bake zenithal gradient needs a model"));
  // The bake is switched on in the settings, yet its options stay hidden while there is no
  // geometry to bake on.
  EXPECT_THAT(text, Not(HasSubstr("Rays per texel")));
  // Whether the click found the item is not checked. What matters is that the setting from the
  // profile is neither switched off nor run.
  panel.click(PanelWindow::id({"Bake ambient occlusion"}));
  panel.frame();
  EXPECT_TRUE(image(id).settings.adjust.ao);
  EXPECT_EQ(jobs_sent(), 0u);

  // An empty geometry is enough, since the panel asks whether there is a source and does not look
  // into it.
  image(id).bake_source = BakeSource{"crate", std::make_shared<const BakeGeometry>()};
  // 0.375 is 37.5%, shown as 38%.
  image(id).bake_status = BakeRunning{0.375};
  text = panel.texts();
  EXPECT_THAT(text, Not(HasSubstr("needs a model")));
  EXPECT_THAT(text, HasSubstr("Distance 10% of the model"));
  EXPECT_THAT(text, HasSubstr("Rays per texel 32"));
  EXPECT_THAT(text, HasSubstr("Baking\xE2\x80\xA6 38%"));
  EXPECT_THAT(text, Not(HasSubstr("Reaches up to")));

  set([](core::Settings& s) {
    s.adjust.ao = false;
    s.adjust.zenith = true;
    // The reach is a cosine measured from straight up: acos(-0.9) is about 154 degrees.
    s.adjust.zenithReach = -0.9;
  });
  text = panel.texts();
  EXPECT_THAT(text, HasSubstr("Reaches up to 154\xC2\xB0 from up"));
  EXPECT_THAT(text, Not(HasSubstr("Rays per texel")));  // the rays are the AO bake's
  // The status belongs to both bakes, so it still shows with the occlusion off and just the
  // gradient on.
  EXPECT_THAT(text, HasSubstr("Baking\xE2\x80\xA6 38%"));
}

TEST_F(InspectorTest, ALossyOutputGreysThePaletteAndDitherAndKeepsTheirValues) {
  const std::uint64_t id = open("photo.png", testing::png_file(8, 8));
  set([](core::Settings& s) {
    s.palette.enabled = true;
    s.palette.size = 32;
    s.dither.strength = 0.6;
  });
  // Taken after the edits and before the switch to JPEG, so it holds the palette and dither values
  // that have to survive.
  core::Settings before = image(id).settings;
  before.output.format = core::OutputFormat::Png;  // what it is switched back to
  PanelWindow panel = panel_of_inspector();
  std::string text = panel.texts();
  EXPECT_THAT(text, HasSubstr("Opacity weight"));
  EXPECT_THAT(text, Not(HasSubstr("Off while saving")));

  set([](core::Settings& s) { s.output.format = core::OutputFormat::Jpeg; });
  text = panel.texts();
  EXPECT_THAT(text, HasSubstr("Off while saving as a lossy format: its encoder decides the colours."));
  // The line feeds on both sides pin the note directly under its heading, as a line of its own.
  EXPECT_THAT(text, HasSubstr("Dither\nOff while saving as a lossy format.\n"));
  EXPECT_THAT(text, Not(HasSubstr("Opacity weight")));
  EXPECT_THAT(text, HasSubstr("JPEG quality 85"));
  EXPECT_THAT(text, Not(HasSubstr("PNG level")));
  // Greyed: a click on the palette switch changes nothing.
  panel.click(PanelWindow::id({"palette", "Reduce to a palette"}));
  panel.frame();
  EXPECT_TRUE(image(id).settings.palette.enabled);

  set([](core::Settings& s) { s.output.format = core::OutputFormat::Png; });
  text = panel.texts();
  EXPECT_THAT(text, HasSubstr("Opacity weight"));
  // Comparing the whole settings as JSON catches any field that the greyed sections might have
  // rewritten, not just the palette's.
  EXPECT_EQ(image(id).settings.to_json().dump(), before.to_json().dump());
  // `set` sends nothing itself, so a job here would have come from drawing the panel or from the
  // click on the greyed switch.
  EXPECT_EQ(jobs_sent(), 0u);

  set([](core::Settings& s) { s.palette.enabled = false; });
  text = panel.texts();
  EXPECT_THAT(text, HasSubstr("Nothing to dither \xE2\x80\x94 colour reduction is off."));
  EXPECT_THAT(text, HasSubstr("Levels full (256)"));
}

TEST_F(InspectorTest, SameAsSourceShowsEachFormatsOptionsInFormatOrder) {
  // The bytes are a PNG and the format is changed by hand below. The JPEG is opened first so that
  // PNG standing before it shows the order of the formats, not that of opening.
  const std::uint64_t jpeg = open("b.jpg", testing::png_file(4, 4));
  image(jpeg).source_info.format = core::ImageFormat::Jpeg;
  const std::uint64_t png = open("a.png", testing::png_file(4, 4));
  PanelWindow panel = panel_of_inspector();
  std::string text = panel.texts();
  EXPECT_THAT(text, HasSubstr("Each image in its own format \xE2\x80\x94 this one as PNG."));
  // These two are ASSERTs because the comparison of positions below means nothing if either text
  // is missing.
  ASSERT_THAT(text, HasSubstr("PNG level 9"));
  ASSERT_THAT(text, HasSubstr("JPEG quality 85"));
  EXPECT_LT(text.find("PNG level"), text.find("JPEG quality"));
  EXPECT_THAT(text, HasSubstr("Truecolor PNG gains little from the level."));
  // The options cover the whole group, but this line speaks of the selected image and changes with
  // the selection.
  images.selection = jpeg;
  EXPECT_THAT(panel.texts(), HasSubstr("this one as JPEG."));
  images.selection = png;

  set([](core::Settings& s) {
    s.output.format = core::OutputFormat::Webp;
    s.output.webpLossless = true;
  });
  text = panel.texts();
  EXPECT_THAT(text, HasSubstr("WebP lossless"));
  EXPECT_THAT(text, Not(HasSubstr("WebP quality")));
  EXPECT_THAT(text, Not(HasSubstr("Each image in its own format")));
  set([](core::Settings& s) { s.output.webpSmallest = true; });
  // The smallest-file choice overrides the lossless one, which is still set: its switch goes and
  // the quality comes back, as a lossy try may win.
  text = panel.texts();
  EXPECT_THAT(text, Not(HasSubstr("WebP lossless")));
  EXPECT_THAT(text, HasSubstr("WebP quality 85"));

  // TGA colour-mapped waits for an indexed result.
  set([](core::Settings& s) {
    s.output.format = core::OutputFormat::Tga;
    s.output.tgaColorMapped = false;
  });
  const ImGuiID mapped = format_row_id(core::ImageFormat::Tga, "output.tgaColorMapped", "TGA colour-mapped");
  panel.frame();
  // There is no result yet, so the row must ignore the click. Whether the item was found is left
  // open here, unlike in the second try below.
  panel.click(mapped);
  panel.frame();
  EXPECT_FALSE(image(png).settings.output.tgaColorMapped);
  ImagePreview preview;
  // An empty palette will do: having one at all is what marks the result as indexed.
  preview.output.palette = core::StagePalette{};
  image(png).result = preview;
  panel.frame();
  ASSERT_TRUE(panel.click(mapped));
  EXPECT_TRUE(image(png).settings.output.tgaColorMapped);

  set([](core::Settings& s) { s.output.format = core::OutputFormat::Zorb; });
  EXPECT_THAT(panel.texts(), HasSubstr("ZORB has no settings: it is indexed, 1-bit alpha, up to 256\xC3\x97"
                                       "256."));
}

TEST_F(InspectorTest, WithNothingOpenOnlyTheFormatAndTheMetadataLineShow) {
  PanelWindow panel = panel_of_inspector();
  const std::string text = panel.texts();
  // Without the heading, find gives npos and substr throws, which fails the test.
  const std::string output = text.substr(text.find("Output\n"));
  // Compared for equality up to the end of the text, so an option row of any format would show up.
  // "Same as source" has none to offer without an image.
  EXPECT_EQ(output, "Output\nSame as source\nNo metadata is ever written.");
  EXPECT_THAT(text, Not(HasSubstr("Split into channels")));
  EXPECT_THAT(text, Not(HasSubstr("Nothing is changed yet")));
}

TEST_F(InspectorTest, FitThePeakAsksForTheExposureThatTheOpsCarryOut) {
  const std::uint64_t id = open("sky.png", testing::png_file(2, 1));
  // The largest value is 4.0, in the first pixel, and the exposure starts at 0. Exposure counts in
  // powers of two, so bringing the peak down to 1 takes -log2(4) = -2.
  set_image_hdr_source(images, id, core::HdrImage{{0.5f, 4.0f, 1, 1, 1, 1, 1, 1}, 2, 1}, "Radiance HDR", 0);
  std::optional<std::pair<float, float>> asked;  // the pending exposure, and the image's beside it
  PanelWindow panel([&] {
    images_settings_panel(images, users);
    // Read between the panel and the operations, since the request is gone once they have run in
    // the same frame.
    if (images.pending_hdr_convert) asked = std::pair{images.pending_hdr_convert->second, image(id).exposure};
    run_pending_image_ops(images, codecs, log);
  });
  EXPECT_THAT(panel.texts(), HasSubstr("Radiance HDR, peak 4.00. Shown and saved here as 8-bit at this exposure"));
  EXPECT_FALSE(asked);
  ASSERT_TRUE(panel.click(PanelWindow::id({"hdr", "Fit the peak"})));
  ASSERT_TRUE(asked);
  EXPECT_FLOAT_EQ(asked->first, -2.0f);
  EXPECT_FLOAT_EQ(asked->second, 0.0f);  // the exposure itself changes only in the pending operation
  EXPECT_FLOAT_EQ(image(id).exposure, -2.0f);
  EXPECT_FALSE(images.pending_hdr_convert);

  // A click on the slider moves it: asked for in tenths, the exposure still the old one.
  asked.reset();
  ASSERT_TRUE(panel.click(PanelWindow::id({"hdr", "##exposure"})));
  ASSERT_TRUE(asked);
  EXPECT_LT(asked->first, -2.0f);  // the slider's left end was clicked
  // Ten times a value in tenths is a whole number, so rounding must not change it; the float
  // comparison forgives the last bits.
  EXPECT_FLOAT_EQ(asked->first * 10, std::round(asked->first * 10));
  EXPECT_FLOAT_EQ(asked->second, -2.0f);
  EXPECT_FLOAT_EQ(image(id).exposure, asked->first);
  EXPECT_TRUE(log.empty());
}

TEST_F(InspectorTest, SplitAndCombineButtonsAreCarriedOutAfterThePanel) {
  const std::uint64_t id = open("rock.png", testing::png_file(4, 2));
  // The panel just leaves a request in the workspace. The operations run after it has been drawn,
  // so the list of images does not change while the panel is going through it.
  PanelWindow panel([&] {
    images_settings_panel(images, users);
    run_pending_image_ops(images, codecs, log);
  });
  panel.frame();
  ASSERT_TRUE(panel.click(PanelWindow::id({"channels", "Split into channels"})));
  // The original stays first and its four channels follow in the order r, g, b, a, which is why
  // green is entries[2] below.
  ASSERT_EQ(images.entries.size(), 5u);
  EXPECT_EQ(images.entries[1].name, "rock.r.png");
  EXPECT_EQ(images.entries[4].name, "rock.a.png");
  EXPECT_FALSE(images.pending_channel_op);

  images.combine_slots.slots[1] = CombineSlot{true, images.entries[2].id, 0, 0};  // G from rock.g
  ASSERT_TRUE(panel.click(PanelWindow::id({"channels", "Combine from channels"})));
  // This button is there only once the click before it has opened the combining part.
  ASSERT_TRUE(panel.click(PanelWindow::id({"channels", "Combine"})));
  ASSERT_EQ(images.entries.size(), 6u);
  EXPECT_EQ(images.entries.back().name, "rock.combined.png");
  // The combined image has the width of the 4 by 2 source that its channel was split from.
  EXPECT_EQ(images.entries.back().size.width, 4u);
  // The two operations may log what they did, but no errors; the entry's text is printed if one
  // appears.
  for (const core::LogEntry& entry : log.entries()) EXPECT_NE(entry.level, core::LogLevel::Error) << entry.text;
  (void)id;
}

}  // namespace
}  // namespace vantolin::ui
