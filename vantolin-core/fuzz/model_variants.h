// Seeds one edit away from our own writer's files: each takes one check of a model or clip reader
// the other way (a member of the wrong kind, an index past its list, a field out of range), so the
// fuzzers start past each of them instead of having to find the bytes that reach them.
#pragma once

#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vantolin-core/fuzz/model_seeds.h"

namespace vantolin::core::fuzzing {

// Text edits made one after another, each on the first place its text is found.
using TextEdits = std::vector<std::pair<std::string_view, std::string_view>>;

// The text with every edit made; empty when one of them finds nothing to replace.
inline std::string edited(std::string text, const TextEdits& edits) {
  for (const auto& [from, to] : edits) {
    const std::size_t at = text.find(from);
    if (at == std::string::npos) return {};
    text.replace(at, from.size(), to);
  }
  return text;
}

// A .glb whose JSON chunk has the edits made, with its BIN chunk as it was.
inline std::string glb_edited(const std::string& glb, const TextEdits& edits) {
  const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(glb.data()), glb.size());
  auto chunks = read_glb_container(bytes);
  if (!chunks) return {};
  const std::string json = edited(std::string(chunks->json.begin(), chunks->json.end()), edits);
  if (json.empty()) return {};
  auto packed = pack_glb(std::span(reinterpret_cast<const std::uint8_t*>(json.data()), json.size()),
                         chunks->bin.value_or(std::span<const std::uint8_t>{}));
  return packed ? text_of(*packed) : std::string();
}

inline void add_each(std::vector<std::string>& seeds, std::vector<std::string> more) {
  for (std::string& seed : more)
    if (!seed.empty()) seeds.push_back(std::move(seed));
}

// Twelve nodes, each moved, turned and scaled over its own number of keys, in four clips with
// every interpolation; enough distinct key times that the writer's sharing map grows and is searched.
inline GltfDocument many_tracks_document() {
  GltfDocument d;
  std::string nodes, animations;
  const char* interpolations[] = {"LINEAR", "STEP", "CUBICSPLINE", "LINEAR"};
  std::vector<std::string> channels(4), samplers(4);
  int sampler_count[4] = {};
  for (int n = 0; n < 12; ++n) {
    const int keys = 2 + n % 7;
    const int clip = n % 4;
    const int per_key = clip == 2 ? 3 : 1;
    std::vector<float> times, moves, turns, scales;
    for (int k = 0; k < keys; ++k) {
      times.push_back(float(k) / float(keys - 1) * float(1 + n % 3));
      for (int p = 0; p < per_key; ++p) {
        moves.insert(moves.end(), {float(n), float(k) * 0.25f, 0});
        const float half = 0.05f * float(k + n);
        turns.insert(turns.end(), {0, std::sin(half), 0, std::cos(half)});
        scales.insert(scales.end(), {1, 1 + 0.1f * float(k), 1});
      }
    }
    const std::size_t first = d.accessors.size();
    d.accessors.push_back(float_accessor(ElementType::Scalar, times));
    d.accessors.push_back(float_accessor(ElementType::Vec3, moves));
    d.accessors.push_back(float_accessor(ElementType::Vec4, turns));
    d.accessors.push_back(float_accessor(ElementType::Vec3, scales));
    nodes += (n ? "," : "") + std::string(R"({"name":"bone)") + std::to_string(n) + "\"" +
             (n % 4 != 3 ? R"(,"children":[)" + std::to_string(n + 1) + "]" : std::string()) + "}";
    const char* paths[] = {"translation", "rotation", "scale"};
    for (int p = 0; p < 3; ++p) {
      const std::string comma = sampler_count[clip] ? "," : "";
      samplers[clip] += comma + R"({"input":)" + std::to_string(first) + R"(,"output":)" +
                        std::to_string(first + 1 + p) + R"(,"interpolation":")" + interpolations[clip] + "\"}";
      channels[clip] += comma + R"({"sampler":)" + std::to_string(sampler_count[clip]++) + R"(,"target":{"node":)" +
                        std::to_string(n) + R"(,"path":")" + paths[p] + "\"}}";
    }
  }
  for (int clip = 0; clip < 4; ++clip) {
    animations += (clip ? "," : "") + std::string(R"({"name":"clip)") + std::to_string(clip) + "\"" +
                  (clip == 1 ? R"(,"extras":{"loop":true})" : "") + R"(,"samplers":[)" + samplers[clip] +
                  R"(],"channels":[)" + channels[clip] + "]}";
  }
  d.root = json_object(R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0,4,8]}],"nodes":[)" + nodes +
                       R"(],"animations":[)" + animations + "]}");
  return d;
}

