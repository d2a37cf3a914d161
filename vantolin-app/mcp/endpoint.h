// The checks and answer of one HTTP request to the MCP endpoint, apart from any socket.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "vantolin-app/mcp/context.h"

namespace vantolin::app {

inline constexpr std::size_t kMaxBodyBytes = 64 * 1024 * 1024;
// A batch holds at most this many messages: its requests run one after another, and a tools/call
// may wait two minutes for the window.
inline constexpr std::size_t kMaxBatchMessages = 100;
// The answers to one batch hold at most this many bytes together (a capture of 768 × 768 pixels
// answers about 3 MB); past it the batch is refused, so that no request can fill the memory.
inline constexpr std::size_t kMaxBatchAnswerBytes = 16 * 1024 * 1024;
// Deeper bodies are refused as not JSON before the reader sees them.
inline constexpr std::size_t kMaxJsonDepth = 128;

using HeaderList = std::vector<std::pair<std::string, std::string>>;  // names in lower case

struct HttpRequest {
  std::string method;  // "GET", "POST", ... or the text the client sent
  std::string url;     // the request target as sent
  HeaderList headers;
  std::string body;  // read only for POST
};

struct HttpReply {
  std::uint16_t status = 200;
  std::optional<std::string> body;  // compact JSON text when present
  HeaderList headers;               // "Content-Type" with a body, "Allow" on a 405
};

std::optional<std::string> header_value(const HeaderList& headers, std::string_view lower_name);
bool is_json_media_type(std::string_view content_type);
std::optional<std::string> unsupported_protocol_version(const std::optional<std::string>& version);
// An Origin a web page on this machine's loopback interface would send.
bool is_loopback_origin(std::string_view origin);
// A Host header naming this machine's loopback interface, with or without a port.
bool is_loopback_host(std::string_view host);
bool json_depth_within(std::string_view text, std::size_t max_depth);

// Compact text, members in ascending key order; text that is not UTF-8 is replaced, never thrown on.
std::string compact_json(const nlohmann::json& value);
HttpReply json_reply(const nlohmann::json& value);
// A reply of compact JSON text made already.
HttpReply text_reply(std::string text);
HttpReply error_reply(std::uint16_t status, std::int64_t code, std::string message);

// Every check in order, then the JSON-RPC answer. Never throws on bad input.
HttpReply answer_mcp_request(const McpContext& context, const HttpRequest& request);

}  // namespace vantolin::app
