// The On model view: its start state, scene framing, hint, texture resolvers, list rebuilds for a
// model and a scene owner, and what it hands the renderer under the hold key.
#include "vantolin-ui/on_model/ui/view.h"

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vantolin-core/image/encode/codecless_decoder.h"
#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/images/update.h"
#include "vantolin-ui/images/worker.h"
#include "vantolin-ui/models/open.h"
#include "vantolin-ui/models/update.h"
#include "vantolin-ui/models/view_scenes.h"
#include "vantolin-ui/models/worker.h"
#include "vantolin-ui/on_model/refresh.h"
#include "vantolin-ui/scenes/draw_list.h"
#include "vantolin-ui/shell/workspaces.h"
#include "vantolin-ui/tests/fake_host.h"
#include "vantolin-ui/tests/models_fixture.h"
#include "vantolin-ui/tests/panel_window.h"
#include "vantolin-ui/tests/scene_fixtures.h"

namespace vantolin::ui {
namespace {

// n counts bytes, not pixels: a 2 by 2 RGBA image takes 16. Each call allocates a new buffer, so
// the tests can tell by pointer which buffer a texture uses.
SharedPixels pixels(std::size_t n, std::uint8_t v) { return std::make_shared<const std::vector<std::uint8_t>>(n, v); }

// Stands in for the renderer: it keeps what the view hands over and draws nothing. The lists grow
// from frame to frame, so a test clears them or reads the last element to see the newest frame.
class RecordingPort final : public View3dPort {
 public:
  void add_view(ImDrawList&, SingleViewFrame frame) override { views.push_back(std::move(frame)); }
  void add_compare(ImDrawList&, CompareDraw draw) override { compares.push_back(std::move(draw)); }
  void prepare(const ImDrawData&) override {}
  std::vector<SingleViewFrame> views;
  std::vector<CompareDraw> compares;
};

// The ids are compared with one another and not with fixed numbers, since views made earlier in
// the same process may already have taken some.
TEST(OnModelViewStart, TwoViewsTakeFourIdsTheComparerFirstAndStartAsTheDefaultsSay) {
  const OnModelView a;
  const OnModelView b;
  EXPECT_EQ(a.view.viewer_id, a.viewer.viewer_id + 1);
  EXPECT_EQ(b.view.viewer_id, b.viewer.viewer_id + 1);
  // A set drops duplicates, so a size of 4 means that no two of the ids are equal.
  EXPECT_EQ(
      (std::set<std::uint64_t>{a.viewer.viewer_id, a.view.viewer_id, b.viewer.viewer_id, b.view.viewer_id}).size(), 4u);

  EXPECT_FALSE(a.on || a.showing_original);
  EXPECT_FALSE(a.triangles || a.scene_counter_seen);
  EXPECT_EQ(a.built_kind, kOwnerNoneKind);
  EXPECT_EQ(a.target_kind, kOwnerNoneKind);
  EXPECT_EQ(a.viewer.camera.eye, (std::array<double, 3>{0, 0.35, 1.5}));
  EXPECT_EQ(a.viewer.camera.zoom, 1.0);
  EXPECT_EQ(a.viewer.hold_mode, 1);
  EXPECT_EQ(a.viewer.labels.before, CompareLabels::defaults().before);
  EXPECT_EQ(a.view.camera.distance, 4.0);
  EXPECT_EQ(a.view.camera.yaw, 0.7853981633974483);
  EXPECT_EQ(a.view.camera.pitch, 0.6283185307179586);
  EXPECT_EQ(a.view.ambient, 0.3);
  EXPECT_EQ(a.view.sun, 1.0);
  EXPECT_EQ(a.view.grid_scale, 1.0);
  // The scene is empty but not null from the start, so the view can be used before anything has
  // been built for it.
  ASSERT_TRUE(a.view.scene);
  EXPECT_TRUE(a.view.scene->nodes.empty() && a.view.scene->meshes.empty() && !a.view.scene->ambient);
}

// Every field is first moved away from its default, so the checks fail if the reset misses one.
// Clearing scene_counter_seen matters beyond the camera: the next frame that draws a scene then
// takes it as new and frames it again.
TEST(OnModelViewStart, ResettingPutsTheCameraInFrontAndForgetsTheSceneFraming) {
  OnModelView view;
  view.viewer.camera.eye = {5, 5, 5};
  view.viewer.camera.yaw_velocity = 2;
  view.viewer.camera.zoom = 3;
  view.scene_counter_seen = 4;
  view.reset_cameras();
  EXPECT_EQ(view.viewer.camera.eye, (std::array<double, 3>{0, 0.35, 1.5}));
  EXPECT_EQ(view.viewer.camera.target, (std::array<double, 3>{0, 0, 0}));
  EXPECT_EQ(view.viewer.camera.yaw_velocity, 0);
  EXPECT_EQ(view.viewer.camera.zoom, 1);
  EXPECT_FALSE(view.scene_counter_seen);
}

TEST(FrameSceneCamera, TheBoxCentreFromFarEnoughForItsLargestEdge) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    std::optional<Bounds> bounds;
    std::array<double, 3> target;
    double distance, grid;
  };
  // The distance is half the largest edge / 0.3827 * 1.4, but at least 0.28. Edge 10 gives 5 /
  // 0.3827 * 1.4, about 18.29, while edge 0.1 would give about 0.18 and is raised to 0.28. The
  // grid scale is a fifth of the edge, at least 0.1: 10 gives 2, and 0.1 would give 0.02. A NaN
  // edge loses the comparison, so the edge of 4 decides, though the centre is still NaN on that
  // axis.
  const Case cases[] = {
      {"empty", std::nullopt, {0, 0, 0}, 4.0, 1.0},
      {"edge 0.1", Bounds{{1, 2, 3}, {1.1, 2.05, 3.02}}, {1.05, 2.025, 3.01}, 0.28, 0.1},
      {"edge 10", Bounds{{-5, 0, -1}, {5, 2, 1}}, {0, 1, 0}, 5 / 0.3826834323650898 * 1.4, 2.0},
      {"a point", Bounds{{2, 2, 2}, {2, 2, 2}}, {2, 2, 2}, 0.28, 0.1},
      {"a NaN edge never wins", Bounds{{0, 0, 0}, {nan, 4, 0}}, {nan, 2, 0}, 2 / 0.3826834323650898 * 1.4, 0.8},
  };
  for (const Case& c : cases) {
    View3dState view;
    // The angles are set to values other than the defaults to show that framing moves the target
    // and the distance but keeps the direction the user looks from.
    view.camera.yaw = 0.3;
    view.camera.pitch = -0.2;
    frame_scene_camera(view, c.bounds);
    for (int i = 0; i < 3; ++i) {
      // EXPECT_NEAR fails for two NaNs, so a NaN component needs its own check.
      if (std::isnan(c.target[i])) EXPECT_TRUE(std::isnan(view.camera.target[i])) << c.what;
      else EXPECT_NEAR(view.camera.target[i], c.target[i], 1e-12) << c.what;
    }
    EXPECT_NEAR(view.camera.distance, c.distance, 1e-12) << c.what;
    EXPECT_NEAR(view.grid_scale, c.grid, 1e-12) << c.what;
    EXPECT_EQ(view.camera.yaw, 0.3) << c.what;
    EXPECT_EQ(view.camera.pitch, -0.2) << c.what;
  }
}

