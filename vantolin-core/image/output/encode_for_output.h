// Encoding an image for output: the format resolved for its source, the smaller WebP chosen when
// asked for, the palette left off a lossy output, the pipeline run, then the encoder.
#pragma once

#include <cstdint>
#include <optional>

#include "foundation/result.h"
#include "vantolin-core/common/settings/output_settings.h"
#include "vantolin-core/common/settings/settings.h"
#include "vantolin-core/image/encode/codecs.h"
#include "vantolin-core/image/encode/encode.h"
#include "vantolin-core/image/image_source.h"
#include "vantolin-core/image/pipeline/cache.h"
#include "vantolin-core/image/pipeline/pipeline.h"
#include "vantolin-core/image/smallest/smallest_webp.h"

namespace vantolin::core {

// JPEG, and WebP without webpLossless: an encoder that would undo a palette's reduction.
bool is_lossy_output(ImageFormat format, const OutputSettings& output);

// The settings the pipeline runs with for an output: the output section replaced by `output`,
// and the palette off when that output is lossy.
Settings output_run_settings(const Settings& settings, ImageFormat format, const OutputSettings& output);

// The output's format and options after resolving (and the smallest-WebP choice), and the
// pipeline result made for them.
struct OutputRun {
  ImageFormat format = ImageFormat::Png;
  OutputSettings settings;
  std::optional<SmallestWebp> smallest;  // when the smaller WebP was searched for
  PipelineOutput output;
};

// Resolves the settings' output for `source`; `format`, when given, then replaces the format
// (the options stay). The smallest-WebP search and the run both use `cache`.
Result<OutputRun> run_for_output(PipelineCache& cache, const Settings& settings, const SourceInfo& source,
                                 std::optional<ImageFormat> format, const ImageCodecs& codecs);

struct OutputEncoding {
  ImageFormat format = ImageFormat::Png;
  OutputSettings settings;
  std::uint64_t width = 0;  // the pipeline result's size
  std::uint64_t height = 0;
  EncodedOutput encoded;  // bytes, or the refusal's reasons
};

// run_for_output, then the encoder in that format with those options. The search's own bytes
// are not reused: the file is always encoded from the final run.
Result<OutputEncoding> encode_for_output(PipelineCache& cache, const Settings& settings, const SourceInfo& source,
                                         std::optional<ImageFormat> format, const ImageCodecs& codecs);

}  // namespace vantolin::core
