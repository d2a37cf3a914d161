// libFuzzer target: the GLB container and the glTF JSON reader on any bytes; what splits
// must pack again into a file that splits into the same chunks.
#include <algorithm>
#include <cstdlib>

#include "vantolin-core/model/gltf/document/glb.h"
#include "foundation/fuzz_seeds.h"
#include "vantolin-core/fuzz/model_seeds.h"

using namespace vantolin::core;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  write_fuzz_seeds(*argc, *argv, fuzzing::glb_seeds());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const std::uint8_t> file(data, size);
  (void)parse_gltf_json(file);
  auto chunks = read_glb_container(file);
  if (!chunks) return 0;
  if (chunks->json.data() != data + 20) std::abort();
  auto root = parse_gltf_json(chunks->json);
  (void)root;
  const std::span<const std::uint8_t> bin = chunks->bin.value_or(std::span<const std::uint8_t>{});
  auto packed = pack_glb(chunks->json, bin);
  if (!packed) std::abort();
  auto again = read_glb_container(*packed);
  if (!again) std::abort();
  // Packing pads the chunks; the padding follows the original bytes.
  if (again->json.size() < chunks->json.size() ||
      !std::equal(chunks->json.begin(), chunks->json.end(), again->json.begin())) {
    std::abort();
  }
  if (!bin.empty()) {
    if (!again->bin || again->bin->size() < bin.size() || !std::equal(bin.begin(), bin.end(), again->bin->begin())) {
      std::abort();
    }
  }
  return 0;
}
