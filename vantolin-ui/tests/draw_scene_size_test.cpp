// Small crafted models that name far more than memory holds, through instancing, per-node skins
// and per-node morphs: the build stops within its byte budget, stays under 2 GB resident and says so.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "vantolin-core/model/gltf/read/read.h"
#include "vantolin-core/tests/memory_limit.h"
#include "vantolin-ui/draw/scene.h"

namespace vantolin::ui {
namespace {

// Accessors without a bufferView read as zeros: a few bytes of text ask for megabytes.
std::string zeros(const char* type, int component, std::uint64_t count) {
  return R"({"componentType":)" + std::to_string(component) + R"(,"count":)" + std::to_string(count) + R"(,"type":")" +
         type + R"("})";
}

std::string repeated(const std::string& item, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += (i ? "," : "") + item;
  return out;
}

std::string indices(int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += (i ? "," : "") + std::to_string(i);
  return out;
}

struct Case {
  const char* what;
  std::string json;
  bool pose;
  bool by_bytes;  // stops at the byte budget, after drawing some of its nodes
};

std::vector<Case> cases() {
  const std::string asset = R"({"asset":{"version":"2.0"},)";
  return {
      // Two million copies of one triangle: far past a million draws.
      {"instances",
       asset + R"("accessors":[)" + zeros("VEC3", 5126, 3) + "," + zeros("VEC3", 5120, 2000000) +
           R"(],"meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}],
              "nodes":[{"mesh":0,"extensions":{"EXT_mesh_gpu_instancing":{"attributes":{"TRANSLATION":1}}}}],
              "scenes":[{"nodes":[0]}]})",
       false, false},
      // A million flat triangles built again for each of 64 skinned nodes: 108 MB each.
      {"skins",
       asset + R"("accessors":[)" + zeros("VEC3", 5126, 3) + "," + zeros("SCALAR", 5121, 3000000) +
           R"(],"meshes":[{"primitives":[{"attributes":{"POSITION":0},"indices":1}]}],"skins":[{"joints":[0]}],
              "nodes":[)" +
           repeated(R"({"mesh":0,"skin":0})", 64) + R"(],"scenes":[{"nodes":[)" + indices(64) + "]}]}",
       false, true},
      // 100 morph targets on 30,000 vertices, per node for 64 nodes, and kept for posing.
      {"morphs",
       asset + R"("accessors":[)" + zeros("VEC3", 5126, 30000) + "," + zeros("VEC3", 5120, 30000) +
           R"(],"meshes":[{"primitives":[{"attributes":{"POSITION":0},"targets":[)" +
           repeated(R"({"POSITION":1,"NORMAL":1})", 100) + R"(]}]}],
              "nodes":[)" +
           repeated(R"({"mesh":0,"weights":[1]})", 64) + R"(],"scenes":[{"nodes":[)" + indices(64) + "]}]}",
       true, true},
  };
}

// Only against a hang: the child is stopped after this long. What the build costs is counted in
// bytes instead, since its seconds on a loaded machine are many times its seconds on an idle one.
#ifdef NDEBUG
constexpr unsigned kHangSeconds = 120;
#else
constexpr unsigned kHangSeconds = 600;
#endif

template <class T>
std::uint64_t bytes_of(const std::vector<T>& values) {
  return values.size() * sizeof(T);
}

// What the built scene holds in mesh streams, pose copies and instance matrices, measured from the
// buffers themselves: a build that ran on past its budget holds more.
std::uint64_t held_bytes(const DrawScene& scene) {
  std::uint64_t total = 0;
  for (const auto& mesh : scene.assets.meshes) {
    total += bytes_of(mesh->positions) + bytes_of(mesh->normals) + bytes_of(mesh->indices) +
             bytes_of(mesh->triangle_materials) + (mesh->uvs ? bytes_of(*mesh->uvs) : 0) +
             (mesh->colors ? bytes_of(*mesh->colors) : 0);
  }
  for (const DrawVertices& vertices : scene.vertices) {
    total += bytes_of(vertices.positions) + bytes_of(vertices.normals);
    for (const MorphDeltas& deltas : vertices.morph_targets)
      total += bytes_of(deltas.positions) + bytes_of(deltas.normals);
    if (vertices.skin) total += bytes_of(vertices.skin->influences);
  }
  std::set<const void*> lists;  // nodes may share one instance list
  for (const DrawNode& node : scene.assets.nodes) {
    if (node.instances && lists.insert(node.instances.get()).second) total += bytes_of(*node.instances);
  }
  return total;
}

