// A generated 1M-triangle glTF scene (200 nodes in three levels, each its own 5,000-triangle
// mesh, 16 materials on 8 textures) read, flattened and made into a scene bundle (its read-back
// included), beside `gltf-transform copy` of the same .glb.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "benchmarks/glb_container.h"
#include "benchmarks/png_min.h"
#include "vantolin-core/gltf/read.h"
#include "vantolin-core/gltf/scene_flatten.h"
#include "vantolin-core/scene_gltf/from_gltf.h"
#include "zorb/zorb.h"

namespace {

namespace fs = std::filesystem;
using namespace vantolin;

constexpr int kGrid = 50;  // quads a side: 5,000 triangles
constexpr int kNodes = 200;
constexpr int kMaterials = 16;
constexpr int kTextures = 8;
constexpr int kTextureSize = 256;

struct Scratch {
  fs::path dir;
  fs::path input;
  std::vector<std::uint8_t> glb;
  std::map<std::uint64_t, core::GltfTextureFile> zorbs;
};

void append(std::vector<std::uint8_t>& bin, const void* data, std::size_t size) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  bin.insert(bin.end(), p, p + size);
}

std::vector<std::uint8_t> texture_png(const fs::path& dir, int t) {
  bench::RgbaImage image;
  image.width = image.height = kTextureSize;
  image.pixels.resize(std::size_t{4} * kTextureSize * kTextureSize);
  for (int y = 0; y < kTextureSize; ++y)
    for (int x = 0; x < kTextureSize; ++x) {
      std::uint8_t* p = &image.pixels[4 * (std::size_t(y) * kTextureSize + x)];
      p[0] = std::uint8_t(x + 30 * t), p[1] = std::uint8_t(y), p[2] = std::uint8_t((x ^ y) + t), p[3] = 255;
    }
  const fs::path path = dir / ("tex" + std::to_string(t) + ".png");
  bench::write_png_rgba(path.string(), image);
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

const Scratch& scratch() {
  static const Scratch s = [] {
    Scratch out;
    out.dir = fs::temp_directory_path() / "vantolin-bench-scene-bundle";
    fs::create_directories(out.dir);
    out.input = out.dir / "scene.glb";
    std::vector<std::uint8_t> bin;
    std::string views, accessors, meshes, nodes, materials, textures, images;
    int view = 0;
    const auto add_view = [&](const void* data, std::size_t size) {
      while (bin.size() % 4) bin.push_back(0);
      views += (view ? "," : "") + std::string("{\"buffer\":0,\"byteOffset\":") + std::to_string(bin.size()) +
               ",\"byteLength\":" + std::to_string(size) + "}";
      append(bin, data, size);
      return view++;
    };
    const int side = kGrid + 1;
    for (int m = 0; m < kNodes; ++m) {
      std::vector<float> pos, uv, col;
      for (int j = 0; j < side; ++j)
        for (int i = 0; i < side; ++i) {
          const float x = -1 + 2.0f * i / kGrid, z = -1 + 2.0f * j / kGrid;
          pos.insert(pos.end(), {x, 0.2f * std::sin(3 * x + m) * std::cos(2 * z), z});
          uv.insert(uv.end(), {float(i) / kGrid, float(j) / kGrid});
          col.insert(col.end(), {float(i) / kGrid, float(j) / kGrid, 0.5f, 1});
        }
      std::vector<std::uint32_t> idx;
      for (int j = 0; j < kGrid; ++j)
        for (int i = 0; i < kGrid; ++i) {
          const std::uint32_t a = j * side + i, b = a + 1, c = a + side, d = c + 1;
          idx.insert(idx.end(), {a, c, b, b, c, d});
        }
      const int vp = add_view(pos.data(), pos.size() * 4), vu = add_view(uv.data(), uv.size() * 4);
      const int vc = add_view(col.data(), col.size() * 4), vi = add_view(idx.data(), idx.size() * 4);
      const int a0 = 4 * m;
      const std::string n = std::to_string(side * side);
      accessors += std::string(m ? "," : "") + "{\"bufferView\":" + std::to_string(vp) +
                   ",\"componentType\":5126,\"count\":" + n + ",\"type\":\"VEC3\",\"min\":[-1,-1,-1],\"max\":[1,1,1]}," +
                   "{\"bufferView\":" + std::to_string(vu) + ",\"componentType\":5126,\"count\":" + n +
                   ",\"type\":\"VEC2\"},{\"bufferView\":" + std::to_string(vc) + ",\"componentType\":5126,\"count\":" + n +
                   ",\"type\":\"VEC4\"},{\"bufferView\":" + std::to_string(vi) +
                   ",\"componentType\":5125,\"count\":" + std::to_string(idx.size()) + ",\"type\":\"SCALAR\"}";
      meshes += std::string(m ? "," : "") + "{\"name\":\"mesh" + std::to_string(m) +
                "\",\"primitives\":[{\"attributes\":{\"POSITION\":" + std::to_string(a0) +
                ",\"TEXCOORD_0\":" + std::to_string(a0 + 1) + ",\"COLOR_0\":" + std::to_string(a0 + 2) +
                "},\"indices\":" + std::to_string(a0 + 3) + ",\"material\":" + std::to_string(m % kMaterials) + "}]}";
    }
    // Levels: 8 roots, 4 children each, 5 grandchildren each (8 + 32 + 160 nodes).
    std::vector<std::vector<int>> children(kNodes);
    for (int c = 8; c < 40; ++c) children[(c - 8) / 4].push_back(c);
    for (int g = 40; g < kNodes; ++g) children[8 + (g - 40) / 5].push_back(g);
    for (int k = 0; k < kNodes; ++k) {
      nodes += std::string(k ? "," : "") + "{\"name\":\"node" + std::to_string(k) + "\",\"mesh\":" + std::to_string(k) +
               ",\"translation\":[" + std::to_string(k % 7) + ",0," + std::to_string(k % 5) + "]";
      if (!children[k].empty()) {
        nodes += ",\"children\":[";
        for (std::size_t c = 0; c < children[k].size(); ++c) nodes += (c ? "," : "") + std::to_string(children[k][c]);
        nodes += "]";
      }
      nodes += "}";
    }
    for (int k = 0; k < kMaterials; ++k)
      materials += std::string(k ? "," : "") + "{\"name\":\"material" + std::to_string(k) +
                   "\",\"pbrMetallicRoughness\":{\"baseColorTexture\":{\"index\":" + std::to_string(k % kTextures) +
                   "},\"metallicFactor\":0,\"roughnessFactor\":0.5}}";
    for (int t = 0; t < kTextures; ++t) {
      const std::vector<std::uint8_t> png = texture_png(out.dir, t);
      const int v = add_view(png.data(), png.size());
      textures += std::string(t ? "," : "") + "{\"source\":" + std::to_string(t) + "}";
      images += std::string(t ? "," : "") + "{\"name\":\"tex" + std::to_string(t) + ".png\",\"bufferView\":" +
                std::to_string(v) + ",\"mimeType\":\"image/png\"}";
      std::vector<std::uint8_t> indices(std::size_t{kTextureSize} * kTextureSize);
      for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = std::uint8_t(i % 16);
      std::vector<std::uint8_t> palette;
      for (int c = 0; c < 16; ++c) palette.insert(palette.end(), {std::uint8_t(c * 16), std::uint8_t(t * 30), 90, 255});
      out.zorbs[t] = {"tex" + std::to_string(t) + ".png",
                      zorb::encodeZorb(indices, palette, kTextureSize, kTextureSize, std::nullopt).value()};
    }
    std::string roots;
    for (int r = 0; r < 8; ++r) roots += (r ? "," : "") + std::to_string(r);
    while (bin.size() % 4) bin.push_back(0);
    const std::string json = "{\"asset\":{\"version\":\"2.0\"},\"scene\":0,\"scenes\":[{\"nodes\":[" + roots +
                             "]}],\"nodes\":[" + nodes + "],\"meshes\":[" + meshes + "],\"materials\":[" + materials +
                             "],\"textures\":[" + textures + "],\"images\":[" + images + "],\"accessors\":[" +
                             accessors + "],\"bufferViews\":[" + views + "],\"buffers\":[{\"byteLength\":" +
                             std::to_string(bin.size()) + "}]}";
    out.glb = bench::glb_container(json, std::move(bin));
    std::ofstream(out.input, std::ios::binary)
        .write(reinterpret_cast<const char*>(out.glb.data()), std::streamsize(out.glb.size()));
    return out;
  }();
  return s;
}

void BM_GltfToBundle(benchmark::State& state) {
  const Scratch& s = scratch();
  std::size_t triangles = 0;
  for (auto _ : state) {
    std::ifstream in(s.input, std::ios::binary);
    const std::vector<std::uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
    auto document = core::load_gltf(bytes);
    if (!document) {
      state.SkipWithError(document.error().c_str());
      break;
    }
    auto flat = core::flatten_gltf_scene(*document);
    if (!flat) {
      state.SkipWithError(flat.error().c_str());
      break;
    }
    auto bundle = core::bundle_from_gltf(*flat, "scene", s.zorbs, "3.10.0", "now");
    if (!bundle) {
      state.SkipWithError(bundle.error().c_str());
      break;
    }
    triangles = bundle->triangle_count;
    benchmark::DoNotOptimize(bundle->files.data());
  }
  state.counters["triangles"] = static_cast<double>(triangles);
  state.counters["file_MB"] = static_cast<double>(s.glb.size()) / 1e6;
}
BENCHMARK(BM_GltfToBundle)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peer on the same file: node, glTF-Transform's reader and writer, file to file.
void BM_GltfToBundlePeerGltfTransformCopy(benchmark::State& state) {
  const Scratch& s = scratch();
  const fs::path cli = fs::path(VANTOLIN_SOURCE_DIR) / ".deps/npm/node_modules/.bin/gltf-transform";
  const std::string command = "'" + cli.string() + "' copy '" + s.input.string() + "' '" +
                              (s.dir / "peer.glb").string() + "' >/dev/null 2>&1";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("gltf-transform copy failed (scripts/install-deps.sh installs it)");
      break;
    }
  }
}
BENCHMARK(BM_GltfToBundlePeerGltfTransformCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
