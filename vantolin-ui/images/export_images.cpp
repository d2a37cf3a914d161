// Exporting every open image into one folder, with the report lines and the summary.
#include "vantolin-ui/images/export_images.h"

#include <algorithm>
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

// Carries an export through the states held in images.export_state: idle, requested, collecting,
// awaiting a folder, and idle again. Starting it puts unchanged files straight into the results
// and sends the rest to the pipeline, whose answers come back through take_export_encoding. Once
// no answer is outstanding, the results are reported in image order, named and held until the
// folder dialog answers. Each step first checks that the state is the one it belongs to, so a late
// or foreign answer changes nothing. Only the last step writes files.
std::string format_label(const ImagesWorkspace& images) {
  if (images.export_format != kExportOwnFormats) {
    const auto named = named_image_format(static_cast<core::OutputFormat>(images.export_format));
    if (named) return "as " + std::string(core::image_format_name(*named));
    return "each in its own format";  // Source
  }
  // Guards the front() below, which needs at least one entry.
  if (images.entries.empty()) return "each in its own format";
  const core::OutputFormat first = images.entries.front().settings.output.format;
  const bool same = std::all_of(images.entries.begin(), images.entries.end(),
                                [&](const ImageEntry& entry) { return entry.settings.output.format == first; });
  const auto named = named_image_format(first);
  // One format is named only when all images share it; a single image that differs gives "each in
  // its own format".
  if (!same || !named) return "each in its own format";
  return "as " + std::string(core::image_format_name(*named));
}

SharedBytes text_bytes(const std::string& text) {
  return std::make_shared<const std::vector<std::uint8_t>>(text.begin(), text.end());
}

std::size_t position_of(const ImagesWorkspace& images, std::uint64_t id) {
  for (std::size_t i = 0; i < images.entries.size(); ++i)
    if (images.entries[i].id == id) return i;
  // An id that is not found gets the position past the end, which sorts its result behind those of
  // the open images.
  return images.entries.size();
}

// No file is written over an open image's source: its name gives way to the next one free in the
// export and not a source either, and the sheet's data then names the image as written.
void keep_sources(const ImagesWorkspace& images, const std::filesystem::path& folder, ExportAwaitingFolder& job,
                  const Host& host, core::MessageLog& log) {
  const auto is_source = [&](const std::string& name) {
    return std::any_of(images.entries.begin(), images.entries.end(),
                       [&](const ImageEntry& entry) { return is_image_source_file(host, folder / name, entry); });
  };
  // Starts with all names of the export, so a replacement cannot collide with a file that comes
  // later in the list.
  std::vector<ExportFile> taken = job.files;
  for (std::size_t i = 0; i < job.files.size(); ++i) {
    ExportFile& file = job.files[i];
    if (!is_source(file.name)) continue;
    std::string name = file.name;
    while (is_source(name)) {
      // Each rejected name is marked as taken; otherwise unique_export_name could offer the same
      // one again and the loop would not end.
      taken.push_back(ExportFile{name, nullptr});
      name = unique_export_name(file.name, taken);
    }
    taken.push_back(ExportFile{name, nullptr});
    log.push(core::LogLevel::Warning, file.name + " is an open image's source, so it is written as " + name + ".");
    file.name = name;
    // The sheet's JSON carries the image's file name, so its bytes are made anew after a rename.
    // The stored indices stay right because files are renamed in place, never added or removed
    // here.
    if (job.sheet_data && job.sheet_data->image_file == i && images.sent_sheet) {
      const ExportSheetData& data = *job.sheet_data;
      job.files[data.data_file].bytes =
          text_bytes(sheet_json_for_size(*images.sent_sheet, name, data.width, data.height));
    }
  }
}

}  // namespace

bool request_images_export(ImagesWorkspace& images, std::uint8_t format) {
  // Refused in any state but idle, so the format of a running export cannot change under it.
  if (!std::holds_alternative<ExportIdle>(images.export_state)) return false;
  images.export_state = ExportRequested{};
  images.export_format = format;
  images.last_export = ExportNotYet{};
  return true;
}

