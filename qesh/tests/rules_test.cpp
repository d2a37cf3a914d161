// The side-shape rule: its quick form against the rule as the format states it, on every
// triangle and quad over the edges of five corners.
#include "qesh/rules.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace qesh::detail {
namespace {

// The rule as stated: the side's distinct corners number exactly its kind, and each edge
// shares exactly one corner with the next around the cycle.
bool literal_rule(const std::vector<std::uint16_t>& edges, const std::vector<std::uint16_t>& side) {
  std::set<std::uint16_t> corners;
  for (std::uint16_t e : side) corners.insert({edges[2 * e], edges[2 * e + 1]});
  if (corners.size() != side.size()) return false;
  for (std::size_t j = 0; j < side.size(); ++j) {
    const std::uint16_t e = side[j], f = side[(j + 1) % side.size()];
    const std::set<std::uint16_t> a{edges[2 * e], edges[2 * e + 1]};
    int shared = 0;
    for (std::uint16_t c : {edges[2 * f], edges[2 * f + 1]}) shared += int(a.count(c));
    if (shared != 1) return false;
  }
  return true;
}

TEST(SideShape, QuickFormAgreesWithTheRuleOnEverySmallSide) {
  std::vector<std::uint16_t> edges;
  for (std::uint16_t a = 0; a < 5; ++a)
    for (std::uint16_t b = a + 1; b < 5; ++b) edges.insert(edges.end(), {a, b});
  const std::uint16_t n = std::uint16_t(edges.size() / 2);
  int accepted = 0, checked = 0;
  for (std::size_t kind : {3u, 4u}) {
    std::vector<std::uint16_t> side(kind, 0);
    for (;;) {
      const bool want = literal_rule(edges, side);
      ASSERT_EQ(side_is_closed_cycle(edges.data(), side.data(), kind), want)
          << side[0] << " " << side[1] << " " << side[2] << (kind == 4 ? " " + std::to_string(side[3]) : "");
      EXPECT_EQ(side_shape_problem(edges, side, 0).has_value(), !want);
      accepted += want;
      ++checked;
      std::size_t k = 0;
      while (k < kind && ++side[k] == n) side[k++] = 0;
      if (k == kind) break;
    }
  }
  EXPECT_EQ(checked, 1000 + 10000);
  EXPECT_GT(accepted, 100);
}

}  // namespace
}  // namespace qesh::detail
