// AoBakeJob: a texture's ambient-occlusion and zenith maps, baked in resumable steps under a budget.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "vantolin-core/image/ao/bvh.h"
#include "vantolin-core/image/ao/geometry.h"
#include "foundation/result.h"

namespace vantolin::core {

enum class AoPhase { Build, Bake, Finish, Dilate, Done };

// The bake of one texture. Every phase operation returns the work units it spent; the caller
// repeats `run` while its frame's budget lasts and the phase is not Done. The maps are the same
// however the budget splits the work.
class AoBakeJob {
 public:
  // Rings of uncovered texels the maps are grown by.
  static constexpr std::uint32_t kDilationPasses = 4;
  // A texel's rays are cast in one go, so their number is kept to what one frame can afford.
  static constexpr std::uint32_t kMaxSamples = 65536;
  static constexpr const char* kNothingToBake =
      "no triangle with UVs samples this texture, so there is nothing to bake onto";

  // A bake of a width x height texture: rays reach `ao_distance` times the model's bounding
  // diagonal, `ao_samples` (rounded half up) rays per texel per covering triangle. Fails only when
  // no triangle is flagged. The geometry is shared read-only.
  static Result<AoBakeJob> create(std::shared_ptr<const AoGeometry> geometry, std::uint32_t width, std::uint32_t height,
                                  double ao_distance, double ao_samples);

  // Runs the current phase's operation once.
  std::uint64_t run(std::uint64_t budget);

  // The phase operations, each valid only in its own phase.
  std::uint64_t build_bvh();                        // Build: triangles + 1 units
  std::uint64_t bake_step(std::uint64_t budget);    // Bake: stops once the budget is reached
  std::uint64_t finish_maps();                      // Finish: width * height + 1 units
  std::uint64_t dilate_step(std::uint64_t budget);  // Dilate: stops before a row past the budget

  AoPhase phase() const { return phase_; }
  // 0 to 1 for the user interface.
  double progress() const;

  std::uint32_t width() const { return width_; }
  std::uint32_t height() const { return height_; }
  std::uint32_t samples() const { return samples_; }
  double reach() const { return reach_; }
  double bias() const { return bias_; }
  std::span<const std::uint32_t> triangles() const { return triangles_; }

  // Row-major, one byte per texel, complete once the job is Done. A mask is 1 where its map has a
  // value (covered, or filled by the dilation).
  std::span<const std::uint8_t> ao_map() const { return ao_; }
  std::span<const std::uint8_t> zenith_map() const { return zenith_; }
  std::span<const std::uint8_t> ao_mask() const { return ao_mask_; }
  std::span<const std::uint8_t> zenith_mask() const { return zenith_mask_; }

  std::uint64_t rays_cast() const { return rays_; }
  std::uint64_t covered_texels() const { return covered_; }

 private:
  // The triangle being rasterised, kept across steps.
  struct Raster {
    double x0, y0, x1, y1, x2, y2, det;  // corners in texel coordinates
    AoVec3 c0, c1, c2, face;             // world corners and unit face normal
    bool has_normals;
    AoVec3 q0, q1, q2;  // corner normals
    std::int64_t left, right, top, bottom;
    std::int64_t x, y;  // the next texel
  };

  struct Fill {
    std::size_t texel;
    std::uint8_t value;
  };

  AoBakeJob() = default;
  bool start_triangle(std::uint32_t triangle);
  std::uint64_t bake_texel(std::int64_t x, std::int64_t y);
  void next_triangle();
  void dilate_row(std::span<std::uint8_t> map, std::span<std::uint8_t> mask);

  std::shared_ptr<const AoGeometry> geometry_;
  Bvh bvh_;
  std::uint32_t width_ = 0, height_ = 0;
  std::uint32_t samples_ = 0;
  std::vector<std::array<float, 2>> pattern_;
  double reach_ = 0, bias_ = 0;
  std::uint32_t passes_ = kDilationPasses;
  AoVec3 up_ = {0, 1, 0};
  std::vector<std::uint32_t> triangles_;
  std::array<std::uint32_t, kBvhStackEntries> stack_{};

  std::vector<float> visibility_sum_, zenith_sum_;
  std::vector<std::uint16_t> sample_count_;
  std::vector<std::uint8_t> ao_, zenith_, ao_mask_, zenith_mask_;
  std::uint64_t rays_ = 0, covered_ = 0;

  AoPhase phase_ = AoPhase::Build;
  std::size_t next_ = 0;  // position in `triangles_`
  bool in_triangle_ = false;
  Raster raster_{};
  std::uint32_t map_ = 0, pass_ = 0, row_ = 0;  // dilation: 0 the AO map, 1 the zenith map
  std::vector<Fill> fills_;
};

// n points ((i + 0.5) / n, bits of i reversed / 2^32).
std::vector<std::array<float, 2>> hammersley_points(std::uint32_t n);

// The length of the diagonal of the box around (x, y, z) triples; NaN values are ignored; 0 for
// no values.
double bounding_diagonal(std::span<const float> positions);

}  // namespace vantolin::core
