// Copies of accessor elements between arrays with their own strides, shared by the reader
// and the writer; not a public interface.
#pragma once

#include <cstdint>
#include <cstring>

namespace vantolin::core::gltf_detail {

// Elements of a fixed size, so each copy compiles to a few moves.
template <std::size_t Size>
void copy_elements(std::uint8_t* out, std::uint64_t out_stride, const std::uint8_t* from, std::uint64_t from_stride,
                   std::uint64_t count) {
  for (std::uint64_t i = 0; i < count; ++i) std::memcpy(out + i * out_stride, from + i * from_stride, Size);
}

// `count` elements of `element_bytes` each, read `from_stride` bytes apart and written
// `out_stride` bytes apart; the caller has checked both ranges.
inline void copy_strided(std::uint8_t* out, std::uint64_t out_stride, const std::uint8_t* from,
                         std::uint64_t from_stride, std::uint64_t count, std::uint64_t element_bytes) {
  switch (element_bytes) {
    case 4: return copy_elements<4>(out, out_stride, from, from_stride, count);
    case 8: return copy_elements<8>(out, out_stride, from, from_stride, count);
    case 12: return copy_elements<12>(out, out_stride, from, from_stride, count);
    case 16: return copy_elements<16>(out, out_stride, from, from_stride, count);
    default:
      for (std::uint64_t i = 0; i < count; ++i) {
        std::memcpy(out + i * out_stride, from + i * from_stride, element_bytes);
      }
  }
}

}  // namespace vantolin::core::gltf_detail
