// The channel mapping, split and combine of RGBA8 images.
#include "vantolin-core/channels.h"

#include <algorithm>
#include <string>

namespace vantolin::core {

namespace {

// Rearranges interleaved RGBA8 pixels, four bytes each in the order red, green, blue, alpha.
// map_channels builds every output byte from a chosen source, then inverts it, then scales colour
// by the finished alpha; combine_channels draws each channel from its own image or a constant.
// Both choose source bytes through this function, while split_channels copies each channel
// straight into a grey image. Each function returns new buffers and leaves its input unchanged.
std::uint8_t pick(const std::uint8_t* pixel, ChannelSource source) {
  switch (source) {
    case ChannelSource::R:
      return pixel[0];
    case ChannelSource::G:
      return pixel[1];
    case ChannelSource::B:
      return pixel[2];
    case ChannelSource::A:
      return pixel[3];
    case ChannelSource::Zero:
      return 0;
    case ChannelSource::One:
      return 255;
  }
  return 0;
}

}  // namespace

std::vector<std::uint8_t> map_channels(std::span<const std::uint8_t> pixels, const ChannelSettings& channels) {
  // Rounds down, so one to three trailing bytes that make no whole pixel are dropped.
  const std::size_t n = pixels.size() / 4;
  const ChannelSource sources[4] = {channels.red, channels.green, channels.blue, channels.alpha};
  const bool inverts[4] = {channels.invertRed, channels.invertGreen, channels.invertBlue, channels.invertAlpha};
  std::vector<std::uint8_t> out(n * 4);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t* in = pixels.data() + i * 4;
    std::uint8_t* o = out.data() + i * 4;
    for (int c = 0; c < 4; ++c) {
      const std::uint8_t v = pick(in, sources[c]);
      o[c] = inverts[c] ? std::uint8_t(255 - v) : v;
    }
    // Read after the loop above, so the colours are scaled by the mapped and inverted alpha, not
    // the input's.
    const unsigned a = o[3];
    if (channels.storage == ChannelStorage::Premultiply) {
      // Adding 127 rounds to nearest: colour 200 with alpha 128 gives (25600 + 127) / 255 = 100.
      for (int c = 0; c < 3; ++c) o[c] = std::uint8_t((o[c] * a + 127) / 255);
    } else if (channels.storage == ChannelStorage::Unpremultiply) {
      // Alpha 0 gives black and avoids a division by zero. Colour 100 with alpha 128 gives (25500
      // + 64) / 128 = 199; colour 200 with alpha 100 would give 510 and is capped at 255.
      for (int c = 0; c < 3; ++c) o[c] = a == 0 ? 0 : std::uint8_t(std::min((o[c] * 255u + a / 2) / a, 255u));
    }
  }
  return out;
}

std::array<std::vector<std::uint8_t>, 4> split_channels(std::span<const std::uint8_t> pixels) {
  const std::size_t n = pixels.size() / 4;
  std::array<std::vector<std::uint8_t>, 4> out;
  for (std::size_t c = 0; c < 4; ++c) {
    out[c].resize(n * 4);
    for (std::size_t i = 0; i < n; ++i) {
      const std::uint8_t v = pixels[i * 4 + c];
      // The value fills all three colours and alpha is set to 255, so the alpha channel too comes
      // out as an opaque grey picture.
      out[c][i * 4] = out[c][i * 4 + 1] = out[c][i * 4 + 2] = v;
      out[c][i * 4 + 3] = 255;
    }
  }
  return out;
}

Result<std::vector<std::uint8_t>> combine_channels(const ChannelInput& red, const ChannelInput& green,
                                                   const ChannelInput& blue, const ChannelInput& alpha,
                                                   std::uint64_t width, std::uint64_t height) {
  const ChannelInput* inputs[4] = {&red, &green, &blue, &alpha};
  static constexpr const char* kNames[4] = {"red", "green", "blue", "alpha"};
  std::uint64_t bytes = 0;
  // The second product is skipped once the first has overflowed; `bytes` means nothing when
  // too_large is set.
  const bool too_large = __builtin_mul_overflow(width, height, &bytes) || __builtin_mul_overflow(bytes, 4, &bytes);
  for (int c = 0; c < 4; ++c) {
    // Constants have no size to match. On overflow the first image input is reported as a
    // mismatch, so the message below is reached only when all four inputs are constants.
    if (!inputs[c]->is_constant && (too_large || inputs[c]->image.size() != bytes)) {
      return fail("The " + std::string(kNames[c]) + " input is not " + std::to_string(width) + "×" +
                  std::to_string(height) + ": every image combined must be the same size.");
    }
  }
  if (too_large) {
    return fail("A " + std::to_string(width) + "×" + std::to_string(height) + " image is too large to combine.");
  }
  std::vector<std::uint8_t> out(bytes);
  for (int c = 0; c < 4; ++c) {
    const ChannelInput& in = *inputs[c];
    for (std::uint64_t i = 0; i < bytes / 4; ++i) {
      // `c` is the channel written and in.source the one read, so the red output may come from
      // another image's alpha.
      out[i * 4 + c] = in.is_constant ? in.constant : pick(in.image.data() + i * 4, in.source);
    }
  }
  return out;
}

}  // namespace vantolin::core
