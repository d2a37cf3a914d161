// libFuzzer target: the glTF reader on any bytes, with a 64 MiB budget and a fake Draco
// decoder whose answers follow the compressed bytes. A document that reads holds no more
// data than the budget, names only accessors it has, keeps no Draco extension, and reads as well
// from its root parsed beforehand.
#include <cstdlib>

#include "vantolin-core/model/gltf/accessors/accessor_uses.h"
#include "vantolin-core/model/gltf/document/glb.h"
#include "vantolin-core/model/gltf/document/index_value.h"
#include "vantolin-core/model/gltf/read/read.h"
#include "foundation/fuzz_seeds.h"
#include "vantolin-core/fuzz/model_variants.h"

using namespace vantolin::core;

namespace {

constexpr std::uint64_t kBudget = std::uint64_t{64} << 20;

// Point counts on both sides of the 16-bit index limit; answers small whatever the count.
class FakeDecoder : public DracoDecoder {
 public:
  Result<DecodedDracoPrimitive> decode(std::span<const std::uint8_t> bytes,
                                       std::span<const DracoAttributeRequest> requests) const override {
    if (bytes.size() < 4) return fail("Draco: the data is too short");
    if (bytes[3] == 0xFF)
      return fail("Draco: no attribute " + std::to_string(requests.empty() ? 0 : requests[0].unique_id));
    DecodedDracoPrimitive out;
    out.point_count = (bytes[0] | bytes[1] << 8 | bytes[2] << 16) % 70000;
    const std::size_t n = std::min<std::size_t>(bytes.size(), 3000);
    for (std::size_t i = 0; i < n; ++i) out.indices.push_back(bytes[i] * 0x01010101u);
    const std::size_t answered = bytes[3] == 0xFE && !requests.empty() ? requests.size() - 1 : requests.size();
    for (std::size_t r = 0; r < answered; ++r) {
      out.attributes.emplace_back(
          bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(bytes.size(), 4096)));
    }
    return out;
  }
};

bool has_draco_extension(const JsonObject& root) {
  const JsonValue* meshes = root.get("meshes");
  if (!meshes || !meshes->if_array()) return false;
  for (const JsonValue& mesh : *meshes->if_array()) {
    const JsonValue* primitives = mesh.get("primitives");
    if (!primitives || !primitives->if_array()) continue;
    for (const JsonValue& primitive : *primitives->if_array()) {
      const JsonValue* extensions = primitive.get("extensions");
      const JsonValue* draco = extensions ? extensions->get("KHR_draco_mesh_compression") : nullptr;
      if (draco && draco->if_object()) return true;
    }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  std::vector<std::string> seeds = fuzzing::gltf_seeds();
  fuzzing::add_each(seeds, fuzzing::gltf_variant_seeds());
  write_fuzz_seeds(*argc, *argv, seeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const FakeDecoder decoder;
  auto read = load_gltf(std::span<const std::uint8_t>(data, size), &decoder, {.max_data_bytes = kBudget});
  if (!read) return 0;
  const GltfDocument& document = *read;
  // The reader of a root already parsed takes the same parts just as well.
  auto chunks = read_glb_container(std::span<const std::uint8_t>(data, size));
  auto root = parse_gltf_json(chunks ? chunks->json : std::span<const std::uint8_t>(data, size));
  if (!root) std::abort();
  auto again = read_gltf(std::move(*root), chunks ? chunks->bin : std::nullopt, &decoder, {.max_data_bytes = kBudget});
  if (!again || again->accessors.size() != document.accessors.size() || again->images.size() != document.images.size())
    std::abort();
  for (const char* key : {"buffers", "bufferViews", "accessors", "images"}) {
    if (document.root.get(key)) std::abort();
  }
  std::uint64_t held = 0;
  for (const Accessor& a : document.accessors) held += a.data.size();
  for (const GltfImage& image : document.images) held += image.bytes.size();
  if (held > kBudget) std::abort();
  for_each_accessor_use(document, [&](AccessorUse, const JsonValue& value) {
    if (!json_index_below(&value, document.accessors.size())) std::abort();
  });
  const JsonValue* used = document.root.get("extensionsUsed");
  bool declares_draco = false;
  if (used && used->if_array()) {
    for (const JsonValue& name : *used->if_array()) {
      if (name.if_string() && name.if_string()->text == "KHR_draco_mesh_compression") declares_draco = true;
    }
  }
  if (declares_draco && has_draco_extension(document.root)) std::abort();
  return 0;
}
