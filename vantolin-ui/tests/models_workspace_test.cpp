// Opening models and the per-frame update: refusals, entries, texture slots, the debounced
// optimisation, stale replies and the jobs of the models worker.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "vantolin-core/image/encode/codecless_decoder.h"
#include "vantolin-ui/images/worker.h"
#include "vantolin-ui/images/workspace.h"
#include "vantolin-ui/models/busy.h"
#include "vantolin-ui/models/byte_form.h"
#include "vantolin-ui/models/open.h"
#include "vantolin-ui/models/update.h"
#include "vantolin-ui/models/view_scenes.h"
#include "vantolin-ui/models/worker.h"
#include "vantolin-ui/tests/framing_fixture.h"
#include "vantolin-ui/view3d/framing.h"
#include "vantolin-ui/tests/models_fixture.h"
#include "vantolin-ui/text/number_texts.h"

namespace vantolin::ui {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes json_glb(std::string json) {
  while (json.size() % 4) json += ' ';
  Bytes out{'g', 'l', 'T', 'F', 2, 0, 0, 0};
  auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  u32(static_cast<std::uint32_t>(20 + json.size()));
  u32(static_cast<std::uint32_t>(json.size()));
  out.insert(out.end(), {'J', 'S', 'O', 'N'});
  out.insert(out.end(), json.begin(), json.end());
  return out;
}

// The kinds of the jobs the runner was given, in order: 0 preview, 1 optimise, 2 read, 3 write.
struct JobLog {
  std::vector<std::size_t> kinds;
};

struct Rig {
  explicit Rig(std::shared_ptr<const core::DracoCodec> draco = nullptr)
      : jobs(std::make_shared<JobLog>()),
        models(ModelsRemote::run_inline(make_runner<ModelJob, ModelReply>(
                   [jobs = jobs, context = ModelsWorkerContext{nullptr, draco}](ModelJob job) {
                     jobs->kinds.push_back(job.index());
                     return run_models_job(context, std::move(job));
                   })),
               draco) {}

  bool open(const std::string& name, Bytes bytes) {
    return open_model_glb(models, name, "/m/" + name, std::move(bytes), images, core::codecless_codecs(), log);
  }
  void update(double now) { update_models(models, now, images, log); }
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    for (const core::LogEntry& e : log) out.push_back(std::to_string(int(e.level)) + " " + e.text);
    return out;
  }
  std::size_t optimisations() const {
    return std::size_t(std::count(jobs->kinds.begin(), jobs->kinds.end(), std::size_t{1}));
  }

  std::shared_ptr<JobLog> jobs;
  ImagesWorkspace images{PipelineRemote::run_inline(pipeline_runner(nullptr, [] { return 0.0; }))};
  ModelsWorkspace models;
  core::MessageLog log;
};

const char* kMesh = R"("accessors":[{"count":3}],"meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}])";

TEST(OpenModelGlb, RefusalsLeaveNothingBehind) {
  struct Case {
    const char* name;
    Bytes bytes;
    std::string line;
  };
  const std::vector<Case> cases{
      {"junk.glb", Bytes{1, 2, 3}, "2 junk.glb: not a usable GLB (no mesh geometry)"},
      {"empty.glb", json_glb(R"({"meshes":[{"primitives":[{"attributes":{}}]}]})"),
       "2 empty.glb: not a usable GLB (no mesh geometry)"},
      {"ktx.glb", json_glb(std::string("{") + kMesh + R"(,"extensionsRequired":["KHR_texture_basisu"]})"),
       "2 ktx.glb requires KTX2/Basis textures (KHR_texture_basisu), which isn't supported yet"},
      {"draco.glb", json_glb(std::string("{") + kMesh + R"(,"extensionsUsed":["KHR_draco_mesh_compression"]})"),
       "2 draco.glb is Draco-compressed, and there is no Draco decoder here to read it with"},
  };
  for (const Case& c : cases) {
    Rig rig;
    EXPECT_FALSE(rig.open(c.name, c.bytes)) << c.name;
    EXPECT_EQ(rig.lines().back(), c.line) << c.name;
    EXPECT_TRUE(rig.models.models.empty()) << c.name;
    EXPECT_EQ(rig.models.next_model_id, 1u) << c.name;
    EXPECT_FALSE(rig.models.link.has_queued_jobs()) << c.name;
  }
}

