// What the before/after preview draws: the rig posed by each side's clip, framed into the unit
// sphere, with joint lines and the seamless-loop variant of a clip.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "vantolin-core/model/mat4.h"
#include "vantolin-ui/animations/pose.h"
#include "vantolin-ui/animations/workspace.h"
#include "vantolin-ui/images/workspace.h"
#include "vantolin-ui/view3d/frame.h"

namespace vantolin::ui {

struct ClipDraw {
  SharedRigModel rig;  // the rig model posed
  std::shared_ptr<const DrawAssets> before;
  std::shared_ptr<const DrawAssets> after;
  std::shared_ptr<const std::vector<LineVertex>> before_lines;
  std::shared_ptr<const std::vector<LineVertex>> after_lines;
  // What posed it: each side's clip (none: the rest pose), how tracks bind and the preview's frame.
  std::shared_ptr<const PreviewClip> before_clip;
  std::shared_ptr<const PreviewClip> after_clip;
  bool by_index = false;
  Mat4 root = core::kMat4Identity;
};

// The first time a rig is drawn, the camera is framed on all that both sides' clips reach with it
// (and on what this frame draws), so that nothing leaves the view while they play.
void frame_new_rig(AnimationsWorkspace& animations, const ClipDraw& draw);

// Past this many samples per track, or values in all, the loop variant is not made.
inline constexpr std::uint64_t kLoopSampleLimit = 216000;
inline constexpr std::uint64_t kLoopValueLimit = std::uint64_t{1} << 26;

// The clip shortened by its blend, its first moments faded in from its tail; "_loop" after the name.
PreviewClip seamless_loop_clip(const PreviewClip& clip);

// p -> (p - centre) / radius.
Mat4 preview_root_matrix(const std::array<double, 3>& centre, double radius);

std::vector<LineVertex> joint_lines(const RigNodes& rig, std::span<const Mat4> world, const Mat4& root);

DrawAssets posed_draw_assets(const RigModel& rig, const DrawAssets& textured,
                             std::span<const std::shared_ptr<const DrawMesh>> meshes, const Pose& pose,
                             const Mat4& root);

// None without a selected clip's loaded rig. Texture slots linked to images draw those when
// `images` holds them; without it the rig's own textures.
std::optional<ClipDraw> prepare_clip_draw(AnimationsWorkspace& animations, const ImagesWorkspace* images);
std::optional<ClipDraw> prepare_clip_draw(AnimationsWorkspace& animations);

}  // namespace vantolin::ui
