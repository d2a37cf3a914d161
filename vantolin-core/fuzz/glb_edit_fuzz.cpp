// libFuzzer target: material lists and edits on the input as a GLB; and on every document
// the reader takes, edited images, slot images on every primitive, the scene flattening
// (with a small record limit), the bundle made of the flat scene, and the UV read, map,
// compare and write back.
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "foundation/fuzz_seeds.h"
#include "vantolin-core/model/gltf/edits/edit.h"
#include "vantolin-core/model/gltf/document/glb.h"
#include "vantolin-core/model/gltf/read/read.h"
#include "vantolin-core/model/gltf/scene/scene_flatten.h"
#include "vantolin-core/model/gltf/edits/slot_images.h"
#include "vantolin-core/model/gltf/edits/uvs.h"
#include "vantolin-core/model/gltf/write/write.h"
#include "vantolin-core/model/scene/bundle.h"
#include "vantolin-core/model/scene_gltf/from_gltf.h"
#include "zorb/zorb.h"

using namespace vantolin::core;

namespace {

// Runs the GLB and glTF editing code on arbitrary bytes and aborts when a result breaks a promise.
// Material edits work on the raw container and come first, even for input the full reader will
// refuse. The rest needs a loaded document: the UV and image edits each change their own clone, so
// the scene flattening at the end still sees the document as it was read. Several results are
// discarded on purpose, as those calls are only run to see that they do not crash.
constexpr std::uint64_t kBudget = std::uint64_t{16} << 20;
// Bounds the flattening, since nodes reached by several paths can multiply the records far beyond
// the size of the input.
constexpr std::uint64_t kMaxRecords = 4096;

// The first document repeats a child and a scene root and shares one accessor among several
// attributes; the second has eight roots entering a cycle of nodes, 0 to 1 to 2 to 3 and back to
// 0.
const char* const kSeeds[] = {
    R"({"asset":{"version":"2.0"},"buffers":[{"byteLength":48,"uri":"data:application/octet-stream;base64,)"
    R"(AAAAAAAAAAAAAAAAAACAPwAAAAAAAAAAAAAAAAAAgD8AAAAAAAABAAIAAAAAAAAAAAAAAA=="}],)"
    R"("bufferViews":[{"buffer":0,"byteLength":36,"byteStride":12},{"buffer":0,"byteOffset":36,"byteLength":6}],)"
    R"("accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3"},)"
    R"({"bufferView":1,"componentType":5123,"count":3,"type":"SCALAR"},)"
    R"({"bufferView":0,"componentType":5126,"count":3,"type":"VEC2"}],)"
    R"("meshes":[{"name":"m","primitives":[{"attributes":{"POSITION":0,"TEXCOORD_0":2},"indices":1,"material":0},)"
    R"({"attributes":{"POSITION":0,"TEXCOORD_0":2,"COLOR_0":2},"material":0,"targets":[{"TEXCOORD_0":2}]}]}],)"
    R"("images":[{"uri":"data:image/png;base64,iVBORw0KGgo="}],"samplers":[{"wrapS":10497}],)"
    R"("textures":[{"source":0,"sampler":0},{"source":0,"extensions":{"EXT_texture_webp":{"source":0}}}],)"
    R"("materials":[{"name":"Body","pbrMetallicRoughness":{"baseColorTexture":{"index":1,"texCoord":1}},)"
    R"("normalTexture":{"index":0}},{"alphaMode":"BLEND"}],)"
    R"("nodes":[{"mesh":0,"children":[1,1]},{"mesh":0,"skin":0,"extensions":{"EXT_mesh_gpu_instancing":)"
    R"({"attributes":{"TRANSLATION":0,"SCALE":2}}}}],"skins":[{"joints":[0]}],)"
    R"("scenes":[{"nodes":[0,0]}],"scene":0})",
    R"({"asset":{"version":"2.0"},"scenes":[{"nodes":[0,0,0,0,0,0,0,0]}],)"
    R"("nodes":[{"children":[1]},{"children":[2]},{"children":[3]},{"children":[0]}]})",
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  std::vector<std::string> seeds(std::begin(kSeeds), std::end(kSeeds));
  // The first seed as a GLB too, for the material edits.
  const std::string json = kSeeds[0];
  auto glb = pack_glb(std::span(reinterpret_cast<const std::uint8_t*>(json.data()), json.size()), {});
  // The JSON seeds alone would not get past the container check of the material edits.
  if (glb) seeds.emplace_back(glb->begin(), glb->end());
  write_fuzz_seeds(*argc, *argv, seeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const std::uint8_t> input(data, size);

  if (auto materials = list_glb_materials(input)) {
    MaterialEdits edits;
    for (const MaterialInfo& info : *materials) {
      MaterialFactors changed = info.factors;
      // Values depend on the index so neighbouring materials differ: index 4 gets metallic 0.5 and
      // alpha mode 4 % 3 = 1.
      changed.metallic = info.index % 2 ? 1 : 0.5;
      changed.alpha_mode = static_cast<MaterialAlphaMode>(info.index % 3);
      changed.double_sided = !changed.double_sided;
      edits[info.index] = changed;
    }
    // With two materials this key is 5, past the last valid index, so the whole set of edits has
    // to be refused.
    edits[materials->size() + 3] = MaterialFactors{};
    if (apply_glb_material_edits(input, edits)) std::abort();  // the last edit names no material
    // Removing the last entry relies on the edits being ordered by index, which puts the invalid
    // key at the end.
    edits.erase(std::prev(edits.end()));
    if (auto patched = apply_glb_material_edits(input, edits)) {
      auto again = list_glb_materials(*patched);
      if (!again || again->size() != materials->size()) std::abort();
      auto before = read_glb_container(input);
      auto after = read_glb_container(*patched);
      if (!before || !after) std::abort();
      const auto bin_before = before->bin.value_or(std::span<const std::uint8_t>{});
      const auto bin_after = after->bin.value_or(std::span<const std::uint8_t>{});
      // Factor edits may touch only the JSON, so the binary chunk must match byte for byte,
      // padding included; a missing chunk compares as empty.
      if (!std::equal(bin_before.begin(), bin_before.end(), bin_after.begin(), bin_after.end())) std::abort();
    }
  }

  auto read = load_gltf(input, nullptr, {.max_data_bytes = kBudget});
  if (!read) return 0;

  {
    GltfDocument document = read->clone();
    const GlbUvs uvs = read_glb_uvs(document);
    if (auto mesh = uv_mesh_from_primitives(uvs.primitives)) {
      // Shifts one value in six (0, 6, 12 and so on) and leaves the others as read, so the
      // comparison with the original primitives has both changed and unchanged values to sort out.
      for (std::size_t i = 0; i < mesh->map.corner_uvs.size(); i += 6) mesh->map.corner_uvs[i] += 0.125f;
      const auto edits = changed_uv_primitives(uvs.primitives, *mesh);
      if (apply_uv_edits(document, edits)) (void)write_glb(document);
    }
  }
  {
    GltfDocument document = read->clone();
    SlotImage slot{.name = "paint", .mime_type = "image/png", .bytes = {1, 2, 3}};
    for (std::uint64_t m = 0; m < 4; ++m) {
      // Names all sixteen pairs from (0, 0) to (3, 3) whether or not the document has them, so
      // missing meshes and primitives are covered too.
      for (std::uint64_t p = 0; p < 4; ++p) slot.targets.emplace_back(m, p);
    }
    SlotImage second = slot;
    // Keeps only (0, 0) and (0, 1), which the first slot also targets, so two images compete for
    // the same primitives.
    second.targets.resize(2);
    const SlotImage slots[] = {slot, second};
    const auto result = replace_slot_images(document, slots);
    for (const AddedSlotImage& added : result.added) {
      // Each reported image index must point into the document's own list after the additions.
      if (added.image >= document.images.size()) std::abort();
    }
    // The source length is read after the slot images were added, so it matches image 0 as it
    // stands now; with no images the edit names one that does not exist.
    const EditedImage edit{.bytes = {9},
                           .mime_type = "image/webp",
                           .image_index = 0,
                           .source_length = document.images.empty() ? 0 : document.images[0].bytes.size()};
    replace_edited_images(document, std::span(&edit, 1));
    (void)write_glb(document);
  }
  if (auto flat = flatten_gltf_scene(*read, kMaxRecords)) {
    // The limit must hold for the result, not just stop the walk.
    if (flat->nodes.size() > kMaxRecords) std::abort();
    (void)flat_scene_view(*flat);
    // One fixed 2 x 2 texture per base-colour image; whatever bundle comes back must load clean.
    static const std::vector<std::uint8_t> zorb_bytes = [] {
      // Four indices into a palette of two RGBA colours, built once and reused for every input.
      const std::vector<std::uint8_t> indices{0, 1, 1, 0};
      const std::vector<std::uint8_t> palette{255, 255, 255, 255, 0, 0, 0, 255};
      return zorb::encodeZorb(indices, palette, 2, 2, std::nullopt).value();
    }();
    std::map<std::uint64_t, GltfTextureFile> textures;
    for (const FlatMaterial& m : flat->materials) {
      // Keyed by image, so materials sharing one add a single entry.
      if (m.base_color_image) textures[*m.base_color_image] = {"image.png", zorb_bytes};
    }
    if (auto bundle = bundle_from_gltf(*flat, "fuzz", textures, "0", "now")) {
      const MemoryBundleReader reader(bundle->files);
      const BundleLoadResult loaded = load_bundle(reader);
      const auto* ok = std::get_if<LoadedBundle>(&loaded);
      // A refused conversion is fine, but a bundle that was made must load without warnings and
      // with the mesh count it declares.
      if (!ok || !ok->warnings.empty() || ok->meshes.size() != bundle->mesh_count) std::abort();
    }
  }
  return 0;
}
