// A glTF node's local translation, rotation and scale, with a "matrix" decomposed into
// them (scale from the column lengths, mirrored on x when the determinant is negative).
#include <cmath>

#include "vantolin-core/model/gltf/scene/scene_data.h"

namespace vantolin::core {

namespace {

// The member when it is an array of exactly N numbers.
template <std::size_t N>
std::optional<std::array<double, N>> number_array(const JsonValue& node, std::string_view key) {
  // A missing member, one that is no array, one of another length and one with a non-number
  // anywhere all give nullopt, so a caller never sees a half-filled array.
  const JsonValue* value = node.get(key);
  const JsonArray* array = value ? value->if_array() : nullptr;
  if (!array || array->size() != N) return std::nullopt;
  std::array<double, N> out{};
  for (std::size_t i = 0; i < N; ++i) {
    const double* x = (*array)[i].if_number();
    if (!x) return std::nullopt;
    out[i] = *x;
  }
  return out;
}

// Expands along two pairs of columns: each 2x2 minor of elements 0 to 7 is multiplied by the
// complementary minor of elements 8 to 15. A transposed matrix has the same determinant, so
// storage order does not matter here.
double determinant(const std::array<double, 16>& a) {
  const double b0 = a[0] * a[5] - a[1] * a[4];
  const double b1 = a[0] * a[6] - a[2] * a[4];
  const double b2 = a[1] * a[6] - a[2] * a[5];
  const double b3 = a[8] * a[13] - a[9] * a[12];
  const double b4 = a[8] * a[14] - a[10] * a[12];
  const double b5 = a[9] * a[14] - a[10] * a[13];
  const double b6 = a[0] * a[7] - a[3] * a[4];
  const double b7 = a[1] * a[7] - a[3] * a[5];
  const double b8 = a[2] * a[7] - a[3] * a[6];
  const double b9 = a[8] * a[15] - a[11] * a[12];
  const double b10 = a[9] * a[15] - a[11] * a[13];
  const double b11 = a[10] * a[15] - a[11] * a[14];
  return b0 * b11 - b1 * b10 + b2 * b9 + b3 * b8 - b4 * b7 + b5 * b6;
}

double length3(double a, double b, double c) { return std::sqrt((a * a + b * b) + c * c); }

NodeTransform decompose(const std::array<double, 16>& m) {
  NodeTransform out;
  out.translation = {m[12], m[13], m[14]};
  // glTF stores matrices column by column, so elements 0 to 2, 4 to 6 and 8 to 10 are the images
  // of the three axes.
  double sx = length3(m[0], m[1], m[2]);
  const double sy = length3(m[4], m[5], m[6]);
  const double sz = length3(m[8], m[9], m[10]);
  // Lengths lose the sign, and a quaternion cannot mirror, so a negative determinant has to go
  // into one scale. For diag(2, -3, 4) the determinant is -24, the scale becomes (-2, 3, 4) and
  // the rotation a half turn about z, which multiply back to the same matrix.
  if (determinant(m) < 0) sx = -sx;
  out.scale = {sx, sy, sz};

  // The signed sx is used on purpose: dividing by it flips the x column and leaves a right-handed
  // basis for the quaternion.
  const double ix = 1 / sx, iy = 1 / sy, iz = 1 / sz;
  const double r0 = m[0] * ix, r1 = m[1] * ix, r2 = m[2] * ix;
  const double r4 = m[4] * iy, r5 = m[5] * iy, r6 = m[6] * iy;
  const double r8 = m[8] * iz, r9 = m[9] * iz, r10 = m[10] * iz;
  // The column lengths pass through 32-bit floats, and each element takes the factor of
  // its row position; both show in the last bits of the quaternion.
  const double k1 = 1 / static_cast<double>(static_cast<float>(length3(r0, r1, r2)));
  const double k2 = 1 / static_cast<double>(static_cast<float>(length3(r4, r5, r6)));
  const double k3 = 1 / static_cast<double>(static_cast<float>(length3(r8, r9, r10)));
  const double s11 = r0 * k1, s12 = r1 * k2, s13 = r2 * k3;
  const double s21 = r4 * k1, s22 = r5 * k2, s23 = r6 * k3;
  const double s31 = r8 * k1, s32 = r9 * k2, s33 = r10 * k3;

  const double trace = (s11 + s22) + s33;
  double x, y, z, w;
  // The branches take the largest quaternion component from the square root and divide the others
  // by it, which keeps s well away from zero. A quarter turn about z has trace 1, so s is 2.828
  // and w and z are both 0.7071. A half turn about x has trace -1 and takes the next branch: s is
  // 4, x is 1 and w is 0.
  if (trace > 0) {
    const double s = 2 * std::sqrt(trace + 1);
    w = s / 4, x = (s23 - s32) / s, y = (s31 - s13) / s, z = (s12 - s21) / s;
  } else if (s11 > s22 && s11 > s33) {
    const double s = 2 * std::sqrt(((1 + s11) - s22) - s33);
    w = (s23 - s32) / s, x = s / 4, y = (s12 + s21) / s, z = (s31 + s13) / s;
  } else if (s22 > s33) {
    const double s = 2 * std::sqrt(((1 + s22) - s11) - s33);
    w = (s31 - s13) / s, x = (s12 + s21) / s, y = s / 4, z = (s23 + s32) / s;
  } else {
    const double s = 2 * std::sqrt(((1 + s33) - s11) - s22);
    w = (s12 - s21) / s, x = (s31 + s13) / s, y = (s23 + s32) / s, z = s / 4;
  }
  out.rotation = {x, y, z, w};
  return out;
}

}  // namespace

NodeTransform node_local_transform(const JsonValue& node) {
  NodeTransform out;
  if (!node.if_object()) return out;
  if (const JsonValue* matrix = node.get("matrix")) {
    const JsonArray* elements = matrix->if_array();
    // Any 16-element matrix takes precedence over translation, rotation and scale; one of another
    // length is passed over and those three are read.
    if (elements && elements->size() == 16) {
      std::array<double, 16> m{};
      for (std::size_t i = 0; i < 16; ++i) {
        const double* x = (*elements)[i].if_number();
        m[i] = x ? *x : NAN;
      }
      return decompose(m);
    }
  }
  // The three members are read independently, so a malformed one keeps its default while the
  // others still apply.
  if (auto t = number_array<3>(node, "translation")) out.translation = *t;
  if (auto r = number_array<4>(node, "rotation")) out.rotation = *r;
  if (auto s = number_array<3>(node, "scale")) out.scale = *s;
  return out;
}

}  // namespace vantolin::core
