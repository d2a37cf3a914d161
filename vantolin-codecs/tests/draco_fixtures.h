// Triangle meshes made in code, their PLY text for the Draco command-line tools, and faces
// compared as corner positions, since Draco renumbers points.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace vantolin::codecs::testing {

// A grid of n × n quads on a wavy surface: positions, normals and UVs per vertex, two
// triangles per quad.
struct GridMesh {
  std::vector<float> positions;
  std::vector<float> normals;
  std::vector<float> uvs;
  std::vector<std::uint32_t> indices;
  std::size_t vertex_count() const { return positions.size() / 3; }
};

inline GridMesh grid_mesh(std::uint32_t n) {
  GridMesh g;
  const std::uint32_t side = n + 1;
  for (std::uint32_t y = 0; y < side; ++y) {
    for (std::uint32_t x = 0; x < side; ++x) {
      const float u = static_cast<float>(x) / n, v = static_cast<float>(y) / n;
      const float h = 0.1f * std::sin(6.0f * u) * std::cos(5.0f * v);
      g.positions.insert(g.positions.end(), {u * 2 - 1, h, v * 2 - 1});
      const float nx = -0.3f * std::cos(6.0f * u), nz = 0.25f * std::sin(5.0f * v);
      const float len = std::sqrt(nx * nx + 1 + nz * nz);
      g.normals.insert(g.normals.end(), {nx / len, 1 / len, nz / len});
      g.uvs.insert(g.uvs.end(), {u, v});
    }
  }
  for (std::uint32_t y = 0; y < n; ++y) {
    for (std::uint32_t x = 0; x < n; ++x) {
      const std::uint32_t a = y * side + x, b = a + 1, c = a + side, d = c + 1;
      g.indices.insert(g.indices.end(), {a, c, b, b, c, d});
    }
  }
  return g;
}

// An ASCII PLY of the positions and triangles.
inline std::string ply_text(std::span<const float> positions, std::span<const std::uint32_t> indices) {
  std::string text = "ply\nformat ascii 1.0\nelement vertex " + std::to_string(positions.size() / 3) +
                     "\nproperty float x\nproperty float y\nproperty float z\nelement face " +
                     std::to_string(indices.size() / 3) + "\nproperty list uchar int vertex_indices\nend_header\n";
  char line[96];
  for (std::size_t i = 0; i < positions.size(); i += 3) {
    std::snprintf(line, sizeof line, "%.9g %.9g %.9g\n", positions[i], positions[i + 1], positions[i + 2]);
    text += line;
  }
  for (std::size_t i = 0; i < indices.size(); i += 3) {
    text += "3 " + std::to_string(indices[i]) + " " + std::to_string(indices[i + 1]) + " " +
            std::to_string(indices[i + 2]) + "\n";
  }
  return text;
}

using Corner = std::array<double, 3>;
using Face = std::array<Corner, 3>;

// Each triangle as its three corner positions, turned to start at its least corner (the
// winding is kept), and the list sorted.
inline std::vector<Face> corner_faces(std::span<const double> positions, std::span<const std::uint32_t> indices) {
  std::vector<Face> faces;
  for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
    Face f;
    for (int c = 0; c < 3; ++c) {
      const std::size_t v = indices[t + c];
      f[c] = {positions[3 * v], positions[3 * v + 1], positions[3 * v + 2]};
    }
    std::rotate(f.begin(), std::min_element(f.begin(), f.end()), f.end());
    faces.push_back(f);
  }
  std::sort(faces.begin(), faces.end());
  return faces;
}

inline std::vector<double> widen(std::span<const float> values) { return {values.begin(), values.end()}; }

inline std::vector<double> floats_of_bytes(std::span<const std::uint8_t> bytes) {
  std::vector<float> f(bytes.size() / 4);
  std::memcpy(f.data(), bytes.data(), f.size() * 4);
  return widen(f);
}

// Every decoded point moved onto the input position nearest to it, which must lie within
// `bound` on every axis; quantised points then compare exactly, and duplicated input
// positions cannot mislead. Fails the test for a point with no input position near it.
inline std::vector<double> snap_points(std::span<const double> decoded, std::span<const double> input, double bound) {
  std::vector<std::size_t> order(input.size() / 3);
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return input[3 * a] < input[3 * b]; });
  std::vector<double> out(decoded.size());
  std::size_t lost = 0;
  for (std::size_t p = 0; p + 2 < decoded.size(); p += 3) {
    auto first = std::lower_bound(order.begin(), order.end(), decoded[p] - bound,
                                  [&](std::size_t v, double x) { return input[3 * v] < x; });
    double best = bound * 2 + 1;
    std::size_t pick = order.size();
    for (auto it = first; it != order.end() && input[3 * *it] <= decoded[p] + bound; ++it) {
      double d = 0;
      for (int a = 0; a < 3; ++a) d = std::max(d, std::abs(input[3 * *it + a] - decoded[p + a]));
      if (d < best) best = d, pick = *it;
    }
    if (pick == order.size() || best > bound) {
      ++lost;
      continue;
    }
    for (int a = 0; a < 3; ++a) out[p + a] = input[3 * pick + a];
  }
  EXPECT_EQ(lost, 0u) << "decoded points farther than " << bound << " from every input position";
  return out;
}

