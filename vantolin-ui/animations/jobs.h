// The animations worker's job and result, its thread and the remote that carries them.
//
// The Animations workspace defines no job kind yet: no job is ever sent and its runner
// has nothing to run.
#pragma once

#include <string>

#include "foundation/result.h"
#include "vantolin-ui/job_key.h"
#include "vantolin-ui/remote.h"
#include "vantolin-ui/worker.h"

namespace vantolin::ui {

inline constexpr WorkerName kAnimationsWorker{"vantolin-animations", "the animations thread starts"};

// Matched to clip entries by job key.
struct ClipJob {
  JobKey key;
};
struct ClipResult {
  JobKey key;
  core::Result<void> outcome;
};

// The answer to a job whose run threw (`run_job`): the job's identity and the message.
inline auto failure_answer(const ClipJob& job) {
  return [key = job.key](std::string message) { return ClipResult{key, core::fail(std::move(message))}; };
}

using AnimationsRemote = WorkerRemote<ClipJob, ClipResult>;

}  // namespace vantolin::ui
