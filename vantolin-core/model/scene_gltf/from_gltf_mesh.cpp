// One mesh of a flattened glTF scene as the bytes of a Z-up QESH file for a scene bundle.
#include "vantolin-core/model/scene_gltf/from_gltf_mesh.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>
#include <limits>
#include <utility>
#include <vector>

#include "foundation/number_text.h"
#include "qesh/model.h"
#include "qesh/reader.h"
#include "qesh/writer.h"
#include "vantolin-core/common/jsmath/jsmath.h"
#include "vantolin-core/model/qesh/mesh.h"

namespace vantolin::core {
namespace {

// Builds one welded triangle mesh from all primitives of a flattened glTF mesh and serialises it
// as QESH. Positions are turned to Z-up and pass through a first-seen table that numbers corners;
// pairs of corner numbers pass through a second one that numbers edges. UVs, normals and colours
// are kept per loop, so vertices that differ only in these can still share a corner. Limits are
// checked after the triangle pass, when totals are known. The model is then filled, written, read
// back and triangulated before its bytes are handed out.
constexpr double kMaxCornerDistance = 32;
constexpr double kMaxUv = 8;
constexpr std::size_t kMaxElements = 65535;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// An index past the end yields NaN instead of an out-of-bounds read; the byte conversions below
// turn that NaN into 0.
double at(const std::vector<float>& list, std::size_t i) {
  return i < list.size() ? static_cast<double>(list[i]) : kNaN;
}

// Bits under which equal numbers are one key: +0 and −0 alike, every NaN alike.
std::uint64_t key_bits(double v) {
  if (v != v) return 0x7ff8000000000000ull;
  if (v == 0) return 0;
  return std::bit_cast<std::uint64_t>(v);
}

// Holds key_bits results, not doubles, so the defaulted comparison is an integer one under which a
// NaN position equals itself and can be found again.
struct PositionKey {
  std::uint64_t x, y, z;
  bool operator==(const PositionKey&) const = default;
};

struct PositionHash {
  std::size_t operator()(const PositionKey& k) const {
    // Each step folds high bits down before the next coordinate is added, because the table picks
    // a slot from the low bits alone.
    std::uint64_t h = k.x * 0x9E3779B97F4A7C15ull;
    h = (h ^ (h >> 29)) + k.y * 0xBF58476D1CE4E5B9ull;
    h = (h ^ (h >> 31)) + k.z * 0x94D049BB133111EBull;
    return static_cast<std::size_t>(h ^ (h >> 32));
  }
};

struct EdgeHash {
  std::size_t operator()(std::uint64_t k) const {
    k *= 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(k ^ (k >> 29));
  }
};

// Keys to the order they were first seen in: open addressing in one flat array, since the
// meshes' hundreds of thousands of lookups were mostly node allocations in a std::unordered_map.
template <class Key, class Hash>
class FirstSeen {
 public:
  // The table size is a power of two, at least 16 and at least twice `expected`: 100 expected keys
  // give 256 slots. It is only a starting size, as find_or_add grows the table when needed.
  explicit FirstSeen(std::size_t expected) {
    std::size_t size = 16;
    while (size < 2 * expected) size <<= 1;
    slots_.resize(size);
  }

  // The key's number, and whether it was given now (as `next`).
  std::pair<std::uint32_t, bool> find_or_add(const Key& key, std::uint32_t next) {
    // Growing comes before the probe, since it would invalidate the slot reference. It also keeps
    // at least half the slots free, which is what lets the endless loop in `place` terminate.
    if (2 * (count_ + 1) > slots_.size()) grow();
    Slot& slot = place(key);
    if (slot.used) return {slot.value, false};
    slot = {key, next, true};
    ++count_;
    return {next, true};
  }

 private:
  struct Slot {
    Key key{};
    std::uint32_t value = 0;
    bool used = false;
  };

  // Linear probing from the hashed slot, wrapping at the end; returns the slot holding the key or
  // the first free one. The mask works as a modulo only because the size is a power of two.
  Slot& place(const Key& key) {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = Hash{}(key)&mask;; i = (i + 1) & mask)
      if (!slots_[i].used || slots_[i].key == key) return slots_[i];
  }

