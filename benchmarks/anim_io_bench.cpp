// Benchmarks of reading and writing an animation GLB (300 joints, 2,000 keys per track, on a
// 1M-triangle skinned mesh), beside `gltf-transform copy` of the same file.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "vantolin-core/anim/clip.h"
#include "vantolin-core/anim/write.h"

namespace {

namespace core = vantolin::core;
namespace fs = std::filesystem;

constexpr int kJoints = 300;
constexpr int kKeys = 2000;
constexpr int kColumns = 501, kRows = 1001;  // 2 × 500 × 1000 triangles

template <class T>
void append(std::vector<std::uint8_t>& bin, const T& v) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(&v);
  bin.insert(bin.end(), p, p + sizeof v);
}

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) { append(out, v); }

// The file, made once: a grid mesh skinned to a chain of joints, one clip moving every joint.
std::vector<std::uint8_t> make_rig_glb() {
  std::vector<std::uint8_t> bin;
  std::string views, accessors;
  int view_count = 0;
  auto add_view = [&](std::size_t begin, const char* target) {
    while (bin.size() % 4) bin.push_back(0);
    if (view_count) views += ",";
    views += "{\"buffer\":0,\"byteOffset\":" + std::to_string(begin) + ",\"byteLength\":" +
             std::to_string(bin.size() - begin) + (target ? std::string(",\"target\":") + target : "") + "}";
    return view_count++;
  };
  int accessor_count = 0;
  auto add_accessor = [&](int view, int component_type, std::size_t count, const char* type, const std::string& extra) {
    if (accessor_count) accessors += ",";
    accessors += "{\"bufferView\":" + std::to_string(view) + ",\"componentType\":" + std::to_string(component_type) +
                 ",\"count\":" + std::to_string(count) + ",\"type\":\"" + type + "\"" + extra + "}";
    return accessor_count++;
  };

  const std::size_t vertices = std::size_t{kColumns} * kRows;
  std::size_t at = bin.size();
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kColumns; ++c) {
      const float p[3] = {c * 0.01f, r * 0.01f, 0.001f * static_cast<float>((r * 7 + c * 3) % 11)};
      append(bin, p);
    }
  }
  const int position = add_accessor(add_view(at, "34962"), 5126, vertices, "VEC3",
                                    ",\"min\":[0,0,0],\"max\":[5,10,0.01]");
  at = bin.size();
  for (std::size_t v = 0; v < vertices; ++v) append(bin, std::array<float, 3>{0, 0, 1});
  const int normal = add_accessor(add_view(at, "34962"), 5126, vertices, "VEC3", "");
  at = bin.size();
  for (int r = 0; r < kRows; ++r) {
    const int j = r * (kJoints - 1) / (kRows - 1);
    for (int c = 0; c < kColumns; ++c) {
      append(bin, std::array<std::uint16_t, 4>{std::uint16_t(j), std::uint16_t(std::min(j + 1, kJoints - 1)), 0, 0});
    }
  }
  const int joints = add_accessor(add_view(at, "34962"), 5123, vertices, "VEC4", "");
  at = bin.size();
  for (std::size_t v = 0; v < vertices; ++v) append(bin, std::array<float, 4>{0.75f, 0.25f, 0, 0});
  const int weights = add_accessor(add_view(at, "34962"), 5126, vertices, "VEC4", "");
  at = bin.size();
  for (int r = 0; r + 1 < kRows; ++r) {
    for (int c = 0; c + 1 < kColumns; ++c) {
      const std::uint32_t a = r * kColumns + c, b = a + 1, d = a + kColumns, e = d + 1;
      append(bin, std::array<std::uint32_t, 6>{a, b, d, b, e, d});
    }
  }
  const int indices = add_accessor(add_view(at, "34963"), 5125, std::size_t{kColumns - 1} * (kRows - 1) * 6, "SCALAR", "");
  at = bin.size();
  for (int j = 0; j < kJoints; ++j) {
    std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -0.0333f * j, 0, 1};
    append(bin, m);
  }
  const int inverse_binds = add_accessor(add_view(at, nullptr), 5126, kJoints, "MAT4", "");

  at = bin.size();
  for (int k = 0; k < kKeys; ++k) append(bin, static_cast<float>(k / 30.0));
  const int times = add_accessor(add_view(at, nullptr), 5126, kKeys, "SCALAR",
                                 std::string(",\"min\":[0],\"max\":[") + std::to_string(static_cast<float>((kKeys - 1) / 30.0)) + "]");
  std::string samplers, channels;
  for (int j = 0; j < kJoints; ++j) {
    const char* paths[] = {"translation", "rotation", "scale"};
    for (int p = 0; p < 3; ++p) {
      at = bin.size();
      for (int k = 0; k < kKeys; ++k) {
        const float a = 0.3f * std::sin(0.01f * k + 0.1f * j);
        if (p == 1) {
          append(bin, std::array<float, 4>{std::sin(a / 2), 0, 0, std::cos(a / 2)});
        } else if (p == 0) {
          append(bin, std::array<float, 3>{0, 0.0333f + 0.001f * a, 0});
        } else {
          append(bin, std::array<float, 3>{1 + 0.01f * a, 1, 1});
        }
      }
      const int output = add_accessor(add_view(at, nullptr), 5126, kKeys, p == 1 ? "VEC4" : "VEC3", "");
      const int s = j * 3 + p;
      if (s) samplers += ",", channels += ",";
      samplers += "{\"input\":" + std::to_string(times) + ",\"output\":" + std::to_string(output) + "}";
      channels += "{\"sampler\":" + std::to_string(s) + ",\"target\":{\"node\":" + std::to_string(j + 1) +
                  ",\"path\":\"" + paths[p] + "\"}}";
    }
  }

  std::string nodes = "{\"name\":\"body\",\"mesh\":0,\"skin\":0}";
  std::string joint_list;
  for (int j = 0; j < kJoints; ++j) {
    nodes += ",{\"name\":\"joint_" + std::to_string(j) + "\",\"translation\":[0," + (j ? "0.0333" : "0") + ",0]";
    if (j + 1 < kJoints) nodes += ",\"children\":[" + std::to_string(j + 2) + "]";
    nodes += "}";
    if (j) joint_list += ",";
    joint_list += std::to_string(j + 1);
  }
  const std::string json =
      "{\"asset\":{\"version\":\"2.0\"},\"scene\":0,\"scenes\":[{\"nodes\":[0,1]}],\"nodes\":[" + nodes +
      "],\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":" + std::to_string(position) +
      ",\"NORMAL\":" + std::to_string(normal) + ",\"JOINTS_0\":" + std::to_string(joints) + ",\"WEIGHTS_0\":" +
      std::to_string(weights) + "},\"indices\":" + std::to_string(indices) + "}]}],\"skins\":[{\"inverseBindMatrices\":" +
      std::to_string(inverse_binds) + ",\"joints\":[" + joint_list + "]}],\"animations\":[{\"name\":\"sway\",\"samplers\":[" +
      samplers + "],\"channels\":[" + channels + "]}],\"accessors\":[" + accessors + "],\"bufferViews\":[" + views +
      "],\"buffers\":[{\"byteLength\":" + std::to_string(bin.size()) + "}]}";

  std::string text = json;
  while (text.size() % 4) text.push_back(' ');
  std::vector<std::uint8_t> glb{'g', 'l', 'T', 'F'};
  put_u32(glb, 2);
  put_u32(glb, static_cast<std::uint32_t>(28 + text.size() + bin.size()));
  put_u32(glb, static_cast<std::uint32_t>(text.size()));
  put_u32(glb, 0x4E4F534A);
  glb.insert(glb.end(), text.begin(), text.end());
  put_u32(glb, static_cast<std::uint32_t>(bin.size()));
  put_u32(glb, 0x004E4942);
  glb.insert(glb.end(), bin.begin(), bin.end());
  return glb;
}

