// Profile operations on a headless application: the target group, applying, saving,
// importing, deleting and renaming, with what each writes to the profiles file and the log.
#include "vantolin-ui/app/profile_ops.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vantolin-core/common/recipe/profile_notation.h"
#include "vantolin-core/image/encode/codecless_decoder.h"
#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/images/open_image.h"
#include "vantolin-ui/images/settings_groups.h"
#include "vantolin-ui/shell/workspaces.h"
#include "vantolin-ui/tests/fake_host.h"
#include "vantolin-ui/tests/image_fixtures.h"

namespace vantolin::ui {
namespace {

// Calls the profile operations directly, without the command queue, and checks three places after
// each: the list in the app, the text the host stored, and the log. The host's profiles text is
// unset until the first write, so an unset value shows that a refused or idle operation wrote
// nothing. Each test starts with a new app and host and builds up its own state step by step.
class ProfileOpsTest : public ::testing::Test {
 protected:
  std::uint64_t open_png(const std::string& name) {
    auto id =
        open_image_bytes(app.images, name, std::nullopt, testing::png_file(4, 4), core::codecless_codecs(), app.log);
    EXPECT_TRUE(id);
    return id.value_or(0);
  }
  // The pointer leads into the profile list, so it must not be kept across a call that adds or
  // removes profiles.
  const core::Profile* find(const std::string& id) const {
    for (const core::Profile& p : app.profiles.profiles)
      if (p.id == id) return &p;
    return nullptr;
  }
  std::string last_log() const { return app.log.empty() ? "" : app.log.entries().back().text; }
  // Each comparison adds 0 or 1.
  std::size_t count_named(const std::string& name) const {
    std::size_t n = 0;
    for (const core::Profile& p : app.profiles.profiles) n += p.name == name;
    return n;
  }

