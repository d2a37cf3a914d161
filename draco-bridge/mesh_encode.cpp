// Encoding plain attributes and triangles as a Draco mesh: the checks that keep the bridge
// from reading past its inputs, then one call of the bridge's encoder.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "draco-bridge/bridge.h"
#include "draco-bridge/draco_mesh.h"

namespace vantolin::draco_bridge {

namespace {

// Flattens the caller's attributes into bridge records, encodes them with the indices in one call,
// and copies the result into a vector before this deleter frees the bridge's buffer. The first
// attribute fixes the point count, and every attribute and index is then checked against it. The
// records hold raw pointers into the attribute values and the volume's minimum, so both must stay
// alive until the encode call returns.
struct BufferFree {
  void operator()(std::uint8_t* buffer) const { draco_bridge_free_buffer(buffer); }
};

const void* values_data(const DracoValues& values) {
  return std::visit([](const auto& v) -> const void* { return v.data(); }, values);
}

// The largest extent of the box; NaN extents are passed over.
float volume_range(const QuantizationVolume& volume) {
  // Starting from the lowest float means a box whose extents are all NaN returns a negative range,
  // which the caller refuses as empty. Extents of 2, 5 and NaN give 5.
  float range = std::numeric_limits<float>::lowest();
  for (int axis = 0; axis < 3; ++axis) {
    const float extent = volume.max[axis] - volume.min[axis];
    if (!std::isnan(extent)) range = std::max(range, extent);
  }
  return range;
}

}  // namespace

Result<DracoEncodedMesh> encode_draco_mesh(std::span<const std::uint32_t> indices,
                                           std::span<const DracoAttributeData> attributes,
                                           const DracoMeshOptions& options) {
  // Must come before the first attribute is read below.
  if (attributes.empty()) return core::fail("a primitive with no attributes");
  // Checked ahead of the loop because the next step divides by it, and zero would be a division by
  // zero.
  const std::size_t first_components = attributes[0].components;
  if (first_components < 1 || first_components > 4)
    return core::fail("an attribute of " + std::to_string(first_components) + " components");
  // The division drops a remainder: 10 values of 3 components give 3 points, and the loop then
  // refuses attribute 0 because 10 is not 3 × 3.
  const std::size_t points = value_count(attributes[0].values) / first_components;

  std::vector<DracoBridgeAttribute> records;
  records.reserve(attributes.size());
  for (std::size_t i = 0; i < attributes.size(); ++i) {
    const DracoAttributeData& attribute = attributes[i];
    const std::size_t components = attribute.components;
    if (components < 1 || components > 4)
      return core::fail("attribute " + std::to_string(i) + " has " + std::to_string(components) + " components");
    const std::size_t values = value_count(attribute.values);
    if (values != points * components) {
      return core::fail("attribute " + std::to_string(i) + " has " + std::to_string(values) + " values, not " +
                        std::to_string(points) + " points of " + std::to_string(components));
    }
    const float* origin = nullptr;
    float range = 0;
    if (options.volume && attribute.kind == DracoAttributeKind::Position) {
      // The volume has three axes, so a fourth component would have no minimum or extent of its
      // own.
      if (components >= 4) return core::fail("positions of more than 3 components in a quantisation volume");
      range = volume_range(*options.volume);
      if (!(range > 0)) return core::fail("an empty quantisation volume");
      origin = options.volume->min.data();
    }
    // The count passed on is in points, not single values. Its cast to 32 bits happens before the
    // size limit is tested, which works because no record is used until that test has passed.
    records.push_back(DracoBridgeAttribute{
        .attribute_type = static_cast<std::int32_t>(attribute.kind),
        .data_type = draco_data_type(values_component(attribute.values)),
        .components = static_cast<std::int32_t>(components),
        .normalized = attribute.normalized ? 1 : 0,
        .value_count = static_cast<std::uint32_t>(points),
        .values = values_data(attribute.values),
        .quantization_bits = options.quantization_bits[static_cast<std::size_t>(attribute.kind)],
        .quantization_origin = origin,
        .quantization_range = range,
    });
  }
  if (indices.size() % 3 != 0) return core::fail(std::to_string(indices.size()) + " indices, not whole triangles");
  // With zero points any index at all is refused.
  for (const std::uint32_t index : indices) {
    if (index >= points)
      return core::fail("index " + std::to_string(index) + " past the " + std::to_string(points) + " points");
  }
  // The bridge takes both counts as 32-bit numbers; without this, 4294967297 points would arrive
  // as 1.
  if (points > std::numeric_limits<std::uint32_t>::max() ||
      indices.size() / 3 > std::numeric_limits<std::uint32_t>::max())
    return core::fail("a primitive too large");

  // One slot per attribute, which the bridge fills in the order of the records.
  std::vector<std::int32_t> ids(attributes.size(), 0);
  std::array<char, 256> error{};
  const DracoBridgeOptions bridge_options{
      .encoding_method = options.method,
      .encoding_speed = options.encoding_speed,
      .decoding_speed = options.decoding_speed,
      .deduplicate = options.deduplicate ? 1 : 0,
  };
  std::size_t length = 0;
  std::uint32_t encoded_points = 0, encoded_faces = 0;
  // The length is meaningful only when a buffer came back, so the null test precedes the copy.
  std::unique_ptr<std::uint8_t[], BufferFree> buffer(draco_bridge_encode(
      records.data(), records.size(), indices.data(), static_cast<std::uint32_t>(indices.size() / 3), &bridge_options,
      &length, &encoded_points, &encoded_faces, ids.data(), error.data(), error.size()));
  if (!buffer) return core::fail(bridge_error_text(error));
  return DracoEncodedMesh{
      .bytes = std::vector<std::uint8_t>(buffer.get(), buffer.get() + length),
      .attribute_ids = std::move(ids),
      .point_count = encoded_points,
      .face_count = encoded_faces,
  };
}

}  // namespace vantolin::draco_bridge
