// A small file whose scene lists one subtree tens of thousands of times: flattening it is
// refused before the node records are made, so the heap stays small.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vantolin-core/model/gltf/read/read.h"
#include "vantolin-core/model/gltf/scene/scene_flatten.h"
#include "vantolin-core/tests/memory/counting_allocator.h"

namespace vantolin::core {
namespace {

TEST(SceneFlattenLimit, ASubtreeListedSixtyThousandTimesIsRefusedWithinTheHeapLimit) {
  // A chain of 100 nodes under node 0, and the scene naming node 0 60,000 times: 6,000,000
  // records, past the limit.
  std::string json = R"({"asset":{"version":"2.0"},"scenes":[{"nodes":[)";
  for (int i = 0; i < 60000; ++i) json += i ? ",0" : "0";
  json += R"(]}],"nodes":[)";
  for (int i = 0; i < 100; ++i) {
    json += (i ? "," : "") + std::string(R"({"name":"n)") + std::to_string(i) + "\"" +
            (i < 99 ? R"(,"children":[)" + std::to_string(i + 1) + "]" : "") + "}";
  }
  json += "]}";
  ASSERT_LT(json.size(), 160'000u);
  const std::vector<std::uint8_t> file(json.begin(), json.end());

  std::optional<Result<FlatScene>> flat;
  const std::int64_t peak = testing::peak_heap_bytes([&] {
    auto document = load_gltf(file);
    ASSERT_TRUE(document.ok()) << document.error();
    flat = flatten_gltf_scene(*document);
  });
  ASSERT_TRUE(flat);
  ASSERT_FALSE(flat->ok());
  EXPECT_EQ(flat->error(), "the scene has more than 4194304 nodes to convert");
  EXPECT_LT(peak, 64'000'000);
}

}  // namespace
}  // namespace vantolin::core
