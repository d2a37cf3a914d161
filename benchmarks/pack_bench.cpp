// Benchmarks of packing models: reading two generated 500k-triangle textured models,
// combining and writing them, beside `gltf-transform merge` of the same files; and the
// material atlas of 8 materials with 1024² maps beside its bakes and composition alone.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "benchmarks/scratch_dir.h"
#include "vantolin-core/model/gltf/atlas/atlas.h"
#include "vantolin-core/model/gltf/atlas/bakes.h"
#include "vantolin-core/model/gltf/combine/combine.h"
#include "vantolin-core/model/gltf/write/png.h"
#include "vantolin-core/model/gltf/read/read.h"
#include "vantolin-core/model/gltf/write/write.h"
#include "vantolin-core/image/io/png_reader.h"
#include "vantolin-core/common/json/json_reader.h"

namespace {

namespace core = vantolin::core;
namespace fs = std::filesystem;

// Times combining two models and atlasing materials on generated documents, each beside a
// yardstick. One generator makes every input: its meshes and textures go into the document's own
// arrays, and a JSON text that refers to them by index becomes the root. The pack benchmarks read
// and write files in every pass, as the peer process does, while the atlas ones work on a model
// kept in memory. The bake benchmark repeats the atlas's inputs by hand, so it depends on the
// image order and colour factors that the generator uses.
core::Accessor raw(core::ElementType type, core::ComponentType component, const void* data, std::size_t bytes) {
  core::Accessor a{.element_type = type, .component_type = component};
  a.data.resize(bytes);
  std::memcpy(a.data.data(), data, bytes);
  return a;
}

// One grid mesh per material, quads² × 2 triangles in all, a `texture`² base colour map (and a
// normal map) per material; texture i shows image i.
core::GltfDocument textured_grid(int quads, int materials, std::uint32_t texture, bool normals) {
  core::GltfDocument model;
  std::string nodes, scene, meshes, mats, textures;
  // Each material gets a strip of this many quad rows. The division drops a remainder, so quads
  // must be a multiple of materials to reach the full count: 500 / 4 = 125 rows, but 500 / 3 would
  // lose two. A row of quads needs one vertex more than it has quads.
  const int rows = quads / materials, side = quads + 1;
  // Adds an image and the texture entry that shows it together, which keeps their indices equal;
  // the returned text can therefore serve as a texture index in the material.
  const auto add_image = [&](int seed) {
    std::vector<std::uint8_t> rgba(std::size_t(texture) * texture * 4);
    // The cast keeps the low 8 bits, so the pattern wraps. The seed shifts it, giving each
    // material's maps different bytes, and the last term changes it every 4,096 bytes.
    for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = std::uint8_t(i * 7 + seed * 31 + (i >> 12));
    const std::size_t index = model.images.size();
    model.images.push_back({.bytes = *core::encode_texture_png(rgba, texture, texture), .mime_type = "image/png"});
    textures += (index ? "," : "") + std::string("{\"source\":") + std::to_string(index) + ",\"sampler\":0}";
    return std::to_string(index);
  };
  for (int m = 0; m < materials; ++m) {
    std::vector<float> positions, uvs;
    for (int y = 0; y <= rows; ++y) {
      for (int x = 0; x < side; ++x) {
        // The strips stack along y into one unit square: with 500 quads and 125 rows, material 1
        // starts at y = 125 / 500 = 0.25. Neighbouring strips each hold their own copy of the
        // shared border vertices.
        positions.insert(positions.end(), {float(x) / quads, float(y + m * rows) / quads, 0});
        // v is divided by the strip's rows, so every strip shows its whole texture.
        uvs.insert(uvs.end(), {float(x) / quads, float(y) / rows});
      }
    }
    std::vector<std::uint32_t> list;
    for (int y = 0; y < rows; ++y) {
      for (int x = 0; x < quads; ++x) {
        const std::uint32_t i = std::uint32_t(y * side + x);
        // Two triangles with the same winding. With side = 501 the first quad gives 0, 1, 501 and
        // 1, 502, 501.
        list.insert(list.end(), {i, i + 1, i + side, i + 1, i + side + 1, i + side});
      }
    }
    // The three accessors of a material follow one another from here: positions, texture
    // coordinates, indices. The mesh text below counts on that order with first, first + 1 and
    // first + 2.
    const std::size_t first = model.accessors.size();
    model.accessors.push_back(
        raw(core::ElementType::Vec3, core::ComponentType::F32, positions.data(), positions.size() * 4));
    model.accessors.push_back(raw(core::ElementType::Vec2, core::ComponentType::F32, uvs.data(), uvs.size() * 4));
    model.accessors.push_back(raw(core::ElementType::Scalar, core::ComponentType::U32, list.data(), list.size() * 4));
    const std::string n = std::to_string(m);
    // The base colour is added before the normal map, so with normals on, material m owns images
    // 2m and 2m + 1. The bake benchmark finds its maps by this rule.
    const std::string base = add_image(m);
    const std::string normal = normals ? ",\"normalTexture\":{\"index\":" + add_image(m + 100) + "}" : "";
    nodes += (m ? "," : "") + std::string("{\"mesh\":") + n + "}";
    scene += (m ? "," : "") + n;
    meshes += (m ? "," : "") + std::string("{\"primitives\":[{\"attributes\":{\"POSITION\":") + std::to_string(first) +
              ",\"TEXCOORD_0\":" + std::to_string(first + 1) + "},\"indices\":" + std::to_string(first + 2) +
              ",\"material\":" + n + "}]}";
    mats += (m ? "," : "") + std::string("{\"pbrMetallicRoughness\":{\"baseColorTexture\":{\"index\":") + base +
            "},\"baseColorFactor\":[0.8,0.9,1,1]}" + normal + "}";
  }
  auto parsed = core::parse_json(R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[)" + scene +
                                 "]}],\"nodes\":[" + nodes + "],\"meshes\":[" + meshes + "],\"materials\":[" + mats +
                                 "],\"textures\":[" + textures + "],\"samplers\":[{}]}");
  // Only the root comes from the JSON; accessors and images were already placed in the document
  // above.
  model.root = std::move(*parsed->value.if_object());
  return model;
}

std::vector<std::uint8_t> read_all(const fs::path& path) {
  std::vector<std::uint8_t> bytes(fs::file_size(path));
  std::ifstream(path, std::ios::binary).read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
  return bytes;
}

void write_all(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Two 500k-triangle models (500 × 500 quads, 4 materials with 512² maps) written once.
struct PackFiles {
  vantolin::bench::ScratchDir scratch{"vantolin-pack-bench"};
  fs::path dir = scratch.path();
  fs::path a = dir / "a.glb", b = dir / "b.glb";
  PackFiles() {
    // 500 × 500 quads of two triangles make the 500,000. Both files get the same content.
    write_all(a, *core::write_glb(textured_grid(500, 4, 512, false)));
    write_all(b, *core::write_glb(textured_grid(500, 4, 512, false)));
  }
};

const PackFiles& pack_files() {
  static const PackFiles files;
  return files;
}

// File to file, as the peer works: read both, combine, write.
void BM_PackTwoModels(benchmark::State& state) {
  // Fetched before the loop, so generating and writing the two inputs is not timed.
  const PackFiles& files = pack_files();
  for (auto _ : state) {
    std::vector<core::NamedModel> models;
    for (const fs::path& path : {files.a, files.b}) {
      auto document = core::load_gltf(read_all(path));
      if (!document) {
        state.SkipWithError(document.error().c_str());
        return;
      }
      // The file's stem becomes the model's name, here a and b.
      models.push_back({path.stem().string(), std::move(*document)});
    }
    auto combined = core::combine_models(std::move(models), {});
    auto glb = core::write_glb(combined->document);
    if (!glb) {
      state.SkipWithError(glb.error().c_str());
      return;
    }
    write_all(files.dir / "ours.glb", *glb);
  }
}
BENCHMARK(BM_PackTwoModels)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GltfTransformMerge(benchmark::State& state) {
  const PackFiles& files = pack_files();
  const fs::path cli = fs::path(VANTOLIN_SOURCE_DIR) / ".deps/npm/node_modules/.bin/gltf-transform";
  const std::string command = "'" + cli.string() + "' merge '" + files.a.string() + "' '" + files.b.string() + "' '" +
                              (files.dir / "peer.glb").string() + "' >/dev/null 2>&1";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("gltf-transform merge failed (scripts/install-deps.sh installs it)");
      break;
    }
  }
}
BENCHMARK(BM_GltfTransformMerge)->Unit(benchmark::kMillisecond)->UseRealTime();

