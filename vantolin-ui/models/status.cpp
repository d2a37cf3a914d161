// The Models lines of the app.status report.
#include "vantolin-ui/models/status.h"

#include "foundation/number_text.h"
#include "vantolin-ui/models/busy.h"
#include "vantolin-ui/models/view_scenes.h"
#include "vantolin-ui/text/status_text.h"

namespace vantolin::ui {

// Adds nothing when no model is open, otherwise two lines, appended after whatever `lines` already
// holds. The totals cover all models, not just the selected one.
void models_status_lines(const ModelsWorkspace& models, const ImagesWorkspace& images,
                         std::vector<std::string>& lines) {
  if (models.models.empty()) return;
  std::uint64_t bytes_before = 0;
  // A model without its source bytes counts as zero, so the pointer is tested before use.
  for (const ModelEntry& model : models.models) bytes_before += model.source ? model.source->size() : 0;
  const std::uint64_t bytes_after = output_bytes(models, images);
  // When there are no totals, the empty ModelCounts makes the figure 0, so the line keeps its
  // shape.
  const std::uint64_t tris_before = model_totals(models, false).value_or(ModelCounts{}).triangles;
  const std::uint64_t tris_after = model_totals(models, true).value_or(ModelCounts{}).triangles;
  const std::size_t n = models.models.size();
  lines.push_back("models:  " + status_count(n) + " mesh" + (n == 1 ? "" : "es") +
                  (models_busy(models) ? ", optimizing" : ""));
  lines.push_back(std::string(kStatusIndent) + core::format_byte_size(bytes_before) + " → " +
                  core::format_byte_size(bytes_after) + " (" + status_percent(bytes_before, bytes_after) + "), " +
                  core::format_thousands(tris_before) + " → " + core::format_thousands(tris_after) + " tris");
}

}  // namespace vantolin::ui
