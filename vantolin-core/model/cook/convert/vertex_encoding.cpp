// Baking a primitive into one HUBO mesh per placement: the transform (winding kept under
// mirrors), vertex-cache order, and the fewest bits per stream that meet the tolerances.
#include <algorithm>
#include <cmath>
#include <limits>

#include "hubo/helpers.h"
#include "vantolin-core/model/cook/convert/steps.h"
#include "vantolin-core/model/meshopt/vertex_cache.h"

namespace vantolin::core::cook_detail {

namespace {

// Turns one primitive's streams and a placement matrix into a mesh whose bit counts are settled,
// along with the facts needed to measure its error later. The order in encode_mesh matters:
// positions and normals are transformed first, unused vertices are dropped next, and the extents
// and normal angles that decide the bit counts are taken from what remains. Nothing is quantised
// here; the float streams go out beside the chosen counts. The helpers above encode_mesh hold no
// state and each turn a tolerance into a bit count or an error.
std::uint8_t clamp_bits(std::uint8_t n) { return std::clamp<std::uint8_t>(n, 1, 16); }

// max - min over the finite-or-infinite values, NaN skipped; 0 when there are none.
template <class Vec>
double extent(const std::vector<Vec>& values, std::size_t axis) {
  // The inverted start, lo at +infinity and hi at -infinity, is what lets the last line recognise
  // that no value was taken.
  double lo = std::numeric_limits<double>::infinity(), hi = -lo;
  for (const Vec& v : values) {
    const double x = v[axis];
    if (std::isnan(x)) continue;
    lo = std::min(lo, x);
    hi = std::max(hi, x);
  }
  return hi < lo ? 0.0 : hi - lo;
}

// The first n in 1..15 whose half step is within the tolerance; 16 otherwise.
std::uint8_t range_bits(double range, double tolerance) {
  // A flat, NaN or infinite range gets a single bit, and this test also keeps such a range out of
  // the division below.
  if (!(range > 0) || !std::isfinite(range)) return 1;
  if (!(tolerance > 0)) return 16;
  for (std::uint8_t n = 1; n <= 15; ++n) {
    // Rounding to the nearest of 2^n - 1 steps is off by at most half a step. For range 1 and
    // tolerance 0.25/1024, 11 bits give 0.5/2047, just too coarse, so the answer is 12.
    if (tolerance >= (range / (std::ldexp(1.0, n) - 1)) * 0.5) return n;
  }
  return 16;
}

// Rebuilds a stream so that new vertex i takes the value of old vertex old_of_new[i]. The result
// has one entry per kept vertex, so a shorter list also drops vertices. An absent stream stays
// absent.
template <class T>
void reorder(std::optional<std::vector<T>>& stream, const std::vector<std::uint32_t>& old_of_new) {
  if (!stream) return;
  std::vector<T> out(old_of_new.size());
  for (std::size_t i = 0; i < old_of_new.size(); ++i) out[i] = (*stream)[old_of_new[i]];
  *stream = std::move(out);
}

}  // namespace

// The error is half a step on each axis combined as a 3D length, the worst case at a cell's
// centre. Extents 2, 0, 0 with tolerance 0.0005 need at least 2000 steps, so 11 bits (2047 steps)
// is returned. No value comes back when 16 bits are still too coarse.
std::optional<std::uint8_t> position_bits_for_tolerance(double x, double y, double z, double tolerance) {
  for (std::uint8_t n = 1; n <= 16; ++n) {
    const double steps = std::ldexp(1.0, n) - 1;
    const double ex = x / steps * 0.5, ey = y / steps * 0.5, ez = z / steps * 0.5;
    if (tolerance >= std::sqrt((ex * ex + ey * ey) + ez * ez)) return n;
  }
  return std::nullopt;
}

// Encodes the normal at the given bit count, decodes it with the library's own decoder and
// measures the angle between the two. A zero-length normal reports 0, so it never pushes the
// search in encode_mesh to more bits.
double octahedral_error_degrees(const std::array<float, 3>& n, std::uint8_t bits) {
  const double x = n[0], y = n[1], z = n[2];
  const double s = (std::abs(x) + std::abs(y)) + std::abs(z);
  double u = 0, v = 0;
  if (s != 0) {
    u = x / s;
    v = y / s;
    if (z < 0) {
      // The lower half of the octahedron folds over the outer corners of the square. Both results
      // need the unfolded u and v, hence the temporaries. The normal (0, 0, -1) has u = v = 0 and
      // lands on the corner (1, 1).
      const double fu = (1 - std::abs(v)) * (u < 0 ? -1.0 : 1.0);
      const double fv = (1 - std::abs(u)) * (v < 0 ? -1.0 : 1.0);
      u = fu;
      v = fv;
    }
  }
  const double uf = static_cast<float>(u), vf = static_cast<float>(v);
  const double m = std::ldexp(1.0, bits) - 1;
  const double qu = std::clamp(std::floor(((uf + 1) * 0.5) * m + 0.5), 0.0, m);
  const double qv = std::clamp(std::floor(((vf + 1) * 0.5) * m + 0.5), 0.0, m);
  // The codes are moved to the top of an 8-bit or 16-bit field before decoding: 6 bits shift by 2,
  // 12 bits shift by 4.
  const int k = bits <= 8 ? 8 - bits : 16 - bits;
  const auto dec =
      hubo::decode_octahedral_normal(static_cast<std::uint32_t>(qu) << k, static_cast<std::uint32_t>(qv) << k, bits);
  const double ln = std::sqrt((x * x + y * y) + z * z);
  const double ld = std::sqrt((dec[0] * dec[0] + dec[1] * dec[1]) + dec[2] * dec[2]);
  if (ln == 0 || ld == 0) return 0;
  const double c = ((x * dec[0] + y * dec[1]) + z * dec[2]) / (ln * ld);
  return std::acos(std::clamp(c, -1.0, 1.0)) * 57.29577951308232;
}

// Indices must lie below the position count, and every stream present must cover all vertices,
// because the reordering reads them all through the same index list.
EncodedMesh encode_mesh(const PrimitiveStreams& streams, const Mat4& m, const std::string& name,
                        const MaterialChoice& material, const HuboSettings& settings,
                        std::span<const double> bone_scales) {
  hubo::HuboMesh mesh;
  mesh.name = name;
  mesh.material = material.name;
  mesh.uvs = streams.uvs;
  mesh.colours = streams.colours;
  mesh.joints = streams.joints;
  mesh.weights = streams.weights;
  mesh.indices = streams.indices;

  // 1. The transform, in f64 on the f32 inputs.
  const double det =
      m[0] * (m[5] * m[10] - m[9] * m[6]) - m[4] * (m[1] * m[10] - m[9] * m[2]) + m[8] * (m[1] * m[6] - m[5] * m[2]);
  mesh.positions.resize(streams.positions.size());
  for (std::size_t i = 0; i < streams.positions.size(); ++i) {
    const double x = streams.positions[i][0], y = streams.positions[i][1], z = streams.positions[i][2];
    double w = m[3] * x + m[7] * y + m[11] * z + m[15];
    // A zero w would divide by zero, so such a point is kept undivided.
    if (w == 0) w = 1;
    for (int r = 0; r < 3; ++r) {
      mesh.positions[i][r] = static_cast<float>((m[r] * x + m[4 + r] * y + m[8 + r] * z + m[12 + r]) / w);
    }
  }
  if (streams.normals) {
    // The cofactor matrix: det(A) times the inverse transpose, defined for singular blocks too.
    const double a = m[0], b = m[4], c = m[8], d = m[1], e = m[5], f = m[9], g = m[2], h = m[6], k = m[10];
    const double cof[3][3] = {{e * k - f * h, -(d * k - f * g), d * h - e * g},
                              {-(b * k - c * h), a * k - c * g, -(a * h - b * g)},
                              {b * f - c * e, -(a * f - c * d), a * e - b * d}};
    // The cofactor matrix carries the sign of the determinant, which would turn normals inward
    // under a mirror. For a scale of (-1, 1, 1) the cofactors are diag(1, -1, -1); with the sign
    // applied they become diag(-1, 1, 1), and the normal (1, 0, 0) correctly becomes (-1, 0, 0).
    const double sign = det < 0 ? -1.0 : 1.0;
    std::vector<std::array<float, 3>> normals(streams.normals->size());
    for (std::size_t i = 0; i < normals.size(); ++i) {
      const auto& n = (*streams.normals)[i];
      double out[3];
      for (int r = 0; r < 3; ++r) out[r] = sign * (cof[r][0] * n[0] + cof[r][1] * n[1] + cof[r][2] * n[2]);
      const double len2 = out[0] * out[0] + out[1] * out[1] + out[2] * out[2];
      if (len2 > 0) {
        const double len = std::sqrt(len2);
        normals[i] = {static_cast<float>(out[0] / len), static_cast<float>(out[1] / len),
                      static_cast<float>(out[2] / len)};
      } else {
        // A flattening transform can reduce a normal to zero length; the source normal then stays
        // rather than dividing by zero.
        normals[i] = n;
      }
    }
    mesh.normals = std::move(normals);
  }
  // A mirror reverses the turn of each triangle, so swapping two corners keeps its front face on
  // the side of the normals.
  if (det < 0 && mesh.indices.size() >= 3) {
    for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) std::swap(mesh.indices[t + 1], mesh.indices[t + 2]);
  }