TEST(OnModelTexts, TheHintCountsTrianglesWithCommasAndOwnersBecomeTargets) {
  // No count and a count of 0 differ: without a count the triangle part is left out, with 0 it is
  // shown.
  const std::pair<std::optional<std::uint64_t>, const char*> hints[] = {
      {std::nullopt, "HOLD H FOR THE ORIGINAL"},
      {0, "HOLD H FOR THE ORIGINAL · 0 tris"},
      {999, "HOLD H FOR THE ORIGINAL · 999 tris"},
      {25000, "HOLD H FOR THE ORIGINAL · 25,000 tris"},
      {1234567, "HOLD H FOR THE ORIGINAL · 1,234,567 tris"},
  };
  for (const auto& [count, text] : hints) EXPECT_EQ(on_model_hint(count), text);
  EXPECT_EQ(reading_text("crate.glb"), "Reading crate.glb…");

  const OwnerTarget model = owner_target(OwnerModel{7, "crate.glb"});
  EXPECT_EQ(model.kind, kOwnerModelKind);
  EXPECT_EQ(model.id, 7u);
  EXPECT_EQ(model.name, "crate.glb");
  // A scene target is told by its kind and name. It has no id to compare, because the workspace
  // holds one scene at a time.
  const OwnerTarget scene = owner_target(OwnerScene{"Harbour"});
  EXPECT_EQ(scene.kind, kOwnerSceneKind);
  EXPECT_EQ(scene.name, "Harbour");
  EXPECT_EQ(owner_target(OwnerNone{}).kind, kOwnerNoneKind);
}

