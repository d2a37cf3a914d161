// The channel mapping, split and combine of RGBA8 images.
#include "vantolin-core/image/channels.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

namespace vantolin::core {

namespace {

// Serves combine_channels alone, one byte per call, while map_channels goes through Mapping
// instead. The final return gives 0 for a source value outside the enumerators.
std::uint8_t pick(const std::uint8_t* pixel, ChannelSource source) {
  switch (source) {
    case ChannelSource::R: return pixel[0];
    case ChannelSource::G: return pixel[1];
    case ChannelSource::B: return pixel[2];
    case ChannelSource::A: return pixel[3];
    case ChannelSource::Zero: return 0;
    case ChannelSource::One: return 255;
  }
  return 0;
}

}  // namespace

namespace {

// The shifts and masks below address byte c of a pixel as bits 8c to 8c + 7 of a word filled by
// memcpy, which holds only in this byte order.
static_assert(std::endian::native == std::endian::little, "a pixel's red byte is the low byte of its word");

// The mapping decided once per image: each output byte is (pixel >> shift) & mask, moved to its
// place, then the constants are set and the inverts flipped (255 - v is v ^ 255 for a byte).
struct Mapping {
  std::uint32_t shift[4] = {0, 0, 0, 0};
  std::uint32_t mask[4] = {0, 0, 0, 0};
  std::uint32_t constant = 0;
  std::uint32_t flip = 0;
};

// An output channel set to Zero keeps mask 0 and no constant bits, so map_word leaves it at 0
// without testing for it.
Mapping mapping_of(const ChannelSettings& channels) {
  const ChannelSource sources[4] = {channels.red, channels.green, channels.blue, channels.alpha};
  const bool inverts[4] = {channels.invertRed, channels.invertGreen, channels.invertBlue, channels.invertAlpha};
  Mapping m;
  for (int c = 0; c < 4; ++c) {
    switch (sources[c]) {
      case ChannelSource::R:
      case ChannelSource::G:
      case ChannelSource::B:
      case ChannelSource::A:
        // Relies on the enumerators R to A having the values 0 to 3: G gives shift 8, which brings
        // the green byte down to bits 0-7.
        m.shift[c] = 8 * std::uint32_t(sources[c]);
        m.mask[c] = 0xFF;
        break;
      case ChannelSource::One: m.constant |= 0xFFu << (8 * c); break;
      case ChannelSource::Zero: break;
    }
    // Independent of the source, so constants are inverted as well: an inverted Zero gives 255 and
    // an inverted One gives 0.
    if (inverts[c]) m.flip |= 0xFFu << (8 * c);
  }
  return m;
}

// One word or four at once: the same steps on plain unsigned lanes.
template <ChannelStorage kStorage, typename Word>
Word map_word(Word v, const Mapping& m) {
  Word o = ((v >> m.shift[0]) & m.mask[0]) | ((v >> m.shift[1]) & m.mask[1]) << 8 |
           ((v >> m.shift[2]) & m.mask[2]) << 16 | ((v >> m.shift[3]) & m.mask[3]) << 24;
  // The constant must go in before the flip, or an inverted One would not come out as 0. The
  // premultiply below therefore uses the alpha after mapping and inversion, not the input's alpha.
  o = (o | m.constant) ^ m.flip;
  if constexpr (kStorage == ChannelStorage::Premultiply) {
    // (v * a + 127) / 255 with a shift for the division: exact for every sum below 65535.
    const Word a = o >> 24;
    Word stored = o & 0xFF000000u;
    for (int c = 0; c < 3; ++c) {
      // With v = 200 and a = 128, t is 25727 and t >> 8 is 100, so (25727 + 1 + 100) >> 8 gives
      // 100, as 25727 / 255 does.
      const Word t = ((o >> (8 * c)) & 0xFF) * a + 127;
      stored |= ((t + 1 + (t >> 8)) >> 8) << (8 * c);
    }
    o = stored;
  }
  return o;
}

using Words = std::uint32_t __attribute__((vector_size(16)));
using Halves = std::uint16_t __attribute__((vector_size(16)));

// The premultiply of four mapped pixels in 16-bit lanes, which plain SSE2 multiplies directly:
// red and blue, then green and alpha, each times the pixel's alpha, by the same sums as map_word.
Words premultiply4(Words o) {
  const Words a = o >> 24;
  // Alpha is copied into both 16-bit halves of each pixel's lane so that one multiply serves two
  // channels. The largest sum, 255 * 255 + 127 + 1 + 254 = 65407, still fits 16 bits, so no lane
  // wraps.
  const Halves alpha = Halves(a | a << 16);
  auto times_alpha = [&](Words pair) {
    const Halves t = Halves(pair) * alpha + 127;
    return Words((t + 1 + (t >> 8)) >> 8);
  };
  const Words rb = times_alpha(o & 0x00FF00FFu), ga = times_alpha((o >> 8) & 0x00FF00FFu);
  // The second pair also multiplied alpha by itself (128 would become 64), so the top byte is
  // masked off and the unmultiplied alpha put back.
  return ((rb | ga << 8) & 0x00FFFFFFu) | (o & 0xFF000000u);
}

template <ChannelStorage kStorage>
void map_pixels(const std::uint8_t* in, std::uint8_t* out, std::size_t n, const Mapping& m) {
  std::size_t i = 0;
  // memcpy lets the buffers have any alignment. The loop takes whole groups of four, and the one
  // after it the zero to three pixels left over; both must give equal bytes, or a pixel's result
  // would depend on its position.
  for (; i + 4 <= n; i += 4) {
    Words v;
    std::memcpy(&v, in + i * 4, sizeof v);
    Words o;
    if constexpr (kStorage == ChannelStorage::Premultiply) o = premultiply4(map_word<ChannelStorage::Keep>(v, m));
    else o = map_word<kStorage>(v, m);
    std::memcpy(out + i * 4, &o, sizeof o);
  }
  for (; i < n; ++i) {
    std::uint32_t v;
    std::memcpy(&v, in + i * 4, 4);
    const std::uint32_t o = map_word<kStorage>(v, m);
    std::memcpy(out + i * 4, &o, 4);
  }
}

// Unpremultiplying divides by each pixel's own alpha, one pixel at a time.
void unpremultiply_pixels(const std::uint8_t* in, std::uint8_t* out, std::size_t n, const Mapping& m) {
  for (std::size_t i = 0; i < n; ++i) {
    std::uint32_t v;
    std::memcpy(&v, in + i * 4, 4);
    const std::uint32_t o = map_word<ChannelStorage::Keep>(v, m);
    const unsigned a = o >> 24;
    std::uint32_t stored = o & 0xFF000000u;
    for (int c = 0; c < 3; ++c) {
      const unsigned x = (o >> (8 * c)) & 0xFF;
      // Adding a / 2 rounds to nearest: x = 64 with a = 128 gives 16384 / 128 = 128. A colour
      // above its alpha would pass 255 and spill into the next channel, hence the cap: x = 200
      // with a = 100 gives 510, stored as 255. Zero alpha gives black instead of a division by
      // zero.
      stored |= (a == 0 ? 0u : std::min((x * 255u + a / 2) / a, 255u)) << (8 * c);
    }
    std::memcpy(out + i * 4, &stored, 4);
  }
}

}  // namespace

std::vector<std::uint8_t> map_channels(std::span<const std::uint8_t> pixels, const ChannelSettings& channels) {
  const std::size_t n = pixels.size() / 4;
  const Mapping m = mapping_of(channels);
  std::vector<std::uint8_t> out(n * 4);
  switch (channels.storage) {
    case ChannelStorage::Premultiply: map_pixels<ChannelStorage::Premultiply>(pixels.data(), out.data(), n, m); break;
    case ChannelStorage::Unpremultiply: unpremultiply_pixels(pixels.data(), out.data(), n, m); break;
    // Any storage value other than the two above leaves colour and alpha as mapped.
    default: map_pixels<ChannelStorage::Keep>(pixels.data(), out.data(), n, m); break;
  }
  return out;
}

std::array<std::vector<std::uint8_t>, 4> split_channels(std::span<const std::uint8_t> pixels) {
  // Rounding down to whole pixels drops trailing bytes and keeps the reads below in range.
  const std::size_t n = pixels.size() / 4;
  std::array<std::vector<std::uint8_t>, 4> out;
  for (std::size_t c = 0; c < 4; ++c) {
    out[c].resize(n * 4);
    for (std::size_t i = 0; i < n; ++i) {
      const std::uint8_t v = pixels[i * 4 + c];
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
  // Either multiplication can overflow: 2^31 by 2^31 passes the first and fails at the times 4.
  // After an overflow bytes holds a wrapped value, so too_large must be tested before bytes is
  // used.
  const bool too_large = __builtin_mul_overflow(width, height, &bytes) || __builtin_mul_overflow(bytes, 4, &bytes);
  for (int c = 0; c < 4; ++c) {
    if (!inputs[c]->is_constant && (too_large || inputs[c]->image.size() != bytes)) {
      return fail("The " + std::string(kNames[c]) + " input is not " + std::to_string(width) + "×" +
                  std::to_string(height) + ": every image combined must be the same size.");
    }
  }
  // Reached with too_large set only when all four inputs are constants, since an image input has
  // already failed above.
  if (too_large) {
    return fail("A " + std::to_string(width) + "×" + std::to_string(height) + " image is too large to combine.");
  }
  std::vector<std::uint8_t> out(bytes);
  for (int c = 0; c < 4; ++c) {
    const ChannelInput& in = *inputs[c];
    for (std::uint64_t i = 0; i < bytes / 4; ++i) {
      // The size check above guarantees that an image input holds exactly this many bytes, so pick
      // stays in range. Constants have an empty span and must not reach it.
      out[i * 4 + c] = in.is_constant ? in.constant : pick(in.image.data() + i * 4, in.source);
    }
  }
  return out;
}

}  // namespace vantolin::core
