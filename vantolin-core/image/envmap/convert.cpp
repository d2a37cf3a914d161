// Environment-map conversion: each output sub-sample's direction, turned by the yaw, read back
// bilinearly from the input projection, with colour weighted by alpha.
#include "vantolin-core/image/envmap/convert.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>
#include <string>
#include <vector>

#include "vantolin-core/image/io/image_limits.h"

namespace vantolin::core {
namespace {

// Resamples a whole map by walking the output and asking, for each pixel, where its colour lies in
// the input. convert_envmap checks the image, picks the output size and fills a Job, then
// convert_from and convert_pixels select the loop compiled for that pair of projections. Within it
// convert_pixel takes a direction from output_direction, turns it and hands it to read_input,
// which ends in bilinear. The directions are the meeting point: every projection maps to and from
// the same y-up space. The loops only read the Job and write to a buffer that was zeroed
// beforehand.
constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

struct Vec3 {
  double x, y, z;
};

// floor() through the integer conversion: without SSE4.1 the library call dominates a sample.
int64_t floor_to_i64(double v) {
  // Converting a double outside the 64-bit range is undefined, so the bounds stop just short of
  // 2^63. NaN fails both comparisons and falls through as well.
  if (v > -9.2e18 && v < 9.2e18) {
    const int64_t i = static_cast<int64_t>(v);
    // The conversion truncates toward zero, so a negative fraction needs one less: −0.5 becomes 0,
    // 0 > −0.5 holds, and the result is −1.
    return i - (static_cast<double>(i) > v);
  }
  if (std::isnan(v)) return 0;
  return v > 0 ? INT64_MAX : INT64_MIN;
}

// Brings c into x0..x1−1, so the region must not be empty. The position is 128 bits wide because
// the column after a saturated INT64_MAX would overflow 64.
int64_t wrap_column(__int128 c, int64_t x0, int64_t x1) {
  const __int128 span = __int128{x1} - x0;
  // The conversion's reads are at most one span off; only far positions need the division.
  if (c >= x0 && c < x1) return static_cast<int64_t>(c);
  if (c >= x1 && c < x1 + span) return static_cast<int64_t>(c - span);
  if (c < x0 && c >= x0 - span) return static_cast<int64_t>(c + span);
  // The remainder takes the sign of the dividend: with x0 = 0 and a span of 8, column −17 gives
  // −1, which the next line lifts to 7.
  __int128 r = (c - x0) % span;
  if (r < 0) r += span;
  return static_cast<int64_t>(x0 + r);
}

// Here hi is itself a permitted index, unlike the exclusive end of a SampleRegion, so callers pass
// x1 − 1.
int64_t clamp_index(__int128 c, int64_t lo, int64_t hi) {
  return static_cast<int64_t>(c < lo ? __int128{lo} : c > hi ? __int128{hi} : c);
}

// Halves round away from zero, so 255.5 gives 256. Zero, negative values and NaN give 0, and large
// values stop at 2^32 − 1.
uint64_t round_size(double v) {
  const double r = std::round(v);
  if (!(r > 0)) return 0;
  return r >= 4294967295.0 ? 4294967295u : static_cast<uint64_t>(r);
}

// The face coordinates (s, t) of the position (u, v) inside a slot turned q quarter turns clockwise.
void slot_to_face(double u, double v, unsigned q, double& s, double& t) {
  // Both results run from −1 to 1, with t growing downward. For q = 1 the slot's top left (0, 0)
  // gives (−1, 1), the face's bottom left, as a clockwise turn puts it. The second switch in
  // read_input is the inverse and must change with this one.
  switch (q) {
    case 0: s = 2 * u - 1, t = 2 * v - 1; break;
    case 1: s = 2 * v - 1, t = 2 * (1 - u) - 1; break;
    case 2: s = 2 * (1 - u) - 1, t = 2 * (1 - v) - 1; break;
    default: s = 2 * (1 - v) - 1, t = 2 * u - 1; break;
  }
}

// The usual cube-map face convention: the vector through (s, t) of each face.
Vec3 face_vector(Face face, double s, double t) {
  // The vectors have a main component of ±1 and are not unit length; convert_pixel normalises
  // them. The face choice in read_input undoes these formulas, so a sign changed here must change
  // there too.
  switch (face) {
    case Face::Nx: return {-1, -t, s};
    case Face::Py: return {s, 1, t};
    case Face::Ny: return {s, -1, -t};
    case Face::Pz: return {s, -t, 1};
    case Face::Nz: return {-s, -t, -1};
    default: return {1, -t, -s};
  }
}

// Takes a sheet's own axes to the shared y-up space. With ZUpLeft the centre of Pz, (0, 0, 1),
// becomes (0, 1, 0), which is straight up.
Vec3 cube_to_world(World world, Vec3 c) {
  switch (world) {
    case World::YUpRight: return {c.x, c.y, -c.z};
    case World::ZUpLeft: return {c.y, c.z, c.x};
    default: return c;
  }
}

// The exact inverse of cube_to_world; if the two disagree, a cube-to-cube conversion with equal
// layouts no longer gives the same picture back.
Vec3 world_to_cube(World world, Vec3 d) {
  switch (world) {
    case World::YUpRight: return {d.x, d.y, -d.z};
    case World::ZUpLeft: return {d.z, d.x, d.y};
    default: return d;
  }
}

// Lookup tables for one sheet, built once per conversion. The layout is borrowed from the
// settings, which must outlive this. Twelve cells suffice for the largest grids, 4×3 and 3×4.
struct CubeSide {
  const CubeSheetGeometry* geometry = nullptr;
  const CubeLayout* layout = nullptr;
  double face = 1;                     // face side in pixels
  std::array<int, 6> slot_of_face{};   // the first slot holding each face, 0 when none does
  std::array<int, 12> slot_of_cell{};  // per grid cell (row-major), −1 for an empty cell
};

CubeSide make_cube_side(const CubeLayout& layout, double face) {
  CubeSide side;
  side.layout = &layout;
  side.geometry = &cube_sheet_geometry(layout.layout);
  side.face = face;
  for (int f = 0; f < 6; ++f) {
    const auto it = std::find(layout.order.begin(), layout.order.end(), static_cast<Face>(f));
    // A face missing from the order is read from slot 0, so the index stays valid and that part of
    // the view repeats slot 0's picture.
    side.slot_of_face[f] = it == layout.order.end() ? 0 : static_cast<int>(it - layout.order.begin());
  }
  side.slot_of_cell.fill(-1);
  for (int k = 5; k >= 0; --k) {
    const auto& cell = side.geometry->cells[k];
    // Cells hold (column, row): slot 0 of the 4×3 cross is at (2, 1), so it lands at index 1 · 4 +
    // 2 = 6.
    side.slot_of_cell[cell[1] * side.geometry->columns + cell[0]] = k;
  }
  return side;
}

// n is the sub-sample count per axis and must stay within 1..4, the size of the offsets array. sa
// and ca belong to the negated yaw. The image is borrowed.
struct Job {
  const HdrImage* in = nullptr;
  uint32_t out_w = 0, out_h = 0;
  unsigned n = 1;
  double sa = 0, ca = 1;
  CubeSide to_cube, from_cube;
};

// The equirect output's angles repeat along rows and columns, so their sines are taken once.
struct EquirectTrig {
  std::vector<double> sin_phi, cos_phi;      // per column sub-sample, x·n + j
  std::vector<double> sin_theta, cos_theta;  // per row sub-sample, y·n + i
};

EquirectTrig equirect_trig(const Job& job, const std::array<double, 4>& offsets) {
  EquirectTrig t;
  for (uint32_t x = 0; x < job.out_w; ++x)
    for (unsigned j = 0; j < job.n; ++j) {
      // The middle column looks along +z and the two edges meet at −z. With width 4 and one
      // sample, column 0 gives (0.125 − 0.5) · 360° = −135°.
      const double phi = ((x + offsets[j]) / job.out_w - 0.5) * kTwoPi;
      t.sin_phi.push_back(std::sin(phi));
      t.cos_phi.push_back(std::cos(phi));
    }
  for (uint32_t y = 0; y < job.out_h; ++y)
    for (unsigned i = 0; i < job.n; ++i) {
      // Runs from 0 at the top edge, straight up, to π at the bottom edge.
      const double theta = ((y + offsets[i]) / job.out_h) * kPi;
      t.sin_theta.push_back(std::sin(theta));
      t.cos_theta.push_back(std::cos(theta));
    }
  return t;
}

// The direction of the output sub-sample (i, j) of pixel (x, y), at (px, py); false where it lies
// outside the map.
template <Projection To>
bool output_direction(const Job& job, const EquirectTrig& trig, uint32_t x, uint32_t y, unsigned i, unsigned j,
                      double px, double py, Vec3& d) {
  if constexpr (To == Projection::Equirect) {
    const std::size_t col = std::size_t{x} * job.n + j, row = std::size_t{y} * job.n + i;
    d = {trig.sin_phi[col] * trig.sin_theta[row], trig.cos_theta[row], trig.cos_phi[col] * trig.sin_theta[row]};
  } else if constexpr (To == Projection::Angular) {
    // The disc's centre looks along +z and its rim along −z, with the angle growing evenly with
    // the radius: r = 0.5 is 90° off the centre. ay is flipped because rows count downward.
    const double ax = (px / job.out_w) * 2 - 1;
    const double ay = 1 - (py / job.out_h) * 2;
    const double r = std::sqrt(ax * ax + ay * ay);
    if (r > 1) return false;
    // At the exact centre sr / r would be 0 / 0, which happens for odd sizes with an odd sample
    // count.
    if (r < 1e-12) {
      d = {0, 0, 1};
    } else {
      const double sr = std::sin(r * kPi);
      d = {ax * sr / r, ay * sr / r, std::cos(r * kPi)};
    }
  } else {
    const CubeSide& side = job.to_cube;
    const double f = side.face;
    // px and py lie inside the sheet, so truncation is the floor.
    const double col = static_cast<double>(static_cast<int64_t>(px / f));
    const double row = static_cast<double>(static_cast<int64_t>(py / f));
    // Keeps the table index below within the grid, should the division round up to the sheet's far
    // edge.
    if (!(col < side.geometry->columns && row < side.geometry->rows)) return false;
    const int k = side.slot_of_cell[static_cast<int>(row) * side.geometry->columns + static_cast<int>(col)];
    // The blank cells of the cross layouts give no direction, so their pixels stay clear.
    if (k < 0) return false;
    double s, t;
    slot_to_face((px - col * f) / f, (py - row * f) / f, side.layout->turns[k] & 3u, s, t);
    d = cube_to_world(side.layout->world, face_vector(side.layout->order[k], s, t));
  }
  return true;
}

// Inlined into the conversion's loops, where a call per sub-sample costs a tenth of the sample.
[[gnu::always_inline]] inline AlphaWeightedSums bilinear(const HdrImage& image, double x, double y,
                                                         const SampleRegion& region, bool wrap) {
  // Shifting by half a texel makes whole numbers fall on texel centres: x = 3.25 gives fx = 2 and
  // tx = 0.75, so columns 2 and 3 weigh 0.25 and 0.75.
  const int64_t fx = floor_to_i64(x - 0.5);
  const int64_t fy = floor_to_i64(y - 0.5);
  const double tx = (x - 0.5) - static_cast<double>(fx);
  const double ty = (y - 0.5) - static_cast<double>(fy);
  int64_t cols[2], rows[2];
  // When both columns lie inside the region, which is the common case, no wrapping or clamping is
  // needed.
  if (fx >= region.x0 && fx < region.x1 - 1) {
    cols[0] = fx, cols[1] = fx + 1;
  } else {
    for (int i = 0; i < 2; ++i) {
      const __int128 c = __int128{fx} + i;
      cols[i] = wrap ? wrap_column(c, region.x0, region.x1) : clamp_index(c, region.x0, region.x1 - 1);
    }
  }
  if (fy >= region.y0 && fy < region.y1 - 1) {
    rows[0] = fy, rows[1] = fy + 1;
  } else {
    for (int i = 0; i < 2; ++i) rows[i] = clamp_index(__int128{fy} + i, region.y0, region.y1 - 1);
  }
  const std::size_t stride = std::size_t{image.width} * 4;
  const float* top = image.data.data() + static_cast<std::size_t>(rows[0]) * stride;
  const float* bottom = image.data.data() + static_cast<std::size_t>(rows[1]) * stride;
  const std::size_t left = static_cast<std::size_t>(cols[0]) * 4, right = static_cast<std::size_t>(cols[1]) * 4;
  AlphaWeightedSums sum;
  // Weighting by alpha keeps the colour of clear texels out of the result. Half opaque white and
  // half clear black sum to 0.5 in both r and a, which divides back to white.
  const auto add = [&sum](const float* p, double w) {
    const double a = p[3];
    sum.r += w * (a * p[0]);
    sum.g += w * (a * p[1]);
    sum.b += w * (a * p[2]);
    sum.a += w * a;
  };
  add(top + left, (1 - tx) * (1 - ty));
  add(top + right, (1 - ty) * tx);
  add(bottom + left, (1 - tx) * ty);
  add(bottom + right, ty * tx);
  return sum;
}

template <Projection From>
AlphaWeightedSums read_input(const Job& job, const Vec3& d) {
  const HdrImage& in = *job.in;
  const double w = in.width;
  const double h = in.height;
  if constexpr (From == Projection::Equirect) {
    // Inverts the angles of equirect_trig, so d must be unit length.
    const double x = (std::atan2(d.x, d.z) / kTwoPi + 0.5) * w;
    // Rounding can leave d.y a hair beyond ±1, where acos gives NaN.
    const double y = std::acos(std::clamp(d.y, -1.0, 1.0)) / kPi * h;
    // Wrapping joins the left and right edges, which are neighbours at −z; clamping there would
    // show a seam.
    return bilinear(in, x, y, {0, 0, in.width, in.height}, true);
  } else if constexpr (From == Projection::Angular) {
    const double rho = std::sqrt(d.x * d.x + d.y * d.y);
    double x, y;
    // Straight ahead is the centre. Straight back is the whole rim, so one point of it, the
    // right-hand end, stands for all.
    if (rho < 1e-12) {
      y = 0.5 * h;
      x = d.z >= 0 ? 0.5 * w : 1.0 * w;
    } else {
      // The angle over π is the radius, and dividing by rho scales (x, y) to that length:
      // direction (1, 0, 0) gives g = 0.5 and x = 0.75 · w.
      const double g = std::acos(std::clamp(d.z, -1.0, 1.0)) / kPi / rho;
      x = (d.x * 0.5 * g + 0.5) * w;
      y = (0.5 - d.y * 0.5 * g) * h;
    }
    return bilinear(in, x, y, {0, 0, in.width, in.height}, false);
  } else {
    const CubeSide& side = job.from_cube;
    const Vec3 c = world_to_cube(side.layout->world, d);
    const double ax = std::abs(c.x), ay = std::abs(c.y), az = std::abs(c.z);
    Face face;
    double s, t, m;
    // The largest component names the face, and ties go to x, then y. For a unit vector m is at
    // least about 0.577, so the divisions by m are well defined.
    if (ax >= ay && ax >= az) {
      m = ax;
      if (c.x > 0) face = Face::Px, s = -c.z, t = -c.y;
      else face = Face::Nx, s = c.z, t = -c.y;
    } else if (ay >= az) {
      m = ay;
      if (c.y > 0) face = Face::Py, s = c.x, t = c.z;
      else face = Face::Ny, s = c.x, t = -c.z;
    } else {
      m = az;
      if (c.z > 0) face = Face::Pz, s = c.x, t = -c.y;
      else face = Face::Nz, s = -c.x, t = -c.y;
    }
    const double u = (s / m + 1) / 2;
    const double v = (t / m + 1) / 2;
    const int k = side.slot_of_face[static_cast<int>(face)];
    double uu, vv;
    switch (side.layout->turns[k] & 3u) {
      case 0: uu = u, vv = v; break;
      case 1: uu = 1 - v, vv = u; break;
      case 2: uu = 1 - u, vv = 1 - v; break;
      default: uu = v, vv = 1 - u; break;
    }
    const double e = side.face;
    const double x0 = e * side.geometry->cells[k][0];
    const double y0 = e * side.geometry->cells[k][1];
    // Limits the read to the face's own cell, since the cell beside it in the sheet may be blank
    // or show another part of the view.
    const SampleRegion region{static_cast<int64_t>(x0), static_cast<int64_t>(y0), static_cast<int64_t>(x0 + e),
                              static_cast<int64_t>(y0 + e)};
    return bilinear(in, uu * e + x0, vv * e + y0, region, false);
  }
}

// The n × n sub-samples of pixel (x, y): skipped ones count in n², so a disc's edge is partly clear.
template <Projection To, Projection From>
void convert_pixel(const Job& job, const EquirectTrig& trig, const std::array<double, 4>& offsets, uint32_t x,
                   uint32_t y, float* out) {
  const unsigned n = job.n;
  AlphaWeightedSums sum;
  bool evaluated = false;
  for (unsigned i = 0; i < n; ++i) {
    for (unsigned j = 0; j < n; ++j) {
      Vec3 d;
      if (!output_direction<To>(job, trig, x, y, i, j, x + offsets[j], y + offsets[i], d)) continue;
      evaluated = true;
      // Needed for cube directions, whose length reaches √3 at a face corner; read_input's acos
      // calls expect unit length.
      const double len = std::max(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z), 1e-12);
      d = {d.x / len, d.y / len, d.z / len};
      // Turns about the y axis. A yaw of 90 gives sa = −1 and ca = 0, so the output's +z reads the
      // input's −x.
      const Vec3 turned{job.ca * d.x + job.sa * d.z, d.y, job.ca * d.z - job.sa * d.x};
      const AlphaWeightedSums s = read_input<From>(job, turned);
      sum.r += s.r, sum.g += s.g, sum.b += s.b, sum.a += s.a;
    }
  }
  if (!evaluated) return;
  const double alpha = sum.a / (double(n) * n);
  // Leaves the pixel at its zero fill when no alpha was gathered, which also avoids dividing by
  // zero below.
  if (!(alpha > 0)) return;
  // Dividing by the summed alpha, not by n², undoes the weighting. With n = 2 and a single opaque
  // sample inside the disc, the colour stays full and alpha is 0.25.
  out[0] = static_cast<float>(sum.r / sum.a);
  out[1] = static_cast<float>(sum.g / sum.a);
  out[2] = static_cast<float>(sum.b / sum.a);
  out[3] = static_cast<float>(alpha);
}

template <Projection To, Projection From>
void convert_pixels(const Job& job, std::vector<float>& out) {
  std::array<double, 4> offsets{};
  // Centres the sub-samples within the pixel: n = 2 gives 0.25 and 0.75.
  for (unsigned j = 0; j < job.n; ++j) offsets[j] = (j + 0.5) / job.n;
  const EquirectTrig trig = To == Projection::Equirect ? equirect_trig(job, offsets) : EquirectTrig{};
  // Tiles of output pixels read compact parts of the input, which then stay in the cache.
  constexpr uint32_t kTile = 32;
  for (uint32_t y0 = 0; y0 < job.out_h; y0 += kTile) {
    for (uint32_t x0 = 0; x0 < job.out_w; x0 += kTile) {
      for (uint32_t y = y0; y < std::min(job.out_h, y0 + kTile); ++y)
        for (uint32_t x = x0; x < std::min(job.out_w, x0 + kTile); ++x)
          convert_pixel<To, From>(job, trig, offsets, x, y, out.data() + (std::size_t{y} * job.out_w + x) * 4);
    }
  }
}

// The projections are chosen here once, outside the loops, so the per-sample code has no branch on
// them. Values other than Cube and Angular are read as equirectangular.
template <Projection To>
void convert_from(Projection from, const Job& job, std::vector<float>& out) {
  switch (from) {
    case Projection::Cube: return convert_pixels<To, Projection::Cube>(job, out);
    case Projection::Angular: return convert_pixels<To, Projection::Angular>(job, out);
    default: return convert_pixels<To, Projection::Equirect>(job, out);
  }
}

std::string size_text(uint64_t w, uint64_t h) { return std::to_string(w) + "×" + std::to_string(h); }

}  // namespace