// A scene with texture links onto open images, for the resolvers and the hash.
struct LinkedScene {
  // The path "/s" matters: the hash test below marks the group "scene:/s", which belongs to the
  // scene of this path.
  LinkedScene() {
    scenes.scene = testing::counted_scene("s", "s", 0, 0, 0, "/s");
    // Images 3 and 4 end up at entries 0 and 1. Both are 2 by 2 with revision 5, which reappears
    // in the texture keys expected below, and their pixels differ by the id used as fill.
    for (std::uint64_t id : {3, 4}) {
      ImageEntry entry;
      entry.id = id;
      entry.source_revision = 5;
      entry.size = {2, 2};
      entry.source_pixels = pixels(16, static_cast<std::uint8_t>(id));
      images.entries.push_back(entry);
    }
  }
  // The pipeline runs inline with a clock fixed at 0, so the tests need no thread and do not
  // depend on time.
  ImagesWorkspace images{PipelineRemote::run_inline(pipeline_runner(nullptr, [] { return 0.0; }))};
  ScenesWorkspace scenes;
};

TEST(SceneResolvers, TheSourceSideFollowsImagesWithItsKeysAndBothSampleNearestClamped) {
  LinkedScene s;
  const SamplerKey nearest{
      .anisotropy = 1, .mip_mode = 2, .address_u = 0, .address_v = 0, .mag_filter = 0, .min_filter = 0};
  // A texture of the name that does not follow Images is passed over.
  s.scenes.texture_links = {SceneTextureLink{.id = "tex", .image = 4},
                            SceneTextureLink{.id = "tex", .follows_image = true, .image = 3},
                            SceneTextureLink{.id = "loose", .follows_image = true},
                            SceneTextureLink{.id = "closed", .follows_image = true, .image = 99}};
  // Two links carry the name "tex". The first does not follow Images and is skipped, so image 3
  // answers and not image 4.
  std::optional<DrawTexture> t = resolve_scene_source_texture(s.scenes, s.images, "tex");
  ASSERT_TRUE(t);
  // The key joins a tag in the top bits, the source revision from bit 24 up and the image id at
  // the bottom: revision 5 and id 3 give 0x4000000005000003. A new revision therefore gives a new
  // key.
  EXPECT_EQ(t->key, 0x4000000000000000ull | (5ull << 24) | 3u);
  // This compares pointers: the texture shares the image's own buffer and holds no copy.
  EXPECT_EQ(t->pixels, s.images.entries[0].source_pixels);
  EXPECT_EQ(t->width, 2u);
  EXPECT_EQ(t->sampler, nearest);
  // Painted: the painted pixels under the other tag.
  s.images.entries[0].before_pixels = pixels(16, 0);
  // Id and revision are unchanged, so the tag alone keeps the painted pixels from being taken for
  // the unpainted ones.
  EXPECT_EQ(resolve_scene_source_texture(s.scenes, s.images, "tex")->key, 0x2000000000000000ull | (5ull << 24) | 3u);
  for (const char* none : {"loose", "closed", "nothing"})
    EXPECT_FALSE(resolve_scene_source_texture(s.scenes, s.images, none)) << none;

  // The result side: a processed result under its own tag, with the same sampler.
  ImagePreview preview;
  // 4 by 4 pixels of 4 bytes. The size differs from the 2 by 2 source, so the width check below
  // shows which side was resolved.
  preview.output.image = pixels(4 * 4 * 4, 9);
  preview.output.width = 4;
  preview.output.height = 4;
  s.images.entries[0].result = preview;
  s.images.entries[0].result_version = 12;
  s.scenes.texture_links = {SceneTextureLink{.id = "tex", .follows_image = true, .image = 3}};
  t = resolve_scene_texture(s.scenes, s.images, "tex");
  ASSERT_TRUE(t);
  // A result is keyed by its version alone, without the image id or the source revision, so
  // versions must not repeat between images.
  EXPECT_EQ(t->key, 0x8000000000000000ull | 12u);
  EXPECT_EQ(t->pixels, preview.output.image);
  EXPECT_EQ(t->width, 4u);
  EXPECT_EQ(t->sampler, nearest);
}

