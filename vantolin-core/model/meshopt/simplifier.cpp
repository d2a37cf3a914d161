// The checked entry in front of meshoptimizer's simplifier (Garland and Heckbert, "Surface
// Simplification Using Quadric Error Metrics", 1997, as meshoptimizer implements it).
#include "vantolin-core/model/meshopt/simplifier.h"

#include <meshoptimizer.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

namespace vantolin::core {

namespace {

// Checks a triangle list and its positions, then hands them to meshopt_simplify. simplify_indices
// takes script-style doubles and flags, words its own failures as assertions, folds the flags into
// option bits and calls simplify_mesh. That function takes 32-bit values and makes its own checks,
// so it can also be called directly, and only it calls the library's simplifier. Neither keeps
// state between calls.
constexpr std::uint32_t kKnownOptions = 0x0000000Fu;
// Accepted by simplify_mesh beside the known bits; no SimplifyFlag maps to it, so simplify_indices
// cannot set it.
constexpr std::uint32_t kDiagnosticOption = 0x40000000u;
// The library addresses a vertex in at most 256 bytes.
constexpr std::uint32_t kMaxStride = 64;

std::string assertion(const char* condition) { return std::string("Assertion failed: ") + condition; }

// The shortest digits that read back as the same 32-bit float, never in exponent form.
std::string float_text(float x) {
  if (std::isnan(x)) return "NaN";
  if (std::isinf(x)) return x < 0 ? "-inf" : "inf";
  char buffer[64];
  // Fixed form needs room for many zeros: 1e-45 takes 47 characters, which still fits the 64.
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed);
  return ec == std::errc() ? std::string(buffer, end) : std::to_string(x);
}

std::string hex(std::uint32_t x) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%x", x);
  return buffer;
}

std::uint32_t option_bit(SimplifyFlag flag) {
  switch (flag) {
    case SimplifyFlag::LockBorder: return meshopt_SimplifyLockBorder;
    case SimplifyFlag::Sparse: return meshopt_SimplifySparse;
    case SimplifyFlag::ErrorAbsolute: return meshopt_SimplifyErrorAbsolute;
    case SimplifyFlag::Prune: return meshopt_SimplifyPrune;
  }
  return 0;
}

}  // namespace

Result<SimplifiedIndices> simplify_indices(bool experimental, std::span<const std::uint32_t> indices,
                                           std::span<const float> positions, std::uint32_t stride,
                                           double target_index_count, double target_error,
                                           std::span<const SimplifyFlag> flags) {
  const double index_count = static_cast<double>(indices.size());
  if (indices.size() % 3 != 0) return fail(assertion("indices.length % 3 == 0"));
  // The zero test must come first, since a remainder by 0 is undefined.
  if (stride == 0 || positions.size() % stride != 0) {
    return fail(assertion("vertex_positions.length % vertex_positions_stride == 0"));
  }
  if (stride < 3) return fail(assertion("vertex_positions_stride >= 3"));
  // Written as a negated range so that NaN, for which both comparisons are false, is refused too.
  if (!(target_index_count >= 0 && target_index_count <= index_count)) {
    return fail(assertion("target_index_count >= 0 && target_index_count <= indices.length"));
  }
  // Refuses fractions as well as whole numbers off a triangle boundary: 7 leaves 1 and 4.5 leaves
  // 1.5.
  if (std::fmod(target_index_count, 3.0) != 0) return fail(assertion("target_index_count % 3 == 0"));
  if (!(target_error >= 0)) return fail(assertion("target_error >= 0"));
  std::uint32_t options = 0;
  for (SimplifyFlag flag : flags) {
    if (flag == SimplifyFlag::Prune && !experimental) {
      return fail(assertion("this.useExperimentalFeatures || flags[i] != 'Prune'"));
    }
    options |= option_bit(flag);
  }
  // The stride limit of 64 and the index range are checked only in there, so those failures come
  // back without the assertion prefix.
  auto mesh = simplify_mesh(indices, positions, stride, static_cast<std::uint32_t>(target_index_count),
                            static_cast<float>(target_error), options);
  if (!mesh) return fail(mesh.error());
  return SimplifiedIndices{std::move(mesh->indices), static_cast<double>(mesh->error)};
}

Result<SimplifiedMesh> simplify_mesh(std::span<const std::uint32_t> indices, std::span<const float> positions,
                                     std::uint32_t stride, std::uint32_t target_index_count, float target_error,
                                     std::uint32_t options) {
  if (indices.size() % 3 != 0) {
    return fail("index count " + std::to_string(indices.size()) + " is not a multiple of 3");
  }
  if (stride < 3) return fail("position stride " + std::to_string(stride) + " is under 3 floats");
  if (stride > kMaxStride) return fail("position stride " + std::to_string(stride) + " is over 64 floats");
  if (target_index_count > indices.size()) {
    return fail("target index count " + std::to_string(target_index_count) + " is over the index count " +
                std::to_string(indices.size()));
  }
  if (!(target_error >= 0)) return fail("target error " + float_text(target_error) + " is not a non-negative number");
  // The message names just the offending bits: options 0x11 are reported as 0x10.
  if ((options & ~(kKnownOptions | kDiagnosticOption)) != 0) {
    return fail("unknown options " + hex(options & ~(kKnownOptions | kDiagnosticOption)));
  }
  // The stride is at least 3 by now, so the division is defined. A trailing part vertex is not
  // counted: 10 floats at stride 3 give 3 vertices.
  const std::size_t vertex_count = positions.size() / stride;
  if (!indices.empty()) {
    const std::uint32_t largest = *std::max_element(indices.begin(), indices.end());
    if (largest >= vertex_count) {
      return fail("index " + std::to_string(largest) + " is out of range (" + std::to_string(vertex_count) +
                  " vertices)");
    }
  }
  SimplifiedMesh out;
  // Comes after the checks, so bad arguments fail even with no triangles; otherwise the answer is
  // an empty list with error 0.
  if (indices.empty()) return out;
  // The library needs room for the full input count while it works; the list is cut to the
  // returned count afterwards.
  out.indices.resize(indices.size());
  const std::size_t count =
      meshopt_simplify(out.indices.data(), indices.data(), indices.size(), positions.data(), vertex_count,
                       std::size_t{stride} * sizeof(float), target_index_count, target_error, options, &out.error);
  out.indices.resize(count);
  return out;
}

}  // namespace vantolin::core
