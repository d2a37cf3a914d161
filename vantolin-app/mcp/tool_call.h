// One MCP tool call on its way to the user-interface thread, and the channels that carry it.
#pragma once

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "vantolin-ui/records/records.h"
#include "vantolin-ui/workers/channel.h"

namespace vantolin::app {

// The end of a call's own reply channel that answers it with the finished tools/call result.
using ReplySender = ui::Sender<nlohmann::json>;

struct ToolCall {
  ReplySender reply;
  std::string name;           // the dotted registry name, such as "image.import"
  ui::CommandArgs arguments;  // only the arguments the command declares
};

// The sending end of the inbound channel, shared by every request thread: a send only
// locks the channel, so one end serves any number of threads; the channel counts as
// open while any holder keeps it.
using CallSender = std::shared_ptr<ui::Sender<ToolCall>>;

}  // namespace vantolin::app
