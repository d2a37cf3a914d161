// Tests of finding and layering the recipe files beside an asset, on folders and in archives,
// and of listing the files below a folder.
#include "vantolin-ui/recipe/recipe_files.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vantolin-ui/recipe/folder_files.h"
#include "vantolin-ui/tests/fake_host.h"
#include "vantolin-ui/tests/recipe_tree.h"

namespace vantolin::ui {
namespace {

using testing::text_file;

// Runs each fixture test twice, once on a tree of folders and once on the same tree inside a zip,
// so both kinds of storage must give the same layering. SetUp writes the shared tree and keeps the
// folder that holds "art" as root, which at() puts before relative names. A test that needs other
// files calls put() before its first read. recipe_of() and error_of() unwrap the nested result, so
// a test names just the outcome it wants. The plain tests further down build their own host for
// absolute folder chains and for recursive listing.
class RecipeFilesTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override { root = testing::write_art_tree(host, GetParam()); }
  std::string at(const std::string& relative) const { return root + "/" + relative; }
  // The tree with these files added or replaced; archives are read once, so before any reading.
  void put(std::vector<std::pair<std::string, std::string_view>> extra) {
    // Starts from the whole default tree, because writing an archive replaces the single zip file
    // and would lose whatever was not passed again.
    auto files = testing::art_tree();
    for (const auto& [relative, text] : extra) {
      // The old entry goes first so that a replaced file does not end up in the zip as two entries
      // of one name.
      std::erase_if(files, [&](const auto& f) { return f.first == relative; });
      files.emplace_back(relative, text_file(text));
    }
    testing::write_art_tree(host, root, std::move(files));
  }
  // There are two levels to unwrap: the read may fail, and a read that succeeds may still find no
  // recipe. Either one records a test failure and gives a default recipe, so the caller goes on
  // instead of dereferencing nothing.
  core::AssetRecipe recipe_of(const std::string& relative) {
    auto read = read_asset_recipe(host, at(relative));
    EXPECT_TRUE(read.ok()) << (read.ok() ? "" : read.error());
    if (!read || !*read) {
      ADD_FAILURE() << "no recipe for " << relative;
      return {};
    }
    return **read;
  }
  std::string error_of(const std::string& relative) {
    auto read = read_asset_recipe(host, at(relative));
    EXPECT_FALSE(read.ok());
    // Gives an empty text when the read succeeded, so a caller's check of the wording fails too
    // rather than asking a good result for its error.
    return read ? std::string() : read.error();
  }

