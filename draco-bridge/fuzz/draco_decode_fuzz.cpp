// libFuzzer target: decoding any bytes as a Draco mesh with requested attributes, and
// encoding what decodes back through the bridge.
#include <cstdlib>
#include <string>
#include <vector>

#include "draco-bridge/draco_mesh.h"
#include "foundation/fuzz_seeds.h"
#include "foundation/memory_budget.h"

using namespace vantolin::draco_bridge;

namespace {

// The first byte picks up to three requests, each of the next bytes one (unique id + 1
// and type, as id × 6 + type); the rest is the Draco data.
constexpr std::size_t kHeader = 4;

std::string seed(const std::vector<std::uint32_t>& faces, const std::vector<DracoAttributeData>& attributes,
                 std::uint8_t method, std::string header) {
  DracoMeshOptions options{.quantization_bits = {11, 8, 8, 10, 8}, .method = method};
  auto encoded = encode_draco_mesh(faces, attributes, options);
  if (!encoded) return header;
  return header + std::string(encoded->bytes.begin(), encoded->bytes.end());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // As on a machine with 256 MiB free: what claims more is refused as the program refuses it.
  vantolin::core::set_memory_probe([]() -> std::optional<std::uint64_t> { return std::uint64_t{256} << 20; });
  const std::vector<float> quad = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
  const std::vector<float> uv = {0, 0, 1, 0, 1, 1, 0, 1};
  const std::vector<std::uint8_t> colour = {255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 9, 9};
  const std::vector<std::uint32_t> faces = {0, 1, 2, 0, 2, 3};
  const std::vector<DracoAttributeData> attributes = {
      {.values = DracoValues(std::in_place_index<5>, quad), .components = 3, .kind = DracoAttributeKind::Position},
      {.values = DracoValues(std::in_place_index<5>, uv), .components = 2, .kind = DracoAttributeKind::TexCoord},
      {.values = DracoValues(std::in_place_index<1>, colour), .components = 3, .kind = DracoAttributeKind::Color}};
  // Requests: count 3; (id 0, F32), (id 1, F32), (id 2, U8).
  const std::string header = {'\x03', '\x0b', '\x11', '\x13'};
  vantolin::core::write_fuzz_seeds(*argc, *argv,
                                   {seed(faces, attributes, 1, header), seed(faces, attributes, 0, header),
                                    seed(faces, {attributes[0]}, 1, std::string("\x01\x0b\x00\x00", 4))});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kHeader) return 0;
  std::vector<DracoRequest> requests;
  for (std::size_t i = 0; i < data[0] % 4; ++i) {
    const std::uint8_t pick = data[1 + i];
    requests.push_back({static_cast<std::int32_t>(pick / 6) - 1, static_cast<DracoComponent>(pick % 6)});
  }
  auto mesh = decode_draco_mesh(std::span(data + kHeader, size - kHeader), requests);
  if (!mesh) return 0;
  if (mesh->indices.size() % 3 != 0 || mesh->attributes.size() != requests.size()) std::abort();
  for (std::uint32_t index : mesh->indices)
    if (index >= mesh->point_count) std::abort();
  for (std::size_t i = 0; i < requests.size(); ++i) {
    const DracoMeshAttribute& attribute = mesh->attributes[i];
    if (values_component(attribute.values) != requests[i].component) std::abort();
    if (value_count(attribute.values) != attribute.components * mesh->point_count) std::abort();
  }

  // What decoded encodes again, whatever its values, and the result reads back.
  if (requests.empty() || mesh->point_count > 100000) return 0;
  const DracoMeshAttribute& first = mesh->attributes[0];
  if (first.components < 1 || first.components > 4) return 0;
  const std::vector<DracoAttributeData> attributes = {
      {.values = first.values, .components = first.components, .kind = DracoAttributeKind::Position}};
  for (std::uint8_t method : {0, 1}) {
    // Draco's symbol table grows as 2^bits: 30 bits cost 4 GiB, which the settings allow but
    // the fuzzer's memory limit does not.
    DracoMeshOptions options{.quantization_bits = {data[2] % 21, 8, 8, 8, 8}, .method = method};
    auto encoded = encode_draco_mesh(mesh->indices, attributes, options);
    if (!encoded) continue;
    if (encoded->attribute_ids.size() != 1) std::abort();
    (void)decode_draco_mesh(encoded->bytes, {});
  }
  return 0;
}
