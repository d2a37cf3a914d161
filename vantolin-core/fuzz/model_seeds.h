// glTF files made by our own writer, as seeds for the fuzz targets that read models and clips: a
// skinned, morphing quad with a sparse accessor and three clips, as .glb, as .gltf with its buffer
// in a data URI, with a Draco-compressed primitive, and clips alone.
#pragma once

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "vantolin-core/common/json/json_reader.h"
#include "vantolin-core/model/gltf/document/glb.h"
#include "vantolin-core/model/gltf/write/write.h"

namespace vantolin::core::fuzzing {

inline Accessor float_accessor(ElementType type, std::vector<float> values) {
  Accessor a{.element_type = type, .component_type = ComponentType::F32};
  a.data.resize(values.size() * 4);
  std::memcpy(a.data.data(), values.data(), a.data.size());
  return a;
}

inline Accessor byte_accessor(ElementType type, ComponentType component, std::vector<std::uint8_t> bytes) {
  return Accessor{.data = std::move(bytes), .element_type = type, .component_type = component};
}

inline JsonObject json_object(std::string_view text) {
  auto parsed = parse_json(text);
  return parsed && parsed->value.if_object() ? *parsed->value.if_object() : JsonObject{};
}

// Three joints (hips > spine > head) skinning a quad with one morph target, its node animated
// by weights; clips with linear, step and cubic-spline samplers on every path.
inline GltfDocument rigged_document(bool with_mesh = true) {
  GltfDocument d;
  const std::vector<float> identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  std::vector<float> inverse_binds;
  for (int j = 0; j < 3; ++j) {
    std::vector<float> m = identity;
    m[13] = -float(j);
    inverse_binds.insert(inverse_binds.end(), m.begin(), m.end());
  }
  d.accessors = {
      float_accessor(ElementType::Vec3, {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}),  // 0 positions
      float_accessor(ElementType::Vec3, {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1}),  // 1 normals
      float_accessor(ElementType::Vec2, {0, 0, 1, 0, 0, 1, 1, 1}),              // 2 uvs
      byte_accessor(ElementType::Vec4, ComponentType::U8, {0, 1, 0, 0, 1, 2, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0}),  // 3
      float_accessor(ElementType::Vec4, {0.5f, 0.5f, 0, 0, 0.75f, 0.25f, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}),      // 4
      byte_accessor(ElementType::Scalar, ComponentType::U16, {0, 0, 1, 0, 2, 0, 1, 0, 3, 0, 2, 0}),           // 5
      float_accessor(ElementType::Vec3, {0, 0, 0, 0, 0, 0, 0, 0, 0.5f, 0, 0, 0}),  // 6 morph, sparse
      float_accessor(ElementType::Mat4, inverse_binds),                            // 7
      float_accessor(ElementType::Scalar, {0, 0.5f, 1}),                           // 8 times
      float_accessor(ElementType::Vec3, {0, 0, 0, 0, 0.5f, 0, 0, 0, 0}),           // 9 translations
      float_accessor(ElementType::Vec4, {0, 0, 0, 1, 0, 0.3827f, 0, 0.9239f, 0, 0.7071f, 0, 0.7071f}),  // 10
      float_accessor(ElementType::Vec3, {1, 1, 1, 1, 2, 1, 1, 1, 1}),                                   // 11 scales
      float_accessor(ElementType::Scalar, {0, 1, 0}),                                                   // 12 weights
      float_accessor(ElementType::Vec3, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1,
                                         0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),  // 13 cubic-spline translations
  };
  d.accessors[6].sparse = true;
  std::string text = R"({"asset":{"version":"2.0","generator":"fuzz seeds"},"scene":0,)"
                     R"("scenes":[{"name":"rig","nodes":[0,3]}],)"
                     R"("nodes":[{"name":"hips","children":[1],"translation":[0,1,0]},)"
                     R"({"name":"spine","children":[2],"rotation":[0,0,0,1]},{"name":"head","scale":[1,1,1]},)";
  if (with_mesh) {
    text +=
        R"({"name":"body","mesh":0,"skin":0}],)"
        R"("meshes":[{"name":"quad","weights":[0],"primitives":[{"attributes":{"POSITION":0,"NORMAL":1,)"
        R"("TEXCOORD_0":2,"JOINTS_0":3,"WEIGHTS_0":4},"indices":5,"material":0,"targets":[{"POSITION":6}]}]}],)"
        R"("materials":[{"name":"skin","pbrMetallicRoughness":{"baseColorTexture":{"index":0}},"doubleSided":true}],)"
        R"("textures":[{"source":0,"sampler":0}],"samplers":[{"magFilter":9728,"wrapS":33071}],)";
  } else {
    text += R"({"name":"body","skin":0}],)";
  }
  text += R"("skins":[{"joints":[0,1,2],"inverseBindMatrices":7,"skeleton":0}],)"
          R"("animations":[{"name":"walk","samplers":[{"input":8,"output":9},{"input":8,"output":10},)"
          R"({"input":8,"output":11,"interpolation":"STEP"},{"input":8,"output":12}],)"
          R"("channels":[{"sampler":0,"target":{"node":1,"path":"translation"}},)"
          R"({"sampler":1,"target":{"node":2,"path":"rotation"}},{"sampler":2,"target":{"node":0,"path":"scale"}})";
  if (with_mesh) text += R"(,{"sampler":3,"target":{"node":3,"path":"weights"}})";
  text += R"(]},{"name":"hop","samplers":[{"input":8,"output":13,"interpolation":"CUBICSPLINE"}],)"
          R"("channels":[{"sampler":0,"target":{"node":0,"path":"translation"}}]},)"
          R"({"name":"turn","samplers":[{"input":8,"output":10,"interpolation":"STEP"}],)"
          R"("channels":[{"sampler":0,"target":{"node":0,"path":"rotation"}}]}]})";
  d.root = json_object(text);
  if (with_mesh) {
    d.images.push_back(GltfImage{.bytes = std::vector<std::uint8_t>(40, 7), .mime_type = "image/png"});
  }
  return d;
}

inline std::string base64(std::span<const std::uint8_t> bytes) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::uint32_t n = std::uint32_t{bytes[i]} << 16 | (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0) |
                            (i + 2 < bytes.size() ? bytes[i + 2] : 0);
    out += kDigits[n >> 18];
    out += kDigits[n >> 12 & 63];
    out += i + 1 < bytes.size() ? kDigits[n >> 6 & 63] : '=';
    out += i + 2 < bytes.size() ? kDigits[n & 63] : '=';
  }
  return out;
}

