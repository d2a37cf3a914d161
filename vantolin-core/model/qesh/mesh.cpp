// A QESH model as an indexed triangle mesh: consistency checks, side corners, smooth-fan
// normals, one vertex per distinct corner, normal, UV and colour.
#include "vantolin-core/model/qesh/mesh.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "vantolin-core/model/qesh/attribute_values.h"

namespace vantolin::core {
namespace {

using qesh::QeshModel;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

std::string num(std::uint64_t v) { return std::to_string(v); }

Failure inconsistent(const std::string& inner) { return fail("model is inconsistent: " + inner); }

Result<void> check_consistency(const QeshModel& m) {
  if (m.corners.size() != 3ull * m.cornerCount)
    return inconsistent("corners holds " + num(m.corners.size()) + " entries for cornerCount " + num(m.cornerCount));
  if (m.edges.size() != 2ull * m.edgeCount)
    return inconsistent("edges holds " + num(m.edges.size()) + " entries for edgeCount " + num(m.edgeCount));
  if (m.sideKinds.size() != m.sideCount || m.sideEdgeOffsets.size() != std::uint64_t{m.sideCount} + 1)
    return inconsistent("sideKinds / sideEdgeOffsets hold " + num(m.sideKinds.size()) + " / " +
                        num(m.sideEdgeOffsets.size()) + " entries for sideCount " + num(m.sideCount));
  if (m.sideEdges.size() != m.loopCount)
    return inconsistent("sideEdges holds " + num(m.sideEdges.size()) + " entries for totalLoopCount " +
                        num(m.loopCount));
  const std::string offsets_wrong = "sideEdgeOffsets does not follow sideKinds";
  for (std::uint32_t s = 0; s < m.sideCount; ++s) {
    const std::uint8_t kind = m.sideKinds[s];
    if ((kind != 3 && kind != 4) || std::uint64_t{m.sideEdgeOffsets[s]} + kind != m.sideEdgeOffsets[s + 1])
      return inconsistent(offsets_wrong);
  }
  if (m.sideEdgeOffsets[0] != 0 || m.sideEdgeOffsets[m.sideCount] != m.sideEdges.size())
    return inconsistent(offsets_wrong);
  for (const std::uint16_t corner : m.edges)
    if (corner >= m.cornerCount)
      return inconsistent("an edge addresses a corner past cornerCount " + num(m.cornerCount));
  for (const std::uint16_t edge : m.sideEdges)
    if (edge >= m.edgeCount) return inconsistent("a side addresses an edge past edgeCount " + num(m.edgeCount));
  return ok();
}

std::string no_shared_corner(std::uint32_t side, std::uint32_t previous, std::uint32_t current) {
  return "side[" + num(side) + "]: edges " + num(previous) + " and " + num(current) + " share no corner";
}

// The corner two consecutive edges of a side share; none when they share none.
inline std::optional<std::uint32_t> shared_corner(const QeshModel& m, std::uint32_t previous, std::uint32_t current) {
  const std::uint32_t pa = m.edges[2 * previous], pb = m.edges[2 * previous + 1];
  const std::uint32_t ca = m.edges[2 * current], cb = m.edges[2 * current + 1];
  if (pa == ca || pa == cb) return pa;
  if (pb == ca || pb == cb) return pb;
  return std::nullopt;
}

// Euclidean length scaled by the largest magnitude, so that huge components do not overflow.
double scaled_length(double x, double y, double z) {
  const double ax = std::fabs(x), ay = std::fabs(y), az = std::fabs(z);
  if (std::isinf(ax) || std::isinf(ay) || std::isinf(az)) return std::numeric_limits<double>::infinity();
  if (std::isnan(x) || std::isnan(y) || std::isnan(z)) return kNaN;
  const double big = std::max(ax, std::max(ay, az));
  if (big == 0) return 0;
  const double a = x / big, b = y / big, c = z / big;
  return std::sqrt(a * a + b * b + c * c) * big;
}

// floor(v × scale), plus 1 when the fraction is at least one half.
inline double quantize(double v, double scale) {
  const double x = v * scale;
  const double r = std::floor(x);
  return x - r >= 0.5 ? r + 1 : r;
}

// The bits of a key value, with −0 as +0 and every NaN as one NaN, so that those compare equal.
inline std::uint64_t key_bits(double v) {
  if (std::isnan(v)) return 0x7FF8000000000000ull;
  if (v == 0) return 0;
  return std::bit_cast<std::uint64_t>(v);
}

// key_bits(quantize(v, scale)), below 2^52 by integer conversion rather than floor().
inline std::uint64_t quantized_key(double v, double scale) {
  const double x = v * scale;
  if (!(std::fabs(x) < 4503599627370496.0)) return key_bits(quantize(v, scale));
  const auto t = static_cast<std::int64_t>(x);
  std::int64_t r = t - (static_cast<double>(t) > x ? 1 : 0);
  if (x - static_cast<double>(r) >= 0.5) ++r;
  return r == 0 ? 0 : std::bit_cast<std::uint64_t>(static_cast<double>(r));
}

// Appends three values.
template <class T, class V>
inline void push3(std::vector<T>& to, const V* from) {
  to.push_back(static_cast<T>(from[0]));
  to.push_back(static_cast<T>(from[1]));
  to.push_back(static_cast<T>(from[2]));
}

// The low bits of a value truncated toward zero, as a 64-bit integer would hold them; values
// too large for one have only zero bits there.
inline std::uint32_t low_bits(double v, double modulus) {
  if (v >= 0 && v < modulus) return static_cast<std::uint32_t>(v);  // the stored bytes and indices
  const double r = std::fmod(std::trunc(v), modulus);               // exact, in (−modulus, modulus)
  return static_cast<std::uint32_t>(static_cast<std::int64_t>(r)) & static_cast<std::uint32_t>(modulus - 1);
}

struct VertexKey {
  std::uint32_t corner = 0;
  std::uint32_t colorPresent = 0;  // a bit per channel
  std::array<std::uint64_t, 3> normal{};
  std::array<std::uint64_t, 2> uv{};
  std::array<std::uint64_t, 4> color{};
  bool operator==(const VertexKey&) const = default;
};

inline std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
  h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
  return h;
}

inline std::uint64_t hash_key(const VertexKey& k) {
  std::uint64_t h = mix(k.corner, k.colorPresent);
  for (const std::uint64_t v : k.normal) h = mix(h, v);
  for (const std::uint64_t v : k.uv) h = mix(h, v);
  for (const std::uint64_t v : k.color) h = mix(h, v);
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  return h;
}

// Vertex keys to vertex indices. A corner's vertices are few, so each corner keeps a short
// list; a corner with many (thousands of sides with distinct UVs around it) moves to a hash
// table, so that no corner costs quadratic time. A vertex's key is made (by key_of) only once
// something is compared with it.
template <class KeyOf>
class VertexMap {
 public:
  VertexMap(std::size_t corners, std::size_t loops, KeyOf key_of)
      : head_(corners, kNone), count_(corners, 0), loops_(loops), keyOf_(key_of) {
    keys_.reserve(loops);
    keyed_.reserve(loops);
    next_.reserve(loops);
  }

