// The primitives, encoders and attribute records of the QESH writer.
#include "qesh/binio/writer.h"

#include <bit>
#include <limits>
#include <string>

#include "qesh/encodings.h"

namespace qesh::binio {
namespace {

template <class T>
T or_refuse(Result<T> result) {
  if (!result) refuse(result.error());
  return *result;
}

constexpr std::string_view kUvMissing = "UV component is undefined, which has no encoding";

}  // namespace

void ByteWriter::writeMagic(std::u16string_view text) {
  if (text.size() != 4) refuse("magic must be exactly 4 characters; got " + std::to_string(text.size()));
  for (char16_t unit : text) u8(static_cast<std::uint8_t>(unit & 0xFF));
}

void ByteWriter::writeString(std::string_view text) {
  u32(static_cast<std::uint32_t>(text.size()));
  append(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  pad();
}

void ByteWriter::componentI16(double value, double scale, std::string_view name) {
  i16(or_refuse(encode_component(value, scale, name)));
}

void ByteWriter::positionI16(double x, double y, double z) {
  componentI16(x, kPositionScale, "position");
  componentI16(y, kPositionScale, "position");
  componentI16(z, kPositionScale, "position");
}

void ByteWriter::uvI16(double u, double v) {
  componentI16(u, kUvScale, "UV");
  componentI16(v, kUvScale, "UV");
}

void ByteWriter::lengthU16Fixed(double metres) { u16(or_refuse(encode_length(metres))); }

void ByteWriter::quatI16(const std::array<double, 4>& q) {
  for (std::int16_t c : or_refuse(encode_quaternion(q))) i16(c);
}

void ByteWriter::normalOct(double x, double y, double z) {
  const auto uv = encode_normal_oct(x, y, z);
  i16(uv[0]);
  i16(uv[1]);
}

void ByteWriter::writeAttributeData(const QeshAttribute& a, std::size_t n) {
  writeString(a.name);
  u32(a.typeTag);
  const auto at = [&a](std::size_t i) { return a.value_at(i); };
  const auto* floats = std::get_if<F32Values>(&a.values);
  switch (static_cast<QeshTypeTag>(a.typeTag)) {
    case QeshTypeTag::Bool:
    case QeshTypeTag::Int:
      for (std::size_t i = 0; i < n; ++i) u32(to_u32_value(at(i)));
      return;
    case QeshTypeTag::Ivec4:
      for (std::size_t i = 0; i < 4 * n; ++i) u32(to_u32_value(at(i)));
      return;
    case QeshTypeTag::Float:
    case QeshTypeTag::Vec2:
    case QeshTypeTag::Vec3:
    case QeshTypeTag::Vec4: {
      const std::size_t count = tag_components(a.typeTag) * n;
      for (std::size_t i = 0; i < count; ++i) {
        // Held floats go out bit for bit (a signalling NaN stays one).
        const float f = floats && i < floats->size() ? (*floats)[i] : to_f32_value(at(i));
        u32(std::bit_cast<std::uint32_t>(f));
      }
      return;
    }
    case QeshTypeTag::BoolPacked: {
      for (std::size_t byte = 0; byte < (n + 7) / 8; ++byte) {
        std::uint8_t bits = 0;
        for (std::size_t i = byte * 8; i < n && i < byte * 8 + 8; ++i) {
          const auto v = at(i);
          if (v && *v != 0 && *v == *v) bits |= std::uint8_t(1u << (i % 8));
        }
        u8(bits);
      }
      pad();
      return;
    }
    case QeshTypeTag::Uv16:
      for (std::size_t i = 0; i < n; ++i) {
        const auto u = at(2 * i), v = at(2 * i + 1);
        if (!u) refuse(std::string(kUvMissing));
        componentI16(*u, kUvScale, "UV");
        if (!v) refuse(std::string(kUvMissing));
        componentI16(*v, kUvScale, "UV");
      }
      return;
    case QeshTypeTag::ColorU8:
    case QeshTypeTag::BoneWeightsU8:
    case QeshTypeTag::BoneIndicesU8:
      for (std::size_t i = 0; i < 4 * n; ++i) u8(to_u8_value(at(i)));
      return;
    case QeshTypeTag::NormalOct:
      if (a.rawNormals && a.rawNormals->size() == 2 * n) {
        for (std::int16_t c : *a.rawNormals) i16(c);
      } else {
        const auto nan_if_missing = [&](std::size_t i) { return at(i).value_or(std::numeric_limits<double>::quiet_NaN()); };
        for (std::size_t i = 0; i < n; ++i) normalOct(nan_if_missing(3 * i), nan_if_missing(3 * i + 1), nan_if_missing(3 * i + 2));
      }
      return;
    case QeshTypeTag::Invalid: break;
  }
  refuse("attribute '" + a.name + "' has type_tag " + std::to_string(a.typeTag) + ", which has no encoding");
}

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
