// mesh.list, mesh.info, mesh.select, mesh.remove, mesh.show and mesh.hide.
#include <string>

#include "foundation/number_text.h"
#include "vantolin-core/model/cook/report.h"
#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/commands/models/model_commands.h"
#include "vantolin-ui/commands/registry/image_target.h"
#include "vantolin-ui/models/screen_rules.h"

namespace vantolin::ui {

namespace {

std::string on_off(bool on) { return on ? "on" : "off"; }

// After the optimisation when there are such counts, else as opened.
const std::optional<ModelCounts>& shown_counts(const ModelEntry& model) {
  // Returns a reference into the model, so it must not outlive the entry. Both counts can be
  // empty, and callers have to test the result before they read triangles or vertices.
  return model.after_counts ? model.after_counts : model.before_counts;
}

// The text brings its own leading comma, so callers append it directly and a model without a
// result leaves no stray separator.
std::string size_part(const ModelEntry& model) {
  return model.optimized ? ", " + core::format_byte_size(model.optimized->output_size) : "";
}

std::string slot_image_text(const ModelEntry& model, const PrimitiveSlot& slot, const ImagesWorkspace& images) {
  // The map is keyed by the slot's name, not its label. A slot with no entry and a slot whose
  // entry holds no image read the same: the model's own image is in use.
  const auto bound = model.slot_images.find(slot.name);
  if (bound == model.slot_images.end() || !bound->second) return "(the model's own)";
  const ImageEntry* image = find_image(images, *bound->second);
  // An id that no longer finds an image is still shown, as id text, so the binding stays visible
  // in the report.
  return image ? image->name : image_id_text(*bound->second);
}

// The resolved model, or the outcome that ends the command.
std::variant<ModelEntry*, CommandOutcome> target_model(App& app, const CommandArgs& args) {
  // Callers test the variant for an outcome first and return it unchanged; after that test the
  // pointer can be taken out of it.
  core::Result<std::uint64_t> id = resolve_mesh(app.models, arg_str(args, "target"));
  if (!id) return failed(id.error());
  ModelEntry* model = find_model(app.models, *id);
  if (!model) return done("Mesh not found.");
  return model;
}

CommandOutcome set_visible(App& app, const CommandArgs& args, bool visible) {
  auto found = target_model(app, args);
  if (auto* outcome = std::get_if<CommandOutcome>(&found)) return std::move(*outcome);
  ModelEntry* model = std::get<ModelEntry*>(found);
  // Visibility is a flag on the entry and no part of the recipe, so no new optimisation is
  // scheduled for it.
  model->visible = visible;
  return done(model->name + (visible ? ": visible." : ": hidden."));
}

}  // namespace

// The printed number is the position plus one, the same index resolve_mesh accepts as a target. It
// shifts when an earlier model is removed, while the id text from mesh.info does not.
CommandOutcome mesh_list_command(App& app, Host&, const CommandArgs&) {
  const ModelsWorkspace& models = app.models;
  if (models.models.empty()) return done("No meshes loaded.");
  std::string out;
  // The line break goes before each row except the first, so the text ends without one.
  for (std::size_t i = 0; i < models.models.size(); ++i) {
    const ModelEntry& model = models.models[i];
    const auto& counts = shown_counts(model);
    // The selection is an optional id, and an empty one equals no model's id, so with nothing
    // selected no row gets the star. The second model, when selected, starts with "* 2. ". The
    // words "not optimized" stand for both counts being absent.
    out += std::string(i ? "\n" : "") + (models.selected == model.id ? "*" : " ") + " " + std::to_string(i + 1) + ". " +
           model.name + " — " + (counts ? core::format_thousands(counts->triangles) + " tris" : "not optimized") +
           size_part(model) + ", " + (model.visible ? "visible" : "hidden");
  }
  return done(out);
}

// Builds the report as a list of lines and joins them at the end, so optional parts such as cook
// lines or materials can be added without tracking line breaks. It reads the model and changes
// nothing.
CommandOutcome mesh_info_command(App& app, Host&, const CommandArgs& args) {
  auto found = target_model(app, args);
  if (auto* outcome = std::get_if<CommandOutcome>(&found)) return std::move(*outcome);
  const ModelEntry& model = *std::get<ModelEntry*>(found);
  const core::OptimizeSettings& r = model.recipe;
  const auto& counts = shown_counts(model);
  const auto& q = r.draco.quantization;
  std::vector<std::string> lines;
  lines.push_back(model.name + "  [" + mesh_id_text(model.id) + "]");
  // A question mark stands in for each count when the model has neither optimised nor original
  // counts, so the line keeps its shape.
  lines.push_back("  tris " + (counts ? core::format_thousands(counts->triangles) : "?") + ", verts " +
                  (counts ? core::format_thousands(counts->vertices) : "?") + ", " +
                  (model.visible ? "visible" : "hidden") + size_part(model));
  lines.push_back("  simplify: decimate " + on_off(r.decimate) + ", ratio " + format_short_number(r.ratio) +
                  ", error " + format_short_number(r.error) + ", lockBorder " + on_off(r.lock_border));
  // The five quantization values follow the order of the label before them, which is also the
  // order in which mesh_draco_command prints them. Keep label and values in step.
  lines.push_back("  draco: " + on_off(r.draco.enabled) + ", level " +
                  core::js_number_to_string(r.draco.compression_level) + ", quant pos/nrm/uv/col/gen " +
                  std::to_string(q.position) + "/" + std::to_string(q.normal) + "/" + std::to_string(q.texcoord) + "/" +
                  std::to_string(q.color) + "/" + std::to_string(q.generic));
  lines.push_back("  normals: " + on_off(r.normals.enabled) + ", weld " + on_off(r.normals.weld) + ", method " +
                  core::serial_name(r.normals.method) + ", weighting " + core::serial_name(r.normals.weighting) +
                  ", keepSharp " + on_off(r.normals.keep_sharp) + ", angle " +
                  format_short_number(r.normals.sharp_angle) + "\u00b0");
  // Precisions and cook lines are shown for .hubo output alone. Precisions stored under a .glb
  // recipe stay in the model unseen until the format is switched.
  if (r.format == core::ModelFormat::Hubo) {
    lines.push_back("  output: .hubo — " + describe_hubo_settings(r.hubo));
    if (model.optimized && model.optimized->cook)
      for (const std::string& line : core::cook_report_lines(*model.optimized->cook)) lines.push_back("    " + line);
  } else {
    lines.push_back("  output: .glb");
  }
  const auto* uv = std::get_if<UvReady>(&model.uv);
  // Either of two signs counts as an edit: UV bytes already held by the model, or a ready UV state
  // still marked dirty.
  const bool uvs_edited = model.uv_bytes != nullptr || (uv && uv->state.uvs_dirty);
  lines.push_back(std::string("  uvs: ") +
                  (uvs_edited ? "edited in the UV editor — export writes them" : "as in the file"));
  lines.push_back("  materials:");
  // Walks the slots of the model as opened, the same list mesh_assign_command searches, so a label
  // printed here can be given there as the slot.
  for (const PrimitiveSlot& slot : model.before_slots)
    lines.push_back("    " + slot.label + " → " + slot_image_text(model, slot, app.images));
  if (model.before_slots.empty()) lines.push_back("    (none)");
  lines.push_back("  textures: " + (model.textures.empty()
                                        ? std::string("none")
                                        : std::to_string(model.textures.size()) + " — see model.textures"));
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) out += (i ? "\n" : "") + lines[i];
  return done(out);
}

CommandOutcome mesh_select_command(App& app, Host&, const CommandArgs& args) {
  auto found = target_model(app, args);
  if (auto* outcome = std::get_if<CommandOutcome>(&found)) return std::move(*outcome);
  ModelEntry* model = std::get<ModelEntry*>(found);
  // This id is what resolve_mesh falls back on when a later command names no target.
  app.models.selected = model->id;
  return done("Selected " + model->name + ".");
}

CommandOutcome mesh_remove_command(App& app, Host&, const CommandArgs& args) {
  auto found = target_model(app, args);
  if (auto* outcome = std::get_if<CommandOutcome>(&found)) return std::move(*outcome);
  const ModelEntry* model = std::get<ModelEntry*>(found);
  // The name is copied first because the entry, and with it model->name, is gone once remove_model
  // returns.
  const std::string name = model->name;
  remove_model(app.models, model->id, app.images);
  return done("Removed " + name + ".");
}

CommandOutcome mesh_show_command(App& app, Host&, const CommandArgs& args) { return set_visible(app, args, true); }
CommandOutcome mesh_hide_command(App& app, Host&, const CommandArgs& args) { return set_visible(app, args, false); }

}  // namespace vantolin::ui
