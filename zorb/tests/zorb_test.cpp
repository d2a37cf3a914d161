// Tests of the ZORB reader, writer, pre-flight check and SDF-plane operations.
#include <gtest/gtest.h>

#include <numeric>

#include "zorb/plane_codec.h"
#include "zorb/zorb.h"

namespace zorb {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes rgba_palette(std::initializer_list<std::array<uint8_t, 4>> entries) {
  Bytes out;
  for (const auto& e : entries) out.insert(out.end(), e.begin(), e.end());
  return out;
}

// A failure is recorded with EXPECT because ASSERT needs a void function. The caller then gets an
// empty vector.
Bytes encode_ok(std::span<const uint8_t> indices, std::span<const uint8_t> palette, uint32_t w, uint32_t h,
                const std::optional<SdfPlane>& plane = std::nullopt) {
  auto r = encodeZorb(indices, palette, w, h, plane);
  EXPECT_TRUE(r.ok()) << r.error();
  return r.ok() ? *r : Bytes{};
}

// A header followed by a palette of `entries` grey entries, then `tail`.
Bytes file(uint8_t version, uint8_t w1, uint8_t h1, uint8_t e1, uint8_t flags, uint8_t ti, uint8_t enc, uint8_t bits,
           const Bytes& tail) {
  // Width, height and entry count are stored as one less than their value, so 1, 1, 1 describes a
  // 2×2 texture with two entries. No field is checked, which lets the tests build damaged headers.
  Bytes out = {'Z', 'O', 'R', 'B', version, w1, h1, e1, flags, ti, enc, bits};
  // The counter is an int because a uint8_t could never exceed an `e1` of 255. Entry `e` is the
  // grey (e, e, e), so the palette is already in sorted order.
  for (int e = 0; e <= e1; ++e) out.insert(out.end(), {uint8_t(e), uint8_t(e), uint8_t(e)});
  out.insert(out.end(), tail.begin(), tail.end());
  return out;
}

// One entry needs 0 bits per pixel, so BITPACKED takes no bytes and beats the one byte of RAW and
// of the op stream. The file is 12 header bytes plus 3 for the colour.
TEST(Zorb, OneEntryOnePixelIsHeaderAndPaletteOnly) {
  const Bytes pal = rgba_palette({{9, 8, 7, 255}});
  const Bytes out = encode_ok(Bytes{0}, pal, 1, 1);
  EXPECT_EQ(out, (Bytes{'Z', 'O', 'R', 'B', 1, 0, 0, 0, 0, 0, kBitpacked, 0, 9, 8, 7}));
  auto back = decode_zorb(out);
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_EQ(back->indices, Bytes{0});
  EXPECT_EQ(back->to_rgba(), (Bytes{9, 8, 7, 255}));
}

TEST(Zorb, RoundTripsRandomTexturesWithAndWithoutPlane) {
  uint32_t seed = 12345;
  // The fixed seed and unsigned wraparound give the same textures on each run, so a failing round
  // can be repeated.
  auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
  for (int round = 0; round < 40; ++round) {
    const uint32_t w = 1 + next() % 70, h = 1 + next() % 70;
    const uint32_t entries = 1 + next() % 256;
    Bytes pal;
    for (uint32_t e = 0; e < entries; ++e) {
      pal.insert(pal.end(), {uint8_t(next()), uint8_t(next()), uint8_t(next()), 255});
    }
    // Odd rounds carry a plane, and every fourth round, starting at 0, has one transparent entry
    // instead. The two never meet, since encodeZorb refuses that combination.
    const bool with_plane = round % 2 == 1;
    if (!with_plane && round % 4 == 0) pal[4 * (next() % entries) + 3] = 0;
    Bytes idx(size_t{w} * h);
    // Mix runs, copies from above and noise so every encoding gets chosen somewhere.
    for (size_t i = 0; i < idx.size(); ++i) {
      // Halving the round first gives an even round and the odd one after it the same mode, so
      // each pattern is tried both with and without a plane. Mode 0 is noise, mode 1 has runs of
      // seven, and mode 2 repeats the same row, which suits copies from above.
      const uint32_t mode = (round / 2) % 3;
      idx[i] = mode == 0   ? uint8_t(next() % entries)
               : mode == 1 ? uint8_t((i / 7) % entries)
                           : uint8_t((i % w) % entries);
    }
    std::optional<SdfPlane> plane;
    if (with_plane) {
      // Over the odd rounds the depth goes through 1, 2 and 3 bits, and the modulo below keeps
      // each level inside it.
      plane = SdfPlane{Bytes(idx.size()), uint8_t(1 + round % 3)};
      for (size_t i = 0; i < idx.size(); ++i) {
        plane->levels[i] = uint8_t((i * 3 / (w + 1)) % (1u << plane->bits));
      }
    }
    const Bytes out = encode_ok(idx, pal, w, h, plane);
    auto back = decode_zorb(out);
    ASSERT_TRUE(back.ok()) << back.error();
    ASSERT_EQ(back->width, w);
    ASSERT_EQ(back->height, h);
    // Without a plane both sides are empty optionals, so this also checks that the reader does not
    // invent one.
    ASSERT_EQ(back->sdf, plane);
    // The palette is sorted in the file; the pixels' colours are what counts.
    const Bytes rgba = back->to_rgba();
    for (size_t i = 0; i < idx.size(); ++i) {
      for (int c = 0; c < 3; ++c) ASSERT_EQ(rgba[4 * i + c], pal[4 * idx[i] + c]);
      // With a plane the expected alpha comes from the level alone, opaque from the upper half on;
      // otherwise it is the palette's own.
      const uint8_t alpha = plane ? (plane->levels[i] >= (1u << plane->bits) / 2 ? 255 : 0) : pal[4 * idx[i] + 3];
      ASSERT_EQ(rgba[4 * i + 3], alpha);
    }
    EXPECT_EQ(back->transparent.has_value(), !with_plane && round % 4 == 0);
  }
}

// Sorting swaps the two entries, so old index 0 becomes 1 and old index 1 becomes 0: the pixels 0,
// 0, 1, 0 are read back as 1, 1, 0, 1.
TEST(Zorb, PaletteIsSortedByColourAndIndicesFollow) {
  const Bytes pal = rgba_palette({{200, 10, 10, 255}, {10, 10, 10, 255}});
  const Bytes out = encode_ok(Bytes{0, 0, 1, 0}, pal, 4, 1);
  // Stops the test before the iterators below could run past a file that is too short.
  ASSERT_GE(out.size(), 18u);
  EXPECT_EQ(Bytes(out.begin() + 12, out.begin() + 18), (Bytes{10, 10, 10, 200, 10, 10}));
  auto back = decode_zorb(out);
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(back->indices, (Bytes{1, 1, 0, 1}));
  // Equal colours keep their order: the transparent one first stays first.
  const Bytes same = rgba_palette({{5, 5, 5, 0}, {5, 5, 5, 255}});
  auto b2 = decode_zorb(encode_ok(Bytes{1, 0}, same, 2, 1));
  ASSERT_TRUE(b2.ok());
  // The two entries differ only in alpha, so an unstable sort could swap them and change which
  // index is the transparent one.
  EXPECT_EQ(b2->transparent, std::optional<uint8_t>(0));
  EXPECT_EQ(b2->indices, (Bytes{1, 0}));
  EXPECT_EQ(b2->to_rgba(), (Bytes{5, 5, 5, 255, 5, 5, 5, 0}));
}

// The palette in the file holds three bytes per colour and no alpha. Transparency survives only as
// the flag in byte 8 and the index in byte 9, which has to be the position after sorting.
TEST(Zorb, TransparentEntryKeepsItsColourAndIsNamedAfterSorting) {
  const Bytes pal = rgba_palette({{50, 0, 0, 255}, {40, 1, 2, 0}, {10, 0, 0, 255}});
  const Bytes out = encode_ok(Bytes{0, 1, 2}, pal, 3, 1);
  EXPECT_EQ(out[8], 1);  // HAS_TRANSPARENCY
  EXPECT_EQ(out[9], 1);  // (40,1,2) sorts between 10 and 50
  auto back = decode_zorb(out);
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(back->palette, rgba_palette({{10, 0, 0, 255}, {40, 1, 2, 0}, {50, 0, 0, 255}}));
  // The indices 0, 1, 2 now point at sorted entries 2, 1, 0, yet the pixels come out in their
  // first order.
  EXPECT_EQ(back->to_rgba(), (Bytes{50, 0, 0, 255, 40, 1, 2, 0, 10, 0, 0, 255}));
}

TEST(ZorbPlane, ShortestEncodingIsChosen) {
  // 16 different entries on 4×4: RAW 16 bytes, BITPACKED 8, op stream 16.
  Bytes values(16);
  std::iota(values.begin(), values.end(), uint8_t{0});
  EncodedPlane p = encode_zorb_plane(values, 16, 4);
  EXPECT_EQ(p.encoding, kBitpacked);
  EXPECT_EQ(p.bytes.size(), 8u);
  // The first byte holds the values 0 and 1 at four bits each, the earlier one in the high half.
  EXPECT_EQ(p.bytes[0], 0x01);
  // A 256-entry palette makes RAW and BITPACKED equal: RAW wins.
  Bytes noise = {3, 200, 17, 99, 5, 250, 1, 77};
  // Both take 8 bytes here. The op stream needs 12, because the four values above 62 cost two
  // bytes each.
  EXPECT_EQ(encode_zorb_plane(noise, 256, 8).encoding, kRaw);
  // One row of 100 equal values: OP_INDEX, OP_RUN 64, OP_RUN 35.
  Bytes row(100, 7);
  p = encode_zorb_plane(row, 200, 100);
  EXPECT_EQ(p.encoding, kOpstream);
  // The argument is the length less one: 63 stands for 64 values and 34 for 35, which with the
  // opening index makes 100.
  EXPECT_EQ(p.bytes, (Bytes{0xc7, 63, 34}));
  // With a one-entry palette BITPACKED at zero bytes wins.
  p = encode_zorb_plane(Bytes(100, 0), 1, 100);
  EXPECT_EQ(p.encoding, kBitpacked);
  EXPECT_TRUE(p.bytes.empty());
}

// Expected streams are written out byte by byte, so a change in the greedy choice shows up here
// even if the result would still decode.
TEST(ZorbPlane, OpStreamUsesCopiesEscapesAndPrefersRuns) {
  // Two identical rows of 64 values whose first differs from their last.
  Bytes two(128);
  for (size_t i = 0; i < 128; ++i) two[i] = uint8_t(i % 64 < 32 ? 1 : 2);
  EncodedPlane p = encode_zorb_plane(two, 200, 64);
  ASSERT_EQ(p.encoding, kOpstream);
  // Each half row is an index and a run of 31. The second row starts with 1 after a 2, so no run
  // is possible there and a single copy of 64, the longest one op can hold, covers the whole row.
  EXPECT_EQ(p.bytes, (Bytes{0xc1, 30, 0xc2, 30, 0x40 + 63}));
  // A run as long as the copy from above is written as OP_RUN.
  Bytes flat(8, 4);
  p = encode_zorb_plane(flat, 200, 4);
  // The index covers the first value and argument 6 the other seven, across the row boundary.
  EXPECT_EQ(p.bytes, (Bytes{0xc4, 6}));
  // 63 and above escape; 62 is one byte.
  Bytes esc = {63, 62, 200, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  p = encode_zorb_plane(esc, 256, 15);
  EXPECT_EQ(p.encoding, kOpstream);
  // 63 becomes 0xff 63, 62 becomes 0xc0 + 62 = 0xfe and 200 becomes 0xff 200. The twelve zeros are
  // an index and a run of eleven, so 7 bytes replace 15.
  EXPECT_EQ(p.bytes, (Bytes{0xff, 63, 0xfe, 0xff, 200, 0xc0, 10}));
  auto back = decode_zorb_plane(kOpstream, p.bytes, 0, 15, 15, 256, false);
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(back->values, esc);
  // The end offset has to match as well, since whatever follows a plane is found from it.
  EXPECT_EQ(back->end, p.bytes.size());
}

TEST(ZorbDecode, DamagedFilesGiveTheirMessages) {
  struct Case {
    // Labels the case in failure output and also picks out the one whose magic bytes are altered
    // below.
    const char* what;
    Bytes bytes;
    std::string message;
  };
  // The pixels of a 2×2 texture in RAW form, one byte each.
  const Bytes raw4 = {0, 1, 0, 1};
  // The tails are chosen so the numbers can be checked by hand. In "bitpacked index" 0x3c is 00 11
  // 11 00, so pixel 1 is 3. In "run past" the op 0x05 asks for 6 pixels at position 1, ending at
  // 7, which is 3 past the 4 there are. In "up past" 0x42 asks for 3 at position 2, one too many.
  // In "bitpacked short" 16 pixels at 2 bits need 4 bytes.
  const std::vector<Case> cases = {
      {"short", {'Z', 'O', 'R', 'B', 1}, "Too small to be a ZORB file (5 bytes, header alone is 12)."},
      {"magic", file(1, 0, 0, 0, 0, 0, 0, 0, {0}), ""},
      {"version", file(3, 0, 0, 0, 0, 0, 0, 0, {0}), "ZORB version 3 is not one this reads (1 or 2)."},
      {"v1 sdf flag", file(1, 0, 0, 0, 2, 0, 0, 0, {0}), "ZORB header has reserved flag bits set (0x2)."},
      {"reserved bits", file(2, 0, 0, 0, 0xf4, 0, 0, 0, {0}), "ZORB header has reserved flag bits set (0xf4)."},
      {"both flags", file(2, 0, 0, 0, 3, 0, 0, 1, {0}),
       "ZORB header sets both HAS_TRANSPARENCY and HAS_SDF, and a texture has one or the other."},
      {"encoding", file(1, 0, 0, 0, 0, 0, 3, 0, {0}),
       "ZORB encoding 3 is not one of RAW (0), BITPACKED (1) or OPSTREAM (2)."},
      {"reserved byte", file(1, 0, 0, 0, 0, 0, 0, 0x1a, {0}),
       "ZORB reserved header byte is 0x1a, and must be 0 without an SDF plane."},
      {"sdf bits", file(2, 0, 0, 0, 2, 0, 0, 4, {0}), "ZORB sdf_bits is 4; an SDF plane has 1–3 bits per value."},
      {"sdf index", file(2, 0, 0, 1, 2, 1, 0, 1, {0}), "ZORB transparent_index is 1, and must be 0 with HAS_SDF."},
      {"index range", file(1, 0, 0, 1, 1, 2, 0, 0, {0}), "ZORB transparent_index is 2, outside its 2-entry palette."},
      {"palette", Bytes{'Z', 'O', 'R', 'B', 1, 0, 0, 1, 0, 0, 0, 0, 1, 2, 3, 4}, "ZORB file ends inside the palette."},
      {"raw short", file(1, 1, 1, 1, 0, 0, 0, 0, {0, 1, 0}), "ZORB RAW pixel data is 3 bytes, expected 4."},
      {"raw index", file(1, 1, 1, 1, 0, 0, 0, 0, {0, 1, 2, 0}),
       "ZORB pixel 2 uses index 2, outside its 2-entry palette."},
      {"bitpacked short", file(1, 3, 3, 2, 0, 0, 1, 0, {0, 0, 0}), "ZORB BITPACKED pixel data is 3 bytes, expected 4."},
      {"bitpacked index", file(1, 1, 0, 2, 0, 0, 1, 0, {0x3c}),
       "ZORB pixel 1 uses index 3, outside its 3-entry palette."},
      {"trailing", file(1, 1, 1, 1, 0, 0, 0, 0, {0, 1, 0, 1, 9, 9}),
       "ZORB file has 2 trailing byte(s) after its pixel data."},
      {"opstream trailing", file(1, 1, 1, 1, 0, 0, 2, 0, {0xc1, 2, 0xc0}),
       "ZORB file has 1 trailing byte(s) after its pixel data."},
      {"run first", file(1, 1, 1, 1, 0, 0, 2, 0, {0x03}),
       "ZORB OPSTREAM opens with OP_RUN — there is no previous pixel."},
      {"run past", file(1, 1, 1, 1, 0, 0, 2, 0, {0xc0, 0x05}), "ZORB OP_RUN would write 3 pixels past the end."},
      {"up first row", file(1, 1, 1, 1, 0, 0, 2, 0, {0xc0, 0x40}), "ZORB OP_UP with no row above it."},
      {"up past", file(1, 1, 1, 1, 0, 0, 2, 0, {0xc0, 0xc1, 0x42}), "ZORB OP_UP would write 1 pixels past the end."},
      {"reserved tag", file(1, 1, 1, 1, 0, 0, 2, 0, {0x80}),
       "ZORB stream uses reserved op tag 10, which neither version 1 nor 2 defines."},
      {"escape", file(1, 1, 1, 1, 0, 0, 2, 0, {0xff}), "ZORB OP_INDEX escape is truncated."},
      {"stream index", file(1, 1, 1, 1, 0, 0, 2, 0, {0xc0, 0xff, 70}),
       "ZORB pixel index 70 is outside the 2-entry palette."},
      {"stream end", file(1, 1, 1, 1, 0, 0, 2, 0, {0xc0, 0x01}), "ZORB OPSTREAM ran out of bytes at pixel 3 of 4."},
      {"no sdf byte", file(2, 1, 1, 1, 2, 0, 0, 1, raw4), "ZORB file ends before its SDF plane."},
      {"sdf encoding", file(2, 1, 1, 1, 2, 0, 0, 1, {0, 1, 0, 1, 7}),
       "ZORB SDF encoding 7 is not one of RAW (0), BITPACKED (1) or OPSTREAM (2)."},
      {"sdf raw short", file(2, 1, 1, 1, 2, 0, 0, 1, {0, 1, 0, 1, 0, 1}),
       "ZORB SDF RAW pixel data is 1 bytes, expected 4."},
      {"sdf raw level", file(2, 1, 1, 1, 2, 0, 0, 1, {0, 1, 0, 1, 0, 1, 0, 2, 0}),
       "ZORB SDF texel 2 has level 2, outside its 2 levels."},
      {"sdf stream level", file(2, 1, 1, 1, 2, 0, 0, 2, {0, 1, 0, 1, 2, 0xc1, 0xc5}),
       "ZORB SDF level 5 at texel 1 is outside its 4 levels."},
      {"sdf stream run", file(2, 1, 1, 1, 2, 0, 0, 2, {0, 1, 0, 1, 2, 0x00}),
       "ZORB SDF OPSTREAM opens with OP_RUN — there is no previous pixel."},
      {"sdf trailing", file(2, 1, 1, 1, 2, 0, 0, 1, {0, 1, 0, 1, 1, 0x50, 0}),
       "ZORB file has 1 trailing byte(s) after its SDF plane."},
  };
  for (const Case& c : cases) {
    Bytes bytes = c.bytes;
    std::string want = c.message;
    // The helper always writes the right magic, so this case spoils the fourth byte of its own
    // copy and sets the message here.
    if (std::string(c.what) == "magic") {
      bytes[3] = 'C';
      want = "Not a ZORB file (magic bytes do not match).";
    }
    auto r = decode_zorb(bytes);
    // An accepted file has no error to compare, so the test stops at once and names the case.
    ASSERT_FALSE(r.ok()) << c.what;
    EXPECT_EQ(r.error(), want) << c.what;
  }
}

// The tail holds the pixel plane first, then the SDF plane's own encoding byte and its data. 0x50
// is 0101 0000, giving the pixels 0, 1, 0, 1; the 0 after it selects RAW for the four levels.
TEST(ZorbDecode, VersionTwoSdfPlaneDecodesAndSetsAlpha) {
  // 2×2, two entries, 3-bit SDF levels 3, 4, 7, 0 stored RAW.
  const Bytes bytes = file(2, 1, 1, 1, 2, 0, 1, 3, {0x50, 0, 3, 4, 7, 0});
  auto r = decode_zorb(bytes);
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(r->encoding, kBitpacked);
  EXPECT_EQ(r->indices, (Bytes{0, 1, 0, 1}));
  ASSERT_TRUE(r->sdf.has_value());
  EXPECT_EQ(r->sdf->levels, (Bytes{3, 4, 7, 0}));
  const Bytes rgba = r->to_rgba();
  // With 3 bits the threshold is 4, so level 3 is just below it and level 4 just reaches it.
  EXPECT_EQ(rgba[3], 0);
  EXPECT_EQ(rgba[7], 255);
  EXPECT_EQ(rgba[11], 255);
  EXPECT_EQ(rgba[15], 0);
  // One bit: only level 1 is opaque.
  auto one = decode_zorb(file(2, 1, 0, 0, 2, 0, 1, 1, {1, 0x40}));
  ASSERT_TRUE(one.ok()) << one.error();
  // A single entry takes no pixel bytes, so the tail starts directly with the SDF encoding, 1 for
  // BITPACKED. 0x40 is 01 followed by padding: the first texel is clear and the second opaque.
  EXPECT_EQ(one->to_rgba(), (Bytes{0, 0, 0, 0, 0, 0, 0, 255}));
}

TEST(ZorbEncode, RefusalsGiveTheirMessages) {
  const Bytes two = rgba_palette({{1, 1, 1, 255}, {2, 2, 2, 255}});
  // Four zeros fit the 2×2 cases; the ones that test the indices bring their own.
  const Bytes idx(4, 0);
  struct Case {
    Bytes indices, palette;
    uint32_t w, h;
    std::optional<SdfPlane> plane;
    std::string message;
  };
  // Some cases also fix the order of the checks. The 300×1 case has only 4 indices, yet the size
  // is what gets reported. The last case breaks three pre-flight rules at once and expects all
  // their messages, joined by single spaces in the order zorb_problems lists them.
  const std::vector<Case> cases = {
      {idx, two, 300, 1, {}, "300×1 is outside ZORB's 1–256 range in each axis — resize first."},
      {idx, Bytes(10, 255), 2, 2, {}, "encodeZorb: palette is 10 bytes, not a whole number of RGBA entries."},
      {idx, Bytes{}, 2, 2, {}, "The palette has 0 entries; ZORB allows 1–256."},
      {Bytes(3, 0), two, 2, 2, {}, "encodeZorb: got 3 indices, need 4."},
      {Bytes{0, 1, 2, 0}, two, 2, 2, {}, "encodeZorb: pixel 2 uses index 2, but the palette has 2 entries."},
      {idx, two, 2, 2, SdfPlane{Bytes(4, 0), 4}, "encodeZorb: an SDF plane has 1–3 bits per value, not 4."},
      {idx, rgba_palette({{1, 1, 1, 0}}), 2, 2, SdfPlane{Bytes(4, 0), 1},
       "encodeZorb: a texture with an SDF plane cannot also have a transparent palette entry — "
       "its coverage is the plane's (spec §13.2)."},
      {idx, two, 2, 2, SdfPlane{Bytes(3, 0), 1}, "encodeZorb: got 3 SDF levels, need 4."},
      {idx, two, 2, 2, SdfPlane{Bytes{0, 1, 2, 0}, 1},
       "encodeZorb: SDF texel 2 has level 2, but the plane has 2 levels."},
      {idx,
       rgba_palette({{1, 1, 1, 0}, {2, 2, 2, 0}, {3, 3, 3, 9}}),
       0,
       2,
       {},
       "0×2 is outside ZORB's 1–256 range in each axis — resize first. 1 palette entry is partly "
       "transparent. ZORB carries exactly one bit of alpha — switch the alpha mode to Binary and "
       "watch what it does to the edges. 2 palette entries are fully transparent, and ZORB has "
       "room for one. Switch the alpha mode to Binary, which reserves a single transparent index."},
  };
  for (const Case& c : cases) {
    auto r = encodeZorb(c.indices, c.palette, c.w, c.h, c.plane);
    ASSERT_FALSE(r.ok()) << c.message;
    EXPECT_EQ(r.error(), c.message);
  }
}

TEST(ZorbProblems, ListsEveryProblemInOrder) {
  // Both limits are inclusive: 256 pixels on each axis and 1024 palette bytes, which are 256
  // entries.
  EXPECT_TRUE(zorb_problems(256, 256, Bytes(1024, 255)).empty());
  // The size problem is kept although the missing palette ends the check right after it.
  EXPECT_EQ(zorb_problems(257, 1, std::nullopt),
            (std::vector<std::string>{"257×1 is outside ZORB's 1–256 range in each axis — resize first.",
                                      "The image is not quantised — ZORB is an indexed format. Turn the palette on."}));
  EXPECT_EQ(zorb_problems(4, 4, Bytes(10, 255)), std::vector<std::string>{});  // 2.5 entries lie within 1–256
  // Two bytes are half an entry, too few for the alpha count, so the range message stands alone.
  EXPECT_EQ(zorb_problems(4, 4, Bytes(2, 255)),
            std::vector<std::string>{"The palette has 0.5 entries; ZORB allows 1–256."});
  EXPECT_EQ(zorb_problems(4, 4, Bytes(1028, 255)),
            std::vector<std::string>{"The palette has 257 entries; ZORB allows 1–256."});
  // Alphas 1 and 2 are both neither 0 nor 255. They are counted into one message, with the plural
  // wording.
  const auto partly = zorb_problems(4, 4, rgba_palette({{0, 0, 0, 1}, {0, 0, 0, 2}}));
  ASSERT_EQ(partly.size(), 1u);
  EXPECT_EQ(partly[0].substr(0, 36), "2 palette entries are partly transpa");
}

TEST(SdfPlaneOps, ResampleTakesTexelCentresAndCropReadsZeroOutside) {
  SdfPlane p{Bytes(16), 3};
  // Each level equals its own position, row × 4 + column, so the results below show directly which
  // texels were read.
  std::iota(p.levels.begin(), p.levels.end(), uint8_t{0});
  // 4×4 to 2×2 takes texels (1,1), (3,1), (1,3), (3,3).
  EXPECT_EQ(p.resample_nearest(4, 4, 2, 2).levels, (Bytes{5, 7, 13, 15}));
  EXPECT_EQ(p.resample_nearest(4, 4, 4, 4), p);
  // Doubling the width reads each column twice, while the single output row takes source row 4 × 1
  // / 2 = 2, whose levels start at 8.
  EXPECT_EQ(p.resample_nearest(4, 4, 8, 1).levels, (Bytes{8, 8, 9, 9, 10, 10, 11, 11}));
  EXPECT_EQ(p.resample_nearest(4, 4, 2, 2).bits, 3);
  // The corner is column 1 of row 2, so the first level is 2 × 4 + 1 = 9 and the row below starts
  // 4 later.
  EXPECT_EQ(p.crop(4, 1, 2, 2, 2).levels, (Bytes{9, 10, 13, 14}));
  // Only the plane's last texel lies inside; the column to its right and the row below read as
  // zero.
  EXPECT_EQ(p.crop(4, 3, 3, 2, 2).levels, (Bytes{15, 0, 0, 0}));
  EXPECT_EQ(p.crop(4, 3, 0, 2, 1).levels, (Bytes{3, 0}));  // not texel 4, the next row's first
  // An empty source still gives a plane of the requested size, filled with zeros.
  EXPECT_EQ(SdfPlane{}.resample_nearest(0, 0, 2, 1).levels, (Bytes{0, 0}));
}

}  // namespace
}  // namespace zorb
