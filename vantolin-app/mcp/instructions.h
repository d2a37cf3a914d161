// The instructions text that initialize gives the agent.
#pragma once

#include <string_view>

namespace vantolin::app {

extern const std::string_view kInstructions;

}  // namespace vantolin::app