void start_requested_export(ImagesWorkspace& images, Host& host, core::MessageLog& log) {
  if (!std::holds_alternative<ExportRequested>(images.export_state)) return;
  log.push(core::LogLevel::Info,
           "Encoding " + std::to_string(images.entries.size()) + " images " + format_label(images) + "…");
  ExportCollecting collecting;
  for (const ImageEntry& entry : images.entries) {
    const std::uint64_t request = ++images.next_request_id;
    core::Settings settings = entry.settings;
    if (images.export_format != kExportOwnFormats)
      settings.output.format = static_cast<core::OutputFormat>(images.export_format);
    const auto named = named_image_format(settings.output.format);
    // An image goes out without encoding when its settings group is unchanged and the format
    // wanted is unnamed or already the source's. An untouched PNG exported as PNG is taken as it
    // is; exported as another format, it is encoded.
    if (!group_changed(images, entry) && (!named || *named == entry.source_info.format)) {
      const bool painted = entry.painted_bytes != nullptr;
      EncodedFile file;
      file.bytes = painted ? entry.painted_bytes : entry.file_bytes;
      // Missing bytes give size 0 here, and the report later counts the image as skipped.
      file.size = file.bytes ? file.bytes->size() : 0;
      file.description = painted ? "the painted source as it is" : "the file as it is";
      file.format = entry.source_info.format;
      collecting.results.push_back(ExportItem{entry.id, std::move(file)});
      continue;
    }
    // Ties the request number to its image; take_export_encoding accepts only answers whose number
    // is in this map.
    collecting.outstanding.emplace(request, entry.id);
    send_image_job(images.pipeline, EncodeJob{entry.id, request, std::move(settings), entry.source_info.format,
                                              source_webp_lossless(entry), false});
  }
  // Read before the move, after which the map's content can't be relied on.
  const bool waiting = !collecting.outstanding.empty();
  images.export_state = std::move(collecting);
  // With nothing sent, no answer would ever come to trigger the report, so it runs at once. An
  // empty workspace takes this way too.
  if (!waiting) export_images_to_folder(images, host, log);
}

bool take_export_encoding(ImagesWorkspace& images, EncodedAnswer& answer, Host& host, core::MessageLog& log) {
  auto* collecting = std::get_if<ExportCollecting>(&images.export_state);
  if (collecting == nullptr) return false;
  const auto out = collecting->outstanding.find(answer.request);
  // The answer is still untouched at this point, so the caller can offer it elsewhere after a
  // false.
  if (out == collecting->outstanding.end()) return false;
  // Erased on arrival, so a second answer with the same number is not counted twice.
  collecting->outstanding.erase(out);
  collecting->results.push_back(ExportItem{answer.id, std::move(answer.outcome)});
  // This call replaces the export state, so `collecting` must not be used after it.
  if (collecting->outstanding.empty()) export_images_to_folder(images, host, log);
  return true;
}

void export_images_to_folder(ImagesWorkspace& images, Host& host, core::MessageLog& log) {
  // Idle is put in place first, so the early return with nothing to write leaves the workspace
  // ready for a new request.
  ExportState state = std::exchange(images.export_state, ExportIdle{});
  auto* collecting = std::get_if<ExportCollecting>(&state);
  if (collecting == nullptr) return;
  std::vector<ExportItem>& items = collecting->results;
  // Files taken as they are entered the results first and encodings in order of arrival; sorting
  // restores the order of the open images, which also decides who keeps a name when two clash.
  std::stable_sort(items.begin(), items.end(), [&](const ExportItem& a, const ExportItem& b) {
    return position_of(images, a.image) < position_of(images, b.image);
  });
  ExportAwaitingFolder awaiting;
  std::vector<std::string> skips;
  for (ExportItem& item : items) {
    const ImageEntry* entry = find_image(images, item.image);
    // An image closed while the export was collecting drops out without a line or a count.
    if (entry == nullptr) continue;
    if (!item.outcome) {
      log.push(core::LogLevel::Error, "ERROR " + entry->name + ": " + item.outcome.error());
      ++awaiting.failed;
      awaiting.failures.push_back(entry->name + ": " + item.outcome.error());
      continue;
    }
    EncodedFile& file = *item.outcome;
    // An outcome without bytes is no error but a skip: the encoder's first problem, if there is
    // one, becomes the reason.
    if (!file.bytes) {
      const std::string why = "not as " + std::string(core::image_format_name(file.format)) + ": " +
                              (file.problems.empty() ? std::string() : file.problems.front());
      log.push(core::LogLevel::Warning, "skip  " + entry->name + " — " + why);
      ++awaiting.skipped;
      skips.push_back(entry->name + ": " + why);
      continue;
    }
    const std::string name = unique_export_name(output_file_name(*entry, file.format), awaiting.files);
    log.push(core::LogLevel::Info,
             "ok    " + entry->name + " → " + name + "  " + core::format_byte_size(file.bytes->size()));
    // The bytes are moved away here, so their size had to be logged before.
    awaiting.files.push_back(ExportFile{name, std::move(file.bytes)});
    if (!images.sent_sheet || images.sent_sheet->image_id != entry->id) continue;
    std::uint32_t width = images.sent_sheet->width, height = images.sent_sheet->height;
    // A finished result's size wins over the size the sheet was sent with, so the data describes
    // the image at its output size.
    if (entry->result) {
      const PreviewFacts facts = preview_facts(*entry->result);
      width = facts.width;
      height = facts.height;
    }
    const std::string text = sheet_json_for_size(*images.sent_sheet, name, width, height);
    const std::string json_name = unique_export_name(stem_of_file_name(name) + ".json", awaiting.files);
    log.push(core::LogLevel::Info,
             "ok    the sheet's data → " + json_name + "  " + core::format_byte_size(text.size()));
    // Taken between the two pushes: if the image is the third file, size() is 3, so the image is
    // index 2 and the JSON about to be added is index 3.
    awaiting.sheet_data = ExportSheetData{awaiting.files.size() - 1, awaiting.files.size(), width, height};
    awaiting.files.push_back(ExportFile{json_name, text_bytes(text)});
  }
  if (awaiting.files.empty()) {
    log.push(core::LogLevel::Warning, "Nothing could be written — no folder was asked for.");
    std::vector<std::string> reasons = std::move(awaiting.failures);
    reasons.insert(reasons.end(), skips.begin(), skips.end());
    images.last_export = ExportNothingWritten{awaiting.skipped, awaiting.failed, std::move(reasons)};
    return;
  }
  awaiting.request = ++images.next_request_id;
  // Copied because `awaiting` is moved into the state before the number is used again.
  const std::uint64_t request = awaiting.request;
  // The state is set before the dialog opens, so that its answer finds the request it belongs to.
  images.export_state = std::move(awaiting);
  record_request(images.requests, request);
  host.show_dialog(dialog::PickFolder{"Export images to folder", request});
}

