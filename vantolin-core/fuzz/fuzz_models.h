// Small models and a fake Draco decoder shared by the model-path fuzz targets.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "vantolin-core/model/gltf/draco/draco_codec.h"
#include "vantolin-core/model/gltf/write/write.h"
#include "vantolin-core/common/json/json_reader.h"

namespace vantolin::core::fuzzing {

// One triangle for every compressed primitive, whatever the bytes.
class TriangleDecoder : public DracoDecoder {
 public:
  Result<DecodedDracoPrimitive> decode(std::span<const std::uint8_t> bytes,
                                       std::span<const DracoAttributeRequest> requests) const override {
    // Gives callers a failure path to exercise, and keeps the modulo by bytes.size() below from
    // dividing by zero.
    if (bytes.empty()) return fail("Draco: empty");
    DecodedDracoPrimitive out{.indices = {0, 1, 2}, .point_count = 3};
    for (const DracoAttributeRequest& r : requests) {
      const std::size_t size = component_size(r.component_type);
      // Nine components are three points of three each, whatever element type was requested; only
      // the component size varies.
      std::vector<std::uint8_t> values(9 * size);
      // The input repeats when short and each value is reduced to 0, 1 or 2: bytes {4, 5} give 1,
      // 2, 1, 2 and so on.
      for (std::size_t i = 0; i < 9; ++i)
        write_component_f64(r.component_type, double(bytes[i % bytes.size()] % 3), std::span(values).subspan(i * size));
      // Attributes are returned in request order.
      out.attributes.push_back(std::move(values));
    }
    return out;
  }
};

// A quad with normals and a tangent, two images and a texture, as GLB bytes.
inline std::string seed_glb() {
  GltfDocument d;
  const auto floats = [](std::vector<float> v) {
    Accessor a{.element_type = ElementType::Vec3, .component_type = ComponentType::F32};
    a.data.resize(v.size() * 4);
    std::memcpy(a.data.data(), v.data(), a.data.size());
    return a;
  };
  d.accessors.push_back(floats({0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 0, 0, 1, 1, 0.5f, 0, 1, 0}));
  d.accessors.push_back(floats({0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1}));
  // The helper labels its data Vec3, so the type is corrected before the accessor is stored: 24
  // floats are then six Vec4 tangents, matching the six positions and normals.
  Accessor tangent = floats({1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1});
  tangent.element_type = ElementType::Vec4;
  d.accessors.push_back(tangent);
  auto parsed =
      parse_json(R"({"asset":{"version":"2.0"},"meshes":[{"primitives":[{"attributes":)"
                 R"({"POSITION":0,"NORMAL":1,"TANGENT":2},"material":0}]}],"materials":[{"pbrMetallicRoughness":)"
                 R"({"baseColorTexture":{"index":0}}}],"textures":[{"source":0}],"nodes":[{"mesh":0}],)"
                 R"("scenes":[{"nodes":[0]}]})");
  // If the text did not parse, the root would stay at its default.
  if (parsed && parsed->value.if_object()) d.root = *parsed->value.if_object();
  // The lengths 90 and 13 differ so an edit can tell the images apart; they equal the second
  // bytes, 0x5a and 0x0d, of the seeds in glb_patch_fuzz.cpp, which become the edit's source
  // length.
  d.images.push_back(GltfImage{.bytes = std::vector<std::uint8_t>(90, 7), .mime_type = "image/png"});
  d.images.push_back(GltfImage{.bytes = std::vector<std::uint8_t>(13, 9), .mime_type = "image/jpeg"});
  auto glb = write_glb(d);
  // An empty string means the write failed.
  return glb ? std::string(glb->begin(), glb->end()) : std::string();
}

}  // namespace vantolin::core::fuzzing
