// The job and result records of the three workers, and the remotes that carry them.
//
// The job kinds and their runners come with the workspaces that send them; until a
// workspace defines a kind, no job is ever sent and a runner has nothing to run. The
// pipeline worker's jobs are the Images workspace's (`images/jobs.h`).
#pragma once

#include <cstdint>
#include <string>

#include "foundation/result.h"

#include "vantolin-ui/images/jobs.h"
#include "vantolin-ui/kept_back.h"
#include "vantolin-ui/remote.h"
#include "vantolin-ui/worker_messages.h"

namespace vantolin::ui {

// The models worker's job and reply, matched to model entries by job key.
struct ModelJob {
  JobKey key;
};
struct ModelReply {
  JobKey key;
  core::Result<void> outcome;
};

// The animations worker's job and result, matched to clip entries by job key.
struct ClipJob {
  JobKey key;
};
struct ClipResult {
  JobKey key;
  core::Result<void> outcome;
};

// The answers to jobs whose run threw (`run_job`): the job's identity and the message.
inline auto failure_answer(const ModelJob& job) {
  return [key = job.key](std::string message) { return ModelReply{key, core::fail(std::move(message))}; };
}
inline auto failure_answer(const ClipJob& job) {
  return [key = job.key](std::string message) { return ClipResult{key, core::fail(std::move(message))}; };
}

using PipelineRemote = WorkerRemote<ImageJob, PipelineResult>;
using ModelsRemote = WorkerRemote<ModelJob, ModelReply>;
using AnimationsRemote = WorkerRemote<ClipJob, ClipResult>;

}  // namespace vantolin::ui
