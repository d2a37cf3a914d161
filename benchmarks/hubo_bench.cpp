// Benchmarks of HUBO: writing and reading back a 1M-triangle mesh (12-bit UVs, normals
// rebuilt at 45 degrees), beside `gltfpack -c` on the same mesh as a GLB; and the normal
// rebuild of a 100,000-triangle fan about one point.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "benchmarks/scratch_dir.h"
#include "hubo/read.h"
#include "hubo/rebuild.h"
#include "hubo/write.h"

namespace {

namespace fs = std::filesystem;

constexpr int kColumns = 501, kRows = 1001;  // 2 × 500 × 1000 triangles

// A gently waving sheet, so the rebuild finds smooth, distinct normals everywhere.
hubo::HuboMesh make_sheet() {
  hubo::HuboMesh m;
  m.name = "sheet";
  m.material = "cloth";
  std::vector<std::array<float, 3>> normals;
  std::vector<std::array<float, 2>> uvs;
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kColumns; ++c) {
      const float x = c * 0.01f, y = r * 0.01f;
      const float z = 0.05f * std::sin(3 * x) * std::cos(2 * y);
      m.positions.push_back({x, y, z});
      const float dx = 0.15f * std::cos(3 * x) * std::cos(2 * y), dy = -0.1f * std::sin(3 * x) * std::sin(2 * y);
      const float l = std::sqrt(dx * dx + dy * dy + 1);
      normals.push_back({-dx / l, -dy / l, 1 / l});
      uvs.push_back({float(c) / (kColumns - 1), float(r) / (kRows - 1)});
    }
  }
  for (int r = 0; r + 1 < kRows; ++r) {
    for (int c = 0; c + 1 < kColumns; ++c) {
      const uint32_t a = r * kColumns + c, b = a + 1, d = a + kColumns, e = d + 1;
      m.indices.insert(m.indices.end(), {a, b, d, b, e, d});
    }
  }
  m.normals = std::move(normals);
  m.uvs = std::move(uvs);
  m.position_bits = 14;  // gltfpack's default position bits
  m.uv_bits = 12;
  m.normal_mode = hubo::NormalMode::Rebuild;
  m.crease = 45;
  return m;
}

template <class T>
void append(std::vector<uint8_t>& bin, const T& v) {
  const auto* p = reinterpret_cast<const uint8_t*>(&v);
  bin.insert(bin.end(), p, p + sizeof v);
}

// The same mesh as a GLB: float positions, normals and UVs, 32-bit indices.
std::vector<uint8_t> sheet_glb(const hubo::HuboMesh& m) {
  std::vector<uint8_t> bin;
  std::string views;
  auto view = [&](size_t begin, const char* target) {
    if (!views.empty()) views += ",";
    views += "{\"buffer\":0,\"byteOffset\":" + std::to_string(begin) +
             ",\"byteLength\":" + std::to_string(bin.size() - begin) + ",\"target\":" + target + "}";
  };
  std::array<float, 3> lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
  for (const auto& p : m.positions) {
    append(bin, p);
    for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], p[k]), hi[k] = std::max(hi[k], p[k]);
  }
  view(0, "34962");
  size_t at = bin.size();
  for (const auto& n : *m.normals) append(bin, n);
  view(at, "34962");
  at = bin.size();
  for (const auto& uv : *m.uvs) append(bin, uv);
  view(at, "34962");
  at = bin.size();
  for (uint32_t i : m.indices) append(bin, i);
  view(at, "34963");
  const std::string n = std::to_string(m.positions.size());
  auto f = [](float v) { return std::to_string(v); };
  std::string json =
      "{\"asset\":{\"version\":\"2.0\"},\"scene\":0,\"scenes\":[{\"nodes\":[0]}],\"nodes\":[{\"mesh\":0}],"
      "\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":0,\"NORMAL\":1,\"TEXCOORD_0\":2},\"indices\":3}]}],"
      "\"accessors\":[{\"bufferView\":0,\"componentType\":5126,\"count\":" +
      n + ",\"type\":\"VEC3\",\"min\":[" + f(lo[0]) + "," + f(lo[1]) + "," + f(lo[2]) + "],\"max\":[" + f(hi[0]) + "," +
      f(hi[1]) + "," + f(hi[2]) + "]}," + "{\"bufferView\":1,\"componentType\":5126,\"count\":" + n +
      ",\"type\":\"VEC3\"}," + "{\"bufferView\":2,\"componentType\":5126,\"count\":" + n + ",\"type\":\"VEC2\"}," +
      "{\"bufferView\":3,\"componentType\":5125,\"count\":" + std::to_string(m.indices.size()) +
      ",\"type\":\"SCALAR\"}]," + "\"bufferViews\":[" + views +
      "],\"buffers\":[{\"byteLength\":" + std::to_string(bin.size()) + "}]}";
  while (json.size() % 4) json.push_back(' ');
  std::vector<uint8_t> glb{'g', 'l', 'T', 'F'};
  append(glb, uint32_t{2});
  append(glb, uint32_t(28 + json.size() + bin.size()));
  append(glb, uint32_t(json.size()));
  append(glb, uint32_t{0x4E4F534A});
  glb.insert(glb.end(), json.begin(), json.end());
  append(glb, uint32_t(bin.size()));
  append(glb, uint32_t{0x004E4942});
  glb.insert(glb.end(), bin.begin(), bin.end());
  return glb;
}

