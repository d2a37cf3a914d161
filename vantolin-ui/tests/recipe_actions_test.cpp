// Tests of the recipe actions: the recipe applied when a file opens, the asset an action is
// about, and saving an asset's or its folder's recipe.
#include "vantolin-ui/app/recipe_actions.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vantolin-core/image/encode/codecless_decoder.h"
#include "vantolin-core/tests/recipe_keys.h"
#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/app/open_paths.h"
#include "vantolin-ui/images/open_image.h"
#include "vantolin-ui/images/settings_groups.h"
#include "vantolin-ui/recipe/recipe_files.h"
#include "vantolin-ui/shell/workspaces.h"
#include "vantolin-ui/tests/fake_host.h"
#include "vantolin-ui/tests/recipe_tree.h"

namespace vantolin::ui {
namespace {

using testing::text_file;

// Holds the app, the fake host and the helpers both fixtures need. It does not derive from a gtest
// class itself, because one fixture adds TestWithParam and the other Test, and a second Test base
// would make the parameterized one ambiguous.
class RecipeApp {
 protected:
  // Clears the log first, so the returned lines belong to this opening alone. An empty list means
  // that opening the file said nothing about a recipe.
  std::vector<std::string> open_file(const std::string& path) {
    app.log.clear();
    open_paths(app, host, std::vector<std::filesystem::path>{path});
    return recipe_lines();
  }
  // The log lines, level first, without the opening's own "Loaded …" lines.
  std::vector<std::string> recipe_lines() {
    // The level is written as its enum number: the expected lines start with "0 " for a report and
    // "1 " for a recipe that could not be loaded.
    std::vector<std::string> out;
    for (const core::LogEntry& e : app.log)
      if (!e.text.starts_with("Loaded ")) out.push_back(std::to_string(static_cast<int>(e.level)) + " " + e.text);
    return out;
  }
  // Returns the first open image of this name, so a test should keep its image names distinct. A
  // missing name fails the test but does not stop it, and the caller goes on with id 0.
  std::uint64_t image_id(std::string_view name) {
    for (const ImageEntry& e : app.images.entries)
      if (e.name == name) return e.id;
    ADD_FAILURE() << name << " is not open";
    return 0;
  }
  // Reads through the host and not from a map of the fake, so the same helper works for a file in
  // a folder and for one inside the archive.
  std::string file_text(const std::string& path) {
    auto bytes = host.read_file(path);
    EXPECT_TRUE(bytes.ok()) << path;
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
  }
  // A live reference into the group. It throws when the group "images" does not exist.
  core::Settings& images_group() { return app.images.groups.at("images").settings; }
  // Edits a copy and hands it to set_group_settings. Writing through the reference of
  // images_group() would change the values but skip whatever that function does for a change.
  void change_images_group(const std::function<void(core::Settings&)>& edit) {
    core::Settings settings = images_group();
    edit(settings);
    set_group_settings(app.images, "images", settings);
  }
  // There are two ways to have no recipe: the read fails, or it succeeds and finds none. Both fail
  // the test and return a default recipe, hence the double dereference in the good case.
  core::AssetRecipe read_back(const std::string& asset) {
    auto read = read_asset_recipe(host, asset);
    EXPECT_TRUE(read.ok() && read->has_value()) << (read.ok() ? "none" : read.error());
    return read && *read ? **read : core::AssetRecipe{};
  }

  App app{start_with_workspaces(AppStart{.spawn_workers = false})};
  testing::FakeHost host;
};

// Runs each test on the same art tree below a root given as the parameter, once in a plain folder
// and once in an archive. Expected paths are built from root, so nothing in a test may assume one
// of the two.
class RecipeActionsTest : public RecipeApp, public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override { root = testing::write_art_tree(host, GetParam()); }
  std::string at(const std::string& relative) const { return root + "/" + relative; }
  // The tree with one more file (or one replaced), written again before anything opens.
  void put(const std::string& relative, std::string_view text) {
    // Starts again from art_tree() on every call, so a second put in one test would lose the file
    // of the first.
    auto files = testing::art_tree();
    // Removes an entry of the same name first; otherwise the list would hold the old and the new
    // text for one path.
    std::erase_if(files, [&](const auto& f) { return f.first == relative; });
    files.emplace_back(relative, text_file(text));
    testing::write_art_tree(host, root, std::move(files));
  }
  // The folder part of a report, outermost folder first, since the recipe of the nearer folder is
  // laid over the one above.
  std::string layers() const {
    return "folder.recipe.ron (" + root + "/art/) over folder.recipe.ron (" + root + "/art/props/)";
  }

