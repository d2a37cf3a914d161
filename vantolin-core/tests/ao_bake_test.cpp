// Tests of the budgeted texture AO and zenith bake.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vantolin-core/image/ao/bake.h"

namespace vantolin::core {
namespace {

using Bytes = std::vector<std::uint8_t>;
using V3 = std::array<float, 3>;
using UV = std::array<float, 2>;
constexpr std::uint64_t kUnlimited = std::numeric_limits<std::uint64_t>::max();

struct Scene {
  AoGeometry g;

  void triangle(V3 a, V3 b, V3 c, UV ua, UV ub, UV uc, bool flag, std::optional<std::array<V3, 3>> normals = {}) {
    g.positions.insert(g.positions.end(), {a[0], a[1], a[2], b[0], b[1], b[2], c[0], c[1], c[2]});
    g.uvs.insert(g.uvs.end(), {ua[0], ua[1], ub[0], ub[1], uc[0], uc[1]});
    g.bake_flags.push_back(flag);
    if (normals && !g.normals) g.normals.emplace(g.positions.size() - 9, 0.0f);
    if (g.normals) {
      for (const V3& n : normals.value_or(std::array<V3, 3>{})) g.normals->insert(g.normals->end(), n.begin(), n.end());
    }
  }

  // The parallelogram o, o + a, o + a + b, o + b, facing along a x b, over the UV rectangle
  // uv0 .. uv1.
  void quad(V3 o, V3 a, V3 b, UV uv0, UV uv1, bool flag) {
    const V3 oa = {o[0] + a[0], o[1] + a[1], o[2] + a[2]};
    const V3 oab = {oa[0] + b[0], oa[1] + b[1], oa[2] + b[2]};
    const V3 ob = {o[0] + b[0], o[1] + b[1], o[2] + b[2]};
    triangle(o, oa, oab, uv0, {uv1[0], uv0[1]}, uv1, flag);
    triangle(o, oab, ob, uv0, uv1, {uv0[0], uv1[1]}, flag);
  }

  // A small triangle facing along `facing` (+y, +x or -y) whose UVs cover only the centre of
  // texel (x, y) of a w x h texture.
  void texel_triangle(std::uint32_t x, std::uint32_t y, std::uint32_t w, std::uint32_t h, char facing,
                      V3 at = {0, 0, 0}) {
    const UV a = {(x + 0.2f) / w, (y + 0.2f) / h}, b = {(x + 0.9f) / w, (y + 0.2f) / h},
             c = {(x + 0.2f) / w, (y + 0.9f) / h};
    const float s = 0.1f;
    if (facing == 'u') triangle(at, {at[0], at[1], at[2] + s}, {at[0] + s, at[1], at[2]}, a, b, c, true);
    if (facing == 'd') triangle(at, {at[0] + s, at[1], at[2]}, {at[0], at[1], at[2] + s}, a, b, c, true);
    if (facing == 'x') triangle(at, {at[0], at[1] + s, at[2]}, {at[0], at[1], at[2] + s}, a, b, c, true);
  }