  // Whether the corner's vertices are few enough to be looked at one by one.
  bool listed(std::uint32_t c) const { return count_[c] <= kListed; }
  bool has_none(std::uint32_t c) const { return count_[c] == 0; }

  // The first of the corner's vertices (a listed corner) for which same(v) holds.
  template <class Same>
  std::optional<std::uint32_t> find_listed(std::uint32_t c, Same same) const {
    for (std::uint32_t v = head_[c]; v != kNone; v = next_[v])
      if (same(v)) return v;
    return std::nullopt;
  }

  // Enters the next vertex as the first of its corner, its key not yet made.
  void add_first(std::uint32_t c) {
    keys_.emplace_back();
    keyed_.push_back(0);
    link(c);
  }

  // The vertex of the key, or none after entering it as the next vertex.
  std::optional<std::uint32_t> find_or_add(const VertexKey& key) {
    const std::uint32_t c = key.corner;
    if (count_[c] <= kListed) {
      for (std::uint32_t v = head_[c]; v != kNone; v = next_[v])
        if (key_at(v) == key) return v;
    } else if (const std::uint32_t* slot = find_slot(key); *slot != 0) {
      return *slot - 1;
    }
    const auto v = static_cast<std::uint32_t>(keys_.size());
    keys_.push_back(key);
    keyed_.push_back(1);
    link(c);
    if (count_[c] == kListed + 1) {
      for (std::uint32_t w = v; w != kNone; w = next_[w]) *find_slot(key_at(w)) = w + 1;
    } else if (count_[c] > kListed + 1) {
      *find_slot(key) = v + 1;
    }
    return std::nullopt;
  }

