/*
 * Tests how a rig's materials are given textures from open images: a chosen link first, then the
 * Models link, then the rig's own texture. The first test feeds linked_rig_assets a table of open
 * images and checks which texture key each material ends up with. The second calls
 * textured_rig_assets on one workspace again and again, changing one input at a time, to show when
 * the cached assets are reused and when they are rebuilt. The steps of that second test build on
 * each other, so their order matters.
 */
#include <gtest/gtest.h>

#include "vantolin-ui/animations/preview_textures.h"
#include "vantolin-ui/animations/worker.h"
#include "vantolin-ui/animations/workspace.h"
#include "vantolin-ui/images/jobs.h"
#include "vantolin-ui/images/worker.h"
#include "vantolin-ui/models/view_scenes.h"

namespace vantolin::ui {
namespace {

// 16 bytes are 2 × 2 pixels at four bytes each, matching the width and height of 2 used throughout
// these tests.
SharedBytes pixels(std::uint8_t v) { return std::make_shared<const std::vector<std::uint8_t>>(16, v); }

// One node with two materials; slot "base" draws a texture, slot "flat" has no UVs.
RigModel two_slot_rig() {
  RigModel rig;
  DrawNode node;
  DrawMaterial textured;
  textured.texture = 0;
  // The PBR values point at the same texture as the material itself, so the test can check that a
  // link moves both references together.
  textured.pbr = PbrValues{.pbr_texture = 0};
  node.materials = {textured, DrawMaterial{}};
  rig.scene.assets.nodes = {node};
  rig.scene.assets.textures = {DrawTexture{.key = 5, .pixels = pixels(1), .width = 2, .height = 2}};
  rig.scene.primitives = {DrawPrimitive{.node = 0, .slot = 0, .gltf_primitive = 0, .has_uvs = true},
                          DrawPrimitive{.node = 0, .slot = 1, .gltf_primitive = 1, .has_uvs = false}};
  rig.texture_slots = {"base", "flat"};
  return rig;
}

// No result is set here, so a test that wants a processed image has to add one, with its version,
// itself.
ImageEntry image(std::uint64_t id, std::uint8_t v) {
  ImageEntry e;
  e.id = id;
  e.source_pixels = pixels(v);
  e.size = {2, 2};
  e.source_revision = 3;
  return e;
}

TEST(PreviewTextures, ChosenLinksWinOverModelsLinksWhileTheirImageIsOpen) {
  const RigModel rig = two_slot_rig();
  const ModelTextureLinks models{{"base", 9}, {"flat", 9}};
  const ChosenTextureLinks chosen{{"base", 7}, {"flat", 7}};
  ImageEntry processed = image(7, 70);
  // Key 42 comes from result_version and marks the result, so a case that expects 42 proves that
  // the result was drawn and not the source pixels.
  processed.result = PreviewOutput{FieldPreview{.rgba = pixels(71), .width = 2, .height = 2}};
  processed.result_version = 42;

  struct Case {
    const char* what;
    std::vector<ImageEntry> open;
    bool changed;                      // the images' settings group
    std::optional<std::uint64_t> key;  // none: the rig's own texture
  };
  const std::vector<Case> cases{
      {"both open: the chosen image's source", {image(7, 70), image(9, 90)}, false, source_texture_key(image(7, 70))},
      {"chosen closed: the Models image's source", {image(9, 90)}, false, source_texture_key(image(9, 90))},
      {"neither open: its own", {image(8, 80)}, false, std::nullopt},
      {"a changed group: the chosen image's result", {processed, image(9, 90)}, true, 42},
      {"Models links draw the source even then", {image(9, 90)}, true, source_texture_key(image(9, 90))},
      {"unchanged group: the source, result or not", {processed}, false, source_texture_key(processed)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ImagesWorkspace images{PipelineRemote::run_inline(pipeline_runner(nullptr, [] { return 0.0; }))};
    images.entries = c.open;
    images.groups["images"].changed = c.changed;
    const DrawAssets assets = linked_rig_assets(rig, &models, &chosen, &images);
    const DrawMaterial& base = assets.nodes[0].materials[0];
    ASSERT_TRUE(base.texture && base.pbr && base.pbr->pbr_texture);
    EXPECT_EQ(*base.pbr->pbr_texture, *base.texture) << "both references follow";
    EXPECT_FALSE(assets.nodes[0].materials[1].texture) << "a record without UVs keeps what it had";
    // With no linked image open, the material still points at index 0 and nothing is appended to
    // the texture list.
    if (!c.key) {
      EXPECT_EQ(*base.texture, 0u);
      EXPECT_EQ(assets.textures.size(), 1u);
      continue;
    }
    // Index 0 remains the rig's own texture and index 1 is the linked image. Slot "flat" is linked
    // as well but has no UVs, so it adds nothing.
    ASSERT_EQ(assets.textures.size(), 2u) << "the own texture stays, the linked one is added once";
    const DrawTexture& t = assets.textures[*base.texture];
    EXPECT_EQ(t.key, *c.key);
    EXPECT_EQ(t.sampler, kImagesTextureSampler);
    EXPECT_EQ(t.width, 2u);
  }
}

TEST(PreviewTextures, TheCacheKeepsTheAssetsUntilALinkOrItsImageChanges) {
  AnimationsWorkspace w{AnimationsRemote::run_inline(animations_runner(nullptr)), nullptr};
  const RigModel rig = two_slot_rig();
  const RigSource source{RigSource::Kind::Model, 4};
  ModelRig model_rig;
  model_rig.model_id = 4;
  // Only "base" is linked, to image 9, and the link is found because model_id 4 equals the id in
  // the rig source.
  model_rig.texture_slots = {{"base", 9}};
  w.model_rigs = {model_rig};
  ImagesWorkspace images{PipelineRemote::run_inline(pipeline_runner(nullptr, [] { return 0.0; }))};
  images.entries = {image(7, 70), image(9, 90)};

  const auto first = textured_rig_assets(w, source, rig, &images);
  EXPECT_EQ(first->textures.at(*first->nodes[0].materials[0].texture).key, source_texture_key(image(9, 90)));
  EXPECT_EQ(textured_rig_assets(w, source, rig, &images), first) << "nothing moved: the same assets";

  // Choices are kept per rig source and then per slot name, so this affects only the Model rig
  // with id 4.
  w.texture_choices[source]["base"] = 7;
  const auto chosen = textured_rig_assets(w, source, rig, &images);
  EXPECT_NE(chosen, first);
  EXPECT_EQ(chosen->textures.at(*chosen->nodes[0].materials[0].texture).key, source_texture_key(image(7, 70)));

  images.groups["images"].changed = true;
  EXPECT_NE(textured_rig_assets(w, source, rig, &images), chosen) << "the group's changed flag counts";
  // This call takes the assets as they are after the flag change, so the next comparison can
  // differ only because of the new result version.
  const auto changed = textured_rig_assets(w, source, rig, &images);
  // Entry 0 is image 7, the chosen one. Its version number alone changes, without any result
  // pixels, and that is enough to rebuild.
  images.entries[0].result_version = 9;
  EXPECT_NE(textured_rig_assets(w, source, rig, &images), changed) << "so does a new result";
  const auto closed_before = textured_rig_assets(w, source, rig, &images);
  // Image 7 closes while the choice still names it, so the material falls back to the Models link
  // and draws image 9.
  images.entries.erase(images.entries.begin());
  const auto closed = textured_rig_assets(w, source, rig, &images);
  EXPECT_NE(closed, closed_before) << "and closing the image";
  EXPECT_EQ(closed->textures.at(*closed->nodes[0].materials[0].texture).key, source_texture_key(image(9, 90)));

  // A clip-file rig has no Models links, whatever model shares its id.
  const auto own = textured_rig_assets(w, RigSource{RigSource::Kind::Clip, 4}, rig, &images);
  EXPECT_EQ(*own->nodes[0].materials[0].texture, 0u);
}

}  // namespace
}  // namespace vantolin::ui
