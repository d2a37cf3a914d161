// The environment-map conversion settings and the cube-map sheet layouts they name.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vantolin::core {

enum class Projection : std::uint8_t { Equirect = 0, Cube = 1, Angular = 2 };

// The arrangement of the six face slots in one sheet.
enum class FaceLayout : std::uint8_t { Row = 0, Column = 1, CrossH = 2, CrossV = 3, Grid3x2 = 4 };

// A cube face by the axis it looks along: +X, −X, +Y, −Y, +Z, −Z.
enum class Face : std::uint8_t { Px = 0, Nx = 1, Py = 2, Ny = 3, Pz = 4, Nz = 5 };

// The axis convention the faces are read in.
enum class World : std::uint8_t { YUpLeft = 0, YUpRight = 1, ZUpLeft = 2 };

// How one side of a conversion lays out its cube map.
struct CubeLayout {
  FaceLayout layout = FaceLayout::Row;
  std::array<Face, 6> order{Face::Px, Face::Nx, Face::Py, Face::Ny, Face::Pz, Face::Nz};  // the face in each slot
  std::array<std::uint8_t, 6> turns{};  // clockwise quarter turns per slot; only the low two bits count
  World world = World::YUpLeft;

  bool operator==(const CubeLayout&) const = default;
};

struct EnvMapSettings {
  Projection from = Projection::Equirect;
  CubeLayout fromCube;  // read when `from` is a cube
  Projection to = Projection::Cube;
  CubeLayout toCube;  // read when `to` is a cube
  // Output width for equirect, face side for cube, diameter for angular; 0 follows the input.
  std::uint32_t size = 0;
  double yaw = 0.0;           // degrees about the up axis, clockwise seen from above
  std::uint32_t samples = 2;  // per pixel per axis; 0 counts as 1, above 4 as 4

  bool operator==(const EnvMapSettings&) const = default;
};

// Where the slots of a layout sit in its sheet, in face units from the top-left.
struct CubeSheetGeometry {
  std::string_view name;  // as messages name the layout, "4×3 cross"
  std::uint32_t columns = 0;
  std::uint32_t rows = 0;
  std::array<std::array<std::uint8_t, 2>, 6> cells{};  // (column, row) of each slot
};

const CubeSheetGeometry& cube_sheet_geometry(FaceLayout layout);

// Engine conventions a cube layout can be set to; its arrangement is never changed by one.
enum class CubePreset : std::uint8_t { Unity = 0, Godot = 1, Unreal = 2 };

// Serialised words ("equirect", "crossH", "nz", "yUpLeft", "unity") and display labels
// ("Equirectangular", "4×3 cross", "−Z", "Y up, left-handed (Unity)", "Unity"). A value outside
// its enumeration reads as the first one.
std::string_view projection_word(Projection value);
std::string_view projection_label(Projection value);
std::string_view face_layout_word(FaceLayout value);
std::string_view face_layout_label(FaceLayout value);
std::string_view face_word(Face value);
std::string_view face_label(Face value);
std::string_view world_word(World value);
std::string_view world_label(World value);
std::string_view preset_label(CubePreset value);

// The value a word names, matched exactly; none for any other text.
std::optional<Projection> parse_projection(std::string_view word);
std::optional<FaceLayout> parse_face_layout(std::string_view word);
std::optional<World> parse_world(std::string_view word);
std::optional<CubePreset> parse_preset(std::string_view word);

// The preset's world, the faces in axis order and no turns, except the half turn a vertical cross
// gives its last slot; `layout` stays.
World preset_world(CubePreset preset);
void apply_preset(CubeLayout& cube, CubePreset preset);
bool matches_preset(const CubeLayout& cube, CubePreset preset);

// Compact JSON without spaces, keys in declaration order, enumerations as their words, the yaw
// always with a fraction ("0.0"): the text the EnvMaps change key is built over.
std::string cube_layout_json(const CubeLayout& cube);
std::string envmap_settings_json(const EnvMapSettings& settings);

// `cube` rearranged as `layout`: world and order kept, turns reset, and the slot holding −Z turned
// half-way round in a vertical cross.
CubeLayout cube_face_layout(const CubeLayout& cube, FaceLayout layout);

}  // namespace vantolin::core
