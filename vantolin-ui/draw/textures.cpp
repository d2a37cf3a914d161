// Draw textures of glTF textures, with one decode per image and one slot per texture in a build.
#include "vantolin-ui/draw/textures.h"

#include <memory>
#include <string>

#include "vantolin-core/image/encode/codecless_decoder.h"
#include "vantolin-core/model/gltf/document/document_helpers.h"
#include "vantolin-core/model/gltf/document/index_value.h"
#include "vantolin-core/image/image_source.h"
#include "vantolin-ui/view3d/viewer.h"

namespace vantolin::ui {

using core::JsonArray;
using core::JsonObject;
using core::JsonValue;

namespace {

// Only the low 32 bits count, so 4294977024, which is 2^32 + 9728, reads as 9728. None is kept
// apart from zero.
std::optional<std::uint32_t> low_bits(const JsonValue* value) {
  auto index = core::json_index_value(value);
  if (!index) return std::nullopt;
  return static_cast<std::uint32_t>(*index);
}

// The image a texture draws: the WebP extension's source first, then its own.
std::optional<std::uint64_t> texture_source(const JsonValue& texture) {
  const JsonValue* extensions = texture.get("extensions");
  const JsonValue* webp = extensions ? extensions->get("EXT_texture_webp") : nullptr;
  if (webp && webp->if_object()) {
    // An extension object whose source is no readable index does not end the search: the texture's
    // own source is still tried.
    if (auto source = core::json_index_value(webp->get("source"))) return source;
  }
  return core::json_index_value(texture.get("source"));
}

// Failures are remembered as well, as an entry without pixels, so a broken image is neither
// decoded nor warned about again. An index past the images gives the same empty entry, without a
// warning.
const MemoImage& image_pixels(DrawBuildContext& context, std::uint64_t image) {
  auto found = context.image_memo.find(image);
  if (found != context.image_memo.end()) return found->second;
  MemoImage entry;
  if (image < context.document.images.size()) {
    const core::GltfImage& source = context.document.images[image];
    std::string name = core::object_name(source.members);
    // The warning needs something to call the image by, so an unnamed one goes by its index, as in
    // "image 3".
    if (name.empty()) name = "image " + std::to_string(image);
    const core::ImageDecoders& decoders =
        context.options.decoders ? *context.options.decoders : core::codecless_decoders();
    auto decoded = core::decode_image_bytes(source.bytes, name, decoders);
    if (decoded.ok()) {
      entry.pixels = std::make_shared<const std::vector<std::uint8_t>>(std::move(decoded->rgba));
      entry.width = decoded->width;
      entry.height = decoded->height;
    } else {
      context.warnings.push_back(name + ": " + decoded.error());
    }
  }
  return context.image_memo.emplace(image, std::move(entry)).first->second;
}

}  // namespace

const JsonValue* gltf_sampler(const JsonObject& root, std::uint64_t sampler) {
  const JsonValue* samplers = root.get("samplers");
  const JsonArray* list = samplers ? samplers->if_array() : nullptr;
  if (!list || sampler >= list->size()) return nullptr;
  return &(*list)[sampler];
}

// Starts from the default key and changes only what the sampler states in a code known here. A
// null sampler returns the defaults untouched.
SamplerKey sampler_key(const JsonValue* sampler) {
  SamplerKey key;
  if (!sampler) return key;
  if (auto mag = low_bits(sampler->get("magFilter")); mag && *mag == 9728) key.mag_filter = 0;
  if (auto min = low_bits(sampler->get("minFilter"))) {
    switch (*min) {
      case 9728: key.min_filter = 0, key.mip_mode = 2; break;
      case 9729: key.min_filter = 1, key.mip_mode = 2; break;
      case 9984: key.min_filter = 0, key.mip_mode = 0; break;
      case 9985: key.min_filter = 1, key.mip_mode = 0; break;
      case 9986: key.min_filter = 0, key.mip_mode = 1; break;
      // Any other code keeps the filter and mip mode that SamplerKey starts with.
      default: break;
    }
  }
  // An empty optional equals neither code, so a missing wrap mode and an unknown one both end as
  // 1.
  const auto wrap = [](const JsonValue* value) -> std::uint8_t {
    const auto mode = low_bits(value);
    if (mode == 33071u) return 0;
    if (mode == 33648u) return 2;
    return 1;
  };
  key.address_u = wrap(sampler->get("wrapS"));
  key.address_v = wrap(sampler->get("wrapT"));
  return key;
}

std::optional<std::uint64_t> build_draw_textures(DrawBuildContext& context, std::uint64_t texture) {
  // The stored answer may itself be none, so finding the key is what counts, not whether it holds
  // a slot.
  if (auto found = context.texture_memo.find(texture); found != context.texture_memo.end()) return found->second;
  // The lambda lets each early return, failures included, pass through the single emplace below.
  // Returning straight from the function would leave a failure to be worked out again on each
  // call.
  const auto answer = [&]() -> std::optional<std::uint64_t> {
    const JsonValue* textures = context.document.root.get("textures");
    const JsonArray* list = textures ? textures->if_array() : nullptr;
    if (!list || texture >= list->size()) return std::nullopt;
    const JsonValue& object = (*list)[texture];
    const auto source = texture_source(object);
    if (!source) return std::nullopt;
    SamplerKey sampler;
    if (auto index = core::json_index_value(object.get("sampler"))) {
      // An index past the samplers gives null, which sampler_key turns into the default key.
      sampler = sampler_key(gltf_sampler(context.document.root, *index));
    }
    const MemoImage& image = image_pixels(context, *source);
    if (!image.pixels) return std::nullopt;
    // Textures that draw the same image share its pixels, but each gets its own slot, resource id
    // and sampler.
    context.assets.textures.push_back(
        DrawTexture{next_draw_resource_id(), image.pixels, image.width, image.height, sampler});
    // The answer is a position in the list, so textures must only be appended during a build.
    return context.assets.textures.size() - 1;
  }();
  context.texture_memo.emplace(texture, answer);
  return answer;
}

}  // namespace vantolin::ui
