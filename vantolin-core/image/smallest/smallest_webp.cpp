// Encoding an image as lossless and as lossy WebP and keeping the smaller file.
#include "vantolin-core/image/smallest/smallest_webp.h"

#include "foundation/number_text.h"
#include "vantolin-core/image/encode/encode.h"
#include "vantolin-core/image/pipeline/pipeline.h"

namespace vantolin::core {

// Each turn of the loop runs the pipeline and the encoder on a fresh copy of the settings, so
// switching the palette off for lossy never reaches the caller's record. An error in either turn
// ends the whole call, even when the other variant had succeeded.
Result<SmallestWebp> encode_smallest_webp(const Settings& settings, const OutputSettings& output, PipelineCache& cache,
                                          const ImageCodecs& codecs) {
  SmallestWebp report;
  report.settings = output;
  for (const bool lossless : {true, false}) {
    Settings s = settings;
    s.output = output;
    s.output.webpLossless = lossless;
    if (!lossless) s.palette.enabled = false;
    Result<PipelineOutput> run = run_image_pipeline(cache, s);
    if (!run) return fail(run.error());
    Result<EncodedOutput> encoded = encode_result(encode_input_of(*run), ImageFormat::Webp, s.output, codecs);
    if (!encoded) return fail(encoded.error());
    // A variant without bytes is no error: its size stays empty and the other may still be kept.
    // When neither gives bytes, webpLossless stays as passed in.
    if (!encoded->bytes) continue;
    const std::uint64_t size = encoded->bytes->size();
    (lossless ? report.lossless_size : report.lossy_size) = size;
    // Lossless runs first and only a strictly smaller file replaces it, which settles ties.
    if (!report.bytes || size < report.bytes->size()) {
      report.bytes = std::move(encoded->bytes);
      report.settings.webpLossless = lossless;
    }
  }
  return report;
}

// The quality shown is the lossy variant's setting, whichever variant was kept.
std::string describe_smallest_webp(const SmallestWebp& report) {
  auto size = [](const std::optional<std::uint64_t>& n) { return n ? format_byte_size_grouped(*n) : "refused"; };
  return "lossless " + size(report.lossless_size) + ", quality " + setting_number_text(report.settings.webpQuality) +
         " " + size(report.lossy_size);
}

}  // namespace vantolin::core
