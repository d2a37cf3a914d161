// libFuzzer target: any bytes through the light GLB reader answer at once, and every embedded
// image it lists is a non-empty range inside its own bytes, named and typed.
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/fuzz_seeds.h"
#include "vantolin-ui/models/glb.h"

using namespace vantolin;

namespace {

// Packs JSON text and binary data into one GLB: a 12-byte header, then two chunks with 8-byte
// headers. Both are padded to four bytes, the JSON with spaces so that it still parses.
std::string glb_of(std::string json, const std::string& bin) {
  while (json.size() % 4) json += ' ';
  std::string padded = bin;
  while (padded.size() % 4) padded += '\0';
  std::string out = "glTF";
  auto u32 = [&](std::size_t v) {
    // Lowest byte first, as GLB stores its numbers: 32 becomes 20 00 00 00 in hex.
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  u32(2);
  // The total counts the header and the padding: "{}" with no binary data gives 12 + 8 + 4 + 8 + 0
  // = 32.
  u32(12 + 8 + json.size() + 8 + padded.size());
  u32(json.size());
  out += "JSON" + json;
  u32(padded.size());
  // The explicit length keeps the tag's closing zero byte, which a plain C string would drop.
  out += std::string("BIN\0", 4) + padded;
  return out;
}

// Slots through every member kind, a data URI, extension sources and an extension note.
constexpr const char* kSeedJson =
    R"({"extensionsUsed":["KHR_draco_mesh_compression"],"extensionsRequired":["KHR_texture_basisu"],)"
    R"("accessors":[{"count":3}],"meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}],)"
    R"("animations":[{"channels":[{}]}],"bufferViews":[{"buffer":0,"byteLength":12},{"byteOffset":4,"byteLength":4}],)"
    R"("textures":[{"source":0},{"extensions":{"EXT_texture_webp":{"source":1}}},{"source":2}],)"
    R"("materials":[{"name":"A","pbrMetallicRoughness":{"baseColorTexture":{"index":0},)"
    R"("metallicRoughnessTexture":{"index":1.0}},"normalTexture":{"index":2},"emissiveTexture":{"index":0}},)"
    R"({"extensions":{"KHR_materials_pbrSpecularGlossiness":{"diffuseTexture":{"index":1}}}}],)"
    R"("images":[{"bufferView":0},{"bufferView":1,"mimeType":"image/ktx2"},{"uri":"data:image/png;base64,iVBORw0KGgo="}]})";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // The length is given because the text holds zero bytes. Its 12 bytes fill the seed's first
  // buffer view, and the second view, bytes 4 to 7, lies inside them.
  const std::string png("\x89PNG\r\n\x1a\n\0\0\0\0", 12);
  core::write_fuzz_seeds(*argc, *argv, {glb_of(kSeedJson, png), glb_of("{}", "")});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto bytes = std::make_shared<const std::vector<std::uint8_t>>(data, data + size);
  const auto summary = ui::inspect_glb(*bytes);
  const auto extensions = ui::glb_extensions(*bytes);
  // Both calls must agree on whether the bytes can be read; one accepting what the other refuses
  // is a failure.
  if (summary.has_value() != extensions.has_value()) std::abort();
  if (extensions) {
    (void)ui::extension_notes(*extensions);
    (void)ui::glb_extension_names(*extensions);
  }
  for (const ui::EmbeddedImage& image : ui::read_model_textures(bytes)) {
    // Comparing the size with what remains after the offset avoids a sum that could overflow, and
    // testing the offset first keeps the subtraction from wrapping. With 12 bytes stored, offset 8
    // allows size 4 but not 5.
    if (!image.storage || image.size == 0 || image.offset > image.storage->size() ||
        image.size > image.storage->size() - image.offset)
      std::abort();
    if (image.file_name.empty() || image.mime.empty()) std::abort();
    (void)ui::texture_status_label(image);
    (void)ui::texture_users_text(image);
  }
  return 0;
}
