// The HUBO skin and images sections as the writer lays them out.
#include <cstdio>
#include <string>

#include "hubo/detail/le_bytes.h"
#include "hubo/detail/writer_parts.h"

namespace hubo::detail {

namespace {

using vantolin::core::fail;

// Appends both sections to the caller's byte vector in the order the reader consumes them: a
// count, then one record after another. `sampler_byte` packs the fields that `decode_sampler`
// unpacks, so wraps 1 and 1 with `mag_nearest` give 1 + 4 + 16 = 0x15. `write_skin` has no failure
// result, while `write_images` can stop partway.
uint8_t sampler_byte(const ImageSampler& s) {
  return static_cast<uint8_t>(static_cast<unsigned>(s.wrap_s) + static_cast<unsigned>(s.wrap_t) * 4 +
                              s.mag_nearest * 16 + s.min_nearest * 32 + s.no_mipmaps * 64);
}

}  // namespace

void write_skin(std::span<const HuboBone> skin, const StringTable& strings, std::vector<uint8_t>& out) {
  put_u32(out, static_cast<uint32_t>(skin.size()));
  for (const HuboBone& bone : skin) {
    put_u32(out, strings.index_of(bone.name));
    put_u32(out, bone.parent ? *bone.parent : 0xFFFFFFFFu);  // -1 as an i32
    put_floats(out, bone.translation);
    put_floats(out, bone.rotation);
    put_floats(out, bone.scale);
    put_floats(out, bone.inverse_bind);
  }
}

// On failure `out` keeps the count and the images already written, so its content is not a
// complete section.
Result<void> write_images(std::span<const HuboImage> images, std::vector<uint8_t>& out) {
  put_u32(out, static_cast<uint32_t>(images.size()));
  for (const HuboImage& image : images) {
    // The enumerations can hold values the reader refuses; so does the writer, in its words.
    const auto kind = static_cast<uint8_t>(image.kind);
    if (kind > static_cast<uint8_t>(HuboImageKind::Webp)) return fail("images: kind " + std::to_string(kind));
    // Both wraps must be at most 2 before packing: an s wrap of 4 would otherwise carry into the t
    // field.
    if (static_cast<uint8_t>(image.sampler.wrap_s) > 2 || static_cast<uint8_t>(image.sampler.wrap_t) > 2) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "0x%02x", unsigned{sampler_byte(image.sampler)});
      return fail(std::string("images: sampler ") + hex);
    }
    put_u8(out, kind);
    put_u8(out, sampler_byte(image.sampler));
    put_u16(out, 0);
    put_u32(out, static_cast<uint32_t>(image.bytes.size()));
    put_bytes(out, image.bytes);
    pad_to_4(out);
  }
  return vantolin::core::ok();
}

}  // namespace hubo::detail
