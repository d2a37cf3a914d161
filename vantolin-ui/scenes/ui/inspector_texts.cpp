// The texts and small readers of the Scenes inspector.
#include "vantolin-ui/scenes/ui/inspector_texts.h"

#include <algorithm>
#include <cmath>

#include "foundation/number_text.h"
#include "vantolin-core/model/scene/texture_edit.h"
#include "vantolin-ui/scenes/store.h"
#include "vantolin-ui/text/number_texts.h"

namespace vantolin::ui {

// Turns scene values into the texts and small records the inspector shows, and reads typed numbers
// back. Its functions keep no state and change nothing they are given. Several are tied to the
// drawing code: the two colour conversions undo each other to within a byte step, slot_groups
// lists only materials the manifest can look up, and cannot_play_reason must come back empty
// before playback may use the mesh.
std::vector<std::string> fixed3_texts(std::span<const double> values) {
  std::vector<std::string> texts;
  texts.reserve(values.size());
  for (double v : values) {
    std::string text = core::js_to_fixed(v, 3);
    // A small negative such as -0.0004 rounds to "-0.000"; the sign is dropped so that it reads as
    // plain zero.
    if (text == "-0.000") text = "0.000";
    texts.push_back(std::move(text));
  }
  return texts;
}

std::uint8_t srgb_byte_from_linear(double c) {
  // The sRGB curve: a straight line near black, a power above it. For 0.5 it gives about 0.7354,
  // which times 255 rounds to 188.
  double s = c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
  // clamp lets NaN through and converting NaN to an integer is undefined, so it becomes 0 first.
  if (std::isnan(s)) s = 0;
  s = std::clamp(s, 0.0, 1.0);
  return static_cast<std::uint8_t>(std::clamp(std::floor(s * 255 + 0.5), 0.0, 255.0));
}

double linear_from_srgb_byte(std::uint8_t byte) {
  const double s = byte / 255.0;
  return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
}

// An empty result means there is nothing to commit: the text is blank, cannot be read, or gives
// the current value. Numbers out of range are clamped before that comparison, so with limits 0 and
// 1 a typed "1.5" becomes 1, and counts as no change if the value was already 1.
std::optional<double> number_field_commit(std::string_view text, double current, double minimum, double maximum) {
  constexpr std::string_view kSpace = " \t\r\n\f\v";
  const std::size_t first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return std::nullopt;
  // For "  0.5 " the first kept character is at 2 and the last at 4, which leaves three
  // characters.
  text = text.substr(first, text.find_last_not_of(kSpace) - first + 1);
  const std::optional<double> read = parse_float_text(text);
  if (!read) return std::nullopt;
  if (std::isnan(*read)) return read;
  const double value = std::clamp(*read, minimum, maximum);
  if (value == current) return std::nullopt;
  return value;
}

std::vector<SceneTextureRow> scene_texture_rows(const OpenScene& scene) {
  std::vector<SceneTextureRow> rows;
  rows.reserve(scene.bundle.textures.size());
  for (const core::BundleTexture& texture : scene.bundle.textures) {
    static constexpr const char* kEncodings[] = {"raw", "bitpacked", "opstream"};
    // Encodings 0 to 2 have names; a higher one is shown as its number.
    const std::uint8_t e = texture.image.encoding;
    rows.push_back({texture.id, texture.file, e < 3 ? kEncodings[e] : std::to_string(e),
                    texture.image.palette.size() / 4, texture.image.width, texture.image.height,
                    texture.image.transparent.has_value()});
  }
  return rows;
}

std::string texture_row_text(const SceneTextureRow& row) {
  return std::to_string(row.width) + "x" + std::to_string(row.height) + ", " + std::to_string(row.colours) +
         " colours, " + row.encoding + (row.alpha ? ", alpha" : "");
}

std::string sides_text(const SceneMeshReport& r) {
  // With 100 sides and 40 quads this reads "100  (40 quad, 60 tri)"; the test keeps the triangle
  // count from dropping below zero.
  return std::to_string(r.sides) + "  (" + std::to_string(r.quads) + " quad, " +
         std::to_string(r.sides >= r.quads ? r.sides - r.quads : 0) + " tri)";
}

std::string gpu_vertices_text(const SceneMeshReport& r) {
  return std::to_string(r.gpu_vertices) + "  (x" + core::js_to_fixed(r.split_ratio, 2) + " split)";
}

std::string keys_text(const SceneMeshReport& r) {
  std::string text =
      std::to_string(r.keys_now) + ", " + core::js_to_fixed(static_cast<double>(r.bytes_now) / 1024, 1) + " KB";
  // The opened count is added only when it differs, as in "120, 2.0 KB  (300 as opened)".
  if (r.keys_as_opened != r.keys_now) text += "  (" + std::to_string(r.keys_as_opened) + " as opened)";
  return text;
}

// Slots that share a material become one group, in order of first appearance: wood, glass, wood
// gives wood with slots 0 and 2, then glass with slot 1.
std::vector<SlotGroup> slot_groups(const core::SceneManifest& manifest, const core::ManifestNode& node) {
  std::optional<std::string_view> mesh;
  if (node.mesh) mesh = node.mesh->view();
  std::optional<std::string_view> mat;
  if (node.mat) mat = node.mat->view();
  const std::vector<std::string_view> names = core::node_material_ids(manifest, mesh, mat, node.mats);
  std::vector<SlotGroup> groups;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Skipped ids still use up their index, so the slot numbers stay those of the node.
    if (!manifest.material_index.contains(std::string(names[i]))) continue;
    auto found = std::find_if(groups.begin(), groups.end(), [&](const SlotGroup& g) { return g.material == names[i]; });
    if (found != groups.end()) found->slots.push_back(i);
    else groups.push_back({std::string(names[i]), {i}});
  }
  return groups;
}

std::string slot_group_title(const SlotGroup& group) {
  std::string text = group.slots.size() == 1 ? "Material · slot " : "Material · slots ";
  for (std::size_t i = 0; i < group.slots.size(); ++i) {
    if (i > 0) text += ", ";
    text += std::to_string(group.slots[i]);
  }
  return text;
}

// The null check has to come first, since the later ones read the mesh. Each reason is worded to
// follow "Can't play: " and carries no full stop.
std::optional<std::string> cannot_play_reason(const OpenScene& scene, std::string_view name) {
  const core::BundleMesh* mesh = find_scene_mesh(scene, name);
  if (!mesh) return "no such mesh";
  if (!mesh->model.animation || mesh->model.animation->totalFrameCount == 0) return "it is not animated";
  if (!mesh->model.skeleton) return "it has no skeleton";
  if (!mesh->model.cornerAttributes.contains("Bone Weights"))
    return "it has no bone weights, so the game draws it unskinned";
  return std::nullopt;
}

std::string playback_frame_text(double frame, double start, double time, double duration) {
  // Frame 42.5 in a clip starting at 30 reads "frame 42.5 (12.5 into the clip)".
  return "frame " + core::js_to_fixed(frame, 1) + " (" + core::js_to_fixed(frame - start, 1) + " into the clip), " +
         core::js_to_fixed(time, 2) + " / " + core::js_to_fixed(duration, 2) + " s";
}

// A duration of 0 still gives the slider an end above its start.
double time_slider_end(double duration) { return std::max(duration, 0.000001); }

}  // namespace vantolin::ui
