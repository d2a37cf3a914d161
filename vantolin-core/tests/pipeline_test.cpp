// Tests of the image pipeline: which stages a settings change re-runs, what they hand on, the
// SDF alpha plane and its notes, and the failures.
#include "vantolin-core/image/pipeline/pipeline.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "vantolin-core/image/io/image_limits.h"
#include "vantolin-core/image/pipeline/stage_ops.h"
#include "vantolin-core/image/resample/resample.h"
#include "vantolin-core/tests/pipeline_fixture.h"

namespace vantolin::core {
namespace {

using testing::soft_disc;
using testing::Sprite;

// Each call builds a new cache that has run nothing, so its first run is a cold one. Tests keep
// one cache for the warm runs and call this again when they need an independent reference.
PipelineCache cache_of(const Sprite& s) { return PipelineCache(s.rgba, s.width, s.height); }

// Gives the logged stages in the order the run recorded them. A run that finds every stage up to
// date gives an empty list.
std::vector<std::string> names(const PipelineOutput& out) {
  std::vector<std::string> n;
  for (const StageTime& t : out.stages) n.push_back(t.name);
  return n;
}

// Everything a run gives but its timings.
void expect_same_output(const PipelineOutput& a, const PipelineOutput& b) {
  // The images are compared by content, through the pointers, because the two outputs often come
  // from different caches and then hold separate buffers.
  EXPECT_EQ(*a.image, *b.image);
  EXPECT_EQ(a.width, b.width);
  EXPECT_EQ(a.height, b.height);
  EXPECT_EQ(a.palette, b.palette);
  // Both outputs must have indices or both must lack them before either is dereferenced. An ASSERT
  // here ends only this helper, so the calling test goes on to its next line.
  ASSERT_EQ(bool(a.indices), bool(b.indices));
  if (a.indices) {
    EXPECT_EQ(*a.indices, *b.indices);
  }
  EXPECT_EQ(a.note, b.note);
  EXPECT_EQ(a.crop, b.crop);
  ASSERT_EQ(bool(a.sdf_plane), bool(b.sdf_plane));
  if (a.sdf_plane) {
    EXPECT_EQ(*a.sdf_plane, *b.sdf_plane);
  }
  EXPECT_EQ(a.colour_count, b.colour_count);
  EXPECT_EQ(a.coarse, b.coarse);
  EXPECT_EQ(a.prefiltered, b.prefiltered);
}

// Ties the three results together: the four bytes of every pixel must equal the four bytes of the
// palette entry its index names. The run must have the palette on, or the first assertion fails.
void expect_image_is_palette_of_indices(const PipelineOutput& out) {
  ASSERT_TRUE(out.palette && out.indices);
  const auto& pal = out.palette->palette;
  ASSERT_EQ(out.indices->size(), out.width * out.height);
  for (std::size_t i = 0; i < out.indices->size(); ++i) {
    const std::size_t e = (*out.indices)[i];
    // The palette holds four bytes an entry, so index e reads bytes e * 4 to e * 4 + 3. With 6
    // entries the size is 24, and index 6 is stopped here before the read.
    ASSERT_LT(e * 4, pal.size());
    for (int c = 0; c < 4; ++c) ASSERT_EQ((*out.image)[i * 4 + c], pal[e * 4 + c]) << "pixel " << i;
  }
}

using Change = std::function<void(Settings&)>;

// The tail of every run that reaches the palette stage, in log order. A palette change re-runs
// exactly these, and earlier changes put their own stages in front.
const std::vector<std::string> kAfterAdjust = {"palette", "saturate", "match", "expand"};

// Takes the first list by value, so appending leaves the caller's list as it was and brace lists
// can be passed directly.
std::vector<std::string> then(std::vector<std::string> first, const std::vector<std::string>& rest) {
  first.insert(first.end(), rest.begin(), rest.end());
  return first;
}

// Each row uses one cache for three runs: the base settings, the changed settings, and the changed
// settings again. A cold cache then runs the changed settings, so a stage wrongly left out shows
// as a wrong output as well as a wrong list.
TEST(ImagePipeline, EachSettingsChangeReRunsItsStageAndThoseAfterIt) {
  // One settings change: base prepares the settings that fill the cache, change is applied on top
  // of them, and stages is the exact list the second run must log, with an empty list meaning that
  // everything is reused.
  struct Row {
    const char* what;
    Change base;
    Change change;
    std::vector<std::string> stages;
  };
  const Change none = [](Settings&) {};
  // The fixed colours mix opaque, half-transparent and fully clear entries, so the grade on an
  // imported palette meets all three.
  const Change imported = [](Settings& s) {
    s.palette.source = PaletteSource::Imported;
    s.palette.fixedColors = {"#000000", "#ff0000", "#00ff0080", "#2040ff", "#ffffff", "#00000000"};
  };
  // Turning the plane on logs sdf ahead of working and of all the stages after it. Once it is on,
  // a threshold change logs sdf and then goes straight to resized, so working and resample keep
  // their results.
  const Change sdf_plane = [](Settings& s) {
    s.sdf.enabled = true;
    s.sdf.output = SdfOutput::Plane;
  };
  // Eight of these nine names follow from the order of the stages: whatever re-runs working
  // re-runs the rest. The sdf stage is not among them, because it is logged only when an SDF plane
  // is made.
  const std::vector<std::string> all = then({"working", "resample", "resized", "crop", "adjust"}, kAfterAdjust);
  const std::vector<Row> rows = {
      {"channels", none,
       [](Settings& s) {
         // Red has to be read from another channel for anything to re-run. The next row only
         // switches channels on, which maps each channel to itself and must leave every stage
         // alone.
         s.channels.enabled = true;
         s.channels.red = ChannelSource::G;
       },
       all},
      {"channel identity", none, [](Settings& s) { s.channels.enabled = true; }, {}},
      {"resize", none,
       [](Settings& s) {
         s.resize.enabled = true;
         s.resize.width = 30;
         s.resize.height = 20;
       },
       then({"resample", "resized", "crop", "adjust"}, kAfterAdjust)},
      {"resize filter",
       [](Settings& s) {
         // The resize is already on in the base settings, so the filter is the only difference
         // between the two runs.
         s.resize.enabled = true;
         s.resize.width = 30;
       },
       [](Settings& s) { s.resize.filter = ResizeFilter::Bicubic; },
       then({"resample", "resized", "crop", "adjust"}, kAfterAdjust)},
      {"lanczos blend",
       [](Settings& s) {
         // Blend is applied after resampling: the resampled planes stay in the cache and only
         // their mix is made again, so the list starts at resized and not at resample.
         s.resize.enabled = true;
         s.resize.width = 30;
       },
       [](Settings& s) { s.resize.blend = 0.8; }, then({"resized", "crop", "adjust"}, kAfterAdjust)},
      {"alpha", none, [](Settings& s) { s.alpha.mode = AlphaMode::Binary; },
       then({"resized", "crop", "adjust"}, kAfterAdjust)},
      {"crop", none, [](Settings& s) { s.crop.enabled = true; }, then({"crop", "adjust"}, kAfterAdjust)},
      {"adjust on pixels", none,
       [](Settings& s) {
         s.adjust.enabled = true;
         s.adjust.brightness = 0.2;
       },
       then({"adjust"}, kAfterAdjust)},
      {"adjust on an imported palette", imported,
       [](Settings& s) {
         // The stage list is the same as for a grade on pixels, although here the grade goes into
         // the palette entries (see AnImportedPaletteIsGradedThroughItsEntries).
         s.adjust.enabled = true;
         s.adjust.brightness = 0.2;
       },
       then({"adjust"}, kAfterAdjust)},
      {"palette", none, [](Settings& s) { s.palette.size = 16; }, kAfterAdjust},
      {"palette off", none, [](Settings& s) { s.palette.enabled = false; }, kAfterAdjust},
      {"saturate",
       none,
       [](Settings& s) {
         // Saturation changes entry colours but not which entry a pixel uses. Match is therefore
         // skipped, and expand writes the image again from the kept indices.
         s.palette.saturateEnabled = true;
         s.palette.saturate = 1.5;
       },
       {"saturate", "expand"}},
      {"dither", none, [](Settings& s) { s.dither.strength = 0.5; }, {"match", "expand"}},
      {"sdf plane", none, sdf_plane, then({"sdf"}, all)},
      {"sdf setting", sdf_plane, [](Settings& s) { s.sdf.threshold = 0.3; },
       then({"sdf", "resized", "crop", "adjust"}, kAfterAdjust)},
      {"output only", none, [](Settings& s) { s.output.format = OutputFormat::Webp; }, {}},
  };
  // Width and height differ, so a mix-up of the two would change the output.
  const Sprite sprite = soft_disc(40, 32);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Settings settings;
    row.base(settings);
    PipelineCache cache = cache_of(sprite);
    // This run only fills the cache. Its stage list is not checked, but it must succeed for the
    // next run to have results to reuse.
    ASSERT_TRUE(run_image_pipeline(cache, settings).ok());
    row.change(settings);
    auto changed = run_image_pipeline(cache, settings);
    ASSERT_TRUE(changed.ok()) << changed.error();
    EXPECT_EQ(names(*changed), row.stages);
    // With nothing changed no stage may run, yet the output must still be complete, which shows
    // that it is put together from the cache.
    auto again = run_image_pipeline(cache, settings);
    ASSERT_TRUE(again.ok());
    EXPECT_TRUE(again->stages.empty());
    expect_same_output(*again, *changed);
    PipelineCache cold = cache_of(sprite);
    auto fresh = run_image_pipeline(cold, settings);
    ASSERT_TRUE(fresh.ok());
    expect_same_output(*changed, *fresh);
    // The check needs a palette, so rows with the palette off skip it. Runs with an SDF plane skip
    // it too, as their alpha follows the plane's levels.
    if (changed->palette && !changed->sdf_plane) expect_image_is_palette_of_indices(*changed);
  }
}

TEST(ImagePipeline, AColdRunLogsEveryStageAndUnchangedInputsAreShared) {
  Sprite sprite = soft_disc(24, 20);
  // Starts at byte 3 and steps by 4, so only alpha is touched. Every pixel must be opaque here: a
  // clear pixel comes back as (0, 0, 0, 0), and the resized stage could then not hand on the
  // source buffer itself.
  for (std::size_t i = 3; i < sprite.rgba.size(); i += 4) sprite.rgba[i] = 255;
  PipelineCache cache = cache_of(sprite);
  Settings s;
  s.palette.enabled = false;
  auto out = run_image_pipeline(cache, s);
  ASSERT_TRUE(out.ok());
  EXPECT_EQ(names(*out), (std::vector<std::string>{"working", "resample", "resized", "crop", "adjust", "palette",
                                                   "saturate", "match", "expand"}));
  // No resize, crop, grade or palette: each stage hands its input on, and opaque bytes come back
  // from the round trip as they were.
  EXPECT_FALSE(cache.resample.main);
  // These lines compare the pointers and not the pixels: equal bytes in a second buffer would
  // fail. This is what proves that an idle stage costs no copy of the image.
  EXPECT_EQ(cache.working.pixels, cache.source);
  EXPECT_EQ(cache.resized.image, cache.source);
  EXPECT_TRUE(cache.resized.alpha_mask.empty());
  EXPECT_EQ(cache.crop.image, cache.resized.image);
  EXPECT_EQ(cache.adjust.image, cache.crop.image);
  EXPECT_EQ(out->image, cache.adjust.image);
  EXPECT_FALSE(out->palette);
  EXPECT_FALSE(out->indices);
  EXPECT_EQ(*out->image, sprite.rgba);  // the plane round trip keeps opaque bytes
  EXPECT_EQ(out->crop.state, CropState::Off);
}

TEST(ImagePipeline, StageTimesComeFromTheCacheClock) {
  const Sprite sprite = soft_disc(8, 8);
  double now = 0;
  // Every reading moves the clock on by 0.25, so a stage timed by two neighbouring readings lasts
  // exactly 0.25. An extra reading inside a stage would give 0.5 or more. The value is exact in
  // binary, so plain equality works. The lambda holds now by reference, so now must outlive the
  // cache.
  PipelineCache cache(sprite.rgba, sprite.width, sprite.height, [&now] { return now += 0.25; });
  auto out = run_image_pipeline(cache, Settings{});
  ASSERT_TRUE(out.ok());
  // The nine stages of a cold run without SDF, the same ones the cold-run test lists by name.
  ASSERT_EQ(out->stages.size(), 9u);
  for (const StageTime& t : out->stages) EXPECT_EQ(t.seconds, 0.25) << t.name;
}

TEST(ImagePipeline, WorkingSizeRulesAndTheSameSizeResize) {
  const Sprite sprite = soft_disc(16, 12);
  struct Case {
    double w, h;
    std::uint64_t out_w, out_h;
  };
  // Sizes round to the nearest whole number with halves going up, and are at least 1: 0.3 gives 1,
  // 255.5 gives 256, 2.5 gives 3, and -7 and 1e-9 give 1. Infinity and NaN also give 1, unlike a
  // huge finite size, which is capped at the largest 64-bit value and then refused.
  for (const Case& c :
       {Case{0.3, 255.5, 1, 256}, Case{INFINITY, 4, 1, 4}, Case{NAN, 2.5, 1, 3}, Case{-7, 1e-9, 1, 1}}) {
    PipelineCache cache = cache_of(sprite);
    Settings s;
    s.palette.enabled = false;
    s.resize.enabled = true;
    s.resize.width = c.w;
    s.resize.height = c.h;
    auto out = run_image_pipeline(cache, s);
    ASSERT_TRUE(out.ok());
    EXPECT_EQ(out->width, c.out_w) << c.w;
    EXPECT_EQ(out->height, c.out_h) << c.h;
    EXPECT_EQ(out->image->size(), c.out_w * c.out_h * 4);
  }
  // Resize on at the source's own size: nothing is resampled.
  PipelineCache cache = cache_of(sprite);
  Settings s;
  s.resize.enabled = true;
  s.resize.width = 16;
  s.resize.height = 12;
  auto out = run_image_pipeline(cache, s);
  ASSERT_TRUE(out.ok());
  // The resample stage is still logged at the source's own size, but it leaves both of its planes
  // empty, which is how the later stages can tell that there was nothing to resample.
  EXPECT_EQ(names(*out).front(), "working");
  EXPECT_EQ(names(*out)[1], "resample");
  EXPECT_FALSE(cache.resample.main);
  EXPECT_FALSE(cache.resample.second);
  EXPECT_FALSE(out->prefiltered);
}

// The working plane is read row by row and never kept: a resize change re-runs from the resample
// stage, and going back to the source size drops the resized planes, each with a cold run's output.
TEST(ImagePipeline, ResizeChangesGiveWhatAColdRunGives) {
  const Sprite sprite = soft_disc(40, 32);
  PipelineCache cache = cache_of(sprite);
  Settings s;
  ASSERT_TRUE(run_image_pipeline(cache, s).ok());
  EXPECT_NE(cache.resized.image, cache.source);  // clear pixels come back as (0, 0, 0, 0)
  s.resize.enabled = true;
  s.resize.width = 30;
  s.resize.height = 20;
  ASSERT_TRUE(run_image_pipeline(cache, s).ok());
  ASSERT_TRUE(cache.resample.main);
  for (ResizeFilter filter : {ResizeFilter::Lanczos, ResizeFilter::Nearest, ResizeFilter::Bicubic}) {
    s.resize.filter = filter;
    // The width goes 30, 25, 11, 25, so it differs from the previous run in every pass and the
    // resample stage has to run whichever filter comes next.
    s.resize.width = s.resize.width == 25 ? 11 : 25;
    auto narrower = run_image_pipeline(cache, s);
    ASSERT_TRUE(narrower.ok());
    // The first logged stage is resample: the working stage depends on the source and not on the
    // target size, so it is not repeated.
    EXPECT_EQ(names(*narrower).front(), "resample");
    PipelineCache cold = cache_of(sprite);
    auto fresh = run_image_pipeline(cold, s);
    ASSERT_TRUE(fresh.ok());
    expect_same_output(*narrower, *fresh);
  }
  // Crop and alpha levels change in the same step, so the stages after resample must combine their
  // new settings with the return to the source's pixels.
  s.resize.enabled = false;
  s.crop.enabled = true;
  s.alpha.levels = 4;
  auto back = run_image_pipeline(cache, s);
  ASSERT_TRUE(back.ok());
  EXPECT_FALSE(cache.resample.main);
  PipelineCache cold = cache_of(sprite);
  auto fresh = run_image_pipeline(cold, s);
  ASSERT_TRUE(fresh.ok());
  expect_same_output(*back, *fresh);
}

TEST(ImagePipeline, LanczosPrefiltersOnlyFromFourTimesTheSize) {
  const Sprite sprite = soft_disc(64, 64);
  struct Case {
    double target;
    bool prefilter;
    bool prefiltered;
  };
  // The ratio decides: 64 / 16 = 4 is just enough, 64 / 17 is about 3.76 and is not. The third
  // case has the ratio but the setting off, and the fourth, at ratio 8, needs a larger averaging
  // box.
  for (const Case& c : {Case{16, true, true}, Case{17, true, false}, Case{16, false, false}, Case{8, true, true}}) {
    SCOPED_TRACE(c.target);
    PipelineCache cache = cache_of(sprite);
    Settings s;
    s.palette.enabled = false;
    s.resize.enabled = true;
    s.resize.width = s.resize.height = c.target;
    s.resize.prefilter = c.prefilter;
    s.resize.deringAlpha = false;
    auto out = run_image_pipeline(cache, s);
    ASSERT_TRUE(out.ok());
    EXPECT_EQ(out->prefiltered, c.prefiltered);
    ASSERT_TRUE(cache.resample.second);
    // The radial result comes from the box-averaged plane (k = floor(ratio / 2)) when prefiltered.
    const std::uint64_t k = c.prefiltered ? std::uint64_t(64 / c.target / 2) : 1;
    const SharedPlane working =
        std::make_shared<const RgbaPlane>(rgba8_to_plane(sprite.rgba, sprite.width, sprite.height, false));
    const SharedPlane from = box_downscale(working, k);
    const auto t = std::uint64_t(c.target);
    // The float planes must be equal to the last bit, so the stage has to take the same steps in
    // the same order as this call. The settings leave the lobe count alone, and the expected
    // kernel has 3 lobes.
    EXPECT_EQ(*cache.resample.second, resample_non_separable(*from, t, t, ResampleKernel::lanczos(3), false));
  }
}

TEST(ImagePipeline, AbsurdLanczosLobeCountsAreBounded) {
  const Sprite sprite = soft_disc(20, 20);
  Settings bounded;
  bounded.palette.enabled = false;
  bounded.resize.enabled = true;
  bounded.resize.width = bounded.resize.height = 7;
  // The reference uses the largest lobe count itself, so the runs below show that a larger count
  // gives the same bytes as the limit.
  bounded.resize.lobes = kMaxLanczosLobes;
  PipelineCache reference_cache = cache_of(sprite);
  auto reference = run_image_pipeline(reference_cache, bounded);
  ASSERT_TRUE(reference.ok());
  // Infinity is capped here just as the finite values are, where a working size of infinity
  // becomes 1.
  for (double lobes : {1e9, double(INFINITY), 1e300}) {
    Settings s = bounded;
    s.resize.lobes = lobes;
    PipelineCache cache = cache_of(sprite);
    auto out = run_image_pipeline(cache, s);
    ASSERT_TRUE(out.ok());
    EXPECT_EQ(*out->image, *reference->image) << lobes;
  }
  // Degenerate supports give some picture of the right size, never a fault.
  for (double lobes : {double(NAN), 0.0, -5.0, double(-INFINITY), 0.25}) {
    // Only the size is checked for these, 7 × 7 × 4 = 196 bytes: no particular picture is promised
    // when the lobe count is NaN, zero, negative or below one.
    Settings s = bounded;
    s.resize.lobes = lobes;
    PipelineCache cache = cache_of(sprite);
    auto out = run_image_pipeline(cache, s);
    ASSERT_TRUE(out.ok());
    EXPECT_EQ(out->image->size(), 7u * 7u * 4u) << lobes;
  }
}

TEST(ImagePipeline, AWorkingSizeAboveTheLimitFailsBeforeAnythingIsMade) {
  const Sprite sprite = soft_disc(4, 4);
  struct Case {
    double w, h;
    const char* message;
  };
  // 16385 × 16384 is 268,451,840, one column of 16,384 pixels above the limit. In the second case
  // the width is capped at 2^64 - 1, and the height of 1 keeps the product from overflowing.
  const Case cases[] = {
      {16385, 16384,
       "The working size 16385×16384 is more than the 268,435,456 pixels this tool makes: lower the resize size."},
      {1e300, 1,
       "The working size 18446744073709551615×1 is more than the 268,435,456 pixels this tool makes: lower the "
       "resize size."},
  };
  for (const Case& c : cases) {
    PipelineCache cache = cache_of(sprite);
    Settings s;
    s.resize.enabled = true;
    s.resize.width = c.w;
    s.resize.height = c.h;
    auto out = run_image_pipeline(cache, s);
    ASSERT_FALSE(out.ok());
    EXPECT_EQ(out.error(), c.message);
    // The refusal comes before the resample stage stores a plane, so a request this large does not
    // first try to get the memory.
    EXPECT_FALSE(cache.resample.main);
  }
  // 16384 × 16384 is exactly the limit: allowed (checked through the size rule only).
  EXPECT_LE(std::uint64_t{16384} * 16384, kMaxDecodedPixels);
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// In a child limited to 1 GiB of address space: 0 when a 16384² run fails with the message.
[[noreturn]] void run_short_of_memory() {
  // Lowering the hard limit along with the soft one cannot be undone by an ordinary process, so
  // this may run only in a child that exits afterwards.
  rlimit limit{};
  limit.rlim_cur = limit.rlim_max = rlim_t{1} << 30;
  setrlimit(RLIMIT_AS, &limit);
  const Sprite sprite = soft_disc(4, 4);
  PipelineCache cache = cache_of(sprite);
  Settings s;
  s.resize.enabled = true;
  // 16384 × 16384 pixels of four 4-byte floats, four times the address space allowed. The size is
  // exactly at the pixel limit, so the size rule lets it through and the allocation is what fails.
  s.resize.width = s.resize.height = 16384;  // a 4 GiB float plane
  auto out = run_image_pipeline(cache, s);
  const bool worded = !out.ok() && out.error() ==
                                       "There was not enough memory to process the image at 16384×16384: lower "
                                       "the resize size or close other images.";
  // The exit code is the only result the parent sees. _Exit ends the child at once, without
  // destructors or exit handlers.
  std::_Exit(worded ? 0 : 1);
}

TEST(ImagePipelineDeathTest, RunningOutOfMemoryIsAFailureMessage) {
  // The threadsafe style starts the test program again for the child instead of going on from a
  // plain fork, so the child's memory is not a copy of what earlier tests left behind.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(run_short_of_memory(), ::testing::ExitedWithCode(0), "");
}

// Reads one number from the process status by its field name, given without the colon. The added 1
// steps over the colon, and atol skips the blanks and stops at the unit: "VmHWM:   5120 kB" gives
// 5120. A field that is not found gives -1.
long status_kb(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.starts_with(field)) return std::atol(line.c_str() + std::strlen(field) + 1);
  return -1;
}

// In a child: 0 when a cold run at the settings grows the peak resident size by at most
// `most` times the source's RGBA8 size; the growth is printed either way.
[[noreturn]] void run_within_peak(const Sprite& sprite, const Settings& settings, double most) {
  PipelineCache cache = cache_of(sprite);
  // Writing 5 makes Linux set the recorded peak back to the current resident size. The stream is a
  // temporary, so it is flushed and closed at the end of this statement, before the next line
  // reads the figure.
  std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from here
  const long before = status_kb("VmHWM");
  const bool ran = run_image_pipeline(cache, settings).ok();
  // The status figures are in kB and the image size in bytes. A 2048² image has 16,777,216 bytes,
  // so growth of 24,576 kB comes out as 1.5.
  const double growth = double(status_kb("VmHWM") - before) * 1024 / double(sprite.rgba.size());
  std::fprintf(stderr, "peak growth %.2f× the image\n", growth);
  // A starting figure of -1, from a field that could not be read, counts as a failure and not as
  // small growth.
  std::_Exit(ran && before > 0 && growth <= most ? 0 : 1);
}

// The stages' own buffers on a 2048² soft-edged image: with no resize the pixels are never held as
// a float plane (four times their size); the palette adds its indices and the expanded image.
TEST(ImagePipelineDeathTest, TheRunsPeakStaysNearTheImagesSize) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const Sprite sprite = soft_disc(2048, 2048);
  Settings plain;
  plain.palette.enabled = false;
  // The image is 16 MiB, so the limits are 24 MiB without a palette and 52 MiB with the default
  // one. A float plane of the whole image would take 64 MiB and break both.
  EXPECT_EXIT(run_within_peak(sprite, plain, 1.5), ::testing::ExitedWithCode(0), "") << "no palette";
  EXPECT_EXIT(run_within_peak(sprite, Settings{}, 3.25), ::testing::ExitedWithCode(0), "") << "the default palette";
}
#endif