 private:
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
  static constexpr std::uint32_t kListed = 16;

  void link(std::uint32_t c) {
    next_.push_back(head_[c]);
    head_[c] = static_cast<std::uint32_t>(keys_.size() - 1);
    ++count_[c];
  }

  const VertexKey& key_at(std::uint32_t v) {
    if (!keyed_[v]) keys_[v] = keyOf_(v), keyed_[v] = 1;
    return keys_[v];
  }

  // The slot holding the key, or the empty slot where it belongs.
  std::uint32_t* find_slot(const VertexKey& key) {
    if (slots_.empty()) {
      std::size_t size = 16;
      while (size < loops_ * 2) size <<= 1;
      slots_.assign(size, 0);
    }
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash_key(key) & mask;; i = (i + 1) & mask)
      if (slots_[i] == 0 || key_at(slots_[i] - 1) == key) return &slots_[i];
  }

  std::vector<std::uint32_t> head_, count_, next_;
  std::vector<VertexKey> keys_;
  std::vector<std::uint8_t> keyed_;
  std::vector<std::uint32_t> slots_;  // vertex + 1, 0 for an empty slot
  std::size_t loops_;
  KeyOf keyOf_;
};

// Corners with more loops than this take the once-per-fan walk even where the order of shared
// edges could matter (only coincident sides with sharp edges get there).
constexpr std::uint32_t kLoopWalkLimit = 16;

// Loop normals: custom ones, or face normals summed over smooth fans.
class LoopNormals {
 public:
  LoopNormals(const QeshModel& m, const std::vector<std::uint32_t>& loop_corners)
      : m_(m),
        loopCorner_(loop_corners),
        smooth_(qesh_values(m.sideAttributes.get("smooth"))),
        sharp_(qesh_values(m.edgeAttributes.get("sharp"))) {}

