// The "Material values" section of the Models inspector: one entry per material of the selected
// model with its factor rows, Revert and Copy to all; changes are applied after drawing.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "vantolin-ui/models/workspace.h"

namespace vantolin::ui {

struct MaterialRow {
  std::string name;
  core::MaterialFactors values;  // the edit when there is one, else the file's
  std::size_t index = 0;
  bool edited = false;
};

using MaterialChanges = std::vector<std::pair<std::size_t, core::MaterialFactors>>;

std::vector<MaterialRow> material_rows(const ModelEntry& model);

// Equal in every field, floats compared as numbers (a NaN is never equal).
bool same_factors(const core::MaterialFactors& a, const core::MaterialFactors& b);

// The factor rows over a working copy, inside a two-column table.
void material_value_rows(core::MaterialFactors& values, std::uint64_t model_id, std::size_t index);

void material_value_buttons(bool edited, const ModelsWorkspace& models, std::size_t index,
                            core::MaterialFactors& working, const std::vector<MaterialRow>& rows,
                            MaterialChanges& changes);

void material_values_grid(std::uint64_t model_id, std::size_t index, core::MaterialFactors& working, bool edited,
                          const ModelsWorkspace& models, const std::vector<MaterialRow>& rows,
                          MaterialChanges& changes);

// The whole section for the selected model; nothing without one or without materials.
void material_values_section(ModelsWorkspace& models);

}  // namespace vantolin::ui