TEST(ImagePipeline, PaletteFailuresAndTheStagesTheyKeep) {
  const Sprite sprite = soft_disc(12, 12);
  struct Case {
    const char* what;
    Change change;
    const char* message;
  };
  const Case cases[] = {
      {"fixed without colours", [](Settings& s) { s.palette.source = PaletteSource::Fixed; },
       "Palette source is \"fixed\" but no colours were supplied. Set some with palette.fixed, or switch to auto."},
      {"imported without colours", [](Settings& s) { s.palette.source = PaletteSource::Imported; },
       "Palette source is \"imported\" but no colours were supplied. Set some with palette.fixed, or switch to "
       "auto."},
      {"bad fixed colour",
       [](Settings& s) {
         // The first colour is valid, so the message has to name the entry that failed and not
         // just the list.
         s.palette.source = PaletteSource::Fixed;
         s.palette.fixedColors = {"#112233", "red"};
       },
       "\"red\" is not a hex colour (expected #rrggbb or #rrggbbaa)"},
      {"bad locked colour with the palette off",
       [](Settings& s) {
         // Locked colours are parsed even when the palette is off, so a bad one fails the run
         // although no palette would be made.
         s.palette.enabled = false;
         s.palette.lockedColors = {"#12345"};
       },
       "\"#12345\" is not a hex colour (expected #rrggbb or #rrggbbaa)"},
      {"locked before fixed",
       [](Settings& s) {
         // Both lists hold a bad colour. The message must name the locked one, which fixes the
         // order in which the lists are parsed.
         s.palette.source = PaletteSource::Fixed;
         s.palette.fixedColors = {"nope"};
         s.palette.lockedColors = {"#ffffff", "#zzzzzz"};
       },
       "\"#zzzzzz\" is not a hex colour (expected #rrggbb or #rrggbbaa)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PipelineCache cache = cache_of(sprite);
    Settings s;
    c.change(s);
    auto failed = run_image_pipeline(cache, s);
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error(), c.message);
    // A failed palette stage must leave no key behind. With one, a later run with the same
    // settings could take the stage as done and go on without a palette.
    EXPECT_FALSE(cache.palette.key);
    // The stages before the palette kept their results; the palette stage is tried again.
    auto mended = run_image_pipeline(cache, Settings{});
    ASSERT_TRUE(mended.ok());
    EXPECT_EQ(names(*mended), kAfterAdjust);
  }
}

