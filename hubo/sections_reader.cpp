// The HUBO skin and images sections as the reader checks them, and the sampler byte.
#include <algorithm>
#include <cstdio>
#include <string>

#include "hubo/detail/reader_parts.h"
#include "hubo/read.h"

namespace hubo {

namespace {

// Decodes the two sections field by field through a shared `SectionCursor`, whose first failure
// ends the work. Each reader takes a count, reserves no more records than the bytes left could
// hold, and tests `c.ok()` before it uses a value that a failed read would spoil. Both finish with
// `expect_end`, so surplus bytes fail as well. `read_images` gets its sampler from
// `decode_sampler`, which splits one byte into wrap modes and filter flags.
constexpr size_t kBoneBytes = 112;
// An image's kind, sampler, reserved u16 and length.
constexpr size_t kImageHeaderBytes = 8;
constexpr uint8_t kLastImageKind = 2;

std::string num(int64_t v) { return std::to_string(v); }

// A two-bit field can hold 3, which has no mode; refusing it here keeps the cast within 0 to 2.
std::optional<WrapMode> wrap_mode(unsigned bits) {
  if (bits > 2) return std::nullopt;
  return static_cast<WrapMode>(bits);
}

}  // namespace

std::optional<ImageSampler> decode_sampler(uint8_t byte) {
  // Bits 0-1 are the s wrap, 2-3 the t wrap, 4 to 6 the flags, and bit 7 must be clear: 0x15 gives
  // wraps 1 and 1 with `mag_nearest`.
  const auto s = wrap_mode(byte & 3u);
  const auto t = wrap_mode((byte >> 2) & 3u);
  if ((byte & 0x80) || !s || !t) return std::nullopt;
  return ImageSampler{.wrap_s = *s,
                      .wrap_t = *t,
                      .mag_nearest = (byte & 0x10) != 0,
                      .min_nearest = (byte & 0x20) != 0,
                      .no_mipmaps = (byte & 0x40) != 0};
}

namespace detail {

std::vector<HuboBone> read_skin(SectionCursor& c, std::span<const std::string> strings) {
  const uint32_t count = c.read_u32();
  std::vector<HuboBone> bones;
  bones.reserve(std::min<size_t>(count, c.remaining() / kBoneBytes));
  for (uint32_t i = 0; i < count && c.ok(); ++i) {
    HuboBone bone;
    const std::string* name = lookup_string(c, strings, c.read_u32());
    const int32_t parent = c.read_i32();
    // `name` may be dereferenced only once this test has passed.
    if (!c.ok()) break;
    bone.name = *name;
    // Widening to 64 bits matters: compared as unsigned 32-bit, a root's -1 would become
    // 4294967295 and look out of range.
    if (parent < -1 || int64_t{parent} >= int64_t{count}) {
      c.fail("skin: " + bone.name + "'s parent " + num(parent) + ", but " + num(count) + " bones");
      break;
    }
    if (parent >= 0) bone.parent = static_cast<uint32_t>(parent);
    bone.translation = c.read_vec3();
    bone.rotation = c.read_vec4();
    bone.scale = c.read_vec3();
    bone.inverse_bind = c.read_mat4();
    bones.push_back(std::move(bone));
  }
  c.expect_end();
  return bones;
}

std::vector<HuboImage> read_images(SectionCursor& c) {
  const uint32_t count = c.read_u32();
  std::vector<HuboImage> images;
  images.reserve(std::min<size_t>(count, c.remaining() / kImageHeaderBytes));
  for (uint32_t i = 0; i < count && c.ok(); ++i) {
    const uint8_t kind = c.read_u8();
    if (!c.ok()) break;
    // Checked before the sampler, so an image with both wrong reports its kind.
    if (kind > kLastImageKind) {
      c.fail("images: kind " + num(kind));
      break;
    }
    const uint8_t sampler_byte = c.read_u8();
    if (!c.ok()) break;
    const auto sampler = decode_sampler(sampler_byte);
    if (!sampler) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "0x%02x", unsigned{sampler_byte});
      c.fail(std::string("images: sampler ") + hex);
      break;
    }
    const uint16_t reserved = c.read_u16();
    if (!c.ok()) break;
    if (reserved != 0) {
      c.fail("images: a reserved byte set");
      break;
    }
    const uint32_t length = c.read_u32();
    const auto bytes = c.take_bytes(length);
    c.skip_padding();
    // A length beyond the section fails here, before the bytes are copied.
    if (!c.ok()) break;
    images.push_back(
        HuboImage{std::vector<uint8_t>(bytes.begin(), bytes.end()), static_cast<HuboImageKind>(kind), *sampler});
  }
  c.expect_end();
  return images;
}

}  // namespace detail

}  // namespace hubo