  // Every used slot has to be placed anew because the mask has changed; values are copied along,
  // so numbers already given out stay valid.
  void grow() {
    std::vector<Slot> old(2 * slots_.size());
    old.swap(slots_);
    for (const Slot& s : old)
      if (s.used) place(s.key) = s;
  }

  std::vector<Slot> slots_;
  std::size_t count_ = 0;
};

struct Vec {
  double x, y, z;
};

// (1, 2, 3) becomes (1, −3, 2). This is a pure rotation about x, so triangle winding is unchanged.
// The index is widened before multiplying so that 3 * i cannot wrap at 32 bits.
Vec z_up(const std::vector<float>& list, std::uint32_t i) {
  const std::size_t b = 3 * static_cast<std::size_t>(i);
  return {at(list, b), -at(list, b + 2), at(list, b + 1)};
}

// Dividing by the largest component first keeps the squares from overflowing or vanishing: (3, 0,
// 4) becomes (0.75, 0, 1), length 1.25, then (0.6, 0, 0.8). A zero vector stays zero rather than
// being divided by zero.
Vec normalised(Vec v) {
  const double m = std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
  if (m == 0) return {0, 0, 0};
  v = {v.x / m, v.y / m, v.z / m};
  const double length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  return {v.x / length, v.y / length, v.z / length};
}

bool far(double v) { return std::fabs(v) > kMaxCornerDistance; }

// Halves round up, so 127.5 gives 128, and results are clamped to 0–255. NaN is caught first
// because clamp would let it through and casting it to an integer is undefined.
std::uint8_t round_byte(double v) {
  if (v != v) return 0;
  const double f = std::floor(v);
  const double r = (v - f >= 0.5) ? f + 1 : f;
  return static_cast<std::uint8_t>(std::clamp(r, 0.0, 255.0));
}

// Linear light to an sRGB byte, with input clamped to 0–1: 0.5 encodes to about 0.7354, times 255
// is about 187.5, stored as 188.
std::uint8_t srgb_byte(double c) {
  if (c != c) return 0;
  c = std::clamp(c, 0.0, 1.0);
  const double s = c <= 0.0031308 ? 12.92 * c : 1.055 * js_pow(c, 1 / 2.4) - 0.055;
  return round_byte(s * 255);
}

// srgb_byte of float inputs, remembered by their bits: colours repeat a few values, and the
// curve's power is the cost.
class SrgbBytes {
 public:
  std::uint8_t operator()(float c) {
    const auto bits = std::bit_cast<std::uint32_t>(c);
    // The top 12 bits of the product pick one of 4096 entries. Two colours that land on the same
    // entry overwrite each other, which costs a recomputation but never gives a wrong byte, since
    // the full bits are compared.
    Entry& e = memo_[(bits * 0x9E3779B1u) >> (32 - kBits)];
    if (!e.used || e.bits != bits) e = {bits, srgb_byte(static_cast<double>(c)), true};
    return e.byte;
  }

 private:
  static constexpr int kBits = 12;
  struct Entry {
    std::uint32_t bits = 0;
    std::uint8_t byte = 0;
    bool used = false;
  };
  std::vector<Entry> memo_ = std::vector<Entry>(std::size_t{1} << kBits);
};

// Rounds to six decimals: 0.12345678 becomes 0.123457. A zero result is returned as +0.
double round6(double v) {
  const double r = std::floor(v * 1e6 + 0.5) / 1e6;
  return r == 0 ? 0.0 : r;
}

// A keyed material with an empty name or an index outside `materials` falls back to its number, so
// key 3 gives "material_3".
std::string slot_name(const MaterialKey& key, std::span<const FlatMaterial> materials) {
  if (!key) return "default";
  if (*key < materials.size() && !materials[*key].name.empty()) return materials[*key].name;
  return "material_" + std::to_string(*key);
}

qesh::QeshAttribute attribute(std::string name, qesh::QeshTypeTag tag, std::uint32_t components,
                              qesh::AttributeValues values) {
  qesh::QeshAttribute a;
  a.name = name;
  a.typeTag = qesh::tag_value(tag);
  a.components = components;
  a.values = std::move(values);
  return a;
}

}  // namespace

