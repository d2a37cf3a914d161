// "Export images to folder": every open image encoded (or taken as it is), a report line per
// file, one folder dialog, then the files written with a summary.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "vantolin-core/common/log.h"
#include "vantolin-ui/images/workspace.h"

namespace vantolin::ui {

class Host;

// Asks for an export in `format` (`kExportOwnFormats` or an `OutputFormat` value); accepted only
// while no export is under way.
bool request_images_export(ImagesWorkspace& images, std::uint8_t format);

// A requested export begins: the files written as they are enter the results at once, the others
// are sent to be encoded. Called once nothing is busy.
void start_requested_export(ImagesWorkspace& images, Host& host, core::MessageLog& log);

// An encoding the collecting export waits for; the report follows its last one. False when the
// export does not wait for this request.
bool take_export_encoding(ImagesWorkspace& images, EncodedAnswer& answer, Host& host, core::MessageLog& log);

// The per-image report from the collected results, then the folder dialog when anything can be
// written.
void export_images_to_folder(ImagesWorkspace& images, Host& host, core::MessageLog& log);

// The folder dialog's answer: the files written into it, existing ones replaced and listed.
void on_images_export_folder(ImagesWorkspace& images, std::uint64_t request,
                             const std::optional<std::filesystem::path>& folder, Host& host, core::MessageLog& log);

}  // namespace vantolin::ui
