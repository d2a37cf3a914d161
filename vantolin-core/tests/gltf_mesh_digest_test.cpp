// Digests of welded, compacted and simplified documents: every byte these mesh passes give stays
// as it was when the table was recorded.
//
// The table holds FNV-1a 64 digests of the documents after the passes (the root's JSON text, then
// each accessor's kind and bytes) and of the .glb written from them, recorded by running this file
// on the code before the passes were made faster; a mismatch prints the new digest.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/fnv1a.h"
#include "vantolin-core/model/gltf/mesh/compact.h"
#include "vantolin-core/model/gltf/mesh/simplify.h"
#include "vantolin-core/model/gltf/mesh/weld.h"
#include "vantolin-core/model/gltf/optimize/optimize.h"
#include "vantolin-core/model/gltf/read/read.h"
#include "vantolin-core/model/gltf/write/write.h"
#include "vantolin-core/tests/gltf_fixture.h"
#include "vantolin-core/tests/grid_glb.h"

namespace vantolin::core {
namespace {

using testing::document_of;
using testing::json_text;
using testing::make_accessor;

std::uint64_t digest(std::span<const std::uint8_t> bytes, std::uint64_t hash = kFnv1a64Offset) {
  return fnv1a_64(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), hash);
}

std::uint64_t digest_text(std::string_view text, std::uint64_t hash) { return fnv1a_64(text, hash); }

std::string hex(std::uint64_t v) {
  char text[19];
  std::snprintf(text, sizeof text, "0x%016llx", static_cast<unsigned long long>(v));
  return text;
}

// The root's text, then per accessor its kind, its other members and its bytes.
std::uint64_t document_digest(const GltfDocument& d) {
  std::uint64_t h = digest_text(json_text(d.root), kFnv1a64Offset);
  for (const Accessor& a : d.accessors) {
    const std::string kind = std::to_string(static_cast<int>(a.element_type)) + "/" +
                             std::to_string(static_cast<int>(a.component_type)) + "/" + (a.normalized ? "n" : "-") +
                             json_text(a.members) + "/" + std::to_string(a.data.size()) + ":";
    h = digest(a.data, digest_text(kind, h));
  }
  return h;
}

// The document's digest and that of its .glb; 0 for a .glb the writer refuses.
struct Digests {
  std::uint64_t document = 0;
  std::uint64_t glb = 0;
};

Digests digests_of(const GltfDocument& d) {
  const auto glb = write_glb(d);
  return {document_digest(d), glb ? digest(*glb) : 0};
}

// A wavy side×side-vertex sheet as separate triangles, three vertices each (so welding has work),
// with normals, 16-bit texture coordinates and 8-bit colours.
GltfDocument triangle_soup(std::uint32_t side) {
  std::vector<double> positions, normals, uvs, colours;
  auto corner = [&](std::uint32_t x, std::uint32_t z) {
    const double h = std::sin(x * 0.7) * std::cos(z * 0.45);
    positions.insert(positions.end(), {double(x), h, double(z)});
    normals.insert(normals.end(), {0, 1, 0});
    uvs.insert(uvs.end(), {double(x * 65535 / side), double(z * 65535 / side)});
    colours.insert(colours.end(), {double((x * 37) % 256), double((z * 91) % 256), 128, 255});
  };
  for (std::uint32_t z = 0; z + 1 < side; ++z)
    for (std::uint32_t x = 0; x + 1 < side; ++x)
      for (auto [cx, cz] : {std::pair{x, z}, {x, z + 1}, {x + 1, z}, {x + 1, z}, {x, z + 1}, {x + 1, z + 1}})
        corner(cx, cz);
  return document_of(
      R"({"meshes":[{"primitives":[{"attributes":{"POSITION":0,"NORMAL":1,"TEXCOORD_0":2,"COLOR_0":3}}]}]})",
      {make_accessor(ElementType::Vec3, ComponentType::F32, positions),
       make_accessor(ElementType::Vec3, ComponentType::F32, normals),
       make_accessor(ElementType::Vec2, ComponentType::U16, uvs, true),
       make_accessor(ElementType::Vec4, ComponentType::U8, colours, true)});
}

// A strip along a zig-zag row, unindexed, and a fan with 8-bit indices, in one mesh.
GltfDocument strip_and_fan() {
  std::vector<double> strip, fan, fan_indices;
  for (int i = 0; i < 40; ++i) strip.insert(strip.end(), {double(i / 2), std::sin(i * 0.3), double(i % 2)});
  fan.insert(fan.end(), {0, 1, 0});
  for (int i = 0; i < 30; ++i) {
    const double a = i * 0.2;
    fan.insert(fan.end(), {std::cos(a) * 3, 0.2 * std::sin(a * 3), std::sin(a) * 3});
  }
  for (int i = 0; i <= 30; ++i) fan_indices.push_back(i);
  return document_of(R"({"meshes":[{"primitives":[{"attributes":{"POSITION":0},"mode":5},)"
                     R"({"attributes":{"POSITION":1},"indices":2,"mode":6}]}]})",
                     {make_accessor(ElementType::Vec3, ComponentType::F32, strip),
                      make_accessor(ElementType::Vec3, ComponentType::F32, fan),
                      make_accessor(ElementType::Scalar, ComponentType::U8, fan_indices)});
}

// Two primitives sharing one 16-bit index list, with an entry past the vertices when asked (the
// simplifier refuses that); a morph target; texture coordinates two vertices short; repeated
// vertices to merge.
GltfDocument shared_and_short(bool past_end = true) {
  std::vector<double> positions, target, uvs, indices;
  for (int v = 0; v < 24; ++v) {
    const int k = v % 18;  // vertices 18..23 repeat 0..5
    positions.insert(positions.end(), {double(k % 6), double(k / 6), 0.1 * k});
    target.insert(target.end(), {0, 0.01 * (k % 4), 0});
  }
  for (int v = 0; v < 22; ++v) uvs.insert(uvs.end(), {v / 22.0, (v % 5) / 5.0});
  for (int t = 0; t < 20; ++t) indices.insert(indices.end(), {double(t), double(t + 1), double((t * 7 + 3) % 24)});
  if (past_end) indices.insert(indices.end(), {0, 30, 5});
  return document_of(
      R"({"meshes":[{"primitives":[{"attributes":{"POSITION":1,"TEXCOORD_0":3},"indices":0,"targets":[{"POSITION":2}]},)"
      R"({"attributes":{"POSITION":1},"indices":0}]}]})",
      {make_accessor(ElementType::Scalar, ComponentType::U16, indices),
       make_accessor(ElementType::Vec3, ComponentType::F32, positions),
       make_accessor(ElementType::Vec3, ComponentType::F32, target),
       make_accessor(ElementType::Vec2, ComponentType::F32, uvs)});
}

// Unindexed repeated vertices with texture coordinates five vertices short and colours two
// vertices long.
GltfDocument unindexed_short_and_long() {
  std::vector<double> positions, uvs, colours;
  for (int v = 0; v < 60; ++v) {
    const int k = (v * 7) % 20;  // every vertex three times
    positions.insert(positions.end(), {double(k % 5), double(k / 5), 0});
    if (v < 55) uvs.insert(uvs.end(), {k / 20.0, 0.5});
  }
  for (int v = 0; v < 62; ++v) colours.insert(colours.end(), {double((v * 7) % 20), 0, 0, 255});
  return document_of(R"({"meshes":[{"primitives":[{"attributes":{"POSITION":0,"TEXCOORD_0":1,"COLOR_0":2}}]}]})",
                     {make_accessor(ElementType::Vec3, ComponentType::F32, positions),
                      make_accessor(ElementType::Vec2, ComponentType::F32, uvs),
                      make_accessor(ElementType::Vec4, ComponentType::U8, colours)});
}

GltfDocument loaded(const std::vector<std::uint8_t>& glb) {
  auto d = load_gltf(glb);
  EXPECT_TRUE(d.ok()) << (d ? "" : d.error());
  return d ? std::move(*d) : GltfDocument{};
}

void weld_then_simplify(GltfDocument& d) {
  ASSERT_TRUE(weld_vertices(d).ok());
  ASSERT_TRUE(simplify_primitives(d, {.ratio = 0.5, .error = 0.01}).ok());
}

void simplify_only(GltfDocument& d) {
  auto r = simplify_primitives(d, {.ratio = 0.4, .error = 0.05});
  ASSERT_TRUE(r.ok()) << r.error();
}

void weld_only(GltfDocument& d) { ASSERT_TRUE(weld_vertices(d).ok()); }

void compact_each(GltfDocument& d) {
  RemovalMask removed(d.accessors.size(), false);
  compact_primitive(d, 0, 0, nullptr, removed);
  merge_identical_vertices(d, 0, 1, removed);
}

struct Case {
  const char* name;
  std::function<GltfDocument()> make;
  std::function<void(GltfDocument&)> pass;
  Digests expected;
};

TEST(GltfMeshDigests, PassesGiveTheRecordedBytes) {
  const std::vector<Case> cases = {
      {"wavy grid, own views: weld, simplify",
       [] { return loaded(testing::grid_glb_of(40, false, true)); },
       weld_then_simplify,
       {0x3c8e81ccf87ed902ull, 0x9aadc23410a2ee2aull}},
      // More vertices than 16-bit indices reach.
      {"wavy grid of 68,121 vertices: weld, simplify",
       [] { return loaded(testing::grid_glb_of(260, false, true)); },
       weld_then_simplify,
       {0x39913632f98135ceull, 0x1c4c22c72a87d675ull}},
      {"flat grid: simplify",
       [] { return loaded(testing::grid_glb_of(30, false)); },
       simplify_only,
       {0xa16dd7cd010fd974ull, 0x5bb223ae76894405ull}},
      {"triangle soup: simplify (indexed first)",
       [] { return triangle_soup(14); },
       simplify_only,
       {0xce1446e88306d21full, 0x9046d4c3c2238e6dull}},
      {"triangle soup: weld",
       [] { return triangle_soup(14); },
       weld_only,
       {0xbd03ad0341c260f3ull, 0x602d51c93e4f60b1ull}},
      // Large enough for the passes to split their work.
      {"triangle soup of 85,683 vertices: weld",
       [] { return triangle_soup(120); },
       weld_only,
       {0x10ff59dac70b56b7ull, 0x41edd2ab057ad587ull}},
      {"unindexed, short, long: weld",
       unindexed_short_and_long,
       weld_only,
       {0xb3ff7cc84f6237afull, 0xab44ce39258aec39ull}},
      {"strip and fan: simplify", strip_and_fan, simplify_only, {0xc3dbab1be26ff6a9ull, 0xbb81de65b050edb1ull}},
      {"shared, short, morphed: weld",
       [] { return shared_and_short(); },
       weld_only,
       {0x7a6e4f7381291badull, 0x8554516a64480b14ull}},
      {"shared, short, morphed: compact and merge",
       [] { return shared_and_short(); },
       compact_each,
       {0xc48f0a686476f1f9ull, 0x52a8d4762488386eull}},
      {"shared, short, morphed: simplify",
       [] { return shared_and_short(false); },
       simplify_only,
       {0xbf53e61684c968d8ull, 0x1df9e01c4394d76bull}},
  };
  for (const Case& c : cases) {
    GltfDocument d = c.make();
    c.pass(d);
    const Digests got = digests_of(d);
    EXPECT_EQ(hex(got.document), hex(c.expected.document)) << c.name << " (document)";
    EXPECT_EQ(hex(got.glb), hex(c.expected.glb)) << c.name << " (.glb)";
  }
}

// The model path as the Models job and batch runs take it: read, simplify to half, write.
TEST(GltfMeshDigests, DecimatedModelGivesTheRecordedBytes) {
  OptimizeSettings settings;
  settings.decimate = true;
  settings.ratio = 0.5;
  settings.error = 0.01;
  struct Model {
    const char* name;
    std::vector<std::uint8_t> glb;
    std::uint64_t expected;
  };
  const std::vector<Model> models = {
      {"wavy grid", testing::grid_glb_of(60, false, true), 0xb8f8417f0d7d008full},
      {"interleaved flat grid", testing::grid_glb_of(50, true), 0x7be2af961ec54c5eull},
  };
  for (const Model& m : models) {
    auto out = optimize_model(m.glb, settings, {});
    ASSERT_TRUE(out.ok()) << m.name << ": " << out.error();
    EXPECT_EQ(hex(digest(out->output)), hex(m.expected)) << m.name;
  }
}

}  // namespace
}  // namespace vantolin::core
