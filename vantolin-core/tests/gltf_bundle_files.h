// glTF binary files made into scene bundle files, in a file of their own: the glTF scene model
// and the scene operations each have a `NodeTransform`, so no test file can include both.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "vantolin-core/tests/scene_glb.h"

namespace vantolin::core::testing {

// Read, flattened and made into a bundle; a failure fails the test and gives no files.
std::map<std::string, std::vector<std::uint8_t>> bundle_files_of_glb(
    const std::vector<std::uint8_t>& glb, const std::string& name,
    const std::map<std::uint64_t, GeneratedTexture>& textures);

}  // namespace vantolin::core::testing