TEST(SceneChangeHash, MovesWithLinksResultsEditsAndLoadsOnly) {
  struct Case {
    const char* what;
    std::function<void(LinkedScene&)> change;
    bool moves;
  };
  // Each row makes one change and says whether the hash must move. A missed move would leave an
  // old list on screen, and a needless one would rebuild the lists for nothing.
  const std::vector<Case> cases{
      {"a new result", [](LinkedScene& s) { s.images.entries[0].result_version = 40; }, true},
      {"another linked image", [](LinkedScene& s) { s.scenes.texture_links[0].image = 4; }, true},
      {"an edit", [](LinkedScene& s) { s.scenes.scene->revision += 1; }, true},
      {"another scene opened", [](LinkedScene& s) { s.scenes.scene_generation += 1; }, true},
      {"the group re-made", [](LinkedScene& s) { s.images.groups["scene:/s"].changed = true; }, true},
      {"an unlinked image's result", [](LinkedScene& s) { s.images.entries[1].result_version = 50; }, false},
      {"a paint", [](LinkedScene& s) { s.images.entries[0].source_revision += 1; }, false},
  };
  for (const Case& c : cases) {
    // A new scene for each case keeps one change from adding to the next.
    LinkedScene s;
    // The second link names image 4 without following it, which is why a new result of that image
    // must leave the hash alone.
    s.scenes.texture_links = {SceneTextureLink{.id = "tex", .follows_image = true, .image = 3},
                              SceneTextureLink{.id = "own", .image = 4}};
    const std::uint64_t before = scene_change_hash(s.scenes, s.images);
    c.change(s);
    EXPECT_EQ(scene_change_hash(s.scenes, s.images) != before, c.moves) << c.what;
  }
}

// Models opened on an inline worker, each with its texture in Images.
struct ModelRig {
  // Jobs run inline and without a Draco codec, so loading moves forward only through update_models
  // and needs no thread.
  ModelRig()
      : models(ModelsRemote::run_inline(make_runner<ModelJob, ModelReply>([](ModelJob job) {
                 return run_models_job(ModelsWorkerContext{nullptr, nullptr}, std::move(job));
               })),
               nullptr) {}

  // Opens a model and steps the workspace until its draw scene exists. The reference points into
  // the workspace's list, which a later open adds to, so a test that opens two models keeps their
  // ids and looks them up again.
  ModelEntry& open_grid(const std::string& name, std::uint32_t n = 2) {
    EXPECT_TRUE(open_model_glb(models, name, std::nullopt, testing::textured_grid_glb(n, false), images,
                               core::codecless_codecs(), log));
    const std::uint64_t id = models.models.back().id;
    // Each step of 0.3 s is longer than the 0.25 s an optimisation waits, so both the preview and
    // the optimisation get the frames they need. The clock is a member, so time also moves on when
    // a second model is opened.
    for (int i = 0; i < 8; ++i) update_models(models, now += 0.3, images, log);
    ModelEntry& model = *find_model(models, id);
    EXPECT_TRUE(model.before_scene);
    return model;
  }
  // Works only for a model whose first texture was opened in Images, as both the optional id and
  // the lookup are used unchecked. The grids made here have that one texture.
  ImageEntry& image_of(const ModelEntry& model) { return *find_image(images, *model.textures.at(0).image_id); }
  bool refresh(std::uint32_t kind, std::uint64_t id) {
    return refresh_on_model_view(view, kind, id, images, models, scenes);
  }

  ImagesWorkspace images{PipelineRemote::run_inline(pipeline_runner(nullptr, [] { return 0.0; }))};
  ModelsWorkspace models;
  ScenesWorkspace scenes;
  OnModelView view;
  core::MessageLog log;
  double now = 0;
};

