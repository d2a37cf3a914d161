// libFuzzer target: splitting and pruning a glTF document whose JSON root comes from any
// bytes; every part must end, and every reference left in a part must name an item it holds.
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/fuzz_seeds.h"
#include "vantolin-core/model/gltf/combine/index_remap.h"
#include "vantolin-core/model/gltf/combine/prune.h"
#include "vantolin-core/model/gltf/combine/split.h"
#include "vantolin-core/model/gltf/document/glb.h"
#include "vantolin-core/model/gltf/document/index_value.h"

using namespace vantolin::core;

namespace {

std::size_t count_of(const JsonObject& root, ItemKind kind) { return kind_items(root, kind).size(); }

// A missing value, or one that gives no index, passes; an index equal to the count already aborts,
// so with 2 meshes index 1 is fine and 2 is not.
void check_below(const JsonValue* value, std::size_t count) {
  if (auto index = json_index_value(value); index && *index >= count) std::abort();
}

// After a prune, single references and index arrays name only items that exist.
void check_references(const GltfDocument& doc) {
  // The counts are taken from the same root that is walked below, so a part is judged by its own
  // items and not by those of the document it came from.
  const JsonObject& root = doc.root;
  const std::size_t nodes = count_of(root, ItemKind::Nodes), meshes = count_of(root, ItemKind::Meshes),
                    skins = count_of(root, ItemKind::Skins), textures = count_of(root, ItemKind::Textures);
  for (const JsonValue& node : kind_items(root, ItemKind::Nodes)) {
    check_below(node.get("mesh"), meshes);
    check_below(node.get("skin"), skins);
    // Children that are not an array are skipped, since only array entries can be node references
    // here.
    if (const JsonValue* children = node.get("children"); children && children->if_array()) {
      for (const JsonValue& c : *children->if_array()) check_below(&c, nodes);
    }
  }
  // A texture's source is measured against doc.images, because the images are held beside the JSON
  // root and not in it.
  for (const JsonValue& texture : kind_items(root, ItemKind::Textures))
    check_below(texture.get("source"), doc.images.size());
  // The document is const, so the remapper gets a separate value. It serves purely as a visitor:
  // the callback hands each index back unchanged after checking it.
  JsonValue materials = kind_items(root, ItemKind::Materials);
  remap_texture_refs(materials, [&](std::uint64_t i) -> std::optional<std::uint64_t> {
    if (i >= textures) std::abort();
    return i;
  });
}

// A flag byte (accessor and image count, options), then the JSON root.
const char* const kSeeds[] = {
    "\x03{\"scenes\":[{\"nodes\":[0,1]}],\"nodes\":[{\"name\":\"a\",\"mesh\":0},{\"mesh\":1,\"children\":[2]},{"
    "\"mesh\":0}],"
    "\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":0},\"material\":0}]},{\"primitives\":[{\"attributes\":{"
    "\"POSITION\":1}}]}],"
    "\"materials\":[{\"normalTexture\":{\"index\":0}}],\"textures\":[{\"source\":1,\"sampler\":0}],\"samplers\":[{}]}",
    "\x0a{\"nodes\":[{\"translation\":[1,2,3],\"children\":[1,2]},{\"mesh\":0,\"skin\":0},{\"children\":[3]},{}],"
    "\"skins\":[{\"joints\":[3],\"skeleton\":3,\"inverseBindMatrices\":1}],\"meshes\":[{\"primitives\":[{"
    "\"attributes\":{\"POSITION\":0}}]}]}",
    "\x24{\"nodes\":[{\"children\":[1]},{\"children\":[0]},{\"camera\":0,\"extensions\":{\"KHR_lights_punctual\":{"
    "\"light\":0}}}],"
    "\"cameras\":[{}],\"extensions\":{\"KHR_lights_punctual\":{\"lights\":[{}]}},\"animations\":[{\"channels\":"
    "[{\"sampler\":1,\"target\":{\"node\":2}},{\"sampler\":0,\"target\":{\"node\":0}}],\"samplers\":[{\"input\":0},{"
    "\"input\":1}]}]}",
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  write_fuzz_seeds(*argc, *argv, std::vector<std::string>(std::begin(kSeeds), std::end(kSeeds)));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An empty input has no flag byte, and size - 1 would wrap around.
  if (size < 1) return 0;
  auto root = parse_gltf_json(std::span<const std::uint8_t>(data + 1, size - 1));
  if (!root) return 0;
  GltfDocument doc;
  doc.root = std::move(*root);
  // The low three bits give 0 to 7 accessors and as many images. Each image holds its own number
  // as its one byte, so no two are alike.
  for (int i = 0; i < data[0] % 8; ++i) {
    doc.accessors.push_back(Accessor{.data = {0, 0, 0, 0}});
    doc.images.push_back(GltfImage{.bytes = {static_cast<std::uint8_t>(i)}});
  }

  // Bits 3 to 6 switch the options and bit 7 is not read. The seed byte 0x24 is 36: 36 % 8 makes 4
  // accessors and 4 images, and bit 32 sets drop_lights.
  const SplitOptions options{.reset_transform = (data[0] & 8) != 0,
                             .drop_cameras = (data[0] & 16) != 0,
                             .drop_lights = (data[0] & 32) != 0,
                             .drop_animations = (data[0] & 64) != 0};
  // The split runs before prune_unused changes the document in place, so it meets the root as it
  // was parsed. A split that fails is an accepted outcome, and the prune is still tried.
  auto parts = split_gltf_parts(doc, options);
  if (parts) {
    // A split that succeeds must have divided something, so fewer than two parts aborts.
    if (parts->size() < 2) std::abort();
    for (const ModelPart& part : *parts) {
      check_references(part.document);
      // The limit applies to each part alone, not to the sum over the parts.
      if (part.document.accessors.size() > doc.accessors.size()) std::abort();
    }
  }
  prune_unused(doc);
  // The parsed root may name items that do not exist, so this check can be demanded only once the
  // prune has run.
  check_references(doc);
  return 0;
}
