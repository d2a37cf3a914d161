// Digests of palettes, palette matches and pipeline runs over generated images: every byte these
// paths give stays as it was when the table was recorded.
//
// The table holds FNV-1a 64 digests of the outputs, recorded by running this file on the code
// before its palette, matching and dithering were made faster; a mismatch prints the new digest.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/fnv1a.h"
#include "vantolin-core/image/dither/dither.h"
#include "vantolin-core/image/pipeline/pipeline.h"
#include "vantolin-core/image/quantize/palette.h"
#include "vantolin-core/tests/photo_image.h"
#include "vantolin-core/tests/pipeline_fixture.h"

namespace vantolin::core {
namespace {

using bench::RgbaImage;

// Passing the last result as the hash continues it, so chained calls digest their pieces as one
// run of bytes. The order of the pieces therefore counts, and where one ends and the next begins
// is not marked: changing either the order or the set of pieces changes the recorded values.
std::uint64_t digest(std::span<const std::uint8_t> bytes, std::uint64_t hash = kFnv1a64Offset) {
  return fnv1a_64(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), hash);
}

// Shifting the bytes out lowest first gives the same digest whatever the machine's byte order.
// 0x0102 is hashed as 2, 1 and six zeros.
std::uint64_t digest_number(std::uint64_t v, std::uint64_t hash) {
  std::uint8_t b[8];
  for (int i = 0; i < 8; ++i) b[i] = std::uint8_t(v >> (8 * i));
  return digest(b, hash);
}

// The buffer fits exactly: two characters for 0x, sixteen zero-padded digits and the terminator
// make 19. Comparing digests as this text makes a failed check print them in the form the tables
// use.
std::string hex(std::uint64_t v) {
  char text[19];
  std::snprintf(text, sizeof text, "0x%016llx", static_cast<unsigned long long>(v));
  return text;
}

// A photo with clear holes, half-clear streaks and opaque rest.
RgbaImage translucent(std::uint32_t w, std::uint32_t h, std::uint32_t seed) {
  // Just the alpha bytes are changed below; clear and half-clear pixels keep the photo's colours,
  // so hidden colour under alpha 0 is part of the input too.
  RgbaImage img = bench::photo_like(w, h, seed);
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      std::uint8_t& a = img.pixels[(std::size_t(y) * w + x) * 4 + 3];
      // The holes are tiles 7 wide and 5 high, repeating along diagonals: x 0 to 6 with y 0 to 4
      // is clear, as its sum is 0. Outside them each third column gets an alpha from 60 to 249, on
      // both sides of 128 and never 0 or 255. At x = 9, y = 0 the tile sum is 1, and the alpha
      // becomes 60 + 9 = 69.
      if ((x / 7 + y / 5) % 9 == 0) a = 0;
      else if (x % 3 == 0) a = std::uint8_t(60 + (y * 5 + x) % 190);
    }
  }
  return img;
}

// Alpha split at 128, as the pipeline hands a Binary-mode image to the palette.
RgbaImage binary(RgbaImage img) {
  // Starting at 3 and stepping by 4 touches alpha alone: 127 becomes 0 and 128 becomes 255. The
  // image is taken by value, so the caller's copy keeps its half-clear pixels.
  for (std::size_t i = 3; i < img.pixels.size(); i += 4) img.pixels[i] = img.pixels[i] >= 128 ? 255 : 0;
  return img;
}

// Size, method and space are the parameters that vary most between rows. Refinement, a reserved
// clear entry, the alpha weight and locked colours are set by the tests on the returned value.
QuantizeParams params_of(double size, PaletteMethod method = PaletteMethod::Variance,
                         PaletteSpace space = PaletteSpace::Oklab) {
  QuantizeParams p;
  p.weights = PaletteWeights{};
  p.size = size;
  p.method = method;
  p.space = space;
  return p;
}

std::uint64_t palette_digest(const BuiltPalette& b) {
  std::uint64_t h = digest(b.palette);
  // Adding 1 keeps a clear entry at index 0 apart from having none, which is hashed as 0.
  h = digest_number(b.has_transparent ? b.transparent_index + 1 : 0, h);
  h = digest_number(b.colour_count, h);
  // The flag is hashed as well, so a build that switches between coarse and not coarse is noticed
  // even if its palette bytes stay equal.
  return digest_number(b.coarse ? 1 : 0, h);
}

