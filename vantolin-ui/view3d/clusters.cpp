// Clusters in Morton order of the triangles' centres, and the test that leaves one out.
#include "vantolin-ui/view3d/clusters.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vantolin::ui {

namespace {

// The low 10 bits of v spread to every third bit.
std::uint32_t spread3(std::uint32_t v) {
  // Ten bits are the limit because three spread values share a 30-bit code. Each step copies the
  // upper half of every group further up and masks off the leftovers: 3 (binary 11) ends as 9
  // (binary 1001).
  v &= 0x3ffu;
  v = (v | (v << 16)) & 0x030000ffu;
  v = (v | (v << 8)) & 0x0300f00fu;
  v = (v | (v << 4)) & 0x030c30c3u;
  v = (v | (v << 2)) & 0x09249249u;
  return v;
}

std::uint32_t quantise(float value, float low, float scale) {
  const float q = (value - low) * scale;
  if (!(q > 0)) return 0;  // NaN as well
  // The highest centre scales to 1024 and is held at the last cell, 1023. Comparing as a float
  // also keeps infinity out of the integer cast.
  return q >= 1023.0f ? 1023u : static_cast<std::uint32_t>(q);
}

// Sorts (code << 32 | triangle) by the 30-bit code, stably, in three passes of 10 bits.
void radix_sort_codes(std::vector<std::uint64_t>& keys) {
  // The triangle number in the low 32 bits only rides along. Each pass keeps the order of equal
  // digits, which is what lets the later, higher digits build on the earlier ones.
  std::vector<std::uint64_t> spare(keys.size());
  for (int pass = 0; pass < 3; ++pass) {
    const int shift = 32 + 10 * pass;
    std::uint32_t counts[1025] = {};
    // Counting one slot up makes the running sum leave in counts[b] the number of keys with a
    // smaller digit, which is where the first key of digit b goes. For digits 2, 0, 2 the starts
    // are 0 for digit 0 and 1 for digit 2.
    for (std::uint64_t k : keys) ++counts[((k >> shift) & 0x3ff) + 1];
    for (int b = 0; b < 1024; ++b) counts[b + 1] += counts[b];
    for (std::uint64_t k : keys) spare[counts[(k >> shift) & 0x3ff]++] = k;
    keys.swap(spare);
  }
}

}  // namespace

ClusteredIndices cluster_mesh(const DrawMesh& mesh, const std::vector<MeshRun>& runs) {
  ClusteredIndices out;
  const std::size_t triangles = mesh.indices.size() / 3;
  const std::size_t vertices = mesh.positions.size() / 3;
  if (triangles < kClusteredFromTriangles) return out;
  // All indices are checked before any position is read through them.
  for (std::size_t i = 0; i < 3 * triangles; ++i)
    if (mesh.indices[i] >= vertices) return out;
  const std::uint32_t* in = mesh.indices.data();
  const float* p = mesh.positions.data();
  // Starting from a copy leaves the triangles of skipped runs in their places.
  out.indices.assign(in, in + 3 * triangles);
  std::vector<std::uint64_t> keys;
  std::vector<float> centres;
  for (const MeshRun& run : runs) {
    // The subtraction avoids the overflow that first + count could have. A run reaching past the
    // mesh is left unsorted and gets no clusters.
    if (run.first_triangle >= triangles || run.triangle_count > triangles - run.first_triangle) continue;
    const std::uint32_t count = run.triangle_count;
    centres.resize(std::size_t{count} * 3);
    float low[3], high[3];
    for (int a = 0; a < 3; ++a) {
      low[a] = std::numeric_limits<float>::max();
      high[a] = std::numeric_limits<float>::lowest();
    }
    for (std::uint32_t t = 0; t < count; ++t) {
      const std::uint32_t* tri = in + 3 * (std::size_t{run.first_triangle} + t);
      for (int a = 0; a < 3; ++a) {
        const float c = (p[3 * tri[0] + a] + p[3 * tri[1] + a] + p[3 * tri[2] + a]) / 3.0f;
        centres[3 * t + a] = c;
        if (c < low[a]) low[a] = c;
        if (c > high[a]) high[a] = c;
      }
    }
    // One scale for all three axes: cells are cubes, so a flat mesh is not cut by its thinnest axis.
    float extent = 0;
    for (int a = 0; a < 3; ++a)
      if (high[a] > low[a]) extent = std::max(extent, high[a] - low[a]);
    // When all centres coincide or the extent is infinite, the scale of 0 makes every code 0, and
    // the stable sort keeps the original order.
    const float scale = extent > 0 && std::isfinite(extent) ? 1024.0f / extent : 0.0f;
    keys.resize(count);
    for (std::uint32_t t = 0; t < count; ++t) {
      std::uint32_t code = 0;
      // The shift interleaves the axes: axis 0 takes bits 0, 3, 6 and so on, axis 1 the bits after
      // those. Cell (1, 1, 0) gives code 3.
      for (int a = 0; a < 3; ++a) code |= spread3(quantise(centres[3 * t + a], low[a], scale)) << a;
      keys[t] = std::uint64_t{code} << 32 | t;
    }
    radix_sort_codes(keys);
    std::uint32_t* dst = out.indices.data() + 3 * std::size_t{run.first_triangle};
    for (std::uint32_t t = 0; t < count; ++t) {
      // Read from the mesh and not from out, whose triangles this loop overwrites. The cast drops
      // the code and keeps the triangle's number within the run.
      const std::uint32_t* tri = in + 3 * (std::size_t{run.first_triangle} + static_cast<std::uint32_t>(keys[t]));
      std::copy(tri, tri + 3, dst + 3 * std::size_t{t});
    }
    // A run of 1200 triangles gives clusters of 512, 512 and 176.
    for (std::uint32_t from = 0; from < count; from += kClusterTriangles) {
      const std::uint32_t to = std::min(count, from + kClusterTriangles);
      MeshCluster c;
      c.first_index = 3 * (run.first_triangle + from);
      c.index_count = 3 * (to - from);
      for (int a = 0; a < 3; ++a) {
        c.low[a] = std::numeric_limits<float>::infinity();
        c.high[a] = -std::numeric_limits<float>::infinity();
      }
      // The box is taken from the corners, not from the centres that set the order, so it encloses
      // all that the cluster draws.
      for (std::uint32_t i = 3 * from; i < 3 * to; ++i) {
        const float* v = p + 3 * std::size_t{dst[i]};
        for (int a = 0; a < 3; ++a) {
          c.low[a] = std::min(c.low[a], v[a]);
          c.high[a] = std::max(c.high[a], v[a]);
        }
      }
      out.clusters.push_back(c);
    }
  }
  return out;
}

