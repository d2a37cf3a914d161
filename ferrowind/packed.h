// The ferrowind packed-tides blob (the content of a HUBO clips section): packer and reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "ferrowind/tides.h"

namespace ferrowind {

// Checks the tides and packs them; a refusal names the tide, channel and key.
Result<std::vector<uint8_t>> pack_tides(std::span<const Tide> tides);
// Reads a blob back; every failure names where in the blob it happened.
Result<std::vector<Tide>> unpack_tides(std::span<const uint8_t> bytes);

// Records of w bytes to w byte planes (byte j of record i lands at j * n + i); bytes past the
// last whole record are dropped.
std::vector<uint8_t> shuffle_bytes(std::span<const uint8_t> bytes, size_t w);
// Planes back to records; with a length that is not a multiple of w, the last
// (length mod w) bytes of the result are zero.
std::vector<uint8_t> unshuffle_bytes(std::span<const uint8_t> bytes, size_t w);

}  // namespace ferrowind
