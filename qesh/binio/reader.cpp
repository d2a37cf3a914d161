// Checked little-endian reads of a QESH file and its attribute payloads.
#include "qesh/binio/reader.h"

#include <bit>
#include <cstring>
#include <string_view>

#include "foundation/utf8.h"
#include "qesh/encodings.h"

namespace qesh::binio {

// Reads strings and attribute payloads of a QESH file from memory and turns the payloads into
// typed value lists. Bulk reads follow one order: need_each checks the whole run, the values are
// loaded by absolute position, and skip then moves the cursor past them. A failed check ends in
// past_end_at, which reports the offset of the read that did not fit and the bytes left there.
void ByteReader::past_end_at(std::size_t at, std::size_t wanted) const {
  refuse("truncated or malformed file: read past end of buffer: wanted " + std::to_string(wanted) +
         " byte(s) at offset " + std::to_string(at) + ", only " + std::to_string(bytes_.size() - at) + " remain");
}

std::string ByteReader::string() {
  const std::uint32_t length = u32();
  const auto raw = bytes(length);
  std::string_view text(reinterpret_cast<const char*>(raw.data()), raw.size());
  if (!vantolin::core::is_valid_utf8(text))
    refuse("truncated or malformed file: The encoded data was not valid for encoding utf-8");
  // The mark counts towards the length and its bytes are already consumed, so dropping it shortens
  // the result without moving the padding.
  if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  pad();
  return std::string(text);
}

namespace {

// `n` little-endian values of T (u32, f32 or u8), copied as they are on a little-endian host.
template <class T>
std::vector<T> read_values(ByteReader& in, std::size_t n) {
  // Checked before the vector is sized, so a huge count in a short file is refused without
  // allocating for it.
  in.need_each(n, sizeof(T));
  std::vector<T> out(n);
  const std::size_t at = in.offset();
  if constexpr (sizeof(T) == 1 || std::endian::native == std::endian::little) {
    // An empty vector may have a null data pointer, which memcpy must not be given even for 0
    // bytes.
    if (n) std::memcpy(out.data(), in.at(at), n * sizeof(T));
  } else {
    for (std::size_t i = 0; i < n; ++i) out[i] = std::bit_cast<T>(in.load_u32(at + 4 * i));
  }
  in.skip(n * sizeof(T));
  return out;
}

}  // namespace

QeshAttribute read_attribute_payload(ByteReader& in, std::string name, std::uint32_t tag, std::size_t elements) {
  QeshAttribute a{.name = std::move(name), .typeTag = tag, .components = tag_components(tag)};
  const std::size_t values = elements * a.components;
  switch (static_cast<QeshTypeTag>(tag)) {
    case QeshTypeTag::Bool:
    case QeshTypeTag::Int:
    case QeshTypeTag::Ivec4: a.values = read_values<std::uint32_t>(in, values); break;
    case QeshTypeTag::Float:
    case QeshTypeTag::Vec2:
    case QeshTypeTag::Vec3:
    case QeshTypeTag::Vec4: a.values = read_values<float>(in, values); break;
    case QeshTypeTag::ColorU8:
    case QeshTypeTag::BoneWeightsU8:
    case QeshTypeTag::BoneIndicesU8: a.values = read_values<std::uint8_t>(in, values); break;
    case QeshTypeTag::BoolPacked: {
      // Eight elements to a byte, lowest bit first, rounded up: 10 elements take 2 bytes, and
      // element 9 is bit 1 of the second.
      const U8Values bits = read_values<std::uint8_t>(in, (elements + 7) / 8);
      U8Values out(elements);
      for (std::size_t i = 0; i < elements; ++i) out[i] = (bits[i / 8] >> (i % 8)) & 1;
      a.values = std::move(out);
      in.pad();
      break;
    }
    case QeshTypeTag::Uv16: {
      // Two 16-bit components per element, which is the 4 * elements bytes skipped below.
      in.need_each(2 * elements, 2);
      F32Values out(2 * elements);
      const std::size_t at = in.offset();
      for (std::size_t i = 0; i < out.size(); ++i) out[i] = decode_component(in.load_i16(at + 2 * i), kUvScale);
      in.skip(4 * elements);
      a.values = std::move(out);
      break;
    }
    case QeshTypeTag::NormalOct: {
      in.need_each(2 * elements, 2);
      std::vector<std::int16_t> raw(2 * elements);
      const std::size_t at = in.offset();
      for (std::size_t i = 0; i < raw.size(); ++i) raw[i] = in.load_i16(at + 2 * i);
      F32Values out(3 * elements);
      decode_normals_oct(raw, out.data());
      in.skip(4 * elements);
      a.values = std::move(out);
      // The undecoded pairs are kept beside the floats; raw is moved only after decoding has read
      // it.
      a.rawNormals = std::move(raw);
      break;
    }
    case QeshTypeTag::Invalid: break;
  }
  return a;
}

}  // namespace qesh::binio
