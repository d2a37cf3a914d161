// Tests of the argument builders and the handlers' argument accessors.
#include "vantolin-ui/records/records.h"

#include <gtest/gtest.h>

#include <memory>

#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/shell/workspaces.h"
#include "vantolin-ui/tests/fake_host.h"

namespace vantolin::ui {
namespace {

// Checks the small pieces that commands are built from: reading arguments out of JSON, describing
// arguments, continuations that are polled until done, and the words for argument kinds. The
// accessors give an empty optional for a missing key or another JSON type and do not convert, so
// the string "3" is no number and "true" is no boolean.
TEST(ArgAccessors, GiveNoneForOtherKinds) {
  const CommandArgs args =
      nlohmann::json::parse(R"({"n": 3, "s": "3", "t": "true", "b": false, "z": null, "f": 2.5, "i": -4, "frame": 3})");
  EXPECT_FALSE(arg_str(args, "n"));
  EXPECT_EQ(arg_str(args, "s"), "3");
  EXPECT_FALSE(arg_bool(args, "t"));
  // Compares the value, since a present false and an absent argument would look alike to a plain
  // truth test of the value.
  EXPECT_EQ(arg_bool(args, "b"), false);
  EXPECT_FALSE(arg_bool(args, "z"));
  EXPECT_FALSE(arg_bool(args, "absent"));
  EXPECT_FALSE(arg_str(args, "S"));  // keys are case-sensitive

  EXPECT_EQ(frame_arg(args), 3.0);
  EXPECT_EQ(frame_arg(nlohmann::json::parse(R"({"frame": 2.5})")), 2.5);
  EXPECT_EQ(frame_arg(nlohmann::json::parse(R"({"frame": -7})")), -7.0);
  // The number is 2^64 - 1, which a double cannot hold exactly, so it rounds up to 2^64.
  EXPECT_EQ(frame_arg(nlohmann::json::parse(R"({"frame": 18446744073709551615})")), 18446744073709551616.0);
  EXPECT_FALSE(frame_arg(nlohmann::json::parse(R"({"frame": "3"})")));
  EXPECT_FALSE(frame_arg(nlohmann::json::parse(R"({"Frame": 3})")));
  EXPECT_FALSE(frame_arg(nlohmann::json::object()));
}

TEST(ArgBuilders, ChoicesKeepTheirOrder) {
  const ArgSpec format = format_choice_arg(output_format_choices(), "Output format.");
  EXPECT_EQ(format.name, "format");
  EXPECT_EQ(format.kind.type, ArgKind::Type::Choices);
  EXPECT_EQ(format.kind.choices, (std::vector<std::string>{"source", "png", "tga", "jpeg", "webp", "zorb"}));
  EXPECT_FALSE(format.required || format.rest);
  EXPECT_EQ(format.description, "Output format.");

  const ArgSpec mode = choice_arg("mode", {"full", "binary", "opaque"}, "full, binary or opaque.");
  EXPECT_EQ(mode.name, "mode");
  EXPECT_EQ(mode.kind.choices, (std::vector<std::string>{"full", "binary", "opaque"}));
  EXPECT_FALSE(mode.required || mode.rest);
  // An empty list of choices is accepted and stays empty.
  EXPECT_TRUE(choice_arg("none", {}, "d").kind.choices.empty());

  EXPECT_EQ(string_list_json({"b", "a"}).dump(), R"(["b","a"])");
  EXPECT_EQ(string_list_json({}).dump(), "[]");
}

TEST(Continuations, OwnMoveOnlyStateAcrossPolls) {
  App app{start_with_workspaces(AppStart{.spawn_workers = false})};
  testing::FakeHost host;
  // A unique_ptr in the capture makes the lambda impossible to copy, so this compiles only while
  // Continuation accepts callables that can just be moved.
  auto polls = std::make_unique<int>(0);
  Continuation continuation([polls = std::move(polls)](App&, Host&) mutable -> CommandOutcome {
    // The count goes up before the test: polls one and two are pending, and the third finishes
    // with the text "3". The count lives in the capture, so it must survive the move below.
    return ++*polls < 3 ? pending() : done(std::to_string(*polls));
  });
  Continuation moved = std::move(continuation);
  // Moving empties the source, so one that has been handed on tests false and is not polled by
  // mistake.
  EXPECT_FALSE(continuation);
  ASSERT_TRUE(moved);
  EXPECT_TRUE(std::holds_alternative<CommandOutcome::Pending>(moved(app, host).value));
  EXPECT_TRUE(std::holds_alternative<CommandOutcome::Pending>(moved(app, host).value));
  const CommandOutcome last = moved(app, host);
  ASSERT_TRUE(std::holds_alternative<CommandOutcome::Done>(last.value));
  EXPECT_EQ(std::get<CommandOutcome::Done>(last.value).output.text, "3");
}

TEST(KindWords, IndexedByKind) {
  // Checks each kind against its word, so changing the order of the kinds without the words shows
  // up here.
  EXPECT_EQ(kind_word(ArgKind::string()), "string");
  EXPECT_EQ(kind_word(ArgKind::number()), "number");
  EXPECT_EQ(kind_word(ArgKind::boolean()), "boolean");
  EXPECT_EQ(kind_word(ArgKind::one_of({"a"})), "enum");
}

}  // namespace
}  // namespace vantolin::ui
