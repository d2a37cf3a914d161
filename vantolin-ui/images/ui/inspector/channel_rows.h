// The Channels section of the Images settings panel: the swizzle rows, "Split into channels" and
// the "Combine from channels" section over the workspace's combine slots.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "vantolin-core/common/settings/channel_settings.h"
#include "vantolin-ui/images/workspace.h"

namespace vantolin::ui {

// One source a combine slot can take: "Constant" first, then the open images in order.
struct CombineOption {
  std::string name;
  std::optional<std::uint64_t> image;  // none: Constant
};
std::vector<CombineOption> combine_options(const ImagesWorkspace& images);

// A slot whose image is no longer open falls back to its constant.
void prune_combine_slots(ImagesWorkspace& images);

// "R ←", the invert box and the source combo ("channel-R") of one output channel.
void channel_row(char letter, std::uint8_t& source, bool& invert);

// The whole section: heading, "Swizzle" with its rows and notes, the split button when
// `shown_image` is set, and the collapsible combine section.
void channels_section(core::ChannelSettings& channels, ImagesWorkspace& images,
                      std::optional<std::uint64_t> shown_image);

// The body of "Combine from channels": one row per slot, then "Combine".
void combine_section(ImagesWorkspace& images);

}  // namespace vantolin::ui