// The rigged quad's clips with a key at an infinite time, which no reader may take.
inline GltfDocument endless_clip_document() {
  GltfDocument d = rigged_document(false);
  d.accessors[8] = float_accessor(ElementType::Scalar, {0, std::numeric_limits<float>::infinity(), 1});
  return d;
}

// Edits of the rigged quad's JSON for the clip, rig and clip-writing code: channels and samplers of
// every kind the reader skips or refuses, rest poses as matrices and of the wrong length, skins and
// meshes with odd members, node extensions the writer strips, and views the writer cannot copy.
inline std::vector<TextEdits> clip_edits() {
  return {
      {{R"("target":{"node":1,"path":"translation"})", R"("target":{"node":1,"path":"pointer"})"}},
      {{R"("target":{"node":1,)",
        R"("target":{"extensions":{"KHR_animation_pointer":{"pointer":"/nodes/1/translation"}},"node":1,)"}},
      {{R"("target":{"node":1,)", R"("target":{"node":null,)"}},
      {{R"("target":{"node":1,)", R"("target":{"node":-1,)"}},
      {{R"("target":{"node":1,)", R"("target":{"node":"1",)"}},
      {{R"("channels":[{"sampler":0,)",
        R"("channels":[7,{},{"target":{}},{"sampler":0,"target":{"path":"scale"}},{"sampler":0,)"}},
      {{R"("channels":[{"sampler":0,)", R"("channels":[{"sampler":9,)"}},
      {{R"("channels":[{"sampler":0,)", R"("channels":[{"sampler":"x",)"}},
      {{R"("output":9,"interpolation":"LINEAR")", R"("output":9)"}},
      {{R"("output":9,"interpolation":"LINEAR")", R"("output":9,"interpolation":null)"}},
      {{R"("output":9,"interpolation":"LINEAR")", R"("output":9,"interpolation":"SMOOTH")"}},
      {{R"({"input":8,"output":12,)", R"({"input":9,"output":12,)"}},
      {{R"("path":"translation")", R"("path":"rotation")"}},
      {{R"({"input":8,"output":9,)", R"({"input":0,"output":9,)"}},
      {{R"({"input":8,"output":9,)", R"({"input":99,"output":9,)"}},
      {{R"({"input":8,"output":9,)", R"({"input":8,"output":"x",)"}},
      {{R"("path":"scale")", R"("path":"visibility")"}},
      {{R"("path":"scale")", R"("path":"visibility")"}, {R"({"input":8,"output":11,)", R"({"input":8,"output":7,)"}},
      {{R"("animations":[)", R"("animations":[7,{"name":5},{"channels":7},)"}},
      {{R"({"name":"walk",)", R"({"name":"walk","extras":{"loop":true},)"}},
      {{R"({"name":"head")", R"({"name":"head","matrix":[1,0,0,0,0,1,0,0,0,0,1,0,0,2,0,1])"}},
      {{R"({"name":"spine",)", R"({"name":"hips",)"}},
      {{R"("nodes":[{"name":"hips")", R"("nodes":[7,{"name":""},{"name":5},{"name":"hips")"}},
      {{R"("joints":[0,1,2])", R"("joints":[0,"x",99,1,2,0])"}},
      {{R"("skins":[)", R"("skins":[7,)"}},
      {{R"("translation":[0,1,0])", R"("translation":[0,1])"}},
      {{R"("translation":[0,1,0])", R"("translation":null)"}},
      {{R"("max":[1,1,0],"min":[0,0,0])", R"("max":[1,1,0],"min":null)"}},
      {{R"("max":[1,1,0])", R"("max":[1,"a"])"}},
      {{R"("POSITION":0,)", R"("POSITION":99,)"}},
      {{R"({"name":"head")", R"({"name":"head","extensions":{"EXT_mesh_gpu_instancing":{"attributes":{"SCALE":1}}})"}},
      {{R"({"name":"head")", R"({"name":"head","extensions":{"EXT_mesh_gpu_instancing":{}})"}},
      {{R"({"name":"head")", R"({"name":"head","extensions":[])"}},
      {{R"({"name":"head")", R"({"name":"head","extensions":[1])"}},
      {{R"({"name":"head")", R"({"name":"head","extensions":true)"}},
      {{R"({"name":"head")", R"({"name":"head","extensions":0)"}},
      {{R"({"name":"head")", R"({"name":"head","extensions":"x")"}},
      {{R"({"name":"head")", R"({"name":"head","extensions":{"KHR_x":{}})"}},
      {{R"("asset":)", R"("extensionsUsed":["KHR_materials_unlit","KHR_texture_transform","EXT_x",5],)"
                       R"("extensionsRequired":["KHR_mesh_quantization"],"asset":)"}},
      {{R"("indices":5,)", R"("indices":8,)"}},
      {{R"("indices":5,)", R"("indices":null,)"}},
      {{R"("inverseBindMatrices":7,)", R"("inverseBindMatrices":null,)"}},
      {{R"("inverseBindMatrices":7,)", R"("inverseBindMatrices":8,)"}},
      {{R"("targets":[{"POSITION":6}])", R"("targets":[{"POSITION":8}])"}},
      {{R"("targets":[{"POSITION":6}])", R"("targets":[7,{"POSITION":6}])"}},
      {{R"("meshes":[{)", R"("meshes":[7,{"primitives":7},{"primitives":[7]},{)"}},
      {{R"({"buffer":0,"byteOffset":0,)", R"({"buffer":1,"byteOffset":0,)"}},
      {{R"({"buffer":0,"byteOffset":0,)", R"({"buffer":null,"byteOffset":0,)"}},
      {{R"({"buffer":0,"byteOffset":0,)", R"({"buffer":0,"byteOffset":-4,)"}},
      {{R"("byteOffset":0,"byteLength":208,)", R"("byteOffset":0,)"}},
      {{R"("bufferView":2,"byteOffset":0})", R"("bufferView":99,"byteOffset":0})"}},
      {{R"("byteLength":40})", R"("byteLength":100000})"}},
      {{R"("count":3,"max":[1],"min":[0],"bufferView":6)", R"("count":0,"max":[1],"min":[0],"bufferView":6)"}},
      {{R"({"input":8,"output":9,)", R"({"input":8,"output":10,)"}},
      {{R"({"name":"hop","samplers":[)", R"({"name":"hop","samplers":[7,)"}},
      {{R"({"name":"hop","samplers":[)", R"({"name":"hop","samplerz":[)"}},
      {{R"("target":{"node":1,)", R"("target":{"node":77,)"}},
      {{R"({"name":"spine",)", R"({"name":5,)"}},
      // Clip accessors of other kinds and sizes, and ones the clip reader refuses; the counts give
      // messages with numbers of every length.
      {{R"("count":3,"bufferView":6,"byteOffset":12})", R"("count":300})"}},
      {{R"("count":3,"bufferView":6,"byteOffset":12})", R"("count":3000})"}},
      {{R"("count":3,"bufferView":6,"byteOffset":12})", R"("count":40000})"}},
      {{R"("count":3,"bufferView":6,"byteOffset":12})", R"("count":400000})"}},
      {{R"("count":3,"bufferView":6,"byteOffset":132})", R"("count":10})"}},
      {{R"("count":3,"bufferView":6,"byteOffset":132})", R"("count":100})"}},
      {{R"("count":3,"bufferView":6,"byteOffset":132})", R"("count":1000})"}},
      {{R"("count":3,"bufferView":6,"byteOffset":132})", R"("count":100000})"}},
      {{R"("count":3,"bufferView":6,"byteOffset":12})", R"("count":-1,"bufferView":6,"byteOffset":12})"}},
      {{R"("count":3,"bufferView":6,"byteOffset":12})", R"("count":3,"bufferView":66,"byteOffset":12})"}},
      {{R"("count":3,"bufferView":6,"byteOffset":12})",
        R"("count":3,"bufferView":6,"byteOffset":12,"sparse":{"count":1}})"}},
      {{R"("type":"VEC3","componentType":5126,"count":3,"bufferView":6)",
        R"("type":"VEC7","componentType":5126,"count":3,"bufferView":6)"}},
      {{R"("type":"VEC4","componentType":5126,"count":3,"bufferView":6)",
        R"("type":"VEC4","componentType":5122,"normalized":true,"count":3,"bufferView":6)"}},
      {{R"("type":"VEC4","componentType":5126,"count":3,"bufferView":6)",
        R"("type":"VEC4","componentType":5121,"normalized":true,"count":3,"bufferView":6)"}},
      {{R"("type":"VEC4","componentType":5126,"count":3,"bufferView":6)",
        R"("type":"VEC4","componentType":5120,"count":3,"bufferView":6)"}},
      {{R"({"buffer":0,"byteOffset":428,"byteLength":252})",
        R"({"buffer":0,"byteOffset":428,"byteLength":252,"byteStride":16})"}},
      {{R"({"buffer":0,"byteOffset":428,"byteLength":252})", R"({"buffer":2,"byteOffset":428,"byteLength":252})"}},
      {{R"({"buffer":0,"byteOffset":428,"byteLength":252})", R"({"buffer":0,"byteOffset":999428,"byteLength":252})"}},
      {{R"({"buffer":0,"byteOffset":428,"byteLength":252})", R"({"buffer":0,"byteOffset":428.5,"byteLength":252})"}},
  };
}

