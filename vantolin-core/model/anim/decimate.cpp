// The key reduction passes of the animation optimiser: track statuses, dropping, collapsing,
// reducing keys within tolerances, and quantising rotations.
#include "vantolin-core/model/anim/decimate.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "vantolin-core/model/anim/error_scan.h"
#include "vantolin-core/model/anim/js_value.h"
#include "vantolin-core/model/anim/quat.h"

namespace vantolin::core {
namespace {

// Shrinks the tracks of one clip. run_track_passes gives each channel a status and copies the
// survivors, whole, collapsed or with fewer keys, to the output; reduce_keys and
// decimate_step_track choose the keys and with_keys cuts the channel down to them. Later steps
// work on that output in a fixed order: one track is put back if none is left, the duration is
// restored, and rotations are quantised last. Cubic tracks are passed over by the reducing and
// rounding steps, since their keys hold tangents as well as values.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kConstantEps = 1e-6;  // the constant test and step repeats
constexpr double kRestEps = 1e-4;      // a constant track equal to the rest pose is dead
constexpr double kDurationEps = 1e-6;

// Comparing NaN with `>` gives false, so in the tolerance tests below a missing value does not
// count as a difference.
double at_or_nan(std::span<const double> v, std::size_t i) { return i < v.size() ? v[i] : kNaN; }

bool is_step(const AnimChannel& c) { return std::holds_alternative<Interpolation::Step>(c.interpolation.kind); }

// Compares with key 0 rather than the neighbour, so a slow drift is noticed: 0, 0.9e-6, 1.8e-6 is
// not constant, as the third key is 1.8e-6 away from the first. A track of one key or none counts
// as constant.
bool is_constant(const AnimChannel& c) {
  const std::size_t keys = c.times.size(), m = c.components;
  for (std::size_t k = 1; k < keys; ++k) {
    for (std::size_t i = 0; i < m; ++i) {
      if (std::fabs(at_or_nan(c.values, k * m + i) - at_or_nan(c.values, i)) > kConstantEps) return false;
    }
  }
  return true;
}

// Weights and other paths have no rest value here, so such tracks are not found dead.
const std::vector<double>* rest_value(const RestNode& rest, const TargetPath& path) {
  if (path.is<TargetPath::Translation>()) return &rest.translation;
  if (path.is<TargetPath::Rotation>()) return &rest.rotation;
  if (path.is<TargetPath::Scale>()) return &rest.scale;
  return nullptr;
}

// Looks at the first key alone, so the caller must already know the track is constant. Rotations
// are compared number by number: (0, 0, 0, -1) does not match a rest of (0, 0, 0, 1), though both
// are the same rotation.
bool is_dead(const AnimChannel& c, const Rig& rig) {
  auto named = rig.node_by_name.find(c.node_name);
  if (named == rig.node_by_name.end()) return false;
  const std::vector<double>* rest = rest_value(rig.rest_nodes[named->second], c.path);
  if (!rest) return false;
  for (std::size_t i = 0; i < c.components; ++i) {
    if (std::fabs(at_or_nan(c.values, i) - at_or_nan(*rest, i)) > kRestEps) return false;
  }
  return true;
}

// Starts from a full copy so that node, path, interpolation and flags carry over. The indices must
// be below the key count, as the times are read without a check.
AnimChannel with_keys(const AnimChannel& c, const std::vector<std::size_t>& keys) {
  AnimChannel out = c;
  out.times.clear();
  out.values.clear();
  out.times.reserve(keys.size());
  out.values.reserve(keys.size() * c.components);
  for (std::size_t k : keys) {
    out.times.push_back(c.times[k]);
    for (std::size_t i = 0; i < c.components; ++i) out.values.push_back(at_or_nan(c.values, k * c.components + i));
  }
  return out;
}

double key_u(std::span<const double> t, std::size_t a, std::size_t b, std::size_t k) {
  return t[b] == t[a] ? 0 : (t[k] - t[a]) / (t[b] - t[a]);
}

// Where the worst key between a and b lies by the linear measure: the distance from the
// straight line between them.
struct LinearMeasure {
  std::span<const double> t, values;
  std::size_t m;
  // Working space of m numbers, overwritten for each key, so one measure must not be used by two
  // threads at once.
  mutable std::vector<double> diff;

