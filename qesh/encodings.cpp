// The value encodings of QESH files: fixed point, quaternions, octahedral normals, conversions.
#include "qesh/encodings.h"

#include <bit>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cmath>
#include <limits>
#include <string>

#include "foundation/number_text.h"

namespace qesh {
namespace {

using vantolin::core::fail;
using vantolin::core::js_number_to_string;

// NaN (an infinite input divided by its infinite length) stores as 0 rather than reaching an
// undefined conversion.
std::int16_t clamp_i16(double r) {
  // NaN fails both range tests, so r == r is what sends it to 0. 40000 becomes 32767.
  return static_cast<std::int16_t>(r < -32768 ? -32768 : r > 32767 ? 32767 : r == r ? r : 0);
}

// Zero counts as positive, unlike in a three-way sign. The octahedral fold needs this: (0, 0, -1)
// must move out to a corner of the square, and a factor of 0 would leave it at (0, 0), which is
// +z.
double sign(double v) { return v < 0 ? -1.0 : 1.0; }

}  // namespace

Result<std::int16_t> encode_component(double v, double scale, std::string_view name) {
  // Tested first so that NaN and the infinities get their own message instead of the range one.
  if (!std::isfinite(v))
    return fail(std::string(name) + " component is " + js_number_to_string(v) + ", which has no encoding");
  const auto r = try_encode_component(v, scale);
  if (!r)
    return fail(std::string(name) + " component " + js_number_to_string(v) + " is outside the i16 range at scale " +
                js_number_to_string(scale) + " (limit +/-" + js_number_to_string(32767 / scale) + ")");
  return *r;
}

// The range is tested after rounding, so -0.0004 m gives -0.41, rounds to 0 and is accepted, while
// 64 m gives 65536 and fails. NaN fails both comparisons.
Result<std::uint16_t> encode_length(double metres) {
  const double r = round_half_up(metres * kLengthScale);
  if (r >= 0 && r <= 65535) return static_cast<std::uint16_t>(r);
  return fail("lengthU16Fixed: " + js_number_to_string(metres) + " m is outside the u16 range (0 .. " +
              js_number_to_string(65535 / kLengthScale) + " m)");
}

Result<std::array<std::int16_t, 4>> encode_quaternion(const std::array<double, 4>& q) {
  const double s = q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3];
  // Written as a negation so that NaN fails along with zero. An infinite component passes: k is
  // then 0 and all four components are stored as 0.
  if (!(s > 0)) return fail("quatI16: zero-length quaternion has no direction to encode");
  const double k = 1 / std::sqrt(s);
  std::array<std::int16_t, 4> out;
  for (int i = 0; i < 4; ++i) out[i] = clamp_i16(round_half_up(q[i] * k * kQuaternionScale));
  return out;
}

std::array<double, 4> decode_quaternion(const std::array<std::int16_t, 4>& stored) {
  std::array<double, 4> q;
  for (int i = 0; i < 4; ++i) q[i] = stored[i] / kQuaternionScale;
  // Rounding to i16 leaves the length slightly off 1, so it is normalised again after the
  // division.
  const double s = q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3];
  if (!(s > 0)) return {1, 0, 0, 0};
  const double k = 1 / std::sqrt(s);
  for (double& c : q) c *= k;
  return q;
}

// Dividing by the sum of the absolute values puts the vector on an octahedron, whose upper half
// maps straight to (a, b). The lower half is folded outward over the diagonals: (0, 0, -1) gives
// (1, 1), stored as (32767, 32767).
std::array<std::int16_t, 2> encode_normal_oct(double x, double y, double z) {
  const double d = std::fabs(x) + std::fabs(y) + std::fabs(z);
  if (!(d > 0)) return {0, 0};
  double a = x / d, b = y / d;
  if (z / d < 0) {
    // Kept aside because the next line still needs the unfolded a.
    const double folded_a = (1 - std::fabs(b)) * sign(a);
    b = (1 - std::fabs(a)) * sign(b);
    a = folded_a;
  }
  return {clamp_i16(round_half_up(a * kQuaternionScale)), clamp_i16(round_half_up(b * kQuaternionScale))};
}

