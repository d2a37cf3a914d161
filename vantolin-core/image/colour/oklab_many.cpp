// OKLab of many sRGB colours, four at a time with the same operations as one at a time.
#include <cstring>

#include "foundation/avx_clones.h"
#include "vantolin-core/image/colour/oklab.h"
#include "vantolin-core/image/colour/srgb.h"

namespace vantolin::core {

namespace {

using Doubles = double __attribute__((vector_size(32)));
using Words = std::uint64_t __attribute__((vector_size(32)));

// Helpers take and give vectors by reference: by value they would pass differently in the
// plain and the AVX builds.
[[gnu::always_inline]] inline void bits_of(const Doubles& x, Words& w) { std::memcpy(&w, &x, sizeof w); }
[[gnu::always_inline]] inline void from_bits(const Words& w, Doubles& x) { std::memcpy(&x, &w, sizeof x); }

// js_cbrt lane by lane, in place, for lanes that are 0 or positive and normal (the caller
// checks): the same steps with the special cases left out.
[[gnu::always_inline]] inline void cbrt4(Doubles& x) {
  constexpr double P0 = 1.87595182427177009643;
  constexpr double P1 = -1.88497979543377169875;
  constexpr double P2 = 1.621429720105354466140;
  constexpr double P3 = -0.758397934778766047437;
  constexpr double P4 = 0.145996192886612446982;
  Words hx;
  bits_of(x, hx);
  hx >>= 32;
  const Words third = (hx * 0xAAAAAAABull) >> 33;  // hx / 3 for 32-bit hx
  Doubles t;
  from_bits((third + 715094163u) << 32, t);
  Doubles r = (t * t) * (t / x);
  t = t * ((P0 + r * (P1 + r * P2)) + ((r * r) * r) * (P3 + r * P4));
  Words tb;
  bits_of(t, tb);
  from_bits((tb + 0x80000000u) & 0xFFFFFFFFC0000000ull, t);
  const Doubles s = t * t;
  r = x / s;
  const Doubles w = t + t;
  r = (r - t) / (w + r);
  const Doubles out = t + t * r;
  const Doubles zero = {0, 0, 0, 0};
  x = x == zero ? x : out;
}

// True when every lane is 0 or a positive normal number below infinity.
[[gnu::always_inline]] inline bool plain(const Doubles& x) {
  Words hx;
  bits_of(x, hx);
  hx >>= 32;
  for (int i = 0; i < 4; ++i) {
    if (x[i] == 0) continue;
    if ((hx[i] & 0x80000000u) || hx[i] < 0x00100000u || hx[i] >= 0x7FF00000u) return false;
  }
  return true;
}

[[gnu::always_inline]] inline void oklab_of_four(const double* r4, const double* g4, const double* b4, Oklab* out) {
  Doubles r, g, b;
  std::memcpy(&r, r4, sizeof r);
  std::memcpy(&g, g4, sizeof g);
  std::memcpy(&b, b4, sizeof b);
  const Doubles l = 0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b;
  const Doubles m = 0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b;
  const Doubles s = 0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b;
  if (!plain(l) || !plain(m) || !plain(s)) {
    for (int i = 0; i < 4; ++i) out[i] = linear_srgb_to_oklab(r[i], g[i], b[i]);
    return;
  }
  Doubles l_ = l, m_ = m, s_ = s;
  cbrt4(l_);
  cbrt4(m_);
  cbrt4(s_);
  const Doubles L = 0.2104542553 * l_ + 0.7936177850 * m_ - 0.0040720468 * s_;
  const Doubles A = 1.9779984951 * l_ - 2.4285922050 * m_ + 0.4505937099 * s_;
  const Doubles B = 0.0259040371 * l_ + 0.7827717662 * m_ - 0.8086757660 * s_;
  for (int i = 0; i < 4; ++i) out[i] = {L[i], A[i], B[i]};
}

// Whole groups of four in one loop, so that the groups' long chains of divisions overlap.
[[VANTOLIN_AVX_CLONES]] void oklab_of_groups(const std::uint8_t* colours, std::size_t groups, Oklab* out) {
  const auto& t = srgb_to_linear_table();
  for (std::size_t at = 0; at < groups * 4; at += 4) {
    double r[4], g[4], b[4];
    for (int k = 0; k < 4; ++k) {
      const std::uint8_t* c = colours + (at + std::size_t(k)) * 4;
      r[k] = t[c[0]], g[k] = t[c[1]], b[k] = t[c[2]];
    }
    oklab_of_four(r, g, b, out + at);
  }
}

}  // namespace

void srgb8_to_oklab_many(const std::uint8_t* colours, std::size_t count, Oklab* out) {
  const std::size_t whole = count / 4 * 4;
  oklab_of_groups(colours, count / 4, out);
  for (std::size_t i = whole; i < count; ++i) {
    const std::uint8_t* c = colours + i * 4;
    out[i] = srgb8_to_oklab(c[0], c[1], c[2]);
  }
}

}  // namespace vantolin::core
