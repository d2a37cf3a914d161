/*
 * Checks how blocks of bytes and the records that describe them are appended to an ExportBuffers.
 * push_view aligns the end of the binary data, appends a block with its buffer view and returns
 * that view's index; push_accessor goes through a new view in the same way and adds an accessor
 * pointing at it. Expected records are compared as JSON text, so member order and number
 * formatting count too. Offsets and indexes depend on the pushes made before.
 */
#include "vantolin-core/model/gltf/write/export_buffers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "vantolin-core/tests/gltf_fixture.h"

namespace vantolin::core {
namespace {

using testing::json_text;

TEST(ExportBuffers, ViewsStartOnFourByteBoundariesWithZeroGaps) {
  ExportBuffers b;
  const std::vector<std::uint8_t> six(6, 0xAA), twelve(12, 0xBB), four(4, 0xCC), none;
  EXPECT_EQ(push_view(b, six, 34962), 0u);
  EXPECT_EQ(push_view(b, twelve, std::nullopt), 1u);
  // Six bytes are padded to 8 and twelve follow, which makes 20. The first view still reports
  // byteLength 6, so the gap belongs to no view.
  ASSERT_EQ(b.bin.size(), 20u);
  EXPECT_EQ(b.bin[6], 0);
  EXPECT_EQ(b.bin[7], 0);
  EXPECT_EQ(b.bin[8], 0xBB);
  EXPECT_EQ(json_text(JsonValue(b.buffer_views[0])), R"({"buffer":0,"byteOffset":0,"byteLength":6,"target":34962})");
  EXPECT_EQ(json_text(JsonValue(b.buffer_views[1])), R"({"buffer":0,"byteOffset":8,"byteLength":12})");

  // A block of four leaves no gap; an empty one sits at the aligned end.
  ExportBuffers c;
  push_view(c, four, std::nullopt);
  push_view(c, six, std::nullopt);
  // The data ends at 4 + 6 = 10 here, so even an empty block adds two bytes of padding and its
  // view starts at 12.
  push_view(c, none, 34963);
  EXPECT_EQ(json_text(JsonValue(c.buffer_views[1])), R"({"buffer":0,"byteOffset":4,"byteLength":6})");
  EXPECT_EQ(json_text(JsonValue(c.buffer_views[2])), R"({"buffer":0,"byteOffset":12,"byteLength":0,"target":34963})");
  EXPECT_EQ(c.bin.size(), 12u);
}

TEST(ExportBuffers, AccessorsOwnTheirViewAndBoundWhatTheSourceHolds) {
  struct Case {
    const char* what;
    std::vector<float> source;
    std::size_t count;
    const char* type;
    const char* bounds;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Bounds are taken per component over at most count elements. In the short source the second
  // element has no z, so 3 is both the minimum and the maximum of z.
  const Case cases[] = {
      {"two positions", {0, 0, 0, 1, -2, 0.5f}, 2, "VEC3", R"("min":[0,-2,0],"max":[1,0,0.5])"},
      {"floats widened",
       {0.1f, 0.1f, 0.1f},
       1,
       "VEC3",
       R"("min":[0.10000000149011612,0.10000000149011612,0.10000000149011612],)"
       R"("max":[0.10000000149011612,0.10000000149011612,0.10000000149011612])"},
      {"a short source", {1, 2, 3, 4, 5}, 2, "VEC3", R"("min":[1,2,3],"max":[4,5,3])"},
      {"a NaN never a bound", {nan, 1, 2, 3}, 2, "VEC2", R"("min":[2,1],"max":[2,3])"},
      {"four components", {1, 2, 3, 4, 0, 0, 9, 9}, 2, "VEC4", R"("min":[0,0,3,4],"max":[1,2,9,9])"},
      {"past the count unread", {1, 1, 7, 7}, 1, "VEC2", R"("min":[1,1],"max":[1,1])"},
  };
  for (const Case& c : cases) {
    ExportBuffers b;
    // Three bytes pushed first make the accessor's view number 1 while the accessor itself is
    // number 0, so mixing up the two indexes would show.
    push_view(b, std::vector<std::uint8_t>(3, 1), std::nullopt);
    const std::span<const float> floats(c.source);
    const JsonValue index =
        push_accessor(b, {reinterpret_cast<const std::uint8_t*>(floats.data()), floats.size_bytes()}, 5126, c.type,
                      c.count, 34962, false, floats);
    EXPECT_EQ(json_text(index), "0") << c.what;
    ASSERT_EQ(b.accessors.size(), 1u);
    EXPECT_EQ(json_text(JsonValue(b.accessors[0])), std::string(R"({"bufferView":1,"componentType":5126,"count":)") +
                                                        std::to_string(c.count) + R"(,"type":")" + c.type + "\"," +
                                                        c.bounds + "}")
        << c.what;
  }

  ExportBuffers b;
  const std::vector<std::uint8_t> colours{1, 2, 3, 4};
  push_accessor(b, colours, 5121, "VEC4", 1, 34962, true);
  // The same bytes pushed again get a second view at offset 4. Without floats no min or max is
  // written, and normalized appears just when it is true.
  push_accessor(b, colours, 5123, "SCALAR", 2, 34963, false);
  EXPECT_EQ(json_text(JsonValue(b.accessors[0])),
            R"({"bufferView":0,"componentType":5121,"count":1,"type":"VEC4","normalized":true})");
  EXPECT_EQ(json_text(JsonValue(b.accessors[1])), R"({"bufferView":1,"componentType":5123,"count":2,"type":"SCALAR"})");
  EXPECT_EQ(json_text(JsonValue(b.buffer_views[1])), R"({"buffer":0,"byteOffset":4,"byteLength":4,"target":34963})");
}

}  // namespace
}  // namespace vantolin::core
