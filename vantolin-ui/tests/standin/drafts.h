// Drafts: a small workspace of notes, made only for the tests and written as a built-in one is:
// its identity, its state, and its seam with a command family, an opener, a top-bar group, a 3D
// viewer and a settings group of its own.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vantolin-ui/records/workspace_seam.h"
#include "vantolin-ui/view3d/viewer_state.h"

namespace vantolin::ui::drafts {

inline constexpr Workspace kDrafts{"drafts"};
// Its request ids start where no other asker's do, below the commands'.
inline constexpr std::uint64_t kDraftsRequestStart = 0xC000000000;

// Its state, held by its seam and its command family: the App knows nothing of it.
struct DraftsWorkspace {
  std::vector<std::string> notes;
  int updates = 0;
  int filing = 0;  // frames of work still in flight
  std::uint64_t next_request_id = kDraftsRequestStart;
  std::optional<std::uint64_t> save_request;  // the save dialog awaiting its answer
  ViewerState viewer;                         // ready once it holds a note
};

// drafts.note (writes a note) and drafts.save (asks where to write them all).
std::vector<CommandSpec> drafts_commands(const std::shared_ptr<DraftsWorkspace>& drafts);

// Its seam. Its opener notes every image opened, after the image opener before it has opened it.
WorkspaceSeam drafts_seam(std::shared_ptr<DraftsWorkspace> drafts);

}  // namespace vantolin::ui::drafts