TEST(PaletteDigests, AutomaticPalettesOfGeneratedImages) {
  // The images are built once and shared. Rows hold pointers to them, so they have to stay alive,
  // and unchanged, until the loop has run.
  const RgbaImage photo512 = bench::photo_like(512, 512, 1);
  const RgbaImage photo1024 = bench::photo_like(1024, 1024, 1);
  const RgbaImage small = bench::photo_like(181, 97, 4);
  const RgbaImage clear = translucent(200, 150, 5);
  // Made from the translucent image, so the binary rows differ from the translucent ones in alpha
  // but not in colour.
  const RgbaImage split = binary(clear);
  const RgbaImage art = bench::flat_art(256, 256, 3);
  const RgbaImage sweep = bench::smooth_sweep(300, 200);
  QuantizeParams refined = params_of(64);
  refined.refine = true;
  QuantizeParams reserved = params_of(256);
  reserved.reserve_transparent = true;
  // A small palette with a reserved entry, where that one place is a large part of the whole; the
  // other reserved row has 256.
  QuantizeParams reserved_few = params_of(5, PaletteMethod::MedianCut);
  reserved_few.reserve_transparent = true;
  QuantizeParams weighted = params_of(256);
  weighted.alpha_weight = 2;
  weighted.weights = PaletteWeights{{1.5, 1, 0.5, 1, 2, 1}, 0.5, 0.75};
  QuantizeParams locked = params_of(32);
  // Four locked entries: red, fully clear black, a green, and red again. The list thus covers both
  // a clear and a repeated locked colour, and refinement is switched on with it.
  locked.locked = {255, 0, 0, 255, 0, 0, 0, 0, 10, 200, 30, 255, 255, 0, 0, 255};
  locked.refine = true;
  struct Row {
    const char* name;
    const RgbaImage* image;
    QuantizeParams params;
    std::uint64_t expected;
  };
  const Row rows[] = {
      {"photo 512 variance 256", &photo512, params_of(256), 0xf06fb5d01987afffull},
      {"photo 512 median cut 256", &photo512, params_of(256, PaletteMethod::MedianCut), 0x79bd4f1164005c36ull},
      {"photo 512 variance 16 srgb", &photo512, params_of(16, PaletteMethod::Variance, PaletteSpace::Srgb),
       0x6c27df25e8a2651eull},
      {"photo 1024 variance 256", &photo1024, params_of(256), 0x3b7b92f24b22dc4dull},
      {"photo 181x97 refined 64", &small, refined, 0x7435e29f89f75412ull},
      {"photo 181x97 variance 2", &small, params_of(2), 0xf875be2e7e334e04ull},
      {"translucent full alpha weighted", &clear, weighted, 0xff7530dfb5df8003ull},
      {"translucent full alpha median srgb", &clear, params_of(200, PaletteMethod::MedianCut, PaletteSpace::Srgb),
       0x994e650716460dedull},
      {"binary reserved 256", &split, reserved, 0x97800143b96765efull},
      {"binary reserved 5", &split, reserved_few, 0x5febd8b848bd0fc6ull},
      {"flat art 256", &art, params_of(256), 0xd7f126fb70ee7156ull},
      {"flat art 8", &art, params_of(8), 0x0b38ceb7d5e29e15ull},
      {"sweep locked refined 32", &sweep, locked, 0x34924aa244655346ull},
  };
  for (const Row& row : rows) {
    // Size, pixels and parameters all come from the row, so rows do not depend on each other and
    // can be reordered or added freely.
    const BuiltPalette built = build_palette(row.image->pixels, row.image->width, row.image->height, row.params);
    EXPECT_EQ(hex(palette_digest(built)), hex(row.expected)) << row.name;
  }
}

// The method comes first here, while DitherParams is filled with the two strengths first. A call
// that wants plain rows must also name a matrix, because serpentine is the last argument; that is
// why the rows variants pass S4.
DitherParams dither(DitherMethod method, double strength, double alpha_strength, BayerMatrix matrix = BayerMatrix::S4,
                    bool serpentine = true) {
  return DitherParams{strength, alpha_strength, method, matrix, serpentine};
}

