// The records a HUBO file is written from (`HuboModel`) and read back into (`HuboFile`).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ferrowind/tides.h"
#include "hubo/stored_mesh.h"

namespace hubo {

template <class T>
using Result = vantolin::core::Result<T>;

// Stored as the mesh record's mode byte.
enum class NormalMode : uint8_t {
  None = 0,
  Shipped = 1,  // octahedral normals in the file
  Rebuild = 2,  // smoothed by the reader with the crease angle
};

// A mesh as plain float data with the precision chosen for each stream.
struct HuboMesh {
  std::string name;
  std::string material;  // possibly empty
  std::vector<std::array<float, 3>> positions;
  std::vector<uint32_t> indices;  // three per triangle
  std::optional<std::vector<std::array<float, 3>>> normals;
  std::optional<std::vector<std::array<float, 2>>> uvs;
  std::optional<std::vector<std::array<uint8_t, 4>>> colours;
  std::optional<std::vector<std::array<uint16_t, 4>>> joints;
  std::optional<std::vector<std::array<float, 4>>> weights;
  std::optional<uint32_t> texture;  // an index into the model's images
  NormalMode normal_mode = NormalMode::None;
  uint8_t normal_bits = 0;    // with Shipped
  float crease = 0;           // degrees, with Rebuild
  uint8_t position_bits = 0;  // 0 writes f32 positions
  uint8_t uv_bits = 0;        // with UVs
  float cutoff = 0;           // alpha cut-out threshold, 0..1; 0 is none
};

struct HuboBone {
  std::string name;
  std::optional<uint32_t> parent;  // an index into the same skin, before or after the bone
  std::array<float, 3> translation{};
  std::array<float, 4> rotation{0, 0, 0, 1};  // in the producer's component order
  std::array<float, 3> scale{1, 1, 1};
  std::array<float, 16> inverse_bind{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // column-major
  friend bool operator==(const HuboBone&, const HuboBone&) = default;
};

enum class HuboImageKind : uint8_t { Png = 0, Jpeg = 1, Webp = 2 };

enum class WrapMode : uint8_t { Repeat = 0, ClampToEdge = 1, MirroredRepeat = 2 };

// Packed into one byte: wrap_s, wrap_t (2 bits each), then the three filter flags.
struct ImageSampler {
  WrapMode wrap_s = WrapMode::Repeat;
  WrapMode wrap_t = WrapMode::Repeat;
  bool mag_nearest = false;
  bool min_nearest = false;
  bool no_mipmaps = false;
  friend bool operator==(const ImageSampler&, const ImageSampler&) = default;
};

// An encoded image file, carried unchanged.
struct HuboImage {
  std::vector<uint8_t> bytes;
  HuboImageKind kind = HuboImageKind::Png;
  ImageSampler sampler;
  friend bool operator==(const HuboImage&, const HuboImage&) = default;
};

struct HuboModel {
  std::vector<HuboMesh> meshes;
  std::vector<ferrowind::Tide> clips;         // a clips section only when non-empty
  std::vector<HuboImage> images;              // an images section only when non-empty
  std::optional<std::vector<HuboBone>> skin;  // a skin section whenever present
  uint64_t recipe = 0;                        // carried, never interpreted
  bool vertex_cache_order = false;            // header flag bit 0
};

// What the reader returns: the meshes as stored, with normals rebuilt where asked.
struct HuboFile {
  std::vector<StoredMesh> meshes;
  std::vector<ferrowind::Tide> clips;
  std::vector<HuboImage> images;
  std::optional<std::vector<HuboBone>> skin;
  uint64_t recipe = 0;
  bool vertex_cache_order = false;
};

}  // namespace hubo
