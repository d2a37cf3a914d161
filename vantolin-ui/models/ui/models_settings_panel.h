// The Models settings panel: simplify, Draco, normals and the output section with the HUBO
// precision rows and cook report. It edits a copy and only reports that it changed.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>

#include "vantolin-core/common/settings/optimize_settings.h"
#include "vantolin-core/model/gltf/optimize/cook_result.h"
#include "vantolin-ui/models/screen_rules.h"

namespace vantolin::ui {

struct ModelsPanelContext {
  bool changed = false;
  core::OptimizeSettings settings;
  std::map<std::string, std::string>* draco_bits_text = nullptr;
  const core::CookReport* cook_report = nullptr;
};

void models_settings_panel(ModelsPanelContext& context);

// The label of the slider is drawn by the caller; the id stays fixed while the label changes.
// The value is snapped to the step; true when the stored value changed.
bool labelled_slider_f64(const char* id, double& value, double minimum, double maximum, double step);

// One precision row: the mode drop-down and, for a mode with a value, its number field.
std::optional<PrecisionChoice> hubo_precision_row(PrecisionRow row, PrecisionChoice current);

// The Output section after its heading.
void models_output_section(ModelsPanelContext& context);

// The model row's name and triangle summary.
struct ModelEntry;
void model_summary_label(const ModelEntry& model);

}  // namespace vantolin::ui
