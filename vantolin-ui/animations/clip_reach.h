// How far a rig's drawing reaches while clips play on it: the box the camera frames so that
// nothing leaves the view at any time of the clip.
#pragma once

#include <cstddef>
#include <optional>
#include <span>

#include "vantolin-ui/animations/preview_clips.h"
#include "vantolin-ui/animations/rig_model.h"
#include "vantolin-ui/view3d/bounds.h"

namespace vantolin::ui {

// Past this many times to pose, a clip is posed at this many even steps instead.
inline constexpr std::size_t kReachTimes = 8192;
// The most boxes a clip's framing carries (the times posed, by the nodes and the mesh uses' copies
// and joints); past it, fewer times are posed.
inline constexpr std::size_t kReachWork = std::size_t{1} << 22;

// The box, in the preview's space (`root` applied, as `posed_draw_assets` draws), holding the rig as
// posed at every key time of each clip, its start and its end, and at 60 Hz between keys further
// apart (the poses between them may reach past theirs); the rest pose without clips. Each
// joint's skinned vertices are boxed once in the joint's own space, so a time costs the joints and
// the mesh uses, not the vertices. None when the rig draws nothing.
std::optional<Bounds> clip_reach(const RigModel& rig, std::span<const PreviewClip* const> clips, bool by_index,
                                 const Mat4& root);

}  // namespace vantolin::ui
