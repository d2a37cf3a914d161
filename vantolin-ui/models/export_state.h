// The Models export's state: what was asked for, the prepared files or bundle waiting for a
// folder or an overwrite answer, and the outcome of the last export.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "vantolin-core/common/settings/animation_settings.h"

namespace vantolin::ui {

// One file of a prepared scene bundle: a path relative to the bundle folder, and its bytes.
struct ModelBundleFile {
  std::string name;
  std::vector<std::uint8_t> bytes;
};

struct ModelBundle {
  std::string name;  // the model's name, with its extension
  std::vector<ModelBundleFile> files;
  std::vector<std::string> lines;  // one per texture made ZORB, then the converter's notes
  std::uint64_t mesh_count = 0;
  std::uint64_t triangle_count = 0;
  std::uint64_t texture_count = 0;
};

struct PreparedFile {
  std::string name;  // inside the folder still to be chosen
  std::vector<std::uint8_t> bytes;
  std::string model;              // the model's name, for its report line
  std::uint64_t source_size = 0;  // of the file the model was opened from
  std::size_t line = 0;           // where its report line goes, once the file is written or not
};

namespace model_export {
struct Idle {};
struct ExportAll {};
struct AwaitingExportFolder {
  std::vector<PreparedFile> files;
  std::vector<std::string> report;
  std::uint64_t request = 0;
  std::uint64_t asked = 0;  // models the export was asked for, those that could not be prepared too
};
struct Bundle {
  std::uint64_t model = 0;
};
struct AwaitingBundleFolder {
  ModelBundle bundle;
  std::uint64_t request = 0;
};
struct AwaitingOverwrite {
  std::filesystem::path folder;
  ModelBundle bundle;
  std::uint64_t request = 0;
};
}  // namespace model_export

using ModelExportState =
    std::variant<model_export::Idle, model_export::ExportAll, model_export::AwaitingExportFolder, model_export::Bundle,
                 model_export::AwaitingBundleFolder, model_export::AwaitingOverwrite>;

// The outcome of the last models export.
struct ModelExportReport {
  std::vector<std::string> lines;
  std::optional<std::filesystem::path> folder;  // none: cancelled, or no folder was asked for
  std::uint64_t written = 0;
  bool folder_asked = true;              // false when nothing could be prepared, so no dialog was shown
  std::vector<std::string> not_written;  // the reason of each file that could not be written
  std::uint64_t asked = 0;               // models the export was asked for
};

// An Animations clip that an export carries into the model of the same file.
struct AnimationSource {
  std::string content_key;  // of the file the clip came from
  std::string name;
  std::shared_ptr<const std::vector<std::uint8_t>> clip_bytes;  // the optimised clip; none before its first run
  core::AnimationOptimizeSettings settings;
};

}  // namespace vantolin::ui
