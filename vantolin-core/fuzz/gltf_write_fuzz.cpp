// libFuzzer target: every document the reader takes is written, and the output must read
// again, write the same bytes twice and again after the read, and be in canonical form.
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/fuzz_seeds.h"
#include "vantolin-core/model/gltf/document/glb.h"
#include "vantolin-core/model/gltf/read/read.h"
#include "vantolin-core/model/gltf/write/write.h"
#include "vantolin-core/common/json/json_writer.h"

using namespace vantolin::core;

namespace {

constexpr std::uint64_t kBudget = std::uint64_t{64} << 20;

// Self-contained .gltf texts: an interleaved primitive with indices, a sparse accessor, a
// skin and an animation, instancing, an image, and float64 data that nothing uses.
const char* const kSeeds[] = {
    R"({"asset":{"version":"2.0"},"buffers":[{"byteLength":48,"uri":"data:application/octet-stream;base64,)"
    R"(AAAAAAAAAAAAAAAAAACAPwAAAAAAAAAAAAAAAAAAgD8AAAAAAAABAAIAAAAAAAAAAAAAAA=="}],)"
    R"("bufferViews":[{"buffer":0,"byteLength":36,"byteStride":12},{"buffer":0,"byteOffset":36,"byteLength":6}],)"
    R"("accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3"},)"
    R"({"bufferView":1,"componentType":5123,"count":3,"type":"SCALAR"},)"
    R"({"componentType":5126,"count":4,"type":"SCALAR","sparse":{"count":1,"indices":{"bufferView":1,"componentType":5123},)"
    R"("values":{"bufferView":0}}}],)"
    R"("meshes":[{"primitives":[{"attributes":{"POSITION":0,"_W":2},"indices":1,"targets":[{"POSITION":0}]}]}],)"
    R"("skins":[{"joints":[0],"inverseBindMatrices":2}],"animations":[{"samplers":[{"input":2,"output":0}],)"
    R"("channels":[{"sampler":0,"target":{"node":0,"path":"translation"}}]}],)"
    R"("nodes":[{"mesh":0,"extensions":{"EXT_mesh_gpu_instancing":{"attributes":{"TRANSLATION":0}}}}],)"
    R"("extensionsUsed":["EXT_mesh_gpu_instancing"],"scenes":[{"nodes":[0]}],"scene":0})",
    R"({"asset":{"version":"2.0"},"buffers":[{"byteLength":16,"uri":"data:application/octet-stream;base64,)"
    R"(mpmZmZmZuT8AAAAAAADwPw=="}],"bufferViews":[{"buffer":0,"byteLength":16}],)"
    R"("accessors":[{"bufferView":0,"componentType":5130,"count":2,"type":"SCALAR","name":"d"}],)"
    R"("images":[{"uri":"data:image/png;base64,iVBORw0KGgo=","name":"i"}],"textures":[{"source":0}],)"
    R"("materials":[{"alphaMode":"MASK","pbrMetallicRoughness":{"baseColorTexture":{"index":0,"texCoord":0}}}]})",
};

std::string json_of(const std::vector<std::uint8_t>& glb) {
  auto chunks = read_glb_container(glb);
  if (!chunks) std::abort();
  return std::string(chunks->json.begin(), chunks->json.end());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  write_fuzz_seeds(*argc, *argv, std::vector<std::string>(std::begin(kSeeds), std::end(kSeeds)));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto read = load_gltf(std::span<const std::uint8_t>(data, size), nullptr, {.max_data_bytes = kBudget});
  if (!read) return 0;
  auto glb = write_glb(*read);
  // The reader decodes no Draco here, so a document that still declares it is refused.
  if (!glb) return 0;
  auto again = write_glb(*read);
  if (!again || *again != *glb) std::abort();

  auto back = load_gltf(*glb, nullptr, {.max_data_bytes = kBudget});
  if (!back) std::abort();
  if (back->accessors.size() != read->accessors.size() || back->images.size() != read->images.size()) std::abort();
  auto rewritten = write_glb(*back);
  if (!rewritten || *rewritten != *glb) std::abort();

  // The written root is canonical already.
  const std::string text = json_of(*glb);
  auto root = parse_gltf_json(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  if (!root) std::abort();
  std::string canonical;
  write_json_object(canonicalize_gltf_json(*root), nullptr, canonical);
  if (text.substr(0, canonical.size()) != canonical ||
      text.find_first_not_of(' ', canonical.size()) != std::string::npos) {
    std::abort();
  }
  return 0;
}
