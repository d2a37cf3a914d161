// The Scenes workspace body, drawn once per frame while its tab is shown.
#include "vantolin-ui/scenes/ui/viewport.h"

#include <algorithm>
#include <cmath>
#include <map>

#include <imgui.h>

#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/scenes/history.h"
#include "vantolin-ui/scenes/scene_dialogs.h"
#include "vantolin-ui/scenes/texture_links.h"
#include "vantolin-ui/scenes/ui/inspector.h"
#include "vantolin-ui/scenes/ui/lighting_box.h"
#include "vantolin-ui/scenes/ui/node_tree.h"
#include "vantolin-ui/scenes/ui/scene_combine.h"
#include "vantolin-ui/scenes/ui/uv_area.h"
#include "vantolin-ui/scenes/ui/view_pose.h"
#include "vantolin-ui/view3d/filtering.h"
#include "vantolin-ui/view3d/filtering_widths.h"
#include "vantolin-ui/view3d/framing.h"
#include "vantolin-ui/view3d/widget.h"
#include "vantolin-ui/widgets/row_flow.h"

namespace vantolin::ui {
namespace {

// The orbit projection's near plane, and the least distance a scene of no size is framed from.
constexpr double kOrbitNear = 0.01;
constexpr double kLeastSceneDistance = 0.2 * 1.4;

// GLFW's key codes, which its Dear ImGui backend writes into io.KeysDown.
constexpr int kKeyA = 65;
constexpr int kKeyS = 83;
constexpr int kKeyY = 89;
constexpr int kKeyZ = 90;
constexpr int kKeyEscape = 256;

// Modifiers must match exactly and Alt must be up, so Ctrl+Shift+Z does not pass for Ctrl+Z. The
// last argument turns key repeat off: a held key counts once.
bool pressed(int key, bool ctrl, bool shift) {
  const ImGuiIO& io = ImGui::GetIO();
  return io.KeyCtrl == ctrl && io.KeyShift == shift && !io.KeyAlt && ImGui::IsKeyPressed(key, false);
}

// Makes the key look released for the rest of the frame. Setting just the duration to -1, Dear
// ImGui's value for a key that is up, is not enough: a key still marked down would count as newly
// pressed next frame.
void consume(int key) {
  ImGuiIO& io = ImGui::GetIO();
  io.KeysDown[key] = false;
  io.KeysDownDuration[key] = -1.0f;
}

bool take(int key, bool ctrl, bool shift) {
  if (!pressed(key, ctrl, shift)) return false;
  consume(key);
  return true;
}

}  // namespace

// Fills the meshes in list order, reused and copied alike. `reuse` may be null, and is read during
// the call alone; what is kept of it is held by shared pointers.
std::shared_ptr<const DrawAssets> scene_draw_assets(const SceneDrawList& list, const DrawAssets* reuse) {
  std::map<std::uint64_t, std::shared_ptr<const DrawMesh>> kept;
  if (reuse != nullptr)
    for (const auto& mesh : reuse->meshes)
      if (mesh) kept[mesh->id] = mesh;
  auto assets = std::make_shared<DrawAssets>();
  if (list.ambient) {
    const auto& a = *list.ambient;
    assets->ambient = AmbientColours{{a[0], a[1], a[2]}, {a[3], a[4], a[5]}};
  }
  for (const auto& scene_mesh : list.meshes) {
    // A draw id stands for one fixed geometry, as make_scene_draw_mesh takes a new id for each
    // mesh it wraps. An equal id therefore means equal vertices, and the old copy can be shared.
    if (auto it = kept.find(scene_mesh->id); it != kept.end()) {
      assets->meshes.push_back(it->second);
      continue;
    }
    // Copied once per mesh edit: the renderer keeps its GPU copy by the draw id.
    auto mesh = std::make_shared<DrawMesh>();
    const core::QeshTriangleMesh& m = *scene_mesh->mesh;
    mesh->positions = m.positions;
    mesh->normals = m.normals;
    mesh->indices = m.indices;
    mesh->triangle_materials = m.triangleMaterials;
    mesh->uvs = m.uvs;
    mesh->colors = m.colors;
    mesh->id = scene_mesh->id;
    assets->meshes.push_back(std::move(mesh));
  }
  assets->textures = list.textures;
  assets->nodes.reserve(list.instances.size());
  for (const SceneNodeInstance& instance : list.instances) {
    DrawNode node;
    if (instance.parent) node.parent = *instance.parent;
    if (instance.mesh) node.mesh = *instance.mesh;
    for (const SceneSlotMaterial& slot : instance.slots) node.materials.push_back(scene_slot_material(slot));
    node.world = instance.world;
    node.instances = instance.instance_matrices;
    node.visible = instance.visible ? 1 : 0;
    assets->nodes.push_back(std::move(node));
  }
  assets->posed = list.vertex_overrides;
  return assets;
}

// A box from (0, 0, 0) to (10, 4, 2) gives the target (5, 2, 1), r = 5 and a grid scale of 10 / 5
// = 2. Without bounds the result is SceneFraming's defaults: the origin, distance 4 and grid scale
// 1.
SceneFraming frame_scene(const std::optional<Bounds>& bounds, const OrbitCamera& camera, double aspect) {
  if (!bounds) return {};
  SceneFraming framing;
  Bounds fitted = *bounds;
  double r = 0;
  for (int axis = 0; axis < 3; ++axis) {
    framing.target[axis] = (bounds->min[axis] + bounds->max[axis]) / 2;
    const double extent = bounds->max[axis] - bounds->min[axis];
    if (!std::isnan(extent)) r = std::max(r, extent / 2);
    // An axis without a size adds nothing to what must be in view.
    else fitted.min[axis] = fitted.max[axis] = 0;
  }
  // With the target at the origin and the distance at 1, eye() is just the direction from the
  // target back to the camera; negated, it is the way the camera looks. The camera's old target
  // and distance have no effect on the fit.
  OrbitCamera looking = camera;
  looking.target = {0, 0, 0};
  looking.distance = 1;
  const std::array<double, 3> back = looking.eye();
  const double fit = fit_distance(fitted, {-back[0], -back[1], -back[2]}, aspect, kOrbitNear);
  // A point still gets a camera that stands off it.
  framing.distance = std::max(std::isfinite(fit) ? fit : 0.0, kLeastSceneDistance);
  // `r` is half the largest extent. An extent under 0.5 counts as 0.5, so the scale does not drop
  // below 0.1 for a tiny scene.
  framing.grid_scale = std::max(2 * r, 0.5) / 5;
  return framing;
}

// A centre from x = 300 to 1101 has its middle at 700.5, so the Split view ends at 701, on a whole
// pixel. Framing and drawing both take the rectangle from here, which keeps the aspect that of the
// view shown.
PanelRect scene_3d_rect(std::uint8_t view_mode, PanelRect centre) {
  if (view_mode == 2) centre.max.x = std::round((centre.min.x + centre.max.x) / 2);
  return centre;
}

SceneShortcuts read_scene_shortcuts(bool uv_keys) {
  SceneShortcuts keys;
  if (ImGui::GetIO().WantTextInput) return keys;
  // Redo first: Ctrl+Z would also match the Ctrl+Shift+Z press.
  keys.redo = take(kKeyZ, true, true) || take(kKeyY, true, false);
  if (!keys.redo) keys.undo = take(kKeyZ, true, false);
  keys.save_as = take(kKeyS, true, true);
  if (uv_keys) {
    keys.select_all = take(kKeyA, true, false);
    keys.cancel = take(kKeyEscape, false, false);
  }
  return keys;
}

// The list stands while the scene generation, edit count and texture hash equal those of the last
// build. A rebuild leaves view.scene without the playing pose, so the caller must pass the result
// to update_scene_view_pose, which puts it back.
bool update_scene_draw_list(ScenesWorkspace& scenes, const ImagesWorkspace& images, double view_aspect) {
  if (!scenes.scene) return false;
  const std::uint64_t hash = texture_hash_of(scenes.texture_links, images, scene_textures_remade(scenes, images));
  if (scenes.draw_list_built && scenes.draw_list && scenes.draw_list_generation == scenes.scene_generation &&
      scenes.draw_list_edit_count == scenes.scene->edit_count && scenes.draw_list_texture_hash == hash)
    return false;
  const bool new_scene = !scenes.draw_list_built || scenes.draw_list_generation != scenes.scene_generation;
  auto handle = std::make_shared<SceneDrawListHandle>();
  handle->list = build_scene_draw_list(*scenes.scene,
                                       [&](std::string_view id) { return resolve_scene_texture(scenes, images, id); });
  // The raw pointer stays valid because scenes.draw_list holds the old handle until the next
  // statement replaces it. Meshes are not looked up for reuse across two scenes.
  handle->assets =
      scene_draw_assets(handle->list, scenes.draw_list && !new_scene ? scenes.draw_list->assets.get() : nullptr);
  scenes.draw_list = handle;
  scenes.draw_list_built = true;
  scenes.draw_list_generation = scenes.scene_generation;
  scenes.draw_list_edit_count = scenes.scene->edit_count;
  scenes.draw_list_texture_hash = hash;
  scenes.view.scene = handle->assets;
  // Edits and texture changes leave the camera where it is. Framing waits for the finished assets
  // because scene_bounds reads them.
  if (new_scene) {
    const SceneFraming framing = frame_scene(scene_bounds(*handle->assets), scenes.view.camera, view_aspect);
    scenes.view.camera.target = framing.target;
    scenes.view.camera.distance = framing.distance;
    scenes.view.grid_scale = framing.grid_scale;
  }
  return true;
}

void scene_view_mode_group(bool enabled, std::uint8_t& view_mode, RowFlow& flow) {
  ImGui::BeginDisabled(!enabled);
  const std::pair<const char*, const char*> modes[] = {
      {"3D", "The model"}, {"UV", "The UV map over its texture"}, {"Split", "Both, side by side"}};
  // The index is the stored mode, so the entries must stay in the order 0 for 3D, 1 for UV and 2
  // for Split.
  for (std::uint8_t i = 0; i < 3; ++i) {
    const float width = RowFlow::label_width(modes[i].first);
    flow.place(width);
    if (ImGui::Selectable(modes[i].first, view_mode == i, 0, ImVec2(width, 0))) view_mode = i;
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", modes[i].second);
  }
  ImGui::EndDisabled();
}

void scene_shading_group(bool enabled, std::uint8_t& shading, TextureFiltering& filtering, RowFlow& flow) {
  ImGui::BeginDisabled(!enabled);
  const char* names[] = {"Shaded", "Wireframe", "Vertex Colour"};
  for (std::uint8_t i = 0; i < 3; ++i) {
    const float width = RowFlow::label_width(names[i]);
    flow.place(width);
    if (ImGui::Selectable(names[i], shading == i, 0, ImVec2(width, 0))) shading = i;
  }
  flow.separator();
  flow.place(texture_filtering_combo_width());
  texture_filtering_combo("scenes-filtering", filtering);
  ImGui::EndDisabled();
}

void scenes_central_view(App& app, Host& host, PanelRect r) {
  ScenesWorkspace& scenes = app.scenes;
  ImDrawList* draw = ImGui::GetWindowDrawList();
  const PanelRect view = scene_3d_rect(scenes.view_mode, r);
  PanelRect uv = r;
  const bool show_3d = scenes.view_mode != 1;
  const bool show_uv = scenes.view_mode != 0;
  // For a centre from 300 to 1100 the 3D view ends at 700 and the UV area starts at 701, which
  // leaves a pixel between them for the divider.
  if (scenes.view_mode == 2) {
    const float x = view.max.x;
    draw->AddLine(ImVec2(x + 0.5f, r.min.y), ImVec2(x + 0.5f, r.max.y), IM_COL32(38, 42, 51, 255), 1.0f);
    uv.min.x = x + 1;
  }
  if (show_3d) {
    const View3dResponse response = view3d_widget(
        "##scenes_view", scenes.view, view.min, view.max,
        scenes.selected_node ? std::optional<std::uint64_t>(*scenes.selected_node) : std::nullopt, app.view3d.get());
    if (response.pick.kind == PickOutcome::Hit) scenes.selected_node = static_cast<std::size_t>(response.pick.node);
    else if (response.pick.kind == PickOutcome::Missed) scenes.selected_node.reset();
    lighting_box_over(view.min, scenes.view.ambient, scenes.view.sun);
  }
  if (show_uv) scenes_uv_area(scenes, {uv.min.x, uv.min.y, uv.max.x, uv.max.y}, host, app.log, app.textures.get());
}

// Shortcuts are consumed before the panels are drawn, and history steps come before the draw list
// is compared with the scene. The side panels are drawn between the draw list and the 3D view: an
// edit made in them reaches the view next frame, and a new pick reaches them next frame.
void scenes_viewport(App& app, Host& host) {
  ScenesWorkspace& scenes = app.scenes;
  for (const std::string& warning : scenes.pending_warnings) app.log.push(core::LogLevel::Warning, warning);
  scenes.pending_warnings.clear();
  const SceneShortcuts keys = read_scene_shortcuts(scenes.scene && scenes.view_mode != 0);
  if (keys.save_as) save_scene_as_dialog(scenes, host);
  // In 3D mode the history is stepped here; with the UV area shown the same keys go to
  // scenes_uv_keys, so one press is not applied twice. The second argument is true for undo.
  if (scenes.scene && scenes.view_mode == 0) {
    if (keys.redo) step_scene_history(*scenes.scene, false);
    else if (keys.undo) step_scene_history(*scenes.scene, true);
  }
  if (scenes.scene && scenes.view_mode != 0) scenes_uv_keys(scenes, keys.undo, keys.redo, keys.select_all, keys.cancel);

  SidePanelLayout layout = side_panels("##scenes", work_area(app.console.height));
  if (!scenes.scene) {
    // No inspector without a scene: the centre reaches the right edge.
    layout.centre.max.x = layout.right.max.x;
    layout.right.min.x = layout.right.max.x;
  }
  if (scenes.scene) {
    const PanelRect view = scene_3d_rect(scenes.view_mode, layout.centre);
    // The height counts as at least 1, so a centre squeezed to nothing does not cause a division
    // by zero.
    const double aspect = double(view.width()) / std::max(double(view.height()), 1.0);
    // The inner call runs first: the pose is laid over this frame's list, and is told whether
    // view.scene was just replaced.
    update_scene_view_pose(scenes, update_scene_draw_list(scenes, app.images, aspect));
  }
  if (scenes.scene) {
    begin_panel("##scenes_left", layout.left, ImVec2(8, 8), ImGuiWindowFlags_NoScrollbar);
    scene_side_panel(scenes, host, app.log);
    end_panel();
  } else {
    begin_side_panel("##scenes_left", layout.left, ImVec2(8, 8));
    combine_scenes_section(scenes, host);
    end_side_panel();
  }
  if (scenes.scene) {
    begin_panel("##scenes_inspector", layout.right, ImVec2(8, 8), ImGuiWindowFlags_NoScrollbar);
    inspector_side_panel(scenes, app.images, app.log);
    end_panel();
  }
  begin_panel("##scenes_centre", layout.centre, ImVec2(0, 0),
              ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
  ImGui::GetWindowDrawList()->AddRectFilled(layout.centre.min, layout.centre.max, IM_COL32(20, 22, 27, 255));
  if (scenes.scene) scenes_central_view(app, host, layout.centre);
  else drop_card_area(host);
  end_panel();
  side_panel_splitters("##scenes", layout);
}

}  // namespace vantolin::ui
