// The model and mesh commands: their table rows, the mesh resolver, their number texts and handlers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/result.h"
#include "vantolin-core/common/settings/hubo_settings.h"
#include "vantolin-core/model/gltf/edits/edit.h"
#include "vantolin-ui/records/records.h"

namespace vantolin::ui {

struct ModelsWorkspace;

// The pack, parts, split, material and mesh.* rows, in table order.
std::vector<CommandSpec> model_commands();

// model.textures, model.texture, model.view, model.uvs, model.export and model.bundle.
std::vector<CommandSpec> model_file_commands();

// dropCameras, dropLights, dropAnimations.
std::vector<ArgSpec> drop_flag_args();

// Each drop flag given as a boolean is stored; any other value keeps the flag.
void read_drop_flags(const CommandArgs& args, bool& cameras, bool& lights, bool& animations);

// "mesh{}" with the id.
std::string mesh_id_text(std::uint64_t id);

// The selection for none or empty, then an id text, a 1-based all-digit index, or a name
// compared lower-cased.
core::Result<std::uint64_t> resolve_mesh(const ModelsWorkspace& models, std::optional<std::string_view> target);

// The model's name, or its id text once no entry has it.
std::string model_name_or_id(const ModelsWorkspace& models, std::uint64_t id);

// A whole number as JavaScript writes it, else three decimals without trailing zeros; a small
// non-zero value that would read as "0" is written in full.
std::string format_short_number(double x);
std::string format_number_list(const std::vector<double>& values);
std::string describe_material_values(const core::MaterialFactors& values);
std::string describe_hubo_settings(const core::HuboSettings& hubo);

enum class ValueUnit : std::uint8_t { Mm, Bits, Deg, Texel };

// "0.1mm", "14 bits", "0.5°" and the like, for the argument `name` that takes the two units.
core::Result<std::pair<ValueUnit, double>> parse_unit_value(std::string_view text, std::string_view name,
                                                            std::pair<ValueUnit, ValueUnit> units);

CommandOutcome model_pack_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome model_parts_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome model_split_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome mesh_material_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome mesh_list_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome mesh_info_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome mesh_select_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome mesh_remove_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome mesh_show_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome mesh_hide_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome mesh_simplify_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome mesh_draco_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome mesh_hubo_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome mesh_normals_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome mesh_assign_command(App& app, Host& host, const CommandArgs& args);

CommandOutcome model_textures_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome model_texture_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome model_view_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome model_uvs_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome model_export_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome model_bundle_command(App& app, Host& host, const CommandArgs& args);

}  // namespace vantolin::ui
