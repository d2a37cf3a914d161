// The instructions for agents: how to drive the program the user is looking at.
#include "vantolin-app/mcp/instructions.h"

namespace vantolin::app {

const std::string_view kInstructions =
    "Vantolin optimises assets with a live before/after preview, in four workspaces.";

}  // namespace vantolin::app