TEST(ImagePipeline, AnImportedPaletteIsGradedThroughItsEntries) {
  const Sprite sprite = soft_disc(20, 16);
  Settings plain;
  plain.palette.source = PaletteSource::Imported;
  plain.palette.fixedColors = {"#00000000", "#204080", "#ff0000", "#80ff8040", "#ffffff", "#101010"};
  plain.alpha.mode = AlphaMode::Binary;
  Settings graded = plain;
  graded.adjust.enabled = true;
  graded.adjust.brightness = 0.2;
  // Two caches, so the graded run cannot borrow anything from the plain one and the outputs can be
  // compared side by side.
  PipelineCache a = cache_of(sprite), b = cache_of(sprite);
  auto before = run_image_pipeline(a, plain);
  auto after = run_image_pipeline(b, graded);
  ASSERT_TRUE(before.ok() && after.ok());
  EXPECT_EQ(b.adjust.image, b.crop.image);  // the pixels are not graded
  // The grade moves the entries' colours, but every pixel must stay on the entry it had without
  // the grade.
  EXPECT_EQ(*after->indices, *before->indices);
  const auto& p0 = before->palette->palette;
  const auto& p1 = after->palette->palette;
  ASSERT_EQ(p0.size(), p1.size());
  for (std::size_t e = 0; e < p0.size() / 4; ++e) {
    // Entries that show nothing are left out of the grade: those with alpha 0 and the one marked
    // transparent. Their colour bytes must come through unchanged.
    const bool left =
        p0[e * 4 + 3] == 0 || (before->palette->has_transparent && e == before->palette->transparent_index);
    for (int c = 0; c < 3; ++c) {
      if (left) {
        EXPECT_EQ(p1[e * 4 + c], p0[e * 4 + c]) << "entry " << e;
      }
    }
    // Brightness must raise red, but an entry already near the top may have no room: red 32 has to
    // go up, while red 255 cannot. Entries from 200 upwards are therefore not checked.
    if (!left && p0[e * 4] < 200) {
      EXPECT_GT(p1[e * 4], p0[e * 4]) << "entry " << e;
    }
    EXPECT_EQ(p1[e * 4 + 3], p0[e * 4 + 3]);
  }
  expect_image_is_palette_of_indices(*after);
}

