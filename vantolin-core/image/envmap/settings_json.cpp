// The compact JSON text of the environment-map settings.
#include <cmath>

#include "foundation/number_text.h"
#include "vantolin-core/image/envmap/settings.h"

namespace vantolin::core {
namespace {

void word(std::string& out, std::string_view text) {
  out += '"';
  out += text;
  out += '"';
}

// A float always shows a fraction, as the serialiser of the settings writes one; no JSON number
// stands for NaN or an infinity.
std::string float_text(double value) {
  if (!std::isfinite(value)) return "null";
  std::string text = js_number_to_string(value);
  if (text.find_first_of(".e") == std::string::npos) text += ".0";
  return text;
}

}  // namespace

std::string cube_layout_json(const CubeLayout& cube) {
  std::string out = "{\"layout\":";
  word(out, face_layout_word(cube.layout));
  out += ",\"order\":[";
  for (std::size_t i = 0; i < cube.order.size(); ++i) {
    if (i) out += ',';
    word(out, face_word(cube.order[i]));
  }
  out += "],\"turns\":[";
  for (std::size_t i = 0; i < cube.turns.size(); ++i) {
    if (i) out += ',';
    out += std::to_string(cube.turns[i]);
  }
  out += "],\"world\":";
  word(out, world_word(cube.world));
  return out + "}";
}

std::string envmap_settings_json(const EnvMapSettings& s) {
  std::string out = "{\"from\":";
  word(out, projection_word(s.from));
  out += ",\"fromCube\":" + cube_layout_json(s.fromCube) + ",\"to\":";
  word(out, projection_word(s.to));
  out += ",\"toCube\":" + cube_layout_json(s.toCube);
  out += ",\"size\":" + std::to_string(s.size);
  out += ",\"yaw\":" + float_text(s.yaw);
  out += ",\"samples\":" + std::to_string(s.samples) + "}";
  return out;
}

}  // namespace vantolin::core
