// The texture AO and zenith bake: cosine-weighted rays over a Hammersley pattern (Wong, Luk and
// Heng, "Sampling with Hammersley and Halton points", JGT 1997), rotated per texel, from every
// texel the flagged triangles cover in UV space; then the means, and a few rings of dilation.
#include "vantolin-core/image/ao/bake.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <utility>

#include "vantolin-core/image/ao/vec3.h"
#include "vantolin-core/common/jsmath/jsmath.h"

namespace vantolin::core {

namespace {

using namespace ao_detail;

// Bakes per-texel visibility and upward facing as a state machine that the caller drives through
// run. create picks the triangles and fixes the ray settings, and build_bvh makes the tree that
// bake_texel traces against. bake_step scans each triangle's texel box and adds to per-texel sums,
// which finish_maps turns into byte means and then frees. dilate_step finally grows the covered
// area. The operations advance phase_ themselves and keep their place in shared cursors (next_,
// raster_, map_, pass_, row_), which is how work resumes in the middle of a triangle or map.
constexpr std::uint16_t kMaxCount = 0xFFFF;
constexpr double kTwoPi = 6.283185307179586;

// v when it is above `floor`, else `floor` (also for NaN).
double at_least(double v, double floor) { return v > floor ? v : floor; }

// Rounded half up and saturated to a byte; NaN gives 0.
std::uint8_t to_byte(double v) {
  if (!(v > 0)) return 0;
  if (v >= 255) return 255;
  const double f = std::floor(v);
  return static_cast<std::uint8_t>(f + (v - f >= 0.5 ? 1 : 0));
}

// Rounds half up, so 16.5 gives 17. NaN and negatives give 0, and the cap is tested before the
// cast so that a huge or infinite request never reaches it.
std::uint32_t sample_count(double ao_samples) {
  if (!(ao_samples > 0)) return 0;
  if (ao_samples >= AoBakeJob::kMaxSamples) return AoBakeJob::kMaxSamples;
  const double f = std::floor(ao_samples);
  return static_cast<std::uint32_t>(f) + (ao_samples - f >= 0.5 ? 1 : 0);
}

// A fixed per-texel turn of the pattern, so neighbouring texels do not share ray directions.
double texel_rotation(std::uint32_t x, std::uint32_t y) {
  std::uint32_t k = (x * 0x27D4EB2Du) ^ (y * 0x165667B1u);
  k ^= k >> 15;
  k *= 0x85EBCA6Bu;
  k ^= k >> 13;
  k *= 0xC2B2AE35u;
  k ^= k >> 16;
  // The result stays below 1, which bake_texel relies on when it wraps an angle with one
  // subtraction. It depends on the texel alone, so splitting the work differently gives the same
  // rays.
  return static_cast<double>(k) / 4294967296.0;
}

AoVec3 corner(std::span<const float> list, std::size_t at) { return {list[at], list[at + 1], list[at + 2]}; }

}  // namespace

std::vector<std::array<float, 2>> hammersley_points(std::uint32_t n) {
  std::vector<std::array<float, 2>> points(n);
  for (std::uint32_t i = 0; i < n; ++i) {
    std::uint32_t r = i;
    // Reverses the 32 bits by swapping halves, then bytes, nibbles, pairs and single bits: 1
    // becomes 0x80000000, or 0.5 after the division, and 3 becomes 0.75.
    r = (r << 16) | (r >> 16);
    r = ((r & 0x00FF00FFu) << 8) | ((r & 0xFF00FF00u) >> 8);
    r = ((r & 0x0F0F0F0Fu) << 4) | ((r & 0xF0F0F0F0u) >> 4);
    r = ((r & 0x33333333u) << 2) | ((r & 0xCCCCCCCCu) >> 2);
    r = ((r & 0x55555555u) << 1) | ((r & 0xAAAAAAAAu) >> 1);
    points[i] = {static_cast<float>((i + 0.5) / n), static_cast<float>(r / 4294967296.0)};
  }
  return points;
}

double bounding_diagonal(std::span<const float> positions) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  double lo[3] = {kInf, kInf, kInf}, hi[3] = {-kInf, -kInf, -kInf};
  for (std::size_t i = 0; i < positions.size(); ++i) {
    const double v = positions[i];
    if (v < lo[i % 3]) lo[i % 3] = v;
    if (v > hi[i % 3]) hi[i % 3] = v;
  }
  double extent[3];
  // An axis that met no usable value still has hi below lo; it counts as 0 instead of making the
  // diagonal infinite.
  for (int a = 0; a < 3; ++a) extent[a] = hi[a] >= lo[a] ? hi[a] - lo[a] : 0;
  return length(extent[0], extent[1], extent[2]);
}

