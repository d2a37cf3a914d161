// Posing a rig by a clip on the CPU: track sampling, rotation blends, local poses and skinning.
#include "vantolin-ui/animations/pose.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "vantolin-core/model/mat4.h"

namespace vantolin::ui {

namespace {

constexpr double kEps = 2.220446049250313e-16;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

enum : std::uint8_t { kLinear = 0, kStep = 1, kCubic = 2 };

// Writes key k's value (starting at `at`) or NaN everywhere when it does not fit.
void key_value(const std::vector<double>& v, std::size_t at, std::size_t c, std::span<double> out) {
  const bool fits = at <= v.size() && c <= v.size() - at;
  for (std::size_t j = 0; j < c; ++j) out[j] = fits ? v[at + j] : kNaN;
}

double at_or_nan(const std::vector<double>& v, std::size_t i) { return i < v.size() ? v[i] : kNaN; }

Mat4 compose_trs(const RestTransform& t) {
  const auto [x, y, z, w] = t.rotation;
  const auto [sx, sy, sz] = t.scale;
  return Mat4{(1 - 2 * (y * y + z * z)) * sx, 2 * (x * y + z * w) * sx, 2 * (x * z - y * w) * sx, 0,
              2 * (x * y - z * w) * sy, (1 - 2 * (x * x + z * z)) * sy, 2 * (y * z + x * w) * sy, 0,
              2 * (x * z + y * w) * sz, 2 * (y * z - x * w) * sz, (1 - 2 * (x * x + y * y)) * sz, 0,
              t.translation[0], t.translation[1], t.translation[2], 1};
}

const Mat4& matrix_at(std::span<const Mat4> list, std::uint64_t i) {
  static const Mat4 identity = core::kMat4Identity;
  return i < list.size() ? list[i] : identity;
}

}  // namespace

void slerp_quat(std::span<const double> q0, std::span<const double> q1, double t, std::span<double> out) {
  if (t == 0 || (q0[0] == q1[0] && q0[1] == q1[1] && q0[2] == q1[2] && q0[3] == q1[3])) {
    std::copy_n(q0.begin(), 4, out.begin());
    return;
  }
  if (t == 1) {
    std::copy_n(q1.begin(), 4, out.begin());
    return;
  }
  const double d = ((q0[0] * q1[0] + q0[1] * q1[1]) + q0[2] * q1[2]) + q0[3] * q1[3];
  const double sign = d < 0 ? -1 : 1;
  double w0 = 1 - t;
  double w1 = t;
  if (1 - d * d > kEps) {
    const double s = std::sqrt(1 - d * d);
    const double theta = std::atan2(s, d * sign);
    w0 = std::sin((1 - t) * theta) / s;
    w1 = std::sin(t * theta) / s;
  }
  double r[4];
  for (int j = 0; j < 4; ++j) r[j] = q0[j] * w0 + q1[j] * (sign * w1);
  if (w0 == 1 - w1) {
    const double len = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2] + r[3] * r[3]);
    for (double& x : r) x /= len;
  }
  std::copy_n(r, 4, out.begin());
}

std::array<double, 4> crossfade_quat(const std::array<double, 4>& q0, const std::array<double, 4>& in, double t) {
  if (t == 0) return q0;
  if (t == 1) return in;
  std::array<double, 4> q1 = in;
  const double d = ((q0[3] * q1[3] + q0[0] * q1[0]) + q0[1] * q1[1]) + q0[2] * q1[2];
  if (d < 0)
    for (double& x : q1) x = -x;
  const double a = std::abs(d);
  if (a >= 1) return q0;
  std::array<double, 4> r;
  if (1 - a * a <= kEps) {
    for (int j = 0; j < 4; ++j) r[j] = q0[j] * (1 - t) + q1[j] * t;
    const double sq = r[0] * r[0] + r[1] * r[1] + r[2] * r[2] + r[3] * r[3];
    if (sq == 0) return {0, 0, 0, 1};
    const double len = std::sqrt(sq);
    for (double& x : r) x /= len;
    return r;
  }
  const double s = std::sqrt(1 - a * a);
  const double theta = std::atan2(s, a);
  const double w0 = std::sin((1 - t) * theta) / s;
  const double w1 = std::sin(t * theta) / s;
  for (int j = 0; j < 4; ++j) r[j] = q0[j] * w0 + q1[j] * w1;
  return r;
}

