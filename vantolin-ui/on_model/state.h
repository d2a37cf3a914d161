// The On model view's record: what it last built for which owner, its two cameras and its switch.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "vantolin-ui/image_users.h"
#include "vantolin-ui/view3d/bounds.h"
#include "vantolin-ui/view3d/camera.h"
#include "vantolin-ui/view3d/viewer_state.h"

namespace vantolin::ui {

// Owner kinds as the view keeps them.
inline constexpr std::uint32_t kOwnerModelKind = 0;
inline constexpr std::uint32_t kOwnerSceneKind = 1;
inline constexpr std::uint32_t kOwnerNoneKind = 2;

struct OwnerTarget {
  std::uint32_t kind = kOwnerNoneKind;
  std::uint64_t id = 0;  // the model's id; 0 for a scene or none
  std::string name;
};
OwnerTarget owner_target(const ImageOwner& owner);

struct OnModelView {
  // The start state; the compare viewer takes its viewer id first, the scene view the next.
  OnModelView();

  std::optional<std::uint64_t> triangles;           // the model's count at the last model rebuild
  std::optional<std::uint64_t> scene_counter_seen;  // none: frame the scene camera again
  std::uint32_t built_kind = kOwnerNoneKind;
  std::uint64_t built_id = 0;
  std::shared_ptr<const DrawAssets> before;
  std::uint64_t hash = 0;
  std::shared_ptr<const DrawAssets> after;
  std::uint32_t target_kind = kOwnerNoneKind;
  std::uint64_t target_id = 0;
  ViewerState viewer;
  View3dState view;
  bool on = false;
  bool showing_original = false;
  // Scene meshes as drawn, by their draw id, so a rebuild copies no vertices twice.
  std::map<std::uint64_t, std::weak_ptr<const DrawMesh>> scene_meshes;

  // Switching on: the compare camera back to the front preset and the scene view framed again.
  void reset_cameras();
  void forget_target() {
    target_kind = kOwnerNoneKind;
    target_id = 0;
  }
};

// The scene camera framed on `bounds`: its centre, far enough back for the largest edge to fit;
// without bounds the origin from 4. Yaw and pitch are kept.
void frame_scene_camera(View3dState& view, const std::optional<Bounds>& bounds);

// "HOLD H FOR THE ORIGINAL · 25,000 tris", or without the count when none is known.
std::string on_model_hint(std::optional<std::uint64_t> triangles);

}  // namespace vantolin::ui
