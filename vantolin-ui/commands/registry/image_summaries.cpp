// Settings summaries written as the answers show them, numbers in JavaScript's form.
#include "vantolin-ui/commands/registry/image_summaries.h"

#include <cmath>
#include <vector>

#include "foundation/number_text.h"
#include "vantolin-ui/text/text.h"

namespace vantolin::ui {

namespace {

// Sums up settings as short texts by comparing values with their neutral, 0 for offsets and 1 for
// factors, and listing the ones that differ. The pieces are gathered in a vector and joined by
// commas. When no piece is left, the grade says so in words, while the two palette summaries
// return none so that a caller can drop that part. The cube layout is instead written out in full,
// slot by slot.
std::string number(double x) { return core::js_number_to_string(x); }
// Takes a factor and rounds to a whole percentage: 0.256 gives "26".
std::string percent(double x) { return number(js_round(x * 100)); }
// A value that is not a number is as good as changed.
bool differs(double x, double neutral) { return !(x == neutral); }

std::string signed_percent(double x) { return (x > 0 ? "+" : "") + percent(x) + "%"; }

// Names are matched by index, so callers must pass the values in the order of HUE_FAMILY_NAMES.
void add_hue_pieces(std::vector<std::string>& pieces, const std::array<double, 6>& values) {
  for (std::size_t i = 0; i < values.size(); ++i)
    if (differs(values[i], 1)) pieces.push_back(std::string(HUE_FAMILY_NAMES[i]) + " ×" + number(values[i]));
}

}  // namespace

std::string join_comma(const std::vector<std::string>& texts) {
  std::string out;
  for (std::size_t i = 0; i < texts.size(); ++i) out += (i == 0 ? "" : ", ") + texts[i];
  return out;
}

// Halves go up, also below zero: 2.5 gives 3 and -2.5 gives -2, where std::round would give -3.
double js_round(double x) {
  const double floor = std::floor(x);
  return x - floor >= 0.5 ? floor + 1 : floor;
}

std::string describe_adjust(const core::AdjustSettings& a) {
  if (!a.enabled) return "off";
  std::vector<std::string> pieces;
  if (differs(a.brightness, 0)) pieces.push_back("brightness " + signed_percent(a.brightness));
  if (differs(a.contrast, 0)) pieces.push_back("contrast " + signed_percent(a.contrast));
  if (differs(a.saturation, 1)) pieces.push_back("saturation " + percent(a.saturation) + "%");
  // A white tint counts as neutral at any strength, in either letter case.
  if (a.tintStrength > 0 && lower_case(a.tint) != "#ffffff")
    pieces.push_back("tint " + a.tint + " at " + percent(a.tintStrength) + "%");
  // Zenith and baked AO are listed by their switch, even at strength 0.
  if (a.zenith) pieces.push_back("zenith " + percent(a.zenithStrength) + "% (reach " + number(a.zenithReach) + ")");
  if (a.ao)
    pieces.push_back("baked AO " + percent(a.aoStrength) + "% (reach " + percent(a.aoDistance) + "%, " +
                     number(a.aoSamples) + " rays)");
  return pieces.empty() ? "on, but every value is neutral" : join_comma(pieces);
}

std::optional<std::string> describe_palette_weights(const core::PaletteSettings& p) {
  std::vector<std::string> pieces;
  if (differs(p.evenness, 0)) pieces.push_back("evenness " + number(p.evenness));
  // The bias is written as a plain number, not a percentage: 0.5 gives "saturation +0.5".
  if (differs(p.chromaBias, 0))
    pieces.push_back("saturation " + std::string(p.chromaBias > 0 ? "+" : "") + number(p.chromaBias));
  add_hue_pieces(pieces, {p.hueRed, p.hueYellow, p.hueGreen, p.hueCyan, p.hueBlue, p.hueMagenta});
  if (pieces.empty()) return std::nullopt;
  return join_comma(pieces);
}

std::optional<std::string> describe_palette_saturation(const core::PaletteSettings& p) {
  if (!p.saturateEnabled) return std::nullopt;
  std::vector<std::string> pieces;
  if (differs(p.saturate, 1)) pieces.push_back("amount ×" + number(p.saturate));
  add_hue_pieces(pieces, {p.satRed, p.satYellow, p.satGreen, p.satCyan, p.satBlue, p.satMagenta});
  if (pieces.empty()) return std::nullopt;
  return join_comma(pieces);
}

std::string describe_cube_layout(const core::CubeLayout& cube) {
  std::string out =
      std::string(core::face_layout_label(cube.layout)) + ", " + std::string(core::world_label(cube.world)) + " —";
  for (std::size_t slot = 0; slot < 6; ++slot) {
    out += ' ';
    out += core::face_label(cube.order[slot]);
    // Turns are stored as quarter turns, so 3 prints as "270°"; an unturned slot shows its face
    // alone.
    if (cube.turns[slot] != 0) out += " " + std::to_string(std::uint32_t{cube.turns[slot]} * 90) + "°";
  }
  return out;
}

}  // namespace vantolin::ui
