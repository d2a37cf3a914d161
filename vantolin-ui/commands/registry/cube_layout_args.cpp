// The cube layout arguments of env.set: words mapped by word, order and turns read per slot.
#include "vantolin-ui/commands/registry/cube_layout_args.h"

#include <array>
#include <vector>

#include "vantolin-ui/text/text.h"

namespace vantolin::ui {

namespace {

using core::FaceLayout;
using core::Face;
using core::World;

// Overlays one side's layout arguments onto a cube layout that the caller owns. The layout, preset
// and world words are applied first, then the order and turns texts, which are split at commas,
// trimmed, matched against fixed tables and must come to six entries. Order and turns each gather
// their values in a local list and write to the cube only once the whole text has passed, so a
// refused text leaves its own field as it was, while earlier arguments stay applied. An empty
// result means success; a string is the refusal message.
std::vector<std::string_view> comma_pieces(std::string_view text) {
  std::vector<std::string_view> pieces;
  for (std::size_t start = 0;;) {
    const std::size_t comma = text.find(',', start);
    pieces.push_back(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (comma == std::string_view::npos) return pieces;
    start = comma + 1;
  }
}

// A piece as the message quotes it: trimmed, U+2212 as "-", ASCII letters upper-cased.
std::string normal_face_text(std::string_view piece) {
  const std::string_view trimmed = trim_js_space(piece);
  std::string out;
  for (std::size_t i = 0; i < trimmed.size(); ++i) {
    if (trimmed.substr(i, 3) == "\xE2\x88\x92") {
      out += '-';
      // The minus sign U+2212 takes three bytes in UTF-8: two are skipped here and the loop's own
      // step takes the third.
      i += 2;
      continue;
    }
    const char c = trimmed[i];
    out += c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
  }
  return out;
}

// The index in kSigned is cast straight to Face, so the table has to keep the order of the
// enumerators. A bare axis letter means its positive side.
std::optional<Face> face_of(std::string_view text) {
  static constexpr std::array<std::string_view, 6> kSigned{"+X", "-X", "+Y", "-Y", "+Z", "-Z"};
  for (std::size_t i = 0; i < kSigned.size(); ++i)
    if (text == kSigned[i]) return Face(i);
  if (text == "X") return Face::Px;
  if (text == "Y") return Face::Py;
  if (text == "Z") return Face::Pz;
  return std::nullopt;
}

std::optional<std::string> apply_order(core::CubeLayout& cube, std::string_view text) {
  std::vector<Face> faces;
  for (const std::string_view piece : comma_pieces(text)) {
    const std::string normal = normal_face_text(piece);
    const std::optional<Face> face = face_of(normal);
    // A trailing comma ends up here: "+X," splits into "+X" and an empty piece, which is refused
    // before the count is checked.
    if (!face) return "\"" + normal + "\" is not a face: +X, -X, +Y, -Y, +Z or -Z";
    faces.push_back(*face);
  }
  if (faces.size() != 6) return std::string("the order names six faces");
  std::array<bool, 6> seen{};
  for (const Face face : faces) seen[std::size_t(face)] = true;
  // With exactly six entries, a repeated face always leaves another unseen, so this one check
  // covers both: "+X,+X,+Y,-Y,+Z,-Z" fails because -X is missing.
  for (const bool s : seen)
    if (!s) return std::string("the order names each face once");
  for (std::size_t slot = 0; slot < 6; ++slot) cube.order[slot] = faces[slot];
  return std::nullopt;
}

std::optional<std::string> apply_turns(core::CubeLayout& cube, std::string_view text) {
  static constexpr std::string_view kDegree = "\xC2\xB0";
  static constexpr std::array<std::string_view, 4> kTurns{"0", "90", "180", "270"};
  std::vector<std::uint8_t> turns;
  for (const std::string_view piece : comma_pieces(text)) {
    std::string_view t = trim_js_space(piece);
    while (t.ends_with(kDegree)) t.remove_suffix(kDegree.size());
    std::optional<std::uint8_t> turn;
    // The stored value is the index, a count of quarter turns: "270" becomes 3.
    for (std::size_t i = 0; i < kTurns.size(); ++i)
      if (t == kTurns[i]) turn = std::uint8_t(i);
    if (!turn) return "\"" + std::string(t) + "\" is not a turn: 0, 90, 180 or 270";
    turns.push_back(*turn);
  }
  if (turns.size() != 6) return std::string("the turns name six slots");
  for (std::size_t slot = 0; slot < 6; ++slot) cube.turns[slot] = turns[slot];
  return std::nullopt;
}

}  // namespace

std::optional<std::string> apply_cube_layout_args(core::CubeLayout& cube, const CommandArgs& args,
                                                  std::string_view prefix) {
  const auto arg = [&](std::string_view name) { return arg_str(args, std::string(prefix) + std::string(name)); };
  // A word outside the choices reads as the last layout, the first preset and the first world.
  if (const auto word = arg("Layout")) {
    const FaceLayout layout = core::parse_face_layout(*word).value_or(FaceLayout::Grid3x2);
    // Naming the layout the cube already has skips the conversion and leaves the cube as it is.
    if (layout != cube.layout) cube = core::cube_face_layout(cube, layout);
  }
  if (const auto word = arg("Preset"))
    core::apply_preset(cube, core::parse_preset(*word).value_or(core::CubePreset::Unity));
  if (const auto word = arg("World")) cube.world = core::parse_world(*word).value_or(World::YUpLeft);
  // A refused order returns at once, so the turns text is then not read.
  if (const auto text = arg("Order"))
    if (auto refused = apply_order(cube, *text)) return refused;
  if (const auto text = arg("Turns"))
    if (auto refused = apply_turns(cube, *text)) return refused;
  return std::nullopt;
}

}  // namespace vantolin::ui