  std::vector<float> compute() {
    std::vector<float> out(3ull * m_.loopCount);
    if (const qesh::QeshAttribute* custom = m_.loopAttributes.get("Custom Normal")) {
      const QeshValues v = qesh_values(custom);
      for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<float>(v.at_or(i, kNaN));
      return out;
    }
    face_normals();
    smoothFlag_.resize(m_.sideCount);
    for (std::uint32_t i = 0; i < m_.sideCount; ++i) smoothFlag_[i] = smooth_.is_one(i);
    // Flat sides take their face normal here, smooth ones their fans' below.
    for (std::uint32_t s = 0; s < m_.sideCount; ++s)
      if (!is_smooth(s))
        for (std::uint32_t l = m_.sideEdgeOffsets[s]; l < m_.sideEdgeOffsets[s + 1]; ++l) put(out, l, &face_[3ull * s]);
    if (!smooth_.present()) return out;
    sharpFlag_.resize(m_.edgeCount);
    for (std::uint32_t i = 0; i < m_.edgeCount; ++i) sharpFlag_[i] = sharp_.is_one(i);
    index_sides();
    flag_mixed_twins();
    fanOf_.assign(m_.sideCount, 0);
    loopFan_.resize(m_.loopCount);
    fanSums_.reserve(m_.loopCount / 2);
    fanStamp_.assign(m_.sideCount, 0);
    cornerStamp_.assign(m_.sideCount, 0);
    edgeStamp_.assign(m_.edgeCount, 0);
    visited_.assign(m_.sideCount, 0);
    for (std::uint32_t c = 0; c < m_.cornerCount; ++c) {
      // Marks the corner's sides, so that whether a side uses the corner is one look-up.
      for (std::uint32_t i = cornerStart_[c]; i < cornerStart_[c + 1]; ++i)
        cornerStamp_[loopSide_[cornerLoops_[i]]] = c + 1;
      // Walked loop by loop only at a few loops: many coincident sides would make it cubic.
      const bool exact = cornerExact_[c] != 0 && cornerStart_[c + 1] - cornerStart_[c] <= kLoopWalkLimit;
      for (std::uint32_t i = cornerStart_[c]; i < cornerStart_[c + 1]; ++i) {
        const std::uint32_t l = cornerLoops_[i], s = loopSide_[l];
        if (!is_smooth(s)) continue;
        if (exact) {
          loopFan_[l] = static_cast<std::uint32_t>(fanSums_.size());
          fanSums_.push_back(walk_fan(c, s));
        } else {
          if (fanStamp_[s] != c + 1) fan_once(c, s);
          loopFan_[l] = fanOf_[s];
        }
      }
    }
    // The fans' normals after all the walks, and the loops' in loop order: the divisions of
    // one fan then overlap with the next rather than hold up the walks.
    std::vector<FanNormal> fans(fanSums_.size());
    for (std::size_t f = 0; f < fans.size(); ++f) fans[f] = unit(fanSums_[f]);
    for (std::uint32_t s = 0; s < m_.sideCount; ++s)
      if (is_smooth(s))
        for (std::uint32_t l = first_loop(s); l < end_loop(s); ++l) {
          const FanNormal& fan = fans[loopFan_[l]];
          put(out, l, fan.usable ? fan.n.data() : &face_[3ull * s]);
        }
    return out;
  }

 private:
  static void put(std::vector<float>& out, std::uint32_t l, const float* n) {
    out[3ull * l] = n[0], out[3ull * l + 1] = n[1], out[3ull * l + 2] = n[2];
  }

  // Read once into flags.
  bool is_smooth(std::uint32_t s) const { return smoothFlag_[s] != 0; }
  bool is_sharp(std::uint32_t e) const { return sharpFlag_[e] != 0; }

  std::uint32_t first_loop(std::uint32_t s) const { return m_.sideEdgeOffsets[s]; }
  std::uint32_t end_loop(std::uint32_t s) const { return m_.sideEdgeOffsets[s + 1]; }

  // Of the corner whose sides are marked.
  bool uses_corner(std::uint32_t s, std::uint32_t c) const { return cornerStamp_[s] == c + 1; }
  bool has_edge(std::uint32_t s, std::uint32_t e) const {
    for (std::uint32_t l = first_loop(s); l < end_loop(s); ++l)
      if (m_.sideEdges[l] == e) return true;
    return false;
  }
  // Whether the side's edge at loop l also occurs earlier in its list.
  bool repeated_edge(std::uint32_t s, std::uint32_t l) const {
    for (std::uint32_t k = first_loop(s); k < l; ++k)
      if (m_.sideEdges[k] == m_.sideEdges[l]) return true;
    return false;
  }

  void face_normals() {
    face_.resize(3ull * m_.sideCount);
    for (std::uint32_t s = 0; s < m_.sideCount; ++s) {
      const std::uint32_t o = first_loop(s);
      const float* p0 = &m_.corners[3ull * loopCorner_[o]];
      const float* p1 = &m_.corners[3ull * loopCorner_[o + 1]];
      const float* p2 = &m_.corners[3ull * loopCorner_[o + 2]];
      const double ux = double{p1[0]} - p0[0], uy = double{p1[1]} - p0[1], uz = double{p1[2]} - p0[2];
      const double vx = double{p2[0]} - p0[0], vy = double{p2[1]} - p0[1], vz = double{p2[2]} - p0[2];
      const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
      const double len = scaled_length(nx, ny, nz);
      float* f = &face_[3ull * s];
      if (len > 0) {
        f[0] = static_cast<float>(nx / len), f[1] = static_cast<float>(ny / len), f[2] = static_cast<float>(nz / len);
      } else {
        f[0] = 0, f[1] = 0, f[2] = 1;
      }
    }
  }

