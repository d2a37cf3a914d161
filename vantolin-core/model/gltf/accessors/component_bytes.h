// Little-endian component loads shared by the accessor reads; not a public interface.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "vantolin-core/model/gltf/accessors/accessor.h"

namespace vantolin::core::gltf_detail {

// The unsigned integer of `sizeof(T)` little-endian bytes at `p`, as T.
template <class T>
inline T load_le(const std::uint8_t* p) {
  using U = std::conditional_t<sizeof(T) == 1, std::uint8_t,
                               std::conditional_t<sizeof(T) == 2, std::uint16_t,
                                                  std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>>>;
  U u = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i) u |= static_cast<U>(static_cast<U>(p[i]) << (8 * i));
  return std::bit_cast<T>(u);
}

// A binary16 pattern as the exact 64-bit value it stands for.
inline double half_to_double(std::uint16_t bits) {
  const double sign = (bits & 0x8000) ? -1.0 : 1.0;
  const int e = (bits >> 10) & 0x1F;
  const int m = bits & 0x3FF;
  if (e == 0) return sign * std::ldexp(m, -24);
  if (e == 31) return m != 0 ? std::nan("") : sign * INFINITY;
  return sign * std::ldexp(1024 + m, e - 25);
}

// ECMAScript ToInt8 ... ToUint32 (k = 8, 16, 32): the low k bits of the truncated value,
// wrapped; NaN and infinities give 0. The pattern is the same for signed and unsigned types.
inline std::uint64_t wrap_integer(double x, int k) {
  if (!std::isfinite(x)) return 0;
  const double modulus = std::ldexp(1.0, k);
  double t = std::fmod(std::trunc(x), modulus);
  if (t < 0) t += modulus;  // exact: t lies in (-2^k, 0)
  return static_cast<std::uint64_t>(t);
}

// The value of one component of type T (the F16 pattern as its value).
template <ComponentType C>
struct Component;
template <>
struct Component<ComponentType::I8> {
  using T = std::int8_t;
};
template <>
struct Component<ComponentType::U8> {
  using T = std::uint8_t;
};
template <>
struct Component<ComponentType::I16> {
  using T = std::int16_t;
};
template <>
struct Component<ComponentType::U16> {
  using T = std::uint16_t;
};
template <>
struct Component<ComponentType::U32> {
  using T = std::uint32_t;
};
template <>
struct Component<ComponentType::F32> {
  using T = float;
};
template <>
struct Component<ComponentType::F64> {
  using T = double;
};
template <>
struct Component<ComponentType::F16> {
  using T = std::uint16_t;
};

template <ComponentType C>
inline double load_component(const std::uint8_t* p) {
  const auto v = load_le<typename Component<C>::T>(p);
  if constexpr (C == ComponentType::F16) {
    return half_to_double(v);
  } else {
    return static_cast<double>(v);
  }
}

// Calls `fn` with the component type as a compile-time constant, so loops over
// components are compiled once per type.
template <class Fn>
inline decltype(auto) with_component(ComponentType type, Fn&& fn) {
  using enum ComponentType;
  switch (type) {
    case I8: return fn(std::integral_constant<ComponentType, I8>{});
    case U8: return fn(std::integral_constant<ComponentType, U8>{});
    case I16: return fn(std::integral_constant<ComponentType, I16>{});
    case U16: return fn(std::integral_constant<ComponentType, U16>{});
    case U32: return fn(std::integral_constant<ComponentType, U32>{});
    case F32: return fn(std::integral_constant<ComponentType, F32>{});
    case F64: return fn(std::integral_constant<ComponentType, F64>{});
    case F16: break;
  }
  return fn(std::integral_constant<ComponentType, F16>{});
}

}  // namespace vantolin::core::gltf_detail
