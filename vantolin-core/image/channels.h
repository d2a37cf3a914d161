// Moving bytes between the channels of RGBA8 images: the channel mapping, splitting one image into
// four greys, and combining four inputs into one image.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "foundation/result.h"
#include "vantolin-core/common/settings/channel_settings.h"

namespace vantolin::core {

// Each output channel from its source (or a constant), optionally inverted, then the storage
// step. Trailing bytes that do not fill a pixel are dropped.
std::vector<std::uint8_t> map_channels(std::span<const std::uint8_t> pixels, const ChannelSettings& channels);

// Red, green, blue and alpha, each as an opaque grey image of the same pixel count.
std::array<std::vector<std::uint8_t>, 4> split_channels(std::span<const std::uint8_t> pixels);

// One input of combine_channels: a constant byte, or one channel of an image's RGBA8 bytes.
struct ChannelInput {
  std::span<const std::uint8_t> image;  // empty for a constant
  ChannelSource source = ChannelSource::R;
  std::uint8_t constant = 0;
  bool is_constant = true;

  static ChannelInput of_constant(std::uint8_t value) { return {{}, ChannelSource::R, value, true}; }
  static ChannelInput of_image(std::span<const std::uint8_t> pixels, ChannelSource source) {
    return {pixels, source, 0, false};
  }
};

// width x height pixels built from the four inputs; every image input must be exactly that size,
// else the message names the first that is not.
Result<std::vector<std::uint8_t>> combine_channels(const ChannelInput& red, const ChannelInput& green,
                                                   const ChannelInput& blue, const ChannelInput& alpha,
                                                   std::uint64_t width, std::uint64_t height);

}  // namespace vantolin::core
