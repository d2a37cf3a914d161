// Reading a large scene.json keeps its value tree and only the source records the write-back
// needs: the heap stays a small multiple of the text, and the text still comes back exactly.
#include <gtest/gtest.h>

#include <string>

#include "vantolin-core/common/json/json_reader.h"
#include "vantolin-core/common/json/json_writer.h"
#include "vantolin-core/model/scene/manifest.h"
#include "vantolin-core/tests/memory/counting_allocator.h"

namespace vantolin::core {
namespace {

// `nodes` nodes as the exporter writes them, under a few meshes.
std::string scene_text(int nodes) {
  std::string s = R"({"manifestVersion":9,"generator":"test","sceneName":"big","assets":{"meshes":[)";
  for (int i = 0; i < 50; ++i) {
    s += (i ? "," : "") + std::string(R"({"id":"mesh_)") + std::to_string(i) + R"(","file":"mesh_)" +
         std::to_string(i) + R"(.qesh","bounds":{"min":[-1.5,-1.25,0.0],"max":[1.5,1.25,2.75]}})";
  }
  s += R"(],"materials":[],"textures":[]},"nodes":[)";
  for (int i = 0; i < nodes; ++i) {
    s += (i ? "," : "") + std::string(R"({"i":)") + std::to_string(i) + R"(,"n":"node_)" + std::to_string(i) +
         R"(","type":"mesh","mesh":"mesh_)" + std::to_string(i % 50) +
         R"(","t":[1.25,-2.5,0.125],"r":[0.0,0.0,0.7071068,0.7071068],"s":[1.0,1.0,1.0],"p":)" +
         std::to_string(i < 10 ? -1 : i / 10) + "}";
  }
  return s + "]}";
}

TEST(SceneJsonMemory, TwentyThousandNodesStayWithinSixteenTimesTheText) {
  const std::string text = scene_text(20'000);
  std::optional<Result<ManifestDocument>> document;
  const std::int64_t peak = testing::peak_heap_bytes([&] { document = read_manifest_text(text); });
  ASSERT_TRUE(document && document->ok());
  EXPECT_LT(peak, 16 * static_cast<std::int64_t>(text.size())) << "text " << text.size() << " bytes";
  EXPECT_EQ(json_to_string_preserving(JsonValue((*document)->root), &(*document)->source), text);
}

}  // namespace
}  // namespace vantolin::core
