// The Models UV store: undo steps over UVs and pixels, the whole edits, keys, slots and the
// description of the selected model.
#include "vantolin-ui/models/uv_store.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "vantolin-ui/images/open_image.h"
#include "vantolin-ui/images/paint_handback.h"
#include "vantolin-ui/images/replace_content.h"
#include "vantolin-ui/tests/uv_store_rig.h"

namespace vantolin::ui {
namespace {

using testing::UvRig;

// Vertex numbers of one island in the fixture, so an edit that moves the whole island reports 4.
const std::vector<std::uint64_t> kIslandA{0, 1, 2, 3};

// Holds copies of the vectors, so later edits through the rig leave an earlier snapshot as it was.
struct Snapshot {
  std::vector<float> corner_uvs, vertex_uvs;
  std::vector<std::uint32_t> pixels;
  // Bit for bit, so that a NaN equals itself.
  bool operator==(const Snapshot& o) const {
    auto same = [](const auto& a, const auto& b) {
      // The sizes are compared first, so memcmp cannot read past the shorter vector. Comparing
      // bytes also tells 0.0 from -0.0, which the float operator would not.
      return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof a[0]) == 0;
    };
    return same(corner_uvs, o.corner_uvs) && same(vertex_uvs, o.vertex_uvs) && pixels == o.pixels;
  }
};

Snapshot snapshot(UvRig& rig) { return {rig.map().corner_uvs, rig.map().vertex_uvs, rig.grid().rgba}; }

// A rig with the islands model read and its texture's grid built by a description.
struct Opened : UvRig {
  Opened() {
    open("islands.glb", testing::islands_glb());
    // Describing has a side effect the tests depend on: it builds the paint grid. It has to come
    // after open and before anything reads rig.grid().
    const UvDescription d = store.describe(0);
    EXPECT_EQ(d.texture_key, key());
  }
};

TEST(ModelsUvStore, UndoAndRedoRestoreUvsAndPixelsByteForByte) {
  Opened rig;
  const Snapshot before = snapshot(rig);
  // Gathers the revision after each change. It has to rise on undo and redo too, never going back
  // to the number an earlier state had.
  std::vector<std::uint64_t> revisions{rig.store.revision()};
  // The result has two layers: an empty optional means there was nothing to work on, and an inner
  // error means the edit was tried and refused. Both are tested before the report is read.
  auto turned = rig.store.transform("1", kIslandA, core::TurnKind::Clockwise, rig.key(), true, 0xFF00FF00u);
  ASSERT_TRUE(turned && *turned) << (turned ? turned->error() : "nothing");
  EXPECT_EQ(**turned, (TransformReport{4, true, 0, 0}));
  const Snapshot after = snapshot(rig);
  EXPECT_NE(after.vertex_uvs, before.vertex_uvs);
  EXPECT_NE(after.pixels, before.pixels);
  EXPECT_TRUE(rig.state().uvs_dirty);
  EXPECT_TRUE(rig.models.paint.pending_paint.contains(rig.image()));
  revisions.push_back(rig.store.revision());

  // Going round twice checks that an entry survives being passed between the undo and redo lists
  // more than once. One undo empties the list, so the UV and pixel changes of a transform share a
  // single entry.
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(rig.store.undo());
    EXPECT_EQ(snapshot(rig), before);
    revisions.push_back(rig.store.revision());
    EXPECT_FALSE(rig.store.can_undo());
    ASSERT_TRUE(rig.store.redo());
    EXPECT_EQ(snapshot(rig), after);
    revisions.push_back(rig.store.revision());
    EXPECT_FALSE(rig.store.can_redo());
  }
  for (std::size_t i = 1; i < revisions.size(); ++i) EXPECT_GT(revisions[i], revisions[i - 1]) << i;
  EXPECT_FALSE(rig.store.redo());
}

