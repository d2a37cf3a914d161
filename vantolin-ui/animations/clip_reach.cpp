// The reach of a rig over its clips. A linear blend of joints puts a vertex inside the hull of
// where each of its joints alone would carry it, so boxing every joint's vertices in that joint's
// space and carrying the boxes by each pose's joint matrices holds every skinned vertex drawn.
#include "vantolin-ui/animations/clip_reach.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "vantolin-core/model/mat4.h"
#include "vantolin-ui/animations/pose.h"

namespace vantolin::ui {

namespace {

const Mat4& matrix_at(std::span<const Mat4> list, std::uint64_t i) {
  static const Mat4 identity = core::kMat4Identity;
  return i < list.size() ? list[i] : identity;
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// An axis-aligned box grown point by point; a NaN component is passed over, an axis no point gave a
// number stays NaN.
struct Box {
  std::array<double, 3> min{kNaN, kNaN, kNaN};
  std::array<double, 3> max{kNaN, kNaN, kNaN};
  bool set = false;

  void grow(const std::array<double, 3>& p) {
    for (int a = 0; a < 3; ++a) {
      if (std::isnan(p[a])) continue;
      if (std::isnan(min[a]) || p[a] < min[a]) min[a] = p[a];
      if (std::isnan(max[a]) || p[a] > max[a]) max[a] = p[a];
      set = true;
    }
  }
  void merge(const Box& other) {
    if (!other.set) return;
    grow(other.min);
    grow(other.max);
  }
};

std::array<double, 3> point_by(const Mat4& m, const std::array<double, 3>& p) {
  return {m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12], m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13],
          m[2] * p[0] + m[6] * p[1] + m[10] * p[2] + m[14]};
}

// The box round `box` carried by the affine `m`: its middle moved, its half edges through |m|.
Box carried(const Mat4& m, const Box& box) {
  Box out;
  if (!box.set) return out;
  std::array<double, 3> centre, half;
  for (int a = 0; a < 3; ++a) {
    centre[a] = (box.min[a] + box.max[a]) / 2;
    half[a] = (box.max[a] - box.min[a]) / 2;
  }
  const std::array<double, 3> c = point_by(m, centre);
  for (int r = 0; r < 3; ++r) {
    const double h = std::abs(m[r]) * half[0] + std::abs(m[4 + r]) * half[1] + std::abs(m[8 + r]) * half[2];
    out.min[r] = c[r] - h;
    out.max[r] = c[r] + h;
  }
  out.set = true;
  return out;
}

// One drawn use of a mesh: where its vertices sit before the pose moves them.
struct MeshUse {
  std::uint64_t node = 0;                  // the glTF node whose world places it
  bool placed = true;                      // false: the draw keeps the node's own world, unposed
  Mat4 fixed = core::kMat4Identity;        // that world
  std::vector<Mat4> copies;                // instance matrices; one identity without instancing
  std::optional<std::uint64_t> skin_node;  // a posed use: the node the skinning undoes
  Box own;                                 // vertices in the node's space
  std::vector<std::uint64_t> joint_nodes;  // per joint of the skin
  std::vector<Box> joints;                 // their vertices in each joint's space
};

// The corners of the box round where a vertex can be drawn with every morph target's weight
// anywhere in 0..1, the targets on together: each axis's falling deltas summed below it, its
// rising ones above. Only the vertex itself without targets.
template <class Visit>
void each_shape(const DrawVertices& mesh, std::size_t v, Visit visit) {
  const std::array<double, 3> p{mesh.positions[3 * v], mesh.positions[3 * v + 1], mesh.positions[3 * v + 2]};
  std::array<double, 3> low = p, high = p;
  bool morphed = false;
  for (const MorphDeltas& target : mesh.morph_targets) {
    if (3 * v + 2 >= target.positions.size()) continue;
    morphed = true;
    for (int a = 0; a < 3; ++a) {
      const double d = target.positions[3 * v + a];
      (d < 0 ? low : high)[a] += d;
    }
  }
  if (!morphed) return visit(p);
  for (int corner = 0; corner < 8; ++corner)
    visit({(corner & 1 ? high : low)[0], (corner & 2 ? high : low)[1], (corner & 4 ? high : low)[2]});
}

MeshUse posed_use(const DrawVertices& mesh) {
  MeshUse use;
  use.skin_node = mesh.node;
  const std::size_t count = mesh.positions.size() / 3;
  const PoseSkin* skin = mesh.skin ? &*mesh.skin : nullptr;
  if (skin) {
    use.joint_nodes = skin->joints;
    use.joints.resize(skin->joints.size());
  }
  for (std::size_t v = 0; v < count; ++v) {
    const SkinInfluence* in = skin && v < skin->influences.size() ? &skin->influences[v] : nullptr;
    bool in_node_space = in == nullptr;
    if (in) {
      bool any = false;
      for (int k = 0; k < 4; ++k) {
        if (in->weights[k] == 0) continue;  // NaN counts, as the skinning takes it
        any = true;
        const std::uint16_t j = in->joints[k];
        if (j >= use.joints.size()) {
          in_node_space = true;  // the skinning's identity joint
          continue;
        }
        const Mat4& bind = matrix_at(skin->inverse_binds, j);
        each_shape(mesh, v, [&](const std::array<double, 3>& p) { use.joints[j].grow(point_by(bind, p)); });
      }
      in_node_space = in_node_space || !any;
    }
    if (in_node_space) each_shape(mesh, v, [&](const std::array<double, 3>& p) { use.own.grow(p); });
  }
  return use;
}

MeshUse static_use(const DrawMesh& mesh) {
  MeshUse use;
  for (std::size_t i = 0; i + 2 < mesh.positions.size(); i += 3)
    use.own.grow({mesh.positions[i], mesh.positions[i + 1], mesh.positions[i + 2]});
  return use;
}

std::vector<MeshUse> mesh_uses(const RigModel& rig) {
  std::vector<MeshUse> uses;
  const DrawAssets& assets = rig.scene.assets;
  for (std::size_t i = 0; i < assets.nodes.size(); ++i) {
    const DrawNode& node = assets.nodes[i];
    if (!node.mesh || *node.mesh >= assets.meshes.size() || !assets.meshes[*node.mesh]) continue;
    // The drawing poses the last record of a mesh; a mesh without one draws its own vertices.
    const DrawVertices* posed = nullptr;
    for (const DrawVertices& record : rig.scene.vertices)
      if (record.mesh == *node.mesh) posed = &record;
    MeshUse use = posed ? posed_use(*posed) : static_use(*assets.meshes[*node.mesh]);
    if (i < rig.scene.node_order.size()) {
      use.node = rig.scene.node_order[i];
    } else {
      use.placed = false;
      use.fixed = node.world;
    }
    if (node.instances) use.copies = *node.instances;
    else use.copies.assign(1, core::kMat4Identity);
    uses.push_back(std::move(use));
  }
  return uses;
}

// What the rig draws in the pose whose node worlds are `world`.
void grow_pose(Box& box, const std::vector<MeshUse>& uses, std::span<const Mat4> world, const Mat4& root) {
  for (const MeshUse& use : uses) {
    const Mat4 place = use.placed ? core::mat4_mul(root, matrix_at(world, use.node)) : use.fixed;
    // The skinning works in the mesh node's space; a singular node poses nothing finite.
    std::optional<Mat4> undo;
    if (!use.joints.empty()) undo = core::mat4_inverse(matrix_at(world, *use.skin_node));
    for (const Mat4& copy : use.copies) {
      const Mat4 m = core::mat4_mul(place, copy);
      box.merge(carried(m, use.own));
      if (!undo) continue;
      const Mat4 to_drawn = core::mat4_mul(m, *undo);
      for (std::size_t j = 0; j < use.joints.size(); ++j)
        if (use.joints[j].set)
          box.merge(carried(core::mat4_mul(to_drawn, matrix_at(world, use.joint_nodes[j])), use.joints[j]));
    }
  }
}

// The times to pose: the start, the end and the key times, but none closer than a frame at 60 Hz
// after the one before (a 120 Hz capture moves too little in between to matter), and even steps
// between keys further apart than that (a joint turning between two keys carries its vertices
// along an arc that bulges past where either key puts them). Past kReachTimes in all, even steps
// over the whole clip.
std::vector<double> reach_times(const PreviewClip& clip) {
  constexpr double kStep = 1.0 / 60;
  const double d = std::isfinite(clip.duration) && clip.duration > 0 ? clip.duration : 0;
  std::vector<double> keys{0, d};
  // Tracks mostly share their sampler's times: each distinct list is taken once, found by its
  // bytes' hash so that thousands of tracks are not each compared with all the others.
  std::unordered_map<std::size_t, std::vector<const std::vector<double>*>> taken;
  for (const PreviewTrack& track : clip.tracks) {
    const std::string_view bytes(reinterpret_cast<const char*>(track.times.data()),
                                 track.times.size() * sizeof(double));
    std::vector<const std::vector<double>*>& same_hash = taken[std::hash<std::string_view>{}(bytes)];
    if (std::any_of(same_hash.begin(), same_hash.end(),
                    [&](const std::vector<double>* t) { return *t == track.times; }))
      continue;
    same_hash.push_back(&track.times);
    for (double t : track.times)
      if (t >= 0 && t <= d) keys.push_back(t);
  }
  std::sort(keys.begin(), keys.end());
  std::vector<double> times;
  for (const double t : keys) {
    if (times.empty()) {
      times.push_back(t);
      continue;
    }
    const double gap = t - times.back();
    // Key times are 32-bit floats: keys two frames apart at 120 Hz lie a rounding either side of
    // one step, which must neither drop them nor put a step between them.
    const double frames = gap / kStep;
    if ((frames < 0.99 && t != d) || gap <= 0) continue;
    const double steps = std::max(1.0, std::ceil(frames - 0.01));
    if (steps + static_cast<double>(times.size()) > kReachTimes) break;
    const double from = times.back();
    for (double k = 1; k < steps; ++k) times.push_back(from + gap * k / steps);
    times.push_back(t);
  }
  if (times.empty() || times.back() == d) return times;
  times.resize(kReachTimes);
  for (std::size_t i = 0; i < kReachTimes; ++i) times[i] = d * static_cast<double>(i) / (kReachTimes - 1);
  return times;
}

// The times to pose, fewer and evenly spread when posing all of them would carry more than
// kReachWork boxes: a rig of a million instances is framed in a moment, if on fewer poses.
std::vector<double> bounded_times(std::vector<double> times, double duration, std::size_t work_a_pose) {
  const std::size_t most = std::max<std::size_t>(2, kReachWork / std::max<std::size_t>(work_a_pose, 1));
  if (times.size() <= most) return times;
  const double d = std::isfinite(duration) && duration > 0 ? duration : 0;
  times.resize(most);
  for (std::size_t i = 0; i < most; ++i) times[i] = d * static_cast<double>(i) / static_cast<double>(most - 1);
  return times;
}

// Linear or step keys that all hold one value: the track says the same at every time.
bool constant_track(const PreviewTrack& track) {
  const std::size_t c = track.components;
  if (track.interpolation == 2 || c == 0 || track.times.empty() || track.values.size() < track.times.size() * c)
    return false;
  for (std::size_t k = 1; k < track.times.size(); ++k)
    if (!std::equal(track.values.begin(), track.values.begin() + c, track.values.begin() + k * c)) return false;
  return true;
}

// A clip's local poses at one time after another, as `sample_local_pose` gives them: the tracks
// that never change are set once, the others sampled each time, and only the nodes they move are
// composed again. Mocap files key every bone's scale and most translations without moving them.
class PoseSampler {
 public:
  PoseSampler(const RigNodes& rig, const PreviewClip& clip, bool by_index) : locals_(rig.locals) {
    const std::size_t count = locals_.size();
    const std::vector<TrackBinding> bindings = map_tracks_to_nodes(clip, rig.names, by_index);
    std::vector<std::optional<RestTransform>> start(count);
    std::map<std::pair<std::uint64_t, std::string_view>, int> per_target;
    for (std::size_t i = 0; i < clip.tracks.size() && i < bindings.size(); ++i) {
      if (!bindings[i].bound || bindings[i].node >= count) continue;
      ++per_target[{bindings[i].node, clip.tracks[i].path}];
    }
    std::vector<double> value;
    std::vector<bool> moved(count, false);
    for (std::size_t i = 0; i < clip.tracks.size() && i < bindings.size(); ++i) {
      if (!bindings[i].bound || bindings[i].node >= count) continue;
      const PreviewTrack& track = clip.tracks[i];
      const std::uint64_t node = bindings[i].node;
      std::optional<RestTransform>& slot = start[node];
      if (!slot) slot = node < rig.rest.size() ? rig.rest[node] : RestTransform{};
      // A target keyed twice keeps its tracks' order: all of them are sampled each time.
      const TrackTarget target = track_target(track);
      if (target == TrackTarget::None || target == TrackTarget::Weights) continue;
      if (constant_track(track) && per_target[{node, track.path}] == 1) {
        value.assign(track.components, 0.0);
        sample_track(track, 0, value);
        set_track_value(target, value, *slot);
      } else {
        // Keys that rise and all fit can be walked; anything else is left to the sampler.
        const bool walk = track.interpolation != 2 && track.values.size() >= track.times.size() * track.components &&
                          std::is_sorted(track.times.begin(), track.times.end()) &&
                          std::adjacent_find(track.times.begin(), track.times.end()) == track.times.end();
        varying_.push_back({&track, target, node, 0, walk, 0});
        moved[node] = true;
      }
    }
    std::vector<std::size_t> moving_at(count, 0);
    for (std::size_t node = 0; node < count; ++node) {
      if (!start[node]) continue;
      locals_[node] = compose_trs(*start[node]);
      if (!moved[node]) continue;
      moving_at[node] = moving_.size();
      moving_.push_back({node, *start[node], *start[node]});
    }
    for (Varying& v : varying_) v.moving = moving_at[v.node];
  }

