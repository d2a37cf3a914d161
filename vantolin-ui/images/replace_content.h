// Other workspaces putting pixels into Images: new PNG images, resent results, replaced files
// and sources, painted pixels, float sources and their 8-bit views.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "foundation/result.h"
#include "vantolin-core/image/encode/codecs.h"
#include "vantolin-core/image/io/hdr_image.h"
#include "vantolin-core/common/log.h"
#include "vantolin-ui/images/workspace.h"

namespace vantolin::ui {

// New file bytes for an open image: everything decoded from them replaces the old, its own
// settings are rebuilt from its group's, and it is unpainted again. An error text otherwise.
core::Result<void> replace_image_bytes(ImagesWorkspace& images, std::uint64_t id, SharedBytes bytes,
                                       const core::ImageCodecs& codecs);

// New encoded source for an open image, its file kept; with `keep_before` the pixels from before
// the first replacement stay for the before view. The new source revision.
core::Result<std::uint64_t> replace_image_source(ImagesWorkspace& images, std::uint64_t id, SharedBytes bytes,
                                                 core::ImageFormat format, bool keep_before,
                                                 const core::ImageCodecs& codecs);

// Painted RGBA re-encoded like the image's source (indexed stays indexed while it can) and made
// its source.
core::Result<std::uint64_t> apply_painted_pixels(ImagesWorkspace& images, std::uint64_t id,
                                                 std::span<const std::uint8_t> rgba, std::uint32_t width,
                                                 std::uint32_t height, bool keep_before,
                                                 const core::ImageCodecs& codecs);

// Attaches a float source to an open image; nothing is decoded or sent.
void set_image_hdr_source(ImagesWorkspace& images, std::uint64_t id, core::HdrImage hdr, std::string_view kind,
                          float exposure);

// The image's 8-bit view remade from its float source at `exposure` EV.
core::Result<void> convert_hdr_image(ImagesWorkspace& images, std::uint64_t id, float exposure,
                                     const core::ImageCodecs& codecs);

// The pixels opened as a new PNG image in "images".
core::Result<std::uint64_t> open_rgba_as_png(ImagesWorkspace& images, std::string_view name,
                                             std::span<const std::uint8_t> rgba, std::uint32_t width,
                                             std::uint32_t height, const core::ImageCodecs& codecs,
                                             core::MessageLog& log);

// Replaces the image this sender made before while it is open, else opens a new one; selects it.
core::Result<std::uint64_t> send_rgba_to_images(ImagesWorkspace& images, std::optional<std::uint64_t> previous,
                                                std::string_view name, std::span<const std::uint8_t> rgba,
                                                std::uint32_t width, std::uint32_t height,
                                                const core::ImageCodecs& codecs, core::MessageLog& log);

}  // namespace vantolin::ui