// Every method and matrix over three images, each with its own palette and with a short one.
TEST(PaletteDigests, MatchesAndDithers) {
  struct Fixture {
    RgbaImage image;
    bool key;
    PaletteSpace space;
    double alpha_weight;
  };
  // The order here is the order of the rows in the expected table. The second fixture alone passes
  // the key flag, and the third alone matches in sRGB.
  const Fixture fixtures[] = {{bench::photo_like(256, 256, 2), false, PaletteSpace::Oklab, 0.5},
                              {translucent(150, 100, 6), true, PaletteSpace::Oklab, 1.5},
                              {translucent(97, 61, 7), false, PaletteSpace::Srgb, 0.5},
                              {bench::flat_art(128, 128, 8), false, PaletteSpace::Oklab, 0.5}};
  struct Method {
    const char* name;
    DitherParams params;
  };
  // The order here is the order of the columns in the expected table, so a new method needs a
  // ninth-plus-one value in each of its rows, and a moved one needs its column moved too.
  const Method methods[] = {
      {"none", dither(DitherMethod::None, 0.35, 0.35)},
      {"bayer 2", dither(DitherMethod::Bayer, 1.0, 0.5, BayerMatrix::S2)},
      {"bayer 4", dither(DitherMethod::Bayer, 0.35, 0.35, BayerMatrix::S4)},
      {"bayer 8", dither(DitherMethod::Bayer, 0.6, 0.2, BayerMatrix::S8)},
      {"bayer 16", dither(DitherMethod::Bayer, 1.0, 1.0, BayerMatrix::S16)},
      {"floyd serpentine", dither(DitherMethod::Floyd, 0.35, 0.35)},
      {"floyd rows", dither(DitherMethod::Floyd, 1.0, 0.5, BayerMatrix::S4, false)},
      {"atkinson serpentine", dither(DitherMethod::Atkinson, 0.7, 0.7)},
      {"atkinson rows", dither(DitherMethod::Atkinson, 0.35, 0.0, BayerMatrix::S4, false)},
  };
  // One digest a method and fixture: both palette lengths' indices in turn.
  const std::uint64_t expected[4][9] = {
      {0xabd6278bc6b4cc89ull, 0x2621c34883562d05ull, 0x53182afae4025664ull, 0xa4d3ed5695e5e6a3ull,
       0x9200a7245f078fadull, 0x733a6059c33f06cdull, 0xab5ed67371569441ull, 0x9e91914a52819ed4ull,
       0x0a5aca51c1fbb0b2ull},
      {0x8526b712cff03563ull, 0x80bcbe949598e2c0ull, 0x6a7cb890b3567449ull, 0xb4995e6fb1379792ull,
       0xfd779115cb906d9bull, 0x2cb31fdd9821e542ull, 0xb924cbb853212643ull, 0x387cc807576dde63ull,
       0x85928dacc50c4150ull},
      {0x678c2adc10db049cull, 0xbe6e8caaaebab8e8ull, 0x61071a186544d2ccull, 0x86a45d04cbbc4b49ull,
       0x7babdf2b1d7977b1ull, 0x897c729d4195305aull, 0x7dede0ef1ef3fe70ull, 0x6062ab4aba73a9e2ull,
       0x7ef0f38aae281560ull},
      {0x460f22b08d53c7e0ull, 0x478aea1e9be74a65ull, 0x77401097f0256ae5ull, 0x947148673d811fdeull,
       0x2df4c5ea707260b4ull, 0x30ccdd6f9d939ea8ull, 0xf85ee54b263a2063ull, 0x04a7ce514a2bc012ull,
       0xf5cb4abd66061d05ull},
  };
  for (std::size_t f = 0; f < std::size(fixtures); ++f) {
    const Fixture& fx = fixtures[f];
    QuantizeParams p = params_of(256, PaletteMethod::Variance, fx.space);
    p.alpha_weight = fx.alpha_weight;
    p.reserve_transparent = false;
    const BuiltPalette full = build_palette(fx.image.pixels, fx.image.width, fx.image.height, p);
    // The same parameters are used again with just the size changed, so the short palette differs
    // from the full one for no other reason.
    p.size = 12;
    const BuiltPalette few = build_palette(fx.image.pixels, fx.image.width, fx.image.height, p);
    for (std::size_t m = 0; m < std::size(methods); ++m) {
      // The digest starts afresh for each method but runs on over both palettes, full first. A
      // mismatch therefore does not tell which of the two lengths changed.
      std::uint64_t h = kFnv1a64Offset;
      for (const BuiltPalette* b : {&full, &few}) {
        // The index passed next to the key flag is that of the palette's last entry, not the
        // transparent_index the builder reported: a palette of 12 entries gives 11, and one of 256
        // gives 255, the most a byte can hold. It is passed even where the key flag is off.
        const auto indices =
            match_to_palette(fx.image.pixels, fx.image.width, fx.image.height, b->palette, fx.key,
                             std::uint8_t(b->palette.size() / 4 - 1), fx.space, fx.alpha_weight, methods[m].params);
        h = digest(indices, h);
      }
      EXPECT_EQ(hex(h), hex(expected[f][m])) << "fixture " << f << " " << methods[m].name;
    }
  }
}

