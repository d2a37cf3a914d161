// Test helper: random valid QESH models with every attribute tag, a skeleton, an animation
// and clips, their values on the format's grids so that they read back exactly (normals and
// rotations without stored pairs excepted).
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "qesh/model.h"

namespace qesh::testing {

// Builds whole models from one seeded generator. model() lays out the mesh first, then perhaps a
// skeleton with animation and clips, then the attributes, since each stage needs the counts of the
// one before. Every random choice advances the same generator, so a seed repeats its models only
// while the order of draws stays unchanged; an added draw alters everything after it.
class RandomModels {
 public:
  explicit RandomModels(std::uint64_t seed) : rng_(seed) {}

  // Gives 0 to n - 1 and needs n of at least 1. Callers check for an empty list or mesh before
  // they draw from it.
  int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  bool chance(double p) { return std::bernoulli_distribution(p)(rng_); }
  // Draws a whole number and divides by the scale. With a power of two such as 1024 the result is
  // exact: -32768 gives -32 and 32767 gives 31.9990234375. Encoding it again returns the same
  // integer.
  double fixed(double scale, int lo = -32768, int hi = 32767) {
    return std::uniform_int_distribution<int>(lo, hi)(rng_) / scale;
  }
  std::mt19937_64& rng() { return rng_; }

  // A non-empty name of ASCII and a few multi-byte characters, never beginning with EF BB BF.
  std::string name() {
    static const char* const kPieces[] = {"a", "b", "Z", "_", "7", " ", "\xC3\xA9", "\xE6\xBC\xA2", "\xF0\x9F\x90\x8D",
                                          "-"};
    std::string out;
    // The count is drawn once, in the loop's initialiser; in the condition it would be drawn again
    // on every pass. Names can repeat, so callers that need distinct ones must check.
    for (int i = 0, n = 1 + below(8); i < n; ++i) out += kPieces[below(10)];
    return out;
  }

  QeshModel model() {
    QeshModel m;
    // 0 to 23 corners, so empty meshes and meshes too small for a side occur as well.
    const int corners = below(24);
    for (int i = 0; i < 3 * corners; ++i) m.corners.push_back(static_cast<float>(fixed(1024)));
    std::map<std::pair<int, int>, int> edge_of;
    // Returns the number of the edge between two corners and adds it on first use. Ordering the
    // ends first lets sides that run along it in opposite directions share one edge: (5, 2) and
    // (2, 5) are both stored as 2, 5.
    const auto edge = [&](int a, int b) {
      if (a > b) std::swap(a, b);
      auto [it, added] = edge_of.try_emplace({a, b}, int(edge_of.size()));
      if (added) m.edges.insert(m.edges.end(), {std::uint16_t(a), std::uint16_t(b)});
      return std::uint16_t(it->second);
    };
    // A side needs three different corners, so a smaller mesh gets none.
    for (int s = 0, sides = corners >= 3 ? below(20) : 0; s < sides; ++s) {
      const int kind = corners >= 4 && chance(0.4) ? 4 : 3;
      std::vector<int> cycle;
      // Redraws until the corners are all different. This ends only because four-cornered sides
      // are chosen when the mesh has at least four corners.
      while (int(cycle.size()) < kind) {
        const int c = below(corners);
        if (std::find(cycle.begin(), cycle.end(), c) == cycle.end()) cycle.push_back(c);
      }
      m.sideKinds.push_back(std::uint8_t(kind));
      // The modulo closes the ring: a triangle gets the edges 0-1, 1-2 and 2-0 of its cycle.
      // Neighbouring edges therefore share a corner, which loop_corner relies on.
      for (int j = 0; j < kind; ++j) m.sideEdges.push_back(edge(cycle[j], cycle[(j + 1) % kind]));
      m.sideEdgeOffsets.push_back(m.sideEdgeOffsets.back() + kind);
    }
    // Adds up to three edges that need not belong to a side. Equal ends are skipped, and an edge
    // that already exists is not added twice.
    for (int i = 0, extra = corners >= 2 ? below(4) : 0; i < extra; ++i) {
      const int a = below(corners), b = below(corners);
      if (a != b) edge(a, b);
    }
    // The counts are taken after the last edge is added, and before the attributes, which size
    // their values by them.
    m.cornerCount = std::uint32_t(corners);
    m.edgeCount = std::uint32_t(m.edges.size() / 2);
    m.sideCount = std::uint32_t(m.sideKinds.size());
    m.loopCount = m.sideEdgeOffsets.back();
    for (int i = 0, n = below(4); i < n; ++i) m.materials.push_back(name());
    // The skeleton comes first because corner attributes are made only for a model that has one,
    // and bone indices need its bone count.
    if (chance(0.6)) add_skeleton(m);
    add_attributes(m);
    return m;
  }

