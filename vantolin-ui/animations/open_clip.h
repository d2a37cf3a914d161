// Opening a .glb that holds animations as a clip of the Animations workspace.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "foundation/result.h"
#include "vantolin-core/common/log.h"
#include "vantolin-ui/animations/workspace.h"

namespace vantolin::ui {

// The byte length, a colon and the 32-bit FNV-1a hash as 8 lower-case hex digits: the same file
// opened twice, or in Models, has the same key.
std::string clip_content_key(std::span<const std::uint8_t> bytes);

// The extension lists of a GLB ("extensionsUsed", "extensionsRequired"), or none when it cannot be read.
struct GlbExtensions {
  std::vector<std::string> used;
  std::vector<std::string> required;
};
std::optional<GlbExtensions> glb_extensions(std::span<const std::uint8_t> glb);
// "requires {} ({}), which isn't supported yet" for required extensions read nowhere here.
std::optional<std::string> extension_notes(const GlbExtensions& extensions);

// The new clip's id; on an error nothing changes and nothing is logged.
core::Result<std::uint64_t> open_clip_glb(AnimationsWorkspace& animations, const std::string& name,
                                          const std::filesystem::path& path, std::vector<std::uint8_t> bytes,
                                          core::MessageLog& log);

}  // namespace vantolin::ui