TEST(RefreshOnModelView, AModelIsBuiltOnceAndRebuiltOnlyWhenItsHashMovesKeepingItsMeshes) {
  ModelRig rig;
  ModelEntry& model = rig.open_grid("grid.glb");
  const std::uint64_t id = model.id;
  // These three calls come before any successful build, so a false here cannot be the effect of an
  // earlier list.
  EXPECT_FALSE(rig.refresh(kOwnerModelKind, id + 100));  // no such model
  EXPECT_FALSE(rig.refresh(kOwnerSceneKind, 0));         // no scene open
  EXPECT_FALSE(rig.refresh(kOwnerNoneKind, 0));

  ASSERT_TRUE(rig.refresh(kOwnerModelKind, id));
  EXPECT_EQ(rig.view.built_kind, kOwnerModelKind);
  EXPECT_EQ(rig.view.built_id, id);
  EXPECT_EQ(rig.view.triangles, model.before_scene->triangle_count);
  // Kept to compare by pointer later: the same pointer means that the list was reused, another one
  // that it was rebuilt.
  const auto before = rig.view.before;
  const auto after = rig.view.after;
  ASSERT_TRUE(before && after);
  // Another frame, or another image of the same model selected: the same lists.
  ASSERT_TRUE(rig.refresh(kOwnerModelKind, id));
  EXPECT_EQ(rig.view.before, before);
  EXPECT_EQ(rig.view.after, after);

  // A result of the model's image: one rebuild; the meshes are the same objects, so nothing is uploaded again.
  ImageEntry& image = rig.image_of(model);
  // The result, its version and the group's changed flag are set by hand in place of a run of the
  // pipeline. The version ends up in the texture key checked at the end.
  image.result = FieldPreview{pixels(16, 200), 2, 2, {}, ""};
  image.result_version = take_result_version();
  rig.images.groups.at(image.group).changed = true;
  ASSERT_TRUE(rig.refresh(kOwnerModelKind, id));
  EXPECT_NE(rig.view.after, after);
  EXPECT_EQ(rig.view.after->meshes, after->meshes);
  EXPECT_EQ(rig.view.before->meshes, before->meshes);
  const DrawAssets& shown = *rig.view.after;
  // Follows the list as a renderer would, from node to material to texture, to show that the drawn
  // node really uses the new result.
  EXPECT_EQ(shown.textures.at(*shown.nodes.at(0).materials.at(0).texture).key, result_texture_key(image));
}

TEST(RefreshOnModelView, AModelStillLoadingIsNotReadyAndAnotherModelIsBuiltForItself) {
  ModelRig rig;
  ModelEntry& a = rig.open_grid("a.glb");
  // The id is copied before the second open, after which the reference a is no longer used.
  const std::uint64_t a_id = a.id;
  // The second grid has a different size, so its triangle count tells the two models apart as well
  // as the id does.
  const std::uint64_t b_id = rig.open_grid("b.glb", 3).id;
  ASSERT_TRUE(rig.refresh(kOwnerModelKind, a_id));
  const auto a_before = rig.view.before;
  ASSERT_TRUE(rig.refresh(kOwnerModelKind, b_id));
  EXPECT_EQ(rig.view.built_id, b_id);
  EXPECT_NE(rig.view.before, a_before);
  EXPECT_EQ(rig.view.triangles, find_model(rig.models, b_id)->before_scene->triangle_count);
  // Until its draw scene arrives a model is not ready, and the lists stay as they were.
  find_model(rig.models, a_id)->before_scene = nullptr;
  // These are the lists of b, still in place from the last successful refresh. A refused refresh
  // must not clear or half replace them.
  const auto kept = rig.view.before;
  EXPECT_FALSE(rig.refresh(kOwnerModelKind, a_id));
  EXPECT_EQ(rig.view.before, kept);
}

// The tiny scene bundle opened in an application, its texture open in Images.
struct SceneRig {
  // The body runs once all members exist, so it can use host although that is declared after app.
  SceneRig() {
    testing::put_tiny_bundle(host, "/b/tiny");
    app.openers.scene(app, host, "/b/tiny");
  }
  // The id is 0 because a scene is found through its workspace and not by a number.
  bool refresh() { return refresh_on_model_view(view, kOwnerSceneKind, 0, app.images, app.models, app.scenes); }
  App app{start_with_workspaces(AppStart{.spawn_workers = false})};
  testing::FakeHost host;
  OnModelView view;
};

