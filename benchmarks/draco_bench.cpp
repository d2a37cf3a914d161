// Benchmark of writing a model as a Draco-compressed .glb (the encoder's decode check
// included) on a generated wavy grid of a million triangles, file to file (the .glb read and
// parsed, compressed, written), beside Debian's draco_encoder on the same mesh as a binary PLY
// and `gltf-transform draco` on the same .glb, all at the same settings: edgebreaker, encoding
// and decoding speed 4, 14 bits for positions, 10 for normals, 12 for texture coordinates.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "benchmarks/scratch_dir.h"
#include "vantolin-codecs/draco.h"
#include "vantolin-core/model/gltf/accessors/accessor_uses.h"
#include "vantolin-core/model/gltf/draco/compress.h"
#include "vantolin-core/model/gltf/document/document_helpers.h"
#include "vantolin-core/model/gltf/read/read.h"
#include "vantolin-core/model/gltf/write/write.h"
#include "vantolin-core/tests/grid_glb.h"

namespace {

namespace core = vantolin::core;
namespace fs = std::filesystem;

core::Accessor& attribute(core::GltfDocument& document, std::string_view semantic) {
  const core::JsonValue* index = core::primitive_object(document.root, 0, 0)->get("attributes")->get(semantic);
  return document.accessors.at(static_cast<std::size_t>(*index->if_number()));
}

// The grid bent into waves, with their normals: whole-number coordinates would make
// Draco's hashing of values, which both sides do, most of the time measured.
const core::GltfDocument& grid_document() {
  static const core::GltfDocument document = [] {
    auto read = core::load_gltf(core::testing::grid_glb(false));
    if (!read) std::abort();
    core::Accessor& positions = attribute(*read, "POSITION");
    core::Accessor& normals = attribute(*read, "NORMAL");
    for (std::size_t v = 0; v < positions.element_count(); ++v) {
      float p[3];
      std::memcpy(p, &positions.data[v * 12], 12);
      const float x = p[0] * 0.0137f, z = p[2] * 0.0137f;
      const float height = 0.4f * std::sin(3.1f * x) * std::cos(2.3f * z);
      const float dx = 1.24f * std::cos(3.1f * x) * std::cos(2.3f * z);
      const float dz = -0.92f * std::sin(3.1f * x) * std::sin(2.3f * z);
      const float length = std::sqrt(dx * dx + 1 + dz * dz);
      const float position[3] = {x, height, z}, normal[3] = {-dx / length, 1 / length, -dz / length};
      std::memcpy(&positions.data[v * 12], position, 12);
      std::memcpy(&normals.data[v * 12], normal, 12);
    }
    return std::move(*read);
  }();
  return document;
}

// The grid without its texture coordinates: Draco's PLY reader takes only positions,
// normals and colours.
const core::GltfDocument& grid_without_uvs() {
  static const core::GltfDocument document = [] {
    core::GltfDocument copy = grid_document().clone();
    const auto uvs = static_cast<std::size_t>(
        *core::primitive_object(copy.root, 0, 0)->get("attributes")->get("TEXCOORD_0")->if_number());
    core::RemovalMask removed(copy.accessors.size(), false);
    removed[uvs] = true;
    core::retain_accessors(copy, removed);
    return copy;
  }();
  return document;
}

// The grid's positions, normals and faces as a binary PLY in a folder that goes when the
// program ends.
struct GridPly {
  vantolin::bench::ScratchDir scratch{"vantolin-draco-bench"};
  fs::path dir = scratch.path();
  fs::path ply = dir / "grid.ply";
  fs::path drc = dir / "grid.drc";
  fs::path glb = dir / "grid.glb";                // with texture coordinates
  fs::path glb_no_uvs = dir / "grid-no-uvs.glb";  // the PLY's attributes alone
  GridPly() {
    for (const auto& [path, document] :
         {std::pair{glb, &grid_document()}, std::pair{glb_no_uvs, &grid_without_uvs()}}) {
      const auto bytes = core::write_glb(*document).value();
      std::ofstream(path, std::ios::binary)
          .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    const core::GltfDocument& document = grid_document();
    const core::JsonObject& primitive = *core::primitive_object(document.root, 0, 0);
    const core::JsonValue& attributes = *primitive.get("attributes");
    auto accessor = [&](const core::JsonValue* index) -> const core::Accessor& {
      return document.accessors.at(static_cast<std::size_t>(*index->if_number()));
    };
    const core::Accessor& positions = accessor(attributes.get("POSITION"));
    const core::Accessor& normals = accessor(attributes.get("NORMAL"));
    const core::Accessor& indices = accessor(primitive.get("indices"));
    const std::size_t vertices = positions.element_count(), faces = indices.element_count() / 3;
    std::string out = "ply\nformat binary_little_endian 1.0\nelement vertex " + std::to_string(vertices) +
                      "\nproperty float x\nproperty float y\nproperty float z\nproperty float nx\nproperty float ny\n"
                      "property float nz\nelement face " +
                      std::to_string(faces) + "\nproperty list uchar uint vertex_indices\nend_header\n";
    for (std::size_t v = 0; v < vertices; ++v) {
      out.append(reinterpret_cast<const char*>(&positions.data[v * 12]), 12);
      out.append(reinterpret_cast<const char*>(&normals.data[v * 12]), 12);
    }
    for (std::size_t f = 0; f < faces; ++f) {
      out.push_back(3);
      out.append(reinterpret_cast<const char*>(&indices.data[f * 12]), 12);
    }
    std::ofstream(ply, std::ios::binary).write(out.data(), std::streamsize(out.size()));
  }
};

const GridPly& grid_ply() {
  static const GridPly file;
  return file;
}

// The peers' settings: draco_encoder -cl 6 is encoding and decoding speed 4.
core::DracoEncodeOptions peer_options() {
  core::DracoEncodeOptions options;
  options.encoding_speed = 4;
  options.decoding_speed = 4;
  return options;
}

std::vector<std::uint8_t> read_bytes(const fs::path& file) {
  std::vector<std::uint8_t> bytes(fs::file_size(file));
  std::ifstream(file, std::ios::binary).read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
  return bytes;
}

// Arg 1: positions, normals and texture coordinates (beside gltf-transform); Arg 0: the PLY's
// attributes alone (beside draco_encoder).
void BM_CompressWithDraco(benchmark::State& state) {
  static const vantolin::codecs::DracoBridgeCodec codec;
  const GridPly& file = grid_ply();
  const fs::path out = file.dir / "ours.glb";
  std::size_t size = 0;
  for (auto _ : state) {
    auto document = core::load_gltf(read_bytes(state.range(0) ? file.glb : file.glb_no_uvs));
    if (!document) {
      state.SkipWithError(document.error().c_str());
      break;
    }
    auto glb = core::compress_with_draco(*document, codec.encoder(), peer_options());
    if (!glb || !glb->notes.empty()) {
      state.SkipWithError(glb ? glb->notes.front().c_str() : glb.error().c_str());
      break;
    }
    std::ofstream(out, std::ios::binary)
        .write(reinterpret_cast<const char*>(glb->bytes.data()), std::streamsize(glb->bytes.size()));
    size = glb->bytes.size();
  }
  state.counters["out_MB"] = static_cast<double>(size) / 1e6;
}
BENCHMARK(BM_CompressWithDraco)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peer: compression level 6 is encoding and decoding speed 4, with the same bits.
void BM_DracoEncoderPly(benchmark::State& state) {
  const GridPly& file = grid_ply();
  const std::string command = "draco_encoder -cl 6 -qp 14 -qn 10 -qt 12 -i '" + file.ply.string() + "' -o '" +
                              file.drc.string() + "' >/dev/null 2>&1";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("draco_encoder failed (scripts/install-deps.sh installs Debian's draco)");
      break;
    }
  }
  state.counters["out_MB"] = static_cast<double>(fs::file_size(file.drc)) / 1e6;
}
BENCHMARK(BM_DracoEncoderPly)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peer on the same .glb with texture coordinates: node, glTF-Transform's reader, Draco
// (its WebAssembly encoder) and writer.
void BM_GltfTransformDraco(benchmark::State& state) {
  const GridPly& file = grid_ply();
  const fs::path cli = fs::path(VANTOLIN_SOURCE_DIR) / ".deps/npm/node_modules/.bin/gltf-transform";
  const fs::path out = file.dir / "gltf-transform.glb";
  const std::string command = "'" + cli.string() + "' draco '" + file.glb.string() + "' '" + out.string() +
                              "' --method edgebreaker --encode-speed 4 --decode-speed 4 --quantize-position 14"
                              " --quantize-normal 10 --quantize-texcoord 12 >/dev/null 2>&1";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("gltf-transform draco failed (scripts/install-deps.sh installs it)");
      break;
    }
  }
  state.counters["out_MB"] = static_cast<double>(fs::file_size(out)) / 1e6;
}
BENCHMARK(BM_GltfTransformDraco)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