void decode_normals_oct(std::span<const std::int16_t> pairs, float* out) {
  // A trailing value without a partner is ignored.
  const std::size_t n = pairs.size() / 2;
  // Shared by both loops: the SSE2 one stops with at most one pair left, and the scalar one
  // finishes from there or does all the work. With 5 pairs, the last is decoded by the scalar
  // loop.
  std::size_t i = 0;
#if defined(__SSE2__)
  // Division, square root and the float conversion are correctly rounded in SSE2 as in
  // scalar code, and the selects pick what the branches of decode_normal_oct pick.
  const __m128d one = _mm_set1_pd(1.0), minus_one = _mm_set1_pd(-1.0), zero = _mm_setzero_pd();
  // The mask clears the sign bit, which gives fabs for both lanes.
  const __m128d scale = _mm_set1_pd(kQuaternionScale), abs_mask = _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFF));
  const auto select = [](__m128d mask, __m128d yes, __m128d no) {
    return _mm_or_pd(_mm_and_pd(mask, yes), _mm_andnot_pd(mask, no));
  };
  for (; i + 2 <= n; i += 2) {
    const std::int16_t* p = &pairs[2 * i];
    // _mm_set_pd takes the high lane first, so pair i sits in lane 0 and pair i + 1 in lane 1.
    __m128d a = _mm_div_pd(_mm_set_pd(p[2], p[0]), scale);
    __m128d b = _mm_div_pd(_mm_set_pd(p[3], p[1]), scale);
    const __m128d abs_a = _mm_and_pd(a, abs_mask), abs_b = _mm_and_pd(b, abs_mask);
    const __m128d z = _mm_sub_pd(_mm_sub_pd(one, abs_a), abs_b);
    const __m128d fold = _mm_cmplt_pd(z, zero);
    const __m128d folded_a = _mm_mul_pd(_mm_sub_pd(one, abs_b), select(_mm_cmplt_pd(a, zero), minus_one, one));
    const __m128d folded_b = _mm_mul_pd(_mm_sub_pd(one, abs_a), select(_mm_cmplt_pd(b, zero), minus_one, one));
    a = select(fold, folded_a, a);
    b = select(fold, folded_b, b);
    const __m128d l2 = _mm_add_pd(_mm_add_pd(_mm_mul_pd(a, a), _mm_mul_pd(b, b)), _mm_mul_pd(z, z));
    const __m128d live = _mm_cmpgt_pd(l2, zero);
    // A lane with zero length takes the root of 1 instead, so it does not divide by zero, and the
    // selects below give it (0, 0, 1).
    const __m128d l = _mm_sqrt_pd(select(live, l2, one));
    const __m128d x = select(live, _mm_div_pd(a, l), zero);
    const __m128d y = select(live, _mm_div_pd(b, l), zero);
    const __m128d w = select(live, _mm_div_pd(z, l), one);
    alignas(16) float xs[4], ys[4], ws[4];
    // The conversion leaves two floats in the low half and zeros above, so elements 0 and 1 are
    // the ones read. _mm_store_ps needs the 16-byte alignment of the arrays.
    _mm_store_ps(xs, _mm_cvtpd_ps(x));
    _mm_store_ps(ys, _mm_cvtpd_ps(y));
    _mm_store_ps(ws, _mm_cvtpd_ps(w));
    float* o = out + 3 * i;
    o[0] = xs[0], o[1] = ys[0], o[2] = ws[0], o[3] = xs[1], o[4] = ys[1], o[5] = ws[1];
  }
#endif
  for (; i < n; ++i) {
    const auto v = decode_normal_oct(pairs[2 * i], pairs[2 * i + 1]);
    out[3 * i] = v[0], out[3 * i + 1] = v[1], out[3 * i + 2] = v[2];
  }
}

std::uint32_t to_u32_value(std::optional<double> v) {
  if (!v || !std::isfinite(*v)) return 0;
  // fmod keeps the sign of its input, so a negative remainder is moved up by 2^32 before the cast:
  // -1 gives 4294967295.
  double t = std::fmod(std::trunc(*v), 4294967296.0);
  if (t < 0) t += 4294967296.0;
  return static_cast<std::uint32_t>(t);
}

std::uint8_t to_u8_value(std::optional<double> v) {
  if (!v || !std::isfinite(*v)) return 0;
  const double t = std::trunc(*v);
  std::int64_t i;
  // Converting a double outside the i64 range is undefined, so both ends are tested first. 300
  // gives 44 and -1 gives 255, while a huge positive value gives 255 and a huge negative one 0.
  if (t >= 9223372036854775808.0) {
    i = std::numeric_limits<std::int64_t>::max();
  } else if (t < -9223372036854775808.0) {
    i = std::numeric_limits<std::int64_t>::min();
  } else {
    i = static_cast<std::int64_t>(t);
  }
  return static_cast<std::uint8_t>(static_cast<std::uint64_t>(i) & 0xFF);
}

float to_f32_value(std::optional<double> v) {
  // The bit pattern is spelled out because these exact bits end up in the file.
  return v ? static_cast<float>(*v) : std::bit_cast<float>(std::uint32_t{0x7FC00000});
}

}  // namespace qesh