// The clip files: our own writer's, each clip edit of the rigged quad, many tracks, an endless key.
inline std::vector<std::string> clip_seeds() {
  std::vector<std::string> seeds = glb_seeds();
  const std::string rigged = seeds.front();
  for (const TextEdits& edits : clip_edits()) add_each(seeds, {glb_edited(rigged, edits)});
  for (const GltfDocument& d : {many_tracks_document(), endless_clip_document()})
    if (auto glb = write_glb(d)) seeds.push_back(text_of(*glb));
  return seeds;
}

// Edits of the embedded rigged quad for the model reader: the version and extension checks, every
// kind of bad buffer, view, accessor, image and sparse member, each form of data URI and media
// type, other component types and strides, and data past the budget.
inline std::vector<TextEdits> gltf_edits() {
  return {
      {{R"("version":"2.0")", R"("version":"1.0")"}},
      {{R"("version":"2.0")", R"("version":2)"}},
      {{R"("version":"2.0")", R"("version":[2])"}},
      {{R"("asset":{"version":"2.0",)", R"("asset":{)"}},
      {{R"("asset":)", R"("extensionsRequired":["KHR_unknown"],"asset":)"}},
      {{R"("asset":)", R"("extensionsUsed":["EXT_meshopt_compression"],"asset":)"}},
      {{R"("asset":)",
        R"("extensionsRequired":["KHR_texture_transform",7,"KHR_mesh_quantization","EXT_mesh_gpu_instancing"],)"
        R"("extensionsUsed":["KHR_texture_transform","KHR_materials_unlit"],"asset":)"}},
      {{R"("buffers":[{)", R"("buffers":[7,{)"}},
      {{R"("bufferViews":[)", R"("bufferViews":7,"x":[)"}},
      {{R"("uri":"data:)", R"("uri":7,"x":"data:)"}},
      {{R"("uri":"data:)", R"("uri":"buffer.bin","x":")"}},
      {{R"(;base64,)", R"(;base64)"}},
      {{R"(;base64,)", R"(,)"}},
      {{R"(;base64,AAAA)", R"(;base64,-_-_)"}},
      {{R"(;base64,AAAA)", R"(;base64,A=AA)"}},
      {{R"(;base64,AAAA)", R"(;base64,A A*A)"}},
      {{R"({"buffer":0,"byteOffset":680)", R"({"buffer":1,"byteOffset":680)"}},
      {{R"({"buffer":0,"byteOffset":680)", R"({"buffer":-1,"byteOffset":680)"}},
      {{R"({"buffer":0,"byteOffset":680)", R"({"byteOffset":680)"}},
      {{R"("byteOffset":680,)", R"("byteOffset":"x",)"}},
      {{R"("byteOffset":680,)", R"("byteOffset":9999,)"}},
      {{R"("byteLength":40})", R"("byteLength":1.5})"}},
      {{R"(,"byteLength":40})", R"(})"}},
      {{R"("byteStride":52)", R"("byteStride":true)"}},
      {{R"("byteStride":52)", R"("byteStride":16)"}},
      {{R"("byteStride":52)", R"("byteStride":0)"}, {R"("count":4,"max":[1,1,0])", R"("count":100000,"max":[1,1,0])"}},
      {{R"("type":"VEC3")", R"("type":"VEC5")"}},
      {{R"("type":"VEC3")", R"("type":3)"}},
      {{R"("componentType":5126,"count":4,"max")", R"("componentType":5000,"count":4,"max")"}},
      {{R"("componentType":5126,"count":4,"max")", R"("componentType":"5126","count":4,"max")"}},
      {{R"("count":4,"max":[1,1,0])", R"("count":-4,"max":[1,1,0])"}},
      {{R"("count":4,"max":[1,1,0])", R"("max":[1,1,0])"}},
      {{R"("count":4,"max":[1,1,0])", R"("count":400,"max":[1,1,0])"}},
      {{R"("bufferView":1,"byteOffset":0})", R"("bufferView":99,"byteOffset":0})"}},
      {{R"("bufferView":1,"byteOffset":0})", R"("bufferView":"a","byteOffset":0})"}},
      {{R"("bufferView":1,"byteOffset":0})", R"("bufferView":1,"byteOffset":-1})"}},
      {{R"("count":6,"bufferView":2)", R"("count":600,"bufferView":2)"}},
      {{R"("componentType":5123,"count":6)", R"("componentType":5125,"count":3)"}},
      {{R"("componentType":5121,"count":4)", R"("componentType":5120,"normalized":true,"count":4)"}},
      {{R"("componentType":5121,"count":4)", R"("componentType":5121,"normalized":1,"count":4)"}},
      {{R"("componentType":5121,"count":4)", R"("componentType":5122,"normalized":true,"count":2)"}},
      {{R"("type":"VEC4","componentType":5126,"count":4)", R"("type":"VEC4","componentType":5131,"count":8)"}},
      {{R"("type":"VEC4","componentType":5126,"count":4)", R"("type":"MAT2","componentType":5130,"count":1)"}},
      {{R"("count":3,"bufferView":5,"byteOffset":0})", R"("count":3,"byteOffset":0})"}},
      {{R"("count":3,"bufferView":5,"byteOffset":0})", R"("count":3000000,"byteOffset":0})"}},
      {{R"("count":3,"bufferView":5,"byteOffset":0})", R"("count":600000})"},
       {R"("targets":[{"POSITION":6}])", R"("targets":[{"POSITION":7}])"}},
      {{R"("bufferView":0})", R"("bufferView":9})"}},
      {{R"("bufferView":0})", R"("bufferView":"x"})"}},
      {{R"({"mimeType":"image/png","bufferView":0})", R"({"mimeType":"image/png"})"}},
      {{R"({"mimeType":"image/png","bufferView":0})", R"({"mimeType":"image/png","bufferView":0},{"bufferView":0})"}},
      {{R"({"mimeType":"image/png","bufferView":0})",
        R"({"uri":"data:image/jpeg;base64,/9j/4AAQ"},{"uri":"data:image/png,PNG"},{"uri":"data:image/x-icon;a,b"},)"
        R"({"uri":"data:model/gltf-binary;base64,Z2xURg=="},{"uri":"data:model/gltf+json,{}"},)"
        R"({"uri":"data:application/octet-stream;base64,AA"},{"uri":"data:,x.jpg"},{"uri":"data:,y.JPEG"},)"
        R"({"uri":"dir\\data:,shot.webp"},{"uri":"data:,"},{"uri":"data:image/,z"},{"uri":7,"bufferView":0})"}},
      {{R"({"mimeType":"image/png","bufferView":0})", R"({"uri":"photo.webp"})"}},
      {{R"({"mimeType":"image/png","bufferView":0})", R"({"uri":"data:image/png"})"}},
      {{R"({"mimeType":"image/png","bufferView":0})", R"({"mimeType":7,"uri":"data:image/png;base64,iVBO"})"}},
      {{R"("sparse":{"count":1,)", R"("sparse":{"count":"x",)"}},
      {{R"("sparse":{"count":1,)", R"("sparse":{)"}},
      {{R"("sparse":{"count":1,)", R"("sparse":{"count":3,)"}},
      {{R"("sparse":{)", R"("sparse":7,"x":{)"}},
      {{R"("byteOffset":0,"componentType":5121})", R"("byteOffset":0,"componentType":5000})"}},
      {{R"("byteOffset":0,"componentType":5121})", R"("byteOffset":0,"componentType":5123})"}},
      {{R"("byteOffset":0,"componentType":5121})", R"("byteOffset":0,"componentType":5126})"}},
      {{R"("byteOffset":0,"componentType":5121})", R"("byteOffset":-2,"componentType":5121})"}},
      {{R"("indices":{"bufferView":3,)", R"("indices":{)"}},
      {{R"("indices":{"bufferView":3,)", R"("indices":{"bufferView":33,)"}},
      {{R"("indices":{"bufferView":3,)", R"("indices":{"bufferView":"3",)"}},
      {{R"("indices":{"bufferView":3,)", R"("indices":7,"x":{"bufferView":3,)"}},
      {{R"("values":{"bufferView":4,"byteOffset":0})", R"("values":{})"}},
      {{R"("values":{"bufferView":4,"byteOffset":0})", R"("values":{"bufferView":4,"byteOffset":"0"})"}},
      {{R"("values":{"bufferView":4,"byteOffset":0})", R"("values":{"bufferView":4,"byteOffset":8})"}},
      {{R"("values":{"bufferView":4,"byteOffset":0})", R"("values":{"bufferView":"x"})"}},
      {{R"("sparse":{)", R"("bufferView":1,"sparse":{)"}},
      {{R"("indices":5,)", R"("indices":99,)"}},
      {{R"("POSITION":0,)", R"("POSITION":"a",)"}},
      {{R"("inverseBindMatrices":7,)", R"("inverseBindMatrices":7.5,)"}},
      {{R"("accessors":[)", R"("accessors":7,"x":[)"}},
      {{R"("accessors":[)", R"("accessors":[7,)"}},
      {{R"("images":[)", R"("images":{},"x":[)"}},
      {{R"("bufferViews":[)", R"("bufferViews":[[],)"}},
      // Faults in the last view and accessor, and indices of other lengths, for the messages.
      {{R"({"buffer":0,"byteOffset":428,"byteLength":252})", R"({"buffer":0,"byteOffset":428})"}},
      {{R"("count":9,"bufferView":6,"byteOffset":144})", R"("count":9,"bufferView":6,"byteOffset":144,"type":"VEC9")"}},
      {{R"("count":9,"bufferView":6,"byteOffset":144})", R"("count":9,"bufferView":12345,"byteOffset":144})"}},
      {{R"("bufferView":0})", R"("bufferView":123})"}},
      {{R"("bufferView":0})", R"("bufferView":1234567})"}},
      {{R"({"buffer":0,"byteOffset":680)", R"({"buffer":42,"byteOffset":680)"}},
      {{R"({"buffer":0,"byteOffset":680)", R"({"buffer":123456,"byteOffset":680)"}},
  };
}

