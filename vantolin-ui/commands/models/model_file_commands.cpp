// model.textures, model.texture, model.view, model.uvs, model.export and model.bundle: a model's
// textures and UVs reported, the Models view switched, and the exports run to their end.
#include <filesystem>
#include <memory>
#include <string>

#include "foundation/number_text.h"
#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/app/open_paths.h"
#include "vantolin-ui/commands/models/model_commands.h"
#include "vantolin-ui/commands/registry/image_target.h"
#include "vantolin-ui/images/busy.h"
#include "vantolin-ui/models/bundle.h"
#include "vantolin-ui/models/busy.h"
#include "vantolin-ui/text/export_summary.h"
#include "vantolin-ui/text/text.h"

namespace vantolin::ui {

namespace {

// The resolved model, or the outcome that ends the command.
std::variant<ModelEntry*, CommandOutcome> file_target(App& app, const CommandArgs& args) {
  // Without a target argument this resolves to the selected mesh.
  core::Result<std::uint64_t> id = resolve_mesh(app.models, arg_str(args, "target"));
  if (!id) return failed(id.error());
  ModelEntry* model = find_model(app.models, *id);
  // An id that resolves but has no entry ends the command with a plain message, not a failure.
  if (!model) return done("Mesh not found.");
  return model;
}

// A texture removed from Images carries a status too, but nothing locks it.
std::optional<std::string> lock_reason(const ModelTexture& texture) {
  if (texture.removed_from_images) return std::nullopt;
  return texture.status;
}

// Groups are keyed by text, so model 7 is looked up as "model:7". A model with no group counts as
// unchanged, and find() adds none.
bool group_changed(const ImagesWorkspace& images, std::uint64_t model) {
  const auto group = images.groups.find("model:" + std::to_string(model));
  return group != images.groups.end() && group->second.changed;
}

// The reverse of the mapping in model_view_command; the numbers in both must stay in step.
std::string_view view_word(std::uint8_t mode) { return mode == 1 ? "uv" : mode == 2 ? "split" : "3d"; }

// Anything a bundle is made from still on its way: Images work, a model's optimisation or UV
// write, the models worker.
bool bundle_inputs_moving(const App& app) {
  if (images_busy(app.images)) return true;
  // A job pending on a single image holds the bundle back even when images_busy() reports nothing.
  for (const ImageEntry& image : app.images.entries)
    if (image.job.pending()) return true;
  return models_busy(app.models);
}

// What the deferred bundle carries from call to call. An empty lines means nothing is saved yet;
// once set, the save is done and only Scenes is awaited.
struct ModelBundleState {
  std::string folder;
  std::uint64_t model = 0;
  bool open = false;
  std::optional<std::vector<std::string>> lines;
  std::uint64_t scene_generation = 0;
};

// Runs in two stages, save and then open, and may be called many times in either.
CommandOutcome model_bundle_finish(App& app, Host& host, ModelBundleState& state) {
  if (!state.lines) {
    // Saving waits until nothing moves, or the bundle could mix old and new results.
    if (bundle_inputs_moving(app)) return pending();
    // Found again by id on each call, as the model may have gone in the meantime. A missing one is
    // left to save_model_bundle(), whose error ends the command.
    const ModelEntry* model = find_model(app.models, state.model);
    // A failed optimisation never brings a result: waiting for one would never end.
    if (model && !model->optimized) return failed(model->name + " did not optimize — the console says why");
    const core::ImageCodecs& codecs = app.image_codecs();
    core::Result<std::vector<std::string>> lines =
        save_model_bundle(app.models, state.model, state.folder, app.images, codecs, host, app.log);
    if (!lines) return failed(lines.error());
    if (!state.open) return done(join_texts(*lines, "\n"));
    // Marks the save as done; without it the next call would write the bundle again.
    state.lines = std::move(*lines);
    // Read before open_paths(), or an open that finishes at once would look as if nothing had
    // changed.
    state.scene_generation = app.scenes.scene_generation;
    const std::filesystem::path folder(state.folder);
    open_paths(app, host, std::span<const std::filesystem::path>(&folder, 1));
  }
  // While Scenes has a dialog waiting, the outcome is still undecided.
  if (!std::holds_alternative<std::monostate>(app.scenes.pending_dialog)) return pending();
  std::vector<std::string> lines = *state.lines;
  // A generation that moved, say from 4 to 5, counts as opened. An unchanged one is still reported
  // through done(), because the bundle itself was written.
  lines.push_back(app.scenes.scene_generation != state.scene_generation
                      ? "Opened " + state.folder + " in Scenes."
                      : "Written, but " + state.folder + " did not open in Scenes — the console says why.");
  return done(join_texts(lines, "\n"));
}

}  // namespace

CommandOutcome model_textures_command(App& app, Host&, const CommandArgs& args) {
  auto found = file_target(app, args);
  if (auto* outcome = std::get_if<CommandOutcome>(&found)) return std::move(*outcome);
  const ModelEntry& model = *std::get<ModelEntry*>(found);
  if (model.textures.empty()) return done(model.name + " has no textures inside it.");
  // Asked once, because the answer belongs to the whole group and not to one texture.
  const bool changed = group_changed(app.images, model.id);
  std::vector<std::string> lines{
      model.name + " — " + (changed ? "its texture settings have been changed" : "its texture settings are untouched") +
      ":"};
  for (std::size_t i = 0; i < model.textures.size(); ++i) {
    const ModelTexture& texture = model.textures[i];
    const ImageEntry* image = texture.image_id ? find_image(app.images, *texture.image_id) : nullptr;
    std::string fate;
    // The order of these tests sets which fate wins: a lock beats a changed group, and a changed
    // group beats painting. A locked texture in a changed group is therefore listed as locked.
    if (const auto lock = lock_reason(texture)) fate = "locked: " + *lock;
    else if (changed) fate = "re-encoded on export";
    else if (image && image->painted_bytes) fate = "painted in the UV editor — written back as PNG";
    else fate = "written back as it is";
    // Counted from 1, to match the index model.texture takes.
    lines.push_back("  " + std::to_string(i + 1) + ". " + texture.file_name + " — " +
                    (texture.users_text.empty() ? "unused" : texture.users_text) + ", " +
                    core::format_byte_size(texture.embedded_size) + "; " + fate +
                    (texture.image_id ? " [image " + image_id_text(*texture.image_id) + "]" : ""));
  }
  if (!changed)
    lines.push_back("Select one with model.texture and change any image setting to opt the whole group in.");
  return done(join_texts(lines, "\n"));
}

CommandOutcome model_texture_command(App& app, Host&, const CommandArgs& args) {
  auto found = file_target(app, args);
  if (auto* outcome = std::get_if<CommandOutcome>(&found)) return std::move(*outcome);
  const ModelEntry& model = *std::get<ModelEntry*>(found);
  const std::string text(arg_str(args, "texture").value_or(""));
  const ModelTexture* texture = nullptr;
  // Text made only of digits is always an index, so it is never compared with file names.
  const bool digits =
      !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (digits) {
    // More digits than any list holds select nothing rather than wrap.
    const std::string_view significant =
        std::string_view(text).substr(std::min(text.find_first_not_of('0'), text.size()));
    // Eighteen digits fit in 64 bits, so stoull cannot overflow. Leading zeros are dropped first:
    // "007" becomes 7 and picks textures[6], while "000" becomes empty, reads as 0 and picks
    // nothing.
    if (significant.size() <= 18) {
      const std::uint64_t n = significant.empty() ? 0 : std::stoull(std::string(significant));
      if (n >= 1 && n <= model.textures.size()) texture = &model.textures[n - 1];
    }
  } else {
    // Case is ignored, and the first of several equal names wins.
    const std::string wanted = lower_case(text);
    for (const ModelTexture& t : model.textures)
      if (lower_case(t.file_name) == wanted) {
        texture = &t;
        break;
      }
  }
  if (!texture) return failed("no texture \"" + text + "\" in " + model.name);
  // Selecting needs a live entry in Images, so a texture without an image id, or whose image is
  // gone, stops here.
  if (!texture->image_id || !find_image(app.images, *texture->image_id))
    return failed(texture->file_name + " is locked: " + lock_reason(*texture).value_or(""));
  // Changed only after every check has passed, so a failed command leaves the selection and the
  // tab alone.
  app.images.selection = *texture->image_id;
  app.workspace = app.openers.image_tab;
  return done("Selected " + texture->file_name + " in Images. Image commands now edit " + model.name + "'s textures.");
}

CommandOutcome model_view_command(App& app, Host&, const CommandArgs& args) {
  const auto word = arg_str(args, "view");
  // Asking without a word does not switch the tab.
  if (!word) return done("Showing " + std::string(view_word(app.models.view_mode)) + ".");
  app.models.view_mode = *word == "uv" ? 1 : *word == "split" ? 2 : 0;
  app.workspace = app.openers.model_tab;
  return done("Showing " + std::string(*word) + ".");
}

CommandOutcome model_uvs_command(App& app, Host&, const CommandArgs& args) {
  auto found = file_target(app, args);
  if (auto* outcome = std::get_if<CommandOutcome>(&found)) return std::move(*outcome);
  const ModelEntry& model = *std::get<ModelEntry*>(found);
  // The UVs can be failed, ready or not read yet, and each state gets its own answer. None of them
  // fails the command.
  if (const auto* failure = std::get_if<UvFailed>(&model.uv))
    return done(model.name + ": its UVs could not be read — " + failure->message);
  const auto* ready = std::get_if<UvReady>(&model.uv);
  if (!ready) return done(model.name + ": not read yet — model.view uv with it selected reads it.");
  const UvEditState& state = ready->state;
  if (!state.uv_mesh) return done(model.name + ": no primitive has UVs.");
  const core::UvMap& map = state.uv_mesh->map;
  // Three corners make a triangle, so 36 corners are reported as 12 triangles.
  std::vector<std::string> lines{model.name + ": " + std::to_string(map.island_count) + " island(s), " +
                                 std::to_string(map.vertex_count) + " UV vertices, " + std::to_string(map.edge_count) +
                                 " edges, " + core::js_number_to_string(static_cast<double>(map.corner_count) / 3) +
                                 " triangles in " + std::to_string(state.uv_data.primitives.size()) +
                                 " primitive(s), " + std::to_string(map.material_count) + " material slot(s)"};
  std::string edited;
  // Builds text such as "mesh 0 primitive 1, mesh 2 primitive 0"; it stays empty when nothing was
  // edited.
  for (const core::UvEdit& edit : core::changed_uv_primitives(state.uv_data.primitives, *state.uv_mesh))
    edited += (edited.empty() ? "" : ", ") +
              ("mesh " + std::to_string(edit.mesh) + " primitive " + std::to_string(edit.primitive));
  lines.push_back(edited.empty() ? "  no edits" : "  edited: " + edited);
  for (const std::string& note : state.uv_data.warnings) lines.push_back("  note: " + note);
  return done(join_texts(lines, "\n"));
}

CommandOutcome model_export_command(App& app, Host&, const CommandArgs&) {
  // The export state is shared with bundle saving, so one has to finish before the other starts.
  if (!std::holds_alternative<model_export::Idle>(app.models.export_state))
    return failed("Models is already exporting or saving a bundle — finish that first");
  // A report left from an earlier run would otherwise be taken by the continuation as this run's
  // result.
  app.models.export_report.reset();
  app.models.export_state = model_export::ExportAll{};
  // Captures nothing and works on the app it is handed, so no reference has to outlive this call.
  return deferred([](App& app, Host&) -> CommandOutcome {
    if (!app.models.export_report) return pending();
    const ModelExportReport report = std::move(*app.models.export_report);
    // Moving out of an optional leaves it engaged, so it must be reset for the next run to wait
    // properly.
    app.models.export_report.reset();
    // No folder means one of two things: nothing could be prepared, which fails, or the export was
    // cancelled, which is a normal end.
    if (!report.folder) {
      // Nothing could be prepared, so no folder was asked for: the lines say why.
      if (!report.folder_asked && report.asked > 0)
        return failed(join_texts(report.lines, "\n") + "\n\n" + nothing_exported_text(report.asked, "model(s)"));
      return done("Export cancelled — nothing was written.");
    }
    std::vector<std::string> lines = report.lines;
    lines.push_back("");
    lines.push_back(folder_export_summary({report.asked, report.written, report.not_written}, *report.folder));
    // A script learns from the outcome, not the words, that a file it asked for is missing.
    if (report.written < report.asked) return failed(join_texts(lines, "\n"));
    return done(join_texts(lines, "\n"));
  });
}

CommandOutcome model_bundle_command(App& app, Host&, const CommandArgs& args) {
  auto found = file_target(app, args);
  if (auto* outcome = std::get_if<CommandOutcome>(&found)) return std::move(*outcome);
  ModelBundleState state;
  // Only the id is kept, not the pointer, because the entry may be gone when the continuation
  // runs.
  state.model = std::get<ModelEntry*>(found)->id;
  // A missing dir becomes an empty path, which is not absolute and so is refused below.
  state.folder = std::string(arg_str(args, "dir").value_or(""));
  state.open = arg_bool(args, "open").value_or(false);
  // A relative folder would land wherever the program happens to run.
  if (!std::filesystem::path(state.folder).is_absolute())
    return failed("\"" + state.folder + "\" is not an absolute path");
  // The lambda owns the state and is mutable, so what one call records is there for the next.
  return deferred(
      [state = std::move(state)](App& app, Host& host) mutable { return model_bundle_finish(app, host, state); });
}

}  // namespace vantolin::ui
