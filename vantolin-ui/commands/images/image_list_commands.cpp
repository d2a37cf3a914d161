// The image list commands: import, list, info, select and remove.
#include <filesystem>
#include <memory>
#include <new>
#include <string>

#include "foundation/memory_budget.h"
#include "foundation/number_text.h"
#include "foundation/utf8.h"
#include "vantolin-core/image/smallest/smallest_webp.h"
#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/app/open_paths.h"
#include "vantolin-ui/commands/images/image_commands.h"
#include "vantolin-ui/commands/registry/image_summaries.h"
#include "vantolin-ui/commands/registry/image_target.h"
#include "vantolin-ui/images/close_image.h"
#include "vantolin-ui/images/open_image.h"
#include "vantolin-ui/host/host.h"
#include "vantolin-ui/text/logged_warnings.h"

namespace vantolin::ui {

namespace {

// The name an answer gives the image: its own, or its id text once it is gone.
std::string name_or_id(const ImagesWorkspace& images, std::uint64_t id) {
  const ImageEntry* entry = find_image(images, id);
  return entry != nullptr ? entry->name : image_id_text(id);
}

// The path's last component, trailing "/" and "." steps aside; none when it ends in "..".
std::optional<std::string> last_component(const std::string& path) {
  std::optional<std::string> last;
  // The root is dropped first, so "/" and an empty path leave `last` empty. "a/b/./" walks a, b,
  // "." and an empty part and gives "b"; "a/../b" also gives "b", since only the final step
  // counts.
  for (const std::filesystem::path& part : std::filesystem::path(path).relative_path()) {
    const std::string word = part.string();
    if (word.empty() || word == ".") continue;
    last = word;
  }
  // An empty optional never equals "..", so a path with no usable part falls to the return below,
  // which is also none.
  if (last == "..") return std::nullopt;
  return last;
}

// The sizes line of a result whose WebP was encoded both ways, and which one it kept.
std::optional<std::string> smallest_webp_line(const ImageEntry& entry) {
  // The result is tested before it is dereferenced, and get_if gives null when it holds something
  // other than a preview. Either way there is no line to show.
  const ImagePreview* preview = entry.result ? std::get_if<ImagePreview>(&*entry.result) : nullptr;
  if (preview == nullptr || !preview->smallest_webp) return std::nullopt;
  core::SmallestWebp report;
  report.lossless_size = preview->smallest_webp->lossless;
  report.lossy_size = preview->smallest_webp->lossy;
  // The settings come from the preview, not from the entry's present settings, so the report and
  // the "kept" word below both describe the encode that produced this result.
  report.settings = preview->output_settings;
  return "  webp smallest: " + core::describe_smallest_webp(report) + " — " +
         (preview->output_settings.webpLossless ? "lossless" : "lossy") + " kept";
}

}  // namespace

CommandOutcome image_import_command(App& app, Host& host, const CommandArgs& args) {
  const std::string path(arg_str(args, "path").value_or(""));
  // A path with no usable last part, such as "a/..", is named by its whole text. Only the name
  // goes through lossy_utf8; the file is read by the path as given.
  const std::string name = core::lossy_utf8(last_component(path).value_or(path));
  std::optional<std::uint64_t> id;
  // Taken before anything is read or opened, so the success answer can pick out the warnings this
  // import logged from those already in the log.
  const std::uint64_t mark = app.log.pushed();
  core::forget_memory_need();
  // Covers both reading and opening, since either can run out of memory on a large file. Only
  // bad_alloc is caught here; the id lives outside the block because it is tested after it.
  try {
    core::Result<Bytes> bytes = host.read_file(path);
    if (!bytes) return failed(bytes.error());
    const core::ImageCodecs& codecs = app.image_codecs();
    // The bytes are moved into a shared, constant buffer, so handing them over does not copy the
    // file, and `bytes` must not be read after this line.
    id = open_image_bytes(app.images, name, path, std::make_shared<const Bytes>(std::move(*bytes)), codecs, app.log);
  } catch (const std::bad_alloc&) {
    app.log.push(core::LogLevel::Error, out_of_memory_text(name));
    return failed(out_of_memory_text(name));
  }
  // Opening gives no reason itself, so it is looked up in the log under the same name that was
  // passed to open_image_bytes. With none found the message just ends after the path.
  if (!id) {
    const std::optional<std::string> why = refusal_reason(app.log, name);
    return failed("Could not import " + path + (why ? ": " + *why : "."));
  }
  return done("Loaded " + name + " as " + image_id_text(*id) + "." +
              warning_lines(warnings_logged_since(app.log, mark, name)));
}

CommandOutcome image_list_command(App& app, Host&, const CommandArgs&) {
  const ImagesWorkspace& images = app.images;
  if (images.entries.empty()) return done("No images loaded.");
  std::string out;
  // Rows are numbered by position from 1, not by id, so a number can point to a different image
  // once the list changes. A selected first entry begins "* 1. ", an unselected one has a space
  // for the star.
  for (std::size_t i = 0; i < images.entries.size(); ++i) {
    const ImageEntry& entry = images.entries[i];
    if (i > 0) out += '\n';
    out += images.selection == entry.id ? '*' : ' ';
    out += ' ' + std::to_string(i + 1) + ". " + entry.name + " — " + source_format_name(entry) + ' ' +
           std::to_string(entry.size.width) + "×" + std::to_string(entry.size.height) + ", " +
           core::format_byte_size(source_file_size(entry));
  }
  return done(std::move(out));
}

CommandOutcome image_info_command(App& app, Host&, const CommandArgs& args) {
  const core::Result<std::uint64_t> id = resolve_image_target(app.images, target_arg(args));
  if (!id) return failed(id.error());
  const ImageEntry* entry = find_image(app.images, *id);
  // The target is resolved to an id, not an entry, so the lookup is checked before anything is
  // read through the pointer.
  if (entry == nullptr) return failed("no such image");
  std::string out = entry->name + "  [" + image_id_text(entry->id) + "]";
  out += "\n  " + std::to_string(entry->size.width) + "×" + std::to_string(entry->size.height) + ", " +
         core::format_byte_size(source_file_size(*entry)) + " on disk";
  out += "\n  source: " + core::describe_source_image(entry->source_info);
  // The colour information the decoder passed over; its other warnings were logged at opening.
  if (!entry->source_info.colour_chunks.empty())
    out += "\n  colour: ignored " + join_comma(entry->source_info.colour_chunks) +
           " — every image is treated as sRGB, whatever colour space its file declares";
  // Added only when the current result holds both WebP sizes; otherwise the answer ends with the
  // lines above.
  if (auto line = smallest_webp_line(*entry)) out += "\n" + *line;
  return done(std::move(out));
}

CommandOutcome image_select_command(App& app, Host&, const CommandArgs& args) {
  const core::Result<std::uint64_t> id = resolve_image_target(app.images, target_arg(args));
  if (!id) return failed(id.error());
  // Set only after the target resolves, so a bad target leaves the previous selection in place.
  app.images.selection = *id;
  return done("Selected " + name_or_id(app.images, *id) + ".");
}

CommandOutcome image_remove_command(App& app, Host&, const CommandArgs& args) {
  const core::Result<std::uint64_t> id = resolve_image_target(app.images, target_arg(args));
  if (!id) return failed(id.error());
  // The name is copied out before closing: afterwards the lookup would find no entry and the
  // answer would show the id text instead.
  const std::string name = name_or_id(app.images, *id);
  close_image(app.images, *id);
  return done("Removed " + name + ".");
}

}  // namespace vantolin::ui
