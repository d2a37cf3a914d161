// What a GLB's JSON says of its meshes and animations, without decoding any data.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace vantolin::ui {

struct GlbSummary {
  std::uint64_t vertex_count = 0;  // POSITION counts of every primitive
  std::uint64_t mesh_count = 0;
  std::uint64_t animation_count = 0;
  bool has_animation_channels = false;
};

// None only for a file that is no GLB with a JSON chunk that parses.
std::optional<GlbSummary> inspect_glb(std::span<const std::uint8_t> bytes);

}  // namespace vantolin::ui
