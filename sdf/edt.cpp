// Exact Euclidean distance transform to seed texels, and the signed transform of a mask.
// Method: P. F. Felzenszwalb and D. P. Huttenlocher, "Distance Transforms of Sampled Functions",
// Theory of Computing 8 (2012): a nearest-seed pass per column, then the lower envelope of
// parabolas per row.
#include <cassert>
#include <cmath>
#include <limits>

#include "sdf/distance_transforms.h"

namespace sdf {
namespace {

constexpr std::int32_t kNone = -1;

// Per column, the row of the nearest seed (ties keep the seed above), or kNone. Walked row by
// row so that every column advances together through memory.
template <class IsSeed>
void nearest_rows_per_column(IsSeed is_seed, std::size_t width, std::size_t height, std::vector<std::int32_t>& rows,
                             std::vector<std::int32_t>& line) {
  line.assign(width, kNone);
  for (std::size_t y = 0; y < height; ++y) {
    std::int32_t* out = rows.data() + y * width;
    for (std::size_t x = 0; x < width; ++x) {
      if (is_seed(y * width + x)) line[x] = std::int32_t(y);
      out[x] = line[x];
    }
  }
  line.assign(width, kNone);
  for (std::size_t y = height; y-- > 0;) {
    std::int32_t* out = rows.data() + y * width;
    const auto yi = std::int32_t(y);
    for (std::size_t x = 0; x < width; ++x) {
      if (is_seed(y * width + x)) line[x] = yi;
      const std::int32_t below = line[x];
      if (below == kNone) continue;
      if (out[x] == kNone || below - yi < yi - out[x]) out[x] = below;
    }
  }
}

// The buffers of the row pass, sized once per call.
struct Envelope {
  std::vector<std::int32_t> v;  // columns of the kept parabolas
  std::vector<double> f;        // their heights f(v)
  std::vector<double> z;        // boundaries: parabola k owns z[k] .. z[k + 1]
  explicit Envelope(std::size_t width) : v(width), f(width), z(width + 1) {}
};

// Distances (and with `nearest`, seed indices) of every texel from the column pass's rows.
void envelope_rows(const std::vector<std::int32_t>& rows, std::size_t width, std::size_t height,
                   std::vector<float>& distance, std::uint32_t* nearest) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const auto no_seed = float(double(width) + double(height));
  Envelope env(width);
  for (std::size_t y = 0; y < height; ++y) {
    const std::int32_t* r = rows.data() + y * width;
    const double yd = double(y);
    std::ptrdiff_t k = -1;
    for (std::size_t q = 0; q < width; ++q) {
      if (r[q] == kNone) continue;
      const double dy = double(r[q]) - yd;
      const double fq = dy * dy;
      const double qd = double(q);
      double s = -kInf;
      while (k >= 0) {
        const double vk = double(env.v[std::size_t(k)]);
        s = ((fq + qd * qd) - (env.f[std::size_t(k)] + vk * vk)) / (2 * qd - 2 * vk);
        if (s > env.z[std::size_t(k)]) break;
        --k;
      }
      if (k < 0) s = -kInf;
      ++k;
      env.v[std::size_t(k)] = std::int32_t(q);
      env.f[std::size_t(k)] = fq;
      env.z[std::size_t(k)] = s;
      env.z[std::size_t(k) + 1] = kInf;
    }
    float* out = distance.data() + y * width;
    if (k < 0) {
      std::fill(out, out + width, no_seed);
      if (nearest) std::fill(nearest + y * width, nearest + (y + 1) * width, kNoSeed);
      continue;
    }
    std::size_t j = 0;
    for (std::size_t x = 0; x < width; ++x) {
      const double xd = double(x);
      while (env.z[j + 1] < xd) ++j;
      const double dx = xd - double(env.v[j]);
      out[x] = float(std::sqrt(dx * dx + env.f[j]));
      if (nearest) {
        const auto q = std::size_t(env.v[j]);
        nearest[y * width + x] = std::uint32_t(std::size_t(r[q]) * width + q);
      }
    }
  }
}

}  // namespace

SeedDistances edt_with_seeds(std::span<const std::uint8_t> seeds, std::size_t width, std::size_t height) {
  const std::size_t count = width * height;
  assert(seeds.size() >= count);
  assert(count < kNoSeed);
  SeedDistances out{std::vector<float>(count), std::vector<std::uint32_t>(count)};
  std::vector<std::int32_t> rows(count), line;
  nearest_rows_per_column([&](std::size_t i) { return seeds[i] != 0; }, width, height, rows, line);
  envelope_rows(rows, width, height, out.distance, out.nearest.data());
  return out;
}

std::vector<float> signed_edt(std::span<const std::uint8_t> mask, std::size_t width, std::size_t height) {
  const std::size_t count = width * height;
  assert(mask.size() >= count);
  std::vector<float> out(count), other(count);
  std::vector<std::int32_t> rows(count), line;
  // To the nearest outside texel, then to the nearest inside texel.
  nearest_rows_per_column([&](std::size_t i) { return mask[i] == 0; }, width, height, rows, line);
  envelope_rows(rows, width, height, out, nullptr);
  nearest_rows_per_column([&](std::size_t i) { return mask[i] != 0; }, width, height, rows, line);
  envelope_rows(rows, width, height, other, nullptr);
  for (std::size_t i = 0; i < count; ++i) out[i] = mask[i] ? out[i] - 0.5f : -(other[i] - 0.5f);
  return out;
}

}  // namespace sdf
