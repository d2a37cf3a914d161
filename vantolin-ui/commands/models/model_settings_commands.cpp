// mesh.simplify, mesh.draco, mesh.normals and mesh.assign: a model's optimisation settings and its
// slot images set by name.
#include <cmath>
#include <string>

#include "foundation/number_text.h"
#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/commands/models/model_commands.h"
#include "vantolin-ui/commands/registry/image_target.h"
#include "vantolin-ui/text/text.h"

namespace vantolin::ui {

namespace {

std::string on_off(bool on) { return on ? "on" : "off"; }

// The resolved model, or the failure that ends the command.
std::variant<ModelEntry*, CommandOutcome> settings_target(App& app, const CommandArgs& args) {
  // Gives either the model or a finished failure. Callers return the failure before they touch any
  // setting.
  core::Result<std::uint64_t> id = resolve_mesh(app.models, arg_str(args, "target"));
  if (!id) return failed(id.error());
  ModelEntry* model = find_model(app.models, *id);
  if (!model) return failed("Mesh not found.");
  return model;
}

// Stored even when nothing changed: the caller asked for a fresh optimisation.
void store_recipe(ModelsWorkspace& models, ModelEntry& model, const core::OptimizeSettings& recipe) {
  model.recipe = recipe;
  // Schedules against the workspace's own clock. Callers finish their whole recipe before this
  // call, so one command stores once and schedules once.
  model.job.schedule(models.now + kReoptimizeDelay);
}

template <core::SettingsEnum E>
std::optional<E> enum_arg(const CommandArgs& args, std::string_view key) {
  // A missing argument and a word not in the enum's table both give an empty result, so callers
  // keep the current setting and no error is reported. Words must match the serial name exactly,
  // including case.
  const auto word = arg_str(args, key);
  if (!word) return std::nullopt;
  for (const auto& name : core::EnumText<E>::names)
    if (name.serial == *word) return name.value;
  return std::nullopt;
}

}  // namespace

// An explicit decimate argument wins over the rule that switches it on. A ratio of 0.5 alone
// stores 0.5 and turns reduction on; with decimate false the 0.5 is stored but unused until
// reduction is turned on.
CommandOutcome mesh_simplify_command(App& app, Host&, const CommandArgs& args) {
  auto found = settings_target(app, args);
  if (auto* outcome = std::get_if<CommandOutcome>(&found)) return std::move(*outcome);
  ModelEntry& model = *std::get<ModelEntry*>(found);
  // Works on a copy, so the model sees the old recipe until store_recipe replaces it in one step.
  core::OptimizeSettings recipe = model.recipe;
  if (const auto v = arg_clamped(args, "ratio", 0.02, 1)) recipe.ratio = *v;
  if (const auto v = arg_clamped(args, "error", 0.001, 0.2)) recipe.error = *v;
  if (const auto v = arg_bool(args, "lockBorder")) recipe.lock_border = *v;
  // Naming a reduction setting at all turns the reduction on, whatever the value's type.
  if (const auto v = arg_bool(args, "decimate")) recipe.decimate = *v;
  else if (args.contains("ratio") || args.contains("error") || args.contains("lockBorder")) recipe.decimate = true;
  store_recipe(app.models, model, recipe);
  if (recipe.decimate)
    return done("Simplify: decimate on, ratio " + format_short_number(recipe.ratio) + ", error " +
                format_short_number(recipe.error) + ", lockBorder " + on_off(recipe.lock_border) + ".");
  // The ratio is named even though it has no effect yet, because it stays stored and applies as
  // soon as decimate is turned on.
  return done("Simplify: decimate off — every triangle is kept (ratio " + format_short_number(recipe.ratio) +
              " waits for --decimate).");
}

CommandOutcome mesh_draco_command(App& app, Host&, const CommandArgs& args) {
  auto found = settings_target(app, args);
  if (auto* outcome = std::get_if<CommandOutcome>(&found)) return std::move(*outcome);
  ModelEntry& model = *std::get<ModelEntry*>(found);
  core::OptimizeSettings recipe = model.recipe;
  // Refers to the local copy, which outlives store_recipe, so the reply below can still read the
  // new values through it.
  core::QuantizationBits& q = recipe.draco.quantization;
  // Ties each argument name to its field in the copy, so one loop covers all five. The pointers
  // hold as long as recipe stays in place.
  const std::pair<std::string_view, std::int32_t*> bits[] = {{"pos", &q.position},
                                                             {"normal", &q.normal},
                                                             {"texcoord", &q.texcoord},
                                                             {"color", &q.color},
                                                             {"generic", &q.generic}};
  for (const auto& [key, field] : bits)
    if (const auto v = arg_clamped_u32(args, key, 2, 16)) *field = static_cast<std::int32_t>(*v);
  // Giving a level or bit count does not switch Draco on, unlike the reduction settings of
  // mesh_simplify_command; that takes this argument.
  if (const auto v = arg_bool(args, "enabled")) recipe.draco.enabled = *v;
  if (const auto v = arg_clamped(args, "level", 0, 10)) recipe.draco.compression_level = *v;
  store_recipe(app.models, model, recipe);
  return done("Draco: " + on_off(recipe.draco.enabled) + ", level " +
              core::js_number_to_string(recipe.draco.compression_level) + ", quant " + std::to_string(q.position) +
              "/" + std::to_string(q.normal) + "/" + std::to_string(q.texcoord) + "/" + std::to_string(q.color) + "/" +
              std::to_string(q.generic) + ".");
}

CommandOutcome mesh_normals_command(App& app, Host&, const CommandArgs& args) {
  auto found = settings_target(app, args);
  if (auto* outcome = std::get_if<CommandOutcome>(&found)) return std::move(*outcome);
  ModelEntry& model = *std::get<ModelEntry*>(found);
  core::OptimizeSettings recipe = model.recipe;
  core::NormalSettings& n = recipe.normals;
  // Weld and method are both merged before they are checked together, so the rule also catches a
  // value stored earlier. With Smart stored, turning weld on changes the method to Smooth; with
  // weld stored, asking for Smart gives Smooth as well. Turning weld off later does not bring
  // Smart back.
  if (const auto v = arg_bool(args, "weld")) n.weld = *v;
  if (const auto v = enum_arg<core::NormalMethod>(args, "method")) n.method = *v;
  // Welding throws away the file's normals, which smart keeps where it can.
  if (n.method == core::NormalMethod::Smart && n.weld) n.method = core::NormalMethod::Smooth;
  if (const auto v = arg_bool(args, "enabled")) n.enabled = *v;
  if (const auto v = arg_bool(args, "keepSharp")) n.keep_sharp = *v;
  if (const auto v = enum_arg<core::NormalWeighting>(args, "weighting")) n.weighting = *v;
  if (const auto v = arg_clamped(args, "angle", 1, 180)) n.sharp_angle = *v;
  store_recipe(app.models, model, recipe);
  // Printed from the merged settings, so a method changed by the weld rule shows up in the reply.
  return done("Normals: " + on_off(n.enabled) + ", weld " + on_off(n.weld) + ", method " + core::serial_name(n.method) +
              ", weighting " + core::serial_name(n.weighting) + ", keepSharp " + on_off(n.keep_sharp) + ", angle " +
              format_short_number(n.sharp_angle) + "\u00b0.");
}

// Binds an image to one material slot, or clears the binding. The recipe is not changed and no
// optimisation is scheduled here.
CommandOutcome mesh_assign_command(App& app, Host&, const CommandArgs& args) {
  auto found = settings_target(app, args);
  if (auto* outcome = std::get_if<CommandOutcome>(&found)) return std::move(*outcome);
  ModelEntry& model = *std::get<ModelEntry*>(found);
  // A missing slot argument becomes empty text. Unless a slot has an empty name or label, that
  // ends in the error below, which lists the labels to choose from.
  const std::string slot_text(arg_str(args, "slot").value_or(""));
  const std::string wanted = lower_case(slot_text);
  // Points into the model's slot list, which stays untouched for the rest of the command. The
  // first slot whose name or label matches wins, ignoring case, so a later slot with the same
  // label needs its name.
  const PrimitiveSlot* slot = nullptr;
  for (const PrimitiveSlot& row : model.before_slots)
    if (lower_case(row.name) == wanted || lower_case(row.label) == wanted) {
      slot = &row;
      break;
    }
  if (!slot) {
    std::string have;
    for (const PrimitiveSlot& row : model.before_slots) have += (have.empty() ? "" : ", ") + row.label;
    return failed("no material slot \"" + slot_text + "\" on " + model.name +
                  " (have: " + (have.empty() ? "none" : have) + ")");
  }
  const std::string image_text(arg_str(args, "image").value_or(""));
  const std::string image_word = lower_case(image_text);
  std::optional<std::uint64_t> image;
  // These four words, in any case, leave image empty, which means the model's own image. An image
  // that carries one of them as its name cannot be chosen by that name.
  if (image_word != "-" && image_word != "off" && image_word != "none" && image_word != "null") {
    core::Result<std::uint64_t> id = resolve_image_target(app.images, image_text);
    if (!id) return failed(id.error());
    image = *id;
  }
  // Stored under the slot's name even when the caller gave its label, because slot_image_text
  // looks it up by name. Clearing writes an empty value instead of erasing the entry; the reports
  // treat both alike.
  model.slot_images[slot->name] = image;
  std::string shown = "(the model's own)";
  if (image) {
    const ImageEntry* entry = find_image(app.images, *image);
    // Uses the image's name when it can be found and its id text otherwise, as mesh.info does.
    shown = entry ? entry->name : image_id_text(*image);
  }
  return done(model.name + ": " + slot->label + " → " + shown + ".");
}

}  // namespace vantolin::ui
