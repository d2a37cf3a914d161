// Output encoding: a pipeline result to the bytes of one image file, the reasons a format cannot
// take it, and the one-line description of what was written.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/result.h"
#include "vantolin-core/image/encode/codecs.h"
#include "vantolin-core/image/image_source.h"
#include "vantolin-core/image/pipeline/pipeline.h"
#include "vantolin-core/common/settings/output_settings.h"

namespace vantolin::core {

// A read-only view of one result; indexed when both palette and indices are given.
struct EncodeInput {
  std::span<const std::uint8_t> rgba;                    // width × height × 4
  std::optional<std::span<const std::uint8_t>> palette;  // RGBA entries
  std::optional<std::span<const std::uint8_t>> indices;  // one per pixel
  const zorb::SdfPlane* sdf = nullptr;
  std::uint32_t width = 0;
  std::uint32_t height = 0;

  bool indexed() const { return palette && indices; }
};

// Borrows the output's buffers, which must outlive the view.
EncodeInput encode_input_of(const PipelineOutput& output);

// Either bytes with a description and no problems, or problems with neither.
struct EncodedOutput {
  std::string description;
  std::vector<std::string> problems;
  std::optional<std::vector<std::uint8_t>> bytes;
};

// Refusals come back as problems; a writer or codec failure, ZORB of a result that is not
// indexed, or buffers that do not match the size or the palette fail the call.
Result<EncodedOutput> encode_result(const EncodeInput& input, ImageFormat format, const OutputSettings& settings,
                                    const ImageCodecs& codecs);

// Why the format cannot take the result, in a fixed order; empty when it can.
std::vector<std::string> output_problems(ImageFormat format, const EncodeInput& input);
// At most one text: a side outside 1..max.
std::vector<std::string> check_output_size(const EncodeInput& input, std::uint32_t max, std::string_view format_name);
// `palette_writer`: the indexed PNG or colour-mapped TGA writer was used.
std::string describe_output(ImageFormat format, const OutputSettings& settings, bool palette_writer);
// A setting as a description prints it: 9, 85, 82.5.
std::string setting_number_text(double value);

// What the user's output format setting writes for an image read as `source`: the format, and the
// settings with WebP's kind taken from a WebP source of known kind.
struct ResolvedOutput {
  ImageFormat format = ImageFormat::Png;
  OutputSettings settings;
};
ResolvedOutput resolve_output_format(const OutputSettings& settings, const SourceInfo& source);

}  // namespace vantolin::core
