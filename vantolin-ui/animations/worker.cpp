// The animations worker's side: optimising a clip file and loading a rig model.
#include "vantolin-ui/animations/worker.h"

#include <utility>

#include "vantolin-core/image/image_source.h"
#include "vantolin-core/model/anim/clip.h"
#include "vantolin-core/model/gltf/document/glb.h"
#include "vantolin-core/model/gltf/read/read.h"

namespace vantolin::ui {

// The preview is read from the bytes the optimiser wrote, not from its input, so it shows what the
// output holds. A failed optimise and a failed read both come back as the error.
core::Result<std::shared_ptr<const OptimizedClip>> read_back_preview_clips(
    core::Result<core::AnimationGlbResult> output) {
  if (!output) return core::fail(output.error());
  auto clips = core::read_clips(output->animation_bytes);
  if (!clips) return core::fail(clips.error());
  auto boxed = std::make_shared<OptimizedClip>();
  boxed->after_clips = preview_clips_from(*clips);
  // Moved last, because the clips above are read from output's bytes.
  boxed->output = std::move(output).value();
  return std::shared_ptr<const OptimizedClip>(std::move(boxed));
}

namespace {

// Container, JSON, then document: the first stage that fails ends the load with its own error.
core::Result<SharedRigModel> load_rig(const core::ImageDecoders* decoders, std::span<const std::uint8_t> glb) {
  auto chunks = core::read_glb_container(glb);
  if (!chunks) return core::fail(chunks.error());
  auto root = core::parse_gltf_json(chunks->json);
  if (!root) return core::fail(root.error());
  auto document = core::read_gltf(std::move(root).value(), chunks->bin, nullptr);
  if (!document) return core::fail(document.error());
  return SharedRigModel(std::make_shared<const RigModel>(build_rig_model(*document, decoders)));
}

}  // namespace

ClipReply run_animation_job(const core::ImageDecoders* decoders, ClipJob job) {
  if (auto* optimize = std::get_if<OptimizeClipJob>(&job)) {
    // The outcome starts as a failure because it needs some value; it is replaced before the reply
    // is returned. Clip id and generation are copied from the job so the answer can be matched to
    // its request.
    OptimizedReply reply{optimize->clip_id, optimize->generation, core::fail("")};
    // Static, so the reference below has an empty vector to bind to when the job carries no clip
    // bytes.
    static const std::vector<std::uint8_t> kNone;
    const std::vector<std::uint8_t>& clip = optimize->clip ? *optimize->clip : kNone;
    std::optional<std::span<const std::uint8_t>> rig;
    // Without a rig the optimiser gets no span at all, which is different from an empty one.
    if (optimize->rig) rig = std::span<const std::uint8_t>(*optimize->rig);
    const core::AnimationOptimizeSettings settings =
        optimize->settings ? *optimize->settings : core::AnimationOptimizeSettings{};
    reply.outcome = read_back_preview_clips(core::optimize_animation_glb(clip, rig, settings));
    return reply;
  }
  // std::get throws for another alternative, so a new kind of job needs its own branch above.
  auto& load = std::get<LoadRigJob>(job);
  RigLoadedReply reply{load.source, core::fail("")};
  if (!load.glb) {
    reply.outcome = core::fail("the rig has no bytes");
    return reply;
  }
  reply.outcome = load_rig(decoders, *load.glb);
  return reply;
}

std::unique_ptr<JobRunner<ClipJob, ClipReply>> animations_runner(std::shared_ptr<const core::ImageDecoders> decoders) {
  return make_runner<ClipJob, ClipReply>(
      [decoders = std::move(decoders)](ClipJob job) { return run_animation_job(decoders.get(), std::move(job)); });
}

}  // namespace vantolin::ui
