// Tests of the baked fonts: every face at every size, with the symbols the interface writes.
#include "vantolin-ui/widgets/fonts.h"

#include <gtest/gtest.h>

#include "vantolin-ui/tests/headless_imgui.h"

namespace vantolin::ui {
namespace {

// Loads the application fonts into a fresh Dear ImGui context and checks the atlas and the lookup
// by face and size, first with the installed files and then with paths that do not exist. Each
// test creates and destroys its own context, so no fonts carry over.
TEST(Fonts, EveryFaceIsBakedAtEverySizeWithTheSymbols) {
  ImGuiContext* context = ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  ASSERT_TRUE(add_app_fonts(*io.Fonts)) << "fonts-dejavu-core is installed by scripts/install-deps.sh";
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  // Asking for the pixels builds the atlas; glyphs can be looked up only after that.
  io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  EXPECT_EQ(io.Fonts->Fonts.size(),
            int(3 * std::size(kFontSizes)) + 1);  // each face once at each size, and Oblique at the body size
  EXPECT_EQ(io.Fonts->Fonts[0], app_font(FontFace::Sans, kBodyFontSize));  // the default font
  const char32_t symbols[] = {U'✕', U'✎', U'↔', U'→', U'←', U'−', U'—', U'…', U'•', U'×', U'α', U'↑', U'↓', U'≤'};
  for (const FontFace face : {FontFace::Sans, FontFace::Bold, FontFace::Mono}) {
    for (const float size : kFontSizes) {
      const ImFont* font = app_font(face, size);
      EXPECT_FLOAT_EQ(font->FontSize, size);
      // The lookup without fallback returns null for a missing symbol, where the ordinary one
      // would hand back a substitute glyph and hide the gap.
      for (const char32_t c : symbols)
        EXPECT_NE(font->FindGlyphNoFallback(static_cast<ImWchar>(c)), nullptr)
            << "face " << int(face) << " size " << size << " U+" << std::hex << std::uint32_t(c);
    }
  }
  EXPECT_NE(app_font(FontFace::Bold, 20), app_font(FontFace::Sans, 20));
  EXPECT_NE(app_font(FontFace::Oblique, kBodyFontSize), io.Fonts->Fonts[0]);
  EXPECT_NE(app_font(FontFace::Oblique, kBodyFontSize)->FindGlyphNoFallback(U'…'), nullptr);
  EXPECT_EQ(app_font(FontFace::Mono, 17), io.Fonts->Fonts[0]);  // not baked: the default font
  ImGui::DestroyContext(context);
}

TEST(Fonts, MissingFilesLeaveDearImGuisOwnFont) {
  ImGuiContext* context = ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  EXPECT_FALSE(add_app_fonts(
      *io.Fonts, FontFiles{"/nonexistent/a.ttf", "/nonexistent/b.ttf", "/nonexistent/c.ttf", "/nonexistent/d.ttf"}));
  // The one font left is the default, and asking for any face, here Bold at 20, must fall back to
  // it.
  ASSERT_EQ(io.Fonts->Fonts.size(), 1);
  EXPECT_EQ(app_font(FontFace::Bold, 20), io.Fonts->Fonts[0]);
  ImGui::DestroyContext(context);
}

}  // namespace
}  // namespace vantolin::ui