TEST(OpenModelGlb, ATexturedModelBecomesAnEntryWithItsSlots) {
  Rig rig;
  const Bytes glb = testing::textured_grid_glb(3);
  ASSERT_TRUE(rig.open("grid.glb", glb));
  ASSERT_EQ(rig.models.models.size(), 1u);
  const ModelEntry& model = rig.models.models[0];
  EXPECT_EQ(model.id, 1u);
  EXPECT_EQ(rig.models.selected, 1u);
  EXPECT_EQ(model.path, "/m/grid.glb");
  EXPECT_EQ(model.preview, model.source);  // no Draco: the same buffer
  EXPECT_EQ(model.content_key, content_key(glb));
  EXPECT_EQ(model.job.generation, 1u);
  EXPECT_EQ(model.job.due, 0.25);
  ASSERT_EQ(model.materials.size(), 1u);
  EXPECT_EQ(model.materials[0].name, "Paint");
  // The colour texture opens in Images under the model's group; the normal map stays locked.
  ASSERT_EQ(model.textures.size(), 2u);
  EXPECT_EQ(model.textures[0].file_name, "Paint.png");
  ASSERT_TRUE(model.textures[0].image_id);
  EXPECT_EQ(model.textures[0].base_colour_materials, std::vector<std::size_t>{0});
  EXPECT_EQ(model.textures[0].users_text, "Paint \xC2\xB7 base colour");
  EXPECT_FALSE(model.textures[0].status);
  EXPECT_EQ(model.textures[1].file_name, "Paint_normal.png");
  EXPECT_FALSE(model.textures[1].image_id);
  EXPECT_EQ(model.textures[1].status, "normal map, written back as it is");
  ASSERT_EQ(rig.images.entries.size(), 1u);
  EXPECT_EQ(rig.images.entries[0].group, "model:1");
  EXPECT_TRUE(rig.models.known_images.contains(*model.textures[0].image_id));
  const std::vector<std::string> lines = rig.lines();
  const std::vector<std::string> expected{
      "0 grid.glb: 16 verts", "0 Loaded grid.glb (" + format_size_or_dash(glb.size()) + ")",
      std::string("0 grid.glb: 2 textures inside \xE2\x80\x94 1 editable in Images, 1 locked.")};
  EXPECT_EQ(lines, expected);
  EXPECT_TRUE(rig.models.link.has_queued_jobs());  // its preview

  // The same bytes again: a second entry with its own id and the same key.
  ASSERT_TRUE(rig.open("again.glb", glb));
  EXPECT_EQ(rig.models.models[1].id, 2u);
  EXPECT_EQ(rig.models.models[1].content_key, content_key(glb));
  // One texture that opens: no plural and no locked part.
  Rig one;
  ASSERT_TRUE(one.open("one.glb", testing::textured_grid_glb(1, false)));
  EXPECT_EQ(one.lines().back(), "0 one.glb: 1 texture inside \xE2\x80\x94 1 editable in Images.");
}

TEST(ContentKey, IsTheLengthAndTheFnv1aHash) {
  // FNV-1a 32 as Python computes it over b"hello" and b"".
  EXPECT_EQ(content_key(Bytes{'h', 'e', 'l', 'l', 'o'}), "5:4f9f2cab");
  EXPECT_EQ(content_key(Bytes{}), "0:811c9dc5");
  EXPECT_EQ(digits_with_commas(1234567), "1,234,567");
  EXPECT_EQ(digits_with_commas(999), "999");
}

TEST(ModelsUpdate, PreviewThenOneDebouncedOptimisation) {
  Rig rig;
  ASSERT_TRUE(rig.open("grid.glb", testing::textured_grid_glb(4)));
  ModelEntry& model = rig.models.models[0];
  EXPECT_TRUE(models_busy(rig.models));
  rig.update(0.0);  // the preview runs
  ASSERT_TRUE(model.before_scene);
  EXPECT_EQ(model.before_counts, (ModelCounts{32, 25}));
  ASSERT_EQ(model.before_slots.size(), 1u);
  EXPECT_EQ(model.before_slots[0].name, "Paint");
  EXPECT_EQ(model.after_slots, model.before_slots);
  // The slot starts out with the model's own texture as opened in Images.
  EXPECT_EQ(model.slot_images.at("Paint"), model.textures[0].image_id);
  EXPECT_TRUE(model.flat);
  rig.update(0.1);
  EXPECT_EQ(rig.optimisations(), 0u);
  rig.update(0.25);  // due: the job goes out
  EXPECT_TRUE(model.job.busy);
  rig.update(0.26);  // and is answered: nothing changed, so no second scene
  EXPECT_FALSE(model.job.busy);
  EXPECT_EQ(rig.optimisations(), 1u);
  ASSERT_TRUE(model.optimized);
  EXPECT_FALSE(model.after_scene);
  EXPECT_EQ(model.after_counts, model.before_counts);
  EXPECT_FALSE(models_busy(rig.models));

  // Three changes within 0.25 s: one optimisation, 0.25 s after the last.
  core::OptimizeSettings recipe;
  recipe.decimate = true;
  for (double t : {1.0, 1.1, 1.2}) {
    rig.models.now = t;
    recipe.ratio = 0.5 - t / 10;
    apply_recipe_to_all(rig.models, recipe);
    rig.update(t);
  }
  rig.update(1.44);
  EXPECT_EQ(rig.optimisations(), 1u);
  rig.update(1.46);
  rig.update(1.47);
  EXPECT_EQ(rig.optimisations(), 2u);
  ASSERT_TRUE(model.after_scene);
  EXPECT_LT(model.after_counts->triangles, 32u);
  EXPECT_EQ(model.result_recipe, recipe);
  EXPECT_EQ(model.after_slots.size(), model.after_scene->primitives.size());
  EXPECT_EQ(model.after_slots[0].name, "Paint");
}

