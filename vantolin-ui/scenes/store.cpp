// The Scenes UV store: maps, grids, steps and the texture bookkeeping behind the UV editor.
#include "vantolin-ui/scenes/store.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

#include "vantolin-core/model/qesh/mesh.h"
#include "vantolin-core/model/scene/texture_edit.h"
#include "vantolin-ui/scenes/history.h"
#include "vantolin-ui/view3d/viewer.h"

namespace vantolin::ui {

namespace {

// Backs the UV editor with the open scene. A mesh's UV map and a texture's paint grid are built on
// first use, cached in OpenScene and edited in place. A step goes from begin, through changes, to
// end or cancel: begin records the old UVs for undo and copies the grid's pixels, end rebuilds the
// mesh and keeps a patch of the changed texels, cancel puts both back. Changed indexed textures
// are written into the bundle, while RGBA ones are marked as painted until their pixels are taken.
// SceneStore offers all this to the editor.
constexpr const char* kSdfNote =
    "'{}' has an SDF alpha plane, which moving its texels would leave behind \xE2\x80\x94 move its UVs only (Island), "
    "or edit it where the plane was made (Aseprite, or the zorb CLI)";

// Replaces the first {} alone; a pattern without one comes back unchanged.
std::string with_id(std::string_view pattern, std::string_view id) {
  std::string out(pattern);
  if (const std::size_t at = out.find("{}"); at != std::string::npos) out.replace(at, 2, id);
  return out;
}

// Divides instead of multiplying, so a huge size cannot wrap the 64-bit product. With a cap of
// 67,108,864, a width of 8192 allows a height of 8192 and refuses 8193. A zero width would divide
// by zero, so it is tested first.
bool too_large(std::uint64_t width, std::uint64_t height) {
  return width != 0 && height > core::kMaxPaintTexels / width;
}

// The most frequent index outside the mask (past its end counts as outside); the lower on a tie.
std::optional<std::uint32_t> dominant_index(const std::vector<std::uint8_t>& indices, const core::Footprint& mask) {
  std::array<std::uint64_t, 256> counts{};
  bool any = false;
  for (std::size_t i = 0; i < indices.size(); ++i)
    if (i >= mask.size() || !mask[i]) {
      counts[indices[i]] += 1;
      any = true;
    }
  if (!any) return std::nullopt;
  // max_element returns the first of equal maxima, which settles a tie: five texels each of index
  // 3 and index 7 give 3.
  return std::uint32_t(std::max_element(counts.begin(), counts.end()) - counts.begin());
}

// True when an entry lost its patch.
bool drop_patches_of(std::vector<SceneEdit>& list, std::string_view texture) {
  bool dropped = false;
  for (SceneEdit& entry : list)
    if (auto* uv = std::get_if<scene_edit::Uv>(&entry); uv && uv->texels && uv->texels->first == texture) {
      // The entry itself stays with its UVs, so undo can still move the islands back, just without
      // touching pixels.
      uv->texels.reset();
      dropped = true;
    }
  return dropped;
}

}  // namespace

const core::BundleMesh* find_scene_mesh(const OpenScene& scene, std::string_view mesh) {
  for (const core::BundleMesh& m : scene.bundle.meshes)
    if (m.id == mesh) return &m;
  return nullptr;
}

const core::BundleTexture* find_scene_texture(const OpenScene& scene, std::string_view texture) {
  for (const core::BundleTexture& t : scene.bundle.textures)
    if (t.id == texture) return &t;
  return nullptr;
}

// A failed build is cached as an empty entry, so a mesh that is missing or has no UVs is not tried
// again. The pointer leads into scene.uv_maps: what a caller changes through it is the scene's
// working copy, which end_uv_step later writes into the model.
core::UvMap* ensure_uv_map(OpenScene& scene, std::string_view mesh) {
  auto found = scene.uv_maps.find(std::string(mesh));
  if (found == scene.uv_maps.end()) {
    const core::BundleMesh* m = find_scene_mesh(scene, mesh);
    std::optional<core::UvMap> map = m ? core::uv_map_from_qesh(m->model) : std::nullopt;
    found = scene.uv_maps.emplace(std::string(mesh), std::move(map)).first;
  }
  return found->second ? &*found->second : nullptr;
}

// The result depends on the texture's kind: a colour when an RGBA grid already exists, otherwise a
// palette index from the bundle's image. It does not build the grid, which lets ensure_paint_grid
// call it while making one.
std::optional<std::uint32_t> scene_background_colour(OpenScene& scene, std::string_view mesh,
                                                     std::string_view texture) {
  const core::UvMap* map = ensure_uv_map(scene, mesh);
  if (!map) return std::nullopt;
  if (auto grid = scene.paint_grids.find(std::string(texture));
      grid != scene.paint_grids.end() && grid->second.kind == core::PaintKind::Rgba) {
    const core::PaintGrid& g = grid->second;
    return core::texture_background_colour(core::crop_grid_rgba(g.rgba, g.grid), g.grid.texture_width,
                                           g.grid.texture_height, *map);
  }
  const core::BundleTexture* slot = find_scene_texture(scene, texture);
  if (!slot) return std::nullopt;
  // Marks the texels the islands cover; dominant_index then counts those the mask leaves out.
  const core::Footprint outside =
      core::island_footprint(*map, core::texture_grid(slot->image.width, slot->image.height), 1);
  return dominant_index(slot->image.indices, outside);
}

// A texture with a paint source gets an RGBA grid from those pixels, rebuilt when the source's
// stamp moves on. Other textures get an index grid from the bundle, built once and then reused.
// Null means that the texture is absent, too large or could not be built.
core::PaintGrid* ensure_paint_grid(OpenScene& scene, std::string_view mesh, std::string_view texture) {
  const std::string id(texture);
  auto grid = scene.paint_grids.find(id);
  if (auto source = scene.paint_sources.find(id); source != scene.paint_sources.end()) {
    const ImagePaintSource& from = source->second;
    // An equal stamp means the grid is current. A painted texture keeps its grid even with an
    // older stamp, because a rebuild would throw away strokes not yet taken by
    // take_painted_pixels.
    if (grid != scene.paint_grids.end() && grid->second.kind == core::PaintKind::Rgba &&
        (grid->second.source_revision == from.source_stamp || scene.painted_textures.contains(id)))
      return &grid->second;
    const core::UvMap* map = ensure_uv_map(scene, mesh);
    std::span<const std::uint8_t> rgba;
    if (from.pixels) rgba = *from.pixels;
    std::optional<core::PaintGrid> built =
        core::build_paint_grid(rgba, from.width, from.height, map, from.source_stamp);
    // The old grid's positions mean nothing in the new one.
    const bool undo_lost = drop_patches_of(scene.edits.undo, id);
    // Redo is cleared on the left of the ||, so it is never skipped when undo has already lost a
    // patch; both lists must forget the old grid.
    if (drop_patches_of(scene.edits.redo, id) || undo_lost) patches_dropped(scene);
    // An open step's copy has the old grid's layout too, so putting it back would misplace pixels.
    if (scene.step_snapshot && scene.step_snapshot->texture == id) scene.step_snapshot.reset();
    scene.revision += 1;
    if (!built) {
      scene.paint_grids.erase(id);
      return nullptr;
    }
    return &scene.paint_grids.insert_or_assign(id, std::move(*built)).first->second;
  }
  if (grid != scene.paint_grids.end()) return &grid->second;
  const core::BundleTexture* slot = find_scene_texture(scene, texture);
  if (!slot) return nullptr;
  const zorb::ZorbImage& image = slot->image;
  const std::uint64_t width = image.width, height = image.height;
  // The grid is nine times the texture; past the cap it would not fit in memory.
  if (too_large(width, height)) return nullptr;
  const std::uint8_t fill = std::uint8_t(scene_background_colour(scene, mesh, texture).value_or(0));
  core::PaintGrid out;
  out.kind = core::PaintKind::Indices;
  // The texture sits in the middle of a 3 by 3 field, leaving room to move islands past its edges.
  // A 64×32 texture gives a 192×96 grid, and its first texel lands at 32 * 192 + 64 = 6208. The
  // surroundings hold the background index, or 0 when there is none.
  out.grid = {3 * width, 3 * height, width, height, width, height};
  out.indices.assign(out.grid.grid_width * out.grid.grid_height, fill);
  for (std::uint64_t y = 0; y < height; ++y) {
    const std::uint64_t from = y * width;
    // A short index list is accepted: with width 4 and 6 indices, row 0 copies four, row 1 copies
    // two, and the rest keeps the fill.
    if (from >= image.indices.size()) break;
    const std::uint64_t n = std::min<std::uint64_t>(width, image.indices.size() - from);
    std::copy_n(image.indices.begin() + from, n, out.indices.begin() + (height + y) * out.grid.grid_width + width);
  }
  return &scene.paint_grids.emplace(id, std::move(out)).first->second;
}

void mark_mesh_edited(OpenScene& scene, const std::string& mesh) {
  scene.edits.unsaved_meshes.insert(mesh);
  scene.edits.edited_meshes.insert(mesh);
  scene.edit_count += 1;
}

// Call after the grid's pixels have changed. An RGBA texture is only marked as painted here, and
// its pixels leave through take_painted_pixels. An indexed one is cropped back into the bundle's
// image at once and gets new pixels to draw.
void scene_texels_changed(OpenScene& scene, const std::string& texture) {
  scene.edits.unsaved_textures.insert(texture);
  auto grid = scene.paint_grids.find(texture);
  if (grid != scene.paint_grids.end() && grid->second.kind == core::PaintKind::Rgba) {
    scene.painted_textures.insert(texture);
  } else if (grid != scene.paint_grids.end()) {
    for (core::BundleTexture& slot : scene.bundle.textures)
      if (slot.id == texture) {
        slot.image.indices = core::crop_grid_u8(grid->second.indices, grid->second.grid);
        // The draw pixels go into a new buffer with a new resource id, so a holder of the former
        // buffer keeps unchanged data.
        scene.draw_textures[texture] =
            SceneTextureDraw{std::make_shared<const std::vector<std::uint8_t>>(slot.image.to_rgba()),
                             next_draw_resource_id(), slot.image.width, slot.image.height};
        break;
      }
    scene.edits.edited_indexed_textures.insert(texture);
    scene.texel_changed_textures.insert(texture);
  }
  scene.edit_count += 1;
}

// Call before changing UVs or texels, since it stores them as they are now. It copies a grid that
// already exists but builds none, so the texture needs an earlier ensure_paint_grid for its pixel
// changes to be found. Without a UV map nothing is recorded.
void begin_uv_step(OpenScene& scene, std::string_view mesh, std::optional<std::string_view> texture) {
  const core::UvMap* map = ensure_uv_map(scene, mesh);
  if (!map) return;
  record_scene_edit(scene, scene_edit::Uv{std::nullopt, std::string(mesh), map->corner_uvs, map->vertex_uvs});
  scene.step_snapshot.reset();
  if (texture)
    if (auto grid = scene.paint_grids.find(std::string(*texture)); grid != scene.paint_grids.end())
      scene.step_snapshot =
          StepSnapshot{std::string(*texture), GridPixels::of(grid->second, std::move(scene.spare_pixels))};
}

namespace {

// Hands a finished step's copy back as storage for the next one, on every way out.
struct KeepSpare {
  OpenScene& scene;
  std::optional<StepSnapshot>& snapshot;
  ~KeepSpare() {
    if (snapshot) scene.spare_pixels = std::move(snapshot->pixels);
  }
};

// The newest undo entry counts as the step's own if it is a UV edit of this mesh. Null tells the
// callers that there are no recorded UVs to go back to.
scene_edit::Uv* own_entry(OpenScene& scene, std::string_view mesh) {
  if (scene.edits.undo.empty()) return nullptr;
  auto* uv = std::get_if<scene_edit::Uv>(&scene.edits.undo.back());
  return uv && uv->mesh == mesh ? uv : nullptr;
}

}  // namespace

// Returns a message when the mesh cannot be rebuilt, and nothing both on success and when there
// was nothing to do. Pixel changes are found by comparing the step's copy with the grid, so the
// code that edits need not report which texels it touched.
std::optional<std::string> end_uv_step(OpenScene& scene, std::string_view mesh) {
  std::optional<StepSnapshot> snapshot = std::move(scene.step_snapshot);
  // Moving from an optional leaves it engaged, so this reset is what closes the step.
  scene.step_snapshot.reset();
  // Declared after snapshot and so destroyed before it, while the pixels are still there to hand
  // back.
  const KeepSpare keep{scene, snapshot};
  core::UvMap* map = ensure_uv_map(scene, mesh);
  auto found = std::find_if(scene.bundle.meshes.begin(), scene.bundle.meshes.end(),
                            [&](const core::BundleMesh& m) { return m.id == mesh; });
  if (!map || found == scene.bundle.meshes.end()) return std::nullopt;
  scene_edit::Uv* entry = own_entry(scene, mesh);
  std::optional<core::TexelPatch> patch;
  core::PaintGrid* grid = nullptr;
  if (snapshot)
    if (auto g = scene.paint_grids.find(snapshot->texture); g != scene.paint_grids.end()) {
      grid = &g->second;
      patch = core::changed_texels(snapshot->pixels.view(), core::texel_values(*grid));
      if (patch && patch->positions.empty()) patch.reset();
    }
  // A step that changed neither UVs nor texels leaves no entry, so undo never spends a press on
  // it.
  if (entry && !patch && !uvs_differ(entry->corner_uvs, map->corner_uvs)) {
    drop_newest_edit(scene);
    return std::nullopt;
  }
  // Both results are built aside first; the bundle's model is replaced only once the triangles
  // exist too, so a failure leaves it as it was.
  core::Result<qesh::QeshModel> model = core::replace_uv_attribute(found->model, map->corner_uvs);
  core::Result<core::QeshTriangleMesh> triangles =
      model ? core::qesh_to_triangle_mesh(*model) : core::Result<core::QeshTriangleMesh>(core::fail(model.error()));
  if (!triangles) {
    if (entry) {
      // The UVs are moved out of the entry before drop_newest_edit removes it from the undo list.
      map->corner_uvs = std::move(entry->corner_uvs);
      map->vertex_uvs = std::move(entry->vertex_uvs);
      drop_newest_edit(scene);
    }
    if (snapshot && grid) snapshot->pixels.put_back(*grid);
    scene.revision += 1;
    return triangles.error();
  }
  const std::string name(mesh);
  found->model = std::move(*model);
  scene.draw_meshes[name] = make_scene_draw_mesh(std::move(*triangles));
  scene.edits.unsaved_meshes.insert(name);
  scene.edits.edited_meshes.insert(name);
  // With no entry, undo cannot give back this change, so the history is told that the scene moved
  // on without it.
  if (!entry) mark_change_outside_history(scene);
  if (patch) {
    // The patch joins the entry that holds the old UVs, so one undo returns islands and pixels
    // together.
    if (entry) entry->texels.emplace(snapshot->texture, std::move(*patch));
    scene_texels_changed(scene, snapshot->texture);
  }
  scene.edit_count += 1;
  scene.revision += 1;
  return std::nullopt;
}

void cancel_uv_step(OpenScene& scene, std::string_view mesh) {
  std::optional<StepSnapshot> snapshot = std::move(scene.step_snapshot);
  scene.step_snapshot.reset();
  const KeepSpare keep{scene, snapshot};
  if (scene_edit::Uv* entry = own_entry(scene, mesh)) {
    // entry points into the undo list, so its contents are taken before the drop destroys them.
    scene_edit::Uv taken = std::move(*entry);
    drop_newest_edit(scene);
    if (core::UvMap* map = ensure_uv_map(scene, mesh)) {
      map->corner_uvs = std::move(taken.corner_uvs);
      map->vertex_uvs = std::move(taken.vertex_uvs);
    }
  }
  if (snapshot)
    if (auto grid = scene.paint_grids.find(snapshot->texture); grid != scene.paint_grids.end())
      snapshot->pixels.put_back(grid->second);
  scene.revision += 1;
}

// Nothing returned means the pixels may be edited; otherwise the first reason found is given, and
// the size is tested last.
std::optional<std::string> texel_edit_blocker(const OpenScene& scene, std::optional<std::string_view> texture) {
  if (!texture) return "This material slot has no texture to move pixels in";
  for (const core::ManifestTexture& entry : scene.bundle.document.manifest.textures)
    if (entry.id == *texture && !entry.embedded)
      return with_id(
          "'{}' is shared at the assets root, and saving a bundle does not write files other scenes use "
          "\xE2\x80\x94 so its pixels cannot be edited here",
          *texture);
  const core::BundleTexture* slot = find_scene_texture(scene, *texture);
  if (!slot) return with_id("'{}' did not load, so there are no pixels to edit here", *texture);
  if (slot->image.sdf) return with_id(kSdfNote, *texture);
  if (auto note = scene.paint_notes.find(std::string(*texture)); note != scene.paint_notes.end()) return note->second;
  std::uint64_t width = slot->image.width, height = slot->image.height;
  // The grid is built from the paint source when there is one, so its size counts, not the bundle
  // image's. A 256×256 texture that follows a 9000×8000 image is refused, at 72,000,000 texels.
  if (auto source = scene.paint_sources.find(std::string(*texture)); source != scene.paint_sources.end())
    width = source->second.width, height = source->second.height;
  if (too_large(width, height))
    return "This texture is too large to edit its pixels here (" + std::to_string(width) + "\xC3\x97" +
           std::to_string(height) + " is more than 67,108,864 texels)";
  return std::nullopt;
}

// Hands out the texture area of the RGBA grid with the image it belongs to. The painted mark is
// cleared first, so from here on ensure_paint_grid judges the grid by its stamp alone.
std::optional<PaintedPixels> take_painted_pixels(OpenScene& scene, const std::string& texture) {
  scene.painted_textures.erase(texture);
  auto source = scene.paint_sources.find(texture);
  auto grid = scene.paint_grids.find(texture);
  if (source == scene.paint_sources.end() || grid == scene.paint_grids.end()) return std::nullopt;
  std::optional<std::vector<std::uint8_t>> rgba = core::painted_texture_rgba(grid->second);
  if (!rgba) return std::nullopt;
  return PaintedPixels{std::move(*rgba), source->second.image, std::uint32_t(grid->second.grid.texture_width),
                       std::uint32_t(grid->second.grid.texture_height)};
}

// Gives grid and source the same stamp, so ensure_paint_grid keeps the grid. If just the source
// moved on, the next call would rebuild the grid and drop its undo patches.
void mark_texture_synced(OpenScene& scene, const std::string& texture, std::uint64_t source_stamp) {
  if (auto grid = scene.paint_grids.find(texture); grid != scene.paint_grids.end())
    grid->second.source_revision = source_stamp;
  if (auto source = scene.paint_sources.find(texture); source != scene.paint_sources.end())
    source->second.source_stamp = source_stamp;
}

std::vector<std::string> take_changed_textures(OpenScene& scene) {
  std::vector<std::string> ids(scene.texel_changed_textures.begin(), scene.texel_changed_textures.end());
  scene.texel_changed_textures.clear();
  return ids;
}

std::vector<std::pair<std::string, std::uint64_t>> islands_outside_texture(OpenScene& scene) {
  std::vector<std::pair<std::string, std::uint64_t>> out;
  const std::set<std::string> meshes = scene.edits.unsaved_meshes;
  for (const std::string& mesh : meshes) {
    const core::UvMap* map = ensure_uv_map(scene, mesh);
    if (!map) continue;
    constexpr double inf = std::numeric_limits<double>::infinity();
    // Lowest u and v, then highest u and v. Starting from infinities lets the first vertex set all
    // four, and an island without vertices passes the test below as not outside.
    std::vector<std::array<double, 4>> bounds(map->island_count, {inf, inf, -inf, -inf});
    for (std::uint64_t v = 0; v < map->vertex_count; ++v) {
      std::array<double, 4>& b = bounds[map->vertex_island[v]];
      const double u = map->vertex_uvs[2 * v], w = map->vertex_uvs[2 * v + 1];
      b = {std::min(b[0], u), std::min(b[1], w), std::max(b[2], u), std::max(b[3], w)};
    }
    std::uint64_t count = 0;
    // Counts islands, not vertices, and edges exactly on 0 or 1 are inside: a span of 0.5 to 1
    // passes, 0.5 to 1.2 counts once.
    for (const auto& b : bounds)
      if (b[0] < 0 || b[1] < 0 || b[2] > 1 || b[3] > 1) count += 1;
    if (count) out.emplace_back(mesh, count);
  }
  return out;
}

// A selected node without a mesh, or an index past the end, falls back to the first node that has
// one.
std::optional<std::size_t> scene_uv_node(const OpenScene& scene, std::optional<std::size_t> selected) {
  const auto& nodes = scene.bundle.document.manifest.nodes;
  if (selected && *selected < nodes.size() && nodes[*selected].mesh) return selected;
  for (std::size_t i = 0; i < nodes.size(); ++i)
    if (nodes[i].mesh) return i;
  return std::nullopt;
}

// Describing can build the UV map and paint grid, and may drop old undo patches when a grid is
// remade. Early returns leave the later fields at their defaults, so texture_key is set only if
// there is a grid.
UvDescription SceneStore::describe(std::uint64_t slot) {
  UvDescription d;
  d.uv_limit = core::UV_LIMIT;
  const std::optional<std::size_t> node_index = scene_uv_node(scene_, selected_node_);
  if (!node_index) {
    d.subject = std::to_string(scene_key_);
    d.message = "This scene has no mesh to unwrap.";
    return d;
  }
  const core::ManifestNode& node = scene_.bundle.document.manifest.nodes[*node_index];
  const std::string mesh(node.mesh->view());
  const core::UvMap* map = ensure_uv_map(scene_, mesh);
  if (map) {
    d.has_map = true;
    d.corner_count = map->corner_count;
    d.vertex_count = map->vertex_count;
    d.edge_count = map->edge_count;
    d.island_count = map->island_count;
    d.material_count = map->material_count;
  } else {
    d.message = "This mesh carries no UV attribute.";
  }
  const auto& manifest = scene_.bundle.document.manifest;
  std::optional<std::string_view> mat;
  if (node.mat) mat = node.mat->view();
  const std::vector<std::string_view> materials = core::node_material_ids(manifest, mesh, mat, node.mats);
  const std::size_t slot_count = map ? std::max<std::uint64_t>(map->material_count, 1) : 1;
  // Covers the longer of the two lists: a mesh using 3 materials on a node naming 1 gives three
  // rows, the last two labelled as having no material.
  const std::size_t rows = std::max(materials.size(), slot_count);
  std::vector<std::optional<std::string_view>> diffuse(rows);
  for (std::size_t i = 0; i < rows; ++i) {
    UvSlotLabel label{"(no material)", "(no texture)"};
    if (i < materials.size()) {
      label.name = std::string(materials[i]);
      diffuse[i] = core::material_diffuse_texture(manifest, materials[i]);
      if (diffuse[i]) label.texture_label = std::string(*diffuse[i]);
    }
    d.slots.push_back(std::move(label));
  }
  d.slot = clamp_slot(slot, rows);
  d.subject = std::to_string(scene_key_) + "/" + std::to_string(*node_index) + "/" + mesh;
  d.mesh_key = mesh;
  d.title = std::string(node.name.view()) + " \xC2\xB7 " + mesh;
  const std::optional<std::string_view> texture = diffuse[d.slot];
  // A blocker just fills the message; the grid is still requested below, so a texture that cannot
  // be edited can still be described.
  d.slot_message = texel_edit_blocker(scene_, texture);
  if (!map || !texture || !find_scene_texture(scene_, *texture)) return d;
  const std::string texture_id(*texture);
  const core::PaintGrid* grid = ensure_paint_grid(scene_, mesh, texture_id);
  if (!grid) return d;
  d.texture_key = texture_id;
  d.palette = std::make_shared<const std::vector<std::uint8_t>>(
      grid->kind == core::PaintKind::Rgba ? std::vector<std::uint8_t>()
                                          : find_scene_texture(scene_, texture_id)->image.palette);
  d.texture_width = grid->grid.texture_width;
  d.texture_height = grid->grid.texture_height;
  d.texel_width = double(d.texture_width);
  d.texel_height = double(d.texture_height);
  if (auto size = scene_.result_sizes.find(texture_id); size != scene_.result_sizes.end()) {
    const auto [w, h] = size->second;
    // The result's texels are used if they divide the texture evenly both ways: width 1024 with a
    // result of 256 gives 256, while width 1000 stays 1000. Testing w and h first avoids a
    // remainder by zero.
    if (w && h && d.texture_width % w == 0 && d.texture_height % h == 0) {
      d.texel_width = w;
      d.texel_height = h;
    }
  }
  return d;
}

// The pointers lead into the scene's caches, so edits through them act on the scene directly. The
// grid comes first because remaking it can discard the step's copy, which is then not offered as
// the base.
std::optional<UvSession> SceneStore::session(std::string_view mesh_key, std::optional<std::string_view> texture_key) {
  core::PaintGrid* grid = texture_key ? ensure_paint_grid(scene_, mesh_key, *texture_key) : nullptr;
  core::UvMap* map = ensure_uv_map(scene_, mesh_key);
  if (!map) return std::nullopt;
  UvSession live{map, grid, std::nullopt};
  if (grid && scene_.step_snapshot && scene_.step_snapshot->texture == *texture_key)
    live.base = scene_.step_snapshot->pixels.view();
  return live;
}

void SceneStore::begin_step(std::string_view mesh_key, std::optional<std::string_view> texture_key) {
  begin_uv_step(scene_, mesh_key, texture_key);
}

// The texture key is not needed, as the step's copy remembers its own texture.
core::Result<void> SceneStore::end_step(std::string_view mesh_key, std::optional<std::string_view>) {
  if (std::optional<std::string> message = end_uv_step(scene_, mesh_key)) return core::fail(*message);
  return core::ok();
}

bool SceneStore::undo() { return step_scene_history(scene_, true).has_value(); }
bool SceneStore::redo() { return step_scene_history(scene_, false).has_value(); }

core::Result<std::uint64_t> SceneStore::snap(std::string_view mesh_key, std::optional<Selection> selection,
                                             core::SnapMode mode, double texel_width, double texel_height) {
  return snap_in_step(*this, core::UV_LIMIT, mesh_key, selection, mode, texel_width, texel_height);
}

std::optional<core::Result<core::MirrorReport>> SceneStore::mirror(std::string_view mesh_key, Selection selection,
                                                                   const core::MirrorOptions& options) {
  return mirror_in_step(*this, core::UV_LIMIT, mesh_key, selection, options);
}

std::optional<core::Result<TransformReport>> SceneStore::transform(std::string_view mesh_key, Selection selection,
                                                                   core::TurnKind kind,
                                                                   std::optional<std::string_view> texture_key,
                                                                   bool move_pixels, std::uint32_t fill) {
  return transform_in_step(*this, core::UV_LIMIT, mesh_key, selection, kind, texture_key, move_pixels, fill);
}

core::Result<std::uint64_t> SceneStore::fill_unused(std::string_view mesh_key, std::string_view texture_key,
                                                    std::uint32_t colour) {
  return fill_unused_in_step(*this, mesh_key, texture_key, colour);
}

core::Result<std::uint64_t> SceneStore::solidify_unused(std::string_view mesh_key, std::string_view texture_key) {
  return solidify_unused_in_step(*this, mesh_key, texture_key);
}

}  // namespace vantolin::ui
