// Small model files whose images all name one view, read by every model entry point in a
// child with 2 GB of address space: refused up front, or with a message when memory runs out.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "vantolin-core/model/cook/cook.h"
#include "vantolin-core/model/gltf/document/glb.h"
#include "vantolin-core/model/gltf/optimize/optimize.h"
#include "vantolin-core/model/gltf/read/read.h"
#include "vantolin-core/model/gltf/scene/scene_flatten.h"
#include "vantolin-core/model/scene_gltf/from_gltf.h"
#include "vantolin-core/tests/memory_limit.h"

namespace vantolin::core {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint64_t kAddressLimit = 2000000ull * 1024;

// `images` images on one 1 MB view, beside a one-triangle mesh.
Bytes shared_view_glb(std::size_t images) {
  constexpr std::size_t kView = 1'000'000;
  std::string json = R"({"asset":{"version":"2.0"},"buffers":[{"byteLength":1000036}],)"
                     R"("bufferViews":[{"buffer":0,"byteLength":1000000},)"
                     R"({"buffer":0,"byteOffset":1000000,"byteLength":36}],)"
                     R"("accessors":[{"bufferView":1,"componentType":5126,"count":3,"type":"VEC3",)"
                     R"("min":[0,0,0],"max":[1,1,0]}],"meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}],)"
                     R"("nodes":[{"mesh":0}],"scenes":[{"nodes":[0]}],"images":[)";
  for (std::size_t i = 0; i < images; ++i)
    json += std::string(i ? "," : "") + R"({"bufferView":0,"mimeType":"image/png"})";
  json += "]}";
  Bytes bin(kView + 36, 0);
  const float corners[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  std::memcpy(bin.data() + kView, corners, sizeof corners);
  return pack_glb(std::span(reinterpret_cast<const std::uint8_t*>(json.data()), json.size()), bin).value();
}

struct EntryPoint {
  const char* name;
  std::function<std::optional<std::string>(const Bytes&)> error;  // none when it succeeded
};

template <class T>
std::optional<std::string> error_of(const Result<T>& result) {
  return result ? std::nullopt : std::optional(result.error());
}

const std::vector<EntryPoint>& entry_points() {
  static const std::vector<EntryPoint> all = {
      {"load_gltf", [](const Bytes& file) { return error_of(load_gltf(file)); }},
      {"cook_hubo", [](const Bytes& file) { return error_of(cook_hubo(file, {}, 0)); }},
      {"optimize_model, decimating",
       [](const Bytes& file) { return error_of(optimize_model(file, OptimizeSettings{.decimate = true}, {})); }},
      {"the bundle path",
       [](const Bytes& file) -> std::optional<std::string> {
         auto document = load_gltf(file);
         if (!document) return document.error();
         auto flat = flatten_gltf_scene(*document);
         if (!flat) return flat.error();
         return error_of(bundle_from_gltf(*flat, "scene", {}, "0", "now"));
       }},
  };
  return all;
}

TEST(ModelMemory, TenThousandImagesOfOneViewAreRefusedBeforeAnyCopy) {
  // 10 GB of copies from a 1 MB file: the 4 GiB budget is passed at image 4294.
  const Bytes file = shared_view_glb(10'000);
  const std::string message = "image 4294: the model's data would pass the 4 GiB this tool reads.";
  for (const EntryPoint& entry : entry_points()) {
    EXPECT_TRUE(testing::passes_with_memory_limit(kAddressLimit, [&] {
      const auto error = entry.error(file);
      return error && error->ends_with(message);
    })) << entry.name;
  }
}

TEST(ModelMemory, RunningOutOfMemoryIsAMessage) {
  // 3 GB of copies, within the budget but not the address space.
  const Bytes file = shared_view_glb(3'000);
  for (const EntryPoint& entry : entry_points()) {
    EXPECT_TRUE(testing::passes_with_memory_limit(kAddressLimit, [&] {
      const auto error = entry.error(file);
      return error && error->ends_with("There is not enough memory to read the model.");
    })) << entry.name;
  }
}

}  // namespace
}  // namespace vantolin::core
