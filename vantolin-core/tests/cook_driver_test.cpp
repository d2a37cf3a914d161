// The cooking driver: the file written and read back, its measurements, its failures, and the
// optimisation path's HUBO output.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <tuple>

#include "hubo/read.h"
#include "hubo/write.h"
#include "vantolin-core/model/cook/cook.h"
#include "vantolin-core/model/gltf/document/glb.h"
#include "vantolin-core/model/gltf/optimize/optimize.h"
#include "vantolin-core/model/gltf/read/read.h"
#include "vantolin-core/tests/cook_convert_fixture.h"

namespace vantolin::core {
namespace {

using namespace testing;
using Bytes = std::vector<std::uint8_t>;

Bytes glb_of(const GltfDocument& document) {
  auto glb = write_glb(document);
  // A fatal ASSERT cannot be used in a function that returns a value, so a failed write is
  // recorded here and the caller goes on with empty bytes.
  EXPECT_TRUE(glb) << glb.error();
  return glb ? *glb : Bytes{};
}

// Two triangles folded 90 degrees along their shared edge, with flat normals per face.
Bytes folded_quad(bool normals, bool uvs = false) {
  std::string attributes = R"("POSITION":0)";
  std::vector<Accessor> accessors{vec3({0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1})};
  // The accessor count before the push is the index the new accessor will get, so the attribute
  // text must be built first. UVs land on 2 with normals and on 1 without them.
  if (normals) {
    attributes += R"(,"NORMAL":)" + std::to_string(accessors.size());
    accessors.push_back(vec3({0, 0, 1, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 1, 0, 0}));
  }
  if (uvs) {
    attributes += R"(,"TEXCOORD_0":)" + std::to_string(accessors.size());
    // 0.3, 0.7, 0.9 and 0.1 have no exact binary form, so rounding them for storage leaves an
    // error the UV test can see.
    accessors.push_back(
        make_accessor(ElementType::Vec2, ComponentType::F32, {0, 0, 0.3, 0, 0, 0.7, 0, 0, 0, 0.7, 0.9, 0.1}));
  }
  return glb_of(document_of(R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],"nodes":[{"mesh":0}],
      "meshes":[{"name":"fold","primitives":[{"attributes":{)" +
                                attributes + "}}]}]}",
                            std::move(accessors)));
}

// The same folded quad indexed, so its shared edge is two shared vertices.
Bytes indexed_fold() {
  // Vertices 0 and 2 are the fold's edge, and each has a single normal lying between the +z face
  // and the +x face. A rebuild with a crease under 90 degrees has to split both.
  return glb_of(
      document_of(R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],"nodes":[{"mesh":0}],
      "meshes":[{"primitives":[{"attributes":{"POSITION":0,"NORMAL":1},"indices":2}]}]})",
                  {vec3({0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}), vec3({0.5, 0.5, 0.7, 0, 0, 1, 0.7, 0, 0.7, 1, 0, 0}),
                   make_accessor(ElementType::Scalar, ComponentType::U16, {0, 1, 2, 0, 2, 3})}));
}

// Passes each read on to the real reader and counts it. The returned function holds a pointer to
// this object, so the counter must stay in place and outlive the cook that uses it.
struct CountingReader {
  int calls = 0;
  cook_detail::HuboReader reader() {
    return [this](std::span<const std::uint8_t> bytes) {
      ++calls;
      return hubo::read_hubo(bytes);
    };
  }
};

TEST(CookDriver, RebuiltNormalsWriteAndReadTwiceAndKeepTheFirstFile) {
  const Bytes glb = indexed_fold();
  CountingReader counter;
  auto cooked = cook_detail::cook_hubo_reading(glb, {}, 7, counter.reader());
  ASSERT_TRUE(cooked) << cooked.error();
  EXPECT_EQ(counter.calls, 2);

  auto document = load_gltf(glb);
  ASSERT_TRUE(document);
  // Load, convert and write are repeated by hand with the same settings and the same 7, so the
  // cooked bytes can be compared with the first file written, before any rebuilt vertices are
  // known.
  auto converted = convert_to_hubo(*document, glb, {}, 7);
  ASSERT_TRUE(converted);
  auto first = hubo::write_hubo(converted->model);
  ASSERT_TRUE(first);
  EXPECT_EQ(cooked->hubo, *first);

  const CookReport& r = cooked->report;
  ASSERT_EQ(r.meshes.size(), 1u);
  const MeshCookStats& m = r.meshes[0];
  EXPECT_EQ(m.normal_mode, 2);
  EXPECT_EQ(m.crease, 45.0f);
  // The fold's two edge vertices are split by the reader's rebuild: 4 stored, 6 drawn.
  EXPECT_EQ(m.source_vertices, 4u);
  EXPECT_EQ(m.stored_vertices, 4u);
  EXPECT_EQ(m.drawn_vertices, 6u);
  EXPECT_EQ(m.triangles, 2u);
  ASSERT_TRUE(m.normal_error && m.normal_error_95);
  // Rebuilt flat faces against the smoothed source normals: every corner is off, none by more than 90°.
  EXPECT_GT(*m.normal_error, 10.0);
  EXPECT_LE(*m.normal_error_95, *m.normal_error);
  // The worst corner is vertex 0 seen from the +x face: its source normal (0.5, 0.5, 0.7) is about
  // 60 degrees away from (1, 0, 0).
  EXPECT_LE(*m.normal_error, 90.0);
  EXPECT_LE(m.position_error, 0.0005);
  EXPECT_EQ(r.hubo_size, cooked->hubo.size());
  EXPECT_EQ(r.gzipped_size, gzipped_size(cooked->hubo));
  EXPECT_EQ(r.bones, 0u);
  EXPECT_TRUE(r.image_sizes.empty());
  EXPECT_TRUE(r.vertex_cache_order);
}

TEST(CookDriver, WithoutNormalsOrRebuildTheFileIsReadOnce) {
  struct Case {
    bool normals;
    NormalPrecision precision;
    std::uint8_t mode;
    bool error;
  };
  // As the rows show, mode 0 stores no normals, 1 stores them and 2 leaves them to the reader's
  // rebuild. Only mode 2 costs a second read.
  const Case cases[] = {
      {false, {NormalPrecision::Rebuild{45}}, 2, false},
      {false, {NormalPrecision::Degrees{1}}, 2, false},  // rebuilt when the source has none
      {false, {NormalPrecision::None{}}, 0, false},
      {true, {NormalPrecision::None{}}, 0, false},
      {true, {NormalPrecision::Degrees{2}}, 1, true},
  };
  for (const Case& c : cases) {
    HuboSettings settings;
    settings.normals = c.precision;
    CountingReader counter;
    auto cooked = cook_detail::cook_hubo_reading(folded_quad(c.normals), settings, 0, counter.reader());
    ASSERT_TRUE(cooked) << cooked.error();
    ASSERT_EQ(cooked->report.meshes.size(), 1u);
    const MeshCookStats& m = cooked->report.meshes[0];
    EXPECT_EQ(m.normal_mode, c.mode) << c.normals;
    EXPECT_EQ(counter.calls, c.mode == 2 ? 2 : 1) << c.normals;
    // An error needs normals on both sides: the rebuilt rows have none in the source to compare
    // with, and the mode 0 rows have none in the file.
    EXPECT_EQ(m.normal_error.has_value(), c.error) << c.normals << int(c.mode);
    EXPECT_EQ(m.normal_error_95.has_value(), c.error);
    if (c.error) {
      EXPECT_LE(*m.normal_error, 2.0);
    }
    if (c.mode != 2) {
      EXPECT_EQ(m.stored_vertices, m.drawn_vertices);
    }
    EXPECT_FALSE(m.uv_error);
  }
}

TEST(CookDriver, UvsWithoutATextureAreMeasuredAgainstTheAssumedSize) {
  auto cooked = cook_hubo(folded_quad(true, true), {}, 0);
  ASSERT_TRUE(cooked) << cooked.error();
  const MeshCookStats& m = cooked->report.meshes.at(0);
  EXPECT_TRUE(m.uv_stored);
  EXPECT_FALSE(m.texture);
  // The report still gives a size, 1024, and this flag tells that assumed value from one taken
  // from a real texture.
  EXPECT_FALSE(m.texture_size_known);
  EXPECT_EQ(m.texture_size, 1024u);
  ASSERT_TRUE(m.uv_error);
  EXPECT_GT(*m.uv_error, 0.0);
  EXPECT_LE(*m.uv_error, 0.125);
}

TEST(CookDriver, ATrackReadBackWithOneKeyIsConstant) {
  // Node 1 moves along x and holds a still rotation; node 2's translation never changes.
  const GltfDocument document = document_of(
      R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],"nodes":[{"mesh":0,"children":[1,2]},{},{}],
          "meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}],
          "animations":[{"name":"walk","channels":[
            {"sampler":0,"target":{"node":1,"path":"translation"}},{"sampler":1,"target":{"node":2,"path":"translation"}},
            {"sampler":2,"target":{"node":1,"path":"rotation"}},{"sampler":3,"target":{"node":2,"path":"scale"}}],
           "samplers":[{"input":1,"output":2},{"input":1,"output":3},{"input":1,"output":4},{"input":1,"output":2}]}]})",
      {triangle_positions(), scalar({0, 0.5, 1}), vec3({0, 0, 0, 0.25, 0, 0, 0.5, 0, 0}),
       vec3({3, 3, 3, 3, 3, 3, 3, 3, 3}), vec4({0, 0, 0, 1, 0, 0.3826834, 0, 0.9238795, 0, 0.7071068, 0, 0.7071068})});
  HuboSettings settings;
  settings.rotations = {RotationPrecision::Degrees{0.5}};
  auto cooked = cook_hubo(glb_of(document), settings, 0);
  ASSERT_TRUE(cooked) << cooked.error();
  ASSERT_EQ(cooked->report.clips.size(), 1u);
  const ClipCookStats& c = cooked->report.clips[0];
  EXPECT_EQ(c.name, "walk");
  EXPECT_EQ(c.tracks, 4u);
  // Only node 2's translation keeps one value, (3, 3, 3). The x ramp 0, 0.25, 0.5 serves as both a
  // translation and a scale, and node 1's rotation turns about y through 0, 45 and 90 degrees.
  EXPECT_EQ(c.constant_tracks, 1u);
  // Every key of the still track is compared with its one key, which holds exactly.
  EXPECT_LE(c.move_error, 0.0005);
  EXPECT_GT(c.rotation_error, 0.0);
  EXPECT_LE(c.rotation_error, 0.5);
  EXPECT_GT(c.scale_error, 0.0);  // the x ramp as a scale track, stored at its own bits
  ASSERT_TRUE(c.rotation_bits && c.move_bits);
  // The clip has a single rotation track, so both ends of the bit range are that track's.
  EXPECT_EQ(c.rotation_bits->first, c.rotation_bits->second);
  EXPECT_LE(c.move_bits->first, c.move_bits->second);
}

