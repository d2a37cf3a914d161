// The models worker's job and reply, its thread and the remote that carries them.
//
// The Models workspace defines no job kind yet: no job is ever sent and its runner has
// nothing to run.
#pragma once

#include <string>

#include "foundation/result.h"
#include "vantolin-ui/job_key.h"
#include "vantolin-ui/remote.h"
#include "vantolin-ui/worker.h"

namespace vantolin::ui {

inline constexpr WorkerName kModelsWorker{"vantolin-models", "the models thread starts"};

// Matched to model entries by job key.
struct ModelJob {
  JobKey key;
};
struct ModelReply {
  JobKey key;
  core::Result<void> outcome;
};

// The answer to a job whose run threw (`run_job`): the job's identity and the message.
inline auto failure_answer(const ModelJob& job) {
  return [key = job.key](std::string message) { return ModelReply{key, core::fail(std::move(message))}; };
}

using ModelsRemote = WorkerRemote<ModelJob, ModelReply>;

}  // namespace vantolin::ui
