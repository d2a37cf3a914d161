// The byte layout of written animation GLBs: compact views, clip accessors and the container.
#include "vantolin-core/model/anim/layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "vantolin-core/common/json/json_writer.h"
#include "vantolin-core/tests/anim_fixture.h"

namespace vantolin::core {
namespace {

using testing::json_object;
using testing::le32_at;

using Bytes = std::vector<std::uint8_t>;

// The text keeps members in the order they are stored, so the comparisons below check member order
// along with the values.
std::string text_of(const JsonValue& v) {
  std::string out;
  write_json_value(v, nullptr, out);
  return out;
}

std::string text_of(const JsonArray& a) { return text_of(JsonValue(a)); }

// Byte i holds i, so the expected bytes in the tests directly name the source offsets they were
// copied from. The pattern repeats after 256 bytes.
Bytes counting_bytes(std::size_t n) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i);
  return b;
}

// Every channel targets node 3, which is the "node":3 in the expected animations. The
// interpolation is left at its default, written as LINEAR.
AnimChannel channel(TargetPath path, std::vector<double> times, std::vector<double> values, std::uint64_t components,
                    bool quantized = false) {
  AnimChannel c;
  c.times = std::move(times);
  c.values = std::move(values);
  c.path = std::move(path);
  c.components = components;
  c.quantized = quantized;
  c.node = 3;
  return c;
}

TEST(CompactBufferViews, CopiesWhatIsReferredToOnceInOrder) {
  // Views 3 and 1 are referred to, 3 of them twice, while 0 and 2 are not used. Kept views are
  // taken in ascending order, not in order of reference, so 1 becomes 0 and 3 becomes 1.
  JsonObject root = json_object(R"({"accessors":[{"bufferView":3},{"bufferView":1},{"bufferView":"2"}],
    "images":[{"bufferView":3,"mimeType":"image/png"}],
    "bufferViews":[{"buffer":0,"byteLength":8},{"buffer":0,"byteOffset":8,"byteLength":4,"name":"one"},
                   {"buffer":0,"byteOffset":12,"byteLength":4},{"byteLength":6,"byteOffset":16,"buffer":0,"target":34962}]})");
  const Bytes source = counting_bytes(24);
  auto views = compact_buffer_views(root, source);
  ASSERT_TRUE(views.ok()) << views.error();
  // View 1 supplies source bytes 8 to 11 and view 3 bytes 16 to 21, stored once although two
  // members refer to it. Only "byteOffset" is rewritten in the views; "name", "target" and the
  // order of members stay.
  EXPECT_EQ(views->bin.bytes(), (Bytes{8, 9, 10, 11, 16, 17, 18, 19, 20, 21}));
  EXPECT_EQ(text_of(views->buffer_views), R"([{"buffer":0,"byteOffset":0,"byteLength":4,"name":"one"},)"
                                          R"({"byteLength":6,"byteOffset":4,"buffer":0,"target":34962}])");
  // References renumbered in place; a "bufferView" that is no number is left as it is.
  EXPECT_EQ(text_of(*root.get("accessors")), R"([{"bufferView":1},{"bufferView":0},{"bufferView":"2"}])");
  EXPECT_EQ(text_of(*root.get("images")), R"([{"bufferView":1,"mimeType":"image/png"}])");
  // The caller replaces "bufferViews" itself.
  EXPECT_EQ(root.get("bufferViews")->if_array()->size(), 4u);
}

TEST(CompactBufferViews, AlignmentZeroTailsAndNewMembers) {
  // A missing "buffer" or a null one counts as buffer 0, and a missing "byteOffset" as 0. The
  // reference -0 means view 0 and comes back as plain 0.
  JsonObject root = json_object(R"({"a":[{"bufferView":0},{"bufferView":-0},{"bufferView":1},{"bufferView":2}],
    "bufferViews":[{"byteLength":10},{"byteOffset":10,"byteLength":8,"buffer":null},{"byteOffset":20,"byteLength":8}]})");
  // The source ends at 24 while view 2 claims bytes 20 to 27, which is where the four zeros at the
  // end come from.
  const Bytes source = counting_bytes(24);
  auto views = compact_buffer_views(root, source);
  ASSERT_TRUE(views.ok()) << views.error();
  // 10 bytes, two zeros, 8 bytes; then 4 bytes the source has and 4 zeros it has not.
  EXPECT_EQ(views->bin.bytes(),
            (Bytes{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 10, 11, 12, 13, 14, 15, 16, 17, 20, 21, 22, 23, 0, 0, 0, 0}));
  // A view with neither "buffer" nor "byteOffset" gets both, in that order, after its members.
  EXPECT_EQ(text_of(views->buffer_views),
            R"([{"byteLength":10,"buffer":0,"byteOffset":0},{"byteOffset":12,"byteLength":8,"buffer":0},)"
            R"({"byteOffset":20,"byteLength":8,"buffer":0}])");
  EXPECT_EQ(text_of(*root.get("a")), R"([{"bufferView":0},{"bufferView":0},{"bufferView":1},{"bufferView":2}])");

  // Without a BIN chunk every view is zeros.
  JsonObject no_bin = json_object(R"({"x":{"bufferView":0},"bufferViews":[{"byteLength":6}]})");
  auto zeros = compact_buffer_views(no_bin, {});
  ASSERT_TRUE(zeros.ok());
  EXPECT_EQ(zeros->bin.bytes(), Bytes(6, 0));
}

