// The Scenes UV store: grids and maps on first use, undo steps, history of UV and material
// edits, the description of the editing target and the texture bookkeeping.
#include "vantolin-ui/scenes/store.h"

#include <gtest/gtest.h>

#include <numeric>

#include "vantolin-core/model/scene/bundle.h"
#include "vantolin-ui/scenes/diffuse.h"
#include "vantolin-ui/scenes/history.h"
#include "vantolin-ui/scenes/materials.h"
#include "vantolin-ui/tests/scene_fixtures.h"
#include "vantolin-core/image/io/png_writer.h"
#include "vantolin-core/tests/interop_tools.h"

namespace vantolin::ui {
namespace {

using core::testing::qesh_quad_grid;

// Drives UV, texel and material edits on a small scene built in memory and checks that undo and
// redo bring back what was there. A UV change is opened with begin_step, made on the map that the
// session hands out, and closed with end_step, which writes it back to the mesh and records it.
// The store works on the scene it is given, so the tests read the maps, paint grids and history
// lists straight from that scene. Pixel moves pass through a paint grid with a margin around the
// texture. The rest covers the description shown for the editing target and the exchange of pixels
// with Images.
zorb::ZorbImage indexed(std::uint32_t w, std::uint32_t h) {
  zorb::ZorbImage image;
  image.palette = {200, 30, 30, 255, 30, 200, 30, 255, 30, 30, 200, 255, 240, 240, 240, 255};
  image.indices.resize(std::size_t{w} * h);
  for (std::size_t i = 0; i < image.indices.size(); ++i) image.indices[i] = std::uint8_t((i % w) * 4 / w);
  image.width = w;
  image.height = h;
  return image;
}

// The tiny bundle in memory: one quad "quad" on node 0 with material "paint" over texture "tex".
OpenScene tiny_scene(const std::string& manifest = testing::tiny_manifest(),
                     qesh::QeshModel model = qesh_quad_grid(1, 1), zorb::ZorbImage image = indexed(16, 8)) {
  core::LoadedBundle bundle;
  bundle.document = core::read_manifest_text(manifest).value();
  bundle.meshes.push_back({"quad", "quad.qesh", std::move(model)});
  bundle.textures.push_back({"tex", "tex.zorb", std::move(image)});
  // The failures that from_bundle reports are dropped here, so a mesh that could not be
  // triangulated would show up just as a missing draw mesh.
  return OpenScene::from_bundle(std::move(bundle), "/s", "s", {}).first;
}

std::vector<float> qesh_uvs(const OpenScene& scene) {
  // Reads the UVs from the mesh model and not from the UV map, which lets a test see whether an
  // edit was really written back. The mesh must have a "UV" attribute.
  return std::get<qesh::F32Values>(find_scene_mesh(scene, "quad")->model.loopAttributes.get("UV")->values);
}

// One drag step moving vertex 0 to (u, 0).
void drag_vertex(SceneStore& store, double u) {
  // begin_step has to come before the change, as the UVs it finds are the ones an undo returns to.
  store.begin_step("quad", std::nullopt);
  store.session("quad", std::nullopt)->map->set_vertex_uv(0, u, 0);
  ASSERT_TRUE(store.end_step("quad", std::nullopt));
}

// Squeezes the quad to u in 0..0.25 before any grid is made, so most texels lie outside it.
void squeeze(SceneStore& store) {
  store.begin_step("quad", std::nullopt);
  core::UvMap& map = *store.session("quad", std::nullopt)->map;
  // Only u is scaled, so the quad stays at full height. On a texture 16 texels wide it then covers
  // columns 0 to 3.
  for (std::uint64_t v = 0; v < map.vertex_count; ++v)
    map.set_vertex_uv(v, map.vertex_uvs[2 * v] * 0.25, map.vertex_uvs[2 * v + 1]);
  ASSERT_TRUE(store.end_step("quad", std::nullopt));
}

TEST(SceneStore, IndexedGridHasAFullMarginFilledWithTheMostFrequentOutsideIndex) {
  OpenScene scene = tiny_scene();
  SceneStore store(std::nullopt, scene, 1);
  squeeze(store);
  const core::PaintGrid* grid = ensure_paint_grid(scene, "quad", "tex");
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->kind, core::PaintKind::Indices);
  // The margin is a full texture on each side: 16 + 16 + 16 = 48 wide and 8 + 8 + 8 = 24 high,
  // with the texture starting at 16, 8.
  EXPECT_EQ(grid->grid, (core::TexelGrid{48, 24, 16, 8, 16, 8}));
  // No paint source was set for this texture, so the grid comes from the bundle's own indexed
  // image and has revision 0.
  EXPECT_EQ(grid->source_revision, 0u);
  // Columns 0..4 (the island and its skirt) are covered; outside, index 1 has 24 texels and
  // indices 2 and 3 have 32 each: the lower of the tie.
  EXPECT_EQ(grid->indices[0], 2);
  EXPECT_EQ(scene_background_colour(scene, "quad", "tex"), 2u);
  // Cutting the margin off gives back the original indices, so making a grid changes no texel of
  // the texture.
  EXPECT_EQ(core::crop_grid_u8(grid->indices, grid->grid), find_scene_texture(scene, "tex")->image.indices);
}

TEST(SceneStore, UndoListKeepsTheNewest64AndRedoEmptiesOnEveryBegin) {
  OpenScene scene = tiny_scene();
  SceneStore store(std::nullopt, scene, 1);
  // The drags go to 0.01, 0.02 and so on up to 0.70. Only 64 of the 70 entries are kept, so the
  // first 6 drop out.
  for (int i = 1; i <= 70; ++i) drag_vertex(store, i / 100.0);
  EXPECT_EQ(scene.edits.undo.size(), 64u);
  // The oldest kept entry is the UVs before the seventh drag.
  EXPECT_FLOAT_EQ(std::get<scene_edit::Uv>(scene.edits.undo.front()).vertex_uvs[0], 0.06f);
  int undone = 0;
  while (store.undo()) ++undone;
  EXPECT_EQ(undone, 64);
  EXPECT_FALSE(store.can_undo());
  // Undoing everything stops at 0.06, the state before the oldest kept entry. The UVs from before
  // the first six drags can no longer be reached.
  EXPECT_FLOAT_EQ(scene.uv_maps.at("quad")->vertex_uvs[0], 0.06f);
  EXPECT_EQ(scene.edits.redo.size(), 64u);

  // A step that is cancelled, or changes nothing, still empties the redo list.
  store.begin_step("quad", std::nullopt);
  // The redo list is already emptied by begin_step, and cancelling does not bring it back. Nothing
  // is left to undo either, since the 64 entries were undone above and a cancelled step adds none.
  store.cancel_step("quad");
  EXPECT_FALSE(store.can_redo());
  EXPECT_FALSE(store.can_undo());
}

TEST(SceneStore, ADragEndingWhereItBeganLeavesNoEntryAndNoRevision) {
  OpenScene scene = tiny_scene();
  SceneStore store(std::nullopt, scene, 1);
  drag_vertex(store, 0.5);
  // Taken after a real drag, so the checks compare with values that have already moved from their
  // start.
  const std::uint64_t revision = store.revision(), edits = scene.edit_count;
  store.begin_step("quad", "tex");
  // The vertex goes to 0.7 and back to 0.5 within one step. What counts is the UVs at the end
  // against those at the start, not whether the map was touched.
  store.session("quad", "tex")->map->set_vertex_uv(0, 0.7, 0);
  store.session("quad", "tex")->map->set_vertex_uv(0, 0.5, 0);
  ASSERT_TRUE(store.end_step("quad", "tex"));
  // The one entry is the first drag.
  EXPECT_EQ(scene.edits.undo.size(), 1u);
  EXPECT_EQ(store.revision(), revision);
  EXPECT_EQ(scene.edit_count, edits);
  EXPECT_TRUE(scene.texel_changed_textures.empty());
}

TEST(SceneStore, UndoAndRedoOfAPixelMoveRestoreEverything) {
  OpenScene scene = tiny_scene();
  SceneStore store(std::nullopt, scene, 1);
  // The squeeze leaves most of the texture free, so the half turn has somewhere to move the
  // island's texels.
  squeeze(store);
  // These are copies, because the move and the history steps change the scene's own grid and map.
  const core::PaintGrid before_grid = *ensure_paint_grid(scene, "quad", "tex");
  const std::vector<float> before_map = scene.uv_maps.at("quad")->corner_uvs, before_qesh = qesh_uvs(scene);
  const std::uint64_t before_draw = scene.draw_meshes.at("quad")->id;
  // Emptied so that the name found later can only come from the move.
  scene.texel_changed_textures.clear();

  std::vector<std::uint64_t> all(scene.uv_maps.at("quad")->vertex_count);
  std::iota(all.begin(), all.end(), 0);
  auto moved = store.transform("quad", all, core::TurnKind::HalfTurn, "tex", true, 0);
  // Two things are checked: the optional is empty when there was nothing to turn, and the result
  // inside holds an error when the turn failed.
  ASSERT_TRUE(moved && *moved) << (moved ? moved->error() : "nothing");
  EXPECT_TRUE((*moved)->pixels_moved);
  const core::PaintGrid after_grid = scene.paint_grids.at("tex");
  const std::vector<float> after_map = scene.uv_maps.at("quad")->corner_uvs, after_qesh = qesh_uvs(scene);
  ASSERT_NE(after_grid, before_grid);
  ASSERT_NE(after_map, before_map);
  // The UV map and the mesh model must hold the same corner UVs after a step. Undo and redo are
  // held to this as well below.
  EXPECT_EQ(after_qesh, after_map);
  EXPECT_EQ(scene.texel_changed_textures, std::set<std::string>{"tex"});
  // The moved texels are also in the bundle's image, without the margin.
  EXPECT_EQ(find_scene_texture(scene, "tex")->image.indices, core::crop_grid_u8(after_grid.indices, after_grid.grid));
  const std::size_t undo_entries = scene.edits.undo.size();

  // Collects the draw ids seen so far. Each history step must add one not yet in the set, even
  // though it returns to UVs that were drawn before under another id.
  std::set<std::uint64_t> draw_ids{before_draw, scene.draw_meshes.at("quad")->id};
  EXPECT_EQ(step_scene_history(scene, true), "quad");
  // One undo puts back the texels, the UV map and the mesh together. If one of them were missed,
  // the island would show the wrong pixels.
  EXPECT_EQ(scene.paint_grids.at("tex"), before_grid);
  EXPECT_EQ(scene.uv_maps.at("quad")->corner_uvs, before_map);
  EXPECT_EQ(qesh_uvs(scene), before_qesh);
  EXPECT_TRUE(draw_ids.insert(scene.draw_meshes.at("quad")->id).second);

  EXPECT_EQ(step_scene_history(scene, false), "quad");
  EXPECT_EQ(scene.paint_grids.at("tex"), after_grid);
  EXPECT_EQ(scene.uv_maps.at("quad")->corner_uvs, after_map);
  EXPECT_EQ(qesh_uvs(scene), after_qesh);
  EXPECT_TRUE(draw_ids.insert(scene.draw_meshes.at("quad")->id).second);
  // Redo moves the entry back, so the undo list is as long as after the move.
  EXPECT_EQ(scene.edits.undo.size(), undo_entries);
  EXPECT_TRUE(scene.edits.redo.empty());
  // The entry must still hold its texels after the round trip, or the next undo would turn the UVs
  // back without the pixels.
  EXPECT_TRUE(std::get<scene_edit::Uv>(scene.edits.undo.back()).texels.has_value());
}

TEST(SceneStore, AFailedWriteBackRestoresTheStepAndNamesTheCause) {
  OpenScene scene = tiny_scene();
  SceneStore store(std::nullopt, scene, 1);
  store.begin_step("quad", std::nullopt);
  core::UvMap& map = *store.session("quad", std::nullopt)->map;
  // A copy of the corner UVs before the change, which the failed step has to restore.
  const std::vector<float> kept = map.corner_uvs;
  map.set_vertex_uv(0, 100.0, 0);  // QESH's UVs reach about ±8
  core::Result<void> ended = store.end_step("quad", std::nullopt);
  ASSERT_FALSE(ended);
  EXPECT_NE(ended.error().find("outside the +/-"), std::string::npos) << ended.error();
  // The write to the mesh is refused, so the map goes back as well and the two stay in agreement.
  // The step leaves no undo entry and does not mark the mesh as unsaved.
  EXPECT_EQ(scene.uv_maps.at("quad")->corner_uvs, kept);
  EXPECT_FALSE(store.can_undo());
  EXPECT_TRUE(scene.edits.unsaved_meshes.empty());
}

TEST(SceneHistory, MaterialEditsMergeUnderOneTokenAndVanishedMaterialsStayListed) {
  OpenScene scene = tiny_scene();
  auto& document = scene.bundle.document;
  const auto shininess = [&] { return *document.manifest.materials.at(0).shininess; };
  for (double value : {40.0, 50.0, 60.0}) {
    // The old value has to be read before the edit is applied, as it is what undo will restore.
    const core::MaterialValue previous =
        core::material_field_value(document.manifest.materials.at(0), *core::material_field_by_key("shininess"));
    ASSERT_TRUE(core::apply_material_edits(document, "paint", "shininess", core::MaterialValue::number(value)));
    record_material_edit(scene, 7, "paint", "shininess", previous);
  }
  // The three edits share token 7 and merge into one entry, while the edit count still rises by
  // one for each.
  EXPECT_EQ(scene.edits.undo.size(), 1u);
  EXPECT_EQ(scene.edit_count, 3u);
  EXPECT_TRUE(scene.unsaved_material_edits);
  const std::uint64_t revision = scene.revision;
  EXPECT_EQ(step_scene_history(scene, true), "paint");
  // The merged entry keeps the value from before the first edit, so one undo goes from 60 past 50
  // and 40 to 32. Redo returns to 60, the last value set.
  EXPECT_EQ(shininess(), 32.0);
  // Stepping through a material edit leaves the scene's revision alone.
  EXPECT_EQ(scene.revision, revision);
  EXPECT_EQ(step_scene_history(scene, false), "paint");
  EXPECT_EQ(shininess(), 60.0);
  // Undone once more so that the redo list holds an entry, which the new edit below must then
  // clear.
  EXPECT_EQ(step_scene_history(scene, true), "paint");

  // Without a token every change is its own step; an entry naming a gone material stays where it was.
  record_scene_edit(scene, scene_edit::Material{std::nullopt, "gone", "shininess", core::MaterialValue::number(1)});
  EXPECT_TRUE(scene.edits.redo.empty());
  // The step reports nothing done and leaves the entry on the undo list, without passing it to
  // redo. Dropping it would lose the edit silently.
  EXPECT_EQ(step_scene_history(scene, true), std::nullopt);
  EXPECT_EQ(scene.edits.undo.size(), 1u);
  EXPECT_TRUE(scene.edits.redo.empty());
  EXPECT_EQ(step_scene_history(scene, false), std::nullopt);
}

TEST(SceneHistory, AUvEntryThatCannotBeWrittenStaysOnItsList) {
  OpenScene scene = tiny_scene();
  SceneStore store(std::nullopt, scene, 1);
  drag_vertex(store, 0.5);
  // The entry now has one value more than the mesh has room for, so writing it back must fail. An
  // entry that could not be applied must not move to the redo list.
  std::get<scene_edit::Uv>(scene.edits.undo.back()).corner_uvs.push_back(0);  // one value too many
  EXPECT_EQ(step_scene_history(scene, true), std::nullopt);
  EXPECT_EQ(scene.edits.undo.size(), 1u);
  EXPECT_TRUE(scene.edits.redo.empty());
}

TEST(SceneHistory, TheUnsavedMarkFollowsWhetherTheSceneDiffersFromWhatWasLastSavedOrOpened) {
  // The tiny scene with a second texture to point the material's slot at.
  OpenScene scene = tiny_scene(
      R"({"manifestVersion":9,"sceneName":"tiny","assets":{"meshes":[{"id":"quad","file":"quad.qesh","material":"paint"}],)"
      R"("materials":[{"id":"paint","textureSlots":[{"kind":"diffuse","texture":"tex"}]}],"textures":[)"
      R"({"id":"tex","path":"tex.zorb","embedded":true},{"id":"other","path":"other.zorb","embedded":true}]},)"
      R"("nodes":[{"i":0,"n":"quad","type":"mesh","mesh":"quad"}],"roots":[0]})");
  SceneStore store(std::nullopt, scene, 1);
  const auto shininess = [&](double value) {
    ASSERT_TRUE(
        *set_scene_material_field(scene, "paint", "shininess", core::MaterialValue::number(value), std::nullopt));
  };
  // Wrapped in a helper so that a step that finds nothing to do is reported and does not pass for
  // a history move.
  const auto step = [&](bool undo) { ASSERT_TRUE(step_scene_history(scene, undo)); };

  // Undone back to the scene as opened, and redone.
  shininess(7);
  // Undoing the one edit leads back to the scene as opened, which counts as having nothing unsaved
  // although an edit was made and can be redone.
  step(true);
  EXPECT_FALSE(has_unsaved_changes(scene));
  step(false);
  EXPECT_TRUE(has_unsaved_changes(scene));

  // Saved after a drag: away from that state and back to it, by undo and by redo.
  drag_vertex(store, 0.5);
  // The save falls after two steps, the shininess of 7 and the drag to 0.5. From here on this is
  // the state that counts as saved.
  mark_scene_saved(scene);
  step(true);
  // One step back from the save, only the mesh differs from what was saved, so only it is marked.
  EXPECT_EQ(scene.edits.unsaved_meshes, std::set<std::string>{"quad"});
  step(false);
  EXPECT_FALSE(has_unsaved_changes(scene));
  step(true);
  // Two steps back is the scene as opened. It was clean before the save but is not now, as the
  // saved files hold both edits.
  step(true);
  EXPECT_TRUE(has_unsaved_changes(scene)) << "as opened is not as saved";
  step(false);
  step(false);
  EXPECT_FALSE(has_unsaved_changes(scene));

  // A drag that ends where it began is no change: the saved state stays one undo away.
  store.begin_step("quad", std::nullopt);
  // The empty drag must not add a step, or the single undo after the shininess of 9 would not land
  // on the saved state.
  ASSERT_TRUE(store.end_step("quad", std::nullopt));
  shininess(9);
  step(true);
  EXPECT_FALSE(has_unsaved_changes(scene));

  // A new edit below the saved state leaves it out of reach.
  step(true);
  // The drag to 0.25 replaces the one to 0.5 as the second step and empties the redo list. Two
  // steps are done again, but they are not the two that were saved, so counting steps alone would
  // give the wrong answer.
  drag_vertex(store, 0.25);
  step(true);
  // One step is done here and the saved state was on the dropped branch, so no undo or redo can
  // make the scene clean until the next save.
  EXPECT_TRUE(has_unsaved_changes(scene));

  // A change the history does not hold stays whatever is undone.
  step(false);
  mark_scene_saved(scene);
  shininess(11);
  // Pointing the slot at another texture is not kept in the history. The undo that follows takes
  // back the shininess of 11 but not this, so the scene stays unsaved.
  ASSERT_TRUE(*assign_diffuse_slot(scene, "paint", "other"));
  step(true);
  EXPECT_TRUE(has_unsaved_changes(scene));
}

// The mesh hangs on node 1 under an empty node 0, which lets a test start from a node that has
// nothing to unwrap.
const std::string kTwoNodes =
    R"({"manifestVersion":9,"sceneName":"two","assets":{"meshes":[{"id":"quad","file":"quad.qesh","material":"paint"}],)"
    R"("materials":[{"id":"paint","textureSlots":[{"kind":"diffuse","texture":"tex"}]}],)"
    R"("textures":[{"id":"tex","path":"tex.zorb","embedded":true}]},)"
    R"("nodes":[{"i":0,"n":"root","type":"empty"},{"i":1,"n":"Quad","type":"mesh","mesh":"quad","parent":0}],"roots":[0]})";

TEST(SceneStoreDescribe, TargetsRowsAndTexelGrids) {
  OpenScene scene = tiny_scene(kTwoNodes, qesh_quad_grid(1, 1), indexed(256, 256));
  SceneStore store(0, scene, 5);        // node 0 has no mesh
  UvDescription d = store.describe(3);  // past the one row
  EXPECT_TRUE(d.has_map);
  // The subject joins the number given to the store, the node and the mesh key. Node 0 was asked
  // for, but node 1 is the one with a mesh, hence "5/1/quad".
  EXPECT_EQ(d.subject, "5/1/quad");
  EXPECT_EQ(d.title, "Quad \xC2\xB7 quad");
  EXPECT_EQ(d.mesh_key, "quad");
  EXPECT_EQ(d.slots, (std::vector<UvSlotLabel>{{"paint", "tex"}}));
  // Row 3 does not exist, so the description falls back to the one row there is.
  EXPECT_EQ(d.slot, 0u);
  EXPECT_EQ(d.texture_key, "tex");
  EXPECT_EQ(d.vertex_count, 4u);
  EXPECT_EQ(d.texture_width, 256u);
  // The palette is counted in bytes: four colours of four bytes each.
  EXPECT_EQ(d.palette->size(), 16u);
  EXPECT_EQ(d.message, std::nullopt);
  EXPECT_EQ(d.slot_message, std::nullopt);
  EXPECT_EQ(d.texel_width, 256.0);

  // A result size takes over as the texel grid when it fits the texture: 256 / 64 is a whole 4.
  // With 100 the quotient is 2.56, and the grid stays at the texture's own 256.
  scene.result_sizes["tex"] = {64, 64};
  d = store.describe(0);
  EXPECT_EQ(d.texel_width, 64.0);
  EXPECT_EQ(d.texel_height, 64.0);
  scene.result_sizes["tex"] = {100, 100};
  EXPECT_EQ(store.describe(0).texel_width, 256.0);
}

TEST(SceneStoreDescribe, NoMeshAndNoUvs) {
  // The helper still puts its mesh into the bundle, but no node uses it, and a mesh without a node
  // is not a target.
  OpenScene empty =
      tiny_scene(R"({"manifestVersion":9,"sceneName":"e","nodes":[{"i":0,"n":"root","type":"empty"}],"roots":[0]})");
  SceneStore none(std::nullopt, empty, 9);
  const UvDescription d = none.describe(0);
  EXPECT_EQ(d.message, "This scene has no mesh to unwrap.");
  // With no node and no mesh to name, the subject is just the store's number.
  EXPECT_EQ(d.subject, "9");
  EXPECT_FALSE(d.has_map);
  EXPECT_TRUE(d.slots.empty());

  qesh::QeshModel bare = qesh_quad_grid(1, 1);
  // Dropping the loop attributes removes the UVs, so the mesh is still found but there is no map
  // to edit.
  bare.loopAttributes = {};
  OpenScene scene = tiny_scene(testing::tiny_manifest(), bare);
  SceneStore store(std::nullopt, scene, 1);
  const UvDescription no_uv = store.describe(0);
  EXPECT_EQ(no_uv.message, "This mesh carries no UV attribute.");
  EXPECT_FALSE(no_uv.has_map);
  // The material slot is still listed, although no texture is chosen for it.
  EXPECT_EQ(no_uv.slots.size(), 1u);
  EXPECT_EQ(no_uv.texture_key, std::nullopt);
  const std::vector<std::uint64_t> one{0};
  // Without a map the calls do nothing and report no error: some return a count of 0, others an
  // empty optional. None of them leaves an undo entry or raises the revision, as the last two
  // checks show.
  EXPECT_EQ(store.snap("quad", std::nullopt, core::SnapMode::Corner, 16, 8).value(), 0u);
  EXPECT_EQ(store.mirror("quad", one, {}), std::nullopt);
  EXPECT_EQ(store.transform("quad", one, core::TurnKind::HalfTurn, "tex", true, 0), std::nullopt);
  EXPECT_EQ(store.fill_unused("quad", "tex", 1).value(), 0u);
  EXPECT_EQ(store.solidify_unused("quad", "tex").value(), 0u);
  EXPECT_EQ(store.background_colour("quad", "tex"), std::nullopt);
  EXPECT_FALSE(store.can_undo());
  EXPECT_EQ(store.revision(), 0u);
}

TEST(SceneStoreDescribe, PixelBlockersInTheirOrder) {
  // An empty answer means the pixels may be edited. It is turned into "(none)" so that each case
  // can be compared as text.
  const auto blocker = [](OpenScene& scene, std::optional<std::string_view> texture) {
    return texel_edit_blocker(scene, texture).value_or("(none)");
  };
  OpenScene scene = tiny_scene();
  EXPECT_EQ(blocker(scene, std::nullopt), "This material slot has no texture to move pixels in");
  EXPECT_EQ(blocker(scene, "tex"), "(none)");
  // The causes are added from the weakest to the strongest, and earlier ones are mostly left in
  // place. Each new message therefore shows that its cause is looked at before the ones already
  // there.
  scene.paint_notes["tex"] = "a note";
  EXPECT_EQ(blocker(scene, "tex"), "a note");
  scene.bundle.textures[0].image.sdf.emplace();
  EXPECT_EQ(blocker(scene, "tex"),
            "'tex' has an SDF alpha plane, which moving its texels would leave behind \xE2\x80\x94 move its UVs only "
            "(Island), or edit it where the plane was made (Aseprite, or the zorb CLI)");
  scene.bundle.textures.clear();
  EXPECT_EQ(blocker(scene, "tex"), "'tex' did not load, so there are no pixels to edit here");
  // The texture is still not loaded here, yet being shared is the reason given, so that check
  // comes first.
  scene.bundle.document.manifest.textures[0].embedded = false;
  EXPECT_EQ(
      blocker(scene, "tex"),
      "'tex' is shared at the assets root, and saving a bundle does not write files other scenes use \xE2\x80\x94 "
      "so its pixels cannot be edited here");

  // 8193 × 8192 is 67,117,056 texels, which is 8,192 over the limit of 67,108,864. A texture of
  // 8192 × 8192 would sit exactly on it.
  OpenScene big = tiny_scene(testing::tiny_manifest(), qesh_quad_grid(1, 1), indexed(8193, 8192));
  EXPECT_EQ(blocker(big, "tex"),
            "This texture is too large to edit its pixels here (8193\xC3\x97"
            "8192 is more than 67,108,864 texels)");
  // The same limit stops the grid from being made, so callers have to expect a null pointer.
  EXPECT_EQ(ensure_paint_grid(big, "quad", "tex"), nullptr);
}

TEST(SceneStore, PaintedRgbaGridsFollowTheirSourceStamp) {
  OpenScene scene = tiny_scene();
  auto pixels = std::make_shared<const std::vector<std::uint8_t>>(16 * 8 * 4, 9);
  // The source stands for image 42 at stamp 3, with 512 bytes for its 16 × 8 RGBA pixels. While it
  // is set, the grid is made from it and not from the bundle's indexed image.
  scene.paint_sources["tex"] = ImagePaintSource{pixels, 42, 3, 16, 8};
  SceneStore store(std::nullopt, scene, 1);
  auto filled = store.fill_unused("quad", "tex", 0xff0000ffu);
  ASSERT_TRUE(filled);
  // The quad covers the whole texture, so only the margin is unused.
  EXPECT_EQ(scene.paint_grids.at("tex").kind, core::PaintKind::Rgba);
  EXPECT_EQ(scene.paint_grids.at("tex").source_revision, 3u);
  // Filling only the margin already marks the texture as painted, so its pixels wait for Images
  // like those of any other paint step.
  EXPECT_EQ(scene.painted_textures, std::set<std::string>{"tex"});
  EXPECT_TRUE(std::get<scene_edit::Uv>(scene.edits.undo.back()).texels.has_value());

  // While painted pixels wait for Images, a newer stamp does not rebuild the grid.
  scene.paint_sources["tex"].source_stamp = 4;
  // The grid keeps revision 3 although the source is at 4. Rebuilding it now would lose painted
  // pixels that have not been handed over.
  EXPECT_EQ(ensure_paint_grid(scene, "quad", "tex")->source_revision, 3u);
  const std::optional<PaintedPixels> taken = take_painted_pixels(scene, "tex");
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->image, 42u);
  // The fill touched just the margin, which is not part of what is handed over, so the bytes equal
  // the source. Taking them also clears the painted mark.
  EXPECT_EQ(taken->rgba, *pixels);
  EXPECT_TRUE(scene.painted_textures.empty());
  // Source and grid are both set to stamp 5, so the next ensure_paint_grid sees them agree and has
  // no reason to rebuild.
  mark_texture_synced(scene, "tex", 5);
  EXPECT_EQ(scene.paint_sources.at("tex").source_stamp, 5u);
  EXPECT_EQ(ensure_paint_grid(scene, "quad", "tex")->source_revision, 5u);

