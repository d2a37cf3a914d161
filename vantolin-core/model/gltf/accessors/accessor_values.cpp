// Whole-accessor reads: every component as a number, normalised values, 32-bit elements,
// per-component bounds, vertex indices and typed arrays; each one pass into an array
// allocated at its final size.
#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

#include "vantolin-core/model/gltf/accessors/accessor.h"
#include "vantolin-core/model/gltf/accessors/component_bytes.h"

namespace vantolin::core {

namespace {

using gltf_detail::load_component;
using gltf_detail::with_component;

// The first `count` components of the data as 64-bit floats.
std::vector<double> read_components(const Accessor& accessor, std::size_t count) {
  std::vector<double> out(count);
  const std::uint8_t* p = accessor.data.data();
  with_component(accessor.component_type, [&](auto c) {
    constexpr ComponentType kType = decltype(c)::value;
    constexpr std::size_t kSize = sizeof(typename gltf_detail::Component<kType>::T);
    for (std::size_t i = 0; i < count; ++i) out[i] = load_component<kType>(p + i * kSize);
  });
  return out;
}

// The normalised-integer decoding, applied in place.
void normalize_values(ComponentType type, std::span<double> values) {
  auto divide = [&](double d, bool clamp) {
    for (double& v : values) v = clamp ? std::max(v / d, -1.0) : v / d;
  };
  switch (type) {
    case ComponentType::I8: divide(127.0, true); break;
    case ComponentType::U8: divide(255.0, false); break;
    case ComponentType::I16: divide(32767.0, true); break;
    case ComponentType::U16: divide(65535.0, false); break;
    default: break;
  }
}

std::size_t whole_component_count(const Accessor& accessor) {
  return accessor.element_count() * element_width(accessor.element_type);
}

// One pass over the whole elements, without a copy of the values.
template <class Better>
std::vector<double> accessor_bound(const Accessor& accessor, double start, Better better) {
  const std::size_t width = element_width(accessor.element_type);
  const std::size_t count = accessor.element_count();
  std::vector<double> bound(width, start);
  const std::uint8_t* p = accessor.data.data();
  with_component(accessor.component_type, [&](auto c) {
    constexpr ComponentType kType = decltype(c)::value;
    constexpr std::size_t kSize = sizeof(typename gltf_detail::Component<kType>::T);
    for (std::size_t e = 0; e < count; ++e) {
      const std::uint8_t* element = p + e * width * kSize;
      for (std::size_t i = 0; i < width; ++i) {
        const double v = load_component<kType>(element + i * kSize);
        if (!std::isfinite(v)) continue;
        double& entry = bound[i];
        // Of equal values the later one is kept, so -0 and +0 take the later sign.
        if (!better(entry, v)) entry = v;
      }
    }
  });
  return bound;
}

}  // namespace

std::vector<double> read_accessor_f64(const Accessor& accessor) {
  return read_components(accessor, accessor.data.size() / component_size(accessor.component_type));
}

std::vector<double> read_accessor_normalized(const Accessor& accessor) {
  std::vector<double> values = read_accessor_f64(accessor);
  if (accessor.normalized) normalize_values(accessor.component_type, values);
  return values;
}

std::vector<float> read_accessor_elements(const Accessor& accessor) {
  std::vector<double> values = read_components(accessor, whole_component_count(accessor));
  if (accessor.normalized) normalize_values(accessor.component_type, values);
  std::vector<float> out(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) out[i] = static_cast<float>(values[i]);
  return out;
}

std::vector<double> accessor_max(const Accessor& accessor) {
  return accessor_bound(accessor, -INFINITY, [](double entry, double v) { return entry > v; });
}

std::vector<double> accessor_min(const Accessor& accessor) {
  return accessor_bound(accessor, INFINITY, [](double entry, double v) { return entry < v; });
}

std::vector<std::optional<std::uint32_t>> read_index_values(const Accessor& accessor, std::uint64_t vertex_count) {
  // One entry per element, read from the first components in order (the same thing for the
  // scalar accessors that indices are).
  const std::size_t n = accessor.data.size() / element_size(accessor.element_type, accessor.component_type);
  const std::size_t stride = component_size(accessor.component_type);
  // A vertex number must fit the answer's 32 bits; no document in memory has more vertices.
  const std::uint64_t bound = std::min<std::uint64_t>(vertex_count, std::uint64_t{1} << 32);
  std::vector<std::optional<std::uint32_t>> out(n);
  const std::uint8_t* p = accessor.data.data();
  with_component(accessor.component_type, [&](auto c) {
    constexpr ComponentType kType = decltype(c)::value;
    using T = typename gltf_detail::Component<kType>::T;
    for (std::size_t i = 0; i < n; ++i) {
      if constexpr (std::is_integral_v<T> && kType != ComponentType::F16) {
        const T v = gltf_detail::load_le<T>(p + i * stride);
        if (v >= 0 && static_cast<std::uint64_t>(v) < bound) out[i] = static_cast<std::uint32_t>(v);
      } else {
        const double x = load_component<kType>(p + i * stride);
        // NaN fails the range test; in range, the cast is exact only for whole numbers.
        if (!(x >= 0 && x < static_cast<double>(bound))) continue;
        const auto whole = static_cast<std::uint32_t>(x);
        if (static_cast<double>(whole) == x) out[i] = whole;
      }
    }
  });
  return out;
}

TypedArray typed_array_from_bytes(ComponentType type, std::span<const std::uint8_t> bytes) {
  return with_component(type, [&](auto c) -> TypedArray {
    constexpr ComponentType kType = decltype(c)::value;
    using T = typename gltf_detail::Component<kType>::T;
    const std::size_t n = bytes.size() / sizeof(T);
    std::vector<T> values(n);
    for (std::size_t i = 0; i < n; ++i) values[i] = gltf_detail::load_le<T>(bytes.data() + i * sizeof(T));
    return TypedArray(std::in_place_index<static_cast<std::size_t>(kType)>, std::move(values));
  });
}

}  // namespace vantolin::core
