// The EnvMaps workspace state: the conversion settings; nothing converted yet.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace vantolin::ui {

enum class EnvMapFormat : std::uint8_t { Equirectangular, Cubemap, AngularMap };
// The cube-map layouts; Row is "6×1 row".
enum class CubeLayout : std::uint8_t { Row, Column, Grid3x2, HorizontalCross, VerticalCross };
// Face slots +X, −X, +Y, −Y, +Z, −Z in their natural order.
using CubeFaces = std::array<std::uint8_t, 6>;
inline constexpr CubeFaces kNaturalFaces{0, 1, 2, 3, 4, 5};

struct EnvMapsWorkspace {
  EnvMapFormat source_format = EnvMapFormat::Equirectangular;
  bool source_set_by_hand = false;  // until then the image's proportions decide
  EnvMapFormat target_format = EnvMapFormat::Cubemap;
  CubeLayout source_layout = CubeLayout::Row;
  CubeLayout target_layout = CubeLayout::Row;
  CubeFaces source_faces = kNaturalFaces;
  CubeFaces target_faces = kNaturalFaces;
  double yaw = 0;        // degrees
  double samples = 2;    // per pixel per axis
  double size = 0;       // 0: the output size follows the input
  std::optional<std::uint64_t> pending_save;
};

}  // namespace vantolin::ui
