// Tests of classifying paths by name and of what opening them reports when nothing opens.
#include "vantolin-ui/open_paths.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vantolin-ui/lib.h"
#include "vantolin-ui/tests/fake_host.h"

namespace vantolin::ui {
namespace {

TEST(WorkspaceForPath, ByTheLowerCasedName) {
  struct Case { const char* name; std::optional<Workspace> workspace; };
  const Case cases[] = {
      {"scene.json", Workspace::Scenes}, {"Scene.JSON", Workspace::Scenes}, {"scene.json.bak", std::nullopt},
      {"a.png", Workspace::Images},      {"A.PNG", Workspace::Images},      {"a.tga", Workspace::Images},
      {"a.jpg", Workspace::Images},      {"a.jpeg", Workspace::Images},     {"a.webp", Workspace::Images},
      {"a.zorb", Workspace::Images},     {"a.hdr", Workspace::Images},      {"a.exr", Workspace::Images},
      {"m.glb", Workspace::Models},      {"m.GLB", Workspace::Models},      {"m.qesh", Workspace::Scenes},
      {"m.gltf", std::nullopt},          {"notes.txt", std::nullopt},       {"png", std::nullopt},
      {".png", Workspace::Images},       {"a.", std::nullopt},              {"", std::nullopt},
      {"a.zip", std::nullopt},           {"other.json", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(workspace_for_path(c.name), c.workspace) << c.name;
}

class OpenPathsTest : public ::testing::Test {
 protected:
  std::vector<std::string> open(std::vector<std::filesystem::path> paths) {
    app.log.clear();
    opened = open_paths(app, host, paths);
    std::vector<std::string> lines;
    for (const core::LogEntry& entry : app.log) {
      EXPECT_EQ(entry.level, core::LogLevel::Error) << entry.text;
      lines.push_back(entry.text);
    }
    return lines;
  }

  App app{AppStart{.spawn_workers = false}};
  testing::FakeHost host;
  std::size_t opened = 99;
};

TEST_F(OpenPathsTest, EveryPathIsReportedInOrderAndNothingOpens) {
  host.fs.files["/art/a.png"] = {1};
  host.fs.files["/art/m.glb"] = {1};
  host.fs.files["/art/broken.zip"] = {1, 2, 3};
  host.fs.dirs.insert("/art/bundle");
  app.workspace = Workspace::Sheets;
  const std::vector<std::string> lines =
      open({"/art/a.png", "/art/m.glb", "/art/bundle", "/art/notes.txt", "/art/gone.png", "/art/gone.glb",
            "/art/scene.json", "/art/broken.zip"});
  EXPECT_EQ(opened, 0u);
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0], "a.png is not an image this tool reads — PNG, TGA, JPEG, WebP or ZORB.");
  EXPECT_EQ(lines[1], "m.glb was not opened: the Models workspace cannot open files yet.");
  EXPECT_EQ(lines[2], "bundle was not opened: the Scenes workspace cannot open files yet.");
  EXPECT_EQ(lines[3],
            "notes.txt is not a file Vantolin opens — PNG, TGA, JPEG, WebP, .zorb, .glb, a scene or a .zip of one.");
  EXPECT_EQ(lines[4].rfind("Could not read /art/gone.png: ", 0), 0u) << lines[4];
  EXPECT_EQ(lines[5].rfind("Couldn't read gone.glb: ", 0), 0u) << lines[5];
  EXPECT_EQ(lines[6], "scene.json was not opened: the Scenes workspace cannot open files yet.");
  EXPECT_EQ(lines[7].rfind("broken.zip could not be opened: ", 0), 0u) << lines[7];
  // Nothing opened, so the current workspace stays.
  EXPECT_EQ(app.workspace, Workspace::Sheets);
}

TEST_F(OpenPathsTest, AnEmptyListDoesNothing) {
  EXPECT_TRUE(open({}).empty());
  EXPECT_EQ(opened, 0u);
}

}  // namespace
}  // namespace vantolin::ui
