// Building a UV map: welding corners into UV vertices, UV edges from the face sides, and
// islands by union-find with path compression.
#include "vantolin-core/model/qesh/uv.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <limits>
#include <numeric>
#include <utility>
#include <unordered_map>

namespace vantolin::core {

namespace {

// Corners weld through this key rather than through float equality: NaN never equals NaN, so it
// needs one fixed pattern, while x == 0 holds for both zeros and gives them key 0. Values that
// differ in the last bit stay apart.
std::uint32_t weld_bits(float x) {
  if (std::isnan(x)) return 0x7FC00000u;
  if (x == 0) return 0;
  return std::bit_cast<std::uint32_t>(x);
}

// Each set's root is its smallest member.
struct UnionFind {
  std::vector<std::uint32_t> parent;

  explicit UnionFind(std::size_t n) : parent(n) { std::iota(parent.begin(), parent.end(), 0u); }

  // Two passes: the first walks up to the root, the second points each node on the way straight at
  // it, so later lookups are short.
  std::uint32_t find(std::uint32_t x) {
    std::uint32_t root = x;
    while (parent[root] != root) root = parent[root];
    while (parent[x] != root) x = std::exchange(parent[x], root);
    return root;
  }

  void join(std::uint32_t a, std::uint32_t b) {
    a = find(a);
    b = find(b);
    if (a == b) return;
    // The smaller root becomes the parent, which keeps the root the smallest member: join(5, 2)
    // makes 2 the root, and a later join(5, 0) hangs 2 under 0.
    if (a < b) {
      parent[b] = a;
    } else {
      parent[a] = b;
    }
  }
};

}  // namespace

UvMap build_uv_map(std::vector<float> corner_uvs, std::vector<std::uint32_t> face_offsets,
                   std::vector<std::uint16_t> face_material) {
  // With no faces, face_offsets still holds one entry.
  assert(face_offsets.size() == face_material.size() + 1);
  UvMap map;
  const std::size_t corners = corner_uvs.size() / 2;
  map.corner_count = corners;

  std::unordered_map<std::uint64_t, std::uint32_t> vertex_of;
  vertex_of.reserve(corners);
  map.corner_vertex.resize(corners);
  for (std::size_t c = 0; c < corners; ++c) {
    const float u = corner_uvs[2 * c];
    const float v = corner_uvs[2 * c + 1];
    // u fills the high 32 bits and v the low 32, so two different pairs of weld bits never share a
    // key.
    const std::uint64_t key = std::uint64_t{weld_bits(u)} << 32 | weld_bits(v);
    // The new id is the number of vertices so far, so ids follow first appearance: corners (0,0),
    // (1,0), (0,0) get vertices 0, 1, 0. The stored UV is that of the first corner welded.
    auto [it, added] = vertex_of.try_emplace(key, static_cast<std::uint32_t>(map.vertex_uvs.size() / 2));
    if (added) map.vertex_uvs.insert(map.vertex_uvs.end(), {u, v});
    map.corner_vertex[c] = it->second;
  }
  const std::size_t vertices = map.vertex_uvs.size() / 2;
  map.vertex_count = vertices;

  // A counting sort of corners by vertex. Counts go one slot up so that the running sum turns them
  // into start positions: vertices 0, 1, 0 count as 0, 2, 1 and sum to 0, 2, 3.
  map.vertex_corner_offsets.assign(vertices + 1, 0);
  for (std::uint32_t v : map.corner_vertex) ++map.vertex_corner_offsets[v + 1];
  for (std::size_t v = 0; v < vertices; ++v) map.vertex_corner_offsets[v + 1] += map.vertex_corner_offsets[v];
  map.vertex_corners.resize(corners);
  {
    // A separate write cursor per vertex, so the offsets stay intact. Corners are visited in
    // ascending order, which keeps each group ascending; the example gives 0, 2, 1.
    std::vector<std::uint32_t> next(map.vertex_corner_offsets.begin(), map.vertex_corner_offsets.end() - 1);
    for (std::size_t c = 0; c < corners; ++c)
      map.vertex_corners[next[map.corner_vertex[c]]++] = static_cast<std::uint32_t>(c);
  }

  map.material_count =
      face_material.empty() ? 1 : std::uint64_t{*std::max_element(face_material.begin(), face_material.end())} + 1;

  UnionFind sets(vertices);
  std::unordered_map<std::uint64_t, std::uint32_t> edge_of;
  for (std::size_t f = 0; f < face_material.size(); ++f) {
    const std::uint32_t begin = face_offsets[f];
    const std::uint32_t end = face_offsets[f + 1];
    assert(begin <= corners && end <= corners);
    // Tested before the unsigned subtraction, which would wrap if end were below begin.
    if (end <= begin) continue;
    const std::uint32_t n = end - begin;
    for (std::uint32_t j = 0; j < n; ++j) {
      const std::uint32_t a = map.corner_vertex[begin + j];
      // The modulo closes the face: the last corner's side runs back to the first.
      const std::uint32_t b = map.corner_vertex[begin + (j + 1) % n];
      // Joining along the sides puts a whole face in one island. Faces join each other only
      // through a shared UV vertex.
      sets.join(a, b);
      if (a == b) continue;
      const std::uint32_t lo = std::min(a, b);
      const std::uint32_t hi = std::max(a, b);
      // hi is below the vertex count, so the key is unique per edge: with 10 vertices, edge (2, 7)
      // becomes 27.
      const std::uint64_t key = std::uint64_t{vertices} * lo + hi;
      auto [it, added] = edge_of.try_emplace(key, static_cast<std::uint32_t>(map.edge_faces.size()));
      if (added) {
        map.edges.insert(map.edges.end(), {lo, hi});
        map.edge_material.push_back(face_material[f]);
        map.edge_faces.push_back(1);
      } else if (map.edge_faces[it->second] < 65535) {
        ++map.edge_faces[it->second];
      }
    }
  }
  map.edge_count = map.edge_faces.size();

  map.vertex_island.resize(vertices);
  // The maximum marks a root that has no island number yet. Vertices are scanned upwards, so
  // islands are numbered by their smallest vertex: sets {0, 3}, {1}, {2} give 0, 1, 2, 0.
  std::vector<std::uint32_t> island_of_root(vertices, std::numeric_limits<std::uint32_t>::max());
  for (std::uint32_t v = 0; v < vertices; ++v) {
    std::uint32_t& island = island_of_root[sets.find(v)];
    if (island == std::numeric_limits<std::uint32_t>::max()) island = static_cast<std::uint32_t>(map.island_count++);
    map.vertex_island[v] = island;
  }

  if (vertices > 0) {
    // A component that is NaN at every vertex keeps the unit square's bound.
    for (int axis = 0; axis < 2; ++axis) {
      // The bounds start inverted, so lo <= hi below holds only once a value has been taken in.
      double lo = std::numeric_limits<double>::infinity();
      double hi = -lo;
      for (std::size_t v = 0; v < vertices; ++v) {
        const double x = map.vertex_uvs[2 * v + axis];
        if (std::isnan(x)) continue;
        lo = std::min(lo, x);
        hi = std::max(hi, x);
      }
      if (lo <= hi) {
        map.uv_min[axis] = lo;
        map.uv_max[axis] = hi;
      }
    }
  }

  // Moved last, because the passes above still read the parameters.
  map.corner_uvs = std::move(corner_uvs);
  map.face_offsets = std::move(face_offsets);
  map.face_material = std::move(face_material);
  return map;
}

}  // namespace vantolin::core