TEST(ImagePipeline, BinaryAlphaIsOneBitWithThePaletteOnOrOff) {
  // Every alpha level once, on colours that vary so the palette has work to do.
  Sprite ramp{std::vector<std::uint8_t>(256 * 4), 16, 16};
  // The pixel's index is also its alpha, so the checks below can work out the expected value from
  // i alone. The casts wrap at 256: pixel 200 has red 1400 mod 256 = 120.
  for (int i = 0; i < 256; ++i) {
    ramp.rgba[i * 4] = std::uint8_t(i * 7);
    ramp.rgba[i * 4 + 1] = std::uint8_t(255 - i);
    ramp.rgba[i * 4 + 2] = std::uint8_t(i * 3);
    ramp.rgba[i * 4 + 3] = std::uint8_t(i);
  }
  // The threshold itself counts as opaque: at 200, pixel 199 becomes 0 and pixel 200 becomes 255.
  // At 1 only pixel 0 is clear, and at 254 only pixels 254 and 255 are opaque.
  for (const double threshold : {128.0, 200.0, 1.0, 254.0}) {
    for (const bool palette : {false, true}) {
      Settings s;
      s.alpha.mode = AlphaMode::Binary;
      s.alpha.threshold = threshold;
      s.palette.enabled = palette;
      PipelineCache cache = cache_of(ramp);
      auto out = run_image_pipeline(cache, s);
      ASSERT_TRUE(out.ok()) << out.error();
      ASSERT_EQ(out->image->size(), 256u * 4);
      for (int i = 0; i < 256; ++i) {
        const std::uint8_t a = (*out->image)[i * 4 + 3];
        // Without a palette the split is exact; with one, matching picks among 1-bit entries.
        if (palette) ASSERT_TRUE(a == 0 || a == 255) << "alpha " << i << ", threshold " << threshold;
        else ASSERT_EQ(a, i >= threshold ? 255 : 0) << "alpha " << i << ", threshold " << threshold;
      }
      if (!palette) {
        // Colour is left as it was: only alpha is split.
        EXPECT_EQ((*out->image)[200 * 4], ramp.rgba[200 * 4]);
      }
    }
  }
  // Full mode with the palette off keeps every level.
  Settings full;
  full.palette.enabled = false;
  PipelineCache cache = cache_of(ramp);
  auto out = run_image_pipeline(cache, full);
  ASSERT_TRUE(out.ok());
  for (int i = 0; i < 256; ++i) ASSERT_EQ((*out->image)[i * 4 + 3], i) << "alpha " << i;
}

