// Small models with real geometry for splitting: boxes with textured materials, a holding
// node, a skin whose skeleton hangs elsewhere, and an animation moving two of three parts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vantolin-core/model/gltf/write/png.h"
#include "vantolin-core/tests/gltf_fixture.h"

namespace vantolin::core::testing {

class PartsModel {
 public:
  // A mesh of one box primitive (8 corners around `centre`, 12 triangles); with a material
  // index, and skinned to joints 0 and 1 (lower and upper corners) when asked.
  std::string box_mesh(double half, std::array<double, 3> centre, int material = -1, bool skinned = false) {
    std::vector<double> positions, uvs;
    for (int corner = 0; corner < 8; ++corner) {
      uvs.insert(uvs.end(), {(corner & 1) ? 1.0 : 0.0, (corner & 2) ? 1.0 : 0.0});
      positions.push_back(centre[0] + ((corner & 1) ? half : -half));
      positions.push_back(centre[1] + ((corner & 2) ? half : -half));
      positions.push_back(centre[2] + ((corner & 4) ? half : -half));
    }
    const std::vector<double> indices = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                         2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    std::string attributes = "\"POSITION\":" + add(make_accessor(ElementType::Vec3, ComponentType::F32, positions)) +
                             ",\"TEXCOORD_0\":" + add(make_accessor(ElementType::Vec2, ComponentType::F32, uvs));
    if (skinned) {
      std::vector<double> joints, weights;
      for (int corner = 0; corner < 8; ++corner) {
        joints.insert(joints.end(), {(corner & 2) ? 1.0 : 0.0, 0, 0, 0});
        weights.insert(weights.end(), {1, 0, 0, 0});
      }
      attributes += ",\"JOINTS_0\":" + add(make_accessor(ElementType::Vec4, ComponentType::U8, joints));
      attributes += ",\"WEIGHTS_0\":" + add(make_accessor(ElementType::Vec4, ComponentType::F32, weights));
    }
    std::string primitive = "{\"attributes\":{" + attributes +
                            "},\"indices\":" + add(make_accessor(ElementType::Scalar, ComponentType::U16, indices));
    if (material >= 0) primitive += ",\"material\":" + std::to_string(material);
    return "{\"primitives\":[" + primitive + "}]}";
  }

  // A 2×2 PNG of one colour; its index in the image list.
  std::string image(std::uint8_t red) {
    std::vector<std::uint8_t> rgba;
    for (int i = 0; i < 4; ++i) rgba.insert(rgba.end(), {red, 40, 200, 255});
    auto png = encode_texture_png(rgba, 2, 2);
    EXPECT_TRUE(png.ok());
    images_.push_back({.bytes = png.ok() ? *png : std::vector<std::uint8_t>{}, .mime_type = "image/png"});
    return std::to_string(images_.size() - 1);
  }

  // Inverse bind matrices of joints that are only moved, at these world positions.
  std::string inverse_binds(const std::vector<std::array<double, 3>>& joint_positions) {
    std::vector<double> values;
    for (const auto& p : joint_positions) {
      values.insert(values.end(), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -p[0], -p[1], -p[2], 1});
    }
    return add(make_accessor(ElementType::Mat4, ComponentType::F32, values));
  }

  std::string values(ElementType type, const std::vector<double>& v) {
    return add(make_accessor(type, ComponentType::F32, v));
  }

  // The document; `rest` is the root's JSON after "asset" (without the braces).
  GltfDocument document(const std::string& rest) {
    GltfDocument out = document_of(R"({"asset":{"version":"2.0"},)" + rest + "}", accessors_);
    out.images = images_;
    return out;
  }

 private:
  std::string add(Accessor accessor) {
    accessors_.push_back(std::move(accessor));
    return std::to_string(accessors_.size() - 1);
  }

  std::vector<Accessor> accessors_;
  std::vector<GltfImage> images_;
};

// Two textured materials over images 0 and 1 (sampler 0).
inline std::string two_materials(PartsModel& m) {
  const std::string a = m.image(250), b = m.image(20);
  return R"("materials":[{"name":"red","pbrMetallicRoughness":{"baseColorTexture":{"index":0}}},)"
         R"({"name":"blue","pbrMetallicRoughness":{"baseColorTexture":{"index":1}}}],)"
         R"("textures":[{"source":)" +
         a + R"(,"sampler":0},{"source":)" + b + R"(,"sampler":0}],"samplers":[{"magFilter":9728}])";
}

