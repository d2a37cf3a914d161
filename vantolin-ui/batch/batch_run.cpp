// Batch runs: choosing and ordering the files, the output folder, the format rule, one step
// per file and the summary.
#include "vantolin-ui/batch/batch_run.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <utility>

#include "foundation/ascii.h"
#include "foundation/memory_budget.h"
#include "foundation/number_text.h"
#include "foundation/utf8.h"
#include "vantolin-core/common/recipe/recipe_layers.h"
#include "vantolin-ui/batch/batch_file.h"
#include "vantolin-ui/host/host.h"
#include "vantolin-ui/recipe/recipe_files.h"

namespace vantolin::ui {
namespace {

namespace fs = std::filesystem;

// Decides by the text after the last dot, in any case: HERO.PNG is taken, and a name with no dot
// is not. A kind added here also needs a path in `batch_process_file`.
bool is_batch_file_name(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
  const std::string ext = core::ascii_lower(name.substr(dot + 1));
  for (std::string_view kept : {"png", "tga", "jpg", "jpeg", "webp", "zorb", "glb"})
    if (ext == kept) return true;
  return false;
}

// Derives `format` and `cook_hubo` from the format argument and the current profile. It has to run
// again whenever `profile` changes, since recipes can switch the profile from file to file.
void apply_format_rule(BatchRun& run) {
  if (run.format_arg) {
    run.format = *run.format_arg;
  } else {
    switch (run.profile.settings.output.format) {
      case core::OutputFormat::Source: run.format = BatchFormat::Same; break;
      case core::OutputFormat::Png: run.format = BatchFormat::Png; break;
      case core::OutputFormat::Tga: run.format = BatchFormat::Tga; break;
      case core::OutputFormat::Jpeg: run.format = BatchFormat::Jpeg; break;
      case core::OutputFormat::Webp: run.format = BatchFormat::Webp; break;
      case core::OutputFormat::Zorb: run.format = BatchFormat::Zorb; break;
    }
  }
  // The image format and the cooking of models are settled apart. An argument of Png with a
  // profile whose mesh format is Hubo writes images as PNG and still cooks the models. An empty
  // argument equals neither value and falls through to the profile.
  if (run.format_arg == BatchFormat::Hubo) {
    run.cook_hubo = true;
  } else if (run.format_arg == BatchFormat::Same) {
    run.cook_hubo = false;
  } else {
    const std::optional<core::OptimizeSettings> mesh =
        run.profile.has_mesh() ? core::OptimizeSettings::from_json(run.profile.mesh) : std::nullopt;
    // No mesh settings, or ones that do not parse, mean no cooking.
    run.cook_hubo = mesh && mesh->format == core::ModelFormat::Hubo;
  }
}

// Where a path leads once ".", ".." and links are resolved, as far as the host can tell.
fs::path resolved(const Host& host, const fs::path& path) {
  // Falls back on tidying the path's text when the host returns nothing; links are then not
  // followed.
  return host.resolved_path(path).value_or(path.lexically_normal());
}

}  // namespace

std::string shown_file_name(std::string_view name) {
  std::string out;
  // The name is made valid UTF-8 first and escaped after, so a report line cannot be broken by a
  // control character in a file name: a line feed shows as \x0a.
  for (const char c : core::lossy_utf8(name)) {
    // Through unsigned char, because where char is signed the bytes from 0x80 up would be
    // negative, fall under 0x20 and be escaped.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) {
      static constexpr char kHex[] = "0123456789abcdef";
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    } else {
      out += c;
    }
  }
  return out;
}

std::optional<BatchFormat> parse_batch_format(std::string_view word) {
  static constexpr std::pair<std::string_view, BatchFormat> kWords[] = {
      {"png", BatchFormat::Png},   {"tga", BatchFormat::Tga},   {"jpeg", BatchFormat::Jpeg},
      {"webp", BatchFormat::Webp}, {"zorb", BatchFormat::Zorb}, {"same", BatchFormat::Same},
      {"hubo", BatchFormat::Hubo},
  };
  // The match is exact, so "PNG" and "jpg" are not accepted.
  for (const auto& [text, format] : kWords)
    if (word == text) return format;
  return std::nullopt;
}

// Lists and orders the files and settles the output folder and the format, but reads no file
// contents and writes nothing.
core::Result<BatchRun> BatchRun::create(const Host& host, std::string folder, core::Profile profile,
                                        std::optional<std::string> out_dir, std::optional<BatchFormat> format) {
  core::Result<std::vector<FolderEntry>> listing = host.read_dir(folder);
  if (!listing) return core::fail(listing.error());
  BatchRun run;
  std::vector<const FolderEntry*> chosen;
  for (const FolderEntry& entry : *listing)
    if (!entry.is_dir && is_batch_file_name(entry.name)) chosen.push_back(&entry);
  // The order comes from the names, not from the listing, so numbered names such as "a-2.png" fall
  // out the same way on each run over the same folder.
  std::stable_sort(chosen.begin(), chosen.end(),
                   [](const FolderEntry* a, const FolderEntry* b) { return a->access_name() < b->access_name(); });
  for (const FolderEntry* entry : chosen) {
    // The two lists run in parallel: one index gives the name to show and the name to open. They
    // must grow together.
    run.files.push_back(shown_file_name(entry->name));
    run.file_access_names.push_back(entry->access_name());
  }
  if (out_dir) {
    run.out_dir = *out_dir;
  } else {
    // Trailing separators go first, so "art//" gives "art/optimized".
    std::string trimmed = folder;
    while (!trimmed.empty() && (trimmed.back() == '/' || trimmed.back() == '\\')) trimmed.pop_back();
    run.out_dir = trimmed + "/optimized";
  }
  // Results would replace the very files being read.
  if (core::same_path(resolved(host, run.out_dir), resolved(host, folder)))
    return core::fail(run.out_dir +
                      " is the folder being processed: a batch never writes over its sources — choose "
                      "another output folder.");
  // The moves come last because the checks above still read `folder` and `out_dir`. `profile` is
  // copied into `base_profile` before it is moved.
  run.folder = std::move(folder);
  run.base_profile = profile;
  run.profile = std::move(profile);
  run.out_dir_arg = std::move(out_dir);
  run.format_arg = format;
  apply_format_rule(run);
  return run;
}

