// The Combine scenes section over the workspace's pack list and options; buttons ask for dialogs.
#include "vantolin-ui/scenes/ui/scene_combine.h"

#include <imgui.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>

#include "vantolin-ui/panels/rows.h"
#include "vantolin-ui/host/host.h"
#include "vantolin-ui/scenes/pack_split.h"

namespace vantolin::ui {

namespace {

// Draws the pack or the split controls over options kept in the workspace, and opens the dialogs
// that start the work. The widgets change the pack list, the options and the mode in place.
// Nothing is combined here: a button that needs a path calls ask for a new request id and then
// shows a host dialog carrying that id, so the answer can be matched to what was asked.
void hover(const char* text) {
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", text);
}

// The text goes in as an argument rather than as the format, so a percent sign in a name or an
// error is printed as it is.
void wrapped(const std::string& text) { ImGui::TextWrapped("%s", text.c_str()); }

// Takes the next id from the counter that the UV dialogs share, so ids don't repeat between them.
// The workspace holds one pack request at a time, and a later ask replaces the earlier one.
std::uint64_t ask(ScenesWorkspace& scenes, ScenePackKind kind) {
  const std::uint64_t id = ++scenes.next_request_id;
  scenes.pack_request = ScenePackRequest{id, kind};
  record_request(scenes.requests, id);
  return id;
}

// Edits the caller's flags directly. Pack and split each pass their own, so a choice in one half
// doesn't affect the other.
void leave_out_row(bool& cameras, bool& lights) {
  ImGui::TextUnformatted("Leave out");
  ImGui::SameLine();
  ImGui::Checkbox("cameras", &cameras);
  ImGui::SameLine();
  ImGui::Checkbox("lights", &lights);
}

void pack_half(ScenesWorkspace& scenes, Host& host) {
  wrapped(
      "Combines scene bundles, as saved, into one — each a root empty named after its folder — written into an "
      "empty folder and opened.");
  // The removal waits until the loop is over, so the indexes and the size stay valid while the
  // rows are drawn.
  std::optional<std::size_t> removed;
  for (std::size_t i = 0; i < scenes.pack_list.size(); ++i) {
    // Every row has the same "×" button, so the index is what tells them apart.
    ImGui::PushID(static_cast<int>(i));
    if (ImGui::SmallButton("×")) removed = i;
    hover("Leave it out");
    ImGui::SameLine();
    ImGui::TextUnformatted(bundle_name(scenes.pack_list[i]).c_str());
    // Belongs to the name just drawn and shows the full entry, as the row itself shows only the
    // bundle's name.
    hover(scenes.pack_list[i].c_str());
    ImGui::PopID();
  }
  if (removed) scenes.pack_list.erase(scenes.pack_list.begin() + static_cast<std::ptrdiff_t>(*removed));
  if (ImGui::Button("Add scenes…")) {
    const std::uint64_t id = ask(scenes, ScenePackKind::Add);
    host.show_dialog(dialog::PickFiles{
        .title = "Add scenes to pack", .filters = {FileFilter{"Scene bundle", {"json", "zip"}}}, .id = id});
  }
  hover("A scene.json, or a bundle's .zip.");
  if (scenes.scene) {
    const auto& files = scenes.scene->files;
    const std::string open_json = (std::filesystem::path(scenes.scene->folder) / "scene.json").string();
    // The open scene is offered only when its file list has a scene.json, because packing works
    // from saved bundles.
    const bool saved = std::find(files.begin(), files.end(), "scene.json") != files.end();
    const bool listed = std::any_of(scenes.pack_list.begin(), scenes.pack_list.end(), [&](const std::string& p) {
      // Compared as paths rather than text, so a doubled separator still counts as the same file.
      // Nothing is resolved on disk, so two different routes to one file count as two.
      return std::filesystem::path(p) == std::filesystem::path(open_json);
    });
    if (saved && !listed) {
      if (ImGui::Button("Add the open scene")) scenes.pack_list.push_back(open_json);
      hover("As saved on disk.");
    }
  }
  core::ScenePackOptions& options = scenes.pack_options;
  ImGui::TextUnformatted("Place");
  ImGui::SameLine();
  // Without an explicit size a Selectable takes the whole row and leaves no room for the choice
  // beside it.
  if (ImGui::Selectable("side by side", options.side_by_side, 0, ImGui::CalcTextSize("side by side")))
    options.side_by_side = true;
  ImGui::SameLine();
  if (ImGui::Selectable("at the origin", !options.side_by_side, 0, ImGui::CalcTextSize("at the origin")))
    options.side_by_side = false;
  leave_out_row(options.drop_cameras, options.drop_lights);
  ImGui::BeginDisabled(scenes.pack_list.empty());
  // The count is read after this frame's removal or addition, so the label and the disabled state
  // agree with the list as it now stands.
  const std::string label = "Pack " + std::to_string(scenes.pack_list.size()) + " scene(s) into…";
  if (ImGui::Button(label.c_str())) {
    const std::uint64_t id = ask(scenes, ScenePackKind::Pack);
    host.show_dialog(dialog::PickFolder{.title = "Pack the scenes into folder", .id = id});
  }
  ImGui::EndDisabled();
}

void split_half(ScenesWorkspace& scenes, Host& host) {
  // On failure the error text takes the place of all the split controls.
  core::Result<std::vector<std::string>> parts = describe_scene_parts(scenes, host);
  if (!parts) {
    wrapped(parts.error());
    return;
  }
  if (parts->size() < 2) {
    wrapped("The open scene has one part: nothing to split.");
  } else {
    std::string names;
    // The separator goes before every name but the first, so A, B and C read "A, B, C".
    for (const std::string& p : *parts) names += (names.empty() ? "" : ", ") + p;
    wrapped(std::to_string(parts->size()) + " parts: " + names);
  }
  core::SceneSplitOptions& options = scenes.split_options;
  ImGui::Checkbox("Reset transform", &options.reset_transform);
  hover("Each part at the origin; off, each stands where it stood.");
  leave_out_row(options.drop_cameras, options.drop_lights);
  if (ImGui::Button("Split into…")) {
    const std::uint64_t id = ask(scenes, ScenePackKind::Split);
    host.show_dialog(dialog::PickFolder{.title = "Split the scene into folder", .id = id});
  }
  hover("Each part as a bundle of its own, in a folder named after it, under an empty folder.");
}

}  // namespace

void combine_scenes_section(ScenesWorkspace& scenes, Host& host) {
  section_heading("Combine scenes");
  ImGui::PushID("combine scenes");
  if (ImGui::Selectable("Pack", scenes.combine_mode == SceneCombineMode::Pack, 0, ImGui::CalcTextSize("Pack")))
    scenes.combine_mode = SceneCombineMode::Pack;
  ImGui::SameLine();
  if (ImGui::Selectable("Split", scenes.combine_mode == SceneCombineMode::Split, 0, ImGui::CalcTextSize("Split")))
    scenes.combine_mode = SceneCombineMode::Split;
  // Read after both choices are drawn, so a click shows the other half in the same frame.
  if (scenes.combine_mode == SceneCombineMode::Pack) pack_half(scenes, host);
  else split_half(scenes, host);
  ImGui::PopID();
}

}  // namespace vantolin::ui