  App app{start_with_workspaces(AppStart{.spawn_workers = false})};
  testing::FakeHost host;
};

// A save replaces the user's profile whose name is exactly the same. "Atlas" therefore keeps its
// id through every later save, while "atlas" is another name that leads to the same id and becomes
// "atlas-2".
TEST_F(ProfileOpsTest, SavingTrimsTheNameAndReplacesItsOwnProfileLater) {
  EXPECT_EQ(save_profile(app, host, "   ").error(), "A profile needs a name.");
  EXPECT_FALSE(host.profiles);

  auto first = save_profile(app, host, " Atlas ");
  ASSERT_TRUE(first.ok());
  EXPECT_EQ(*first, "atlas");
  EXPECT_EQ(last_log(), "Saved profile “Atlas”.");
  ASSERT_TRUE(host.profiles);
  EXPECT_NE(host.profiles->find("Atlas"), std::string::npos);
  // No model and no clip open: no sections.
  EXPECT_FALSE(find("atlas")->has_mesh());
  EXPECT_FALSE(find("atlas")->has_animation());

  // With a model open the sections are taken; saving again in the empty state keeps them.
  ModelEntry model;
  model.id = 3;
  model.recipe.ratio = 0.3;
  app.models.models.push_back(model);
  ClipEntry clip;
  clip.id = 4;
  clip.settings.decimate = true;
  app.animations.clips.push_back(clip);
  core::Settings palette = app.images.groups.at("images").settings;
  palette.palette.size = 12;
  set_group_settings(app.images, "images", palette);
  // Taken before the second save to show that it replaces the profile and does not add one.
  const std::size_t before = app.profiles.profiles.size();
  EXPECT_EQ(*save_profile(app, host, "Atlas"), "atlas");
  EXPECT_EQ(app.profiles.profiles.size(), before);
  EXPECT_EQ(find("atlas")->settings.palette.size, 12);
  // The section is kept as JSON, so it is read back through the settings type to compare the
  // ratio.
  EXPECT_EQ(core::OptimizeSettings::from_json(find("atlas")->mesh)->ratio, 0.3);
  EXPECT_TRUE(core::AnimationOptimizeSettings::from_json(find("atlas")->animation)->decimate);
  // With nothing open there is no recipe to take. The save must then keep the sections the profile
  // already has, or saving the palette alone would lose them.
  app.models.models.clear();
  app.animations.clips.clear();
  EXPECT_EQ(*save_profile(app, host, "Atlas"), "atlas");
  EXPECT_TRUE(find("atlas")->has_mesh());
  EXPECT_TRUE(find("atlas")->has_animation());

  // Another name that makes the same id gets the next one.
  EXPECT_EQ(*save_profile(app, host, "atlas"), "atlas-2");
}

TEST_F(ProfileOpsTest, SavingUnderABuiltInsNameAddsAProfileBesideIt) {
  // A copy, not a reference: the save adds to the list, which can move its elements.
  const core::Profile builtin = app.profiles.profiles.front();
  ASSERT_TRUE(builtin.built_in);
  auto id = save_profile(app, host, builtin.name);
  ASSERT_TRUE(id.ok());
  EXPECT_NE(*id, builtin.id);
  // The built-in and the new profile now share the name; only the ids tell them apart.
  EXPECT_EQ(count_named(builtin.name), 2u);
  EXPECT_TRUE(find(builtin.id)->built_in);
  EXPECT_EQ(find(builtin.id)->settings, builtin.settings);
}

TEST_F(ProfileOpsTest, SavingTakesTheSelectedImagesOwnSettings) {
  const std::uint64_t id = open_png("a.png");
  // With an image selected, the save reads that image's settings and not the group's. The width of
  // 4 checked at the end comes from the 4 by 4 picture.
  app.images.selection = id;
  // The image follows its own size; the group's resize size is not the image's.
  const core::Profile& saved = *find(*save_profile(app, host, "Mine"));
  EXPECT_EQ(saved.settings, find_image(app.images, id)->settings);
  EXPECT_EQ(saved.settings.resize.width, 4);
}

TEST_F(ProfileOpsTest, TheTargetGroupFollowsTheWorkspaceThenTheSelection) {
  EXPECT_EQ(profile_target_group(app), "images");
  const std::uint64_t image = open_png("a.png");
  app.images.selection = image;
  EXPECT_EQ(profile_target_group(app), "images");

  ModelEntry model;
  model.id = 9;
  // The link between model and image: in the Models workspace, the selected image leads to the
  // model's group when one of its textures holds that image.
  model.textures.push_back(ModelTexture{"t.png", image});
  app.models.models.push_back(model);
  app.models.selected = 9;
  app.workspace = Workspace::Models;
  EXPECT_EQ(profile_target_group(app), "model:9");
  // Without the link, the same workspace and selection fall back to the general images group.
  app.models.models.back().textures.back().image_id.reset();
  EXPECT_EQ(profile_target_group(app), "images");

  app.workspace = Workspace::Scenes;
  app.scenes.scene = OpenScene{};
  app.scenes.scene->folder = "/s/town";
  // In the Scenes workspace the open scene decides, though an image and a model are still
  // selected.
  EXPECT_EQ(profile_target_group(app), scene_group_key(*app.scenes.scene));
}

TEST_F(ProfileOpsTest, ApplyingWithNoImageOpenReturnsZeroAndSetsTheGroup) {
  EXPECT_EQ(apply_profile(app, "nope").error(), "No profile \"nope\".");
  core::Profile profile;
  profile.id = "small";
  profile.name = "Small";
  profile.settings.palette.size = 5;
  // The two sections name one field each, enough to see the values arrive in the open model and
  // clip.
  profile.mesh = nlohmann::json{{"ratio", 0.25}};
  profile.animation = nlohmann::json{{"decimate", true}};
  app.profiles.profiles.push_back(profile);
  ModelEntry model;
  model.id = 1;
  app.models.models.push_back(model);
  // The clocks are set by hand so that the due times are exact: the model's job is due 0.25 after
  // 10, at 10.25, and the clip's 0.2 after 20, at 20.2.
  app.models.now = 10;
  ClipEntry clip;
  clip.id = 2;
  app.animations.clips.push_back(clip);
  app.animations.now = 20;
  // Compared again after applying, since using a profile must not write the profiles file.
  const std::string file_before = host.profiles.value_or("");

  auto changed = apply_profile(app, "small");
  ASSERT_TRUE(changed.ok());
  // The result counts images only: the model and the clip below did change and are not in it.
  EXPECT_EQ(*changed, 0u);
  EXPECT_EQ(app.images.groups.at("images").settings.palette.size, 5);
  EXPECT_EQ(app.models.models[0].recipe.ratio, 0.25);
  EXPECT_EQ(app.models.models[0].job.due, 10.25);
  EXPECT_TRUE(app.animations.clips[0].settings.decimate);
  EXPECT_EQ(app.animations.clips[0].job.due, 20.2);
  EXPECT_EQ(host.profiles.value_or(""), file_before);

  // An image opened now, and one open already, take the group's settings.
  open_png("b.png");
  EXPECT_EQ(app.images.entries.back().settings.palette.size, 5);
  // The open image already has a palette of 5 from the group, so the profile is changed to 7 to
  // give the second application something to do.
  profile.settings.palette.size = 7;
  app.profiles.profiles.back() = profile;
  EXPECT_EQ(*apply_profile(app, "small"), 1u);
}

TEST_F(ProfileOpsTest, DeletingRefusesBuiltInsAndUnknownIds) {
  const core::Profile builtin = app.profiles.profiles.front();
  EXPECT_EQ(delete_profile(app, host, builtin.id).error(),
            "“" + builtin.name + "” ships with the app and cannot be deleted.");
  EXPECT_EQ(delete_profile(app, host, "gone").error(), "No profile \"gone\".");
  // Neither refusal got as far as a write.
  EXPECT_FALSE(host.profiles);

  ASSERT_TRUE(save_profile(app, host, "Temp").ok());
  const std::uint64_t image = open_png("a.png");
  // A copy taken before the deletion, to show that the image keeps its settings when a profile
  // goes.
  const core::Settings settings = find_image(app.images, image)->settings;
  ASSERT_TRUE(delete_profile(app, host, "temp").ok());
  EXPECT_EQ(find("temp"), nullptr);
  EXPECT_EQ(host.profiles->find("Temp"), std::string::npos);
  EXPECT_EQ(last_log(), "Deleted profile “Temp”. The current settings are unchanged.");
  EXPECT_EQ(find_image(app.images, image)->settings, settings);
}

// The order of the checks is an unknown id, a built-in, a blank name, then a name already taken.
// The name is trimmed before it is compared, so " Two " clashes with "Two".
TEST_F(ProfileOpsTest, RenamingChecksInOrderAndKeepsTheId) {
  const core::Profile builtin = app.profiles.profiles.front();
  ASSERT_TRUE(save_profile(app, host, "One").ok());
  ASSERT_TRUE(save_profile(app, host, "Two").ok());
  // The two saves have already written the file, so without this reset the checks below could not
  // tell a new write from an old one.
  host.profiles.reset();  // what a write puts there shows below

  EXPECT_EQ(rename_profile(app, host, "zzz", "X").error(), "No profile \"zzz\".");
  EXPECT_EQ(rename_profile(app, host, builtin.id, "X").error(),
            "“" + builtin.name + "” ships with the app and cannot be renamed.");
  EXPECT_EQ(rename_profile(app, host, "one", "  ").error(), "A profile needs a name.");
  EXPECT_EQ(rename_profile(app, host, "one", " Two ").error(), "There is already a profile called “Two”.");
  // A built-in's name counts as taken for a rename, although a save may use it for a second
  // profile.
  EXPECT_EQ(rename_profile(app, host, "one", builtin.name).error(),
            "There is already a profile called “" + builtin.name + "”.");
  const std::size_t log_size = app.log.size();
  // Trimmed, this is the name the profile already has: the call succeeds but neither writes nor
  // logs.
  EXPECT_TRUE(rename_profile(app, host, "one", " One ").ok());
  EXPECT_FALSE(host.profiles);
  EXPECT_EQ(app.log.size(), log_size);

  // Another profile's name in another case is allowed.
  ASSERT_TRUE(rename_profile(app, host, "one", "two").ok());
  // Still found under "one", as the id does not follow the name.
  EXPECT_EQ(find("one")->name, "two");
  EXPECT_EQ(last_log(), "Renamed “One” to “two”.");
  ASSERT_TRUE(host.profiles);
}

TEST_F(ProfileOpsTest, ImportingAppendsLogsAndWarnsEveryNote) {
  // With notes but no profiles the call still succeeds. It writes nothing and logs the single note
  // as a warning, without a line about imported profiles.
  auto none = import_profiles(app, host, {}, {"“Old” has no settings and was left out."}).value();
  EXPECT_TRUE(none.names.empty());
  EXPECT_EQ(none.notes.size(), 1u);
  EXPECT_FALSE(host.profiles);
  ASSERT_EQ(app.log.size(), 1u);
  EXPECT_EQ(app.log.entries()[0].level, core::LogLevel::Warning);

  core::Profile a, b;
  a.id = "a", a.name = "A";
  b.id = "b", b.name = "B";
  auto added = import_profiles(app, host, {a, b}, {}).value();
  EXPECT_EQ(added.names, (std::vector<std::string>{"A", "B"}));
  // Imported profiles go to the end of the list in the order given.
  EXPECT_EQ(app.profiles.profiles.back().id, "b");
  EXPECT_EQ(last_log(), "Imported 2 profiles.");
  ASSERT_TRUE(host.profiles);
  ASSERT_TRUE(import_profiles(app, host, {core::Profile{.id = "c", .name = "C"}}, {}).ok());
  EXPECT_EQ(last_log(), "Imported 1 profile.");
}

// A profiles file that cannot be written is a failure of the change, which is undone: the list
// stays as the file has it, and so as the next start shows it.
TEST_F(ProfileOpsTest, AFailedWriteIsTheAnswerOfEveryChangeAndUndoesIt) {
  // Two user profiles are stored while writing still works, so that each kind of change has
  // something to fail on.
  ASSERT_TRUE(save_profile(app, host, "Keep").ok());
  ASSERT_TRUE(import_profiles(app, host, {core::Profile{.id = "c", .name = "C"}}, {}).ok());
  const std::size_t listed = app.profiles.profiles.size();
  const std::string file = *host.profiles;
  // List and file must agree before the failures start, or their agreement at the end would say
  // nothing about undoing.
  ASSERT_EQ(core::profiles_to_notation(app.profiles.profiles), file);
  host.profiles_write_error = "No space left on device";
  const std::string message = "Could not save the profiles: No space left on device";
  const std::size_t log_size = app.log.size();

  EXPECT_EQ(save_profile(app, host, "Fresh").error(), message);
  EXPECT_EQ(find("fresh"), nullptr);
  // Saved over with other settings: the old ones stay.
  core::Settings palette = app.images.groups.at("images").settings;
  palette.palette.size = 7;
  // The group now differs from what "Keep" holds, so a replacement that was not undone would show
  // as a palette of 7.
  set_group_settings(app.images, "images", palette);
  EXPECT_EQ(save_profile(app, host, "Keep").error(), message);
  EXPECT_NE(find("keep")->settings.palette.size, 7);
  EXPECT_EQ(rename_profile(app, host, "keep", "Kept").error(), message);
  EXPECT_EQ(find("keep")->name, "Keep");
  EXPECT_EQ(import_profiles(app, host, {core::Profile{.id = "d", .name = "D"}}, {}).error(), message);
  EXPECT_EQ(find("d"), nullptr);
  EXPECT_EQ(delete_profile(app, host, "c").error(), message);
  // The deletion had to put the profile back, not just report the error.
  EXPECT_NE(find("c"), nullptr);

  EXPECT_EQ(app.profiles.profiles.size(), listed);
  // Together with the size above, this covers every attempt at once: the list still gives exactly
  // the text that was stored before the writes failed.
  EXPECT_EQ(core::profiles_to_notation(app.profiles.profiles), file);
  EXPECT_EQ(*host.profiles, file);
  // No success line was logged for any of them.
  EXPECT_EQ(app.log.size(), log_size);
}

}  // namespace
}  // namespace vantolin::ui