TEST(ModelsUpdate, OpeningFramesEveryVisibleModelWhileTheViewerStillFitsTheFirst) {
  // The viewer as last drawn: a wide view, a square one and a tall one.
  for (const auto& [width, height] : {std::pair{880u, 330u}, std::pair{400u, 400u}, std::pair{272u, 315u}}) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    Rig rig;
    rig.models.viewer.pixel_size = std::pair{width, height};
    const double aspect = double(width) / height;
    const auto fill = [&](const Bounds& box) {
      const CompareCamera& camera = rig.models.viewer.camera;
      return testing::box_fill(compare_look_at(camera.eye, camera.target), compare_projection(aspect), box);
    };
    const auto shown = [&] { return scene_bounds(*viewer_scenes(rig.models, rig.images).first); };
    ASSERT_TRUE(rig.open("box.glb", testing::box_glb({-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f})));
    rig.update(0.0);
    ASSERT_TRUE(shown());
    EXPECT_NEAR(fill(*shown()), kFrameFill, 1e-9) << "one model: fitted to the view";

    // A 6 m globe beside it, and then a box off to the side: each opening brings the camera out.
    for (const auto& [name, lo, hi] :
         {std::tuple{"globe.glb", std::array<float, 3>{-3, -3, -3}, std::array<float, 3>{3, 3, 3}},
          std::tuple{"far.glb", std::array<float, 3>{8, 0, 0}, std::array<float, 3>{10, 2, 2}}}) {
      rig.models.viewer.set_camera(kCameraPresets[0], {});  // wherever the user left it
      ASSERT_TRUE(rig.open(name, testing::box_glb(lo, hi)));
      rig.update(0.0);
      const std::optional<Bounds> all = shown();
      ASSERT_TRUE(all);
      EXPECT_NEAR(fill(*all), kFrameFill, 1e-6) << name;
      // The merged scene is still the first model fitted to the unit box, the others placed by it.
      EXPECT_NEAR(all->min[0], std::min(-3.0, double(lo[0])), 1e-6) << name;
    }
  }
}

TEST(ModelsUpdate, AChangeDuringAJobDropsItsReplyAndStartsAnother) {
  Rig rig;
  ASSERT_TRUE(rig.open("grid.glb", testing::textured_grid_glb(4)));
  ModelEntry& model = rig.models.models[0];
  rig.update(0.0);
  rig.update(0.3);  // sent
  ASSERT_TRUE(model.job.busy);
  core::OptimizeSettings recipe;
  recipe.decimate = true;
  recipe.ratio = 0.25;
  rig.models.now = 0.31;
  apply_recipe_to_all(rig.models, recipe);  // mid-job
  rig.update(0.32);                         // the reply comes: stale
  EXPECT_FALSE(model.job.busy);
  EXPECT_FALSE(model.optimized);
  EXPECT_EQ(rig.optimisations(), 1u);
  rig.update(0.55);
  EXPECT_EQ(rig.optimisations(), 1u);
  rig.update(0.57);  // 0.25 s after the change: the second job goes out
  rig.update(0.58);
  EXPECT_EQ(rig.optimisations(), 2u);
  ASSERT_TRUE(model.optimized);
  EXPECT_EQ(model.result_recipe, recipe);
}

