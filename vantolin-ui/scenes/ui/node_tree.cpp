// The node tree, painted row by row rather than with stock tree widgets.
#include "vantolin-ui/scenes/ui/node_tree.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>

#include <imgui.h>

#include "vantolin-ui/panels/rows.h"
#include "vantolin-ui/scenes/ui/scene_combine.h"
#include "vantolin-ui/widgets/drawn_text.h"
#include "vantolin-ui/widgets/fitted_text.h"
#include "vantolin-ui/widgets/fonts.h"
#include "vantolin-ui/widgets/layout.h"

namespace vantolin::ui {
namespace {

// Turns the manifest's node graph into a flat list of rows, paints the rows in view and keeps the
// selection in the workspace. scene_tree_rows does the walk, scene_tree_rows_of keeps its result
// in the workspace under a key, and scene_node_tree draws from that list and applies a click after
// the last row. The side panel stacks this tree above the combine section, each in its own scroll
// area. Rows hold node indexes, so they are only meaningful with the manifest they were walked
// from.
constexpr float kRowHeight = 20.0f;

ImU32 muted() { return IM_COL32(kScenesMuted[0], kScenesMuted[1], kScenesMuted[2], 255); }

// The shape depends on the type's exact text: a triangle for "mesh", a rayed dot for "light", a
// square for "camera" and a hollow circle for everything else.
void draw_icon(ImDrawList& draw, std::string_view type, ImVec2 c) {
  const ImU32 colour = muted();
  if (type == "mesh") {
    draw.AddTriangleFilled(ImVec2(c.x, c.y - 4), ImVec2(c.x + 4, c.y + 3), ImVec2(c.x - 4, c.y + 3), colour);
  } else if (type == "light") {
    draw.AddCircleFilled(c, 2.0f, colour);
    for (int k = 0; k < 8; ++k) {
      // Eight rays 45 degrees apart, each from 3.5 to 5 points off the centre. Screen y grows
      // downward, so k = 2 points down.
      const float a = static_cast<float>(k) * 3.14159265358979f / 4.0f;
      const ImVec2 d(std::cos(a), std::sin(a));
      draw.AddLine(ImVec2(c.x + d.x * 3.5f, c.y + d.y * 3.5f), ImVec2(c.x + d.x * 5.0f, c.y + d.y * 5.0f), colour,
                   1.0f);
    }
  } else if (type == "camera") {
    draw.AddRect(ImVec2(c.x - 3.5f, c.y - 3.5f), ImVec2(c.x + 3.5f, c.y + 3.5f), colour, 0.0f, 0, 1.0f);
  } else {
    draw.AddCircle(c, 3.5f, colour, 0, 1.0f);
  }
}

}  // namespace

// Walks with its own stack instead of recursion, so a deep hierarchy can't exhaust the call stack.
// With root 0, children 1 and 2 of it, and 3 under 1, the rows are 0, 1, 3, 2 at depths 0, 1, 2,
// 1.
std::vector<SceneTreeRow> scene_tree_rows(const core::SceneManifest& manifest) {
  std::vector<SceneTreeRow> rows;
  std::vector<bool> visited(manifest.nodes.size(), false);
  std::vector<SceneTreeRow> stack;
  // Pushed in reverse, because the last one pushed is popped first. The children below follow the
  // same rule.
  for (auto it = manifest.roots.rbegin(); it != manifest.roots.rend(); ++it) stack.push_back({*it, 0});
  while (!stack.empty()) {
    // A copy, since the pop and the pushes below would leave a reference dangling.
    const SceneTreeRow top = stack.back();
    stack.pop_back();
    // The range test must come before the lookup in `visited`. Nodes are marked when popped, not
    // when pushed, so one waiting on the stack twice is listed at its first place in pre-order,
    // and a cycle ends here.
    if (top.node >= manifest.nodes.size() || visited[top.node]) continue;
    visited[top.node] = true;
    rows.push_back(top);
    const auto& children = manifest.nodes[top.node].children;
    for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back({*it, top.depth + 1});
  }
  return rows;
}

void apply_tree_click(std::optional<std::size_t>& selected, std::optional<std::size_t> clicked) {
  // No click in this frame leaves the selection alone. Without this return an empty `clicked`
  // would clear it.
  if (!clicked) return;
  if (selected == clicked) selected.reset();
  else selected = clicked;
}

std::string scene_tree_hover(const core::ManifestNode& node) {
  if (node.mesh) return "mesh: " + node.mesh->str();
  return node.node_type.str();
}

// Needs an open scene, which scene_node_tree checks before calling. The reference points into the
// workspace's cache, and its contents are replaced when a later call finds a different key.
const std::vector<SceneTreeRow>& scene_tree_rows_of(ScenesWorkspace& scenes) {
  const core::SceneManifest& manifest = scenes.scene->bundle.document.manifest;
  SceneTreeCache& cache = scenes.tree_rows;
  // The address and the sizes are compared along with the generation and the edit count. A change
  // to children or roots that alters none of these five values would leave the old rows in use.
  const SceneTreeCache::Key key{scenes.scene_generation, scenes.scene->edit_count, manifest.nodes.data(),
                                manifest.nodes.size(), manifest.roots.size()};
  if (!cache.key || *cache.key != key) {
    cache.rows = scene_tree_rows(manifest);
    cache.key = key;
  }
  return cache.rows;
}

void scene_node_tree(ScenesWorkspace& scenes) {
  if (!scenes.scene) return;
  const core::SceneManifest& manifest = scenes.scene->bundle.document.manifest;
  if (manifest.nodes.empty()) {
    weak_label("No nodes in this scene.");
    return;
  }
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  std::optional<std::size_t> clicked;
  const std::vector<SceneTreeRow>& rows = scene_tree_rows_of(scenes);
  // Only the rows in view are laid out and painted; the others keep their place in the scroll area.
  ImGuiListClipper clipper;
  // The clipper computes scroll positions from this height, so it must equal what a row really
  // advances: the button plus the item spacing. The count is capped because the clipper takes an
  // int.
  clipper.Begin(static_cast<int>(std::min<std::size_t>(rows.size(), INT_MAX)),
                kRowHeight + ImGui::GetStyle().ItemSpacing.y);
  while (clipper.Step()) {
    for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
      const SceneTreeRow& row = rows[static_cast<std::size_t>(i)];
      const core::ManifestNode& node = manifest.nodes[row.node];
      // The ID is the node's index, not the row's position, so a row keeps its identity when rows
      // above it come or go. It is unique because a node is listed at most once.
      ImGui::PushID(static_cast<int>(row.node));
      const ImVec2 min = ImGui::GetCursorScreenPos();
      const float width = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
      const bool pressed = ImGui::InvisibleButton("row", ImVec2(width, kRowHeight));
      const bool hovered = ImGui::IsItemHovered();
      const ImVec2 max(min.x + width, min.y + kRowHeight);
      const float middle = min.y + kRowHeight / 2;
      if (scenes.selected_node == row.node) draw.AddRectFilled(min, max, IM_COL32(36, 57, 90, 255), 2.0f);
      else if (hovered) draw.AddRectFilled(min, max, ImGui::GetColorU32(ImGuiCol_FrameBgHovered), 2.0f);
      // Each level indents by 14 points, so a row at depth 2 starts 36 points from the left edge.
      const float x = min.x + 8 + 14 * static_cast<float>(row.depth);
      draw_icon(draw, node.node_type.view(), ImVec2(x + 5, middle));
      bool name_cut = false;
      {
        FontScope face(node.visible ? FontFace::Sans : FontFace::Oblique, kBodyFontSize);
        // The name is drawn from x + 14, so this width makes it end 46 points before the right
        // edge and leaves that space for the role.
        const FittedText name = fit_text(node.name.str(), max.x - x - 60);
        name_cut = name.cut;
        const float h = ImGui::GetFontSize();
        draw.AddText(ImVec2(x + 14, middle - h / 2), node.visible ? ImGui::GetColorU32(ImGuiCol_Text) : muted(),
                     name.shown.c_str());
      }
      if (node.role && node.role->view() != "none") {
        FontScope face(FontFace::Sans, 11.0f);
        ImFont* font = app_font(FontFace::Sans, 11.0f);
        // Measured at the size it is drawn with, so the text can end 4 points from the right edge.
        const ImVec2 size = font->CalcTextSizeA(10.0f, FLT_MAX, 0.0f, node.role->c_str());
        draw.AddText(font, 10.0f, ImVec2(max.x - 4 - size.x, middle - size.y / 2), muted(), node.role->c_str());
      }
      // A name cut to fit is read whole on hover, above what the node is.
      if (hovered)
        ImGui::SetTooltip(
            "%s", drawable_text((name_cut ? node.name.str() + "\n" : std::string()) + scene_tree_hover(node)).c_str());
      if (pressed) clicked = row.node;
      ImGui::PopID();
    }
  }
  // Applied after the loop so that every row of this frame was painted against the same selection.
  apply_tree_click(scenes.selected_node, clicked);
}

void scene_side_panel(ScenesWorkspace& scenes, Host& host, core::MessageLog& log) {
  (void)log;
  section_heading("Scene");
  // Measured after the heading, so it is a share of what remains below it: 500 points left give
  // the tree 300.
  const float tree_height = ImGui::GetContentRegionAvail().y * 0.6f;
  begin_side_scroll("scene-tree", ImVec2(0, tree_height));
  scene_node_tree(scenes);
  end_side_scroll();
  ImGui::Dummy(ImVec2(0, 3));
  ImGui::Separator();
  ImGui::Dummy(ImVec2(0, 3));
  begin_side_scroll("scene-combine");
  combine_scenes_section(scenes, host);
  end_side_scroll();
}

}  // namespace vantolin::ui
