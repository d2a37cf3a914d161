// The base-colour texture, sampling and alpha cut-off of a glTF material for HUBO, each
// image stored once per way it is sampled; image sizes read from the file headers.
#include <algorithm>
#include <cstring>

#include "hubo/helpers.h"
#include "vantolin-core/model/cook/convert/steps.h"
#include "vantolin-core/model/gltf/document/index_value.h"
#include "vantolin-core/model/gltf/scene/scene_data.h"

namespace vantolin::core::cook_detail {

namespace {

// Resolves a primitive's material to the few things HUBO keeps: a name, a texture slot, the
// texture's larger side and an alpha cut-off. choose_material goes from the material to its
// base-colour texture, then to the sampler and the source image, and appends the image's bytes to
// the model's images unless the same image and sampling were met before. The slots map carries
// that memory from call to call, so it must be passed together with the same images list
// throughout a conversion. Pixel sizes come from header bytes alone, with no decoding. The byte
// readers do no bounds checks, so their callers test the length first.
std::uint32_t be16(std::span<const std::uint8_t> b, std::size_t at) { return (b[at] << 8) | b[at + 1]; }
std::uint32_t be32(std::span<const std::uint8_t> b, std::size_t at) {
  // The top byte is widened before its shift: as a promoted int, a value of 0x80 or more would be
  // shifted into the sign bit.
  return (std::uint32_t{b[at]} << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3];
}
std::uint32_t le24(std::span<const std::uint8_t> b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16);
}
// The length is tested before the compare, so a short buffer gives false and is not read past its
// end.
bool starts(std::span<const std::uint8_t> b, std::size_t at, std::string_view text) {
  return b.size() >= at + text.size() && std::memcmp(b.data() + at, text.data(), text.size()) == 0;
}

// Walks the JPEG segments to the first frame header and returns width, then height. The unsigned
// b.size() - pos needs pos to stay at or below the size: the caller ensures at least 6 bytes, and
// the jump below returns once pos passes the end.
std::optional<std::array<std::uint32_t, 2>> jpeg_size(std::span<const std::uint8_t> b) {
  std::size_t pos = 2;
  while (b.size() - pos >= 4) {
    // Steps one byte over anything that is not a marker, and over 0xFF fill bytes, so that the
    // last 0xFF of a run is paired with the marker code after it.
    if (b[pos] != 0xFF || b[pos + 1] == 0xFF) {
      ++pos;
      continue;
    }
    const std::uint8_t marker = b[pos + 1];
    // Frame headers lie in C0 to CF, but C4, C8 and CC in that range are other segments and hold
    // no size.
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
      if (b.size() - pos < 9) return std::nullopt;
      // After the marker come two length bytes and one of precision, then the height at 5 and the
      // width at 7, so they are swapped here to give width first.
      return std::array<std::uint32_t, 2>{be16(b, pos + 7), be16(b, pos + 5)};
    }
    // The stored length counts its own two bytes but not the marker: a length of 16 at pos 2 moves
    // to 2 + 2 + 16 = 20. Even a length of 0 moves on by 2, so the loop ends.
    pos += 2 + be16(b, pos + 2);
    if (pos > b.size()) return std::nullopt;
  }
  return std::nullopt;
}

// A sampler member when it holds an index-like number; else none.
std::optional<std::uint64_t> sampler_field(const JsonValue& sampler, std::string_view key) {
  return json_index_value(sampler.get(key));
}

// An absent code equals neither number, so it falls to Repeat along with unknown codes.
hubo::WrapMode wrap_of(std::optional<std::uint64_t> code) {
  if (code == 33071) return hubo::WrapMode::ClampToEdge;
  if (code == 33648) return hubo::WrapMode::MirroredRepeat;
  return hubo::WrapMode::Repeat;
}

// Packs the whole sampler into one byte for the slot key: two bits for each wrap mode, then one
// bit for each flag, so mag_nearest and no_mipmaps add 16 + 64. Wrap values must stay below 4, or
// wrap_s would run into the bits of wrap_t.
std::uint8_t sampler_byte(const hubo::ImageSampler& s) {
  return static_cast<std::uint8_t>(static_cast<unsigned>(s.wrap_s) | (static_cast<unsigned>(s.wrap_t) << 2) |
                                   (s.mag_nearest << 4) | (s.min_nearest << 5) | (s.no_mipmaps << 6));
}