  // Times must come in increasing order.
  const std::vector<Mat4>& at(double time) {
    for (Moving& m : moving_) m.now = m.start;
    for (Varying& v : varying_) {
      const PreviewTrack& track = *v.track;
      const std::size_t c = track.components;
      // At one of its own key times a linear or step track says that key's value; its keys are
      // walked in step with the times instead of searched for each one.
      if (v.walk) {
        while (v.key < track.times.size() && track.times[v.key] < time) ++v.key;
        if (v.key < track.times.size() && track.times[v.key] == time) {
          set_track_value(v.target, std::span<const double>(track.values).subspan(v.key * c, c), moving_[v.moving].now);
          continue;
        }
      }
      value_.assign(c, 0.0);
      sample_track(track, time, value_);
      set_track_value(v.target, value_, moving_[v.moving].now);
    }
    for (const Moving& m : moving_) locals_[m.node] = compose_trs(m.now);
    return locals_;
  }

 private:
  struct Varying {
    const PreviewTrack* track;
    TrackTarget target;
    std::uint64_t node;
    std::size_t moving;  // its node's place in `moving_`
    bool walk;           // its keys can be walked
    std::size_t key;     // the first key not before the last time asked
  };
  struct Moving {
    std::uint64_t node;
    RestTransform start;
    RestTransform now;
  };
  std::vector<Mat4> locals_;
  std::vector<Varying> varying_;
  std::vector<Moving> moving_;
  std::vector<double> value_;
};

bool same_clip(const PreviewClip& a, const PreviewClip& b) {
  if (a.duration != b.duration || a.tracks.size() != b.tracks.size()) return false;
  for (std::size_t i = 0; i < a.tracks.size(); ++i) {
    const PreviewTrack& x = a.tracks[i];
    const PreviewTrack& y = b.tracks[i];
    if (x.node != y.node || x.components != y.components || x.interpolation != y.interpolation || x.path != y.path ||
        x.node_name != y.node_name || x.times != y.times || x.values != y.values)
      return false;
  }
  return true;
}

}  // namespace

