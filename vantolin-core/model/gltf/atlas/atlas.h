// Merging a model's materials into one material "atlas": each material's maps resampled into
// its own region of shared atlas images with its factors baked in, UVs moved there.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/result.h"
#include "vantolin-core/model/gltf/atlas/bakes.h"
#include "vantolin-core/model/gltf/document/document.h"

namespace vantolin::core {

struct AtlasOptions {
  std::uint32_t atlas_size = 4096;  // the largest side an atlas may have
  std::uint32_t padding = 4;        // room around each region, half of it repeated edge
  bool power_of_two = true;
};

// An image's bytes to RGBA8, or none when they cannot be read.
using AtlasDecode = std::function<std::optional<ChannelImage>(std::span<const std::uint8_t>)>;

// Changes the document in place and returns its notes; a model drawing with fewer than two
// materials is left as it is.
Result<std::vector<std::string>> atlas_materials(GltfDocument& document, const AtlasDecode& decode,
                                                 const AtlasOptions& options);

// The decoded image of a material's texture, with notes on what the atlas cannot carry.
std::optional<ChannelImage> read_channel_texture(const GltfDocument& document, const JsonValue* info,
                                                 std::string_view label, const AtlasDecode& decode,
                                                 std::vector<std::string>& notes);

// Appends the atlas as a PNG image "atlas_<map>" and a texture on it; the texture's index.
Result<std::uint64_t> add_atlas_texture(std::vector<GltfImage>& images, std::uint32_t width, std::uint32_t height,
                                        std::uint64_t sampler, JsonArray& textures, std::string_view map,
                                        std::span<const std::uint8_t> pixels);

// {"index": n}
JsonObject texture_index_object(std::uint64_t n);

}  // namespace vantolin::core
