// The pipeline cache's making and its two setters.
#include "vantolin-core/image/pipeline/cache.h"

#include <utility>

namespace vantolin::core {

// Sets up a cache around shared source pixels and takes in the optional planes. Both constructors
// end in the shared-buffer one, so the defaults for a missing buffer or clock sit in one place.
// The setters measure planes against width × height, and one that doesn't fit clears what was held
// before.
double zero_clock() { return 0; }

PipelineCache::PipelineCache(std::vector<std::uint8_t> pixels, std::uint64_t w, std::uint64_t h, PipelineClock c)
    : PipelineCache(std::make_shared<const std::vector<std::uint8_t>>(std::move(pixels)), w, h, std::move(c)) {}

PipelineCache::PipelineCache(SharedBytes pixels, std::uint64_t w, std::uint64_t h, PipelineClock c)
    : source(pixels ? std::move(pixels) : std::make_shared<const std::vector<std::uint8_t>>()),
      width(w),
      height(h),
      clock(c ? std::move(c) : PipelineClock(zero_clock)) {}

void PipelineCache::set_source_sdf_plane(std::optional<zorb::SdfPlane> plane) {
  const bool fits = plane && plane->levels.size() == width * height && plane->bits >= 1 && plane->bits <= 3;
  source_plane = fits ? std::make_shared<const zorb::SdfPlane>(std::move(*plane)) : nullptr;
  working.pixels.reset();
  resized.key.reset();
}

void PipelineCache::set_baked_maps(std::optional<std::vector<std::uint8_t>> ao, std::span<const std::uint8_t> label,
                                   std::optional<std::vector<std::uint8_t>> zenith) {
  const std::uint64_t n = width * height;
  if (ao && ao->size() == n) {
    ao_plane = std::move(ao);
    // A zenith plane of the wrong size is dropped alone; the AO plane and label stay.
    zenith_plane = zenith && zenith->size() == n ? std::move(zenith) : std::nullopt;
    bake_label.assign(label.begin(), label.end());
  } else {
    ao_plane.reset();
    zenith_plane.reset();
    bake_label.clear();
  }
}

}  // namespace vantolin::core
