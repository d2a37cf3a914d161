// Turning a clip or animation reference typed by a user or agent into a clip id or an index.
#include <algorithm>
#include <limits>

#include "vantolin-ui/animations/rig_resolve.h"
#include "vantolin-ui/animations/workspace.h"
#include "vantolin-ui/commands/animations/anim_commands.h"
#include "vantolin-ui/commands/registry/number.h"
#include "vantolin-ui/text/text.h"

namespace vantolin::ui {

// Maps typed text to a clip id or an animation index and looks up what a clip holds. resolve_clip
// tries, in order, the selected clip for missing text, the exact id text built here, a name
// through clips_named, or a 1-based index when the text is all digits; its id then feeds
// clip_settings. find_animation applies the same index and name rules to a plain list of names,
// but takes the first of equal names where resolve_clip refuses them as ambiguous.
std::string clip_id_text(std::uint64_t id) { return "clip" + std::to_string(id); }

std::vector<const ClipEntry*> clips_named(std::span<const ClipEntry> clips, std::string_view text) {
  const std::string wanted = lower_case(text);
  std::vector<const ClipEntry*> out;
  for (const ClipEntry& clip : clips)
    if (lower_case(clip.name) == wanted) out.push_back(&clip);
  return out;
}

core::Result<std::uint64_t> resolve_clip(const AnimationsWorkspace& animations, std::optional<std::string_view> text) {
  if (!text || text->empty()) {
    if (animations.selected && find_clip(animations, *animations.selected)) return *animations.selected;
    return core::fail("no clip selected \xE2\x80\x94 name one, or give its index");
  }
  for (const ClipEntry& clip : animations.clips)
    if (clip_id_text(clip.id) == *text) return clip.id;
  const std::string quoted(*text);
  // Digits alone are an index, never a name: a clip named 12 is reached by its position or by its
  // id text.
  if (!all_ascii_digits(*text)) {
    const std::vector<const ClipEntry*> found = clips_named(animations.clips, *text);
    if (found.empty()) return core::fail("no clip matching \"" + quoted + "\"");
    if (found.size() > 1)
      return core::fail("clip name \"" + quoted + "\" is ambiguous \xE2\x80\x94 use an index or id");
    return found.front()->id;
  }
  // With 3 clips, 1 to 3 pass and 3 gives clips[2]; 0 is refused before the subtraction below
  // could wrap around.
  const std::optional<std::uint64_t> n = parse_u64(*text);
  if (!n || *n == 0 || *n > animations.clips.size())
    return core::fail("clip index " + quoted + " out of range (1\xE2\x80\x93" +
                      std::to_string(animations.clips.size()) + ")");
  return animations.clips[*n - 1].id;
}

core::Result<core::AnimationOptimizeSettings> clip_settings(std::span<const ClipEntry> clips, std::uint64_t id) {
  for (const ClipEntry& clip : clips)
    if (clip.id == id) return clip.settings;
  return core::fail("Clip not found.");
}

std::optional<std::size_t> find_animation(std::span<const std::string> names, std::string_view text) {
  if (all_ascii_digits(text)) {
    const std::optional<std::uint64_t> n = parse_u64(text);
    if (!n || *n == 0 || *n > names.size()) return std::nullopt;
    return std::size_t(*n - 1);
  }
  const std::string wanted = lower_case(text);
  for (std::size_t i = 0; i < names.size(); ++i)
    if (lower_case(names[i]) == wanted) return i;
  return std::nullopt;
}

// Unchanged settings mean the source file itself is what is ready, so its size is given without a
// run; otherwise the size is known only once a result has an output.
std::optional<std::uint64_t> clip_ready_size(const AnimationsWorkspace& animations, const ClipEntry& clip) {
  if (clip_settings_leave_unchanged(animations, clip)) return clip.bytes ? clip.bytes->size() : 0;
  if (clip.result && clip.result->output) return clip.result->output->bytes.size();
  return std::nullopt;
}

}  // namespace vantolin::ui
