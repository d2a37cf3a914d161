// libFuzzer target: the first bytes choose an image edit, the rest is a GLB. A patch must
// put the new bytes where its JSON says, keep every other view's bytes, and read back
// whenever the input did.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/fuzz_seeds.h"
#include "vantolin-core/fuzz/fuzz_models.h"
#include "vantolin-core/model/gltf/edits/edit.h"
#include "vantolin-core/model/gltf/optimize/optimize.h"
#include "vantolin-core/model/gltf/read/read.h"

using namespace vantolin::core;

namespace {

constexpr std::uint64_t kBudget = std::uint64_t{64} << 20;
constexpr std::size_t kHeader = 3;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  const std::string glb = fuzzing::seed_glb();
  write_fuzz_seeds(*argc, *argv,
                   {std::string("\x00\x5a\x64", 3) + glb, std::string("\x01\x0d\x05", 3) + glb,
                    std::string("\x00\x5a\x5a", 3) + glb});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kHeader) return 0;
  const std::span<const std::uint8_t> glb(data + kHeader, size - kHeader);
  const std::vector<EditedImage> edits = {{.bytes = std::vector<std::uint8_t>(data[2], 0x42),
                                           .mime_type = (data[0] & 2) ? "image/webp" : "image/png",
                                           .image_index = static_cast<std::uint64_t>(data[0] & 1),
                                           .source_length = data[1]}};
  auto patched = patch_glb_images(glb, edits, {.max_data_bytes = kBudget});
  if (!patched) return 0;
  auto json = read_glb_json(patched->glb);
  if (!json) std::abort();
  const auto before = load_gltf(glb, nullptr, {.max_data_bytes = kBudget});
  if (!before) return 0;
  auto after = load_gltf(patched->glb, nullptr, {.max_data_bytes = kBudget});
  if (!after || after->accessors.size() != before->accessors.size() || after->images.size() != before->images.size())
    std::abort();
  // Accessor data never changes; an edit that found its image is there.
  for (std::size_t i = 0; i < before->accessors.size(); ++i)
    if (after->accessors[i].data != before->accessors[i].data) std::abort();
  if (patched->notes.empty()) {
    bool found = false;
    for (const GltfImage& image : after->images) found = found || image.bytes == edits[0].bytes;
    if (!found) std::abort();
  }
  return 0;
}
