// The optimiser's clip fixes: start at zero, root motion held, loops closed or blended, and the
// choice of the root node.
#include "vantolin-core/model/anim/fix.h"

#include <cmath>
#include <limits>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "vantolin-core/model/anim/js_value.h"
#include "vantolin-core/model/anim/quat.h"

namespace vantolin::core {
namespace {

// Rewrites animation channels in place and picks the node whose motion counts as the root's.
// choose_root_node turns the child lists from node_children into a child-to-parent map and ranks
// the animated nodes; the index it gives is of the kind hold_root_motion takes as `root`.
// hold_root_motion and fix_loop pass over the channels fixable refuses, which keeps their flat
// `key * components + i` indexing in range. Both set changed_by_fix on a channel they alter, while
// shift_to_zero reports its shift only through its return value.
constexpr double kGapEps = 1e-9;

// The span views the array inside `root`, so it is valid only while that array is left alone. A
// missing or non-array member gives an empty span, so callers need no check of their own.
std::span<const JsonValue> nodes_of(const JsonObject& root) {
  const JsonValue* nodes = root.get("nodes");
  const JsonArray* array = nodes ? nodes->if_array() : nullptr;
  return array ? std::span<const JsonValue>(*array) : std::span<const JsonValue>();
}

RootNode named_root(const JsonObject& root, std::uint64_t node) {
  auto name = node_name_at(root, node);
  return {node, name ? *name : "node_" + std::to_string(node)};
}

// The channels a fix may touch: not cubic, two keys or more, every value there.
bool fixable(const AnimChannel& c) {
  // Refusing fewer than two keys lets callers use key 0 and `size() - 1` without an empty case.
  // The product must match exactly: 3 keys of 3 components need 9 values.
  const std::size_t keys = c.times.size();
  if (c.interpolation.is_cubic() || keys < 2 || c.values.size() != keys * c.components) return false;
  // Rotations are read as quaternions at `4 * key`, so any other width would misplace them.
  return !c.path.is<TargetPath::Rotation>() || c.components == 4;
}

// Sets value `i` and reports whether it changed (a NaN on either side counts).
bool assign(std::vector<double>& v, std::size_t i, double x) {
  // 0 and -0 compare equal, so swapping one for the other is stored but not reported.
  const bool changed = !(v[i] == x);
  v[i] = x;
  return changed;
}

// How far the last key lies from the first: an angle for a rotation, otherwise the length of the
// difference, so (0,0,0) to (3,4,0) gives 5. The channel must have passed fixable.
double end_gap(const AnimChannel& c) {
  const std::size_t last = c.times.size() - 1, m = c.components;
  if (c.path.is<TargetPath::Rotation>()) return quat_angle_deg(c.values, 0, c.values, 4 * last);
  std::vector<double> d(m);
  for (std::size_t i = 0; i < m; ++i) d[i] = c.values[last * m + i] - c.values[i];
  return js_hypot(d);
}

void copy_key(AnimChannel& c, std::size_t from, std::size_t to) {
  const std::size_t m = c.components;
  for (std::size_t i = 0; i < m; ++i) c.values[to * m + i] = c.values[from * m + i];
}

}  // namespace

std::vector<std::uint64_t> node_children(std::span<const JsonValue> nodes, std::uint64_t index) {
  std::vector<std::uint64_t> children;
  if (index >= nodes.size() || !nodes[index].if_object()) return children;
  const JsonValue* list = nodes[index].get("children");
  if (!list || !list->if_array()) return children;
  for (const JsonValue& child : *list->if_array()) {
    // An index beyond the node list is still returned; asking for that node's children then gives
    // an empty list, so a walk simply ends there.
    if (auto i = child.if_number() ? index_value(*child.if_number()) : std::nullopt) children.push_back(*i);
  }
  return children;
}

std::optional<RootNode> choose_root_node(const JsonObject& root, std::span<const AnimClip> clips,
                                         std::string_view root_bone) {
  const std::span<const JsonValue> nodes = nodes_of(root);
  if (!root_bone.empty()) {
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      const JsonValue* name = nodes[i].if_object() ? nodes[i].get("name") : nullptr;
      if (name && name->if_string() && name->if_string()->text == root_bone) return named_root(root, i);
    }
    // A name that no node has gives no root; the search by animation is not a fallback for it.
    return std::nullopt;
  }

  // Pools the nodes of all clips. The set iterates in ascending order, which the tie rule below
  // depends on.
  std::set<std::uint64_t> animated;
  for (const AnimClip& clip : clips) {
    for (const AnimChannel& c : clip.channels) animated.insert(c.node);
  }
  std::unordered_map<std::uint64_t, std::uint64_t> parent;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    // A child listed by several nodes keeps the one with the highest index as its parent.
    for (std::uint64_t child : node_children(nodes, i)) parent[child] = i;
  }
  std::optional<std::uint64_t> best;
  long long best_score = -1;
  for (std::uint64_t node : animated) {
    // Candidates have no animated ancestor; a cycle ends the walk up.
    std::unordered_set<std::uint64_t> seen{node};
    bool covered = false;
    for (auto up = parent.find(node); up != parent.end() && seen.insert(up->second).second;
         up = parent.find(up->second)) {
      if (animated.count(up->second)) {
        covered = true;
        break;
      }
    }
    if (covered) continue;
    // Counts the animated nodes below `node`; `visited` keeps a shared child from counting twice
    // and a cycle from looping forever. With 0 over 1 over 2 and nodes 1 and 2 animated, 2 is
    // covered by 1, and 1 scores 1.
    long long score = 0;
    std::unordered_set<std::uint64_t> visited{node};
    std::vector<std::uint64_t> stack{node};
    while (!stack.empty()) {
      const std::uint64_t at = stack.back();
      stack.pop_back();
      if (at != node && animated.count(at)) ++score;
      for (std::uint64_t child : node_children(nodes, at)) {
        if (visited.insert(child).second) stack.push_back(child);
      }
    }
    // Starting from -1 lets a lone node with score 0 win, and the strict comparison leaves a tie
    // with the lower index.
    if (score > best_score) best_score = score, best = node;
  }
  if (!best) return std::nullopt;
  return named_root(root, *best);
}