TEST(CompactBufferViews, Messages) {
  struct Case {
    const char* document;
    const char* message;
  };
  const Case cases[] = {
      {R"({"x":{"bufferView":-1},"bufferViews":[{"byteLength":1}]})", "bufferView -1 is missing"},
      {R"({"x":{"bufferView":1.5},"bufferViews":[{"byteLength":1},{"byteLength":1}]})", "bufferView 1.5 is missing"},
      {R"({"x":{"bufferView":1},"bufferViews":[{"byteLength":1}]})", "bufferView 1 is missing"},
      {R"({"x":{"bufferView":0},"bufferViews":[5]})", "bufferView 0 is missing"},
      {R"({"x":{"bufferView":0},"bufferViews":{"0":{"byteLength":1}}})", "bufferView 0 is missing"},
      {R"({"x":{"bufferView":0},"bufferViews":[{"byteLength":1,"buffer":1}]})",
       "a GLB with more than one buffer is not supported"},
      {R"({"x":{"bufferView":0},"bufferViews":[{"byteLength":1,"buffer":"0"}]})",
       "a GLB with more than one buffer is not supported"},
      {R"({"x":{"bufferView":0},"bufferViews":[{"byteOffset":"4","byteLength":1}]})",
       "bufferView 0: invalid byteOffset or byteLength"},
      {R"({"x":{"bufferView":0},"bufferViews":[{"byteOffset":1}]})", "bufferView 0: invalid byteOffset or byteLength"},
      {R"({"x":{"bufferView":0},"bufferViews":[{"byteLength":-4}]})", "bufferView 0: invalid byteOffset or byteLength"},
      // Ascending order decides which fault is met first.
      {R"({"x":[{"bufferView":7},{"bufferView":0}],"bufferViews":[{"byteLength":1,"buffer":2}]})",
       "a GLB with more than one buffer is not supported"},
  };
  for (const Case& c : cases) {
    JsonObject root = json_object(c.document);
    // The document is kept as text before the call, so that a reference renumbered ahead of the
    // failure would be noticed.
    const std::string before = text_of(JsonValue(root));
    auto r = compact_buffer_views(root, {});
    // The placeholder makes an unexpected success show up as a readable mismatch and avoids asking
    // a successful result for its error.
    EXPECT_EQ(r.ok() ? "(compacted)" : r.error(), c.message) << c.document;
    EXPECT_EQ(text_of(JsonValue(root)), before) << "a failure changes nothing: " << c.document;
  }
}

TEST(CompactBufferViews, AClaimOfAnySizeCostsNoMemoryUntilWritten) {
  JsonObject root = json_object(R"({"x":{"bufferView":0},"bufferViews":[{"byteLength":9007199254740991}]})");
  auto views = compact_buffer_views(root, counting_bytes(8));
  ASSERT_TRUE(views.ok());
  // Only the size is asked for. Calling bytes() would have to build the whole claimed length.
  EXPECT_EQ(views->bin.size(), 9007199254740991u);
}

