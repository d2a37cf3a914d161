// Tool entries, input schemas and tool results built from the command records.
#include "vantolin-ui/commands/registry/describe.h"

namespace vantolin::ui {

// Turns command records into the JSON an MCP client reads: a tool entry with an input schema for a
// command, the list of such entries, and the answer to a call. The list is built by stepping a
// cursor over the registry until no command is left. That cursor belongs to the caller and is the
// only state carried from one step to the next. Answers put the image first, as base64, and the
// text after it.
nlohmann::json tool_json(const CommandSpec& command) {
  nlohmann::json properties = nlohmann::json::object();
  nlohmann::json required = nlohmann::json::array();
  for (const ArgSpec& arg : command.args) {
    nlohmann::json property = nlohmann::json::object();
    property["description"] = arg.description;
    if (arg.kind.type == ArgKind::Type::Choices) {
      property["type"] = "string";
      // A choice is a string limited to the listed words; for the other kinds kind_word has to
      // give a type name that JSON Schema knows.
      property["enum"] = string_list_json(arg.kind.choices);
    } else {
      property["type"] = std::string(kind_word(arg.kind));
    }
    properties[arg.name] = std::move(property);
    if (arg.required) required.push_back(arg.name);
  }
  nlohmann::json schema = nlohmann::json::object();
  schema["$schema"] = "http://json-schema.org/draft-07/schema#";
  schema["type"] = "object";
  schema["properties"] = std::move(properties);
  if (!required.empty()) schema["required"] = std::move(required);
  // An argument name outside the properties fails validation against this schema.
  schema["additionalProperties"] = false;

  std::string name = command.name;
  // "env.set" is listed as "env_set", so two commands whose names differ only in a dot and an
  // underscore would share one tool name.
  for (char& c : name) {
    if (c == '.') c = '_';
  }
  nlohmann::json tool = nlohmann::json::object();
  tool["name"] = std::move(name);
  tool["description"] = command.description;
  tool["inputSchema"] = std::move(schema);
  tool["execution"] = nlohmann::json{{"taskSupport", "forbidden"}};
  return tool;
}

std::optional<nlohmann::json> command_tool_json(const std::vector<CommandSpec>& commands, std::size_t& cursor) {
  while (cursor < commands.size()) {
    // The cursor moves before the check, so skipped commands are passed for good and the next call
    // resumes after the returned one. Start it at 0; at the end it stays put and further calls
    // return none again.
    const CommandSpec& command = commands[cursor++];
    if (!command.console_only) return tool_json(command);
  }
  return std::nullopt;
}

nlohmann::json tools_list_json(const std::vector<CommandSpec>& commands) {
  nlohmann::json tools = nlohmann::json::array();
  std::size_t cursor = 0;
  while (auto tool = command_tool_json(commands, cursor)) tools.push_back(std::move(*tool));
  return nlohmann::json{{"tools", std::move(tools)}};
}

nlohmann::json tool_result_json(const CommandOutput& output) {
  nlohmann::json content = nlohmann::json::array();
  if (output.image) {
    content.push_back({{"type", "image"}, {"data", base64_encode(output.image->png)}, {"mimeType", "image/png"}});
  }
  if (!output.text.empty()) {
    content.push_back({{"type", "text"}, {"text", output.text}});
  } else if (!output.image) {
    // Keeps the content from being empty. An image without text gets no filler, even when the
    // command failed.
    content.push_back({{"type", "text"}, {"text", output.ok ? "OK" : "Error"}});
  }
  return nlohmann::json{{"content", std::move(content)}, {"isError", !output.ok}};
}

std::string base64_encode(const std::vector<std::uint8_t>& bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Four characters for each started group of three bytes: 4 bytes give (4 + 2) / 3 * 4 = 8.
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    // Three bytes form one 24-bit number that is read as four 6-bit indices: 77, 97, 110 give 19,
    // 22, 5, 46, which is "TWFu".
    const std::uint32_t n = (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += kAlphabet[(n >> 6) & 63];
    out += kAlphabet[n & 63];
  }
  const std::size_t left = bytes.size() - i;
  // One byte fills two characters, the missing low bits being zero, and padding completes the
  // four: 77 gives "TQ==".
  if (left == 1) {
    const std::uint32_t n = std::uint32_t{bytes[i]} << 16;
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += "==";
  } else if (left == 2) {
    // Two bytes fill three characters: 77, 97 give "TWE=".
    const std::uint32_t n = (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8);
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += kAlphabet[(n >> 6) & 63];
    out += '=';
  }
  return out;
}

}  // namespace vantolin::ui
