// The bridge's decoding side: Draco bytes to a mesh handle, its faces and its attribute values.
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include <draco/compression/config/compression_shared.h>
#include <draco/compression/decode.h>
#include <draco/compression/point_cloud/point_cloud_decoder.h>
#include <draco/core/draco_types.h>
#include <draco/core/varint_decoding.h>
#include <draco/mesh/mesh.h>
#include <draco/metadata/geometry_metadata.h>
#include <draco/metadata/metadata_decoder.h>

#include "draco-bridge/bridge.h"
#include "draco-bridge/bridge_error.h"
#include "foundation/memory_budget.h"

struct DracoBridgeMesh {
  std::unique_ptr<draco::Mesh> mesh;
};

namespace {

using vantolin::draco_bridge::detail::write_error;

// The data types a caller may ask for: the 8-, 16- and 32-bit integers and 32-bit floats.
bool readable_type(std::int32_t type) {
  return (type >= draco::DT_INT8 && type <= draco::DT_UINT32) || type == draco::DT_FLOAT32;
}

// Where the value of a point lies, when the attribute really holds it; decoded data is not
// trusted to keep its own maps and buffers consistent.
const std::uint8_t* value_address(const draco::PointAttribute& attribute, draco::PointIndex point, std::size_t bytes) {
  if (!attribute.is_mapping_identity() && point.value() >= attribute.indices_map_size()) return nullptr;
  const draco::AttributeValueIndex value = attribute.mapped_index(point);
  const draco::DataBuffer* buffer = attribute.buffer();
  if (!buffer || value.value() >= attribute.size()) return nullptr;
  const std::int64_t start = attribute.GetBytePos(value);
  if (start < 0 || static_cast<std::uint64_t>(start) + bytes > buffer->data_size()) return nullptr;
  return buffer->data() + start;
}

// What Draco's edgebreaker decoder holds for the counts it reads first (corner table, vertex and
// traversal state, then the points), measured whole on regular grids: about 65 bytes a face.
constexpr std::uint64_t kEdgebreakerBytesPerFace = 64;
constexpr std::uint64_t kEdgebreakerBytesPerVertex = 16;

// The edgebreaker decoder sizes its corner table from the face and vertex counts at the head of the
// connectivity before it reads anything they describe, so a few bytes could claim gigabytes. The
// standard traversal spends at least a bit a symbol, so the bytes after the counts bound them; the
// other traversals entropy-code their symbols and can describe any count, so there the counts are
// measured against free memory. The reason for refusing, or nothing: what this cannot read is left
// to the decoder's own message.
std::string edgebreaker_refusal(const std::uint8_t* data, std::size_t length) {
  draco::DecoderBuffer buffer;
  buffer.Init(reinterpret_cast<const char*>(data), length);
  draco::DracoHeader header;
  if (!draco::PointCloudDecoder::DecodeHeader(&buffer, &header).ok()) return {};
  if (header.encoder_type != draco::TRIANGULAR_MESH || header.encoder_method != draco::MESH_EDGEBREAKER_ENCODING)
    return {};
  buffer.set_bitstream_version(DRACO_BITSTREAM_VERSION(header.version_major, header.version_minor));
  if (header.flags & METADATA_FLAG_MASK) {
    draco::GeometryMetadata metadata;
    if (!draco::MetadataDecoder().DecodeGeometryMetadata(&buffer, &metadata)) return {};
  }
  std::uint8_t traversal = 0, attribute_data = 0;
  std::uint32_t vertices = 0, faces = 0, symbols = 0, split_symbols = 0;
  if (!buffer.Decode(&traversal) || !draco::DecodeVarint(&vertices, &buffer) || !draco::DecodeVarint(&faces, &buffer) ||
      !buffer.Decode(&attribute_data) || !draco::DecodeVarint(&symbols, &buffer) ||
      !draco::DecodeVarint(&split_symbols, &buffer))
    return {};
  const std::uint64_t left = static_cast<std::uint64_t>(buffer.remaining_size());
  if (traversal == draco::MESH_EDGEBREAKER_STANDARD_ENCODING && symbols > left * 8) {
    return "the connectivity claims " + std::to_string(symbols) + " symbols in " + std::to_string(left) + " bytes";
  }
  const std::uint64_t need = std::uint64_t{faces} * kEdgebreakerBytesPerFace +
                             (std::uint64_t{vertices} + split_symbols) * kEdgebreakerBytesPerVertex;
  if (auto room = vantolin::core::check_memory_for(need, "A Draco mesh of " + std::to_string(faces) + " faces"); !room)
    return room.error();
  return {};
}

template <class T>
int convert_values(const draco::PointAttribute& attribute, std::uint32_t points, std::uint8_t* out) {
  const int components = attribute.num_components();
  const std::size_t own_bytes = static_cast<std::size_t>(components) * draco::DataTypeLength(attribute.data_type());
  std::vector<T> value(components);
  for (std::uint32_t p = 0; p < points; ++p) {
    const draco::PointIndex point(p);
    if (!value_address(attribute, point, own_bytes)) return 0;
    if (!attribute.ConvertValue<T>(attribute.mapped_index(point), static_cast<std::int8_t>(components), value.data()))
      return 0;
    std::memcpy(out, value.data(), value.size() * sizeof(T));
    out += value.size() * sizeof(T);
  }
  return 1;
}

}  // namespace