  std::shared_ptr<const AoGeometry> shared() const { return std::make_shared<const AoGeometry>(g); }
};

struct Baked {
  Bytes ao, zenith, ao_mask, zenith_mask;
  std::uint64_t rays = 0, covered = 0, units = 0;
  std::uint32_t samples = 0;
  std::vector<double> progress;
};

AoBakeJob make_job(const Scene& s, std::uint32_t w, std::uint32_t h, double distance, double samples) {
  auto job = AoBakeJob::create(s.shared(), w, h, distance, samples);
  EXPECT_TRUE(job.ok()) << job.error();
  return std::move(job).value();
}

// Runs a job to the end in steps of `budget` units, as a frame loop would.
Baked bake(const Scene& s, std::uint32_t w, std::uint32_t h, double distance, double samples,
           std::uint64_t budget = kUnlimited) {
  AoBakeJob job = make_job(s, w, h, distance, samples);
  Baked out;
  out.progress.push_back(job.progress());
  while (job.phase() != AoPhase::Done) {
    const AoPhase phase = job.phase();
    const std::uint64_t spent = job.run(budget);
    out.units += spent;
    // A step stops at its budget, overrunning by at most one texel's rays or one row.
    if (phase == AoPhase::Bake && budget != kUnlimited) {
      EXPECT_LT(spent, budget + job.samples() + 1);
    }
    if (phase == AoPhase::Dilate && budget != kUnlimited) {
      EXPECT_LT(spent, budget + w + 1);
    }
    out.progress.push_back(job.progress());
  }
  out.ao.assign(job.ao_map().begin(), job.ao_map().end());
  out.zenith.assign(job.zenith_map().begin(), job.zenith_map().end());
  out.ao_mask.assign(job.ao_mask().begin(), job.ao_mask().end());
  out.zenith_mask.assign(job.zenith_mask().begin(), job.zenith_mask().end());
  out.rays = job.rays_cast();
  out.covered = job.covered_texels();
  out.samples = job.samples();
  return out;
}

// A floor of 1 x 1 facing up over the whole texture, under a ceiling of 6 x 6 at height h.
Scene floor_under_ceiling(float h) {
  Scene s;
  s.quad({-0.5f, 0, -0.5f}, {0, 0, 1}, {1, 0, 0}, {0, 0}, {1, 1}, true);
  s.quad({-3, h, -3}, {6, 0, 0}, {0, 0, 6}, {0, 0}, {1, 1}, false);
  return s;
}

TEST(AoBake, FloorUnderACeilingFollowsTheClosedForm) {
  // Cosine-weighted rays with occlusion 1 - t / R under a plane at height h leave 1 - (1 - h/R)^2
  // of the sky open (for h < R); a reach shorter than h sees nothing at all.
  struct Case {
    double h, reach_fraction;  // reach R as a fraction of the model's diagonal, or the aoDistance
    bool distance_is_fraction;
    double expected;
  };
  const Case cases[] = {
      {0.1, 1, false, 255 * (1 - 0.9 * 0.9)},
      {0.3, 1, false, 255 * (1 - 0.7 * 0.7)},
      {0.6, 1, false, 255 * (1 - 0.4 * 0.4)},
      {0.3, 0, true, 255},   // aoDistance 0: the reach is 0.000001
      {0.3, -1, true, 255},  // negative counts as 0
  };
  for (const Case& c : cases) {
    const Scene s = floor_under_ceiling(float(c.h));
    const double diag = bounding_diagonal(s.g.positions);
    // With reach R = 1, h is h / R.
    const double distance = c.distance_is_fraction ? c.reach_fraction : 1.0 / diag;
    const Baked b = bake(s, 4, 4, distance, 256);
    ASSERT_EQ(b.covered, 16u);
    for (std::size_t i = 0; i < 16; ++i) {
      EXPECT_NEAR(b.ao[i], c.expected, 3) << "h/R " << c.h << " texel " << i;
      EXPECT_EQ(b.zenith[i], 255) << "the floor faces up";
    }
  }
}

TEST(AoBake, ABumpyGroundUnderABoxBakesToTheSameMapsAsEver) {
  // Every ray of this bake meets shared edges, terraces and a box's faces; the digest is of the
  // maps the simple tree walk baked, so a faster walk must not change a single byte.
  Scene s;
  constexpr std::uint32_t kSide = 24;
  const auto height = [](std::uint32_t i, std::uint32_t j) {
    const double v = 0.08 * std::sin(0.9 * i) * std::cos(0.7 * j) + 0.03 * std::sin(2.1 * i + 1.3 * j);
    return float(v > 0.05 ? 0.05 : v);
  };
  for (std::uint32_t j = 0; j < kSide; ++j) {
    for (std::uint32_t i = 0; i < kSide; ++i) {
      const auto at = [&](std::uint32_t x, std::uint32_t z) {
        return V3{float(x) / kSide, height(x, z), float(z) / kSide};
      };
      const auto uv = [](std::uint32_t x, std::uint32_t z) { return UV{float(x) / kSide, float(z) / kSide}; };
      s.triangle(at(i, j), at(i, j + 1), at(i + 1, j + 1), uv(i, j), uv(i, j + 1), uv(i + 1, j + 1), true);
      s.triangle(at(i, j), at(i + 1, j + 1), at(i + 1, j), uv(i, j), uv(i + 1, j + 1), uv(i + 1, j), true);
    }
  }
  // A box standing on the ground, receiving nothing.
  const V3 o = {0.3f, -0.05f, 0.4f};
  const float w = 0.2f, h = 0.25f;
  s.quad({o[0], o[1] + h, o[2]}, {0, 0, w}, {w, 0, 0}, {0, 0}, {1, 1}, false);
  s.quad(o, {w, 0, 0}, {0, h, 0}, {0, 0}, {1, 1}, false);
  s.quad({o[0], o[1], o[2] + w}, {0, h, 0}, {w, 0, 0}, {0, 0}, {1, 1}, false);
  s.quad(o, {0, h, 0}, {0, 0, w}, {0, 0}, {1, 1}, false);
  s.quad({o[0] + w, o[1], o[2]}, {0, 0, w}, {0, h, 0}, {0, 0}, {1, 1}, false);
  const Baked b = bake(s, 96, 96, 0.3, 24);
  std::uint64_t digest = 1469598103934665603ull;  // FNV-1a of both maps
  for (const Bytes* map : {&b.ao, &b.zenith}) {
    for (const std::uint8_t v : *map) digest = (digest ^ v) * 1099511628211ull;
  }
  EXPECT_EQ(b.covered, 96u * 96u);
  // Open ground, the box's shadow and the pits between: the maps are far from uniform.
  EXPECT_LT(*std::min_element(b.ao.begin(), b.ao.end()), 160);
  EXPECT_GT(*std::max_element(b.ao.begin(), b.ao.end()), 235);
  EXPECT_EQ(digest, 12069875119923629582ull);
}

TEST(AoBake, TheMapsDoNotDependOnHowTheBudgetSplitsTheWork) {
  // A floor under a box, with shared and overlapping UVs, some corner normals and texels that
  // only the dilation reaches.
  Scene s;
  s.quad({0, 0, 0}, {0, 0, 2}, {2, 0, 0}, {0.05f, 0.05f}, {0.6f, 0.7f}, true);
  s.quad({2, 0, 0}, {0, 0, 2}, {1, 0, 0}, {0.4f, 0.3f}, {0.95f, 0.6f}, true);            // overlaps in UV
  s.quad({0.5f, 0.4f, 0.5f}, {1, 0, 0}, {0, 0, 1}, {0, 0}, {1, 1}, false);               // a lid, not baked
  s.quad({0.5f, 0, 0.5f}, {0, 0.4f, 0}, {0, 0, 1}, {0.7f, 0.75f}, {0.9f, 0.95f}, true);  // a wall
  s.triangle({2, 0, 2}, {3, 0, 2}, {2, 1, 3}, {0.1f, 0.8f}, {0.3f, 0.8f}, {0.1f, 0.97f}, true,
             std::array<V3, 3>{V3{0, 1, 0}, V3{0.6f, 0.8f, 0}, V3{0, 0.8f, -0.6f}});
  const std::uint32_t w = 37, h = 29;
  const Baked whole = bake(s, w, h, 0.4, 8);
  // The fixture exercises what it should: occlusion, partial zenith, dilation fills.
  EXPECT_LT(*std::min_element(whole.ao.begin(), whole.ao.end()), 200);
  EXPECT_GT(whole.covered, 300u);
  std::uint64_t filled = 0;
  for (const auto m : whole.ao_mask) filled += m;
  EXPECT_GT(filled, whole.covered);
  EXPECT_LT(filled, std::uint64_t{w} * h);
  for (const std::uint64_t budget : {std::uint64_t{1}, std::uint64_t{997}, std::uint64_t{400000}}) {
    const Baked b = bake(s, w, h, 0.4, 8, budget);
    EXPECT_EQ(b.ao, whole.ao) << budget;
    EXPECT_EQ(b.zenith, whole.zenith) << budget;
    EXPECT_EQ(b.ao_mask, whole.ao_mask) << budget;
    EXPECT_EQ(b.zenith_mask, whole.zenith_mask) << budget;
    EXPECT_EQ(b.rays, whole.rays) << budget;
    EXPECT_EQ(b.covered, whole.covered) << budget;
    EXPECT_EQ(b.units, whole.units) << budget;
    EXPECT_EQ(b.progress.front(), 0) << budget;
    EXPECT_EQ(b.progress.back(), 1) << budget;
    EXPECT_TRUE(std::is_sorted(b.progress.begin(), b.progress.end())) << budget;
    if (budget == 1) {
      EXPECT_GT(b.progress.size(), 1000u);
    }
  }
}

TEST(AoBake, ZenithFollowsTheNormalThatRaysLeaveFrom) {
  // One triangle alone: nothing occludes it, so AO is 255 whichever way its rays lean, and
  // rays that lean under the face are turned back above it rather than hitting the face itself.
  const float c60 = 0.5f, s60 = std::sqrt(3.0f) / 2, c80 = std::cos(80 * 3.14159265f / 180),
              s80 = std::sin(80 * 3.14159265f / 180);
  struct Case {
    std::string name;
    char facing;
    std::optional<V3> normal;  // the same at every corner
    std::uint8_t zenith;
  };
  const Case cases[] = {
      {"up", 'u', {}, 255},
      {"vertical", 'x', {}, 128},
      {"down", 'd', {}, 0},
      {"up, normals tilted by 60 degrees", 'u', V3{s60, c60, 0}, 191},  // (0.5 + 1) / 2 * 255 = 191.25
      {"up, normals tilted by 80 degrees: too far, the face counts", 'u', V3{s80, c80, 0}, 255},
      {"up, zero normals", 'u', V3{0, 0, 0}, 255},
      {"up, normals pointing down", 'u', V3{0, -1, 0}, 255},
  };
  for (const Case& c : cases) {
    Scene s;
    s.texel_triangle(0, 0, 1, 1, c.facing);
    if (c.normal) s.g.normals.emplace(9, 0.0f);
    if (c.normal) {
      for (int k = 0; k < 3; ++k) std::copy(c.normal->begin(), c.normal->end(), s.g.normals->begin() + 3 * k);
    }
    // A reach of the whole model, so a ray into the triangle itself would count.
    const Baked b = bake(s, 1, 1, 1, 64);
    ASSERT_EQ(b.covered, 1u) << c.name;
    EXPECT_EQ(b.zenith[0], c.zenith) << c.name;
    EXPECT_EQ(b.ao[0], 255) << c.name;
  }
}

TEST(AoBake, RaysPerTexelComeFromTheRoundedSampleCount) {
  struct Case {
    double samples;
    std::uint32_t rays;
  };
  const Case cases[] = {{0, 0},
                        {-3, 0},
                        {std::nan(""), 0},
                        {0.49, 0},
                        {0.5, 1},
                        {32.4, 32},
                        {32.5, 33},
                        {1e12, AoBakeJob::kMaxSamples},
                        {std::numeric_limits<double>::infinity(), AoBakeJob::kMaxSamples}};
  for (const Case& c : cases) {
    Scene s = floor_under_ceiling(0.1f);
    const Baked b = bake(s, 2, 1, 0.5, c.samples);
    EXPECT_EQ(b.samples, c.rays) << c.samples;
    // Each of the two floor triangles covers one of the two texels.
    ASSERT_EQ(b.covered, 2u) << c.samples;
    EXPECT_EQ(b.rays, 2u * c.rays) << c.samples;
    // Without rays nothing occludes; the zenith map is made all the same.
    if (c.rays == 0) {
      EXPECT_EQ(b.ao, (Bytes{255, 255})) << c.samples;
    } else {
      EXPECT_LT(b.ao[0], 200) << c.samples;
    }
    EXPECT_EQ(b.zenith, (Bytes{255, 255})) << c.samples;
  }
}

TEST(Hammersley, Points) {
  using P = std::vector<std::array<float, 2>>;
  EXPECT_EQ(hammersley_points(4), (P{{0.125f, 0}, {0.375f, 0.5f}, {0.625f, 0.25f}, {0.875f, 0.75f}}));
  EXPECT_EQ(hammersley_points(1), (P{{0.5f, 0}}));
  EXPECT_EQ(hammersley_points(0), P{});
  const P many = hammersley_points(1u << 20);
  EXPECT_EQ(many.back(),
            (std::array<float, 2>{float(((1u << 20) - 0.5) / (1u << 20)), float(0xFFFFF000u / 4294967296.0)}));
}

TEST(AoBake, TexelsUnderSeveralTrianglesTakeTheirMean) {
  // The zenith term is exact: up (1) with vertical (0) is 0.5, up with down is 0.
  struct Case {
    std::string name;
    std::string facings;
    std::uint8_t zenith;
  };
  const Case cases[] = {{"up and vertical", "ux", 191}, {"up and down", "ud", 128}, {"up, up, down", "uud", 170}};
  for (const Case& c : cases) {
    Scene s;
    float at = 0;
    for (const char f : c.facings) s.texel_triangle(0, 0, 1, 1, f, {at += 10, 0, 0});
    const Baked b = bake(s, 1, 1, 0.01, 4);
    EXPECT_EQ(b.zenith[0], c.zenith) << c.name;
  }
  // AO: one triangle under a ceiling, one in the open, both on the same texel.
  Scene under = floor_under_ceiling(0.3f);
  Scene both = under;
  both.quad({10, 0, -0.5f}, {0, 0, 1}, {1, 0, 0}, {0, 0}, {1, 1}, true);
  // The same reach in both scenes: the second one is wider.
  const double reach = 1;
  const Baked one = bake(under, 1, 1, reach / bounding_diagonal(under.g.positions), 128);
  const Baked two = bake(both, 1, 1, reach / bounding_diagonal(both.g.positions), 128);
  EXPECT_LT(one.ao[0], 140);
  EXPECT_NEAR(two.ao[0], (one.ao[0] + 255) / 2.0, 1);
}

TEST(AoBake, DilationGrowsOneRingPerPassFromTheTexelsCoveredBeforeIt) {
  struct Case {
    std::string name;
    std::uint32_t width;
    std::vector<std::pair<std::uint32_t, char>> covered;  // texel x, facing
    Bytes zenith, mask;
  };
  const Case cases[] = {
      // The middle texel is two away from both ends: the second pass fills it from the first's
      // fills, 0 and 255, so it is 128.
      {"two rings meet", 5, {{0, 'd'}, {4, 'u'}}, {0, 0, 128, 255, 255}, {1, 1, 1, 1, 1}},
      // Four passes, four rings; beyond them the map keeps 255 and no mask.
      {"four rings at most", 7, {{0, 'd'}}, {0, 0, 0, 0, 0, 255, 255}, {1, 1, 1, 1, 1, 0, 0}},
      {"nothing to grow", 2, {{0, 'x'}, {1, 'd'}}, {128, 0}, {1, 1}},
  };
  for (const Case& c : cases) {
    Scene s;
    float at = 0;
    for (const auto& [x, facing] : c.covered) s.texel_triangle(x, 0, c.width, 1, facing, {at += 10, 0, 0});
    const Baked b = bake(s, c.width, 1, 0.001, 4, 1);
    EXPECT_EQ(b.zenith, c.zenith) << c.name;
    EXPECT_EQ(b.zenith_mask, c.mask) << c.name;
    EXPECT_EQ(b.ao_mask, c.mask) << c.name;
    EXPECT_EQ(b.ao, Bytes(c.width, 255)) << c.name;
    EXPECT_EQ(b.covered, c.covered.size()) << c.name;
  }
}

TEST(AoBake, TrianglesThatCoverNothingLeaveBlankMaps) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    std::string name;
    std::vector<float> positions, uvs;
  };
  const std::vector<float> floor = {0, 0, 0, 0, 0, 1, 1, 0, 0};
  const std::vector<float> whole_uv = {0, 0, 1, 0, 0, 1};
  const Case cases[] = {
      {"UVs beyond the texture", floor, {2, 2, 3, 2, 2, 3}},
      {"UVs left of and above it", floor, {-2, -2, -1, -2, -2, -1}},
      {"UVs on a line", floor, {0, 0, 0.5f, 0.5f, 1, 1}},
      {"UVs not numbers", floor, {nan, 0, 1, 0, 0, 1}},
      {"UVs huge", floor, {-1e30f, -1e30f, 1e30f, -1e30f, 0, 1e30f}},
      {"too few UVs", floor, {0, 0, 1, 0}},
      {"corners on a line", {0, 0, 0, 1, 1, 1, 2, 2, 2}, whole_uv},
      {"corners not numbers", {nan, 0, 0, 0, 0, 1, 1, 0, 0}, whole_uv},
  };
  for (const Case& c : cases) {
    Scene s;
    s.g.positions = c.positions;
    s.g.uvs = c.uvs;
    s.g.bake_flags = {1};
    const std::uint32_t w = 6, h = 5;
    const Baked b = bake(s, w, h, 0.5, 4);
    const bool huge = c.name == "UVs huge";  // covers everything: huge but finite
    EXPECT_EQ(b.covered, huge ? w * h : 0u) << c.name;
    EXPECT_EQ(b.zenith, Bytes(w * h, 255)) << c.name;
    if (huge) continue;
    EXPECT_EQ(b.ao, Bytes(w * h, 255)) << c.name;
    EXPECT_EQ(b.ao_mask, Bytes(w * h, 0)) << c.name;
    EXPECT_EQ(b.zenith_mask, Bytes(w * h, 0)) << c.name;
    EXPECT_EQ(b.rays, 0u) << c.name;
    // Build, the skipped triangle, finish, and one pass of each map that finds nothing to fill.
    EXPECT_EQ(b.units, 2 + 1 + (w * h + 1) + 2 * h * (w + 1)) << c.name;
  }
}

