// Measuring an optimised clip against the fixed clip it replaces, track by track.
#include "vantolin-core/model/anim/verify.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "vantolin-core/model/anim/error_scan.h"
#include "vantolin-core/model/anim/quat.h"

namespace vantolin::core {
namespace {

// Finds how far an output clip strays from its reference, sampling at the reference's key times.
// Tracks are paired through a map keyed by node and path, and a track flagged dead with no output
// is held against the rig's rest value. A time is first located on the output track and then
// turned into a value, with a cursor that remembers the last segment between calls. Rotations
// against an output with keys are first estimated by a cheap cosine before exact angles are worked
// out. Reads past the end of a value array give NaN.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

double at_or_nan(std::span<const double> v, std::size_t i) { return i < v.size() ? v[i] : kNaN; }

// The four values of a quaternion at `i`, NaN past the end.
Quat quat_at(std::span<const double> v, std::size_t i) {
  return {at_or_nan(v, i), at_or_nan(v, i + 1), at_or_nan(v, i + 2), at_or_nan(v, i + 3)};
}

void write_key(const AnimChannel& track, std::size_t key, std::size_t n, std::span<double> out) {
  const std::size_t stride = track.components;
  for (std::size_t i = 0; i < n; ++i) out[i] = at_or_nan(track.values, key * stride + i);
}

const std::vector<double>* rest_value(const RestNode& rest, const TargetPath& path) {
  if (path.is<TargetPath::Translation>()) return &rest.translation;
  if (path.is<TargetPath::Rotation>()) return &rest.rotation;
  if (path.is<TargetPath::Scale>()) return &rest.scale;
  return nullptr;
}

// A length of zero is replaced by 1, so a zero quaternion stays zero instead of being divided into
// NaN.
void normalize_or_keep(Quat& q) {
  double n = js_hypot(q);
  if (n == 0 || n != n) n = 1;
  for (double& v : q) v /= n;
}

}  // namespace

// Text is filled in for `Other` paths alone; it keeps two different custom paths on one node
// apart, while the built-in paths already differ by their variant index.
detail::TrackTarget detail::track_target(const AnimChannel& c) {
  const auto* other = std::get_if<TargetPath::Other>(&c.path.kind);
  return {c.node, c.path.kind.index(), other ? other->text : std::string()};
}

namespace {

// Where a time falls on a track with keys: on a key held, or between key `key` and the next.
struct Located {
  std::size_t key = 0;
  bool between = false;
  double u = 0;
};

// The track must have at least one key, as the first and last times are read unchecked. With key
// times 0, 1 and 3, a time of 2 stops at segment 1 with u = (2 - 1) / (3 - 1) = 0.5. A NaN time
// fails both end tests and stays in segment 0.
Located locate(const AnimChannel& track, double time, SampleCursor& cursor) {
  const std::span<const double> t = track.times;
  const std::size_t keys = t.size();
  if (time <= t[0]) return {0};
  if (time >= t[keys - 1]) return {keys - 1};
  // Every segment before the cursor ended at or before the cursor's time, so a later time
  // cannot land in one of them.
  std::size_t j = time >= cursor.time ? cursor.segment : 0;
  while (j + 2 < keys && time >= t[j + 1]) ++j;
  // NaN equals nothing, not even itself, so a NaN time leaves the cursor where it was.
  if (time == time) cursor = {j, time};
  if (std::holds_alternative<Interpolation::Step>(track.interpolation.kind)) return {j};
  const double t0 = t[j], t1 = at_or_nan(t, j + 1);
  return {j, true, t1 == t0 ? 0 : (time - t0) / (t1 - t0)};
}

Quat rotation_at(const AnimChannel& track, const Located& at) {
  if (!at.between) return quat_at(track.values, at.key * track.components);
  const Quat a = quat_at(track.values, 4 * at.key), b = quat_at(track.values, 4 * at.key + 4);
  return SlerpArc(a, 0, b, 0).at(at.u);
}

void write_sample(const AnimChannel& track, const Located& at, bool rotation, std::span<double> out) {
  const std::size_t n = std::min<std::size_t>(out.size(), rotation ? 4 : track.components);
  if (!at.between) return write_key(track, at.key, n, out);
  if (rotation) {
    const Quat q = rotation_at(track, at);
    std::copy_n(q.begin(), n, out.begin());
    return;
  }
  const std::size_t stride = track.components, j = at.key;
  for (std::size_t i = 0; i < n; ++i) {
    const double v0 = at_or_nan(track.values, j * stride + i), v1 = at_or_nan(track.values, (j + 1) * stride + i);
    out[i] = (v1 - v0) * at.u + v0;
  }
}

double rotation_error(Quat reference, Quat compared) {
  normalize_or_keep(reference);
  normalize_or_keep(compared);
  return quat_angle_deg(reference, 0, compared, 0);
}

double length4(const Quat& q) { return std::sqrt(quat_dot(q, 0, q, 0)); }

// The largest rotation error of a reference track against an output track with keys, exact,
// with the exact error worked out only where an estimate could reach the maximum.
double worst_rotation_error(const AnimChannel& r, const AnimChannel& o, std::vector<double>& scratch) {
  const std::size_t keys = r.times.size();
  std::vector<Located> where(keys);
  SampleCursor cursor;
  // Key times are located in order, which lets the cursor move forward, and stored so that the two
  // lambdas can take keys by index in another order.
  for (std::size_t k = 0; k < keys; ++k) where[k] = locate(o, r.times[k], cursor);
  // Reference keys that fall in one output segment share its arc, which is rebuilt when the
  // segment changes.
  std::optional<SlerpArc> arc;
  std::size_t arc_key = 0;
  auto estimate = [&](std::size_t k) {
    const Located& at = where[k];
    Quat q;
    if (at.between) {
      if (!arc || arc_key != at.key) {
        arc.emplace(quat_at(o.values, 4 * at.key), 0, quat_at(o.values, 4 * at.key + 4), 0);
        arc_key = at.key;
      }
      q = arc->blend(at.u);
    } else {
      q = quat_at(o.values, at.key * o.components);
    }
    const Quat a = quat_at(r.values, 4 * k);
    // For unit quaternions the dot product is the cosine of half the angle between them, and
    // dividing by both lengths gives that without normalising. The absolute value is needed since
    // q and -q are one rotation. Rotations 60 degrees apart give cos 30 = 0.866, and a smaller
    // cosine means a larger error.
    return std::fabs(quat_dot(a, 0, q, 0)) / (length4(a) * length4(q));
  };
  auto exact = [&](std::size_t k) { return rotation_error(quat_at(r.values, 4 * k), rotation_at(o, where[k])); };
  std::vector<double> estimates;
  const double worst =
      detail::worst_key(0, keys, 0.0, detail::Estimate::HalfAngleCosine, estimates, estimate, exact).error;
  // What the buffer holds afterwards, as if every key had been sampled into it.
  if (keys) write_sample(o, where[keys - 1], true, scratch);
  return worst;
}

}  // namespace

// Leaves `out` and the cursor untouched when there are no keys, which also keeps locate from
// reading a first key that is not there.
void sample_channel(const AnimChannel& track, double time, bool rotation, std::span<double> out, SampleCursor& cursor) {
  if (track.times.empty()) return;
  write_sample(track, locate(track, time, cursor), rotation, out);
}

void sample_channel(const AnimChannel& track, double time, bool rotation, std::span<double> out) {
  SampleCursor fresh;
  sample_channel(track, time, rotation, out, fresh);
}

ClipVerification verify_clip(std::span<const AnimChannel* const> references, std::span<const AnimChannel> outputs,
                             const Rig* rig, const std::vector<bool>& dead) {
  std::map<detail::TrackTarget, const AnimChannel*> by_target;
  for (const AnimChannel& o : outputs) by_target[detail::track_target(o)] = &o;  // the last one wins

  ClipVerification result;
  result.track_errors.assign(references.size(), std::nullopt);
  std::vector<double> scratch(4, 0.0);
  for (std::size_t p = 0; p < references.size(); ++p) {
    const AnimChannel& r = *references[p];
    if (r.interpolation.is_cubic()) continue;  // its values hold tangents
    auto found = by_target.find(detail::track_target(r));
    const AnimChannel* output = found == by_target.end() ? nullptr : found->second;
    const std::vector<double>* rest = nullptr;
    // A flag past the end of `dead` counts as not dead. An output track takes precedence, so the
    // rest value is looked up just when there is none.
    if (!output && rig && p < dead.size() && dead[p]) {
      auto named = rig->node_by_name.find(r.node_name);
      if (named != rig->node_by_name.end()) rest = rest_value(rig->rest_nodes[named->second], r.path);
    }
    if (!output && !rest) continue;

    const std::size_t m = r.components;
    if (m > scratch.size()) scratch.assign(m, 0.0);
    const bool rotation = r.path.is<TargetPath::Rotation>();
    std::vector<double> rest_values;
    if (!output) {
      for (std::size_t i = 0; i < m; ++i) rest_values.push_back(at_or_nan(*rest, i));
    }
    // The view is made after the buffer has its final size for this track, since assign can move
    // the storage.
    const std::span<const double> compared = output ? std::span<const double>(scratch) : rest_values;
    SampleCursor cursor;
    double worst = 0;
    const bool sampled = output && !output->times.empty();
    if (rotation && sampled) worst = worst_rotation_error(r, *output, scratch);
    for (std::size_t k = 0; !(rotation && sampled) && k < r.times.size(); ++k) {
      if (output) sample_channel(*output, r.times[k], rotation, scratch, cursor);
      double error;
      if (rotation) {
        error = rotation_error(quat_at(r.values, 4 * k), quat_at(compared, 0));
      } else {
        double sum = 0;
        for (std::size_t i = 0; i < m; ++i) {
          const double d = compared[i] - at_or_nan(r.values, k * m + i);
          sum += d * d;
        }
        error = std::sqrt(sum);
      }
      if (error > worst) worst = error;
    }
    result.track_errors[p] = worst;
    if (rotation && worst > result.max_rotation_error) result.max_rotation_error = worst;
    // Scale and other tracks appear in track_errors alone and move neither maximum.
    if (r.path.is<TargetPath::Translation>() && worst > result.max_translation_error) {
      result.max_translation_error = worst;
    }
  }
  return result;
}

}  // namespace vantolin::core
