// Smooth normals with a crease angle: each corner averages the faces around its position
// whose normals lie within the crease of its own face, weighted by corner angle times face
// area; corners that see different face sets get their own vertex.
#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <numbers>
#include <unordered_map>

#include "hubo/detail/first_appearance.h"
#include "hubo/helpers.h"
#include "hubo/rebuild.h"

namespace hubo {

namespace {

using Vec = std::array<double, 3>;

Vec sub(const Vec& a, const Vec& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
double dot(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vec cross(const Vec& a, const Vec& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

double angle_between(const Vec& a, const Vec& b) {
  const double lengths = std::sqrt(dot(a, a)) * std::sqrt(dot(b, b));
  if (lengths == 0) return 0;
  return std::acos(std::clamp(dot(a, b) / lengths, -1.0, 1.0));
}

// The position key of a vertex: its three stored values exactly as stored.
std::array<uint32_t, 3> position_key(const PositionStream& positions, uint32_t v) {
  if (const auto* f = std::get_if<FloatPositions>(&positions)) {
    const float* p = f->values.data() + size_t{v} * 3;
    return {std::bit_cast<uint32_t>(p[0]), std::bit_cast<uint32_t>(p[1]), std::bit_cast<uint32_t>(p[2])};
  }
  const uint16_t* q = std::get<QuantizedStream>(positions).values.data() + size_t{v} * 3;
  return {q[0], q[1], q[2]};
}

// Vertices with equal stored positions share a group; groups numbered by first appearance.
std::vector<uint32_t> position_groups(const PositionStream& positions, uint32_t vertex_count, uint32_t& group_count) {
  std::vector<uint32_t> group_of(vertex_count);
  std::vector<std::array<uint32_t, 3>> keys(vertex_count);
  std::vector<uint64_t> hashes(vertex_count);
  for (uint32_t v = 0; v < vertex_count; ++v) {
    keys[v] = position_key(positions, v);
    hashes[v] = detail::hash_bytes(reinterpret_cast<const uint8_t*>(keys[v].data()), 12);
  }
  detail::FirstAppearance table(vertex_count);
  group_count = 0;
  for (uint32_t v = 0; v < vertex_count; ++v) {
    if (v + detail::kPrefetchAhead < vertex_count) table.prefetch(hashes[v + detail::kPrefetchAhead]);
    const uint32_t first = table.find_or_add(hashes[v], v, [&](uint32_t u) { return keys[u] == keys[v]; });
    group_of[v] = first == v ? group_count++ : group_of[first];
  }
  return group_of;
}

struct Faces {
  std::vector<Vec> normal;     // per triangle, unit or zero
  std::vector<double> weight;  // per corner: its angle times its face's area
};

// Three quantised corners on one line of the grid: the triangle has no area, though its
// dequantised cross product is rounding noise of either sign.
bool collinear_on_grid(const QuantizedStream& q, uint32_t a, uint32_t b, uint32_t c) {
  std::array<int64_t, 3> u{}, v{};
  for (size_t k = 0; k < 3; ++k) {
    u[k] = int64_t{q.values[size_t{b} * 3 + k]} - q.values[size_t{a} * 3 + k];
    v[k] = int64_t{q.values[size_t{c} * 3 + k]} - q.values[size_t{a} * 3 + k];
  }
  return u[1] * v[2] == u[2] * v[1] && u[2] * v[0] == u[0] * v[2] && u[0] * v[1] == u[1] * v[0];
}

Faces face_data(const PositionStream& positions, std::span<const uint32_t> indices) {
  const size_t triangles = indices.size() / 3;
  const auto* quantised = std::get_if<QuantizedStream>(&positions);
  Faces f;
  f.normal.resize(triangles);
  f.weight.resize(indices.size());
  for (size_t t = 0; t < triangles; ++t) {
    // Left with a zero normal and zero weights, as any triangle without area.
    if (quantised && collinear_on_grid(*quantised, indices[3 * t], indices[3 * t + 1], indices[3 * t + 2])) continue;
    const Vec p0 = hubo_vertex_position(positions, indices[3 * t]);
    const Vec p1 = hubo_vertex_position(positions, indices[3 * t + 1]);
    const Vec p2 = hubo_vertex_position(positions, indices[3 * t + 2]);
    const Vec c = cross(sub(p1, p0), sub(p2, p0));
    const double c2 = dot(c, c);
    const double length = std::sqrt(c2);
    f.normal[t] = c2 > 0 ? Vec{c[0] / length, c[1] / length, c[2] / length} : Vec{0, 0, 0};
    const double area = length / 2;
    f.weight[3 * t] = angle_between(sub(p1, p0), sub(p2, p0)) * area;
    f.weight[3 * t + 1] = angle_between(sub(p2, p1), sub(p0, p1)) * area;
    f.weight[3 * t + 2] = angle_between(sub(p0, p2), sub(p1, p2)) * area;
  }
  return f;
}

struct NormalBitsHash {
  size_t operator()(const std::array<uint64_t, 3>& k) const {
    return detail::hash_bytes(reinterpret_cast<const uint8_t*>(k.data()), 24);
  }
};

std::array<uint64_t, 3> normal_bits(const Vec& n) {
  return {std::bit_cast<uint64_t>(n[0]), std::bit_cast<uint64_t>(n[1]), std::bit_cast<uint64_t>(n[2])};
}

// Beyond this many corners a group finds its distinct face normals through a hash map.
constexpr size_t kLinearScan = 16;

// Works out, group by group, which corner set S each corner sees, and numbers the distinct
// sets of all groups. Corners whose faces have bit-identical normals see the same set, so
// each set is computed once per distinct normal of the group, not once per corner: a fan of
// many coplanar triangles around one point stays linear.
class CornerSets {
 public:
  CornerSets(const Faces& faces, double threshold, size_t corners)
      : faces_(faces), threshold_(threshold), set_of_corner_(corners) {}

  void add_group(std::span<const uint32_t> group) {
    distinct_.clear();
    distinct_of_.resize(group.size());
    // Clearing an unordered map touches all its buckets, so only a used one is cleared.
    if (!by_bits_.empty()) by_bits_.clear();
    if (!by_hash_.empty()) by_hash_.clear();
    for (size_t i = 0; i < group.size(); ++i) distinct_of_[i] = distinct_normal(group, i);

    // One set per distinct normal; equal sets (a hash, then the membership itself) share one
    // number.
    set_ids_.assign(distinct_.size(), 0);
    hashes_.assign(distinct_.size(), 0);
    for (size_t d = 0; d < distinct_.size(); ++d) {
      Vec sum{0, 0, 0};
      uint64_t h = 0x2545F4914F6CDD1Dull;
      for (const uint32_t j : group) {
        if (!sees(d, j)) continue;
        const Vec& nj = faces_.normal[j / 3];
        const double w = faces_.weight[j];
        sum = {sum[0] + nj[0] * w, sum[1] + nj[1] * w, sum[2] + nj[2] * w};
        h = detail::mix64(h ^ j);
      }
      set_ids_[d] = intern(group, d, h, sum);
    }
    for (size_t i = 0; i < group.size(); ++i) set_of_corner_[group[i]] = set_ids_[distinct_of_[i]];
  }

  uint32_t set_of(uint32_t corner) const { return set_of_corner_[corner]; }
  const Vec& sum_of(uint32_t set) const { return sums_[set]; }

 private:
  bool sees(size_t d, uint32_t j) const {
    return dot(faces_.normal[distinct_[d] / 3], faces_.normal[j / 3]) >= threshold_;
  }

  // The number of the distinct face normal of the group's corner i; distinct_ holds a
  // corner of each.
  uint32_t distinct_normal(std::span<const uint32_t> group, size_t i) {
    const Vec& n = faces_.normal[group[i] / 3];
    const auto bits = normal_bits(n);
    if (group.size() <= kLinearScan) {
      for (uint32_t d = 0; d < distinct_.size(); ++d) {
        if (normal_bits(faces_.normal[distinct_[d] / 3]) == bits) return d;
      }
      distinct_.push_back(group[i]);
      return static_cast<uint32_t>(distinct_.size() - 1);
    }
    const auto [it, added] = by_bits_.try_emplace(bits, static_cast<uint32_t>(distinct_.size()));
    if (added) distinct_.push_back(group[i]);
    return it->second;
  }

  bool same_set(std::span<const uint32_t> group, size_t d, size_t e) const {
    for (const uint32_t j : group) {
      if (sees(d, j) != sees(e, j)) return false;
    }
    return true;
  }

  uint32_t intern(std::span<const uint32_t> group, size_t d, uint64_t h, const Vec& sum) {
    hashes_[d] = h;
    if (distinct_.size() <= kLinearScan) {
      for (size_t e = 0; e < d; ++e) {
        if (hashes_[e] == h && same_set(group, d, e)) return set_ids_[e];
      }
    } else {
      auto range = by_hash_.equal_range(h);
      for (auto it = range.first; it != range.second; ++it) {
        if (same_set(group, d, it->second)) return set_ids_[it->second];
      }
      by_hash_.emplace(h, d);
    }
    sums_.push_back(sum);
    return static_cast<uint32_t>(sums_.size() - 1);
  }

  const Faces& faces_;
  double threshold_;
  std::vector<uint32_t> set_of_corner_;
  std::vector<Vec> sums_;  // per set, the weighted sum of its face normals
  // Scratch of the group at hand.
  std::vector<uint32_t> distinct_;
  std::vector<uint32_t> distinct_of_;
  std::vector<uint32_t> set_ids_;
  std::vector<uint64_t> hashes_;
  std::unordered_map<std::array<uint64_t, 3>, uint32_t, NormalBitsHash> by_bits_;
  std::unordered_multimap<uint64_t, size_t> by_hash_;
};

}  // namespace

NormalRebuild rebuild_normals(const PositionStream& positions, uint32_t vertex_count, std::span<const uint32_t> indices,
                              float crease_degrees) {
  uint32_t group_count = 0;
  const std::vector<uint32_t> group_of = position_groups(positions, vertex_count, group_count);
  const Faces faces = face_data(positions, indices);
  const size_t corners = indices.size() - indices.size() % 3;

  // The corners of each group in increasing order, as offsets into one list.
  std::vector<uint32_t> start(size_t{group_count} + 1, 0);
  for (size_t k = 0; k < corners; ++k) {
    assert(indices[k] < vertex_count);
    ++start[group_of[indices[k]] + 1];
  }
  for (uint32_t g = 0; g < group_count; ++g) start[g + 1] += start[g];
  std::vector<uint32_t> listed(corners);
  {
    std::vector<uint32_t> fill(start.begin(), start.end() - 1);
    for (size_t k = 0; k < corners; ++k) listed[fill[group_of[indices[k]]]++] = static_cast<uint32_t>(k);
  }

  const double threshold = std::cos(double{crease_degrees} * std::numbers::pi / 180);
  CornerSets sets(faces, threshold, corners);
  for (uint32_t g = 0; g < group_count; ++g) {
    sets.add_group(std::span<const uint32_t>(listed).subspan(start[g], start[g + 1] - start[g]));
  }

  // New vertices by first appearance of (vertex, corner set), in corner order. A vertex
  // meets few distinct sets, so each keeps a chain of its new vertices instead of a hash
  // table keyed on the pair.
  constexpr uint32_t kNone = 0xFFFFFFFF;
  NormalRebuild out;
  out.corners.resize(corners);
  std::vector<uint32_t> first_copy(vertex_count, kNone);
  std::vector<uint32_t> next_copy, set_of_copy;
  for (size_t k = 0; k < corners; ++k) {
    const uint32_t v = indices[k];
    const uint32_t set = sets.set_of(static_cast<uint32_t>(k));
    uint32_t id = first_copy[v];
    while (id != kNone && set_of_copy[id] != set) id = next_copy[id];
    if (id == kNone) {
      id = static_cast<uint32_t>(out.sources.size());
      next_copy.push_back(first_copy[v]);
      first_copy[v] = id;
      set_of_copy.push_back(set);
      out.sources.push_back(v);
      const Vec& s = sets.sum_of(set);
      const double s2 = dot(s, s);
      Vec n = faces.normal[k / 3];
      if (s2 > 0) {
        const double length = std::sqrt(s2);
        n = {s[0] / length, s[1] / length, s[2] / length};
      }
      out.normals.push_back({static_cast<float>(n[0]), static_cast<float>(n[1]), static_cast<float>(n[2])});
    }
    out.corners[k] = id;
  }
  return out;
}

namespace {

// Per new vertex, the n values of its source.
template <class T>
std::vector<T> gather_components(const std::vector<T>& values, std::span<const uint32_t> sources, size_t n) {
  std::vector<T> out(sources.size() * n);
  for (size_t i = 0; i < sources.size(); ++i) {
    std::copy_n(values.begin() + static_cast<ptrdiff_t>(sources[i] * n), n,
                out.begin() + static_cast<ptrdiff_t>(i * n));
  }
  return out;
}

// Per new vertex, the 4-byte record of its source.
std::vector<uint8_t> gather_records(const std::vector<uint8_t>& bytes, std::span<const uint32_t> sources) {
  return gather_components(bytes, sources, 4);
}

}  // namespace

void StoredMesh::apply_normal_rebuild(float crease) {
  const std::vector<uint32_t> wide = hubo_indices_u32(indices);
  NormalRebuild r = rebuild_normals(positions, vertex_count, wide, crease);

  if (auto* f = std::get_if<FloatPositions>(&positions)) {
    f->values = gather_components(f->values, r.sources, 3);
  } else {
    auto& q = std::get<QuantizedStream>(positions);
    q.values = gather_components(q.values, r.sources, 3);
  }
  if (uvs) uvs->values = gather_components(uvs->values, r.sources, 2);
  if (auto* c = std::get_if<VertexColours>(&colours)) c->bytes = gather_records(c->bytes, r.sources);
  if (joints) *joints = gather_components(*joints, r.sources, 4);
  if (weights) *weights = gather_records(*weights, r.sources);

  RebuiltNormals rebuilt;
  rebuilt.crease = crease;
  rebuilt.values.reserve(r.normals.size() * 3);
  for (const auto& n : r.normals) rebuilt.values.insert(rebuilt.values.end(), n.begin(), n.end());
  vertex_count = static_cast<uint32_t>(r.sources.size());
  normals = std::move(rebuilt);
  indices = MeshIndices::for_vertex_count(std::move(r.corners), vertex_count);
}

}  // namespace hubo
