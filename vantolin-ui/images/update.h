// The process-wide counter of applied results, shared with the model and scene drawing code.
#pragma once

#include <cstdint>

namespace vantolin::ui {

// A new value for each result applied (from 1); other workspaces key their caches on it.
std::uint64_t take_result_version();

}  // namespace vantolin::ui
