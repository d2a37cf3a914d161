// Save of the selected image and one-off encodes: the pending requests by id, the save dialog and
// the write of the chosen file with the sent sheet's description beside it.
#include "vantolin-ui/images/save_image.h"

#include <string>
#include <utility>

#include "foundation/number_text.h"
#include "vantolin-ui/images/output_names.h"
#include "vantolin-ui/images/pipeline_queue.h"
#include "vantolin-ui/images/save_format.h"
#include "vantolin-ui/images/source_file.h"
#include "vantolin-ui/host/host.h"

namespace vantolin::ui {

namespace {

// Joins with single spaces: "a" and "b" give "a b", and an empty list gives an empty text.
std::string joined(const std::vector<std::string>& texts) {
  std::string out;
  for (const std::string& text : texts) out += (out.empty() ? "" : " ") + text;
  return out;
}

std::string write_error(const std::filesystem::path& path, std::string_view reason) {
  return "Could not write " + path.string() + ": " + std::string(reason);
}

// The sent sheet's description beside its saved image, at the size the image was saved at.
void save_sheet_description(const ImagesWorkspace& images, const SentSheet& sheet, const std::filesystem::path& path,
                            Host& host, core::MessageLog& log) {
  std::uint32_t width = sheet.width, height = sheet.height;
  // The sheet's own size is only the fallback. While the image is open and has a result, the size
  // comes from that result, which can differ from the size the sheet was sent at.
  if (const ImageEntry* entry = find_image(images, sheet.image_id); entry && entry->result) {
    const PreviewFacts facts = preview_facts(*entry->result);
    width = facts.width;
    height = facts.height;
  }
  const std::string text = sheet_json_for_size(sheet, path.filename().string(), width, height);
  std::filesystem::path json_path = path;
  // The description takes the image's name with its extension swapped: walk.png gives walk.json in
  // the same folder.
  json_path.replace_extension("json");
  // A sheet saved as x.json: its description would overwrite the image.
  if (json_path == path) {
    log.push(core::LogLevel::Error, write_error(json_path, "that is the image just saved"));
    return;
  }
  const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  // The image itself is already written by now, so a failure here costs only the description and
  // adds an error line.
  if (auto written = host.write_file(json_path, bytes); !written) {
    log.push(core::LogLevel::Error, write_error(json_path, written.error()));
    return;
  }
  log.push(core::LogLevel::Info, "Saved " + json_path.string() + " — the sheet's data, " +
                                     std::to_string(sheet.entries.size()) + " frames, " +
                                     core::format_byte_size(text.size()) + ".");
}

}  // namespace

void save_selected_image(ImagesWorkspace& images, Host& host) {
  if (!images.selection) return;
  const std::uint64_t request = ++images.next_request_id;
  const ImageEntry* entry = find_image(images, *images.selection);
  if (entry == nullptr) return;
  if (!writes_as_is(images, *entry)) {
    // A default PendingSave is not ready: on_save_reply ignores it, and take_save_encoding finds
    // it by this id when the encoding arrives. It is entered before the job goes out, so the
    // answer always has something to match.
    images.pending_saves[request] = PendingSave{};
    send_image_job(images.pipeline, EncodeJob{entry->id, request, entry->settings, entry->source_info.format,
                                              source_webp_lossless(*entry), false});
    return;
  }
  const bool painted = entry->painted_bytes != nullptr;
  // Ready at once, since there is nothing to encode. The save shares the buffer, so replacing the
  // image's content while the dialog is open does not change what gets written.
  images.pending_saves[request] = PendingSave{true, painted ? "the painted source as it is" : "the file as it is",
                                              painted ? entry->painted_bytes : entry->file_bytes, entry->id};
  const core::ImageFormat format = save_format(*entry);
  record_request(images.requests, request);
  // The request id goes out with the dialog and is the key on_save_reply uses to find these bytes
  // again.
  host.show_dialog(dialog::SaveImage{output_file_name(*entry, format), request, format});
}

std::optional<std::uint64_t> request_image_encode(ImagesWorkspace& images, std::uint64_t id,
                                                  std::optional<core::ImageFormat> format, bool hash_only) {
  const ImageEntry* entry = find_image(images, id);
  if (entry == nullptr) return std::nullopt;
  // Works on a copy, so a format asked for this one encode does not change the image's own
  // settings.
  core::Settings settings = entry->settings;
  if (format) settings.output.format = output_format_for(*format);
  const std::uint64_t request = ++images.next_request_id;
  // The slot exists, still empty, before the job is sent, so the id returned can be looked up
  // right away.
  images.encode_requests[request] = std::nullopt;
  send_image_job(images.pipeline, EncodeJob{entry->id, request, std::move(settings), entry->source_info.format,
                                            source_webp_lossless(*entry), hash_only});
  return request;
}

bool take_save_encoding(ImagesWorkspace& images, EncodedAnswer& answer, Host& host, core::MessageLog& log) {
  const auto pending = images.pending_saves.find(answer.request);
  // A save that is already ready takes no second encoding. On false the answer has not been
  // touched, so the caller can still use it for something else.
  if (pending == images.pending_saves.end() || pending->second.ready) return false;
  const ImageEntry* entry = find_image(images, answer.id);
  // The image may have been closed while its encode was out. The save still goes on, with an empty
  // name in messages and in the dialog.
  const std::string name = entry ? entry->name : std::string();
  if (!answer.outcome) {
    images.pending_saves.erase(pending);
    log.push(core::LogLevel::Error, name + ": " + answer.outcome.error());
    return true;
  }
  EncodedFile& file = *answer.outcome;
  // A second kind of failure: the job itself succeeded but produced no bytes, and `problems` says
  // why the image does not fit the format.
  if (!file.bytes) {
    images.pending_saves.erase(pending);
    log.push(core::LogLevel::Error, name + " cannot be saved as " + std::string(core::image_format_name(file.format)) +
                                        ": " + joined(file.problems));
    return true;
  }
  // The note is only a warning; the save continues.
  if (entry && entry->result)
    if (auto note = preview_facts(*entry->result).note) log.push(core::LogLevel::Warning, name + ": " + *note);
  // Turns the waiting save into a ready one under the same id. Only the bytes are moved out of the
  // answer, so file.format is still valid for the dialog below.
  pending->second = PendingSave{true, file.description, std::move(file.bytes), answer.id};
  record_request(images.requests, answer.request);
  host.show_dialog(
      dialog::SaveImage{entry ? output_file_name(*entry, file.format) : std::string(), answer.request, file.format});
  return true;
}

// The last step of both save paths: takes the ready save out of the list, writes its bytes to the
// chosen path and logs the outcome.
void ImagesWorkspace::on_save_reply(std::uint64_t request, const std::optional<std::filesystem::path>& path, Host& host,
                                    core::MessageLog& log) {
  const auto pending = pending_saves.find(request);
  // Unknown ids, and saves still waiting for their encoding, are left as they are.
  if (pending == pending_saves.end() || !pending->second.ready) return;
  // Moved out first, because the erase below destroys the entry that `pending` points to.
  const PendingSave save = std::move(pending->second);
  pending_saves.erase(pending);  // a cancelled dialog drops it too
  if (!path) return;
  // A save never takes the place of the file its image was opened from.
  if (const ImageEntry* entry = find_image(*this, save.image); entry && is_image_source_file(host, *path, *entry)) {
    // The request is already erased, so after this refusal the user has to start the save again to
    // pick another path.
    log.push(core::LogLevel::Error, write_error(*path, kSourceFileReason));
    return;
  }
  // A save without a buffer is written as an empty file instead of dereferencing null.
  const std::span<const std::uint8_t> bytes =
      save.bytes ? std::span<const std::uint8_t>(*save.bytes) : std::span<const std::uint8_t>();
  if (auto written = host.write_file(*path, bytes); !written) {
    log.push(core::LogLevel::Error, write_error(*path, written.error()));
    return;
  }
  log.push(core::LogLevel::Info,
           "Saved " + path->string() + " — " + save.note + ", " + core::format_byte_size(bytes.size()) + ".");
  // Comes after the image has been written, so a failed image save leaves no description behind.
  // Saves of other images skip it.
  if (sent_sheet && sent_sheet->image_id == save.image) save_sheet_description(*this, *sent_sheet, *path, host, log);
}

}  // namespace vantolin::ui