  void difference(std::size_t a, std::size_t b, std::size_t k) const {
    const double u = key_u(t, a, b, k);
    for (std::size_t c = 0; c < m; ++c) {
      const double va = values[a * m + c], vb = values[b * m + c];
      diff[c] = (va + u * (vb - va)) - values[k * m + c];
    }
  }
  detail::WorstKey worst(std::size_t a, std::size_t b, double tolerance, std::vector<double>& scratch) const {
    auto estimate = [&](std::size_t k) {
      difference(a, b, k);
      double sum = 0;
      for (double d : diff) sum += d * d;
      return std::sqrt(sum);
    };
    auto exact = [&](std::size_t k) {
      difference(a, b, k);
      return js_hypot(diff);
    };
    return detail::worst_key(a + 1, b, tolerance, detail::Estimate::Length, scratch, estimate, exact);
  }
};

// By the rotation measure: the angle from the slerp between them, in degrees.
struct RotationMeasure {
  std::span<const double> t, values;
  std::vector<double> lengths;  // of each key's quaternion, for the estimates

  // The lengths are worked out once because the same key is measured again in each narrower span.
  // Four values per key must exist; reduce_keys checks that first.
  RotationMeasure(std::span<const double> times, std::span<const double> v) : t(times), values(v) {
    lengths.resize(t.size());
    for (std::size_t k = 0; k < t.size(); ++k) {
      double sum = 0;
      for (std::size_t i = 0; i < 4; ++i) sum += v[4 * k + i] * v[4 * k + i];
      lengths[k] = std::sqrt(sum);
    }
  }
  detail::WorstKey worst(std::size_t a, std::size_t b, double tolerance, std::vector<double>& scratch) const {
    const SlerpArc arc(values, 4 * a, values, 4 * b);
    auto estimate = [&](std::size_t k) {
      const Quat q = arc.blend(key_u(t, a, b, k));
      const double dot = quat_dot(q, 0, values, 4 * k);
      // The absolute value is taken because q and -q are the same rotation. Dividing by both
      // lengths means neither quaternion has to be a unit one; rotations 90 degrees apart give
      // about 0.707, the cosine of 45.
      return std::fabs(dot) / (std::sqrt(quat_dot(q, 0, q, 0)) * lengths[k]);
    };
    auto exact = [&](std::size_t k) { return quat_angle_deg(arc.at(key_u(t, a, b, k)), 0, values, 4 * k); };
    return detail::worst_key(a + 1, b, tolerance, detail::Estimate::HalfAngleCosine, scratch, estimate, exact);
  }
};

// Splits spans at their worst key, with a stack of its own so that long tracks do not deepen the
// call stack. Needs n of at least 1. For values 0, 1, 2, 1, 0 at even times and tolerance 0.1, key
// 2 is 2 away from the line, so the span splits there; keys 1 and 3 then lie on their lines,
// leaving 0, 2 and 4.
template <class Measure>
std::vector<std::size_t> douglas_peucker(std::size_t n, double tolerance, const Measure& measure) {
  std::vector<bool> keep(n, false);
  keep[0] = keep[n - 1] = true;
  std::vector<std::pair<std::size_t, std::size_t>> stack{{0, n - 1}};
  std::vector<double> scratch;
  while (!stack.empty()) {
    const auto [a, b] = stack.back();
    stack.pop_back();
    if (b - a < 2) continue;
    const detail::WorstKey worst = measure.worst(a, b, tolerance, scratch);
    // The worst key must lie strictly between a and b: both halves are then shorter than the span,
    // which is what ends the loop.
    if (worst.key) {
      keep[*worst.key] = true;
      stack.emplace_back(a, *worst.key);
      stack.emplace_back(*worst.key, b);
    }
  }
  std::vector<std::size_t> kept;
  for (std::size_t k = 0; k < n; ++k) {
    if (keep[k]) kept.push_back(k);
  }
  return kept;
}

}  // namespace

std::string_view track_status_label(TrackStatus status) {
  switch (status) {
    case TrackStatus::Kept: return "kept";
    case TrackStatus::Dead: return "dropped";
    case TrackStatus::Collapsed: return "collapsed";
    case TrackStatus::Decimated: return "decimated";
    case TrackStatus::Deduped: return "deduped";
    case TrackStatus::Unassigned: return "unassigned";
    case TrackStatus::Cubic: return "cubic";
    case TrackStatus::Undecimated: return "undecimated";
    case TrackStatus::Removed: return "removed";
  }
  return "kept";
}

// Values 0, 0, 5, 5, 0 keep keys 0, 2 and 4. A repeated last key is dropped too, which can shorten
// the track; run_track_passes makes up for that in the clip's duration.
std::vector<std::size_t> decimate_step_track(std::size_t key_count, std::size_t components,
                                             std::span<const double> values) {
  std::vector<std::size_t> kept;
  for (std::size_t k = 0; k < key_count; ++k) {
    // Starting as true for key 0 also keeps the inner loop from running, where k - 1 would wrap
    // around.
    bool differs = k == 0;
    for (std::size_t i = 0; !differs && i < components; ++i) {
      differs =
          std::fabs(at_or_nan(values, k * components + i) - at_or_nan(values, (k - 1) * components + i)) > kConstantEps;
    }
    if (differs) kept.push_back(k);
  }
  return kept;
}

AnimChannel collapse_to_first_key(const AnimChannel& channel) {
  AnimChannel out = channel;
  out.times.assign(1, channel.times.empty() ? kNaN : channel.times[0]);
  // The values may be fewer than the components, and the copy must not run past their end.
  const std::size_t n = std::min<std::size_t>(channel.components, channel.values.size());
  out.values.assign(channel.values.begin(), channel.values.begin() + static_cast<std::ptrdiff_t>(n));
  return out;
}

std::vector<std::size_t> reduce_keys(const AnimChannel& channel, double tolerance, ReductionMeasure measure) {
  const std::size_t n = channel.times.size();
  const std::size_t m = channel.components;
  // The measures index the values without checks, so a track with too few of them, or a rotation
  // without four components, keeps all its keys.
  const bool shaped = channel.values.size() >= n * m && (measure == ReductionMeasure::Linear || m == 4);
  if (n <= 2 || !shaped) {
    std::vector<std::size_t> all(n);
    for (std::size_t k = 0; k < n; ++k) all[k] = k;
    return all;
  }
  if (measure == ReductionMeasure::Rotation) {
    return douglas_peucker(n, tolerance, RotationMeasure(channel.times, channel.values));
  }
  return douglas_peucker(n, tolerance, LinearMeasure{channel.times, channel.values, m, std::vector<double>(m)});
}

void quantize_rotation(AnimChannel& channel) {
  channel.quantized = true;
  std::vector<double>& v = channel.values;
  const std::size_t m = std::min(v.size() / 4, channel.times.size());
  for (std::size_t k = 0; k < m; ++k) quat_normalize(v, 4 * k);
  // Each key is compared with its already flipped predecessor, so q, -q, q becomes q, q, q. The
  // rotations stay the same, but neighbours no longer jump to the opposite sign.
  for (std::size_t k = 1; k < m; ++k) {
    if (quat_dot(v, 4 * k, v, 4 * k - 4) < 0) {
      for (std::size_t i = 0; i < 4; ++i) v[4 * k + i] = -v[4 * k + i];
    }
  }
  for (double& x : v) {
    // NaN is left as it is.
    if (x != x) continue;
    const double s = std::clamp(x, -1.0, 1.0) * 32767;
    const double r = std::floor(s);
    // 0.5 becomes 16383.5, which rounds to 16384, and -0.5 becomes -16383.5, which rounds to
    // -16383; std::round would give -16384 there.
    x = (s - r >= 0.5 ? r + 1 : r) / 32767;
  }
}

// `status` and `dead` follow the indices of `kept`, but `output` holds survivors only, so its
// indices can differ. Without a rig no track is dropped as unassigned or dead, and moving
// translations that are neither step nor cubic keep all their keys when decimating.
TrackPasses run_track_passes(std::span<const AnimChannel* const> kept, const Rig* rig,
                             const AnimationOptimizeSettings& settings, double duration) {
  TrackPasses out;
  out.status.assign(kept.size(), std::nullopt);
  out.dead.assign(kept.size(), false);
  const bool drop_unassigned = rig && settings.drop_unassigned_bones;
  // The comparison of size with itself rules out NaN; neither NaN nor 0 gives a usable translation
  // tolerance.
  const bool rig_sized = rig && rig->size != 0 && rig->size == rig->size;
  for (std::size_t i = 0; i < kept.size(); ++i) {
    const AnimChannel& c = *kept[i];
    auto& status = out.status[i];
    if (drop_unassigned && !rig->node_by_name.count(c.node_name)) {
      status = TrackStatus::Unassigned;
      continue;
    }
    // Must come before the constant test, which steps through the values by `components` and would
    // take tangents for keys.
    if (c.interpolation.is_cubic()) {
      status = TrackStatus::Cubic;
      out.output.push_back(c);
      continue;
    }
    if (c.times.size() < 2 || is_constant(c)) {
      // Tried before collapsing, because a track that repeats the rest pose can go entirely, while
      // a collapsed one still costs a key.
      if (rig && settings.drop_dead_tracks && is_dead(c, *rig)) {
        status = TrackStatus::Dead;
        out.dead[i] = true;
      } else if (settings.collapse_constant) {
        status = TrackStatus::Collapsed;
        out.output.push_back(collapse_to_first_key(c));
      } else {
        status = TrackStatus::Kept;
        out.output.push_back(c);
      }
      continue;
    }
    if (!settings.decimate) {
      status = TrackStatus::Kept;
      out.output.push_back(c);
      continue;
    }
    std::vector<std::size_t> keys;
    TrackStatus reduced = TrackStatus::Decimated;
    if (is_step(c)) {
      keys = decimate_step_track(c.times.size(), c.components, c.values);
      reduced = TrackStatus::Deduped;
    } else if (c.path.is<TargetPath::Translation>()) {
      if (!rig_sized) {
        status = TrackStatus::Undecimated;
        out.output.push_back(c);
        continue;
      }
      // The tolerance grows with the rig: size 2 and pos_rel 0.001 allow an error of 0.002.
      keys = reduce_keys(c, rig->size * settings.pos_rel, ReductionMeasure::Linear);
    } else if (c.path.is<TargetPath::Rotation>()) {
      keys = reduce_keys(c, settings.rot_deg, ReductionMeasure::Rotation);
    } else {
      // Scale, weights and unknown paths all share this tolerance.
      keys = reduce_keys(c, settings.scl_eps, ReductionMeasure::Linear);
    }
    if (keys.size() == c.times.size()) {
      status = TrackStatus::Kept;
      out.output.push_back(c);
    } else {
      status = reduced;
      out.output.push_back(with_keys(c, keys));
    }
  }

  // Keep-one: a clip is never written without a track.
  if (out.output.empty() && !kept.empty()) {
    // A cubic track gets here only if it was unassigned, as the loop above outputs the others. The
    // first track that is not cubic is preferred, and its earlier status is overwritten to match
    // what is written.
    std::size_t first = 0;
    while (first < kept.size() && kept[first]->interpolation.is_cubic()) ++first;
    if (first < kept.size()) {
      out.output.push_back(collapse_to_first_key(*kept[first]));
      out.status[first] = TrackStatus::Collapsed;
    } else {
      // A cubic spline cannot be cut to one key (its first values are a tangent): it stays whole.
      first = 0;
      out.output.push_back(*kept[first]);
      out.status[first] = TrackStatus::Cubic;
    }
    out.dead[first] = false;
  }

  // Duration restore: collapsing or dropping must not shorten the clip.
  double reached = 0;
  for (const AnimChannel& c : out.output) {
    if (!c.times.empty()) reached = js_max(reached, c.times.back());
  }
  // One track is enough, since the clip lasts as long as its longest track. If the clip was 2
  // seconds and the tracks now end at 0 and 1.5, the first non-cubic one gets a key at 2 repeating
  // its last value, so it holds still until then.
  if (duration - reached > kDurationEps) {
    for (AnimChannel& c : out.output) {
      if (c.interpolation.is_cubic()) continue;
      const std::size_t keys = c.times.size(), m = c.components;
      std::vector<double> last(m, kNaN);
      for (std::size_t i = 0; keys && i < m; ++i) last[i] = at_or_nan(c.values, (keys - 1) * m + i);
      c.values.insert(c.values.end(), last.begin(), last.end());
      c.times.push_back(duration);
      break;
    }
  }

  // Runs last so that tolerances are measured on unrounded values and the key added above is
  // rounded as well.
  if (settings.quantize_rotations) {
    for (AnimChannel& c : out.output) {
      if (c.path.is<TargetPath::Rotation>() && !c.interpolation.is_cubic()) quantize_rotation(c);
    }
  }
  return out;
}

}  // namespace vantolin::core
