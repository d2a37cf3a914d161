// JSON-RPC 2.0 messages: classifying them and answering the requests among them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "vantolin-app/mcp/context.h"

namespace vantolin::app {

// A valid message. It points into the parsed body, which must outlive it.
struct ClassifiedMessage {
  enum class Kind { Request, Notification, Response };
  Kind kind = Kind::Response;
  const nlohmann::json* id = nullptr;      // requests only
  std::string method;                      // empty for a response
  const nlohmann::json* params = nullptr;  // the "params" object when present

  bool is_request() const { return kind == Kind::Request; }
};

bool is_valid_request_id(const nlohmann::json& id);

// Nothing when the message is not valid JSON-RPC.
std::optional<ClassifiedMessage> classify_message(const nlohmann::json& message);

// Nothing when any one message is invalid: the whole body is refused.
std::optional<std::vector<ClassifiedMessage>> classify_messages(const std::vector<const nlohmann::json*>& messages);

// The protocol version asked for, when the params hold all that initialize needs.
std::optional<std::string> check_initialize_params(const nlohmann::json* params);

bool has_initialize_request(const std::vector<ClassifiedMessage>& messages);

// The response object of a request as compact text; nothing for a notification or a response.
std::optional<std::string> answer_message(const McpContext& context, const ClassifiedMessage& message);

// One response per request, in message order; the requests run one after another. Nothing once
// the responses would hold more than `max_bytes` together: no request after that one is run.
std::optional<std::vector<std::string>> answer_messages(const McpContext& context,
                                                        const std::vector<ClassifiedMessage>& messages,
                                                        std::size_t max_bytes);

}  // namespace vantolin::app
