// libFuzzer target: clips and rig read from any bytes; what reads is written, kept and
// stripped, and every written file must read back with the channels written, in their order.
#include <cmath>
#include <cstdlib>

#include "vantolin-core/model/anim/clip.h"
#include "vantolin-core/model/anim/rig.h"
#include "vantolin-core/model/anim/write.h"
#include "foundation/fuzz_seeds.h"
#include "vantolin-core/fuzz/model_variants.h"

using namespace vantolin::core;

namespace {

// Well under libFuzzer's -malloc_limit_mb=64 for any one allocation.
constexpr ClipReadLimits kLimits{std::uint64_t{1} << 20};
constexpr std::uint64_t kMaxWritten = std::uint64_t{16} << 20;

bool writable(const AnimChannel& c, bool strip) {
  if (c.times.empty() || (strip && c.path.is<TargetPath::Weights>())) return false;
  for (double t : c.times) {
    if (!std::isfinite(t)) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  write_fuzz_seeds(*argc, *argv, fuzzing::clip_seeds());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  auto file = read_clips(bytes, kLimits);
  auto summary = summarize_clips(bytes, kLimits);
  if (file.ok() != summary.ok()) std::abort();
  if (auto parts = parse_glb_container(bytes)) {
    const Rig rig = read_rig(std::move(parts->root));
    if (rig.node_by_name.size() != rig.rest_nodes.size()) std::abort();
    if (file) {
      for (const AnimChannel& c : bind_pose_channels(rig, file->root, 30.0)) {
        if (c.values.size() != 2 * c.components) std::abort();
      }
    }
  }
  if (!file) return 0;

  std::vector<ClipToWrite> clips;
  for (const AnimClip& clip : file->clips) {
    ClipToWrite out{clip.name, clip.channels, clip.source};
    for (AnimChannel& c : out.channels) c.quantized = c.path.is<TargetPath::Rotation>() && (size & 1);
    clips.push_back(std::move(out));
  }
  for (bool strip : {false, true}) {
    auto glb = write_animation_glb(*file, clips, strip, nullptr, kMaxWritten);
    if (!glb) continue;
    auto back = read_clips(*glb, kLimits);
    if (!back) std::abort();
    std::vector<const AnimChannel*> written, read;
    for (const ClipToWrite& clip : clips) {
      for (const AnimChannel& c : clip.channels)
        if (writable(c, strip)) written.push_back(&c);
    }
    for (const AnimClip& clip : back->clips)
      for (const AnimChannel& c : clip.channels) read.push_back(&c);
    if (written.size() != read.size()) std::abort();
    // In the order written, each track keeps its node, path and interpolation.
    for (std::size_t i = 0; i < written.size(); ++i) {
      if (read[i]->node != written[i]->node || !(read[i]->path == written[i]->path) ||
          !(read[i]->interpolation == written[i]->interpolation)) {
        std::abort();
      }
    }
  }
  return 0;
}