std::optional<Bounds> clip_reach(const RigModel& rig, std::span<const PreviewClip* const> clips, bool by_index,
                                 const Mat4& root) {
  const std::vector<MeshUse> uses = mesh_uses(rig);
  std::size_t work = rig.nodes.locals.size();
  for (const MeshUse& use : uses) work += use.copies.size() * (1 + use.joints.size());
  Box box;
  bool posed = false;
  for (std::size_t c = 0; c < clips.size(); ++c) {
    const PreviewClip* clip = clips[c];
    if (!clip) continue;
    posed = true;
    // The after side of a clip left as it was poses as the before side did.
    if (std::any_of(clips.begin(), clips.begin() + c,
                    [&](const PreviewClip* seen) { return seen && (seen == clip || same_clip(*seen, *clip)); }))
      continue;
    PoseSampler poses(rig.nodes, *clip, by_index);
    for (double t : bounded_times(reach_times(*clip), clip->duration, work))
      grow_pose(box, uses, world_matrices(rig.nodes.parents, poses.at(t)), root);
  }
  if (!posed) grow_pose(box, uses, world_matrices(rig.nodes.parents, rig.nodes.locals), root);
  if (!box.set) return std::nullopt;
  Bounds out;
  for (int a = 0; a < 3; ++a) {
    // An axis no point gave a number stands flat at 0, as the scene's own bounds do.
    out.min[a] = std::isnan(box.min[a]) ? 0 : box.min[a];
    out.max[a] = std::isnan(box.max[a]) ? 0 : box.max[a];
  }
  return out;
}

}  // namespace vantolin::ui
