// The single-image export commands: export.save, export.png and export.zorb, from plan to written file.
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/number_text.h"
#include "vantolin-core/common/log.h"
#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/host/dialog_replies.h"
#include "vantolin-ui/host/write_failure.h"
#include "vantolin-ui/commands/images/image_commands.h"
#include "vantolin-ui/commands/images/image_export.h"
#include "vantolin-ui/images/output_names.h"
#include "vantolin-ui/images/sent_sheet.h"
#include "vantolin-ui/images/source_file.h"

namespace vantolin::ui {

// Saves one image through a dialog, in steps that are polled until the file is written. The three
// commands differ only in the format they hand to start_image_export. Their shared continuation
// waits for an encoding if one is out, shows the dialog, waits for the reply, and writes the image
// and any sheet data that goes with it. Encodings arrive through encode_requests and are taken
// once: reading an answer erases its entry, while an unknown or unanswered request gives nothing.
std::optional<EncodedAnswer> take_encode_result(ImagesWorkspace& images, std::uint64_t request) {
  const auto it = images.encode_requests.find(request);
  if (it == images.encode_requests.end() || !it->second) return std::nullopt;
  EncodedAnswer answer = std::move(*it->second);
  images.encode_requests.erase(it);
  return answer;
}

namespace {

std::string lines_of(std::string head, const std::vector<std::string>& reasons) {
  for (const std::string& reason : reasons) head += "\n  - " + reason;
  return head;
}

std::string joined_lines(const std::vector<std::string>& texts) {
  std::string out;
  for (const std::string& text : texts) out += (out.empty() ? "" : "\n") + text;
  return out;
}

// The bytes in hand, whether the file as it is or a finished encoding (its description as the label).
using Ready = ExportUnchanged;

// The state of one save between polls. An empty dialog means the bytes are still being made ready;
// ready must be filled before the dialog is shown, since its format is read there.
struct ExportImageFinish {
  std::optional<std::uint64_t> encoding;  // the request still out
  std::optional<Ready> ready;
  std::optional<std::uint64_t> dialog;
  std::uint64_t image = 0;
  bool as_it_is = false;
  ExportCommand command = ExportCommand::Save;

  // An unchanged file goes to the dialog on the first call. With an encoding, calls return pending
  // until the answer is in, and the call that takes it also shows the dialog.
  CommandOutcome operator()(App& app, Host& host) {
    if (!dialog) {
      if (encoding) {
        std::optional<EncodedAnswer> answer = take_encode_result(app.images, *encoding);
        if (!answer) return pending();
        if (!answer->outcome) return failed(answer->outcome.error());
        EncodedFile& file = *answer->outcome;
        // An encoding can finish without an error and still hold no file, so this ends the command
        // before a dialog appears.
        if (file.refused || !file.bytes) {
          if (command == ExportCommand::Png) return failed(joined_lines(file.problems));
          // Nothing is written, so the command did not do what it was asked.
          return failed(
              lines_of("Not writable as " + std::string(core::image_format_name(file.format)) + ":", file.problems));
        }
        ready = Ready{std::move(file.bytes), file.size, std::move(file.description), file.format};
        encoding.reset();
      }
      // Recorded before the dialog is shown, so the request is already known when its reply comes.
      dialog = ++app.dialogs.next_request_id;
      record_request(app.dialogs.requests, *dialog);
      // Looked up by id at each step, because the image may be removed between polls. The save can
      // go on without it, as ready holds the bytes; only the suggested name is then empty.
      const ImageEntry* entry = find_image(app.images, image);
      host.show_dialog(
          dialog::SaveImage{entry ? output_file_name(*entry, ready->format) : std::string(), *dialog, ready->format});
      return pending();
    }
    const std::optional<DialogReply> reply = take_dialog_reply(app.dialogs, *dialog);
    if (!reply) return pending();
    // Any other reply, or a pick without a path, counts as a cancel, which is not a failure.
    const auto* picked = std::get_if<dialog::SavePicked>(&*reply);
    if (picked == nullptr || !picked->path) return done("Save cancelled.");
    const std::filesystem::path& path = *picked->path;
    if (const ImageEntry* entry = find_image(app.images, image); entry && is_image_source_file(host, path, *entry))
      return failed(could_not_write(path, kSourceFileReason));
    const std::span<const std::uint8_t> bytes =
        ready->bytes ? std::span<const std::uint8_t>(*ready->bytes) : std::span<const std::uint8_t>();
    if (auto written = host.write_file(path, bytes); !written) return failed(could_not_write(path, written.error()));
    app.log.push(core::LogLevel::Info,
                 "Saved " + path.string() + " — " + ready->label + ", " + core::format_byte_size(ready->size) + ".");
    // The image is already written here, so a failure with the sheet fails the command but leaves
    // the image in place.
    if (auto sheet = write_sheet_data(app, host, path); !sheet.ok()) return failed(sheet.error());
    if (command != ExportCommand::Save) return done("Saved " + path.string() + ".");
    return done("Saved " + path.string() + " — " + (as_it_is ? std::string("the file as it is") : ready->label) + ", " +
                core::format_byte_size(ready->size) + ".");
  }

