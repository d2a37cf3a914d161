// Recipes beside an image on disk and inside a .zip, imported in the program's real window (GL 3.3
// under a virtual X server): the folder recipes and the image's own reach its settings and its result.
#include <glad/gl.h>
#include <GLFW/glfw3.h>
#include <imgui.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "foundation/tests/scratch.h"
#include "vantolin-app/desktop_host.h"
#include "vantolin-app/gl_textures.h"
#include "vantolin-app/gl_window.h"
#include "vantolin-app/tests/window_frames.h"
#include "vantolin-core/common/zip/zip.h"
#include "vantolin-core/image/io/png_writer.h"
#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/commands/registry/queue.h"
#include "vantolin-ui/images/workspace.h"

namespace vantolin::app {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Copies the characters without a terminator, so a recipe holds the same bytes on disk and in the
// archive.
Bytes text_bytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

// Creates the parent folders first, so a nested name such as art/props/barrel.png can be written
// into an empty scratch folder. The assertion returns from this helper only; the calling test is
// marked failed but runs on.
void write_file(const fs::path& path, const Bytes& bytes) {
  fs::create_directories(path.parent_path());
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// A 32 × 32 image of many colours.
Bytes many_colours() {
  // Red and green alone identify the pixel: 0 to 31 times 8 gives 0 to 248 on each axis, so the
  // source has 32 × 32 = 1024 colours. A result with eight or fewer must have been through the
  // palette step.
  std::vector<std::uint8_t> rgba;
  for (std::uint32_t y = 0; y < 32; ++y)
    for (std::uint32_t x = 0; x < 32; ++x)
      rgba.insert(rgba.end(), {static_cast<std::uint8_t>(x * 8), static_cast<std::uint8_t>(y * 8),
                               static_cast<std::uint8_t>((x ^ y) * 8), 255});
  return core::encodeRgba8(rgba, 32, 32, 6).value();
}

// Each recipe sets a different group (palette, dither, resize), so each setting that arrives
// proves that its own recipe was read. The names serve both as zip entry names and as paths below
// the scratch folder.
std::vector<std::pair<std::string, Bytes>> art_tree() {
  return {
      {"art/folder.recipe.ron", text_bytes("(settings: (palette: (size: 8)))\n")},
      {"art/props/folder.recipe.ron", text_bytes("(settings: (dither: (method: none)))\n")},
      {"art/props/barrel.png.recipe.ron", text_bytes("(settings: (resize: (enabled: true, width: 64, height: 64)))\n")},
      {"art/props/barrel.png", many_colours()},
  };
}

// The parameter is true when the tree is packed into a .zip and false when it lies on disk as
// plain files.
class WindowRecipes : public ::testing::TestWithParam<bool> {};

TEST_P(WindowRecipes, AnImportedImageTakesItsFolderRecipesAndItsOwn) {
  const bool archive = GetParam();
  auto window = GlWindow::open({.title = "recipes", .width = 640, .height = 400, .visible = true});
  ASSERT_TRUE(window.ok()) << window.error();
  // Buffer swaps don't wait for the display's refresh, so the frame loop isn't held to its rate.
  glfwSwapInterval(0);

  const fs::path dir = vantolin::core::testing::scratch_dir("window-recipes");
  fs::path root = dir;
  if (archive) {
    std::vector<core::ZipEntry> entries;
    for (const auto& [name, bytes] : art_tree()) entries.push_back(*core::ZipEntry::create(name, bytes, 0, 33));
    write_file(dir / "art.zip", *core::write_zip(entries));
    // The archive stands where a folder would: the import path becomes
    // art.zip/art/props/barrel.png under the scratch folder, and the expected report below spells
    // its folders from the same root.
    root = dir / "art.zip";
  } else {
    for (const auto& [name, bytes] : art_tree()) write_file(dir / name, bytes);
  }
  const fs::path barrel = root / "art/props/barrel.png";

  DesktopHostOptions options;
  options.places = ProfilesPlaces{.exe_dir = dir};
  DesktopHost host(std::move(options));
  auto port = std::make_shared<GlTexturePort>();
  // Built after the window, because window_app hands the App whichever ImGui context is current at
  // that moment.
  auto app = testing::window_app(port);

  ui::queue_command_json(*app, host, "app.import", nlohmann::json{{"path", barrel.string()}});
  // The id of this last command is what ends the frame loop. Its answer comes after the import's,
  // which is why exactly two outputs are expected.
  const std::uint64_t wait = ui::queue_command_json(*app, host, "app.wait", nlohmann::json::object());
  const testing::FramesRun run = testing::run_frames_until_answered(*window, *app, host, *port, wait);
  ASSERT_TRUE(run.answered) << "app.wait never answered";
  const std::vector<std::string>& outputs = run.outputs;
  ASSERT_EQ(outputs.size(), 2u);
  EXPECT_EQ(outputs[0], "Opened barrel.png. The Images workspace is showing.");

  // Recipes are listed from the outermost folder to the image's own, and the two files that share
  // a name are told apart by their folder.
  const std::string report = "barrel.png: in its recipe, folder.recipe.ron (" + root.string() +
                             "/art/) over folder.recipe.ron (" + root.string() +
                             "/art/props/) over barrel.png.recipe.ron — image settings.";
  bool reported = false;
  for (const core::LogEntry& e : app->log) reported = reported || (e.level == core::LogLevel::Info && e.text == report);
  EXPECT_TRUE(reported) << report;

  ASSERT_EQ(app->images.entries.size(), 1u);
  const ui::ImageEntry& image = app->images.entries[0];
  EXPECT_EQ(image.settings.palette.size, 8);
  EXPECT_EQ(image.settings.dither.method, core::DitherMethod::None);
  EXPECT_TRUE(image.settings.resize.enabled);
  EXPECT_EQ(image.settings.resize.width, 64);
  EXPECT_EQ(image.settings.resize.height, 64);
  // The result the window shows is made with them: 64 × 64 in at most eight colours.
  ASSERT_TRUE(image.result);
  ASSERT_TRUE(image.after_texture);
  // The source is 32 × 32, so a 64 × 64 texture shows that the resize reached the result and not
  // just the settings.
  EXPECT_EQ(image.after_texture->width, 64u);
  EXPECT_EQ(image.after_texture->height, 64u);
  const ui::PreviewFacts facts = ui::preview_facts(*image.result);
  ASSERT_TRUE(facts.pixels);
  std::set<std::uint32_t> colours;
  // Packs each RGBA pixel into one 32-bit key with red highest: 8, 16, 24, 255 becomes 0x081018FF.
  // Pixels that differ only in alpha count as separate colours.
  for (std::size_t i = 0; i + 3 < facts.pixels->size(); i += 4)
    colours.insert(std::uint32_t{(*facts.pixels)[i]} << 24 | std::uint32_t{(*facts.pixels)[i + 1]} << 16 |
                   std::uint32_t{(*facts.pixels)[i + 2]} << 8 | (*facts.pixels)[i + 3]);
  EXPECT_LE(colours.size(), 8u);
  // A blank result would also pass the limit of eight, so more than one colour is required.
  EXPECT_GT(colours.size(), 1u);

  app.reset();  // its textures go while the context is current
  fs::remove_all(dir);
}

// Instance /0 of the test is the tree on disk and /1 is the archive.
INSTANTIATE_TEST_SUITE_P(OnDiskAndInAZip, WindowRecipes, ::testing::Values(false, true));

}  // namespace
}  // namespace vantolin::app