  // Loops by corner and sides by edge, each as one flat list with offsets (counted, then
  // filled, both lists in each pass).
  void index_sides() {
    loopSide_.resize(m_.loopCount);
    // A side that names an edge twice is listed once on it.
    std::vector<std::uint8_t> repeated(m_.loopCount);
    for (std::uint32_t s = 0; s < m_.sideCount; ++s)
      for (std::uint32_t l = first_loop(s); l < end_loop(s); ++l) loopSide_[l] = s, repeated[l] = repeated_edge(s, l);
    cornerStart_.assign(m_.cornerCount + 1ull, 0);
    edgeStart_.assign(m_.edgeCount + 1ull, 0);
    for (std::uint32_t l = 0; l < m_.loopCount; ++l) {
      ++cornerStart_[loopCorner_[l] + 1];
      if (!repeated[l]) ++edgeStart_[m_.sideEdges[l] + 1];
    }
    for (std::uint32_t k = 0; k < m_.cornerCount; ++k) cornerStart_[k + 1] += cornerStart_[k];
    for (std::uint32_t k = 0; k < m_.edgeCount; ++k) edgeStart_[k + 1] += edgeStart_[k];
    cornerLoops_.resize(cornerStart_[m_.cornerCount]);
    edgeSides_.resize(edgeStart_[m_.edgeCount]);
    std::vector<std::uint32_t> cornerFill(cornerStart_.begin(), cornerStart_.end() - 1);
    std::vector<std::uint32_t> edgeFill(edgeStart_.begin(), edgeStart_.end() - 1);
    for (std::uint32_t l = 0; l < m_.loopCount; ++l) {
      cornerLoops_[cornerFill[loopCorner_[l]]++] = l;
      if (!repeated[l]) edgeSides_[edgeFill[m_.sideEdges[l]]++] = loopSide_[l];
    }
  }

  // Two smooth sides that share a sharp edge and another one that is not: whether the fan
  // crosses between them depends on which shared edge comes first in the side it leaves from,
  // so their corners take the walk loop by loop.
  void flag_mixed_twins() {
    cornerExact_.assign(m_.cornerCount, 0);
    if (!sharp_.present()) return;
    std::vector<std::uint32_t> seenStamp(m_.edgeCount, 0), seenSide(m_.edgeCount, 0);
    for (std::uint32_t e = 0; e < m_.edgeCount; ++e) {
      if (!is_sharp(e)) continue;
      for (std::uint32_t i = edgeStart_[e]; i < edgeStart_[e + 1]; ++i) {
        const std::uint32_t v = edgeSides_[i];
        if (!is_smooth(v)) continue;
        for (std::uint32_t l = first_loop(v); l < end_loop(v); ++l) {
          const std::uint32_t f = m_.sideEdges[l];
          if (is_sharp(f)) continue;
          if (seenStamp[f] == e + 1 && seenSide[f] != v) {
            flag_corners(v);
            flag_corners(seenSide[f]);
          }
          seenStamp[f] = e + 1;
          seenSide[f] = v;
        }
      }
    }
  }
  void flag_corners(std::uint32_t s) {
    for (std::uint32_t l = first_loop(s); l < end_loop(s); ++l) cornerExact_[loopCorner_[l]] = 1;
  }

  // Calls visit(u) for every side u of corner c that holds edge e (some more than once),
  // from whichever of the two lists is shorter.
  template <class Visit>
  void sides_of_corner_on_edge(std::uint32_t c, std::uint32_t e, Visit visit) const {
    const std::uint32_t onEdge = edgeStart_[e + 1] - edgeStart_[e];
    const std::uint32_t atCorner = cornerStart_[c + 1] - cornerStart_[c];
    if (atCorner < onEdge) {
      for (std::uint32_t i = cornerStart_[c]; i < cornerStart_[c + 1]; ++i) {
        const std::uint32_t u = loopSide_[cornerLoops_[i]];
        if (has_edge(u, e)) visit(u);
      }
      return;
    }
    for (std::uint32_t i = edgeStart_[e]; i < edgeStart_[e + 1]; ++i) {
      const std::uint32_t u = edgeSides_[i];
      if (uses_corner(u, c)) visit(u);
    }
  }

