// A Scenes test's application with the tiny bundle open from /b/tiny on a fake host, its opening
// lines gone from the log, and frames run on a clock of its own.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/shell/workspaces.h"
#include "vantolin-ui/tests/scene_fixtures.h"

namespace vantolin::ui::testing {

class TinySceneTest : public ::testing::Test {
 protected:
  TinySceneTest() {
    put_tiny_bundle(host, "/b/tiny");
    app.openers.scene(app, host, "/b/tiny");
    frames(3);
    app.log.clear();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) update_app_state(app, host, FrameInput{.now = (clock += 0.1)});
  }
  std::vector<std::string> take_log() {
    std::vector<std::string> lines;
    for (const core::LogEntry& entry : app.log) lines.push_back(entry.text);
    app.log.clear();
    return lines;
  }

  App app{start_with_workspaces(AppStart{.spawn_workers = false})};
  FakeHost host;
  double clock = 0;
};

}  // namespace vantolin::ui::testing
