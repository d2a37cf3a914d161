// What the server thread and every request thread of one server start share.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "vantolin-app/mcp/catalog.h"
#include "vantolin-app/mcp/request_memory.h"
#include "vantolin-app/mcp/tool_call.h"

namespace vantolin::app {

// Asks the window to draw another frame soon; safe from any thread.
using RepaintCallback = std::shared_ptr<const std::function<void()>>;

struct McpContext {
  CallSender calls_tx;
  std::chrono::nanoseconds reply_timeout = std::chrono::seconds(120);
  std::shared_ptr<const ToolCatalog> tools;
  RepaintCallback repaint;
  // What all its requests hold at once; none: each request is bounded alone.
  std::shared_ptr<RequestMemory> memory;
};

}  // namespace vantolin::app