// Decoder callback for the atlas: an image that is not a readable PNG becomes an empty optional
// instead of an error.
std::optional<core::ChannelImage> decode(std::span<const std::uint8_t> bytes) {
  auto png = core::decode_png(bytes);
  if (!png) return std::nullopt;
  return core::ChannelImage{std::move(png->rgba), png->width, png->height};
}

// 8 materials, 1024² base colour and normal maps each, on a small mesh.
const core::GltfDocument& atlas_model() {
  // 64 quads over 8 materials give strips of 8 rows and 8,192 triangles in all, so the maps
  // dominate the work.
  static const core::GltfDocument model = textured_grid(64, 8, 1024, true);
  return model;
}

void BM_AtlasEightMaterials(benchmark::State& state) {
  for (auto _ : state) {
    // The atlas rewrites the document it is given, so each pass needs a fresh clone; without it,
    // the second pass would start from materials already merged.
    core::GltfDocument document = atlas_model().clone();
    auto notes = core::atlas_materials(document, decode, {.atlas_size = 4096});
    if (!notes) state.SkipWithError(notes.error().c_str());
    benchmark::DoNotOptimize(document);
  }
}
BENCHMARK(BM_AtlasEightMaterials)->Unit(benchmark::kMillisecond)->UseRealTime();

