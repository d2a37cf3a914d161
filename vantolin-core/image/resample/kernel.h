// Resampling kernels, source-index edge modes and the per-axis filter weights.
#pragma once

#include <cstdint>
#include <vector>

namespace vantolin::core {

enum class KernelKind : std::uint8_t { Triangle = 0, Cubic = 1, Lanczos = 2 };

// Cubic takes B and C; Lanczos takes its lobe count as the first parameter; Triangle none.
struct ResampleKernel {
  KernelKind kind = KernelKind::Triangle;
  double p0 = 0.0;
  double p1 = 0.0;

  static ResampleKernel triangle() { return {KernelKind::Triangle, 0.0, 0.0}; }
  static ResampleKernel cubic(double b, double c) { return {KernelKind::Cubic, b, c}; }
  static ResampleKernel lanczos(double lobes) { return {KernelKind::Lanczos, lobes, 0.0}; }

  double value(double x) const;
  // 1 for Triangle, 2 for Cubic, the lobe count for Lanczos.
  double support() const;
};

// Clamp: 0 below the start, size - 1 past the end. Wrap: the Euclidean remainder. size >= 1.
std::uint64_t edge_index(std::int64_t i, std::uint64_t size, bool wrap);

// The taps of one output sample along one axis: source indices start, start + 1, ...
// (possibly outside the image; edge_index maps them).
struct WeightEntry {
  std::int64_t start = 0;
  std::vector<float> weights;

  bool operator==(const WeightEntry&) const = default;
};

// One entry per output sample; a downscale widens the kernel by src / dst.
std::vector<WeightEntry> filter_weights(std::uint64_t src, std::uint64_t dst, const ResampleKernel& kernel);

}  // namespace vantolin::core
