// Tests of the compact binary form and the worker messages written in it.
#include "vantolin-ui/animations/messages.h"
#include "vantolin-ui/images/messages.h"
#include "vantolin-ui/models/messages.h"
#include "vantolin-ui/workers/byte_form.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace vantolin::ui {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Stand-ins for the runners' output records, which define their own fields.
struct FakeOutput {
  std::uint32_t width = 0;
  Bytes pixels;
  std::vector<float> timings;
};
// One function serves both directions: the archive type decides whether the fields are written or
// filled in, which is why the record is taken by non-const reference. The order of the arguments
// is the order of the bytes.
template <class Ar>
void fields(Ar& ar, FakeOutput& m) {
  ar(m.width, m.pixels, m.timings);
}

// An encoded output begins with its format index, which must be 0 to 4.
struct FakeEncoded {
  std::uint8_t format = 0;
  Bytes file;
};
template <class Ar>
void fields(Ar& ar, FakeEncoded& m) {
  ar(m.format);
  // Compiled only for a reading archive, so an index above 4 is refused when it arrives but not
  // when it is written. The check needs the format read first, hence two separate calls on the
  // archive around it.
  if constexpr (Ar::reading) {
    if (m.format > 4) ar.fail("output format index " + std::to_string(m.format));
  }
  ar(m.file);
}

using PipelineResult = PipelineResultMessage<FakeOutput, FakeEncoded>;
using ModelResult = ModelResultMessage<FakeOutput>;
using ClipResult = ClipResultMessage<FakeOutput>;

template <class T>
Bytes encode_one(const T& value) {
  ByteWriter writer;
  writer(value);
  return writer.take();
}

// Compares by bytes because the fake records define no equality. A failed decode returns an empty
// buffer, which also fails the caller's comparison with the encoded message.
template <class T>
Bytes round_trip_bytes(const T& record) {
  Bytes first = encode_message(record);
  auto back = decode_message<T>(first);
  EXPECT_TRUE(back.ok()) << (back.ok() ? "" : back.error());
  return back.ok() ? encode_message(*back) : Bytes{};
}

