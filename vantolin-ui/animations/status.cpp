// The Animations lines of the app.status report.
#include "vantolin-ui/animations/status.h"

#include "foundation/number_text.h"
#include "vantolin-ui/animations/busy.h"
#include "vantolin-ui/animations/rig_resolve.h"
#include "vantolin-ui/text/status_text.h"

namespace vantolin::ui {

// Adds two lines to the status report, or none when no clip is open: first the counts, rig and
// running work, then bytes and keys before and after.
void animations_status_lines(const AnimationsWorkspace& animations, std::vector<std::string>& lines) {
  if (animations.clips.empty()) return;
  const ClipTotals totals = clip_totals(animations);
  const ClipEntry* selected = animations.selected ? find_clip(animations, *animations.selected) : nullptr;
  // With nothing selected the clip is null, yet a rig chosen by the user and still listed is
  // reported all the same. Otherwise the text reads "no rig".
  const RigPick pick = clip_rig(animations, selected);
  const std::optional<std::string> rig = pick.rig ? rig_name(animations, *pick.rig) : std::nullopt;
  const std::size_t n = animations.clips.size();
  // The plural drops only at exactly 1, so 1 gives "clip file" and 2 gives "clip files".
  lines.push_back("anims:   " + status_count(n) + " clip file" + (n == 1 ? "" : "s") + ", " +
                  status_count(totals.animations) + " animation" + (totals.animations == 1 ? "" : "s") +
                  (rig ? ", rig " + *rig : ", no rig") + (animations_busy(animations) ? ", optimizing" : ""));
  lines.push_back(
      std::string(kStatusIndent) + core::format_byte_size(totals.bytes_before) + " → " +
      core::format_byte_size(totals.bytes_after) + " (" + status_percent(totals.bytes_before, totals.bytes_after) +
      "), " + core::format_thousands(totals.keys_before) + " → " + core::format_thousands(totals.keys_after) + " keys");
}

}  // namespace vantolin::ui
