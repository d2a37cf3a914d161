// What a batch run needs of the model code, as one small port that the application fills: an
// empty entry means this build cannot do that step, and the model fails with a plain reason.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "foundation/result.h"
#include "vantolin-core/common/settings/animation_settings.h"
#include "vantolin-core/common/settings/optimize_settings.h"

namespace vantolin::core {
class DracoCodec;
}

namespace vantolin::ui {

using BatchBytes = std::vector<std::uint8_t>;
using BatchByteView = std::span<const std::uint8_t>;

// What a glTF binary holds, as far as the batch chooses its branch.
struct BatchGlbFacts {
  std::uint64_t vertices = 0;
  std::uint64_t animations = 0;
};

// One texture of a model's material slots.
struct BatchModelTexture {
  std::size_t image = 0;  // the model's image index
  std::string name;
  BatchBytes bytes;
  std::optional<std::string> lock;  // the model code's lock note, when it reads the texture
};

// A texture's new bytes: "image/png", "image/jpeg" or "image/webp".
struct BatchTextureEdit {
  std::size_t image = 0;
  BatchBytes bytes;
  std::string mime;
};

struct BatchModelResult {
  BatchBytes bytes;                        // HUBO when the settings' format is hubo, else a GLB
  std::optional<BatchBytes> intermediate;  // the GLB cooked, for a HUBO result
  std::vector<std::string> notes;
};

struct BatchAnimationResult {
  BatchBytes bytes;
  std::uint64_t animations = 0;
  bool geometry_stripped = false;
};

using BatchLineSink = std::function<void(std::string)>;

struct BatchModelPort {
  // None: not a usable glTF binary.
  std::function<std::optional<BatchGlbFacts>(BatchByteView)> inspect_glb;
  std::function<std::vector<BatchModelTexture>(BatchByteView)> read_model_textures;
  // Why a texture is left alone (cannot be decoded, not a colour texture, unused); none: re-encode.
  std::function<std::optional<std::string>(const BatchModelTexture&)> texture_status_label;
  std::function<core::Result<BatchModelResult>(BatchByteView, const core::OptimizeSettings&,
                                               std::span<const BatchTextureEdit>, const core::DracoCodec*)>
      optimize_model;
  std::function<core::Result<BatchAnimationResult>(BatchByteView glb, std::optional<BatchByteView> rig,
                                                   const core::AnimationOptimizeSettings&)>
      optimize_animation_glb;
  // Writes its own "anim  " or "WARN  " line; on failure gives back `mesh_result`.
  std::function<BatchBytes(BatchByteView mesh_result, BatchByteView rig, const core::AnimationOptimizeSettings&,
                           const std::string& name, const BatchLineSink&)>
      optimize_animation_over_mesh;
  std::function<core::Result<BatchBytes>(BatchByteView glb, const core::OptimizeSettings&, std::uint64_t hash)>
      cook_hubo;
};

}  // namespace vantolin::ui
