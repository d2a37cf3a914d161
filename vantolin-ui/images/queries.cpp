// Queries about the selected image, deferred inspector operations and group field settings.
#include "vantolin-ui/images/queries.h"

#include <string>
#include <vector>

#include "vantolin-ui/images/channel_ops.h"
#include "vantolin-ui/images/pipeline_queue.h"
#include "vantolin-ui/images/replace_content.h"

namespace vantolin::ui {

namespace {

const ImageEntry* selected(const ImagesWorkspace& images) {
  return images.selection ? find_image(images, *images.selection) : nullptr;
}

// With "smallest WebP" on, the encoding that won decides.
bool result_is_lossy(const ImageEntry& entry) {
  // Null both when there is no result yet and when the result holds something other than an
  // ImagePreview; either way the answer is "not lossy".
  const auto* image = entry.result ? std::get_if<ImagePreview>(&*entry.result) : nullptr;
  if (image == nullptr) return false;
  if (image->format == core::ImageFormat::Jpeg) return true;
  // Reads the flag stored with the preview, not the one in entry.settings, which may have been
  // edited since the preview was made.
  if (image->format == core::ImageFormat::Webp) return !image->output_settings.webpLossless;
  return false;
}

bool webp_is_lossy(const ImageEntry& entry, bool lossless) {
  // `lossless` counts only while webpSmallest is off. With it on, the answer stays false until a
  // preview has arrived.
  return entry.settings.output.webpSmallest ? result_is_lossy(entry) : !lossless;
}

}  // namespace

bool selected_group_unchanged(const ImagesWorkspace& images) {
  const ImageEntry* entry = selected(images);
  // A selection whose image is no longer open gives a null entry too, so it also falls back to
  // "images".
  const auto group = images.groups.find(entry ? entry->group : std::string("images"));
  return group == images.groups.end() || !group->second.changed;
}

bool selected_output_is_lossy(const ImagesWorkspace& images) {
  const ImageEntry* entry = selected(images);
  if (entry == nullptr) return false;
  const core::OutputSettings& out = entry->settings.output;
  switch (out.format) {
    case core::OutputFormat::Jpeg: return true;
    case core::OutputFormat::Png:
    case core::OutputFormat::Tga:
    case core::OutputFormat::Zorb: return false;
    case core::OutputFormat::Webp: return webp_is_lossy(*entry, out.webpLossless);
    // Source names no format of its own, so the source's format decides below.
    case core::OutputFormat::Source: break;
  }
  const core::SourceInfo& source = entry->source_info;
  if (source.format == core::ImageFormat::Jpeg) return true;
  if (source.format != core::ImageFormat::Webp) return false;
  // The source's own flag wins when it is known. With Source output, webpSmallest off and a source
  // marked lossless, the result is !true, so not lossy, whatever out.webpLossless says.
  return webp_is_lossy(*entry, source.webp_lossless.value_or(out.webpLossless));
}

void run_pending_image_ops(ImagesWorkspace& images, const core::ImageCodecs& codecs, core::MessageLog& log) {
  // The exchange empties the slot before the work starts, so a failed conversion is logged once
  // and not tried again on the next frame. It runs ahead of the channel operation, which then
  // starts from the images as the conversion left them.
  if (auto convert = std::exchange(images.pending_hdr_convert, std::nullopt))
    if (auto done = convert_hdr_image(images, convert->first, convert->second, codecs); !done)
      log.push(core::LogLevel::Error, done.error());
  auto op = std::exchange(images.pending_channel_op, std::nullopt);
  if (!op) return;
  if (const auto* combine = std::get_if<CombineRequest>(&*op)) {
    const CombineRequest request = *combine;
    if (auto done = combine_image_channels(images, request, combined_image_name(images, request), codecs, log); !done)
      log.push(core::LogLevel::Error, done.error());
  } else if (auto done = split_image_channels(images, std::get<SplitChannelsOp>(*op).image, codecs, log); !done) {
    log.push(core::LogLevel::Error, done.error());
  }
}

void set_group_sdf_settings(ImagesWorkspace& images, std::string_view key, const core::SdfSettings& settings) {
  const auto group = images.groups.find(std::string(key));
  if (group == images.groups.end() || group->second.settings.sdf == settings) return;
  // Must be read before the next line overwrites the old settings. Going from on to off still
  // needs a run, to take the field out of the preview; off to off with another value changed is
  // stored, but neither marks the group as changed nor queues a job.
  const bool run_again = group->second.settings.sdf.enabled || settings.enabled;
  group->second.settings.sdf = settings;
  if (run_again) group->second.changed = true;
  std::vector<std::uint64_t> members;
  // Members take the settings even when nothing is run again, so they keep agreeing with the
  // group. Ids are gathered here and queued only after the loop, when every member holds the new
  // settings.
  for (ImageEntry& entry : images.entries) {
    if (entry.group != key) continue;
    entry.settings.sdf = settings;
    members.push_back(entry.id);
  }
  if (run_again)
    for (std::uint64_t id : members) queue_image_job(images, id);
}

}  // namespace vantolin::ui
