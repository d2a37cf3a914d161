// Batch runs: every image and model of one folder through one profile (or each file's recipe)
// into an output folder, one file per step, with a report line per file and a summary.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/result.h"
#include "vantolin-core/common/recipe/profile.h"
#include "vantolin-ui/batch/model_port.h"

namespace vantolin::core {
class ImageCodecs;
class DracoCodec;
}  // namespace vantolin::core

namespace vantolin::ui {

class Host;

enum class BatchFormat : std::uint8_t { Png, Tga, Jpeg, Webp, Zorb, Same, Hubo };

// "png", "tga", "jpeg", "webp", "zorb", "same", "hubo", byte for byte; none otherwise.
std::optional<BatchFormat> parse_batch_format(std::string_view word);

// What one file's processing is given beside the run.
struct BatchCodecs {
  const core::ImageCodecs& images;  // decodes too
  const core::DracoCodec* draco = nullptr;
  const BatchModelPort& models;
};

// A file name as a batch shows it: UTF-8 (a bad sequence replaced), each control character as
// "\x" and two hex digits, so a name cannot break or forge a line of the output.
std::string shown_file_name(std::string_view name);

struct BatchRun {
  std::string folder;
  std::vector<std::string> files;              // as shown: UTF-8, control characters escaped
  std::vector<std::string> file_access_names;  // the same files as the file system names them
  std::size_t cursor = 0;
  bool done = false;
  core::Profile base_profile;
  core::Profile profile;
  std::optional<std::string> out_dir_arg;
  std::optional<BatchFormat> format_arg;
  BatchFormat format = BatchFormat::Same;
  bool cook_hubo = false;
  bool use_recipes = false;
  std::string out_dir;
  std::vector<std::string> written_names;
  std::vector<std::string> lines;
  std::uint64_t written = 0;
  std::uint64_t skipped = 0;
  std::uint64_t failed = 0;
  std::uint64_t bytes_in = 0;
  std::uint64_t bytes_out = 0;

  // Lists the folder; a listing failure is the host's text. An output folder that is the folder
  // itself (after resolving ".", ".." and links) is refused.
  static core::Result<BatchRun> create(const Host& host, std::string folder, core::Profile profile,
                                       std::optional<std::string> out_dir, std::optional<BatchFormat> format);

  // Handles the next file; the lines this step appended.
  std::vector<std::string> step(const Host& host, const BatchCodecs& codecs);
};

// "{parts} into {out_dir}{size}".
std::string format_batch_summary(const BatchRun& run);

// The run's whole text once done: every line, an empty line, the summary.
std::string batch_report_text(const BatchRun& run);

}  // namespace vantolin::ui