TEST(RefreshOnModelView, ASceneDrawsItsOwnTexturesUntilImagesReMakesThem) {
  SceneRig rig;
  ASSERT_TRUE(rig.app.scenes.scene);
  ASSERT_EQ(rig.app.scenes.texture_links.size(), 1u);
  ASSERT_TRUE(rig.refresh());
  const auto texture_key = [](const DrawAssets& a) {
    return a.textures.at(*a.nodes.at(0).materials.at(0).texture).key;
  };
  // The id of the scene's own draw texture serves as its key, so the test can tell it from a
  // texture taken from Images.
  const std::uint64_t own = rig.app.scenes.scene->draw_textures.at("tex").id;
  ASSERT_EQ(rig.view.after->nodes.size(), 1u);
  EXPECT_EQ(texture_key(*rig.view.after), own);
  EXPECT_EQ(texture_key(*rig.view.before), own);
  const auto first = rig.view.after;
  ASSERT_TRUE(rig.refresh());
  EXPECT_EQ(rig.view.after, first);

  // The group re-made in Images with a result: the after list draws it, sharing the mesh.
  ImageEntry& image = *find_image(rig.app.images, *rig.app.scenes.texture_links[0].image);
  ImagePreview preview;
  // 16 by 8 pixels of 4 bytes.
  preview.output.image = pixels(16 * 8 * 4, 7);
  preview.output.width = 16;
  preview.output.height = 8;
  image.result = preview;
  image.result_version = take_result_version();
  // at() throws when the group is missing, so this line also checks that opening the scene made a
  // group under this key.
  rig.app.images.groups.at(scene_group_key(*rig.app.scenes.scene)).changed = true;
  ASSERT_TRUE(rig.refresh());
  EXPECT_NE(rig.view.after, first);
  EXPECT_EQ(texture_key(*rig.view.after), result_texture_key(image));
  // Only the result side changes. The original side keeps the scene's own texture, since that is
  // what the hold key shows.
  EXPECT_EQ(texture_key(*rig.view.before), own);
  EXPECT_EQ(rig.view.after->meshes, first->meshes);
  // The mesh is the one the scene already had, so a new texture does not lead to a new mesh.
  EXPECT_EQ(rig.view.after->meshes.at(0)->id, rig.app.scenes.scene->draw_meshes.at("quad")->id);
}

// The view in a panel, with an owner given by the test.
struct ViewInPanel {
  // The window calls the view on each frame with references to the caller's objects, which must
  // therefore outlive the panel. The owner is captured by value, so a temporary is fine there.
  ViewInPanel(OnModelView& view, OwnerTarget owner, const ImagesWorkspace& images, const ModelsWorkspace& models,
              const ScenesWorkspace& scenes)
      : window([this, &view, owner, &images, &models,
                &scenes] { on_model_view(view, owner, images, models, scenes, &port); },
               ImVec2(600, 400)) {
    // ImGui finds Space through this map. Without an entry GetKeyIndex returns -1 and the hold key
    // could not be pressed in the test.
    ImGui::GetIO().KeyMap[ImGuiKey_Space] = 32;  // as the window's key codes have it
  }
  // Declared before the window, whose callback uses it, so that it is built first and destroyed
  // last.
  RecordingPort port;
  testing::PanelWindow window;
};

TEST(OnModelViewDraw, AModelOwnerGetsTheHeldCompareWithItsCaptionsOnceReady) {
  ModelRig rig;
  ModelEntry& model = rig.open_grid("grid.glb");
  ViewInPanel panel(rig.view, OwnerTarget{kOwnerModelKind, model.id, "grid.glb"}, rig.images, rig.models, rig.scenes);
  // Set on the Models viewer and not on this view, to show below that the view takes over its
  // lights.
  rig.models.viewer.lights = {{{1.5, 0.2}, {2.5, 0.6}}};
  // Not ready yet: nothing 3D this frame.
  const auto scene = model.before_scene;
  model.before_scene = nullptr;
  // Nothing is drawn, yet the view already remembers its target, which the two checks after the
  // empty list confirm.
  panel.window.frame();
  EXPECT_TRUE(panel.port.compares.empty());
  EXPECT_EQ(rig.view.target_kind, kOwnerModelKind);
  EXPECT_EQ(rig.view.target_id, model.id);

  model.before_scene = scene;
  // A wrong mode is set on purpose: the view must put it back to 1 on each frame.
  rig.view.viewer.hold_mode = 0;
  panel.window.frame();
  ASSERT_EQ(panel.port.compares.size(), 1u);
  // Refers into the recorded list, which the next frame extends and may move, so it is read only
  // before that frame.
  const ViewFrame& frame = panel.port.compares[0].frame;
  EXPECT_EQ(frame.before, rig.view.before);
  EXPECT_EQ(frame.after, rig.view.after);
  EXPECT_EQ(rig.view.viewer.hold_mode, 1);
  EXPECT_EQ(rig.view.viewer.lights, rig.models.viewer.lights);
  EXPECT_EQ(rig.view.viewer.labels.before, "ORIGINAL TEXTURE");
  EXPECT_EQ(rig.view.viewer.labels.after, "THIS RESULT");
  EXPECT_EQ(rig.view.viewer.labels.hint, on_model_hint(scene->triangle_count));
  // The split picks the side: 0 shows the result alone and 1, while H is held, the original alone.
  EXPECT_EQ(frame.split, 0.0f);  // the result
  ImGui::GetIO().KeysDown['H'] = true;
  panel.window.frame();
  EXPECT_EQ(panel.port.compares.back().frame.split, 1.0f);  // the original
  ImGui::GetIO().KeysDown['H'] = false;
}

