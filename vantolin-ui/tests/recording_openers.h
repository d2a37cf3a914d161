// Openers and reply handlers that only write down what they were called with.
#pragma once

#include <string>
#include <vector>

#include "vantolin-core/common/log.h"
#include "vantolin-ui/lib.h"

namespace vantolin::ui::testing {

struct RecordingOpeners {
  std::vector<std::string> calls;
  bool images_open = true;
  bool models_open = true;
  std::vector<core::LogEntry> model_lines;  // what the model opener logs
  std::optional<std::string> clip_error;

  void install(App& app) {
    app.openers.image = [this](App&, const std::string& name, const Path& path, std::shared_ptr<const Bytes> bytes) {
      calls.push_back("image " + name + " " + path.string() + " " + std::to_string(bytes->size()));
      return images_open;
    };
    app.openers.model = [this](App&, Bytes, const std::string& name, const Path&, core::MessageLog& log) {
      calls.push_back("model " + name);
      for (const core::LogEntry& line : model_lines) log.push(line.level, line.text);
      return models_open;
    };
    app.openers.clip = [this](App&, std::span<const std::uint8_t>, const std::string& name,
                              const Path&) -> core::Result<void> {
      calls.push_back("clip " + name);
      if (clip_error) return core::fail(*clip_error);
      return core::ok();
    };
    app.openers.scene = [this](App&, Host&, const Path& path) {
      calls.push_back("scene " + path.string());
      return true;
    };
    app.openers.recipe_file = [this](App&, Host&, const Path& path) { calls.push_back("recipe " + path.string()); };
  }

  void install_handlers(App& app) {
    auto picked = [this](std::string what) {
      return [this, what](App&, Host&, std::uint64_t id, const std::optional<Path>& path) {
        calls.push_back(what + " " + std::to_string(id) + " " + (path ? path->string() : "-"));
      };
    };
    ReplyHandlers& h = app.reply_handlers;
    h.sdf_save = picked("sdf_save");
    h.envmaps_save = picked("envmaps_save");
    h.clip_save = picked("clip_save");
    h.model_save = picked("model_save");
    h.scene_export = picked("scene_export");
    h.image_save = picked("image_save");
    h.clips_export_folder = picked("clips_export_folder");
    h.model_export_folder = picked("model_export_folder");
    h.scene_save_folder = picked("scene_save_folder");
    h.images_export_folder = picked("images_export_folder");
    h.model_overlay = picked("model_overlay");
    h.scene_overlay = picked("scene_overlay");
    h.scene_pack = [this](App&, Host&, std::uint64_t id, const std::vector<Path>& paths) {
      std::string text = "scene_pack " + std::to_string(id);
      for (const Path& p : paths) text += " " + p.string();
      calls.push_back(text);
    };
    auto answered = [this](std::string what) {
      return [this, what](App&, Host&, std::uint64_t id, bool yes) {
        calls.push_back(what + " " + std::to_string(id) + (yes ? " yes" : " no"));
      };
    };
    h.model_export_confirm = answered("model_export_confirm");
    h.scene_confirm = answered("scene_confirm");
  }
};

}  // namespace vantolin::ui::testing
