// The primitives, encoders and attribute records of the QESH writer.
#include "qesh/binio/writer.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>

#include "qesh/encodings.h"

namespace qesh::binio {
namespace {

// Turns model values into the bytes of a QESH file, appended to one buffer, and stops at the first
// value that has no encoding. Encoders that return a Result pass through or_refuse or
// componentI16, which turn a failure into a thrown Refusal, so what was appended before it stays
// in the buffer. An attribute goes out as name, tag and payload, where write_payload is compiled
// once per storage type and picks the byte layout by tag. Payload loops grow the buffer first and
// fill it through a raw pointer, which the next append may invalidate.
template <class T>
T or_refuse(Result<T> result) {
  if (!result) refuse(result.error());
  return *result;
}

constexpr std::string_view kUvMissing = "UV component is undefined, which has no encoding";

}  // namespace

// The length is checked before a byte is written. High bytes are dropped without a refusal: a unit
// of 0x0151 goes out as 0x51.
void ByteWriter::writeMagic(std::u16string_view text) {
  if (text.size() != 4) refuse("magic must be exactly 4 characters; got " + std::to_string(text.size()));
  for (char16_t unit : text) u8(static_cast<std::uint8_t>(unit & 0xFF));
}

// The stored length leaves out the padding, so a reader can tell the two apart. From an aligned
// start, 5 bytes of text take 4 + 5 = 9 bytes, padded to 12.
void ByteWriter::writeString(std::string_view text) {
  u32(static_cast<std::uint32_t>(text.size()));
  append(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  pad();
}

// The first call builds no message, which keeps the usual case cheap. It gives none exactly where
// encode_component fails, so error() is there to read.
void ByteWriter::componentI16(double value, double scale, std::string_view name) {
  if (const auto r = try_encode_component(value, scale)) {
    i16(*r);
  } else {
    refuse(encode_component(value, scale, name).error());
  }
}

// All three are encoded before the buffer grows, so a good position costs one resize of 6 bytes.
// 1.5 becomes 1536, stored as 00 06.
void ByteWriter::positionI16(double x, double y, double z) {
  const auto a = try_encode_component(x, kPositionScale), b = try_encode_component(y, kPositionScale),
             c = try_encode_component(z, kPositionScale);
  if (a && b && c) {
    std::uint8_t* at = grow(6);
    put16(at, std::uint16_t(*a));
    put16(at + 2, std::uint16_t(*b));
    put16(at + 4, std::uint16_t(*c));
    return;
  }
  componentI16(x, kPositionScale, "position");  // the first that fails gives the message
  componentI16(y, kPositionScale, "position");
  componentI16(z, kPositionScale, "position");
}

// At scale 4096, 0.5 is stored as 2048, and the range runs from -8 to just under 8.
void ByteWriter::uvI16(double u, double v) {
  componentI16(u, kUvScale, "UV");
  componentI16(v, kUvScale, "UV");
}

void ByteWriter::lengthU16Fixed(double metres) { u16(or_refuse(encode_length(metres))); }

// The whole quaternion is encoded before the loop writes, so a refusal leaves no part of it
// behind.
void ByteWriter::quatI16(const std::array<double, 4>& q) {
  for (std::int16_t c : or_refuse(encode_quaternion(q))) i16(c);
}

// This cannot refuse: a zero or NaN vector is stored as (0, 0), which decodes to (0, 0, 1).
void ByteWriter::normalOct(double x, double y, double z) {
  const auto uv = encode_normal_oct(x, y, z);
  i16(uv[0]);
  i16(uv[1]);
}

namespace {

// The payload of a known tag from one storage; `at(i)` is the value at flat index i as
// float64, or none past the end.
template <class List>
void write_payload(ByteWriter& out, const QeshAttribute& a, const List& list, std::size_t n) {
  const auto at = [&list](std::size_t i) -> std::optional<double> {
    if (i >= list.size()) return std::nullopt;
    return static_cast<double>(list[i]);
  };
  // An unknown tag has 0 components, so this is 0 and the switch falls through to the refusal at
  // the end.
  const std::size_t values = tag_components(a.typeTag) * n;
  switch (static_cast<QeshTypeTag>(a.typeTag)) {
    case QeshTypeTag::Bool:
    case QeshTypeTag::Int:
    case QeshTypeTag::Ivec4: {
      std::uint8_t* p = out.grow(4 * values);
      for (std::size_t i = 0; i < values; ++i) ByteWriter::put32(p + 4 * i, to_u32_value(at(i)));
      return;
    }
    case QeshTypeTag::Float:
    case QeshTypeTag::Vec2:
    case QeshTypeTag::Vec3:
    case QeshTypeTag::Vec4: {
      std::uint8_t* p = out.grow(4 * values);
      for (std::size_t i = 0; i < values; ++i) {
        float f;
        // A trip through double could change the bits of a signalling NaN, so float storage skips
        // `at`.
        if constexpr (std::is_same_v<List, F32Values>) {
          f = i < list.size() ? list[i] : to_f32_value(std::nullopt);  // held floats go out bit for bit
        } else {
          f = to_f32_value(at(i));
        }
        ByteWriter::put32(p + 4 * i, std::bit_cast<std::uint32_t>(f));
      }
      return;
    }
    // Bits fill each byte from the lowest up. With n = 10 there are 2 bytes, element 9 is bit 1 of
    // byte 1, and pad() then rounds up the length of the whole output, not of this payload.
    case QeshTypeTag::BoolPacked: {
      std::uint8_t* p = out.grow((n + 7) / 8);            // zeros
      const std::size_t held = std::min(n, list.size());  // missing values give 0 bits
      for (std::size_t i = 0; i < held; ++i) {
        bool set;
        if constexpr (std::is_same_v<List, F32Values>) {
          set = list[i] != 0 && list[i] == list[i];  // NaN counts as zero
        } else {
          set = list[i] != 0;
        }
        p[i / 8] |= std::uint8_t(unsigned(set) << (i % 8));
      }
      out.pad();
      return;
    }
    case QeshTypeTag::Uv16: {
      // The whole payload is made room for at once; a refusal drops the buffer anyway.
      std::uint8_t* p = out.grow(4 * n);
      for (std::size_t i = 0; i < n; ++i) {
        if (2 * i + 1 < list.size()) {
          const auto u = try_encode_component(static_cast<double>(list[2 * i]), kUvScale);
          const auto v = try_encode_component(static_cast<double>(list[2 * i + 1]), kUvScale);
          if (u && v) {
            ByteWriter::put16(p + 4 * i, std::uint16_t(*u));
            ByteWriter::put16(p + 4 * i + 2, std::uint16_t(*v));
            continue;
          }
        }
        // Reached when a value is missing or does not encode, and each path from here throws. That
        // matters because the calls below append to the buffer and may leave `p` dangling.
        const auto u = at(2 * i), v = at(2 * i + 1);
        if (!u) refuse(std::string(kUvMissing));
        if (!v) {
          out.componentI16(*u, kUvScale, "UV");  // its own refusal wins
          refuse(std::string(kUvMissing));
        }
        out.uvI16(*u, *v);  // refuses: the pair did not encode
      }
      return;
    }
    case QeshTypeTag::ColorU8:
    case QeshTypeTag::BoneWeightsU8:
    case QeshTypeTag::BoneIndicesU8: {
      std::uint8_t* p = out.grow(values);
      // Byte storage that is long enough is copied whole, and values past the count are ignored. A
      // shorter list takes the loop below, which writes 0 for what is missing.
      if constexpr (std::is_same_v<List, U8Values>) {
        if (values && list.size() >= values) {
          std::memcpy(p, list.data(), values);
          return;
        }
      }
      for (std::size_t i = 0; i < values; ++i) p[i] = to_u8_value(at(i));
      return;
    }
    case QeshTypeTag::NormalOct:
      // Stored pairs are written back unchanged when they fit the element count, since decoding
      // and encoding again may not give the same integers. Otherwise the pairs are computed from
      // x, y, z.
      if (a.rawNormals && a.rawNormals->size() == 2 * n) {
        out.u16s(std::span<const std::int16_t>(*a.rawNormals));
      } else {
        // One missing component makes the sum in encode_normal_oct NaN, so the whole normal is
        // stored as (0, 0).
        const auto nan_if_missing = [&](std::size_t i) {
          return at(i).value_or(std::numeric_limits<double>::quiet_NaN());
        };
        for (std::size_t i = 0; i < n; ++i)
          out.normalOct(nan_if_missing(3 * i), nan_if_missing(3 * i + 1), nan_if_missing(3 * i + 2));
      }
      return;
    case QeshTypeTag::Invalid: break;
  }
  refuse("attribute '" + a.name + "' has type_tag " + std::to_string(a.typeTag) + ", which has no encoding");
}

}  // namespace

void ByteWriter::writeAttributeData(const QeshAttribute& a, std::size_t n) {
  writeString(a.name);
  u32(a.typeTag);
  std::visit([&](const auto& list) { write_payload(*this, a, list, n); }, a.values);
}

// Raw fields win over the decoded ones where present. After the padded name a clip takes 4 + 4 + 1
// bytes, padded to 12 from an aligned start.
void ByteWriter::writeClips(std::span<const QeshClip> clips) {
  u32(static_cast<std::uint32_t>(clips.size()));
  for (const QeshClip& clip : clips) {
    writeString(clip.name);
    u32(clip.rawStartFrame.value_or(clip.startFrame));
    u32(clip.rawEndFrame.value_or(clip.endFrame));
    u8(clip.rawFlags.value_or(clip.flags));
    pad();
  }
}

}  // namespace qesh::binio
