// Measuring an optimised clip against the fixed clip it replaces, track by track.
#include "vantolin-core/anim/verify.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "vantolin-core/anim/quat.h"

namespace vantolin::core {
namespace {

// Samples each output track at the key times of the reference track with the same target and keeps
// the largest deviation found. verify_clip pairs the tracks through track_target, or falls back to
// the rig's rest value for a track flagged dead, and calls sample_channel with a cursor that
// carries the last segment from key to key. Rotations are compared as angles in degrees, other
// values by Euclidean distance. Reads past the end of a value array give NaN instead of touching
// memory outside it.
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

// The pointer refers into `rest`, which must outlive it. Null means the path has no rest value to
// compare with.
const std::vector<double>* rest_value(const RestNode& rest, const TargetPath& path) {
  if (path.is<TargetPath::Translation>()) return &rest.translation;
  if (path.is<TargetPath::Rotation>()) return &rest.rotation;
  if (path.is<TargetPath::Scale>()) return &rest.scale;
  return nullptr;
}

// A zero or NaN length divides by 1, leaving the values as they were; (0, 0, 0, 2) becomes (0, 0,
// 0, 1).
void normalize_or_keep(Quat& q) {
  double n = js_hypot(q);
  if (n == 0 || n != n) n = 1;
  for (double& v : q) v /= n;
}

}  // namespace

// Paths of kind Other share one variant index, so their text is needed to tell them apart.
detail::TrackTarget detail::track_target(const AnimChannel& c) {
  const auto* other = std::get_if<TargetPath::Other>(&c.path.kind);
  return {c.node, c.path.kind.index(), other ? other->text : std::string()};
}

// Times outside the keys take the nearest end key, and a track without keys leaves `out`
// untouched. A cursor belongs to one track: its segment index is used without checking it against
// another track's key count.
void sample_channel(const AnimChannel& track, double time, bool rotation, std::span<double> out,
                    SampleCursor& cursor) {
  const std::size_t keys = track.times.size();
  if (keys == 0) return;
  const std::size_t n = std::min<std::size_t>(out.size(), rotation ? 4 : track.components);
  const std::span<const double> t = track.times;
  if (time <= t[0]) return write_key(track, 0, n, out);
  if (time >= t[keys - 1]) return write_key(track, keys - 1, n, out);
  // Every segment before the cursor ended at or before the cursor's time, so a later time
  // cannot land in one of them.
  std::size_t j = time >= cursor.time ? cursor.segment : 0;
  while (j + 2 < keys && time >= t[j + 1]) ++j;
  // False only for NaN, which would otherwise be stored and make the next call search again from
  // segment 0.
  if (time == time) cursor = {j, time};
  if (std::holds_alternative<Interpolation::Step>(track.interpolation.kind)) return write_key(track, j, n, out);
  // A NaN time passes both end checks even on a track with one key, so key j + 1 may not exist
  // here.
  const double t0 = t[j], t1 = at_or_nan(t, j + 1);
  // Keys at 1 and 3 sampled at 1.5 give u = 0.25; equal key times give 0 rather than a division by
  // zero.
  const double u = t1 == t0 ? 0 : (time - t0) / (t1 - t0);
  if (rotation) {
    const Quat a = quat_at(track.values, 4 * j), b = quat_at(track.values, 4 * j + 4);
    const Quat q = quat_slerp(a, 0, b, 0, u);
    std::copy_n(q.begin(), n, out.begin());
    return;
  }
  const std::size_t stride = track.components;
  for (std::size_t i = 0; i < n; ++i) {
    const double v0 = at_or_nan(track.values, j * stride + i), v1 = at_or_nan(track.values, (j + 1) * stride + i);
    out[i] = (v1 - v0) * u + v0;
  }
}

void sample_channel(const AnimChannel& track, double time, bool rotation, std::span<double> out) {
  SampleCursor fresh;
  sample_channel(track, time, rotation, out, fresh);
}

// `dead` runs parallel to `references` and may be shorter; tracks beyond its end count as not
// dead.
ClipVerification verify_clip(std::span<const AnimChannel* const> references, std::span<const AnimChannel> outputs,
                             const Rig* rig, const std::vector<bool>& dead) {
  std::map<detail::TrackTarget, const AnimChannel*> by_target;
  for (const AnimChannel& o : outputs) by_target[detail::track_target(o)] = &o;  // the last one wins

  ClipVerification result;
  // An entry that stays empty means the track was not compared, which differs from an error of 0.
  result.track_errors.assign(references.size(), std::nullopt);
  std::vector<double> scratch(4, 0.0);
  for (std::size_t p = 0; p < references.size(); ++p) {
    const AnimChannel& r = *references[p];
    if (r.interpolation.is_cubic()) continue;  // its values hold tangents
    auto found = by_target.find(detail::track_target(r));
    const AnimChannel* output = found == by_target.end() ? nullptr : found->second;
    const std::vector<double>* rest = nullptr;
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
    // Must come after `scratch` has been sized, since growing it later would leave this span
    // dangling.
    const std::span<const double> compared = output ? std::span<const double>(scratch) : rest_values;
    // A new cursor for each reference; ascending key times then walk the output's keys once
    // instead of searching from the start each time.
    SampleCursor cursor;
    double worst = 0;
    for (std::size_t k = 0; k < r.times.size(); ++k) {
      if (output) sample_channel(*output, r.times[k], rotation, scratch, cursor);
      double error;
      if (rotation) {
        Quat a = quat_at(r.values, 4 * k), b = quat_at(compared, 0);
        normalize_or_keep(a);
        normalize_or_keep(b);
        error = quat_angle_deg(a, 0, b, 0);
      } else {
        double sum = 0;
        for (std::size_t i = 0; i < m; ++i) {
          const double d = compared[i] - at_or_nan(r.values, k * m + i);
          sum += d * d;
        }
        // Differences of 3, 4 and 0 give an error of 5.
        error = std::sqrt(sum);
      }
      // A NaN error compares false and leaves `worst` as it was.
      if (error > worst) worst = error;
    }
    result.track_errors[p] = worst;
    // Only rotation and translation feed the clip-wide maxima; other paths show up in track_errors
    // alone.
    if (rotation && worst > result.max_rotation_error) result.max_rotation_error = worst;
    if (r.path.is<TargetPath::Translation>() && worst > result.max_translation_error) {
      result.max_translation_error = worst;
    }
  }
  return result;
}

}  // namespace vantolin::core
