// The staged image pipeline: one source image and its settings to the pixels the system writes,
// re-running only the stages whose keys changed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/result.h"
#include "vantolin-core/image/pipeline/cache.h"
#include "vantolin-core/common/settings/settings.h"

namespace vantolin::core {

struct StageTime {
  std::string name;
  double seconds = 0;

  bool operator==(const StageTime&) const = default;
};

// Buffers are shared with the cache. With a palette, `image` shows each pixel's saturated entry
// (but for the alpha an SDF plane gives).
struct PipelineOutput {
  SharedBytes image;  // width × height RGBA8
  std::uint64_t width = 0;
  std::uint64_t height = 0;
  std::optional<StagePalette> palette;
  SharedBytes indices;            // present exactly with the palette
  std::vector<StageTime> stages;  // the stages that re-ran, in run order
  std::optional<std::string> note;
  CropBox crop;
  SharedSdfPlane sdf_plane;  // at the final size
  std::uint64_t colour_count = 0;
  bool coarse = false;
  bool prefiltered = false;
};

// The largest Lanczos support the resize uses; recipes may hold more, which only costs memory
// and time (every lobe widens each tap list).
inline constexpr double kMaxLanczosLobes = 8;

// Fails on a bad palette colour, an empty fixed or imported palette, a working size above
// kMaxDecodedPixels, or a run out of memory; the stages that finished keep their results.
Result<PipelineOutput> run_image_pipeline(PipelineCache& cache, const Settings& settings);

}  // namespace vantolin::core
