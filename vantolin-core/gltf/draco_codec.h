// The interface through which model code decodes Draco-compressed glTF primitives; the
// Draco bridge implements it, so the core never touches the Draco library.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "foundation/result.h"
#include "vantolin-core/gltf/accessor.h"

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

// The shared codec built at start-up. The encoding view joins it with the compression of
// documents.
class DracoCodec : public DracoDecoder {
 public:
  const DracoDecoder& decoder() const { return *this; }
};

}  // namespace vantolin::core
