// libFuzzer target: every document the reader takes converts to a HUBO model whose meshes
// name only their own vertices with one element per vertex in each stream, and a model
// that writes must read back.
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/fuzz_seeds.h"
#include "hubo/read.h"
#include "hubo/write.h"
#include "vantolin-core/model/cook/convert/convert.h"
#include "vantolin-core/model/gltf/read/read.h"

using namespace vantolin::core;

namespace {

// Feeds arbitrary bytes through the glTF reader and the HUBO converter, then checks the model that
// comes out. Input that fails to read or convert is dropped quietly, while a model that breaks a
// rule aborts, which libFuzzer records as a crash. The mesh checks come before the write, so a bad
// index or stream is caught at the converter rather than in the file round trip. The budget caps
// the data the reader may take at 64 MiB.
constexpr std::uint64_t kBudget = std::uint64_t{64} << 20;

// A triangle on an animated, instanced node, and the same mesh skinned to that node.
const char* const kSeeds[] = {
    R"({"asset":{"version":"2.0"},"buffers":[{"byteLength":132,"uri":"data:application/octet-stream;base64,)"
    R"(AAAAAAAAAAAAAAAAAACAPwAAAAAAAAAAAAAAAAAAgD8AAAAAAAAAAAAAgD8AAAAAAAAAAAAAAAAAAIA/AAAAAAAAAAAAAIA/)"
    R"(AAAAAAAAAAAAAAAAAAAAAAAAgD8AAAAAAAAAAAAAAAAAAAAAAACAPwAAAAAAAAAAAAAAAAAAAAAAAIA/"}],)"
    R"("bufferViews":[{"buffer":0,"byteLength":36},{"buffer":0,"byteOffset":36,"byteLength":8},)"
    R"({"buffer":0,"byteOffset":44,"byteLength":24},{"buffer":0,"byteOffset":68,"byteLength":64}],)"
    R"("accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3"},)"
    R"({"bufferView":1,"componentType":5126,"count":2,"type":"SCALAR"},)"
    R"({"bufferView":2,"componentType":5126,"count":2,"type":"VEC3"},)"
    R"({"bufferView":3,"componentType":5126,"count":1,"type":"MAT4"}],)"
    R"("meshes":[{"primitives":[{"attributes":{"POSITION":0,"NORMAL":0},"mode":5}]}],)"
    R"("skins":[{"joints":[0],"inverseBindMatrices":3}],)"
    R"("nodes":[{"mesh":0,"children":[1],"extensions":{"EXT_mesh_gpu_instancing":{"attributes":{"TRANSLATION":2}}}},)"
    R"({"mesh":0,"skin":0,"scale":[2,2,-2]}],"scenes":[{"nodes":[0]}],"scene":0,)"
    R"("animations":[{"channels":[{"sampler":0,"target":{"node":0,"path":"translation"}}],)"
    R"("samplers":[{"input":1,"output":2,"interpolation":"STEP"}]}]})",
};

// An absent stream passes; one that is present must match the vertex count exactly, so an empty
// stream on a mesh with three vertices aborts.
template <class T>
void check_length(const std::optional<std::vector<T>>& stream, std::size_t n) {
  if (stream && stream->size() != n) std::abort();
}

}  // namespace

// libFuzzer calls this once before the first input.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  write_fuzz_seeds(*argc, *argv, std::vector<std::string>(std::begin(kSeeds), std::end(kSeeds)));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const std::uint8_t> file(data, size);
  auto read = load_gltf(file, nullptr, {.max_data_bytes = kBudget});
  if (!read) return 0;
  auto converted = convert_to_hubo(*read, file, {}, 1);
  if (!converted) return 0;
  const hubo::HuboModel& model = converted->model;
  // Holds the two lists to the same length, one source entry per mesh.
  if (converted->mesh_sources.size() != model.meshes.size()) std::abort();
  for (const hubo::HuboMesh& mesh : model.meshes) {
    const std::size_t n = mesh.positions.size();
    // Indices are plain triangle lists here, even when the source primitive is a strip like the
    // one in the seed (mode 5).
    if (mesh.indices.size() % 3 != 0) std::abort();
    for (std::uint32_t i : mesh.indices) {
      // Valid indices run from 0 to n - 1, so a mesh without positions may have no indices at all.
      if (i >= n) std::abort();
    }
    check_length(mesh.normals, n);
    check_length(mesh.uvs, n);
    check_length(mesh.colours, n);
    check_length(mesh.joints, n);
    check_length(mesh.weights, n);
  }
  auto bytes = hubo::write_hubo(model);
  // A refused write is accepted; only bytes that were written and then fail to read count as an
  // error.
  if (bytes && !hubo::read_hubo(*bytes)) std::abort();
  return 0;
}
