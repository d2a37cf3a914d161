// libFuzzer target: any bytes give node names that are named and counted, and, when they read as
// glTF, rig nodes with one entry per node, joints ascending among the nodes, and a rig model whose
// meshes match its scene; opening them as a clip either refuses or gives a whole entry.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/fuzz_seeds.h"
#include "vantolin-core/model/gltf/document/glb.h"
#include "vantolin-core/model/gltf/read/read.h"
#include "vantolin-ui/animations/open_clip.h"
#include "vantolin-ui/animations/rig_model.h"
#include "vantolin-ui/animations/worker.h"

using namespace vantolin;

namespace {

// Bounds the load_gltf call alone; opening the clip further down is not given this limit.
constexpr std::uint64_t kBudget = std::uint64_t{64} << 20;

// A skinned triangle on two joints, one joint moved by a clip; a "matrix" node with a mirror.
constexpr const char* kSeedJson =
    R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0,1]}],)"
    R"("nodes":[{"name":"body","mesh":0,"skin":0},{"name":"hips","children":[2]},)"
    R"({"name":"spine","matrix":[-1,0,0,0,0,1,0,0,0,0,2,0,0,1,0,1]}],)"
    R"("meshes":[{"primitives":[{"attributes":{"POSITION":2}}]}],"skins":[{"joints":[2,1,2.5,"x"]}],)"
    R"("animations":[{"name":"walk","samplers":[{"input":0,"output":1}],)"
    R"("channels":[{"sampler":0,"target":{"node":1,"path":"translation"}}]}],)"
    R"("accessors":[{"bufferView":0,"componentType":5126,"count":2,"type":"SCALAR","min":[0],"max":[1]},)"
    R"({"bufferView":1,"componentType":5126,"count":2,"type":"VEC3"},)"
    R"({"bufferView":2,"componentType":5126,"count":3,"type":"VEC3","min":[0,0,0],"max":[1,1,0]}],)"
    R"("bufferViews":[{"buffer":0,"byteLength":8},{"buffer":0,"byteOffset":8,"byteLength":24},)"
    R"({"buffer":0,"byteOffset":32,"byteLength":36}],"buffers":[{"byteLength":68}]})";

// Joins the seed JSON with a binary chunk laid out for its three buffer views. The byte lengths in
// the JSON and the values here must change together.
std::vector<std::uint8_t> seed_glb() {
  std::vector<std::uint8_t> bin(68, 0);
  // Two key times (0 and 1), two translations, then three corner positions: 2 + 6 + 9 = 17 floats,
  // or 68 bytes, matching views of 8, 24 and 36 bytes.
  const float values[] = {0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0};
  std::memcpy(bin.data(), values, sizeof values);
  const std::string json(kSeedJson);
  auto glb = core::pack_glb(std::span(reinterpret_cast<const std::uint8_t*>(json.data()), json.size()), bin);
  if (!glb) std::abort();
  return std::move(glb).value();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  const std::vector<std::uint8_t> glb = seed_glb();
  core::write_fuzz_seeds(*argc, *argv, {std::string(glb.begin(), glb.end())});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  // Runs on the raw bytes before any parse has succeeded, so these checks must hold for input that
  // is not glTF at all. The list may be shorter than the count, but never longer.
  const ui::NodeNames names = ui::gltf_node_names(bytes);
  if (names.names.size() > names.count) std::abort();
  for (const std::string& name : names.names)
    if (name.empty()) std::abort();

  // Bytes that do not load skip the rig checks but still go on to the clip opening below, which
  // must cope with them itself.
  if (auto document = core::load_gltf(bytes, nullptr, core::GltfReadLimits{kBudget})) {
    const ui::RigModel model = ui::build_rig_model(*document, nullptr);
    const ui::RigNodes& nodes = model.nodes;
    const std::size_t n = nodes.names.size();
    // These lists run in parallel, one entry per node, so a node's number indexes all of them.
    if (nodes.parents.size() != n || nodes.locals.size() != n || nodes.rest.size() != n) std::abort();
    for (const auto& parent : nodes.parents)
      if (parent && *parent >= n) std::abort();
    for (std::size_t i = 0; i < nodes.joints.size(); ++i) {
      if (nodes.joints[i] >= n) std::abort();
      // Strictly ascending order also rules out duplicates: 1, 2 passes, while 1, 1 and 2, 1
      // abort. The seed's skin names joint 2 before joint 1 to try this.
      if (i > 0 && nodes.joints[i] <= nodes.joints[i - 1]) std::abort();
    }
    // A model with nodes must have at least one joint, even when the file has no skin.
    if (n > 0 && nodes.joints.empty()) std::abort();
    // The rig's meshes pair up by position with the scene's, and none may be null.
    if (model.meshes.size() != model.scene.assets.meshes.size()) std::abort();
    for (const auto& mesh : model.meshes)
      if (!mesh) std::abort();
  }

  // A new workspace for each input keeps clips from an earlier run out of the checks below, which
  // read the first entry.
  ui::AnimationsWorkspace animations(ui::AnimationsRemote::run_inline(ui::animations_runner(nullptr)), nullptr);
  core::MessageLog log;
  auto opened = ui::open_clip_glb(animations, "fuzz.glb", "/fuzz.glb",
                                  std::vector<std::uint8_t>(bytes.begin(), bytes.end()), log);
  // Success and the clip list must agree: a refused file leaves no entry behind, and an accepted
  // one leaves at least one.
  if (opened.ok() != !animations.clips.empty()) std::abort();
  if (opened.ok()) {
    const ui::ClipEntry& clip = animations.clips[0];
    // The pointer is tested before its size is read, and there must be one preview clip for each
    // clip in the summary.
    if (clip.summary.clips.empty() || !clip.preview_clips || clip.preview_clips->size() != clip.summary.clips.size())
      std::abort();
    // As the workspace is new, the entry's job must be at generation 1, with its due value already
    // set.
    if (clip.job.generation != 1 || !clip.job.due) std::abort();
  }
  return 0;
}
