// Benchmark of splitting a generated 40-part model (a million triangles, 40 textures) into its
// parts, beside the 40 whole-model copies that a split is expected to cost.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "vantolin-core/model/gltf/combine/split.h"
#include "vantolin-core/model/gltf/write/png.h"
#include "vantolin-core/common/json/json_reader.h"

namespace {

namespace core = vantolin::core;

constexpr int kParts = 40;
constexpr int kQuadsPerSide = 112;  // 2 × 112² = 25,088 triangles a part, about 1M in all
constexpr std::uint32_t kTexture = 128;

// Copies the floats as raw bytes, 4 for each, tightly packed. The element type only labels them,
// so the caller must pass whole elements: a multiple of 3 values for Vec3, of 2 for Vec2.
core::Accessor floats(core::ElementType type, const std::vector<float>& values) {
  core::Accessor a{.element_type = type, .component_type = core::ComponentType::F32};
  a.data.resize(values.size() * 4);
  std::memcpy(a.data.data(), values.data(), a.data.size());
  return a;
}

// A grid per part, each with its own material, texture and image, as 40 top nodes.
core::GltfDocument forty_part_model() {
  // The accessors and images go straight into the document, while nodes, meshes, materials and
  // textures are gathered as JSON text and parsed at the end. Both sides must stay in step,
  // because the JSON refers to accessors and images by index.
  core::GltfDocument model;
  std::string nodes, meshes, materials, textures;
  // A row of 112 quads has 113 points, so each part has 113² = 12,769 vertices.
  const int side = kQuadsPerSide + 1;
  for (int p = 0; p < kParts; ++p) {
    std::vector<float> positions, uvs;
    for (int y = 0; y < side; ++y) {
      for (int x = 0; x < side; ++x) {
        // Adding the part number to x sets the parts next to each other without overlap: part 3
        // spans x from 3 to 4. The UVs have no such shift, as each part has its own texture.
        positions.insert(positions.end(), {float(x) / kQuadsPerSide + float(p), float(y) / kQuadsPerSide, 0});
        uvs.insert(uvs.end(), {float(x) / kQuadsPerSide, float(y) / kQuadsPerSide});
      }
    }
    core::Accessor indices{.element_type = core::ElementType::Scalar, .component_type = core::ComponentType::U32};
    std::vector<std::uint32_t> list;
    for (int y = 0; y < kQuadsPerSide; ++y) {
      for (int x = 0; x < kQuadsPerSide; ++x) {
        const std::uint32_t i = std::uint32_t(y * side + x);
        // Two triangles share the diagonal from i + 1 to i + side. For x = 0, y = 1 the index i is
        // 113, which gives (113, 114, 226) and (114, 227, 226). Indices start at 0 in each part
        // because each has its own positions.
        list.insert(list.end(), {i, i + 1, i + side, i + 1, i + side + 1, i + side});
      }
    }
    indices.data.resize(list.size() * 4);
    std::memcpy(indices.data.data(), list.data(), indices.data.size());
    // Taken before the three pushes, so it is the index of this part's positions; the UVs and
    // indices follow at + 1 and + 2. Part 2 uses accessors 6, 7 and 8.
    const std::size_t first = model.accessors.size();
    model.accessors.push_back(floats(core::ElementType::Vec3, positions));
    model.accessors.push_back(floats(core::ElementType::Vec2, uvs));
    model.accessors.push_back(std::move(indices));

    // One flat value per part, at most 39 × 6 = 234, so it fits a byte and no two parts have the
    // same image.
    std::vector<std::uint8_t> rgba(std::size_t(kTexture) * kTexture * 4, std::uint8_t(p * 6));
    model.images.push_back({.bytes = *core::encode_texture_png(rgba, kTexture, kTexture), .mime_type = "image/png"});

    const std::string n = std::to_string(p);
    nodes += (p ? "," : "") + std::string("{\"name\":\"part ") + n + "\",\"mesh\":" + n + "}";
    meshes += (p ? "," : "") + std::string("{\"primitives\":[{\"attributes\":{\"POSITION\":") + std::to_string(first) +
              ",\"TEXCOORD_0\":" + std::to_string(first + 1) + "},\"indices\":" + std::to_string(first + 2) +
              ",\"material\":" + n + "}]}";
    materials +=
        (p ? "," : "") + std::string("{\"pbrMetallicRoughness\":{\"baseColorTexture\":{\"index\":") + n + "}}}";
    // Each texture has its own image, but all share sampler 0, the single empty one added below.
    textures += (p ? "," : "") + std::string("{\"source\":") + n + ",\"sampler\":0}";
  }
  auto parsed =
      core::parse_json(R"({"asset":{"version":"2.0"},"nodes":[)" + nodes + "],\"meshes\":[" + meshes +
                       "],\"materials\":[" + materials + "],\"textures\":[" + textures + "],\"samplers\":[{}]}");
  model.root = std::move(*parsed->value.if_object());
  return model;
}

// Both benchmarks use this one model, built on the first call. They call it ahead of their loops,
// so the building is not timed.
const core::GltfDocument& model() {
  static const core::GltfDocument m = forty_part_model();
  return m;
}

void BM_SplitFortyParts(benchmark::State& state) {
  const core::GltfDocument& m = model();
  for (auto _ : state) {
    auto parts = core::split_gltf_parts(m, {});
    // Splitting into any other number of parts would make the comparison with 40 copies
    // meaningless, so it counts as an error.
    if (!parts.ok() || parts->size() != kParts) state.SkipWithError("the model did not split into 40 parts");
    benchmark::DoNotOptimize(parts);
  }
}
BENCHMARK(BM_SplitFortyParts)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FortyModelCopies(benchmark::State& state) {
  const core::GltfDocument& m = model();
  for (auto _ : state) {
    // One iteration makes all 40 copies, so its time can be set directly against one split. Each
    // copy is destroyed before the next is made, and that is timed as well.
    for (int i = 0; i < kParts; ++i) {
      core::GltfDocument copy = m.clone();
      benchmark::DoNotOptimize(copy);
    }
  }
}
BENCHMARK(BM_FortyModelCopies)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
