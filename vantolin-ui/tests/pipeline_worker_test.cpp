// Tests of the pipeline worker's jobs: previews of lossy outputs decoded back, encodings that
// reuse the previewed file, distance fields, hash-only answers and images the worker does not know.
#include "vantolin-ui/images/worker.h"

#include <memory>
#include <new>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vantolin-ui/images/workspace.h"
#include "vantolin-ui/tests/image_fixtures.h"

namespace vantolin::ui {
namespace {

// The sides differ, so code that swaps width and height has a chance to show. One image is 12×8 =
// 96 pixels, or 384 RGBA bytes.
constexpr std::uint32_t kW = 12;
constexpr std::uint32_t kH = 8;

// Gives each test its own worker that already knows image 1, with codecs that count their calls.
// The helpers number the jobs, check that an answer came and unwrap it to the expected kind.
class PipelineWorkerTest : public ::testing::Test {
 protected:
  // Members are initialised before this body runs, so the worker and the pixels are ready to use
  // here.
  PipelineWorkerTest() { set_source(1, pixels); }

  // Setting a source gives no answer, so the returned optional must be empty. The buffer must hold
  // kW × kH RGBA pixels, as the size sent is fixed.
  void set_source(std::uint64_t id, const std::vector<std::uint8_t>& rgba) {
    EXPECT_FALSE(run_image_job(worker, SetSourceJob{id, testing::shared(rgba), kW, kH, std::nullopt}));
  }
  // The counter is raised before sending, so afterwards `generation` equals the number the answer
  // should carry.
  PreviewAnswer run(const core::Settings& settings, core::ImageFormat source = core::ImageFormat::Png,
                    std::optional<bool> webp_lossless = std::nullopt, std::uint64_t id = 1) {
    auto answer = run_image_job(worker, RunJob{id, ++generation, settings, source, webp_lossless});
    EXPECT_TRUE(answer);
    return std::get<PreviewAnswer>(std::move(*answer));
  }
  // Always names a PNG source with no lossless flag, so tests about WebP sources go through run()
  // instead.
  EncodedAnswer encode(const core::Settings& settings, bool hash_only = false, std::uint64_t id = 1) {
    auto answer =
        run_image_job(worker, EncodeJob{id, ++request, settings, core::ImageFormat::Png, std::nullopt, hash_only});
    EXPECT_TRUE(answer);
    return std::get<EncodedAnswer>(std::move(*answer));
  }
  // The palette is on with 4 colours unless a test turns it off, which shows what each output
  // format does with it.
  static core::Settings output(core::OutputFormat format, bool palette = true) {
    core::Settings s = group_default_settings();
    s.palette.enabled = palette;
    s.palette.size = 4;
    s.output.format = format;
    return s;
  }