// The bakes and composition of the same atlas alone: 8 regions of 1024², two maps.
void BM_AtlasBakesAndComposition(benchmark::State& state) {
  std::vector<core::AtlasSlot> slots(8);
  std::vector<core::RegionSize> sizes(8, {1024, 1024});
  std::vector<core::RegionCorner> corners;
  for (std::size_t i = 0; i < slots.size(); ++i) {
    slots[i].base_color = decode(atlas_model().images[2 * i].bytes);
    slots[i].normal = decode(atlas_model().images[2 * i + 1].bytes);
    // The same factors that textured_grid writes into its materials, so the bakes do equal work.
    slots[i].factors.base_color = {0.8, 0.9, 1, 1};
    // Three regions to a row, 1,028 apart, which leaves 4 pixels between neighbours. Region 5
    // lands at (2056, 1028); the furthest edge is 2056 + 1024 = 3080, inside the 4096 atlas.
    corners.push_back({std::uint32_t(i % 3) * 1028, std::uint32_t(i / 3) * 1028});
  }
  for (auto _ : state) {
    auto base = core::bake_channel_images(slots, sizes, core::bake_base_colour);
    auto normal = core::bake_channel_images(slots, sizes, core::bake_normal);
    // The bakes are moved out here, so they have to be made again in each iteration.
    std::vector<core::ChannelMap> maps = {{"baseColor", std::move(*base)}, {"normal", std::move(*normal)}};
    auto atlases = core::compose_channel_atlases(maps, sizes, corners, 4096, 4096, 2);
    benchmark::DoNotOptimize(atlases);
  }
}
BENCHMARK(BM_AtlasBakesAndComposition)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
