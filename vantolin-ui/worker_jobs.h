// The job and result records of the three workers, and the remotes that carry them.
//
// The job kinds and their runners come with the workspaces that send them; until a
// workspace defines a kind, no job is ever sent and a runner has nothing to run.
#pragma once

#include <cstdint>

#include "vantolin-ui/kept_back.h"
#include "vantolin-ui/remote.h"
#include "vantolin-ui/worker_messages.h"

namespace vantolin::ui {

// The pipeline worker's job and result, matched to image entries by id and generation.
struct ImageJob {
  std::uint64_t image_id = 0;
};
struct PipelineResult {
  std::uint64_t image_id = 0;
  std::uint64_t generation = 0;
};

// The models worker's job and reply, matched to model entries by job key.
struct ModelJob {
  JobKey key;
};
struct ModelReply {
  JobKey key;
};

// The animations worker's job and result, matched to clip entries by job key.
struct ClipJob {
  JobKey key;
};
struct ClipResult {
  JobKey key;
};

using PipelineRemote = WorkerRemote<ImageJob, PipelineResult>;
using ModelsRemote = WorkerRemote<ModelJob, ModelReply>;
using AnimationsRemote = WorkerRemote<ClipJob, ClipResult>;

}  // namespace vantolin::ui