// The scratch folder and the file in it, made on first use and removed at exit.
struct Scratch {
  fs::path dir = fs::temp_directory_path() / ("vantolin-anim-bench-" + std::to_string(::getpid()));
  fs::path input = dir / "rig.glb";
  Scratch() {
    fs::create_directories(dir);
    const auto glb = make_rig_glb();
    std::ofstream(input, std::ios::binary).write(reinterpret_cast<const char*>(glb.data()), std::streamsize(glb.size()));
  }
  ~Scratch() { fs::remove_all(dir); }
};

const Scratch& scratch() {
  static const Scratch s;
  return s;
}

std::vector<std::uint8_t> read_all(const fs::path& p) {
  std::vector<std::uint8_t> bytes(fs::file_size(p));
  std::ifstream(p, std::ios::binary).read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
  return bytes;
}

// File to file, as the peer works: read the GLB, read its clips, write them (keep mode), save.
void BM_AnimReadWriteKeep(benchmark::State& state) {
  const fs::path out = scratch().dir / "ours.glb";
  std::size_t written = 0;
  for (auto _ : state) {
    const auto bytes = read_all(scratch().input);
    auto file = core::read_clips(bytes);
    if (!file) {
      state.SkipWithError(file.error().c_str());
      break;
    }
    std::vector<core::ClipToWrite> clips;
    for (core::AnimClip& clip : file->clips) {
      clips.push_back(core::ClipToWrite{clip.name, std::move(clip.channels), std::move(clip.source)});
    }
    auto glb = core::write_animation_glb(*file, clips, false);
    if (!glb) {
      state.SkipWithError(glb.error().c_str());
      break;
    }
    std::ofstream(out, std::ios::binary).write(reinterpret_cast<const char*>(glb->data()), std::streamsize(glb->size()));
    written = glb->size();
  }
  state.counters["file_MB"] = static_cast<double>(fs::file_size(scratch().input)) / 1e6;
  state.counters["out_MB"] = static_cast<double>(written) / 1e6;
}
BENCHMARK(BM_AnimReadWriteKeep)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peer on the same file: node, glTF-Transform's reader and writer, file to file.
void BM_GltfTransformCopy(benchmark::State& state) {
  const fs::path cli = fs::path(VANTOLIN_SOURCE_DIR) / ".deps/npm/node_modules/.bin/gltf-transform";
  const std::string command =
      std::string("'") + cli.string() + "' copy '" + scratch().input.string() + "' '" + (scratch().dir / "peer.glb").string() + "' >/dev/null 2>&1";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("gltf-transform copy failed (scripts/install-deps.sh installs it)");
      break;
    }
  }
}
BENCHMARK(BM_GltfTransformCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