Result<AoBakeJob> AoBakeJob::create(std::shared_ptr<const AoGeometry> geometry, std::uint32_t width,
                                    std::uint32_t height, double ao_distance, double ao_samples) {
  if (!geometry) return fail(kNothingToBake);
  AoBakeJob job;
  const double diag = bounding_diagonal(geometry->positions);
  job.samples_ = sample_count(ao_samples);
  // The inner floor turns a negative or NaN distance into 0; the outer one keeps the reach above
  // zero, since bake_texel divides by it. A diagonal of 20 and a distance of 0.1 give a reach of
  // 2.
  job.reach_ = at_least(at_least(ao_distance, 0) * diag, 0.000001);
  // The distance by which ray origins are lifted off their own triangle, scaled to the model: a
  // diagonal of 20 gives 0.0002.
  job.bias_ = at_least(diag * 0.00001, 0.000001);
  job.up_ = geometry->up;
  // Triangles beyond the end of the flag list count as unflagged.
  const std::size_t n = std::min(geometry->triangle_count(), geometry->bake_flags.size());
  for (std::size_t t = 0; t < n; ++t) {
    if (geometry->bake_flags[t] != 0) job.triangles_.push_back(static_cast<std::uint32_t>(t));
  }
  // bake_step reads the first entry without a check and progress divides by the list's size, so a
  // job must not exist with an empty list.
  if (job.triangles_.empty()) return fail(kNothingToBake);
  job.width_ = width;
  job.height_ = height;
  // Widened before multiplying, since the product of two 32-bit sizes can overflow 32 bits.
  const std::size_t texels = std::size_t{width} * height;
  job.visibility_sum_.assign(texels, 0.0f);
  job.zenith_sum_.assign(texels, 0.0f);
  job.sample_count_.assign(texels, 0);
  job.pattern_ = hammersley_points(job.samples_);
  job.geometry_ = std::move(geometry);
  return job;
}

// Build and Finish ignore the budget and do all their work in one call, so either may cost more
// than was asked for.
std::uint64_t AoBakeJob::run(std::uint64_t budget) {
  switch (phase_) {
    case AoPhase::Build: return build_bvh();
    case AoPhase::Bake: return bake_step(budget);
    case AoPhase::Finish: return finish_maps();
    case AoPhase::Dilate: return dilate_step(budget);
    case AoPhase::Done: return 0;
  }
  return 0;
}

std::uint64_t AoBakeJob::build_bvh() {
  assert(phase_ == AoPhase::Build);
  if (phase_ != AoPhase::Build) return 0;
  // Without rays nothing is ever traced, so the tree can stay empty.
  if (samples_ > 0) bvh_ = Bvh::build(geometry_->positions);
  phase_ = AoPhase::Bake;
  return geometry_->triangle_count() + 1;
}

