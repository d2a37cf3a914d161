// Decoding a Draco mesh into plain values: faces checked against the points, each requested
// attribute read in its requested type.
#include <array>
#include <memory>
#include <string>

#include "draco-bridge/bridge.h"
#include "draco-bridge/draco_mesh.h"

namespace vantolin::draco_bridge {

namespace {

// Asks the bridge to decode the bytes, then copies faces and attributes out of the bridge's mesh
// into owned vectors. The mesh sits in a unique_ptr with this functor as its deleter, so an early
// failure return still releases it. The point count is read first, because the index check and the
// size of each attribute array depend on it. The first request that fails ends the call, and what
// was already read is dropped.
struct MeshFree {
  void operator()(DracoBridgeMesh* mesh) const { draco_bridge_free_mesh(mesh); }
};

template <std::size_t I>
DracoValues zeroed_values(std::size_t count) {
  return DracoValues(std::in_place_index<I>, count);
}

// The template number selects the alternative of DracoValues by position, so these cases must
// follow the order in which the variant lists its types.
DracoValues zeroed(DracoComponent component, std::size_t count) {
  switch (component) {
    case DracoComponent::I8: return zeroed_values<0>(count);
    case DracoComponent::U8: return zeroed_values<1>(count);
    case DracoComponent::I16: return zeroed_values<2>(count);
    case DracoComponent::U16: return zeroed_values<3>(count);
    case DracoComponent::U32: return zeroed_values<4>(count);
    case DracoComponent::F32: break;
  }
  return zeroed_values<5>(count);
}

void* values_data(DracoValues& values) {
  return std::visit([](auto& v) -> void* { return v.data(); }, values);
}

}  // namespace

Result<DracoMeshData> decode_draco_mesh(std::span<const std::uint8_t> bytes, std::span<const DracoRequest> requests) {
  std::array<char, 256> error{};
  std::unique_ptr<DracoBridgeMesh, MeshFree> mesh(
      draco_bridge_decode(bytes.data(), bytes.size(), error.data(), error.size()));
  if (!mesh) return core::fail(bridge_error_text(error));

  DracoMeshData out;
  out.point_count = draco_bridge_num_points(mesh.get());
  // Widening to size_t before multiplying keeps three times a large 32-bit face count from
  // wrapping.
  out.indices.assign(std::size_t{draco_bridge_num_faces(mesh.get())} * 3, 0);
  draco_bridge_copy_faces(mesh.get(), out.indices.data());
  for (const std::uint32_t index : out.indices) {
    if (index >= out.point_count) return core::fail("an index past the mesh's points");
  }

  out.attributes.reserve(requests.size());
  for (const DracoRequest& request : requests) {
    std::int32_t type = 0, data_type = 0, components = 0;
    if (!draco_bridge_attribute_info(mesh.get(), request.unique_id, &type, &data_type, &components))
      return core::fail("no attribute " + std::to_string(request.unique_id));
    // A component count below 1 becomes width 0, an empty array; cast directly, a negative count
    // would turn into a huge size.
    const std::size_t width = components < 1 ? 0 : static_cast<std::size_t>(components);
    DracoMeshAttribute attribute{zeroed(request.component, width * out.point_count), width};
    // Length in bytes, not values: 4 points of 3 F32 components give 3 × 4 × 4 = 48.
    const std::size_t length = width * out.point_count * component_bytes(request.component);
    if (!draco_bridge_read_attribute(mesh.get(), request.unique_id, draco_data_type(request.component),
                                     values_data(attribute.values), length)) {
      return core::fail("attribute " + std::to_string(request.unique_id) + " cannot be read as " +
                        std::string(component_name(request.component)));
    }
    out.attributes.push_back(std::move(attribute));
  }
  return out;
}

}  // namespace vantolin::draco_bridge
