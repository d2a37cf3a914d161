// JSON-RPC messages and the MCP methods: classification, ids, initialize, tools/list and tools/call.
#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <limits>
#include <string>

#include "vantolin-app/mcp/catalog.h"
#include "vantolin-app/mcp/endpoint.h"
#include "vantolin-app/mcp/instructions.h"
#include "vantolin-app/mcp/messages.h"
#include "vantolin-app/mcp/methods.h"
#include "vantolin-app/mcp/server.h"
#include "vantolin-app/tests/mcp_support.h"
#include "vantolin-ui/records/workspace_seam.h"
#include "vantolin-ui/commands/registry/describe.h"
#include "vantolin-ui/shell/workspaces.h"

namespace vantolin::app {
namespace {

using nlohmann::json;
using testing_support::FakeFrames;
using testing_support::sample_table;
using testing_support::text_output;

// One row of the classification table. Rows for refused messages leave out the kind, and the
// default Response then carries no meaning: the loop reads it only when valid is true.
struct ClassifyCase {
  const char* text;
  bool valid;
  ClassifiedMessage::Kind kind = ClassifiedMessage::Kind::Response;
};

TEST(ClassifyMessage, FollowsTheRulesOfRequestsNotificationsAndResponses) {
  using K = ClassifiedMessage::Kind;
  // Several rows work in pairs and mark the edge of a rule. Id 7.0 passes because its value is
  // whole, 7.5 does not. An error response may come without an id, a result may not. Params may be
  // absent, but when present must be an object, so both [1] and null are refused. One unknown
  // top-level key, such as meta or extra, is enough to refuse the message. An error code of 1.0 is
  // refused although an id of 7.0 is accepted, so the two numbers follow different rules.
  const ClassifyCase cases[] = {
      {R"({"jsonrpc":"2.0","id":1,"method":"ping"})", true, K::Request},
      {R"({"jsonrpc":"2.0","id":"a","method":"ping","params":{}})", true, K::Request},
      {R"({"jsonrpc":"2.0","id":7.0,"method":"ping"})", true, K::Request},
      {R"({"jsonrpc":"2.0","id":-3,"method":""})", true, K::Request},
      {R"({"jsonrpc":"2.0","method":"notifications/initialized"})", true, K::Notification},
      {R"({"jsonrpc":"2.0","id":1,"result":{}})", true, K::Response},
      {R"({"jsonrpc":"2.0","id":1,"error":{"code":-1,"message":"m"}})", true, K::Response},
      {R"({"jsonrpc":"2.0","error":{"code":5,"message":"m","data":1}})", true, K::Response},
      {R"({})", false},
      {R"([])", false},
      {R"("text")", false},
      {R"({"id":1,"method":"ping"})", false},
      {R"({"jsonrpc":2.0,"id":1,"method":"ping"})", false},
      {R"({"jsonrpc":"1.0","id":1,"method":"ping"})", false},
      {R"({"jsonrpc":"2.0","id":1,"method":5})", false},
      {R"({"jsonrpc":"2.0","id":1,"method":"ping","params":[1]})", false},
      {R"({"jsonrpc":"2.0","id":1,"method":"ping","params":null})", false},
      {R"({"jsonrpc":"2.0","id":1,"method":"ping","meta":{}})", false},
      {R"({"jsonrpc":"2.0","id":7.5,"method":"ping"})", false},
      {R"({"jsonrpc":"2.0","id":null,"method":"ping"})", false},
      {R"({"jsonrpc":"2.0","id":true,"method":"ping"})", false},
      {R"({"jsonrpc":"2.0","id":[1],"method":"ping"})", false},
      {R"({"jsonrpc":"2.0","result":{}})", false},
      {R"({"jsonrpc":"2.0","id":1,"result":5})", false},
      {R"({"jsonrpc":"2.0","id":1,"result":{},"extra":1})", false},
      {R"({"jsonrpc":"2.0","id":1,"error":{"code":1.0,"message":"m"}})", false},
      {R"({"jsonrpc":"2.0","id":1,"error":{"code":1}})", false},
      {R"({"jsonrpc":"2.0","id":1,"error":"bad"})", false},
      {R"({"jsonrpc":"2.0","id":1})", false},
  };
  for (const ClassifyCase& c : cases) {
    // A new row has to be well-formed JSON, since parse throws on broken text. The refused rows
    // are refused for their content, not their syntax.
    const json message = json::parse(c.text);
    const auto classified = classify_message(message);
    EXPECT_EQ(classified.has_value(), c.valid) << c.text;
    // Both conditions are needed: a refused message has no kind to read, and one accepted by
    // mistake has already failed the check above and has no expected kind in its row.
    if (classified && c.valid) {
      EXPECT_EQ(classified->kind, c.kind) << c.text;
    }
  }
}

TEST(ClassifyMessage, OneInvalidMessageRefusesTheWholeBatch) {
  const json good = json::parse(R"({"jsonrpc":"2.0","id":1,"method":"ping"})");
  const json bad = json::parse(R"({"jsonrpc":"2.0","id":1})");
  // The same message passed twice has the same id twice, and the batch still passes, so duplicate
  // ids are no reason to refuse it.
  EXPECT_TRUE(classify_messages({&good, &good}).has_value());
  EXPECT_FALSE(classify_messages({&good, &bad}).has_value());
}

TEST(RequestId, AcceptsStringsIntegersAndWholeFloatsOnly) {
  EXPECT_TRUE(is_valid_request_id("x"));
  EXPECT_TRUE(is_valid_request_id(json(-4)));
  // This is 2^64 - 1, the largest unsigned 64-bit value. It does not fit a signed 64-bit integer,
  // so a check that went through one would get it wrong.
  EXPECT_TRUE(is_valid_request_id(json(18446744073709551615ULL)));
  EXPECT_TRUE(is_valid_request_id(json(7.0)));
  EXPECT_FALSE(is_valid_request_id(json(7.5)));
  // Infinity and NaN have no spelling in JSON text, so these values are built directly and not
  // parsed as in the table above.
  EXPECT_FALSE(is_valid_request_id(json(std::numeric_limits<double>::infinity())));
  EXPECT_FALSE(is_valid_request_id(json(std::numeric_limits<double>::quiet_NaN())));
  EXPECT_FALSE(is_valid_request_id(json(nullptr)));
  EXPECT_FALSE(is_valid_request_id(json(false)));
  EXPECT_FALSE(is_valid_request_id(json::object()));
}

// Drives the method handlers directly with message text, without sending anything over a
// connection. GoogleTest builds a new fixture for each test, so no server state passes from one
// test to the next.
struct MethodsTest : ::testing::Test {
  McpServer server{sample_table(), SocketAddress{"127.0.0.1", 0}, [] {}};
  // Members are initialised in the order they are declared, so this has to stay below server,
  // which it is obtained from.
  McpContext context = server.request_context();

