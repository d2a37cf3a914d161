// One accessor component read as a number, and a number stored as an ECMAScript typed
// array of each component type stores it (binary16 rounded to nearest, ties to even).
#include <cassert>
#include <cmath>
#include <limits>

#include "vantolin-core/model/gltf/accessors/accessor.h"
#include "vantolin-core/model/gltf/accessors/component_bytes.h"

namespace vantolin::core {

namespace {

using gltf_detail::wrap_integer;

void store_le(std::uint64_t bits, std::size_t size, std::span<std::uint8_t> out) {
  for (std::size_t i = 0; i < size; ++i) out[i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

std::uint16_t double_to_half(double x) {
  if (std::isnan(x)) return 0x7E00;
  const std::uint16_t sign = std::signbit(x) ? 0x8000 : 0;
  const double a = std::fabs(x);
  if (a < 0x1p-14) {
    // Scaling by a power of two is exact; nearbyint rounds ties to even.
    return static_cast<std::uint16_t>(sign | static_cast<std::uint16_t>(std::nearbyint(a * 0x1p24)));
  }
  if (std::isinf(a)) return sign | 0x7C00;
  int e2 = 0;
  const double fraction = std::frexp(a, &e2);  // a = fraction * 2^e2, fraction in [0.5, 1)
  int e = e2 - 1;
  double r = std::nearbyint((fraction * 2.0 - 1.0) * 1024.0);
  if (r == 1024.0) {
    ++e;
    r = 0;
  }
  if (e > 15) return sign | 0x7C00;
  return static_cast<std::uint16_t>(sign | ((e + 15) << 10) | static_cast<std::uint16_t>(r));
}

}  // namespace

double read_component_f64(ComponentType type, std::span<const std::uint8_t> bytes) {
  assert(bytes.size() >= component_size(type));
  return gltf_detail::with_component(
      type, [&](auto c) { return gltf_detail::load_component<decltype(c)::value>(bytes.data()); });
}

void write_component_f64(ComponentType type, double x, std::span<std::uint8_t> out) {
  assert(out.size() >= component_size(type));
  switch (type) {
    case ComponentType::I8:
    case ComponentType::U8: store_le(wrap_integer(x, 8), 1, out); break;
    case ComponentType::I16:
    case ComponentType::U16: store_le(wrap_integer(x, 16), 2, out); break;
    case ComponentType::U32: store_le(wrap_integer(x, 32), 4, out); break;
    case ComponentType::F32: store_le(std::bit_cast<std::uint32_t>(static_cast<float>(x)), 4, out); break;
    case ComponentType::F64: store_le(std::bit_cast<std::uint64_t>(x), 8, out); break;
    case ComponentType::F16: store_le(double_to_half(x), 2, out); break;
  }
}

}  // namespace vantolin::core