// Two top nodes: "Left", and "Right" with a child sharing Left's mesh.
inline GltfDocument two_top_nodes() {
  PartsModel m;
  const std::string meshes =
      "\"meshes\":[" + m.box_mesh(0.5, {0, 0, 0}, 0) + "," + m.box_mesh(0.3, {0, 0.2, 0}, 1) + "]";
  return m.document(
      R"("scene":0,"scenes":[{"nodes":[0,1]}],"nodes":[{"name":"Left","mesh":0,"translation":[-2,0,0]},)"
      R"({"name":"Right","mesh":1,"translation":[2,0,0],"rotation":[0,0.3826834323650898,0,0.9238795325112867],)"
      R"("scale":[1,2,1],"children":[2]},{"name":"RightChild","mesh":0,"translation":[0,1,0]}],)" +
      meshes + "," + two_materials(m));
}

// One moved, rotated and scaled node holding three parts (the last with a child of its own).
inline GltfDocument held_parts(bool holder_placed = true) {
  PartsModel m;
  const std::string meshes =
      "\"meshes\":[" + m.box_mesh(0.5, {0, 0, 0}, 0) + "," + m.box_mesh(0.25, {0.1, 0, 0}, 1) + "]";
  const std::string placement =
      holder_placed ? R"("translation":[1,2,3],"rotation":[0,0,0.7071067811865476,0.7071067811865476],"scale":[2,2,2],)"
                    : "";
  return m.document(
      R"("scenes":[{"nodes":[0]}],"nodes":[{"name":"Holder",)" + placement +
      R"("children":[1,2,3]},{"name":"A","mesh":0,"translation":[1,0,0]},)"
      R"({"name":"B","mesh":1,"rotation":[0,0,0.7071067811865476,0.7071067811865476]},)"
      R"({"name":"C","mesh":0,"translation":[0,0,-1],"children":[4]},{"name":"C2","mesh":1,"translation":[0,0,2]}],)" +
      meshes + "," + two_materials(m));
}

// "Body" is skinned to "Bone" and "Tip", which hang under the separate top node "Rig".
inline GltfDocument skinned_elsewhere() {
  PartsModel m;
  const std::string body = m.box_mesh(0.5, {0, 2, 0}, 0, true), prop = m.box_mesh(0.4, {0, 0, 0}, 1);
  const std::string binds = m.inverse_binds({{0, 1.5, 0}, {0, 2.5, 0}});
  return m.document(
      R"("scenes":[{"nodes":[0,1,4]}],"nodes":[{"name":"Body","mesh":0,"skin":0},)"
      R"({"name":"Rig","translation":[0,1,0],"children":[2]},{"name":"Bone","translation":[0,0.5,0],"children":[3]},)"
      R"({"name":"Tip","translation":[0,1,0]},{"name":"Prop","mesh":1,"translation":[3,0,0]}],)"
      R"("skins":[{"joints":[2,3],"skeleton":2,"inverseBindMatrices":)" +
      binds + "}],\"meshes\":[" + body + "," + prop + "]," + two_materials(m));
}

// Three top nodes; one animation moves "Spinner" and "Slider" with a sampler each.
inline GltfDocument animated_parts() {
  PartsModel m;
  const std::string meshes = "\"meshes\":[" + m.box_mesh(0.5, {0, 0, 0}, 0) + "," + m.box_mesh(0.3, {0, 0, 0}, 1) + "]";
  const std::string times = m.values(ElementType::Scalar, {0, 1});
  const std::string turns = m.values(ElementType::Vec4, {0, 0, 0, 1, 0, 0.7071067811865476, 0, 0.7071067811865476});
  const std::string moves = m.values(ElementType::Vec3, {0, 2, 0, 0, 3, 0});
  return m.document(
      R"("scenes":[{"nodes":[0,1,2]}],"nodes":[{"name":"Spinner","mesh":0},{"name":"Slider","mesh":1,"translation":[0,2,0]},)"
      R"({"name":"Still","mesh":0,"translation":[3,0,0]}],)" +
      meshes +
      R"(,"animations":[{"name":"move","channels":[{"sampler":0,"target":{"node":1,"path":"translation"}},)"
      R"({"sampler":1,"target":{"node":0,"path":"rotation"}}],"samplers":[{"input":)" +
      times + ",\"output\":" + moves + "},{\"input\":" + times + ",\"output\":" + turns + "}]}]," + two_materials(m));
}

}  // namespace vantolin::core::testing