Result<ConvertedMesh> qesh_mesh_from_gltf(const FlatMesh& mesh, std::size_t index,
                                          std::span<const MaterialKey> material_slots,
                                          std::span<const FlatMaterial> materials) {
  const std::string name = mesh.name.empty() ? "mesh " + std::to_string(index) : mesh.name;
  ConvertedMesh out;
  bool has_normals = false;
  bool some_without_normals = false;
  // These flags cover the whole mesh because a loop attribute needs a value for every loop. If one
  // primitive has UVs, normals or colours, the others are filled in below.
  for (const FlatPrimitive& p : mesh.primitives) {
    out.has_uvs = out.has_uvs || p.uvs.has_value();
    out.has_vertex_colors = out.has_vertex_colors || p.colors.has_value();
    has_normals = has_normals || p.normals.has_value();
    some_without_normals = some_without_normals || !p.normals.has_value();
  }

  std::size_t vertex_total = 0, loop_total = 0;
  for (const FlatPrimitive& p : mesh.primitives) {
    vertex_total += p.positions.size() / 3;
    // Rounded down to whole triangles, as the triangle loop ignores leftovers: 8 indices count as
    // 6 loops.
    loop_total += p.indices.size() / 3 * 3;
  }
  std::vector<double> corners;
  FirstSeen<PositionKey, PositionHash> corner_of(std::min(vertex_total, loop_total) + 1);
  std::vector<std::uint32_t> edges;
  FirstSeen<std::uint64_t, EdgeHash> edge_of(loop_total);
  std::vector<std::uint32_t> side_edges;
  std::vector<std::uint32_t> side_materials;
  std::vector<float> loop_uvs, loop_normals;
  std::vector<std::uint8_t> loop_colors;
  side_edges.reserve(loop_total);
  side_materials.reserve(loop_total / 3);
  if (out.has_uvs) loop_uvs.reserve(2 * loop_total);
  if (has_normals) loop_normals.reserve(3 * loop_total);
  if (out.has_vertex_colors) loop_colors.reserve(4 * loop_total);
  SrgbBytes srgb;
  // Counted rather than failed on at once, so that the messages can give totals.
  std::size_t far_corners = 0, far_uvs = 0, degenerate = 0;

  const auto corner_for = [&](const Vec& p) {
    const PositionKey key{key_bits(p.x), key_bits(p.y), key_bits(p.z)};
    // The next number is the count of triples already stored, so a corner's number is also its
    // place in `corners`; the append below must follow at once for a new key.
    const auto [corner, added] = corner_of.find_or_add(key, static_cast<std::uint32_t>(corners.size() / 3));
    if (added) {
      corners.insert(corners.end(), {p.x, p.y, p.z});
      if (far(p.x) || far(p.y) || far(p.z)) ++far_corners;
    }
    return corner;
  };
  const auto edge_for = [&](std::uint32_t a, std::uint32_t b) {
    // Ordering the ends makes both directions one edge: (7, 3) and (3, 7) share the key with 3 in
    // the high half and 7 in the low half.
    if (a > b) std::swap(a, b);
    const std::uint64_t key = (std::uint64_t{a} << 32) | b;
    const auto [edge, added] = edge_of.find_or_add(key, static_cast<std::uint32_t>(edges.size() / 2));
    if (added) edges.insert(edges.end(), {a, b});
    return edge;
  };

  for (const FlatPrimitive& p : mesh.primitives) {
    // The slot's position, not the scene's material index, is stored per triangle. If a key is
    // listed twice, the first slot is used.
    const auto slot_it = std::find(material_slots.begin(), material_slots.end(), p.material);
    if (slot_it == material_slots.end())
      return fail(name + ": a primitive's material is not among the mesh's material slots");
    const auto slot = static_cast<std::uint32_t>(slot_it - material_slots.begin());
    // The sRGB curve once per vertex rather than once per loop.
    std::vector<std::uint8_t> vertex_colors;
    if (p.colors) {
      const std::vector<float>& c = *p.colors;
      vertex_colors.resize(c.size() / 4 * 4);
      for (std::size_t b = 0; b < vertex_colors.size(); b += 4) {
        vertex_colors[b] = srgb(c[b]);
        vertex_colors[b + 1] = srgb(c[b + 1]);
        vertex_colors[b + 2] = srgb(c[b + 2]);
        // Alpha is scaled linearly; the sRGB curve applies only to the three colour components.
        vertex_colors[b + 3] = round_byte(static_cast<double>(c[b + 3]) * 255);
      }
    }
    for (std::size_t t = 0; t + 3 <= p.indices.size(); t += 3) {
      const std::uint32_t v[3] = {p.indices[t], p.indices[t + 1], p.indices[t + 2]};
      const Vec pos[3] = {z_up(p.positions, v[0]), z_up(p.positions, v[1]), z_up(p.positions, v[2])};
      // Braced initialisers are evaluated left to right, so new corners are numbered in the
      // triangle's own order.
      const std::uint32_t c[3] = {corner_for(pos[0]), corner_for(pos[1]), corner_for(pos[2])};
      // Compares corners, not vertex indices, so separate vertices at one position also make a
      // triangle degenerate. Skipping before anything is appended below keeps the side and loop
      // arrays in step; corners already added remain and count towards the limits.
      if (c[0] == c[1] || c[1] == c[2] || c[0] == c[2]) {
        ++degenerate;
        continue;
      }
      // An edge has lost its direction, so the winding lives in the order of the three:
      // neighbouring edges share c[1], then c[2], then c[0].
      side_edges.insert(side_edges.end(), {edge_for(c[0], c[1]), edge_for(c[1], c[2]), edge_for(c[2], c[0])});
      side_materials.push_back(slot);
      Vec flat{0, 0, 0};
      // The cross product of two sides of the turned triangle: (0,0,0), (1,0,0), (0,1,0) gives
      // (0,0,1). Collinear corners give a zero normal.
      if (has_normals && !p.normals) {
        const Vec a{pos[1].x - pos[0].x, pos[1].y - pos[0].y, pos[1].z - pos[0].z};
        const Vec b{pos[2].x - pos[0].x, pos[2].y - pos[0].y, pos[2].z - pos[0].z};
        flat = normalised({a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x});
      }
      for (const std::uint32_t vi : v) {
        if (out.has_uvs) {
          double u = 0, w = 0;
          if (p.uvs) {
            u = at(*p.uvs, 2 * std::size_t{vi});
            // V is flipped, so 0.25 becomes 0.75, and the limit below applies to the flipped
            // value. A primitive without UVs gets (0, 0).
            w = 1 - at(*p.uvs, 2 * std::size_t{vi} + 1);
          }
          if (std::fabs(u) > kMaxUv || std::fabs(w) > kMaxUv) ++far_uvs;
          loop_uvs.insert(loop_uvs.end(), {static_cast<float>(u), static_cast<float>(w)});
        }
        if (has_normals) {
          const Vec n = p.normals ? normalised(z_up(*p.normals, vi)) : flat;
          loop_normals.insert(loop_normals.end(),
                              {static_cast<float>(n.x), static_cast<float>(n.y), static_cast<float>(n.z)});
        }
        if (out.has_vertex_colors) {
          if (p.colors) {
            const std::size_t b = 4 * std::size_t{vi};
            // `vertex_colors` holds whole groups of four only. With 10 floats, vertex 2 starts at
            // 8 and takes the other branch: red and green come from the data, blue and alpha
            // become 0.
            if (b < vertex_colors.size()) {
              loop_colors.insert(loop_colors.end(), vertex_colors.begin() + b, vertex_colors.begin() + b + 4);
            } else {
              loop_colors.insert(loop_colors.end(),
                                 {srgb_byte(at(*p.colors, b)), srgb_byte(at(*p.colors, b + 1)),
                                  srgb_byte(at(*p.colors, b + 2)), round_byte(at(*p.colors, b + 3) * 255)});
            }
          } else {
            // Opaque white for primitives without colours in a mesh that has them elsewhere.
            loop_colors.insert(loop_colors.end(), {255, 255, 255, 255});
          }
        }
      }
    }
  }

  const std::size_t corner_count = corners.size() / 3;
  const std::size_t edge_count = edges.size() / 2;
  const std::size_t side_count = side_materials.size();
  // Also guarantees at least one corner for the bounds below, which start at infinity.
  if (side_count == 0) return fail(name + " has no triangles left to write");
  if (far_corners > 0)
    return fail(name + ": " + std::to_string(far_corners) + " vertex(es) lie more than " +
                js_number_to_string(kMaxCornerDistance) +
                " m from the mesh origin, which QESH cannot store — scale the model down or split it");
  if (far_uvs > 0)
    return fail(name + ": " + std::to_string(far_uvs) + " UV coordinate(s) lie beyond ±" + js_number_to_string(kMaxUv) +
                ", which QESH cannot store");
  const std::pair<std::size_t, const char*> limits[] = {
      {corner_count, "vertices"}, {edge_count, "edges"}, {side_count, "triangles"}};
  for (const auto& [count, word] : limits) {
    // 65535 passes and 65536 fails. Loops need no entry here, being three per triangle.
    if (count > kMaxElements)
      return fail(name + ": " + std::to_string(count) + " " + word + " — QESH addresses at most " +
                  std::to_string(kMaxElements) + "; simplify it further in Models");
  }

  if (degenerate > 0)
    out.warnings.push_back(name + ": " + std::to_string(degenerate) + " degenerate triangle(s) dropped");
  if (has_normals && some_without_normals)
    out.warnings.push_back(name + ": a primitive without normals was given flat ones");

  qesh::QeshModel model;
  model.cornerCount = static_cast<std::uint32_t>(corner_count);
  model.edgeCount = static_cast<std::uint32_t>(edge_count);
  model.sideCount = static_cast<std::uint32_t>(side_count);
  model.loopCount = static_cast<std::uint32_t>(3 * side_count);
  model.corners.assign(corners.begin(), corners.end());
  model.edges.assign(edges.begin(), edges.end());
  model.sideKinds.assign(side_count, 3);
  // One offset more than there are sides, so the last marks the end: two triangles give 0, 3, 6.
  model.sideEdgeOffsets.resize(side_count + 1);
  for (std::size_t s = 0; s <= side_count; ++s) model.sideEdgeOffsets[s] = static_cast<std::uint32_t>(3 * s);
  model.sideEdges.assign(side_edges.begin(), side_edges.end());
  // `side_materials` is emptied by this move; later code must use `side_count`, which was taken
  // before it.
  model.sideAttributes.insert("material", attribute("material", qesh::QeshTypeTag::Int, 1, std::move(side_materials)));
  if (has_normals)
    model.sideAttributes.insert("smooth",
                                attribute("smooth", qesh::QeshTypeTag::BoolPacked, 1, qesh::U8Values(side_count, 1)));
  if (out.has_uvs) model.loopAttributes.insert("UV", attribute("UV", qesh::QeshTypeTag::Uv16, 2, std::move(loop_uvs)));
  if (out.has_vertex_colors)
    model.loopAttributes.insert("Color", attribute("Color", qesh::QeshTypeTag::ColorU8, 4, std::move(loop_colors)));
  if (has_normals)
    model.loopAttributes.insert("Custom Normal",
                                attribute("Custom Normal", qesh::QeshTypeTag::NormalOct, 3, std::move(loop_normals)));
  // Must follow the order of `material_slots`, because the "material" attribute holds positions in
  // that list.
  for (const MaterialKey& key : material_slots) model.materials.push_back(slot_name(key, materials));

  constexpr double kInf = std::numeric_limits<double>::infinity();
  double lo[3] = {kInf, kInf, kInf}, hi[3] = {-kInf, -kInf, -kInf};
  for (std::size_t i = 0; i < model.corners.size(); ++i) {
    const double v = model.corners[i];
    if (v < lo[i % 3]) lo[i % 3] = v;
    if (v > hi[i % 3]) hi[i % 3] = v;
  }
  out.bounds.min = {round6(lo[0]), round6(lo[1]), round6(lo[2])};
  out.bounds.max = {round6(hi[0]), round6(hi[1]), round6(hi[2])};

  const auto back_error = [&name](const std::string& message) {
    return fail(name + ": the .qesh written for it does not read back — " + message);
  };
  auto bytes = qesh::write_qesh(model);
  if (!bytes.ok()) return back_error(bytes.error());
  auto read = qesh::read_qesh(*bytes);
  if (!read.ok()) return back_error(read.error());
  // The triangles themselves are discarded; the conversion only proves that the written bytes can
  // be used as a mesh.
  auto triangles = qesh_to_triangle_mesh(*read);
  if (!triangles.ok()) return back_error(triangles.error());
  out.corner_count = read->cornerCount;
  out.side_count = read->sideCount;
  // Moved last, after reading back has finished with the bytes.
  out.qesh = std::move(*bytes);
  return out;
}

}  // namespace vantolin::core