  // 2. Vertex-cache order; vertices no triangle uses are dropped.
  if (settings.reorder == Reorder::VertexCache) {
    const auto vertex_count = static_cast<std::uint32_t>(mesh.positions.size());
    mesh.indices = optimize_vertex_cache(mesh.indices, vertex_count);
    constexpr std::uint32_t kUnset = std::numeric_limits<std::uint32_t>::max();
    std::vector<std::uint32_t> new_of_old(vertex_count, kUnset);
    std::vector<std::uint32_t> old_of_new;
    for (std::uint32_t& index : mesh.indices) {
      // Vertices are numbered by first use in the new triangle order. Indices 7 2 5 5 2 9 become 0
      // 1 2 2 1 3, and old_of_new becomes 7 2 5 9.
      if (new_of_old[index] == kUnset) {
        new_of_old[index] = static_cast<std::uint32_t>(old_of_new.size());
        old_of_new.push_back(index);
      }
      index = new_of_old[index];
    }
    std::optional<std::vector<std::array<float, 3>>> positions(std::move(mesh.positions));
    reorder(positions, old_of_new);
    mesh.positions = std::move(*positions);
    reorder(mesh.normals, old_of_new);
    reorder(mesh.uvs, old_of_new);
    reorder(mesh.colours, old_of_new);
    reorder(mesh.joints, old_of_new);
    reorder(mesh.weights, old_of_new);
  }

