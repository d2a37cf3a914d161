// The pipeline worker's side: one record per open image (its stage cache, last lossy encoding and
// last distance field) and the execution of every image job against them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>

#include "foundation/result.h"
#include "vantolin-core/common/settings/settings.h"
#include "vantolin-core/image/encode/codecs.h"
#include "vantolin-core/image/pipeline/cache.h"
#include "vantolin-core/image/sdf/sdf_texture.h"
#include "vantolin-ui/images/jobs.h"
#include "vantolin-ui/workers/job_runner.h"

namespace vantolin::ui {

// The encoding made for the last lossy preview (or chosen by the smallest-WebP search), so that
// a save with the same settings writes exactly the previewed bytes.
struct LastEncoding {
  core::Settings settings;  // the job's, as sent
  core::OutputSettings output;
  SharedBytes bytes;
  core::ImageFormat format = core::ImageFormat::Png;
};

struct SdfCacheEntry {
  core::SdfSettings settings;
  core::GeneratedSdf field;
};

struct WorkerImage {
  core::PipelineCache cache;
  std::optional<LastEncoding> last_encoding;
  std::shared_ptr<const SdfCacheEntry> sdf_cache;
};

// Owned by the worker thread (or, inline, by the user interface thread); shares only read-only
// buffers with the answers it sends.
class PipelineWorker {
 public:
  // Without codecs JPEG, WebP and OpenEXR are refused; without a clock every stage takes 0 ms.
  PipelineWorker(std::shared_ptr<const core::ImageCodecs> codecs, core::PipelineClock clock);

  const core::ImageCodecs& codecs() const;
  const core::PipelineClock& clock() const { return clock_; }

  std::unordered_map<std::uint64_t, WorkerImage> images;

 private:
  std::shared_ptr<const core::ImageCodecs> codecs_;
  core::PipelineClock clock_;
};

// Runs one job; Run and Encode are always answered, the other kinds never.
std::optional<PipelineResult> run_image_job(PipelineWorker& worker, ImageJob&& job);

// The runner of the "vantolin-pipeline" worker (or of an inline remote): a PipelineWorker of its own.
std::unique_ptr<JobRunner<ImageJob, PipelineResult>> pipeline_runner(std::shared_ptr<const core::ImageCodecs> codecs,
                                                                     core::PipelineClock clock);

// The image's distance field for these settings: the kept one when its settings are equal
// (exactly: a NaN never matches), else a new one, which replaces it.
core::Result<std::shared_ptr<const SdfCacheEntry>> cached_sdf_plane(WorkerImage& image,
                                                                    const core::SdfSettings& settings);

}  // namespace vantolin::ui
