// UV maps read from QESH meshes, and edited UVs written back into a mesh's "UV" attribute.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <variant>

#include "foundation/number_text.h"
#include "vantolin-core/model/qesh/uv.h"

namespace vantolin::core {

namespace {

// Converts between a QESH mesh and the flat arrays of a UV map. Reading tolerates short or
// inconsistent mesh data by filling with zeros and clamping offsets, then hands the arrays to
// build_uv_map. Writing back is strict: replace_uv_attribute checks the count and each component
// before it returns an edited copy of the model. Between the two, set_vertex_uv changes a vertex
// and its corners together.
std::uint16_t material_id(std::optional<double> value) {
  const double x = value.value_or(std::numeric_limits<double>::quiet_NaN());
  if (!std::isfinite(x)) return 0;
  const double t = std::trunc(x);
  std::int64_t whole;
  // The literal rounds to 2^63 as a double, so values that reach the cast below fit a signed
  // 64-bit integer; casting larger ones would be undefined.
  if (t >= 9223372036854775807.0) {
    whole = std::numeric_limits<std::int64_t>::max();
  } else if (t <= -9223372036854775808.0) {
    whole = std::numeric_limits<std::int64_t>::min();
  } else {
    whole = static_cast<std::int64_t>(t);
  }
  // Keeps the low 16 bits, so ids wrap: 65537.9 gives 1 and -1 gives 65535.
  return static_cast<std::uint16_t>(static_cast<std::uint64_t>(whole) & 0xFFFF);
}

}  // namespace

// A position is stored once per vertex and again for each corner in the vertex's slice of
// vertex_corners; both must agree. Narrowing to float once gives all copies the same value. The
// vertex index is not checked.
void UvMap::set_vertex_uv(std::uint64_t vertex, double u, double v) {
  const float fu = static_cast<float>(u);
  const float fv = static_cast<float>(v);
  vertex_uvs[2 * vertex] = fu;
  vertex_uvs[2 * vertex + 1] = fv;
  for (std::uint32_t i = vertex_corner_offsets[vertex]; i < vertex_corner_offsets[vertex + 1]; ++i) {
    const std::uint32_t corner = vertex_corners[i];
    corner_uvs[2 * corner] = fu;
    corner_uvs[2 * corner + 1] = fv;
  }
}

std::optional<UvMap> uv_map_from_qesh(const qesh::QeshModel& model) {
  const qesh::QeshAttribute* uv = model.loopAttributes.get("UV");
  if (uv == nullptr) return std::nullopt;
  const std::size_t loops = model.loopCount;
  std::vector<float> corner_uvs(2 * loops, 0.0f);
  // Components the attribute lacks stay 0, and surplus ones are ignored.
  const std::size_t stored = std::min(corner_uvs.size(), uv->value_count());
  if (const auto* f = std::get_if<qesh::F32Values>(&uv->values)) {
    std::copy_n(f->begin(), stored, corner_uvs.begin());
  } else {
    for (std::size_t i = 0; i < stored; ++i) corner_uvs[i] = static_cast<float>(*uv->value_at(i));
  }

  const std::size_t sides = model.sideCount;
  std::vector<std::uint16_t> face_material(sides, 0);
  if (const qesh::QeshAttribute* material = model.sideAttributes.get("material")) {
    for (std::size_t s = 0; s < sides; ++s) face_material[s] = material_id(material->value_at(s));
  }

  // A consistent model has sideCount + 1 offsets up to loopCount; anything else is held to
  // that shape so that the map never reads past its corners.
  std::vector<std::uint32_t> face_offsets(sides + 1, 0);
  // Missing offsets repeat the previous one, which makes empty faces: offsets 0, 4 for three sides
  // become 0, 4, 4, 4.
  for (std::size_t s = 0; s <= sides; ++s) {
    const std::uint32_t at =
        s < model.sideEdgeOffsets.size() ? model.sideEdgeOffsets[s] : (s == 0 ? 0 : face_offsets[s - 1]);
    face_offsets[s] = static_cast<std::uint32_t>(std::min<std::size_t>(at, loops));
  }
  return build_uv_map(std::move(corner_uvs), std::move(face_offsets), std::move(face_material));
}

Result<qesh::QeshModel> replace_uv_attribute(const qesh::QeshModel& model, std::span<const float> uvs) {
  const qesh::QeshAttribute* old = model.loopAttributes.get("UV");
  if (old == nullptr) return fail("this mesh has no UV attribute to replace");
  const std::uint64_t expected = 2 * std::uint64_t{model.loopCount};
  if (uvs.size() != expected)
    return fail("expected " + std::to_string(expected) + " UV components, got " + std::to_string(uvs.size()));
  // Components are checked before the model is copied. Exactly ±UV_LIMIT is accepted.
  for (std::size_t i = 0; i < uvs.size(); ++i) {
    const double x = uvs[i];
    if (!std::isfinite(x) || std::abs(x) > UV_LIMIT) {
      return fail("UV component " + std::to_string(i) + " is " + js_number_to_string(x) + ", outside the +/-" +
                  js_number_to_string(UV_LIMIT) + " the format holds");
    }
  }
  // Starting from the old attribute keeps its other fields; only the values change, and they
  // become 32-bit floats whatever type they had.
  qesh::QeshAttribute replaced = *old;
  replaced.values = qesh::F32Values(uvs.begin(), uvs.end());
  qesh::QeshModel copy = model;
  copy.loopAttributes.insert("UV", std::move(replaced));
  return copy;
}

}  // namespace vantolin::core