  testing::FakeHost host;
  std::string root;
};

TEST_P(RecipeFilesTest, TheFolderLayersAndTheOwnFileLayOutermostFirst) {
  const core::AssetRecipe recipe = recipe_of("art/props/barrel.png");
  // Built from default settings plus the one key each folder file sets, so the comparison also
  // shows that layering leaves the other keys alone.
  core::Settings folders;
  folders.palette.size = 8;
  folders.dither.method = core::DitherMethod::None;
  core::Settings effective = folders;
  effective.resize.enabled = true;
  effective.resize.width = effective.resize.height = 64;
  EXPECT_EQ(recipe.folders.settings, folders);
  EXPECT_EQ(recipe.effective.settings, effective);
  EXPECT_EQ(recipe.folder_paths,
            (std::vector<std::filesystem::path>{at("art/folder.recipe.ron"), at("art/props/folder.recipe.ron")}));
  EXPECT_EQ(recipe.own_path, std::filesystem::path(at("art/props/barrel.png.recipe.ron")));
  EXPECT_FALSE(recipe.warning);
  // Folder recipes share one file name, so the description adds their folder to tell them apart;
  // the own file needs no folder.
  EXPECT_EQ(core::describe_recipe_layers(recipe), "folder.recipe.ron (" + root + "/art/) over folder.recipe.ron (" +
                                                      root + "/art/props/) over barrel.png.recipe.ron");

  // Folder recipes alone: the effective recipe is theirs, with no own file.
  const core::AssetRecipe crate = recipe_of("art/props/crate.png");
  EXPECT_EQ(crate.effective.settings, folders);
  EXPECT_FALSE(crate.own_path);
  // Above every folder recipe there is nothing.
  auto none = read_asset_recipe(host, root + "/loose.png");
  ASSERT_TRUE(none.ok());
  EXPECT_FALSE(none->has_value());
}

TEST_P(RecipeFilesTest, TheOlderOwnFileIsReadOnlyWhenTheNewOneIsMissing) {
  // crate.png gets the older file alone, while barrel.png gets it beside the newer one already in
  // the tree.
  put({{"art/props/crate.png.vantolin.json",
        R"({"id": "c", "name": "Crate", "settings": {"dither": {"method": "bayer"}}})"},
       {"art/props/barrel.png.vantolin.json", "{}"}});
  const core::AssetRecipe older = recipe_of("art/props/crate.png");
  EXPECT_EQ(older.own_path, std::filesystem::path(at("art/props/crate.png.vantolin.json")));
  // A JSON recipe sets every key: the folder's palette size is back at its default.
  EXPECT_EQ(older.effective.settings.palette.size, core::Settings{}.palette.size);
  EXPECT_EQ(older.effective.settings.dither.method, core::DitherMethod::Bayer);
  EXPECT_EQ(older.effective.name, "Crate");
  EXPECT_TRUE(core::describe_recipe_layers(older).ends_with(" over crate.png.vantolin.json"));

  const core::AssetRecipe both = recipe_of("art/props/barrel.png");
  EXPECT_EQ(both.own_path, std::filesystem::path(at("art/props/barrel.png.recipe.ron")));
  EXPECT_EQ(both.warning, "\"barrel.png.vantolin.json\" is beside it too and was not read");
  EXPECT_EQ(both.effective.settings.resize.width, 64);
}

TEST_P(RecipeFilesTest, AFolderRecipeThatDoesNotReadStopsEveryAssetBelowIt) {
  // The size is a string where a number belongs. barrel.png has an own recipe and crate.png has
  // none, yet both must fail with the same text, which opens with the full path of the folder
  // file.
  put({{"art/folder.recipe.ron", "(settings: (palette: (size: \"eight\")))"}});
  const std::string folder = error_of("art/props/barrel.png");
  EXPECT_TRUE(folder.starts_with(at("art/folder.recipe.ron") + ": ")) << folder;
  EXPECT_EQ(error_of("art/props/crate.png"), folder);
}

TEST_P(RecipeFilesTest, AnOwnRecipeThatDoesNotReadIsNamedByItsFileName) {
  // An unknown key is an error and not ignored, and the message must repeat the key so the user
  // can find it.
  put({{"art/props/barrel.png.recipe.ron", "(settings: (palette: (colours: 3)))"}});
  const std::string own = error_of("art/props/barrel.png");
  EXPECT_TRUE(own.starts_with("barrel.png.recipe.ron: ")) << own;
  EXPECT_NE(own.find("colours"), std::string::npos) << own;
}

// The ending of the value decides the form: write_art_tree makes a zip for a name ending in ".zip"
// and folders for other names.
INSTANTIATE_TEST_SUITE_P(FoldersAndArchive, RecipeFilesTest, ::testing::Values("/disk", "/z/art.zip"));

TEST(RecipeChain, TheHostsRootAndBaseTextAndAFolderThatCannotBeRead) {
  testing::FakeHost host;
  testing::write_art_tree(host, "/disk");
  // Puts a recipe at the very top of the host, so the chain holds three: "/", "/disk/art" and
  // "/disk/art/props". "/disk" has none and adds nothing.
  host.fs.files["/folder.recipe.ron"] = text_file("(settings: (alpha: (threshold: 3)))");

  auto all = read_recipe_chain(host, "/disk/art/props/barrel.png");
  ASSERT_TRUE(all.ok());
  EXPECT_EQ(all->folder_paths.front(), std::filesystem::path("/folder.recipe.ron"));
  EXPECT_EQ(all->folder_paths.size(), 3u);

  // The root folder is still searched; nothing above it is.
  host.recipe_stop = "/disk/art/";
  host.base_recipe = "(settings: (palette: (size: 4), dither: (strength: 0.5)))";
  auto stopped = read_recipe_chain(host, "/disk/art/props/barrel.png");
  ASSERT_TRUE(stopped.ok());
  EXPECT_EQ(stopped->folder_paths,
            (std::vector<std::filesystem::path>{"/disk/art/folder.recipe.ron", "/disk/art/props/folder.recipe.ron"}));
  // The base text has no path, so texts is one longer than folder_paths here: the base first, then
  // the two folder files.
  ASSERT_EQ(stopped->texts.size(), 3u);
  EXPECT_EQ(stopped->texts.front(), *host.base_recipe);
  auto inherited = read_inherited_recipe(host, "/disk/art/props/barrel.png");
  ASSERT_TRUE(inherited.ok());
  EXPECT_EQ(inherited->settings.palette.size, 8);       // the folder wins over the base
  EXPECT_EQ(inherited->settings.dither.strength, 0.5);  // what the base alone sets stays

  // A base text alone is not a recipe of the asset.
  host.fs.files.erase("/folder.recipe.ron");
  auto loose = read_asset_recipe(host, "/elsewhere/loose.png");
  ASSERT_TRUE(loose.ok());
  EXPECT_FALSE(loose->has_value());

  // A folder now stands under the recipe's name. It is there but cannot be read as a file, and the
  // chain must fail with its path instead of skipping it.
  host.fs.files.erase("/disk/art/props/folder.recipe.ron");
  host.fs.dirs.insert("/disk/art/props/folder.recipe.ron");
  auto unreadable = read_recipe_chain(host, "/disk/art/props/barrel.png");
  ASSERT_FALSE(unreadable.ok());
  EXPECT_EQ(unreadable.error(), "/disk/art/props/folder.recipe.ron: Is a directory");
}

TEST(RecipeChain, BytesThatAreNotUtf8ReadWithReplacementCharacters) {
  testing::FakeHost host;
  // The literal is split because a hex escape takes in as many hex digits as follow, so "\xffb"
  // would be one escape and not the byte 0xFF followed by "b".
  host.fs.files["/a/b.png.recipe.ron"] = text_file(
      "(name: \"a\xff"
      "b\")");
  host.fs.dirs.insert("/a");
  auto read = read_asset_recipe(host, "/a/b.png");
  ASSERT_TRUE(read.ok() && read->has_value()) << (read.ok() ? "" : read.error());
  // The one bad byte becomes U+FFFD, whose UTF-8 form is EF BF BD, and the letters on both sides
  // stay.
  EXPECT_EQ((*read)->effective.name,
            "a\xEF\xBF\xBD"
            "b");
}

TEST(RecipeChain, ARelativeAssetLooksInTheWorkingFolderOnly) {
  testing::FakeHost host;
  auto chain = read_recipe_chain(host, "barrel.png");
  ASSERT_TRUE(chain.ok());
  EXPECT_TRUE(chain->folder_paths.empty());
  host.fs.files["/folder.recipe.ron"] = text_file("()");  // the memory host's working folder is "/"
  chain = read_recipe_chain(host, "barrel.png");
  ASSERT_TRUE(chain.ok());
  // The path stays relative, as the asset's was, with no "./" or "/" put before it.
  EXPECT_EQ(chain->folder_paths, std::vector<std::filesystem::path>{"folder.recipe.ron"});
}

TEST(ListFolderRecursive, FilesDownToFiveFoldersBelowEachWhereItsFolderStands) {
  testing::FakeHost host;
  std::string folder = "/top";
  host.fs.dirs.insert(folder);
  host.fs.files["/top/0.png"] = {};
  // Makes /top/1 to /top/1/2/3/4/5/6/7 with one file in each, two folders deeper than a listing
  // from /top goes.
  for (int level = 1; level <= 7; ++level) {
    folder += "/" + std::to_string(level);
    host.fs.dirs.insert(folder);
    host.fs.files[folder + "/f.png"] = {};
  }
  std::vector<std::string> listed{"kept"};
  // Results are appended, so "kept" stays in front. The 1 is the depth of the starting folder's
  // subfolders, and the files in folders 6 and 7 are left out.
  ASSERT_TRUE(list_folder_recursive(host, "/top", "", 1, listed).ok());
  // The memory host lists folders before files.
  EXPECT_EQ(listed, (std::vector<std::string>{"kept", "1/2/3/4/5/f.png", "1/2/3/4/f.png", "1/2/3/f.png", "1/2/f.png",
                                              "1/f.png", "0.png"}));
  std::vector<std::string> prefixed;
  // Starting at depth 5 leaves room for one more level: folder 5 is listed and folder 6 is not.
  // The prefix is joined to each name with a slash.
  ASSERT_TRUE(list_folder_recursive(host, "/top/1/2/3/4", "p", 5, prefixed).ok());
  EXPECT_EQ(prefixed, (std::vector<std::string>{"p/5/f.png", "p/f.png"}));
  EXPECT_EQ(*list_folder_files(host, "/top/1/2/3/4/5"), (std::vector<std::string>{"6/7/f.png", "6/f.png", "f.png"}));

  host.fs.files["/a/b/c.png"] = {};
  host.fs.dirs.insert("/a");
  host.fs.dirs.insert("/a/b");
  std::vector<std::string> nested;
  ASSERT_TRUE(list_folder_recursive(host, "/", "", 1, nested).ok());
  // Listing from "/" must not leave a slash at the front of the names.
  EXPECT_EQ(nested.front(), "a/b/c.png");
  std::vector<std::string> missing;
  // A missing top folder is an error, not an empty listing.
  EXPECT_FALSE(list_folder_recursive(host, "/gone", "", 1, missing).ok());
}

}  // namespace
}  // namespace vantolin::ui
