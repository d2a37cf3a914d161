// The interface through which model code decodes and encodes Draco-compressed glTF
// primitives; the Draco bridge implements it, so the core never touches the Draco library.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "foundation/result.h"
#include "vantolin-core/model/gltf/accessors/accessor.h"

namespace vantolin::core {

// One attribute asked of the decoder: its Draco unique id (the number the extension's
// "attributes" map gives) and the component type its values must be converted to.
struct DracoAttributeRequest {
  std::int32_t unique_id = 0;
  ComponentType component_type = ComponentType::F32;
};

// What the decoder answers for one primitive.
struct DecodedDracoPrimitive {
  std::vector<std::uint32_t> indices;  // three per face, faces in decoded order
  // One array per request, in request order: every point's components in the requested
  // type, tightly packed, little-endian.
  std::vector<std::vector<std::uint8_t>> attributes;
  std::uint32_t point_count = 0;
};

// The decoding view of the codec. Implementations hold no state, so one object may serve
// several threads at once.
class DracoDecoder {
 public:
  virtual ~DracoDecoder() = default;
  // The compressed bytes of one primitive decoded as the requests ask, or the message why
  // not: "Draco has no component type {}." for F64 and F16 requests, "Draco: {}" for
  // every failure while decoding.
  virtual Result<DecodedDracoPrimitive> decode(std::span<const std::uint8_t> bytes,
                                               std::span<const DracoAttributeRequest> requests) const = 0;
};

// What an attribute is to Draco, numbered as Draco's geometry attribute types.
enum class DracoAttributeKind : std::uint8_t { Position, Normal, Color, TexCoord, Generic };

// One attribute handed to the encoder; the bytes are viewed, not copied, and must outlive
// the call.
struct DracoEncodeAttribute {
  std::span<const std::uint8_t> data;  // tightly packed, little-endian
  std::size_t components = 0;          // per point
  ComponentType component_type = ComponentType::F32;
  DracoAttributeKind kind = DracoAttributeKind::Generic;
};

struct DracoEncodeOptions {
  std::int32_t encoding_speed = 4;
  std::int32_t decoding_speed = 5;
  // By `DracoAttributeKind`: Position, Normal, Color, TexCoord, Generic.
  std::array<std::int32_t, 5> quantization_bits{14, 10, 10, 12, 12};
  std::uint8_t method = 1;  // 0 sequential, 1 edgebreaker
  bool deduplicate = true;
};

struct EncodedDracoPrimitive {
  std::vector<std::uint8_t> data;
  // One per attribute given, in that order: the unique id a decoder asks for.
  std::vector<std::int32_t> attribute_ids;
  std::uint32_t point_count = 0;
  std::uint64_t index_count = 0;  // three per encoded face
};

// The encoding view of the codec; stateless as the decoding view is.
class DracoEncoder {
 public:
  virtual ~DracoEncoder() = default;
  // `indices` are point numbers, three per triangle. Fails with "Draco has no component
  // type {}." for F64 and F16 attributes and "Draco: {}" for every other failure.
  virtual Result<EncodedDracoPrimitive> encode(std::span<const std::uint32_t> indices,
                                               std::span<const DracoEncodeAttribute> attributes,
                                               const DracoEncodeOptions& options) const = 0;
};

// The shared codec built at start-up, seen by the reader as a decoder and by the
// compression of documents as an encoder.
class DracoCodec : public DracoDecoder, public DracoEncoder {
 public:
  const DracoDecoder& decoder() const { return *this; }
  const DracoEncoder& encoder() const { return *this; }
};

}  // namespace vantolin::core
