// The animations worker's jobs and replies, its thread name and the remote that carries them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "foundation/result.h"
#include "vantolin-core/common/settings/animation_settings.h"
#include "vantolin-core/model/anim/animation_glb.h"
#include "vantolin-ui/animations/preview_clips.h"
#include "vantolin-ui/animations/rig_model.h"
#include "vantolin-ui/animations/rig_source.h"
#include "vantolin-ui/workers/remote.h"
#include "vantolin-ui/workers/worker.h"

namespace vantolin::ui {

inline constexpr WorkerName kAnimationsWorker{"vantolin-animations", "the animations thread starts"};

using ClipBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

struct OptimizeClipJob {
  ClipBytes clip;
  std::shared_ptr<const core::AnimationOptimizeSettings> settings;
  std::uint64_t clip_id = 0;
  std::uint64_t generation = 0;
  ClipBytes rig;  // none: no rig
};
struct LoadRigJob {
  RigSource source;
  ClipBytes glb;
};
using ClipJob = std::variant<OptimizeClipJob, LoadRigJob>;

// An optimised file with its animations read back for the preview's after side.
struct OptimizedClip {
  core::AnimationGlbResult output;
  std::vector<PreviewClip> after_clips;
};

struct OptimizedReply {
  std::uint64_t clip_id = 0;
  std::uint64_t generation = 0;
  core::Result<std::shared_ptr<const OptimizedClip>> outcome = core::fail("");
};
struct RigLoadedReply {
  RigSource source;
  core::Result<SharedRigModel> outcome = core::fail("");
};
using ClipReply = std::variant<OptimizedReply, RigLoadedReply>;

// The answer to a job whose run threw: the job's identity and the message.
inline auto failure_answer(const ClipJob& job) {
  return [job_id = std::visit(
              [](const auto& j) -> std::variant<std::pair<std::uint64_t, std::uint64_t>, RigSource> {
                using J = std::decay_t<decltype(j)>;
                if constexpr (std::is_same_v<J, OptimizeClipJob>) return std::pair{j.clip_id, j.generation};
                else return j.source;
              },
              job)](std::string message) -> ClipReply {
    if (auto* key = std::get_if<0>(&job_id))
      return OptimizedReply{key->first, key->second, core::fail(std::move(message))};
    return RigLoadedReply{std::get<1>(job_id), core::fail(std::move(message))};
  };
}

using AnimationsRemote = WorkerRemote<ClipJob, ClipReply>;

}  // namespace vantolin::ui