inline std::string text_of(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The writer's JSON with its buffer as a base64 data URI of the given media type: a .gltf that
// needs no other file.
inline std::string embedded_gltf(const GltfDocument& d, std::string_view media_type) {
  auto written = write_gltf(d);
  if (!written) return {};
  std::string json = written->json;
  const std::size_t at = json.find(R"("buffers":[{)");
  if (at == std::string::npos) return json;
  json.insert(at + 12, R"("uri":"data:)" + std::string(media_type) + ";base64," + base64(written->bin) + R"(",)");
  return json;
}

// A primitive compressed with Draco: its bytes start with the point count as the fuzz targets'
// stand-in decoders read it; the accessors have no views of their own.
inline std::string draco_glb() {
  const std::string json =
      R"({"asset":{"version":"2.0"},"extensionsUsed":["KHR_draco_mesh_compression"],)"
      R"("extensionsRequired":["KHR_draco_mesh_compression"],"buffers":[{"byteLength":16}],)"
      R"("bufferViews":[{"buffer":0,"byteLength":16}],"accessors":[{"type":"VEC3","componentType":5126,)"
      R"("count":3,"min":[0,0,0],"max":[1,1,0]},{"type":"SCALAR","componentType":5123,"count":3}],)"
      R"("meshes":[{"primitives":[{"attributes":{"POSITION":0},"indices":1,"extensions":)"
      R"({"KHR_draco_mesh_compression":{"bufferView":0,"attributes":{"POSITION":0}}}}]}],)"
      R"("nodes":[{"mesh":0}],"scenes":[{"nodes":[0]}]})";
  const std::vector<std::uint8_t> bin = {3, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
  auto glb = pack_glb(std::span(reinterpret_cast<const std::uint8_t*>(json.data()), json.size()), bin);
  return glb ? text_of(*glb) : std::string();
}

// Binary files: the rigged quad, its clips without the mesh, and the Draco primitive.
inline std::vector<std::string> glb_seeds() {
  std::vector<std::string> seeds;
  for (bool mesh : {true, false})
    if (auto glb = write_glb(rigged_document(mesh))) seeds.push_back(text_of(*glb));
  seeds.push_back(draco_glb());
  return seeds;
}

// Every form the glTF reader takes: the binary files and the embedded .gltf of each document.
inline std::vector<std::string> gltf_seeds() {
  std::vector<std::string> seeds = glb_seeds();
  seeds.push_back(embedded_gltf(rigged_document(true), "application/octet-stream"));
  seeds.push_back(embedded_gltf(rigged_document(true), "application/gltf-buffer"));
  seeds.push_back(embedded_gltf(rigged_document(false), ""));
  return seeds;
}

}  // namespace vantolin::core::fuzzing
