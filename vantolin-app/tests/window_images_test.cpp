// An image imported in the program's real window (GL 3.3 under a virtual X server) goes to the
// pipeline worker thread, its timings are logged as the worker's, and the "after" texture the
// window draws holds the result's pixels.
#include <glad/gl.h>
#include <GLFW/glfw3.h>
#include <imgui.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "foundation/tests/scratch.h"
#include "vantolin-app/desktop_host.h"
#include "vantolin-app/gl_textures.h"
#include "vantolin-app/gl_window.h"
#include "vantolin-app/tests/window_frames.h"
#include "vantolin-codecs/codec_set.h"
#include "vantolin-core/image/io/png_writer.h"
#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/commands/registry/queue.h"
#include "vantolin-ui/images/workspace.h"

namespace vantolin::app {
namespace {

namespace fs = std::filesystem;

// A 96 × 64 image whose every pixel differs from its neighbours, so a flipped or shifted
// upload shows.
std::vector<std::uint8_t> pattern(std::uint32_t width, std::uint32_t height) {
  std::vector<std::uint8_t> rgba;
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x)
      rgba.insert(rgba.end(), {static_cast<std::uint8_t>(x * 2), static_cast<std::uint8_t>(y * 3),
                               static_cast<std::uint8_t>((x + y) * 5), 255});
  return rgba;
}

TEST(WindowImages, AnImportedImageRunsOnTheWorkerThreadAndItsTextureHoldsTheResult) {
  auto window = GlWindow::open({.title = "images", .width = 640, .height = 400, .visible = true});
  ASSERT_TRUE(window.ok()) << window.error();
  glfwSwapInterval(0);

  const fs::path dir = vantolin::core::testing::scratch_dir("window-images");
  const std::vector<std::uint8_t> pixels = pattern(96, 64);
  const auto png = core::encodeRgba8(pixels, 96, 64, 6);
  ASSERT_TRUE(png.ok());
  {
    FILE* f = std::fopen((dir / "p.png").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(png->data(), 1, png->size(), f);
    std::fclose(f);
  }

  DesktopHostOptions options;
  options.places = ProfilesPlaces{.exe_dir = dir};
  DesktopHost host(std::move(options));
  auto port = std::make_shared<GlTexturePort>();
  auto app = testing::window_app(port);

  ui::queue_command_json(*app, host, "perf.verbose", nlohmann::json{{"on", true}});
  ui::queue_command_json(*app, host, "app.import", nlohmann::json{{"path", (dir / "p.png").string()}});
  const std::uint64_t wait = ui::queue_command_json(*app, host, "app.wait", nlohmann::json::object());
  const testing::FramesRun run = testing::run_frames_until_answered(*window, *app, host, *port, wait);
  ASSERT_TRUE(run.answered) << "app.wait never answered";
  const std::vector<std::string>& outputs = run.outputs;
  ASSERT_EQ(outputs.size(), 3u);
  EXPECT_EQ(outputs[1], "Opened p.png. The Images workspace is showing.");
  EXPECT_EQ(outputs[2], "Idle.");

  // The timing lines carry the worker's own clock in whole milliseconds, then one line per stage.
  std::vector<std::string> lines;
  for (const core::LogEntry& e : app->log) lines.push_back(e.text);
  const std::regex total("  the pipeline: [0-9]+ ms \\(worker\\) — p\\.png");
  std::size_t at = lines.size();
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (std::regex_match(lines[i], total)) at = i;
  ASSERT_LT(at, lines.size()) << "no timing line";
  ASSERT_LT(at + 1, lines.size());
  EXPECT_TRUE(std::regex_match(lines[at + 1], std::regex("    [a-z ]+: [0-9]+ ms"))) << lines[at + 1];

  ASSERT_EQ(app->images.entries.size(), 1u);
  const ui::ImageEntry& image = app->images.entries[0];
  ASSERT_TRUE(image.result);
  ASSERT_TRUE(image.after_texture);
  EXPECT_EQ(image.after_texture->width, 96u);
  EXPECT_EQ(image.after_texture->height, 64u);
  // Unchanged settings on a PNG: the result, and so the texture, is the source itself.
  const ui::PreviewFacts facts = ui::preview_facts(*image.result);
  EXPECT_EQ(*facts.pixels, pixels);
  std::vector<std::uint8_t> uploaded(96 * 64 * 4);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(reinterpret_cast<std::uintptr_t>(image.after_texture->id)));
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, uploaded.data());
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  EXPECT_EQ(uploaded, pixels);

  app.reset();  // its textures go while the context is current
  fs::remove_all(dir);
}

}  // namespace
}  // namespace vantolin::app
