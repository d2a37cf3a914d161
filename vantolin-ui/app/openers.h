// The workspaces' openers the shell calls, as a table of functions.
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
#include "vantolin-ui/records/workspace_seam.h"

namespace vantolin::core {
class MessageLog;
}

namespace vantolin::ui {

struct App;
struct WorkspaceSeam;
class Host;
using Bytes = std::vector<std::uint8_t>;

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

  // The tab that shows what each opener opened, set by the seam that fills it in: the shell
  // switches to it, and a result sent to that workspace does too.
  Workspace image_tab, model_tab, clip_tab, scene_tab;
};

// The openers these seams fill in, each its own entries, and the recipes beside an asset.
Openers seam_openers(const std::vector<WorkspaceSeam>& seams);

}  // namespace vantolin::ui