TEST(WriteClipAnimations, AccessorsSamplersChannelsAndBytes) {
  AnimBin bin;
  const Bytes head = counting_bytes(6);
  bin.append_source(head, 0, 6);  // the region starts after padding, at 8
  // One view is already there, so the view added for the clips gets index 1, as the accessors
  // below expect.
  JsonArray views{JsonValue(JsonObject{})};
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::vector<ClipToWrite> clips(2);
  clips[0].name = "walk";
  // "extras" is carried over from the source animation, while "name" and "channels" are replaced
  // by those of the clip.
  clips[0].source = JsonValue(json_object(R"({"name":"old","extras":{"take":[1,2]},"channels":[]})"));
  clips[0].channels = {
      channel({TargetPath::Translation{}}, {0, 0.1}, {1, 2, 3, 4, 5, 6}, 3),
      channel({TargetPath::Rotation{}}, {-0.0, 0.1}, {1, -1, 0.5, nan, -0.5, 2, -2, 0}, 4, true),
  };
  clips[0].channels[1].interpolation = {Interpolation::Step{}};
  clips[1].channels = {
      channel({TargetPath::Weights{}}, {0, 0.1}, {0.25, 0.75}, 1),
      channel({TargetPath::Other{"custom"}}, {}, {}, 3),
  };
  clips[1].channels[0].interpolation = {Interpolation::Other{"FANCY"}};
  // The 10 is the index the first new accessor will have in the document, so samplers refer to 10
  // and up although the returned list starts at 0.
  auto written = write_clip_animations(clips, bin, views, 10);
  ASSERT_TRUE(written.ok()) << written.error();

  // Offsets count from the start of the region: two times take 8 bytes, six singles 24 (to 32),
  // eight shorts 16 (to 48) and two weights 8 (to 56). The empty channel adds two accessors at 56
  // and no bytes. Only time accessors carry "min" and "max", which are null when there are no
  // keys.
  EXPECT_EQ(
      text_of(written->accessors),
      "["
      R"({"bufferView":1,"byteOffset":0,"componentType":5126,"count":2,"type":"SCALAR","min":[0],"max":[0.1]},)"
      R"({"bufferView":1,"byteOffset":8,"componentType":5126,"count":2,"type":"VEC3"},)"
      R"({"bufferView":1,"byteOffset":32,"componentType":5122,"count":2,"type":"VEC4","normalized":true},)"
      R"({"bufferView":1,"byteOffset":48,"componentType":5126,"count":2,"type":"SCALAR"},)"
      R"({"bufferView":1,"byteOffset":56,"componentType":5126,"count":0,"type":"SCALAR","min":[null],"max":[null]},)"
      R"({"bufferView":1,"byteOffset":56,"componentType":5126,"count":0,"type":"VEC3"})"
      "]");
  // One input for the equal times, also across clips and with -0 for 0.
  EXPECT_EQ(
      text_of(written->animations),
      "["
      R"({"name":"walk","channels":[{"sampler":0,"target":{"node":3,"path":"translation"}},)"
      R"({"sampler":1,"target":{"node":3,"path":"rotation"}}],)"
      R"("samplers":[{"input":10,"interpolation":"LINEAR","output":11},{"input":10,"interpolation":"STEP","output":12}],)"
      R"("extras":{"take":[1,2]}},)"
      R"({"name":"","channels":[{"sampler":0,"target":{"node":3,"path":"weights"}},)"
      R"({"sampler":1,"target":{"node":3,"path":"custom"}}],)"
      R"("samplers":[{"input":10,"interpolation":"FANCY","output":13},{"input":14,"interpolation":"LINEAR","output":15}]})"
      "]");
  EXPECT_EQ(text_of(views), R"([{},{"buffer":0,"byteOffset":8,"byteLength":56}])");

  const Bytes bytes = bin.bytes();
  // 6 bytes of head, 2 of padding and the region's 56.
  ASSERT_EQ(bytes.size(), 64u);
  // Both helpers take offsets within the region and add the 8 bytes before it, so their arguments
  // are the accessors' "byteOffset" plus a position inside the accessor.
  auto f32_at = [&](std::size_t at) {
    float f;
    std::memcpy(&f, &bytes[8 + at], 4);
    return f;
  };
  auto i16_at = [&](std::size_t at) {
    std::int16_t s;
    std::memcpy(&s, &bytes[8 + at], 2);
    return s;
  };
  EXPECT_EQ(bytes[6], 0);
  EXPECT_EQ(bytes[7], 0);
  // The stored time is the single nearest 0.1; "max" keeps the 64-bit value.
  EXPECT_EQ(f32_at(4), 0.1f);
  EXPECT_NE(static_cast<double>(f32_at(4)), 0.1);
  // The sixth translation value: the accessor starts at 8 and five singles of 4 bytes precede it.
  EXPECT_EQ(f32_at(8 + 20), 6.0f);
  // Values are clamped to -1 to 1, scaled by 32767 and rounded with halves going up: 0.5 gives
  // 16383.5 and 16384, -0.5 gives -16383.5 and -16383. NaN is stored as 0, and 2 and -2 end at the
  // limits.
  const std::int16_t shorts[] = {32767, -32767, 16384, 0, -16383, 32767, -32767, 0};
  for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(i16_at(32 + 2 * i), shorts[i]) << i;
  EXPECT_EQ(f32_at(48), 0.25f);
}

