// The window's fonts, found again by the name each was baked under.
#include "vantolin-ui/widgets/fonts.h"

#include <cstdio>
#include <cstring>

namespace vantolin::ui {
namespace {

const char* face_name(FontFace face) {
  switch (face) {
    case FontFace::Sans: return "Sans";
    case FontFace::Bold: return "Bold";
    case FontFace::Mono: return "Mono";
    case FontFace::Oblique: return "Oblique";
  }
  return "Sans";
}

void baked_name(char (&out)[40], FontFace face, float size) {
  std::snprintf(out, sizeof out, "vantolin %s %g", face_name(face), static_cast<double>(size));
}

bool readable(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  std::fclose(f);
  return true;
}

const ImWchar kGlyphRanges[] = {
    0x0020, 0x00FF,  // Latin-1, with ×
    0x0394, 0x0394,  // Δ
    0x03B1, 0x03B1,  // α
    0x2013, 0x2026,  // dashes, bullet, ellipsis
    0x2190, 0x2195,  // arrows
    0x2212, 0x2212,  // minus
    0x2264, 0x2264,  // less-than or equal
    0x2713, 0x2717,  // check and cross marks
    0x270E, 0x270E,  // pencil
    0x27F2, 0x27F3,  // turn arrows
    0,
};

bool add_face(ImFontAtlas& atlas, const std::string& path, FontFace face, float size) {
  if (!readable(path)) return false;
  ImFontConfig config;
  baked_name(config.Name, face, size);
  return atlas.AddFontFromFileTTF(path.c_str(), size, &config, kGlyphRanges) != nullptr;
}

}  // namespace

bool add_app_fonts(ImFontAtlas& atlas, const FontFiles& files) {
  bool all = add_face(atlas, files.sans, FontFace::Sans, kBodyFontSize);
  if (!all) atlas.AddFontDefault();  // the built-in font lacks the symbols, but text still shows
  const std::pair<FontFace, const std::string*> faces[] = {
      {FontFace::Sans, &files.sans}, {FontFace::Bold, &files.bold}, {FontFace::Mono, &files.mono}};
  for (const auto& [face, path] : faces) {
    for (const float size : kFontSizes) {
      if (face == FontFace::Sans && size == kBodyFontSize) continue;  // already first
      all = add_face(atlas, *path, face, size) && all;
    }
  }
  // Only hidden names in the node tree are slanted, at the body size.
  all = add_face(atlas, files.oblique, FontFace::Oblique, kBodyFontSize) && all;
  return all;
}

ImFont* app_font(FontFace face, float size) {
  char name[40];
  baked_name(name, face, size);
  const ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  for (ImFont* font : atlas.Fonts)
    if (font->ConfigData != nullptr && std::strcmp(font->ConfigData->Name, name) == 0) return font;
  return ImGui::GetIO().FontDefault != nullptr ? ImGui::GetIO().FontDefault : atlas.Fonts[0];
}

}  // namespace vantolin::ui
