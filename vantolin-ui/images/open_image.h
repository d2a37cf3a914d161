// Opening images: file bytes sniffed for float sources, decoded, given their settings and entry,
// and handed to the pipeline worker with their first two jobs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "vantolin-core/image/encode/codecs.h"
#include "vantolin-core/image/io/hdr_image.h"
#include "vantolin-core/common/log.h"
#include "vantolin-ui/images/hdr_peak.h"
#include "vantolin-ui/images/workspace.h"

namespace vantolin::ui {

// Any supported file, Radiance HDR and OpenEXR included (as their 8-bit view), into "images".
// Every failure is logged; nothing is opened and no id is used up then.
std::optional<std::uint64_t> open_image_bytes(ImagesWorkspace& images, std::string_view name,
                                              std::optional<std::string> path, SharedBytes bytes,
                                              const core::ImageCodecs& codecs, core::MessageLog& log);

// Why an opening was refused, for a script or an agent that does not read the console: the log's
// newest line when it is an error, without a leading "{name}: ", ending in ".".
std::optional<std::string> refusal_reason(const core::MessageLog& log, std::string_view name);

// An 8-bit image into the origin's group, or "images" without an origin.
std::optional<std::uint64_t> open_image(ImagesWorkspace& images, std::string_view name, std::optional<std::string> path,
                                        SharedBytes bytes, std::optional<TextureOrigin> origin,
                                        const core::ImageDecoders& decoders, core::MessageLog& log);

// Decodes, makes the entry in the group (which must exist) and sends SetSource and Run. For bytes
// that are a view made from a float file, `float_file` is that file's format name and size.
std::optional<std::uint64_t> add_image(
    ImagesWorkspace& images, std::string_view name, std::optional<std::string> path, SharedBytes bytes,
    const std::string& group, std::optional<TextureOrigin> origin, const core::ImageDecoders& decoders,
    core::MessageLog& log, std::optional<std::pair<std::string_view, std::uint64_t>> float_file = std::nullopt);

}  // namespace vantolin::ui
