// The HUBO mesh record writer: checks, quantised streams, skin-weight bytes, merging of
// vertices that have become byte-identical, and the varint triangles.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "hubo/detail/first_appearance.h"
#include "hubo/detail/le_bytes.h"
#include "hubo/detail/octahedral.h"
#include "hubo/detail/quantized.h"
#include "hubo/detail/writer_parts.h"
#include "hubo/write.h"

namespace hubo {

namespace {

using vantolin::core::fail;

// Turns one mesh into a binary record appended to a byte vector. The input is checked first, then
// every vertex is encoded into one fixed-width key holding its per-vertex streams in their stored
// form. Equal keys merge, the indices are renumbered to the kept vertices, and the streams are cut
// back out of the same keys at the layout's offsets. So merging is judged on the stored bytes, and
// vertices whose floats differ can still become one.
constexpr uint32_t kNoTexture = 0xFFFFFFFF;

std::string num(uint64_t v) { return std::to_string(v); }

// Per axis over every vertex, NaN components skipped; an axis without a number is 0..0.
template <size_t N>
void bounds(std::span<const std::array<float, N>> values, std::array<float, N>& min, std::array<float, N>& max) {
  // The first number on an axis seeds both ends, so the starting zeros never widen the box: 3,
  // NaN, 5 gives 3..5. Infinities do count and make the range infinite.
  for (size_t k = 0; k < N; ++k) {
    bool seen = false;
    float lo = 0, hi = 0;
    for (const auto& v : values) {
      if (std::isnan(v[k])) continue;
      if (!seen || v[k] < lo) lo = v[k];
      if (!seen || v[k] > hi) hi = v[k];
      seen = true;
    }
    min[k] = lo;
    max[k] = hi;
  }
}

// A value within [min, min + range] to its b-bit step; 0 when the range is empty or
// not a number.
uint32_t quantize_in_range(float value, float min, double range, unsigned bits) {
  // The test is negated so that a NaN range also lands here, and a flat axis never reaches the
  // division by zero.
  if (!(range > 0 && std::isfinite(range))) return 0;
  return detail::quantize_unit((double{value} - double{min}) / range, bits);
}

void put_container(uint8_t* at, uint32_t q, unsigned bits, unsigned container) {
  // The step sits in the container's high bits, which is what the decoder's scale factor expects.
  // With 12 bits in 16, q = 0xABC becomes 0xABC0 and is written as C0, AB.
  const uint32_t stored = q << (container - bits);
  at[0] = static_cast<uint8_t>(stored);
  if (container == 16) at[1] = static_cast<uint8_t>(stored >> 8);
}

// Where each per-vertex stream sits inside a vertex's key, and its width.
struct Layout {
  // Streams lie in this order without gaps, so a stream's width is the next offset minus its own,
  // and an absent stream has width 0.
  size_t positions = 0, normals = 0, uvs = 0, colours = 0, joints = 0, weights = 0;
  size_t stride = 0;
};

template <class Stream>
Result<void> check_length(const HuboMesh& m, const std::optional<Stream>& s, std::string_view word) {
  if (s && s->size() != m.positions.size()) {
    return fail(m.name + ": " + num(s->size()) + " " + std::string(word) + " for " + num(m.positions.size()) +
                " vertices");
  }
  return vantolin::core::ok();
}

// Zero is refused here, so a caller for which 0 has a meaning must test for it first.
Result<void> check_bits(const HuboMesh& m, std::string_view stream, uint8_t bits) {
  if (bits < 1 || bits > 16) return fail(m.name + ": " + std::string(stream) + " bits " + num(bits) + ", not 1..=16");
  return vantolin::core::ok();
}

}  // namespace

std::array<uint8_t, 4> weights_to_bytes(const std::array<float, 4>& weights) {
  std::array<double, 4> w{};
  double total = 0;
  for (size_t k = 0; k < 4; ++k) {
    // An infinite weight would make every share NaN: it counts as 0, like a negative one.
    w[k] = std::isfinite(weights[k]) && weights[k] > 0 ? weights[k] : 0.0;
    total += w[k];
  }
  // No usable weight at all binds the vertex fully to its first joint, so the bytes still add up
  // to 255.
  if (!(total > 0)) return {255, 0, 0, 0};
  std::array<int, 4> r{};
  int sum = 0;
  size_t largest = 0;
  for (size_t k = 0; k < 4; ++k) {
    // Rounding each share on its own can miss 255 by a little. Weights 0.5, 0.25, 0.25, 0 give
    // 128, 64, 64, 0, which is 256.
    r[k] = static_cast<int>(std::floor(w[k] / total * 255 + 0.5));
    sum += r[k];
    if (r[k] > r[largest]) largest = k;
  }
  // The largest share absorbs the difference, where it shows least: 128 becomes 127 in that case.
  // On a tie the first of the largest is changed.
  r[largest] += 255 - sum;
  std::array<uint8_t, 4> out{};
  for (size_t k = 0; k < 4; ++k) out[k] = static_cast<uint8_t>(std::clamp(r[k], 0, 255));
  return out;
}

namespace detail {

// Every failure returns before the first put into `out`, so a refused mesh leaves the buffer as it
// was.
Result<void> write_mesh(const HuboMesh& m, const StringTable& strings, std::vector<uint8_t>& out) {
  const size_t vertex_count = m.positions.size();
  if (m.indices.size() % 3 != 0) return fail(m.name + ": " + num(m.indices.size()) + " indices, not whole triangles");
  // Both counts are stored as u32, and vertex numbers are narrowed to u32 during merging.
  if (vertex_count > std::numeric_limits<uint32_t>::max() || m.indices.size() > std::numeric_limits<uint32_t>::max()) {
    return fail(m.name + ": too large");
  }
  // The renumbering below looks up new_index by these values without a check, so each must be in
  // range here. A mesh without vertices can only have an empty index list.
  for (const uint32_t index : m.indices) {
    if (index >= vertex_count)
      return fail(m.name + ": index " + num(index) + ", but " + num(vertex_count) + " vertices");
  }
  if (auto r = check_length(m, m.normals, "normals"); !r) return r;
  if (auto r = check_length(m, m.uvs, "uvs"); !r) return r;
  if (auto r = check_length(m, m.colours, "colours"); !r) return r;
  if (auto r = check_length(m, m.joints, "joints"); !r) return r;
  if (auto r = check_length(m, m.weights, "weights"); !r) return r;
  // Position bits of 0 mean raw f32 and must pass, so check_bits is called only when the value is
  // already too large and yields the message.
  if (m.position_bits > 16) return check_bits(m, "position", m.position_bits);

  const bool shipped = m.normal_mode == NormalMode::Shipped;
  if (m.normal_mode != NormalMode::None && m.normal_mode != NormalMode::Rebuild && !shipped) {
    return fail(m.name + ": normal mode " + num(static_cast<uint8_t>(m.normal_mode)));
  }
  if (shipped) {
    if (auto r = check_bits(m, "normal", m.normal_bits); !r) return r;
    if (!m.normals) return fail(m.name + ": normals shipped, but the mesh has none");
  }
  if (m.uvs) {
    if (auto r = check_bits(m, "uv", m.uv_bits); !r) return r;
  }

  // One colour for the whole mesh when every entry is the first.
  bool one_colour = false;
  // An empty colour list is left out because front() needs an entry; it then counts as vertex
  // colours with nothing to write.
  if (m.colours && !m.colours->empty()) {
    one_colour = true;
    for (const auto& c : *m.colours) one_colour = one_colour && c == m.colours->front();
  }
  const bool vertex_colours = m.colours && !one_colour;
  uint8_t joint_width = 0;
  if (m.joints) {
    joint_width = 1;
    for (const auto& j : *m.joints) {
      for (const uint16_t index : j) {
        // One index above 255 widens the joints of the whole mesh, since a stream has a single
        // width.
        if (index > 255) joint_width = 2;
      }
    }
  }
  const unsigned normal_container = m.normal_bits > 8 ? 16 : 8;
  const unsigned uv_container = m.uv_bits > 8 ? 16 : 8;

  Layout l;
  l.positions = 0;
  // Quantised positions take three 16-bit values even at 8 bits or fewer, unlike normals and UVs.
  // With 14-bit positions, 8-bit shipped normals, 12-bit UVs, byte joints and weights, the offsets
  // are 0, 6, 8, 12, 12, 16 and the stride is 20.
  l.normals = l.positions + (m.position_bits == 0 ? 12 : 6);
  l.uvs = l.normals + (shipped ? 2 * normal_container / 8 : 0);
  l.colours = l.uvs + (m.uvs ? 2 * uv_container / 8 : 0);
  l.joints = l.colours + (vertex_colours ? 4 : 0);
  l.weights = l.joints + size_t{joint_width} * 4;
  l.stride = l.weights + (m.weights ? 4 : 0);

  std::array<float, 3> pmin{}, pmax{};
  bounds<3>(m.positions, pmin, pmax);
  std::array<float, 2> umin{}, umax{};
  if (m.uvs) bounds<2>(*m.uvs, umin, umax);
  std::array<double, 3> prange{};
  // Subtracting as doubles keeps the range finite even when the two floats lie at opposite ends of
  // the float range.
  for (size_t k = 0; k < 3; ++k) prange[k] = double{pmax[k]} - double{pmin[k]};
  std::array<double, 2> urange{};
  for (size_t k = 0; k < 2; ++k) urange[k] = double{umax[k]} - double{umin[k]};

  // Each vertex's bytes in the streams written per vertex, back to back: its merge key and,
  // cut at the layout's offsets, what each stream holds for it.
  std::vector<uint8_t> keys(vertex_count * l.stride);
  for (size_t v = 0; v < vertex_count; ++v) {
    uint8_t* key = keys.data() + v * l.stride;
    const auto& p = m.positions[v];
    if (m.position_bits == 0) {
      // Raw floats are compared as bits later, so 0.0 and -0.0 stay separate vertices.
      std::memcpy(key + l.positions, p.data(), 12);
    } else {
      for (size_t k = 0; k < 3; ++k) {
        put_container(key + l.positions + 2 * k, quantize_in_range(p[k], pmin[k], prange[k], m.position_bits),
                      m.position_bits, 16);
      }
    }
    if (shipped) {
      const auto uv = octahedral_encode((*m.normals)[v]);
      for (size_t k = 0; k < 2; ++k) {
        put_container(key + l.normals + k * normal_container / 8,
                      quantize_unit((double{uv[k]} + 1) * 0.5, m.normal_bits), m.normal_bits, normal_container);
      }
    }
    if (m.uvs) {
      const auto& uv = (*m.uvs)[v];
      for (size_t k = 0; k < 2; ++k) {
        put_container(key + l.uvs + k * uv_container / 8, quantize_in_range(uv[k], umin[k], urange[k], m.uv_bits),
                      m.uv_bits, uv_container);
      }
    }
    if (vertex_colours) std::memcpy(key + l.colours, (*m.colours)[v].data(), 4);
    if (m.joints) {
      for (size_t k = 0; k < 4; ++k) {
        const uint16_t j = (*m.joints)[v][k];
        if (joint_width == 1) {
          key[l.joints + k] = static_cast<uint8_t>(j);
        } else {
          key[l.joints + 2 * k] = static_cast<uint8_t>(j);
          key[l.joints + 2 * k + 1] = static_cast<uint8_t>(j >> 8);
        }
      }
    }
    if (m.weights) {
      const auto w = weights_to_bytes((*m.weights)[v]);
      std::memcpy(key + l.weights, w.data(), 4);
    }
  }

  // Vertices with equal keys merge; kept vertices are numbered by first appearance.
  std::vector<uint32_t> new_index(vertex_count);
  std::vector<uint32_t> kept;
  {
    std::vector<uint64_t> hashes(vertex_count);
    for (size_t v = 0; v < vertex_count; ++v) hashes[v] = hash_bytes(keys.data() + v * l.stride, l.stride);
    FirstAppearance table(vertex_count);
    for (size_t v = 0; v < vertex_count; ++v) {
      // The slot of a vertex some steps ahead is requested early, so that its lookup is less
      // likely to wait for memory.
      if (v + kPrefetchAhead < vertex_count) table.prefetch(hashes[v + kPrefetchAhead]);
      const uint8_t* key = keys.data() + v * l.stride;
      // Equal hashes alone don't prove equal vertices, so the key bytes decide.
      const uint32_t first = table.find_or_add(hashes[v], static_cast<uint32_t>(v), [&](uint32_t u) {
        return std::memcmp(keys.data() + size_t{u} * l.stride, key, l.stride) == 0;
      });
      // Getting v itself back means the key is new. Otherwise `first` is an earlier vertex whose
      // number is already set. Keys A, B, A, C give new_index 0, 1, 0, 2 and kept 0, 1, 3.
      if (first == v) {
        new_index[v] = static_cast<uint32_t>(kept.size());
        kept.push_back(static_cast<uint32_t>(v));
      } else {
        new_index[v] = new_index[first];
      }
    }
  }
  std::vector<uint32_t> indices(m.indices.size());
  // Triangles whose corners have merged are still kept, so the index count written below stays
  // that of the input.
  for (size_t i = 0; i < indices.size(); ++i) indices[i] = new_index[m.indices[i]];
  const std::vector<uint8_t> index_bytes = encode_indices(indices);

  uint8_t flags = 0;
  if (shipped) flags |= 1;
  if (m.uvs) flags |= 2;
  if (vertex_colours) flags |= 4;
  if (one_colour) flags |= 8;
  if (m.joints) flags |= 16;
  if (m.weights) flags |= 32;

  put_u32(out, strings.index_of(m.name));
  put_u32(out, strings.index_of(m.material));
  put_u32(out, static_cast<uint32_t>(kept.size()));
  put_u32(out, static_cast<uint32_t>(m.indices.size()));
  put_u8(out, flags);
  put_u8(out, m.position_bits);
  put_u8(out, static_cast<uint8_t>(m.normal_mode));
  put_u8(out, shipped ? m.normal_bits : 0);
  put_u8(out, m.uvs ? m.uv_bits : 0);
  put_u8(out, joint_width);
  // Fills the 22 bytes so far up to 24, so the f32 that follows starts at a multiple of 4 within
  // the record.
  put_u16(out, 0);
  put_f32(out, m.normal_mode == NormalMode::Rebuild ? m.crease : 0.0f);
  put_u32(out, m.texture ? *m.texture : kNoTexture);
  put_f32(out, m.cutoff);
  put_floats(out, pmin);
  put_floats(out, pmax);
  if (m.uvs) {
    put_floats(out, std::array<float, 4>{umin[0], umin[1], umax[0], umax[1]});
  }
  if (one_colour) put_bytes(out, m.colours->front());
  // The varints have no fixed size per index, so their total length is written ahead of the
  // streams.
  put_u32(out, static_cast<uint32_t>(index_bytes.size()));

  auto put_stream = [&](size_t offset, size_t width) {
    if (width == 0) return;
    pad_to_4(out);
    // An offset is kept rather than a pointer, because the resize may move the buffer.
    const size_t at = out.size();
    out.resize(at + kept.size() * width);
    for (size_t i = 0; i < kept.size(); ++i) {
      std::memcpy(out.data() + at + i * width, keys.data() + size_t{kept[i]} * l.stride + offset, width);
    }
  };
  put_stream(l.positions, l.normals - l.positions);
  put_stream(l.normals, l.uvs - l.normals);
  put_stream(l.uvs, l.colours - l.uvs);
  put_stream(l.colours, l.joints - l.colours);
  put_stream(l.joints, l.weights - l.joints);
  put_stream(l.weights, l.stride - l.weights);
  put_bytes(out, index_bytes);
  return vantolin::core::ok();
}

}  // namespace detail

}  // namespace hubo
