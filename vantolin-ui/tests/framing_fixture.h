// Test helper: a box model made in code, optionally with a clip that lifts it, a skinned leg that
// walks, and how far out in the picture a camera shows a box.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "vantolin-core/model/mat4.h"
#include "vantolin-ui/view3d/bounds.h"

namespace vantolin::ui::testing {

namespace framing_detail {

inline void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

template <class T>
void put(std::vector<std::uint8_t>& out, std::initializer_list<T> values) {
  for (T v : values) {
    std::uint8_t raw[sizeof(T)];
    std::memcpy(raw, &v, sizeof(T));
    out.insert(out.end(), raw, raw + sizeof(T));
  }
}

// A binary glTF of the JSON text (padded with spaces) and the binary chunk (4-byte sized).
inline std::vector<std::uint8_t> glb(std::string json, const std::vector<std::uint8_t>& bin) {
  while (json.size() % 4) json += ' ';
  std::vector<std::uint8_t> out{'g', 'l', 'T', 'F'};
  put_u32(out, 2);
  put_u32(out, static_cast<std::uint32_t>(12 + 8 + json.size() + 8 + bin.size()));
  put_u32(out, static_cast<std::uint32_t>(json.size()));
  out.insert(out.end(), {'J', 'S', 'O', 'N'});
  out.insert(out.end(), json.begin(), json.end());
  put_u32(out, static_cast<std::uint32_t>(bin.size()));
  out.insert(out.end(), {'B', 'I', 'N', 0});
  out.insert(out.end(), bin.begin(), bin.end());
  return out;
}

}  // namespace framing_detail

// One box from `lo` to `hi` on the root node "Body"; with `lift`, a one-second clip "Lift" that
// holds the node `lift` above its place, so what is drawn lies beside the model's resting box.
inline std::vector<std::uint8_t> box_glb(std::array<float, 3> lo, std::array<float, 3> hi, float lift = 0) {
  using framing_detail::put;
  std::vector<std::uint8_t> bin;
  for (int c = 0; c < 8; ++c) put<float>(bin, {c & 1 ? hi[0] : lo[0], c & 2 ? hi[1] : lo[1], c & 4 ? hi[2] : lo[2]});
  // Two triangles a face; the views cull nothing the test looks at.
  put<std::uint16_t>(bin, {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                           2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5});
  put<float>(bin, {0, 1, 0, lift, 0, 0, lift, 0});
  auto list = [](const std::array<float, 3>& v) {
    return "[" + std::to_string(v[0]) + "," + std::to_string(v[1]) + "," + std::to_string(v[2]) + "]";
  };
  std::string json = R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],)"
                     R"("nodes":[{"name":"Body","mesh":0}],)"
                     R"("meshes":[{"primitives":[{"attributes":{"POSITION":0},"indices":1}]}],)";
  if (lift != 0)
    json += R"("animations":[{"name":"Lift","samplers":[{"input":2,"output":3}],)"
            R"("channels":[{"sampler":0,"target":{"node":0,"path":"translation"}}]}],)";
  json += R"("accessors":[{"bufferView":0,"componentType":5126,"count":8,"type":"VEC3","min":)" + list(lo) +
          ",\"max\":" + list(hi) +
          R"(},{"bufferView":1,"componentType":5123,"count":36,"type":"SCALAR"},)"
          R"({"bufferView":2,"componentType":5126,"count":2,"type":"SCALAR","min":[0],"max":[1]},)"
          R"({"bufferView":3,"componentType":5126,"count":2,"type":"VEC3"}],)"
          R"("bufferViews":[{"buffer":0,"byteOffset":0,"byteLength":96},{"buffer":0,"byteOffset":96,"byteLength":72},)"
          R"({"buffer":0,"byteOffset":168,"byteLength":8},{"buffer":0,"byteOffset":176,"byteLength":24}],)"
          R"("buffers":[{"byteLength":200}]})";
  return framing_detail::glb(json, bin);
}

// How far out in the picture the box's farthest corner lies: the largest |x| or |y| of a corner in
// normalised device coordinates (1 is the picture's edge); infinity when a corner is not in front.
inline double box_fill(const core::Mat4& view, const core::Mat4& projection, const Bounds& box) {
  const core::Mat4 m = core::mat4_mul(projection, view);
  double fill = 0;
  for (int c = 0; c < 8; ++c) {
    const double p[3] = {c & 1 ? box.max[0] : box.min[0], c & 2 ? box.max[1] : box.min[1],
                         c & 4 ? box.max[2] : box.min[2]};
    double clip[4];
    for (int r = 0; r < 4; ++r) clip[r] = m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2] + m[12 + r];
    if (!(clip[3] > 0)) return INFINITY;
    fill = std::max({fill, std::abs(clip[0] / clip[3]), std::abs(clip[1] / clip[3])});
  }
  return fill;
}

