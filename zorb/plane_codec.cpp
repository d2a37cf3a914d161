// Reading and writing one ZORB plane in RAW, BITPACKED or OPSTREAM form.
#include "zorb/plane_codec.h"

#include <algorithm>
#include <string>

namespace zorb {
namespace {

using vantolin::core::fail;

// The top two bits of an op byte are its tag and the low six its argument. Tag 3, an index, has no
// constant because the decoder reaches it as the remaining case. A run or a copy covers argument +
// 1 values, so 0x05 repeats the previous value six times and one op covers 1 to 64.
constexpr uint8_t kOpRun = 0;
constexpr uint8_t kOpUp = 1;
constexpr uint8_t kOpReserved = 2;

std::string plane_name(bool sdf) { return sdf ? "ZORB SDF" : "ZORB"; }

std::string n(uint64_t v) { return std::to_string(v); }

// The value message of RAW and BITPACKED planes.
std::string packed_value_error(bool sdf, uint64_t at, uint32_t value, uint32_t bound) {
  if (sdf) {
    return "ZORB SDF texel " + n(at) + " has level " + n(value) + ", outside its " + n(bound) + " levels.";
  }
  return "ZORB pixel " + n(at) + " uses index " + n(value) + ", outside its " + n(bound) + "-entry palette.";
}

// The value message of op streams.
std::string stream_value_error(bool sdf, uint64_t at, uint32_t value, uint32_t bound) {
  if (sdf) {
    return "ZORB SDF level " + n(value) + " at texel " + n(at) + " is outside its " + n(bound) + " levels.";
  }
  return "ZORB pixel index " + n(value) + " is outside the " + n(bound) + "-entry palette.";
}

// Runs and copies are checked against the room left before they write, so `p` never passes
// `count`. The stream has no end mark: decoding stops once the plane is full, and `end` tells the
// caller where the following bytes begin.
Result<DecodedPlane> decode_opstream(std::span<const uint8_t> bytes, size_t offset, uint32_t width, uint32_t count,
                                     uint32_t bound, bool sdf) {
  const std::string name = plane_name(sdf);
  DecodedPlane out;
  out.values.assign(count, 0);
  uint64_t p = 0;
  size_t at = offset;
  while (p < count) {
    if (at >= bytes.size()) {
      return fail(name + " OPSTREAM ran out of bytes at pixel " + n(p) + " of " + n(count) + ".");
    }
    const uint8_t op = bytes[at++];
    const uint8_t tag = op >> 6;
    const uint32_t arg = op & 0x3f;
    if (tag == kOpRun) {
      if (p == 0) return fail(name + " OPSTREAM opens with OP_RUN — there is no previous pixel.");
      if (p + arg + 1 > count) {
        return fail(name + " OP_RUN would write " + n(p + arg + 1 - count) + " pixels past the end.");
      }
      const uint8_t prev = out.values[p - 1];
      std::fill_n(out.values.begin() + static_cast<ptrdiff_t>(p), arg + 1, prev);
      p += arg + 1;
    } else if (tag == kOpUp) {
      if (p < width) return fail(name + " OP_UP with no row above it.");
      if (p + arg + 1 > count) {
        return fail(name + " OP_UP would write " + n(p + arg + 1 - count) + " pixels past the end.");
      }
      // This must copy one value at a time, in order. When the width is less than the copy length,
      // later values read ones this same op has just written: with width 2 and argument 3, the
      // third value repeats the first.
      for (uint32_t i = 0; i <= arg; ++i, ++p) out.values[p] = out.values[p - width];
    } else if (tag == kOpReserved) {
      return fail(name + " stream uses reserved op tag 10, which neither version 1 nor 2 defines.");
    } else {
      uint32_t value = arg;
      // Argument 63 is an escape and the value is the whole next byte, so 0xff 200 means 200. The
      // direct form holds 0 to 62.
      if (arg == 63) {
        if (at >= bytes.size()) return fail(name + " OP_INDEX escape is truncated.");
        value = bytes[at++];
      }
      // Only this op brings in new values; runs and copies repeat ones that already passed here,
      // so one test keeps the whole plane below `bound`.
      if (value >= bound) return fail(stream_value_error(sdf, p, value, bound));
      out.values[p++] = static_cast<uint8_t>(value);
    }
  }
  out.end = at;
  return out;
}

// BITPACKED bytes of the values, most significant bit first.
std::vector<uint8_t> pack_bits(std::span<const uint8_t> values, int k) {
  // The size is rounded up to whole bytes and the spare low bits of the last one stay zero. The
  // 2-bit values 1, 2, 3 become 01 10 11 00, which is 0x6c. With `k` = 0 there are no bytes at
  // all.
  std::vector<uint8_t> out((values.size() * static_cast<size_t>(k) + 7) / 8, 0);
  size_t bit = 0;
  for (uint8_t v : values) {
    for (int b = k - 1; b >= 0; --b, ++bit) {
      if ((v >> b) & 1) out[bit / 8] |= static_cast<uint8_t>(0x80 >> (bit % 8));
    }
  }
  return out;
}

void put_index(std::vector<uint8_t>& out, uint8_t v) {
  // 63 itself must be escaped too, since 0xc0 + 63 is the escape byte.
  if (v < 63) {
    out.push_back(static_cast<uint8_t>(0xc0 + v));
  } else {
    out.push_back(0xff);
    out.push_back(v);
  }
}

// The greedy op stream: a run of the previous value, else a copy from above, else an index.
std::vector<uint8_t> build_opstream(std::span<const uint8_t> values, uint32_t width) {
  std::vector<uint8_t> out;
  if (values.empty()) return out;
  const size_t count = values.size();
  // The first value has neither a predecessor nor a row above, so it has to be an index.
  put_index(out, values[0]);
  uint8_t prev = values[0];
  size_t p = 1;
  while (p < count) {
    size_t run = 0;
    while (run < 64 && p + run < count && values[p + run] == prev) ++run;
    size_t up = 0;
    if (p >= width) {
      while (up < 64 && p + up < count && values[p + up] == values[p + up - width]) ++up;
    }
    // A run leaves `prev` as it was. The other two branches must update it, because the decoder's
    // run repeats whatever value stands just before it.
    if (run >= 1 && run >= up) {
      out.push_back(static_cast<uint8_t>(run - 1));
      p += run;
    } else if (up >= 1) {
      out.push_back(static_cast<uint8_t>(0x40 + up - 1));
      p += up;
      prev = values[p - 1];
    } else {
      put_index(out, values[p]);
      prev = values[p];
      ++p;
    }
  }
  return out;
}

}  // namespace

// A bound of 1 gives 0 bits, 3 gives 2 and 256 gives 8.
int bitpacked_bits(uint32_t bound) {
  int k = 0;
  while ((uint64_t{1} << k) < bound) ++k;
  return k;
}

Result<uint8_t> parse_zorb_encoding(uint8_t byte, std::string_view name) {
  if (byte > kOpstream) {
    return fail(std::string(name) + " encoding " + n(byte) + " is not one of RAW (0), BITPACKED (1) or OPSTREAM (2).");
  }
  return byte;
}

Result<DecodedPlane> decode_zorb_plane(uint8_t encoding, std::span<const uint8_t> bytes, size_t offset, uint32_t width,
                                       uint32_t count, uint32_t bound, bool sdf) {
  const std::string name = plane_name(sdf);
  // An offset past the end counts as nothing left; a plain subtraction would wrap to a huge size.
  const size_t left = offset <= bytes.size() ? bytes.size() - offset : 0;
  if (encoding == kRaw) {
    if (left < count) {
      return fail(name + " RAW pixel data is " + n(left) + " bytes, expected " + n(count) + ".");
    }
    DecodedPlane out;
    out.values.assign(bytes.begin() + static_cast<ptrdiff_t>(offset),
                      bytes.begin() + static_cast<ptrdiff_t>(offset + count));
    for (uint32_t i = 0; i < count; ++i) {
      if (out.values[i] >= bound) return fail(packed_value_error(sdf, i, out.values[i], bound));
    }
    out.end = offset + count;
    return out;
  }
  if (encoding == kBitpacked) {
    const int k = bitpacked_bits(bound);
    // The plane ends on a whole byte: five 3-bit values are 15 bits and take 2 bytes.
    const uint64_t need = (uint64_t{count} * static_cast<uint64_t>(k) + 7) / 8;
    if (left < need) {
      return fail(name + " BITPACKED pixel data is " + n(left) + " bytes, expected " + n(need) + ".");
    }
    DecodedPlane out;
    out.values.assign(count, 0);
    uint64_t bit = uint64_t{offset} * 8;
    for (uint32_t i = 0; i < count; ++i) {
      uint32_t v = 0;
      for (int b = 0; b < k; ++b, ++bit) v = (v << 1) | ((bytes[bit / 8] >> (7 - bit % 8)) & 1);
      // `k` bits can hold more than the bound allows: with three entries, two bits still reach 3.
      if (v >= bound) return fail(packed_value_error(sdf, i, v, bound));
      out.values[i] = static_cast<uint8_t>(v);
    }
    out.end = offset + need;
    return out;
  }
  // Any other encoding number ends up here, so callers check the byte with parse_zorb_encoding
  // first.
  return decode_opstream(bytes, offset, width, count, bound, sdf);
}

EncodedPlane encode_zorb_plane(std::span<const uint8_t> values, uint32_t bound, uint32_t width) {
  EncodedPlane best{kRaw, std::vector<uint8_t>(values.begin(), values.end())};
  std::vector<uint8_t> packed = pack_bits(values, bitpacked_bits(bound));
  // The strict comparison, in rising order of encoding number, is what settles ties.
  if (packed.size() < best.bytes.size()) best = {kBitpacked, std::move(packed)};
  std::vector<uint8_t> stream = build_opstream(values, width);
  if (stream.size() < best.bytes.size()) best = {kOpstream, std::move(stream)};
  return best;
}

EncodedPlane encode_zorb_sdf_plane(const SdfPlane& plane, uint32_t width, uint32_t height) {
  const size_t count = size_t{width} * height;
  // Surplus levels are cut off, but a plane with too few is encoded short, without padding.
  const std::span<const uint8_t> levels(plane.levels.data(), std::min(count, plane.levels.size()));
  return encode_zorb_plane(levels, 1u << plane.bits, width);
}

}  // namespace zorb