  // A newer source rebuilds the grid and takes the old patches out of the history.
  const std::uint64_t revision = scene.revision;
  // Nothing painted is waiting any more, so this newer stamp does lead to a rebuild. The undo
  // entry itself stays, but loses its texels: they belong to the old pixels and would overwrite
  // the new ones.
  scene.paint_sources["tex"].source_stamp = 6;
  EXPECT_EQ(ensure_paint_grid(scene, "quad", "tex")->source_revision, 6u);
  EXPECT_GT(scene.revision, revision);
  EXPECT_FALSE(std::get<scene_edit::Uv>(scene.edits.undo.back()).texels.has_value());
}

TEST(SceneStore, ChangedTexturesAreTakenSortedAndIslandsOutsideCounted) {
  OpenScene scene = tiny_scene();
  scene.texel_changed_textures = {"b", "a", "c"};
  // Taking the names also empties the set, so a change is handed out once.
  EXPECT_EQ(take_changed_textures(scene), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_TRUE(scene.texel_changed_textures.empty());

  SceneStore store(std::nullopt, scene, 1);
  // The untouched quad reaches exactly to the edges of the texture, and that still counts as
  // inside.
  EXPECT_TRUE(islands_outside_texture(scene).empty());
  // One vertex at u = 1.5 puts the quad's island past the right edge. The mesh has a single
  // island, so the count is 1.
  drag_vertex(store, 1.5);
  EXPECT_EQ(islands_outside_texture(scene), (std::vector<std::pair<std::string, std::uint64_t>>{{"quad", 1}}));
}

}  // namespace
}  // namespace vantolin::ui

