// Fast reads of a QESH attribute's values as float64, whatever their storage.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <type_traits>
#include <variant>

#include "qesh/model.h"

namespace vantolin::core {

// A view of an attribute's values (or of no attribute), resolved once rather than per value;
// reads answer as `QeshAttribute::value_at` does.
struct QeshValues {
  const float* f32 = nullptr;
  const std::uint32_t* u32 = nullptr;
  const std::uint8_t* u8 = nullptr;
  std::size_t size = 0;
  bool exists = false;

  bool present() const { return exists; }
  double get(std::size_t i) const {
    return f32 ? static_cast<double>(f32[i]) : u32 ? static_cast<double>(u32[i]) : static_cast<double>(u8[i]);
  }
  std::optional<double> at(std::size_t i) const {
    if (i >= size) return std::nullopt;
    return get(i);
  }
  double at_or(std::size_t i, double fallback) const { return i < size ? get(i) : fallback; }
  // Whether the value exists and is exactly 1.
  bool is_one(std::size_t i) const { return i < size && get(i) == 1.0; }
  // same_stored for the n values from i and from j.
  bool same_stored_run(std::size_t i, std::size_t j, std::size_t n) const {
    if (i + n <= size && j + n <= size) {
      if (f32) return std::memcmp(f32 + i, f32 + j, n * sizeof(float)) == 0;
      if (u8) return std::memcmp(u8 + i, u8 + j, n) == 0;
    }
    for (std::size_t k = 0; k < n; ++k)
      if (!same_stored(i + k, j + k)) return false;
    return true;
  }
  // Whether values i and j are both missing, or stored with the same bits (so read the same).
  bool same_stored(std::size_t i, std::size_t j) const {
    if (i >= size || j >= size) return (i >= size) == (j >= size);
    if (f32) return std::bit_cast<std::uint32_t>(f32[i]) == std::bit_cast<std::uint32_t>(f32[j]);
    return u32 ? u32[i] == u32[j] : u8[i] == u8[j];
  }
};

inline QeshValues qesh_values(const qesh::QeshAttribute* attribute) {
  QeshValues v;
  if (!attribute) return v;
  v.exists = true;
  std::visit(
      [&v](const auto& list) {
        using T = typename std::decay_t<decltype(list)>::value_type;
        v.size = list.size();
        if constexpr (std::is_same_v<T, float>) v.f32 = list.data();
        else if constexpr (std::is_same_v<T, std::uint32_t>) v.u32 = list.data();
        else v.u8 = list.data();
      },
      attribute->values);
  return v;
}

}  // namespace vantolin::core
