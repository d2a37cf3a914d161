// Classification of JSON-RPC messages and the response objects of requests.
#include "vantolin-app/mcp/messages.h"

#include <cmath>
#include <initializer_list>
#include <string_view>

#include "vantolin-app/mcp/endpoint.h"
#include "vantolin-app/mcp/methods.h"

namespace vantolin::app {

namespace {

// Sorts parsed JSON-RPC messages into requests, notifications and responses, and writes the
// answers to the requests. classify_messages runs first and accepts a body only as a whole;
// answer_messages then passes its requests one by one through answer_message to handle_mcp_method.
// Ids and params travel as pointers into the parsed body, so that body must stay alive and
// unchanged until the answers are written.
bool only_keys(const nlohmann::json& object, std::initializer_list<std::string_view> allowed) {
  for (const auto& [key, value] : object.items()) {
    bool known = false;
    for (std::string_view name : allowed) known = known || key == name;
    if (!known) return false;
  }
  return true;
}

// Null means the key is absent. A key whose value is JSON null gives a pointer to that value, so
// callers can tell the two apart.
const nlohmann::json* member(const nlohmann::json& object, const char* key) {
  auto found = object.find(key);
  return found == object.end() ? nullptr : &*found;
}

// Goes by how the number was parsed, not by its value: 1.0 is held as a float and does not count.
bool is_integer(const nlohmann::json& value) { return value.is_number_integer() || value.is_number_unsigned(); }

}  // namespace

// Accepts strings and whole numbers, also when written as floats: 3.0 passes and 1.5 does not.
// Null, booleans, arrays and objects are refused.
bool is_valid_request_id(const nlohmann::json& id) {
  if (id.is_string() || is_integer(id)) return true;
  if (!id.is_number_float()) return false;
  const double number = id.get<double>();
  // Infinity equals its own truncation, so it has to be ruled out separately.
  return std::isfinite(number) && std::trunc(number) == number;
}

std::optional<ClassifiedMessage> classify_message(const nlohmann::json& message) {
  if (!message.is_object() || message.empty()) return std::nullopt;
  const nlohmann::json* version = member(message, "jsonrpc");
  // The type test must come first, as get_ref throws on a value that is not a string.
  if (version == nullptr || !version->is_string() || version->get_ref<const std::string&>() != "2.0") {
    return std::nullopt;
  }
  const nlohmann::json* id = member(message, "id");
  // A "method" key decides the kind before "result" or "error" is looked at. A message holding
  // both "method" and "result" is then refused by only_keys, not taken for a response.
  if (const nlohmann::json* method = member(message, "method")) {
    if (!method->is_string()) return std::nullopt;
    const nlohmann::json* params = member(message, "params");
    if (params != nullptr && !params->is_object()) return std::nullopt;
    if (!only_keys(message, {"jsonrpc", "id", "method", "params"})) return std::nullopt;
    // The presence of an id makes a message a request, so "id": null is invalid and not a
    // notification.
    if (id != nullptr && !is_valid_request_id(*id)) return std::nullopt;
    const auto kind = id != nullptr ? ClassifiedMessage::Kind::Request : ClassifiedMessage::Kind::Notification;
    return ClassifiedMessage{kind, id, method->get<std::string>(), params};
  }
  if (const nlohmann::json* result = member(message, "result")) {
    if (!only_keys(message, {"jsonrpc", "id", "result"}) || !result->is_object()) return std::nullopt;
    if (id == nullptr || !is_valid_request_id(*id)) return std::nullopt;
    // The default value is a Response with no id or params. Nothing more is kept, since a response
    // is checked but not answered.
    return ClassifiedMessage{};
  }
  if (const nlohmann::json* error = member(message, "error")) {
    if (!only_keys(message, {"jsonrpc", "id", "error"}) || !error->is_object()) return std::nullopt;
    // Unlike a result, an error may come without an id; one that is present must still be valid.
    if (id != nullptr && !is_valid_request_id(*id)) return std::nullopt;
    const nlohmann::json* code = member(*error, "code");
    const nlohmann::json* text = member(*error, "message");
    if (code == nullptr || !is_integer(*code) || text == nullptr || !text->is_string()) return std::nullopt;
    return ClassifiedMessage{};
  }
  return std::nullopt;
}

// An empty list gives an empty vector, which is distinct from the empty optional of a refusal.
std::optional<std::vector<ClassifiedMessage>> classify_messages(const std::vector<const nlohmann::json*>& messages) {
  std::vector<ClassifiedMessage> classified;
  classified.reserve(messages.size());
  for (const nlohmann::json* message : messages) {
    auto one = classify_message(*message);
    if (!one) return std::nullopt;
    classified.push_back(std::move(*one));
  }
  return classified;
}

std::optional<std::string> check_initialize_params(const nlohmann::json* params) {
  if (params == nullptr || !params->is_object()) return std::nullopt;
  const nlohmann::json* client = member(*params, "clientInfo");
  const nlohmann::json* capabilities = member(*params, "capabilities");
  const nlohmann::json* version = member(*params, "protocolVersion");
  if (client == nullptr || !client->is_object()) return std::nullopt;
  if (capabilities == nullptr || !capabilities->is_object()) return std::nullopt;
  const nlohmann::json* name = member(*client, "name");
  const nlohmann::json* client_version = member(*client, "version");
  if (name == nullptr || !name->is_string() || client_version == nullptr || !client_version->is_string()) {
    return std::nullopt;
  }
  if (version == nullptr || !version->is_string()) return std::nullopt;
  // A copy, so it does not depend on the parsed body.
  return version->get<std::string>();
}

// An initialize request whose params fail the check does not count. The version's text does not
// matter here, only that there is one.
bool has_initialize_request(const std::vector<ClassifiedMessage>& messages) {
  for (const ClassifiedMessage& message : messages) {
    if (message.is_request() && message.method == "initialize" && check_initialize_params(message.params)) {
      return true;
    }
  }
  return false;
}

std::optional<std::string> answer_message(const McpContext& context, const ClassifiedMessage& message) {
  // Notifications end here too, without reaching handle_mcp_method.
  if (!message.is_request()) return std::nullopt;
  MethodOutcome outcome = handle_mcp_method(context, message.method, message.params);
  // Keys in ascending order, as the whole object would be written.
  if (outcome.result_text) {
    // A result that is already text is spliced in without parsing or escaping, so it must be
    // complete JSON. The id is not null, as classify_message makes no request without one.
    const std::string id = compact_json(*message.id);
    std::string text;
    text.reserve(id.size() + outcome.result_text->size() + 32);
    text.append(R"({"id":)").append(id).append(R"(,"jsonrpc":"2.0","result":)").append(*outcome.result_text);
    return text += '}';
  }
  nlohmann::json response = nlohmann::json::object();
  response["jsonrpc"] = "2.0";
  response["id"] = *message.id;
  if (outcome.result) {
    response["result"] = std::move(*outcome.result);
  } else {
    // With neither form of result, the outcome's code and message become the error object.
    response["error"] = nlohmann::json{{"code", outcome.code}, {"message", std::move(outcome.message)}};
  }
  return compact_json(response);
}

std::optional<std::vector<std::string>> answer_messages(const McpContext& context,
                                                        const std::vector<ClassifiedMessage>& messages,
                                                        std::size_t max_bytes) {
  std::vector<std::string> responses;
  // For responses of 10 and 20 bytes the count is 1 + 11 + 21 = 33: the texts, two brackets and
  // one comma.
  std::size_t bytes = 1;  // as one array: brackets and commas
  for (const ClassifiedMessage& message : messages) {
    std::optional<std::string> response = answer_message(context, message);
    if (!response) continue;
    bytes += response->size() + 1;
    // Checked once the response exists, so the request that passes the bound has already run. The
    // responses gathered before it are dropped with it.
    if (bytes > max_bytes) return std::nullopt;
    // Text written piece by piece holds up to twice its length; the bound is on what is kept.
    response->shrink_to_fit();
    responses.push_back(std::move(*response));
  }
  // Empty when the body held no requests, which differs from the empty optional returned past the
  // bound.
  return responses;
}

}  // namespace vantolin::app