// Returns the default sampler whenever a link on the way to the sampler object is missing.
hubo::ImageSampler texture_sampler(const JsonObject& root, std::uint64_t texture) {
  hubo::ImageSampler out;
  const JsonValue* textures = root.get("textures");
  const JsonArray* list = textures ? textures->if_array() : nullptr;
  if (!list || texture >= list->size()) return out;
  const JsonValue* samplers_value = root.get("samplers");
  const JsonArray* samplers = samplers_value ? samplers_value->if_array() : nullptr;
  // With no samplers list the limit is 0, which no index is below; the next line relies on that
  // before it dereferences the list.
  auto index = json_index_below((*list)[texture].get("sampler"), samplers ? samplers->size() : 0);
  if (!index || !(*samplers)[*index].if_object()) return out;
  const JsonValue& sampler = (*samplers)[*index];
  const auto min = sampler_field(sampler, "minFilter");
  const auto mag = sampler_field(sampler, "magFilter");
  out.mag_nearest = mag == 9728;
  // The min filter sets two flags: 9728 sets both, 9984 and 9986 only min_nearest, 9729 only
  // no_mipmaps, and an absent filter neither.
  out.min_nearest = min == 9728 || min == 9984 || min == 9986;
  out.no_mipmaps = min == 9728 || min == 9729;
  out.wrap_s = wrap_of(sampler_field(sampler, "wrapS"));
  out.wrap_t = wrap_of(sampler_field(sampler, "wrapT"));
  return out;
}

std::string image_label(const GltfDocument& document, std::uint64_t image) {
  if (image < document.images.size()) {
    const JsonValue* name = document.images[image].members.get("name");
    const JsString* text = name ? name->if_string() : nullptr;
    if (text && !text->text.empty()) return "\u201c" + text->text + "\u201d";
  }
  return "image " + std::to_string(image);
}

// The texture's "source", else that of the first listed image extension. The index is not
// checked against the images: one past them is refused as a file of no bytes.
std::optional<std::uint64_t> texture_source(const JsonObject& root, std::uint64_t texture) {
  const JsonValue* textures = root.get("textures");
  const JsonArray* list = textures ? textures->if_array() : nullptr;
  if (!list || texture >= list->size() || !(*list)[texture].if_object()) return std::nullopt;
  const JsonValue& object = (*list)[texture];
  if (auto source = json_index_value(object.get("source"))) return source;
  const JsonValue* used_value = root.get("extensionsUsed");
  const JsonArray* used = used_value ? used_value->if_array() : nullptr;
  const JsonValue* extensions = object.get("extensions");
  if (!used || !extensions) return std::nullopt;
  // The order of the names is the preference. The first one both listed in extensionsUsed and
  // present on the texture decides, even if its "source" is no index; later names are then not
  // tried.
  for (std::string_view name : {"KHR_texture_basisu", "EXT_texture_webp", "EXT_texture_avif"}) {
    const bool listed = std::any_of(used->begin(), used->end(),
                                    [&](const JsonValue& v) { return v.if_string() && v.if_string()->text == name; });
    const JsonValue* extension = extensions->get(name);
    if (listed && extension) return json_index_value(extension->get("source"));
  }
  return std::nullopt;
}

}  // namespace

// Tells the format by its leading bytes and returns width, then height, or none when the format is
// unknown or the header is cut short.
std::optional<std::array<std::uint32_t, 2>> image_pixel_size(std::span<const std::uint8_t> b) {
  static constexpr std::uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (b.size() >= 8 && std::memcmp(b.data(), kPng, 8) == 0) {
    // The first PNG chunk puts its width at byte 16 and its height at byte 20, so 24 bytes are
    // needed.
    if (b.size() < 24) return std::nullopt;
    return std::array<std::uint32_t, 2>{be32(b, 16), be32(b, 20)};
  }
  if (b.size() >= 6 && b[0] == 0xFF && b[1] == 0xD8) return jpeg_size(b);
  if (b.size() >= 30 && starts(b, 0, "RIFF") && starts(b, 8, "WEBP") && starts(b, 12, "VP8")) {
    // The fourth letter of the chunk name tells the WebP variants apart. The 30 bytes tested above
    // cover the furthest read of each case.
    switch (b[15]) {
      // Sizes are stored less one, so 1023 means 1024 pixels.
      case 'X': return std::array<std::uint32_t, 2>{le24(b, 24) + 1, le24(b, 27) + 1};
      case 'L': {
        // Two 14-bit fields, each less one, are packed from the low bit up: 512 x 256 is stored as
        // 511 | (255 << 14).
        const std::uint32_t bits = b[21] | (b[22] << 8) | (b[23] << 16) | (std::uint32_t{b[24]} << 24);
        return std::array<std::uint32_t, 2>{(bits & 0x3FFF) + 1, ((bits >> 14) & 0x3FFF) + 1};
      }
      // Only the low 14 bits are the size, stored as it is; the upper two bits are a scaling hint.
      case ' ': return std::array<std::uint32_t, 2>{(b[26] | (b[27] << 8)) & 0x3FFFu, (b[28] | (b[29] << 8)) & 0x3FFFu};
      default: return std::nullopt;
    }
  }
  return std::nullopt;
}

