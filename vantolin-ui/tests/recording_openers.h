// Openers that only write down what they were called with.
#pragma once

#include <string>
#include <vector>

#include "vantolin-core/common/log.h"
#include "vantolin-ui/app/lib.h"

namespace vantolin::ui::testing {

// Replaces an App's openers with lambdas that append a word and the name or path to calls, then
// answer as the fields say, so a test can check which opener ran and steer the outcome. The
// lambdas hold a pointer to this object, so it must stay where it is, and outlive the App's use of
// them, once install() has run.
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
      // The lines are logged before the answer is given, so a model that fails to open can leave
      // messages too.
      for (const core::LogEntry& line : model_lines) log.push(line.level, line.text);
      return models_open;
    };
    app.openers.clip = [this](App&, std::span<const std::uint8_t>, const std::string& name,
                              const Path&) -> core::Result<void> {
      calls.push_back("clip " + name);
      // Set, it makes each clip call fail with this text, after the call has been recorded.
      if (clip_error) return core::fail(*clip_error);
      return core::ok();
    };
    app.openers.scene = [this](App&, Host&, const Path& path) {
      calls.push_back("scene " + path.string());
      return true;
    };
    app.openers.recipe_file = [this](App&, Host&, const Path& path) { calls.push_back("recipe " + path.string()); };
  }
};

}  // namespace vantolin::ui::testing
