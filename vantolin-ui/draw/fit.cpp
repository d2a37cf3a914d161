// Framing a scene's draw data.
#include "vantolin-ui/draw/fit.h"

#include <cmath>

namespace vantolin::ui {

// Builds the matrix that centres and scales a scene, and applies it to copies of the scene's
// nodes, leaving the scene itself unchanged.
Mat4 unit_frame_matrix(const std::array<double, 3>& centre, double size) {
  // A point-sized scene would scale by infinity and draw nothing sensible.
  const double s = std::isfinite(size) && size > 0 ? 1.0 / size : 1.0;
  Mat4 scale = core::kMat4Identity;
  scale[0] = scale[5] = scale[10] = s;
  Mat4 translate = core::kMat4Identity;
  // The offset is already scaled because translation follows scaling: with centre 10 and size 4, x
  // = 12 gives 3 - 2.5 = 0.5.
  translate[12] = -s * centre[0];
  translate[13] = -s * centre[1];
  translate[14] = -s * centre[2];
  return core::mat4_mul(translate, scale);
}

DrawAssets fit_transform(const DrawScene& scene, std::optional<bool> visible, const std::array<double, 3>& centre,
                         double size) {
  DrawAssets out;
  if (!visible) return out;
  const Mat4 frame = unit_frame_matrix(centre, size);
  // Meshes stay in their own coordinates; only node matrices carry the frame.
  out.meshes = scene.assets.meshes;
  out.textures = scene.assets.textures;
  out.nodes.reserve(scene.assets.nodes.size());
  for (const DrawNode& node : scene.assets.nodes) {
    DrawNode& copy = out.nodes.emplace_back(node);
    copy.world = core::mat4_mul(frame, node.world);
    copy.visible = node.visible && *visible ? 1 : 0;
  }
  return out;
}

}  // namespace vantolin::ui