extern "C" {

DracoBridgeMesh* draco_bridge_decode(const std::uint8_t* data, std::size_t length, char* error,
                                     std::size_t error_size) noexcept {
  try {
    draco::DecoderBuffer buffer;
    buffer.Init(reinterpret_cast<const char*>(data), length);
    auto type = draco::Decoder::GetEncodedGeometryType(&buffer);
    if (!type.ok()) {
      write_error(type.status().error_msg_string(), error, error_size);
      return nullptr;
    }
    if (type.value() != draco::TRIANGULAR_MESH) {
      write_error("not a triangular mesh", error, error_size);
      return nullptr;
    }
    // Draco's readers of the pre-glTF version 1 streams let a few bytes claim gigabytes;
    // glTF files carry version 2 streams.
    if (length >= 7 && data[5] != 2) {
      const std::string version = std::to_string(data[5]) + "." + std::to_string(data[6]);
      write_error("bitstream version " + version + "; only version 2 is read", error, error_size);
      return nullptr;
    }
    if (const std::string refusal = edgebreaker_refusal(data, length); !refusal.empty()) {
      write_error(refusal, error, error_size);
      return nullptr;
    }
    draco::Decoder decoder;
    auto mesh = decoder.DecodeMeshFromBuffer(&buffer);
    if (!mesh.ok()) {
      write_error(mesh.status().error_msg_string(), error, error_size);
      return nullptr;
    }
    return std::make_unique<DracoBridgeMesh>(DracoBridgeMesh{std::move(mesh).value()}).release();
  } catch (const std::exception& e) {
    write_error(e.what(), error, error_size);
    return nullptr;
  }
}

std::uint32_t draco_bridge_num_points(const DracoBridgeMesh* mesh) noexcept { return mesh->mesh->num_points(); }

std::uint32_t draco_bridge_num_faces(const DracoBridgeMesh* mesh) noexcept { return mesh->mesh->num_faces(); }

void draco_bridge_copy_faces(const DracoBridgeMesh* mesh, std::uint32_t* out) noexcept {
  const draco::Mesh& m = *mesh->mesh;
  for (draco::FaceIndex f(0); f < m.num_faces(); ++f) {
    const draco::Mesh::Face& face = m.face(f);
    for (int c = 0; c < 3; ++c) *out++ = face[c].value();
  }
}

int draco_bridge_attribute_info(const DracoBridgeMesh* mesh, std::int32_t unique_id, std::int32_t* attribute_type,
                                std::int32_t* data_type, std::int32_t* components) noexcept {
  const draco::PointAttribute* attribute = mesh->mesh->GetAttributeByUniqueId(static_cast<std::uint32_t>(unique_id));
  if (!attribute) return 0;
  *attribute_type = attribute->attribute_type();
  *data_type = attribute->data_type();
  *components = attribute->num_components();
  return 1;
}

int draco_bridge_read_attribute(const DracoBridgeMesh* mesh, std::int32_t unique_id, std::int32_t data_type, void* out,
                                std::size_t length) noexcept {
  try {
    const draco::PointAttribute* attribute = mesh->mesh->GetAttributeByUniqueId(static_cast<std::uint32_t>(unique_id));
    if (!attribute || !readable_type(data_type)) return 0;
    // Stored booleans may hold any byte, which no conversion may load as a bool.
    if (attribute->data_type() <= draco::DT_INVALID || attribute->data_type() >= draco::DT_BOOL) return 0;
    const auto wanted = static_cast<draco::DataType>(data_type);
    const std::uint32_t points = mesh->mesh->num_points();
    const std::uint64_t value_bytes = std::uint64_t{attribute->num_components()} * draco::DataTypeLength(wanted);
    if (length != value_bytes * points) return 0;
    auto* dst = static_cast<std::uint8_t*>(out);
    if (wanted == attribute->data_type()) {
      for (std::uint32_t p = 0; p < points; ++p) {
        const std::uint8_t* src = value_address(*attribute, draco::PointIndex(p), value_bytes);
        if (!src) return 0;
        std::memcpy(dst, src, value_bytes);
        dst += value_bytes;
      }
      return 1;
    }
    // Draco's own conversion decides what converts. A failure may leave the destination
    // partly written; the caller then throws it away.
    switch (wanted) {
      case draco::DT_INT8: return convert_values<std::int8_t>(*attribute, points, dst);
      case draco::DT_UINT8: return convert_values<std::uint8_t>(*attribute, points, dst);
      case draco::DT_INT16: return convert_values<std::int16_t>(*attribute, points, dst);
      case draco::DT_UINT16: return convert_values<std::uint16_t>(*attribute, points, dst);
      case draco::DT_INT32: return convert_values<std::int32_t>(*attribute, points, dst);
      case draco::DT_UINT32: return convert_values<std::uint32_t>(*attribute, points, dst);
      case draco::DT_FLOAT32: return convert_values<float>(*attribute, points, dst);
      default: return 0;
    }
  } catch (const std::exception&) {
    return 0;
  }
}

void draco_bridge_free_mesh(DracoBridgeMesh* mesh) noexcept { std::unique_ptr<DracoBridgeMesh> owned(mesh); }

}  // extern "C"