// Handles at most one file per call and returns just the lines that call added, which also stay in
// `lines`. The caller repeats it until `done`; after that it returns nothing and changes nothing.
std::vector<std::string> BatchRun::step(const Host& host, const BatchCodecs& codecs) {
  if (done) return {};
  if (files.empty()) {
    lines.push_back("No .png, .tga, .jpg, .webp, .zorb or .glb files in " + folder + ".");
    done = true;
    return {lines.back()};
  }
  // An index rather than an iterator, since the appends below may reallocate `lines`.
  const std::size_t first_line = lines.size();
  const std::string name = files[cursor];
  const std::string access = cursor < file_access_names.size() ? file_access_names[cursor] : name;
  // Moved on before any work, so a file that fails is never tried again and `done` is right on
  // every return below.
  cursor += 1;
  if (cursor == files.size()) done = true;

  std::optional<std::string> profile_line;
  // Starts from the base profile each time, so a recipe applies to its own file and does not leak
  // into the next.
  core::Profile chosen = base_profile;
  if (use_recipes) {
    core::Result<std::optional<core::AssetRecipe>> recipe = read_asset_recipe(host, fs::path(folder) / access);
    // A recipe that cannot be read fails the file. Falling back on the base profile would write a
    // result with the wrong settings.
    if (!recipe) {
      failed += 1;
      lines.push_back("ERROR " + name + ": " + recipe.error());
      return {lines.begin() + static_cast<std::ptrdiff_t>(first_line), lines.end()};
    }
    if (*recipe) {
      chosen = (*recipe)->effective;
      profile_line = "      " + name + ": its recipe, " + core::describe_recipe_layers(**recipe) +
                     ((*recipe)->warning ? " (" + *(*recipe)->warning + ")" : "");
    } else {
      profile_line = "      " + name + ": no recipe beside it — through “" + base_profile.name + "”";
    }
  }
  // The profile has to be in place before the format rule, which reads it.
  profile = std::move(chosen);
  apply_format_rule(*this);
  if (profile_line) lines.push_back(*profile_line);

  // Kept outside the try block, so lines reported before an exception survive and appear ahead of
  // the ERROR line.
  std::vector<std::string> file_lines;
  std::optional<std::string> message;
  core::forget_memory_need();
  // Whatever one file throws ends as its message, and the next step goes on with the next file.
  try {
    BatchFileContext context{*this, file_lines, host, codecs};
    core::Result<void> processed = batch_process_file(context, name, access);
    // The ordering of the handlers below matters: bad_alloc derives from std::exception and would
    // be caught by the general one if that came first.
    if (!processed) message = processed.error();
  } catch (const std::bad_alloc&) {
    message = core::out_of_memory_reason();
  } catch (const std::exception& error) {
    message = *error.what() ? std::string(error.what()) : std::string("it could not be processed");
  } catch (...) {
    message = "it could not be processed";
  }
  for (std::string& line : file_lines) lines.push_back(std::move(line));
  if (message) {
    failed += 1;
    lines.push_back("ERROR " + name + ": " + *message);
  }
  return {lines.begin() + static_cast<std::ptrdiff_t>(first_line), lines.end()};
}

std::string format_batch_summary(const BatchRun& run) {
  std::string parts = std::to_string(run.written) + " written";
  if (run.skipped != 0) parts += ", " + std::to_string(run.skipped) + " skipped";
  if (run.failed != 0) parts += ", " + std::to_string(run.failed) + " failed";
  std::string size;
  // Leaves the size part out when nothing was read into a written result, which also avoids
  // dividing by zero. 1000 bytes in and 750 out give "-25.0%".
  if (run.bytes_in != 0) {
    const double change = (static_cast<double>(run.bytes_out) / static_cast<double>(run.bytes_in) - 1) * 100;
    size = " — " + core::format_byte_size(run.bytes_in) + " → " + core::format_byte_size(run.bytes_out) + " (" +
           core::js_to_fixed(change, 1) + "%)";
  }
  return parts + " into " + run.out_dir + size;
}

std::string batch_report_text(const BatchRun& run) {
  std::string text;
  // The line break goes before each line but the first, so the text ends without one and the blank
  // line ahead of the summary stays single.
  for (std::size_t i = 0; i < run.lines.size(); ++i) text += (i ? "\n" : "") + run.lines[i];
  return text + "\n\n" + format_batch_summary(run);
}

}  // namespace vantolin::ui
