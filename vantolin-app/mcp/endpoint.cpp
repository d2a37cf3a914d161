// The endpoint's checks: path, method, Origin, Accept, Content-Type, JSON, JSON-RPC, protocol version.
#include "vantolin-app/mcp/endpoint.h"

#include <cctype>
#include <limits>
#include <new>

#include "foundation/ascii.h"
#include "vantolin-app/mcp/json_check.h"
#include "vantolin-app/mcp/messages.h"
#include "vantolin-app/mcp/protocol_versions.h"
#include "vantolin-app/mcp/request_memory.h"

namespace vantolin::app {

namespace {

// No body and therefore no Content-Type; used where the status alone is the answer.
HttpReply bare(std::uint16_t status) { return HttpReply{status, std::nullopt, {}}; }

}  // namespace

// Names are compared byte for byte, so lower_name must be in lower case already. When a header is
// repeated, the first one counts.
std::optional<std::string> header_value(const HeaderList& headers, std::string_view lower_name) {
  for (const auto& [name, value] : headers) {
    if (name == lower_name) return value;
  }
  return std::nullopt;
}

bool is_json_media_type(std::string_view content_type) {
  // Parameters are cut off: "Application/JSON; charset=utf-8" passes. Without a semicolon find
  // gives npos, and substr then keeps the whole text.
  const std::size_t semicolon = content_type.find(';');
  return core::ascii_lower(core::trim_ascii(content_type.substr(0, semicolon))) == "application/json";
}

// Hands back the offending version so the caller can quote it. An absent header is no problem and
// gives nothing.
std::optional<std::string> unsupported_protocol_version(const std::optional<std::string>& version) {
  if (version && !is_supported_version(*version)) return version;
  return std::nullopt;
}

namespace {

// "host" or "host:port", the host one of the loopback names.
bool is_loopback_authority(std::string_view rest) {
  std::string_view host;
  // An IPv6 host has colons of its own, so it is split at the bracket: "[::1]:8080" gives the host
  // "[::1]" and leaves ":8080". The brackets stay in the host for the comparison at the end.
  if (rest.starts_with("[")) {
    const std::size_t close = rest.find(']');
    if (close == std::string_view::npos) return false;
    host = rest.substr(0, close + 1);
    rest.remove_prefix(close + 1);
  } else {
    const std::size_t colon = rest.find(':');
    host = rest.substr(0, colon);
    rest.remove_prefix(colon == std::string_view::npos ? rest.size() : colon);
  }
  // What is left must be nothing or a colon with at least one digit. "localhost:" fails for its
  // length and "localhost:80/x" for the slash.
  if (!rest.empty()) {
    if (rest.front() != ':' || rest.size() < 2) return false;
    for (char c : rest.substr(1)) {
      // isdigit is undefined for negative values, which a plain char above 127 can be; hence the
      // cast.
      if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    }
  }
  return host == "localhost" || host == "127.0.0.1" || host == "[::1]";
}

}  // namespace

// An origin without an http or https scheme is refused, including the "null" that browsers send
// for opaque origins. The lower-case copy must outlive rest, which is a view into it.
bool is_loopback_origin(std::string_view origin) {
  std::string text = core::ascii_lower(origin);
  std::string_view rest = text;
  if (rest.starts_with("http://")) {
    rest.remove_prefix(7);
  } else if (rest.starts_with("https://")) {
    rest.remove_prefix(8);
  } else {
    return false;
  }
  return is_loopback_authority(rest);
}

bool is_loopback_host(std::string_view host) {
  const std::string text = core::ascii_lower(core::trim_ascii(host));
  return is_loopback_authority(text);
}

// Counts open brackets without matching their kinds; malformed text is left to the later check.
// With max_depth 2, "[[1]]" passes and "[[[" fails at its third bracket.
bool json_depth_within(std::string_view text, std::size_t max_depth) {
  std::size_t depth = 0;
  JsonStringTracker strings;
  for (char c : text) {
    // Brackets inside string literals are not nesting. The tracker keeps state, so it must see
    // each character in order.
    if (strings.in_string(c)) continue;
    if (c == '[' || c == '{') {
      // Testing depth above zero before lowering it keeps a stray closing bracket from wrapping
      // the unsigned count.
      if (++depth > max_depth) return false;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return true;
}

std::string compact_json(const nlohmann::json& value) {
  // An indent of -1 puts everything on one line, and false leaves non-ASCII text unescaped. The
  // default error handler would throw on invalid UTF-8; replace writes U+FFFD instead.
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

HttpReply json_reply(const nlohmann::json& value) { return text_reply(compact_json(value)); }

HttpReply text_reply(std::string text) {
  return HttpReply{200, std::move(text), {{"Content-Type", "application/json"}}};
}

// The id is null because these errors answer the HTTP request as a whole, not one message in it.
// json_reply sets 200, so the status is overwritten afterwards.
HttpReply error_reply(std::uint16_t status, std::int64_t code, std::string message) {
  nlohmann::json body = {
      {"error", {{"code", code}, {"message", std::move(message)}}}, {"id", nullptr}, {"jsonrpc", "2.0"}};
  HttpReply reply = json_reply(body);
  reply.status = status;
  return reply;
}

namespace {

HttpReply answer_checked(const McpContext& context, const HttpRequest& request) {
  const std::string_view url = request.url;
  // The query is ignored: "/mcp?x=1" matches, while "/mcp/" gets 404.
  if (url.substr(0, url.find('?')) != "/mcp") return bare(404);
  if (request.method != "POST") {
    HttpReply reply = bare(405);
    reply.headers.emplace_back("Allow", "POST");
    return reply;
  }
  // A name that a page's server rebinds to 127.0.0.1 still arrives with its own Host: only
  // requests addressed to a loopback name are ours.
  if (auto host = header_value(request.headers, "host"); host && !is_loopback_host(*host)) {
    return error_reply(403, -32000, "Forbidden: Host not allowed");
  }
  // A page in a browser may reach a loopback port; only pages served from loopback may talk to us.
  if (auto origin = header_value(request.headers, "origin"); origin && !is_loopback_origin(*origin)) {
    return error_reply(403, -32000, "Forbidden: Origin not allowed");
  }
  const std::string accept = header_value(request.headers, "accept").value_or("");
  if (accept.find("application/json") == std::string::npos || accept.find("text/event-stream") == std::string::npos) {
    return error_reply(406, -32000, "Not Acceptable: Client must accept both application/json and text/event-stream");
  }
  const auto content_type = header_value(request.headers, "content-type");
  if (!content_type || !is_json_media_type(*content_type)) {
    return error_reply(415, -32000, "Unsupported Media Type: Content-Type must be application/json");
  }

  const std::string_view body = std::string_view(request.body).substr(0, kMaxBodyBytes);
  // The depth test runs first, so a body nested too deeply never reaches check_json_body and ends
  // in the parse error below.
  const JsonCheck check = json_depth_within(body, kMaxJsonDepth) ? check_json_body(body) : JsonCheck::NotJson;
  if (check == JsonCheck::TooManyMessages) {
    return error_reply(400, -32600,
                       "Invalid Request: A batch may hold at most " + std::to_string(kMaxBatchMessages) + " messages");
  }
  if (check == JsonCheck::TooLarge) {
    return error_reply(400, -32600,
                       "Invalid Request: The request would hold more than " + std::to_string(kMaxParsedBytes >> 20) +
                           " MiB once read; send less in one request");
  }
  // Only a body that passed the check is parsed. The discarded value stands for every other
  // failure, so one test covers both.
  const nlohmann::json value =
      check == JsonCheck::Valid ? parse_checked_body(body) : nlohmann::json(nlohmann::json::value_t::discarded);
  if (value.is_discarded()) return error_reply(400, -32700, "Parse error: Invalid JSON");

  // Pointers into value, not copies: value must stay alive and unchanged while they are in use. A
  // single message becomes a list of one, so both forms take the same path.
  std::vector<const nlohmann::json*> messages;
  if (value.is_array()) {
    for (const nlohmann::json& element : value) messages.push_back(&element);
  } else {
    messages.push_back(&value);
  }
  auto classified = classify_messages(messages);
  if (!classified) return error_reply(400, -32700, "Parse error: Invalid JSON-RPC message");

  // The version header is checked only when no initialize request is present. An initialize
  // request must come alone, so a batch of it and one other message is refused.
  if (has_initialize_request(*classified)) {
    if (classified->size() > 1) {
      return error_reply(400, -32600, "Invalid Request: Only one initialization request is allowed");
    }
  } else if (auto bad = unsupported_protocol_version(header_value(request.headers, "mcp-protocol-version"))) {
    return error_reply(400, -32000,
                       "Bad Request: Unsupported protocol version: " + *bad +
                           " (supported versions: " + std::string(kSupportedVersionsText) + ")");
  }

  // A lone message is answered whatever its size; the answers of a batch are bounded together.
  const std::size_t budget = value.is_array() ? kMaxBatchAnswerBytes : std::numeric_limits<std::size_t>::max();
  std::optional<std::vector<std::string>> responses = answer_messages(context, *classified, budget);
  // No value means the budget was exceeded; an empty list means there was nothing to answer, which
  // gives 202 below.
  if (!responses) {
    return error_reply(400, -32600,
                       "Invalid Request: The answers to a batch may hold at most " +
                           std::to_string(kMaxBatchAnswerBytes >> 20) + " MiB; send its messages in smaller batches");
  }
  if (responses->empty()) return bare(202);
  // A single response goes out without array brackets, even when the request was an array.
  if (responses->size() == 1) return text_reply(std::move(responses->front()));
  // One byte for the opening bracket, then one per response for the comma or closing bracket after
  // it. Responses of 10 and 20 bytes need 1 + 11 + 21 = 33. Reserving this exactly spares a
  // regrowth that would hold the text twice.
  std::size_t size = 1;
  for (const std::string& response : *responses) size += response.size() + 1;
  std::string array;
  array.reserve(size);
  for (std::string& response : *responses) {
    array += array.empty() ? '[' : ',';
    array += response;
    // Swapping with a temporary frees the copied response at once, where clear() may keep its
    // buffer, so memory use falls as the array fills.
    std::string().swap(response);
  }
  return text_reply(std::move(array += ']'));
}

}  // namespace

HttpReply answer_mcp_request(const McpContext& context, const HttpRequest& request) {
  try {
    return answer_checked(context, request);
  } catch (const std::bad_alloc&) {
    // What the request held is released by now; its answer is small.
    return error_reply(500, -32603, "Internal error: not enough memory to answer this request");
  }
}

}  // namespace vantolin::app