void sample_track(const PreviewTrack& track, double time, std::span<double> out) {
  const std::size_t n = track.times.size();
  const std::size_t c = track.components;
  if (n == 0 || c == 0 || out.size() < c) return;
  const bool cubic = track.interpolation == kCubic;
  auto value_at = [&](std::size_t k) { return cubic ? (3 * k + 1) * c : k * c; };
  if (std::isnan(time) || time < track.times[0]) return key_value(track.values, value_at(0), c, out);
  if (time >= track.times[n - 1]) return key_value(track.values, value_at(n - 1), c, out);
  std::size_t i = static_cast<std::size_t>(std::upper_bound(track.times.begin(), track.times.end(), time) -
                                           track.times.begin());
  i = std::clamp<std::size_t>(i, 1, n - 1);
  const double t0 = track.times[i - 1];
  const double t1 = track.times[i];
  const double s = (time - t0) / (t1 - t0);
  const std::vector<double>& v = track.values;
  if (track.interpolation == kStep) return key_value(v, value_at(i - 1), c, out);
  if (!cubic) {
    const std::size_t a = (i - 1) * c;
    const std::size_t b = i * c;
    if (b > v.size() || c > v.size() - b) return;  // a key that does not fit writes nothing
    if (track.path == "rotation" && c == 4) return slerp_quat({&v[a], 4}, {&v[b], 4}, s, out);
    for (std::size_t j = 0; j < c; ++j) out[j] = v[a + j] * (1 - s) + v[b + j] * s;
    return;
  }
  const double dt = t1 - t0;
  const double s2 = s * s;
  const double s3 = s2 * s;
  const double h00 = 1 - (3 * s2 - 2 * s3);
  const double h10 = ((s3 - s2) - s2) + s;
  const double h01 = 3 * s2 - 2 * s3;
  const double h11 = s3 - s2;
  const std::size_t left = 3 * (i - 1) * c;
  const std::size_t right = 3 * i * c;
  for (std::size_t j = 0; j < c; ++j) {
    const double value0 = at_or_nan(v, left + c + j);
    const double out0 = at_or_nan(v, left + 2 * c + j);
    const double in1 = at_or_nan(v, right + j);
    const double value1 = at_or_nan(v, right + c + j);
    out[j] = ((value0 * h00 + out0 * dt * h10) + value1 * h01) + in1 * dt * h11;
  }
  if (track.path == "rotation" && c == 4) {
    const double sum = ((out[0] * out[0] + out[1] * out[1]) + out[2] * out[2]) + out[3] * out[3];
    if (sum == 0) {
      out[0] = out[1] = out[2] = 0;
      out[3] = 1;
      return;
    }
    const double len = std::sqrt(sum);
    for (std::size_t j = 0; j < 4; ++j) out[j] /= len;
  }
}

Pose rest_pose(const RigNodes& rig) { return Pose{rig.locals, std::vector<std::optional<std::vector<double>>>(rig.locals.size())}; }

std::vector<TrackBinding> map_tracks_to_nodes(const PreviewClip& clip, std::span<const std::string> names,
                                              bool by_index) {
  std::vector<TrackBinding> out;
  out.reserve(clip.tracks.size());
  for (const PreviewTrack& track : clip.tracks) {
    if (by_index) {
      out.push_back({track.node < names.size(), track.node});
      continue;
    }
    TrackBinding binding;
    if (!track.node_name.empty())
      for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == track.node_name) {
          binding = {true, i};
          break;
        }
    out.push_back(binding);
  }
  return out;
}

Pose sample_local_pose(const RigNodes& rig, const PreviewClip& clip, std::span<const TrackBinding> bindings,
                       double time) {
  Pose pose = rest_pose(rig);
  const std::size_t count = pose.locals.size();
  std::vector<std::optional<RestTransform>> slots(count);
  std::vector<double> buffer;
  const std::size_t tracks = std::min(clip.tracks.size(), bindings.size());
  for (std::size_t i = 0; i < tracks; ++i) {
    if (!bindings[i].bound || bindings[i].node >= count) continue;
    const PreviewTrack& track = clip.tracks[i];
    const std::size_t node = bindings[i].node;
    buffer.assign(track.components, 0.0);
    sample_track(track, time, buffer);
    std::optional<RestTransform>& slot = slots[node];
    if (!slot) slot = node < rig.rest.size() ? rig.rest[node] : RestTransform{};
    if (track.path == "translation" && track.components == 3) std::copy_n(buffer.begin(), 3, slot->translation.begin());
    else if (track.path == "rotation" && track.components == 4) std::copy_n(buffer.begin(), 4, slot->rotation.begin());
    else if (track.path == "scale" && track.components == 3) std::copy_n(buffer.begin(), 3, slot->scale.begin());
    else if (track.path == "weights") pose.weights[node] = buffer;
  }
  for (std::size_t node = 0; node < count; ++node)
    if (slots[node]) pose.locals[node] = compose_trs(*slots[node]);
  return pose;
}

