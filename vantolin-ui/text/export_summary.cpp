// The closing line of an export into a folder.
#include "vantolin-ui/text/export_summary.h"

#include <algorithm>

namespace vantolin::ui {

// Builds the closing sentence of a folder export, either with its counts or for a run that
// prepared nothing. Refusals are counted, but only the first one's reason is quoted.
std::string folder_export_summary(const FolderExportCounts& counts, const std::filesystem::path& folder) {
  std::string summary = std::to_string(counts.written) + " written into " + folder.string();
  if (!counts.not_written.empty())
    summary +=
        "; " + std::to_string(counts.not_written.size()) + " not written \xE2\x80\x94 " + counts.not_written.front();
  const std::uint64_t reached = counts.written + counts.not_written.size();
  // With 10 asked, 6 written and 2 refused, reached is 8 and 2 are reported. The comparison also
  // keeps the unsigned subtraction from wrapping.
  if (counts.asked > reached)
    summary += "; " + std::to_string(counts.asked - reached) + " not exported \xE2\x80\x94 the lines above say why";
  return summary + ".";
}

std::string nothing_exported_text(std::uint64_t asked, std::string_view what) {
  return "Nothing was written \xE2\x80\x94 none of the " + std::to_string(asked) + " " + std::string(what) +
         " could be exported.";
}

}  // namespace vantolin::ui
