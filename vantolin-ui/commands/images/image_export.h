// Planning the export of one image: its file as it is, or a fresh encoding from the pipeline worker.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "foundation/result.h"
#include "vantolin-core/image/image_source.h"
#include "vantolin-ui/records/records.h"
#include "vantolin-ui/images/workspace.h"

namespace vantolin::ui {

// Bytes written as they are; `format` is the source's.
struct ExportUnchanged {
  SharedBytes bytes;
  std::uint64_t size = 0;
  std::string label;
  core::ImageFormat format = core::ImageFormat::Png;
};
// An encode sent to the pipeline worker, answered in `encode_requests` under this id.
struct ExportEncoding {
  std::uint64_t request = 0;
};
struct ExportError {
  std::string message;
};
using ExportPlan = std::variant<ExportUnchanged, ExportEncoding, ExportError>;

// Which command started an export; its number is the override it passes.
enum class ExportCommand : std::uint8_t { Save = 0, Png = 1, Zorb = 2 };

// What the rest of a single-image export starts from: never an `ExportError` plan.
struct ExportStart {
  ExportPlan plan;
  std::uint64_t image = 0;
  ExportCommand command = ExportCommand::Save;
  bool as_it_is = false;  // the bytes were in hand from the start
};

// The continuation that takes an export from its plan to the written file.
using ExportFinisher = Continuation (*)(ExportStart start);

// Sends an Encode of the image (in `format` when given); its request id, or "No image with id".
core::Result<std::uint64_t> request_export_encode(ImagesWorkspace& images, std::uint64_t id,
                                                  std::optional<core::ImageFormat> format, bool hash_only);

// The image's file as it is when its group is unchanged and it resolves to its source's format
// (the painted source once painted, else the file with `label`); else a queued encode.
ExportPlan plan_image_export(ImagesWorkspace& images, std::uint64_t id, std::optional<core::ImageFormat> format,
                             std::string_view label);

// The shared start of export.save (no override), export.png (Png) and export.zorb (Zorb):
// the `target` resolved and planned, then deferred to `finish`.
CommandOutcome start_image_export(ImagesWorkspace& images, const CommandArgs& args,
                                  std::optional<core::ImageFormat> format, ExportFinisher finish);

}  // namespace vantolin::ui