// Seven bits go in each byte, lowest first, with the top bit set while more follow. For 300 the
// low seven bits are 0x2C, written as 0xAC, and 300 >> 7 leaves 0x02. The largest 64-bit value
// fills nine bytes with 63 bits, so the tenth holds a single bit.
TEST(ByteForm, UnsignedNumbersAreLeb128) {
  struct Case {
    std::uint64_t value;
    Bytes bytes;
  } cases[] = {
      {0, {0x00}},
      {1, {0x01}},
      {127, {0x7F}},
      {128, {0x80, 0x01}},
      {300, {0xAC, 0x02}},
      {16384, {0x80, 0x80, 0x01}},
      {0xFFFFFFFFull, {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}},
      {std::numeric_limits<std::uint64_t>::max(), {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(encode_one(c.value), c.bytes) << c.value;
    auto back = decode_message<std::uint64_t>(c.bytes);
    ASSERT_TRUE(back.ok()) << c.value;
    EXPECT_EQ(*back, c.value);
  }
}

TEST(ByteForm, OtherValuesHaveTheirFixedForms) {
  EXPECT_EQ(encode_one(true), (Bytes{0x01}));
  EXPECT_EQ(encode_one(false), (Bytes{0x00}));
  // A float is not LEB128: its four raw bytes are written, here 0x3F800000 from the low end up.
  EXPECT_EQ(encode_one(1.0f), (Bytes{0x00, 0x00, 0x80, 0x3F}));  // little-endian
  EXPECT_EQ(encode_one(std::optional<std::uint32_t>{}), (Bytes{0x00}));
  EXPECT_EQ(encode_one(std::optional<std::uint32_t>{300}), (Bytes{0x01, 0xAC, 0x02}));
  // The length counts bytes, not characters: the accented letter takes two in UTF-8, so two
  // characters give 3.
  EXPECT_EQ(encode_one(std::string("h\xc3\xa9")), (Bytes{0x03, 'h', 0xC3, 0xA9}));
  // Inside a byte vector 200 stays one raw byte, while a lone 8-bit number of the same value takes
  // two, as checked below.
  EXPECT_EQ(encode_one(Bytes{9, 200}), (Bytes{0x02, 9, 200}));
  // For other vectors the prefix counts elements, not bytes: 2 here, although three bytes follow.
  EXPECT_EQ(encode_one(std::vector<std::uint32_t>{1, 300}), (Bytes{0x02, 0x01, 0xAC, 0x02}));
  EXPECT_EQ(encode_one(std::uint8_t{200}), (Bytes{0xC8, 0x01}));  // every width is LEB128
  // A result's leading byte runs the other way from an optional's: 0 means the value follows and 1
  // means the error text does.
  core::Result<std::uint32_t> failed = core::fail("no");
  EXPECT_EQ(encode_one(failed), (Bytes{0x01, 0x02, 'n', 'o'}));
  EXPECT_EQ(encode_one(core::Result<std::uint32_t>(5u)), (Bytes{0x00, 0x05}));
}

TEST(ByteForm, JobMessagesHaveTheFormsOfTheirTables) {
  // Forget, image 300: variant 4, then the id.
  EXPECT_EQ(encode_message(PipelineJobMessage(ForgetMessage{300})), (Bytes{0x04, 0xAC, 0x02}));

  // The leading 0x01 is the variant index. An absent last field still takes its zero byte, so a
  // record never gets shorter by dropping it.
  RunMessage run{7, 2, "{}", 1, std::nullopt};
  EXPECT_EQ(encode_message(PipelineJobMessage(run)), (Bytes{0x01, 7, 2, 0x02, '{', '}', 0x01, 0x00}));

  // After variant 0 and the id come the pixel length 4 and the pixels, width and height, then 0x01
  // because a plane is present, its 8, and its own length-prefixed bytes.
  SetSourceMessage source{1, {0xAA, 0xBB, 0xCC, 0xDD}, 1, 1, DistancePlane{8, {0x10}}};
  EXPECT_EQ(encode_message(PipelineJobMessage(source)),
            (Bytes{0x00, 1, 4, 0xAA, 0xBB, 0xCC, 0xDD, 1, 1, 0x01, 8, 1, 0x10}));

  // The nested pair {1, 2} is written in place as two numbers, with no length or marker around it.
  WriteUvsMessage no_sets{{1, 2}, {0x67}, {}};
  Bytes uvs = encode_message(ModelJobMessage(no_sets));
  EXPECT_EQ(uvs, (Bytes{0x01, 1, 2, 1, 0x67, 0x00}));  // ends with the empty list's count

  // One form only: no variant index; no rig file is the byte 0 where it would be.
  ClipOptimizeMessage clip{{3, 4}, {0x01, 0x02}, std::nullopt, "{}"};
  EXPECT_EQ(encode_message(clip), (Bytes{3, 4, 2, 0x01, 0x02, 0x00, 2, '{', '}'}));
}

TEST(ByteForm, JobMessagesRoundTrip) {
  // The values cover ids beyond 32 bits, empty pixels, multi-byte text and optionals both set and
  // unset. An absent buffer and a present but empty one must stay distinct: the first is 0x00, the
  // second 0x01 0x00.
  const std::vector<PipelineJobMessage> pipeline = {
      SetSourceMessage{1, {1, 2, 3, 4}, 1, 1, std::nullopt},
      SetSourceMessage{2, {}, 0, 0, DistancePlane{16, {0, 1, 2, 3}}},
      RunMessage{std::numeric_limits<std::uint64_t>::max(), 300, R"({"resize":{"enabled":true,"width":256.0}})", 200,
                 true},
      EncodeMessage{5, 1ull << 40, R"({"output":{"format":"png"}})", 0, std::nullopt, true},
      BakedMapsMessage{6, Bytes{9, 9}, "AO \xe2\x80\x94 baked", std::nullopt},
      BakedMapsMessage{6, std::nullopt, "", Bytes{}},
      ForgetMessage{0},
  };
  for (const auto& job : pipeline) {
    auto back = decode_message<PipelineJobMessage>(encode_message(job));
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(*back, job) << "variant " << job.index();
  }

  // Floats are compared exactly, so even 1e-30f must survive unrounded; the second set checks that
  // an empty coordinate list is kept as a set.
  const std::vector<ModelJobMessage> models = {
      OptimizeMessage{{1ull << 41, 9}, {0x67, 0x6C, 0x54, 0x46}, R"({"decimate":true})"},
      WriteUvsMessage{{2, 3}, {1}, {UvSet{0, 1, {0.0f, 0.5f, -1.25f, 1e-30f}}, UvSet{4, 0, {}}}},
  };
  for (const auto& job : models) {
    auto back = decode_message<ModelJobMessage>(encode_message(job));
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(*back, job) << "variant " << job.index();
  }

  const ClipOptimizeMessage clips[] = {
      {{1, 1}, {5, 6, 7}, Bytes{8}, R"({"rotDeg":0.5})"},
      {{0, 0}, {}, std::nullopt, ""},
  };
  for (const auto& job : clips) {
    auto back = decode_message<ClipOptimizeMessage>(encode_message(job));
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(*back, job);
  }
}

TEST(ByteForm, ResultMessagesRoundTrip) {
  FakeOutput output{2, {1, 2, 3, 4, 5, 6, 7, 8}, {0.25f, 12.0f}};
  // Each message kind appears once with a value and once with an error. Format 4 is the highest
  // index the reader accepts.
  const std::vector<PipelineResult> pipeline = {
      RunResultMessage<FakeOutput>{1, 2, output},
      RunResultMessage<FakeOutput>{1, 3, core::fail("That image is not loaded.")},
      EncodeResultMessage<FakeEncoded>{4, 5, true, FakeEncoded{4, {0x52, 0x49}}},
      EncodeResultMessage<FakeEncoded>{4, 6, false, core::fail("The image has no pixels.")},
  };
  for (const auto& result : pipeline) {
    Bytes bytes = encode_message(result);
    EXPECT_EQ(round_trip_bytes(result), bytes) << "variant " << result.index();
  }
  // Equal bytes alone would not reveal a field that both encodings leave out, so one success and
  // one failure are also checked by value.
  auto run = decode_message<PipelineResult>(encode_message(pipeline[0]));
  ASSERT_TRUE(run.ok());
  const auto& back = std::get<0>(*run);
  EXPECT_EQ(back.generation, 2u);
  ASSERT_TRUE(back.outcome.ok());
  EXPECT_EQ(back.outcome->pixels, output.pixels);
  EXPECT_EQ(back.outcome->timings, output.timings);
  auto failed = decode_message<PipelineResult>(encode_message(pipeline[3]));
  ASSERT_TRUE(failed.ok());
  ASSERT_FALSE(std::get<1>(*failed).outcome.ok());
  EXPECT_EQ(std::get<1>(*failed).outcome.error(), "The image has no pixels.");

  const std::vector<ModelResult> models = {
      OptimizeResultMessage<FakeOutput>{{1, 2}, output},
      OptimizeResultMessage<FakeOutput>{{1, 2}, core::fail("Nothing to combine.")},
      WriteUvsResultMessage{{3, 4}, Bytes{0x67, 0x6C}},
      WriteUvsResultMessage{{3, 4}, core::fail("no UVs")},
  };
  for (const auto& result : models) {
    EXPECT_EQ(round_trip_bytes(result), encode_message(result)) << "variant " << result.index();
  }
  EXPECT_EQ(round_trip_bytes(ClipResult{{9, 9}, output}), encode_message(ClipResult{{9, 9}, output}));
}

// Only the failure is checked, not its text, so a new case should be well formed up to its one
// fault; otherwise it may fail for another reason.
TEST(ByteForm, UndecodableMessages) {
  struct Case {
    const char* what;
    Bytes bytes;
  };
  // As pipeline job messages.
  const Case jobs[] = {
      {"empty message", {}},
      {"ends inside the id", {0x04, 0x80}},
      {"ends inside the pixels", {0x00, 1, 4, 0xAA}},
      {"variant index 5", {0x05, 0x01}},
      {"64-bit id: tenth byte above 1", {0x04, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02}},
      {"32-bit width: fifth byte above 15", {0x00, 1, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x10, 1, 0}},
      {"8-bit option above 255", {0x01, 7, 2, 0, 0x80, 0x02, 0}},
      {"plane tag 2", {0x00, 1, 0, 0, 0, 0x02}},
      {"text not UTF-8", {0x03, 1, 0x00, 0x01, 0xFF, 0x00}},
      {"overlong UTF-8", {0x03, 1, 0x00, 0x02, 0xC0, 0x80, 0x00}},
      {"surrogate in UTF-8", {0x03, 1, 0x00, 0x03, 0xED, 0xA0, 0x80, 0x00}},
      {"length far past the end", {0x00, 1, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}},
  };
  // In the option case 0x80 0x02 decodes to 256, one past eight bits. The text cases use variant 3
  // with its first optional absent: 0xC0 0x80 spells U+0000 in two bytes, and 0xED 0xA0 0x80 is
  // U+D800. The huge length is 2^63 - 1, so it has to be held against the bytes that remain.
  for (const auto& c : jobs) {
    EXPECT_FALSE(decode_message<PipelineJobMessage>(c.bytes).ok()) << c.what;
  }
  // As result messages.
  const Case results[] = {
      {"pipeline result variant 2", {0x02, 1, 1, 0x00, 0, 0, 0}},
      {"outcome index 2", {0x00, 1, 1, 0x02, 0}},
      {"flag byte 2", {0x01, 1, 1, 0x02, 0x00, 0, 0}},
      {"format index above 4", {0x01, 1, 1, 0x01, 0x00, 5, 0}},
      {"error text ends early", {0x00, 1, 1, 0x01, 5, 'a'}},
  };
  // The format case is complete apart from its 5, with an empty file after it, so it is the range
  // check in the fake record's field function that rejects it.
  for (const auto& c : results) {
    EXPECT_FALSE(decode_message<PipelineResult>(c.bytes).ok()) << c.what;
  }
  EXPECT_FALSE(decode_message<ModelResult>(Bytes{0x02, 1, 1, 0x01, 0}).ok()) << "models variant 2";
  // A clip result has no variant index, so the first two bytes are its ids and the third is
  // already the outcome index.
  EXPECT_FALSE(decode_message<ClipResult>(Bytes{1, 1, 0x02}).ok()) << "clip outcome index 2";
  // A list count bigger than the rest of the message allocates nothing and fails.
  EXPECT_FALSE(decode_message<std::vector<std::uint64_t>>(Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 1}).ok());
}

// Decoding stops after the last field. The two trailing 0xFF bytes would be an unfinished number
// if read, so success shows they were not touched; it does not tell a caller that the whole buffer
// was used.
TEST(ByteForm, BytesAfterTheRecordAreNotLookedAt) {
  auto back = decode_message<PipelineJobMessage>(Bytes{0x04, 0xAC, 0x02, 0xFF, 0xFF});
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(std::get<ForgetMessage>(*back).image_id, 300u);
}

}  // namespace
}  // namespace vantolin::ui