TEST(CookDriver, FailuresNameTheirStepAndKeepNothing) {
  const auto refuse = [](std::string text) -> cook_detail::HuboReader {
    // The text is captured by value because the reader outlives the call that made it.
    return [text](std::span<const std::uint8_t>) -> Result<hubo::HuboFile> { return fail(text); };
  };
  auto first = cook_detail::cook_hubo_reading(indexed_fold(), {}, 0, refuse("the header is short"));
  ASSERT_FALSE(first);
  EXPECT_EQ(first.error(), "the .hubo written does not read back: the header is short");

  int calls = 0;
  // The first read passes and the second fails. This relies on the default settings rebuilding
  // normals, as no second read would happen otherwise. The differing prefixes show which of the
  // two reads went wrong.
  auto second = cook_detail::cook_hubo_reading(indexed_fold(), {}, 0,
                                               [&](std::span<const std::uint8_t> bytes) -> Result<hubo::HuboFile> {
                                                 if (++calls == 2) return fail("mesh 0: cut short");
                                                 return hubo::read_hubo(bytes);
                                               });
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error(), "the .hubo's vertex count: mesh 0: cut short");

  const Bytes not_glb{'n', 'o', 'p', 'e'};
  auto unreadable = cook_hubo(not_glb, {}, 0);
  ASSERT_FALSE(unreadable);
  // A bad input is reported in the container reader's own words, with no prefix added.
  EXPECT_EQ(unreadable.error(), read_glb_container(not_glb).error());
}

