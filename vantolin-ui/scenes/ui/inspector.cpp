// The Scenes inspector: the node's fields, transform, mesh facts, materials, animation and the
// scene's textures, with the queued requests carried out once the panel is drawn.
#include "vantolin-ui/scenes/ui/inspector.h"

#include <array>
#include <string>

#include "vantolin-ui/panels/rows.h"
#include "vantolin-ui/scenes/keys.h"
#include "vantolin-ui/scenes/ui/inspector_animation.h"
#include "vantolin-ui/scenes/ui/inspector_materials.h"
#include "vantolin-ui/scenes/ui/inspector_texts.h"
#include "vantolin-ui/widgets/fonts.h"
#include "vantolin-ui/widgets/layout.h"

namespace vantolin::ui {

// Draws the inspector afresh from the selected node of the open scene. inspector_side_panel puts a
// scroll area round scene_inspector, which draws its sections from top to bottom and stops early
// when there is no scene or no valid selection. The material and key reduction widgets only record
// what was asked for. Those requests run after the last section, because they change the scene the
// sections are still reading. inspector_section and muted_wrapped give the sections their common
// look.
void inspector_section(std::string_view title, std::string_view note) {
  vertical_space(8);
  FontScope font(FontFace::Sans, 11);
  const std::string title_text(title);
  ImGui::TextColored(kInspectorMuted, "%s", title_text.c_str());
  if (!note.empty()) {
    const std::string note_text(note);
    const float width = ImGui::CalcTextSize(note_text.c_str()).x;
    const float right = ImGui::GetWindowContentRegionMax().x;
    // Item rectangles are in screen coordinates while SameLine and SetCursorPosX count from the
    // window's left edge, so the window position is taken off before the two are compared.
    const float after_title = ImGui::GetItemRectMax().x - ImGui::GetWindowPos().x + ImGui::GetStyle().ItemSpacing.x;
    // At the row's right end; in a narrow panel on a line of its own under the title, wrapped when
    // even that is too short.
    if (after_title + width <= right) {
      ImGui::SameLine(right - width);
    } else if (width <= ImGui::GetContentRegionAvail().x) {
      ImGui::SetCursorPosX(right - width);
    }
    muted_wrapped(note_text);
  }
  ImGui::Separator();
}

void muted_wrapped(std::string_view text) { coloured_wrapped(kInspectorMuted, text); }

void scene_inspector(ScenesWorkspace& scenes, const ImagesWorkspace& images, core::MessageLog& log) {
  if (!scenes.scene) return;
  const auto& nodes = scenes.scene->bundle.document.manifest.nodes;
  // The selection is a bare index, so it is checked against the current node count before it is
  // used; one past the end is treated as no selection.
  if (!scenes.selected_node || *scenes.selected_node >= nodes.size()) {
    ImGui::PushTextWrapPos(0.0f);
    weak_label("Select a node in the scene tree, or click one in the viewport.");
    ImGui::PopTextWrapPos();
    return;
  }
  // A copy, so the sections below keep a valid node whatever happens to the manifest's list.
  const core::ManifestNode node = nodes[*scenes.selected_node];

  inspector_section("Node", "");
  info_row("name", node.name.view());
  info_row("index", std::to_string(node.index));
  info_row("type", node.node_type.view());
  if (node.role && node.role->view() != "none") info_row("role", node.role->view());
  info_row("visible", node.visible ? "yes" : "no");

  inspector_section("Transform", "Blender Z-up, verbatim from the manifest");
  info_row("position", join_texts(fixed3_texts(node.translation), ", "));
  info_row("rotation", join_texts(fixed3_texts(node.rotation), ", ") + "  (x y z w)");
  info_row("scale", join_texts(fixed3_texts(node.scale), ", "));

  std::optional<SceneMeshReport> report;
  // Stays empty for a node without a mesh, or when no report comes back; the mesh facts, the slot
  // fallback and the animation sections are then all left out.
  if (node.mesh) report = scene_keys_report(*scenes.scene, node.mesh->view());
  if (report) {
    inspector_section("Mesh", report->file);
    info_row("corners", std::to_string(report->corners));
    info_row("edges", std::to_string(report->edges));
    info_row("sides", sides_text(*report));
    info_row("triangles", std::to_string(report->triangles));
    info_row("gpu vertices", gpu_vertices_text(*report));
    inspector_section("Attributes", "");
    info_row("UV", report->has_uv ? "present" : "\xE2\x80\x94");
    info_row("Color", report->has_color ? "present" : "\xE2\x80\x94");
    info_row("Custom Normal", report->has_custom_normal ? "present (overrides derived)" : "\xE2\x80\x94");
  }

  // Built once here and used twice, by the diffuse texture menus and by the Textures section at
  // the end.
  const std::vector<SceneTextureRow> texture_rows = scene_texture_rows(*scenes.scene);
  MaterialQueues queues;
  const bool drew_materials = material_sections(scenes, images, node, texture_rows, queues);
  // The fallback when the manifest yields no material section for this node: the slot names the
  // mesh itself carries, as plain rows.
  if (!drew_materials && report && !report->material_names.empty()) {
    inspector_section("Material slots", "");
    for (std::size_t i = 0; i < report->material_names.size(); ++i)
      info_row("slot " + std::to_string(i), report->material_names[i]);
  }

  std::optional<std::string> reduce;
  if (report) reduce = animation_sections(scenes, *report);

  if (scenes.scene) {
    inspector_section("Textures", "scene-wide");
    for (const SceneTextureRow& row : texture_rows) info_row(row.id, texture_row_text(row));
  }

  apply_material_requests(scenes, queues, any_pointer_button_down(), log);
  apply_reduce_request(scenes, reduce, log);
}

void inspector_side_panel(ScenesWorkspace& scenes, const ImagesWorkspace& images, core::MessageLog& log) {
  section_heading("Inspector");
  begin_side_scroll("##inspector_scroll");
  // scene_inspector has early returns, so the scroll area is opened and closed out here, where the
  // two calls stay paired on every path.
  scene_inspector(scenes, images, log);
  end_side_scroll();
}

}  // namespace vantolin::ui
