// Tests of texts cut to their room: where they lose characters, what they keep, and that a cut
// text is read whole on hover, drawn in a windowless context with the program's fonts.
#include "vantolin-ui/widgets/fitted_text.h"

#include <string>

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include "vantolin-ui/tests/headless_imgui.h"
#include "vantolin-ui/tests/imgui_driver.h"
#include "vantolin-ui/tests/panel_window.h"

namespace vantolin::ui {
namespace {

float width_of(const std::string& text) { return ImGui::CalcTextSize(text.c_str()).x; }

// The hover window of this frame, or none.
const ImGuiWindow* tooltip() {
  const ImGuiWindow* tip = ImGui::FindWindowByName("##Tooltip_00");
  return tip != nullptr && tip->Active ? tip : nullptr;
}

class FitText : public ::testing::Test {
 protected:
  void SetUp() override {
    context = testing::create_headless_imgui(ImVec2(800, 600));
    testing::use_app_fonts();
    ImGui::NewFrame();
  }
  void TearDown() override {
    ImGui::EndFrame();
    ImGui::DestroyContext(context);
  }
  ImGuiContext* context = nullptr;
};

TEST_F(FitText, ATextTooWideLosesItsEndOrTheMiddleOfItsNameAndKeepsItsTail) {
  const std::string name = "GlobeTexture_albedo_final.png";
  const std::string sized = "panorama_evening_sky.hdr — 2048×1024 · HDR";
  const std::string tail = " — 2048×1024 · HDR";
  const struct {
    const char* what;
    std::string text;
    float room;
    CutAt at;
    std::size_t kept_tail;
    std::string starts, ends;  // what the shown text keeps at either end
  } cases[] = {
      {"the end", name, width_of("GlobeTexture…"), CutAt::End, 0, "GlobeTexture…", "…"},
      {"the middle keeps the extension", name, width_of("Globe…nal.png"), CutAt::Middle, 0, "Glob", "l.png"},
      {"the name's middle, the size whole", sized, width_of("pano…sky.hdr" + tail), CutAt::Middle, tail.size(), "pan",
       "y.hdr" + tail},
      {"a tail with no room for the name cuts at the end", sized, width_of(tail), CutAt::Middle, tail.size(),
       "panorama", "…"},
  };
  for (const auto& c : cases) {
    const FittedText fitted = fit_text(c.text, c.room, c.at, c.kept_tail);
    EXPECT_TRUE(fitted.cut) << c.what;
    EXPECT_LE(width_of(fitted.shown), c.room) << c.what << ": " << fitted.shown;
    EXPECT_NE(fitted.shown.find("…"), std::string::npos) << c.what << ": " << fitted.shown;
    EXPECT_EQ(fitted.shown.substr(0, c.starts.size()), c.starts) << c.what << ": " << fitted.shown;
    ASSERT_GE(fitted.shown.size(), c.ends.size()) << c.what;
    EXPECT_EQ(fitted.shown.substr(fitted.shown.size() - c.ends.size()), c.ends) << c.what << ": " << fitted.shown;
  }
  // What fits is left whole, and no room at all leaves the ellipsis alone.
  EXPECT_EQ(fit_text(name, width_of(name)).shown, name);
  EXPECT_FALSE(fit_text(name, width_of(name)).cut);
  EXPECT_EQ(fit_text(name, 0, CutAt::Middle).shown, "…");
}

TEST_F(FitText, ACutNeverSplitsACharacter) {
  const std::string text = "ééééééééééééééééé×ééééééé.png";
  for (const CutAt at : {CutAt::End, CutAt::Middle})
    for (float room = 0; room < width_of(text); room += 3) {
      const std::string shown = fit_text(text, room, at).shown;
      // Every byte sequence decodes: no lead byte without its continuation.
      for (std::size_t i = 0; i < shown.size();) {
        const unsigned char lead = static_cast<unsigned char>(shown[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        ASSERT_LE(i + length, shown.size()) << shown;
        for (std::size_t k = 1; k < length; ++k)
          ASSERT_EQ(static_cast<unsigned char>(shown[i + k]) & 0xC0, 0x80) << shown;
        i += length;
      }
    }
}

// The box and the label through the window's own frames: a cut text shows itself whole on hover,
// one that fits has nothing to show, and a name holding "##" is drawn whole.
TEST(FittedTextDrawn, ACutTextIsReadWholeOnHover) {
  const std::string whole = "GlobeTexture_albedo_final_2048.png";
  std::string combo_text = whole, label_text = whole;
  testing::PanelWindow panel(
      [&] {
        if (fitted_combo("##box", combo_text, 140, CutAt::Middle)) ImGui::EndCombo();
        fitted_label(label_text, 140);
      },
      ImVec2(300, 200));
  testing::use_app_fonts();
  panel.frame();
  const std::string drawn = panel.texts();
  EXPECT_EQ(drawn.find(whole), std::string::npos) << drawn;
  EXPECT_NE(drawn.find("…"), std::string::npos) << drawn;
  EXPECT_NE(drawn.find(".png"), std::string::npos) << "the box keeps the extension: " << drawn;

  const ImGuiWindow* window = ImGui::FindWindowByName(testing::kPanelWindow);
  const ImVec2 origin = window->DC.CursorStartPos;
  const ImVec2 on_box(origin.x + 20, origin.y + ImGui::GetFrameHeight() / 2);
  const ImVec2 on_label(origin.x + 20, origin.y + ImGui::GetFrameHeight() + 8);
  for (const ImVec2 point : {on_box, on_label}) {
    panel.ui().move_to(point);
    panel.frame();
    panel.frame();
    const ImGuiWindow* tip = tooltip();
    ASSERT_NE(tip, nullptr) << "no hover text at " << point.x << ", " << point.y;
    EXPECT_NEAR(tip->ContentSize.x, ImGui::CalcTextSize(whole.c_str()).x, 1.0f) << "the whole text";
  }

  combo_text = label_text = "a##b.png";
  panel.ui().move_to(on_box);
  const std::string short_texts = panel.texts();
  const std::size_t first = short_texts.find("a##b.png");
  ASSERT_NE(first, std::string::npos) << short_texts;
  EXPECT_NE(short_texts.find("a##b.png", first + 1), std::string::npos) << "the box hides nothing after ##";
  panel.frame();
  EXPECT_EQ(tooltip(), nullptr) << "nothing cut, nothing to show";
}

}  // namespace
}  // namespace vantolin::ui
