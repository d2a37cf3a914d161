// Edited material factors of a model: kept only where they differ from the file's, each change
// re-running the model's optimisation.
#pragma once

#include <cstdint>

#include "vantolin-ui/models/workspace.h"

namespace vantolin::ui {

// Stores the values of one material, dropping the edit when they equal the file's; a change
// schedules a re-run. False when the model or the material does not exist.
bool set_material_values(ModelsWorkspace& models, std::uint64_t model_id, std::size_t index,
                         const core::MaterialFactors& values);

}  // namespace vantolin::ui
