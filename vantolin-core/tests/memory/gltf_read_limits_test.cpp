// Hostile glTF files, small themselves, whose counts, strides and offsets ask for far more
// data than they hold: each is refused with a message while the heap stays near the
// budget.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vantolin-core/model/gltf/document/glb.h"
#include "vantolin-core/model/gltf/read/read.h"
#include "vantolin-core/tests/memory/counting_allocator.h"

namespace vantolin::core {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint64_t kBudget = std::uint64_t{64} << 20;
// About 1.9 times the budget of 67,108,864 bytes, which leaves room for what the reader holds
// besides the model's data.
constexpr std::int64_t kPeakLimit = 128'000'000;
constexpr std::size_t kBin = 1'000'000;  // 67 whole copies fit in the budget, the 68th does not

// The members are spliced into the top-level object after "buffers", so callers pass bare
// "key":value pairs without outer braces. The binary part has exactly the declared byteLength, so
// a refusal comes from the members and not from a short buffer.
Bytes glb_of(const std::string& members, std::size_t bin_size) {
  const std::string json =
      R"({"asset":{"version":"2.0"},"buffers":[{"byteLength":)" + std::to_string(bin_size) + "}]," + members + "}";
  // Keeps the inputs small: 10,000 repeated accessors of about 70 bytes each come to some 700 KB.
  EXPECT_LE(json.size(), 1'000'000u);
  const Bytes bin(bin_size, 1);
  return pack_glb(std::span(reinterpret_cast<const std::uint8_t*>(json.data()), json.size()), bin).value();
}

// `n` copies of `item`, comma-separated.
std::string repeated(std::string_view item, std::size_t n) {
  std::string out;
  // Counts one comma per item, one more than is needed, so the string is allocated once.
  out.reserve((item.size() + 1) * n);
  for (std::size_t i = 0; i < n; ++i) {
    if (i) out += ',';
    out += item;
  }
  return out;
}

// View 0 spans the whole 1 MB buffer. View 1 has a stride of 0, so any number of elements rereads
// the same 16 bytes: a range check passes whatever the count, and only the budget can stop it.
const std::string kWholeView =
    R"("bufferViews":[{"buffer":0,"byteLength":1000000},{"buffer":0,"byteLength":16,"byteStride":0}])";

TEST(GltfReadLimits, HostileFilesStayWithinTheBudget) {
  struct Case {
    const char* what;
    Bytes file;
    std::string message;
  };
  // The 64 here is kBudget in MiB, so the two must change together.
  const std::string over = ": the model's data would pass the 64 MiB this tool reads.";
  // Numbered messages name the item that takes the running total past 67,108,864 bytes, counting
  // from 0. At 1 MB each, items 0 to 66 take 67,000,000, so 67 is refused. Ten thousand matrices
  // of sixteen 8-byte components take 1,280,000 bytes, so 52 accessors fit and accessor 52 is
  // refused. The two sparse cases share a count but not a message: on the packed view the range
  // check fails before the budget is consulted. In the last case one accessor is read, but each of
  // its 10,000 references counts.
  const std::vector<Case> cases = {
      {"count 2^53 - 1 without bufferView",
       glb_of(R"("accessors":[{"type":"MAT4","componentType":5130,"count":9007199254740991}])", 16),
       "accessor 0" + over},
      {"stride 0 with count 10^9",
       glb_of(kWholeView + R"(,"accessors":[{"type":"VEC4","componentType":5126,"count":1000000000,"bufferView":1}])",
              kBin),
       "accessor 0" + over},
      {"10,000 accessors on one 1 MB view",
       glb_of(kWholeView + R"(,"accessors":[)" +
                  repeated(R"({"type":"SCALAR","componentType":5121,"count":1000000,"bufferView":0})", 10'000) + "]",
              kBin),
       "accessor 67" + over},
      {"10,000 images on one 1 MB view",
       glb_of(kWholeView + R"(,"images":[)" + repeated(R"({"bufferView":0})", 10'000) + "]", kBin), "image 67" + over},
      {"10,000 accessors of zeros",
       glb_of(R"("accessors":[)" + repeated(R"({"type":"MAT4","componentType":5130,"count":10000})", 10'000) + "]", 16),
       "accessor 52" + over},
      {"sparse count 2^40 on a stride of 0",
       glb_of(kWholeView +
                  R"(,"accessors":[{"type":"SCALAR","componentType":5126,"count":4,"sparse":{"count":1099511627776,
              "indices":{"bufferView":1,"componentType":5125},"values":{"bufferView":1}}}])",
              kBin),
       "accessor 0: sparse indices" + over},
      {"sparse count 2^40 on a packed view",
       glb_of(kWholeView +
                  R"(,"accessors":[{"type":"SCALAR","componentType":5126,"count":4,"sparse":{"count":1099511627776,
              "indices":{"bufferView":0,"componentType":5125},"values":{"bufferView":0}}}])",
              kBin),
       "accessor 0: sparse indices reads past the end of buffer 0."},
      {"view offset and length near 2^53",
       glb_of(R"("bufferViews":[{"buffer":0,"byteOffset":9007199254740991,"byteLength":9007199254740991}])", kBin),
       "bufferView 0 runs past the end of buffer 0."},
      {"stride near 2^53",
       glb_of(R"("bufferViews":[{"buffer":0,"byteLength":1000000,"byteStride":9007199254740991}],
                 "accessors":[{"type":"VEC3","componentType":5126,"count":9007199254740991,"bufferView":0}])",
              kBin),
       "accessor 0 reads past the end of bufferView 0."},
      {"accessor offset near 2^53",
       glb_of(R"("bufferViews":[{"buffer":0,"byteLength":1000000,"byteStride":16}],
                 "accessors":[{"type":"VEC3","componentType":5126,"count":2,"bufferView":0,"byteOffset":9007199254740991}])",
              kBin),
       "accessor 0 reads past the end of bufferView 0."},
      {"10,000 primitives naming one 1 MB accessor",
       glb_of(kWholeView + R"(,"accessors":[{"type":"SCALAR","componentType":5121,"count":1000000,"bufferView":0}],
                 "meshes":[{"primitives":[)" +
                  repeated(R"({"attributes":{"POSITION":0}})", 10'000) + "]}]",
              kBin),
       "The model's accessor references add up to more than the 64 MiB this tool reads."},
  };
  for (const Case& c : cases) {
    Result<GltfDocument> result = fail("not read");
    // The files were built with the table, before counting starts, so the peak covers what
    // load_gltf allocates and not the input bytes.
    const std::int64_t peak =
        testing::peak_heap_bytes([&] { result = load_gltf(c.file, nullptr, {.max_data_bytes = kBudget}); });
    ASSERT_FALSE(result.ok()) << c.what;
    EXPECT_EQ(result.error(), c.message) << c.what;
    EXPECT_LT(peak, kPeakLimit) << c.what;
  }
}

// The tests above set only an upper bound, which a counter stuck at zero would also meet; this one
// sets a lower bound as well.
TEST(GltfReadLimits, TheCountingSeesWhatTheReaderHolds) {
  // A file just inside the budget: its data is counted, so the peak figures above mean
  // something.
  const Bytes file =
      glb_of(kWholeView + R"(,"accessors":[)" +
                 repeated(R"({"type":"SCALAR","componentType":5121,"count":1000000,"bufferView":0})", 60) + "]",
             kBin);
  // Declared outside the measured work, so the document stays alive until counting has stopped.
  Result<GltfDocument> result = fail("not read");
  const std::int64_t peak =
      testing::peak_heap_bytes([&] { result = load_gltf(file, nullptr, {.max_data_bytes = kBudget}); });
  ASSERT_TRUE(result.ok()) << result.error();
  // Sixty accessors of 1,000,000 bytes each, which holds only if every accessor has its own copy
  // of the shared view's data.
  EXPECT_GE(peak, 60'000'000);
  EXPECT_LT(peak, kPeakLimit);
}

}  // namespace
}  // namespace vantolin::core
