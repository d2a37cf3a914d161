// Storing material edits.
#include "vantolin-ui/models/material_values.h"

namespace vantolin::ui {

// Keeps a map of edited factors holding only those that differ from the file's, so giving back the
// file's own values erases the edit. A call that leaves the map unchanged returns true without
// scheduling a re-run.
bool set_material_values(ModelsWorkspace& models, std::uint64_t model_id, std::size_t index,
                         const core::MaterialFactors& values) {
  ModelEntry* model = find_model(models, model_id);
  if (!model || index >= model->materials.size()) return false;
  if (values == model->materials[index].factors) {
    if (model->material_values.erase(index) == 0) return true;
  } else {
    auto [at, added] = model->material_values.try_emplace(index, values);
    if (!added) {
      if (at->second == values) return true;
      at->second = values;
    }
  }
  model->job.schedule(models.now + kReoptimizeDelay);
  return true;
}

}  // namespace vantolin::ui
