// Tests of tool entries, tool results and Base64.
#include "vantolin-ui/commands/registry/describe.h"

#include <gtest/gtest.h>

namespace vantolin::ui {
namespace {

// The arguments are listed out of alphabetical order and with different flags, so the schema test
// can tell sorted keys from kept order. The first flag marks an argument as required; the second,
// set on colors, leaves no trace in the expected schema.
CommandSpec every_kind_command() {
  CommandSpec spec;
  spec.name = "palette.set";
  spec.description = "Set the palette.";
  spec.args = {
      ArgSpec{"Image id.", ArgKind::string(), "target", false, false},
      ArgSpec{"Colour count.", ArgKind::number(), "size", true, false},
      ArgSpec{"Turn it on.", ArgKind::boolean(), "enabled", false, false},
      choice_arg("method", {"medianCut", "variance"}, "How to split."),
      ArgSpec{"Colours.", ArgKind::string(), "colors", true, true},
  };
  return spec;
}

// nlohmann::json sorts object keys, so properties run from colors to target whatever the
// declaration order, while required is an array and keeps it: size before colors. The dot in
// palette.set becomes an underscore in the tool name.
TEST(ToolJson, ACommandWithEveryArgumentKind) {
  const std::string expected =
      R"({"description":"Set the palette.","execution":{"taskSupport":"forbidden"},)"
      R"("inputSchema":{"$schema":"http://json-schema.org/draft-07/schema#","additionalProperties":false,)"
      R"("properties":{"colors":{"description":"Colours.","type":"string"},)"
      R"("enabled":{"description":"Turn it on.","type":"boolean"},)"
      R"("method":{"description":"How to split.","enum":["medianCut","variance"],"type":"string"},)"
      R"("size":{"description":"Colour count.","type":"number"},)"
      R"("target":{"description":"Image id.","type":"string"}},)"
      R"("required":["size","colors"],"type":"object"},"name":"palette_set"})";
  EXPECT_EQ(tool_json(every_kind_command()).dump(), expected);
}

// With nothing required the key is left out altogether, while properties stays as an empty object.
TEST(ToolJson, ACommandWithoutArgumentsHasNoRequiredList) {
  CommandSpec spec;
  spec.name = "status";
  spec.description = "d";
  EXPECT_EQ(tool_json(spec).dump(),
            R"({"description":"d","execution":{"taskSupport":"forbidden"},)"
            R"("inputSchema":{"$schema":"http://json-schema.org/draft-07/schema#","additionalProperties":false,)"
            R"("properties":{},"type":"object"},"name":"status"})");
}

TEST(ToolsList, LeavesOutConsoleOnlyCommandsInRegistryOrder) {
  std::vector<CommandSpec> registry(4);
  registry[0].name = "a.one";
  registry[1].name = "echo";
  registry[1].console_only = true;
  registry[2].name = "b.two.three";
  registry[3].name = "help";
  registry[3].console_only = true;
  const nlohmann::json list = tools_list_json(registry);
  ASSERT_EQ(list.size(), 1u);
  ASSERT_EQ(list["tools"].size(), 2u);
  EXPECT_EQ(list["tools"][0]["name"], "a_one");
  EXPECT_EQ(list["tools"][1]["name"], "b_two_three");

  // The cursor is carried from call to call: each call skips console-only entries, returns the
  // next tool and moves past it, and an empty result marks the end. Here that means a.one, then
  // over echo to b.two.three, then over help to nothing.
  std::size_t cursor = 0;
  EXPECT_EQ((*command_tool_json(registry, cursor))["name"], "a_one");
  EXPECT_EQ((*command_tool_json(registry, cursor))["name"], "b_two_three");
  EXPECT_FALSE(command_tool_json(registry, cursor));
  // An empty registry must still give an array, not null.
  EXPECT_EQ(tools_list_json({}).dump(), R"({"tools":[]})");
}

TEST(ToolResultJson, ContentByTextImageAndOk) {
  struct Case {
    CommandOutput output;
    std::string json;
  };
  CommandOutput capture;
  // The three bytes 0x89 0x50 0x4E split into the six-bit values 34, 21, 1 and 14, which are the
  // letters iVBO in the expected data.
  capture.image = CommandImage{{0x89, 'P', 'N'}, 4, 4};
  capture.file_name = "x.png";
  CommandOutput captioned = capture;
  captioned.text = "caption";
  // No text is set, so the fallback word depends on ok: Error here, OK for the default output. An
  // image without text gets no fallback item.
  CommandOutput failed_empty;
  failed_empty.ok = false;
  CommandOutput failed_text;
  failed_text.ok = false;
  failed_text.text = "cmd: bad";
  CommandOutput plain;
  plain.text = "Done.";
  const Case cases[] = {
      {plain, R"({"content":[{"text":"Done.","type":"text"}],"isError":false})"},
      {CommandOutput{}, R"({"content":[{"text":"OK","type":"text"}],"isError":false})"},
      {failed_empty, R"({"content":[{"text":"Error","type":"text"}],"isError":true})"},
      {failed_text, R"({"content":[{"text":"cmd: bad","type":"text"}],"isError":true})"},
      {capture, R"({"content":[{"data":"iVBO","mimeType":"image/png","type":"image"}],"isError":false})"},
      {captioned,
       R"({"content":[{"data":"iVBO","mimeType":"image/png","type":"image"},{"text":"caption","type":"text"}],"isError":false})"},
  };
  for (const Case& c : cases) EXPECT_EQ(tool_result_json(c.output).dump(), c.json);
}

TEST(Base64, PadsToFourCharacters) {
  const auto bytes = [](std::string_view s) { return std::vector<std::uint8_t>(s.begin(), s.end()); };
  EXPECT_EQ(base64_encode({}), "");
  EXPECT_EQ(base64_encode(bytes("f")), "Zg==");
  EXPECT_EQ(base64_encode(bytes("fo")), "Zm8=");
  EXPECT_EQ(base64_encode(bytes("foo")), "Zm9v");
  EXPECT_EQ(base64_encode(bytes("foobar")), "Zm9vYmFy");
  // These bytes split into the six-bit values 62, 63, 62 and 63, so both non-alphanumeric symbols
  // of the standard alphabet are covered.
  EXPECT_EQ(base64_encode({0xFB, 0xFF, 0xBF}), "+/+/");
  EXPECT_EQ(base64_encode({0x00}), "AA==");
}

}  // namespace
}  // namespace vantolin::ui
