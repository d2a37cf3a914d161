// Test support: HUBO files assembled field by field from the layout tables, so a test can
// state exact bytes or damage one field.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <vector>

namespace hubo::testing {

using Bytes = std::vector<uint8_t>;

// Writes the header and a table for the given kinds, then each section in turn; offsets and
// lengths are filled in by `finish`. Padding counts from the start of the file.
class FileBuilder {
 public:
  explicit FileBuilder(std::vector<uint32_t> kinds, uint16_t flags = 0) : kinds_(std::move(kinds)) {
    raw({'H', 'U', 'B', 'O'}).u16(2).u16(flags).u32(uint32_t(kinds_.size()));
    bytes_.resize(bytes_.size() + 12 * kinds_.size());
  }

  FileBuilder& u8(uint8_t v) {
    bytes_.push_back(v);
    return *this;
  }
  FileBuilder& u16(uint16_t v) { return u8(uint8_t(v)).u8(uint8_t(v >> 8)); }
  FileBuilder& u32(uint32_t v) { return u16(uint16_t(v)).u16(uint16_t(v >> 16)); }
  FileBuilder& i32(int32_t v) { return u32(uint32_t(v)); }
  FileBuilder& u64(uint64_t v) { return u32(uint32_t(v)).u32(uint32_t(v >> 32)); }
  FileBuilder& f32(float v) { return u32(std::bit_cast<uint32_t>(v)); }
  FileBuilder& f32s(std::initializer_list<float> v) {
    for (float f : v) f32(f);
    return *this;
  }
  FileBuilder& raw(std::initializer_list<uint8_t> b) {
    bytes_.insert(bytes_.end(), b);
    return *this;
  }
  FileBuilder& raw(const Bytes& b) {
    bytes_.insert(bytes_.end(), b.begin(), b.end());
    return *this;
  }
  FileBuilder& pad() {
    while (bytes_.size() % 4) bytes_.push_back(0);
    return *this;
  }
  // Ends the section before (if any), pads, and starts the next kind's section.
  FileBuilder& section() {
    close();
    pad();
    starts_.push_back(bytes_.size());
    return *this;
  }
  FileBuilder& strings(std::initializer_list<std::string_view> list) {
    section().u32(uint32_t(list.size()));
    for (std::string_view s : list) {
      u16(uint16_t(s.size()));
      bytes_.insert(bytes_.end(), s.begin(), s.end());
    }
    return *this;
  }
  size_t size() const { return bytes_.size(); }

  Bytes finish() {
    close();
    for (size_t i = 0; i < kinds_.size(); ++i) {
      const uint32_t entry[3] = {kinds_[i], uint32_t(starts_[i]), uint32_t(ends_[i] - starts_[i])};
      for (int k = 0; k < 3; ++k) {
        for (int b = 0; b < 4; ++b) bytes_[12 + 12 * i + 4 * k + b] = uint8_t(entry[k] >> (8 * b));
      }
    }
    return bytes_;
  }

 private:
  void close() {
    if (ends_.size() < starts_.size()) ends_.push_back(bytes_.size());
  }

  std::vector<uint32_t> kinds_;
  Bytes bytes_;
  std::vector<size_t> starts_, ends_;
};

// The fixed part of a mesh record, field by field, up to its index byte length.
struct MeshFixed {
  uint32_t name = 0;
  uint32_t material = 1;
  uint32_t vertices = 3;
  uint32_t indices = 3;
  uint8_t flags = 0;
  uint8_t position_bits = 0;
  uint8_t normal_mode = 0;
  uint8_t normal_bits = 0;
  uint8_t uv_bits = 0;
  uint8_t joint_width = 0;
  uint16_t reserved = 0;
  float crease = 0;
  uint32_t texture = 0xFFFFFFFF;
  float cutoff = 0;
  std::array<float, 3> min{};
  std::array<float, 3> max{};
  std::optional<std::array<float, 4>> uv_bounds;
  std::optional<std::array<uint8_t, 4>> colour;
  uint32_t index_bytes = 3;
};

inline void put_mesh_fixed(FileBuilder& f, const MeshFixed& m) {
  f.u32(m.name).u32(m.material).u32(m.vertices).u32(m.indices);
  f.u8(m.flags).u8(m.position_bits).u8(m.normal_mode).u8(m.normal_bits).u8(m.uv_bits).u8(m.joint_width);
  f.u16(m.reserved).f32(m.crease).u32(m.texture).f32(m.cutoff);
  f.f32s({m.min[0], m.min[1], m.min[2], m.max[0], m.max[1], m.max[2]});
  if (m.uv_bounds) f.f32s({(*m.uv_bounds)[0], (*m.uv_bounds)[1], (*m.uv_bounds)[2], (*m.uv_bounds)[3]});
  if (m.colour) f.raw({(*m.colour)[0], (*m.colour)[1], (*m.colour)[2], (*m.colour)[3]});
  f.u32(m.index_bytes);
}

// Three f32 positions and the indices 0 1 2, as the streams of the default MeshFixed.
inline void triangle_streams(FileBuilder& f) { f.pad().f32s({0, 0, 0, 1, 0, 0, 0, 1, 0}).raw({0x00, 0x02, 0x02}); }

// A file with the strings "box" and "stone", one mesh record and the recipe 0.
inline Bytes one_mesh_file(const MeshFixed& m, const std::function<void(FileBuilder&)>& streams = triangle_streams) {
  FileBuilder f({1, 2, 6});
  f.strings({"box", "stone"});
  f.section().u32(1);
  put_mesh_fixed(f, m);
  streams(f);
  f.section().u64(0);
  return f.finish();
}

}  // namespace hubo::testing
