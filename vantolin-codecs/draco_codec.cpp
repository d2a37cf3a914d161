// The Draco codec: the glTF side's component types and bytes mapped onto the bridge's
// plain values, and the decode check of every encoded primitive.
#include <bit>
#include <cstring>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "vantolin-codecs/draco.h"

namespace vantolin::codecs {

namespace {

using draco_bridge::DracoComponent;
using draco_bridge::DracoValues;

// `encode` casts an attribute's kind by its number, so the build stops if Generic is numbered
// differently in the two enums. Only Generic is compared; the other kinds must be kept in step by
// hand when either enum changes.
static_assert(static_cast<int>(core::DracoAttributeKind::Generic) ==
              static_cast<int>(draco_bridge::DracoAttributeKind::Generic));

// The bridge's element type of an accessor type, or none for F64 and F16.
std::optional<DracoComponent> bridge_component(core::ComponentType type) {
  // The two refused types leave the switch and end at the empty result, which both callers turn
  // into `no_component_type`.
  switch (type) {
    case core::ComponentType::I8: return DracoComponent::I8;
    case core::ComponentType::U8: return DracoComponent::U8;
    case core::ComponentType::I16: return DracoComponent::I16;
    case core::ComponentType::U16: return DracoComponent::U16;
    case core::ComponentType::U32: return DracoComponent::U32;
    case core::ComponentType::F32: return DracoComponent::F32;
    case core::ComponentType::F64:
    case core::ComponentType::F16: break;
  }
  return std::nullopt;
}

core::Failure no_component_type(core::ComponentType type) {
  return core::fail("Draco has no component type " + std::to_string(core::component_type_code(type)) + ".");
}

// Host byte order is little-endian on every platform this builds for, so bytes copy as they are.
template <std::size_t I>
DracoValues values_from_bytes(std::span<const std::uint8_t> bytes) {
  using Vector = std::variant_alternative_t<I, DracoValues>;
  // Integer division drops a partial last element: 7 bytes of a 16-bit type make 3 values, and the
  // copy below then takes only 6 bytes.
  Vector values(bytes.size() / sizeof(typename Vector::value_type));
  // Copying with memcpy puts no alignment demand on the source bytes. An empty vector is skipped
  // because its data pointer may be null, which memcpy does not allow even for zero bytes.
  if (!values.empty()) std::memcpy(values.data(), bytes.data(), values.size() * sizeof(typename Vector::value_type));
  // The alternative is chosen by position, so the numbers passed in `to_draco_values` have to
  // follow the order of the types in DracoValues.
  return DracoValues(std::in_place_index<I>, std::move(values));
}

// The reverse of `values_from_bytes`: whichever vector the variant holds is flattened to its raw
// bytes, so three floats become 12 bytes.
std::vector<std::uint8_t> values_bytes(const DracoValues& values) {
  return std::visit(
      [](const auto& v) {
        // `sizeof(v[0])` is never evaluated, so it gives the element size even when the vector is
        // empty.
        std::vector<std::uint8_t> bytes(v.size() * sizeof(v[0]));
        if (!bytes.empty()) std::memcpy(bytes.data(), v.data(), bytes.size());
        return bytes;
      },
      values);
}

// Why the decoder would refuse the encoded primitive, or nothing when it reads back whole.
std::optional<std::string> decode_check(const draco_bridge::DracoEncodedMesh& encoded) {
  // With an empty request list no attribute is asked for, so the check covers decodability and the
  // two counts, not the attribute values.
  auto back = draco_bridge::decode_draco_mesh(encoded.bytes, {});
  if (!back) return back.error();
  // Three indices make a face, so 36 indices read back must match an encoded count of 12.
  const std::uint64_t faces = back->indices.size() / 3;
  if (back->point_count != encoded.point_count || faces != encoded.face_count) {
    return std::to_string(back->point_count) + " points and " + std::to_string(faces) + " faces, not " +
           std::to_string(encoded.point_count) + " and " + std::to_string(encoded.face_count);
  }
  return std::nullopt;
}

}  // namespace

// Both byte copies above rely on this: on a big-endian host, every element wider than one byte
// would come out reversed.
static_assert(std::endian::native == std::endian::little, "the codec copies little-endian bytes as they are");

core::Result<DracoValues> to_draco_values(const core::DracoEncodeAttribute& attribute) {
  const auto component = bridge_component(attribute.component_type);
  if (!component) return no_component_type(attribute.component_type);
  // Each number is the position of the matching vector type in DracoValues. F32 breaks out to the
  // last return, so the function ends in a return on every path.
  switch (*component) {
    case DracoComponent::I8: return values_from_bytes<0>(attribute.data);
    case DracoComponent::U8: return values_from_bytes<1>(attribute.data);
    case DracoComponent::I16: return values_from_bytes<2>(attribute.data);
    case DracoComponent::U16: return values_from_bytes<3>(attribute.data);
    case DracoComponent::U32: return values_from_bytes<4>(attribute.data);
    case DracoComponent::F32: break;
  }
  return values_from_bytes<5>(attribute.data);
}

core::Result<core::DecodedDracoPrimitive> DracoBridgeCodec::decode(
    std::span<const std::uint8_t> bytes, std::span<const core::DracoAttributeRequest> requests) const {
  // All requests are translated before Draco runs, so one unsupported component type refuses the
  // whole primitive without decoding anything.
  std::vector<draco_bridge::DracoRequest> bridge_requests;
  bridge_requests.reserve(requests.size());
  for (const core::DracoAttributeRequest& request : requests) {
    const auto component = bridge_component(request.component_type);
    if (!component) return no_component_type(request.component_type);
    bridge_requests.push_back({request.unique_id, *component});
  }
  auto mesh = draco_bridge::decode_draco_mesh(bytes, bridge_requests);
  if (!mesh) return core::fail("Draco: " + mesh.error());
  // Only the indices are moved out here; the attributes stay in `mesh` for the loop below.
  core::DecodedDracoPrimitive out{.indices = std::move(mesh->indices), .point_count = mesh->point_count};
  out.attributes.reserve(mesh->attributes.size());
  // Attributes keep the order in which the bridge returned them, and only their bytes are passed
  // on, without the component type.
  for (const draco_bridge::DracoMeshAttribute& attribute : mesh->attributes)
    out.attributes.push_back(values_bytes(attribute.values));
  return out;
}

core::Result<core::EncodedDracoPrimitive> DracoBridgeCodec::encode(
    std::span<const std::uint32_t> indices, std::span<const core::DracoEncodeAttribute> attributes,
    const core::DracoEncodeOptions& options) const {
  std::vector<draco_bridge::DracoAttributeData> data;
  data.reserve(attributes.size());
  for (const core::DracoEncodeAttribute& attribute : attributes) {
    auto values = to_draco_values(attribute);
    // This error goes out without the "Draco: " prefix that bridge errors get, since the message
    // from `no_component_type` already starts with the word Draco.
    if (!values) return core::fail(values.error());
    // Designated initialisers must follow the order in which the struct declares its fields, so a
    // reordering there has to be repeated here. `normalized` is false for every attribute,
    // whatever the caller's data means.
    data.push_back({.values = std::move(*values),
                    .components = attribute.components,
                    .normalized = false,
                    .kind = static_cast<draco_bridge::DracoAttributeKind>(attribute.kind)});
  }
  const draco_bridge::DracoMeshOptions mesh_options{
      .encoding_speed = options.encoding_speed,
      .decoding_speed = options.decoding_speed,
      .quantization_bits = options.quantization_bits,
      .method = options.method,
      .deduplicate = options.deduplicate,
  };
  auto encoded = draco_bridge::encode_draco_mesh(indices, data, mesh_options);
  if (!encoded) return core::fail("Draco: " + encoded.error());
  // The check reads the encoded bytes, so it must come before the return below moves them out.
  if (auto refused = decode_check(*encoded))
    return core::fail("Draco: the encoded primitive does not decode: " + *refused);
  // The index count comes from the encoded faces, not from the input's indices, so it describes
  // the data being returned. Widening before the multiplication keeps a count above 1,431,655,765
  // faces from being cut to 32 bits.
  return core::EncodedDracoPrimitive{
      .data = std::move(encoded->bytes),
      .attribute_ids = std::move(encoded->attribute_ids),
      .point_count = encoded->point_count,
      .index_count = std::uint64_t{encoded->face_count} * 3,
  };
}

}  // namespace vantolin::codecs
