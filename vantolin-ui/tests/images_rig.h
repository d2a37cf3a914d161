// An Images workspace whose pipeline worker is played by the test: the jobs sent can be read off
// and answers handed back by hand.
#pragma once

#include <vector>

#include "vantolin-ui/images/workspace.h"
#include "vantolin-ui/workers/channel.h"

namespace vantolin::ui::testing {

struct HandWorker {
  Receiver<ImageJob> jobs;
  Sender<PipelineResult> results;

  // Every job sent since the last call, in order.
  std::vector<ImageJob> take_jobs() {
    std::vector<ImageJob> out;
    while (auto got = jobs.try_receive().message) out.push_back(std::move(*got));
    return out;
  }
  void answer(PipelineResult result) { [[maybe_unused]] auto unsent = results.send(std::move(result)); }
};

inline ImagesWorkspace workspace_with(HandWorker& worker) {
  auto jobs = make_channel<ImageJob>();
  auto results = make_channel<PipelineResult>();
  worker = {std::move(jobs.receiver), std::move(results.sender)};
  return ImagesWorkspace(PipelineRemote::over_channel(std::move(jobs.sender), std::move(results.receiver)));
}

}  // namespace vantolin::ui::testing
