// The optimiser's clip fixes: start at zero, root motion held, loops closed or blended, and the
// choice of the root node.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vantolin-core/model/anim/clip.h"
#include "vantolin-core/common/json/json.h"
#include "vantolin-core/common/settings/animation_settings.h"

namespace vantolin::core {

// The whole-number "children" of node `index` (empty unless it is an object with an array).
std::vector<std::uint64_t> node_children(std::span<const JsonValue> nodes, std::uint64_t index);

struct RootNode {
  std::uint64_t node = 0;
  std::string name;  // its string "name", else "node_{index}"
};

// The node whose motion the root-motion fix holds: the first node named `root_bone`, or, when
// that is empty, the animated node without animated ancestors that has the most animated nodes
// below it (the lower index on a tie).
std::optional<RootNode> choose_root_node(const JsonObject& root, std::span<const AnimClip> clips,
                                         std::string_view root_bone);

// Shifts every key of every channel so that the earliest is at 0 (only when it is above 1e-9);
// gives the time subtracted, 0 when nothing moved.
double shift_to_zero(std::span<AnimChannel> channels);

// Holds the root's channels (not cubic, two keys or more) at their first key as the mode says.
void hold_root_motion(std::span<AnimChannel> channels, std::uint64_t root, RootMotion mode);

// Closes the loop of every channel not `removed` (not cubic, two keys or more) for a clip of
// `duration`; `blend_start` is the time from which Blend eases into the first key.
void fix_loop(std::span<AnimChannel> channels, const std::vector<bool>& removed, LoopFix mode, double duration,
              double blend_start);

}  // namespace vantolin::core
