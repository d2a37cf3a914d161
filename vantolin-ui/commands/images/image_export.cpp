// Export planning: which bytes an export of one image writes, and the start of the export commands.
#include "vantolin-ui/commands/images/image_export.h"

#include <utility>

#include "vantolin-ui/commands/registry/image_target.h"
#include "vantolin-ui/images/save_format.h"
#include "vantolin-ui/images/save_image.h"

namespace vantolin::ui {

namespace {

std::string no_image(std::uint64_t id) { return "No image with id \"" + image_id_text(id) + "\"."; }

// Compares the optional itself, so no override matches neither format and falls through to Save,
// as does any format other than Png and Zorb.
ExportCommand command_of(std::optional<core::ImageFormat> format) {
  if (format == core::ImageFormat::Png) return ExportCommand::Png;
  if (format == core::ImageFormat::Zorb) return ExportCommand::Zorb;
  return ExportCommand::Save;
}

}  // namespace

core::Result<std::uint64_t> request_export_encode(ImagesWorkspace& images, std::uint64_t id,
                                                  std::optional<core::ImageFormat> format, bool hash_only) {
  // An empty request is reported as an unknown id, the one failure this function returns.
  const std::optional<std::uint64_t> request = request_image_encode(images, id, format, hash_only);
  if (!request) return core::fail(no_image(id));
  return *request;
}

ExportPlan plan_image_export(ImagesWorkspace& images, std::uint64_t id, std::optional<core::ImageFormat> format,
                             std::string_view label) {
  const ImageEntry* entry = find_image(images, id);
  if (entry == nullptr) return ExportError{no_image(id)};
  // A given format wins over the entry's own save format. For a Png source with a Zorb override
  // this is Zorb, so the test below fails and an encode is queued even for an unchanged image.
  const core::ImageFormat resolved = format.value_or(save_format(*entry));
  // Both halves are needed: a changed group makes the held bytes stale, and a different format
  // makes them the wrong kind of file.
  if (!group_changed(images, *entry) && resolved == entry->source_info.format) {
    const bool painted = entry->painted_bytes != nullptr;
    const SharedBytes& bytes = painted ? entry->painted_bytes : entry->file_bytes;
    // Null bytes still give an unchanged plan, with size 0. The caller's label describes only the
    // opened file, so painted bytes carry their own wording.
    return ExportUnchanged{bytes, bytes ? bytes->size() : 0,
                           painted ? std::string("the painted source as it is") : std::string(label), resolved};
  }
  // The override as given: with none the worker resolves the image's own output format.
  core::Result<std::uint64_t> request = request_export_encode(images, id, format, false);
  if (!request) return ExportError{request.error()};
  return ExportEncoding{*request};
}

CommandOutcome start_image_export(ImagesWorkspace& images, const CommandArgs& args,
                                  std::optional<core::ImageFormat> format, ExportFinisher finish) {
  const core::Result<std::uint64_t> id = resolve_image_target(images, target_arg(args));
  if (!id) return failed(id.error());
  ExportPlan plan = plan_image_export(images, *id, format, "the file as it is — nothing was changed");
  // Planning errors end the command here, which is what keeps an ExportError from reaching
  // `finish`.
  if (const auto* error = std::get_if<ExportError>(&plan)) return failed(error->message);
  // Read before the plan is moved into the ExportStart: the braces initialise left to right, so by
  // the last field `plan` has been moved from.
  const bool as_it_is = std::holds_alternative<ExportUnchanged>(plan);
  return deferred(finish(ExportStart{std::move(plan), *id, command_of(format), as_it_is}));
}

}  // namespace vantolin::ui
