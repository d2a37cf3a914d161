// Random models written and read back: every stream within its quantisation step, the same
// triangles, and skin, images, clips, recipe and flags unchanged.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "ferrowind/packed.h"
#include "hubo/helpers.h"
#include "hubo/read.h"
#include "hubo/write.h"

namespace hubo {
namespace {

// Builds random models from one fixed seed, writes each with write_hubo, reads the bytes back with
// read_hubo and compares the result with the input. Random holds the single generator that
// random_model hands down to random_mesh and random_clip, so one added or reordered draw shifts
// the models after it. Round numbers pick the modes by remainder, while the generator fills in
// sizes and values. expect_same_mesh goes corner by corner through the indices, because vertex
// numbers may change on the way, and takes its tolerances from each mesh's own bounds and bit
// counts.
struct Random {
  std::mt19937_64 rng{20240611};
  uint32_t below(uint32_t n) { return uint32_t(rng() % n); }
  float between(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }
  bool coin() { return rng() & 1; }
};

HuboMesh random_mesh(Random& r, int round) {
  HuboMesh m;
  m.name = "mesh " + std::to_string(r.below(4));
  m.material = r.coin() ? "" : "stone";
  // At least one vertex, so the index draws below have a range that is not zero. The rounds that
  // allow up to 2000 are also the ones whose position_bits is 0.
  const uint32_t vertices = 1 + r.below(round % 5 == 0 ? 2000 : 120);
  // Some meshes sit on a lattice, so vertices repeat and merge.
  const bool lattice = round % 3 == 0;
  const float scale = r.between(0.01f, 100);
  for (uint32_t v = 0; v < vertices; ++v) {
    if (lattice) {
      // At most 3 * 3 * 2 = 18 places, so a lattice mesh of more than 18 vertices must repeat
      // positions.
      m.positions.push_back({float(r.below(3)), float(r.below(3)), float(r.below(2)) * scale});
    } else {
      m.positions.push_back({r.between(-scale, scale), r.between(-1, 1), r.between(0, scale)});
    }
  }
  // May be 0, which gives a mesh with vertices and no triangles. The corners are drawn
  // independently, so a triangle may also name one vertex twice.
  const uint32_t triangles = r.below(200);
  for (uint32_t i = 0; i < 3 * triangles; ++i) m.indices.push_back(r.below(vertices));

  const uint8_t position_bits[] = {0, 1, 8, 16, 12};
  m.position_bits = position_bits[round % 5];
  // The lattice choice also follows round % 3, so lattice meshes all get the mode of value 0.
  m.normal_mode = NormalMode(round % 3);
  // The other modes get normals on a coin toss, so the writer also meets normals that the mode
  // does not call for.
  if (m.normal_mode == NormalMode::Shipped || r.coin()) {
    std::vector<std::array<float, 3>> normals;
    for (uint32_t v = 0; v < vertices; ++v) {
      std::array<float, 3> n;
      double l = 0;
      // Vectors shorter than 0.1 are drawn again, which keeps the division below away from zero.
      do {
        for (auto& c : n) c = r.between(-1, 1);
        l = std::sqrt(double(n[0]) * n[0] + double(n[1]) * n[1] + double(n[2]) * n[2]);
      } while (l < 0.1);
      normals.push_back({float(n[0] / l), float(n[1] / l), float(n[2] / l)});
    }
    m.normals = normals;
  }
  m.normal_bits = m.normal_mode == NormalMode::Shipped ? uint8_t(1 + r.below(16)) : 0;
  m.crease = m.normal_mode == NormalMode::Rebuild ? r.between(0, 180) : 0;
  if (r.coin()) {
    std::vector<std::array<float, 2>> uvs;
    for (uint32_t v = 0; v < vertices; ++v) uvs.push_back({r.between(-2, 2), r.between(0, 1)});
    m.uvs = uvs;
    m.uv_bits = uint8_t(1 + r.below(16));
  }
  // Remainder 1 gives all vertices one colour and 2 gives colours that vary in the first and last
  // byte; the rest have none.
  switch (round % 4) {
    case 1: m.colours = std::vector<std::array<uint8_t, 4>>(vertices, {1, 2, 3, 4}); break;
    case 2: {
      std::vector<std::array<uint8_t, 4>> colours;
      for (uint32_t v = 0; v < vertices; ++v) colours.push_back({uint8_t(r.below(2)), 7, 7, uint8_t(r.below(256))});
      m.colours = colours;
      break;
    }
    default: break;
  }
  if (round % 7 != 0) {
    const uint32_t joint_range = round % 2 ? 256 : 300;  // one-byte and two-byte joints
    std::vector<std::array<uint16_t, 4>> joints;
    std::vector<std::array<float, 4>> weights;
    for (uint32_t v = 0; v < vertices; ++v) {
      joints.push_back({uint16_t(r.below(joint_range)), uint16_t(r.below(4)), 0, uint16_t(r.below(joint_range))});
      // The weights are not normalised: a vertex's total can reach 1 + 1 + 0 + 2 = 4, so the check
      // divides by the total before comparing.
      weights.push_back({r.between(0, 1), r.coin() ? 0 : r.between(0, 1), 0, r.coin() ? 0 : r.between(0, 2)});
    }
    m.joints = joints;
    m.weights = weights;
  }
  m.cutoff = r.coin() ? 0 : r.between(0, 1);
  return m;
}

ferrowind::Tide random_clip(Random& r, int i) {
  ferrowind::Tide t{.name = "clip " + std::to_string(i), .rate = r.coin() ? 30.0f : 0.0f, .duration = 2};
  ferrowind::TideChannel c{
      .target = "hip", .property = "rotation", .kind = ferrowind::ChannelKind::Rotation, .bits = 12};
  // Each key is a unit quaternion turned about z, since sin and cos of one angle square to a sum
  // of 1. The times run from 0 to 1 in quarters.
  for (int k = 0; k < 5; ++k)
    c.keys.push_back({ferrowind::Numbers{0, 0, std::sin(0.1f * k), std::cos(0.1f * k)}, 0.25f * k});
  t.channels.push_back(c);
  ferrowind::TideChannel x{
      .target = "hip", .property = "x", .kind = ferrowind::ChannelKind::Number, .bits = uint8_t(1 + r.below(16))};
  for (int k = 0; k < 3; ++k) x.keys.push_back({ferrowind::Numbers{r.between(-5, 5)}, float(k)});
  t.channels.push_back(x);
  t.labels.push_back({"step", 0.5f});
  return t;
}

HuboModel random_model(Random& r, int round) {
  HuboModel model;
  const uint32_t meshes = 1 + r.below(3);
  // Neighbouring meshes take neighbouring round numbers, so one model mixes modes: in round 4,
  // three meshes use 4, 5 and 6 and get 12, 0 and 1 position bits.
  for (uint32_t i = 0; i < meshes; ++i) model.meshes.push_back(random_mesh(r, round + int(i)));
  if (round % 4 != 3) {
    std::vector<HuboBone> bones(r.below(6));
    for (size_t b = 0; b < bones.size(); ++b) {
      // Even bones share the first mesh's name, so names repeat between bones and meshes and among
      // the bones.
      bones[b].name = b % 2 ? "bone " + std::to_string(b) : model.meshes[0].name;
      // A parent may be a later bone or the bone itself. The links need only come back unchanged,
      // not form a tree.
      if (b > 0 || r.coin()) bones[b].parent = r.below(uint32_t(bones.size()));
      for (auto& v : bones[b].translation) v = r.between(-1, 1);
      for (auto& v : bones[b].inverse_bind) v = r.between(-3, 3);
    }
    model.skin = bones;
  }
  for (uint32_t i = r.below(3); i > 0; --i) {
    HuboImage image{.kind = HuboImageKind(r.below(3))};
    image.bytes.resize(r.below(40));
    for (auto& b : image.bytes) b = uint8_t(r.below(256));
    image.sampler = {.wrap_s = WrapMode(r.below(3)),
                     .wrap_t = WrapMode(r.below(3)),
                     .mag_nearest = r.coin(),
                     .min_nearest = r.coin(),
                     .no_mipmaps = r.coin()};
    model.images.push_back(image);
  }
  // Textures are given out once the images exist, because the index has to be below their count.
  for (auto& m : model.meshes) {
    if (!model.images.empty() && r.coin()) m.texture = r.below(uint32_t(model.images.size()));
  }
  for (uint32_t i = r.below(3); i > 0; --i) model.clips.push_back(random_clip(r, int(i)));
  model.recipe = r.rng();
  model.vertex_cache_order = r.coin();
  return model;
}

// Within half a quantisation step of a b-bit value over [min, max]; exact with 0 bits.
void expect_within_step(double got, float want, float min, float max, uint8_t bits, const std::string& where) {
  if (bits == 0) {
    EXPECT_EQ(got, double(want)) << where;
    return;
  }
  // Half of one step, with 2^bits - 1 steps across the range: 1 bit over -1 to 1 has a step of 2
  // and allows an error of 1.
  const double half = (double(max) - double(min)) / (std::ldexp(1.0, bits) - 1) / 2;
  // The relative slack covers rounding in the arithmetic; the absolute part still leaves some room
  // when min equals max and the step is 0.
  EXPECT_LE(std::fabs(got - double(want)), half * (1 + 1e-9) + 1e-12) << where << " bits " << int(bits);
}

// Smallest and largest value per component, started from the first entry; an empty list gives
// zeros.
template <size_t N>
std::pair<std::array<float, N>, std::array<float, N>> bounds_of(const std::vector<std::array<float, N>>& values) {
  std::array<float, N> lo{}, hi{};
  for (size_t k = 0; k < N; ++k) {
    lo[k] = hi[k] = values.empty() ? 0 : values[0][k];
    for (const auto& v : values) lo[k] = std::min(lo[k], v[k]), hi[k] = std::max(hi[k], v[k]);
  }
  return {lo, hi};
}

// The angle from its sine and cosine, so an f32 normal a little off unit length does not
// read as an angle (acos of 1 - 6e-8 is 3.5e-4).
double angle_between(const std::array<double, 3>& a, const std::array<float, 3>& b) {
  // The cross and dot products both scale with the two lengths, which therefore cancel in atan2.
  const double cx = a[1] * b[2] - a[2] * b[1], cy = a[2] * b[0] - a[0] * b[2], cz = a[0] * b[1] - a[1] * b[0];
  return std::atan2(std::sqrt(cx * cx + cy * cy + cz * cz), a[0] * b[0] + a[1] * b[1] + a[2] * b[2]);
}

void expect_same_mesh(const HuboMesh& in, const StoredMesh& out, const std::string& where) {
  EXPECT_EQ(out.name, in.name) << where;
  EXPECT_EQ(out.material, in.material) << where;
  EXPECT_EQ(out.texture, in.texture) << where;
  EXPECT_EQ(out.cutoff, in.cutoff) << where;
  // Stops here on a mismatch, since the loop below indexes both lists with the same k.
  ASSERT_EQ(out.indices.size(), in.indices.size()) << where;
  // A rebuild may split vertices at creases and so exceed the input count; in the other modes the
  // count may only stay or shrink.
  if (in.normal_mode != NormalMode::Rebuild) {
    EXPECT_LE(out.vertex_count, in.positions.size()) << where;
  }

  // Taken over all input vertices, including those no triangle uses.
  const auto [pmin, pmax] = bounds_of(in.positions);
  std::pair<std::array<float, 2>, std::array<float, 2>> ub;
  if (in.uvs) ub = bounds_of(*in.uvs);
  for (size_t k = 0; k < in.indices.size(); ++k) {
    // Corner k must still be corner k after reading, though its vertex may have another number: o
    // is the input's, s the output's.
    const uint32_t o = in.indices[k], s = out.indices[k];
    ASSERT_LT(s, out.vertex_count);
    const std::string at = where + " corner " + std::to_string(k);
    const auto p = hubo_vertex_position(out.positions, s);
    for (int c = 0; c < 3; ++c) expect_within_step(p[c], in.positions[o][c], pmin[c], pmax[c], in.position_bits, at);
    if (in.uvs) {
      const auto uv = dequantize_vertex(*out.uvs, s);
      for (int c = 0; c < 2; ++c) expect_within_step(uv[c], (*in.uvs)[o][c], ub.first[c], ub.second[c], in.uv_bits, at);
    }
    if (in.normal_mode == NormalMode::Shipped) {
      const auto& q = std::get<QuantizedStream>(out.normals);
      const auto n = decode_octahedral_normal(q.values[2 * s], q.values[2 * s + 1], in.normal_bits);
      // The bound is in radians and shrinks with the bits: 8 bits allow 4.3 / 255, about 0.017,
      // while 1 bit allows 4.3, more than pi, so any direction passes.
      EXPECT_LE(angle_between(n, (*in.normals)[o]), 4.3 / (std::ldexp(1.0, in.normal_bits) - 1)) << at;
    }
    if (const auto* vc = std::get_if<VertexColours>(&out.colours)) {
      for (int c = 0; c < 4; ++c) EXPECT_EQ(vc->bytes[4 * s + c], (*in.colours)[o][c]) << at;
    }
    if (in.joints) {
      for (int c = 0; c < 4; ++c) EXPECT_EQ((*out.joints)[4 * s + c], (*in.joints)[o][c]) << at;
      const auto& w = (*in.weights)[o];
      const double total = double(w[0]) + w[1] + w[2] + w[3];
      int sum = 0;
      for (int c = 0; c < 4; ++c) {
        const uint8_t b = (*out.weights)[4 * s + c];
        sum += b;
        if (total > 0) {
          // A whole byte step, not half, because the four bytes must sum to 255. Weights 0.5,
          // 0.25, 0 and 0.25 want 127.5, 63.75, 0 and 63.75; rounding up gives 256, so one byte
          // has to drop.
          EXPECT_LE(std::fabs(b / 255.0 - w[c] / total), 1.0 / 255 + 1e-9) << at;
        }
      }
      EXPECT_EQ(sum, 255) << at;
    }
  }
  switch (in.normal_mode) {
    case NormalMode::None: EXPECT_TRUE(std::holds_alternative<NoNormals>(out.normals)) << where; break;
    case NormalMode::Shipped: EXPECT_TRUE(std::holds_alternative<QuantizedStream>(out.normals)) << where; break;
    case NormalMode::Rebuild: {
      const auto& r = std::get<RebuiltNormals>(out.normals);
      EXPECT_EQ(r.crease, in.crease) << where;
      EXPECT_EQ(r.values.size(), 3u * out.vertex_count) << where;
      break;
    }
  }
  if (!in.colours) {
    EXPECT_TRUE(std::holds_alternative<NoColours>(out.colours)) << where;
  }
  // The varying colours have 7 as their second byte, so this first entry can only come from the
  // one-colour case.
  if (in.colours && !in.colours->empty() && (*in.colours)[0] == std::array<uint8_t, 4>{1, 2, 3, 4}) {
    EXPECT_EQ(std::get<OneColour>(out.colours).rgba, (std::array<uint8_t, 4>{1, 2, 3, 4})) << where;
  }
  EXPECT_EQ(out.uvs.has_value(), in.uvs.has_value()) << where;
  // Worked out from the joints themselves, since a small mesh drawn from the range of 300 may
  // still hold nothing above 255.
  EXPECT_EQ(out.joint_width,
            in.joints ? (std::any_of(in.joints->begin(), in.joints->end(),
                                     [](const auto& j) { return *std::max_element(j.begin(), j.end()) > 255; })
                             ? 2
                             : 1)
                      : 0)
      << where;
}

TEST(HuboRoundTrip, RandomModelsReadBackAsWritten) {
  Random r;
  // 120 rounds pass twice through the 60 combinations of the remainders by 3, 4 and 5.
  for (int round = 0; round < 120; ++round) {
    const HuboModel model = random_model(r, round);
    auto bytes = write_hubo(model);
    ASSERT_TRUE(bytes) << round << ": " << bytes.error();
    auto file = read_hubo(*bytes);
    ASSERT_TRUE(file) << round << ": " << file.error();
    EXPECT_EQ(file->recipe, model.recipe);
    EXPECT_EQ(file->vertex_cache_order, model.vertex_cache_order);
    EXPECT_EQ(file->images, model.images);
    EXPECT_EQ(file->skin, model.skin);
    if (model.clips.empty()) {
      EXPECT_TRUE(file->clips.empty());
    } else {
      // The section is the ferrowind blob and nothing else.
      auto packed = ferrowind::pack_tides(model.clips);
      // Compared with the same clips packed and unpacked, not with model.clips, so what
      // ferrowind's packing itself does to the keys does not count as a difference.
      ASSERT_TRUE(packed) << packed.error();
      auto unpacked = ferrowind::unpack_tides(*packed);
      ASSERT_TRUE(unpacked) << unpacked.error();
      EXPECT_EQ(file->clips, *unpacked);
    }
    ASSERT_EQ(file->meshes.size(), model.meshes.size());
    for (size_t m = 0; m < model.meshes.size(); ++m) {
      expect_same_mesh(model.meshes[m], file->meshes[m],
                       "round " + std::to_string(round) + " mesh " + std::to_string(m));
    }
  }
}

}  // namespace
}  // namespace hubo
