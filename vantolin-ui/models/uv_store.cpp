// The Models UV store: keys, slots, paint grids, undo steps and the history of the selected model.
#include "vantolin-ui/models/uv_store.h"

#include <algorithm>
#include <utility>

#include "vantolin-ui/images/jobs.h"
#include "vantolin-ui/models/open.h"

namespace vantolin::ui {

namespace {

// Returns the edit state held inside the model's own uv variant, or null for no model or one whose
// UVs are not ready. The pointer lasts only while that variant stays in UvReady, so fetch it again
// after a change of state.
UvEditState* ready_state(ModelEntry* model) {
  if (!model) return nullptr;
  auto* ready = std::get_if<UvReady>(&model->uv);
  return ready ? &ready->state : nullptr;
}

// The map of a model that is ready to edit.
core::UvMap* ready_map(ModelEntry* model) {
  UvEditState* state = ready_state(model);
  return state && state->uv_mesh ? &state->uv_mesh->map : nullptr;
}

// An empty result means not locked. Status text on a texture already removed from Images does not
// lock it.
std::string lock_reason(const ModelTexture& texture) {
  return texture.status && !texture.removed_from_images ? *texture.status : std::string();
}

constexpr const char* kNotOpen = "The texture is not open in Images, so there is nothing to paint";

// An open image as the slot of a paintable texture, or the reason it cannot be painted.
void paint_from(UvSlot& slot, const ImageEntry* image) {
  if (!image) {
    slot.message = kNotOpen;
    return;
  }
  // Both sizes are held in 64 bits before they are multiplied, so two large 32-bit values cannot
  // wrap round and slip under the limit. Exactly kMaxPaintTexels is still paintable.
  const std::uint64_t width = image->size.width, height = image->size.height;
  if (width * height > core::kMaxPaintTexels) {
    slot.message = "This texture is too large to edit its pixels here (" + std::to_string(width) + "\xC3\x97" +
                   std::to_string(height) + " is more than " + digits_with_commas(core::kMaxPaintTexels) + " texels)";
    return;
  }
  slot.paintable = true;
  slot.image = image->id;
}

}  // namespace

// Reads back the decimal image id that describe writes as texture_key. One leading "+" is
// accepted, so "+7" gives 7, but "+" alone, an empty key, spaces and letters give nothing.
std::optional<std::uint64_t> parse_uv_key(std::string_view key) {
  if (!key.empty() && key.front() == '+') key.remove_prefix(1);
  if (key.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : key) {
    if (c < '0' || c > '9') return std::nullopt;
    const std::uint64_t digit = std::uint64_t(c - '0');
    // Tested before multiplying, since unsigned overflow would wrap without notice. With value
    // 1844674407370955161, a digit of 5 reaches the 64-bit maximum and passes; a digit of 6 lowers
    // the bound to 1844674407370955160 and is refused.
    if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

// Builds one slot per entry of material_slots, in the same order, and describe picks from this
// list by index. An image assigned in Models wins over the base colour texture of the model's own
// material.
std::vector<UvSlot> model_uv_slots(const ModelEntry& model, const ImagesWorkspace& images) {
  const auto* ready = std::get_if<UvReady>(&model.uv);
  if (!ready || !ready->state.uv_mesh) return {};
  const std::vector<core::UvMaterial>& materials = ready->state.uv_data.materials;
  std::vector<UvSlot> slots;
  const auto& slot_materials = ready->state.uv_mesh->material_slots;
  for (std::size_t i = 0; i < slot_materials.size(); ++i) {
    UvSlot slot;
    const std::optional<std::uint64_t> material =
        slot_materials[i] && *slot_materials[i] < materials.size() ? slot_materials[i] : std::nullopt;
    if (material)
      slot.name = materials[*material].name.empty() ? "material " + std::to_string(i) : materials[*material].name;
    else slot.name = "(default material)";

    std::optional<std::uint64_t> assigned;
    for (const PrimitiveSlot& row : model.before_slots) {
      // A row without a material matches only a slot without one; otherwise both must name the
      // same index. A matching row with no bound image does not end the search, so a later row can
      // still supply one.
      const bool same = row.material ? slot_materials[i] && *row.material == *slot_materials[i] : !slot_materials[i];
      if (!same) continue;
      if (auto bound = model.slot_images.find(row.name); bound != model.slot_images.end() && bound->second) {
        assigned = bound->second;
        break;
      }
    }
    const ModelTexture* record = nullptr;
    if (material && materials[*material].base_color_image)
      for (const ModelTexture& texture : model.textures)
        if (texture.image_index == *materials[*material].base_color_image) {
          record = &texture;
          break;
        }
    // An assignment equal to the texture's own image counts as no assignment, so the slot takes
    // the record's path below: its lock is respected and its file name becomes the label.
    if (assigned && record && record->image_id == assigned) assigned.reset();

    if (assigned) {
      const ImageEntry* image = find_image(images, *assigned);
      slot.texture_label = image ? image->name : "assigned in Models";
      paint_from(slot, image);
    } else if (record && !lock_reason(*record).empty()) {
      slot.texture_label = "(locked)";
      slot.message = "This slot's texture is locked (" + lock_reason(*record) + "), so its pixels cannot be edited";
    } else if (record) {
      slot.texture_label = record->file_name;
      paint_from(slot, record->image_id ? find_image(images, *record->image_id) : nullptr);
    } else {
      slot.texture_label = "(no texture)";
      slot.message = "This material slot has no texture to move pixels in";
    }
    slots.push_back(std::move(slot));
  }
  return slots;
}

ModelEntry* ModelsUvStore::selected_model() {
  return models_.selected ? find_model(models_, *models_.selected) : nullptr;
}

ModelEntry* ModelsUvStore::step_model() {
  // A selection change while a step is open must not close it on another model.
  const std::optional<std::uint64_t> id = models_.pending_pixels.model;
  return id ? find_model(models_, *id) : selected_model();
}

// Gets the grid of an open image, building it on first use; null when the image is not open or no
// grid can be built. describe and session both come through here, so even they can replace a stale
// grid and raise uv_revision.
core::PaintGrid* ModelsUvStore::ensure_paint_grid(std::uint64_t image) {
  const ImageEntry* entry = find_image(images_, image);
  if (!entry) return nullptr;
  auto& grids = models_.paint.paint_grids;
  if (auto found = grids.find(image); found != grids.end()) {
    // A cached grid is kept while its source revision still matches, or while the image is in
    // pending_paint, because a rebuild from the source would throw that paint away.
    if (found->second.source_revision == entry->source_revision || models_.paint.pending_paint.contains(image))
      return &found->second;
    grids.erase(found);
    // Undo steps and step pixels that refer to this image were taken from the grid just erased, so
    // they are dealt with before a new one is built.
    drop_image_from_uv_edits(models_.models, image);
    forget_pending_pixels(models_.pending_pixels, image);
    models_.uv_revision += 1;
  }
  std::span<const std::uint8_t> rgba;
  if (entry->source_pixels) rgba = *entry->source_pixels;
  std::optional<core::PaintGrid> built = core::build_paint_grid(rgba, entry->size.width, entry->size.height,
                                                                ready_map(selected_model()), entry->source_revision);
  if (!built) return nullptr;
  return &grids.insert_or_assign(image, std::move(*built)).first->second;
}

core::PaintGrid* ModelsUvStore::texture_grid(std::optional<std::string_view> texture_key) {
  const std::optional<std::uint64_t> image = texture_key ? parse_uv_key(*texture_key) : std::nullopt;
  return image ? ensure_paint_grid(*image) : nullptr;
}

UvDescription ModelsUvStore::describe(std::uint64_t slot) {
  UvDescription d;
  d.uv_limit = kModelUvLimit;
  ModelEntry* model = selected_model();
  if (!model) {
    d.subject = "none";
    d.message = "Select a model to see its UVs.";
    return d;
  }
  const bool ready = std::holds_alternative<UvReady>(model->uv);
  // The subject changes when the read finishes, for example from "12/false" to "12/true", while
  // mesh_key stays "12".
  d.subject = std::to_string(model->id) + "/" + (ready ? "true" : "false");
  d.mesh_key = std::to_string(model->id);
  d.title = model->name;
  if (std::holds_alternative<UvNotRead>(model->uv) || std::holds_alternative<UvReading>(model->uv)) {
    d.message = "Reading the UVs\xE2\x80\xA6";
    return d;
  }
  if (const auto* failed = std::get_if<UvFailed>(&model->uv)) {
    d.message = "Reading the model's UVs failed: " + failed->message;
    return d;
  }
  const core::UvMap* map = ready_map(model);
  if (!map) {
    d.message = "This model has no UVs (no primitive carries TEXCOORD_0).";
    return d;
  }
  d.has_map = true;
  d.corner_count = map->corner_count;
  d.vertex_count = map->vertex_count;
  d.edge_count = map->edge_count;
  d.island_count = map->island_count;
  d.material_count = map->material_count;
  const std::vector<UvSlot> slots = model_uv_slots(*model, images_);
  for (const UvSlot& s : slots) d.slots.push_back({s.name, s.texture_label});
  d.slot = clamp_slot(slot, slots.size());
  if (slots.empty()) return d;
  const UvSlot& chosen = slots[d.slot];
  d.slot_message = chosen.message;
  if (!chosen.paintable) return d;
  const core::PaintGrid* grid = ensure_paint_grid(chosen.image);
  if (!grid) return d;
  d.texture_key = std::to_string(chosen.image);
  d.palette = std::make_shared<const std::vector<std::uint8_t>>();
  d.texture_width = grid->grid.texture_width;
  d.texture_height = grid->grid.texture_height;
  d.texel_width = double(d.texture_width);
  d.texel_height = double(d.texture_height);
  const ImageEntry* image = find_image(images_, chosen.image);
  if (image && image->result) {
    const PreviewFacts facts = preview_facts(*image->result);
    // The texel size follows the previewed result only when it divides the texture evenly in both
    // directions: 1024 across with a 256 result gives 256, while a 300 result leaves 1024. The
    // zero tests must come first, as % by zero is undefined.
    if (facts.width && facts.height && d.texture_width % facts.width == 0 && d.texture_height % facts.height == 0) {
      d.texel_width = facts.width;
      d.texel_height = facts.height;
    }
  }
  return d;
}

// Hands out pointers into live state, so take a new session after anything that may replace a grid
// or the map. A map is required but a grid is not: without a usable texture_key the session
// carries UVs alone.
std::optional<UvSession> ModelsUvStore::session(std::string_view, std::optional<std::string_view> texture_key) {
  const std::optional<std::uint64_t> image = texture_key ? parse_uv_key(*texture_key) : std::nullopt;
  core::PaintGrid* grid = image ? ensure_paint_grid(*image) : nullptr;
  core::UvMap* map = ready_map(selected_model());
  if (!map) return std::nullopt;
  UvSession live{map, grid, std::nullopt};
  const PendingPixels& pending = models_.pending_pixels;
  // Only the image that the open step covers gets a base, which is its pixels as begin_step saved
  // them. A grid implies a parsed key, so *image holds a value here.
  if (grid && pending.pixels && pending.image == *image) live.base = pending.pixels->view();
  return live;
}

// Records the state before an edit: both UV arrays go on the undo stack and, if the texture has a
// grid, its pixels go into pending_pixels. end_step or cancel_step must follow, because both take
// the newest undo entry to be this one.
void ModelsUvStore::begin_step(std::string_view, std::optional<std::string_view> texture_key) {
  ModelEntry* model = selected_model();
  PendingPixels pending;
  pending.spare = std::move(models_.pending_pixels.spare);
  pending.spare_image = models_.pending_pixels.spare_image;
  if (model) pending.model = model->id;
  if (const core::UvMap* map = ready_map(model)) {
    UvEditState& state = *ready_state(model);
    state.undo.push_back(UvStep{0, std::nullopt, map->corner_uvs, map->vertex_uvs});
    if (state.undo.size() > kUvUndoSteps) state.undo.erase(state.undo.begin());
    state.redo.clear();
  }
  const std::optional<std::uint64_t> image = texture_key ? parse_uv_key(*texture_key) : std::nullopt;
  // Only a grid that already exists is recorded; none is built here. The session or description
  // that led to the edit has to have made it for the pixels to be part of the step.
  if (image)
    if (auto grid = models_.paint.paint_grids.find(*image); grid != models_.paint.paint_grids.end()) {
      pending.image = *image;
      pending.pixels = GridPixels::of(grid->second, std::move(pending.spare));
      pending.spare = {};
    }
  models_.pending_pixels = std::move(pending);
}

// Closes the step by comparing the present state with what begin_step saved. If neither texels nor
// UVs changed, the entry is removed again, so a click that moves nothing leaves no undo step.
core::Result<void> ModelsUvStore::end_step(std::string_view, std::optional<std::string_view>) {
  // Must run before take_pending, which clears the model id that step_model reads.
  ModelEntry* model = step_model();
  PendingPixels pending = take_pending();
  const std::uint64_t image = pending.image;
  std::optional<core::TexelPatch> patch;
  if (pending.pixels)
    if (auto grid = models_.paint.paint_grids.find(pending.image); grid != models_.paint.paint_grids.end()) {
      patch = core::changed_texels(pending.pixels->view(), core::texel_values(grid->second));
      if (patch && patch->positions.empty()) patch.reset();
    }
  keep_spare(std::move(pending));
  const core::UvMap* map = ready_map(model);
  if (!map || ready_state(model)->undo.empty()) return core::ok();
  UvEditState& state = *ready_state(model);
  UvStep& last = state.undo.back();
  const bool uvs_changed = uvs_differ(last.corner_uvs, map->corner_uvs);
  if (!patch && !uvs_changed) {
    state.undo.pop_back();
    return core::ok();
  }
  if (patch) {
    last.image = image;
    last.patch = std::move(patch);
    // This mark makes ensure_paint_grid keep the painted grid even when the image's source
    // revision moves on.
    models_.paint.pending_paint.insert(image);
  }
  models_.uv_revision += 1;
  // Painting alone raises the revision but leaves uvs_dirty as it was, since there are no new UVs
  // to write.
  if (uvs_changed) state.uvs_dirty = true;
  return core::ok();
}

// Puts back the UVs and pixels that begin_step saved. The undo entry is consumed and not moved to
// redo, so a cancelled step cannot be brought back.
void ModelsUvStore::cancel_step(std::string_view) {
  ModelEntry* model = step_model();
  PendingPixels pending = take_pending();
  if (UvEditState* state = ready_state(model); state && !state->undo.empty()) {
    UvStep step = std::move(state->undo.back());
    state->undo.pop_back();
    if (state->uv_mesh) {
      state->uv_mesh->map.corner_uvs = std::move(step.corner_uvs);
      state->uv_mesh->map.vertex_uvs = std::move(step.vertex_uvs);
    }
  }
  if (pending.pixels)
    if (auto grid = models_.paint.paint_grids.find(pending.image); grid != models_.paint.paint_grids.end())
      pending.pixels->put_back(grid->second);
  keep_spare(std::move(pending));
  models_.uv_revision += 1;
}

PendingPixels ModelsUvStore::take_pending() {
  PendingPixels pending = std::move(models_.pending_pixels);
  // A move does not promise to empty its source, so the fields are reset explicitly; otherwise a
  // finished step could still look open.
  models_.pending_pixels = {};
  return pending;
}

// Leaves a buffer for the next begin_step: the step's own pixels if it had any, or else the spare
// it was carrying.
void ModelsUvStore::keep_spare(PendingPixels pending) {
  if (!pending.pixels) {
    models_.pending_pixels.spare = std::move(pending.spare);
    models_.pending_pixels.spare_image = pending.spare_image;
    return;
  }
  models_.pending_pixels.spare = std::move(*pending.pixels);
  models_.pending_pixels.spare_image = pending.image;
}

bool ModelsUvStore::can_undo() {
  const UvEditState* state = ready_state(selected_model());
  return state && !state->undo.empty();
}

bool ModelsUvStore::can_redo() {
  const UvEditState* state = ready_state(selected_model());
  return state && !state->redo.empty();
}

// Undo and redo are one operation with the stacks exchanged. The swap leaves the replaced UVs in
// the entry, ready for the other stack: with B in the map and A in the entry, undo puts A in the
// map and B waits for redo.
bool ModelsUvStore::step_uv_history(bool undo) {
  UvEditState* state = ready_state(selected_model());
  if (!state) return false;
  std::vector<UvStep>& from = undo ? state->undo : state->redo;
  std::vector<UvStep>& to = undo ? state->redo : state->undo;
  if (from.empty()) return false;
  UvStep entry = std::move(from.back());
  from.pop_back();
  if (!state->uv_mesh) return false;
  core::UvMap& map = state->uv_mesh->map;
  const bool uvs_changed = uvs_differ(entry.corner_uvs, map.corner_uvs);
  std::swap(entry.corner_uvs, map.corner_uvs);
  std::swap(entry.vertex_uvs, map.vertex_uvs);
  if (entry.patch) {
    auto grid = models_.paint.paint_grids.find(entry.image);
    std::optional<core::TexelPatch> inverse;
    // Applying the patch returns its inverse, which takes its place in the entry so that the
    // opposite step can restore the pixels.
    if (grid != models_.paint.paint_grids.end()) inverse = core::apply_texel_patch(grid->second, *entry.patch);
    entry.patch = std::move(inverse);
    if (entry.patch) models_.paint.pending_paint.insert(entry.image);
  }
  to.push_back(std::move(entry));
  models_.uv_revision += 1;
  if (uvs_changed) state->uvs_dirty = true;
  return true;
}

core::Result<std::uint64_t> ModelsUvStore::snap(std::string_view mesh_key, std::optional<Selection> selection,
                                                core::SnapMode mode, double texel_width, double texel_height) {
  // Passes the same kModelUvLimit that describe reports as uv_limit, as mirror and transform do;
  // keep them all on one value.
  return snap_in_step(*this, kModelUvLimit, mesh_key, selection, mode, texel_width, texel_height);
}

std::optional<core::Result<core::MirrorReport>> ModelsUvStore::mirror(std::string_view mesh_key, Selection selection,
                                                                      const core::MirrorOptions& options) {
  return mirror_in_step(*this, kModelUvLimit, mesh_key, selection, options);
}

std::optional<core::Result<TransformReport>> ModelsUvStore::transform(std::string_view mesh_key, Selection selection,
                                                                      core::TurnKind kind,
                                                                      std::optional<std::string_view> texture_key,
                                                                      bool move_pixels, std::uint32_t fill) {
  return transform_in_step(*this, kModelUvLimit, mesh_key, selection, kind, texture_key, move_pixels, fill);
}

core::Result<std::uint64_t> ModelsUvStore::fill_unused(std::string_view mesh_key, std::string_view texture_key,
                                                       std::uint32_t colour) {
  return fill_unused_in_step(*this, mesh_key, texture_key, colour);
}

core::Result<std::uint64_t> ModelsUvStore::solidify_unused(std::string_view mesh_key, std::string_view texture_key) {
  return solidify_unused_in_step(*this, mesh_key, texture_key);
}

// Works from the paint grid, so painting still waiting in pending_paint counts towards the colour.
// A grid that is not Rgba gives nothing, since the window is cut from grid->rgba.
std::optional<std::uint32_t> ModelsUvStore::background_colour(std::string_view, std::string_view texture_key) {
  const core::PaintGrid* grid = texture_grid(texture_key);
  const core::UvMap* map = ready_map(selected_model());
  if (!grid || !map || grid->kind != core::PaintKind::Rgba) return std::nullopt;
  // Cropped to the texture's own window first, to go with the texture width and height passed on
  // below.
  const std::vector<std::uint32_t> window = core::crop_grid_rgba(grid->rgba, grid->grid);
  return core::texture_background_colour(window, grid->grid.texture_width, grid->grid.texture_height, *map);
}

}  // namespace vantolin::ui