  // A fan's sum divided by its length, when that is above 0.
  struct FanNormal {
    std::array<float, 3> n{};
    bool usable = false;
  };
  static FanNormal unit(const std::array<double, 3>& sum) {
    FanNormal f;
    const double len = scaled_length(sum[0], sum[1], sum[2]);
    if (len > 0) {
      f.usable = true;
      for (int k = 0; k < 3; ++k) f.n[k] = static_cast<float>(sum[k] / len);
    }
    return f;
  }

  void add_face(std::array<double, 3>& sum, std::uint32_t t) const {
    for (int k = 0; k < 3; ++k) sum[k] += face_[3ull * t + k];
  }

  // Where no two sides of the corner share a sharp and a plain edge, the fan is the set of
  // smooth sides joined through plain shared edges, whichever side it is walked from: walked
  // once, each edge's sides looked at once, for all the fan's loops.
  void fan_once(std::uint32_t c, std::uint32_t s) {
    const std::uint32_t fan = static_cast<std::uint32_t>(fanSums_.size());
    const std::uint32_t walk = ++walkCount_;
    std::array<double, 3> sum{0, 0, 0};
    stack_.assign(1, s);
    fanStamp_[s] = c + 1;
    fanOf_[s] = fan;
    while (!stack_.empty()) {
      const std::uint32_t t = stack_.back();
      stack_.pop_back();
      add_face(sum, t);
      for (std::uint32_t l = first_loop(t); l < end_loop(t); ++l) {
        const std::uint32_t e = m_.sideEdges[l];
        if (edgeStamp_[e] == walk || is_sharp(e)) continue;
        edgeStamp_[e] = walk;
        sides_of_corner_on_edge(c, e, [&](std::uint32_t u) {
          if (fanStamp_[u] == c + 1 || !is_smooth(u)) return;
          fanStamp_[u] = c + 1;
          fanOf_[u] = fan;
          stack_.push_back(u);
        });
      }
    }
    fanSums_.push_back(sum);
  }

  // The fan of side s around corner c walked from s: from each side taken, the sides of the
  // corner in ascending order, crossing where the first edge they share (in the order of the
  // side left) is not sharp.
  std::array<double, 3> walk_fan(std::uint32_t c, std::uint32_t s) {
    const std::uint32_t walk = ++walkCount_;
    std::array<double, 3> sum{0, 0, 0};
    stack_.assign(1, s);
    visited_[s] = walk;
    while (!stack_.empty()) {
      const std::uint32_t t = stack_.back();
      stack_.pop_back();
      add_face(sum, t);
      candidates_.clear();
      for (std::uint32_t l = first_loop(t); l < end_loop(t); ++l) {
        if (repeated_edge(t, l)) continue;
        sides_of_corner_on_edge(c, m_.sideEdges[l], [&](std::uint32_t u) {
          if (visited_[u] != walk && is_smooth(u)) candidates_.push_back(u);
        });
      }
      std::sort(candidates_.begin(), candidates_.end());
      candidates_.erase(std::unique(candidates_.begin(), candidates_.end()), candidates_.end());
      for (const std::uint32_t u : candidates_) {
        std::uint32_t l = first_loop(t);
        while (!has_edge(u, m_.sideEdges[l])) ++l;
        if (is_sharp(m_.sideEdges[l])) continue;
        visited_[u] = walk;
        stack_.push_back(u);
      }
    }
    return sum;
  }