TEST(OnModelViewDraw, ASceneOwnerIsFramedOnceAndHoldingShowsTheOriginalUnlessTyping) {
  SceneRig rig;
  ScenesWorkspace& scenes = rig.app.scenes;
  ViewInPanel panel(rig.view, OwnerTarget{kOwnerSceneKind, 0, "tiny"}, rig.app.images, rig.app.models, scenes);
  panel.window.frame();
  ASSERT_EQ(panel.port.views.size(), 1u);
  EXPECT_EQ(panel.port.views[0].scene, rig.view.after);
  EXPECT_EQ(panel.port.views[0].viewer_id, rig.view.view.viewer_id);
  // The view stores the scene generation it framed. While the two numbers agree, later frames
  // leave the camera alone.
  EXPECT_EQ(rig.view.scene_counter_seen, scenes.scene_generation);
  const std::optional<Bounds> box = scene_bounds(*rig.view.after);
  ASSERT_TRUE(box);
  // The expected camera comes from running the same framing on a fresh state, so this test checks
  // when framing happens and not its arithmetic.
  View3dState framed;
  frame_scene_camera(framed, box);
  EXPECT_EQ(rig.view.view.camera.distance, framed.camera.distance);
  EXPECT_EQ(rig.view.view.camera.target, framed.camera.target);

  // Moved by the user, the camera stays put while the scene is the same one.
  rig.view.view.camera.distance = 9;
  // The 9 is unlike the framed distance, so a second framing would show up here.
  panel.window.frame();
  EXPECT_EQ(rig.view.view.camera.distance, 9);

  ImGuiIO& io = ImGui::GetIO();
  const int space = ImGui::GetKeyIndex(ImGuiKey_Space);
  struct Hold {
    const char* what;
    bool h, space, typing, original;
  };
  // Either key is enough, and both together act as one. While a text field takes input, H is a
  // letter and the result stays on show.
  const Hold holds[] = {
      {"nothing", false, false, false, false},
      {"H", true, false, false, true},
      {"Space", false, true, false, true},
      {"both", true, true, false, true},
      {"H into a text field", true, false, true, false},
  };
  for (const Hold& h : holds) {
    io.KeysDown['H'] = h.h;
    if (space >= 0) io.KeysDown[space] = h.space;
    // ImGui copies this into io.WantTextInput when the next frame begins, so it has to be set
    // before frame() is called. The 0 in the other rows keeps typing from carrying over.
    GImGui->WantTextInputNextFrame = h.typing ? 1 : 0;  // as a focused text field leaves it
    // Emptied so that views[0] is the frame drawn for this row.
    panel.port.views.clear();
    panel.window.frame();
    ASSERT_EQ(panel.port.views.size(), 1u) << h.what;
    EXPECT_EQ(rig.view.showing_original, h.original) << h.what;
    EXPECT_EQ(panel.port.views[0].scene, h.original ? rig.view.before : rig.view.after) << h.what;
    // Switching between original and result must not frame the scene again, or the view would jump
    // each time the key is pressed.
    EXPECT_EQ(rig.view.view.camera.distance, 9) << h.what;
  }
  io.KeysDown['H'] = false;
  if (space >= 0) io.KeysDown[space] = false;

  // Another scene opened: framed again.
  scenes.scene_generation += 1;
  // Only the generation has changed, not the scene itself, so the camera's return from 9 to the
  // framed distance comes from the counter alone.
  panel.window.frame();
  EXPECT_EQ(rig.view.view.camera.distance, framed.camera.distance);
}

}  // namespace
}  // namespace vantolin::ui
