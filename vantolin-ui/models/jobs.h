// The models worker's four jobs and their replies, its thread and the remote that carries them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "foundation/result.h"
#include "vantolin-core/common/settings/optimize_settings.h"
#include "vantolin-core/model/gltf/edits/uvs.h"
#include "vantolin-core/model/gltf/optimize/optimize.h"
#include "vantolin-core/model/gltf/scene/scene_flatten.h"
#include "vantolin-ui/models/slots.h"
#include "vantolin-ui/workers/remote.h"
#include "vantolin-ui/workers/worker.h"
#include "vantolin-ui/view3d/records.h"

namespace vantolin::ui {

inline constexpr WorkerName kModelsWorker{"vantolin-models", "the models thread starts"};

using SharedBytes = std::shared_ptr<const std::vector<std::uint8_t>>;
using SharedDrawScene = std::shared_ptr<const DrawScene>;
using SharedFlatScene = std::shared_ptr<const core::FlatScene>;

// Jobs hold shared buffers, never an entry.
struct ModelPreviewJob {
  SharedBytes bytes;  // the entry's preview
  std::uint64_t id = 0;
};
struct ModelOptimizeJob {
  SharedBytes input;
  core::OptimizeSettings recipe;
  SharedBytes shown;  // the entry's preview: an output equal to it needs no second scene
  std::uint64_t id = 0;
  std::uint64_t generation = 0;
};
struct ReadUvsJob {
  SharedBytes bytes;
  std::uint64_t id = 0;
};
struct WriteUvsJob {
  std::vector<core::UvEdit> edits;
  SharedBytes bytes;  // the entry's source
  std::uint64_t id = 0;
  std::uint64_t revision = 0;
};

using ModelJob = std::variant<ModelPreviewJob, ModelOptimizeJob, ReadUvsJob, WriteUvsJob>;

struct PreviewData {
  SharedDrawScene scene;
  std::vector<PrimitiveSlot> rows;
  SharedFlatScene flat;  // none when the document does not flatten
};
struct OptimizedData {
  SharedDrawScene after;  // none: the output shows what the preview shows
  core::OptimizeOutput output;
};
struct WrittenUvs {
  SharedBytes bytes;
  SharedFlatScene flat;
};

struct PreviewReply {
  core::Result<PreviewData> result = core::fail("");
  std::uint64_t id = 0;
};
struct OptimizeReply {
  core::Result<OptimizedData> result = core::fail("");
  std::uint64_t id = 0;
  std::uint64_t generation = 0;
};
struct ReadUvsReply {
  core::Result<core::GlbUvs> result = core::fail("");
  std::uint64_t id = 0;
};
struct WriteUvsReply {
  core::Result<WrittenUvs> result = core::fail("");
  std::uint64_t id = 0;
  std::uint64_t revision = 0;
};

using ModelReply = std::variant<PreviewReply, OptimizeReply, ReadUvsReply, WriteUvsReply>;

// The reply of the same kind carrying a message: for a run that threw, and for a posted job whose
// answer did not read back.
inline auto failure_answer(const ModelJob& job) {
  return [kind = job.index(), id = std::visit([](const auto& j) { return j.id; }, job),
          second = std::visit(
              [](const auto& j) -> std::uint64_t {
                if constexpr (requires { j.generation; }) return j.generation;
                else if constexpr (requires { j.revision; }) return j.revision;
                else return 0;
              },
              job)](std::string message) -> ModelReply {
    core::Failure failed = core::fail(std::move(message));
    switch (kind) {
      case 0: return PreviewReply{failed, id};
      case 1: return OptimizeReply{failed, id, second};
      case 2: return ReadUvsReply{failed, id};
      default: return WriteUvsReply{failed, id, second};
    }
  };
}

using ModelsRemote = WorkerRemote<ModelJob, ModelReply>;

}  // namespace vantolin::ui
