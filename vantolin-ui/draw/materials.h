// Draw materials of glTF materials: the engine's Blinn–Phong values and the PBR values.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "vantolin-core/common/json/json.h"
#include "vantolin-ui/view3d/records.h"

namespace vantolin::ui {

// pbrMetallicRoughness.baseColorFactor when it holds exactly four numbers, else white.
std::array<double, 4> material_base_color(const core::JsonObject& material);

// x rounded to six decimals, halves up (a tiny negative rounds to -0).
double round6(double x);

// The Blinn–Phong half (and `texture`) of a primitive's draw material; `pbr` is left absent.
DrawMaterial engine_material(const core::JsonObject* material, std::optional<std::uint64_t> texture, bool has_colors);

PbrValues pbr_material(const core::JsonObject* material, std::optional<std::uint64_t> texture, bool has_colors);

}  // namespace vantolin::ui
