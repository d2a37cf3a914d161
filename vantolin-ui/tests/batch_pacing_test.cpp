// While a batch run is under way, each frame asks for the next one at once: one file per frame.
#include <gtest/gtest.h>

#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/shell/workspaces.h"
#include "vantolin-ui/tests/fake_host.h"

namespace vantolin::ui {
namespace {

TEST(BatchPacing, AQueuedBatchRunAsksForTheNextFrameAtOnce) {
  App app{start_with_workspaces(AppStart{.spawn_workers = false})};
  testing::FakeHost host;
  int polls = 0;
  QueuedCommand queued;
  queued.id = 1;
  queued.name = "batch.run";
  queued.state = QueuedCommand::Deferred{Continuation([&polls](App&, Host&) {
    ++polls;
    return polls < 3 ? pending() : done(CommandOutput{});
  })};
  app.commands.queue.push_back(std::move(queued));
  for (int frame = 1; frame <= 2; ++frame) {
    update_app_state(app, host, FrameInput{.now = 1.0 * frame});
    EXPECT_EQ(app.next_frame_ms, 0.0) << frame;
  }
  update_app_state(app, host, FrameInput{.now = 3.0});
  EXPECT_EQ(polls, 3);
  EXPECT_NE(app.next_frame_ms, 0.0);
}

}  // namespace
}  // namespace vantolin::ui