TEST(ModelsUpdate, RepliesForRemovedModelsAndFailuresAreReported) {
  Rig rig;
  ASSERT_TRUE(rig.open("grid.glb", testing::textured_grid_glb(2)));
  // A preview that fails leaves an empty scene, so nothing waits for it.
  apply_model_reply(rig.models, PreviewReply{core::fail("bad bytes"), 1}, rig.log);
  EXPECT_EQ(rig.lines().back(), "2 Failed to load grid.glb: bad bytes");
  ASSERT_TRUE(rig.models.models[0].before_scene);
  EXPECT_TRUE(rig.models.models[0].before_scene->primitives.empty());
  // An optimisation that fails is logged as it is and clears the flag.
  rig.models.models[0].job.busy = true;
  apply_model_reply(rig.models, OptimizeReply{core::fail("optimize failed: no"), 1, 1}, rig.log);
  EXPECT_EQ(rig.lines().back(), "2 optimize failed: no");
  EXPECT_FALSE(rig.models.models[0].job.busy);
  // A reply for a model that is gone is dropped.
  const std::size_t before = rig.log.size();
  apply_model_reply(rig.models, OptimizeReply{core::fail("x"), 9, 1}, rig.log);
  EXPECT_EQ(rig.log.size(), before);
}

TEST(ModelsUpdate, AnImageRemovedFromImagesGoesBackToTheFile) {
  Rig rig;
  ASSERT_TRUE(rig.open("grid.glb", testing::textured_grid_glb(2)));
  rig.update(0.0);
  const std::uint64_t image = *rig.models.models[0].textures[0].image_id;
  rig.images.entries.clear();
  rig.update(0.1);
  const ModelEntry& model = rig.models.models[0];
  EXPECT_FALSE(model.textures[0].image_id);
  EXPECT_EQ(model.textures[0].status, "removed from Images \xE2\x80\x94 written back as it is in the file");
  EXPECT_FALSE(model.slot_images.at("Paint"));
  EXPECT_EQ(rig.lines().back(),
            "0 grid.glb: Paint.png was removed from Images \xE2\x80\x94 it goes back as it is in the file");
  EXPECT_GE(rig.models.uv_revision, 2u);
  (void)image;
}

// A host port that runs each posted job at once, as a worker on the other side would; or, garbled,
// answers every job with bytes that do not read back.
class LoopBackPort final : public BytePort {
 public:
  explicit LoopBackPort(bool garbled) : garbled_(garbled) {}
  void post(ByteMessage message) override {
    posted += 1;
    if (garbled_) {
      outbox_.push_back(ByteMessage{0, 1, 200});
      return;
    }
    auto job = decode_model_job(message);
    ASSERT_TRUE(job) << job.error();
    auto reply = encode_model_reply(run_models_job(ModelsWorkerContext{}, std::move(*job)));
    ASSERT_TRUE(reply);
    outbox_.push_back(std::move(*reply));
  }
  std::vector<ByteMessage> take() override { return std::exchange(outbox_, {}); }
  int posted = 0;

 private:
  bool garbled_;
  std::vector<ByteMessage> outbox_;
};

TEST(ModelsUpdate, OverTheByteTransport) {
  for (bool garbled : {false, true}) {
    SCOPED_TRACE(garbled ? "garbled" : "loop-back");
    auto port = std::make_unique<LoopBackPort>(garbled);
    LoopBackPort* seen = port.get();
    Rig rig;
    rig.models.link = ModelsRemote::over_bytes(std::move(port), models_byte_form({}), models_runner({}));
    ASSERT_TRUE(rig.open("grid.glb", testing::textured_grid_glb(4)));
    ModelEntry& model = rig.models.models[0];
    core::OptimizeSettings recipe;
    recipe.decimate = true;
    apply_recipe_to_all(rig.models, recipe);
    rig.update(0.0);  // the preview stays local
    EXPECT_EQ(seen->posted, 0);
    ASSERT_TRUE(model.before_scene);
    rig.update(0.3);  // the optimisation is posted
    EXPECT_EQ(seen->posted, 1);
    EXPECT_TRUE(model.job.busy);
    rig.update(0.31);
    EXPECT_FALSE(model.job.busy);
    if (!garbled) {
      ASSERT_TRUE(model.after_scene);
      EXPECT_LT(model.after_counts->triangles, 32u);
      ASSERT_TRUE(model.optimized);
    } else {
      EXPECT_FALSE(model.optimized);
      EXPECT_NE(rig.lines().back().find("could not be read"), std::string::npos) << rig.lines().back();
    }
    EXPECT_FALSE(models_busy(rig.models));
  }
}

}  // namespace
}  // namespace vantolin::ui