// The image pointer is followed without a check, so callers make sure the run succeeded first.
// Width and height are hashed because the bytes alone cannot tell a 200 × 160 image from a 160 ×
// 200 one with the same content.
std::uint64_t output_digest(const PipelineOutput& out) {
  std::uint64_t h = digest(*out.image);
  h = digest_number(out.width, h);
  h = digest_number(out.height, h);
  // A missing palette or missing indices add nothing to the digest, so output that gains or loses
  // either one gives a new value.
  if (out.palette) {
    h = digest(out.palette->palette, h);
    h = digest_number(out.palette->has_transparent ? out.palette->transparent_index + 1 : 0, h);
  }
  if (out.indices) h = digest(*out.indices, h);
  return h;
}

// One cache through a run of changes, each output the same as a fresh cache's and as recorded:
// dither-only changes re-run the match alone, the others change what it matches.
TEST(PaletteDigests, PipelineReRunsGiveTheColdRunsBytes) {
  const testing::Sprite disc = testing::soft_disc(200, 160, 9);
  using Change = void (*)(Settings&);
  // The change is a plain function pointer, which works because none of the lambdas below captures
  // anything.
  struct Step {
    const char* name;
    Change change;
    std::uint64_t expected;
  };
  // The changes add up, as the loop never resets the settings. By the sRGB step the brightness is
  // still 0.1 and the dither still Floyd in plain rows. Adding, removing or moving a step can
  // therefore change the expected digest of the ones after it.
  const Step steps[] = {
      {"defaults", [](Settings&) {}, 0x03fb0d2eb441a67bull},
      {"strength 0.5", [](Settings& s) { s.dither.strength = 0.5; }, 0xa52c771186c5e265ull},
      {"bayer 8", [](Settings& s) { s.dither.method = DitherMethod::Bayer, s.dither.matrix = BayerMatrix::S8; },
       0xa642cbe80be5ef86ull},
      {"bayer 8 unlinked alpha", [](Settings& s) { s.dither.linkAlpha = false, s.dither.alphaStrength = 0.9; },
       0xc184b3a071c59bf9ull},
      {"atkinson", [](Settings& s) { s.dither.method = DitherMethod::Atkinson; }, 0xdefaa219eb338db3ull},
      {"no dither", [](Settings& s) { s.dither.method = DitherMethod::None; }, 0xda450019fb97bea8ull},
      {"floyd rows", [](Settings& s) { s.dither.method = DitherMethod::Floyd, s.dither.serpentine = false; },
       0xcd49e9b4ffd6f204ull},
      {"brighter", [](Settings& s) { s.adjust.enabled = true, s.adjust.brightness = 0.1; }, 0xe43dc5043d44947eull},
      {"srgb", [](Settings& s) { s.palette.space = PaletteSpace::Srgb; }, 0xc127d99ae8a89139ull},
      {"alpha weight 3", [](Settings& s) { s.palette.alphaWeight = 3; }, 0xa1f613b9fbbbf4fcull},
      {"binary alpha", [](Settings& s) { s.alpha.mode = AlphaMode::Binary; }, 0x7d61677d4cba4c2full},
      {"cropped", [](Settings& s) { s.crop.enabled = true; }, 0x9b2dd57bf22d9793ull},
      {"fixed palette",
       [](Settings& s) {
         s.palette.source = PaletteSource::Fixed;
         s.palette.size = 4;
         // Six colours are given against a size of 4, and the last has eight digits, the final
         // pair being its alpha.
         s.palette.fixedColors = {"#000000", "#ff0000", "#00ff00", "#0000ff", "#ffffff", "#80808080"};
       },
       0xa7958cb86c9a36a9ull},
      {"bayer 2 on fixed",
       [](Settings& s) { s.dither.method = DitherMethod::Bayer, s.dither.matrix = BayerMatrix::S2; },
       0xfc2dece4ce27cebdull},
      {"oklab on fixed", [](Settings& s) { s.palette.space = PaletteSpace::Oklab; }, 0xfa095ab3f633402eull},
      {"atkinson on fixed", [](Settings& s) { s.dither.method = DitherMethod::Atkinson; }, 0xd1f75bb7169894bfull},
  };
  // This cache is made once, outside the loop, so it carries what it stored for earlier settings
  // into each later step. Making it inside the loop would leave nothing to test about re-runs.
  PipelineCache kept(disc.rgba, disc.width, disc.height);
  Settings settings;
  for (const Step& step : steps) {
    step.change(settings);
    auto again = run_image_pipeline(kept, settings);
    // A new cache over the same pixels has no earlier step to reuse, which makes its output the
    // reference for this one.
    PipelineCache fresh(disc.rgba, disc.width, disc.height);
    auto cold = run_image_pipeline(fresh, settings);
    ASSERT_TRUE(again.ok() && cold.ok()) << step.name;
    // The two checks separate the causes. If this one fails alone, the kept cache reused something
    // that the change should have replaced; if the next one fails alone, cold and repeated runs
    // agree with each other but no longer with the recorded bytes.
    EXPECT_EQ(hex(output_digest(*again)), hex(output_digest(*cold))) << step.name;
    EXPECT_EQ(hex(output_digest(*cold)), hex(step.expected)) << step.name;
  }
}

