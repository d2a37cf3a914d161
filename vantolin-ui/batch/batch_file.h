// One file of a batch run: read, put through the image or the model path, written under a name
// no other result of the run took, with its report lines and the run's counters moved.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/result.h"
#include "vantolin-core/image/encode/encode.h"
#include "vantolin-core/image/image_source.h"
#include "vantolin-core/common/settings/settings.h"
#include "vantolin-ui/batch/batch_run.h"

namespace vantolin::ui {

struct BatchFileContext {
  BatchRun& run;
  std::vector<std::string>& lines;
  const Host& host;
  const BatchCodecs& codecs;
};

// Nothing when the file was written or skipped; else the message of its ERROR line.
// `name` is the file as shown, `access_name` as the file system names it.
core::Result<void> batch_process_file(BatchFileContext& context, const std::string& name,
                                      const std::string& access_name);

struct BatchEncoded {
  std::uint64_t width = 0;
  std::uint64_t height = 0;
  core::EncodedOutput output;  // bytes, or the refusal's reasons
};

// The pipeline on a fresh cache and the encoder, for one decoded image.
core::Result<BatchEncoded> encode_batch_image(const core::DecodedImage& source, const core::Settings& settings,
                                              const core::ImageCodecs& codecs);

// The wanted name, else "{stem}-{n}{ext}" with the first free n from 2; names compare without
// regard to ASCII case.
std::string unique_file_name(std::string_view wanted, std::span<const std::string> taken);

// Writes one result; the name used. A target that is one of the run's sources (a hard link,
// a linked file) is never replaced: the next free name is taken instead.
core::Result<std::string> write_batch_output(BatchFileContext& context, const std::string& wanted,
                                             std::span<const std::uint8_t> bytes);

// The change in whole percent: "-37", "+12", "0" (also for an empty source).
std::string batch_size_change(std::uint64_t in, std::uint64_t out);

// "", or ", {n} texture re-encoded" / ", {n} textures re-encoded".
std::string describe_reencoded_textures(std::size_t count);

// The settings text hashed for cooking: every field of both records named with its value.
std::string batch_cook_settings_text(const core::OptimizeSettings& mesh,
                                     const core::AnimationOptimizeSettings& animation);

}  // namespace vantolin::ui
