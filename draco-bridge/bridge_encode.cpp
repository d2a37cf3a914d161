// The bridge's encoding side: plain attribute records and faces to Draco bytes through
// Draco's expert encoder.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <draco/compression/expert_encode.h>
#include <draco/core/draco_types.h>
#include <draco/core/encoder_buffer.h>
#include <draco/mesh/mesh.h>

#include "draco-bridge/bridge.h"
#include "draco-bridge/bridge_error.h"
#include "draco-bridge/deduplicate.h"

namespace {

using vantolin::draco_bridge::detail::write_error;

// The widest spread of 32-bit integers encoded; their symbol table then stays near 8 MiB.
constexpr std::int64_t kIntegerSpan = std::int64_t{1} << 20;

// Why Draco 1.5.5 would crash on the values, or nothing. A NaN breaks its quantiser, and so
// does any value outside an explicit quantisation box, an infinity, and finite values whose
// spread overflows a 32-bit float (it takes the spread as the box). Its entropy coder
// counts symbols in a table as large as the largest symbol, so 32-bit integers far apart
// cost gigabytes, and near 2^32 overflow the table's size.
std::string values_refusal(const DracoBridgeAttribute& record, std::size_t i) {
  // Keeps the component count at 1 or more below, where it is a divisor in `k % components`.
  if (record.components < 1) return {};
  const std::size_t count = std::size_t{record.value_count} * static_cast<std::size_t>(record.components);
  const std::string name = "attribute " + std::to_string(i);
  if (record.data_type == draco::DT_INT32 || record.data_type == draco::DT_UINT32) {
    // The bounds start crossed, so the first value replaces both. With no values they stay that
    // way and `high - low` would overflow, hence the `count > 0` ahead of it.
    std::int64_t low = std::numeric_limits<std::int64_t>::max(), high = std::numeric_limits<std::int64_t>::min();
    for (std::size_t k = 0; k < count; ++k) {
      const std::int64_t v = record.data_type == draco::DT_INT32
                                 ? std::int64_t{static_cast<const std::int32_t*>(record.values)[k]}
                                 : std::int64_t{static_cast<const std::uint32_t*>(record.values)[k]};
      low = std::min(low, v);
      high = std::max(high, v);
    }
    // The spread is taken over all components together, wherever the values lie: 0 and 1048575
    // pass, 0 and 1048576 are refused, 4000000000 and 4000000007 pass.
    if (count > 0 && high - low >= kIntegerSpan)
      return name + " holds integers " + std::to_string(kIntegerSpan) + " or more apart";
    return {};
  }
  if (record.data_type != draco::DT_FLOAT32 || record.quantization_bits <= 0) return {};
  const auto* values = static_cast<const float*>(record.values);
  const bool boxed = record.quantization_range > 0;
  const auto components = static_cast<std::size_t>(record.components);
  std::vector<float> low(components, std::numeric_limits<float>::infinity());
  std::vector<float> high(components, -std::numeric_limits<float>::infinity());
  for (std::size_t k = 0; k < count; ++k) {
    const float v = values[k];
    if (boxed) {
      const float origin = record.quantization_origin[k % components];
      // Negated so that a NaN, which fails both comparisons, is refused too. One range serves each
      // component: with origin 2 and range 10, 12 passes and 12.5 does not.
      if (!(v >= origin && v <= origin + record.quantization_range))
        return name + " holds a value outside its quantisation volume";
    }
    // `std::min` and `std::max` would keep the old bound when given a NaN, so the extent test
    // after the loop could not notice one.
    if (!std::isfinite(v)) return name + " holds a value that is not finite";
    low[k % components] = std::min(low[k % components], v);
    high[k % components] = std::max(high[k % components], v);
  }
  if (!boxed) {
    // Without values the bounds are still infinite, and `count > 0` keeps an empty attribute from
    // being reported as too wide.
    for (std::size_t c = 0; c < components && count > 0; ++c) {
      // Both ends can be finite and their difference not: -3e38 and 3e38 lie 6e38 apart, past the
      // largest float of about 3.4e38.
      if (!std::isfinite(high[c] - low[c])) return name + " holds values too far apart to quantise";
    }
  }
  return {};
}

// Builds the mesh, or the message why not.
std::string build_mesh(const DracoBridgeAttribute* attributes, std::size_t attribute_count, const std::uint32_t* faces,
                       std::uint32_t face_count, draco::Mesh& mesh, draco::ExpertEncoder& encoder,
                       std::int32_t* attribute_ids) {
  for (std::size_t i = 0; i < attribute_count; ++i) {
    const DracoBridgeAttribute& record = attributes[i];
    if (std::string refused = values_refusal(record, i); !refused.empty()) return refused;
    const auto data_type = static_cast<draco::DataType>(record.data_type);
    const std::int64_t stride = std::int64_t{record.components} * draco::DataTypeLength(data_type);
    draco::GeometryAttribute geometry;
    geometry.Init(static_cast<draco::GeometryAttribute::Type>(record.attribute_type), nullptr,
                  static_cast<std::uint8_t>(record.components), data_type, record.normalized != 0, stride, 0);
    // The mesh allocates storage for `value_count` values and maps point n to value n, the layout
    // `deduplicate` starts from.
    const int id = mesh.AddAttribute(geometry, true, record.value_count);
    if (id < 0) return "attribute " + std::to_string(i) + " cannot be added";
    draco::PointAttribute* attribute = mesh.attribute(id);
    const auto bytes = static_cast<std::size_t>(std::int64_t{record.value_count} * stride);
    if (bytes != 0) {
      draco::DataBuffer* buffer = attribute->buffer();
      if (!buffer || buffer->data_size() < bytes) return "attribute " + std::to_string(i) + " cannot be added";
      buffer->Write(0, record.values, bytes);
    }
    if (mesh.num_points() == 0) {
      mesh.set_num_points(record.value_count);
    } else if (record.value_count != mesh.num_points()) {
      return "attribute " + std::to_string(i) + " has " + std::to_string(record.value_count) + " points, not " +
             std::to_string(mesh.num_points());
    }
    attribute_ids[i] = id;
    // The same test as `boxed` in `values_refusal`, so floats to be quantised were checked against
    // the box handed over here.
    if (record.quantization_range > 0) {
      encoder.SetAttributeExplicitQuantization(id, record.quantization_bits, record.components,
                                               record.quantization_origin, record.quantization_range);
    } else {
      encoder.SetAttributeQuantization(id, record.quantization_bits);
    }
  }
  // Draco 1.5.5 reads past an attribute that holds fewer values than the mesh has points,
  // and its quantisation of a mesh without points dereferences nothing.
  if (mesh.num_points() == 0) return "a mesh with no points";
  // The loop above lets an empty attribute through ahead of the first filled one: counts 0 and 8
  // give a mesh of 8 points, and this pass refuses attribute 0.
  for (std::size_t i = 0; i < attribute_count; ++i) {
    if (attributes[i].value_count != mesh.num_points()) {
      return "attribute " + std::to_string(i) + " has " + std::to_string(attributes[i].value_count) + " points, not " +
             std::to_string(mesh.num_points());
    }
  }
  mesh.SetNumFaces(face_count);
  for (std::uint32_t k = 0; k < face_count; ++k) {
    const std::uint32_t* f = faces + std::size_t{k} * 3;
    draco::Mesh::Face face;
    for (int c = 0; c < 3; ++c) face[c] = draco::PointIndex(f[c]);
    mesh.SetFace(draco::FaceIndex(k), face);
  }
  return {};
}

}  // namespace

