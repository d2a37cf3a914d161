// The texts and small readers of the Scenes inspector: coordinates, colour bytes, typed numbers,
// texture rows, material slot groups and why a mesh cannot play.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vantolin-ui/scenes/keys.h"
#include "vantolin-ui/scenes/workspace.h"
#include "vantolin-ui/text/text.h"

namespace vantolin::ui {

// Each value to 3 decimals; "-0.000" reads "0.000".
std::vector<std::string> fixed3_texts(std::span<const double> values);

// A linear component as its sRGB byte (clamped, halves up), and a byte back to linear.
std::uint8_t srgb_byte_from_linear(double linear);
double linear_from_srgb_byte(std::uint8_t byte);

// What leaving a number field stores: the trimmed text read as a number and clamped into
// [minimum, maximum]; none for text that is not a number or a value equal to the current one.
// NaN is always handed on, for the edit to refuse.
std::optional<double> number_field_commit(std::string_view text, double current, double minimum, double maximum);

// One texture of the open scene as the inspector lists it.
struct SceneTextureRow {
  std::string id;
  std::string file;
  std::string encoding;  // "raw", "bitpacked" or "opstream"
  std::uint64_t colours = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool alpha = false;
};
std::vector<SceneTextureRow> scene_texture_rows(const OpenScene& scene);
// "{w}x{h}, {n} colours, {encoding}" and ", alpha" when it has transparency.
std::string texture_row_text(const SceneTextureRow& row);

// "{sides}  ({quads} quad, {tris} tri)" and "{vertices}  (x{ratio} split)".
std::string sides_text(const SceneMeshReport& report);
std::string gpu_vertices_text(const SceneMeshReport& report);
// "{keys}, {KB} KB", with "  ({n} as opened)" when the counts differ.
std::string keys_text(const SceneMeshReport& report);

// A material the node draws with and the slots that use it, ascending; by first slot.
struct SlotGroup {
  std::string material;
  std::vector<std::size_t> slots;
};
// Slots naming a material the manifest lacks are left out.
std::vector<SlotGroup> slot_groups(const core::SceneManifest& manifest, const core::ManifestNode& node);
// "Material · slot 1" or "Material · slots 0, 2".
std::string slot_group_title(const SlotGroup& group);

// The first reason the mesh cannot play, or none.
std::optional<std::string> cannot_play_reason(const OpenScene& scene, std::string_view mesh);

// "frame {f} ({f − start} into the clip), {t} / {d} s".
std::string playback_frame_text(double frame, double start, double time, double duration);

// The time slider's end: the played span's duration, but never an empty range.
double time_slider_end(double duration);

}  // namespace vantolin::ui
