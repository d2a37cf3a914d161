// The room the filtering and shader combos of filtering.h take on a row of controls.
#pragma once

namespace vantolin::ui {

// Each combo's caption, the spacing after it and a box that holds its longest choice whole.
float texture_filtering_combo_width();
float shading_model_combo_width();

}  // namespace vantolin::ui