  std::string root;
};

TEST_P(RecipeActionsTest, OpeningAFileAppliesEveryLayerOfItsRecipe) {
  const std::string report = "barrel.png: in its recipe, " + layers() + " over barrel.png.recipe.ron — image settings.";
  EXPECT_EQ(open_file(at("art/props/barrel.png")), std::vector<std::string>{"0 " + report});
  EXPECT_EQ(images_group().palette.size, 8);
  EXPECT_EQ(images_group().dither.method, core::DitherMethod::None);
  EXPECT_TRUE(images_group().resize.enabled);
  // A reference to the live entry and not a copy, so the checks after the second apply see what
  // that call did to the image.
  const ImageEntry& barrel = *find_image(app.images, image_id("barrel.png"));
  EXPECT_EQ(barrel.settings.resize.width, 64);
  EXPECT_EQ(barrel.settings.resize.height, 64);
  EXPECT_EQ(barrel.settings.palette.size, 8);

  // Applied again it reports the same and re-runs nothing.
  const std::uint64_t generation = barrel.job.generation;
  const bool rerun = barrel.job.rerun;
  auto again = apply_asset_recipe(app, host, at("art/props/barrel.png"));
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(*again, report);
  EXPECT_EQ(barrel.job.generation, generation);
  EXPECT_EQ(barrel.job.rerun, rerun);
}

TEST_P(RecipeActionsTest, BothOwnFilesAddTheWarningToTheReport) {
  // Now barrel.png has two recipe files of its own. The .recipe.ron file wins and the other is
  // named in the report, which stays at level 0 because the recipe was still applied.
  put("art/props/barrel.png.vantolin.json", "{}");
  const std::vector<std::string> lines = open_file(at("art/props/barrel.png"));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "0 barrel.png: in its recipe, " + layers() +
                          " over barrel.png.recipe.ron — image settings. (\"barrel.png.vantolin.json\" is beside it "
                          "too and was not read.)");
}

TEST_P(RecipeActionsTest, AFolderRecipeThatDoesNotReadIsAWarningAndChangesNothing) {
  // A text where a number belongs. The broken file is the outermost layer, yet the nearer folder's
  // recipe and barrel.png's own are not applied either: the recipe loads as a whole or not at all.
  put("art/folder.recipe.ron", "(settings: (palette: (size: \"eight\")))");
  const std::vector<std::string> lines = open_file(at("art/props/barrel.png"));
  ASSERT_EQ(lines.size(), 1u);
  // Compares just the start, up to the path of the file at fault, as the reason after it comes
  // from the reader.
  EXPECT_TRUE(lines[0].starts_with("1 barrel.png: its recipe was not loaded — " + at("art/folder.recipe.ron") + ": "))
      << lines[0];
  EXPECT_EQ(images_group(), group_default_settings());
}

TEST_P(RecipeActionsTest, SavingWritesWhatDiffersFromTheFoldersAndReadsBack) {
  const std::string crate = at("art/props/crate.png");
  open_file(crate);
  // Equal to what the folders give: no settings at all.
  app.log.clear();
  auto plain = save_asset_recipe(app, host, crate);
  ASSERT_TRUE(plain.ok()) << plain.error();
  EXPECT_EQ(plain->string(), crate + ".recipe.ron");
  EXPECT_EQ(recipe_lines(), std::vector<std::string>{"0 crate.png: its recipe is crate.png.recipe.ron."});
  // recipe_keys lists the keys found in the text as dotted paths, so the test sees what was
  // written and not what the folders would add on reading. Here that is the name and nothing else.
  EXPECT_EQ(core::testing::recipe_keys(file_text(crate + ".recipe.ron")), std::vector<std::string>{"name"});

  // 16 differs from the size the folders give, so this single key joins the name in the file.
  change_images_group([](core::Settings& s) { s.palette.size = 16; });
  ASSERT_TRUE(save_asset_recipe(app, host, crate).ok());
  EXPECT_EQ(core::testing::recipe_keys(file_text(crate + ".recipe.ron")),
            (std::vector<std::string>{"name", "settings.palette.size"}));
  const core::AssetRecipe back = read_back(crate);
  EXPECT_EQ(back.effective.settings.palette.size, 16);
  // The saved file says nothing about dithering, so this value can only come from the folders when
  // the recipe is read back.
  EXPECT_EQ(back.effective.settings.dither.method, core::DitherMethod::None);
  EXPECT_EQ(back.effective.name, "crate.png");
}

