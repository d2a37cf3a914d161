// The Models per-frame update: replies, due jobs, removed images and texture notices.
#include "vantolin-ui/models/update.h"

#include <algorithm>
#include <utility>

#include "vantolin-ui/models/view_scenes.h"

namespace vantolin::ui {

namespace {

// Carries each model through loading, optimising and UV editing by applying the replies that
// arrive over the link and sending the jobs that have come due. update_models is the per-frame
// entry; it takes replies before it gathers jobs, so a reply can clear the way for a job in the
// same frame. Replies find their model by id, and one whose model is no longer there is dropped.
// Edited UVs are written first, and the bytes that come back then schedule a new optimise run.
// Images removed from the Images workspace are let go after that, and texture warnings come last
// so that they see the result.
void apply(ModelsWorkspace& models, PreviewReply& reply, core::MessageLog& log) {
  ModelEntry* model = find_model(models, reply.id);
  if (!model) return;
  if (!reply.result) {
    log.push(core::LogLevel::Error, "Failed to load " + model->name + ": " + reply.result.error());
    model->load_error = reply.result.error();
    // An empty scene, not null: texture_notices and the opened test below take null to mean that
    // no preview has been answered yet.
    model->before_scene = std::make_shared<const DrawScene>();
    return;
  }
  PreviewData& data = *reply.result;
  for (const std::string& warning : data.scene->warnings)
    log.push(core::LogLevel::Warning, model->name + ": " + warning);
  model->before_counts = ModelCounts{data.scene->triangle_count, data.scene->vertex_count};
  model->flat = std::move(data.flat);
  model->before_slots = std::move(data.rows);
  // Until there is an optimised scene, the After side lists the same rows as the opened file.
  if (!model->after_scene) model->after_slots = model->before_slots;
  // Must be read before the scene is stored on the next line, or a first load could not be told
  // from a later one and the camera would not be framed.
  const bool opened = !model->before_scene;
  model->before_scene = std::move(data.scene);
  seed_slot_images(model->before_slots, model->textures, model->slot_images);
  // The viewer fits only the first model; a model that joins it brings the camera out to them all.
  if (opened) models.viewer.frame(visible_box(models).value_or(Bounds{{-0.5, -0.5, -0.5}, {0.5, 0.5, 0.5}}));
}

// The row of the opened model that an optimised draw record stands for.
PrimitiveSlot after_row(const std::vector<PrimitiveSlot>& before, const DrawPrimitive& record, std::size_t i) {
  // A match needs both the row's first primitive and its material to agree with the record. Rows
  // without primitives are skipped, since they have no first one to compare.
  const MeshPrimitive own{record.gltf_mesh, record.gltf_primitive};
  const std::optional<std::size_t> material =
      record.material ? std::optional<std::size_t>(*record.material) : std::nullopt;
  for (const PrimitiveSlot& row : before)
    if (!row.primitives.empty() && row.primitives.front() == own && row.material == material) return row;
  // The index keeps several unmatched records of one scene apart. The leading zero byte is added
  // through std::string(1, '\0') because a literal starting with it would be cut to nothing.
  return PrimitiveSlot{material, std::string(1, '\0') + "unmatched " + std::to_string(i), "", {}};
}

void apply(ModelsWorkspace& models, OptimizeReply& reply, core::MessageLog& log) {
  ModelEntry* model = find_model(models, reply.id);
  if (!model) return;
  // Turns away a reply whose generation the job does not accept, before anything in the model is
  // touched.
  if (!model->job.answered(reply.generation)) return;
  if (!reply.result) {
    log.push(core::LogLevel::Error, reply.result.error());
    return;
  }
  OptimizedData& data = *reply.result;
  // A successful reply may come without a scene. The After side then takes over the counts and
  // rows of the Before side, while the output is still stored below.
  if (!data.after) {
    model->after_counts = model->before_counts;
    model->after_scene = nullptr;
    model->after_slots = model->before_slots;
  } else {
    model->after_counts = ModelCounts{data.after->triangle_count, data.after->vertex_count};
    std::vector<PrimitiveSlot> rows;
    for (std::size_t i = 0; i < data.after->primitives.size(); ++i)
      rows.push_back(after_row(model->before_slots, data.after->primitives[i], i));
    model->after_slots = std::move(rows);
    model->after_scene = std::move(data.after);
  }
  model->optimized = std::move(data.output);
  // Takes the recipe noted when the job was sent, not the current one, which the user may have
  // edited while the job was running.
  model->result_recipe = model->job_recipe;
}

void apply(ModelsWorkspace& models, ReadUvsReply& reply, core::MessageLog& log) {
  ModelEntry* model = find_model(models, reply.id);
  if (!model) return;
  if (!reply.result) {
    log.push(core::LogLevel::Error, model->name + ": reading the model's UVs failed: " + reply.result.error());
    model->uv = UvFailed{reply.result.error()};
    models.uv_revision += 1;
    return;
  }
  UvEditState state;
  state.uv_data = std::move(*reply.result);
  state.uv_mesh = core::uv_mesh_from_primitives(state.uv_data.primitives);
  // A model without editable UVs still ends up as UvReady, only with no mesh, so code that uses
  // the state must test uv_mesh, as due_jobs does.
  if (!state.uv_mesh) {
    log.push(core::LogLevel::Info, model->name + ": no primitive has UVs to edit");
  } else {
    log.push(core::LogLevel::Info, model->name + ": UVs read \xE2\x80\x94 " +
                                       std::to_string(state.uv_mesh->map.island_count) + " island(s), " +
                                       std::to_string(state.uv_mesh->map.vertex_count) + " UV vertices, " +
                                       std::to_string(state.uv_data.primitives.size()) + " primitive(s)");
  }
  for (const std::string& warning : state.uv_data.warnings)
    log.push(core::LogLevel::Warning, "  " + model->name + ": " + warning);
  model->uv = UvReady{std::move(state)};
  models.uv_revision += 1;
}

void apply(ModelsWorkspace& models, WriteUvsReply& reply, core::MessageLog& log) {
  ModelEntry* model = find_model(models, reply.id);
  if (!model) return;
  auto* loaded = std::get_if<UvReady>(&model->uv);
  if (!loaded) return;
  UvEditState& state = loaded->state;
  // Cleared before any of the returns below, since due_jobs sends no further write for this model
  // while one is marked as in flight.
  state.write_in_flight.reset();
  // Bytes are taken only if they match the present UVs. If the user edited again during the write,
  // uvs_dirty is set, this result is dropped and due_jobs sends the newer edits.
  if (reply.revision != state.revision || state.uvs_dirty) return;
  if (!reply.result) {
    log.push(core::LogLevel::Error, model->name + ": writing the UV edits failed: " + reply.result.error());
    state.write_error = reply.result.error();
    return;
  }
  state.write_error.reset();
  model->uv_bytes = std::move(reply.result->bytes);
  model->uv_flat = std::move(reply.result->flat);
  // The optimise job reads the model's input bytes when it is sent, so new UV bytes call for a new
  // run, delayed by kReoptimizeDelay.
  model->uv_bytes_revision += 1;
  model->job.schedule(models.now + kReoptimizeDelay);
}

// Collects for each model an optimise job whose time has come and a write of its edited UVs. A run
// scheduled further down in this loop is not picked up in the same pass, as that check comes first
// for each model.
std::vector<ModelJob> due_jobs(ModelsWorkspace& models) {
  std::vector<ModelJob> jobs;
  for (ModelEntry& model : models.models) {
    if (model.job.send_if_due(models.now)) {
      // Remembered so that the reply can record which recipe its result was made with.
      model.job_recipe = model.recipe;
      jobs.push_back(
          ModelOptimizeJob{model_input_bytes(model), model.recipe, model.preview, model.id, model.job.generation});
    }
    auto* loaded = std::get_if<UvReady>(&model.uv);
    // One write at a time for each model: edits made meanwhile stay marked as dirty and are
    // gathered into the next write.
    if (!loaded || !loaded->state.uvs_dirty || loaded->state.write_in_flight) continue;
    UvEditState& state = loaded->state;
    state.uvs_dirty = false;
    state.revision += 1;
    std::vector<core::UvEdit> edits;
    // Compares the edited mesh with the UVs as read from the file, so each write holds all
    // differences from the file and not just the latest edit.
    if (state.uv_mesh) edits = core::changed_uv_primitives(state.uv_data.primitives, *state.uv_mesh);
    if (!edits.empty()) {
      state.write_in_flight = state.revision;
      jobs.push_back(WriteUvsJob{std::move(edits), model.source, model.id, state.revision});
    } else {
      // No difference from the file is left, for instance after undoing the edits, so the written
      // bytes are dropped and the model is optimised again without them.
      model.uv_bytes = nullptr;
      model.uv_flat = nullptr;
      model.uv_bytes_revision += 1;
      model.job.schedule(models.now + kReoptimizeDelay);
    }
  }
  return jobs;
}

bool in_images(const ImagesWorkspace& images, std::uint64_t id) {
  return std::any_of(images.entries.begin(), images.entries.end(), [&](const ImageEntry& e) { return e.id == id; });
}

void check_removed_images(ModelsWorkspace& models, const ImagesWorkspace& images, core::MessageLog& log) {
  for (const ImageEntry& entry : images.entries) models.known_images.insert(entry.id);
  // An id counts as removed only if it was seen in Images before and is missing now. One that was
  // never seen there is left alone.
  auto gone = [&](std::uint64_t id) { return models.known_images.contains(id) && !in_images(images, id); };
  std::vector<std::uint64_t> released;
  std::vector<std::pair<core::LogLevel, std::string>> messages;
  for (ModelEntry& model : models.models) {
    for (ModelTexture& texture : model.textures) {
      if (!texture.image_id || !gone(*texture.image_id)) continue;
      // Copied out because image_id is reset below, while the id is still needed for the release
      // list.
      const std::uint64_t id = *texture.image_id;
      if (models.paint.painted_images.contains(id))
        messages.emplace_back(core::LogLevel::Warning,
                              model.name + ": " + texture.file_name +
                                  " was removed from Images, and the pixels painted into it with it \xE2\x80\x94 the "
                                  "file\xE2\x80\x99s texture goes back, under UVs that may have moved");
      else
        messages.emplace_back(core::LogLevel::Info,
                              model.name + ": " + texture.file_name +
                                  " was removed from Images \xE2\x80\x94 it goes back as it is in "
                                  "the file");
      texture.image_id.reset();
      texture.status = "removed from Images \xE2\x80\x94 written back as it is in the file";
      texture.removed_from_images = true;
      released.push_back(id);
    }
    // The slots hold image ids of their own, apart from the textures, and have to be emptied as
    // well. An image used in several places enters the release list once for each use.
    for (auto& [slot, image] : model.slot_images) {
      if (!image || !gone(*image)) continue;
      released.push_back(*image);
      image.reset();
    }
  }
  // Done after the loop over the models because the painted mark is read there: erased earlier, a
  // second texture with the same image would get the plain message instead of the warning about
  // lost paint.
  for (std::uint64_t id : released) {
    release_image(models, id);
    models.paint.painted_images.erase(id);
  }
  for (auto& [level, text] : messages) log.push(level, std::move(text));
}

void texture_notices(ModelsWorkspace& models, core::MessageLog& log) {
  const bool grey = models.viewer.grey;
  for (ModelEntry& model : models.models) {
    if (!model.before_scene) continue;
    const bool any = std::any_of(model.slot_images.begin(), model.slot_images.end(),
                                 [](const auto& slot) { return slot.second.has_value(); });
    if (!any) {
      // Forgetting the key lets the notice appear again when an image is next applied, even if it
      // is the same image as before.
      model.notice_key.reset();
      continue;
    }
    // The key describes the state last reported, so a notice is logged when something changes and
    // not every frame. With image 12 in slot "a" and none in "b" it holds "colour", "a=12" and
    // "b=-", parted by zero bytes.
    std::string key = grey ? "grey" : "colour";
    for (const auto& [slot, image] : model.slot_images)
      key += std::string(1, '\0') + slot + "=" + (image ? std::to_string(*image) : "-");
    if (model.notice_key == key) continue;
    model.notice_key = key;
    const auto& records = model.before_scene->primitives;
    const std::size_t total = records.size();
    const auto bare = static_cast<std::size_t>(
        std::count_if(records.begin(), records.end(), [](const DrawPrimitive& p) { return !p.has_uvs; }));
    // Grey comes first because it hides the textures whatever the UVs are. Turning it off changes
    // the key, so the UV checks below then get their turn.
    if (grey)
      log.push(core::LogLevel::Warning,
               model.name + ": textures are applied but hidden \xE2\x80\x94 \"Debug grey\" is on.");
    else if (total > 0 && bare == total)
      log.push(core::LogLevel::Warning,
               model.name + ": texture can't be mapped \xE2\x80\x94 this mesh has no UV coordinates.");
    else if (bare > 0)
      log.push(core::LogLevel::Warning, model.name + ": " + std::to_string(bare) + "/" + std::to_string(total) +
                                            " mesh parts have no UVs; the texture won't show on those.");
  }
}

}  // namespace

void apply_model_reply(ModelsWorkspace& models, ModelReply reply, core::MessageLog& log) {
  // The type held by the reply selects the matching apply overload; a new kind of reply needs an
  // overload of its own.
  std::visit([&](auto& r) { apply(models, r, log); }, reply);
}

void update_models(ModelsWorkspace& models, double now, const ImagesWorkspace& images, core::MessageLog& log) {
  // Set first, because applying a UV reply and collecting jobs both measure their delays from this
  // time.
  models.now = now;
  // The exchange leaves the queue empty before the messages are pushed, so each is logged once.
  for (auto& [level, text] : std::exchange(models.log_queue, {})) log.push(level, std::move(text));
  for (ModelReply& reply : models.link.take_results()) apply_model_reply(models, std::move(reply), log);
  for (ModelJob& job : due_jobs(models)) models.link.send(std::move(job));
  check_removed_images(models, images, log);
  // Runs after the removal check, so a slot emptied in this frame no longer counts as having a
  // texture.
  texture_notices(models, log);
}

}  // namespace vantolin::ui
