// Exporting models: the file of each model with its textures, the export step and the folder answers.
#include "vantolin-ui/models/export.h"

#include <cmath>
#include <limits>

#include "foundation/fnv1a.h"
#include "vantolin-core/image/encode/encode.h"
#include "vantolin-core/image/output/encode_for_output.h"
#include "vantolin-core/model/cook/cook.h"
#include "vantolin-ui/batch/batch_file.h"
#include "vantolin-ui/images/busy.h"
#include "vantolin-ui/models/bundle.h"
#include "vantolin-ui/models/busy.h"
#include "vantolin-ui/models/worker.h"
#include "vantolin-ui/host/dialog.h"
#include "vantolin-ui/host/host.h"
#include "vantolin-ui/recipe/folder_files.h"
#include "vantolin-ui/text/number_texts.h"

namespace vantolin::ui {

namespace fs = std::filesystem;
using core::ImageFormat;

namespace {

bool group_changed(const ImagesWorkspace& images, const std::string& key) {
  auto found = images.groups.find(key);
  return found != images.groups.end() && found->second.changed;
}

// JPEG and WebP aside, everything is named PNG, which fits only because callers pass formats a
// .glb can carry.
std::string mime_of(ImageFormat format) {
  if (format == ImageFormat::Jpeg) return "image/jpeg";
  if (format == ImageFormat::Webp) return "image/webp";
  return "image/png";
}

std::string format_word(ImageFormat format) { return std::string(core::image_format_name(format)); }

// The word of what the entry's output asks for: its own format, or its source's for "source".
std::string output_word(const ImageEntry& entry) {
  if (entry.settings.output.format == core::OutputFormat::Source) return format_word(entry.source_info.format);
  return core::serial_name(entry.settings.output.format);
}

std::string first_problem(const EntryEncoding& encoding) {
  return encoding.problems.empty() ? "the format refused it" : encoding.problems.front();
}

// Only the last dot counts, so "chair.v2.glb" gives "chair.v2", and a name without a dot comes
// back whole.
std::string cut_at_last_dot(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

}  // namespace

// None means the entry's output cannot live in a .glb, and callers differ on that: embedded
// textures are kept as they were, slot images fall back to PNG.
std::optional<ImageFormat> glb_texture_format(const ImageEntry& entry) {
  const core::Settings& s = entry.settings;
  // Tested before the chosen format, so an enabled SDF with an output other than Plane gives PNG
  // even when the settings say JPEG.
  if (s.sdf.enabled && s.sdf.output != ::sdf::SdfOutput::Plane) return ImageFormat::Png;
  switch (s.output.format) {
    case core::OutputFormat::Png: return ImageFormat::Png;
    case core::OutputFormat::Jpeg: return ImageFormat::Jpeg;
    case core::OutputFormat::Webp: return ImageFormat::Webp;
    case core::OutputFormat::Source: {
      const ImageFormat source = entry.source_info.format;
      if (source == ImageFormat::Png || source == ImageFormat::Jpeg || source == ImageFormat::Webp) return source;
      return std::nullopt;
    }
    default: return std::nullopt;
  }
}

// Two kinds of failure leave this function: an error when the encoding could not be made, and a
// value that has no bytes but may list problems. Callers have to check both.
core::Result<EntryEncoding> encode_image_entry(const ImageEntry& entry, std::optional<ImageFormat> format,
                                               const core::ImageCodecs& codecs) {
  core::PipelineCache cache(entry.source_pixels, entry.size.width, entry.size.height);
  if (entry.source_info.sdf) cache.set_source_sdf_plane(entry.source_info.sdf);
  if (entry.baked_maps) {
    const BakedMaps& maps = *entry.baked_maps;
    std::optional<std::vector<std::uint8_t>> zenith;
    if (!maps.zenith.empty()) zenith = maps.zenith;
    cache.set_baked_maps(maps.ao, std::span(reinterpret_cast<const std::uint8_t*>(maps.key.data()), maps.key.size()),
                         std::move(zenith));
  }
  core::Result<core::OutputEncoding> made =
      core::encode_for_output(cache, entry.settings, entry.source_info, format, codecs);
  if (!made) return core::fail(made.error());
  core::EncodedOutput& encoded = made->encoded;
  return EntryEncoding{made->format, std::move(encoded.description), std::move(encoded.problems),
                       std::move(encoded.bytes)};
}

// Groups vertices by island, grows one bounding box per island and counts the boxes that leave the
// 0 to 1 square. An island that only sticks out counts as much as one lying fully outside. No
// loaded UVs or no mesh gives 0, so no warning follows.
std::uint64_t uv_islands_outside(const ModelEntry& model) {
  const auto* loaded = std::get_if<UvReady>(&model.uv);
  if (!loaded || !loaded->state.uv_mesh) return 0;
  const core::UvMap& map = loaded->state.uv_mesh->map;
  struct Bounds {
    double min_u, min_v, max_u, max_v;
  };
  std::map<std::uint32_t, Bounds> islands;
  // The shorter array sets the limit: 10 island numbers with 18 coordinates make 9 vertices, and
  // neither array is read past its end.
  const std::size_t count = std::min<std::size_t>(map.vertex_island.size(), map.vertex_uvs.size() / 2);
  // NaN compares false, so a NaN coordinate never moves a bound and a NaN bound takes the next number.
  auto lower = [](double& bound, double value) {
    if (std::isnan(bound) || value < bound) bound = value;
  };
  auto upper = [](double& bound, double value) {
    if (std::isnan(bound) || value > bound) bound = value;
  };
  for (std::size_t i = 0; i < count; ++i) {
    const double u = map.vertex_uvs[2 * i], v = map.vertex_uvs[2 * i + 1];
    // The first vertex of an island sets all four bounds and later ones widen them: (0.2, 0.5)
    // then (1.1, 0.4) gives u 0.2 to 1.1 and v 0.4 to 0.5.
    auto [it, fresh] = islands.try_emplace(map.vertex_island[i], Bounds{u, v, u, v});
    if (fresh) continue;
    Bounds& b = it->second;
    lower(b.min_u, u);
    lower(b.min_v, v);
    upper(b.max_u, u);
    upper(b.max_v, v);
  }
  std::uint64_t outside = 0;
  // Strict comparisons, so an island that ends exactly at 0 or 1 is inside, while one reaching u
  // 1.1 is counted. A bound that is still NaN is never the reason an island counts.
  for (const auto& [island, b] : islands)
    if (b.min_u < 0 || b.min_v < 0 || b.max_u > 1 || b.max_v > 1) ++outside;
  return outside;
}

// Collects two kinds of replacement, textures embedded in the file and images assigned to slots,
// then runs the optimiser again with them. A texture that fails is reported and left out while the
// others go on; none is returned only when the model was not optimised or the second run fails.
std::optional<ExportBytes> export_model_glb(const ModelsWorkspace& models, const ModelEntry& model,
                                            const ImagesWorkspace& images, const core::ImageCodecs& codecs,
                                            const core::LineSink& sink) {
  if (!model.optimized) {
    sink("skip  " + model.name + " — not optimized yet");
    return std::nullopt;
  }
  if (model.uv_bytes) {
    if (const std::uint64_t outside = uv_islands_outside(model))
      sink("WARN  " + model.name + ": " + std::to_string(outside) +
           " UV island(s) are parked outside the texture — their pixels are not in it");
  }
  // The edits are not in the bytes the export starts from.
  if (const auto* loaded = std::get_if<UvReady>(&model.uv); loaded && loaded->state.write_error)
    sink("WARN  " + model.name + ": its UV edits could not be written — " + *loaded->state.write_error);
  // The settings group of the model as a whole. When it changed, its textures with a known image
  // are candidates below; otherwise only the painted ones are.
  const bool model_group = group_changed(images, "model:" + std::to_string(model.id));

  std::vector<core::EditedImage> edited;
  for (const ModelTexture& texture : model.textures) {
    if (!texture.image_id) continue;
    const ImageEntry* entry = find_image(images, *texture.image_id);
    if (!entry) continue;
    if (!model_group && !entry->painted_bytes) continue;
    const std::optional<ImageFormat> target = glb_texture_format(*entry);
    if (!target) {
      sink("keep  " + texture.file_name + " — a .glb can only carry PNG, JPEG or WebP, not " + output_word(*entry));
      continue;
    }
    const std::string before = format_size_or_dash(texture.embedded_size);
    auto push = [&](std::vector<std::uint8_t> bytes) {
      edited.push_back(
          core::EditedImage{std::move(bytes), mime_of(*target), texture.image_index, texture.embedded_size});
    };
    // Here the entry's own group is asked, not the model's. With no changed settings and an
    // unchanged format the existing bytes go in without another encode, so a painted JPEG bound
    // for JPEG keeps its painted bytes and avoids a second lossy pass.
    if (!group_changed(images, entry->group) && *target == entry->source_info.format) {
      const SharedBytes& kept = entry->painted_bytes ? entry->painted_bytes : entry->file_bytes;
      std::vector<std::uint8_t> bytes = kept ? *kept : std::vector<std::uint8_t>{};
      sink("tex   " + texture.file_name + ": " + before + " → " + format_size_or_dash(bytes.size()) + " (" +
           (entry->painted_bytes ? "the painted source as it is" : "the file as it is") + ")");
      push(std::move(bytes));
      continue;
    }
    core::Result<EntryEncoding> encoded = encode_image_entry(*entry, *target, codecs);
    if (!encoded) {
      sink("ERROR " + texture.file_name + ": " + encoded.error() + " — kept as it was");
      continue;
    }
    if (!encoded->bytes) {
      sink("keep  " + texture.file_name + " — " + first_problem(*encoded));
      continue;
    }
    sink("tex   " + texture.file_name + ": " + before + " → " + format_size_or_dash(encoded->bytes->size()) + " (" +
         encoded->describe + ")");
    push(std::move(*encoded->bytes));
  }

  std::vector<core::SlotImage> slots;
  // Unlike embedded textures, slot images are not filtered by changed groups or paint; each use
  // whose image is found gets encoded. One use may cover several primitives, and they share the
  // one set of bytes.
  for (const TextureUse& use : model_texture_uses(model.before_slots, model.slot_images, texture_image_ids(model))) {
    const ImageEntry* entry = find_image(images, use.image_id);
    if (!entry) continue;
    std::optional<ImageFormat> target = glb_texture_format(*entry);
    if (!target) {
      sink("note  " + entry->name + ": a .glb carries PNG, JPEG or WebP, and its output is " + output_word(*entry) +
           " — written as PNG");
      target = ImageFormat::Png;
    }
    core::Result<EntryEncoding> encoded = encode_image_entry(*entry, *target, codecs);
    if (!encoded || !encoded->bytes) {
      const std::string why = encoded ? first_problem(*encoded) : encoded.error();
      sink("ERROR " + entry->name + ": " + why + " — not written into " + model.name);
      continue;
    }
    sink("slot  " + entry->name + " → base colour of " + std::to_string(use.primitives.size()) + " primitive(s), " +
         format_size_or_dash(encoded->bytes->size()) + " (" + encoded->describe + ")");
    core::SlotImage slot;
    for (const auto& [mesh, primitive] : use.primitives) slot.targets.emplace_back(mesh, primitive);
    slot.name = cut_at_last_dot(entry->name);
    slot.mime_type = mime_of(encoded->format);
    slot.bytes = std::move(*encoded->bytes);
    slots.push_back(std::move(slot));
  }

  // With nothing to replace, the result of the earlier optimisation is exported as it is, which
  // saves a second run.
  if (edited.empty() && slots.empty()) return ExportBytes{model.optimized->output, model.optimized->cooked_glb};

  const SharedBytes input = model_input_bytes(model);
  // The run starts from the model's input and recipe rather than from the earlier output, so the
  // model is optimised again together with the new images. A model without input bytes hands over
  // an empty span.
  core::OptimizeInputs inputs;
  inputs.edited_images = edited;
  inputs.slot_images = slots;
  inputs.draco = draco_codecs(models.draco.get());
  inputs.cook = core::cook_with_settings;
  core::Result<core::OptimizeOutput> output = core::optimize_model(
      input ? std::span<const std::uint8_t>(*input) : std::span<const std::uint8_t>(), model.recipe, inputs);
  if (!output) {
    sink("ERROR " + model.name + ": textures could not be re-embedded — " + output.error());
    return std::nullopt;
  }
  for (const std::string& note : output->notes) sink("WARN  " + model.name + ": " + note);
  return ExportBytes{std::move(output->output), std::move(output->cooked_glb)};
}

// The old extension goes and the recipe picks the new one: "chair.glb" becomes
// "chair.optimized.hubo" for Hubo and "chair.optimized.glb" otherwise.
std::string optimized_file_name(const std::string& model_name, const core::OptimizeSettings& recipe) {
  return cut_at_last_dot(model_name) + ".optimized" + (recipe.format == core::ModelFormat::Hubo ? ".hubo" : ".glb");
}

std::uint64_t clip_cook_hash(std::span<const std::uint8_t> input, const core::OptimizeSettings& recipe,
                             const core::AnimationOptimizeSettings& clip) {
  const std::string_view bytes(reinterpret_cast<const char*>(input.data()), input.size());
  // The hash of the bytes goes into the hash of the settings text, so the number depends on the
  // input, the recipe and the clip settings together.
  return core::fnv1a_64(batch_cook_settings_text(recipe, clip), core::fnv1a_64(bytes));
}

namespace {

bool host_is_file(const Host& host, const fs::path& path) { return host.exists(path) && !host.is_dir(path); }

// Both workspaces must be at rest, because an export reads the optimised models and the image
// entries directly and would otherwise catch half-finished work.
bool export_ready(const ModelsWorkspace& models, const ImagesWorkspace& images) {
  return !images_busy(images) && !models_busy(models);
}

// The returned number must be stored in the awaiting state: the answer handlers act only when the
// number they get matches it.
std::uint64_t ask_folder(ModelsWorkspace& models, Host& host, const char* title) {
  const std::uint64_t request = ++models.next_request_id;
  record_request(models.requests, request);
  host.show_dialog(dialog::PickFolder{title, request});
  return request;
}

// Carries the model's clip into its file: over the GLB, or over the GLB a .hubo was cooked from
// and cooked again.
void carry_clip(const ModelEntry& model, const AnimationSource& clip, ExportBytes& file, const core::LineSink& sink) {
  const core::MeshAnimationSource source{clip.name, std::nullopt, clip.settings};
  if (model.recipe.format != core::ModelFormat::Hubo || !file.cooked_from) {
    file.file_bytes = core::optimize_animation_over_mesh(file.file_bytes, source, sink);
    return;
  }
  // The clip goes into the GLB the .hubo came from, and that GLB is cooked anew under a hash that
  // covers the clip settings.
  std::vector<std::uint8_t> glb = core::optimize_animation_over_mesh(*file.cooked_from, source, sink);
  const SharedBytes input = model_input_bytes(model);
  const std::uint64_t hash = clip_cook_hash(
      input ? std::span<const std::uint8_t>(*input) : std::span<const std::uint8_t>(), model.recipe, clip.settings);
  core::Result<core::CookResult> cooked = core::cook_hubo(glb, model.recipe.hubo, hash);
  // file is still untouched here, so a failed cook only warns and the .hubo is exported with the
  // clips it had.
  if (!cooked) {
    sink("WARN  " + model.name +
         ": the animation result could not be cooked in, and the .hubo has the file's own clips — " + cooked.error());
    return;
  }
  file.file_bytes = std::move(cooked->hubo);
  file.cooked_from = std::move(glb);
}

// Prepares the files in memory first and asks for a folder last, so a cancelled dialog leaves
// nothing on disk. The prepared bytes wait in AwaitingExportFolder until on_export_folder gets the
// answer.
void export_all(ModelsWorkspace& models, const ImagesWorkspace& images, const core::ImageCodecs& codecs, Host& host,
                core::MessageLog& log) {
  models.export_state = model_export::Idle{};
  log.push(core::LogLevel::Info, "Exporting models…");
  std::vector<std::string> report;
  const core::LineSink sink = [&](std::string line) {
    log.push(core::LogLevel::Info, "  " + line);
    report.push_back(std::move(line));
  };
  std::vector<PreparedFile> files;
  std::vector<std::string> taken;
  for (const ModelEntry& model : models.models) {
    std::optional<ExportBytes> file = export_model_glb(models, model, images, codecs, sink);
    if (!file) continue;
    for (const AnimationSource& clip : models.animation_sources) {
      // Clips are matched by content key, not by name or id, and the first match wins.
      if (clip.content_key != model.content_key) continue;
      carry_clip(model, clip, *file, sink);
      break;
    }
    const std::string name = unique_file_name(optimized_file_name(model.name, model.recipe), taken);
    taken.push_back(name);
    // Its "ok" line waits for the folder: the name written may differ, and the write may fail.
    files.push_back(PreparedFile{name, std::move(file->file_bytes), model.name, model.source ? model.source->size() : 0,
                                 report.size()});
    // This blank is the line whose index was stored just above: with three lines in the report the
    // file gets index 3, and the blank lands at index 3. Adding a line between the two steps would
    // break the link.
    report.emplace_back();
  }
  if (files.empty()) {
    log.push(core::LogLevel::Warning, "Nothing to export — no folder was asked for.");
    models.export_report = ModelExportReport{std::move(report), std::nullopt, 0, false, {}, models.models.size()};
    return;
  }
  const std::uint64_t request = ask_folder(models, host, "Export models to folder");
  models.export_state =
      model_export::AwaitingExportFolder{std::move(files), std::move(report), request, models.models.size()};
}

// model is a copy, so resetting export_state, where the request held it, does not disturb it. The
// bundle is built before the dialog opens, and an error there ends the export without asking for a
// folder.
void export_bundle(ModelsWorkspace& models, std::uint64_t model, const ImagesWorkspace& images,
                   const core::ImageCodecs& codecs, Host& host, core::MessageLog& log) {
  models.export_state = model_export::Idle{};
  core::Result<ModelBundle> bundle = model_to_bundle(models.models, model, images, codecs, host.now());
  if (!bundle) {
    log.push(core::LogLevel::Error, "Not saved as a bundle: " + bundle.error());
    return;
  }
  const std::uint64_t request = ask_folder(models, host, "Save scene bundle as");
  models.export_state = model_export::AwaitingBundleFolder{std::move(*bundle), request};
}

// The target for a prepared file, never an open model's source: such a name gives way to the
// next free one.
std::string name_beside_sources(const ModelsWorkspace& models, const fs::path& folder, const std::string& wanted,
                                std::vector<std::string> taken, const Host& host, core::MessageLog& log) {
  std::string name = wanted;
  // Each turn bans the name just refused, so unique_file_name has to offer another and the loop
  // moves on. taken is a copy, so bans made here do not reach the caller's list.
  for (;;) {
    const fs::path target = folder / name;
    bool is_source = false;
    for (const ModelEntry& model : models.models)
      if (model.path && host.same_file(target, fs::path(*model.path))) is_source = true;
    if (!is_source) break;
    taken.push_back(name);
    const std::string next = unique_file_name(wanted, taken);
    log.push(core::LogLevel::Warning, name + " is an open model's source, so it is written as " + next + ".");
    name = next;
  }
  return name;
}

// The report without the lines of files that were never offered a folder.
std::vector<std::string> prepared_lines(const model_export::AwaitingExportFolder& awaiting) {
  std::vector<bool> waiting(awaiting.report.size(), false);
  for (const PreparedFile& file : awaiting.files) waiting[file.line] = true;
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < awaiting.report.size(); ++i)
    if (!waiting[i]) lines.push_back(awaiting.report[i]);
  return lines;
}

void write_export_files(ModelsWorkspace& models, model_export::AwaitingExportFolder awaiting, const fs::path& folder,
                        Host& host, core::MessageLog& log) {
  std::uint64_t written = 0;
  std::vector<std::string> replaced, not_written;
  std::vector<std::string> taken;
  // The prepared names are all reserved before the first write, so a file renamed to spare a
  // source cannot take the name of one written later.
  for (const PreparedFile& file : awaiting.files) taken.push_back(file.name);
  for (const PreparedFile& file : awaiting.files) {
    const std::string name = name_beside_sources(models, folder, file.name, taken, host, log);
    // A new name is reserved as well, or a later renamed file could get the same one and overwrite
    // this file.
    if (name != file.name) taken.push_back(name);
    const fs::path path = folder / name;
    // Asked before writing, because after a successful write the file exists in either case.
    const bool existed = host_is_file(host, path);
    std::string& line = awaiting.report[file.line];
    if (auto wrote = host.write_file(path, file.bytes); !wrote) {
      log.push(core::LogLevel::Error, path.string() + ": " + wrote.error());
      line = "ERROR " + file.model + ": " + name + " not written — " + wrote.error();
      not_written.push_back(wrote.error());
      continue;
    }
    line = "ok    " + file.model + " → " + name + "  " + format_size_or_dash(file.source_size) + " → " +
           format_size_or_dash(file.bytes.size());
    log.push(core::LogLevel::Info, "  " + line);
    ++written;
    if (existed) replaced.push_back(name);
  }
  log.push(core::LogLevel::Info,
           "Exported " + std::to_string(written) + " file" + (written == 1 ? "" : "s") + " into " + folder.string());
  if (!replaced.empty()) {
    std::string names;
    for (const std::string& n : replaced) names += (names.empty() ? "" : ", ") + n;
    log.push(core::LogLevel::Warning, "Replaced: " + names);
  }
  models.export_report =
      ModelExportReport{std::move(awaiting.report), folder, written, true, std::move(not_written), awaiting.asked};
}

std::string folder_label(const fs::path& folder) {
  fs::path trimmed = folder;
  // A path ending in a separator has no filename: "out/assets/" is trimmed to "out/assets" and
  // gives "assets". The root is left alone, has no name to show, and comes back in full.
  if (!trimmed.has_filename() && trimmed.has_parent_path() && trimmed != trimmed.root_path())
    trimmed = trimmed.parent_path();
  const std::string name = trimmed.filename().string();
  return name.empty() ? folder.string() : name;
}

// An occupied folder needs a second answer, so the bundle moves into AwaitingOverwrite under a
// fresh request number, and on_overwrite_answer writes it or drops it.
void bundle_into_folder(ModelsWorkspace& models, ModelBundle bundle, const fs::path& folder, Host& host,
                        core::MessageLog& log) {
  core::Result<std::vector<std::string>> listed = list_folder_files(host, folder);
  const std::vector<std::string> present = listed ? *listed : std::vector<std::string>{};
  if (present.empty()) {
    write_model_bundle(host, folder, bundle, log);
    return;
  }
  const std::uint64_t request = ++models.next_request_id;
  std::string detail = std::to_string(present.size()) + " file(s) already here may be replaced:\n";
  // The dialog lists at most ten names; 13 files give ten lines and "... and 3 more".
  for (std::size_t i = 0; i < present.size() && i < 10; ++i) detail += (i ? "\n" : "") + present[i];
  if (present.size() > 10) detail += "\n... and " + std::to_string(present.size() - 10) + " more";
  record_request(models.requests, request);
  host.show_dialog(
      dialog::Confirm{"Overwrite files?", "Write into " + folder_label(folder) + "?", detail, "Write Here", request});
  models.export_state = model_export::AwaitingOverwrite{folder, std::move(bundle), request};
}

}  // namespace

// Acts only on a state of ExportAll or Bundle, so calling it again while a dialog is open does
// nothing.
void run_models_export(ModelsWorkspace& models, const ImagesWorkspace& images, const core::ImageCodecs& codecs,
                       Host& host, core::MessageLog& log) {
  const bool all = std::holds_alternative<model_export::ExportAll>(models.export_state);
  const auto* bundle = std::get_if<model_export::Bundle>(&models.export_state);
  if (!all && !bundle) return;
  // The state is left as it is, so the request waits and the next call tries again.
  if (!export_ready(models, images)) return;
  if (all) return export_all(models, images, codecs, host, log);
  export_bundle(models, bundle->model, images, codecs, host, log);
}

void on_export_folder(ModelsWorkspace& models, std::uint64_t request, const std::optional<fs::path>& folder, Host& host,
                      core::MessageLog& log) {
  if (auto* awaiting = std::get_if<model_export::AwaitingExportFolder>(&models.export_state);
      awaiting && awaiting->request == request) {
    // Moved out first, since setting Idle destroys the state that awaiting points into. Going idle
    // before writing also means a repeated answer finds nothing to act on.
    model_export::AwaitingExportFolder taken = std::move(*awaiting);
    models.export_state = model_export::Idle{};
    if (!folder) {
      log.push(core::LogLevel::Info, "Export cancelled — nothing was written.");
      models.export_report = ModelExportReport{prepared_lines(taken), std::nullopt, 0, true};
      return;
    }
    write_export_files(models, std::move(taken), *folder, host, log);
    return;
  }
  if (auto* awaiting = std::get_if<model_export::AwaitingBundleFolder>(&models.export_state);
      awaiting && awaiting->request == request) {
    ModelBundle bundle = std::move(awaiting->bundle);
    models.export_state = model_export::Idle{};
    if (!folder) {
      log.push(core::LogLevel::Info, "Cancelled — nothing was written.");
      return;
    }
    bundle_into_folder(models, std::move(bundle), *folder, host, log);
  }
}

void on_overwrite_answer(ModelsWorkspace& models, std::uint64_t request, bool confirmed, Host& host,
                         core::MessageLog& log) {
  auto* awaiting = std::get_if<model_export::AwaitingOverwrite>(&models.export_state);
  // An answer to another request is ignored and leaves the state alone, so the question still open
  // can be answered.
  if (!awaiting || awaiting->request != request) return;
  model_export::AwaitingOverwrite taken = std::move(*awaiting);
  models.export_state = model_export::Idle{};
  if (!confirmed) {
    log.push(core::LogLevel::Info, "Cancelled — nothing was written.");
    return;
  }
  write_model_bundle(host, taken.folder, taken.bundle, log);
}

}  // namespace vantolin::ui