MaterialChoice choose_material(const GltfDocument& document, const JsonObject& primitive, TextureSlots& slots,
                               std::vector<hubo::HuboImage>& images, std::vector<std::string>& warnings) {
  MaterialChoice choice;
  const JsonValue* materials_value = document.root.get("materials");
  const JsonArray* materials = materials_value ? materials_value->if_array() : nullptr;
  auto index = json_index_below(primitive.get("material"), materials ? materials->size() : 0);
  if (!index) return choice;
  const JsonValue& material = (*materials)[*index];
  if (!material.if_object()) return choice;
  if (const JsonValue* name = material.get("name"); name && name->if_string()) choice.name = name->if_string()->text;

  const JsonValue* pbr = material.get("pbrMetallicRoughness");
  const JsonValue* base = pbr && pbr->if_object() ? pbr->get("baseColorTexture") : nullptr;
  const auto texture = base && base->if_object() ? json_index_value(base->get("index")) : std::nullopt;
  const auto image = texture ? texture_source(document.root, *texture) : std::nullopt;
  if (image) {
    const hubo::ImageSampler sampler = texture_sampler(document.root, *texture);
    // An image index past the images reads as a file of no bytes, refused as not an image.
    static const std::vector<std::uint8_t> kNoBytes;
    const std::vector<std::uint8_t>& bytes = *image < document.images.size() ? document.images[*image].bytes : kNoBytes;
    if (*image < document.images.size()) {
      if (auto size = image_pixel_size(bytes)) {
        // The larger side stands for the texture: 1024 x 512 gives 1024.
        choice.texture_size = std::max((*size)[0], (*size)[1]);
        choice.texture_size_known = true;
      }
    }
    // The sampler is part of the key because a HUBO image carries its own sampling: one image used
    // with two samplers is stored twice.
    const auto key = std::make_pair(*image, sampler_byte(sampler));
    // A found slot may be empty, which marks an image already refused; the mesh then goes without
    // a texture and no second warning is added for that key.
    if (auto found = slots.find(key); found != slots.end()) {
      choice.texture = found->second;
    } else {
      const std::uint8_t kind = hubo::sniff_image_kind(bytes);
      if (kind == hubo::kImageUnknown) {
        warnings.push_back("texture " + image_label(document, *image) +
                           " is not a PNG, JPEG or WebP, which an .hubo holds; the meshes that sample it are "
                           "written without it");
        slots.emplace(key, std::nullopt);
      } else {
        // Taken before the push, the size is the index the new image will have.
        const auto slot = static_cast<std::uint32_t>(images.size());
        images.push_back(
            hubo::HuboImage{.bytes = bytes, .kind = static_cast<hubo::HuboImageKind>(kind), .sampler = sampler});
        slots.emplace(key, slot);
        choice.texture = slot;
      }
    }
  }

  const JsonValue* mode = material.get("alphaMode");
  const JsString* mode_text = mode ? mode->if_string() : nullptr;
  if (mode_text && mode_text->text == "BLEND") {
    choice.cutoff = 0.5f;
  } else if (mode_text && mode_text->text == "MASK") {
    const JsonValue* cutoff = material.get("alphaCutoff");
    const double* value = cutoff ? cutoff->if_number() : nullptr;
    const double c = value ? *value : 0.5;
    // A cut-off outside 0 to 1 is clamped, so 1.5 becomes 1; a missing one counts as 0.5.
    choice.cutoff = static_cast<float>(std::clamp(c, 0.0, 1.0));
  }
  return choice;
}

}  // namespace vantolin::core::cook_detail
