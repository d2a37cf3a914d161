// libFuzzer target: the GLB container and the glTF JSON reader on any bytes; what splits
// must pack again, in any of the three ways, into one file that splits into the same chunks.
#include <algorithm>
#include <cstdlib>

#include "vantolin-core/model/gltf/document/glb.h"
#include "foundation/fuzz_seeds.h"
#include "vantolin-core/fuzz/model_variants.h"

using namespace vantolin::core;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  std::vector<std::string> seeds = fuzzing::glb_seeds();
  fuzzing::add_each(seeds, fuzzing::glb_container_seeds());
  write_fuzz_seeds(*argc, *argv, seeds);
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
  // Packed around the buffer's own storage or from it in pieces, the file is the same.
  auto around = pack_glb_around(chunks->json, std::vector<std::uint8_t>(bin.begin(), bin.end()));
  const std::size_t cut = bin.size() / 3;
  const std::span<const std::uint8_t> pieces[] = {bin.first(cut), {}, bin.subspan(cut)};
  auto in_pieces = pack_glb_pieces(chunks->json, pieces);
  if (!around || *around != *packed || !in_pieces || *in_pieces != *packed) std::abort();
  return 0;
}