// A cylinder as Blender's glTF exporter writes one: smooth sides, flat caps with their own copy
// of each rim point (split normals), each cap an n-gon cut first into ears of three rim points.
Bytes blender_cylinder(int sides, double radius, double depth) {
  std::vector<double> positions, normals, indices;
  auto point = [&](double angle, double y, std::array<double, 3> normal) {
    positions.insert(positions.end(), {radius * std::sin(angle), y, -radius * std::cos(angle)});
    normals.insert(normals.end(), normal.begin(), normal.end());
  };
  const double step = 2 * std::numbers::pi / sides;
  for (int i = 0; i < sides; ++i) {
    const double a = i * step;
    point(a, depth / 2, {std::sin(a), 0, -std::cos(a)});
    point(a, -depth / 2, {std::sin(a), 0, -std::cos(a)});
  }
  for (int i = 0; i < sides; ++i) {
    // Side vertices alternate top and bottom, so point i owns 2i and 2i + 1. The modulo joins the
    // last side to the first: with 32 sides, i = 31 gives next_top 0.
    const double top = 2 * i, bottom = 2 * i + 1, next_top = 2 * ((i + 1) % sides), next_bottom = next_top + 1;
    indices.insert(indices.end(), {top, next_top, bottom, bottom, next_top, next_bottom});
  }
  for (const double y : {depth / 2, -depth / 2}) {
    std::vector<double> ring;
    for (int i = 0; i < sides; ++i) {
      // The index is taken before point() appends, when the vertex count still equals the new
      // vertex's index.
      ring.push_back(static_cast<double>(positions.size() / 3));
      point(i * step, y, {0, y > 0 ? 1.0 : -1.0, 0});
    }
    // Each pass cuts off every second point and keeps the rest as the next ring. 32 points shrink
    // to 16, 8, 4 and 2, giving 16 + 8 + 4 + 2 = 30 triangles, the n - 2 a 32-sided cap needs.
    while (ring.size() > 2) {
      std::vector<double> inner;
      for (std::size_t i = 0; i + 1 < ring.size(); i += 2) {
        const double a = ring[i], b = ring[i + 1], c = ring[(i + 2) % ring.size()];
        indices.insert(indices.end(), {a, y > 0 ? c : b, y > 0 ? b : c});  // wound to face outwards
        inner.push_back(a);
      }
      ring = std::move(inner);
    }
  }
  return glb_of(
      document_of(R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],"nodes":[{"mesh":0}],
      "meshes":[{"name":"Cylinder","primitives":[{"attributes":{"POSITION":0,"NORMAL":1},"indices":2}]}]})",
                  {vec3(positions), vec3(normals), make_accessor(ElementType::Scalar, ComponentType::U16, indices)}));
}

