// A headless App with the inline pipeline, driven by commands as the script and MCP call them.
#pragma once

#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/commands/registry/queue.h"
#include "vantolin-ui/shell/workspaces.h"
#include "vantolin-ui/tests/fake_host.h"
#include "vantolin-ui/tests/image_fixtures.h"

namespace vantolin::ui::testing {

class CommandRig : public ::testing::Test {
 protected:
  // The output of a call that finishes at once.
  CommandOutput now(std::string_view name, const CommandArgs& args = nlohmann::json::object()) {
    queue_command_json(app, host, name, args);
    auto results = take_finished_commands(app);
    EXPECT_EQ(results.size(), 1u) << name;
    return results.empty() ? CommandOutput{} : results.back().output;
  }
  // The text of a call that must succeed.
  std::string text(std::string_view name, const CommandArgs& args = nlohmann::json::object()) {
    const CommandOutput out = now(name, args);
    EXPECT_TRUE(out.ok) << name << ": " << out.text;
    return out.text;
  }
  // The message of a call that must fail, without the "name: " the queue puts before it.
  std::string failure(std::string_view name, const CommandArgs& args = nlohmann::json::object()) {
    const CommandOutput out = now(name, args);
    EXPECT_FALSE(out.ok) << name << ": " << out.text;
    const std::string prefix = std::string(name) + ": ";
    return out.text.starts_with(prefix) ? out.text.substr(prefix.size()) : out.text;
  }
  // Puts a file on the in-memory disk and imports it; the answer's text.
  std::string import(const std::string& path, const SharedBytes& bytes) {
    host.fs.files[path] = *bytes;
    const CommandOutput out = now("image.import", {{"path", path}});
    EXPECT_TRUE(out.ok) << out.text;
    return out.text;
  }
  // No image open, and the "images" group as a fresh App has it.
  void fresh() {
    app.images.entries.clear();
    app.images.selection.reset();
    app.images.groups.clear();
    app.images.groups.emplace("images", SettingsGroup{group_default_settings(), false});
  }
  // Frames until app.wait answers (the inline worker answers during the frames).
  void wait() {
    const std::uint64_t id = queue_command_json(app, host, "app.wait", nlohmann::json::object());
    for (int frame = 1; frame < 400; ++frame) {
      update_app_state(app, host, FrameInput{.now = frame * 0.1 + clock_base});
      for (const CommandResult& result : take_finished_commands(app))
        if (result.id == id) {
          clock_base += frame * 0.1;
          return;
        }
    }
    ADD_FAILURE() << "app.wait never answered";
  }

  App app{start_with_workspaces(AppStart{.spawn_workers = false})};
  FakeHost host;
  double clock_base = 0;
};

}  // namespace vantolin::ui::testing
