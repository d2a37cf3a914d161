// One model as a scene bundle: its geometry through the bundle converter, each base colour traced
// to the file's image or a slot's image and made ZORB from Images, and the bundle written.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "foundation/result.h"
#include "vantolin-core/common/log.h"
#include "vantolin-core/image/encode/codecs.h"
#include "vantolin-ui/images/workspace.h"
#include "vantolin-ui/models/workspace.h"

namespace vantolin::ui {

class Host;

// The `image_index` of every embedded image the file lists, in order.
std::vector<std::size_t> embedded_image_indices(const SharedBytes& glb);

// "{file} is locked ({status}), so it cannot become ZORB".
std::string locked_texture_message(const ModelTexture& texture);

// The entry as ZORB; its line (led by the five-character `tag`) goes to `lines`.
core::Result<std::vector<std::uint8_t>> encode_texture_as_zorb(const ImageEntry& entry, const std::string& name,
                                                               std::string_view tag, const core::ImageCodecs& codecs,
                                                               std::vector<std::string>& lines);

// The model's bundle in memory, read back before it is returned.
core::Result<ModelBundle> model_to_bundle(const std::vector<ModelEntry>& models, std::uint64_t model,
                                          const ImagesWorkspace& images, const core::ImageCodecs& codecs,
                                          const std::string& exported_at);

// The bundle's lines and its "ok" line.
std::vector<std::string> bundle_summary_lines(const std::filesystem::path& folder, const ModelBundle& bundle);

// Whole or not at all; the outcome is logged. False when nothing was written.
bool write_model_bundle(const Host& host, const std::filesystem::path& folder, const ModelBundle& bundle,
                        core::MessageLog& log);

// The bundle made and written into a new or empty folder at once; its report lines.
core::Result<std::vector<std::string>> save_model_bundle(const ModelsWorkspace& models, std::uint64_t model,
                                                         const std::filesystem::path& folder,
                                                         const ImagesWorkspace& images, const core::ImageCodecs& codecs,
                                                         const Host& host, core::MessageLog& log);

}  // namespace vantolin::ui