// Why the decoded triangles are not the input's, or nothing when they are: every decoded
// face must stand for one input face, corner for corner in the same turn, each decoded
// corner within `bound` of its input corner on every axis, and no input face may be left.
// Positions compare by value, so duplicated input vertices are one corner; faces with two
// equal corners are left out on both sides, as Draco drops them, and an input face with two
// corners within a quantisation step may be missing. Near one another, several input
// positions may fit a decoded corner: any of them may match.
inline std::string face_mismatch(std::span<const double> decoded, std::span<const std::uint32_t> decoded_indices,
                                 std::span<const double> input, std::span<const std::uint32_t> input_indices,
                                 double bound) {
  // Input positions by value.
  std::vector<Corner> unique;
  std::vector<std::size_t> unique_of(input.size() / 3);
  {
    std::vector<std::size_t> order(input.size() / 3);
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    auto at = [&](std::size_t v) { return Corner{input[3 * v], input[3 * v + 1], input[3 * v + 2]}; };
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return at(a) < at(b); });
    for (std::size_t v : order) {
      if (unique.empty() || unique.back() != at(v)) unique.push_back(at(v));
      unique_of[v] = unique.size() - 1;
    }
  }
  using Key = std::array<std::size_t, 3>;
  auto turned = [](Key k) {
    std::rotate(k.begin(), std::min_element(k.begin(), k.end()), k.end());
    return k;
  };
  // A face with two corners closer than a quantisation step may collapse and be dropped.
  auto close = [&](std::size_t x, std::size_t y) {
    for (int a = 0; a < 3; ++a)
      if (std::abs(unique[x][a] - unique[y][a]) > 2 * bound) return false;
    return true;
  };
  std::map<Key, int> wanted;
  std::set<Key> may_collapse;
  for (std::size_t t = 0; t + 2 < input_indices.size(); t += 3) {
    Key k{unique_of[input_indices[t]], unique_of[input_indices[t + 1]], unique_of[input_indices[t + 2]]};
    if (k[0] == k[1] || k[1] == k[2] || k[0] == k[2]) continue;
    ++wanted[turned(k)];
    if (close(k[0], k[1]) || close(k[1], k[2]) || close(k[0], k[2])) may_collapse.insert(turned(k));
  }
  // The input positions within the bound of a decoded point (unique is sorted by x first).
  auto near = [&](std::uint32_t p) {
    std::vector<std::size_t> out;
    const Corner q{decoded[3 * p], decoded[3 * p + 1], decoded[3 * p + 2]};
    auto it = std::lower_bound(unique.begin(), unique.end(), Corner{q[0] - bound, -1e300, -1e300});
    for (; it != unique.end() && (*it)[0] <= q[0] + bound; ++it) {
      if (std::abs((*it)[1] - q[1]) <= bound && std::abs((*it)[2] - q[2]) <= bound) out.push_back(it - unique.begin());
    }
    return out;
  };
  std::size_t unmatched = 0;
  std::string first;
  for (std::size_t t = 0; t + 2 < decoded_indices.size(); t += 3) {
    const std::uint32_t a = decoded_indices[t], b = decoded_indices[t + 1], c = decoded_indices[t + 2];
    auto same = [&](std::uint32_t x, std::uint32_t y) {
      return decoded[3 * x] == decoded[3 * y] && decoded[3 * x + 1] == decoded[3 * y + 1] &&
             decoded[3 * x + 2] == decoded[3 * y + 2];
    };
    if (same(a, b) || same(b, c) || same(a, c)) continue;
    bool matched = false;
    for (std::size_t u : near(a)) {
      for (std::size_t v : near(b)) {
        for (std::size_t w : near(c)) {
          auto found = wanted.find(turned({u, v, w}));
          if (found == wanted.end() || found->second == 0) continue;
          --found->second;
          matched = true;
          break;
        }
        if (matched) break;
      }
      if (matched) break;
    }
    if (!matched && unmatched++ == 0) first = "decoded face " + std::to_string(t / 3) + " matches no input face";
  }
  std::size_t left = 0;
  for (const auto& [key, count] : wanted)
    if (!may_collapse.contains(key)) left += static_cast<std::size_t>(count);
  if (unmatched == 0 && left == 0) return {};
  return std::to_string(unmatched) + " decoded faces unmatched (" + first + "), " + std::to_string(left) +
         " input faces left";
}

inline std::span<const std::uint8_t> bytes_of(std::span<const float> values) {
  return {reinterpret_cast<const std::uint8_t*>(values.data()), values.size_bytes()};
}

}  // namespace vantolin::codecs::testing