// Images large enough that the ordered dither splits their rows among threads: the same bytes as
// one thread gave, with the pixels' points handed in or made by the match.
TEST(PaletteDigests, OrderedDithersOfLargeImages) {
  // The sizes give 364,000 and 390,400 pixels. Shrinking them to save time could drop the images
  // below the point where rows are split, and the test would then check just the single-threaded
  // path.
  const RgbaImage photo = bench::photo_like(700, 520, 11);
  const RgbaImage clear = translucent(640, 610, 12);
  struct Row {
    const char* name;
    const RgbaImage* image;
    bool key;
    DitherParams params;
    std::uint64_t expected;
  };
  const Row rows[] = {
      {"photo bayer 8", &photo, false, dither(DitherMethod::Bayer, 0.6, 0.2, BayerMatrix::S8), 0xaa8d352e5933fa92ull},
      {"translucent keyed bayer 16", &clear, true, dither(DitherMethod::Bayer, 1.0, 1.0, BayerMatrix::S16),
       0xce49d5ddcc834451ull},
  };
  for (const Row& row : rows) {
    const RgbaImage& img = *row.image;
    const BuiltPalette built = build_palette(img.pixels, img.width, img.height, params_of(256));
    const auto index = std::uint8_t(built.palette.size() / 4 - 1);
    const auto made = match_to_palette(img.pixels, img.width, img.height, built.palette, row.key, index,
                                       PaletteSpace::Oklab, 0.5, row.params);
    // The points are computed in Oklab because the match is asked to work in Oklab; the two have
    // to name the same space for the results to be comparable.
    const auto handed =
        match_to_palette(img.pixels, img.width, img.height, built.palette, row.key, index, PaletteSpace::Oklab, 0.5,
                         row.params, pixel_points(img.pixels, PaletteSpace::Oklab));
    // One recorded digest covers both calls: the first result is held against the table, and the
    // second against the first, index by index.
    EXPECT_EQ(hex(digest(made)), hex(row.expected)) << row.name;
    EXPECT_TRUE(made == handed) << row.name;
  }
}

}  // namespace
}  // namespace vantolin::core
