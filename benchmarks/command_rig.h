// A headless application with its workers on their threads and a desktop host, driven by
// commands as an agent calls them, for the end-to-end command benchmarks.
#pragma once

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "vantolin-app/desktop_host.h"
#include "vantolin-codecs/codec_set.h"
#include "vantolin-core/image/io/png_writer.h"
#include "vantolin-core/tests/photo_image.h"
#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/commands/registry/queue.h"
#include "vantolin-ui/shell/workspaces.h"

namespace vantolin::bench {

// A photo-like PNG of side × side pixels written into `folder`, once per path.
inline std::filesystem::path write_photo_png(const std::filesystem::path& folder, std::uint32_t side) {
  const RgbaImage photo = photo_like(side, side, 3);
  auto png = core::encodeRgba8(photo.pixels, photo.width, photo.height, 6);
  const std::filesystem::path p = folder / ("photo" + std::to_string(side) + ".png");
  if (FILE* f = std::fopen(p.c_str(), "wb")) {
    std::fwrite(png->data(), 1, png->size(), f);
    std::fclose(f);
  }
  return p;
}

struct CommandRig {
  explicit CommandRig(const std::filesystem::path& exe_dir) {
    app::DesktopHostOptions options;
    options.places = app::ProfilesPlaces{.exe_dir = exe_dir};
    host = std::make_unique<app::DesktopHost>(std::move(options));
    ui::AppStart start;
    start.codecs = std::make_shared<const codecs::CodecSet>();
    app = std::make_unique<ui::App>(ui::start_with_workspaces(std::move(start)));
  }

  // Frames until the command has finished; the frame clock runs fast so no delay holds back.
  bool finish(std::uint64_t command) {
    for (int frame = 0; frame < 200000; ++frame) {
      now += 0.5;
      ui::update_app_state(*app, *host, ui::FrameInput{.now = now});
      for (const ui::CommandResult& result : ui::take_finished_commands(*app))
        if (result.id == command) return result.output.ok;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return false;
  }
  // Frames until the image's encoding of its current result is in.
  void until_encoded() {
    while (!app->images.entries.front().encoded) {
      now += 0.5;
      ui::update_app_state(*app, *host, ui::FrameInput{.now = now});
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }
  bool call(const std::string& name, const nlohmann::json& args) {
    return finish(ui::queue_command_json(*app, *host, name, args));
  }
  // The command, then app.wait, then frames until the new result's encoding is in.
  bool call_and_settle(const std::string& name, const nlohmann::json& args) {
    const bool ok = call(name, args);
    call("app.wait", nlohmann::json::object());
    until_encoded();
    return ok;
  }

  std::unique_ptr<app::DesktopHost> host;
  std::unique_ptr<ui::App> app;
  double now = 0;
};

}  // namespace vantolin::bench