  const QeshModel& m_;
  const std::vector<std::uint32_t>& loopCorner_;
  QeshValues smooth_, sharp_;
  std::vector<float> face_;
  std::vector<std::uint32_t> loopSide_, cornerStart_, cornerLoops_, edgeStart_, edgeSides_;
  std::vector<std::uint8_t> cornerExact_, smoothFlag_, sharpFlag_;
  std::vector<std::uint32_t> fanOf_, fanStamp_, cornerStamp_, edgeStamp_, visited_, stack_, candidates_;
  std::vector<std::uint32_t> loopFan_;          // the fan of each smooth side's loop
  std::vector<std::array<double, 3>> fanSums_;  // every fan's sum, all corners'
  std::uint32_t walkCount_ = 0;
};

}  // namespace

Result<std::vector<std::uint32_t>> side_corners(const QeshModel& m, std::uint32_t side) {
  if (side >= m.sideKinds.size() || std::uint64_t{side} + 1 >= m.sideEdgeOffsets.size())
    return fail("side[" + num(side) + "] is out of range (side_count=" + num(m.sideKinds.size()) + ")");
  const std::uint32_t k = m.sideKinds[side];
  const std::uint64_t o = m.sideEdgeOffsets[side];
  const std::uint64_t edge_count = m.edges.size() / 2;
  std::vector<std::uint32_t> out;
  out.reserve(k);
  for (std::uint32_t j = 0; j < k; ++j) {
    const std::uint64_t prev_entry = o + (j + k - 1) % k, cur_entry = o + j;
    if (prev_entry >= m.sideEdges.size() || cur_entry >= m.sideEdges.size())
      return fail("side[" + num(side) + "]: its edge list runs past sideEdges");
    const std::uint32_t prev = m.sideEdges[prev_entry], cur = m.sideEdges[cur_entry];
    if (prev >= edge_count || cur >= edge_count)
      return fail("side[" + num(side) + "]: edge " + num(std::max(prev, cur)) +
                  " is out of range (edge_count=" + num(edge_count) + ")");
    const std::optional<std::uint32_t> corner = shared_corner(m, prev, cur);
    if (!corner) return fail(no_shared_corner(side, prev, cur));
    out.push_back(*corner);
  }
  return out;
}

