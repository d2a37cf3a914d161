// Tests of the image queries: owners and users across models and the scene, the selected group's
// state, lossy outputs, and distance-field settings stored into a group.
#include "vantolin-ui/image_users.h"

#include <gtest/gtest.h>

#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/images/open_image.h"
#include "vantolin-ui/images/queries.h"
#include "vantolin-ui/shell/workspaces.h"
#include "vantolin-ui/tests/image_fixtures.h"
#include "vantolin-ui/tests/images_rig.h"
#include "vantolin-ui/tests/scene_fixtures.h"

namespace vantolin::ui {
namespace {

// Builds the three workspaces the queries read, without worker threads. Images, models and scene
// links are put straight into the lists, so no file is decoded and each test controls exactly who
// refers to what.
class ImageUsersTest : public ::testing::Test {
 protected:
  std::uint64_t add_image(std::optional<TextureOrigin> origin) {
    ImageEntry entry;
    entry.id = app.images.next_image_id++;
    entry.name = "t" + std::to_string(entry.id) + ".png";
    // Must come before the next line, which moves the origin away.
    if (origin) entry.group = origin->group;
    entry.origin = std::move(origin);
    app.images.entries.push_back(entry);
    return entry.id;
  }
  // An empty optional in images makes a slot for which no image is chosen.
  void add_model(std::uint64_t id, std::string name, std::vector<std::optional<std::uint64_t>> images) {
    ModelEntry model;
    model.id = id;
    model.name = std::move(name);
    // Each image is chosen for a slot of its own.
    for (std::size_t i = 0; i < images.size(); ++i) {
      const std::string slot = "slot " + std::to_string(i);
      model.before_slots.push_back(PrimitiveSlot{std::nullopt, slot, slot, {{0, i}}});
      // Keyed by the same text as the slot above, which ties the choice to the slot.
      model.slot_images[slot] = images[i];
    }
    app.models.models.push_back(std::move(model));
  }
  void open_scene(std::vector<std::optional<std::uint64_t>> images) {
    app.scenes.scene = testing::counted_scene("", "Harbour", 0, 0, 0, "/scenes/harbour");
    // Drops the links of a scene opened earlier, so the ones listed here are the whole set.
    app.scenes.texture_links.clear();
    for (auto image : images) app.scenes.texture_links.push_back(SceneTextureLink{.id = "t", .image = image});
  }
  ImageUsers users(std::uint64_t id) { return image_users(id, app.images, app.models, app.scenes); }
  ImageOwner owner(std::uint64_t id) { return image_owner(id, app.images, app.models, app.scenes); }

