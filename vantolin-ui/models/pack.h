// Packing open models into one and splitting one into its parts, each result opened as a new
// model, and the panel request run after the workspace was drawn.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "foundation/result.h"
#include "vantolin-core/common/log.h"
#include "vantolin-core/image/encode/codecs.h"
#include "vantolin-core/model/gltf/atlas/atlas.h"
#include "vantolin-core/model/gltf/document/document.h"
#include "vantolin-ui/images/workspace.h"
#include "vantolin-ui/models/workspace.h"

namespace vantolin::ui {

// The last path component's part before its last "."; a lone leading "." keeps it whole.
std::string file_stem_text(const std::string& name);

// What a pack name may be as a model and a file: one component, no colon or control character.
std::string pack_file_name(const std::string& name);

// The part name as a file name piece: separators and the other reserved characters as "_",
// control characters dropped.
std::string part_file_piece(const std::string& part);

// Encoded bytes to RGBA8 for the atlas; none when they do not decode.
core::AtlasDecode atlas_decoder(const core::ImageDecoders& decoders);

struct PackSource {
  std::string stem;
  core::GltfDocument document;
};

// What export would write for the model, read as a document.
core::Result<PackSource> load_model_for_pack(const ModelsWorkspace& models, std::uint64_t model,
                                             const ImagesWorkspace& images, const core::ImageCodecs& codecs,
                                             core::MessageLog& log);

// The part names of the model as it is now.
core::Result<std::vector<std::string>> list_model_parts(const ModelsWorkspace& models, std::uint64_t model);

// The ids of the models opened from the parts.
core::Result<std::vector<std::uint64_t>> split_model(ModelsWorkspace& models, std::uint64_t model,
                                                     ImagesWorkspace& images, const core::ImageCodecs& codecs,
                                                     core::MessageLog& log);

// The new model's id.
core::Result<std::uint64_t> pack_models(ModelsWorkspace& models, const std::vector<std::uint64_t>& ids,
                                        const std::string& name, ImagesWorkspace& images,
                                        const core::ImageCodecs& codecs, core::MessageLog& log);

// The open models not left out, in list order.
std::vector<std::uint64_t> pack_ids(const ModelsWorkspace& models);

// "{stem}_packed.glb" for one model, else "combined.glb".
std::string pack_name_for(const ModelsWorkspace& models, const std::vector<std::uint64_t>& ids);

// Takes the panel's request and runs it; failures are logged as "Pack: " or "Split: ".
void run_pending_pack(ModelsWorkspace& models, ImagesWorkspace& images, const core::ImageCodecs& codecs,
                      core::MessageLog& log);

}  // namespace vantolin::ui
