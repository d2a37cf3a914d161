// Tests of the smallest WebP: which variant is kept, what each variant encodes, and its report.
#include "vantolin-core/image/smallest/smallest_webp.h"

#include <gtest/gtest.h>

#include "vantolin-core/image/pipeline/pipeline.h"
#include "vantolin-core/tests/pipeline_fixture.h"

namespace vantolin::core {
namespace {

using testing::FakeCodecs;
using testing::soft_disc;

// Each case sets the two encoded sizes through the fake codecs, then reads the choice back from
// the byte count and the returned settings.
TEST(SmallestWebp, KeepsTheSmallerAndATieKeepsLossless) {
  const auto sprite = soft_disc(16, 12);
  struct Case {
    std::size_t lossless, lossy;
    bool kept_lossless;
  };
  // 41000 against 12800 keeps the lossy variant, 500 against 500 must stay lossless, and 300
  // against 301 shows that a single byte decides.
  for (const Case& c : {Case{41000, 12800, false}, Case{500, 500, true}, Case{300, 301, true}}) {
    FakeCodecs codecs;
    codecs.lossless_bytes = c.lossless;
    codecs.lossy_bytes = c.lossy;
    PipelineCache cache(sprite.rgba, sprite.width, sprite.height);
    OutputSettings output;
    output.webpSmallest = true;
    output.webpLossless = !c.kept_lossless;  // what comes back says which was kept
    auto r = encode_smallest_webp(Settings{}, output, cache, codecs);
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r->lossless_size, c.lossless);
    EXPECT_EQ(r->lossy_size, c.lossy);
    ASSERT_TRUE(r->bytes);
    EXPECT_EQ(r->bytes->size(), c.kept_lossless ? c.lossless : c.lossy);
    EXPECT_EQ(r->settings.webpLossless, c.kept_lossless);
    EXPECT_TRUE(r->settings.webpSmallest);
    // Lossless is encoded before lossy. The next test relies on this order when it indexes the
    // recorded calls.
    ASSERT_EQ(codecs.calls.size(), 2u);
    EXPECT_TRUE(codecs.calls[0].lossless);
    EXPECT_FALSE(codecs.calls[1].lossless);
  }
}

TEST(SmallestWebp, TheLosslessVariantIsPaletteReducedAndTheLossyOneIsNot) {
  const auto sprite = soft_disc(20, 20);
  FakeCodecs codecs;
  PipelineCache cache(sprite.rgba, sprite.width, sprite.height);
  Settings settings;
  settings.palette.size = 8;
  auto r = encode_smallest_webp(settings, OutputSettings{}, cache, codecs);
  ASSERT_TRUE(r.ok());
  ASSERT_EQ(codecs.calls.size(), 2u);
  // The expected pixels come from a separate cache, so stages left behind by the encode cannot
  // make the comparison agree with itself.
  PipelineCache fresh(sprite.rgba, sprite.width, sprite.height);
  auto reduced = run_image_pipeline(fresh, settings);
  Settings unreduced = settings;
  unreduced.palette.enabled = false;
  auto full = run_image_pipeline(fresh, unreduced);
  ASSERT_TRUE(reduced.ok() && full.ok());
  EXPECT_EQ(codecs.calls[0].rgba, *reduced->image);
  EXPECT_EQ(codecs.calls[1].rgba, *full->image);
  // The cache is left with the lossy variant's stages.
  EXPECT_FALSE(cache.saturate.palette);
  // An empty stage list means that nothing had to run again, which holds only if the last run on
  // this cache used the unreduced settings.
  EXPECT_TRUE(run_image_pipeline(cache, unreduced)->stages.empty());
}

TEST(SmallestWebp, RefusedVariantsAndFailures) {
  FakeCodecs codecs;
  // One opaque white row, 16384 pixels wide, is one more than the 16383 that WebP allows per side.
  PipelineCache wide(std::vector<std::uint8_t>(16384 * 4, 255), 16384, 1);
  OutputSettings output;
  output.webpLossless = true;
  auto refused = encode_smallest_webp(Settings{}, output, wide, codecs);
  // A refusal is a successful result with empty sizes and no bytes. The caller's lossless flag
  // comes back as it was, and no codec is called.
  ASSERT_TRUE(refused.ok());
  EXPECT_FALSE(refused->lossless_size);
  EXPECT_FALSE(refused->lossy_size);
  EXPECT_FALSE(refused->bytes);
  EXPECT_TRUE(refused->settings.webpLossless);
  EXPECT_TRUE(codecs.calls.empty());
  EXPECT_EQ(describe_smallest_webp(*refused), "lossless refused, quality 85 refused");

  const auto sprite = soft_disc(8, 8);
  PipelineCache cache(sprite.rgba, sprite.width, sprite.height);
  Settings bad;
  // A fixed palette without colours fails in the pipeline, and its message must come through
  // unchanged.
  bad.palette.source = PaletteSource::Fixed;
  auto pipeline_error = encode_smallest_webp(bad, output, cache, codecs);
  ASSERT_FALSE(pipeline_error.ok());
  EXPECT_EQ(
      pipeline_error.error(),
      "Palette source is \"fixed\" but no colours were supplied. Set some with palette.fixed, or switch to auto.");
  // Set only now, so that the error above can come from the pipeline alone.
  codecs.failure = "WebP encoding failed: bad quality";
  auto codec_error = encode_smallest_webp(Settings{}, output, cache, codecs);
  ASSERT_FALSE(codec_error.ok());
  EXPECT_EQ(codec_error.error(), "WebP encoding failed: bad quality");
}

TEST(SmallestWebp, ReportLine) {
  struct Case {
    std::optional<std::uint64_t> lossless, lossy;
    double quality;
    const char* line;
  };
  // Units step by 1024: 42189 / 1024 gives 41.2 KB, 1023 stays in bytes with a thousands comma,
  // and 2359296 / 1048576 gives 2.25 MB. An empty size reads as refused.
  const Case cases[] = {
      {42189, 13107, 85, "lossless 41.2 KB, quality 85 12.8 KB"},
      {1023, 1536, 82.5, "lossless 1,023 B, quality 82.5 1.5 KB"},
      {2359296, std::nullopt, 90, "lossless 2.25 MB, quality 90 refused"},
  };
  for (const Case& c : cases) {
    SmallestWebp r;
    r.lossless_size = c.lossless;
    r.lossy_size = c.lossy;
    r.settings.webpQuality = c.quality;
    EXPECT_EQ(describe_smallest_webp(r), c.line);
  }
}

}  // namespace
}  // namespace vantolin::core
