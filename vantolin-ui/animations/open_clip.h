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

// The new clip's id; on an error nothing changes and nothing is logged.
core::Result<std::uint64_t> open_clip_glb(AnimationsWorkspace& animations, const std::string& name,
                                          const std::filesystem::path& path, std::vector<std::uint8_t> bytes,
                                          core::MessageLog& log);

}  // namespace vantolin::ui
