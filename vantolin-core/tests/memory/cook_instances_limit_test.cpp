// Cooking a small model whose nodes share one large instancing accessor: the baked size is
// counted from the accessors, so the model is refused before any copy's matrix is made.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vantolin-core/model/cook/convert/convert.h"
#include "vantolin-core/tests/cook_convert_fixture.h"
#include "vantolin-core/tests/memory/counting_allocator.h"

namespace vantolin::core {
namespace {

using namespace testing;

TEST(CookInstancesLimit, ManyNodesSharingOneInstancingAccessorAreRefusedBeforeTheirMatrices) {
  // 8 nodes × 100,000 copies of a 1,000-vertex mesh: 800,000 matrices (over 50 MB) if made, and
  // far more than an .hubo holds once baked.
  constexpr std::size_t kNodes = 8;
  constexpr std::size_t kCopies = 100000;
  std::string nodes;
  for (std::size_t i = 0; i < kNodes; ++i)
    nodes += std::string(i ? "," : "") +
             R"({"mesh":0,"extensions":{"EXT_mesh_gpu_instancing":{"attributes":{"TRANSLATION":1}}}})";
  std::vector<double> positions(3000);
  for (std::size_t i = 0; i < positions.size(); ++i) positions[i] = static_cast<double>(i % 5);
  const GltfDocument doc = document_of(R"({"asset":{"version":"2.0"},"nodes":[)" + nodes + R"(],
      "meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}]})",
                                       {vec3(positions), vec3(std::vector<double>(3 * kCopies, 1))});
  Result<HuboConversion> cooked = fail("not run");
  const std::int64_t peak = peak_heap_bytes([&] { cooked = convert_to_hubo(doc, {}, {}, 0); });
  ASSERT_FALSE(cooked);
  EXPECT_EQ(cooked.error(),
            "the model would bake 800000000 vertices and 266400000 triangles, more than an .hubo holds");
  EXPECT_LT(peak, 8'000'000);
}

}  // namespace
}  // namespace vantolin::core
