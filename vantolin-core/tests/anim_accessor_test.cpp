// Accessor decoding of the animation reader: component types, strides, offsets, limits, messages.
#include "vantolin-core/model/anim/accessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "vantolin-core/tests/anim_fixture.h"

namespace vantolin::core {
namespace {

using testing::BinBytes;
using testing::json_object;

// Reads accessor 0 of a document whose "accessors" and "bufferViews" are given as JSON texts.
Result<std::vector<double>> read0(std::string_view accessors, std::string_view views,
                                  const std::vector<std::uint8_t>& bin, AccessorBudget* budget = nullptr) {
  // The document is put together as text, so a case can pass entries of the wrong kind, such as
  // null or a bare number, in either array.
  JsonObject root = json_object(std::string(R"({"accessors":)") + std::string(accessors) + R"(,"bufferViews":)" +
                                std::string(views) + "}");
  JsonValue ref(0);
  // A caller that passes a budget can add up several reads; without one the read falls under the
  // reader's default limit.
  if (budget) return read_anim_accessor(root, bin, &ref, *budget);
  return read_anim_accessor(root, bin, &ref);
}

std::vector<double> values_of(const Result<std::vector<double>>& r) {
  // EXPECT is used because ASSERT only works in functions returning void. A failed read is
  // reported with its message and then gives an empty vector, so the caller's comparison can still
  // run.
  EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error());
  return r.ok() ? *r : std::vector<double>{};
}

TEST(AnimAccessor, DecodesEachComponentTypeAndNormalises) {
  struct Case {
    int component_type;
    bool normalized;
    std::vector<std::uint8_t> bin;
    std::vector<double> expected;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Normalised integers are divided by the largest value of their type, for example 51 / 255 = 0.2
  // and 16384 / 32767. Floats are widened exactly, so 0.1f is expected as double(0.1f) and not as
  // 0.1. The normalised float row also shows that there is no upper clamp: 3 stays 3.
  const Case cases[] = {
      {5120, false, BinBytes{}.put<std::int8_t>({-128, 127, 0, -1}).bytes, {-128, 127, 0, -1}},
      // -128 / 127 would be -1.0079: it is raised to -1.
      {5120, true, BinBytes{}.put<std::int8_t>({-128, 127, 0, -127}).bytes, {-1, 1, 0, -1}},
      {5121, true, BinBytes{}.put<std::uint8_t>({255, 0, 51, 1}).bytes, {1, 0, 0.2, 1.0 / 255}},
      {5122, true, BinBytes{}.put<std::int16_t>({-32768, 32767, 16384, 0}).bytes, {-1, 1, 16384.0 / 32767, 0}},
      {5123, true, BinBytes{}.put<std::uint16_t>({65535, 0, 1, 2}).bytes, {1, 0, 1.0 / 65535, 2.0 / 65535}},
      {5125, false, BinBytes{}.put<std::uint32_t>({4294967295u, 0, 7, 1}).bytes, {4294967295.0, 0, 7, 1}},
      {5125, true, BinBytes{}.put<std::uint32_t>({4294967295u, 0, 0, 1}).bytes, {1, 0, 0, 1 / 4294967295.0}},
      {5126, false, BinBytes{}.f32({0.1f, -2.5f, 1e30f, -0.0f}).bytes, {double(0.1f), -2.5, double(1e30f), -0.0}},
      // FLOAT data marked normalised is clamped at -1 too; NaN stays NaN.
      {5126,
       true,
       BinBytes{}.f32({-2.0f, 3.0f, std::numeric_limits<float>::quiet_NaN(), -0.5f}).bytes,
       {-1, 3, nan, -0.5}},
  };
  for (const Case& c : cases) {
    // The view claims 16 bytes in every case, while the one-byte types supply 4. The reads
    // succeed, as it is the BIN data that sets the bound.
    auto r = read0(R"([{"bufferView":0,"componentType":)" + std::to_string(c.component_type) +
                       R"(,"count":4,"type":"SCALAR","normalized":)" + (c.normalized ? "true" : "false") + "}]",
                   R"([{"buffer":0,"byteLength":16}])", c.bin);
    auto got = values_of(r);
    // The loop below indexes four results, so a wrong size has to stop the test first.
    ASSERT_EQ(got.size(), 4u) << c.component_type;
    for (std::size_t i = 0; i < 4; ++i) {
      // NaN is unequal to itself, so EXPECT_EQ could not match it.
      if (std::isnan(c.expected[i])) {
        EXPECT_TRUE(std::isnan(got[i])) << c.component_type << " #" << i;
      } else {
        EXPECT_EQ(got[i], c.expected[i]) << c.component_type << " #" << i;
        // -0.0 == 0.0 holds, so the comparison above would miss a lost sign; the sign bit is
        // checked separately.
        EXPECT_EQ(std::signbit(got[i]), std::signbit(c.expected[i])) << c.component_type << " #" << i;
      }
    }
  }
}

TEST(AnimAccessor, StridesAndOffsetsAsADataViewTakesThem) {
  // Bytes 0..31 hold the shorts 0, 1, 2, ... 15.
  BinBytes bin;
  // Byte offset 2n holds the value n, so the expected values below show directly which offsets
  // were read.
  for (std::int16_t i = 0; i < 16; ++i) bin.put<std::int16_t>({i});
  struct Case {
    const char* what;
    std::string accessor;
    std::string view;
    std::vector<double> expected;
  };
  // With view offset 2 and accessor offset 4 the first read is at byte 6, the short 3. For stride
  // 3.5 the second read takes byte 3, which is 0, and byte 4, which is 2, giving 0x0200 = 512; the
  // third takes bytes 7 and 8 and gives 0x0400 = 1024. The negative stride visits bytes 20, 16 and
  // 12, so 10, 8 and 6.
  const Case cases[] = {
      {"tight VEC2", R"("count":3,"type":"VEC2")", R"("byteLength":32)", {0, 1, 2, 3, 4, 5}},
      {"interleaved: stride 8", R"("count":3,"type":"VEC2")", R"("byteLength":32,"byteStride":8)", {0, 1, 4, 5, 8, 9}},
      {"view and accessor offsets add", R"("count":2,"type":"SCALAR","byteOffset":4)", R"("byteOffset":2)", {3, 4}},
      {"stride 0 repeats the first element", R"("count":3,"type":"VEC2")", R"("byteStride":0)", {0, 1, 0, 1, 0, 1}},
      // Offsets 0, 3.5, 7 are truncated to 0, 3, 7: shorts read at odd bytes mix two values.
      {"fractional stride truncates", R"("count":3,"type":"SCALAR")", R"("byteStride":3.5)", {0, 512, 1024}},
      {"numbers in strings", R"("count":2,"type":"SCALAR","byteOffset":" 2 ")", R"("byteStride":"4\n")", {1, 3}},
      {"a negative stride walks back",
       R"("count":3,"type":"SCALAR","byteOffset":20)",
       R"("byteStride":-4)",
       {10, 8, 6}},
  };
  for (const Case& c : cases) {
    // 5122 is the signed 16-bit type, matching the shorts in the BIN. The views name no buffer,
    // which counts as the GLB's own.
    auto r = read0(R"([{"bufferView":0,"componentType":5122,)" + c.accessor + "}]", "[{" + c.view + "}]", bin.bytes);
    EXPECT_EQ(values_of(r), c.expected) << c.what;
  }
}

TEST(AnimAccessor, ReadsPastTheBinFail) {
  const std::vector<std::uint8_t> bin = BinBytes{}.f32({1, 2, 3}).bytes;  // 12 bytes
  const char* view = R"([{"byteLength":12}])";
  struct Case {
    const char* what;
    std::string accessor;
    const std::vector<std::uint8_t>* bin;
  };
  const std::vector<std::uint8_t> none;
  // Four floats need 16 bytes where 12 exist. In the VEC2 case the first three components fit and
  // the fourth would start at byte 12, so the whole read fails instead of returning a part. A text
  // offset that is no number fails too and is not taken as 0.
  const Case cases[] = {
      {"one float too many", R"({"bufferView":0,"componentType":5126,"count":4,"type":"SCALAR"})", &bin},
      {"an offset below -1", R"({"bufferView":0,"componentType":5126,"count":1,"type":"SCALAR","byteOffset":-1})",
       &bin},
      {"no BIN chunk", R"({"bufferView":0,"componentType":5126,"count":1,"type":"SCALAR"})", &none},
      {"an offset that is not a number",
       R"({"bufferView":0,"componentType":5126,"count":1,"type":"SCALAR","byteOffset":"x"})", &bin},
      {"the last element's last component",
       R"({"bufferView":0,"componentType":5126,"count":2,"type":"VEC2","byteOffset":0})", &bin},
  };
  for (const Case& c : cases) {
    // All the cases must end in this one message, whatever made the offset bad.
    EXPECT_EQ(read0("[" + c.accessor + "]", view, *c.bin).error(), "Offset is outside the bounds of the DataView")
        << c.what;
  }
  // An offset of -0.5 truncates to 0 and reads.
  EXPECT_EQ(values_of(read0(R"([{"bufferView":0,"componentType":5126,"count":1,"type":"SCALAR","byteOffset":-0.5}])",
                            view, bin)),
            std::vector<double>{1});
}

TEST(AnimAccessor, ZerosWithoutAViewAndNothingForNoElements) {
  const std::vector<std::uint8_t> none;
  // An accessor without a view gives zeros, two elements of two components here, and needs no BIN.
  EXPECT_EQ(values_of(read0(R"([{"componentType":5126,"count":2,"type":"VEC2"}])", "[]", none)),
            (std::vector<double>{0, 0, 0, 0}));
  // A null count is taken as 0 and a null bufferView as absent, so the empty view list does no
  // harm.
  EXPECT_EQ(values_of(read0(R"([{"componentType":5126,"count":null,"type":"VEC2","bufferView":null}])", "[]", none)),
            std::vector<double>{});
  // A count of 0 reads nothing, even without a BIN, once its view exists.
  EXPECT_EQ(values_of(read0(R"([{"componentType":5126,"count":0,"type":"VEC4","bufferView":0}])",
                            R"([{"byteLength":4}])", none)),
            std::vector<double>{});
  // The view is looked up before the count of 0 ends the read, so a missing view is still an
  // error.
  EXPECT_EQ(read0(R"([{"componentType":5126,"count":0,"type":"VEC4","bufferView":1}])", R"([{"byteLength":4}])", none)
                .error(),
            "accessor 0: bufferView 1 is missing");
}

TEST(AnimAccessor, Messages) {
  const std::vector<std::uint8_t> bin(64, 0);
  // The second view is a number and not an object, so index 1 is reported missing just like index
  // 2, which is past the end.
  const char* views = R"([{"byteLength":64}, 5])";
  struct Case {
    std::string accessors;
    const char* message;
  };
  // Values are printed as text in the messages but matched by type: the string "5126", the array
  // ["VEC3"] and the count "2" are refused although they print like good ones. A sparse of 0
  // counts as absent, and a bufferView of -0 as index 0. The accessor [true] is present but has no
  // fields, hence undefined/undefined, whereas null and 0 are missing. 2147483649 is one above the
  // largest count.
  const Case cases[] = {
      {"[]", "accessor 0 is missing"},
      {"[null]", "accessor 0 is missing"},
      {"[0]", "accessor 0 is missing"},
      {R"([{"sparse":{"count":1},"componentType":5126,"type":"SCALAR"}])", "sparse accessors are not supported"},
      {R"([{"sparse":0,"componentType":5126,"type":"SCALAR","count":1}])", nullptr},
      {"[true]", "accessor 0: unsupported type undefined/undefined"},
      {"[{}]", "accessor 0: unsupported type undefined/undefined"},
      {R"([{"componentType":5124,"type":"VEC3"}])", "accessor 0: unsupported type VEC3/5124"},
      {R"([{"componentType":5126,"type":"vec3"}])", "accessor 0: unsupported type vec3/5126"},
      {R"([{"componentType":"5126","type":"VEC3"}])", "accessor 0: unsupported type VEC3/5126"},
      {R"([{"componentType":5126.5,"type":"SCALAR"}])", "accessor 0: unsupported type SCALAR/5126.5"},
      {R"([{"componentType":5126,"type":["VEC3"]}])", "accessor 0: unsupported type VEC3/5126"},
      {R"([{"componentType":5126,"type":"SCALAR","count":1.5}])", "accessor 0: invalid count 1.5"},
      {R"([{"componentType":5126,"type":"SCALAR","count":-1}])", "accessor 0: invalid count -1"},
      {R"([{"componentType":5126,"type":"SCALAR","count":"2"}])", "accessor 0: invalid count 2"},
      // 2^31 values are the most; 2^31 elements of three fail before anything is read.
      {R"([{"componentType":5126,"type":"VEC3","count":2147483648}])", "accessor 0: invalid count 2147483648"},
      {R"([{"componentType":5126,"type":"SCALAR","count":2147483649}])", "accessor 0: invalid count 2147483649"},
      {R"([{"componentType":5126,"type":"MAT4","count":9007199254740992}])",
       "accessor 0: invalid count 9007199254740992"},
      {R"([{"componentType":5126,"type":"SCALAR","count":1,"bufferView":2}])", "accessor 0: bufferView 2 is missing"},
      {R"([{"componentType":5126,"type":"SCALAR","count":1,"bufferView":1}])", "accessor 0: bufferView 1 is missing"},
      {R"([{"componentType":5126,"type":"SCALAR","count":1,"bufferView":-0}])", nullptr},
      {R"([{"componentType":5126,"type":"SCALAR","count":1,"bufferView":"0"}])", "accessor 0: bufferView 0 is missing"},
  };
  for (const Case& c : cases) {
    auto r = read0(c.accessors, views, bin);
    // A null message marks a case that has to read without error.
    if (c.message) {
      // The placeholder makes an unexpected success show up as a mismatch, without asking a good
      // result for its error.
      EXPECT_EQ(r.ok() ? "(read)" : r.error(), c.message) << c.accessors;
    } else {
      EXPECT_TRUE(r.ok()) << c.accessors << ": " << r.error();
    }
  }
  // The reference is quoted as String() prints it.
  JsonObject root = json_object(R"({"accessors":[]})");
  for (auto [ref, text] : {std::pair{JsonValue(1.5), "1.5"}, {JsonValue("x"), "x"}, {JsonValue(), "null"}}) {
    EXPECT_EQ(read_anim_accessor(root, bin, &ref).error(), std::string("accessor ") + text + " is missing");
  }
  // A null pointer stands for a reference that is not there and prints as undefined; a JSON null,
  // tested above, prints as null.
  EXPECT_EQ(read_anim_accessor(root, bin, nullptr).error(), "accessor undefined is missing");
  // Three empty accessors come first, so the refused one has index 3 and the message must quote
  // the reference given, not a fixed 0.
  JsonObject signed_ints = json_object(R"({"accessors":[{},{},{},{"componentType":5124,"type":"VEC3","count":1}]})");
  const JsonValue three(3);
  EXPECT_EQ(read_anim_accessor(signed_ints, bin, &three).error(), "accessor 3: unsupported type VEC3/5124");
}

TEST(AnimAccessor, DataOutsideTheGlbsOwnBufferIsRefused) {
  const std::vector<std::uint8_t> bin(16, 0);
  const char* accessor = R"([{"componentType":5126,"type":"SCALAR","count":2,"bufferView":0}])";
  const char* message = "accessor 0: its data is not in the GLB's own buffer, the only one read here";
  EXPECT_EQ(read0(accessor, R"([{"buffer":1,"byteLength":8}])", bin).error(), message);
  // The string "0" does not count as buffer number 0.
  EXPECT_EQ(read0(accessor, R"([{"buffer":"0","byteLength":8}])", bin).error(), message);
  // gltfpack -c: the view holds meshopt-compressed bytes.
  EXPECT_EQ(
      read0(accessor,
            R"([{"buffer":0,"byteLength":8,"extensions":{"EXT_meshopt_compression":{"buffer":0,"byteLength":8}}}])",
            bin)
          .error(),
      message);
  // The same view with buffer 0 and no extension reads, so the refusals above come from the buffer
  // value or the extension alone.
  EXPECT_TRUE(read0(accessor, R"([{"buffer":0,"byteLength":8}])", bin).ok());
  // A null buffer is taken as the GLB's own, like an absent one.
  EXPECT_TRUE(read0(accessor, R"([{"buffer":null,"byteLength":8}])", bin).ok());
  // Nothing is read for no elements, so nothing is refused.
  EXPECT_TRUE(read0(R"([{"componentType":5126,"type":"SCALAR","count":0,"bufferView":0}])",
                    R"([{"buffer":1,"byteLength":8}])", bin)
                  .ok());
}

TEST(AnimAccessor, TheValuesOfOneReadingStayWithinItsLimit) {
  const std::vector<std::uint8_t> bin(16, 0);
  // Stride 0 over a 4-byte file would decode 2^31 floats, 16 GiB as 64-bit values.
  auto big = read0(R"([{"componentType":5126,"type":"SCALAR","count":2147483648,"bufferView":0}])",
                   R"([{"byteLength":4,"byteStride":0}])", bin);
  // 2 GiB is 268435456 values of 8 bytes, an eighth of the 2^31 asked for. The count itself is
  // still allowed, so it is this limit that answers.
  EXPECT_EQ(big.error(), "accessor 0: the animation data would pass the 2 GiB this tool reads");
  // 536870912 elements of four are again 2^31 values. Zeros made without a view take memory as
  // well, so they count against the limit.
  auto zeros = read0(R"([{"componentType":5126,"type":"VEC4","count":536870912}])", "[]", bin);
  EXPECT_EQ(zeros.error(), "accessor 0: the animation data would pass the 2 GiB this tool reads");
  // A read that would fail anyway keeps its own message.
  auto outside = read0(R"([{"componentType":5126,"type":"SCALAR","count":2147483648,"bufferView":0}])",
                       R"([{"byteLength":4}])", bin);
  // The tight stride runs past the 16-byte BIN, and that check comes before the limit.
  EXPECT_EQ(outside.error(), "Offset is outside the bounds of the DataView");

  // The budget is shared by the accessors of one reading.
  AccessorBudget budget{ClipReadLimits{6}};
  const char* four = R"([{"componentType":5126,"type":"VEC4","count":1}])";
  EXPECT_TRUE(read0(four, "[]", bin, &budget).ok());
  EXPECT_EQ(budget.used, 4u);
  // Four values are used and four more would make 8, over the limit of 6.
  EXPECT_EQ(read0(four, "[]", bin, &budget).error(),
            "accessor 0: the animation data would pass the 48 bytes this tool reads");
  // Two more values bring the total to exactly 6, which is allowed. This also shows that the
  // refused read above charged nothing to the budget.
  EXPECT_TRUE(read0(R"([{"componentType":5126,"type":"VEC2","count":1}])", "[]", bin, &budget).ok());
}

TEST(AnimAccessor, ByteSizesAndComponentCounts) {
  JsonObject root = json_object(R"({"accessors":[
    {"componentType":5126,"type":"VEC3","count":10},
    {"componentType":5122,"type":"VEC4","count":3},
    {"componentType":5121,"type":"MAT2","count":2},
    {"componentType":5124,"type":"SCALAR","count":2},
    {"componentType":5126,"type":"SCALAR"},
    {"componentType":5125,"type":"MAT4","count":1.5},
    0]})");
  // Elements times components times component size: 10 * 3 * 4 = 120, 3 * 4 * 2 = 24 and 2 * 4 * 1
  // = 8, with no column padding counted for the MAT2. The rest give 0: an unsupported component
  // type, no count, a fractional count, an entry that is no object, and index 7, past the seven
  // accessors.
  const std::uint64_t expected[] = {120, 24, 8, 0, 0, 0, 0, 0};
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    JsonValue ref(static_cast<double>(i));
    EXPECT_EQ(accessor_byte_size(root, &ref), expected[i]) << i;
  }
  // Sizing reports no errors; an absent reference gives 0, where read_anim_accessor would give a
  // message.
  EXPECT_EQ(accessor_byte_size(root, nullptr), 0u);
  for (auto [type, n] :
       {std::pair{"SCALAR", 1}, {"VEC2", 2}, {"VEC3", 3}, {"VEC4", 4}, {"MAT2", 4}, {"MAT3", 9}, {"MAT4", 16}}) {
    EXPECT_EQ(accessor_component_count(type), std::optional<std::uint64_t>(n)) << type;
  }
  // Type names match by exact case, and an unknown name gives no value instead of 0.
  EXPECT_EQ(accessor_component_count("Vec3"), std::nullopt);
  EXPECT_EQ(accessor_component_count(""), std::nullopt);
}

}  // namespace
}  // namespace vantolin::core