Result<QeshTriangleMesh> qesh_to_triangle_mesh(const QeshModel& m) {
  if (Result<void> checked = check_consistency(m); !checked) return fail(checked.error());

  std::vector<std::uint32_t> loop_corners(m.loopCount);
  for (std::uint32_t s = 0; s < m.sideCount; ++s) {
    const std::uint32_t o = m.sideEdgeOffsets[s], k = m.sideKinds[s];
    for (std::uint32_t j = 0; j < k; ++j) {
      const std::uint32_t prev = m.sideEdges[o + (j + k - 1) % k], cur = m.sideEdges[o + j];
      const std::optional<std::uint32_t> corner = shared_corner(m, prev, cur);
      if (!corner) return fail(no_shared_corner(s, prev, cur));
      loop_corners[o + j] = *corner;
    }
  }

  const std::vector<float> loop_normals = LoopNormals(m, loop_corners).compute();
  const qesh::QeshAttribute* uv_attr = m.loopAttributes.get("UV");
  const qesh::QeshAttribute* color_attr = m.loopAttributes.get("Color");
  const QeshValues uv = qesh_values(uv_attr), color = qesh_values(color_attr);
  const QeshValues material = qesh_values(m.sideAttributes.get("material"));

  QeshTriangleMesh mesh;
  if (uv_attr) mesh.uvs.emplace();
  if (color_attr) mesh.colors.emplace();
  std::size_t triangles = 0;
  for (const std::uint8_t kind : m.sideKinds) triangles += kind - 2u;
  mesh.indices.reserve(3 * triangles);
  mesh.triangleMaterials.reserve(triangles);

  // The loop each vertex was made from. A loop whose normal, UV and colour are stored with the
  // same bits as that loop's has the same key, so most loops take their vertex without one.
  std::vector<std::uint32_t> vertex_loops;
  vertex_loops.reserve(m.loopCount);
  const auto same_stored = [&](std::uint32_t l, std::uint32_t w) {
    if (std::memcmp(&loop_normals[3ull * l], &loop_normals[3ull * w], 3 * sizeof(float)) != 0) return false;
    return (!uv.present() || uv.same_stored_run(2ull * l, 2ull * w, 2)) &&
           (!color.present() || color.same_stored_run(4ull * l, 4ull * w, 4));
  };
  const auto uv_at = [&](std::size_t i) { return uv.present() ? uv.at_or(i, kNaN) : 0.0; };
  const auto key_of_loop = [&](std::uint32_t l) {
    VertexKey key;
    key.corner = loop_corners[l];
    for (int i = 0; i < 3; ++i) key.normal[i] = quantized_key(loop_normals[3ull * l + i], 1024);
    key.uv = {quantized_key(uv_at(2ull * l), 65536), quantized_key(uv_at(2ull * l + 1), 65536)};
    if (color.present())
      for (int i = 0; i < 4; ++i)
        if (const std::optional<double> channel = color.at(4ull * l + i))
          key.colorPresent |= 1u << i, key.color[i] = key_bits(*channel);
    return key;
  };
  const auto key_of_vertex = [&](std::uint32_t v) { return key_of_loop(vertex_loops[v]); };
  VertexMap vertices(m.cornerCount, m.loopCount, key_of_vertex);
  // At most a vertex a loop.
  mesh.positions.reserve(3ull * m.loopCount);
  mesh.normals.reserve(3ull * m.loopCount);
  mesh.vertexCorners.reserve(m.loopCount);
  if (mesh.uvs) mesh.uvs->reserve(2ull * m.loopCount);
  if (mesh.colors) mesh.colors->reserve(4ull * m.loopCount);
  std::array<std::uint32_t, 4> side_vertices{};
  for (std::uint32_t s = 0; s < m.sideCount; ++s) {
    const std::uint32_t o = m.sideEdgeOffsets[s], k = m.sideKinds[s];
    for (std::uint32_t j = 0; j < k; ++j) {
      const std::uint32_t l = o + j, c = loop_corners[l];
      std::optional<std::uint32_t> found;
      if (vertices.has_none(c)) {
        vertices.add_first(c);
      } else {
        if (vertices.listed(c))
          found = vertices.find_listed(c, [&](std::uint32_t w) { return same_stored(l, vertex_loops[w]); });
        if (!found) found = vertices.find_or_add(key_of_loop(l));
      }
      if (found) {
        side_vertices[j] = *found;
        continue;
      }
      side_vertices[j] = static_cast<std::uint32_t>(mesh.vertexCorners.size());
      vertex_loops.push_back(l);
      push3(mesh.positions, &m.corners[3ull * c]);
      mesh.vertexCorners.push_back(c);
      push3(mesh.normals, &loop_normals[3ull * l]);
      if (mesh.uvs)
        mesh.uvs->push_back(static_cast<float>(uv_at(2ull * l))),
            mesh.uvs->push_back(static_cast<float>(uv_at(2ull * l + 1)));
      if (mesh.colors)
        for (int i = 0; i < 4; ++i) {
          const std::optional<double> ch = color.at(4ull * l + i);
          mesh.colors->push_back(ch && std::isfinite(*ch) ? static_cast<std::uint8_t>(low_bits(*ch, 256)) : 0);
        }
    }
    const std::optional<double> mat = material.at(s);
    const std::uint16_t mat_index = mat && std::isfinite(*mat) ? static_cast<std::uint16_t>(low_bits(*mat, 65536)) : 0;
    push3(mesh.indices, side_vertices.data());
    mesh.triangleMaterials.push_back(mat_index);
    if (k == 4) {
      const std::uint32_t second[3] = {side_vertices[0], side_vertices[2], side_vertices[3]};
      push3(mesh.indices, second);
      mesh.triangleMaterials.push_back(mat_index);
    }
  }
  mesh.vertexCount = mesh.vertexCorners.size();
  mesh.triangleCount = mesh.indices.size() / 3;
  mesh.verticesPerCorner = m.cornerCount == 0 ? 1.0 : static_cast<double>(mesh.vertexCount) / m.cornerCount;
  return mesh;
}

}  // namespace vantolin::core
