// The commands on the open scene's textures, materials and edit history.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/result.h"
#include "vantolin-core/model/scene/material_edit.h"
#include "vantolin-ui/records/records.h"

namespace vantolin::ui {

// One material as the commands show it.
struct SceneMaterialRow {
  std::string name;
  std::vector<std::string> used_by;  // the nodes drawing with it, in manifest order
  std::optional<std::string> diffuse_texture;
  std::vector<std::pair<std::string, core::MaterialValue>> values;  // the eleven fields, defaults where unset
};

std::vector<SceneMaterialRow> scene_material_rows(const App& app);
// A 1-based index or an exact name.
core::Result<std::size_t> resolve_scene_material(const std::vector<SceneMaterialRow>& rows, std::string_view text);
std::string describe_scene_material(const SceneMaterialRow& row, std::size_t index);
std::string material_value_text(const core::MaterialValue& value);
core::Result<core::MaterialValue> parse_material_value(const core::MaterialField& field, std::string_view text);

std::vector<CommandSpec> scene_commands();

CommandOutcome scene_textures(App& app, Host& host, const CommandArgs& args);
CommandOutcome scene_texture(App& app, Host& host, const CommandArgs& args);
CommandOutcome scene_diffuse(App& app, Host& host, const CommandArgs& args);
CommandOutcome scene_material(App& app, Host& host, const CommandArgs& args);
CommandOutcome scene_undo(App& app, Host& host, const CommandArgs& args);
CommandOutcome scene_redo(App& app, Host& host, const CommandArgs& args);

}  // namespace vantolin::ui
