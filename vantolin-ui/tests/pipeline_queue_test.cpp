// Tests of the one-preview-in-flight rule and of the inline transport's take of answers.
#include "vantolin-ui/images/pipeline_queue.h"

#include <vector>

#include <gtest/gtest.h>

#include "vantolin-ui/images/worker.h"
#include "vantolin-ui/tests/image_fixtures.h"
#include "vantolin-ui/tests/images_rig.h"

namespace vantolin::ui {
namespace {

ImageEntry entry(std::uint64_t id) {
  ImageEntry e;
  e.id = id;
  e.name = "a.webp";
  e.source_info.format = core::ImageFormat::Webp;
  e.source_info.webp_lossless = true;
  return e;
}

TEST(QueueImageJob, EditsDuringARunBecomeOneRerunWithTheLastSettings) {
  testing::HandWorker worker;
  ImagesWorkspace images = testing::workspace_with(worker);
  images.entries.push_back(entry(3));
  queue_image_job(images, 3);
  std::vector<ImageJob> jobs = worker.take_jobs();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(std::get<RunJob>(jobs[0]).generation, 1u);
  EXPECT_EQ(std::get<RunJob>(jobs[0]).webp_lossless, true);  // what "source" resolves to travels along

  ImageEntry& e = images.entries[0];
  e.summary_due = 2.0;
  e.summary_request = 9;
  for (double width : {10, 20, 30}) {
    e.settings.resize.width = width;
    queue_image_job(images, 3);
  }
  EXPECT_TRUE(worker.take_jobs().empty());
  EXPECT_TRUE(e.job.busy);
  EXPECT_TRUE(e.job.rerun);
  EXPECT_EQ(e.job.generation, 1u);
  // A new job is due: a summary asked for the old settings no longer counts.
  EXPECT_FALSE(e.summary_due);
  EXPECT_FALSE(e.summary_request);

  // The running job's answer is applied (busy cleared) and the rerun goes out once.
  e.job.busy = false;
  queue_image_job(images, 3);
  jobs = worker.take_jobs();
  ASSERT_EQ(jobs.size(), 1u);
  const auto& rerun = std::get<RunJob>(jobs[0]);
  EXPECT_EQ(rerun.generation, 2u);
  EXPECT_EQ(rerun.settings.resize.width, 30);
  EXPECT_FALSE(e.job.rerun);

  // An id no image has is ignored.
  queue_image_job(images, 99);
  EXPECT_TRUE(worker.take_jobs().empty());
}

TEST(TakePipelineResults, InlineRunsJobsUntilOneAnswers) {
  PipelineRemote remote = PipelineRemote::run_inline(pipeline_runner(nullptr, nullptr));
  const std::vector<std::uint8_t> pixels = testing::gradient(4, 3);
  send_image_job(remote, SetSourceJob{1, testing::shared(pixels), 4, 3, std::nullopt});
  send_image_job(remote, RunJob{1, 1, group_default_settings(), core::ImageFormat::Png, std::nullopt});
  send_image_job(remote, SetSourceJob{2, testing::shared(pixels), 4, 3, std::nullopt});
  send_image_job(remote, RunJob{2, 5, group_default_settings(), core::ImageFormat::Png, std::nullopt});

  // The first take runs SetSource on the way and answers the first Run.
  std::vector<PipelineResult> first = take_pipeline_results(remote);
  ASSERT_EQ(first.size(), 1u);
  const auto& answer = std::get<PreviewAnswer>(first[0]);
  EXPECT_EQ(answer.id, 1u);
  EXPECT_EQ(answer.generation, 1u);
  ASSERT_TRUE(answer.outcome.ok()) << answer.outcome.error();
  EXPECT_EQ(*preview_facts(*answer.outcome).pixels, pixels);  // nothing on: the source as it is
  EXPECT_TRUE(remote.has_queued_jobs());

  std::vector<PipelineResult> second = take_pipeline_results(remote);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(std::get<PreviewAnswer>(second[0]).generation, 5u);
  EXPECT_FALSE(remote.has_queued_jobs());
  EXPECT_TRUE(take_pipeline_results(remote).empty());
}

}  // namespace
}  // namespace vantolin::ui
