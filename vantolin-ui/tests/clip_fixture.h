// Test helper: small clip files made in code: named nodes, animations moving some of them, and
// optionally a one-triangle mesh with a skin over chosen joints.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vantolin-core/tests/anim_fixture.h"
#include "vantolin-ui/animations/workspace.h"
#include "vantolin-ui/animations/worker.h"

namespace vantolin::ui::testing {

struct ClipShape {
  std::vector<std::string> nodes;       // names; "" leaves a node unnamed
  std::vector<std::uint32_t> animated;  // node indices each animation moves (translation)
  std::size_t animations = 1;
  bool mesh = false;
  std::vector<std::uint32_t> skin_joints;  // a skin over these nodes (mesh only)
  std::string extensions_used;             // JSON array text, e.g. R"(["KHR_draco_mesh_compression"])"
};

inline std::vector<std::uint8_t> clip_glb(const ClipShape& shape) {
  core::testing::BinBytes bin;
  bin.f32({0, 1});                       // accessor 0: key times
  bin.f32({0, 0, 0, 0, 1, 0});           // accessor 1: two translations
  bin.f32({0, 0, 0, 1, 0, 0, 0, 1, 0});  // accessor 2: a triangle
  std::string nodes;
  for (std::size_t i = 0; i < shape.nodes.size(); ++i) {
    if (i) nodes += ",";
    nodes += "{";
    if (!shape.nodes[i].empty()) nodes += "\"name\":\"" + shape.nodes[i] + "\"";
    if (shape.mesh && i == 0)
      nodes += std::string(shape.nodes[i].empty() ? "" : ",") + "\"mesh\":0" +
               (shape.skin_joints.empty() ? "" : ",\"skin\":0");
    nodes += "}";
  }
  std::string animations;
  for (std::size_t a = 0; a < shape.animations; ++a) {
    std::string samplers, channels;
    for (std::size_t c = 0; c < shape.animated.size(); ++c) {
      if (c) samplers += ",", channels += ",";
      samplers += R"({"input":0,"output":1})";
      channels += "{\"sampler\":" + std::to_string(c) + ",\"target\":{\"node\":" + std::to_string(shape.animated[c]) +
                  ",\"path\":\"translation\"}}";
    }
    if (a) animations += ",";
    animations +=
        "{\"name\":\"take" + std::to_string(a) + "\",\"samplers\":[" + samplers + "],\"channels\":[" + channels + "]}";
  }
  std::string json = R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],"nodes":[)" + nodes + "]";
  if (!shape.extensions_used.empty()) json += ",\"extensionsUsed\":" + shape.extensions_used;
  if (shape.animations) json += ",\"animations\":[" + animations + "]";
  if (shape.mesh) json += R"(,"meshes":[{"primitives":[{"attributes":{"POSITION":2}}]}])";
  if (!shape.skin_joints.empty()) {
    std::string joints;
    for (std::size_t j = 0; j < shape.skin_joints.size(); ++j)
      joints += (j ? "," : "") + std::to_string(shape.skin_joints[j]);
    json += ",\"skins\":[{\"joints\":[" + joints + "]}]";
  }
  json += R"(,"accessors":[{"bufferView":0,"componentType":5126,"count":2,"type":"SCALAR","min":[0],"max":[1]},)"
          R"({"bufferView":1,"componentType":5126,"count":2,"type":"VEC3"},)"
          R"({"bufferView":2,"componentType":5126,"count":3,"type":"VEC3","min":[0,0,0],"max":[1,1,0]}],)"
          R"("bufferViews":[{"buffer":0,"byteOffset":0,"byteLength":8},{"buffer":0,"byteOffset":8,"byteLength":24},)"
          R"({"buffer":0,"byteOffset":32,"byteLength":36}],"buffers":[{"byteLength":68}]})";
  return core::testing::make_glb(json, bin.bytes);
}

// Named nodes "bone0" … "bone{n-1}".
inline std::vector<std::string> bones(std::size_t n) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < n; ++i) out.push_back("bone" + std::to_string(i));
  return out;
}

inline std::vector<std::uint32_t> first_nodes(std::uint32_t n, std::uint32_t from = 0) {
  std::vector<std::uint32_t> out;
  for (std::uint32_t i = from; i < from + n; ++i) out.push_back(i);
  return out;
}

// A workspace whose jobs run inline, without decoders.
inline AnimationsWorkspace inline_animations() {
  return AnimationsWorkspace(AnimationsRemote::run_inline(animations_runner(nullptr)), nullptr);
}

}  // namespace vantolin::ui::testing