  // Takes one message through parsing, classification and answering, then parses the answer again
  // so that tests can compare by key. A message that gets no answer yields a null json value. The
  // text passed in must classify as a valid message.
  json answer(const std::string& text) {
    const json message = json::parse(text);
    auto classified = classify_message(message);
    EXPECT_TRUE(classified.has_value()) << text;
    auto response = answer_message(context, *classified);
    return response ? json::parse(*response) : json();
  }

  // The text of a tools/call that never reaches the user-interface thread.
  std::string call_error(const std::string& params) {
    // A refused tool call is still a JSON-RPC success: the failure is told by isError inside
    // result, and the text sits in the first content item. Tests for a top-level error member use
    // answer() instead.
    json response = answer(R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":)" + params + "}");
    EXPECT_EQ(response["result"]["isError"], true) << params;
    return response["result"]["content"][0]["text"].get<std::string>();
  }
};

TEST_F(MethodsTest, PingAnswersAnEmptyResultWithTheIdUnchanged) {
  // The json type keeps object keys sorted, which is why id comes before jsonrpc in the expected
  // text whatever order the request used.
  EXPECT_EQ(answer(R"({"jsonrpc":"2.0","id":1,"method":"ping"})").dump(), R"({"id":1,"jsonrpc":"2.0","result":{}})");
  // Comparing dumped text is what shows that the id stays a float: as json values 7 and 7.0
  // compare equal, but they print differently. The unused params member does not disturb the ping.
  EXPECT_EQ(answer(R"({"jsonrpc":"2.0","id":7.0,"method":"ping","params":{"x":1}})").dump(),
            R"({"id":7.0,"jsonrpc":"2.0","result":{}})");
}

TEST_F(MethodsTest, NotificationsAndResponsesGetNoAnswer) {
  const json note = json::parse(R"({"jsonrpc":"2.0","method":"notifications/initialized"})");
  const json reply = json::parse(R"({"jsonrpc":"2.0","id":3,"result":{}})");
  const json ping = json::parse(R"({"jsonrpc":"2.0","id":9,"method":"ping"})");
  // The ping sits between the two messages that get no answer, so the single response with id 9
  // shows that the others are skipped without ending the batch.
  auto classified = classify_messages({&note, &ping, &reply});
  ASSERT_TRUE(classified.has_value());
  auto responses = answer_messages(context, *classified, kMaxBatchAnswerBytes);
  // The result can be empty, so it is asserted before it is dereferenced below.
  ASSERT_TRUE(responses);
  ASSERT_EQ(responses->size(), 1u);
  EXPECT_EQ(json::parse(responses->front())["id"], 9);
}

TEST_F(MethodsTest, AnUnknownMethodIsMethodNotFound) {
  EXPECT_EQ(answer(R"({"jsonrpc":"2.0","id":"q","method":"resources/list"})").dump(),
            R"({"error":{"code":-32601,"message":"Method not found"},"id":"q","jsonrpc":"2.0"})");
  // Method names are matched with case: PING is as unknown as resources/list.
  EXPECT_EQ(answer(R"({"jsonrpc":"2.0","id":1,"method":"PING"})")["error"]["code"], -32601);
}

TEST_F(MethodsTest, InitializeNegotiatesTheVersionAndDescribesTheServer) {
  // The text stops right after the protocolVersion key, so each use below adds the version string
  // and the two braces that close params and the message.
  const std::string head = R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{},)"
                           R"("clientInfo":{"name":"t","version":"1"},"protocolVersion":)";
  json known = answer(head + R"("2024-10-07"}})");
  EXPECT_EQ(known["result"]["protocolVersion"], "2024-10-07");
  // A version the server does not know is no error. It answers with its own choice, 2025-11-25,
  // whereas the known 2024-10-07 above is echoed back.
  json unknown = answer(head + R"("1999-01-01"}})");
  const json& result = unknown["result"];
  EXPECT_EQ(result["protocolVersion"], "2025-11-25");
  EXPECT_EQ(result["capabilities"], json::parse(R"({"tools":{"listChanged":true}})"));
  EXPECT_EQ(result["serverInfo"], json::parse(R"({"name":"vantolin","version":"3.10.0"})"));
  EXPECT_EQ(result["instructions"], std::string(kInstructions));
  // Together with the four checks above, the count shows that the result has no further members.
  EXPECT_EQ(result.size(), 4u);
}

TEST_F(MethodsTest, InitializeWithIncompleteParamsIsRefused) {
  const char* message = "Invalid initialize request: params needs protocolVersion, capabilities and clientInfo";
  // Each fragment brings its own leading comma, so the empty one produces a request with no params
  // at all. The last five each have a single defect: no protocolVersion, no client version,
  // capabilities as an array, a numeric client version, a numeric protocolVersion. All get the
  // same code and message.
  for (const char* params : {
           "",
           R"(,"params":{})",
           R"(,"params":{"capabilities":{},"clientInfo":{"name":"t","version":"1"}})",
           R"(,"params":{"capabilities":{},"clientInfo":{"name":"t"},"protocolVersion":"2025-06-18"})",
           R"(,"params":{"capabilities":[],"clientInfo":{"name":"t","version":"1"},"protocolVersion":"2025-06-18"})",
           R"(,"params":{"capabilities":{},"clientInfo":{"name":"t","version":1},"protocolVersion":"2025-06-18"})",
           R"(,"params":{"capabilities":{},"clientInfo":{"name":"t","version":"1"},"protocolVersion":20250618})",
       }) {
    json response = answer(std::string(R"({"jsonrpc":"2.0","id":1,"method":"initialize")") + params + "}");
    EXPECT_EQ(response["error"], json({{"code", -32603}, {"message", message}})) << params;
  }
}

TEST_F(MethodsTest, ToolsListIsTheListOfTheCommandsNotConsoleOnly) {
  // The cursor has no effect: the answer is the whole list, not a later page.
  json response = answer(R"({"jsonrpc":"2.0","id":1,"method":"tools/list","params":{"cursor":"x"}})");
  EXPECT_EQ(response["result"], ui::tools_list_json(sample_table()));
  std::vector<std::string> names;
  for (const json& tool : response["result"]["tools"]) names.push_back(tool["name"]);
  // Tools are offered under names with an underscore, while the commands they run have a dot, as
  // in image_resize and image.resize.
  EXPECT_EQ(names, (std::vector<std::string>{"app_status", "image_resize"}));
}

TEST_F(MethodsTest, ToolsCallNeedsAStringName) {
  // A missing or non-string name is a top-level JSON-RPC error with code -32603. A string that
  // names no tool comes back as a result with isError instead, as the next test shows.
  for (const char* params : {"", R"(,"params":{})", R"(,"params":{"name":3})"}) {
    json response = answer(std::string(R"({"jsonrpc":"2.0","id":1,"method":"tools/call")") + params + "}");
    EXPECT_EQ(response["error"],
              json({{"code", -32603}, {"message", "Invalid tools/call request: params.name must be a string"}}));
  }
}

TEST_F(MethodsTest, ToolsCallErrorsCarryTheValidationTexts) {
  // The dotted command name is not accepted in place of the tool name.
  EXPECT_EQ(call_error(R"({"name":"image.resize"})"), "MCP error -32602: Tool image.resize not found");
  EXPECT_EQ(call_error(R"({"name":"console_clear"})"), "MCP error -32602: Tool console_clear not found");
  EXPECT_EQ(call_error(R"({"name":"image_resize","arguments":[1]})"),
            "MCP error -32602: Input validation error: Invalid arguments for tool image_resize: "
            "Invalid input: expected object, received array");
  // The type of arguments is checked before the tool is looked up, so an unknown tool with a
  // string for arguments gets the validation text and not "not found".
  EXPECT_EQ(call_error(R"({"name":"nope","arguments":"x"})"),
            "MCP error -32602: Input validation error: Invalid arguments for tool nope: "
            "Invalid input: expected object, received string");
  const std::string prefix = "MCP error -32602: Input validation error: Invalid arguments for tool image_resize: ";
  // Only width and label are reported, so mode and sharp are optional. Null arguments on the next
  // line count the same as absent ones.
  EXPECT_EQ(call_error(R"({"name":"image_resize"})"), prefix + "Required at width\nRequired at label");
  EXPECT_EQ(call_error(R"({"name":"image_resize","arguments":null})"), prefix + "Required at width\nRequired at label");
  // Nothing is converted: the string "3" is no number. All problems are reported in one text, one
  // per line, in the order the arguments are declared and not stopping at the first.
  EXPECT_EQ(call_error(R"({"name":"image_resize","arguments":{"width":"3","label":1,"mode":3,"sharp":"yes"}})"),
            prefix +
                "Expected number, received string at width\nExpected string, received number at label\n"
                "Expected 'a' | 'b', received number at mode\nExpected boolean, received string at sharp");
  // A null value inside arguments is a wrong type, not a missing argument. For mode, a string
  // outside the choices gets the enum text, while the number 3 above got the type text. The valid
  // label adds no line.
  EXPECT_EQ(
      call_error(R"({"name":"image_resize","arguments":{"width":null,"label":"l","mode":"c"}})"),
      prefix + "Expected number, received null at width\nInvalid enum value. Expected 'a' | 'b', received 'c' at mode");
}

TEST_F(MethodsTest, AValidCallRunsTheDottedCommandWithOnlyItsDeclaredArguments) {
  FakeFrames frames(server, [](const std::string& name, const ui::CommandArgs&) { return text_output("ran " + name); });
  // A valid call waits for the user-interface thread, which this thread plays by pumping frames,
  // so the request has to run on another one. The explicit launch policy matters: a deferred task
  // would not start until its result was asked for.
  auto response = std::async(std::launch::async, [this] {
    return answer(R"({"jsonrpc":"2.0","id":4,"method":"tools/call","params":{"name":"image_resize",)"
                  R"("arguments":{"width":2.5,"label":"x","mode":"b","sharp":false,"extra":1}}})");
  });
  json answered = frames.pump(response);
  EXPECT_EQ(answered["result"],
            json::parse(R"({"content":[{"text":"ran image.resize","type":"text"}],"isError":false})"));
  ASSERT_EQ(frames.seen.size(), 1u);
  EXPECT_EQ(frames.seen[0].first, "image.resize");
  // The undeclared extra argument is dropped without an error, and the declared ones arrive with
  // their values unchanged.
  EXPECT_EQ(frames.seen[0].second, json::parse(R"({"label":"x","mode":"b","sharp":false,"width":2.5})"));

  auto integer = std::async(std::launch::async, [this] {
    return answer(R"({"jsonrpc":"2.0","id":5,"method":"tools/call","params":{"name":"image_resize",)"
                  R"("arguments":{"width":3,"label":""}}})");
  });
  EXPECT_EQ(frames.pump(integer)["result"]["isError"], false);
  // Optional arguments left out of the call stay absent and are not filled with defaults. An empty
  // string satisfies the required label. The record of seen commands keeps growing, so the second
  // call is at index 1.
  EXPECT_EQ(frames.seen[1].second, json::parse(R"({"label":"","width":3})"));
}

TEST(ToolCatalog, KeepsTheOfferedCommandsWithTheirArguments) {
  ToolCatalog catalog = build_tool_catalog(sample_table(), "3.10.0");
  // The sizes are asserted, not just expected, because the lines below index into the lists.
  ASSERT_EQ(catalog.entries.size(), 2u);
  EXPECT_EQ(catalog.entries[1].tool_name, "image_resize");
  EXPECT_EQ(catalog.entries[1].command, "image.resize");
  ASSERT_EQ(catalog.entries[1].args.size(), 4u);
  // Arguments keep their declared order: index 0 is the required width and index 2 is mode with
  // its two choices.
  EXPECT_EQ(catalog.entries[1].args[2].kind.choices, (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(catalog.entries[1].args[0].required);
  EXPECT_EQ(catalog.find("console_clear"), nullptr);
  EXPECT_EQ(catalog.server_version, "3.10.0");
}

TEST(Instructions, HoldTheFixedSentencesAndHeadingsInOrder) {
  const std::string text(kInstructions);
  EXPECT_TRUE(text.starts_with("Vantolin optimises assets with a live before/after preview, in seven workspaces."));
  // The first paragraph says what each tab does, by its word.
  const std::string opening = text.substr(0, text.find('\n'));
  // The space after the word keeps it from matching as the beginning of a longer word.
  for (const ui::WorkspaceSeam& seam : ui::builtin_workspaces())
    EXPECT_NE(opening.find(std::string(seam.word) + " "), std::string::npos) << seam.word;
  EXPECT_TRUE(text.ends_with("\n\nSizes shown are real encodes, not estimates."));
  // The size counts bytes and the next check counts line breaks, so any edit that changes the
  // length of the instructions has to update these numbers too.
  EXPECT_EQ(text.size(), 15689u);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 55);
  std::size_t at = 0;
  for (const char* heading :
       {"THE LOOP (IMAGES)", "MODELS", "ANIMATIONS", "SCENES",
        "JUDGE FROM PIXEL-EXACT CAPTURES, NEVER FROM A SCALED VIEW", "WHAT THE CONTROLS ACTUALLY DO",
        "THE OUTPUT FORMAT IS A SETTING, AND IT CAN CHANGE THE PICTURE", "SIGNED DISTANCE FIELDS (the SDF workspace)",
        "THINGS THE APP REFUSES TO DO, AND WHY"}) {
    // The blank line before and the line break after make this match a heading on its own line and
    // not the same words inside a sentence. Starting from at makes the order count: a heading that
    // comes too early is not found.
    const std::size_t found = text.find("\n\n" + std::string(heading) + "\n", at);
    // This has to stop the test: going on would set at to npos + 1, which wraps to 0 and would
    // restart the search from the top.
    ASSERT_NE(found, std::string::npos) << heading;
    at = found + 1;
  }
  // These are searched from the start of the text, so their order here does not matter.
  // Neighbouring literals join into one string, and the match is exact, so a sentence wrapped over
  // two lines in the instructions would not be found.
  for (const char* sentence : {
           "You are driving the app the user is looking at: every change you make is on their screen immediately.",
           "Processing is asynchronous and requests coalesce, so reading or capturing before it settles shows you the "
           "PREVIOUS state.",
           "Inside a .glb a texture can only be PNG, JPEG or WebP; a TGA or ZORB output choice is refused for it and "
           "the original kept.",
           "Neither ever overwrites: not the source, not a directory with files in it, not an existing file.",
           "capture_region returns the real output pixels 1:1; if a region exceeds the size budget it is CROPPED, "
           "never downscaled, and the response says which region you got.",
           "ZORB carries exactly one bit of alpha and caps at 256x256 with 256 entries.",
           "JPEG has no alpha. An image with any non-opaque pixel is REFUSED as JPEG, with the count, rather than "
           "flattened onto black.",
       }) {
    EXPECT_NE(text.find(sentence), std::string::npos) << sentence;
  }
}

}  // namespace
}  // namespace vantolin::app
