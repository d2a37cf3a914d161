// The model path: a model's bytes, settings, edited and slot images become the file to
// save and a Draco-free preview; with no geometry setting on, a GLB is kept or has only
// its image bytes exchanged in place.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "foundation/result.h"
#include "vantolin-core/model/gltf/draco/compress.h"
#include "vantolin-core/model/gltf/optimize/cook_result.h"
#include "vantolin-core/model/gltf/document/document.h"
#include "vantolin-core/model/gltf/draco/draco_codec.h"
#include "vantolin-core/model/gltf/edits/edit.h"
#include "vantolin-core/model/gltf/read/read.h"
#include "vantolin-core/model/gltf/edits/slot_images.h"
#include "vantolin-core/common/settings/optimize_settings.h"

namespace vantolin::core {

struct DracoCompressed {
  std::vector<std::uint8_t> glb;
  std::vector<std::string> warnings;
};

// Compresses a document (not changed) into a Draco GLB, or the message why not.
using DracoCompressor = std::function<Result<DracoCompressed>(const GltfDocument&, const DracoEncodeOptions&)>;

// The Draco handles a caller has; either may be missing.
struct DracoCodecs {
  const DracoDecoder* decoder = nullptr;
  DracoCompressor encoder;
};

// Cooks a Draco-free GLB with the whole settings and their fingerprint.
using HuboCook =
    std::function<Result<CookResult>(std::span<const std::uint8_t> glb, const OptimizeSettings&, std::uint64_t)>;

struct OptimizeOutput {
  std::vector<std::uint8_t> preview;
  std::vector<std::uint8_t> output;
  std::vector<std::string> notes;  // in the order they were added
  std::optional<CookReport> cook;
  std::optional<std::vector<std::uint8_t>> cooked_glb;
  std::uint64_t output_size = 0;
  bool in_place = false;  // the input itself, or it with image bytes exchanged in place
};

// Everything one call may use beside the model and its settings.
struct OptimizeInputs {
  std::span<const EditedImage> edited_images;
  std::span<const SlotImage> slot_images;
  DracoCodecs draco;
  HuboCook cook;  // none: HUBO output is refused; `cook_with_settings` is the real one
  GltfReadLimits limits;
};

// Any failure reads "optimize failed: {}". The input is only read.
Result<OptimizeOutput> optimize_model(std::span<const std::uint8_t> input, const OptimizeSettings& settings,
                                      const OptimizeInputs& inputs);

// A GLB or glTF model as a GLB without Draco; failures read "decode failed: {}".
Result<std::vector<std::uint8_t>> decode_draco_glb(std::span<const std::uint8_t> model, const DracoDecoder* decoder,
                                                   const GltfReadLimits& limits = {});
// A GLB file as a GLB without Draco; messages are passed on as they are.
Result<std::vector<std::uint8_t>> decode_draco_preview(std::span<const std::uint8_t> glb, const DracoDecoder* decoder,
                                                       const GltfReadLimits& limits = {});

// FNV-1a over the input bytes, then the settings text.
std::uint64_t settings_fingerprint(std::span<const std::uint8_t> input, const OptimizeSettings& settings);

struct PatchedGlb {
  std::vector<std::uint8_t> glb;
  std::vector<std::string> notes;
};

// The GLB with the changed images' bytes exchanged inside its BIN chunk, later data moved
// by multiples of 8 and the JSON offsets, lengths and media types corrected; none (a
// decline) for any file where that could disturb other data. Image copies count against
// the budget.
std::optional<PatchedGlb> patch_glb_images(std::span<const std::uint8_t> glb, std::span<const EditedImage> edits,
                                           const GltfReadLimits& limits = {});

}  // namespace vantolin::core
