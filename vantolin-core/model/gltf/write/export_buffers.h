// The one binary buffer of an exported .glb with its bufferViews and accessors, kept in step.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vantolin-core/common/json/json.h"

namespace vantolin::core {

inline constexpr std::uint32_t kArrayBufferTarget = 34962;
inline constexpr std::uint32_t kElementArrayBufferTarget = 34963;

struct ExportBuffers {
  std::vector<std::string> warnings;
  std::vector<std::uint8_t> bin;  // buffer 0
  std::vector<JsonObject> buffer_views;
  std::vector<JsonObject> accessors;
};

// Appends the bytes at the next 4-byte boundary of `bin` with a bufferView (no "target"
// when none is given); the view's index.
std::size_t push_view(ExportBuffers& buffers, std::span<const std::uint8_t> bytes, std::optional<std::uint32_t> target);

// The bytes as their own view and an accessor over it from byte 0; given `bounds`, "min" and
// "max" per component over the values of the first `count` elements that the source holds.
// The accessor's index as a JSON number.
JsonValue push_accessor(ExportBuffers& buffers, std::span<const std::uint8_t> bytes, std::uint32_t component_type,
                        std::string_view type, std::size_t count, std::uint32_t target, bool normalized,
                        std::optional<std::span<const float>> bounds = std::nullopt);

// As `push_accessor` without bounds, for a converted stream: `fill` writes the block's `size`
// bytes in place.
JsonValue push_filled_accessor(ExportBuffers& buffers, std::size_t size, std::uint32_t component_type,
                               std::string_view type, std::size_t count, std::uint32_t target, bool normalized,
                               const std::function<void(std::span<std::uint8_t>)>& fill);

}  // namespace vantolin::core