ClipWindow clip_window(std::uint32_t x, std::uint32_t width, std::uint32_t view_width, std::uint32_t view_height) {
  const float w = static_cast<float>(std::max<std::uint32_t>(view_width, 1));
  const float h = static_cast<float>(std::max<std::uint32_t>(view_height, 1));
  const float mx = 4.0f / w, my = 4.0f / h;  // two pixels
  ClipWindow c;
  // In a view 800 wide, columns 0 to 400 give -1.005 to 0.005.
  c.x_low = 2.0f * static_cast<float>(x) / w - 1.0f - mx;
  c.x_high = 2.0f * static_cast<float>(x + width) / w - 1.0f + mx;
  c.y_low = -1.0f - my;
  c.y_high = 1.0f + my;
  return c;
}

bool box_may_be_seen(const float low[3], const float high[3], const float* m, const ClipWindow& window) {
  float x_low = std::numeric_limits<float>::infinity(), x_high = -x_low, y_low = x_low, y_high = -x_low;
  int behind = 0;
  for (int corner = 0; corner < 8; ++corner) {
    const float x = corner & 1 ? high[0] : low[0], y = corner & 2 ? high[1] : low[1], z = corner & 4 ? high[2] : low[2];
    const float cx = m[0] * x + m[4] * y + m[8] * z + m[12];
    const float cy = m[1] * x + m[5] * y + m[9] * z + m[13];
    const float cw = m[3] * x + m[7] * y + m[11] * z + m[15];
    // Dividing by a negative w would mirror the corner to the opposite side, so it is only
    // counted.
    if (cw < 0) {
      ++behind;
      continue;
    }
    if (!(cw > 1e-6f)) return true;  // on the eye's plane, or NaN
    const float nx = cx / cw, ny = cy / cw;
    if (!std::isfinite(nx) || !std::isfinite(ny)) return true;
    x_low = std::min(x_low, nx);
    x_high = std::max(x_high, nx);
    y_low = std::min(y_low, ny);
    y_high = std::max(y_high, ny);
  }
  if (behind == 8) return false;
  if (behind != 0) return true;  // it crosses behind the eye: its projection is unbounded
  // Depth is not tested, so a box beyond the far plane can still count as seen.
  return !(x_high < window.x_low || x_low > window.x_high || y_high < window.y_low || y_low > window.y_high);
}

void seen_ranges(std::span<const MeshCluster> clusters, std::uint32_t first, std::uint32_t count,
                 const float* clip_from_model, const ClipWindow& window, std::vector<IndexRange>& out) {
  out.clear();
  // 64 bits, so first + count cannot wrap.
  const std::uint64_t end = std::uint64_t{first} + count;
  // The search needs the clusters in ascending first_index.
  auto at = std::lower_bound(clusters.begin(), clusters.end(), first,
                             [](const MeshCluster& c, std::uint32_t f) { return c.first_index < f; });
  // Only a range the clusters tile exactly, from its first index to its last, is split.
  std::uint64_t next = first;
  auto it = at;
  // A gap, or a last cluster running past end, leaves next different from end, and the range is
  // then drawn whole.
  for (; it != clusters.end() && next < end && it->first_index == next; ++it) next += it->index_count;
  if (count == 0 || next != end) {
    if (count != 0) out.push_back({first, count});
    return;
  }
  for (; at != it; ++at) {
    if (!box_may_be_seen(at->low, at->high, clip_from_model, window)) continue;
    // With three clusters of 1536 indices, all seen, this gives one range of 4608. If the middle
    // one is left out, two remain, starting at 0 and 3072.
    if (!out.empty() && out.back().first + out.back().count == at->first_index) {
      out.back().count += at->index_count;
    } else {
      out.push_back({at->first_index, at->index_count});
    }
  }
}

Mat4f clip_from_model(const Mat4f& projection, const Mat4f& model_view) {
  Mat4f out{};
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) {
      float sum = 0;
      // Row r of projection times column c of model_view. Element (r, c) sits at 4 × c + r, the
      // layout box_may_be_seen reads.
      for (int k = 0; k < 4; ++k) sum += projection[4 * k + r] * model_view[4 * c + k];
      out[4 * c + r] = sum;
    }
  return out;
}

}  // namespace vantolin::ui
