// The Draco codec: glTF primitives to and from Draco bytes through the Draco bridge.
#pragma once

#include <cstdint>
#include <span>

#include "draco-bridge/draco_mesh.h"
#include "vantolin-core/model/gltf/draco/draco_codec.h"

namespace vantolin::codecs {

// One attribute's bytes as the bridge's values: 8-bit types as they are, 16- and 32-bit
// types read little-endian with a trailing partial element dropped; F64 and F16 refused.
core::Result<draco_bridge::DracoValues> to_draco_values(const core::DracoEncodeAttribute& attribute);

// Holds nothing: every call builds and frees its own Draco objects, so one object serves
// every thread at once.
class DracoBridgeCodec final : public core::DracoCodec {
 public:
  core::Result<core::DecodedDracoPrimitive> decode(
      std::span<const std::uint8_t> bytes, std::span<const core::DracoAttributeRequest> requests) const override;
  // Every result is decoded back before it is given out: Draco's sequential method can
  // write data its own decoder refuses.
  core::Result<core::EncodedDracoPrimitive> encode(std::span<const std::uint32_t> indices,
                                                   std::span<const core::DracoEncodeAttribute> attributes,
                                                   const core::DracoEncodeOptions& options) const override;
};

}  // namespace vantolin::codecs
