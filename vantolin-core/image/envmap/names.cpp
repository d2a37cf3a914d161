// The words and labels of the environment-map enumerations.
#include <array>

#include "vantolin-core/image/envmap/settings.h"

namespace vantolin::core {
namespace {

// Maps the environment-map enumerations to text and back through constant tables indexed by the
// enumerator's number. The word and label functions mostly read a table through pick, and the
// parse functions search a word table through find, so a projection, layout or world word reads
// back to the value that wrote it. This holds only while each table keeps the order of the
// enumerators in settings.h: Cube is 1, and "cube" stands at position 1.
constexpr std::array<std::string_view, 3> kProjectionWords{"equirect", "cube", "angular"};
constexpr std::array<std::string_view, 3> kProjectionLabels{"Equirectangular", "Cubemap", "Angular map"};
constexpr std::array<std::string_view, 5> kLayoutWords{"row", "column", "crossH", "crossV", "grid3x2"};
constexpr std::array<std::string_view, 6> kFaceWords{"px", "nx", "py", "ny", "pz", "nz"};
constexpr std::array<std::string_view, 6> kFaceLabels{"+X", "−X", "+Y", "−Y", "+Z", "−Z"};
constexpr std::array<std::string_view, 3> kWorldWords{"yUpLeft", "yUpRight", "zUpLeft"};
constexpr std::array<std::string_view, 3> kWorldLabels{
    "Y up, left-handed (Unity)", "Y up, right-handed (Godot, OpenGL)", "Z up, left-handed (Unreal)"};
constexpr std::array<std::string_view, 3> kPresetWords{"unity", "godot", "unreal"};
constexpr std::array<std::string_view, 3> kPresetLabels{"Unity", "Godot", "Unreal"};

template <typename E, std::size_t N>
std::string_view pick(const std::array<std::string_view, N>& table, E value) {
  const auto index = static_cast<std::size_t>(value);
  // A number cast into the enumeration can be past the table: with three entries, 7 gives entry 0
  // instead of a read out of bounds.
  return table[index < N ? index : 0];
}

template <typename E, std::size_t N>
std::optional<E> find(const std::array<std::string_view, N>& table, std::string_view word) {
  // The position found is the value, so "angular" matches at 2 and becomes Projection::Angular.
  // Case counts, and empty text matches no entry.
  for (std::size_t i = 0; i < N; ++i)
    if (table[i] == word) return static_cast<E>(i);
  return std::nullopt;
}

}  // namespace

std::string_view projection_word(Projection value) { return pick(kProjectionWords, value); }
std::string_view projection_label(Projection value) { return pick(kProjectionLabels, value); }
std::string_view face_layout_word(FaceLayout value) { return pick(kLayoutWords, value); }
// Layouts have no label table here; the label is the name kept with the sheet geometry.
std::string_view face_layout_label(FaceLayout value) { return cube_sheet_geometry(value).name; }
std::string_view face_word(Face value) { return pick(kFaceWords, value); }
std::string_view face_label(Face value) { return pick(kFaceLabels, value); }
std::string_view world_word(World value) { return pick(kWorldWords, value); }
std::string_view world_label(World value) { return pick(kWorldLabels, value); }
std::string_view preset_label(CubePreset value) { return pick(kPresetLabels, value); }

std::optional<Projection> parse_projection(std::string_view word) { return find<Projection>(kProjectionWords, word); }
std::optional<FaceLayout> parse_face_layout(std::string_view word) { return find<FaceLayout>(kLayoutWords, word); }
std::optional<World> parse_world(std::string_view word) { return find<World>(kWorldWords, word); }
std::optional<CubePreset> parse_preset(std::string_view word) { return find<CubePreset>(kPresetWords, word); }

}  // namespace vantolin::core