  App app{start_with_workspaces(AppStart{.spawn_workers = false})};
};

TEST_F(ImageUsersTest, TexturesAreOwnedByTheirModelOrScene) {
  open_scene({});
  add_model(7, "crate.glb", {});
  // The group text names the owner: "scene:" with the scene's path, here that of the scene just
  // opened, or "model:" with the model's id. No model 9 is added, so the third image's owner is
  // missing.
  const std::uint64_t of_scene = add_image(TextureOrigin{"scene:/scenes/harbour", "wall.png", "", {}});
  const std::uint64_t of_model = add_image(TextureOrigin{"model:7", "crate_albedo", "", {}});
  const std::uint64_t of_closed = add_image(TextureOrigin{"model:9", "gone_albedo", "", {}});
  // A scene's texture is reported under its own name with the flag set, while a model's texture is
  // reported under the model's name with the flag clear.
  EXPECT_EQ(users(of_scene), ImageUsers(ImageOwnedBy{"wall.png", true}));
  EXPECT_EQ(owner(of_scene), ImageOwner(OwnerScene{"wall.png"}));
  EXPECT_EQ(users(of_model), ImageUsers(ImageOwnedBy{"crate.glb", false}));
  EXPECT_EQ(owner(of_model), ImageOwner(OwnerModel{7, "crate.glb"}));
  // Its model closed: still a texture for the panel, owned by nobody for start-up.
  EXPECT_EQ(users(of_closed), ImageUsers(ImageOwnedBy{"gone_albedo", false}));
  EXPECT_EQ(owner(of_closed), ImageOwner(OwnerNone{}));
  app.scenes.scene.reset();
  // With the scene gone the texture keeps its name but loses the scene flag, and nobody owns it.
  EXPECT_EQ(users(of_scene), ImageUsers(ImageOwnedBy{"wall.png", false}));
  EXPECT_EQ(owner(of_scene), ImageOwner(OwnerNone{}));
}

TEST_F(ImageUsersTest, APlainImageListsTheModelsThenTheSceneThatShowIt) {
  const std::uint64_t plain = add_image(std::nullopt);
  const std::uint64_t unused = add_image(std::nullopt);
  // The empty first slot must not hide the match in the second.
  add_model(1, "a.glb", {std::nullopt, plain});
  add_model(2, "b.glb", {unused});
  add_model(3, "c.glb", {plain, plain});
  open_scene({plain, plain});
  // The model and the scene that show the image twice are each listed once. Models keep their list
  // order and the scene comes last.
  EXPECT_EQ(users(plain), ImageUsers(ImageUsedBy{{ImageUser::Kind::Model, "a.glb"},
                                                 {ImageUser::Kind::Model, "c.glb"},
                                                 {ImageUser::Kind::Scene, "Harbour"}}));
  // The owner is a single answer, so the first model using the image wins; the scene gets its turn
  // once no model is left.
  EXPECT_EQ(owner(plain), ImageOwner(OwnerModel{1, "a.glb"}));
  app.models.models.clear();
  EXPECT_EQ(owner(plain), ImageOwner(OwnerScene{"Harbour"}));
  app.scenes.scene.reset();
  EXPECT_EQ(users(plain), ImageUsers(ImageUsedBy{}));
  EXPECT_EQ(owner(plain), ImageOwner(OwnerNone{}));
  // An unknown id is answered like an unused image, with an empty list and no error.
  EXPECT_EQ(users(404), ImageUsers(ImageUsedBy{}));
  EXPECT_EQ(image_owner(std::nullopt, app.images, app.models, app.scenes), ImageOwner(OwnerNone{}));
}

class ImageQueriesTest : public ::testing::Test {
 protected:
  ImageEntry& image(core::ImageFormat source, std::optional<bool> lossless = std::nullopt) {
    // Leaves a single selected image each time, so a reference from an earlier call is dangling
    // after the next one.
    images.entries.clear();
    ImageEntry entry;
    entry.id = 1;
    entry.source_info.format = source;
    entry.source_info.webp_lossless = lossless;
    images.entries.push_back(entry);
    images.selection = 1;
    return images.entries.back();
  }