TEST(ModelsUvStore, SeventyEditsLeaveSixtyFourUndos) {
  Opened rig;
  for (int i = 0; i < 70; ++i) {
    // With no texture key and pixel moving off, these steps hold UVs alone. Of the 70 entries the
    // oldest 6 are dropped, so undoing everything does not lead back to the opened map.
    auto flipped = rig.store.transform("1", kIslandA, core::TurnKind::FlipTopBottom, std::nullopt, false, 0);
    ASSERT_TRUE(flipped && *flipped);
  }
  EXPECT_EQ(rig.state().undo.size(), 64u);
  int undone = 0;
  while (rig.store.undo()) ++undone;
  EXPECT_EQ(undone, 64);
  EXPECT_EQ(rig.state().redo.size(), 64u);  // the pushes onto redo are not trimmed past 64 either
}

// Each row runs steps on a fresh rig and checks what is left.
TEST(ModelsUvStore, SequencesOfSteps) {
  // The steps are captureless lambdas held as plain function pointers, so a row reaches its state
  // through the rig it is given. The four flags are what must hold once the steps have run.
  struct Case {
    const char* name;
    void (*run)(UvRig&);
    bool can_undo, can_redo, uvs_dirty, pending_paint;
  };
  const std::vector<Case> cases{
      {"an empty step with nothing to undo",
       [](UvRig& r) {
         // Closing a step in which nothing changed succeeds but records no entry, so there is
         // still nothing to undo.
         r.store.begin_step("1", std::nullopt);
         EXPECT_TRUE(r.store.end_step("1", std::nullopt));
       },
       false, false, false, false},
      {"an empty step after an edit",
       [](UvRig& r) {
         ASSERT_EQ(*r.store.snap("1", kIslandA, core::SnapMode::Centre, 16, 16), 4u);
         // The snap has set the flag, so it is cleared by hand; if it is set at the end, the empty
         // step did it. The revision must stand still as well, and the one undo left is the
         // snap's.
         r.state().uvs_dirty = false;
         const auto revision = r.store.revision();
         r.store.begin_step("1", r.key());
         EXPECT_TRUE(r.store.end_step("1", r.key()));
         EXPECT_EQ(r.store.revision(), revision);
       },
       true, false, false, false},
      {"an edit after an undo that changes nothing",
       [](UvRig& r) {
         ASSERT_EQ(*r.store.snap("1", std::nullopt, core::SnapMode::Centre, 16, 16), 12u);
         ASSERT_TRUE(r.store.undo());
         r.state().uvs_dirty = false;
         // The undo left an entry to redo, yet the row expects none afterwards: an edit drops the
         // redo list even when it moves no vertex. It adds no undo entry and does not mark the UVs
         // dirty.
         EXPECT_EQ(*r.store.snap("1", std::nullopt, core::SnapMode::Free, 16, 16), 0u);
       },
       false, false, false, false},
      {"painting alone", [](UvRig& r) { EXPECT_GT(*r.store.fill_unused("1", r.key(), 0xFF0000FFu), 0u); }, true, false,
       false, true},
      {"a failing mirror",
       [](UvRig& r) {
         const Snapshot before = snapshot(r);
         // The second value is the tolerance, and -1 is refused with an error inside a filled
         // optional. Neither the map nor the undo list may change.
         auto mirrored = r.store.mirror("1", kIslandA, {std::nullopt, -1, core::MirrorAxis::U, false});
         ASSERT_TRUE(mirrored);
         EXPECT_EQ(mirrored->error(), "a mirror tolerance must be a distance; got -1");
         EXPECT_EQ(snapshot(r), before);
       },
       false, false, false, false},
      {"a failing transform",
       [](UvRig& r) {
         // Written straight into the map, past the store, so it makes no step of its own. Vertex 0
         // belongs to the island being turned, which forces the transform to fail. The snapshot is
         // taken after this line and therefore contains the NaN.
         r.map().set_vertex_uv(0, std::numeric_limits<double>::quiet_NaN(), 0.5);
         const Snapshot before = snapshot(r);
         auto turned = r.store.transform("1", kIslandA, core::TurnKind::HalfTurn, r.key(), true, 0);
         ASSERT_TRUE(turned);
         EXPECT_EQ(turned->error(),
                   "the transform would put a UV at (NaN, NaN), outside the +/-3.4028234663852886e+38 the format "
                   "holds");
         EXPECT_EQ(snapshot(r), before);
       },
       false, false, false, false},
      {"a transform asked to move pixels without a texture",
       [](UvRig& r) {
         // Asking for pixels without naming a texture counts as nothing to do: the optional is
         // empty, with no error message.
         EXPECT_FALSE(r.store.transform("1", kIslandA, core::TurnKind::Clockwise, std::nullopt, true, 0));
       },
       false, false, false, false},
      {"a transform of nothing",
       [](UvRig& r) { EXPECT_FALSE(r.store.transform("1", {}, core::TurnKind::Clockwise, r.key(), false, 0)); }, false,
       false, false, false},
      {"a cancelled step",
       [](UvRig& r) {
         const Snapshot before = snapshot(r);
         const auto revision = r.store.revision();
         r.store.begin_step("1", r.key());
         // Both edits bypass the store's own operations, as a drag would. The cancel has to put
         // back UVs and pixels from what begin_step kept.
         r.map().set_vertex_uv(1, 0.9, 0.9);
         // Flipping one bit makes the texel differ whatever its value was.
         r.grid().rgba[0] ^= 1;
         r.store.cancel_step("1");
         EXPECT_EQ(snapshot(r), before);
         // The content is back where it started, but the revision still moves on, since the map
         // and grid were rewritten.
         EXPECT_GT(r.store.revision(), revision);
       },
       false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Opened rig;
    // A failed ASSERT inside a row returns from its lambda alone, so the four checks below still
    // run.
    c.run(rig);
    EXPECT_EQ(rig.store.can_undo(), c.can_undo);
    EXPECT_EQ(rig.store.can_redo(), c.can_redo);
    EXPECT_EQ(rig.state().uvs_dirty, c.uvs_dirty);
    EXPECT_EQ(rig.models.paint.pending_paint.contains(rig.image()), c.pending_paint);
  }
}

TEST(ModelsUvStore, AnEntryWhoseTextureWasRebuiltUndoesUvsOnly) {
  Opened rig;
  const Snapshot before = snapshot(rig);
  ASSERT_TRUE(*rig.store.transform("1", kIslandA, core::TurnKind::Clockwise, rig.key(), true, 0));
  // Emptied by hand so that the last check of the test can show that the undo queues no paint.
  rig.models.paint.pending_paint.clear();  // as if Images had taken the paint

  std::vector<std::uint8_t> blue(16 * 16 * 4, 0);
  // Starts at byte 2 of the four and sets it and the next one, giving opaque blue with red and
  // green left at 0.
  for (std::size_t i = 2; i < blue.size(); i += 4) blue[i] = blue[i + 1] = 255;
  // Gives the image a new source behind the store's back, so the texels saved in the undo entry
  // belong to pixels that are gone.
  ASSERT_TRUE(apply_painted_pixels(rig.images, rig.image(), blue, 16, 16, true, core::codecless_codecs()));
  const auto revision = rig.store.revision();
  ASSERT_TRUE(rig.store.describe(0).texture_key);  // rebuilds the grid from the new source
  EXPECT_GT(rig.store.revision(), revision);
  const std::vector<std::uint32_t> rebuilt = rig.grid().rgba;

  // The undo still succeeds because its UV half applies. The blue grid is left alone, and the
  // entry moved to redo carries no patch, so a redo cannot bring old texels back either.
  ASSERT_TRUE(rig.store.undo());
  EXPECT_EQ(rig.map().vertex_uvs, before.vertex_uvs);
  EXPECT_EQ(rig.grid().rgba, rebuilt);
  ASSERT_EQ(rig.state().redo.size(), 1u);
  EXPECT_FALSE(rig.state().redo[0].patch);
  EXPECT_FALSE(rig.models.paint.pending_paint.contains(rig.image()));
}

TEST(ModelsUvStore, AStepClosesOnTheModelItWasOpenedOn) {
  Opened rig;
  rig.open("second.glb", testing::islands_glb());
  // The second model has been opened by now, so model 1 is selected explicitly before the step
  // begins.
  rig.models.selected = 1;
  const std::uint32_t old_texel = rig.grid(1).rgba[5];
  rig.store.begin_step("1", rig.key(1));
  rig.grid(1).rgba[5] = 0x12345678u;
  // The selection moves while the step is open. Closing it must add the entry to model 1, and the
  // undo list of model 2 must stay empty.
  rig.models.selected = 2;  // a command mid-drag
  EXPECT_TRUE(rig.store.end_step("1", rig.key(1)));
  EXPECT_TRUE(rig.state(2).undo.empty());
  ASSERT_EQ(rig.state(1).undo.size(), 1u);
  ASSERT_TRUE(rig.state(1).undo[0].patch);
  EXPECT_EQ(rig.state(1).undo[0].image, rig.image(1));
  // undo() takes no model key and works on the selected model, so model 1 has to be selected again
  // first.
  rig.models.selected = 1;
  ASSERT_TRUE(rig.store.undo());
  EXPECT_EQ(rig.grid(1).rgba[5], old_texel);
}

TEST(ModelsUvStore, TextureKeys) {
  struct Case {
    const char* key;
    std::optional<std::uint64_t> value;
  };
  // A key is a run of digits with at most one leading plus; leading zeros are fine.
  // 18446744073709551615 is the largest 64-bit value, and one more gives no key instead of
  // wrapping round to 0. Spaces, minus signs and trailing letters are refused.
  const std::vector<Case> cases{
      {"42", 42},
      {"+42", 42},
      {"0042", 42},
      {"18446744073709551615", std::numeric_limits<std::uint64_t>::max()},
      {"18446744073709551616", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"-1", std::nullopt},
      {"++4", std::nullopt},
      {"4 2", std::nullopt},
      {" 42", std::nullopt},
      {"42a", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_uv_key(c.key), c.value) << c.key;

  Opened rig;
  // The mesh key is not looked at, so any text opens the selected model's session. The added plus
  // shows that the texture key is parsed as a number, not compared as text.
  const auto session = rig.store.session("ignored", "+" + rig.key());
  ASSERT_TRUE(session);
  EXPECT_EQ(session->grid, &rig.grid());
  // A texture key that does not parse still gives a session, but its grid is null, so callers have
  // to test the pointer.
  EXPECT_FALSE(rig.store.session("1", "99999999999999999999")->grid);
  EXPECT_FALSE(rig.store.background_colour("1", "99999999999999999999"));
  EXPECT_EQ(rig.store.holder_name(), "the editor");
}

TEST(ModelsUvStore, SessionsOfferTheStepsStartingPixels) {
  Opened rig;
  EXPECT_FALSE(rig.store.session("1", rig.key())->base);
  // A copy, because the write through the session below lands in the rig's own grid.
  const std::vector<std::uint32_t> start = rig.grid().rgba;
  rig.store.begin_step("1", rig.key());
  auto live = rig.store.session("1", rig.key());
  ASSERT_TRUE(live && live->base);
  // Written directly through the session's pointer, with no call to announce it. The base must
  // keep the starting pixels while the live grid changes.
  live->grid->rgba[3] = 1;
  EXPECT_EQ(std::vector<std::uint32_t>(live->base->rgba.begin(), live->base->rgba.end()), start);
  // Without a texture key there is no base, even though a step is open.
  EXPECT_FALSE(rig.store.session("1", std::nullopt)->base);
  EXPECT_TRUE(rig.store.end_step("1", rig.key()));
  EXPECT_FALSE(rig.store.session("1", rig.key())->base);
  // The direct write was found when the step closed, so it can be undone like any other edit.
  ASSERT_TRUE(rig.store.undo());
  EXPECT_EQ(rig.grid().rgba, start);
}

TEST(ModelsUvStore, WholeEditsOverTheMap) {
  Opened rig;
  // Snap with every vertex: on a 16-texel grid the islands already sit on corners.
  EXPECT_EQ(*rig.store.snap("1", std::nullopt, core::SnapMode::Corner, 16, 16), 0u);
  EXPECT_EQ(*rig.store.snap("1", std::nullopt, core::SnapMode::Corner, 0, 16), 0u);  // no lattice, no NaN
  EXPECT_FALSE(rig.store.can_undo());
  // Corners lie at k/16 and centres at (k + 0.5)/16. A vertex at u 0.125, which is 2/16, is half a
  // texel from the nearest centre, so all 12 vertices move.
  EXPECT_EQ(*rig.store.snap("1", std::nullopt, core::SnapMode::Centre, 16, 16), 12u);
  EXPECT_TRUE(rig.store.can_undo());
  // Island A (u 0.125–0.375) mirrored onto the right of the line at 0.5.
  const std::vector<std::uint64_t> a_and_b{0, 1, 2, 3, 4, 5, 6, 7};
  auto mirrored = rig.store.mirror("1", a_and_b, {0.5, 0.2, core::MirrorAxis::U, false});
  ASSERT_TRUE(mirrored && *mirrored);
  // Each of the 8 vertices is counted once: alone, as one of the two in a pair, or on the line.
  EXPECT_EQ((*mirrored)->unpaired + 2 * (*mirrored)->pairs + (*mirrored)->on_line, 8u);
  // The centre snap is the first entry; the mirror adds a second if it moved something.
  EXPECT_EQ(rig.state().undo.size(), (*mirrored)->moved ? 2u : 1u);
  // A solidified texture takes its islands' colours; a second solidify changes nothing.
  EXPECT_GT(*rig.store.solidify_unused("1", rig.key()), 0u);
  EXPECT_EQ(*rig.store.solidify_unused("1", rig.key()), 0u);
  EXPECT_EQ(*rig.store.fill_unused("1", "77", 0), 0u);
  EXPECT_TRUE(rig.store.background_colour("1", rig.key()));
}

TEST(ModelsUvStore, NothingToWorkOnWithoutAReadyModel) {
  UvRig rig;
  // With no model open the snap reports 0 moved vertices, so its result can be dereferenced here.
  EXPECT_EQ(*rig.store.snap("1", std::nullopt, core::SnapMode::Corner, 16, 16), 0u);
  // The last argument leaves the UVs unread. The model exists, but sessions, mirrors and colours
  // come back empty and the fill counts 0.
  rig.open("islands.glb", testing::islands_glb(), false);
  EXPECT_FALSE(rig.store.session("1", std::nullopt));
  EXPECT_FALSE(rig.store.mirror("1", kIslandA, {}));
  EXPECT_EQ(*rig.store.fill_unused("1", rig.key(), 0), 0u);
  EXPECT_FALSE(rig.store.background_colour("1", rig.key()));
  EXPECT_FALSE(rig.store.can_undo());
  EXPECT_FALSE(rig.store.undo());
}

// The description while the UVs are read, then of the read map with its slots.
TEST(ModelsUvStoreDescribe, FollowsTheSelectedModel) {
  UvRig rig;
  // Slot 3 is asked for while no model is selected; the description answers with slot 0.
  UvDescription d = rig.store.describe(3);
  EXPECT_EQ(d.subject, "none");
  EXPECT_EQ(d.message, "Select a model to see its UVs.");
  EXPECT_FALSE(d.has_map);
  EXPECT_FALSE(d.mesh_key);
  EXPECT_EQ(d.slot, 0u);

  rig.open("islands.glb", testing::islands_glb(), false);
  rig.model().uv = UvReading{};
  d = rig.store.describe(0);
  // The subject joins the model's key to whether its UVs have been read, so it changes when the
  // reading ends though the model is the same.
  EXPECT_EQ(d.subject, "1/false");
  EXPECT_EQ(d.message, "Reading the UVs\xE2\x80\xA6");
  EXPECT_EQ(d.mesh_key, "1");
  EXPECT_EQ(d.title, "islands.glb");
  EXPECT_FALSE(d.has_map);
  EXPECT_FALSE(d.texture_key);
  const auto revision = rig.store.revision();
  rig.read_uvs(1);
  EXPECT_GT(rig.store.revision(), revision);
  // Slot 7 is beyond the two slots, and the description falls back to slot 0, not to the last one.
  d = rig.store.describe(7);
  EXPECT_EQ(d.subject, "1/true");
  EXPECT_FALSE(d.message);
  EXPECT_TRUE(d.has_map);
  EXPECT_EQ(d.uv_limit, double(std::numeric_limits<float>::max()));
  // The counts fit three separate quads of two triangles: 3 x 6 corners, 3 x 4 vertices and 3 x 5
  // edges, the diagonals included.
  EXPECT_EQ(d.corner_count, 18u);
  EXPECT_EQ(d.vertex_count, 12u);
  EXPECT_EQ(d.edge_count, 15u);
  EXPECT_EQ(d.island_count, 3u);
  EXPECT_EQ(d.material_count, 2u);
  EXPECT_EQ(d.slot, 0u);
  ASSERT_EQ(d.slots.size(), 2u);
  EXPECT_EQ(d.slots[0], (UvSlotLabel{"Paint", "Paint.png"}));
  EXPECT_EQ(d.slots[1], (UvSlotLabel{"(default material)", "(no texture)"}));
  EXPECT_EQ(d.texture_key, rig.key());
  EXPECT_EQ(d.texture_width, 16u);
  EXPECT_EQ(d.texel_width, 16);
  EXPECT_FALSE(d.slot_message);
  // Slot 1 exists, so it is kept even though it has no texture; the reason is given in
  // slot_message and no texture key is offered.
  d = rig.store.describe(1);
  EXPECT_EQ(d.slot, 1u);
  EXPECT_EQ(d.slot_message, "This material slot has no texture to move pixels in");
  EXPECT_FALSE(d.texture_key);

  rig.model().uv = UvFailed{"the bytes ran out"};
  EXPECT_EQ(rig.store.describe(0).message, "Reading the model's UVs failed: the bytes ran out");
  // A finished reading that found nothing differs from a failed one: the subject still ends in
  // "true", but the message says there are no UVs and the slot list is empty.
  rig.model().uv = UvReady{};
  d = rig.store.describe(0);
  EXPECT_EQ(d.message, "This model has no UVs (no primitive carries TEXCOORD_0).");
  EXPECT_EQ(d.subject, "1/true");
  EXPECT_TRUE(d.slots.empty());
}

TEST(ModelsUvStoreDescribe, SnapsOnTheTexelsOfTheResult) {
  Opened rig;
  ImageEntry* image = find_image(rig.images, rig.image());
  core::PipelineOutput quarter;
  quarter.width = quarter.height = 4;
  // A 4-texel result of a 16-texel texture divides it evenly, so snapping follows the coarser 4 x
  // 4 lattice. texture_width stays 16 because the grid still holds the source's texels.
  image->result = ImagePreview{quarter};
  const UvDescription d = rig.store.describe(0);
  EXPECT_EQ(d.texture_width, 16u);
  EXPECT_EQ(d.texel_width, 4);
  EXPECT_EQ(d.texel_height, 4);
  ASSERT_TRUE(rig.store.snap(*d.mesh_key, std::nullopt, core::SnapMode::Corner, d.texel_width, d.texel_height));
  // On a lattice of 4, uv * 4 has to be whole. Multiplying by 4 is exact in binary floating point,
  // so comparing for equality is sound.
  for (float uv : rig.map().corner_uvs) EXPECT_EQ(uv * 4, std::round(uv * 4)) << uv;
  quarter.width = 5;  // not a whole divisor: the texture's own texels
  // The preview holds a copy of quarter, so changing the width alone does nothing until it is
  // assigned again.
  image->result = ImagePreview{quarter};
  EXPECT_EQ(rig.store.describe(0).texel_width, 16);
}

// Material slots and where their textures come from.
TEST(ModelsUvStoreDescribe, SlotTexturesAndWhyTheyCannotBePainted) {
  Opened rig;
  ModelEntry& model = rig.model();
  UvEditState& state = rig.state();
  const std::uint64_t own = rig.image();
  core::MessageLog quiet;
  const std::uint64_t other = *open_image_bytes(
      rig.images, "other.png", std::nullopt,
      std::make_shared<const std::vector<std::uint8_t>>(testing::png_image(8, 8)), core::codecless_codecs(), quiet);
  // Slots: Paint, no material, an unnamed material, a locked texture's material.
  state.uv_data.materials.push_back({std::nullopt, ""});
  state.uv_data.materials.push_back({std::uint64_t{5}, "Rough"});
  // These are indices into materials, with an empty one for the primitives that have none. The
  // unnamed material at index 1 is labelled "material 2", counted from one.
  state.uv_mesh->material_slots = {0, std::nullopt, 1, 2};
  ModelTexture locked;
  locked.file_name = "rough.png";
  // Matches the 5 in the "Rough" material above, which is how the slot finds this texture. It has
  // no image id, and its status text is quoted in the slot's message.
  locked.image_index = 5;
  locked.status = "metallic-roughness, written back as it is";
  model.textures.push_back(locked);
  // A row without a material, so an image assigned to "bare" reaches the UV slot that has no
  // material either.
  PrimitiveSlot bare{std::nullopt, "bare", "bare", {}};
  model.before_slots.push_back(bare);

  struct Case {
    const char* name;
    // The lambdas capture nothing, so the two image ids, known only at run time, are passed in.
    void (*set)(ModelEntry&, std::uint64_t own, std::uint64_t other);
    std::vector<UvSlot> slots;
  };
  const std::string not_open = "The texture is not open in Images, so there is nothing to paint";
  const std::vector<Case> cases{
      {"as opened",
       [](ModelEntry&, std::uint64_t, std::uint64_t) {},
       {{true, own, "Paint", "Paint.png", std::nullopt},
        {false, 0, "(default material)", "(no texture)", "This material slot has no texture to move pixels in"},
        {false, 0, "material 2", "(no texture)", "This material slot has no texture to move pixels in"},
        {false, 0, "Rough", "(locked)",
         "This slot's texture is locked (metallic-roughness, written back as it is), so its pixels cannot be edited"}}},
      {"assigned images",
       [](ModelEntry& m, std::uint64_t own_image, std::uint64_t other_image) {
         m.slot_images["Paint"] = own_image;  // the texture record's own image: as the record
         m.slot_images["bare"] = other_image;
       },
       {{true, own, "Paint", "Paint.png", std::nullopt},
        {true, other, "(default material)", "other.png", std::nullopt},
        {false, 0, "material 2", "(no texture)", "This material slot has no texture to move pixels in"},
        {false, 0, "Rough", "(locked)",
         "This slot's texture is locked (metallic-roughness, written back as it is), so its pixels cannot be edited"}}},
      {"an assigned image no longer open, a texture removed from Images",
       [](ModelEntry& m, std::uint64_t, std::uint64_t) {
         // No open image has this id, so the slot cannot be painted and no file name is known. The
         // label then says where the assignment came from.
         m.slot_images["bare"] = 999;
         m.slot_images["Paint"].reset();  // as a removal leaves it
         m.textures[0].image_id.reset();
         m.textures[0].status = "removed from Images";
         m.textures[0].removed_from_images = true;
       },
       {{false, 0, "Paint", "Paint.png", not_open},
        {false, 0, "(default material)", "assigned in Models", not_open},
        {false, 0, "material 2", "(no texture)", "This material slot has no texture to move pixels in"},
        {false, 0, "Rough", "(locked)",
         "This slot's texture is locked (metallic-roughness, written back as it is), so its pixels cannot be edited"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every row starts from its own copy, so assignments do not pile up and the rig's model is
    // unchanged for the checks after the loop.
    ModelEntry copy = model;
    c.set(copy, own, other);
    EXPECT_EQ(model_uv_slots(copy, rig.images), c.slots);
  }
  EXPECT_TRUE(model_uv_slots(ModelEntry{}, rig.images).empty());
  // Now the live model is changed, to show that describe follows the assignment: the key and the
  // width of 8 are those of other.png.
  model.slot_images["bare"] = other;
  const UvDescription d = rig.store.describe(1);
  EXPECT_EQ(d.texture_key, std::to_string(other));
  EXPECT_EQ(d.texture_width, 8u);
  EXPECT_EQ(
      rig.store.describe(3).slot_message,
      "This slot's texture is locked (metallic-roughness, written back as it is), so its pixels cannot be edited");
}

TEST(ModelsUvStoreDescribe, ATextureOverTheGridLimitGetsNoGrid) {
  Opened rig;
  ImageEntry* image = find_image(rig.images, rig.image());
  // 8193 x 8192 is 67,117,056 texels, 8,192 over the limit of 67,108,864. Setting the size field
  // is enough to reach the check, with no buffer that large.
  image->size = {8193, 8192};
  image->source_revision += 1;  // its source changed: the old grid is stale
  const UvDescription d = rig.store.describe(0);
  EXPECT_FALSE(d.texture_key);
  // The literal is split after \x97 because a hex escape takes in all hex digits that follow, and
  // the 8192 would become part of it.
  EXPECT_EQ(d.slot_message,
            "This texture is too large to edit its pixels here (8193\xC3\x97"
            "8192 is more than 67,108,864 texels)");
  EXPECT_FALSE(rig.store.ensure_paint_grid(rig.image()));
  EXPECT_FALSE(rig.models.paint.paint_grids.contains(rig.image()));  // the stale grid went
  EXPECT_EQ(*rig.store.fill_unused("1", rig.key(), 0), 0u);
}

TEST(ModelsUvStore, ReleasedImagesLeaveTheUvPartsOfTheirSteps) {
  Opened rig;
  ASSERT_TRUE(*rig.store.transform("1", kIslandA, core::TurnKind::Clockwise, rig.key(), true, 0));
  const std::vector<float> turned = rig.map().vertex_uvs;
  // An open step holds the texture's starting pixels, so the release has to clear them from here
  // as well as from the finished undo entry.
  rig.store.begin_step("1", rig.key());
  release_image(rig.models, rig.image());
  EXPECT_FALSE(rig.models.pending_pixels.pixels);
  // Cancelling must cope with a step whose pixels have been taken away.
  rig.store.cancel_step("1");
  EXPECT_FALSE(rig.state().undo.at(0).patch);
  ASSERT_TRUE(rig.store.undo());
  // The entry lost its patch but kept its UVs, so the undo still turns the island back.
  EXPECT_NE(rig.map().vertex_uvs, turned);
  EXPECT_FALSE(rig.state().redo.at(0).patch);
}

TEST(ModelsUvStore, PaintReachesImagesAndStaysTheGrid) {
  Opened rig;
  ASSERT_GT(*rig.store.fill_unused("1", rig.key(), 0xFF0000FFu), 0u);
  const std::vector<std::uint32_t> painted = rig.grid().rgba;
  // Hands the queued paint to the image: the pending set empties and the image is marked as
  // painted.
  sync_painted_textures(rig.models.paint, rig.images, core::codecless_codecs(), rig.log);
  EXPECT_TRUE(rig.models.paint.pending_paint.empty());
  EXPECT_TRUE(rig.models.paint.painted_images.contains(rig.image()));
  // The hand-over changes the image's source, so the grid takes the same source revision. Without
  // that, the next describe would treat it as stale and rebuild it.
  EXPECT_EQ(rig.grid().source_revision, find_image(rig.images, rig.image())->source_revision);
  const auto revision = rig.store.revision();
  ASSERT_TRUE(rig.store.describe(0).texture_key);
  EXPECT_EQ(rig.store.revision(), revision);  // the grid is current: kept
  EXPECT_EQ(rig.grid().rgba, painted);
}

}  // namespace
}  // namespace vantolin::ui
