// How the 3D views sample textures and which shading model the compare viewer draws with: the
// values, their texts, the start-up keywords and the two combo boxes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "vantolin-ui/view3d/records.h"

namespace vantolin::ui {

struct TextureFiltering {
  enum Kind : std::uint16_t { AsFile = 0, Point = 1, Bilinear = 2, Trilinear = 3, Anisotropic = 4 };
  std::uint16_t kind = AsFile;
  std::uint16_t level = 0;  // 2, 4, 8 or 16; only read for Anisotropic

  static std::string label(TextureFiltering filtering);
  // Exactly one of "file", "point", "bilinear", "trilinear", "aniso2", "aniso4", "aniso8", "aniso16".
  static std::optional<TextureFiltering> parse(std::string_view text);
  static TextureFiltering anisotropic(std::uint16_t level) { return {Anisotropic, level}; }
};

// The same choice: equal kinds and, for Anisotropic, equal levels.
bool same_choice(TextureFiltering a, TextureFiltering b);

std::string_view texture_filtering_hover(TextureFiltering filtering);

enum class ShadingModel : std::uint8_t { BlinnPhong = 0, Pbr = 1 };

std::string_view shading_model_label(ShadingModel model);
std::string_view shading_model_hover(ShadingModel model);

// The sampler a texture is drawn with under the view's filtering: AsFile keeps the texture's own;
// the others replace the filters, mip mode and anisotropy and keep the address modes.
SamplerKey effective_sampler_key(const SamplerKey& own, TextureFiltering filtering);

// "Filtering" and a combo of the eight choices, keyed by `id`; true when the value changed.
bool texture_filtering_combo(const char* id, TextureFiltering& filtering);
// "Shader" and a combo of the two shading models; true when the value changed.
bool shading_model_combo(const char* id, ShadingModel& model);

}  // namespace vantolin::ui
