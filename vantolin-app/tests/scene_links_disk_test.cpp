// Scene bundles on a real disk through the desktop host: a file of a bundle that is a symbolic link
// leading out of it, or a named pipe, is not read, and a pack names what it left out.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "foundation/tests/scratch.h"
#include "vantolin-app/desktop_host.h"
#include "vantolin-core/common/zip/zip.h"
#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/commands/scenes/scene_pack_commands.h"
#include "vantolin-ui/host/bundle_files.h"
#include "vantolin-ui/scenes/save.h"
#include "vantolin-ui/shell/workspaces.h"
#include "vantolin-ui/tests/scene_fixtures.h"

namespace vantolin::app {
namespace {

namespace fs = std::filesystem;

void put(const fs::path& path, const ui::Bytes& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void put_bundle(const fs::path& folder, const std::string& name) {
  put(folder / "scene.json", ui::testing::text_bytes(ui::testing::tiny_manifest(name)));
  put(folder / "quad.qesh", ui::testing::quad_qesh());
  put(folder / "tex.zorb", ui::testing::zorb_16x8());
}

ui::Bytes read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return ui::Bytes(std::istreambuf_iterator<char>(in), {});
}

TEST(BundleLinksOnDisk, AReadStaysInsideTheBundleFolder) {
  const fs::path dir = core::testing::scratch_dir("bundle-links");
  put_bundle(dir / "a", "a");
  put(dir / "secret.txt", ui::testing::text_bytes("secret"));
  put(dir / "a" / "real" / "inner.bin", ui::testing::text_bytes("inner"));
  fs::create_symlink(dir / "secret.txt", dir / "a" / "out.bin");
  fs::create_symlink("../secret.txt", dir / "a" / "relative.bin");
  fs::create_symlink(dir / "a" / "real" / "inner.bin", dir / "a" / "in.bin");
  fs::create_directory_symlink(dir, dir / "a" / "up");
  // A bundle reached through a linked folder is still that folder.
  fs::create_directory_symlink(dir / "a", dir / "alias");

  const DesktopHost host;
  const ui::HostBundleReader reader(host, dir / "alias");
  for (const char* path : {"out.bin", "relative.bin", "up/secret.txt"}) {
    const auto refused = reader.read(path);
    ASSERT_FALSE(refused.ok()) << path;
    EXPECT_EQ(refused.error(), "Refusing to read outside the bundle: " + std::string(path));
  }
  EXPECT_EQ(reader.read("in.bin").value(), ui::testing::text_bytes("inner"));
  EXPECT_EQ(reader.read("real/inner.bin").value(), ui::testing::text_bytes("inner"));
  EXPECT_EQ(reader.read("quad.qesh").value(), ui::testing::quad_qesh());

  // Inside an archive there are no links: its entries read as they are.
  const ui::HostBundleReader zipped(host, dir / "a.zip");
  std::vector<core::ZipEntry> entries{
      core::ZipEntry::create("scene.json", ui::testing::text_bytes("{}"), 0, 33).value()};
  put(dir / "a.zip", core::write_zip(entries).value());
  EXPECT_EQ(zipped.read("scene.json").value(), ui::testing::text_bytes("{}"));
}

// Bundle a's mesh and texture are links to files outside it, bundle c's mesh is a named pipe, bundle b
// is whole: the pack carries only b's files, and its answer names what it left out of a and c.
TEST(BundleLinksOnDisk, APackCarriesNoFileFromOutsideItsBundles) {
  const fs::path dir = core::testing::scratch_dir("bundle-link-pack");
  put_bundle(dir / "a", "a");
  put_bundle(dir / "b", "b");
  put_bundle(dir / "c", "c");
  const ui::Bytes secret_mesh = ui::testing::text_bytes("not a mesh of a's");
  const ui::Bytes secret_texture = ui::testing::text_bytes("not a texture of a's");
  put(dir / "private" / "m.qesh", secret_mesh);
  put(dir / "private" / "t.zorb", secret_texture);
  fs::remove(dir / "a" / "quad.qesh");
  fs::remove(dir / "a" / "tex.zorb");
  fs::create_symlink(dir / "private" / "m.qesh", dir / "a" / "quad.qesh");
  fs::create_symlink("../private/t.zorb", dir / "a" / "tex.zorb");
  fs::remove(dir / "c" / "quad.qesh");
  ASSERT_EQ(::mkfifo((dir / "c" / "quad.qesh").c_str(), 0600), 0);

  ui::App app{ui::start_with_workspaces(ui::AppStart{.spawn_workers = false})};
  DesktopHost host;
  const std::string out = (dir / "out").string();
  const ui::CommandOutcome outcome = ui::scene_pack_command(
      app, host,
      {{"dir", out}, {"scenes", (dir / "a").string() + "|" + (dir / "b").string() + "|" + (dir / "c").string()}});
  const auto* answer = std::get_if<ui::CommandOutcome::Done>(&outcome.value);
  ASSERT_TRUE(answer);
  const std::string& text = answer->output.text;
  EXPECT_NE(text.find("\na: mesh quad.qesh was not read, so it is left out"), std::string::npos) << text;
  EXPECT_NE(text.find("\na: texture tex.zorb was not read, so it is left out"), std::string::npos) << text;
  EXPECT_NE(text.find("\nc: mesh quad.qesh was not read, so it is left out"), std::string::npos) << text;

  std::vector<std::string> written;
  for (const auto& entry : fs::directory_iterator(dir / "out")) {
    written.push_back(entry.path().filename().string());
    EXPECT_NE(read(entry.path()), secret_mesh) << entry.path();
    EXPECT_NE(read(entry.path()), secret_texture) << entry.path();
  }
  std::sort(written.begin(), written.end());
  EXPECT_EQ(written, (std::vector<std::string>{"quad.qesh", "scene.json", "tex.zorb"}));
  EXPECT_EQ(read(dir / "out" / "quad.qesh"), ui::testing::quad_qesh());
}

// Each mesh file and embedded texture the folder's scene.json names, that the folder does not hold
// as a file of its own.
std::vector<std::string> named_but_not_held(const fs::path& folder) {
  const ui::Bytes text = read(folder / "scene.json");
  const nlohmann::json manifest = nlohmann::json::parse(text.begin(), text.end());
  std::vector<std::string> missing;
  const auto check = [&](const nlohmann::json& entry, const char* key) {
    const std::string path = entry.at(key).get<std::string>();
    const fs::path file = folder / path;
    if (!fs::is_regular_file(fs::symlink_status(file)) || fs::canonical(file.parent_path()) != fs::canonical(folder))
      missing.push_back(path);
  };
  for (const auto& mesh : manifest["assets"]["meshes"]) check(mesh, "file");
  for (const auto& texture : manifest["assets"]["textures"])
    if (texture.value("embedded", false)) check(texture, "path");
  return missing;
}

// scene.json names sub/quad.qesh, sub a link to a folder outside the bundle, and quad.qesh lies at the
// bundle's top: the open reads the top one, and the manifest a save or a pack writes names only files
// its folder holds, where it holds them.
TEST(BundleLinksOnDisk, AFileFoundByItsLastPartIsNamedWhereItIsWritten) {
  const fs::path dir = core::testing::scratch_dir("bundle-link-last-part");
  std::string manifest = ui::testing::tiny_manifest("a");
  const std::string named = "\"file\":\"quad.qesh\"";
  manifest.replace(manifest.find(named), named.size(), "\"file\":\"sub/quad.qesh\"");
  put(dir / "a" / "scene.json", ui::testing::text_bytes(manifest));
  put(dir / "a" / "quad.qesh", ui::testing::quad_qesh());
  put(dir / "a" / "tex.zorb", ui::testing::zorb_16x8());
  put(dir / "elsewhere" / "quad.qesh", ui::testing::text_bytes("not the bundle's"));
  fs::create_directory_symlink(dir / "elsewhere", dir / "a" / "sub");

  ui::App app{ui::start_with_workspaces(ui::AppStart{.spawn_workers = false})};
  DesktopHost host;
  app.openers.scene(app, host, (dir / "a").string());
  ASSERT_TRUE(app.scenes.scene);
  ASSERT_EQ(app.scenes.scene->bundle.meshes.size(), 1u);
  EXPECT_EQ(app.scenes.scene->bundle.meshes[0].file, "quad.qesh");

  const auto saved = ui::scene_save_command(app.scenes, host, dir / "saved", app.images, app.image_codecs(), app.log);
  ASSERT_TRUE(saved) << saved.error();
  EXPECT_EQ(named_but_not_held(dir / "saved"), std::vector<std::string>{});
  EXPECT_EQ(read(dir / "saved" / "quad.qesh"), ui::testing::quad_qesh());

  const ui::CommandOutcome packed =
      ui::scene_pack_command(app, host, {{"dir", (dir / "packed").string()}, {"scenes", (dir / "a").string()}});
  ASSERT_TRUE(std::holds_alternative<ui::CommandOutcome::Done>(packed.value));
  EXPECT_EQ(named_but_not_held(dir / "packed"), std::vector<std::string>{});
}

}  // namespace
}  // namespace vantolin::app
