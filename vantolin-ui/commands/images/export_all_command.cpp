// export.all: every open image written into one folder by the Images workspace, and its summary.
#include <algorithm>
#include <string>
#include <variant>

#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/commands/images/image_commands.h"
#include "vantolin-ui/images/export_images.h"

namespace vantolin::ui {

namespace {

// "{} skipped" and "{} failed", each only when above 0, joined by ", ".
std::string counts_text(std::uint64_t skipped, std::uint64_t failed) {
  std::string text;
  if (skipped > 0) text = std::to_string(skipped) + " skipped";
  if (failed > 0) text += (text.empty() ? "" : ", ") + std::to_string(failed) + " failed";
  return text;
}

CommandOutcome export_all_finish(App& app, Host&) {
  const LastExport summary = std::exchange(app.images.last_export, ExportNotYet{});
  if (std::holds_alternative<ExportNotYet>(summary)) return pending();
  if (const auto* nothing = std::get_if<ExportNothingWritten>(&summary)) {
    if (nothing->skipped + nothing->failed == 0) return done("Export cancelled — nothing was written.");
    // Every image was refused before a folder was asked for.
    std::string text = "Nothing was written — " + counts_text(nothing->skipped, nothing->failed) + ".";
    for (const std::string& reason : nothing->reasons) text += "\n  " + reason;
    return failed(text);
  }
  const auto& written = std::get<ExportWritten>(summary);
  std::string text = std::to_string(written.written) + " written into " + written.folder.string();
  if (written.skipped + written.failed > 0) text += ", " + counts_text(written.skipped, written.failed);
  text += ".";
  for (const std::string& failure : written.failures) text += "\n  " + failure;
  // A skipped image is named and the rest still written; a failed file, or none at all, fails the command.
  if (written.failed > 0 || written.written == 0) return failed(text);
  return done(text);
}

}  // namespace

CommandOutcome export_all_command(App& app, Host&, const CommandArgs& args) {
  ImagesWorkspace& images = app.images;
  if (images.entries.empty()) return done("Nothing is loaded.");
  std::uint8_t format = kExportOwnFormats;
  if (const auto word = arg_str(args, "format")) {
    const std::vector<std::string> words = output_format_choices();
    if (const auto it = std::find(words.begin(), words.end(), *word); it != words.end())
      format = static_cast<std::uint8_t>(it - words.begin());
  }
  if (!std::holds_alternative<ExportIdle>(images.export_state)) return failed("an export is already under way");
  request_images_export(images, format);
  return deferred(Continuation(export_all_finish));
}

}  // namespace vantolin::ui
