// Mirroring UVs across a line: a spatial hash with tolerance-sized cells finds partner
// candidates, which are accepted greedily from the nearest.
#include "vantolin-core/model/qesh/uv_mirror.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <map>
#include <string>
#include <unordered_set>

#include "foundation/number_text.h"

namespace vantolin::core {

namespace {

// Ascending in IEEE total order.
std::int64_t total_order_key(double x) {
  // Reading a double's bits as an integer orders positive values correctly but negative ones
  // backwards. Flipping all bits except the sign reverses the negatives: −0 becomes −1, just below
  // +0 at 0.
  const auto bits = std::bit_cast<std::int64_t>(x);
  return bits < 0 ? bits ^ std::numeric_limits<std::int64_t>::max() : bits;
}

// Stable, so candidates at equal distance keep the order they were added in and the result is
// repeatable.
void sort_by_distance(std::vector<MirrorCandidate>& candidates) {
  std::stable_sort(candidates.begin(), candidates.end(), [](const MirrorCandidate& l, const MirrorCandidate& r) {
    return total_order_key(std::get<2>(l)) < total_order_key(std::get<2>(r));
  });
}

// A cell index with −0 as +0 and every NaN as one NaN.
std::uint64_t cell_bits(double c) {
  // Using bits as the key gives the map a strict order even for NaN, and spares converting a huge
  // cell index to an integer type that could not hold it.
  if (std::isnan(c)) return 0x7FF8000000000000u;
  if (c == 0) return 0;
  return std::bit_cast<std::uint64_t>(c);
}

// The coordinate that the mirror changes; other_coordinate reads the one that a partner copies
// unchanged.
double axis_coordinate(const UvMap& map, std::uint64_t v, MirrorAxis axis) {
  return map.vertex_uvs[2 * v + (axis == MirrorAxis::U ? 0 : 1)];
}

double other_coordinate(const UvMap& map, std::uint64_t v, MirrorAxis axis) {
  return map.vertex_uvs[2 * v + (axis == MirrorAxis::U ? 1 : 0)];
}

}  // namespace

std::vector<MirrorCandidate> mirror_partners(const UvMap& map, std::span<const std::uint64_t> low,
                                             std::span<const std::uint64_t> high, MirrorAxis axis, double line,
                                             double tolerance) {
  // A cell is at least as wide as the tolerance, so the 3 by 3 block around the image covers the
  // matches. A tolerance of 0 cannot be a divisor and takes a small fixed cell.
  const double size = tolerance > 0 ? tolerance : 1.0 / 4096;
  using Cell = std::pair<std::uint64_t, std::uint64_t>;
  std::map<Cell, std::vector<std::uint64_t>> cells;
  for (std::uint64_t v : high) {
    const Cell cell{cell_bits(std::floor(axis_coordinate(map, v, axis) / size)),
                    cell_bits(std::floor(other_coordinate(map, v, axis) / size))};
    cells[cell].push_back(v);
  }

  std::vector<MirrorCandidate> out;
  std::vector<MirrorCandidate> found;
  for (std::uint64_t k : low) {
    const double ma = 2 * line - axis_coordinate(map, k, axis);
    const double mo = other_coordinate(map, k, axis);
    const double ca = std::floor(ma / size);
    const double co = std::floor(mo / size);
    found.clear();
    // Far from 0 a cell index plus one is the same index; each cell is visited once.
    Cell visited[9];
    int visited_count = 0;
    for (int da = -1; da <= 1; ++da) {
      for (int dother = -1; dother <= 1; ++dother) {
        const Cell cell{cell_bits(ca + da), cell_bits(co + dother)};
        if (std::find(visited, visited + visited_count, cell) != visited + visited_count) continue;
        visited[visited_count++] = cell;
        const auto it = cells.find(cell);
        if (it == cells.end()) continue;
        for (std::uint64_t l : it->second) {
          const double distance = std::hypot(axis_coordinate(map, l, axis) - ma, other_coordinate(map, l, axis) - mo);
          // Inclusive, so a tolerance of 0 still accepts exact images, while a NaN distance fails
          // the test.
          if (tolerance >= distance) found.emplace_back(k, l, distance);
        }
      }
    }
    // Keeps the four nearest per low vertex, which bounds the candidate list where many vertices
    // crowd together. Shorter lists stay unsorted, as mirror_uvs sorts the whole list anyway.
    if (found.size() > 4) {
      sort_by_distance(found);
      found.resize(4);
    }
    out.insert(out.end(), found.begin(), found.end());
  }
  return out;
}

// Writes one vertex, or counts it as out of range and leaves the map alone. The limit applies to
// the mirrored coordinate only; the other one comes from an existing vertex and just has to be
// finite.
bool set_mirrored_uv(UvMap& map, std::uint64_t vertex, double axis_value, double other_value, MirrorAxis axis,
                     MirrorReport& report, double limit) {
  if (!std::isfinite(axis_value) || std::abs(axis_value) > limit || !std::isfinite(other_value)) {
    ++report.out_of_range;
    return false;
  }
  const double u = axis == MirrorAxis::U ? axis_value : other_value;
  const double v = axis == MirrorAxis::U ? other_value : axis_value;
  const float old_u = map.vertex_uvs[2 * vertex];
  const float old_v = map.vertex_uvs[2 * vertex + 1];
  // Compared as stored: a pair mirrored before is not counted again.
  if (!(static_cast<float>(u) == old_u) || !(static_cast<float>(v) == old_v)) {
    ++report.moved;
    report.max_shift = std::max(report.max_shift, std::hypot(u - old_u, v - old_v));
  }
  // Also reached when nothing changes, so a pair that already matches still returns true and
  // counts as a pair.
  map.set_vertex_uv(vertex, u, v);
  return true;
}

Result<MirrorReport> mirror_uvs(UvMap& map, std::span<const std::uint64_t> selection, const MirrorOptions& options,
                                double limit) {
  // Both option checks come before any write, so a failure leaves the map as it was.
  if (!std::isfinite(options.tolerance) || options.tolerance < 0) {
    return fail("a mirror tolerance must be a distance; got " + js_number_to_string(options.tolerance));
  }
  const double line = options.line.value_or(0.5);
  if (!std::isfinite(line)) return fail("a mirror line must be a coordinate; got " + js_number_to_string(line));

  // Drops repeats but keeps first-seen order, which decides ties later. A repeated vertex would
  // also upset the unpaired count.
  std::vector<std::uint64_t> distinct;
  {
    std::unordered_set<std::uint64_t> seen;
    for (std::uint64_t v : selection) {
      if (seen.insert(v).second) distinct.push_back(v);
    }
  }
  MirrorReport report;
  if (distinct.empty()) return report;

  const MirrorAxis axis = options.axis;
  std::vector<std::uint64_t> low;
  std::vector<std::uint64_t> high;
  for (std::uint64_t v : distinct) {
    const double t = axis_coordinate(map, v, axis);
    if (line > t) {
      low.push_back(v);
    } else if (line < t) {
      high.push_back(v);
    } else {
      // Neither comparison holds for a vertex exactly on the line, nor for a NaN coordinate; both
      // are counted here and stay where they are.
      ++report.on_line;
    }
  }

  std::vector<MirrorCandidate> candidates;
  if (!low.empty() && !high.empty()) candidates = mirror_partners(map, low, high, axis, line, options.tolerance);
  for (const auto* side : {&low, &high}) {
    for (std::uint64_t v : *side) {
      const double d = std::abs(axis_coordinate(map, v, axis) - line);
      if (options.tolerance >= 2 * d) candidates.emplace_back(v, v, 2 * d);
    }
  }
  // One order over all candidates lets the nearest match win across the whole selection. On a tie
  // a real pair comes before a self match, because pairs were added first.
  sort_by_distance(candidates);

  std::unordered_set<std::uint64_t> used;
  for (const auto& [k, l, distance] : candidates) {
    // Each vertex is settled at most once. A settled vertex is not read again, so the distances
    // measured before the writes still hold for the candidates that remain.
    if (used.contains(k) || used.contains(l)) continue;
    if (k == l) {
      // Moves the vertex onto the line and keeps its other coordinate.
      if (set_mirrored_uv(map, k, line, other_coordinate(map, k, axis), axis, report, limit)) {
        used.insert(k);
        ++report.on_line;
      }
      continue;
    }
    // k is from the low side and l from the high side; only the target is written.
    const std::uint64_t source = options.from_high ? l : k;
    const std::uint64_t target = options.from_high ? k : l;
    if (set_mirrored_uv(map, target, 2 * line - axis_coordinate(map, source, axis), other_coordinate(map, source, axis),
                        axis, report, limit)) {
      // Marked only after a successful write, so when the target is refused both vertices stay
      // free for a farther candidate.
      used.insert(k);
      used.insert(l);
      ++report.pairs;
    }
  }
  // A pair uses two vertices and an on-line vertex one, with none counted twice, so the
  // subtraction cannot wrap: 7 distinct vertices with 2 pairs and 1 on the line leave 2.
  report.unpaired = distinct.size() - 2 * report.pairs - report.on_line;
  return report;
}

}  // namespace vantolin::core
