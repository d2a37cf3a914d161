// Tests of the pipeline messages as bytes: jobs and answers read back as they were written, the
// checks that refuse an answer whose buffers disagree, and a workspace served over the bytes.
#include "vantolin-ui/images/byte_form.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vantolin-core/common/settings/image_fields.h"
#include "vantolin-ui/images/messages.h"
#include "vantolin-ui/images/open_image.h"
#include "vantolin-ui/images/worker.h"
#include "vantolin-ui/tests/fake_host.h"
#include "vantolin-ui/tests/image_fixtures.h"

namespace vantolin::ui {
namespace {

// Builds a 3×2 image preview with an indexed palette, a distance-field plane, stages, a crop and
// WebP sizes all set, so a round trip has something to lose in each of them. Its buffers agree
// with one another: six indices and six plane levels for six pixels. The refusal test breaks one
// of these agreements at a time, so this value itself must stay one that decodes.
ImagePreview indexed_preview() {
  ImagePreview p;
  core::PipelineOutput& o = p.output;
  o.width = 3;
  o.height = 2;
  o.image = testing::shared(testing::gradient(3, 2));
  // Eight bytes make two RGBA entries, so 1 is the highest index that the pixels or the
  // transparent entry may use.
  o.palette = core::StagePalette{{1, 2, 3, 255, 0, 0, 0, 0}, true, 1};
  o.indices = testing::shared({0, 1, 1, 0, 0, 1});
  o.stages = {{"palette", 1.25}, {"match", 0.5}};
  o.note = "a note";
  o.crop = core::CropBox{1, 2, 3, 2, 9, 9, core::CropState::Found};
  // Two bits per level allow the values 0 to 3, and the plane has one level for each of the 3×2
  // pixels.
  o.sdf_plane = std::make_shared<const zorb::SdfPlane>(zorb::SdfPlane{{0, 1, 2, 3, 3, 0}, 2});
  o.colour_count = 77;
  o.coarse = true;
  o.prefiltered = true;
  p.format = core::ImageFormat::Zorb;
  p.output_settings.format = core::OutputFormat::Zorb;
  p.output_settings.webpQuality = 61.5;
  p.problems = {"one", "two"};
  p.total_ms = 1.75;
  // Only one of the two sizes is known here. The answers test also sends the opposite case and a
  // preview with no sizes at all.
  p.smallest_webp = WebpSizes{41200, std::nullopt};
  return p;
}

// Compares two previews part by part, so a failure names the field that changed. Shared buffers
// are dereferenced, because a decoded preview has its own buffers and comparing the pointers would
// fail.
void expect_same(const PreviewOutput& a, const PreviewOutput& b) {
  // Both must hold the same kind of preview before the std::get calls on b, which would throw on
  // the other kind.
  ASSERT_EQ(a.index(), b.index());
  if (const auto* fa = std::get_if<FieldPreview>(&a)) {
    const auto& fb = std::get<FieldPreview>(b);
    EXPECT_EQ(*fa->rgba, *fb.rgba);
    EXPECT_EQ(fa->width, fb.width);
    EXPECT_EQ(fa->output_settings, fb.output_settings);
    EXPECT_EQ(fa->note, fb.note);
    return;
  }
  const auto& ia = std::get<ImagePreview>(a);
  const auto& ib = std::get<ImagePreview>(b);
  const core::PipelineOutput& oa = ia.output;
  const core::PipelineOutput& ob = ib.output;
  EXPECT_EQ(*oa.image, *ob.image);
  EXPECT_EQ(oa.width, ob.width);
  EXPECT_EQ(oa.height, ob.height);
  EXPECT_EQ(oa.palette, ob.palette);
  // A missing index buffer is compared as an empty one, so null on both sides is equal and is not
  // dereferenced.
  EXPECT_EQ(oa.indices ? *oa.indices : std::vector<std::uint8_t>{},
            ob.indices ? *ob.indices : std::vector<std::uint8_t>{});
  EXPECT_EQ(oa.stages, ob.stages);
  EXPECT_EQ(oa.note, ob.note);
  EXPECT_EQ(oa.crop, ob.crop);
  // Presence is compared first. When only one side has a plane this line fails, and the block
  // below is skipped rather than reading through null.
  EXPECT_EQ(oa.sdf_plane != nullptr, ob.sdf_plane != nullptr);
  if (oa.sdf_plane && ob.sdf_plane) {
    EXPECT_EQ(oa.sdf_plane->levels, ob.sdf_plane->levels);
    EXPECT_EQ(oa.sdf_plane->bits, ob.sdf_plane->bits);
  }
  EXPECT_EQ(oa.colour_count, ob.colour_count);
  EXPECT_EQ(oa.coarse, ob.coarse);
  EXPECT_EQ(oa.prefiltered, ob.prefiltered);
  EXPECT_EQ(ia.format, ib.format);
  EXPECT_EQ(ia.output_settings, ib.output_settings);
  EXPECT_EQ(ia.problems, ib.problems);
  EXPECT_EQ(ia.total_ms, ib.total_ms);
  EXPECT_EQ(ia.decoded_lossy, ib.decoded_lossy);
  EXPECT_EQ(ia.smallest_webp, ib.smallest_webp);
}

// Sends five kinds of job through encode and decode and then encodes the result again. Equality is
// judged on the bytes, so the job types need no comparison of their own. The second half looks
// inside the Run message and then feeds in messages that decoding must refuse.
TEST(PipelineByteForm, JobsReadBackAsTheyWereSentWithTheSettingsAsTheirJsonText) {
  core::Settings settings = group_default_settings();
  settings.resize.width = 256.5;
  settings.palette.fixedColors = {"#ff0000"};
  // The source is 2×1 pixels, hence 8 bytes and two plane levels. The request number 1 << 40 does
  // not fit in 32 bits, so it would come back changed if it were sent as a narrower number.
  const std::vector<ImageJob> jobs = {
      SetSourceJob{1, testing::shared({1, 2, 3, 4, 5, 6, 7, 8}), 2, 1, zorb::SdfPlane{{0, 1}, 1}},
      RunJob{2, 9, settings, core::ImageFormat::Webp, false},
      EncodeJob{3, 1ull << 40, settings, core::ImageFormat::Jpeg, std::nullopt, true},
      SetBakedMapsJob{4, std::vector<std::uint8_t>{5, 6}, "model:3|32|0.1", std::nullopt},
      ForgetJob{5},
  };
  for (const ImageJob& job : jobs) {
    const ByteMessage bytes = encode_image_job(job);
    // The first byte is the position of the job's type in the variant, so reordering the
    // alternatives of ImageJob changes the byte form.
    EXPECT_EQ(bytes[0], job.index());
    auto back = decode_image_job(bytes);
    // The assertion has to stop the test here, because the lines below read the value of a result
    // that may hold only an error.
    ASSERT_TRUE(back.ok()) << back.error();
    ASSERT_EQ(back->index(), job.index());
    EXPECT_EQ(encode_image_job(*back), bytes);
  }
  // The Run message holds the settings' compact JSON text, as the form's own record reads it.
  auto run = decode_message<PipelineJobMessage>(encode_image_job(jobs[1]));
  ASSERT_TRUE(run.ok());
  const auto& message = std::get<RunMessage>(*run);
  EXPECT_EQ(message.settings, settings.to_json_text());
  // The format travels as a number: Webp is 3, and the 5 used further down is already outside the
  // list.
  EXPECT_EQ(message.source_format, 3);
  // The field is optional, so this comparison also fails if the value was lost on the way; an
  // empty optional is not equal to false.
  EXPECT_EQ(message.webp_lossless, false);
  EXPECT_EQ(std::get<RunJob>(*decode_image_job(encode_image_job(jobs[1]))).settings, settings);

  // Settings that do not read, a format past the list and pixels short of the size are refused.
  const std::vector<PipelineJobMessage> bad = {
      RunMessage{1, 1, R"({"resize":{"width":"wide"}})", 0, std::nullopt},
      RunMessage{1, 1, "{}", 5, std::nullopt},
      SetSourceMessage{1, {1, 2, 3}, 1, 1, std::nullopt},
  };
  for (const auto& m : bad) EXPECT_FALSE(decode_image_job(encode_message(m)).ok()) << m.index();
}

// Covers previews of both kinds, a failed preview, and encoded files that are complete, hash-only,
// refused or failed. Each answer is compared by its bytes, and the first seven are also checked by
// their contents.
TEST(PipelineByteForm, AnswersReadBackAsTheyWereSent) {
  const std::vector<PipelineResult> answers = {
      PreviewAnswer{1, 2, PreviewOutput(indexed_preview())},
      PreviewAnswer{1, 5, PreviewOutput([] {
                      ImagePreview p = indexed_preview();
                      p.smallest_webp = WebpSizes{std::nullopt, 9800};
                      return p;
                    }())},
      PreviewAnswer{1, 6, PreviewOutput([] {
                      ImagePreview p = indexed_preview();
                      p.smallest_webp.reset();
                      return p;
                    }())},
      PreviewAnswer{1, 3,
                    PreviewOutput(FieldPreview{testing::shared(std::vector<std::uint8_t>(8, 9)), 2, 1, {}, "SDF: x"})},
      PreviewAnswer{1, 4, core::fail("That image is not loaded.")},
      EncodedAnswer{
          2, 7, false,
          EncodedFile{false, 3, 42, testing::shared({1, 2, 3}), "RGBA PNG, level 9", {}, core::ImageFormat::Png}},
      EncodedAnswer{2, 8, true, EncodedFile{false, 3, 42, nullptr, "d", {}, core::ImageFormat::Webp}},
      EncodedAnswer{2, 9, false,
                    EncodedFile{true, 0, std::nullopt, nullptr, "", {"too wide"}, core::ImageFormat::Jpeg}},
      EncodedAnswer{2, 10, false, core::fail("out of memory")},
  };
  // The answers are decoded as one batch, in the order they were encoded, so position i on both
  // sides means the same answer.
  const std::vector<PipelineResult> back = decode_pipeline_messages([&] {
    std::vector<ByteMessage> messages;
    for (const PipelineResult& a : answers) messages.push_back(encode_pipeline_result(a));
    return messages;
  }());
  ASSERT_EQ(back.size(), answers.size());
  for (std::size_t i = 0; i < answers.size(); ++i) {
    ASSERT_EQ(back[i].index(), answers[i].index()) << i;
    EXPECT_EQ(encode_pipeline_result(back[i]), encode_pipeline_result(answers[i])) << i;
  }
  // Entries 0 to 3 hold previews that succeeded. Entry 4 holds an error and has no preview to
  // dereference, so its message is compared instead.
  for (std::size_t i : {0, 1, 2, 3})
    expect_same(*std::get<PreviewAnswer>(back[i]).outcome, *std::get<PreviewAnswer>(answers[i]).outcome);
  EXPECT_EQ(std::get<PreviewAnswer>(back[4]).outcome.error(), "That image is not loaded.");
  EXPECT_EQ(*std::get<EncodedAnswer>(back[5]).outcome->bytes, (std::vector<std::uint8_t>{1, 2, 3}));
  // This is the hash-only answer: it carries no bytes, yet its hash must arrive.
  EXPECT_EQ(std::get<EncodedAnswer>(back[6]).outcome->hash, 42u);
}

// Each case changes one thing in a preview that otherwise decodes, so a refusal can be put down to
// that change. Encoding does not object to the broken values; the decoder is where they are
// caught.
TEST(PipelineByteForm, AnswersWhoseBuffersDisagreeAreRefused) {
  using Change = std::function<void(ImagePreview&)>;
  const std::vector<std::pair<const char*, Change>> previews = {
      {"pixels short of the size",
       [](ImagePreview& p) {
         // Four bytes are one pixel, while 3×2 pixels need 24.
         p.output.image = testing::shared({1, 2, 3, 4});
       }},
      {"a width past 32 bits", [](ImagePreview& p) { p.output.width = 1ull << 32; }},
      {"a partial palette entry", [](ImagePreview& p) { p.output.palette->palette.push_back(7); }},
      {"an index past the palette",
       [](ImagePreview& p) {
         // The count of six is right and only the value 2 is wrong, since the palette has entries
         // 0 and 1.
         p.output.indices = testing::shared({0, 1, 2, 0, 0, 1});
       }},
      {"indices short of the size",
       [](ImagePreview& p) {
         p.output.indices = testing::shared({0, 1});
       }},
      {"indices without a palette", [](ImagePreview& p) { p.output.palette.reset(); }},
      {"a transparent index past the palette", [](ImagePreview& p) { p.output.palette->transparent_index = 2; }},
      {"a plane of 0 bits",
       [](ImagePreview& p) {
         // All six levels are present and zero, so the bit count is the only thing left to object
         // to.
         p.output.sdf_plane = std::make_shared<const zorb::SdfPlane>(zorb::SdfPlane{{0, 0, 0, 0, 0, 0}, 0});
       }},
      {"a level past its bits",
       [](ImagePreview& p) {
         // Two bits end at 3, so the level 4 does not fit.
         p.output.sdf_plane = std::make_shared<const zorb::SdfPlane>(zorb::SdfPlane{{0, 4, 0, 0, 0, 0}, 2});
       }},
      {"a format past the list", [](ImagePreview& p) { p.format = static_cast<core::ImageFormat>(5); }},
  };
  for (const auto& [what, change] : previews) {
    // A fresh preview for every case keeps the changes from adding up.
    ImagePreview p = indexed_preview();
    change(p);
    EXPECT_FALSE(decode_pipeline_result(encode_pipeline_result(PreviewAnswer{1, 1, PreviewOutput(p)})).ok()) << what;
  }
  // A distance-field preview obeys the same size rule: 2×2 pixels need 16 bytes and there is one.
  EXPECT_FALSE(decode_pipeline_result(encode_pipeline_result(PreviewAnswer{
                                          1, 1, PreviewOutput(FieldPreview{testing::shared({1}), 2, 2, {}, ""})}))
                   .ok());
  // The first file claims 4 bytes and brings 1. In the other two the size matches the single byte,
  // so what is refused is the presence of bytes in an answer that must have none.
  const std::vector<std::pair<const char*, EncodedAnswer>> files = {
      {"bytes of another size",
       EncodedAnswer{1, 1, false, EncodedFile{false, 4, 1, testing::shared({1}), "", {}, core::ImageFormat::Png}}},
      {"a refusal with bytes",
       EncodedAnswer{1, 1, false, EncodedFile{true, 1, 1, testing::shared({1}), "", {}, core::ImageFormat::Png}}},
      {"hash-only with bytes",
       EncodedAnswer{1, 1, true, EncodedFile{false, 1, 1, testing::shared({1}), "", {}, core::ImageFormat::Png}}},
  };
  for (const auto& [what, answer] : files)
    EXPECT_FALSE(decode_pipeline_result(encode_pipeline_result(answer)).ok()) << what;
}

// A host whose far side runs a pipeline worker on the byte messages it is posted.
class WorkerOverBytes final : public BytePort {
 public:
  // Posting only stores the message. Nothing runs before take(), which lets the test count what
  // was sent.
  void post(ByteMessage message) override { posted.push_back(std::move(message)); }
  // Runs the stored messages in the order they were posted, which matters because a Run needs its
  // source set first. Jobs that give no answer, such as SetSource, add nothing to the list.
  std::vector<ByteMessage> take() override {
    std::vector<ByteMessage> answers;
    for (const ByteMessage& message : posted) {
      auto job = decode_image_job(message);
      EXPECT_TRUE(job.ok()) << job.error();
      // The expectation above records a failure but does not stop, so a job that did not decode
      // must be skipped before it is dereferenced.
      if (!job) continue;
      if (auto answer = run_image_job(worker, std::move(*job))) answers.push_back(encode_pipeline_result(*answer));
    }
    // Without this the next take() would run the same jobs again.
    posted.clear();
    return answers;
  }