TEST(WriteClipAnimations, NothingWrittenAddsNoView) {
  AnimBin bin;
  JsonArray views;
  std::vector<ClipToWrite> clips(1);
  clips[0].name = "idle";
  auto written = write_clip_animations(clips, bin, views, 0);
  ASSERT_TRUE(written.ok());
  // A clip without channels is still written as an animation, but as it stores no bytes no buffer
  // view is added for it.
  EXPECT_TRUE(views.empty());
  EXPECT_TRUE(written->accessors.empty());
  EXPECT_EQ(text_of(written->animations), R"([{"name":"idle","channels":[],"samplers":[]}])");
  // A width no accessor type has fails the whole call.
  clips[0].channels = {channel({TargetPath::Translation{}}, {0}, {1, 2, 3, 4, 5}, 5)};
  EXPECT_EQ(write_clip_animations(clips, bin, views, 0).error(), "unsupported component count: 5");
}

TEST(AppendAnimAccessor, TypesCountsAndPadding) {
  AnimBin bin;
  // New accessors refer to view 4 and are numbered from 2, which is what the returned indices and
  // the "bufferView" below show.
  AccessorContext context{0, 4, 2, {}};
  const std::vector<double> three{1, 2, 3};
  const std::pair<std::uint64_t, const char*> widths[] = {{1, "SCALAR"}, {2, "VEC2"}, {3, "VEC3"},
                                                          {4, "VEC4"},   {9, "MAT3"}, {16, "MAT4"}};
  for (auto [width, type] : widths) {
    AccessorContext c{0, 0, 0, {}};
    AnimBin b;
    ASSERT_TRUE(append_anim_accessor(b, c, three, width, false, false).ok());
    EXPECT_EQ(text_of(*c.accessors[0].get("type")), std::string("\"") + type + "\"");
    // The count is whole elements, by integer division: three values make 3 scalars, one VEC2 with
    // a value left over, one VEC3, and no VEC4 or matrix.
    EXPECT_EQ(text_of(*c.accessors[0].get("count")), std::to_string(3 / width));
  }
  // The calls share `bin` and `context` with those below. Since the next accessor still gets index
  // 2 and the one after it offset 8, a refused width leaves both untouched.
  for (std::uint64_t width : {0, 5, 6, 8, 12}) {
    EXPECT_EQ(append_anim_accessor(bin, context, three, width, false, false).error(),
              "unsupported component count: " + std::to_string(width));
  }
  // Three shorts take 6 bytes: two zero bytes come before the next accessor.
  auto first = append_anim_accessor(bin, context, three, 1, true, false);
  auto second = append_anim_accessor(bin, context, {std::vector<double>{0.5, 0.5}}, 2, false, true);
  ASSERT_TRUE(first.ok() && second.ok());
  EXPECT_EQ(*first, 2u);
  EXPECT_EQ(*second, 3u);
  EXPECT_EQ(text_of(context.accessors[1]),
            R"({"bufferView":4,"byteOffset":8,"componentType":5126,"count":1,"type":"VEC2","min":[0.5],"max":[0.5]})");
  const Bytes bytes = bin.bytes();
  // Six bytes of shorts, two of padding and two singles of 4 bytes each.
  EXPECT_EQ(bytes.size(), 16u);
  EXPECT_EQ(bytes[6], 0);
  EXPECT_EQ(bytes[7], 0);
  // Fewer values than the width: no element, so no "max".
  AccessorContext short_context{0, 0, 0, {}};
  // Two values of width 3 give 2 / 3 = 0 elements.
  ASSERT_TRUE(append_anim_accessor(bin, short_context, {std::vector<double>{7, 8}}, 3, false, true).ok());
  EXPECT_EQ(text_of(short_context.accessors[0]),
            R"({"bufferView":0,"byteOffset":16,"componentType":5126,"count":0,"type":"VEC3","min":[7],"max":[null]})");
  EXPECT_EQ(bin.size(), 24u);  // both values are stored all the same
}

