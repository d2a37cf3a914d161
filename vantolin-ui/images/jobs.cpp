// The facts of a preview and the answers of image jobs whose run threw.
#include "vantolin-ui/images/jobs.h"

#include <cstdio>

namespace vantolin::ui {

// Reduces either form of preview to one record that views can read, and builds the failure answer
// for an image job whose run threw. ImageJobIdentity::of copies the few fields an answer needs
// while the job is still at hand; answer later turns them and the message into a result of the
// job's own kind.
PreviewFacts preview_facts(const PreviewOutput& preview) {
  PreviewFacts facts;
  if (const auto* field = std::get_if<FieldPreview>(&preview)) {
    facts.pixels = field->rgba;
    facts.width = field->width;
    facts.height = field->height;
    facts.format = core::ImageFormat::Png;  // the field ships as a grey PNG
    facts.note = field->note;
    return facts;
  }
  const auto& image = std::get<ImagePreview>(preview);
  const core::PipelineOutput& out = image.output;
  facts.pixels = out.image;
  facts.width = static_cast<std::uint32_t>(out.width);
  facts.height = static_cast<std::uint32_t>(out.height);
  facts.format = image.format;
  facts.lossy = image.decoded_lossy;
  facts.box_prefilter = out.prefiltered;
  // After a lossy encode the decoded pixels need not be palette colours any more, so no palette is
  // reported. The palette holds four bytes per colour: 64 bytes count as 16 colours.
  if (out.palette && !image.decoded_lossy) {
    facts.palette_size = static_cast<std::uint32_t>(out.palette->palette.size() / 4);
    if (out.palette->has_transparent) facts.transparent_index = out.palette->transparent_index;
  }
  facts.source_colours = out.colour_count;
  facts.colours_bucketed = out.coarse;
  facts.total_ms = image.total_ms;
  facts.note = out.note;
  return facts;
}

ImageJobIdentity ImageJobIdentity::of(const ImageJob& job) {
  ImageJobIdentity identity;
  identity.kind = job.index();
  std::visit(
      [&](const auto& j) {
        identity.id = j.id;
        // The member checks let one visitor serve every job kind; a job with neither a generation
        // nor a request keeps number 0.
        if constexpr (requires { j.generation; }) identity.number = j.generation;
        if constexpr (requires { j.request; }) {
          identity.number = j.request;
          identity.hash_only = j.hash_only;
        }
      },
      job);
  return identity;
}

std::optional<PipelineResult> ImageJobIdentity::answer(std::string message) const {
  switch (kind) {
    // 1 and 2 are the places of RunJob and EncodeJob in ImageJob, so a change to that order must
    // be made here too.
    case 1: return PipelineResult(PreviewAnswer{id, number, core::fail(std::move(message))});
    case 2: return PipelineResult(EncodedAnswer{id, number, hash_only, core::fail(std::move(message))});
    default: std::fprintf(stderr, "a worker job failed: %s\n", message.c_str()); return std::nullopt;
  }
}

}  // namespace vantolin::ui
