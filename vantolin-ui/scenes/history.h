// The open scene's undo and redo lists: recording a change, and stepping back and forth.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "vantolin-ui/scenes/workspace.h"

namespace vantolin::ui {

// Appends to the undo list (at most 64 kept, the oldest dropped) and empties the redo list; the
// scene is in a new state.
void record_scene_edit(OpenScene& scene, SceneEdit entry);

// Takes back the newest entry of a step that changed nothing after all, with the state before it.
void drop_newest_edit(OpenScene& scene);

// Entries lost the pixels they would give back.
void patches_dropped(OpenScene& scene);

// For a material field already changed: one entry per series under the same token, material
// and key; marks the scene's material edits.
void record_material_edit(OpenScene& scene, std::optional<std::uint64_t> merge_token, const std::string& material,
                          const std::string& key, core::MaterialValue previous);

// Undoes the newest entry (or redoes the newest undone one) and leaves its inverse on the other
// list; the name of the material or mesh that changed, or none. Back at the scene as last saved or
// opened, nothing is unsaved.
std::optional<std::string> step_scene_history(OpenScene& scene, bool undo);

}  // namespace vantolin::ui