void on_images_export_folder(ImagesWorkspace& images, std::uint64_t request,
                             const std::optional<std::filesystem::path>& folder, Host& host, core::MessageLog& log) {
  auto* awaiting = std::get_if<ExportAwaitingFolder>(&images.export_state);
  // An answer to an earlier dialog carries another number and is ignored.
  if (awaiting == nullptr || awaiting->request != request) return;
  ExportAwaitingFolder job = std::move(*awaiting);
  images.export_state = ExportIdle{};
  if (!folder) {
    log.push(core::LogLevel::Info, "Export cancelled — nothing was written.");
    images.last_export = ExportNothingWritten{};
    return;
  }
  // Has to wait until now: whether a name hits a source depends on the folder chosen.
  keep_sources(images, *folder, job, host, log);
  // Failures start from the encoding failures, so 1 failed encoding and 2 failed writes are summed
  // up as 3.
  std::uint64_t written = 0, failed = job.failed, total = 0;
  std::vector<std::string> replaced;
  for (const ExportFile& file : job.files) {
    const std::filesystem::path path = *folder / file.name;
    // Asked before the write, since afterwards the file would exist either way.
    const bool existed = host.exists(path) && !host.is_dir(path);
    const std::span<const std::uint8_t> bytes =
        file.bytes ? std::span<const std::uint8_t>(*file.bytes) : std::span<const std::uint8_t>();
    if (auto done = host.write_file(path, bytes); !done) {
      log.push(core::LogLevel::Error, "ERROR " + file.name + ": " + done.error());
      ++failed;
      job.failures.push_back(file.name + ": " + done.error());
      // One failed write does not stop the rest, and its bytes stay out of the total.
      continue;
    }
    ++written;
    total += bytes.size();
    if (existed) replaced.push_back(file.name);
  }
  log.push(core::LogLevel::Info, "Exported " + std::to_string(written) + " written, " + std::to_string(job.skipped) +
                                     " skipped, " + std::to_string(failed) + " failed into " + folder->string() +
                                     " — " + core::format_byte_size(total) + " total");
  if (!replaced.empty()) {
    std::string names;
    for (const std::string& name : replaced) names += (names.empty() ? "" : ", ") + name;
    log.push(core::LogLevel::Warning, "Replaced " + std::to_string(replaced.size()) + " existing files: " + names);
  }
  images.last_export = ExportWritten{*folder, written, job.skipped, failed, std::move(job.failures)};
}

}  // namespace vantolin::ui
