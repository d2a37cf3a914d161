// The Scenes view's posed mesh and the rest pose sent back once.
#include "vantolin-ui/scenes/ui/view_pose.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "vantolin-ui/scenes/keys.h"
#include "vantolin-ui/scenes/ui/viewport.h"
#include "vantolin-ui/scenes/workspace.h"

namespace vantolin::ui {

namespace {

std::optional<ScenePoseKey> pose_key_now(const ScenesWorkspace& scenes) {
  if (!scenes.playback) return std::nullopt;
  const ScenePlayback& playback = *scenes.playback;
  return ScenePoseKey{playback.mesh, playback.clip, playback_frame(playback, *scenes.scene).value_or(0),
                      scenes.scene->edit_count, playback.as_opened};
}

}  // namespace

bool update_scene_view_pose(ScenesWorkspace& scenes, bool list_rebuilt) {
  if (!scenes.scene || !scenes.draw_list) return false;
  const OpenScene& scene = *scenes.scene;
  std::optional<ScenePoseKey> key = pose_key_now(scenes);
  // The GPU copy of a mesh drawn posed keeps its last pose until it is given the rest pose.
  if (scenes.pose_key && (!key || key->mesh != scenes.pose_key->mesh)) {
    auto found = scene.draw_meshes.find(scenes.pose_key->mesh);
    if (found != scene.draw_meshes.end() && found->second)
      scenes.rest_pose = RestPoseState{scenes.pose_key->mesh, found->second->id, std::nullopt};
  }
  // Once the view has been drawn with the rest pose, the override goes.
  bool rest_delivered = false;
  if (scenes.rest_pose && scenes.rest_pose->sent_at && *scenes.rest_pose->sent_at < scenes.view.frame_count) {
    scenes.rest_pose.reset();
    rest_delivered = true;
  }
  const bool rest_pending = scenes.rest_pose && !scenes.rest_pose->sent_at;
  if (!list_rebuilt && key == scenes.pose_key && !rest_pending && !rest_delivered) return false;

  scenes.pose_key = std::move(key);
  std::vector<PosedVertices> overrides;
  if (scenes.playback)
    if (std::optional<PosedSceneMesh> posed = posed_scene_mesh(*scenes.playback, scene))
      overrides.push_back(
          PosedVertices{std::move(posed->vertices.positions), std::move(posed->vertices.normals), posed->draw_id});
  if (scenes.rest_pose) {
    const std::uint64_t id = scenes.rest_pose->draw_id;
    const bool covered =
        std::any_of(overrides.begin(), overrides.end(), [&](const PosedVertices& o) { return o.mesh_id == id; });
    auto found = scene.draw_meshes.find(scenes.rest_pose->mesh);
    // A mesh that is gone, or drawn under a new id, is uploaded afresh and needs no rest pose.
    if (!covered && found != scene.draw_meshes.end() && found->second && found->second->id == id && found->second->mesh)
      overrides.push_back(PosedVertices{found->second->mesh->positions, found->second->mesh->normals, id});
    scenes.rest_pose->sent_at = scenes.view.frame_count;
  }
  const std::shared_ptr<const DrawAssets>& assets = scenes.draw_list->assets;
  if (overrides.empty() || !assets) {
    scenes.view.scene = assets;
    return true;
  }
  auto posed = std::make_shared<DrawAssets>(assets->clone());
  posed->posed.insert(posed->posed.end(), std::make_move_iterator(overrides.begin()),
                      std::make_move_iterator(overrides.end()));
  scenes.view.scene = std::move(posed);
  return true;
}

}  // namespace vantolin::ui