  // Declared before the workspace because workspace_with fills it in while the workspace is being
  // initialised.
  testing::HandWorker worker;
  ImagesWorkspace images = testing::workspace_with(worker);
};

TEST_F(ImageQueriesTest, TheSelectedGroupsState) {
  EXPECT_TRUE(selected_group_unchanged(images));
  images.groups.at("images").changed = true;
  EXPECT_FALSE(selected_group_unchanged(images));  // nothing selected: "images"
  ImageEntry& entry = image(core::ImageFormat::Png);
  // The selected image names a group that is not in the map, which counts as unchanged even though
  // "images" has changed.
  entry.group = "model:5";  // a group that has gone
  EXPECT_TRUE(selected_group_unchanged(images));
  // operator[] creates the missing group here, and from then on its own flag decides.
  images.groups["model:5"].changed = true;
  EXPECT_FALSE(selected_group_unchanged(images));
}

TEST_F(ImageQueriesTest, WhichOutputsAreLossy) {
  using F = core::OutputFormat;
  using I = core::ImageFormat;
  struct Case {
    I source;
    std::optional<bool> source_lossless;
    F output;
    bool lossless_setting;
    bool lossy;
  };
  // Columns: source format, whether a WebP source was lossless, output format, the lossless
  // setting, expected answer. With "Source" the source's format decides. A WebP source whose kind
  // is known overrides the setting, so a lossy one stays lossy with lossless set; an unknown kind
  // falls back to the setting.
  const Case cases[] = {
      {I::Png, {}, F::Jpeg, false, true},       {I::Png, {}, F::Png, false, false},
      {I::Png, {}, F::Webp, false, true},       {I::Png, {}, F::Webp, true, false},
      {I::Jpeg, {}, F::Source, false, true},    {I::Tga, {}, F::Source, false, false},
      {I::Webp, true, F::Source, false, false}, {I::Webp, false, F::Source, true, true},
      {I::Webp, {}, F::Source, true, false},    {I::Webp, {}, F::Source, false, true},
  };
  for (const Case& c : cases) {
    ImageEntry& entry = image(c.source, c.source_lossless);
    entry.settings.output.format = c.output;
    entry.settings.output.webpLossless = c.lossless_setting;
    EXPECT_EQ(selected_output_is_lossy(images), c.lossy) << static_cast<int>(c.source) << " " << int(c.output);
  }
  // Smallest WebP: the result decides, and without one the answer is no.
  ImageEntry& entry = image(core::ImageFormat::Png);
  entry.settings.output.format = F::Webp;
  entry.settings.output.webpSmallest = true;
  EXPECT_FALSE(selected_output_is_lossy(images));
  ImagePreview won;
  won.format = I::Webp;
  // The settings kept with the result tell which encoding won, and they outrank those of the
  // entry.
  won.output_settings.webpLossless = false;
  entry.result = won;
  EXPECT_TRUE(selected_output_is_lossy(images));
  won.output_settings.webpLossless = true;
  // The entry holds a copy, so the changed preview has to be assigned again.
  entry.result = won;
  EXPECT_FALSE(selected_output_is_lossy(images));
  images.selection.reset();
  EXPECT_FALSE(selected_output_is_lossy(images));
}

TEST_F(ImageQueriesTest, FieldSettingsRunTheGroupOnlyWhenAFieldIsOrWasOn) {
  testing::LossyFakeCodecs codecs;
  core::MessageLog log;
  std::vector<std::uint64_t> ids;
  for (const char* name : {"a.png", "b.png"})
    ids.push_back(*open_image_bytes(images, name, std::nullopt, testing::png_file(4, 4), codecs, log));
  // Opening has sent work for both images. Clearing the flags as if it had been answered, and
  // draining the queue, makes each later count stand for the call just before it.
  for (ImageEntry& entry : images.entries) entry.job.busy = false;
  worker.take_jobs();
  // Counting empties the queue, so a second call starts from zero.
  const auto runs = [&] {
    std::size_t n = 0;
    for (const ImageJob& job : worker.take_jobs()) n += std::holds_alternative<RunJob>(job);
    return n;
  };

  core::SdfSettings off;
  off.threshold = 0.25;
  // The threshold differs but the field is off before and after, so the value is stored without a
  // run or a changed mark.
  set_group_sdf_settings(images, "images", off);
  EXPECT_EQ(runs(), 0u);
  EXPECT_FALSE(images.groups.at("images").changed);
  EXPECT_EQ(images.entries[1].settings.sdf.threshold, 0.25);

  core::SdfSettings on = off;
  on.enabled = true;
  set_group_sdf_settings(images, "images", on);
  EXPECT_EQ(runs(), 2u);
  EXPECT_TRUE(images.groups.at("images").changed);
  // Idle again, so the zero runs below come from the settings being the same or the group unknown,
  // not from images still at work.
  for (ImageEntry& entry : images.entries) entry.job.busy = false;
  set_group_sdf_settings(images, "images", on);  // the same again
  set_group_sdf_settings(images, "nobody", off);
  EXPECT_EQ(runs(), 0u);
  // The new settings have the field off, but the stored ones had it on, so both images have to be
  // made again without it.
  set_group_sdf_settings(images, "images", off);  // switched off: runs again
  EXPECT_EQ(runs(), 2u);
}

}  // namespace
}  // namespace vantolin::ui