  std::vector<std::uint8_t> pixels = testing::gradient(kW, kH);
  std::shared_ptr<testing::LossyFakeCodecs> codecs = std::make_shared<testing::LossyFakeCodecs>();
  // Must stay below `codecs`, because members are initialised in declaration order and the worker
  // is built from that pointer. Both share one object, so the test reads the counts of the calls
  // the worker made.
  PipelineWorker worker{codecs, [] { return 0.0; }};
  std::uint64_t generation = 0;
  std::uint64_t request = 0;
};

// Follows one lossy file from preview to save. The run encodes the pixels, decodes the file for
// display and keeps the encoding, and a later encode with matching settings returns it. The encode
// count is the evidence: 1 after the preview, still 1 after the save, then 2 and 3 once something
// differs.
TEST_F(PipelineWorkerTest, AJpegPreviewShowsTheDecodedFileThatTheNextEncodeReturns) {
  const core::Settings settings = output(core::OutputFormat::Jpeg);  // palette on
  PreviewAnswer preview = run(settings);
  ASSERT_TRUE(preview.outcome.ok()) << preview.outcome.error();
  const auto& image = std::get<ImagePreview>(*preview.outcome);
  EXPECT_EQ(image.format, core::ImageFormat::Jpeg);
  EXPECT_TRUE(image.decoded_lossy);
  EXPECT_TRUE(image.problems.empty());
  EXPECT_FALSE(image.output.palette);  // the run had the palette off; the job's settings keep it on
  EXPECT_TRUE(settings.palette.enabled);
  EXPECT_EQ(codecs->encodes, 1);
  EXPECT_EQ(codecs->decodes, 1);
  // The preview pixels are the decoded file, not the pipeline's: the fake drops the low bits.
  std::vector<std::uint8_t> lossy = pixels;
  // Every fourth byte is alpha and is left alone; a colour byte such as 0x5B becomes 0x50.
  for (std::size_t i = 0; i < lossy.size(); ++i)
    if (i % 4 != 3) lossy[i] &= 0xF0;
  EXPECT_EQ(*image.output.image, lossy);

  // A save with the same settings writes the previewed bytes: no new run, no new encoding.
  EncodedAnswer saved = encode(settings);
  ASSERT_TRUE(saved.outcome.ok()) << saved.outcome.error();
  EXPECT_EQ(codecs->encodes, 1);
  ASSERT_TRUE(saved.outcome->bytes);
  // Decoding the saved file has to give the very pixels the preview showed.
  EXPECT_EQ(codecs->decode(*saved.outcome->bytes, core::ImageFormat::Jpeg)->rgba, lossy);
  EXPECT_EQ(saved.outcome->description, "JPEG, quality 85");
  EXPECT_EQ(saved.outcome->format, core::ImageFormat::Jpeg);
  EXPECT_EQ(saved.outcome->size, saved.outcome->bytes->size());

  // Other settings, or baked maps since, encode afresh.
  core::Settings other = settings;
  other.output.jpegQuality = 70;
  ASSERT_TRUE(encode(other).outcome.ok());
  EXPECT_EQ(codecs->encodes, 2);
  // The baked map has one byte per pixel, 96 in all. The job itself is not answered.
  EXPECT_FALSE(run_image_job(worker, SetBakedMapsJob{1, std::vector<std::uint8_t>(kW * kH, 200), "ao", std::nullopt}));
  ASSERT_TRUE(encode(settings).outcome.ok());
  EXPECT_EQ(codecs->encodes, 3);
}

// A problem with the output does not fail the preview. The answer is still ok, lists the reason
// and shows the pixels as the pipeline left them, with no trip through the codec.
TEST_F(PipelineWorkerTest, AJpegOutputWithAProblemPreviewsThePipelinesPixelsAndEncodesNothing) {
  // Byte 3 is the alpha of the first pixel. The changed buffer then has to be sent again to
  // replace the source that the constructor set.
  pixels[3] = 100;  // one translucent pixel: JPEG has no alpha
  set_source(1, pixels);
  PreviewAnswer preview = run(output(core::OutputFormat::Jpeg, false));
  ASSERT_TRUE(preview.outcome.ok());
  const auto& image = std::get<ImagePreview>(*preview.outcome);
  // Stops here if the list is empty, since the next line reads its first element.
  ASSERT_EQ(image.problems.size(), 1u);
  EXPECT_NE(image.problems[0].find("1 pixel is not fully opaque"), std::string::npos) << image.problems[0];
  EXPECT_FALSE(image.decoded_lossy);
  EXPECT_EQ(*image.output.image, pixels);
  EXPECT_EQ(codecs->encodes, 0);
  EXPECT_FALSE(worker.images.at(1).last_encoding);
  // Saving it is refused with the same reasons.
  EncodedAnswer saved = encode(output(core::OutputFormat::Jpeg, false));
  // A refusal is a successful outcome with `refused` set and the problems listed. The error side
  // of the result is for jobs that could not be carried out.
  ASSERT_TRUE(saved.outcome.ok());
  EXPECT_TRUE(saved.outcome->refused);
  EXPECT_EQ(saved.outcome->problems, image.problems);
  EXPECT_FALSE(saved.outcome->bytes);
}

// With the output format "source", a WebP image stays WebP and its own lossless flag decides the
// kind.
TEST_F(PipelineWorkerTest, ASourceWebpIsPreviewedAndSavedOfItsOwnKind) {
  core::Settings settings = output(core::OutputFormat::Source, false);
  // This is the fallback for a source whose kind is not known. It is false so that the first case,
  // a lossless source, shows the source's flag winning over the setting.
  settings.output.webpLossless = false;
  struct Case {
    std::optional<bool> lossless;
    bool decoded;
  };
  // A lossless source is shown without decoding and a lossy one is decoded back. With no flag the
  // setting's false applies, which again means lossy and decoded.
  for (const Case c : {Case{true, false}, Case{false, true}, Case{std::nullopt, true}}) {
    PreviewAnswer preview = run(settings, core::ImageFormat::Webp, c.lossless);
    ASSERT_TRUE(preview.outcome.ok());
    const auto& image = std::get<ImagePreview>(*preview.outcome);
    EXPECT_EQ(image.format, core::ImageFormat::Webp);
    EXPECT_EQ(image.output_settings.webpLossless, c.lossless.value_or(false));
    EXPECT_EQ(image.decoded_lossy, c.decoded);
  }
}

TEST_F(PipelineWorkerTest, ASmallestWebpPreviewCarriesBothSizesAndOnlyThen) {
  core::Settings settings = output(core::OutputFormat::Webp);
  settings.output.webpSmallest = true;
  PreviewAnswer preview = run(settings);
  ASSERT_TRUE(preview.outcome.ok()) << preview.outcome.error();
  const auto& image = std::get<ImagePreview>(*preview.outcome);
  // The fake files are a 9-byte tag and the pixels either way: a tie, which keeps lossless.
  const std::uint64_t file_size = 9 + kW * kH * 4;
  EXPECT_EQ(image.smallest_webp, (WebpSizes{file_size, file_size}));
  // The resolved output settings tell which kind won.
  EXPECT_TRUE(image.output_settings.webpLossless);

  settings.output.webpSmallest = false;
  // The sizes must be missing both for a WebP output without the option and for another format.
  for (const core::Settings& other : {settings, output(core::OutputFormat::Png)}) {
    PreviewAnswer plain = run(other);
    ASSERT_TRUE(plain.outcome.ok());
    EXPECT_FALSE(std::get<ImagePreview>(*plain.outcome).smallest_webp);
  }
}

// Encodes the same settings twice, with and without bytes. A hash-only answer must agree with the
// full one in hash, size and description, so a caller can compare files without receiving them.
TEST_F(PipelineWorkerTest, HashOnlyAnswersCarryTheHashAndNoBytes) {
  const core::Settings settings = output(core::OutputFormat::Png);
  EncodedAnswer full = encode(settings);
  EncodedAnswer hashed = encode(settings, true);
  ASSERT_TRUE(full.outcome.ok() && hashed.outcome.ok());
  EXPECT_TRUE(hashed.hash_only);
  EXPECT_FALSE(hashed.outcome->bytes);
  EXPECT_EQ(hashed.outcome->hash, full.outcome->hash);
  EXPECT_EQ(hashed.outcome->size, full.outcome->bytes->size());
  EXPECT_EQ(hashed.outcome->description, full.outcome->description);
  // The helper leaves the 4-colour palette on, hence an indexed file.
  EXPECT_EQ(hashed.outcome->description, "indexed PNG, level 9");
}

// With a grey distance field on, the field's own PNG is what ships, even though the output format
// says JPEG. Preview and save share one field held in the image's record.
TEST_F(PipelineWorkerTest, AGreyDistanceFieldIsPreviewedAndSavedFromOneCachedField) {
  // Walks the alpha bytes only. i / 4 is the pixel and the remainder by kW its column, so columns
  // 0 to 5 become opaque and 6 to 11 clear: i = 3 is column 0 and gives 255, i = 27 is column 6
  // and gives 0. The edge between them gives the field a shape.
  for (std::size_t i = 3; i < pixels.size(); i += 4) pixels[i] = (i / 4) % kW < kW / 2 ? 255 : 0;
  set_source(1, pixels);
  core::Settings settings = output(core::OutputFormat::Jpeg);
  settings.sdf.enabled = true;
  settings.sdf.output = core::SdfOutput::Grey16;
  PreviewAnswer preview = run(settings);
  ASSERT_TRUE(preview.outcome.ok()) << preview.outcome.error();
  const auto& field = std::get<FieldPreview>(*preview.outcome);
  EXPECT_EQ(field.note, "SDF: what ships is the field, a 16-bit greyscale PNG 12×8 — set it in the SDF tab");
  EXPECT_EQ(field.rgba->size(), std::size_t{kW} * kH * 4);
  EXPECT_EQ(codecs->encodes, 0);
  // A plain pointer kept to recognise the cached field by its address. The worker's record owns
  // the field, so after a rebuild the pointer may be compared but not read.
  const auto* made = worker.images.at(1).sdf_cache.get();

  settings.palette.size = 8;  // not a distance-field setting: the field is kept
  EncodedAnswer saved = encode(settings);
  ASSERT_TRUE(saved.outcome.ok());
  EXPECT_EQ(saved.outcome->description, "SDF, greyscale PNG, 16-bit");
  EXPECT_EQ(saved.outcome->format, core::ImageFormat::Png);
  EXPECT_EQ(*saved.outcome->bytes, made->field.png);
  EXPECT_EQ(worker.images.at(1).sdf_cache.get(), made);

  settings.sdf.output = core::SdfOutput::Grey8;
  ASSERT_TRUE(run(settings).outcome.ok());
  // The bit depth belongs to the field's settings, so changing it makes a new one.
  EXPECT_NE(worker.images.at(1).sdf_cache.get(), made);
}

// Image 1 was known and then forgotten, while image 7 never had a source. Both must get the same
// error, which also shows that baked maps sent for 7 did not create a record.
TEST_F(PipelineWorkerTest, AnImageTheWorkerDoesNotKnowIsNotLoaded) {
  ASSERT_TRUE(run(output(core::OutputFormat::Jpeg)).outcome.ok());
  EXPECT_FALSE(run_image_job(worker, ForgetJob{1}));
  EXPECT_FALSE(run_image_job(worker, SetBakedMapsJob{7, std::nullopt, "", std::nullopt}));  // dropped
  for (std::uint64_t id : {1u, 7u}) {
    PreviewAnswer preview = run(output(core::OutputFormat::Png), core::ImageFormat::Png, std::nullopt, id);
    EXPECT_EQ(preview.id, id);
    // A failed answer still carries the id and number of its job, so the receiver can match it to
    // what it asked.
    EXPECT_EQ(preview.generation, generation);
    ASSERT_FALSE(preview.outcome.ok());
    EXPECT_EQ(preview.outcome.error(), "That image is not loaded.");
    EncodedAnswer encoded = encode(output(core::OutputFormat::Png), true, id);
    EXPECT_EQ(encoded.request, request);
    EXPECT_TRUE(encoded.hash_only);
    ASSERT_FALSE(encoded.outcome.ok());
    EXPECT_EQ(encoded.outcome.error(), "That image is not loaded.");
  }
}

TEST_F(PipelineWorkerTest, ANewSourceStartsTheRecordAfresh) {
  ASSERT_TRUE(run(output(core::OutputFormat::Jpeg)).outcome.ok());
  ASSERT_TRUE(worker.images.at(1).last_encoding);
  // The pixels come from the same call as the fixture's, so the reset follows from setting a
  // source and not from a difference in content.
  set_source(1, testing::gradient(kW, kH));
  // Looked up after the new source is set, so the reference is to the record as it now stands.
  const WorkerImage& image = worker.images.at(1);
  EXPECT_FALSE(image.last_encoding);
  EXPECT_FALSE(image.sdf_cache);
  EXPECT_FALSE(image.cache.adjust.key);
}

// A codec set that runs out of memory when it encodes.
class ExhaustedCodecs final : public core::ImageCodecs {
 public:
  core::Result<core::RgbaPixels> decode(std::span<const std::uint8_t>, core::ImageFormat) const override {
    return core::fail("no");
  }
  core::Result<core::HdrImage> read_exr(std::span<const std::uint8_t>) const override { return core::fail("no"); }
  core::Result<std::vector<std::uint8_t>> encode(std::span<const std::uint8_t>, std::uint32_t, std::uint32_t, bool,
                                                 double, bool) const override {
    // Throws where the other methods return a failed result, so the test reaches the runner's
    // handling of exceptions.
    throw std::bad_alloc();
  }
  core::Result<std::vector<std::uint8_t>> write_exr(const core::HdrImage&) const override { return core::fail("no"); }
};

// The runner has to turn an exception into an answer of the right kind, with the job's own number
// and flags, because the sender would otherwise wait for an answer that never comes.
TEST(PipelineRunner, AJobThatThrowsIsAnsweredWithItsMessageAndTheWorkerGoesOn) {
  auto runner = pipeline_runner(std::make_shared<ExhaustedCodecs>(), nullptr);
  const std::vector<std::uint8_t> pixels = testing::gradient(4, 4);
  EXPECT_FALSE(run_job(*runner, ImageJob(SetSourceJob{1, testing::shared(pixels), 4, 4, std::nullopt})));
  core::Settings jpeg = group_default_settings();
  // JPEG output makes the preview call the codec's encode, which is where the exception starts.
  jpeg.output.format = core::OutputFormat::Jpeg;
  auto preview = run_job(*runner, ImageJob(RunJob{1, 4, jpeg, core::ImageFormat::Png, std::nullopt}));
  ASSERT_TRUE(preview);
  const auto& failed = std::get<PreviewAnswer>(*preview);
  EXPECT_EQ(failed.generation, 4u);
  ASSERT_FALSE(failed.outcome.ok());
  EXPECT_EQ(failed.outcome.error(), "there is not enough free memory");
  auto encoded = run_job(*runner, ImageJob(EncodeJob{1, 12, jpeg, core::ImageFormat::Png, std::nullopt, true}));
  ASSERT_TRUE(encoded);
  EXPECT_EQ(std::get<EncodedAnswer>(*encoded).request, 12u);
  EXPECT_TRUE(std::get<EncodedAnswer>(*encoded).hash_only);
  EXPECT_FALSE(std::get<EncodedAnswer>(*encoded).outcome.ok());
  // The record survived: a PNG preview still runs.
  auto png = run_job(*runner, ImageJob(RunJob{1, 5, group_default_settings(), core::ImageFormat::Png, std::nullopt}));
  // This run does not depend on the codec that throws. Had the failures cost the worker its
  // source, the answer would be the "not loaded" error.
  ASSERT_TRUE(png);
  EXPECT_TRUE(std::get<PreviewAnswer>(*png).outcome.ok());
}

}  // namespace
}  // namespace vantolin::ui
