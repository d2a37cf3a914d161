// Narrowing of triangle indices to the smallest width the vertex count allows.
#include "hubo/stored_mesh.h"

namespace hubo {

MeshIndices MeshIndices::for_vertex_count(std::vector<uint32_t> indices, uint32_t vertex_count) {
  if (vertex_count > 65536) return MeshIndices{std::move(indices)};
  U16 narrow(indices.size());
  for (size_t i = 0; i < indices.size(); ++i) narrow[i] = static_cast<uint16_t>(indices[i]);
  return MeshIndices{std::move(narrow)};
}

size_t MeshIndices::size() const {
  return std::visit([](const auto& v) { return v.size(); }, values);
}

uint32_t MeshIndices::operator[](size_t i) const {
  return std::visit([i](const auto& v) { return uint32_t{v[i]}; }, values);
}

}  // namespace hubo
