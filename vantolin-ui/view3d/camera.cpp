// The orbit camera: eye, view and projection, the Frame uniform and rays back through the view.
#include "vantolin-ui/view3d/camera.h"
#include "vantolin-ui/view3d/vec_math.h"

#include <cmath>

namespace vantolin::ui {

namespace {

using vec::Vec3;
using vec::sub;
using vec::dot;
using vec::cross;
using vec::normalize;

// Turns an orbit camera into the matrices and lighting the renderer uses, and turns canvas points
// back into world rays. The eye follows from target, distance, yaw and pitch; look_at_basis
// derives the axes from it, which feed both the view matrix and the light direction. pick_ray
// inverts the same view and projection that frame_uniform sends, so a pick matches the picture
// only if both get the same aspect.
constexpr double kFocal = 2.414213562373095;  // 1 / tan 22.5°

struct Basis {
  Vec3 s, u, f;
};

// The world's Y axis is the up hint, so the view must not be exactly vertical, where the first
// cross product vanishes. The second needs no normalising: s and f are already unit length and
// perpendicular.
Basis look_at_basis(const OrbitCamera& camera) {
  const Vec3 f = normalize(sub(camera.target, camera.eye()));
  const Vec3 s = normalize(cross(f, Vec3{0, 1, 0}));
  return {s, cross(s, f), f};
}

std::array<double, 4> transform(const Mat4& m, const std::array<double, 4>& v) {
  std::array<double, 4> out{};
  for (int r = 0; r < 4; ++r) out[r] = m[r] * v[0] + m[4 + r] * v[1] + m[8 + r] * v[2] + m[12 + r] * v[3];
  return out;
}

}  // namespace

// At yaw 0 and pitch 0 the eye sits at the target plus distance along +Z; a positive pitch raises
// it.
std::array<double, 3> OrbitCamera::eye() const {
  return {target[0] + distance * std::sin(yaw) * std::cos(pitch), target[1] + distance * std::sin(pitch),
          target[2] + distance * std::cos(yaw) * std::cos(pitch)};
}

Mat4 orbit_view_matrix(const OrbitCamera& camera) {
  const Basis b = look_at_basis(camera);
  const Vec3 eye = camera.eye();
  // Stored by column, with s, u and -f as the rows, so the camera looks down -Z. The dot products
  // move the eye to the origin.
  return {b.s[0], b.u[0], -b.f[0], 0, b.s[1],         b.u[1],         -b.f[1],       0,
          b.s[2], b.u[2], -b.f[2], 0, -dot(b.s, eye), -dot(b.u, eye), dot(b.f, eye), 1};
}

// Near is 0.01 and far 1000, with depth running 0 to 1: z = -0.01 gives 0, and z = -1000 gives
// 1000 / 1000 = 1 after the divide by w. The aspect must not be 0.
Mat4 orbit_projection(double aspect) {
  return {
      kFocal / aspect, 0, 0, 0, 0, kFocal, 0, 0, 0, 0, 1000 / (0.01 - 1000), -1, 0, 0, 1000 * 0.01 / (0.01 - 1000), 0};
}

FrameUniform frame_uniform(const View3dState& state, double aspect) {
  FrameUniform f;
  const Mat4 projection = orbit_projection(aspect);
  const Mat4 view = orbit_view_matrix(state.camera);
  for (int i = 0; i < 16; ++i) {
    f.projection[i] = static_cast<float>(projection[i]);
    f.view[i] = static_cast<float>(view[i]);
  }
  const Basis b = look_at_basis(state.camera);
  const Vec3 light{3, 5, 2};
  // The light is fixed in the world but sent in view space, so it is recomputed with the camera.
  // The minus on f matches the view matrix's third row.
  const Vec3 l = normalize({dot(b.s, light), dot(b.u, light), -dot(b.f, light)});
  f.light_dir = {static_cast<float>(l[0]), static_cast<float>(l[1]), static_cast<float>(l[2]), 0};
  const float sun = static_cast<float>(state.sun);
  f.light_color = {sun, sun, sun, 1};
  std::array<double, 6> colours{1, 1, 1, 1, 1, 1};
  if (state.scene && state.scene->ambient) {
    const AmbientColours& a = *state.scene->ambient;
    const std::array<double, 6> given{a.sky[0], a.sky[1], a.sky[2], a.ground[0], a.ground[1], a.ground[2]};
    bool any = false;
    // Ambient colours with no channel above 0 count as not given and leave both at white; one
    // positive channel is enough to use all six.
    for (double c : given) any = any || c > 0;
    if (any) colours = given;
  }
  for (int i = 0; i < 3; ++i) {
    f.sky[i] = static_cast<float>(colours[i] * state.ambient);
    f.ground[i] = static_cast<float>(colours[3 + i] * state.ambient);
  }
  return f;
}

Ray unproject_ray(const Mat4& view, const Mat4& projection, std::array<double, 2> ndc) {
  const auto inverse = core::mat4_inverse(core::mat4_mul(projection, view));
  // A matrix with no inverse yields a default Ray, so callers get a value and no error.
  if (!inverse) return {};
  // Depths 0 and 1 are the near and far planes of orbit_projection and must change with it.
  const auto near4 = transform(*inverse, {ndc[0], ndc[1], 0, 1});
  const auto far4 = transform(*inverse, {ndc[0], ndc[1], 1, 1});
  const Vec3 near{near4[0] / near4[3], near4[1] / near4[3], near4[2] / near4[3]};
  const Vec3 far{far4[0] / far4[3], far4[1] / far4[3], far4[2] / far4[3]};
  // The ray starts on the near plane, not at the eye, so distances along it are measured from
  // there.
  return {near, normalize(sub(far, near))};
}

Ray pick_ray(const View3dState& state, double aspect, std::array<double, 2> ndc) {
  return unproject_ray(orbit_view_matrix(state.camera), orbit_projection(aspect), ndc);
}

}  // namespace vantolin::ui
