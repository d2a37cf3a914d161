// Test helper: small QESH models from corner positions, corner pairs and sides given by their edges.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "qesh/model.h"

namespace vantolin::core::testing {

struct QeshBuilder {
  qesh::QeshModel m;

  std::uint32_t corner(float x, float y, float z) {
    m.corners.insert(m.corners.end(), {x, y, z});
    return m.cornerCount++;
  }
  // The edge joining two corners (made once per pair).
  std::uint16_t edge(std::uint16_t a, std::uint16_t b) {
    if (a > b) std::swap(a, b);
    for (std::uint32_t e = 0; e < m.edgeCount; ++e)
      if (m.edges[2 * e] == a && m.edges[2 * e + 1] == b) return static_cast<std::uint16_t>(e);
    m.edges.insert(m.edges.end(), {a, b});
    return static_cast<std::uint16_t>(m.edgeCount++);
  }
  // A side by its edges in cycle order.
  std::uint32_t side_of_edges(std::vector<std::uint16_t> edges) {
    m.sideKinds.push_back(static_cast<std::uint8_t>(edges.size()));
    m.sideEdges.insert(m.sideEdges.end(), edges.begin(), edges.end());
    m.loopCount += static_cast<std::uint32_t>(edges.size());
    m.sideEdgeOffsets.push_back(m.loopCount);
    return m.sideCount++;
  }
  // A side through corners c0, c1, …: its edge j joins corner j and j + 1, so loop j sits on
  // corner j.
  std::uint32_t side(std::initializer_list<std::uint16_t> corners) {
    std::vector<std::uint16_t> c(corners), edges;
    for (std::size_t j = 0; j < c.size(); ++j) edges.push_back(edge(c[j], c[(j + 1) % c.size()]));
    return side_of_edges(edges);
  }

  template <class T>
  void add(qesh::AttributeDomain domain, const std::string& name, std::uint32_t tag, std::uint32_t components,
           std::vector<T> values) {
    qesh::QeshAttribute a;
    a.name = name;
    a.typeTag = tag;
    a.components = components;
    a.values = std::move(values);
    m.attributes(domain).insert(name, std::move(a));
  }
  void smooth(std::vector<std::uint8_t> values) { add(qesh::AttributeDomain::Side, "smooth", 8, 1, std::move(values)); }
  void sharp(std::vector<std::uint8_t> values) { add(qesh::AttributeDomain::Edge, "sharp", 8, 1, std::move(values)); }
  void all_smooth() { smooth(std::vector<std::uint8_t>(m.sideCount, 1)); }
};

}  // namespace vantolin::core::testing
