// libFuzzer target: any bytes optimised as an animation GLB (against themselves as the rig when
// asked), over a mesh, and posed in their bind pose, with the settings taken from the first
// three bytes. Whatever is written must read back, and the figures must add up.
#include <cstdlib>

#include "vantolin-core/model/anim/animation_glb.h"
#include "vantolin-core/model/anim/clip.h"
#include "foundation/fuzz_seeds.h"
#include "vantolin-core/fuzz/model_variants.h"

using namespace vantolin::core;

namespace {

// Well under libFuzzer's -malloc_limit_mb=64 for the optimiser's copies of the values.
constexpr ClipReadLimits kLimits{std::uint64_t{1} << 18};

AnimationOptimizeSettings settings_of(std::uint8_t a, std::uint8_t b, std::uint8_t c) {
  AnimationOptimizeSettings s;
  s.decimate = a & 1;
  s.quantize_rotations = a & 2;
  s.collapse_constant = a & 4;
  s.drop_dead_tracks = a & 8;
  s.drop_unassigned_bones = a & 16;
  s.start_at_zero = a & 32;
  s.drop_scale = a & 64;
  s.add_bind_pose = a & 128;
  s.loop_fix = static_cast<LoopFix>(b & 3);
  s.root_motion = static_cast<RootMotion>((b >> 2) & 3);
  s.strip_geometry = b & 16;
  if (b & 32) s.root_bone = "bone";
  s.rot_deg = c / 16.0;
  s.pos_rel = c / 1024.0;
  s.scl_eps = c / 256.0;
  s.loop_blend = c / 200.0;
  return s;
}

// The rigged quad and its clips alone, each under settings that turn every step on, every other
// one, and none, and the edited clip files; the second byte asks for the file as its own rig.
std::vector<std::string> optimize_seeds() {
  std::vector<std::string> seeds;
  const std::vector<std::string> files = fuzzing::glb_seeds();
  for (std::size_t f = 0; f < 2 && f < files.size(); ++f)
    for (const std::string& settings :
         {std::string("\xff\x75\x20"), std::string("\x55\x46\x08"), std::string(3, '\0')}) {
      seeds.push_back(settings + files[f]);
    }
  // Each edited clip file under one of the three, in turn.
  const std::vector<std::string> clips = fuzzing::clip_seeds();
  const char* settings[] = {"\xff\x75\x20", "\x55\x46\x08", "\x2a\x59\x40"};
  for (std::size_t c = files.size(); c < clips.size(); ++c) seeds.push_back(settings[c % 3] + clips[c]);
  return seeds;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  write_fuzz_seeds(*argc, *argv, optimize_seeds());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const AnimationOptimizeSettings settings = settings_of(data[0], data[1], data[2]);
  const bool with_rig = data[1] & 64;
  const std::span<const uint8_t> glb(data + 3, size - 3);
  // The entry points read without a limit of their own; inputs past this one are left out.
  if (!read_clips(glb, kLimits)) return 0;

  std::optional<std::span<const uint8_t>> rig;
  if (with_rig) rig = glb;
  auto result = optimize_animation_glb(glb, rig, settings);
  if (result) {
    if (result->clip_reports.size() != result->clip_count) std::abort();
    std::uint64_t keys_after = 0;
    for (const ClipReport& clip : result->clip_reports) keys_after += clip.keys_after;
    if (keys_after != result->keys_after || result->file_bytes_after != result->bytes.size()) std::abort();
    for (const auto* bytes : {&result->bytes, &result->animation_bytes}) {
      auto back = read_clips(*bytes);
      if (!back || back->clips.size() > result->clip_count) std::abort();
    }
  }

  MeshAnimationSource source{"fuzz", std::nullopt, settings};
  if (with_rig) source.rig = std::vector<uint8_t>(glb.begin(), glb.end());
  // Only the fall-back keeps the file as it was; a warning may also name a track the result left out.
  bool fell_back = false;
  const std::vector<uint8_t> over = optimize_animation_over_mesh(glb, source, [&](std::string line) {
    fell_back |= line.starts_with("WARN  ") && line.find("could not be optimized") != std::string::npos;
  });
  if (fell_back && !std::equal(over.begin(), over.end(), glb.begin(), glb.end())) std::abort();
  if (!fell_back && !read_clips(over)) std::abort();

  if (auto pose = make_bind_pose_glb(glb, 30.0)) {
    auto back = read_clips(*pose);
    if (!back || back->clips.size() != 1 || back->clips[0].name != "bind_pose") std::abort();
  }
  return 0;
}