  // Values of a tag for `elements` elements, in the storage the reader gives it.
  AttributeValues values(std::uint32_t tag, std::size_t elements) {
    const std::size_t n = elements * tag_components(tag);
    switch (static_cast<QeshTypeTag>(tag)) {
      case QeshTypeTag::Bool:
      case QeshTypeTag::Int:
      case QeshTypeTag::Ivec4: {
        U32Values v(n);
        for (auto& x : v) x = std::uint32_t(rng_());
        return v;
      }
      case QeshTypeTag::Float:
      case QeshTypeTag::Vec2:
      case QeshTypeTag::Vec3:
      case QeshTypeTag::Vec4: {
        F32Values v(n);  // any bits: NaNs, infinities, −0 and subnormals included
        for (auto& x : v) x = std::bit_cast<float>(std::uint32_t(rng_()));
        return v;
      }
      case QeshTypeTag::BoolPacked: {
        U8Values v(n);
        // Only 0 and 1 are drawn here, unlike the full-range words of the unpacked Bool tag.
        for (auto& x : v) x = std::uint8_t(below(2));
        return v;
      }
      case QeshTypeTag::Uv16: {
        F32Values v(n);
        for (auto& x : v) x = static_cast<float>(fixed(4096));
        return v;
      }
      // Three floats of unit length for each element. They lie on no grid, so they need not read
      // back exactly.
      case QeshTypeTag::NormalOct: {
        F32Values v;
        std::normal_distribution<double> g;
        for (std::size_t i = 0; i < elements; ++i) {
          double x = g(rng_), y = g(rng_), z = g(rng_);
          const double l = std::sqrt(x * x + y * y + z * z);
          v.insert(v.end(), {float(x / l), float(y / l), float(z / l)});
        }
        return v;
      }
      default: {
        U8Values v(n);
        for (auto& x : v) x = std::uint8_t(rng_());
        return v;
      }
    }
  }

 private:
  // Adds an attribute with random values. The key is copied into the name before it is moved into
  // the map.
  void put(AttributeMap& map, std::string key, std::uint32_t tag, std::size_t elements) {
    QeshAttribute a{.name = key, .typeTag = tag, .components = tag_components(tag), .values = values(tag, elements)};
    // Half of the normal attributes also carry stored pairs, two i16 for each element. They are
    // drawn independently of the float values, so the two do not describe the same normals.
    if (tag == tag_value(QeshTypeTag::NormalOct) && chance(0.5)) {
      std::vector<std::int16_t> raw(2 * elements);
      for (auto& r : raw) r = std::int16_t(rng_());
      a.rawNormals = std::move(raw);
    }
    map.insert(std::move(key), std::move(a));
  }

  void add_attributes(QeshModel& m) {
    // Indexed by the numeric value of the domain below, so the entries must stand in the order of
    // the enum.
    const std::size_t elements[4] = {m.edgeCount, m.sideCount, m.cornerCount, m.loopCount};
    for (AttributeDomain d : kAttributeDomains) {
      if (d == AttributeDomain::Corner && !m.skeleton) continue;
      AttributeMap& map = m.attributes(d);
      const std::size_t n = elements[std::size_t(d)];
      for (const char* builtin : {"sharp", "seam", "smooth", "UV", "Color", "Custom Normal"}) {
        // A built-in name is used only in a domain that pins a tag for it, and always with that
        // tag.
        if (const auto tag = pinned_tag(d, builtin); tag && chance(0.5)) put(map, builtin, tag_value(*tag), n);
      }
      for (int i = 0, extra = below(4); i < extra; ++i) {
        std::string key = name();
        // Skips a name already in the map, which insert would replace, and a pinned name, which
        // must not get a random tag. The other names draw from tags 1 to 13.
        if (!map.contains(key) && !pinned_tag(d, key)) put(map, key, std::uint32_t(1 + below(13)), n);
      }
    }
    if (!m.materials.empty() && chance(0.7)) {
      U32Values v(m.sideCount);
      // Each side gets an index into the material list, hence the check that the list is not
      // empty.
      for (auto& x : v) x = std::uint32_t(below(int(m.materials.size())));
      m.sideAttributes.insert("material",
                              QeshAttribute{.name = "material", .typeTag = 2, .components = 1, .values = v});
    }
    if (m.skeleton && chance(0.7)) {
      put(m.cornerAttributes, "Bone Weights", 12, m.cornerCount);
      U8Values indices(4 * std::size_t(m.cornerCount));
      // Four indices for each corner, all below the bone count. A skeleton has at least one bone,
      // so there is always something to draw from.
      for (auto& x : indices) x = std::uint8_t(below(int(m.boneCount)));
      m.cornerAttributes.insert(
          "Bone Indices", QeshAttribute{.name = "Bone Indices", .typeTag = 13, .components = 4, .values = indices});
    }
  }