  // 3. Normal encoding.
  std::optional<std::vector<std::array<float, 3>>> source_normals = mesh.normals;
  const auto& normals_setting = settings.normals.value;
  if (!mesh.normals) {
    if (std::holds_alternative<NormalPrecision::None>(normals_setting)) {
      mesh.normal_mode = hubo::NormalMode::None;
    } else {
      mesh.normal_mode = hubo::NormalMode::Rebuild;
      mesh.crease = 0;
    }
  } else if (const auto* bits = std::get_if<NormalPrecision::Bits>(&normals_setting)) {
    mesh.normal_mode = hubo::NormalMode::Shipped;
    mesh.normal_bits = clamp_bits(bits->count);
  } else if (const auto* rebuild = std::get_if<NormalPrecision::Rebuild>(&normals_setting)) {
    mesh.normal_mode = hubo::NormalMode::Rebuild;
    mesh.crease = static_cast<float>(std::isnan(rebuild->crease) ? 0.0 : std::clamp(rebuild->crease, 0.0, 180.0));
  } else if (const auto* degrees = std::get_if<NormalPrecision::Degrees>(&normals_setting)) {
    mesh.normal_mode = hubo::NormalMode::Shipped;
    const std::uint8_t start = hubo::rotation_bits_for_degrees(static_cast<float>(degrees->value));
    std::uint8_t chosen = start;
    // The library's estimate is only a starting point: bits are added until every normal of this
    // mesh holds the angle. If no smaller count does, the loop runs out with chosen at 16.
    if (start < 16 && !mesh.normals->empty()) {
      for (chosen = start; chosen < 16; ++chosen) {
        const bool all_hold = std::all_of(mesh.normals->begin(), mesh.normals->end(), [&](const auto& n) {
          return octahedral_error_degrees(n, chosen) <= degrees->value;
        });
        if (all_hold) break;
      }
    }
    mesh.normal_bits = chosen;
  } else {
    mesh.normal_mode = hubo::NormalMode::None;
  }
  if (mesh.normal_mode != hubo::NormalMode::Shipped) mesh.normals.reset();

