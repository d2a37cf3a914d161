// What the before/after preview draws: the rig posed by each side's clip, framed into the unit
// sphere, with joint lines and the seamless-loop variant of a clip.
#include "vantolin-ui/animations/preview_draw.h"

#include <algorithm>
#include <cmath>

#include "vantolin-core/model/mat4.h"
#include "vantolin-ui/animations/clip_reach.h"
#include "vantolin-ui/animations/preview_textures.h"
#include "vantolin-ui/animations/rig_resolve.h"
#include "vantolin-ui/draw/fit.h"
#include "vantolin-ui/view3d/bounds.h"

namespace vantolin::ui {

namespace {

// Builds one frame of the before/after preview from the workspace's state. The selected clip leads
// to a loaded rig, both sides' clips are optionally swapped for their looped variants, each is
// evaluated at the shared playhead, and the two poses become draw assets and joint lines under one
// common root matrix. The looped variants and the textured assets are cached in the workspace, so
// a frame mostly costs posing and skinning. Camera framing is a separate step that takes the
// finished draw and acts only when its rig differs from the one framed last.
constexpr Vec4f kJointColour{1.0f, 0.4507858f, 0.06301001f, 1.0f};

// Gives identity for an index past the list, so callers need no range check of their own. The
// identity is static because a reference is returned and must outlive the call.
const Mat4& matrix_at(std::span<const Mat4> list, std::uint64_t i) {
  static const Mat4 identity = core::kMat4Identity;
  return i < list.size() ? list[i] : identity;
}

// Matrices are stored by columns, so elements 12 to 14 are the translation, the point where the
// node's origin lands.
std::array<float, 3> position_of(const Mat4& m) {
  return {static_cast<float>(m[12]), static_cast<float>(m[13]), static_cast<float>(m[14])};
}

}  // namespace

// Resamples every track over a shorter span whose opening is blended with the part cut off the
// end. A clip of 5 has a blend b of 0.5 and a length of 4.5, sampled at 271 keys. Output time 0
// shows the source at 4.5, and so does the final key, which makes the wrap continuous. At 0.25 the
// result lies halfway between the source at 4.75 and at 0.25.
PreviewClip seamless_loop_clip(const PreviewClip& clip) {
  const double d = clip.duration;
  // Written as a negated comparison so that a NaN duration also returns the clip unchanged.
  if (!(d > 0)) return clip;
  const double b = std::min(0.2 * d, 0.5);
  if (!(b > 0)) return clip;
  const double length = d - b;
  const double wanted = std::ceil(60 * length);
  // An enormous clip is shown as it is rather than sampled into memory it cannot have.
  if (!(wanted <= static_cast<double>(kLoopSampleLimit))) return clip;
  // At least two intervals, so even a very short clip gets a start, a middle and an end key.
  const std::uint64_t n = std::max<std::uint64_t>(wanted > 0 ? static_cast<std::uint64_t>(wanted) : 0, 2);
  std::uint64_t values = 0;
  for (const PreviewTrack& track : clip.tracks) values += (n + 1) * track.components;
  if (values > kLoopValueLimit) return clip;
  std::vector<double> times(n + 1);
  for (std::uint64_t i = 0; i < n; ++i)
    times[i] = static_cast<float>(static_cast<double>(i) / static_cast<double>(n) * length);
  // The end key is set from the length directly rather than through the division above, and
  // rounded to 32 bits like the other keys.
  times[n] = static_cast<float>(length);
  PreviewClip out;
  out.name = clip.name + "_loop";
  out.duration = length;
  std::vector<double> head;
  std::vector<double> tail;
  for (const PreviewTrack& track : clip.tracks) {
    PreviewTrack loop;
    loop.node_name = track.node_name;
    loop.node = track.node;
    loop.path = track.path;
    loop.components = track.components;
    // Samples of a cubic spline carry no tangents, so the loop plays them as linear. Step tracks
    // stay step, or their jumps would turn into ramps.
    loop.interpolation = track.interpolation == 1 ? 1 : 0;
    loop.times = times;
    const std::size_t c = track.components;
    const bool rotation = track.path == "rotation" && c == 4;
    loop.values.reserve(times.size() * c);
    head.assign(c, 0.0);
    tail.assign(c, 0.0);
    for (double t : times) {
      // Sampling writes nothing for a track without keys, so without this reset the previous key's
      // blended value would carry over.
      std::fill(head.begin(), head.end(), 0.0);
      sample_track(track, t, head);
      if (t < b) {
        std::fill(tail.begin(), tail.end(), 0.0);
        sample_track(track, length + t, tail);
        // Rises from 0 at the loop's start towards 1 at b, moving from the tail to the head. Both
        // branches below therefore take the tail as their starting value.
        const double w = t / b;
        if (rotation) {
          const auto q = crossfade_quat({tail[0], tail[1], tail[2], tail[3]}, {head[0], head[1], head[2], head[3]}, w);
          std::copy(q.begin(), q.end(), head.begin());
        } else {
          for (std::size_t j = 0; j < c; ++j) head[j] = tail[j] + (head[j] - tail[j]) * w;
        }
      }
      for (double v : head) loop.values.push_back(static_cast<float>(v));
    }
    out.tracks.push_back(std::move(loop));
  }
  return out;
}

Mat4 preview_root_matrix(const std::array<double, 3>& centre, double radius) {
  return unit_frame_matrix(centre, radius);
}

// Emits two vertices, parent then child, for each joint whose parent is also a joint. A chain of
// three joints gives two segments; a joint under a plain node starts a new chain and gets no line
// to that node.
std::vector<LineVertex> joint_lines(const RigNodes& rig, std::span<const Mat4> world, const Mat4& root) {
  const std::size_t count = rig.names.size();
  std::vector<bool> joint(count, false);
  for (std::uint64_t j : rig.joints)
    if (j < count) joint[j] = true;
  std::vector<LineVertex> out;
  for (std::uint64_t j : rig.joints) {
    if (j >= count || j >= rig.parents.size() || !rig.parents[j]) continue;
    const std::uint64_t parent = *rig.parents[j];
    if (parent >= count || !joint[parent]) continue;
    out.push_back({position_of(core::mat4_mul(root, matrix_at(world, parent))), kJointColour});
    out.push_back({position_of(core::mat4_mul(root, matrix_at(world, j))), kJointColour});
  }
  return out;
}

DrawAssets posed_draw_assets(const RigModel& rig, const DrawAssets& textured,
                             std::span<const std::shared_ptr<const DrawMesh>> meshes, const Pose& pose,
                             const Mat4& root) {
  const std::vector<Mat4> world = world_matrices(rig.nodes.parents, pose.locals);
  DrawAssets out;
  out.ambient = textured.ambient;
  out.meshes.assign(meshes.begin(), meshes.end());
  out.textures = textured.textures;
  out.nodes = textured.nodes;
  const std::vector<std::uint64_t>& order = rig.scene.node_order;
  // Draw nodes have their own order; node_order maps each one to the rig node whose world matrix
  // it takes.
  for (std::size_t i = 0; i < out.nodes.size() && i < order.size(); ++i)
    out.nodes[i].world = core::mat4_mul(root, matrix_at(world, order[i]));
  for (const DrawVertices& vertices : rig.scene.vertices) {
    if (vertices.mesh >= out.meshes.size() || !out.meshes[vertices.mesh]) continue;
    // A named empty value keeps both sides of the choice below the same kind of lvalue, so the
    // weights are referenced and not copied.
    const std::optional<std::vector<double>> none;
    const auto& weights = vertices.node < pose.weights.size() ? pose.weights[vertices.node] : none;
    PosedVertices posed = skin_vertices(vertices, world, weights);
    posed.mesh_id = out.meshes[vertices.mesh]->id;
    out.posed.push_back(std::move(posed));
  }
  return out;
}

namespace {

// Entries are matched by the source clip's pointer, so repeated frames get the same loop object
// back instead of resampling it.
std::shared_ptr<const PreviewClip> loop_of(AnimationsWorkspace& animations, std::shared_ptr<const PreviewClip> clip) {
  if (!clip || !animations.seamless) return clip;
  auto& cache = animations.loop_cache;
  for (const auto& [source, loop] : cache)
    if (source == clip) return loop;
  // The whole cache is dropped once it holds more than 64 loops; loops still in use survive
  // through their shared pointers.
  if (cache.size() > 64) cache.clear();
  auto loop = std::make_shared<const PreviewClip>(seamless_loop_clip(*clip));
  cache.emplace_back(clip, loop);  // holding the source keeps its address unique
  return loop;
}

}  // namespace

void frame_new_rig(AnimationsWorkspace& animations, const ClipDraw& draw) {
  if (!draw.rig || animations.framed_rig.lock() == draw.rig) return;
  // What the clips reach, not the rig's resting box: a pose may reach past it.
  const PreviewClip* const clips[] = {draw.before_clip.get(), draw.after_clip.get()};
  std::optional<Bounds> box = clip_reach(*draw.rig, clips, draw.by_index, draw.root);
  for (const auto& side : {draw.before, draw.after}) {
    const std::optional<Bounds> drawn = side ? drawn_bounds(*side) : std::nullopt;
    if (!drawn) continue;
    // Without a reach from the clips, the first side with drawn bounds starts the box and the
    // other can only widen it.
    if (!box) box = drawn;
    for (int a = 0; a < 3; ++a) {
      box->min[a] = std::min(box->min[a], drawn->min[a]);
      box->max[a] = std::max(box->max[a], drawn->max[a]);
    }
  }
  animations.framed_rig = draw.rig;
  animations.view_reach = box ? reach_of(*box) : CameraReach{};
  animations.viewer.frame(box.value_or(Bounds{{-0.5, -0.5, -0.5}, {0.5, 0.5, 0.5}}));
}

std::optional<ClipDraw> prepare_clip_draw(AnimationsWorkspace& animations) {
  return prepare_clip_draw(animations, nullptr);
}

std::optional<ClipDraw> prepare_clip_draw(AnimationsWorkspace& animations, const ImagesWorkspace* images) {
  const ClipEntry* clip = animations.selected ? find_clip(animations, *animations.selected) : nullptr;
  const std::optional<RigSource> rig = clip_rig(animations, clip).rig;
  if (!rig) return std::nullopt;
  auto load = animations.rig_models.find(*rig);
  if (load == animations.rig_models.end() || load->second.state != RigLoad::State::Loaded || !load->second.model)
    return std::nullopt;
  const RigModel& model = *load->second.model;
  const std::shared_ptr<const DrawAssets> textured = textured_rig_assets(animations, *rig, model, images);
  const SelectedClips sides = selected_clip_results(animations);
  const auto before_clip = loop_of(animations, sides.before);
  const auto after_clip = loop_of(animations, sides.after);
  const Mat4 root = preview_root_matrix(model.scene.center, model.scene.size);
  // A clip's node indices refer to its own file, so they are used only when the rig comes from
  // that same clip and the node counts agree.
  const bool by_index = clip && rig->kind == RigSource::Kind::Clip && rig->id == clip->id &&
                        clip->node_count == model.nodes.locals.size();
  const Pose before = evaluate_pose(model.nodes, by_index, animations.playhead, before_clip.get());
  const Pose after = evaluate_pose(model.nodes, by_index, animations.playhead, after_clip.get());
  ClipDraw draw;
  draw.rig = load->second.model;
  // The before side uses the scene's own meshes and the after side the rig's re-identified copies,
  // so the two sets of posed vertices go by different mesh ids within one frame.
  draw.before =
      std::make_shared<const DrawAssets>(posed_draw_assets(model, *textured, model.scene.assets.meshes, before, root));
  draw.after = std::make_shared<const DrawAssets>(posed_draw_assets(model, *textured, model.meshes, after, root));
  auto lines = [&](const Pose& pose) {
    // Hidden joints give an empty list rather than a null pointer.
    if (!animations.show_joints) return std::make_shared<const std::vector<LineVertex>>();
    const std::vector<Mat4> world = world_matrices(model.nodes.parents, pose.locals);
    return std::make_shared<const std::vector<LineVertex>>(joint_lines(model.nodes, world, root));
  };
  draw.before_lines = lines(before);
  draw.after_lines = lines(after);
  draw.before_clip = before_clip;
  draw.after_clip = after_clip;
  draw.by_index = by_index;
  draw.root = root;
  return draw;
}

}  // namespace vantolin::ui
