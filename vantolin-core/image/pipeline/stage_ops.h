// The pipeline's own pixel operations: plane conversions, the alpha settings, the crop box and
// the channel-mapping key.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "vantolin-core/image/pipeline/cache.h"
#include "vantolin-core/image/resample/plane.h"
#include "vantolin-core/image/resample/rows.h"
#include "vantolin-core/common/settings/alpha_settings.h"
#include "vantolin-core/common/settings/channel_settings.h"
#include "vantolin-core/common/settings/crop_settings.h"

namespace vantolin::core {

// Straight RGBA8 to the premultiplied float plane; colour through the sRGB-to-linear table when
// `linear`. `pixels` holds width × height pixels.
RgbaPlane rgba8_to_plane(std::span<const std::uint8_t> pixels, std::uint64_t width, std::uint64_t height, bool linear);
// The same plane a row at a time, made when asked for; `pixels` must outlive the result.
PlaneRows rgba8_rows(std::span<const std::uint8_t> pixels, std::uint64_t width, std::uint64_t height, bool linear);
// Back to straight RGBA8, sRGB-encoding linear colour; alpha that rounds to 0 gives (0, 0, 0, 0).
std::vector<std::uint8_t> plane_to_rgba8(const RgbaPlane& plane, bool linear);
// What plane_to_rgba8(rgba8_to_plane(pixels)) gives, byte for byte, without the plane; none when
// that is the pixels themselves (as for opaque pixels), so that they can be shared.
std::optional<std::vector<std::uint8_t>> plane_round_trip(std::span<const std::uint8_t> pixels, bool linear);

// The alpha byte of each of the first min(n, pixel count) pixels.
std::vector<std::uint8_t> alpha_channel(std::span<const std::uint8_t> pixels, std::uint64_t n);
// Full: alpha quantised to `levels` steps; Binary: alpha split at `threshold` into 0..127 and
// 128..255; Opaque: composited over the matte.
void apply_alpha_settings(std::span<std::uint8_t> pixels, const AlphaSettings& alpha);
// True when apply_alpha_settings leaves every pixel as it is (full alpha at 256 levels).
bool alpha_settings_keep_pixels(const AlphaSettings& alpha);

// The crop of a width × height image whose mask holds one byte per pixel.
CropBox compute_crop_box(const CropSettings& crop, std::uint64_t width, std::uint64_t height,
                         std::span<const std::uint8_t> mask);
// The box's rows of the image, whose rows are `row_width` pixels long.
std::vector<std::uint8_t> crop_pixels(std::span<const std::uint8_t> pixels, std::uint64_t row_width,
                                      const CropBox& box);

// "" for no or the identity mapping, else "ch:" sources ":" inversions ":" storage.
std::string channel_key_text(const ChannelSettings& channels);

}  // namespace vantolin::core
