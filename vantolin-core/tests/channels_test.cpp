// Tests of the channel mapping, splitting and combining.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "vantolin-core/image/channels.h"

namespace vantolin::core {
namespace {

using Bytes = std::vector<std::uint8_t>;
using S = ChannelSource;

// The standard fixes the output of mt19937, so a seed gives the same bytes on each platform and a
// failure can be repeated.
Bytes random_bytes(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  Bytes out(n);
  for (auto& b : out) b = std::uint8_t(rng());
  return out;
}

TEST(MapChannels, IdentityIsAByteCopy) {
  // 257 pixels leave one over after groups of any power of two up to 256, so a leftover pixel is
  // checked too.
  const Bytes pixels = random_bytes(4 * 257, 1);
  ChannelSettings identity;
  identity.enabled = true;
  EXPECT_EQ(map_channels(pixels, identity), pixels);
}

TEST(MapChannels, SourcesInvertsAndStorage) {
  struct Case {
    std::string name;
    ChannelSettings channels;
    Bytes in, out;
  };
  // The settings start from their defaults and enabled is not touched, yet the rows expect the
  // mapping to be applied.
  auto with = [](S r, S g, S b, S a, ChannelStorage storage = ChannelStorage::Keep, bool inv_r = false,
                 bool inv_g = false, bool inv_b = false, bool inv_a = false) {
    ChannelSettings c;
    c.red = r, c.green = g, c.blue = b, c.alpha = a, c.storage = storage;
    c.invertRed = inv_r, c.invertGreen = inv_g, c.invertBlue = inv_b, c.invertAlpha = inv_a;
    return c;
  };
  // The rounding can be followed by hand. Premultiplying 128 by alpha 128 gives (16384 + 127) /
  // 255 = 64; dividing 64 by alpha 128 gives (16320 + 64) / 128 = 128. In the clamp row 200 over
  // alpha 100 comes to 510 and is held at 255. In the last row the zero source inverts to alpha
  // 255, so the colours stay; with the pixel's own alpha 0 they would turn black.
  const Case cases[] = {
      {"red from alpha, inverted",
       with(S::A, S::G, S::B, S::A, ChannelStorage::Keep, true),
       {1, 2, 3, 200},
       {55, 2, 3, 200}},
      {"swizzle BGRA", with(S::B, S::G, S::R, S::A), {1, 2, 3, 4}, {3, 2, 1, 4}},
      {"constants, and inverted constants",
       with(S::Zero, S::One, S::Zero, S::One, ChannelStorage::Keep, false, false, true, true),
       {1, 2, 3, 4},
       {0, 255, 255, 0}},
      {"premultiply", with(S::R, S::G, S::B, S::A, ChannelStorage::Premultiply), {255, 128, 0, 128}, {128, 64, 0, 128}},
      {"unpremultiply",
       with(S::R, S::G, S::B, S::A, ChannelStorage::Unpremultiply),
       {64, 32, 0, 128},
       {128, 64, 0, 128}},
      {"unpremultiply of clear is black",
       with(S::R, S::G, S::B, S::A, ChannelStorage::Unpremultiply),
       {10, 10, 10, 0},
       {0, 0, 0, 0}},
      {"unpremultiply clamps",
       with(S::R, S::G, S::B, S::A, ChannelStorage::Unpremultiply),
       {200, 0, 0, 100},
       {255, 0, 0, 100}},
      {"storage uses the mapped alpha",
       with(S::R, S::G, S::B, S::Zero, ChannelStorage::Premultiply, false, false, false, true),
       {90, 91, 92, 0},
       {90, 91, 92, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(map_channels(c.in, c.channels), c.out);
  }
}

// The mapping as first written, one byte at a time, kept as the reference.
Bytes reference_map(const Bytes& pixels, const ChannelSettings& channels) {
  const S sources[4] = {channels.red, channels.green, channels.blue, channels.alpha};
  const bool inverts[4] = {channels.invertRed, channels.invertGreen, channels.invertBlue, channels.invertAlpha};
  // Dividing before multiplying drops the bytes of a partial last pixel, which keeps the reads
  // below inside the input.
  Bytes out(pixels.size() / 4 * 4);
  for (std::size_t i = 0; i < out.size(); i += 4) {
    for (int c = 0; c < 4; ++c) {
      const S s = sources[c];
      // The enum value serves as the byte offset within the pixel, so R, G, B and A must keep the
      // values 0 to 3 in that order. The two constants are tested first because they have no byte
      // to read.
      const std::uint8_t v = s == S::Zero ? 0 : s == S::One ? 255 : pixels[i + std::size_t(s)];
      // The invert comes after the choice of source, so it acts on constants as well: an inverted
      // One is 0.
      out[i + std::size_t(c)] = inverts[c] ? std::uint8_t(255 - v) : v;
    }
    // Read only after all four channels are written, so the storage step works with the mapped and
    // inverted alpha rather than the pixel's original one.
    const unsigned a = out[i + 3];
    for (int c = 0; c < 3; ++c) {
      std::uint8_t& o = out[i + std::size_t(c)];
      // Adding 127 before dividing by 255 rounds to the nearest value instead of down.
      if (channels.storage == ChannelStorage::Premultiply) o = std::uint8_t((o * a + 127) / 255);
      // Alpha 0 is handled apart to avoid a division by zero. The cap at 255 must come before the
      // narrowing to a byte, or a result such as 510 would wrap to 254.
      if (channels.storage == ChannelStorage::Unpremultiply)
        o = a == 0 ? 0 : std::uint8_t(std::min((o * 255u + a / 2) / a, 255u));
    }
  }
  return out;
}

// Every source for every channel with random inverts, under each storage step, on pixels that
// hold every alpha value.
TEST(MapChannels, EveryMappingAsTheReferenceGivesIt) {
  Bytes pixels = random_bytes(4 * 4096, 9);
  // The narrowing wraps every 256 pixels, so each alpha value occurs 16 times among the 4096
  // pixels, 0 included.
  for (std::size_t i = 0; i < pixels.size(); i += 4) pixels[i + 3] = std::uint8_t(i / 4);
  std::mt19937 rng(10);
  const S all[] = {S::R, S::G, S::B, S::A, S::Zero, S::One};
  for (ChannelStorage storage : {ChannelStorage::Keep, ChannelStorage::Premultiply, ChannelStorage::Unpremultiply}) {
    // Six sources for four channels and 16 invert patterns make 20736 settings; 200 of them are
    // drawn for each storage step. The generator runs on between steps, so each step gets its own
    // draws.
    for (int t = 0; t < 200; ++t) {
      ChannelSettings c;
      c.enabled = true;
      // The comma operator fixes the order of the draws from left to right. Reordering them would
      // change the settings that a reported t stands for.
      c.red = all[rng() % 6], c.green = all[rng() % 6], c.blue = all[rng() % 6], c.alpha = all[rng() % 6];
      c.invertRed = rng() % 2, c.invertGreen = rng() % 2, c.invertBlue = rng() % 2, c.invertAlpha = rng() % 2;
      c.storage = storage;
      ASSERT_EQ(map_channels(pixels, c), reference_map(pixels, c)) << t;
    }
  }
}

TEST(MapChannels, TrailingBytesAreDropped) {
  // Ten bytes hold two whole pixels, so 8 bytes come back; three bytes hold none.
  EXPECT_EQ(map_channels(random_bytes(10, 2), ChannelSettings{}).size(), 8u);
  EXPECT_TRUE(map_channels(Bytes{1, 2, 3}, ChannelSettings{}).empty());
}

TEST(SplitChannels, OneOpaqueGreyImagePerChannel) {
  const auto split = split_channels(Bytes{10, 20, 30, 40});
  EXPECT_EQ(split[0], (Bytes{10, 10, 10, 255}));
  EXPECT_EQ(split[1], (Bytes{20, 20, 20, 255}));
  EXPECT_EQ(split[2], (Bytes{30, 30, 30, 255}));
  // The alpha value becomes the grey level while the new image's own alpha is 255, so a
  // transparent source still gives a visible picture.
  EXPECT_EQ(split[3], (Bytes{40, 40, 40, 255}));
  for (const Bytes& b : split_channels(Bytes{1, 2})) EXPECT_TRUE(b.empty());
}

TEST(CombineChannels, SplitThenCombineGivesTheSourceBack) {
  const Bytes source = random_bytes(5 * 3 * 4, 3);
  const auto split = split_channels(source);
  // Any channel of a grey image holds the value; take a different one each time.
  const auto combined =
      combine_channels(ChannelInput::of_image(split[0], S::G), ChannelInput::of_image(split[1], S::R),
                       ChannelInput::of_image(split[2], S::B), ChannelInput::of_image(split[3], S::R), 5, 3);
  // The result may be read only when it is ok, so this stops the test before the dereference and
  // prints the reason.
  ASSERT_TRUE(combined.ok()) << combined.error();
  EXPECT_EQ(*combined, source);
}

TEST(CombineChannels, ConstantsAndChannelPicks) {
  const Bytes image = {1, 2, 3, 4, 5, 6, 7, 8};
  const auto out = combine_channels(ChannelInput::of_constant(255), ChannelInput::of_image(image, S::G),
                                    ChannelInput::of_image(image, S::Zero), ChannelInput::of_constant(128), 2, 1);
  ASSERT_TRUE(out.ok());
  // Per pixel: red is the constant 255, green is the image's second byte (2, then 6), blue is 0
  // because the Zero source ignores the image's bytes, and alpha is the constant 128.
  EXPECT_EQ(*out, (Bytes{255, 2, 0, 128, 255, 6, 0, 128}));
  const auto one = combine_channels(ChannelInput::of_image(image, S::One), ChannelInput::of_image(image, S::A),
                                    ChannelInput::of_constant(0), ChannelInput::of_constant(9), 2, 1);
  EXPECT_EQ(*one, (Bytes{255, 4, 0, 9, 255, 8, 0, 9}));
}

TEST(CombineChannels, TheSizeMessageNamesTheFirstBadInput) {
  // An input carries no width or height of its own, so a mismatch shows in its byte count: 2×2
  // needs 16 bytes, wrong has 24, and the last row's image is one byte short.
  const Bytes right(2 * 2 * 4, 7), wrong(3 * 2 * 4, 7);
  struct Case {
    ChannelInput r, g, b, a;
    std::string message;
  };
  // Inputs are reported in the order red, green, blue, alpha. The first row has both red and blue
  // wrong and must name red; constants have no size and are passed over.
  const Case cases[] = {
      {ChannelInput::of_image(wrong, S::R), ChannelInput::of_constant(0), ChannelInput::of_image(wrong, S::B),
       ChannelInput::of_constant(0), "The red input is not 2×2: every image combined must be the same size."},
      {ChannelInput::of_image(right, S::R), ChannelInput::of_constant(0), ChannelInput::of_image(wrong, S::B),
       ChannelInput::of_image(wrong, S::A), "The blue input is not 2×2: every image combined must be the same size."},
      {ChannelInput::of_constant(1), ChannelInput::of_image(right, S::G), ChannelInput::of_constant(1),
       ChannelInput::of_image(Bytes(15, 0), S::A),
       "The alpha input is not 2×2: every image combined must be the same size."},
  };
  for (const Case& c : cases) {
    const auto out = combine_channels(c.r, c.g, c.b, c.a, 2, 2);
    ASSERT_FALSE(out.ok());
    EXPECT_EQ(out.error(), c.message);
  }
  // A size whose byte count does not fit 64 bits matches no image and allocates nothing.
  const auto huge =
      combine_channels(ChannelInput::of_constant(1), ChannelInput::of_constant(1), ChannelInput::of_constant(1),
                       ChannelInput::of_image(right, S::A), 1ull << 32, 1ull << 31);
  ASSERT_FALSE(huge.ok());
  EXPECT_EQ(huge.error(), "The alpha input is not 4294967296×2147483648: every image combined must be the same size.");
  // 2^32 × 2^31 × 4 is 2^65, which wraps to 0 in 64 bits. With constants only there is no image to
  // mismatch, so the size itself has to cause the failure.
  const auto no_image =
      combine_channels(ChannelInput::of_constant(1), ChannelInput::of_constant(1), ChannelInput::of_constant(1),
                       ChannelInput::of_constant(1), 1ull << 32, 1ull << 31);
  ASSERT_FALSE(no_image.ok());
}

}  // namespace
}  // namespace vantolin::core