void save(const fs::path& p, const std::vector<uint8_t>& bytes) {
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<uint8_t> load(const fs::path& p) {
  std::vector<uint8_t> bytes(fs::file_size(p));
  std::ifstream(p, std::ios::binary).read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
  return bytes;
}

// The mesh and its GLB, made on first use; the scratch folder goes at exit.
struct Scratch {
  vantolin::bench::ScratchDir folder{"vantolin-hubo-bench"};
  fs::path dir = folder.path();
  hubo::HuboModel model;
  fs::path glb = dir / "sheet.glb";
  Scratch() {
    model.meshes.push_back(make_sheet());
    save(glb, sheet_glb(model.meshes[0]));
  }
};

Scratch& scratch() {
  static Scratch s;
  return s;
}

// Write, save, load and read back, as cooking does it (it reads the file it just wrote).
void BM_HuboWriteRead(benchmark::State& state) {
  Scratch& s = scratch();
  const fs::path out = s.dir / "sheet.hubo";
  size_t size = 0, vertices = 0;
  for (auto _ : state) {
    auto bytes = hubo::write_hubo(s.model);
    if (!bytes) {
      state.SkipWithError(bytes.error().c_str());
      break;
    }
    save(out, *bytes);
    auto file = hubo::read_hubo(load(out));
    if (!file) {
      state.SkipWithError(file.error().c_str());
      break;
    }
    size = bytes->size();
    vertices = file->meshes[0].vertex_count;
    benchmark::DoNotOptimize(file);
  }
  state.counters["out_MB"] = double(size) / 1e6;
  state.counters["vertices"] = double(vertices);
}
BENCHMARK(BM_HuboWriteRead)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peer on the same mesh: gltfpack (meshoptimizer's packer, its WebAssembly build under
// node) quantising and compressing the GLB, file to file.
void BM_GltfpackCompress(benchmark::State& state) {
  Scratch& s = scratch();
  const fs::path cli = fs::path(VANTOLIN_SOURCE_DIR) / ".deps/npm/node_modules/.bin/gltfpack";
  const fs::path out = s.dir / "packed.glb";
  // Appended piece by piece: g++ 12 warns falsely (-Wrestrict) on one long concatenation.
  std::string command = "'";
  command += cli.string();
  command += "' -c -i '";
  command += s.glb.string();
  command += "' -o '";
  command += out.string();
  command += "' >/dev/null 2>&1";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("gltfpack failed (scripts/install-deps.sh installs it)");
      break;
    }
  }
  if (fs::exists(out)) state.counters["out_MB"] = double(fs::file_size(out)) / 1e6;
}
BENCHMARK(BM_GltfpackCompress)->Unit(benchmark::kMillisecond)->UseRealTime();

// 100,000 coplanar triangles about one point: one corner list of 100,000 at the centre,
// whose corners all see one set.
void BM_RebuildFan(benchmark::State& state) {
  constexpr uint32_t kTriangles = 100000;
  hubo::FloatPositions p;
  p.values = {0, 0, 0};
  std::vector<uint32_t> indices;
  for (uint32_t i = 0; i <= kTriangles; ++i) {
    const double a = 2 * std::numbers::pi * i / (kTriangles + 1);
    p.values.insert(p.values.end(), {float(std::cos(a)), float(std::sin(a)), 0});
    if (i > 0) indices.insert(indices.end(), {0, i, i + 1});
  }
  const hubo::PositionStream positions = p;
  const uint32_t vertices = kTriangles + 2;
  for (auto _ : state) {
    auto r = hubo::rebuild_normals(positions, vertices, indices, 45);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_RebuildFan)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