  // Four normally distributed numbers divided by their length favour no direction.
  std::array<double, 4> unit_quaternion() {
    std::normal_distribution<double> g;
    std::array<double, 4> q{g(rng_), g(rng_), g(rng_), g(rng_)};
    const double l = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    for (double& c : q) c /= l;
    return q;
  }

  std::array<std::int16_t, 4> raw_quaternion() {
    std::array<std::int16_t, 4> raw;
    for (auto& c : raw) c = std::int16_t(rng_());
    return raw;
  }

  std::array<double, 3> position() { return {fixed(1024), fixed(1024), fixed(1024)}; }

  void add_skeleton(QeshModel& m) {
    QeshSkeleton& s = m.skeleton.emplace();
    const int bones = 1 + below(5);
    for (int i = 0; i < bones; ++i) {
      // A bone is a root (255) or has a parent with a lower index, so the hierarchy cannot contain
      // a cycle. Bone 0 is always a root, which also keeps below() from being called with 0.
      QeshBone b{.name = name(),
                 .parentIndex = std::uint8_t(i == 0 || chance(0.3) ? 255 : below(i)),
                 .translation = position(),
                 .rotation = unit_quaternion(),
                 .length = fixed(1024, 0, 65535)};
      if (chance(0.5)) b.rawRotation = raw_quaternion();
      if (b.parentIndex == 255) s.roots.push_back(std::uint32_t(i));
      s.bones.push_back(std::move(b));
    }
    m.boneCount = std::uint32_t(bones);
    // Clips need the animation's frame count, so a skeleton without animation ends here with
    // neither.
    if (!chance(0.7)) return;
    QeshAnimation& a = m.animation.emplace();
    // Mostly up to 60 frames, and in about one model in ten up to 65535, where the last frame
    // number, 65534, still fits the u16 of a key.
    a.totalFrameCount = std::uint32_t(1 + below(chance(0.1) ? 65535 : 60));
    a.frameRate = std::uint16_t(1 + below(chance(0.1) ? 65535 : 240));
    for (int t = 0; t < bones; ++t) {
      QeshTrack& track = a.tracks.emplace_back();
      track.translationDefaultMode = std::uint8_t(below(3));
      track.rotationDefaultMode = std::uint8_t(below(3));
      if (chance(0.3)) track.translationReserved = std::uint8_t(rng_());
      if (chance(0.3)) track.rotationReserved = std::uint8_t(rng_());
      // Longer animations get wider gaps, which limits the number of keys. At 65535 frames the
      // step is 4095, the average gap 2048 and a track has about 32 keys.
      const int step = std::max(8, int(a.totalFrameCount / 16));
      // The gap is at least 1, so frames strictly increase and stay below the frame count. A short
      // animation may get no keys at all.
      for (std::uint32_t f = std::uint32_t(below(3)); f < a.totalFrameCount; f += std::uint32_t(1 + below(step))) {
        QeshTranslationKey k{.frame = std::uint16_t(f), .value = position(), .mode = std::uint8_t(below(3))};
        if (chance(0.3)) k.rawMode = k.mode;
        // A raw mode of 255 goes with the track's default as effective mode, so both are set
        // together. This comes last to override the raw mode chosen just above.
        if (chance(0.2)) k.rawMode = 255, k.mode = track.translationDefaultMode;
        track.translationKeys.push_back(k);
      }
      // Rotation keys draw their own frames, so the two key lists of a track need not line up.
      for (std::uint32_t f = std::uint32_t(below(3)); f < a.totalFrameCount; f += std::uint32_t(1 + below(step))) {
        QeshRotationKey k{.frame = std::uint16_t(f), .value = unit_quaternion(), .mode = std::uint8_t(below(3))};
        if (chance(0.2)) k.rawMode = 255, k.mode = track.rotationDefaultMode;
        if (chance(0.5)) k.rawValue = raw_quaternion();
        track.rotationKeys.push_back(k);
      }
    }
    std::set<std::string> names;
    for (int i = 0, n = below(4); i < n; ++i) {
      QeshClip c{.name = name(), .flags = std::uint8_t(below(2))};
      c.endFrame = std::uint32_t(below(int(a.totalFrameCount)));
      // The end is a valid frame and the start is at most the end, so a clip covers one frame or
      // more.
      c.startFrame = std::uint32_t(below(int(c.endFrame) + 1));
      // Repeated names are dropped, so there may be fewer clips than drawn. The set keeps its own
      // copy, which leaves the clip free to be moved.
      if (names.insert(c.name).second) m.clips.push_back(std::move(c));
    }
  }

  std::mt19937_64 rng_;
};

}  // namespace qesh::testing
