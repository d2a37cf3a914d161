// model.pack, model.parts and model.split: the panel's pack and split options set by name, and the
// workspace's pack and split run at once.
#include <algorithm>
#include <string>

#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/commands/models/model_commands.h"
#include "vantolin-ui/models/pack.h"
#include "vantolin-ui/text/text.h"

namespace vantolin::ui {

namespace {

// Joins the ids as text that resolve_mesh accepts, so a caller can pass them straight to the next
// command.
std::string mesh_id_list(const std::vector<std::uint64_t>& ids) {
  std::string out;
  for (std::size_t i = 0; i < ids.size(); ++i) out += (i ? ", " : "") + mesh_id_text(ids[i]);
  return out;
}

}  // namespace

// Stores the options first, then settles which models to pack, then packs them. With no models
// argument the choice falls to pack_ids.
CommandOutcome model_pack_command(App& app, Host&, const CommandArgs& args) {
  CombineSettings& pack = app.models.pack_settings;
  // The options are the panel's: they stay set even when the models named below do not resolve.
  if (const auto placement = arg_str(args, "placement"))
    pack.combine.placement = *placement == "origin" ? core::Placement::Origin : core::Placement::Row;
  if (const auto gap = arg_clamped(args, "gap", 0, 10)) pack.combine.gap = *gap;
  if (const auto merge = arg_bool(args, "mergeMaterials")) pack.combine.merge_materials = *merge;
  if (const auto single = arg_bool(args, "singleMaterial")) pack.single_material = *single;
  if (const auto size = arg_clamped_u32(args, "atlasSize", 16, 16384)) pack.atlas.atlas_size = *size;
  // Passed by reference, so a flag the caller leaves out keeps the panel's value.
  read_drop_flags(args, pack.combine.drop_cameras, pack.combine.drop_lights, pack.combine.drop_animations);

  std::vector<std::uint64_t> ids;
  if (const auto listed = arg_str(args, "models")) {
    std::string_view rest = *listed;
    while (true) {
      const std::size_t comma = rest.find(',');
      // Each piece is trimmed and resolved like any mesh target, so "mesh3, 2" mixes an id with an
      // index. An empty piece, as after a trailing comma, means the selected model. A name
      // containing a comma is cut apart here, so such a model needs its id or index. Repeated
      // models are kept.
      core::Result<std::uint64_t> id = resolve_mesh(app.models, trim_unicode_space(rest.substr(0, comma)));
      if (!id) return failed(id.error());
      ids.push_back(*id);
      // Must come before the prefix is removed: npos plus one wraps to zero, which would remove
      // nothing and resolve the last piece forever.
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
    }
  } else {
    ids = pack_ids(app.models);
  }
  const std::string name(arg_str(args, "name").value_or("combined.glb"));
  core::Result<std::uint64_t> made = pack_models(app.models, ids, name, app.images, app.image_codecs(), app.log);
  if (!made) return failed(made.error());
  // Counts the entries passed on, so a model listed twice counts twice.
  return done("Packed " + std::to_string(ids.size()) + " model(s) into " + name + " [" + mesh_id_text(*made) +
              "]. Call app.wait before reading it.");
}

CommandOutcome model_parts_command(App& app, Host&, const CommandArgs& args) {
  core::Result<std::uint64_t> id = resolve_mesh(app.models, arg_str(args, "target"));
  if (!id) return failed(id.error());
  core::Result<std::vector<std::string>> parts = list_model_parts(app.models, *id);
  if (!parts) return failed(parts.error());
  std::string lines;
  // The first part gets its indent alone and later ones a line break plus indent, so a model
  // without parts adds nothing after the heading.
  for (std::size_t i = 0; i < parts->size(); ++i) lines += (i ? "\n  " : "  ") + (*parts)[i];
  return done(model_name_or_id(app.models, *id) + ": " + std::to_string(parts->size()) + " part(s)\n" + lines);
}

CommandOutcome model_split_command(App& app, Host&, const CommandArgs& args) {
  core::Result<std::uint64_t> id = resolve_mesh(app.models, arg_str(args, "target"));
  if (!id) return failed(id.error());
  // A reference into the workspace, so the options given here stay set for later splits, even when
  // this split fails. Unlike in model_pack_command, they are reached after the target has
  // resolved, and a wrong target leaves them alone.
  core::SplitOptions& split = app.models.pack_settings.split;
  if (const auto reset = arg_bool(args, "resetTransform")) split.reset_transform = *reset;
  read_drop_flags(args, split.drop_cameras, split.drop_lights, split.drop_animations);
  core::Result<std::vector<std::uint64_t>> opened =
      split_model(app.models, *id, app.images, app.image_codecs(), app.log);
  if (!opened) return failed(opened.error());
  // The count and the ids come from the same result, so each part opened can be addressed at once
  // by the text printed here.
  return done("Opened " + std::to_string(opened->size()) + " part(s): " + mesh_id_list(*opened) +
              ". Call app.wait before reading them.");
}

}  // namespace vantolin::ui
