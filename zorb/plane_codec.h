// The three encodings of one ZORB plane (RAW, BITPACKED, OPSTREAM), read and written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "zorb/zorb.h"

namespace zorb {

// Bits per value in BITPACKED form: the smallest k with 2^k ≥ bound.
int bitpacked_bits(uint32_t bound);

struct DecodedPlane {
  std::vector<uint8_t> values;
  size_t end = 0;  // offset just after the plane
};

// One plane starting at `offset`; `sdf` picks the SDF wording of the value messages.
Result<DecodedPlane> decode_zorb_plane(uint8_t encoding, std::span<const uint8_t> bytes, size_t offset, uint32_t width,
                                       uint32_t n, uint32_t bound, bool sdf);

// An encoding byte; fails with the encoding message naming the plane.
Result<uint8_t> parse_zorb_encoding(uint8_t byte, std::string_view plane_name);

struct EncodedPlane {
  uint8_t encoding = kRaw;
  std::vector<uint8_t> bytes;
};

// The shortest of the three encodings; on equal length the lower encoding number wins.
EncodedPlane encode_zorb_plane(std::span<const uint8_t> values, uint32_t bound, uint32_t width);
EncodedPlane encode_zorb_sdf_plane(const SdfPlane& plane, uint32_t width, uint32_t height);

}  // namespace zorb
