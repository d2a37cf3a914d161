// The five built-in profiles offered ahead of the user's own.
#pragma once

#include <vector>

#include "vantolin-core/common/recipe/profile.h"

namespace vantolin::core {

// "default", "mask-2", "texture-256", "gui-alpha", "zorb-sprite", built afresh on each call.
std::vector<Profile> builtin_profiles();

}  // namespace vantolin::core
