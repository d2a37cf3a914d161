// The HUBO mesh record reader: the fixed part and its checks, the vertex streams with their
// decoding parameters, and the varint triangles.
#include <bit>
#include <cstring>
#include <string>

#include "ferrowind/detail/texts.h"
#include "hubo/detail/le_bytes.h"
#include "hubo/detail/quantized.h"
#include "hubo/detail/reader_parts.h"
#include "hubo/read.h"

namespace hubo::detail {

namespace {

using vantolin::core::fail;

// Reads one mesh record in byte order: name and material, counts, the fixed fields, bounds, the
// vertex streams and finally the varint triangles. The flags and bit counts decide which streams
// follow and how wide they are, so they are validated against each other before any stream is
// read. Streams are moved into the StoredMesh only once the cursor is known to be good, and
// indices are checked against the vertex count last. On success the cursor stands just after the
// triangles, ready for the next record.
constexpr uint8_t kShippedNormals = 1, kUvs = 2, kVertexColours = 4, kOneColour = 8, kJoints = 16, kWeights = 32;
// Each flag is one bit, so any value of 64 or more has a bit set that this reader does not know.
constexpr uint8_t kFirstUnknownFlag = 64;
constexpr uint32_t kNoTexture = 0xFFFFFFFF;

std::string num(uint64_t v) { return std::to_string(v); }

// 8 bits still fit the 8-bit container; 9 need the 16-bit one.
unsigned container_for(uint8_t bits) { return bits > 8 ? 16 : 8; }

// A stream of two components per vertex (normals, UVs) in the container its bits need,
// decoding to min..max.
QuantizedStream read_pairs(SectionCursor& c, uint64_t vertices, uint8_t bits, std::array<float, 2> min,
                           std::array<float, 2> max) {
  // Does not check the cursor itself: after a failed read the result is unusable, so callers test
  // ok() before keeping it.
  c.skip_padding();
  QuantizedStream q;
  q.container = static_cast<uint8_t>(container_for(bits));
  q.values = c.read_stream_values(vertices * 2, q.container);
  q.bits = bits;
  q.offset = {min[0], min[1]};
  for (int k = 0; k < 2; ++k) q.scale.push_back(quantized_scale(double{max[k]} - double{min[k]}, bits, q.container));
  return q;
}

}  // namespace

// The cursor's context stays set to this mesh on return, and the caller resets it.
Result<StoredMesh> read_mesh(SectionCursor& c, std::span<const std::string> strings) {
  c.set_context("mesh");
  // Until the name is known, failures can only say "mesh"; from then on they carry the name.
  const std::string* name = lookup_string(c, strings, c.read_u32());
  if (!c.ok()) return c.failure();
  const std::string context = "mesh " + *name;
  c.set_context(context);
  const std::string* material = lookup_string(c, strings, c.read_u32());
  if (!c.ok()) return c.failure();

  StoredMesh mesh;
  mesh.name = *name;
  mesh.material = *material;
  const uint32_t vertex_count = c.read_u32();
  const uint32_t index_count = c.read_u32();
  if (!c.ok()) return c.failure();
  if (index_count % 3 != 0) return fail(context + ": " + num(index_count) + " indices, not whole triangles");

  const uint8_t flags = c.read_u8();
  const uint8_t position_bits = c.read_u8();
  const uint8_t normal_mode = c.read_u8();
  const uint8_t normal_bits = c.read_u8();
  const uint8_t uv_bits = c.read_u8();
  const uint8_t joint_width = c.read_u8();
  const uint16_t reserved = c.read_u16();
  const float crease = c.read_f32();
  const uint32_t texture = c.read_u32();
  const float cutoff = c.read_f32();
  if (!c.ok()) return c.failure();

  // The negated form also refuses NaN.
  if (!(cutoff >= 0 && cutoff <= 1)) {
    return fail(context + ": cutoff " + ferrowind::detail::plain_float_text(cutoff) + ", not 0..=1");
  }
  if (flags >= kFirstUnknownFlag || reserved != 0) return fail(context + ": unknown mask bits or a reserved field set");
  if (position_bits > 16) return fail(context + ": position bits " + num(position_bits));
  const bool shipped_block = (flags & kShippedNormals) != 0;
  // Mode, flag and bits must agree: None and Rebuild need the normals flag clear and 0 bits,
  // Shipped needs the flag set and 1 to 16 bits. Otherwise a normals stream could be read where
  // none belongs, shifting everything after it.
  if (normal_mode == uint8_t(NormalMode::None) || normal_mode == uint8_t(NormalMode::Rebuild)) {
    if (shipped_block || normal_bits != 0) {
      return fail(context + ": normals stored, but its normal mode is " + num(normal_mode));
    }
  } else if (normal_mode == uint8_t(NormalMode::Shipped)) {
    if (!shipped_block || normal_bits < 1 || normal_bits > 16) {
      return fail(context + ": shipped normals without their block or bits");
    }
  } else {
    return fail(context + ": normal mode " + num(normal_mode));
  }
  // A NaN crease is refused here as well, since it does not compare equal to 0.
  if (normal_mode != uint8_t(NormalMode::Rebuild) && !(crease == 0)) {
    return fail(context + ": a crease angle, but its normals are not rebuilt");
  }
  const bool has_uvs = (flags & kUvs) != 0;
  if (has_uvs ? (uv_bits < 1 || uv_bits > 16) : uv_bits != 0) {
    return fail(context + ": uv bits " + num(uv_bits) + " against its mask");
  }
  if ((flags & kVertexColours) && (flags & kOneColour)) return fail(context + ": colours both per vertex and one");
  const bool has_joints = (flags & kJoints) != 0;
  if (has_joints ? (joint_width != 1 && joint_width != 2) : joint_width != 0) {
    return fail(context + ": joint width " + num(joint_width) + " against its mask");
  }

  const auto min = c.read_vec3();
  const auto max = c.read_vec3();
  // Laid out as minimum u, minimum v, maximum u, maximum v. The bounds and the single colour take
  // no bytes when their flag is clear, so these reads must keep their order and conditions.
  std::array<float, 4> uv_bounds{};
  if (has_uvs) uv_bounds = c.read_vec4();
  std::array<uint8_t, 4> one_colour{};
  if (flags & kOneColour) {
    const auto b = c.take_bytes(4);
    if (c.ok()) std::memcpy(one_colour.data(), b.data(), 4);
  }
  const uint32_t index_bytes = c.read_u32();
  if (!c.ok()) return c.failure();

  // Widened so the byte counts below cannot wrap: 400,000,000 vertices of 12 bytes are
  // 4,800,000,000, beyond 32 bits.
  const uint64_t vertices = vertex_count;
  c.skip_padding();
  // 0 bits means raw little-endian floats, three per vertex; the bounds are still present in the
  // record but not used. The take must succeed before the resize, so a false vertex count fails
  // before it allocates.
  if (position_bits == 0) {
    const auto b = c.take_bytes(vertices * 12);
    if (!c.ok()) return c.failure();
    FloatPositions f;
    f.values.resize(vertices * 3);
    for (size_t i = 0; i < f.values.size(); ++i) f.values[i] = std::bit_cast<float>(le32(b.data() + 4 * i));
    mesh.positions = std::move(f);
  } else {
    QuantizedStream q;
    // Positions use the 16-bit container even at 8 bits or fewer, unlike normals and UVs, and the
    // scale has to be computed for that same container.
    q.values = c.read_stream_values(vertices * 3, 16);
    if (!c.ok()) return c.failure();
    q.bits = position_bits;
    q.container = 16;
    q.offset = {min[0], min[1], min[2]};
    for (int k = 0; k < 3; ++k) q.scale.push_back(quantized_scale(double{max[k]} - double{min[k]}, position_bits, 16));
    mesh.positions = std::move(q);
  }
  if (shipped_block) {
    // Octahedral coordinates in -1..1.
    QuantizedStream q = read_pairs(c, vertices, normal_bits, {-1, -1}, {1, 1});
    if (!c.ok()) return c.failure();
    mesh.normals = std::move(q);
  }
  if (has_uvs) {
    QuantizedStream q = read_pairs(c, vertices, uv_bits, {uv_bounds[0], uv_bounds[1]}, {uv_bounds[2], uv_bounds[3]});
    if (!c.ok()) return c.failure();
    mesh.uvs = std::move(q);
  }
  if (flags & kVertexColours) {
    c.skip_padding();
    const auto b = c.take_bytes(vertices * 4);
    if (!c.ok()) return c.failure();
    mesh.colours = VertexColours{std::vector<uint8_t>(b.begin(), b.end())};
  } else if (flags & kOneColour) {
    mesh.colours = OneColour{one_colour};
  }
  if (has_joints) {
    c.skip_padding();
    // Four joints per vertex; joint_width counts bytes, while the container size is in bits.
    mesh.joints = c.read_stream_values(vertices * 4, joint_width == 1 ? 8 : 16);
    if (!c.ok()) return c.failure();
    mesh.joint_width = joint_width;
  }
  if (flags & kWeights) {
    c.skip_padding();
    const auto b = c.take_bytes(vertices * 4);
    if (!c.ok()) return c.failure();
    for (size_t v = 0; v < vertices; ++v) {
      // The bytes are promoted to int, so the sum cannot wrap round to 255: 128 + 64 + 63 + 0
      // passes, while four zeros are refused.
      if (b[4 * v] + b[4 * v + 1] + b[4 * v + 2] + b[4 * v + 3] != 255) {
        return fail(context + ": a vertex's weights do not sum to 255");
      }
    }
    mesh.weights = std::vector<uint8_t>(b.begin(), b.end());
  }

  // The varints are single bytes, so no padding is skipped before them.
  const auto data = c.take_bytes(index_bytes);
  if (!c.ok()) return c.failure();
  auto indices = decode_indices(data, index_count);
  if (!indices) return fail(context + ": " + indices.error());
  // decode_indices only guarantees values that fit 32 bits; the vertex limit is enforced here,
  // before the indices go into MeshIndices, which can hold them in 16 bits. A mesh with no
  // vertices passes only if it has no indices.
  for (const uint32_t index : *indices) {
    if (index >= vertex_count) {
      return fail(context + ": index " + num(index) + ", but " + num(vertex_count) + " vertices");
    }
  }

  mesh.vertex_count = vertex_count;
  mesh.indices = MeshIndices::for_vertex_count(std::move(*indices), vertex_count);
  if (texture != kNoTexture) mesh.texture = texture;
  mesh.cutoff = cutoff;
  // The crease matters only in this mode; in the others it was checked to be 0 and is dropped.
  if (normal_mode == uint8_t(NormalMode::Rebuild)) mesh.apply_normal_rebuild(crease);
  return mesh;
}

}  // namespace hubo::detail
