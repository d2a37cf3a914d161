// The codec set with no codec behind it, for callers that open only the system's own formats.
#pragma once

#include "foundation/result.h"
#include "vantolin-core/image/encode/codecs.h"
#include "vantolin-core/image/image_source.h"

namespace vantolin::core {

// "No {format} decoder here."
Failure decode_unavailable(ImageFormat format);
// PNG, TGA and ZORB still open through the system's own readers; JPEG, WebP and OpenEXR do not.
const ImageDecoders& codecless_decoders();
// The same, also refusing to encode JPEG and WebP ("No {format} encoder here.") and to write
// OpenEXR; PNG, TGA and ZORB are still written by the system's own writers.
const ImageCodecs& codecless_codecs();

}  // namespace vantolin::core