// Checks nothing: the region must be non-empty and lie inside the image, or the texel pointers
// leave the buffer.
AlphaWeightedSums sample_region_bilinear(const HdrImage& image, double x, double y, const SampleRegion& region,
                                         bool wrap) {
  return bilinear(image, x, y, region, wrap);
}

Result<HdrImage> convert_envmap(const HdrImage& image, const EnvMapSettings& settings) {
  if (image.width == 0 || image.height == 0 || image.data.size() != std::size_t{image.width} * image.height * 4)
    return fail("The image's pixels do not match its size.");

  // The input's face side, or a quarter of its width.
  double scale;
  uint32_t from_face = 1;
  if (settings.from == Projection::Cube) {
    const CubeSheetGeometry& g = cube_sheet_geometry(settings.fromCube.layout);
    if (image.width < g.columns || image.height < g.rows)
      return fail(size_text(image.width, image.height) + " is too small for a " + std::string(g.name) + " cubemap.");
    // The largest whole face that fits both ways. A 1030×768 sheet in a 4×3 cross gives min(256,
    // 257) = 256, and the 6 columns on the right go unread.
    from_face = std::min(image.height / g.rows, image.width / g.columns);
    scale = from_face;
  } else {
    // A cube face spans 90° of the 360° across an equirectangular map, so a width of 4096 suggests
    // faces of 1024.
    scale = image.width * 0.25;
  }
  scale = std::max(scale, 1.0);

  const uint64_t s = settings.size;
  uint64_t out_w, out_h, to_face = 1;
  switch (settings.to) {
    case Projection::Equirect:
      out_w = s != 0 ? s : round_size(4 * scale);
      // A width below 2 would give a height of 0. Odd widths round the height down: 5 gives 5×2.
      if (out_w < 3) out_w = 2;
      out_h = out_w / 2;
      break;
    case Projection::Angular: out_w = out_h = std::max<uint64_t>(s != 0 ? s : round_size(4 * scale), 1); break;
    default: {
      const CubeSheetGeometry& g = cube_sheet_geometry(settings.toCube.layout);
      to_face = std::max<uint64_t>(s != 0 ? s : round_size(scale), 1);
      out_w = to_face * g.columns;
      out_h = to_face * g.rows;
      break;
    }
  }
  // Dividing avoids an overflowing product, and out_w is at least 1 by now. The narrowing to 32
  // bits below relies on this limit.
  if (out_h > kMaxDecodedPixels / out_w) return fail(size_text(out_w, out_h) + " is too big: lower the size.");

  Job job;
  job.in = &image;
  job.out_w = static_cast<uint32_t>(out_w);
  job.out_h = static_cast<uint32_t>(out_h);
  job.n = std::clamp<uint32_t>(settings.samples, 1, 4);
  const double alpha = settings.yaw * -0.017453292519943295;
  job.sa = std::sin(alpha);
  job.ca = std::cos(alpha);
  // Both sides are filled whatever the projections are; for one that is not a cube the face side
  // is 1 and nothing reads it.
  job.to_cube = make_cube_side(settings.toCube, static_cast<double>(to_face));
  job.from_cube = make_cube_side(settings.fromCube, static_cast<double>(from_face));

  try {
    HdrImage out;
    out.width = job.out_w;
    out.height = job.out_h;
    // The zero fill matters: convert_pixel returns without writing where nothing maps, and those
    // pixels must be transparent.
    out.data.assign(out_w * out_h * 4, 0.0f);
    switch (settings.to) {
      case Projection::Equirect: convert_from<Projection::Equirect>(settings.from, job, out.data); break;
      case Projection::Angular: convert_from<Projection::Angular>(settings.from, job, out.data); break;
      default: convert_from<Projection::Cube>(settings.from, job, out.data); break;
    }
    return out;
  } catch (const std::bad_alloc&) {
    return fail("There is not enough memory for a " + size_text(out_w, out_h) + " map.");
  }
}

}  // namespace vantolin::core