namespace vantolin::ui {
namespace {

// A quarter turn of a 16 × 16 island's texels is numpy's rot90 of that region (clockwise on the
// texture as it is shown, rows top-down), checked on PNGs read back with PIL.
TEST(SceneStoreInterop, AQuarterTurnOfAnIslandsTexelsIsNumpysRot90) {
  OpenScene scene = tiny_scene();
  std::vector<std::uint8_t> rgba(64 * 64 * 4);
  // A fixed seed gives the same noise in every run. Noise has no symmetry, so a turn the wrong way
  // or a shifted region cannot match by chance.
  std::uint32_t seed = 12345;
  // The unsigned product is meant to wrap at 32 bits, and the top byte of each new state is used.
  for (std::uint8_t& b : rgba) b = std::uint8_t((seed = seed * 1664525u + 1013904223u) >> 24);
  for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  auto pixels = std::make_shared<const std::vector<std::uint8_t>>(rgba);
  // The source is 64 × 64 while the bundle's texture is 16 × 8, so the texel positions below
  // follow the source's size.
  scene.paint_sources["tex"] = ImagePaintSource{pixels, 1, 1, 64, 64};
  SceneStore store(std::nullopt, scene, 1);
  // The island covers texels x 16..32, y 32..48 (v runs up).
  store.begin_step("quad", std::nullopt);
  core::UvMap& map = *store.session("quad", std::nullopt)->map;
  // Both axes are scaled to a quarter and moved by a quarter, so 0..1 becomes 0.25..0.5, which is
  // 16..32 on 64 texels. Since v runs up, rows counted from the top are 64 - 32 = 32 to 64 - 16 =
  // 48.
  for (std::uint64_t v = 0; v < map.vertex_count; ++v)
    map.set_vertex_uv(v, 0.25 + map.vertex_uvs[2 * v] * 0.25, 0.25 + map.vertex_uvs[2 * v + 1] * 0.25);
  ASSERT_TRUE(store.end_step("quad", std::nullopt));

  const std::vector<std::uint64_t> all{0, 1, 2, 3};
  auto moved = store.transform("quad", all, core::TurnKind::Clockwise, "tex", true, 0);
  ASSERT_TRUE(moved && *moved) << (moved ? moved->error() : "nothing");
  const std::optional<std::vector<std::uint8_t>> after = core::painted_texture_rgba(scene.paint_grids.at("tex"));
  ASSERT_TRUE(after);
  // Makes sure that the turn changed something before the outside check is run.
  ASSERT_NE(*after, rgba);

  const auto dir = core::testing::scratch_dir("scene-store-rot90");
  core::testing::write_file(dir / "before.png", core::encodeRgba8(rgba, 64, 64, 6).value());
  core::testing::write_file(dir / "after.png", core::encodeRgba8(*after, 64, 64, 6).value());
  // numpy takes rows before columns, so [32:48, 16:32] is the island's region, and k=-1 is a
  // clockwise quarter turn. A mismatch exits with 3, while an uncaught Python error exits with 1,
  // which keeps the two apart.
  core::testing::write_text(dir / "check.py", R"(
import sys
import numpy as np
from PIL import Image
b = np.array(Image.open(sys.argv[1]).convert("RGBA"))
a = np.array(Image.open(sys.argv[2]).convert("RGBA"))
sys.exit(0 if np.array_equal(a[32:48, 16:32], np.rot90(b[32:48, 16:32], k=-1)) else 3)
)");
  EXPECT_EQ(core::testing::run(std::string(core::testing::kPython) + " " + (dir / "check.py").string() + " " +
                               (dir / "before.png").string() + " " + (dir / "after.png").string()),
            0)
      << "the turned region differs from numpy.rot90 (or Debian's python3 with numpy and PIL is missing)";
}

}  // namespace
}  // namespace vantolin::ui