Settings sdf_plane_settings() {
  Settings s;
  s.sdf.enabled = true;
  s.sdf.output = SdfOutput::Plane;
  return s;
}

TEST(ImagePipeline, SdfPlanesAndTheirNotes) {
  const Sprite big = soft_disc(128, 128);
  {
    PipelineCache cache = cache_of(big);
    auto out = run_image_pipeline(cache, sdf_plane_settings());
    ASSERT_TRUE(out.ok());
    EXPECT_EQ(out->note, "SDF alpha plane generated at 128×128 from the source's alpha, 4 levels");
    // The key is the settings and the plane's size written out as text, so a field that is
    // dropped, moved or printed in another way fails here.
    EXPECT_EQ(cache.sdf.key, "Alpha|Smooth|0.5|false|4|Exact|Centre|0|0|0|128x128|2");
    ASSERT_TRUE(out->sdf_plane);
    EXPECT_EQ(out->sdf_plane->levels.size(), 128u * 128u);
    // The image's alpha is the plane's upper half.
    for (std::size_t i = 0; i < out->sdf_plane->levels.size(); ++i) {
      // Four levels run from 0 to 3, so the upper half is 2 and 3: those pixels are opaque and
      // levels 0 and 1 are clear.
      ASSERT_EQ((*out->image)[i * 4 + 3], out->sdf_plane->levels[i] >= 2 ? 255 : 0);
    }
  }
  {
    Settings s = sdf_plane_settings();
    s.crop.enabled = true;
    s.sdf.channel = SdfChannel::Red;
    // The limit shows in the note: 3 bits make 8 levels.
    s.sdf.plane_bits = 9;  // counts as 3
    PipelineCache cache = cache_of(big);
    auto out = run_image_pipeline(cache, s);
    ASSERT_TRUE(out.ok());
    ASSERT_EQ(out->crop.state, CropState::Found);
    // The cropped size is taken from the output because it depends on where the crop finds the
    // sprite. The note must give the full plane size first and the cropped one after it.
    EXPECT_EQ(out->note,
              "SDF alpha plane generated at 128×128 from the source's red, 8 levels, cropped with the "
              "image to " +
                  std::to_string(out->width) + "×" + std::to_string(out->height));
    EXPECT_EQ(out->sdf_plane->levels.size(), out->width * out->height);
  }
  {
    Settings s = sdf_plane_settings();
    // Opaque mode wins over the SDF setting: the run still succeeds, gives no plane, and says why
    // in the note.
    s.alpha.mode = AlphaMode::Opaque;
    PipelineCache cache = cache_of(big);
    auto out = run_image_pipeline(cache, s);
    ASSERT_TRUE(out.ok());
    EXPECT_EQ(out->note, "SDF alpha plane not made: alpha mode Opaque flattens the image");
    EXPECT_FALSE(out->sdf_plane);
  }
}