TEST(AoBake, ATextureWithoutTexelsBakesToEmptyMaps) {
  Scene s;
  s.texel_triangle(0, 0, 1, 1, 'u');
  for (const auto& [w, h] : {std::pair{0u, 0u}, std::pair{0u, 5u}, std::pair{5u, 0u}}) {
    const Baked b = bake(s, w, h, 0.1, 8, 1);
    EXPECT_TRUE(b.ao.empty() && b.zenith.empty() && b.ao_mask.empty()) << w << " x " << h;
    EXPECT_EQ(b.covered, 0u);
    EXPECT_EQ(b.progress.back(), 1);
  }
}

TEST(AoBake, NeedsAFlaggedTriangle) {
  const std::vector<float> floor = {0, 0, 0, 0, 0, 1, 1, 0, 0};
  struct Case {
    std::string name;
    std::vector<float> positions;
    Bytes flags;
  };
  const Case cases[] = {
      {"no triangles", {}, {}},
      {"no flag set", floor, {0}},
      {"the flag of a triangle that is not there", floor, {0, 1}},
      {"no flags at all", floor, {}},
  };
  for (const Case& c : cases) {
    auto g = std::make_shared<AoGeometry>();
    g->positions = c.positions;
    g->uvs.assign(c.positions.size() / 9 * 6, 0.5f);
    g->bake_flags = c.flags;
    const auto job = AoBakeJob::create(g, 8, 8, 0.1, 32);
    ASSERT_FALSE(job.ok()) << c.name;
    EXPECT_EQ(job.error(), "no triangle with UVs samples this texture, so there is nothing to bake onto") << c.name;
  }
  EXPECT_FALSE(AoBakeJob::create(nullptr, 8, 8, 0.1, 32).ok());
}