// Fills raster_ for one triangle, or returns false when it can receive nothing: missing or
// non-finite UVs, no area in UV space or in the model, or a box wholly off the texture. After
// false, raster_ may be partly overwritten and is not read until another triangle starts.
bool AoBakeJob::start_triangle(std::uint32_t t) {
  const AoGeometry& g = *geometry_;
  const std::size_t uv = std::size_t{6} * t;
  if (uv + 6 > g.uvs.size()) return false;
  Raster& r = raster_;
  r.x0 = g.uvs[uv] * double(width_), r.y0 = g.uvs[uv + 1] * double(height_);
  r.x1 = g.uvs[uv + 2] * double(width_), r.y1 = g.uvs[uv + 3] * double(height_);
  r.x2 = g.uvs[uv + 4] * double(width_), r.y2 = g.uvs[uv + 5] * double(height_);
  for (const double v : {r.x0, r.y0, r.x1, r.y1, r.x2, r.y2}) {
    if (!std::isfinite(v)) return false;
  }
  // Twice the signed area in texels. The sign is kept because the weights in bake_texel divide by
  // it, which makes mirrored UVs work as well.
  r.det = (r.y2 - r.y0) * (r.x1 - r.x0) - (r.y1 - r.y0) * (r.x2 - r.x0);
  if (std::fabs(r.det) < 1e-12) return false;

  r.c0 = corner(g.positions, 9 * std::size_t{t});
  r.c1 = corner(g.positions, 9 * std::size_t{t} + 3);
  r.c2 = corner(g.positions, 9 * std::size_t{t} + 6);
  const AoVec3 n = cross(sub(r.c1, r.c0), sub(r.c2, r.c0));
  const double len = length(n);
  // A triangle with no place in space (corners not finite) receives nothing either.
  if (!(len >= 1e-20) || !std::isfinite(len)) return false;
  r.face = scale(n, 1.0 / len);

  // Clipped as doubles before the integer casts, because finite UVs can still lie beyond the
  // integer range. Corners spanning 2.3 to 5.1 give columns 2 to 6, both included.
  const double left = std::max(std::floor(std::min({r.x0, r.x1, r.x2})), 0.0);
  const double right = std::min(std::ceil(std::max({r.x0, r.x1, r.x2})), double(width_) - 1);
  const double top = std::max(std::floor(std::min({r.y0, r.y1, r.y2})), 0.0);
  const double bottom = std::min(std::ceil(std::max({r.y0, r.y1, r.y2})), double(height_) - 1);
  if (left > right || top > bottom) return false;
  r.left = static_cast<std::int64_t>(left), r.right = static_cast<std::int64_t>(right);
  r.top = static_cast<std::int64_t>(top), r.bottom = static_cast<std::int64_t>(bottom);
  r.x = r.left, r.y = r.top;

  r.has_normals = g.normals && 9 * std::size_t{t} + 9 <= g.normals->size();
  if (r.has_normals) {
    r.q0 = corner(*g.normals, 9 * std::size_t{t});
    r.q1 = corner(*g.normals, 9 * std::size_t{t} + 3);
    r.q2 = corner(*g.normals, 9 * std::size_t{t} + 6);
  }
  return true;
}