TEST(CookDriver, ASmallCylindersCapsKeepTheirNormalsThroughTheRebuild) {
  // At 0.5 mm, a 2 cm cylinder's rim points land on a coarse grid: cap ears whose three points
  // fall on one grid line have no area, and must not turn their corners upside down.
  for (const auto& [sides, radius, depth] : {std::tuple{32, 0.01, 0.02}, {32, 0.02, 0.02}}) {
    // The middle point of an outer ear stands only radius * (1 - cos 11.25°) off its chord, about
    // 0.19 mm at radius 0.01, so rounding can flatten the ear. A flipped cap normal would be 180
    // degrees off, far beyond the limit of 5.
    auto cooked = cook_hubo(blender_cylinder(sides, radius, depth), {}, 0);
    ASSERT_TRUE(cooked) << cooked.error();
    ASSERT_EQ(cooked->report.meshes.size(), 1u);
    const MeshCookStats& m = cooked->report.meshes[0];
    ASSERT_TRUE(m.normal_error);
    EXPECT_LT(*m.normal_error, 5) << sides << " sides, radius " << radius;
  }
}

TEST(CookDriver, GzippedSizeIsTheRawDeflateStreamPlusGzipsFrame) {
  // The gzip frame is a 10-byte header and an 8-byte trailer, so 2 + 18 = 20.
  EXPECT_EQ(gzipped_size({}), 20u);  // an empty final block is 2 bytes
  Bytes repeated(1 << 20, 'a');
  // Deflate shrinks by at most about 1032 to 1, which puts a mebibyte of one letter near 1,016
  // bytes.
  EXPECT_LT(gzipped_size(repeated), 2000u);
  Bytes noise(300000);
  std::uint32_t x = 1;
  // x is unsigned, so the multiplication wraps with defined results. The top byte is used because
  // the low bits of such a generator repeat after short periods.
  for (auto& b : noise) b = static_cast<std::uint8_t>((x = x * 1664525 + 1013904223) >> 24);
  EXPECT_GT(gzipped_size(noise), noise.size());
  // Stored blocks hold at most 65,535 bytes behind about 5 bytes of header, so five blocks and the
  // frame add roughly 43 bytes.
  EXPECT_LT(gzipped_size(noise), noise.size() + 200);
}

TEST(CookDriver, TheOptimisationPathWritesTheHuboAndItsPreview) {
  OptimizeSettings settings;
  settings.format = ModelFormat::Hubo;
  // A point primitive beside the fold: left out, with a warning.
  const Bytes glb = glb_of(document_of(
      R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],"nodes":[{"mesh":0}],
          "meshes":[{"primitives":[{"attributes":{"POSITION":0}},{"attributes":{"POSITION":0},"mode":0}]}]})",
      {triangle_positions()}));
  OptimizeInputs inputs;
  // The cook step is handed in as a function, and the optimiser calls it for the HUBO format.
  inputs.cook = cook_with_settings;
  auto out = optimize_model(glb, settings, inputs);
  ASSERT_TRUE(out) << out.error();
  auto read = hubo::read_hubo(out->output);
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(read->meshes.size(), 1u);
  // The fingerprint of source and settings travels inside the file, so it can be checked after
  // reading back.
  EXPECT_EQ(read->recipe, settings_fingerprint(glb, settings));
  auto preview = load_gltf(out->preview);
  ASSERT_TRUE(preview) << preview.error();
  ASSERT_TRUE(out->cook);
  ASSERT_EQ(out->cook->warnings.size(), 1u);
  EXPECT_EQ(out->notes, std::vector<std::string>{".hubo: " + out->cook->warnings[0]});
  EXPECT_EQ(out->cook->meshes.size(), 1u);
  EXPECT_EQ(out->output_size, out->output.size());
}

}  // namespace
}  // namespace vantolin::core