TEST_P(RecipeActionsTest, AFolderRecipeIsWrittenOverTheFoldersAboveAndKeepsItsMesh) {
  // Replaces the folder's recipe with one that holds a mesh section, which an image has no
  // settings for. Saving from an image must carry that section over.
  put("art/props/folder.recipe.ron", "(mesh: (ratio: 0.3), settings: (dither: (method: none)))");
  const std::string crate = at("art/props/crate.png");
  open_file(crate);
  change_images_group([](core::Settings& s) { s.palette.size = 16; });
  app.log.clear();
  auto written = save_folder_recipe(app, host, crate);
  ASSERT_TRUE(written.ok()) << written.error();
  EXPECT_EQ(written->string(), at("art/props/folder.recipe.ron"));
  EXPECT_EQ(recipe_lines(), std::vector<std::string>{"0 " + at("art/props/folder.recipe.ron") +
                                                     ": written from crate.png; every file in the folder, and below "
                                                     "it, starts from it."});
  // Searching the text also pins how the number is written: a ratio that came out as a long
  // fraction would not match "ratio: 0.3".
  const std::string text = file_text(at("art/props/folder.recipe.ron"));
  EXPECT_NE(text.find("ratio: 0.3"), std::string::npos) << text;
  // Its base is art/'s recipe alone: the palette size and its own dither, no name, no id.
  EXPECT_EQ(core::testing::recipe_keys(text),
            (std::vector<std::string>{"mesh.ratio", "settings.palette.size", "settings.dither.method"}));
  const core::AssetRecipe back = read_back(crate);
  EXPECT_EQ(back.effective.settings.palette.size, 16);
  EXPECT_EQ(back.effective.settings.dither.method, core::DitherMethod::None);
  // The mesh section is kept as JSON in the recipe, so it is turned into OptimizeSettings before
  // the ratio can be compared.
  EXPECT_EQ(core::OptimizeSettings::from_json(back.effective.mesh)->ratio, 0.3);
}

TEST_P(RecipeActionsTest, AnImageSavedBesideItKeepsTheMeshItsRecipeHeld) {
  put("art/props/barrel.png.recipe.ron", "(mesh: (ratio: 0.3), settings: (resize: (enabled: true, width: 64)))");
  const std::string barrel = at("art/props/barrel.png");
  open_file(barrel);
  // Only the height changes, but enabled and width are expected in the file too. The comparison is
  // with the folders' recipes and not with the old file, so what barrel.png already set for itself
  // has to be written again.
  change_images_group([](core::Settings& s) { s.resize.height = 32; });
  ASSERT_TRUE(save_asset_recipe(app, host, barrel).ok());
  const std::string text = file_text(barrel + ".recipe.ron");
  EXPECT_NE(text.find("ratio: 0.3"), std::string::npos) << text;
  EXPECT_EQ(core::testing::recipe_keys(text),
            (std::vector<std::string>{"name", "mesh.ratio", "settings.resize.enabled", "settings.resize.width",
                                      "settings.resize.height"}));
}

// Every TEST_P above runs for both roots. The folder "/disk" and the archive "/z/art.zip" must
// give the same results apart from the root in the paths.
INSTANTIATE_TEST_SUITE_P(FoldersAndArchive, RecipeActionsTest, ::testing::Values("/disk", "/z/art.zip"));

