// The workspaces' openers and dialog-answer handlers the shell calls, as tables of functions.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "foundation/result.h"
#include "vantolin-ui/models/glb_summary.h"

namespace vantolin::core {
class MessageLog;
}

namespace vantolin::ui {

struct App;
class Host;
using Bytes = std::vector<std::uint8_t>;
namespace dialog {
struct Confirmed;
}

using Path = std::filesystem::path;

struct Openers {
  // True when the image opened.
  std::function<bool(App&, const std::string& name, const Path&, std::shared_ptr<const Bytes>)> image;
  // What a GLB's JSON says before anything opens it; none: not a GLB.
  std::function<std::optional<GlbSummary>(std::span<const std::uint8_t>)> probe_glb;
  // True when the model opened; its own lines go to `log`.
  std::function<bool(App&, Bytes, const std::string& name, const Path&, core::MessageLog& log)> model;
  // A failure carries the opener's message.
  std::function<core::Result<void>(App&, std::span<const std::uint8_t>, const std::string& name, const Path&)> clip;
  // Opens a scene folder, file or archive path, asking first before unsaved edits are lost;
  // true when the opening went ahead or waits for that answer.
  std::function<bool(App&, Host&, const Path&)> scene;
  // Applies the recipes stored beside an asset to what was just opened.
  std::function<void(App&, Host&, const Path&)> recipe_file;
};

// The answered dialogs, each to the workspace that asked. An empty function ignores the answer.
struct ReplyHandlers {
  using Picked = std::function<void(App&, Host&, std::uint64_t id, const std::optional<Path>&)>;
  using Listed = std::function<void(App&, Host&, std::uint64_t id, const std::vector<Path>&)>;
  using Answered = std::function<void(App&, Host&, std::uint64_t id, bool yes)>;
  // A question with three answers.
  using Chosen = std::function<void(App&, Host&, const dialog::Confirmed&)>;
  Picked sdf_save, envmaps_save, clip_save, model_save, scene_export, image_save;
  Listed scene_pack;
  Picked clips_export_folder, model_export_folder, scene_save_folder, images_export_folder;
  Picked model_overlay, scene_overlay;
  Answered model_export_confirm, scene_confirm;
  Chosen scene_quit;
};

// Each workspace's openers and answer handlers, as its seam fills them in.
Openers default_openers();
ReplyHandlers default_reply_handlers();

}  // namespace vantolin::ui
