// The worst key of a range by exact error, with the exact (JavaScript-equal) error worked out
// only for the keys whose cheap estimate could reach the maximum.
#pragma once

#include <cmath>
#include <cstddef>
#include <optional>
#include <vector>

namespace vantolin::core::detail {

// How an estimate relates to its exact error.
enum class Estimate : unsigned char {
  // The cosine of half the rotation angle between two rotations: smaller is worse.
  HalfAngleCosine,
  // A length, within a few ulps of the exact one: larger is worse.
  Length,
};

// Slack far above the rounding of either side: an estimate and its exact error never differ
// by this much, so a key it rules out can be neither the maximum nor its first occurrence.
inline constexpr double kCosineSlack = 1e-9;
inline constexpr double kLengthSlack = 1e-9;   // relative
inline constexpr double kTinyLength = 1e-150;  // squares below this underflow

struct WorstKey {
  std::optional<std::size_t> key;  // the first key of the largest error, when it passes `start`
  double error = 0;                // that error, else `start`
};

// Keys first..last-1; estimate(k) is cheap, exact(k) is the error that counts. A running
// maximum starts at `start`, and a key replaces it only when its exact error is strictly
// greater (a NaN never is).
template <class EstimateFn, class ExactFn>
WorstKey worst_key(std::size_t first, std::size_t last, double start, Estimate kind, std::vector<double>& scratch,
                   const EstimateFn& estimate, const ExactFn& exact) {
  WorstKey out{std::nullopt, start};
  if (first >= last || start != start) return out;
  scratch.resize(last - first);
  bool all_finite = true;
  double extreme = kind == Estimate::HalfAngleCosine ? INFINITY : -INFINITY;
  for (std::size_t k = first; k < last; ++k) {
    const double e = estimate(k);
    scratch[k - first] = e;
    all_finite &= std::isfinite(e);
    extreme = kind == Estimate::HalfAngleCosine ? std::fmin(extreme, e) : std::fmax(extreme, e);
  }
  auto consider = [&](std::size_t k) {
    const double e = exact(k);
    if (e > out.error) out.error = e, out.key = k;
  };
  if (!all_finite) {
    for (std::size_t k = first; k < last; ++k) consider(k);
    return out;
  }
  double bar;  // estimates beyond it cannot hold the maximum
  if (kind == Estimate::HalfAngleCosine) {
    // Angles are at most 180 degrees: the cosine of half the start, or no bar below 0 degrees.
    const double reach = start < 0 ? INFINITY : std::cos(std::fmin(start, 180.0) * (M_PI / 360.0));
    if (extreme > reach + kCosineSlack) return out;
    bar = extreme + kCosineSlack;
    for (std::size_t k = first; k < last; ++k) {
      if (scratch[k - first] <= bar) consider(k);
    }
  } else {
    if (extreme * (1 + kLengthSlack) + kTinyLength < start) return out;
    bar = extreme * (1 - kLengthSlack) - kTinyLength;
    for (std::size_t k = first; k < last; ++k) {
      if (scratch[k - first] >= bar) consider(k);
    }
  }
  return out;
}

}  // namespace vantolin::core::detail
