// Writing clips into a new animation GLB: the old animations dropped, geometry kept or stripped.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "vantolin-core/model/anim/clip.h"
#include "vantolin-core/model/anim/layout.h"
#include "foundation/result.h"
#include "vantolin-core/common/json/json.h"

namespace vantolin::core {

// Old accessor index to its index among the kept ones; -1 for an accessor that goes.
using AccessorMap = std::vector<std::int64_t>;

// Replaces a geometry reference by its new index; a reference the map does not hold fails
// "accessor {} is used by both geometry and animation".
Result<void> remap_accessor_ref(JsonValue& reference, const AccessorMap& map);

// A complete new file: the source's animations replaced by `clips`, the accessors only they
// used dropped, geometry kept (renumbered) or stripped, one compact BIN. Channels without keys
// or with a key time that is not finite, clips left without channels and, when stripping,
// "weights" channels are not written, each such track named in `left_out` with its reason; nor are
// an empty "accessors" and a buffer of no bytes. The inputs are never changed.
Result<std::vector<std::uint8_t>> write_animation_glb(const ClipFile& source, std::span<const ClipToWrite> clips,
                                                      bool strip_geometry, std::vector<std::string>* left_out = nullptr,
                                                      std::uint64_t max_file_bytes = kGlbMaxBytes);

}  // namespace vantolin::core