  // The sent sheet's data beside its image, at the size of the image's current result.
  core::Result<void> write_sheet_data(App& app, Host& host, const std::filesystem::path& path) const {
    // Having no sheet, or one that belongs to another image, is a success with nothing to write.
    const std::optional<SentSheet>& sheet = app.images.sent_sheet;
    if (!sheet || sheet->image_id != image) return core::ok();
    // The sheet's own size is used only when the image has no result. A sheet of 1024 whose result
    // is 512 gets data for 512.
    std::uint32_t width = sheet->width, height = sheet->height;
    if (const ImageEntry* entry = find_image(app.images, image); entry && entry->result) {
      const PreviewFacts facts = preview_facts(*entry->result);
      width = facts.width;
      height = facts.height;
    }
    std::filesystem::path json_path = path;
    json_path.replace_extension("json");
    // A picture saved as x.json would be overwritten by its own data.
    if (json_path == path) {
      app.log.push(core::LogLevel::Warning,
                   "The sheet's data was not written: " + path.string() + " is the image just saved.");
      return core::ok();
    }
    const std::string text = sheet_json_for_size(*sheet, path.filename().string(), width, height);
    const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    if (auto written = host.write_file(json_path, bytes); !written)
      return core::fail(could_not_write(json_path, written.error()));
    app.log.push(core::LogLevel::Info,
                 "Saved " + json_path.string() + " — the sheet's data, " + core::format_byte_size(text.size()) + ".");
    return core::ok();
  }
};

// An unchanged file is moved in as ready; an encoding leaves just its request id to wait on.
Continuation export_image_finish(ExportStart start) {
  ExportImageFinish finish;
  finish.image = start.image;
  finish.as_it_is = start.as_it_is;
  finish.command = start.command;
  if (auto* unchanged = std::get_if<ExportUnchanged>(&start.plan)) finish.ready = std::move(*unchanged);
  else if (const auto* encoding = std::get_if<ExportEncoding>(&start.plan)) finish.encoding = encoding->request;
  return Continuation(std::move(finish));
}

}  // namespace

CommandOutcome export_save_command(App& app, Host&, const CommandArgs& args) {
  return start_image_export(app.images, args, std::nullopt, export_image_finish);
}

CommandOutcome export_png_command(App& app, Host&, const CommandArgs& args) {
  return start_image_export(app.images, args, core::ImageFormat::Png, export_image_finish);
}

CommandOutcome export_zorb_command(App& app, Host&, const CommandArgs& args) {
  return start_image_export(app.images, args, core::ImageFormat::Zorb, export_image_finish);
}

}  // namespace vantolin::ui