TEST(AnimBin, SinglesAsMathFround) {
  const double largest = std::numeric_limits<float>::max();
  // Near the largest single the spacing is 2^104. Adding 2^102 is less than half a step and rounds
  // back to the largest single; adding 2^103 is exactly half and rounds to infinity. 1e-50 is
  // below the smallest single and becomes a zero that keeps its sign.
  const std::vector<double> values{
      1e300, -1e300, largest + 0x1p102, largest + 0x1p103, 1e-50, -1e-50, std::numeric_limits<double>::infinity(), 0.1};
  AnimBin bin;
  bin.append_values(values, false);
  const Bytes bytes = bin.bytes();
  const float expected[] = {INFINITY, -INFINITY, std::numeric_limits<float>::max(), INFINITY, 0.0f, -0.0f,
                            INFINITY, 0.1f};
  for (std::size_t i = 0; i < values.size(); ++i) {
    float f;
    std::memcpy(&f, &bytes[4 * i], 4);
    // Bits are compared because -0.0f == 0.0f would let a lost sign pass.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(f), std::bit_cast<std::uint32_t>(expected[i])) << i;
  }
}

TEST(PackAnimGlb, ContainerLayout) {
  struct Case {
    std::size_t json_text;  // bytes of JSON text wanted
    std::size_t bin;
  };
  // The cases cover padding of both chunks (3 spaces, 2 zeros), a file without BIN data and
  // without padding, and padding of the JSON text alone.
  for (const Case c : {Case{1001, 1026}, Case{1004, 0}, Case{1002, 4}}) {
    // {"p":"…"} of the wanted length.
    JsonObject root;
    // The 8 bytes taken off are those of {"p":""} around the text.
    root.insert("p", JsonValue(std::string(c.json_text - 8, 'x')));
    AnimBin bin;
    const Bytes data(c.bin, 0xAB);
    bin.append_source(data, 0, c.bin);
    auto glb = pack_anim_glb(root, bin);
    ASSERT_TRUE(glb.ok());
    // The outer remainder turns a padding of 4 into 0 when the length is already a multiple of 4.
    const std::size_t pad_json = (4 - c.json_text % 4) % 4;
    const std::size_t chunk_json = c.json_text + pad_json;
    const std::size_t pad_bin = (4 - c.bin % 4) % 4;
    // The file header takes 12 bytes and each chunk header 8, so 20 with JSON alone and 28 with
    // BIN. An empty bin gets no chunk at all. The first case comes to 28 + 1004 + 1026 + 2 = 2060.
    const std::size_t total = c.bin ? 28 + chunk_json + c.bin + pad_bin : 20 + chunk_json;
    ASSERT_EQ(glb->size(), total);
    EXPECT_EQ(std::string(glb->begin(), glb->begin() + 4), "glTF");
    EXPECT_EQ(le32_at(*glb, 4), 2u);
    EXPECT_EQ(le32_at(*glb, 8), total);
    // The chunk length includes the padding, so a reader that adds it to the chunk's start lands
    // on the next header.
    EXPECT_EQ(le32_at(*glb, 12), chunk_json);
    EXPECT_EQ(le32_at(*glb, 16), 0x4E4F534Au);
    EXPECT_EQ(std::string(glb->begin() + 20 + c.json_text, glb->begin() + 20 + chunk_json), std::string(pad_json, ' '));
    if (c.bin) {
      EXPECT_EQ(le32_at(*glb, 20 + chunk_json), c.bin + pad_bin);
      EXPECT_EQ(le32_at(*glb, 24 + chunk_json), 0x004E4942u);
      EXPECT_EQ((*glb)[28 + chunk_json], 0xAB);
      EXPECT_EQ((*glb)[28 + chunk_json + c.bin - 1], 0xAB);
      EXPECT_EQ(Bytes(glb->end() - pad_bin, glb->end()), Bytes(pad_bin, 0));
    }
  }
}

TEST(PackAnimGlb, RefusesAFileTheLengthFieldsCannotDescribe) {
  JsonObject root;
  root.insert("asset", JsonValue(JsonObject{}));
  AnimBin bin;
  // The JSON text {"asset":{}} is 12 bytes and the headers 28, so the unpadded file would be
  // 4294967295 bytes and just fit the length field. One byte of BIN padding takes it to 2^32. The
  // span is empty: only the claimed length counts here.
  bin.append_source({}, 0, 0xFFFFFFFFu - 28 - 12);
  auto too_big = pack_anim_glb(root, bin);
  EXPECT_EQ(too_big.error(), "the written file would be 4294967296 bytes, more than a .glb can hold");
  // Smaller limits are for tests and fuzzing; the message is the same.
  AnimBin small;
  small.append_source({}, 0, 100);
  // The file needs 28 + 12 + 100 = 140 bytes, over a limit of 127 and within one of 144.
  EXPECT_FALSE(pack_anim_glb(root, small, 127).ok());
  EXPECT_TRUE(pack_anim_glb(root, small, 144).ok());
}

}  // namespace
}  // namespace vantolin::core