// The model reader's files: our own writer's, each edit of the embedded quad, its clips as a
// .gltf, and the binary quad without its BIN chunk.
inline std::vector<std::string> gltf_variant_seeds() {
  std::vector<std::string> seeds;
  const std::string embedded = embedded_gltf(rigged_document(true), "application/octet-stream");
  for (const TextEdits& edits : gltf_edits()) add_each(seeds, {edited(embedded, edits)});
  // The Draco primitive naming a view it lacks, and decoded without the extension declared.
  const std::string draco = draco_glb();
  add_each(seeds, {glb_edited(draco, {{R"("bufferView":0,"attributes")", R"("bufferView":5,"attributes")"}}),
                   glb_edited(draco, {{R"("extensionsUsed":["KHR_draco_mesh_compression"],)", ""}})});
  if (auto written = write_gltf(rigged_document(true))) {
    auto glb =
        pack_glb(std::span(reinterpret_cast<const std::uint8_t*>(written->json.data()), written->json.size()), {});
    if (glb) seeds.push_back(text_of(*glb));
  }
  return seeds;
}

// A .glb with four bytes at `offset` set to `value`, or cut to `offset` bytes when `value` is none.
inline std::string glb_patched(std::string glb, std::size_t offset, std::optional<std::uint32_t> value) {
  if (!value) return glb.substr(0, std::min(offset, glb.size()));
  if (offset + 4 > glb.size()) return {};
  for (int i = 0; i < 4; ++i) glb[offset + i] = static_cast<char>(*value >> (8 * i));
  return glb;
}

