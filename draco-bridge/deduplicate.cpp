// Value and point merging in open-addressed tables: one pass over the values per attribute, then
// one over the points' value numbers when every attribute merged some.
#include "draco-bridge/deduplicate.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include <draco/core/draco_types.h>

namespace vantolin::draco_bridge::detail {

namespace {

template <std::size_t kWidth>
std::uint64_t hash_bytes(const std::uint8_t* bytes, std::size_t width) {
  if constexpr (kWidth != 0) width = kWidth;
  std::uint64_t h = width * 0x9E3779B97F4A7C15u;
  for (std::size_t i = 0; i < width; i += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes + i, std::min<std::size_t>(8, width - i));
    h = (h ^ word) * 0xBF58476D1CE4E5B9u;
    h ^= h >> 29;
  }
  h *= 0x94D049BB133111EBu;
  return h ^ (h >> 32);
}

// Numbers the `count` byte strings of `width` bytes at `data` (`kWidth` when not 0): each gets
// the number of the first equal one, numbers counted in order of first appearance; `firsts`
// lists where each number first appears. A slot holds a number and its value's hash, so a
// probe past another value seldom reads that value.
template <std::size_t kWidth>
void number_values(const std::uint8_t* data, std::size_t width, std::uint32_t count,
                   std::vector<std::uint32_t>& numbers, std::vector<std::uint32_t>& firsts) {
  if constexpr (kWidth != 0) width = kWidth;
  numbers.resize(count);
  firsts.clear();
  const std::size_t slots = std::bit_ceil(std::size_t{count} * 2 + 16);
  const int shift = 64 - std::countr_zero(slots);
  std::vector<std::uint64_t> table(slots, 0);  // hash's top half, number + 1; 0 for none
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint8_t* value = data + std::size_t{i} * width;
    const std::uint64_t hash = hash_bytes<kWidth>(value, width);
    const std::uint64_t tag = hash & 0xFFFFFFFF00000000u;
    std::size_t slot = static_cast<std::size_t>(hash >> shift);
    while (true) {
      const std::uint64_t entry = table[slot];
      if (entry == 0) {
        numbers[i] = static_cast<std::uint32_t>(firsts.size());
        table[slot] = tag | (std::uint64_t{numbers[i]} + 1);
        firsts.push_back(i);
        break;
      }
      const auto number = static_cast<std::uint32_t>(entry) - 1;
      if ((entry & 0xFFFFFFFF00000000u) == tag &&
          std::memcmp(data + std::size_t{firsts[number]} * width, value, width) == 0) {
        numbers[i] = number;
        break;
      }
      slot = (slot + 1) & (slots - 1);
    }
  }
}

// The common widths with their compares unrolled.
void number_any(const std::uint8_t* data, std::size_t width, std::uint32_t count, std::vector<std::uint32_t>& numbers,
                std::vector<std::uint32_t>& firsts) {
  switch (width) {
    case 4: return number_values<4>(data, width, count, numbers, firsts);
    case 8: return number_values<8>(data, width, count, numbers, firsts);
    case 12: return number_values<12>(data, width, count, numbers, firsts);
    case 16: return number_values<16>(data, width, count, numbers, firsts);
    default: return number_values<0>(data, width, count, numbers, firsts);
  }
}

}  // namespace

void deduplicate(draco::Mesh& mesh) {
  const std::uint32_t points = mesh.num_points();
  if (points == 0) return;
  const int attributes = mesh.num_attributes();
  std::vector<std::uint32_t> numbers, firsts;
  std::vector<std::vector<std::uint32_t>> maps(static_cast<std::size_t>(attributes));
  bool every_one_merged = true;
  for (int a = 0; a < attributes; ++a) {
    draco::PointAttribute& attribute = *mesh.attribute(a);
    const std::size_t width = std::size_t(attribute.num_components()) * draco::DataTypeLength(attribute.data_type());
    std::uint8_t* data = attribute.buffer()->data();
    number_any(data, width, points, numbers, firsts);
    const auto distinct = static_cast<std::uint32_t>(firsts.size());
    if (distinct == points) {
      every_one_merged = false;
      continue;
    }
    // Each kept value moves down to its number; a first appearance never lies below it.
    for (std::uint32_t n = 0; n < distinct; ++n)
      if (firsts[n] != n) std::memcpy(data + std::size_t{n} * width, data + std::size_t{firsts[n]} * width, width);
    attribute.Resize(distinct);
    attribute.SetExplicitMapping(points);
    for (std::uint32_t p = 0; p < points; ++p)
      attribute.SetPointMapEntry(draco::PointIndex(p), draco::AttributeValueIndex(numbers[p]));
    maps[static_cast<std::size_t>(a)] = std::move(numbers);
    numbers = {};
  }
  // A point keeps its own values in an attribute with none merged, so no two points are equal.
  if (!every_one_merged || attributes == 0) return;
  const auto k = static_cast<std::size_t>(attributes);
  std::vector<std::uint32_t> tuples(std::size_t{points} * k);
  for (std::uint32_t p = 0; p < points; ++p)
    for (std::size_t a = 0; a < k; ++a) tuples[std::size_t{p} * k + a] = maps[a][p];
  number_any(reinterpret_cast<const std::uint8_t*>(tuples.data()), k * 4, points, numbers, firsts);
  const auto distinct = static_cast<std::uint32_t>(firsts.size());
  if (distinct == points) return;
  for (draco::FaceIndex f(0); f < mesh.num_faces(); ++f) {
    draco::Mesh::Face face = mesh.face(f);
    for (int c = 0; c < 3; ++c) face[c] = draco::PointIndex(numbers[face[c].value()]);
    mesh.SetFace(f, face);
  }
  for (int a = 0; a < attributes; ++a) {
    draco::PointAttribute& attribute = *mesh.attribute(a);
    const std::vector<std::uint32_t>& map = maps[static_cast<std::size_t>(a)];
    for (std::uint32_t n = 0; n < distinct; ++n)
      attribute.SetPointMapEntry(draco::PointIndex(n), draco::AttributeValueIndex(map[firsts[n]]));
    attribute.SetExplicitMapping(distinct);
  }
  mesh.set_num_points(distinct);
}

}  // namespace vantolin::draco_bridge::detail