  // 4. How much the bones can enlarge a position error.
  double position_scale = 1;
  if (mesh.joints && mesh.weights) {
    double largest = 0;
    for (std::size_t v = 0; v < mesh.joints->size(); ++v) {
      for (int k = 0; k < 4; ++k) {
        const std::uint16_t bone = (*mesh.joints)[v][k];
        // Only bones that really pull on a vertex count, and a bone index beyond the scales is
        // passed over. If nothing usable is found, the scale stays 1.
        if ((*mesh.weights)[v][k] > 0 && bone < bone_scales.size() && bone_scales[bone] > largest) {
          largest = bone_scales[bone];
        }
      }
    }
    if (largest > 0 && std::isfinite(largest)) position_scale = largest;
  }

  // 5. Position bits.
  const double ex = extent(mesh.positions, 0), ey = extent(mesh.positions, 1), ez = extent(mesh.positions, 2);
  const auto& positions_setting = settings.positions.value;
  if (const auto* bits = std::get_if<PositionPrecision::Bits>(&positions_setting)) {
    // The clamp keeps an explicit count from being 0, the value the other branches use when no
    // count from 1 to 16 applies.
    mesh.position_bits = clamp_bits(bits->count);
  } else if (const auto* mm = std::get_if<PositionPrecision::Millimetres>(&positions_setting)) {
    // The tolerance applies after the bones have scaled the mesh, so it is divided by that scale
    // and then taken from millimetres to metres: 0.5 mm under a scale of 2 leaves 0.00025.
    mesh.position_bits = position_bits_for_tolerance(ex, ey, ez, mm->value / position_scale / 1000).value_or(0);
  } else {
    mesh.position_bits = 0;
  }

  // 6. UV bits.
  if (!mesh.uvs) {
    mesh.uv_bits = 16;
  } else if (const auto* bits = std::get_if<UvPrecision::Bits>(&settings.uvs.value)) {
    mesh.uv_bits = clamp_bits(bits->count);
  } else {
    const double texels = std::get<UvPrecision::Texels>(settings.uvs.value).value;
    // The texel tolerance becomes a UV distance through the texture size. An unknown size counts
    // as 1024, and a known size of 0 as 1 to keep the division defined.
    const double size =
        material.texture_size_known ? (material.texture_size == 0 ? 1.0 : material.texture_size) : 1024.0;
    mesh.uv_bits = range_bits(std::max(extent(*mesh.uvs, 0), extent(*mesh.uvs, 1)), texels / size);
  }

  // 7. Assembly.
  mesh.texture = material.texture;
  mesh.cutoff = material.texture ? material.cutoff : 0.0f;
  MeshSource source;
  source.source_normals = std::move(source_normals);
  // The cook multiplies measured position errors by this same scale, so the reported error and the
  // tolerance use the same measure.
  source.position_scale = position_scale;
  source.texture_size = material.texture_size_known ? material.texture_size : 1024;
  source.texture_size_known = material.texture_size_known;
  return EncodedMesh{std::move(mesh), std::move(source)};
}

}  // namespace vantolin::core::cook_detail