// Container faults of our own .glb: short files, a wrong magic, version or chunk type, chunk lengths
// past the end, a BIN chunk of another type, and bytes after the last chunk.
inline std::vector<std::string> glb_container_seeds() {
  std::vector<std::string> seeds;
  const std::string glb = glb_seeds().front();
  const std::uint32_t json_length = static_cast<std::uint8_t>(glb[12]) | static_cast<std::uint8_t>(glb[13]) << 8 |
                                    static_cast<std::uint8_t>(glb[14]) << 16;
  const std::size_t bin = 20 + json_length;
  const std::pair<std::size_t, std::optional<std::uint32_t>> patches[] = {
      {8, std::nullopt}, {16, std::nullopt}, {0, 0x46546C68}, {4, 1},  {16, 0x4E4F534B},        {12, 0x7FFFFFFF},
      {bin, 0x7FFFFFFF}, {bin + 4, 0x42},    {bin, 0},        {12, 0}, {bin + 4, std::nullopt},
  };
  for (const auto& [offset, value] : patches) add_each(seeds, {glb_patched(glb, offset, value)});
  // Lengths and files of other sizes, for the numbers in the messages.
  for (std::uint32_t length : {4000u, 99999u, 1000000u}) add_each(seeds, {glb_patched(glb, 12, length)});
  for (std::uint32_t length : {1000u, 123456u, 12345678u}) add_each(seeds, {glb_patched(glb, bin, length)});
  for (std::size_t cut : {std::size_t{25}, std::size_t{120}, std::size_t{1500}, bin + 13, bin + 58, bin + 308})
    add_each(seeds, {glb_patched(glb, cut, {})});
  seeds.push_back(glb + std::string(5, '\0'));
  return seeds;
}

}  // namespace vantolin::core::fuzzing
