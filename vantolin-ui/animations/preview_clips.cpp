// Animations as the preview plays them, and the node names a rig offers.
#include "vantolin-ui/animations/preview_clips.h"

#include <cmath>
#include <variant>

#include "vantolin-core/model/gltf/document/glb.h"

namespace vantolin::ui {

namespace {

// Turns a parsed clip file into flat tracks the preview can sample, and separately collects the
// node names a GLB offers. Conversion walks each clip's channels, rounds key times and values
// through 32-bit floats, looks up the target node's name and derives the clip's duration from the
// rounded times. The name reader starts from raw bytes instead and returns an empty result as soon
// as a step fails.
std::vector<double> through_f32(const std::vector<double>& values) {
  std::vector<double> out;
  out.reserve(values.size());
  for (double v : values) out.push_back(static_cast<double>(static_cast<float>(v)));
  return out;
}

std::uint8_t interpolation_code(const core::Interpolation& interpolation) {
  if (std::holds_alternative<core::Interpolation::Step>(interpolation.kind)) return 1;
  if (std::holds_alternative<core::Interpolation::CubicSpline>(interpolation.kind)) return 2;
  return 0;
}

}  // namespace

std::vector<PreviewClip> preview_clips_from(const core::ClipFile& file) {
  std::vector<PreviewClip> out;
  out.reserve(file.clips.size());
  for (const core::AnimClip& clip : file.clips) {
    PreviewClip preview;
    preview.name = clip.name;
    for (const core::AnimChannel& channel : clip.channels) {
      PreviewTrack track;
      track.node_name = core::node_name_at(file.root, channel.node).value_or("");
      track.times = through_f32(channel.times);
      track.values = through_f32(channel.values);
      track.path = std::string(channel.path.word());
      track.node = channel.node;
      track.components = channel.components;
      track.interpolation = interpolation_code(channel.interpolation);
      // Takes the last key as the track's latest, so it relies on ascending times. Tracks ending
      // at 1.5 and 2.0 give a duration of 2.0; a clip without keys stays at 0.
      if (!track.times.empty() && track.times.back() > preview.duration) preview.duration = track.times.back();
      preview.tracks.push_back(std::move(track));
    }
    out.push_back(std::move(preview));
  }
  return out;
}

NodeNames gltf_node_names(std::span<const std::uint8_t> glb) {
  NodeNames out;
  auto chunks = core::read_glb_container(glb);
  if (!chunks) return out;
  auto root = core::parse_gltf_json(chunks->json);
  if (!root) return out;
  const core::JsonValue* nodes = root->get("nodes");
  const core::JsonArray* list = nodes ? nodes->if_array() : nullptr;
  if (!list) return out;
  // The array's length, so it can exceed the number of names: two nodes called "arm" and one
  // unnamed node give a count of 3 and a single name.
  out.count = list->size();
  for (const core::JsonValue& node : *list) {
    const core::JsonValue* name = node.get("name");
    const core::JsString* text = name ? name->if_string() : nullptr;
    if (text && !text->text.empty()) out.names.insert(text->text);
  }
  return out;
}

}  // namespace vantolin::ui
