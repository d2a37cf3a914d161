// The clip fixes panel: every control of a clip's optimiser settings, on the host's working copy.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vantolin-core/common/settings/animation_settings.h"
#include "vantolin-core/model/anim/report.h"

namespace vantolin::ui {

// What the fixes panel is given each frame.
struct ClipFixesInputs {
  bool has_clip = false;
  bool changed = false;  // set by any control that changes the working copy
  core::AnimationOptimizeSettings* working = nullptr;
  std::optional<core::ClipReport> outcome;  // the previewed animation's, in the latest result
  std::vector<std::string> animated_nodes;
  bool has_result = false;
  std::optional<std::string> root_name;  // the root the result used
  double rig_size = 0;
  bool rig_resolved = false;
  bool has_mesh = false;
};

// The value row and a slider under it, snapped to the step; true when the stored value changed.
bool settings_slider_row(std::string_view label, const std::string& value_text, std::string_view hover, double& value,
                         double minimum, double maximum, double step);
// Enabled only while the condition holds; otherwise the note is its hover text and it reports no change.
bool conditional_checkbox(bool& value, std::string_view label, bool condition, std::string_view hover,
                          std::string_view note);

void clip_fixes_panel(ClipFixesInputs& in);

}  // namespace vantolin::ui