// Every corner of the box in front of the eye and inside the picture.
inline bool holds_box(const core::Mat4& view, const core::Mat4& projection, const Bounds& box) {
  return box_fill(view, projection, box) <= 1;
}

// A skinned leg that walks: a box from y −1.5 to 0.5 whose top follows the joint "hips" and whose
// bottom the joint "leg" a metre under it, and a clip "Walk" of four keys a second apart that
// carries the hips out to x = 8 and back to 4 while the leg swings 45° each way. Its first pose
// stands at the origin, so a framing of the first pose alone loses it. `name` names the clip.
inline std::vector<std::uint8_t> walking_leg_glb(const std::string& name = "Walk") {
  using framing_detail::put;
  std::vector<std::uint8_t> bin;
  const float lo[3] = {-0.2f, -1.5f, -0.2f}, hi[3] = {0.2f, 0.5f, 0.2f};
  for (int c = 0; c < 8; ++c) put<float>(bin, {c & 1 ? hi[0] : lo[0], c & 2 ? hi[1] : lo[1], c & 4 ? hi[2] : lo[2]});
  put<std::uint16_t>(bin, {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                           2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5});
  for (int c = 0; c < 8; ++c) put<std::uint16_t>(bin, {std::uint16_t(c & 2 ? 0 : 1), 0, 0, 0});
  for (int c = 0; c < 8; ++c) put<float>(bin, {1, 0, 0, 0});
  put<float>(bin, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});  // the hips at the origin
  put<float>(bin, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 1, 0, 1});  // the leg a metre down
  put<float>(bin, {0, 1, 2, 3});
  put<float>(bin, {0, 0, 0, 4, 0, 0, 8, 0, 0, 4, 0, 0});
  const float s = 0.38268343f, c = 0.92387953f;  // sin and cos of 22.5°
  put<float>(bin, {0, 0, 0, 1, 0, 0, s, c, 0, 0, 0, 1, 0, 0, -s, c});
  const std::string head =
      R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0,1]}],)"
      R"("nodes":[{"name":"Body","mesh":0,"skin":0},{"name":"hips","children":[2]},)"
      R"({"name":"leg","translation":[0,-1,0]}],)"
      R"("meshes":[{"primitives":[{"attributes":{"POSITION":0,"JOINTS_0":2,"WEIGHTS_0":3},"indices":1}]}],)"
      R"("skins":[{"joints":[1,2],"inverseBindMatrices":4}],)"
      R"("animations":[{"name":")";
  const std::string tail =
      R"(","samplers":[{"input":5,"output":6},{"input":5,"output":7}],)"
      R"("channels":[{"sampler":0,"target":{"node":1,"path":"translation"}},)"
      R"({"sampler":1,"target":{"node":2,"path":"rotation"}}]}],)"
      R"("accessors":[{"bufferView":0,"componentType":5126,"count":8,"type":"VEC3",)"
      R"("min":[-0.2,-1.5,-0.2],"max":[0.2,0.5,0.2]},)"
      R"({"bufferView":1,"componentType":5123,"count":36,"type":"SCALAR"},)"
      R"({"bufferView":2,"componentType":5123,"count":8,"type":"VEC4"},)"
      R"({"bufferView":3,"componentType":5126,"count":8,"type":"VEC4"},)"
      R"({"bufferView":4,"componentType":5126,"count":2,"type":"MAT4"},)"
      R"({"bufferView":5,"componentType":5126,"count":4,"type":"SCALAR","min":[0],"max":[3]},)"
      R"({"bufferView":6,"componentType":5126,"count":4,"type":"VEC3"},)"
      R"({"bufferView":7,"componentType":5126,"count":4,"type":"VEC4"}],)"
      R"("bufferViews":[{"buffer":0,"byteOffset":0,"byteLength":96},)"
      R"({"buffer":0,"byteOffset":96,"byteLength":72},{"buffer":0,"byteOffset":168,"byteLength":64},)"
      R"({"buffer":0,"byteOffset":232,"byteLength":128},{"buffer":0,"byteOffset":360,"byteLength":128},)"
      R"({"buffer":0,"byteOffset":488,"byteLength":16},{"buffer":0,"byteOffset":504,"byteLength":48},)"
      R"({"buffer":0,"byteOffset":552,"byteLength":64}],"buffers":[{"byteLength":616}]})";
  return framing_detail::glb(head + name + tail, bin);
}

}  // namespace vantolin::ui::testing
