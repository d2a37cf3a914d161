// Posing a rig by a clip on the CPU: track sampling, rotation blends, local poses and skinning.
#include "vantolin-ui/animations/pose.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "vantolin-core/model/mat4.h"

namespace vantolin::ui {

namespace {

// Works out where a clip puts a rig's nodes at a given time, and where the posed nodes put a
// mesh's vertices. evaluate_pose wraps the time, binds tracks to nodes, and samples them over the
// rest transforms into local matrices. Chaining those into world matrices is left to the caller,
// who hands them to skin_vertices. That applies morphs, then joints, then flat normals, working in
// doubles and narrowing to float when a block is stored. No state is kept between calls.
constexpr double kEps = 2.220446049250313e-16;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A cubic key stores three groups of components: in-tangent, value, out-tangent. A code that is
// neither kStep nor kCubic is sampled as linear.
enum : std::uint8_t { kLinear = 0, kStep = 1, kCubic = 2 };

// Writes key k's value (starting at `at`) or NaN everywhere when it does not fit.
void key_value(const std::vector<double>& v, std::size_t at, std::size_t c, std::span<double> out) {
  // Written as a subtraction so that a huge `at` cannot wrap around, which is why `at <= v.size()`
  // is tested first. With 12 values and c = 4, at = 8 fits; at = 9 leaves three values, so all
  // four outputs become NaN.
  const bool fits = at <= v.size() && c <= v.size() - at;
  for (std::size_t j = 0; j < c; ++j) out[j] = fits ? v[at + j] : kNaN;
}

// Works per component, unlike key_value, so a cubic key cut short spoils just the components that
// lack data.
double at_or_nan(const std::vector<double>& v, std::size_t i) { return i < v.size() ? v[i] : kNaN; }

}  // namespace

// Column-major: the rotation's columns scaled by sx, sy and sz, then the translation. The
// quaternion is not normalised here, so it must already have unit length. For a quarter turn about
// z, (0, 0, √½, √½), with sx = 2, the first column is (0, 2, 0).
Mat4 compose_trs(const RestTransform& t) {
  const auto [x, y, z, w] = t.rotation;
  const auto [sx, sy, sz] = t.scale;
  return Mat4{(1 - 2 * (y * y + z * z)) * sx,
              2 * (x * y + z * w) * sx,
              2 * (x * z - y * w) * sx,
              0,
              2 * (x * y - z * w) * sy,
              (1 - 2 * (x * x + z * z)) * sy,
              2 * (y * z + x * w) * sy,
              0,
              2 * (x * z + y * w) * sz,
              2 * (y * z - x * w) * sz,
              (1 - 2 * (x * x + y * y)) * sz,
              0,
              t.translation[0],
              t.translation[1],
              t.translation[2],
              1};
}

namespace {

// Returns a reference, so the fallback identity must be static, and a result from the list lives
// no longer than the list.
const Mat4& matrix_at(std::span<const Mat4> list, std::uint64_t i) {
  static const Mat4 identity = core::kMat4Identity;
  return i < list.size() ? list[i] : identity;
}

}  // namespace

// Blends along the shorter arc: q and -q are the same rotation, so a negative dot product flips
// q1's weight. From identity to a quarter turn about z at t = 0.5, theta is π/4 and both weights
// are about 0.541, giving (0, 0, 0.383, 0.924).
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
  // For nearly parallel inputs s approaches zero and the division would blow up, so the weights
  // stay at the linear 1 - t and t.
  if (1 - d * d > kEps) {
    const double s = std::sqrt(1 - d * d);
    const double theta = std::atan2(s, d * sign);
    w0 = std::sin((1 - t) * theta) / s;
    w1 = std::sin(t * theta) / s;
  }
  double r[4];
  for (int j = 0; j < 4; ++j) r[j] = q0[j] * w0 + q1[j] * (sign * w1);
  // True after the linear fallback, whose blend falls slightly short of unit length. Spherical
  // weights normally add up to more than 1 and skip this.
  if (w0 == 1 - w1) {
    const double len = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2] + r[3] * r[3]);
    for (double& x : r) x /= len;
  }
  std::copy_n(r, 4, out.begin());
}

// Close to slerp_quat but not interchangeable with it: the dot product is summed from w first,
// which can round differently, and near-equal rotations return q0 itself. At t = 1 it returns `in`
// unflipped, so the signs may jump there although the rotation does not.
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

