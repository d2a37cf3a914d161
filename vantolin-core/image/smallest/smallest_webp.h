// The smallest WebP: an image encoded lossless and lossy, the smaller file kept, and its report.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/result.h"
#include "vantolin-core/image/encode/codecs.h"
#include "vantolin-core/image/pipeline/cache.h"
#include "vantolin-core/common/settings/settings.h"

namespace vantolin::core {

struct SmallestWebp {
  std::optional<std::uint64_t> lossless_size;  // none when that variant gave no bytes
  std::optional<std::uint64_t> lossy_size;
  std::optional<std::vector<std::uint8_t>> bytes;  // the smaller; a tie keeps lossless
  OutputSettings settings;                         // as passed in, with webpLossless naming the variant kept
};

// Both runs share the cache, which is left holding the lossy run's stages. The lossy variant
// encodes the image without palette reduction.
Result<SmallestWebp> encode_smallest_webp(const Settings& settings, const OutputSettings& output, PipelineCache& cache,
                                          const ImageCodecs& codecs);

// "lossless 41.2 KB, quality 85 12.8 KB"; a variant without bytes reads "refused".
std::string describe_smallest_webp(const SmallestWebp& report);

}  // namespace vantolin::core
