// Exporting models: each model's file with its textures as Images has them, the export step of
// the frame update, the folder and overwrite answers, and the names kept apart.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "foundation/result.h"
#include "vantolin-core/common/log.h"
#include "vantolin-core/image/encode/codecs.h"
#include "vantolin-core/image/image_source.h"
#include "vantolin-core/model/anim/animation_glb.h"
#include "vantolin-ui/images/workspace.h"
#include "vantolin-ui/models/workspace.h"

namespace vantolin::ui {

class Host;

// What one model's export writes.
struct ExportBytes {
  std::vector<std::uint8_t> file_bytes;                  // a .glb, or a .hubo for HUBO output
  std::optional<std::vector<std::uint8_t>> cooked_from;  // HUBO output only: the GLB it was cooked from
};

struct EntryEncoding {
  core::ImageFormat format = core::ImageFormat::Png;
  std::string describe;
  std::vector<std::string> problems;
  std::optional<std::vector<std::uint8_t>> bytes;  // none: the encoder refused the format
};

// One Images entry through a fresh pipeline and the encoder; `format` replaces what its own
// settings choose. Nothing of the entry's cache is used or changed.
core::Result<EntryEncoding> encode_image_entry(const ImageEntry& entry, std::optional<core::ImageFormat> format,
                                               const core::ImageCodecs& codecs);

// PNG, JPEG or WebP for the entry's settings; none when a .glb cannot carry its output.
std::optional<core::ImageFormat> glb_texture_format(const ImageEntry& entry);

// UV islands whose bounds reach outside the unit square; 0 without loaded UVs.
std::uint64_t uv_islands_outside(const ModelEntry& model);

// The model's file with its changed textures and slot images embedded; none when nothing is to
// be written (the reason went to `sink`). Changes nothing.
std::optional<ExportBytes> export_model_glb(const ModelsWorkspace& models, const ModelEntry& model,
                                            const ImagesWorkspace& images, const core::ImageCodecs& codecs,
                                            const core::LineSink& sink);

// The export step of the frame update: a request is served once nothing it depends on is busy.
void run_models_export(ModelsWorkspace& models, const ImagesWorkspace& images, const core::ImageCodecs& codecs,
                       Host& host, core::MessageLog& log);

// The folder dialog's answer (none: cancelled); an answer to another request changes nothing.
void on_export_folder(ModelsWorkspace& models, std::uint64_t request,
                      const std::optional<std::filesystem::path>& folder, Host& host, core::MessageLog& log);

// The "Overwrite files?" answer for a bundle.
void on_overwrite_answer(ModelsWorkspace& models, std::uint64_t request, bool confirmed, Host& host,
                         core::MessageLog& log);

// "{stem}.optimized.glb" or ".hubo" by the recipe's output format.
std::string optimized_file_name(const std::string& model_name, const core::OptimizeSettings& recipe);

// The 64-bit source hash a clip's .hubo is cooked with: over the input bytes, the recipe and the
// clip's settings.
std::uint64_t clip_cook_hash(std::span<const std::uint8_t> input, const core::OptimizeSettings& recipe,
                             const core::AnimationOptimizeSettings& clip);

}  // namespace vantolin::ui
