// The Draco encoder options that the model settings ask for.
#include <cmath>

#include "vantolin-core/model/gltf/draco/compress.h"

namespace vantolin::core {

DracoEncodeOptions draco_encode_options(const DracoSettings& settings) {
  double speed = 10 - settings.compression_level;
  speed = std::isnan(speed) ? 0 : speed < 0 ? 0 : speed > 10 ? 10 : speed;
  const QuantizationBits& bits = settings.quantization;
  return DracoEncodeOptions{
      .encoding_speed = static_cast<std::int32_t>(speed),
      .decoding_speed = 5,
      // The options follow Draco's kinds, which put colour before texture coordinates.
      .quantization_bits = {bits.position, bits.normal, bits.color, bits.texcoord, bits.generic},
      .method = 1,
      .deduplicate = true,
  };
}

}  // namespace vantolin::core
