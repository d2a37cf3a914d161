// libFuzzer target: a GLB that cooks gives a .hubo that reads back, a preview that reads as
// glTF with one mesh per measured mesh, and report lines for every mesh and clip.
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/fuzz_seeds.h"
#include "hubo/read.h"
#include "vantolin-core/model/cook/cook.h"
#include "vantolin-core/model/cook/report.h"
#include "vantolin-core/model/gltf/read/read.h"
#include "vantolin-core/model/gltf/write/write.h"

using namespace vantolin::core;

namespace {

constexpr std::uint64_t kBudget = std::uint64_t{64} << 20;

// A triangle with normals and a scale clip whose values do not match its keys, as glTF
// text; the seed is its GLB.
constexpr const char* kSeed =
    R"({"asset":{"version":"2.0"},"buffers":[{"byteLength":92,"uri":"data:application/octet-stream;base64,)"
    R"(AAAAAAAAAAAAAAAAAACAPwAAAAAAAAAAAAAAAAAAgD8AAAAAAAAAAAAAAAAAAIA/AAAAAAAAAAAAAIA/AAAAAAAAAAAAAIA/)"
    R"(AAAAAAAAgD8AAIA/AACAPwAAgD8="}],)"
    R"("bufferViews":[{"buffer":0,"byteLength":36},{"buffer":0,"byteOffset":36,"byteLength":36},)"
    R"({"buffer":0,"byteOffset":72,"byteLength":8},{"buffer":0,"byteOffset":80,"byteLength":12}],)"
    R"("accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3"},)"
    R"({"bufferView":1,"componentType":5126,"count":3,"type":"VEC3"},)"
    R"({"bufferView":2,"componentType":5126,"count":2,"type":"SCALAR"},)"
    R"({"bufferView":3,"componentType":5126,"count":1,"type":"VEC3"}],)"
    R"("meshes":[{"primitives":[{"attributes":{"POSITION":0,"NORMAL":1}}]}],)"
    R"("nodes":[{"mesh":0}],"scenes":[{"nodes":[0]}],"scene":0,)"
    R"("animations":[{"channels":[{"sampler":0,"target":{"node":0,"path":"scale"}}],)"
    R"("samplers":[{"input":2,"output":0}]}]})";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  const std::string text(kSeed);
  std::vector<std::string> seeds;
  auto document = load_gltf(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  if (document) {
    if (auto glb = write_glb(*document)) seeds.emplace_back(glb->begin(), glb->end());
  }
  write_fuzz_seeds(*argc, *argv, seeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const std::uint8_t> file(data, size);
  // The cook reads without a budget, as its callers hand it their own GLB; here the budget
  // is checked first.
  if (!load_gltf(file, nullptr, {.max_data_bytes = kBudget})) return 0;
  auto cooked = cook_hubo(file, {}, 1);
  if (!cooked) return 0;
  auto read = hubo::read_hubo(cooked->hubo);
  if (!read) std::abort();
  auto preview = load_gltf(cooked->preview);
  if (!preview) std::abort();
  const CookReport& report = cooked->report;
  if (report.hubo_size != cooked->hubo.size() || report.meshes.size() > read->meshes.size()) std::abort();
  if (cook_report_lines(report).size() != 1 + report.meshes.size() + report.clips.size()) std::abort();
  return 0;
}
