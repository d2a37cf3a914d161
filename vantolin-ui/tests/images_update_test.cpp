// Tests of the Images workspace's frame: answers applied or dropped, the after textures and their
// release, timing lines, the encoded summaries and when the frame asks for the next one.
#include "vantolin-ui/images/update.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/fnv1a.h"
#include "vantolin-ui/images/open_image.h"
#include "vantolin-ui/images/pipeline_queue.h"
#include "vantolin-ui/images/save_format.h"
#include "vantolin-ui/images/worker.h"
#include "vantolin-ui/tests/fake_host.h"
#include "vantolin-ui/tests/fake_textures.h"
#include "vantolin-ui/tests/image_fixtures.h"
#include "vantolin-ui/tests/images_rig.h"

namespace vantolin::ui {
namespace {

PreviewOutput preview(std::uint32_t width, std::uint32_t height, std::vector<core::StageTime> stages = {}) {
  ImagePreview image;
  image.output.image = testing::shared(testing::gradient(width, height));
  image.output.width = width;
  image.output.height = height;
  image.output.stages = std::move(stages);
  for (const auto& stage : image.output.stages) image.total_ms += stage.seconds;
  return image;
}

std::uint64_t hash_of(const SharedBytes& bytes) {
  return core::fnv1a_64(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

class ImagesUpdateTest : public ::testing::Test {
 protected:
  // Opens a PNG of the size and takes the jobs its opening sent.
  std::uint64_t open(std::string name, std::uint32_t width = 6, std::uint32_t height = 4) {
    auto id = open_image_bytes(images, name, std::nullopt, testing::png_file(width, height), codecs, log);
    EXPECT_TRUE(id);
    worker.take_jobs();
    return id.value_or(0);
  }
  bool frame(double now) { return images.update(now, &port, host, log); }
  ImageEntry& entry(std::uint64_t id) { return *find_image(images, id); }
  std::vector<std::string> log_since(std::size_t from) {
    std::vector<std::string> out;
    for (std::size_t i = from; i < log.size(); ++i) out.push_back(log.entries()[i].text);
    return out;
  }

  testing::HandWorker worker;
  ImagesWorkspace images = testing::workspace_with(worker);
  testing::LossyFakeCodecs codecs;
  testing::FakeTexturePort port;
  testing::FakeHost host;
  core::MessageLog log;
};

TEST_F(ImagesUpdateTest, AnswersAreAppliedInOrderAndTheirTexturesFreedAFrameLater) {
  const std::uint64_t id = open("p.png");
  ImageEntry& e = entry(id);
  e.settings.resize.width = 3;
  queue_image_job(images, id);  // an edit while the first run is out
  EXPECT_TRUE(worker.take_jobs().empty());

  // The first run's answer and, in the same frame, one for an older generation and one for an
  // image that was closed: only the first is applied, and it sends the rerun.
  worker.answer(PreviewAnswer{id, 1, preview(6, 4)});
  worker.answer(PreviewAnswer{id, 0, core::fail("stale")});
  worker.answer(PreviewAnswer{77, 1, core::fail("closed")});
  const std::size_t lines = log.size();
  EXPECT_TRUE(frame(1.0));
  EXPECT_EQ(log.size(), lines);  // nothing logged for the dropped ones
  ASSERT_EQ(port.loaded.size(), 1u);
  EXPECT_EQ(port.loaded[0].name, "after-" + std::to_string(id));
  EXPECT_EQ(port.loaded[0].width, 6u);
  EXPECT_FALSE(port.loaded[0].sampling.linear);
  EXPECT_FALSE(port.loaded[0].sampling.mipmaps);
  EXPECT_FALSE(port.loaded[0].sampling.repeat);
  ASSERT_TRUE(e.after_texture);
  ASSERT_TRUE(e.result);
  const std::uint64_t first_version = e.result_version;
  std::vector<ImageJob> jobs = worker.take_jobs();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(std::get<RunJob>(jobs[0]).generation, 2u);
  EXPECT_EQ(std::get<RunJob>(jobs[0]).settings.resize.width, 3);
  EXPECT_TRUE(e.job.busy);

  // An answer to the first generation, now stale, changes nothing and leaves busy set.
  worker.answer(PreviewAnswer{id, 1, preview(2, 2)});
  frame(1.1);
  EXPECT_EQ(port.loaded.size(), 1u);
  EXPECT_TRUE(e.job.busy);

  // Two answers in one frame: the second's texture replaces the first's, which is retired and
  // given back at the start of the next frame.
  worker.answer(PreviewAnswer{id, 2, preview(3, 2)});
  queue_image_job(images, id);
  worker.answer(PreviewAnswer{id, 2, preview(3, 2)});
  frame(1.2);
  EXPECT_TRUE(port.released.empty());
  ASSERT_EQ(images.retired_textures.size(), 1u);
  EXPECT_EQ(images.retired_textures[0].id, testing::FakeTexturePort::id_of(0));
  frame(1.3);
  EXPECT_TRUE(images.retired_textures.empty());
  ASSERT_EQ(port.released.size(), 1u);
  EXPECT_EQ(port.released[0], testing::FakeTexturePort::id_of(0));
  EXPECT_GT(e.result_version, first_version);
}

TEST_F(ImagesUpdateTest, AFailedRunKeepsTheLastGoodResult) {
  const std::uint64_t id = open("p.png");
  worker.answer(PreviewAnswer{id, 1, preview(6, 4)});
  frame(1.0);
  ImageEntry& e = entry(id);
  const std::optional<Texture> shown = e.after_texture;
  queue_image_job(images, id);
  worker.take_jobs();
  const std::size_t lines = log.size();
  worker.answer(PreviewAnswer{id, 2, core::fail("The image has no pixels.")});
  frame(1.1);
  EXPECT_EQ(log_since(lines), std::vector<std::string>{"p.png: The image has no pixels."});
  EXPECT_EQ(log.entries().back().level, core::LogLevel::Error);
  EXPECT_EQ(e.error, "The image has no pixels.");
  EXPECT_FALSE(e.job.busy);
  ASSERT_TRUE(e.result && e.after_texture);
  EXPECT_EQ(e.after_texture->id, shown->id);
  EXPECT_TRUE(images.retired_textures.empty());
  // The next good result clears the message.
  queue_image_job(images, id);
  worker.answer(PreviewAnswer{id, 3, preview(6, 4)});
  frame(1.2);
  EXPECT_FALSE(e.error);
}

TEST_F(ImagesUpdateTest, VerboseTimingsLogEachAppliedRun) {
  const std::uint64_t id = open("p.png");
  images.verbose_timings = true;
  const std::size_t lines = log.size();
  worker.answer(PreviewAnswer{id, 1, preview(6, 4, {{"working", 0.4}, {"resized", 12.5}, {"match", 2.5}})});
  frame(1.0);
  EXPECT_EQ(log_since(lines), (std::vector<std::string>{"  the pipeline: 15 ms (worker) — p.png", "    working: 0 ms",
                                                        "    resized: 13 ms", "    match: 3 ms"}));
}

TEST_F(ImagesUpdateTest, AnUnchangedFileIsItsOwnSummaryWithoutAnEncoding) {
  const std::uint64_t id = open("p.png");
  ImageEntry& e = entry(id);
  worker.answer(PreviewAnswer{id, 1, preview(6, 4)});
  EXPECT_TRUE(frame(10.0));  // the summary is due 0.15 s later: frames keep coming
  EXPECT_EQ(e.summary_due, 10.15);
  EXPECT_FALSE(e.encoded);
  EXPECT_TRUE(frame(10.1));
  EXPECT_FALSE(e.encoded);
  EXPECT_FALSE(frame(10.15));
  ASSERT_TRUE(e.encoded);
  EXPECT_FALSE(e.encoded->refused);
  EXPECT_EQ(e.encoded->size, e.file_bytes->size());
  EXPECT_EQ(e.encoded->note, "the file as it is");
  EXPECT_TRUE(e.encoded->identical_to_file);
  EXPECT_EQ(e.encoded->format, core::ImageFormat::Png);
  EXPECT_TRUE(worker.take_jobs().empty());
  EXPECT_EQ(images.next_request_id, 2u);  // one request id used up all the same

  // A painted image gives its painted bytes instead.
  e.encoded.reset();
  e.painted_bytes = testing::shared({1, 2, 3});
  frame(11.0);
  ASSERT_TRUE(e.encoded);
  EXPECT_EQ(e.encoded->size, 3u);
  EXPECT_EQ(e.encoded->note, "the painted source as it is");
  EXPECT_FALSE(e.encoded->identical_to_file);
}

TEST_F(ImagesUpdateTest, AnotherFormatAsksTheWorkerOnceNothingIsBusy) {
  const std::uint64_t a = open("a.png");
  const std::uint64_t b = open("b.png");
  entry(a).settings.output.format = core::OutputFormat::Tga;
  worker.answer(PreviewAnswer{a, 1, preview(6, 4)});
  frame(1.0);
  // b is still running: no summary is asked for, however late.
  frame(5.0);
  EXPECT_TRUE(worker.take_jobs().empty());
  EXPECT_FALSE(entry(a).summary_request);
  worker.answer(PreviewAnswer{b, 1, preview(6, 4)});
  frame(5.1);
  std::vector<ImageJob> jobs = worker.take_jobs();
  ASSERT_EQ(jobs.size(), 1u);
  const auto& job = std::get<EncodeJob>(jobs[0]);
  EXPECT_EQ(job.id, a);
  EXPECT_TRUE(job.hash_only);
  EXPECT_EQ(job.settings.output.format, core::OutputFormat::Tga);
  EXPECT_EQ(entry(a).summary_request, job.request);
  EXPECT_TRUE(frame(5.2));    // b's own summary is due at 5.25
  EXPECT_FALSE(frame(5.25));  // b's is made on the spot; a's reply is awaited without frames
  EXPECT_TRUE(entry(b).encoded);

  // A reply to an older request is dropped; the awaited one fills the summary.
  worker.answer(
      EncodedAnswer{a, job.request - 1, true, EncodedFile{false, 1, 5, nullptr, "old", {}, core::ImageFormat::Tga}});
  worker.answer(EncodedAnswer{a, job.request, true,
                              EncodedFile{false, 120, 5, nullptr, "true-colour TGA, RLE", {}, core::ImageFormat::Tga}});
  frame(5.3);
  const ImageEntry& e = entry(a);
  ASSERT_TRUE(e.encoded);
  EXPECT_FALSE(e.summary_request);
  EXPECT_EQ(e.encoded->size, 120u);
  EXPECT_EQ(e.encoded->note, "true-colour TGA, RLE");
  EXPECT_FALSE(e.encoded->identical_to_file);

  // An encoder that re-creates the file byte for byte makes it identical; a failed one is refused.
  ImageEntry& again = entry(a);
  again.encoded.reset();
  again.summary_request = 50;
  worker.answer(EncodedAnswer{a, 50, true,
                              EncodedFile{false,
                                          again.file_bytes->size(),
                                          hash_of(again.file_bytes),
                                          nullptr,
                                          "RGBA PNG",
                                          {},
                                          core::ImageFormat::Png}});
  frame(6.0);
  EXPECT_TRUE(again.encoded->identical_to_file);
  again.encoded.reset();
  again.summary_request = 51;
  worker.answer(EncodedAnswer{a, 51, true, core::fail("No TGA writer.")});
  frame(6.1);
  ASSERT_TRUE(again.encoded);
  EXPECT_TRUE(again.encoded->refused);
  EXPECT_EQ(again.encoded->problems, std::vector<std::string>{"No TGA writer."});
  EXPECT_EQ(again.encoded->format, core::ImageFormat::Tga);
}

TEST_F(ImagesUpdateTest, ACommandsRequestClaimsItsReply) {
  const std::uint64_t id = open("p.png");
  images.encode_requests[40] = std::nullopt;
  worker.answer(EncodedAnswer{id, 40, true, EncodedFile{false, 9, 1, nullptr, "x", {}, core::ImageFormat::Png}});
  frame(1.0);
  ASSERT_TRUE(images.encode_requests.at(40));
  EXPECT_EQ(images.encode_requests.at(40)->outcome->size, 9u);
  EXPECT_FALSE(entry(id).encoded);
}

TEST_F(ImagesUpdateTest, BusySinceSpansTheBusyFrames) {
  EXPECT_FALSE(frame(1.0));
  EXPECT_FALSE(images.busy_since);
  const std::uint64_t id = open("p.png");
  EXPECT_TRUE(frame(2.0));
  EXPECT_EQ(images.busy_since, 2.0);
  frame(3.5);
  EXPECT_EQ(images.busy_since, 2.0);
  worker.answer(PreviewAnswer{id, 1, preview(6, 4)});
  frame(4.0);
  EXPECT_FALSE(images.busy_since);
}

TEST_F(ImagesUpdateTest, AResultLargerThanTheRendererTakesGetsAShrunkTexture) {
  port.limit = 16384;
  const std::uint64_t id = open("strip.png");
  ImagePreview wide;
  wide.output.image = testing::shared(std::vector<std::uint8_t>(20000u * 8u * 4u, 200));
  wide.output.width = 20000;
  wide.output.height = 8;
  worker.answer(PreviewAnswer{id, 1, PreviewOutput(wide)});
  frame(1.0);
  ASSERT_EQ(port.loaded.size(), 1u);
  EXPECT_EQ(port.loaded[0].width, 10000u);
  EXPECT_EQ(port.loaded[0].height, 4u);
  EXPECT_EQ(port.loaded[0].bytes, 10000u * 4u * 4u);
  // The result itself stays full size.
  EXPECT_EQ(preview_facts(*entry(id).result).width, 20000u);
}

TEST(SaveFormat, OutputFormatSourceAndTheGreyField) {
  ImagesWorkspace images(PipelineRemote::run_inline(pipeline_runner(nullptr, nullptr)));
  ImageEntry e;
  e.source_info.format = core::ImageFormat::Jpeg;
  struct Case {
    core::OutputFormat output;
    bool sdf;
    core::SdfOutput field;
    core::ImageFormat saved;
  };
  const Case cases[] = {
      {core::OutputFormat::Source, false, core::SdfOutput::Grey8, core::ImageFormat::Jpeg},
      {core::OutputFormat::Webp, false, core::SdfOutput::Grey8, core::ImageFormat::Webp},
      {core::OutputFormat::Zorb, false, core::SdfOutput::Grey8, core::ImageFormat::Zorb},
      {core::OutputFormat::Tga, true, core::SdfOutput::Grey16, core::ImageFormat::Png},
      {core::OutputFormat::Source, true, core::SdfOutput::Grey8, core::ImageFormat::Png},
      {core::OutputFormat::Zorb, true, core::SdfOutput::Plane, core::ImageFormat::Zorb},
  };
  for (const Case& c : cases) {
    e.settings.output.format = c.output;
    e.settings.sdf.enabled = c.sdf;
    e.settings.sdf.output = c.field;
    EXPECT_EQ(save_format(e), c.saved) << static_cast<int>(c.output) << c.sdf;
  }
  e.settings = group_default_settings();
  e.group = "model:4";  // a group that does not exist counts as unchanged
  EXPECT_TRUE(writes_as_is(images, e));
  e.group = "images";
  images.groups.at("images").changed = true;
  EXPECT_FALSE(writes_as_is(images, e));
  images.groups.at("images").changed = false;
  e.settings.output.format = core::OutputFormat::Jpeg;
  EXPECT_TRUE(writes_as_is(images, e));
  e.settings.output.format = core::OutputFormat::Png;
  EXPECT_FALSE(writes_as_is(images, e));
}

}  // namespace
}  // namespace vantolin::ui