Pose evaluate_pose(const RigNodes& rig, bool by_index, double time, const PreviewClip* clip) {
  if (!clip) return rest_pose(rig);
  const double d = clip->duration;
  if (d > 0 && (time < 0 || time >= d)) time = time - std::floor(time / d) * d;
  const std::vector<TrackBinding> bindings = map_tracks_to_nodes(*clip, rig.names, by_index);
  return sample_local_pose(rig, *clip, bindings, time);
}

namespace {

// The rows a point or direction needs of a column-major 4×4: rows 0..2 of each of the 4 columns.
using Mat3x4 = std::array<double, 12>;

Mat3x4 upper_rows(const Mat4& m) {
  return {m[0], m[1], m[2], m[4], m[5], m[6], m[8], m[9], m[10], m[12], m[13], m[14]};
}

struct ActiveMorph {
  const float* positions;
  std::size_t position_count;  // vertices the list covers
  const float* normals;
  std::size_t normal_count;
  double weight;
};

// 3 components of vertex v, or (0, 0, 0) beyond the list, widened to f64.
inline void read3(const float* list, std::size_t count, std::size_t v, double out[3]) {
  if (v < count) {
    out[0] = list[3 * v], out[1] = list[3 * v + 1], out[2] = list[3 * v + 2];
  } else {
    out[0] = out[1] = out[2] = 0;
  }
}

// The four weighted joints summed from zero. A zero weight is skipped by adding an exact +0 in its
// place (a sum that starts at +0 is never −0, so this changes no bit), which keeps one fixed loop
// that vectorises.
inline bool blend_joints(const SkinInfluence& in, std::span<const Mat3x4> joints, Mat3x4& out) {
  static constexpr Mat3x4 kZero{};
  static constexpr Mat3x4 kIdentity{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  double w[4];
  const double* j[4];
  bool any = false;
  for (int k = 0; k < 4; ++k) {
    const bool on = in.weights[k] != 0;  // NaN counts
    any = any || on;
    w[k] = on ? in.weights[k] : 0.0;
    j[k] = !on ? kZero.data() : in.joints[k] < joints.size() ? joints[in.joints[k]].data() : kIdentity.data();
  }
  if (!any) return false;
#pragma GCC unroll 6
  for (int e = 0; e < 12; ++e) out[e] = (((0.0 + w[0] * j[0][e]) + w[1] * j[1][e]) + w[2] * j[2][e]) + w[3] * j[3][e];
  return true;
}

bool same_influence(const SkinInfluence& a, const SkinInfluence& b) {
  return std::memcmp(&a, &b, sizeof(SkinInfluence)) == 0;
}

}  // namespace

PosedVertices skin_vertices(const DrawVertices& mesh, std::span<const Mat4> world,
                            const std::optional<std::vector<double>>& weights) {
  std::vector<Mat3x4> joints;
  if (mesh.skin) {
    const std::optional<Mat4> inverse = core::mat4_inverse(matrix_at(world, mesh.node));
    Mat4 mesh_inverse;
    mesh_inverse.fill(kNaN);  // a singular mesh node gives non-finite joints
    if (inverse) mesh_inverse = *inverse;
    joints.reserve(mesh.skin->joints.size());
    for (std::size_t j = 0; j < mesh.skin->joints.size(); ++j)
      joints.push_back(upper_rows(core::mat4_mul(core::mat4_mul(mesh_inverse, matrix_at(world, mesh.skin->joints[j])),
                                                 matrix_at(mesh.skin->inverse_binds, j))));
  }
  const std::vector<double>& w = weights ? *weights : mesh.morph_weights;
  std::vector<ActiveMorph> active;
  for (std::size_t t = 0; t < mesh.morph_targets.size() && t < w.size(); ++t)
    if (w[t] != 0) {
      const MorphDeltas& target = mesh.morph_targets[t];
      active.push_back({target.positions.data(), target.positions.size() / 3, target.normals.data(),
                        target.normals.size() / 3, w[t]});
    }
  const std::size_t count = mesh.positions.size() / 3;
  const std::size_t normal_count = mesh.normals.size() / 3;
  const std::size_t influence_count = mesh.skin ? mesh.skin->influences.size() : 0;
  const SkinInfluence* influences = mesh.skin ? mesh.skin->influences.data() : nullptr;
  // Normals the flat pass below replaces are not worth skinning.
  std::vector<std::uint8_t> flat;
  if (!mesh.flat_ranges.empty()) {
    flat.assign(count, 0);
    for (const auto& [start, end] : mesh.flat_ranges) {
      const std::uint64_t stop = std::min<std::uint64_t>(count, end);
      for (std::uint64_t k = start; k + 3 <= stop; k += 3) flat[k] = flat[k + 1] = flat[k + 2] = 1;
    }
  }
  PosedVertices out;
  out.positions.resize(count * 3);
  out.normals.resize(count * 3);
  float* out_p = out.positions.data();
  float* out_n = out.normals.data();
  const float* base_p = mesh.positions.data();
  const float* base_n = mesh.normals.data();
  Mat3x4 blend{};
  bool blended = false;                 // `blend` holds the previous vertex's joints
  const SkinInfluence* last = nullptr;  // and this was its influence
  for (std::size_t v = 0; v < count; ++v) {
    const bool normal = flat.empty() || !flat[v];
    double p[3], n[3] = {0, 0, 0};
    read3(base_p, count, v, p);
    if (normal) read3(base_n, normal_count, v, n);
    for (const ActiveMorph& m : active) {
      double d[3];
      read3(m.positions, m.position_count, v, d);
      for (int k = 0; k < 3; ++k) p[k] += d[k] * m.weight;
      if (!normal) continue;
      read3(m.normals, m.normal_count, v, d);
      for (int k = 0; k < 3; ++k) n[k] += d[k] * m.weight;
    }
    if (v < influence_count) {
      // Neighbouring vertices often share their influences (split vertices, rings of a limb).
      if (!last || !same_influence(*last, influences[v])) blended = blend_joints(influences[v], joints, blend);
      last = &influences[v];
      if (blended) {
        const double q[3] = {p[0], p[1], p[2]};
        for (int r = 0; r < 3; ++r) p[r] = blend[r] * q[0] + blend[3 + r] * q[1] + blend[6 + r] * q[2] + blend[9 + r];
        if (normal) {
          const double m[3] = {n[0], n[1], n[2]};
          for (int r = 0; r < 3; ++r) n[r] = blend[r] * m[0] + blend[3 + r] * m[1] + blend[6 + r] * m[2];
        }
      }
    }
    for (int k = 0; k < 3; ++k) {
      out_p[3 * v + k] = static_cast<float>(p[k]);
      out_n[3 * v + k] = static_cast<float>(n[k]);
    }
  }
  for (const auto& [start, end] : mesh.flat_ranges) {
    const std::uint64_t stop = std::min<std::uint64_t>(count, end);
    for (std::uint64_t k = start; k + 3 <= stop; k += 3) {
      auto at = [&](std::uint64_t i, int c) { return static_cast<double>(out.positions[3 * i + c]); };
      const double ax = at(k + 1, 0) - at(k, 0), ay = at(k + 1, 1) - at(k, 1), az = at(k + 1, 2) - at(k, 2);
      const double bx = at(k + 2, 0) - at(k, 0), by = at(k + 2, 1) - at(k, 1), bz = at(k + 2, 2) - at(k, 2);
      double fx = ay * bz - az * by, fy = az * bx - ax * bz, fz = ax * by - ay * bx;
      const double inv = 1 / std::sqrt(fx * fx + fy * fy + fz * fz);
      if (!(inv > 0 && std::isfinite(inv))) fx = fy = fz = 0;
      else fx *= inv, fy *= inv, fz *= inv;
      for (std::uint64_t i = k; i < k + 3; ++i) {
        out.normals[3 * i] = static_cast<float>(fx);
        out.normals[3 * i + 1] = static_cast<float>(fy);
        out.normals[3 * i + 2] = static_cast<float>(fz);
      }
    }
  }
  return out;
}

}  // namespace vantolin::ui