// For cases where folder or archive makes no difference: the art tree is on disk only. Models and
// clips are put straight into the app's lists, so these tests need no real model files.
class RecipeOpenTest : public RecipeApp, public ::testing::Test {
 protected:
  RecipeOpenTest() {
    testing::write_art_tree(host, "/disk");
    host.fs.files["/loose/x.png"] = *testing::png_file(4, 4);
    // The fake keeps files and folders separately, so the folder of x.png is entered by itself. No
    // recipe lies in it, which makes x.png the file without a recipe.
    host.fs.dirs.insert("/loose");
  }
  // A model of this file with a texture open in Images, in the model's group.
  ModelEntry& add_model(std::uint64_t id, const std::string& path, bool texture_open) {
    ModelEntry model;
    model.id = id;
    model.name = std::filesystem::path(path).filename().string();
    model.path = path;
    if (texture_open) {
      // The group name carries the model's id: the textures of model 7 are in "model:7", where the
      // tests look for their settings. The image is named after the id as well, so t7.png can be
      // found by name.
      TextureOrigin origin{.group = "model:" + std::to_string(id), .first = "t", .second = "", .third = {}};
      auto image = open_image_in_group(app.images, "t" + std::to_string(id) + ".png", testing::png_file(4, 4), origin,
                                       core::codecless_codecs(), app.log);
      EXPECT_TRUE(image);
      // Links the model to the open image by id. Without open textures a report names the mesh
      // alone.
      model.textures.push_back(ModelTexture{.file_name = "t.png", .image_id = image});
    }
    app.models.models.push_back(model);
    // Returns the stored entry and not the local one, so a test can watch what a later apply does
    // to it.
    return app.models.models.back();
  }
  ClipEntry& add_clip(std::uint64_t id, const std::string& path) {
    ClipEntry clip;
    clip.id = id;
    clip.name = std::filesystem::path(path).filename().string();
    clip.path = path;
    app.animations.clips.push_back(clip);
    return app.animations.clips.back();
  }
  // For applies that should succeed. An error fails the test with its message and gives an empty
  // report.
  std::string apply(const std::string& path) {
    auto report = apply_asset_recipe(app, host, path);
    EXPECT_TRUE(report.ok()) << report.error();
    return report ? *report : std::string();
  }
};

TEST_F(RecipeOpenTest, AFileWithoutARecipeIsSilentAndTheActionSaysWhy) {
  EXPECT_TRUE(open_file("/loose/x.png").empty());
  // The same missing recipe is silent on opening but an error when asked for, and the message
  // names both places that were looked at. Being an error, it is returned and not logged.
  auto none = apply_asset_recipe(app, host, "/loose/x.png");
  ASSERT_FALSE(none.ok());
  EXPECT_EQ(none.error(), "No recipe beside x.png (x.png.recipe.ron), nor a folder.recipe.ron in its folders.");
  EXPECT_TRUE(recipe_lines().empty());
  // A path that is not open as an asset is passed over.
  app.log.clear();
  // crate.png does have folder recipes above it, so the empty log is due to its not being open and
  // not to a missing recipe.
  open_recipe_file(app, host, "/disk/art/props/crate.png");
  EXPECT_TRUE(app.log.empty());
}

TEST_F(RecipeOpenTest, ImagesOfTheGroupShareTheRecipe) {
  open_file("/disk/art/props/barrel.png");
  open_file("/disk/art/props/crate.png");
  open_file("/loose/x.png");
  // x.png counts among the 3 although it lies outside the recipe's folders: settings belong to the
  // group, so applying one image's recipe changes the others too.
  EXPECT_EQ(apply("/disk/art/props/barrel.png"),
            "barrel.png: in its recipe, folder.recipe.ron (/disk/art/) over folder.recipe.ron (/disk/art/props/) "
            "over barrel.png.recipe.ron — image settings, which the 3 open images share.");
  for (const char* name : {"barrel.png", "crate.png", "x.png"})
    EXPECT_EQ(find_image(app.images, image_id(name))->settings.resize.width, 64) << name;
}

