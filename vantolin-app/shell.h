// The window application: the per-frame driver around the application state and the desktop host.
#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/version.h"
#include "vantolin-app/desktop_host.h"
#include "vantolin-app/mcp/server.h"
#include "vantolin-app/script.h"
#include "vantolin-app/viewer_env.h"
#include "vantolin-app/window_loop.h"
#include "vantolin-ui/app/lib.h"

namespace vantolin::app {

inline constexpr const char* kGreeting =
    "Vantolin " VANTOLIN_VERSION
    ". Drop images, models, clips or a scene bundle (folder or .zip) on the window, or use "
    "Open\xE2\x80\xA6; type help for the commands.";

class Shell final : public WindowApp {
 public:
  static constexpr std::uint64_t kScreenshotDelayFrames = 31;

  Shell(std::unique_ptr<McpServer> mcp, std::unique_ptr<DesktopHost> host, std::unique_ptr<ui::App> app);
  ~Shell() override;

  void update(const FrameInput& input, WindowControl& window) override;
  // Textures released during the frame are freed now that it has been drawn.
  void frame_rendered() override;
  // The 3D views added this frame are drawn into their own targets.
  void prepare_paint() override;
  // The window's texture uploads; none for a port other than the window's own.
  std::optional<std::uint64_t> texture_changes() const override;
  // While a batch run handles its files, their frames are drawn at a bounded rate.
  std::optional<double> progress_frame_ms() const override;
  // 1 once the screenshot could not be made or written, or the start-up script was refused; 3 when
  // something in the script failed.
  int exit_code() const override { return exit_code_; }
  // The run cannot do what it was started for: the first frame closes the window, status 1.
  void end_at_start() {
    exit_code_ = 1;
    end_at_start_ = true;
  }

  ui::App& app() { return *app_; }
  DesktopHost& host() { return *host_; }

  std::optional<std::filesystem::path> screenshot_path;
  // Before the screenshot: the Animations rig to choose by name, and the preview time to seek to.
  std::optional<std::string> rig_name;
  std::optional<double> time_seconds;
  std::optional<UnattendedScript> script;
  std::uint64_t shot_frames = 0;
  bool shot_requested = false;
  std::ostream* out;  // the script's lines
  std::ostream* err;  // the screenshot hook's message

 private:
  int exit_code_ = 0;
  bool end_at_start_ = false;

  void screenshot_hook(const FrameInput& input, WindowControl& window);

  // Dropped in this order: the application first (its workers end), then the host, then the
  // MCP server the host hands out.
  std::unique_ptr<McpServer> mcp_;
  std::unique_ptr<DesktopHost> host_;
  std::unique_ptr<ui::App> app_;
};

struct ShellStart {
  std::vector<std::string> args;  // the command line without the program's name
  LoopContext loop;
  bool spawn_workers = true;
  SocketAddress mcp_address{"127.0.0.1", 8765};  // tests give a port of their own
  std::ostream* err = nullptr;                   // start-up messages; the standard error stream when null
  std::shared_ptr<ui::TexturePort> textures;     // the window's; none without a GL context
  std::shared_ptr<ui::View3dPort> view3d;        // the 3D renderer; none without a GL context
  std::optional<std::string> view3d_error;       // why the 3D renderer could not be built
};

// Builds everything the program runs on and applies the command line and the start-up variables.
std::unique_ptr<Shell> create_shell(const ShellStart& start);

// Milliseconds since the process started.
double elapsed_ms();

// A built-in profile's image settings, applied at start to the group in view; its images are
// computed again. An id no built-in profile has does nothing.
void apply_start_profile(ui::App& app, std::string_view id);

// The On model start-up: from the 1-based `image` on, the first image a model or the scene uses is
// selected (else the last walked), Images becomes current, the view is switched on (its camera at
// the front preset when it was off) with the viewer variables read through `read`, and the profile
// goes to the selection's group.
void apply_on_model_images(ui::App& app, const std::optional<std::string>& image,
                           const std::optional<std::string>& profile, const EnvReader& read = {});

}  // namespace vantolin::app