std::uint64_t AoBakeJob::bake_texel(std::int64_t x, std::int64_t y) {
  const Raster& r = raster_;
  const double px = x + 0.5, py = y + 0.5;
  const double w2 = ((r.x1 - r.x0) * (py - r.y0) - (px - r.x0) * (r.y1 - r.y0)) / r.det;
  const double w1 = ((r.y2 - r.y0) * (px - r.x0) - (py - r.y0) * (r.x2 - r.x0)) / r.det;
  const double w0 = 1 - w1 - w2;
  // Tested at the texel's centre with edges included, so a centre exactly on a shared edge can be
  // sampled by both triangles and averaged. A miss still costs one unit, so scanning empty parts
  // of the box uses up budget.
  if (w0 < 0 || w1 < 0 || w2 < 0) return 1;
  const std::size_t texel = static_cast<std::size_t>(y) * width_ + static_cast<std::size_t>(x);
  // A texel under this many triangles already has its mean; more samples could not be counted.
  if (sample_count_[texel] == kMaxCount) return 1;

  const AoVec3 point = add(add(add(scale(r.c0, w0), scale(r.c1, w1)), scale(r.c2, w2)), scale(r.face, bias_));
  AoVec3 normal = r.face;
  if (r.has_normals) {
    const AoVec3 q = add(add(scale(r.q0, w0), scale(r.q1, w1)), scale(r.q2, w2));
    const double len = length(q);
    // The interpolated normal is used only within about 78 degrees of the face normal (cosine
    // above 0.2); otherwise the face normal stands in.
    if (len > 1e-12 && dot(q, r.face) / len > 0.2) normal = scale(q, 1.0 / len);
  }
  // The helper must not be nearly parallel to the normal, or the cross product would be too short
  // to normalise. A normal along x therefore takes the y axis.
  const AoVec3 helper = std::fabs(normal[0]) < 0.9 ? AoVec3{1, 0, 0} : AoVec3{0, 1, 0};
  const AoVec3 t_axis = [&] {
    const AoVec3 c = cross(normal, helper);
    return scale(c, 1.0 / length(c));
  }();
  const AoVec3 b_axis = cross(normal, t_axis);

  const double offset = texel_rotation(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
  double occlusion = 0;
  for (const auto& s : pattern_) {
    double a = s[0] + offset;
    if (a >= 1) a -= 1;
    a *= kTwoPi;
    // Taking roots of a uniform value gives cosine-weighted directions: 0.25 gives radius 0.5 and
    // height 0.866. The weight is thus already in the density, and the rays can be averaged
    // plainly.
    const double radius = std::sqrt(double(s[1]));
    const double z = std::sqrt(std::max(0.0, 1 - double(s[1])));
    const double ca = js_cos(a), sa = js_sin(a);
    AoVec3 dir;
    for (int k = 0; k < 3; ++k) dir[k] = t_axis[k] * ca * radius + b_axis[k] * sa * radius + normal[k] * z;
    const double below = dot(dir, r.face);
    // A normal tilted away from the face can send rays below the surface; these are mirrored back
    // above it, so a height of -0.3 becomes 0.3.
    if (below < 0) dir = sub(dir, scale(r.face, 2 * below));
    const double t = bvh_.nearest_hit(geometry_->positions, point, dir, reach_, stack_);
    // A miss returns the reach itself, so only real hits count, and nearer ones weigh more: with a
    // reach of 2, a hit at 0.5 adds 0.75.
    if (t < reach_) occlusion += 1 - t / reach_;
  }
  const double visibility = samples_ == 0 ? 1.0 : 1 - occlusion / samples_;
  visibility_sum_[texel] = static_cast<float>(visibility_sum_[texel] + visibility);
  zenith_sum_[texel] = static_cast<float>(zenith_sum_[texel] + dot(normal, up_));
  ++sample_count_[texel];
  rays_ += samples_;
  return std::uint64_t{samples_} + 1;
}

// The one place where Bake ends; bake_step's loop watches the phase changed here.
void AoBakeJob::next_triangle() {
  in_triangle_ = false;
  if (++next_ >= triangles_.size()) phase_ = AoPhase::Finish;
}

std::uint64_t AoBakeJob::bake_step(std::uint64_t budget) {
  assert(phase_ == AoPhase::Bake);
  if (phase_ != AoPhase::Bake) return 0;
  std::uint64_t spent = 0;
  while (phase_ == AoPhase::Bake) {
    if (!in_triangle_) {
      spent += 1;
      if (start_triangle(triangles_[next_])) {
        in_triangle_ = true;
      } else {
        next_triangle();
      }
    } else {
      spent += bake_texel(raster_.x, raster_.y);
      if (++raster_.x > raster_.right) {
        raster_.x = raster_.left;
        if (++raster_.y > raster_.bottom) next_triangle();
      }
    }
    // Checked after the work, so even a budget of 0 makes progress, and a call can overshoot by up
    // to one texel's rays.
    if (spent >= budget) break;
  }
  return spent;
}

std::uint64_t AoBakeJob::finish_maps() {
  assert(phase_ == AoPhase::Finish);
  if (phase_ != AoPhase::Finish) return 0;
  const std::size_t texels = std::size_t{width_} * height_;
  // Texels that stay uncovered keep 255, meaning open and facing up, with a mask of 0.
  ao_.assign(texels, 255);
  zenith_.assign(texels, 255);
  ao_mask_.assign(texels, 0);
  zenith_mask_.assign(texels, 0);
  for (std::size_t i = 0; i < texels; ++i) {
    const std::uint16_t c = sample_count_[i];
    if (c == 0) continue;
    const double visibility = std::clamp(visibility_sum_[i] / double(c), 0.0, 1.0);
    const double up = std::clamp(zenith_sum_[i] / double(c), -1.0, 1.0);
    ao_[i] = to_byte(visibility * 255);
    // Maps -1..1 onto a byte: -1 gives 0, 0 gives 127.5 rounded to 128, and 1 gives 255.
    zenith_[i] = to_byte((up + 1) * 0.5 * 255);
    ao_mask_[i] = zenith_mask_[i] = 1;
    ++covered_;
  }
  // Swapping with an empty vector releases the memory, which clear would keep.
  std::vector<float>().swap(visibility_sum_);
  std::vector<float>().swap(zenith_sum_);
  std::vector<std::uint16_t>().swap(sample_count_);
  phase_ = passes_ > 0 ? AoPhase::Dilate : AoPhase::Done;
  return texels + 1;
}

// Queues for each uncovered texel the mean of its covered neighbours, up to eight and clipped at
// the borders, without touching the map or mask. Neighbours of 100 and 101 give 101.
void AoBakeJob::dilate_row(std::span<std::uint8_t> map, std::span<std::uint8_t> mask) {
  const std::uint32_t y = row_;
  const std::uint32_t y0 = y > 0 ? y - 1 : 0, y1 = std::min(y + 1, height_ - 1);
  for (std::uint32_t x = 0; x < width_; ++x) {
    const std::size_t i = std::size_t{y} * width_ + x;
    if (mask[i]) continue;
    const std::uint32_t x0 = x > 0 ? x - 1 : 0, x1 = std::min(x + 1, width_ - 1);
    std::uint32_t sum = 0, n = 0;
    for (std::uint32_t wy = y0; wy <= y1; ++wy) {
      for (std::uint32_t wx = x0; wx <= x1; ++wx) {
        const std::size_t j = std::size_t{wy} * width_ + wx;
        if (mask[j] == 1) sum += map[j], ++n;
      }
    }
    if (n > 0) fills_.push_back({i, to_byte(double(sum) / n)});
  }
}

std::uint64_t AoBakeJob::dilate_step(std::uint64_t budget) {
  assert(phase_ == AoPhase::Dilate);
  if (phase_ != AoPhase::Dilate) return 0;
  std::uint64_t spent = 0;
  for (;;) {
    const std::span<std::uint8_t> map = map_ == 0 ? std::span(ao_) : std::span(zenith_);
    const std::span<std::uint8_t> mask = map_ == 0 ? std::span(ao_mask_) : std::span(zenith_mask_);
    if (row_ < height_) {
      // At least one row per step, so every call moves the job on.
      if (spent > 0 && spent >= budget) return spent;
      dilate_row(map, mask);
      spent += std::uint64_t{width_} + 1;
      ++row_;
      continue;
    }
    // A pass only sees the texels covered before it, so each pass grows one ring.
    for (const Fill& f : fills_) {
      map[f.texel] = f.value;
      mask[f.texel] = 1;
    }
    const bool grew = !fills_.empty();
    fills_.clear();
    row_ = 0;
    // Stops early when a pass filled nothing, as later passes would find nothing either.
    if (grew && ++pass_ < passes_) continue;
    pass_ = 0;
    // The zenith map starts on the next call, with row_ and pass_ already back at 0.
    if (map_ == 0) {
      map_ = 1;
      return spent;
    }
    std::vector<Fill>().swap(fills_);
    phase_ = AoPhase::Done;
    return spent;
  }
}

double AoBakeJob::progress() const {
  switch (phase_) {
    case AoPhase::Build: return 0;
    case AoPhase::Bake: {
      double f = 0;
      if (in_triangle_) f = double(raster_.y - raster_.top) / double(raster_.bottom - raster_.top + 1);
      // Each triangle gets an equal share whatever its size, and the current one counts by
      // finished rows.
      return 0.95 * (double(next_) + f) / double(triangles_.size());
    }
    case AoPhase::Finish: return 0.95;
    case AoPhase::Dilate: {
      const double rows = height_ > 0 ? double(height_) : 1.0;
      // Counts passes over both maps: the zenith map at pass 2 of 4, row 0, gives 0.95 + 0.05 * 6
      // / 8 = 0.9875.
      return 0.95 + 0.05 * (double(map_) * passes_ + pass_ + row_ / rows) / (2.0 * passes_);
    }
    case AoPhase::Done: return 1;
  }
  return 0;
}

}  // namespace vantolin::core
