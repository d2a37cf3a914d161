// libFuzzer target: every document the reader takes is welded, simplified to half its
// indices, written and read back; welded and simplified primitives must stay consistent
// and the simplifier's own asserts (on in this build) must never fire.
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/fuzz_seeds.h"
#include "vantolin-core/model/gltf/mesh/compact.h"
#include "vantolin-core/model/gltf/document/document_helpers.h"
#include "vantolin-core/model/gltf/document/index_value.h"
#include "vantolin-core/model/gltf/read/read.h"
#include "vantolin-core/model/gltf/mesh/simplify.h"
#include "vantolin-core/model/gltf/mesh/weld.h"
#include "vantolin-core/model/gltf/write/write.h"

using namespace vantolin::core;

namespace {

constexpr std::uint64_t kBudget = std::uint64_t{64} << 20;

// A bent 3×3 grid with normals and a morph target, drawn as a list, a strip, a fan,
// points and lines, sharing one POSITION.
const char* const kSeeds[] = {
    R"({"asset":{"version":"2.0"},"buffers":[{"byteLength":372,"uri":"data:application/octet-stream;base64,)"
    R"(AAAAAAAAAAAAAAAAAACAPwAAAAAAAAAAAAAAQAAAAAAAAAAAAAAAAAAAAAAAAIA/AACAP83MzD0AAIA/AAAAQM3MTD4AAIA/)"
    R"(AAAAAAAAAAAAAABAAACAP83MTD4AAABAAAAAQM3MzD4AAABAAAAAAAAAgD8AAAAAAAAAAAAAgD8AAAAAAAAAAAAAgD8AAAAA)"
    R"(AAAAAAAAgD8AAAAAAAAAAAAAgD8AAAAAAAAAAAAAgD8AAAAAAAAAAAAAgD8AAAAAAAAAAAAAgD8AAAAAAAAAAAAAgD8AAAAA)"
    R"(AAAAAAAAAAAAAAAAAAAAAAAAgD8AAAAAAAAAAAAAAAAAAAAAAAAAAAAAgD8AAAAAAAAAAAAAAAAAAAAAAAAAAAAAgD8AAAAA)"
    R"(AAAAAAAAAAAAAAAAAAAAAAAAgD8AAAAAAAAAAAAAAAAAAAAAAAADAAEAAQADAAQAAQAEAAIAAgAEAAUAAwAGAAQABAAGAAcA)"
    R"(BAAHAAUABQAHAAgA"}],)"
    R"("bufferViews":[{"buffer":0,"byteLength":108},{"buffer":0,"byteOffset":108,"byteLength":108},)"
    R"({"buffer":0,"byteOffset":216,"byteLength":108},{"buffer":0,"byteOffset":324,"byteLength":48}],)"
    R"("accessors":[{"bufferView":0,"componentType":5126,"count":9,"type":"VEC3"},)"
    R"({"bufferView":1,"componentType":5126,"count":9,"type":"VEC3"},)"
    R"({"bufferView":2,"componentType":5126,"count":9,"type":"VEC3"},)"
    R"({"bufferView":3,"componentType":5123,"count":24,"type":"SCALAR"}],)"
    R"("meshes":[{"primitives":[{"attributes":{"POSITION":0,"NORMAL":1},"indices":3,"targets":[{"POSITION":2}]},)"
    R"({"attributes":{"POSITION":0},"mode":5,"indices":3},{"attributes":{"POSITION":0},"mode":6},)"
    R"({"attributes":{"POSITION":0},"mode":0},{"attributes":{"POSITION":0},"mode":1}]}],)"
    R"("nodes":[{"mesh":0}],"scenes":[{"nodes":[0]}],"scene":0})",
};

// Every indexed primitive but points names only its vertices, and each of its vertex
// streams holds exactly one element per vertex.
void check_primitives(const GltfDocument& document) {
  for (std::uint64_t m = 0; m < mesh_count(document.root); ++m) {
    const auto primitives = mesh_primitives(document.root, m);
    for (const JsonObject* p : primitives) {
      if (json_index_value(p->get("mode")) == 0u) continue;
      const auto position = primitive_attribute_index(*p, "POSITION");
      const auto indices = json_index_value(p->get("indices"));
      if (!position || !indices) continue;
      const std::uint64_t n = document.accessors.at(*position).element_count();
      if (n == 0) continue;
      for (const auto& v : read_index_values(document.accessors.at(*indices), ~std::uint64_t{0})) {
        if (!v || *v >= n) std::abort();
      }
      for (std::uint64_t a : primitive_vertex_accessors(*p)) {
        if (document.accessors.at(a).element_count() != n) std::abort();
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  write_fuzz_seeds(*argc, *argv, std::vector<std::string>(std::begin(kSeeds), std::end(kSeeds)));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto read = load_gltf(std::span<const std::uint8_t>(data, size), nullptr, {.max_data_bytes = kBudget});
  if (!read) return 0;
  GltfDocument document = std::move(*read);
  if (auto welded = weld_vertices(document); !welded) {
    if (welded.error() != "weld: Missing support for KHR_mesh_primitive_restart.") std::abort();
    return 0;
  }
  check_primitives(document);
  if (!simplify_primitives(document, {.ratio = 0.5, .error = 0.01})) return 0;
  check_primitives(document);
  auto glb = write_glb(document);
  if (!glb) return 0;
  auto back = load_gltf(*glb, nullptr, {.max_data_bytes = kBudget});
  if (!back || back->accessors.size() != document.accessors.size()) std::abort();
  return 0;
}
