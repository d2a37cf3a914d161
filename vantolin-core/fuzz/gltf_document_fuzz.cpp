// libFuzzer target: the glTF document helpers, accessor reads and scene data on a JSON root
// and accessors made from any bytes; dropping accessors must leave no reference behind.
#include <cstdlib>
#include <cstring>

#include "vantolin-core/model/gltf/accessors/accessor_uses.h"
#include "vantolin-core/model/gltf/document/document_helpers.h"
#include "vantolin-core/model/gltf/document/glb.h"
#include "vantolin-core/model/gltf/document/index_value.h"
#include "vantolin-core/model/gltf/scene/scene_data.h"
#include "foundation/fuzz_seeds.h"
#include "vantolin-core/fuzz/model_seeds.h"

using namespace vantolin::core;

namespace {

// Input: a count byte, then per accessor a type byte, a flag byte, a length byte and that
// many data bytes; the rest is the JSON text.
std::vector<Accessor> take_accessors(std::span<const std::uint8_t>& in) {
  std::vector<Accessor> out;
  if (in.empty()) return out;
  const std::size_t count = in[0] % 9;
  in = in.subspan(1);
  for (std::size_t i = 0; i < count && in.size() >= 3; ++i) {
    Accessor a;
    a.element_type = static_cast<ElementType>(in[0] % 7);
    a.component_type = static_cast<ComponentType>((in[0] >> 3) % 8);
    a.normalized = in[1] & 1;
    const std::size_t length = std::min<std::size_t>(in[2], in.size() - 3);
    a.data.assign(in.begin() + 3, in.begin() + 3 + static_cast<std::ptrdiff_t>(length));
    in = in.subspan(3 + length);
    out.push_back(std::move(a));
  }
  return out;
}

std::size_t array_size(const JsonObject& root, std::string_view key) {
  const JsonValue* v = root.get(key);
  return v && v->if_array() ? std::min<std::size_t>(v->if_array()->size(), 64) : 0;
}

// The writer's JSON for the rigged quad, with no accessors, and with three whose bytes make
// positions, indices and a matrix.
std::vector<std::string> document_seeds() {
  std::vector<std::string> seeds;
  for (bool mesh : {true, false}) {
    auto written = write_gltf(fuzzing::rigged_document(mesh));
    if (!written) continue;
    seeds.push_back(std::string(1, '\0') + written->json);
    std::string accessors = "\x03";
    accessors += std::string("\x28\x00\x0c", 3) + std::string(12, '\x01');                     // three floats
    accessors += std::string("\x18\x00\x06", 3) + std::string("\x00\x00\x01\x00\x02\x00", 6);  // U16 indices
    accessors += std::string("\x03\x01\x04", 3) + std::string("\x7f\x80\x00\x01", 4);          // normalised I8
    seeds.push_back(accessors + written->json);
  }
  return seeds;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  write_fuzz_seeds(*argc, *argv, document_seeds());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const std::uint8_t> in(data, size);
  GltfDocument doc;
  doc.accessors = take_accessors(in);
  auto root = parse_gltf_json(in);
  if (!root) return 0;
  doc.root = std::move(*root);
  doc.images.resize(2);

  for (const Accessor& a : doc.accessors) {
    (void)read_accessor_normalized(a);
    (void)read_accessor_elements(a);
    if (accessor_max(a).size() != element_width(a.element_type)) std::abort();
    (void)accessor_min(a);
    (void)read_index_values(a, 1000);
    (void)typed_array_from_bytes(a.component_type, a.data);
  }
  for (std::size_t m = 0; m < std::min<std::size_t>(mesh_count(doc.root), 64); ++m) {
    const auto primitives = mesh_primitives(doc.root, m);
    for (const JsonObject* primitive : primitives) {
      auto list = primitive_triangle_list(doc, *primitive);
      if (list && list->size() % 3 != 0) std::abort();
      (void)primitive_vertex_accessors(*primitive);
      (void)object_name(*primitive);
    }
  }
  for (std::size_t n = 0; n < array_size(doc.root, "nodes"); ++n) {
    (void)node_local_transform(doc.root.get("nodes")->if_array()->at(n));
    (void)read_gpu_instances(doc, n);
  }
  for (std::size_t t = 0; t < array_size(doc.root, "textures"); ++t) {
    auto source = texture_image_source(doc, t);
    if (source && *source >= doc.images.size()) std::abort();
  }
  (void)count_accessor_uses(doc, 0);

  // Drop every other accessor: what remains names a kept accessor or lies beyond the old list.
  const std::size_t before = doc.accessors.size();
  RemovalMask mask;
  for (std::size_t i = 0; i < before; ++i) mask.push_back(i % 2 == 1);
  retain_accessors(doc, mask);
  if (doc.accessors.size() != (before + 1) / 2) std::abort();
  for_each_accessor_use(doc, [&](AccessorUse, const JsonValue& value) {
    auto index = json_index_value(&value);
    if (index && *index >= doc.accessors.size() && *index < before) std::abort();
  });

  set_primitive_attribute(doc.root, 0, 0, "POSITION", 1);
  set_target_attribute(doc.root, 0, 0, 0, "NORMAL", std::nullopt);
  remove_primitive(doc.root, 0, 1);
  remove_mesh(doc.root, 0);
  set_extension(doc.root, "KHR_x", true);
  set_extension(doc.root, "KHR_x", false);
  remove_extension(doc.root, "KHR_x");
  return 0;
}
