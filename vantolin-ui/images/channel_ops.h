// Splitting an open image into four grey channel images, and combining channels of open images
// and constants into a new one; both open their results as PNGs in "images".
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "foundation/result.h"
#include "vantolin-core/image/encode/codecs.h"
#include "vantolin-core/common/log.h"
#include "vantolin-ui/images/workspace.h"

namespace vantolin::ui {

// "{stem}.r.png" … "{stem}.a.png" from the image's source pixels; the ids in that order. A later
// failure keeps the images opened before it.
core::Result<std::array<std::uint64_t, 4>> split_image_channels(ImagesWorkspace& images, std::uint64_t id,
                                                                const core::ImageCodecs& codecs, core::MessageLog& log);

// "{stem}.combined.png" after the first open image slot, a split's ".r" … ".a" ending dropped.
std::string combined_image_name(const ImagesWorkspace& images, const CombineRequest& request);

// Every slot checked before anything is made: a failing combine opens nothing.
core::Result<std::uint64_t> combine_image_channels(ImagesWorkspace& images, const CombineRequest& request,
                                                   const std::string& name, const core::ImageCodecs& codecs,
                                                   core::MessageLog& log);

}  // namespace vantolin::ui