double shift_to_zero(std::span<AnimChannel> channels) {
  double t0 = std::numeric_limits<double>::infinity();
  for (const AnimChannel& c : channels) {
    // Only the first key of each channel is looked at, so times are taken to ascend.
    if (!c.times.empty()) t0 = js_min(t0, c.times.front());
  }
  // Nothing moves when no channel has keys (t0 is still infinite), or when a first key is NaN,
  // which js_min passes on.
  if (!std::isfinite(t0) || !(t0 > 1e-9)) return 0;
  for (AnimChannel& c : channels) {
    // One shift for all keeps the channels in step: starts of 0.5 and 0.75 become 0 and 0.25.
    for (double& t : c.times) t -= t0;
  }
  return t0;
}

void hold_root_motion(std::span<AnimChannel> channels, std::uint64_t root, RootMotion mode) {
  if (mode == RootMotion::Keep) return;
  for (AnimChannel& c : channels) {
    if (c.node != root || !fixable(c)) continue;
    std::vector<std::size_t> held;  // the components kept at key 0's value
    if (c.path.is<TargetPath::Translation>()) {
      // Lateral leaves component 1 moving and pins the other two. A path matched by neither branch
      // keeps `held` empty and is untouched.
      held = mode == RootMotion::Lateral ? std::vector<std::size_t>{0, 2} : std::vector<std::size_t>{0, 1, 2};
    } else if (mode == RootMotion::All && (c.path.is<TargetPath::Rotation>() || c.path.is<TargetPath::Scale>())) {
      for (std::size_t i = 0; i < c.components; ++i) held.push_back(i);
    }
    const std::size_t m = c.components;
    bool changed = false;
    for (std::size_t k = 1; k < c.times.size(); ++k) {
      for (std::size_t i : held) {
        // `|=` evaluates assign each time; a short-circuiting `||` would stop writing after the
        // first change.
        if (i < m) changed |= assign(c.values, k * m + i, c.values[i]);
      }
    }
    if (changed) c.changed_by_fix = true;
  }
}

void fix_loop(std::span<AnimChannel> channels, const std::vector<bool>& removed, LoopFix mode, double duration,
              double blend_start) {
  if (mode == LoopFix::Off) return;
  const double blend_length = duration - blend_start;
  for (std::size_t ci = 0; ci < channels.size(); ++ci) {
    AnimChannel& c = channels[ci];
    // `removed` runs parallel to `channels`; a channel past its end counts as not removed.
    if ((ci < removed.size() && removed[ci]) || !fixable(c)) continue;
    const std::size_t n = c.times.size(), m = c.components;
    const bool rotation = c.path.is<TargetPath::Rotation>();
    // Measured before any easing, yet still right after it, since Blend rewrites only the keys
    // between the first and the last.
    const double gap = end_gap(c);
    if (mode == LoopFix::Blend) {
      for (std::size_t k = 1; k + 1 < n; ++k) {
        const double t = c.times[k];
        if (!(t > blend_start)) continue;
        // The weight grows from 0 at blend_start to 1 at the duration: with a blend from 1.5 to 2,
        // a key at 1.75 moves halfway to key 0. Keys past the duration are capped at 1.
        const double w = js_min((t - blend_start) / blend_length, 1);
        if (rotation) {
          const Quat q = quat_slerp(c.values, 4 * k, c.values, 0, w);
          for (std::size_t i = 0; i < 4; ++i) c.values[4 * k + i] = q[i];
        } else {
          for (std::size_t i = 0; i < m; ++i) {
            const double v = c.values[k * m + i];
            c.values[k * m + i] = v + w * (c.values[i] - v);
          }
        }
        c.changed_by_fix = true;
      }
    }
    if (mode == LoopFix::Start) {
      // Written as a negation so that a NaN gap also counts as open.
      if (!(gap <= kGapEps)) {
        // Start moves the first key to the last pose; the other modes below bring the end to the
        // first pose instead.
        copy_key(c, n - 1, 0);
        c.changed_by_fix = true;
      }
      continue;
    }
    // End, and Blend after its easing.
    if (c.times[n - 1] < duration - kGapEps) {
      // A channel that stops early keeps its own last key and gains one at the duration with key
      // 0's values: a last key at 1.2 in a clip of 2 is followed by a key at 2.
      c.times.push_back(duration);
      for (std::size_t i = 0; i < m; ++i) c.values.push_back(c.values[i]);
      c.changed_by_fix = true;
    } else if (!(gap <= kGapEps)) {
      copy_key(c, 0, n - 1);
      c.changed_by_fix = true;
    }
  }
}

}  // namespace vantolin::core
