// Blinn–Phong values derived from metal/rough glTF materials the way a scene export maps them,
// and the PBR values for the standard shader.
#include "vantolin-ui/draw/materials.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace vantolin::ui {

using core::JsonObject;
using core::JsonValue;

namespace {

// Reads glTF material JSON and turns it into two sets of draw values, Blinn–Phong and PBR. Both
// builders share the small readers here, which replace missing or mistyped fields with defaults,
// and both return early with only texture and vertex colour settings when there is no material.
// The Blinn–Phong numbers are rounded by round6; the PBR ones are not.
const JsonObject* pbr_of(const JsonObject& material) {
  const JsonValue* pbr = material.get("pbrMetallicRoughness");
  return pbr ? pbr->if_object() : nullptr;
}

double roughness(const JsonObject& material) {
  const JsonObject* pbr = pbr_of(material);
  const JsonValue* factor = pbr ? pbr->get("roughnessFactor") : nullptr;
  const double* r = factor ? factor->if_number() : nullptr;
  if (!r || !std::isfinite(*r)) return 1;
  // The lower bound keeps the division by r to the fourth power in engine_material finite.
  return std::clamp(*r, 0.05, 1.0);
}

std::string alpha_mode(const JsonObject& material) {
  const JsonValue* mode = material.get("alphaMode");
  const core::JsString* text = mode ? mode->if_string() : nullptr;
  return text ? text->text : "OPAQUE";
}

std::optional<double> finite_cutoff(const JsonObject& material) {
  const JsonValue* cutoff = material.get("alphaCutoff");
  const double* x = cutoff ? cutoff->if_number() : nullptr;
  if (!x || !std::isfinite(*x)) return std::nullopt;
  return *x;
}

bool double_sided(const JsonObject& material) {
  const JsonValue* sided = material.get("doubleSided");
  const bool* b = sided ? sided->if_bool() : nullptr;
  return b && *b;
}

float f32(double x) { return static_cast<float>(x); }

}  // namespace

std::array<double, 4> material_base_color(const JsonObject& material) {
  if (const JsonObject* pbr = pbr_of(material)) {
    auto factor = json_number_array(pbr->get("baseColorFactor"));
    if (factor && factor->size() == 4) return {(*factor)[0], (*factor)[1], (*factor)[2], (*factor)[3]};
  }
  return {1, 1, 1, 1};
}

double round6(double x) {
  double y = x * 1000000.0;
  // Values that round up to zero from below keep their sign: -0.0000003 scales to -0.3 and gives
  // -0. Other halves go up, so -1.5 becomes -1.
  if (y >= -0.5 && y < 0) {
    y = -0.0;
  } else {
    const double floor = std::floor(y);
    y = floor + (y - floor >= 0.5 ? 1 : 0);
  }
  return y / 1000000.0;
}

DrawMaterial engine_material(const JsonObject* material, std::optional<std::uint64_t> texture, bool has_colors) {
  DrawMaterial out;
  out.texture = texture;
  out.vertex_color_modulate = has_colors ? 1 : 0;
  // A texture alone turns the alpha test on. Below, BLEND turns it off and MASK turns it on even
  // without a texture; other modes keep this setting.
  out.alpha_test = texture ? 1 : 0;
  if (!material) return out;
  const auto base = material_base_color(*material);
  out.diffuse = {f32(round6(base[0])), f32(round6(base[1])), f32(round6(base[2]))};
  const double r = roughness(*material);
  // Roughness 0.5 gives 2 / 0.0625 - 2 = 30. Roughness 1 gives 0, raised to 1, and 0.05 is held at
  // 512.
  out.shininess = f32(round6(std::clamp(2 / std::pow(r, 4) - 2, 1.0, 512.0)));
  // Specular fades as roughness grows: 0.5 gives 0.25 and 1 gives 0.
  const float s = f32(round6((1 - r) * (1 - r)));
  out.specular = {s, s, s};
  const std::string mode = alpha_mode(*material);
  if (mode == "BLEND") {
    out.alpha_test = 0;
  } else if (mode == "MASK") {
    out.alpha_cutoff = f32(round6(finite_cutoff(*material).value_or(0.5)));
    out.alpha_test = 1;
  }
  const JsonValue* extensions = material->get("extensions");
  const JsonObject* list = extensions ? extensions->if_object() : nullptr;
  // The extension's presence is enough; its contents are not read.
  out.unlit = list && list->get("KHR_materials_unlit") ? 1 : 0;
  out.cull = double_sided(*material) ? 2 : 0;
  return out;
}

PbrValues pbr_material(const JsonObject* material, std::optional<std::uint64_t> texture, bool has_colors) {
  PbrValues out;
  out.pbr_texture = texture;
  out.vertex_colors = has_colors ? 1 : 0;
  if (!material) return out;
  const auto base = material_base_color(*material);
  out.color = {f32(base[0]), f32(base[1]), f32(base[2]), f32(base[3])};
  out.cull = double_sided(*material) ? 2 : 0;
  const JsonValue* mode = material->get("alphaMode");
  if (mode && mode->if_string()) {
    // Here alpha_test holds the cutoff itself, 0.5 if none is given, whereas engine_material keeps
    // a flag and a separate cutoff.
    if (mode->if_string()->text == "MASK") out.alpha_test = f32(finite_cutoff(*material).value_or(0.5));
    if (mode->if_string()->text == "BLEND") out.blended = 1;
  }
  return out;
}

}  // namespace vantolin::ui
