// The Models lines of the app.status report.
#include "vantolin-ui/models/status.h"

#include "foundation/number_text.h"
#include "vantolin-ui/models/busy.h"
#include "vantolin-ui/text/status_text.h"

namespace vantolin::ui {

void models_status_lines(const ModelsWorkspace& models, std::vector<std::string>& lines) {
  if (models.models.empty()) return;
  std::uint64_t bytes_before = 0, bytes_after = 0, tris_before = 0, tris_after = 0;
  for (const ModelEntry& model : models.models) {
    bytes_before += model.source ? model.source->size() : 0;
    bytes_after += model.optimized ? model.optimized->output.size() : 0;
    const std::uint64_t before = model.before_counts ? model.before_counts->triangles : 0;
    tris_before += before;
    // A model without a finished result counts with its before figures.
    tris_after += model.after_counts ? model.after_counts->triangles : before;
  }
  const std::size_t n = models.models.size();
  lines.push_back("models:  " + status_count(n) + " mesh" + (n == 1 ? "" : "es") +
                  (models_busy(models) ? ", optimizing" : ""));
  lines.push_back(std::string(kStatusIndent) + core::format_byte_size(bytes_before) + " → " +
                  core::format_byte_size(bytes_after) + " (" + status_percent(bytes_before, bytes_after) + "), " +
                  core::format_thousands(tris_before) + " → " + core::format_thousands(tris_after) + " tris");
}

}  // namespace vantolin::ui
