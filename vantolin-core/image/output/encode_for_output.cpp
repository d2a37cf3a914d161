// Encoding an image for output, the one path the preview, saves, batch runs and exports share.
#include "vantolin-core/image/output/encode_for_output.h"

#include <utility>

namespace vantolin::core {

// Resolves the format and options, runs the pipeline for them, then encodes the result. The WebP
// choice has to be settled before the run, because it decides whether the output is lossy and so
// whether the palette stays on. encode_for_output builds on run_for_output, and a failure at one
// step is returned at once, with the later steps skipped.
bool is_lossy_output(ImageFormat format, const OutputSettings& output) {
  return format == ImageFormat::Jpeg || (format == ImageFormat::Webp && !output.webpLossless);
}

Settings output_run_settings(const Settings& settings, ImageFormat format, const OutputSettings& output) {
  Settings run = settings;
  run.output = output;
  // A WebP with webpLossless keeps its palette; the same settings without it run with the palette
  // off.
  if (is_lossy_output(format, output)) run.palette.enabled = false;
  return run;
}

Result<OutputRun> run_for_output(PipelineCache& cache, const Settings& settings, const SourceInfo& source,
                                 std::optional<ImageFormat> format, const ImageCodecs& codecs) {
  ResolvedOutput resolved = resolve_output_format(settings.output, source);
  // Replaced before the WebP test below, so a caller's Webp can start the search and a caller's
  // Png skips it even with webpSmallest set.
  if (format) resolved.format = *format;
  OutputRun run;
  run.format = resolved.format;
  run.settings = resolved.settings;
  if (run.format == ImageFormat::Webp && run.settings.webpSmallest) {
    Result<SmallestWebp> smallest = encode_smallest_webp(settings, run.settings, cache, codecs);
    if (!smallest) return fail(smallest.error());
    // Only webpLossless is taken from the search's settings, and it is read before the move below
    // empties the result.
    run.settings.webpLossless = smallest->settings.webpLossless;
    run.smallest = std::move(*smallest);
  }
  Result<PipelineOutput> output = run_image_pipeline(cache, output_run_settings(settings, run.format, run.settings));
  if (!output) return fail(output.error());
  run.output = std::move(*output);
  return run;
}

Result<OutputEncoding> encode_for_output(PipelineCache& cache, const Settings& settings, const SourceInfo& source,
                                         std::optional<ImageFormat> format, const ImageCodecs& codecs) {
  Result<OutputRun> run = run_for_output(cache, settings, source, format, codecs);
  if (!run) return fail(run.error());
  Result<EncodedOutput> encoded = encode_result(encode_input_of(run->output), run->format, run->settings, codecs);
  if (!encoded) return fail(encoded.error());
  return OutputEncoding{run->format, run->settings, run->output.width, run->output.height, std::move(*encoded)};
}

}  // namespace vantolin::core