  // The worker outlives a single take(), so a source set in one batch is still known to a Run in a
  // later one.
  PipelineWorker worker{nullptr, nullptr};
  std::vector<ByteMessage> posted;
};

TEST(PipelineByteForm, AWorkspaceServedOverBytesGetsItsPreview) {
  auto port = std::make_unique<WorkerOverBytes>();
  // The reference is taken before the pointer is moved away. Moving a unique_ptr leaves the object
  // where it is, so it stays usable while the workspace owns the port.
  WorkerOverBytes& far = *port;
  ImagesWorkspace images(PipelineRemote::over_bytes(std::move(port), pipeline_byte_form(), nullptr));
  core::MessageLog log;
  testing::FakeHost host;
  testing::LossyFakeCodecs codecs;
  const auto id = open_image_bytes(images, "p.png", std::nullopt, testing::png_file(5, 3), codecs, log);
  ASSERT_TRUE(id);
  EXPECT_EQ(far.posted.size(), 2u);  // SetSource and Run, as bytes
  // The jobs have gone out through the port, so none wait on the near side.
  EXPECT_FALSE(images.pipeline.has_queued_jobs());
  // One update collects the answer and applies it to the entry, which clears its busy flag.
  images.update(1.0, nullptr, host, log);
  const ImageEntry& entry = *find_image(images, *id);
  EXPECT_FALSE(entry.job.busy);
  ASSERT_TRUE(entry.result);
  EXPECT_EQ(*preview_facts(*entry.result).pixels, *entry.source_pixels);
}

}  // namespace
}  // namespace vantolin::ui
