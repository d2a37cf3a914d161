// Putting a packed sheet into Images as one image, remembered as the sent sheet so that saving it
// writes its description beside it.
#pragma once

#include <cstdint>

#include "foundation/result.h"
#include "vantolin-core/image/encode/codecs.h"
#include "vantolin-core/common/log.h"
#include "vantolin-core/image/sheet/pack.h"
#include "vantolin-ui/images/workspace.h"

namespace vantolin::ui {

// Replaces the sent sheet's image while it is open (name, group and settings kept), else opens
// "sheet.png" in the "sheet" group; records the sheet and selects its image.
core::Result<std::uint64_t> open_packed_sheet(ImagesWorkspace& images, const core::PackedSheet& sheet,
                                              const core::ImageCodecs& codecs, core::MessageLog& log);

}  // namespace vantolin::ui