// The sanitizers make each byte built cost many times more, and the time goes on the nodes that
// fit: there the models that stop at the byte budget get a quarter of it, still far past.
DrawSceneLimits limits_for(const Case& c) {
  DrawSceneLimits limits;
  if (core::testing::kSanitized && c.by_bytes) limits.max_bytes /= 4;
  return limits;
}

// One model a case, each in a child process of its own, so that its peak resident size is its own.
class CraftedModel : public ::testing::TestWithParam<std::string> {};

TEST_P(CraftedModel, StopsWithTheWarningInTimeAndMemory) {
  const std::vector<Case> all = cases();
  const auto found = std::find_if(all.begin(), all.end(), [](const Case& c) { return c.what == GetParam(); });
  ASSERT_NE(found, all.end());
  const Case& c = *found;
  ASSERT_LT(c.json.size(), 15u << 20) << c.what;
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::alarm(kHangSeconds);
    const auto start = std::chrono::steady_clock::now();
    auto document = core::load_gltf(std::span(reinterpret_cast<const std::uint8_t*>(c.json.data()), c.json.size()));
    if (!document) ::_exit(2);
    const DrawSceneLimits limits = limits_for(c);
    const DrawScene scene = build_draw_scene(*document, {.keep_pose_data = c.pose}, limits);
    const std::uint64_t held = held_bytes(scene);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const bool warned =
        !scene.warnings.empty() && scene.warnings.back().rfind("the model is too large to draw whole: ", 0) == 0;
    const bool drew_some = !warned || scene.warnings.back().find(": 0 of ") == std::string::npos;
    std::fprintf(stderr, "%s: %.1f s, %.0f MB held, %s\n", c.what, seconds, held / 1e6,
                 scene.warnings.empty() ? "" : scene.warnings.back().c_str());
    ::_exit(!warned ? 3 : held > limits.max_bytes ? 4 : c.by_bytes && !drew_some ? 5 : 0);
  }
  int status = 0;
  rusage usage{};
  ASSERT_EQ(::wait4(child, &status, 0, &usage), child);
  ASSERT_TRUE(WIFEXITED(status)) << c.what << ": ended by signal " << WTERMSIG(status)
                                 << (WTERMSIG(status) == SIGALRM ? ", still building after the hang bound" : "");
  EXPECT_EQ(WEXITSTATUS(status), 0)
      << c.what << ": 2 unreadable, 3 no size warning, 4 holds more than its budget, 5 nothing drawn";
  if (!core::testing::kSanitized) {
    EXPECT_LT(usage.ru_maxrss, 2l << 20) << c.what << " (KiB resident)";
  }
}

INSTANTIATE_TEST_SUITE_P(DrawSceneSize, CraftedModel, ::testing::Values("instances", "skins", "morphs"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

// What the warning says: the nodes drawn of those with a mesh.
TEST(DrawSceneSize, TheWarningCountsTheNodesDrawn) {
  const std::string json = std::string(R"({"asset":{"version":"2.0"},"accessors":[)") + zeros("VEC3", 5126, 3) + "," +
                           zeros("SCALAR", 5121, 3000) +
                           R"(],"meshes":[{"primitives":[{"attributes":{"POSITION":0},"indices":1}]}],
                              "nodes":[)" +
                           repeated(R"({"mesh":0,"weights":[]})", 12) + R"(,{}]})";
  auto document = core::load_gltf(std::span(reinterpret_cast<const std::uint8_t*>(json.data()), json.size()));
  ASSERT_TRUE(document);
  // Each node's thousand flat triangles are bounded by 122,000 bytes and take 86,000.
  const DrawScene scene = build_draw_scene(*document, {}, {.max_bytes = 1000000});
  EXPECT_EQ(scene.warnings,
            std::vector<std::string>{"the model is too large to draw whole: 11 of its 12 nodes are drawn"});
  EXPECT_EQ(scene.assets.meshes.size(), 11u);
  EXPECT_EQ(scene.assets.nodes.size(), 13u);
  EXPECT_EQ(scene.triangle_count, 11000u);
}

}  // namespace
}  // namespace vantolin::ui
