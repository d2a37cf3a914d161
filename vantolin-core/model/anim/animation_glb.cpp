// What the rest of the program calls to optimise an animation GLB, optimise the animations of a
// mesh result, or pose a rig in its rest pose.
#include "vantolin-core/model/anim/animation_glb.h"

#include "vantolin-core/model/anim/clip.h"
#include "vantolin-core/model/anim/glb.h"
#include "vantolin-core/model/anim/optimize.h"
#include "vantolin-core/model/anim/rig.h"
#include "vantolin-core/model/anim/write.h"

namespace vantolin::core {

// Optimising reads the clips, reduces them against an optional rig and writes them back, giving
// one file in the requested form and one that holds the animation alone. The variant for mesh
// results wraps this and turns an error into a warning and the unchanged input, so its caller
// always gets bytes. The bind pose path skips the optimiser and writes channels made from the rig
// itself as a single clip. In each path the clips and the file they were read from go to the
// writer together.
Result<AnimationGlbResult> optimize_animation_glb(std::span<const std::uint8_t> glb,
                                                  std::optional<std::span<const std::uint8_t>> rig_bytes,
                                                  const AnimationOptimizeSettings& settings) {
  auto file = read_clips(glb);
  if (!file) return fail(file.error());
  if (file->clips.empty()) return fail("no animations in the file");
  std::optional<Rig> rig;
  if (rig_bytes) {
    auto parts = parse_glb_container(*rig_bytes);
    if (!parts) return fail(parts.error());
    rig = read_rig(std::move(parts->root));
  }

  // The optimiser gets a null rig when none was passed; a rig that was passed but cannot be parsed
  // has already ended the call.
  OptimizeReport report = optimize_clips(*file, rig ? &*rig : nullptr, settings);
  std::vector<ClipToWrite> clips;
  clips.reserve(report.clips.size());
  // Only the channels are moved out here; each clip's report stays in place for the loop at the
  // end.
  for (ClipResult& clip : report.clips) clips.push_back(ClipToWrite{clip.name, std::move(clip.channels), clip.source});

  AnimationGlbResult result;
  auto bytes = write_animation_glb(*file, clips, settings.strip_geometry, &result.left_out);
  if (!bytes) return fail(bytes.error());
  // A file already stripped, or one without meshes, serves as the animation-only file too. It is
  // copied, as the same bytes are moved into the result below.
  if (settings.strip_geometry || !file->has_meshes) {
    result.animation_bytes = *bytes;
  } else {
    // Written without the left_out list, so tracks left out are not reported a second time.
    auto stripped = write_animation_glb(*file, clips, true);
    if (!stripped) return fail(stripped.error());
    result.animation_bytes = std::move(*stripped);
  }
  result.bytes = std::move(*bytes);
  // Assigns only the totals shared through the base type, leaving the byte vectors already in the
  // result alone.
  static_cast<OptimizeTotals&>(result) = report;
  result.file_bytes_after = result.bytes.size();
  result.clip_reports.reserve(report.clips.size());
  for (ClipResult& clip : report.clips) result.clip_reports.push_back(std::move(clip.report));
  return result;
}

std::vector<std::uint8_t> optimize_animation_over_mesh(std::span<const std::uint8_t> glb,
                                                       const MeshAnimationSource& source, const LineSink& sink) {
  AnimationOptimizeSettings settings = source.settings;
  settings.strip_geometry = false;  // the mesh just written stays in the file
  std::optional<std::span<const std::uint8_t>> rig;
  // The span borrows the rig bytes held by source, which must stay unchanged during the call.
  if (source.rig) rig = std::span<const std::uint8_t>(*source.rig);
  auto result = optimize_animation_glb(glb, rig, settings);
  if (!result) {
    sink("WARN  " + source.name +
         ": the animation could not be optimized over the mesh result, so it is as the file had it — " +
         result.error());
    return std::vector<std::uint8_t>(glb.begin(), glb.end());
  }
  sink("anim  " + source.name + ": animation from Animations, " + std::to_string(result->clip_count) + " animation(s)");
  for (const std::string& track : result->left_out) sink("WARN  " + source.name + ": " + track);
  return std::move(result->bytes);
}

Result<std::vector<std::uint8_t>> make_bind_pose_glb(std::span<const std::uint8_t> rig_bytes, double fps) {
  auto parts = parse_glb_container(rig_bytes);
  if (!parts) return fail(parts.error());
  const Rig rig = read_rig(std::move(parts->root));
  // The same bytes are read twice, since the first parse gave up its JSON root to the rig and the
  // writer needs a clip file.
  auto file = read_clips(rig_bytes);
  if (!file) return fail(file.error());
  std::vector<AnimChannel> channels = bind_pose_channels(rig, file->root, fps);
  // Checked before writing, so a rig without named joints gives an error and not a file with an
  // empty clip.
  if (channels.empty()) return fail("the rig has no named joints to pose");
  const ClipToWrite clip{"bind_pose", std::move(channels), std::nullopt};
  // Stripping is on, so the pose file carries no geometry from the rig.
  return write_animation_glb(*file, std::span<const ClipToWrite>(&clip, 1), true);
}

}  // namespace vantolin::core
