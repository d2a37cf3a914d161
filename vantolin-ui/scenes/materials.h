// Changing one shading parameter of one material of the open scene, as one undo step per drag.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "foundation/result.h"
#include "vantolin-core/model/scene/material_edit.h"

namespace vantolin::ui {

struct OpenScene;

// True when scene.json changed, false for an unknown key or material or an equal value; the
// value's own check fails with its message and changes nothing. Edits sharing a merge token,
// material and key fold into the newest undo step.
core::Result<bool> set_scene_material_field(OpenScene& scene, std::string_view material, std::string_view key,
                                            const core::MaterialValue& value, std::optional<std::uint64_t> merge_token);

}  // namespace vantolin::ui
