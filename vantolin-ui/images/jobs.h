// The pipeline worker's jobs, its thread and its remote: the five image jobs and the two answers, matched to image
// entries by id and generation (previews) or by request id (encodings).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "foundation/result.h"
#include "vantolin-core/common/settings/settings.h"
#include "vantolin-core/image/image_source.h"
#include "vantolin-core/image/pipeline/pipeline.h"
#include "vantolin-ui/workers/remote.h"
#include "vantolin-ui/workers/worker.h"
#include "zorb/zorb.h"

namespace vantolin::ui {

// Pixels and encoded bytes travel shared and read-only; they are copied only into byte messages.
using SharedBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

// A fresh worker record for the image from its 8-bit RGBA pixels (and a ZORB source's plane).
struct SetSourceJob {
  std::uint64_t id = 0;
  SharedBytes pixels;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::optional<zorb::SdfPlane> sdf_plane;
};

// The preview of the image at these settings; `source_format` and `webp_lossless` are what the
// output format "source" resolves to.
struct RunJob {
  std::uint64_t id = 0;
  std::uint64_t generation = 0;
  core::Settings settings;
  core::ImageFormat source_format = core::ImageFormat::Png;
  std::optional<bool> webp_lossless;
};

// The file a save or export writes; with `hash_only` the answer leaves the bytes out.
struct EncodeJob {
  std::uint64_t id = 0;
  std::uint64_t request = 0;
  core::Settings settings;
  core::ImageFormat source_format = core::ImageFormat::Png;
  std::optional<bool> webp_lossless;
  bool hash_only = false;
};

// Baked ambient-occlusion and zenith planes for the image's stage cache.
struct SetBakedMapsJob {
  std::uint64_t id = 0;
  std::optional<std::vector<std::uint8_t>> ao;
  std::string label;
  std::optional<std::vector<std::uint8_t>> zenith;
};

struct ForgetJob {
  std::uint64_t id = 0;
};

// In the order of their kinds, 0 to 4.
using ImageJob = std::variant<SetSourceJob, RunJob, EncodeJob, SetBakedMapsJob, ForgetJob>;

// The sizes of the two WebP encodings an output asking for the smaller one was made both ways
// with; none for a variant that gave no bytes.
struct WebpSizes {
  std::optional<std::uint64_t> lossless;
  std::optional<std::uint64_t> lossy;
  bool operator==(const WebpSizes&) const = default;
};

// A preview of the pipeline's output: its pixels are the decoded file when the output is lossy.
struct ImagePreview {
  core::PipelineOutput output;
  core::ImageFormat format = core::ImageFormat::Png;
  core::OutputSettings output_settings;  // as resolved for the source
  std::vector<std::string> problems;     // why the format cannot take the output
  double total_ms = 0;                   // the stage times added up
  bool decoded_lossy = false;
  std::optional<WebpSizes> smallest_webp;  // kept: lossless when `output_settings.webpLossless`
};

// A preview of the distance field the settings ship instead of the image: the field in grey.
struct FieldPreview {
  SharedBytes rgba;  // opaque grey, width × height × 4
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  core::OutputSettings output_settings;
  std::string note;
};

using PreviewOutput = std::variant<ImagePreview, FieldPreview>;

struct PreviewAnswer {
  std::uint64_t id = 0;
  std::uint64_t generation = 0;
  core::Result<PreviewOutput> outcome = PreviewOutput{};
};

// An encoding made, or refused (no bytes, the reasons in `problems`).
struct EncodedFile {
  bool refused = false;
  std::uint64_t size = 0;
  std::optional<std::uint64_t> hash;  // FNV-1a 64 of the bytes, when bytes were made
  SharedBytes bytes;                  // none when refused or asked hash-only
  std::string description;
  std::vector<std::string> problems;
  core::ImageFormat format = core::ImageFormat::Png;
};

struct EncodedAnswer {
  std::uint64_t id = 0;
  std::uint64_t request = 0;
  bool hash_only = false;
  core::Result<EncodedFile> outcome = EncodedFile{};  // a failure is the encoding's message
};

using PipelineResult = std::variant<PreviewAnswer, EncodedAnswer>;

// What the views and reports read of a preview, whichever its form.
struct PreviewFacts {
  SharedBytes pixels;  // RGBA8, width × height × 4
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  core::ImageFormat format = core::ImageFormat::Png;
  bool lossy = false;  // the pixels are the output file decoded back
  bool box_prefilter = false;
  std::optional<std::uint32_t> palette_size;
  std::optional<std::uint32_t> transparent_index;
  std::uint64_t source_colours = 0;  // 0: not counted
  bool colours_bucketed = false;
  double total_ms = 0;
  std::optional<std::string> note;  // the pipeline's note, or the field's
};
PreviewFacts preview_facts(const PreviewOutput& preview);

// What the answer to a job needs of it, kept before the job is handed over.
struct ImageJobIdentity {
  std::size_t kind = 0;  // the job's index in ImageJob
  std::uint64_t id = 0;
  std::uint64_t number = 0;  // the generation of a Run, the request of an Encode
  bool hash_only = false;

  static ImageJobIdentity of(const ImageJob& job);
  // The job's own answer kind carrying the message as its failure; none for the kinds that are
  // never answered (the message then goes to the standard error stream).
  std::optional<PipelineResult> answer(std::string message) const;
};

// For `run_job`: a job whose run threw is answered with the message.
inline auto failure_answer(const ImageJob& job) {
  return [identity = ImageJobIdentity::of(job)](std::string message) { return identity.answer(std::move(message)); };
}

// Only a Run and an Encode are answered; the other kinds only change the worker's records.
inline bool expects_answer(const ImageJob& job) {
  return std::holds_alternative<RunJob>(job) || std::holds_alternative<EncodeJob>(job);
}

inline constexpr WorkerName kPipelineWorker{"vantolin-pipeline", "the pipeline thread starts"};

using PipelineRemote = WorkerRemote<ImageJob, PipelineResult>;

}  // namespace vantolin::ui