extern "C" {

// Checks and copies the input into a mesh, merges duplicates if asked, then encodes. Returns null
// with a message in `error` on failure; otherwise the caller owns the bytes and gives them back
// through `draco_bridge_free_buffer`. The length and counts are written only on success, but
// `attribute_ids` may be partly filled on failure.
std::uint8_t* draco_bridge_encode(const DracoBridgeAttribute* attributes, std::size_t attribute_count,
                                  const std::uint32_t* faces, std::uint32_t face_count,
                                  const DracoBridgeOptions* options, std::size_t* encoded_length,
                                  std::uint32_t* encoded_points, std::uint32_t* encoded_faces,
                                  std::int32_t* attribute_ids, char* error, std::size_t error_size) noexcept {
  try {
    draco::Mesh mesh;
    // The encoder refers to `mesh`, still empty here, so the mesh must outlive it. It has to exist
    // already because `build_mesh` sets the quantisation of each attribute as it is added.
    draco::ExpertEncoder encoder(mesh);
    std::string failure = build_mesh(attributes, attribute_count, faces, face_count, mesh, encoder, attribute_ids);
    if (!failure.empty()) {
      write_error(failure, error, error_size);
      return nullptr;
    }
    encoder.SetSpeedOptions(options->encoding_speed, options->decoding_speed);
    // Draco keeps the encoded point and face counts only when asked; without these two options the
    // values read after encoding would be 0.
    encoder.options().SetGlobalBool("store_number_of_encoded_points", true);
    encoder.options().SetGlobalBool("store_number_of_encoded_faces", true);
    encoder.SetEncodingMethod(options->encoding_method);
    // Has to come after `build_mesh`, which ensures one value per point, and before encoding.
    // Attribute ids do not change, so the quantisation already set still applies.
    if (options->deduplicate != 0) vantolin::draco_bridge::detail::deduplicate(mesh);
    draco::EncoderBuffer buffer;
    const draco::Status status = encoder.EncodeToBuffer(&buffer);
    if (!status.ok()) {
      write_error(status.error_msg_string(), error, error_size);
      return nullptr;
    }
    *encoded_length = buffer.size();
    *encoded_points = static_cast<std::uint32_t>(encoder.num_encoded_points());
    *encoded_faces = static_cast<std::uint32_t>(encoder.num_encoded_faces());
    // At least one byte, so that success is never a null pointer.
    auto out = std::make_unique<std::uint8_t[]>(buffer.size() ? buffer.size() : 1);
    if (buffer.size()) std::memcpy(out.get(), buffer.data(), buffer.size());
    return out.release();
  } catch (const std::exception& e) {
    // An exception leaving a `noexcept` function would end the program, so a failed allocation,
    // say, becomes a message and null.
    write_error(e.what(), error, error_size);
    return nullptr;
  }
}

// The array form matches the `new[]` behind `make_unique`; null is accepted and does nothing.
void draco_bridge_free_buffer(std::uint8_t* buffer) noexcept { std::unique_ptr<std::uint8_t[]> owned(buffer); }

}  // extern "C"