// A ZORB-like source: its own plane at 64 × 64, levels rising left to right.
PipelineCache cache_with_source_plane(const Sprite& s) {
  PipelineCache cache = cache_of(s);
  zorb::SdfPlane plane{std::vector<std::uint8_t>(std::size_t{s.width} * s.height), 2};
  // Multiplying before dividing matters in whole numbers, as the column divided by the width would
  // be 0 everywhere. At width 64, columns 0 to 15 get level 0, 16 to 31 level 1, 32 to 47 level 2
  // and 48 to 63 level 3.
  for (std::size_t i = 0; i < plane.levels.size(); ++i) plane.levels[i] = std::uint8_t((i % s.width) * 4 / s.width);
  cache.set_source_sdf_plane(plane);
  return cache;
}

TEST(ImagePipeline, ASourcePlaneIsResampledCroppedOrDropped) {
  const Sprite sprite = soft_disc(64, 64);
  // This warning belongs to the notes about resampling. A crop alone keeps the texel size, so its
  // note ends without it.
  const char* tail = " — its levels were authored for the old texel size; regenerate it for a true edge";
  struct Case {
    const char* what;
    Change change;
    // Empty means that the run must give no note at all, as when the source's plane passes through
    // unchanged.
    std::optional<std::string> note;
    bool plane;
  };
  const Case cases[] = {
      {"as it came", [](Settings&) {}, std::nullopt, true},
      {"resized",
       [](Settings& s) {
         s.resize.enabled = true;
         s.resize.width = s.resize.height = 32;
       },
       std::string("SDF alpha plane resampled nearest from 64×64 to 32×32") + tail, true},
      {"resized and cropped",
       [](Settings& s) {
         s.resize.enabled = true;
         s.resize.width = s.resize.height = 32;
         s.crop.enabled = true;
         s.crop.mode = CropMode::Manual;
         // The crop counts in resized pixels: 32 less 2 on the left leaves the 30 in the note,
         // with the height still 32.
         s.crop.left = 2;
       },
       std::string("SDF alpha plane resampled nearest from 64×64 and cropped to 30×32") + tail, true},
      {"cropped",
       [](Settings& s) {
         s.crop.enabled = true;
         s.crop.mode = CropMode::Manual;
         s.crop.top = 4;
       },
       "SDF alpha plane cropped with the image to 64×60", true},
      {"opaque", [](Settings& s) { s.alpha.mode = AlphaMode::Opaque; },
       "SDF alpha plane dropped: alpha mode Opaque flattens the image", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PipelineCache cache = cache_with_source_plane(sprite);
    Settings s;
    c.change(s);
    auto out = run_image_pipeline(cache, s);
    ASSERT_TRUE(out.ok());
    EXPECT_EQ(out->note, c.note);
    ASSERT_EQ(bool(out->sdf_plane), c.plane);
    if (!c.plane) continue;
    EXPECT_EQ(out->sdf_plane->levels.size(), out->width * out->height);
    // The plane's levels, not the source alpha, decided the mask the palette saw: the image is
    // clear exactly where the plane is in its lower half.
    for (std::size_t i = 0; i < out->sdf_plane->levels.size(); ++i) {
      ASSERT_EQ((*out->image)[i * 4 + 3], out->sdf_plane->levels[i] >= 2 ? 255 : 0);
    }
  }
}

TEST(ImagePipeline, SourcePlanesAndBakedMapsOfTheWrongSizeAreRefused) {
  const Sprite sprite = soft_disc(8, 8);
  PipelineCache cache = cache_of(sprite);
  // An 8 × 8 image needs 64 levels. One level short is refused, and so is the next plane, which
  // has the right count but 0 bits.
  cache.set_source_sdf_plane(zorb::SdfPlane{std::vector<std::uint8_t>(63), 2});
  EXPECT_FALSE(cache.source_plane);
  cache.set_source_sdf_plane(zorb::SdfPlane{std::vector<std::uint8_t>(64), 0});
  EXPECT_FALSE(cache.source_plane);
  // The maps are judged one by one: the first has 64 values and is kept with its label, while the
  // last has 10 and is dropped without affecting it.
  cache.set_baked_maps(std::vector<std::uint8_t>(64, 100), std::vector<std::uint8_t>{'a'},
                       std::vector<std::uint8_t>(10));
  EXPECT_TRUE(cache.ao_plane);
  EXPECT_FALSE(cache.zenith_plane);
  EXPECT_EQ(cache.bake_label, "a");
  // The first map is now too long, and everything goes with it: the earlier map, the label, and
  // even the last map, whose 64 values would fit.
  cache.set_baked_maps(std::vector<std::uint8_t>(65), std::vector<std::uint8_t>{'b'}, std::vector<std::uint8_t>(64));
  EXPECT_FALSE(cache.ao_plane);
  EXPECT_FALSE(cache.zenith_plane);
  EXPECT_EQ(cache.bake_label, "");
}

TEST(ImagePipeline, BakedMapsEnterThroughTheWorkingKey) {
  const Sprite sprite = soft_disc(8, 8);
  PipelineCache cache = cache_of(sprite);
  Settings s;
  s.adjust.enabled = true;
  s.adjust.ao = true;
  ASSERT_TRUE(run_image_pipeline(cache, s).ok());  // no map yet: AO is off
  // The settings stay as they were, so only the new map can cause the next run to start from
  // working.
  cache.set_baked_maps(std::vector<std::uint8_t>(64, 0), std::vector<std::uint8_t>{'1'}, std::nullopt);
  auto baked = run_image_pipeline(cache, s);
  ASSERT_TRUE(baked.ok());
  EXPECT_EQ(names(*baked).front(), "working");
  // Another map under another label must be noticed in the same way. Going from all 0 to all 255
  // also makes sure that the image really changes and not only the stage list.
  cache.set_baked_maps(std::vector<std::uint8_t>(64, 255), std::vector<std::uint8_t>{'2'}, std::nullopt);
  auto rebaked = run_image_pipeline(cache, s);
  ASSERT_TRUE(rebaked.ok());
  EXPECT_EQ(names(*rebaked).front(), "working");
  EXPECT_NE(*rebaked->image, *baked->image);
  // The maps stay in the cache. Strength 0 alone takes them out of the run, and as they enter at
  // the working stage, that is where the run starts again.
  s.adjust.aoStrength = 0;  // AO counts as off
  auto off = run_image_pipeline(cache, s);
  ASSERT_TRUE(off.ok());
  EXPECT_EQ(names(*off).front(), "working");
}

}  // namespace
}  // namespace vantolin::core
