// export.all: every open image written into one folder by the Images workspace, and its summary.
#include <algorithm>
#include <string>
#include <variant>

#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/commands/image_commands.h"
#include "vantolin-ui/images/export_images.h"

namespace vantolin::ui {

namespace {

// Starts an export of the open images and reports on it once a summary appears in last_export. The
// command makes the request and defers to a continuation, which stays pending while last_export
// holds ExportNotYet. Taking the summary swaps ExportNotYet back in, so one result is reported
// once and cannot answer a later export.
CommandOutcome export_all_finish(App& app, Host&) {
  const LastExport summary = std::exchange(app.images.last_export, ExportNotYet{});
  if (std::holds_alternative<ExportNotYet>(summary)) return pending();
  const auto* written = std::get_if<ExportWritten>(&summary);
  if (written == nullptr) return done("Export cancelled — nothing was written.");
  std::string text = std::to_string(written->written) + " written into " + written->folder.string();
  if (written->skipped > 0) text += ", " + std::to_string(written->skipped) + " skipped";
  if (written->failed > 0) text += ", " + std::to_string(written->failed) + " failed";
  text += ".";
  for (const std::string& failure : written->failures) text += "\n  " + failure;
  return done(text);
}

}  // namespace

CommandOutcome export_all_command(App& app, Host&, const CommandArgs& args) {
  ImagesWorkspace& images = app.images;
  if (images.entries.empty()) return done("Nothing is loaded.");
  std::uint8_t format = kExportOwnFormats;
  if (const auto word = arg_str(args, "format")) {
    // The format is passed on as its position in this list; a word not found leaves
    // kExportOwnFormats.
    const std::vector<std::string> words = output_format_choices();
    if (const auto it = std::find(words.begin(), words.end(), *word); it != words.end())
      format = static_cast<std::uint8_t>(it - words.begin());
  }
  // Tested before the request, so a second command cannot disturb a running export.
  if (!std::holds_alternative<ExportIdle>(images.export_state)) return failed("an export is already under way");
  request_images_export(images, format);
  return deferred(Continuation(export_all_finish));
}

}  // namespace vantolin::ui