TEST_F(RecipeOpenTest, ModelsAndClipsTakeTheMeshAndAnimationAfterTheirDelays) {
  host.fs.files["/m/ship.glb.recipe.ron"] = text_file("(mesh: (ratio: 0.25), settings: (palette: (size: 16)))");
  // The model and the clip share one path, so a single apply has to reach both, as well as the
  // model's texture group.
  ModelEntry& ship = add_model(7, "/m/ship.glb", true);
  add_clip(3, "/m/ship.glb");
  // The two clocks are set by hand and differ, so a due time shows which one was used: the model
  // is due at 10 + 0.25 and the clip, further down, at 20 + 0.2.
  app.models.now = 10;
  app.animations.now = 20;
  const std::string report = "ship.glb: in its recipe, ship.glb.recipe.ron — mesh, textures, animation.";
  EXPECT_EQ(apply("/m/ship.glb"), report);
  EXPECT_EQ(ship.recipe.ratio, 0.25);
  EXPECT_EQ(ship.job.generation, 1u);
  EXPECT_EQ(ship.job.due, 10.25);
  // A recipe with a mesh gives the textures its image settings.
  EXPECT_EQ(app.images.groups.at("model:7").settings.palette.size, 16);
  ClipEntry& clip = app.animations.clips[0];
  EXPECT_EQ(clip.job.generation, 0u);  // already at the defaults the recipe gives
  EXPECT_FALSE(clip.job.due);
  // Equal settings: the same report, nothing started again.
  app.models.now = 11;
  EXPECT_EQ(apply("/m/ship.glb"), report);
  EXPECT_EQ(ship.job.generation, 1u);
  EXPECT_EQ(ship.job.due, 10.25);

  // Without a mesh section the model is back at a new model's settings and its textures at the
  // texture defaults.
  host.fs.files["/m/ship.glb.recipe.ron"] = text_file("(animation: (loop: blend))");
  // The report is unchanged although the file now has an animation section alone. It names the
  // parts of the app that took the recipe, and a missing section still sets its part back to
  // defaults.
  EXPECT_EQ(apply("/m/ship.glb"), report);
  EXPECT_EQ(ship.recipe, core::OptimizeSettings{});
  EXPECT_EQ(ship.job.generation, 2u);
  // This time the settings did change, so the generation goes up and the delay counts from the new
  // clock: 11 + 0.25.
  EXPECT_EQ(ship.job.due, 11.25);
  EXPECT_EQ(app.images.groups.at("model:7").settings, group_default_settings());
  EXPECT_EQ(clip.settings.loop_fix, core::LoopFix::Blend);
  EXPECT_EQ(clip.job.generation, 1u);
  EXPECT_EQ(clip.job.due, 20.2);
}

// Two models opened from the same file each add their parts to the report. "mesh, mesh" shrinks to
// "mesh", but in "mesh, textures, mesh, textures" no equal words are next to each other, so all
// four stay.
TEST_F(RecipeOpenTest, OnlyNeighbouringRepeatsAreDropped) {
  host.fs.files["/m/twin.glb.recipe.ron"] = text_file("()");
  add_model(1, "/m/twin.glb", false);
  add_model(2, "/m/twin.glb", false);
  EXPECT_EQ(apply("/m/twin.glb"), "twin.glb: in its recipe, twin.glb.recipe.ron — mesh.");
  app.models.models.clear();
  add_model(1, "/m/twin.glb", true);
  add_model(2, "/m/twin.glb", true);
  EXPECT_EQ(apply("/m/twin.glb"), "twin.glb: in its recipe, twin.glb.recipe.ron — mesh, textures, mesh, textures.");
}