// Writes the first c values of `out`, or nothing when the track has no keys or no components or
// `out` is too small. Times outside the keys hold the first or last value, and a NaN time counts
// as before the first.
void sample_track(const PreviewTrack& track, double time, std::span<double> out) {
  const std::size_t n = track.times.size();
  const std::size_t c = track.components;
  if (n == 0 || c == 0 || out.size() < c) return;
  const bool cubic = track.interpolation == kCubic;
  // Index of key k's value, past the in-tangent for cubic tracks. With c = 4 and k = 2 that is 28
  // for cubic and 8 otherwise.
  auto value_at = [&](std::size_t k) { return cubic ? (3 * k + 1) * c : k * c; };
  if (std::isnan(time) || time < track.times[0]) return key_value(track.values, value_at(0), c, out);
  if (time >= track.times[n - 1]) return key_value(track.values, value_at(n - 1), c, out);
  // Finds the first key later than `time`, so the interval has a non-zero length and, of keys
  // sharing a time, the last one wins. For times 0, 1, 1, 2 and time 1, i is 3 and s is 0. The
  // search relies on ascending times.
  std::size_t i =
      static_cast<std::size_t>(std::upper_bound(track.times.begin(), track.times.end(), time) - track.times.begin());
  i = std::clamp<std::size_t>(i, 1, n - 1);
  const double t0 = track.times[i - 1];
  const double t1 = track.times[i];
  const double s = (time - t0) / (t1 - t0);
  const std::vector<double>& v = track.values;
  if (track.interpolation == kStep) return key_value(v, value_at(i - 1), c, out);
  if (!cubic) {
    const std::size_t a = (i - 1) * c;
    const std::size_t b = i * c;
    // Key a lies c values before key b, so a fitting b covers both.
    if (b > v.size() || c > v.size() - b) return;  // a key that does not fit writes nothing
    if (track.path == "rotation" && c == 4) return slerp_quat({&v[a], 4}, {&v[b], 4}, s, out);
    for (std::size_t j = 0; j < c; ++j) out[j] = v[a + j] * (1 - s) + v[b + j] * s;
    return;
  }
  // Tangents are per unit of time, so they are multiplied by the interval's length. At s = 0.5 the
  // weights are h00 = h01 = 0.5, h10 = 0.125 and h11 = -0.125.
  const double dt = t1 - t0;
  const double s2 = s * s;
  const double s3 = s2 * s;
  const double h00 = 1 - (3 * s2 - 2 * s3);
  const double h10 = ((s3 - s2) - s2) + s;
  const double h01 = 3 * s2 - 2 * s3;
  const double h11 = s3 - s2;
  // With c = 3 and i = 1, left is 0 and right is 9: the left value sits at 3 to 5, its out-tangent
  // at 6 to 8, the right in-tangent at 9 to 11 and the right value at 12 to 14.
  const std::size_t left = 3 * (i - 1) * c;
  const std::size_t right = 3 * i * c;
  for (std::size_t j = 0; j < c; ++j) {
    const double value0 = at_or_nan(v, left + c + j);
    const double out0 = at_or_nan(v, left + 2 * c + j);
    const double in1 = at_or_nan(v, right + j);
    const double value1 = at_or_nan(v, right + c + j);
    out[j] = ((value0 * h00 + out0 * dt * h10) + value1 * h01) + in1 * dt * h11;
  }
  // A cubic blend of quaternions does not keep unit length, which compose_trs needs. A zero sum
  // becomes identity rather than a division by zero; one NaN component spreads to all four.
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

// Checking the component count here is what lets set_track_value copy 3 or 4 values without a
// bounds check of its own. Weights may have any count.
TrackTarget track_target(const PreviewTrack& track) {
  if (track.path == "translation" && track.components == 3) return TrackTarget::Translation;
  if (track.path == "rotation" && track.components == 4) return TrackTarget::Rotation;
  if (track.path == "scale" && track.components == 3) return TrackTarget::Scale;
  if (track.path == "weights") return TrackTarget::Weights;
  return TrackTarget::None;
}

// False means that nothing was stored. Weights end up there too, as they have no place in a
// RestTransform; sample_local_pose puts them in the pose instead.
bool set_track_value(TrackTarget target, std::span<const double> value, RestTransform& transform) {
  switch (target) {
    case TrackTarget::Translation: std::copy_n(value.begin(), 3, transform.translation.begin()); return true;
    case TrackTarget::Rotation: std::copy_n(value.begin(), 4, transform.rotation.begin()); return true;
    case TrackTarget::Scale: std::copy_n(value.begin(), 3, transform.scale.begin()); return true;
    default: return false;
  }
}

// The weights start as empty optionals, which skin_vertices reads as "use the mesh's own morph
// weights".
Pose rest_pose(const RigNodes& rig) {
  return Pose{rig.locals, std::vector<std::optional<std::vector<double>>>(rig.locals.size())};
}

std::vector<TrackBinding> map_tracks_to_nodes(const PreviewClip& clip, std::span<const std::string> names,
                                              bool by_index) {
  // Stays parallel to clip.tracks: a track without a node still gets an unbound entry, because
  // sample_local_pose pairs the two lists by position.
  std::vector<TrackBinding> out;
  out.reserve(clip.tracks.size());
  for (const PreviewTrack& track : clip.tracks) {
    if (by_index) {
      out.push_back({track.node < names.size(), track.node});
      continue;
    }
    // By name, the first node with a matching name wins when names repeat, and a track without a
    // name stays unbound.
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
  // Filled for nodes that a bound track reaches. The others keep their matrix from rig.locals
  // instead of having it recomposed.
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
    // Tracks of one node share a slot that starts from rest, so a rotation track leaves the rest
    // translation and scale in place. If two tracks drive the same property, the later one wins.
    if (!slot) slot = node < rig.rest.size() ? rig.rest[node] : RestTransform{};
    const TrackTarget target = track_target(track);
    if (!set_track_value(target, buffer, *slot) && target == TrackTarget::Weights) pose.weights[node] = buffer;
  }
  for (std::size_t node = 0; node < count; ++node)
    if (slots[node]) pose.locals[node] = compose_trs(*slots[node]);
  return pose;
}

Pose evaluate_pose(const RigNodes& rig, bool by_index, double time, const PreviewClip* clip) {
  if (!clip) return rest_pose(rig);
  const double d = clip->duration;
  // Loops the time into [0, d), negative times included: with d = 2, time 5 becomes 1 and -0.5
  // becomes 1.5. Time d itself becomes 0. A zero duration skips this and leaves the clamping to
  // sample_track.
  if (d > 0 && (time < 0 || time >= d)) time = time - std::floor(time / d) * d;
  const std::vector<TrackBinding> bindings = map_tracks_to_nodes(*clip, rig.names, by_index);
  return sample_local_pose(rig, *clip, bindings, time);
}

namespace {

// The rows a point or direction needs of a column-major 4×4: rows 0 and 1 of each column as pairs,
// then row 2, so that a blend is stored and read back in the same 16-byte pieces.
struct alignas(16) Mat3x4 {
  std::array<double, 12> e;
};

// The bottom row is dropped, so the matrix is taken to be affine. The translation lands in e[6],
// e[7] and e[11].
Mat3x4 upper_rows(const Mat4& m) {
  return {{m[0], m[1], m[4], m[5], m[8], m[9], m[12], m[13], m[2], m[6], m[10], m[14]}};
}

// Points into the mesh's morph targets, so it must not outlive the skin_vertices call that fills
// it.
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
  // In this layout the diagonal sits at indices 0, 3 and 10.
  static constexpr Mat3x4 kIdentity{{1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0}};
  double w[4];
  const double* j[4];
  bool any = false;
  for (int k = 0; k < 4; ++k) {
    const bool on = in.weights[k] != 0;  // NaN counts
    any = any || on;
    w[k] = on ? in.weights[k] : 0.0;
    // Swapping in kZero also keeps a non-finite joint out of the sum, as zero times NaN would
    // still be NaN. A weighted joint beyond the list acts as identity.
    j[k] = (!on ? kZero : in.joints[k] < joints.size() ? joints[in.joints[k]] : kIdentity).e.data();
  }
  if (!any) return false;
#pragma GCC unroll 6
  // The weights are used as they come, without normalising; a set adding up to 0.5 halves the
  // result.
  for (int e = 0; e < 12; ++e) out.e[e] = (((0.0 + w[0] * j[0][e]) + w[1] * j[1][e]) + w[2] * j[2][e]) + w[3] * j[3][e];
  return true;
}

// A bytewise comparison errs on the side of caution: 0 and -0 count as different, which merely
// costs another blend.
bool same_influence(const SkinInfluence& a, const SkinInfluence& b) {
  return std::memcmp(&a, &b, sizeof(SkinInfluence)) == 0;
}

// What one call skins, read once: flat arrays and their lengths in vertices.
struct SkinRun {
  const float* positions;
  const float* normals;
  std::size_t normal_count;
  std::span<const ActiveMorph> morphs;
  const SkinInfluence* influences;
  std::size_t influence_count;
  std::span<const Mat3x4> joints;
  const std::uint8_t* flat;           // normals the flat pass replaces; null without flat ranges
  std::vector<float>* out_positions;  // appended block by block, so never zero-filled first
  std::vector<float>* out_normals;
};

// Carried from block to block: the last vertex's blend and influence.
struct BlendMemo {
  Mat3x4 blend{};
  // False when the last influence had no weight. blend_joints then leaves `blend` untouched,
  // holding an older vertex's matrix, so this must be checked before using it.
  bool blended = false;
  const SkinInfluence* last = nullptr;
};

// Also the size of skin_block's stack buffers, so a block must never hold more vertices than this.
constexpr std::size_t kBlock = 64;

// Adds w × the 3-component deltas of vertices [v0, v0 + n) to `to`, reading (0, 0, 0) beyond the list.
template <std::size_t kFixed>
void add_deltas(const float* list, std::size_t count, std::size_t v0, std::size_t n, double weight, double* to) {
  // A kFixed of 0 means the length comes from `n`.
  if (kFixed) n = kFixed;
  // One test covers the whole block. With 100 deltas, the block from 64 to 127 goes the slow way,
  // where vertices 100 to 127 add zero.
  if (v0 + n <= count) {
    for (std::size_t j = 0; j < 3 * n; ++j) to[j] += static_cast<double>(list[3 * v0 + j]) * weight;
    return;
  }
  for (std::size_t i = 0; i < n; ++i) {
    double d[3];
    read3(list, count, v0 + i, d);
    for (int k = 0; k < 3; ++k) to[3 * i + k] += d[k] * weight;
  }
}

// Vertices [v0, v0 + n) morphed, skinned and stored; the loops over the whole block are what
// vectorise, so a full block has a fixed length.
template <std::size_t kFixed>
void skin_block(const SkinRun& run, std::size_t v0, std::size_t n, BlendMemo& memo) {
  if (kFixed) n = kFixed;
  double p[3 * kBlock], m[3 * kBlock];
  for (std::size_t j = 0; j < 3 * n; ++j) p[j] = run.positions[3 * v0 + j];
  if (v0 + n <= run.normal_count) {
    for (std::size_t j = 0; j < 3 * n; ++j) m[j] = run.normals[3 * v0 + j];
  } else {
    for (std::size_t i = 0; i < n; ++i) read3(run.normals, run.normal_count, v0 + i, m + 3 * i);
  }
  // Morph deltas are relative to the unskinned shape, so they go in before the joints move it.
  for (const ActiveMorph& morph : run.morphs) {
    add_deltas<kFixed>(morph.positions, morph.position_count, v0, n, morph.weight, p);
    add_deltas<kFixed>(morph.normals, morph.normal_count, v0, n, morph.weight, m);
  }
  // Vertices beyond the influence list stay morphed but unskinned; testing v0 first keeps the
  // unsigned subtraction from wrapping. With 100 influences and v0 = 64, 36 vertices are skinned.
  const std::size_t skinned = run.influence_count > v0 ? std::min(n, run.influence_count - v0) : 0;
  for (std::size_t i = 0; i < skinned; ++i) {
    const SkinInfluence& in = run.influences[v0 + i];
    // Neighbouring vertices often share their influences (split vertices, rings of a limb).
    if (!memo.last || !same_influence(*memo.last, in)) memo.blended = blend_joints(in, run.joints, memo.blend);
    memo.last = &in;
    if (!memo.blended) continue;
    const std::array<double, 12>& b = memo.blend.e;
    double* q = p + 3 * i;
    // Copied first because q is overwritten in place while all three values are still needed.
    const double x = q[0], y = q[1], z = q[2];
    q[0] = b[0] * x + b[2] * y + b[4] * z + b[6];
    q[1] = b[1] * x + b[3] * y + b[5] * z + b[7];
    q[2] = b[8] * x + b[9] * y + b[10] * z + b[11];
    if (run.flat && run.flat[v0 + i]) continue;
    double* o = m + 3 * i;
    const double nx = o[0], ny = o[1], nz = o[2];
    // Directions take no translation. The result is not renormalised, so a scaling joint changes
    // the normal's length.
    o[0] = b[0] * nx + b[2] * ny + b[4] * nz;
    o[1] = b[1] * nx + b[3] * ny + b[5] * nz;
    o[2] = b[8] * nx + b[9] * ny + b[10] * nz;
  }
  float stored[3 * kBlock];
  for (std::size_t j = 0; j < 3 * n; ++j) stored[j] = static_cast<float>(p[j]);
  // Appending puts vertices in their place only if blocks run in ascending order without gaps.
  run.out_positions->insert(run.out_positions->end(), stored, stored + 3 * n);
  for (std::size_t j = 0; j < 3 * n; ++j) stored[j] = static_cast<float>(m[j]);
  run.out_normals->insert(run.out_normals->end(), stored, stored + 3 * n);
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
    // Bind pose to joint, joint to world, world back into the mesh node's space, so the posed
    // vertices are relative to that node. A missing world or inverse bind matrix counts as
    // identity.
    for (std::size_t j = 0; j < mesh.skin->joints.size(); ++j)
      joints.push_back(upper_rows(core::mat4_mul(core::mat4_mul(mesh_inverse, matrix_at(world, mesh.skin->joints[j])),
                                                 matrix_at(mesh.skin->inverse_binds, j))));
  }
  const std::vector<double>& w = weights ? *weights : mesh.morph_weights;
  std::vector<ActiveMorph> active;
  // Targets past the end of the weight list are treated as having weight zero.
  for (std::size_t t = 0; t < mesh.morph_targets.size() && t < w.size(); ++t)
    if (w[t] != 0) {
      const MorphDeltas& target = mesh.morph_targets[t];
      active.push_back({target.positions.data(), target.positions.size() / 3, target.normals.data(),
                        target.normals.size() / 3, w[t]});
    }
  const std::size_t count = mesh.positions.size() / 3;
  const std::size_t influence_count = mesh.skin ? mesh.skin->influences.size() : 0;
  const SkinInfluence* influences = mesh.skin ? mesh.skin->influences.data() : nullptr;
  // Normals the flat pass below replaces are not worth skinning.
  std::vector<std::uint8_t> flat;
  if (!mesh.flat_ranges.empty()) {
    flat.assign(count, 0);
    for (const auto& [start, end] : mesh.flat_ranges) {
      const std::uint64_t stop = std::min<std::uint64_t>(count, end);
      // Steps in whole triangles, and these bounds must match those of the flat pass below, or
      // some normals would be neither skinned nor replaced. For a range 0 to 8, vertices 0 to 5
      // are marked while 6 and 7 keep their skinned normals.
      for (std::uint64_t k = start; k + 3 <= stop; k += 3) flat[k] = flat[k + 1] = flat[k + 2] = 1;
    }
  }
  PosedVertices out;
  out.positions.reserve(count * 3);
  out.normals.reserve(count * 3);
  const SkinRun run{mesh.positions.data(),
                    mesh.normals.data(),
                    mesh.normals.size() / 3,
                    active,
                    influences,
                    influence_count,
                    joints,
                    flat.empty() ? nullptr : flat.data(),
                    &out.positions,
                    &out.normals};
  BlendMemo memo;
  std::size_t v0 = 0;
  // With 150 vertices, full blocks start at 0 and 64, and the last 22 go through the
  // variable-length version. The memo carries on across all of them.
  for (; v0 + kBlock <= count; v0 += kBlock) skin_block<kBlock>(run, v0, kBlock, memo);
  if (v0 < count) skin_block<0>(run, v0, count - v0, memo);
  // Has to follow all the blocks, since face normals come from the posed positions. Corners
  // (0,0,0), (1,0,0), (0,1,0) give (0,0,1).
  for (const auto& [start, end] : mesh.flat_ranges) {
    const std::uint64_t stop = std::min<std::uint64_t>(count, end);
    for (std::uint64_t k = start; k + 3 <= stop; k += 3) {
      auto at = [&](std::uint64_t i, int c) { return static_cast<double>(out.positions[3 * i + c]); };
      const double ax = at(k + 1, 0) - at(k, 0), ay = at(k + 1, 1) - at(k, 1), az = at(k + 1, 2) - at(k, 2);
      const double bx = at(k + 2, 0) - at(k, 0), by = at(k + 2, 1) - at(k, 1), bz = at(k + 2, 2) - at(k, 2);
      double fx = ay * bz - az * by, fy = az * bx - ax * bz, fz = ax * by - ay * bx;
      const double inv = 1 / std::sqrt(fx * fx + fy * fy + fz * fz);
      // A triangle without area gives an infinite inverse and non-finite corners give NaN or zero;
      // both fail the test and get a zero normal.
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