TEST(AoBake, ReachAndBiasScaleWithTheModel) {
  // A model from (0, 0, 0) to (3, 4, 12): a diagonal of 13.
  Scene s;
  s.triangle({0, 0, 0}, {3, 4, 0}, {0, 0, 12}, {0, 0}, {1, 0}, {0, 1}, true);
  struct Case {
    double distance, reach;
  };
  for (const Case& c : {Case{0.5, 6.5}, Case{0, 0.000001}, Case{-2, 0.000001}, Case{std::nan(""), 0.000001}}) {
    const AoBakeJob job = make_job(s, 4, 4, c.distance, 8);
    EXPECT_DOUBLE_EQ(job.reach(), c.reach) << c.distance;
    EXPECT_DOUBLE_EQ(job.bias(), 13 * 0.00001) << c.distance;
  }
  Scene tiny;
  tiny.triangle({0, 0, 0}, {0.01f, 0, 0}, {0, 0, 0.01f}, {0, 0}, {1, 0}, {0, 1}, true);
  EXPECT_DOUBLE_EQ(make_job(tiny, 4, 4, 0.1, 8).bias(), 0.000001);
}

TEST(BoundingDiagonal, OfTheBoxAroundThePositions) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    std::string name;
    std::vector<float> positions;
    double diagonal;
  };
  const Case cases[] = {
      {"none", {}, 0},
      {"one point", {5, 6, 7}, 0},
      {"a 3-4-12 box", {0, 0, 0, 3, 4, 12}, 13},
      {"order does not matter", {3, 0, 12, 0, 4, 0}, 13},
      {"NaN values are ignored", {0, 0, 0, nan, nan, nan, 3, 4, nan, nan, 1, 12}, 13},
      {"a trailing partial triple counts its values", {0, 0, 0, 3, 0, 0, 0, 4}, 5},
      {"large values do not overflow", {-3e38f, 0, 0, 3e38f, 0, 0}, double(3e38f) * 2},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(bounding_diagonal(c.positions), c.diagonal) << c.name;
}

