// Walking the seams: finding one, the ranges of their dialog ids and their command families.
#include "vantolin-ui/records/workspace_seam.h"

#include <algorithm>
#include <cassert>
#include <limits>

#include "foundation/ascii.h"

namespace vantolin::ui {

// Turns the list of seams into lookups: the seam of a tab, the sorted id ranges, the range an id
// falls in, and one flat command table. A found seam is returned as a pointer into the caller's
// vector, so it lasts only as long as that vector keeps its elements in place.
const WorkspaceSeam* find_workspace(const std::vector<WorkspaceSeam>& seams, Workspace tab) {
  for (const WorkspaceSeam& seam : seams)
    if (seam.tab == tab) return &seam;
  return nullptr;
}

std::vector<RequestRange> request_ranges(const std::vector<WorkspaceSeam>& seams) {
  std::vector<RequestRange> ranges;
  for (const WorkspaceSeam& seam : seams)
    if (seam.request_start) ranges.push_back(RequestRange{seam.tab, *seam.request_start, 0});
  std::sort(ranges.begin(), ranges.end(),
            [](const RequestRange& a, const RequestRange& b) { return a.start < b.start; });
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    // Needs the sort above, since each end is the neighbour's start: starts 100 and 200 give ids
    // 101 to 200, then 201 to `kCommandsRequestStart`.
    ranges[i].last = i + 1 < ranges.size() ? ranges[i + 1].start : kCommandsRequestStart;
    assert(ranges[i].start < ranges[i].last && "each workspace's ids have a start of their own below the commands'");
  }
  ranges.push_back(RequestRange{std::nullopt, kCommandsRequestStart, std::numeric_limits<std::uint64_t>::max()});
  return ranges;
}

std::optional<RequestRange> request_range_of(const std::vector<RequestRange>& ranges, std::uint64_t id) {
  for (const RequestRange& range : ranges)
    if (id > range.start && id <= range.last) return range;
  return std::nullopt;
}

std::vector<CommandSpec> command_families(std::vector<std::vector<CommandSpec>> families) {
  std::vector<CommandSpec> rows;
  // `families` is this function's own copy, so its rows can be moved out.
  for (std::vector<CommandSpec>& family : families)
    for (CommandSpec& row : family) rows.push_back(std::move(row));
  return rows;
}

std::string workspace_command_word(const WorkspaceSeam& seam) { return core::ascii_lower(seam.word); }

}  // namespace vantolin::ui