TEST_F(RecipeOpenTest, TheTargetIsANamedOpenFileOrWhatTheWorkspaceHasSelected) {
  open_file("/disk/art/props/barrel.png");
  const std::uint64_t barrel = image_id("barrel.png");
  // An image with no path, standing for one made inside the app. A recipe has no place beside it.
  auto made = open_image_bytes(app.images, "made.png", std::nullopt, testing::png_file(4, 4), core::codecless_codecs(),
                               app.log);
  ASSERT_TRUE(made);
  add_model(7, "/m/ship.glb", true);
  const std::uint64_t texture = image_id("t7.png");
  // A model without a path, for the same message in the Models workspace.
  ModelEntry unsaved;
  unsaved.id = 8;
  unsaved.name = "blob";
  app.models.models.push_back(unsaved);
  add_clip(3, "/m/walk.glb");
  // Has the path of model 7, so the list below must name ship.glb once.
  add_clip(4, "/m/ship.glb");

  // The order is models, clips, images. The pathless image and model are left out, and so is the
  // model's texture.
  EXPECT_EQ(open_recipe_assets(app),
            (std::vector<std::filesystem::path>{"/m/ship.glb", "/m/walk.glb", "/disk/art/props/barrel.png"}));

  // One state of the app and the answer expected for it. text is the name the user gave, and
  // nullopt means that no name was given.
  struct Case {
    std::function<void()> set;
    std::optional<std::string> text;
    std::string expected;  // a path, or the message
  };
  const std::string recipes_are_for =
      "Recipes are for the models, clips and images opened in Models, Animations and Images (and SDF's).";
  auto images = [&](std::optional<std::uint64_t> selected) {
    // selected is captured by copy because it is a parameter of the outer lambda and is gone by
    // the time the returned one is called.
    return [&, selected] {
      app.workspace = Workspace::Images;
      app.images.selection = selected;
    };
  };
  // The order matters, as a case sets only what it names and keeps the rest from those before it.
  // Names match in any case, with blanks trimmed and a doubled slash accepted, and a blank name
  // falls back to the selection. In the SDF workspace its own source comes first; with the unknown
  // id 999 the selection in Images is used, here still the texture.
  const Case cases[] = {
      {images(std::nullopt), "BARREL.PNG", "/disk/art/props/barrel.png"},
      {images(std::nullopt), "  /disk/art//props/barrel.png ", "/disk/art/props/barrel.png"},
      {images(std::nullopt), "t7.png",
       "No open file \"t7.png\" that a recipe can sit beside (a model, clip or image opened from a file)."},
      {images(std::nullopt), "  ", "No image selected."},
      {images(999), std::nullopt, "No image selected."},
      {images(barrel), std::nullopt, "/disk/art/props/barrel.png"},
      {images(*made), std::nullopt,
       "The image made.png was not opened from a file, so no recipe can be kept beside it."},
      {images(texture), std::nullopt,
       "t7.png is a texture of a model or scene: its settings are in that file's recipe."},
      {[&] {
         app.workspace = Workspace::Sdf;
         app.sdf.source = barrel;
         app.images.selection = texture;
       },
       std::nullopt, "/disk/art/props/barrel.png"},
      {[&] { app.sdf.source = 999; }, std::nullopt,
       "t7.png is a texture of a model or scene: its settings are in that file's recipe."},
      {[&] { app.images.selection.reset(); }, std::nullopt,
       "No image selected: choose one in the SDF panel's Image box, select one in Images, or name one with target."},
      {[&] { app.workspace = Workspace::Models; }, std::nullopt, "No model selected."},
      {[&] { app.models.selected = 7; }, std::nullopt, "/m/ship.glb"},
      {[&] { app.models.selected = 8; }, std::nullopt,
       "The model blob was not opened from a file, so no recipe can be kept beside it."},
      {[&] { app.workspace = Workspace::Animations; }, std::nullopt, "No clip selected."},
      {[&] { app.animations.selected = 3; }, std::nullopt, "/m/walk.glb"},
      {[&] { app.workspace = Workspace::Sheets; }, std::nullopt, recipes_are_for},
      {[&] { app.workspace = Workspace::EnvMaps; }, std::nullopt, recipes_are_for},
      {[&] { app.workspace = Workspace::Scenes; }, std::nullopt, recipes_are_for},
  };
  for (const Case& c : cases) {
    c.set();
    auto target = resolve_recipe_target(app, c.text);
    // Path and error message go through one comparison, so a case that succeeds where a message
    // was expected also fails, and shows the path it got.
    EXPECT_EQ(target ? target->string() : target.error(), c.expected) << c.text.value_or("(none)");
  }
}

TEST_F(RecipeOpenTest, SettingsAtTheDefaultsWriteNoSettingsAndAFailedWriteSaysWhere) {
  open_file("/loose/x.png");
  // No folder recipe lies above /loose, so saving compares with plain default settings. With the
  // group set to exactly those, only the name is left to write.
  set_group_settings(app.images, "images", core::Settings{});
  ASSERT_TRUE(save_asset_recipe(app, host, "/loose/x.png").ok());
  EXPECT_EQ(core::testing::recipe_keys(file_text("/loose/x.png.recipe.ron")), std::vector<std::string>{"name"});

  // A folder recipe of a folder with no recipe above starts from the defaults and names nothing.
  ASSERT_TRUE(save_folder_recipe(app, host, "/loose/x.png").ok());
  EXPECT_EQ(file_text("/loose/folder.recipe.ron"), "()\n");

  // Puts a directory where the recipe file should go, which makes the write fail. The file saved
  // earlier is erased first, so the path is not both at once.
  host.fs.files.erase("/loose/x.png.recipe.ron");
  host.fs.dirs.insert("/loose/x.png.recipe.ron");
  auto failed = save_asset_recipe(app, host, "/loose/x.png");
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error(), "Could not write /loose/x.png.recipe.ron: Is a directory");
}

}  // namespace
}  // namespace vantolin::ui