TEST(AoBake, ATexelPastTheLastCountableSampleKeepsItsMean) {
  // 65535 triangles facing up fill the texel's count; the 65535 facing down after them cannot
  // be counted and must not move the mean (all up: zenith 255).
  Scene s;
  const std::size_t n = 65535;
  for (const char facing : {'u', 'd'}) {
    for (std::size_t i = 0; i < n; ++i) s.texel_triangle(0, 0, 1, 1, facing);
  }
  const Baked b = bake(s, 1, 1, 0.1, 0);
  EXPECT_EQ(b.covered, 1u);
  EXPECT_EQ(b.zenith[0], 255);
}

TEST(AoBake, StepsAndProgressThroughThePhases) {
  // A small triangle over texel (0, 0) whose pixel box is texels 0..1 x 0..1, and a quad over the
  // right half of a 4 x 4 texture, two rays per texel.
  Scene s;
  s.texel_triangle(0, 0, 4, 4, 'u');
  s.quad({5, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0.5f, 0}, {1, 1}, true);
  AoBakeJob job = make_job(s, 4, 4, 0.1, 2);
  EXPECT_EQ(job.triangles().size(), 3u);
  EXPECT_EQ(job.phase(), AoPhase::Build);
  EXPECT_EQ(job.progress(), 0);
  EXPECT_EQ(job.run(1), 4u);  // three triangles + 1, whatever the budget
  EXPECT_EQ(job.phase(), AoPhase::Bake);
  EXPECT_EQ(job.progress(), 0);
  EXPECT_EQ(job.run(1), 1u);  // the first triangle's set-up
  EXPECT_EQ(job.run(3), 3u);  // texel (0, 0): covered, 2 rays + 1
  EXPECT_EQ(job.progress(), 0);
  EXPECT_EQ(job.run(1), 1u);  // texel (1, 0): not covered; the first of two rows is done
  EXPECT_DOUBLE_EQ(job.progress(), 0.95 * 0.5 / 3);
  job.run(kUnlimited);
  EXPECT_EQ(job.phase(), AoPhase::Finish);
  EXPECT_EQ(job.progress(), 0.95);
  EXPECT_EQ(job.run(1), 17u);  // 4 x 4 texels + 1
  EXPECT_EQ(job.phase(), AoPhase::Dilate);
  EXPECT_EQ(job.progress(), 0.95);
  EXPECT_EQ(job.run(1), 5u);  // one row of 4 + 1
  EXPECT_DOUBLE_EQ(job.progress(), 0.95 + 0.05 * 0.25 / 8);
  // The AO map takes two passes with fills and a third that finds none, then the step ends.
  EXPECT_EQ(job.run(kUnlimited), (3 * 4 - 1) * 5u);
  EXPECT_EQ(job.phase(), AoPhase::Dilate);
  EXPECT_DOUBLE_EQ(job.progress(), 0.975);
  EXPECT_EQ(job.run(kUnlimited), 3 * 4 * 5u);
  EXPECT_EQ(job.phase(), AoPhase::Done);
  EXPECT_EQ(job.progress(), 1);
  EXPECT_EQ(job.run(kUnlimited), 0u);
  EXPECT_EQ(Bytes(job.ao_mask().begin(), job.ao_mask().end()), Bytes(16, 1));
}

}  // namespace
}  // namespace vantolin::core
