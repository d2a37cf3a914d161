// Nearest-point search over points sorted by their first coordinate, with a k-d tree index.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace vantolin::core {

// Holds a copy of the points (four floats each) and their order by p0, ties by index.
class SortedPoints {
 public:
  SortedPoints() = default;
  SortedPoints(std::span<const float> points, double alpha_weight);

  std::uint32_t count() const { return std::uint32_t(order_.size()); }
  const float* point(std::uint32_t i) const { return points_.data() + std::size_t(i) * 4; }
  double alpha_weight() const { return alpha_weight_; }

  // Walks outwards from q0 and stops once the squared gap reaches the best distance;
  // ties to the lower index. 0 when nothing was found. A hint (an index, or kNoHint) only
  // tightens the first bound of the search; the answer is the same with any hint.
  static constexpr std::uint32_t kNoHint = 0xFFFFFFFFu;
  std::uint32_t nearest_early_exit(const float* q, std::uint32_t hint = kNoHint) const;
  // The same answer as trying every point in index order, a later one winning only when
  // strictly nearer (0 when every distance is NaN).
  std::uint32_t nearest_exhaustive(const float* q) const;

 private:
  struct Found {
    std::uint32_t index;
    double distance;
    double gap2;  // the squared p0 gap of the found point
  };
  struct KdNode {
    float split = 0;
    std::uint8_t axis = 0;
    bool leaf = true;
    std::uint32_t a = 0, b = 0;  // a leaf's range of tree positions, or the low and high children
  };
  std::uint32_t linear(const float* q) const;
  std::uint32_t walk(const float* q) const;
  Found scan(const float* q, std::uint32_t hint) const;
  Found sweep(const float* q, std::uint32_t hint) const;
  void search(std::uint32_t node, const float* q, Found& best) const;
  std::uint32_t build(std::uint32_t begin, std::uint32_t end);
  bool fast_path(const float* q) const;

  std::vector<float> points_;         // index order
  std::vector<std::uint32_t> order_;  // sorted position -> index
  std::vector<float> first_;          // p0 in sorted order
  std::vector<float> sorted_;         // the points again in sorted order, for a linear walk
  std::vector<KdNode> kd_nodes_;
  std::vector<std::uint32_t> kd_index_;  // tree position -> index
  std::vector<float> kd_points_;         // the points in tree order
  // The points in sorted order again, one float array per coordinate and padded to whole groups
  // of four, for the sweep; empty when the sweep is not used.
  std::vector<float> lanes_[4];
  std::vector<std::uint32_t> rank_;  // index -> sorted position
  double alpha_weight_ = 0;
  bool prunable_ = false;   // distances are sums of non-negative terms
  bool sweepable_ = false;  // few, moderate points and a moderate weight: floats bound the distances
};

}  // namespace vantolin::core
