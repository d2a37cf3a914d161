// Animation clips of a glTF binary file: tracks of 64-bit key times and values, and their summaries.
#include "vantolin-core/model/anim/clip.h"

#include <cmath>
#include <set>

#include "foundation/number_text.h"
#include "vantolin-core/model/anim/js_value.h"

namespace vantolin::core {
namespace {

// Decodes the animations of a GLB into channels of key times and values. read_clips parses the
// container, moves its JSON root and binary chunk into the ClipFile, and passes each channel
// element to read_channel, which resolves node, sampler and accessors and has check_counts settle
// the component count. A skipped channel comes back as a success holding nothing, while a fault
// ends the whole read, so no half-read file is returned. summarize_clips runs the same read and
// therefore fails on the same input.
const JsonArray* array_member(const JsonObject& object, std::string_view key) {
  const JsonValue* v = object.get(key);
  return v ? v->if_array() : nullptr;
}

bool non_empty_array(const JsonObject& root, std::string_view key) {
  const JsonArray* a = array_member(root, key);
  return a && !a->empty();
}

// A channel of KHR_animation_pointer names its target by a pointer instead of a node.
bool is_pointer_target(const JsonObject& target) {
  // Either mark is enough: the path text "pointer", or the extension object on the target,
  // whatever the path says.
  const JsonValue* path = target.get("path");
  if (path && path->if_string() && path->if_string()->text == "pointer") return true;
  const JsonValue* extensions = target.get("extensions");
  return extensions && extensions->if_object() && extensions->if_object()->get("KHR_animation_pointer");
}

// The output accessor's component count; 1 when it cannot be told.
std::uint64_t output_components(const JsonObject& root, const JsonValue* reference) {
  // The fallback of 1 makes check_counts refuse a translation, rotation or scale whose accessor
  // type is unknown, while a track with some other path goes on with one component.
  auto index = json_index(reference);
  const JsonArray* accessors = array_member(root, "accessors");
  if (!index || !accessors || *index >= accessors->size()) return 1;
  const JsonValue* type = (*accessors)[*index].get("type");
  auto n = type && type->if_string() ? accessor_component_count(type->if_string()->text) : std::nullopt;
  return n ? *n : 1;
}

// Sets `components` and holds the value count to parts per key × keys × components. A cubic
// translation of 5 keys needs 3 × 5 × 3 = 45 values, a linear one 15.
Result<void> check_counts(AnimChannel& channel, const JsonObject& root, const JsonValue* output) {
  const std::uint64_t keys = channel.times.size();
  const std::uint64_t values = channel.values.size();
  const std::uint64_t per_key = channel.interpolation.is_cubic() ? 3 : 1;
  const std::string ref = js_to_string(output);
  // The number of weights per key is worked out from the counts, not from the accessor's type: 8
  // values for 2 linear keys give 4 components, and so do 24 values for 2 cubic keys.
  if (channel.path.is<TargetPath::Weights>()) {
    // Without keys the division below would be by zero.
    if (keys == 0) {
      channel.components = 1;
      return ok();
    }
    if (values % (per_key * keys) != 0) {
      return fail("accessor " + ref + ": " + std::to_string(values) + " weights for " + std::to_string(keys) + " keys");
    }
    channel.components = values / (per_key * keys);
    return ok();
  }
  channel.components = output_components(root, output);
  const bool vec3 = channel.path.is<TargetPath::Translation>() || channel.path.is<TargetPath::Scale>();
  const bool rotation = channel.path.is<TargetPath::Rotation>();
  if ((vec3 && channel.components != 3) || (rotation && channel.components != 4)) {
    return fail("accessor " + ref + ": a " + std::string(channel.path.word()) + " track of " +
                std::to_string(channel.components) + " components");
  }
  // A track without keys passes whatever its value count, so `values` may be non-empty while
  // `times` is empty.
  if (keys != 0 && values != per_key * keys * channel.components) {
    return fail("accessor " + ref + ": " + std::to_string(values) + " values for " + std::to_string(keys) + " keys");
  }
  return ok();
}

// Reads one channel element; nothing when the channel is skipped.
Result<std::optional<AnimChannel>> read_channel(const ClipFile& file, const JsonValue& animation,
                                                std::uint64_t animation_index, const JsonValue& element,
                                                AccessorBudget& budget) {
  const JsonObject* channel = element.if_object();
  // Elements that are not objects, or are empty, are skipped rather than refused; the same goes
  // for their targets below.
  if (!channel || channel->empty()) return std::optional<AnimChannel>{};
  const JsonValue* target_value = channel->get("target");
  const JsonObject* target = target_value ? target_value->if_object() : nullptr;
  if (!target || target->empty()) return std::optional<AnimChannel>{};
  // Skipping such a channel would drop it from every file written from this one.
  if (is_pointer_target(*target)) {
    return fail("animation " + std::to_string(animation_index) +
                ": KHR_animation_pointer channels are not supported (they would be lost)");
  }
  // This comes after the pointer test because a pointer channel may have no node and would be
  // skipped here without a message. A missing or null node skips the channel, but a node that is
  // present and no index fails the file.
  const JsonValue* node_value = target->get("node");
  if (!node_value || node_value->is_null()) return std::optional<AnimChannel>{};
  auto node = json_index(node_value);
  if (!node) return fail("channel target node " + js_to_string(node_value) + " is not a node");

  const JsonValue* sampler_ref = channel->get("sampler");
  auto sampler_index = json_index(sampler_ref);
  const JsonObject* anim = animation.if_object();
  const JsonValue* samplers = anim ? anim->get("samplers") : nullptr;
  const JsonArray* sampler_list = samplers ? samplers->if_array() : nullptr;
  // A bad index, a missing list, an index past its end and an element that is no object all end as
  // null, and so in the one message below.
  const JsonObject* sampler = sampler_index && sampler_list && *sampler_index < sampler_list->size()
                                  ? (*sampler_list)[*sampler_index].if_object()
                                  : nullptr;
  if (!sampler) return fail("sampler " + js_to_string(sampler_ref) + " is missing");

  AnimChannel out;
  out.path = parse_target_path(js_to_string(target->get("path")));
  const JsonValue* interpolation = sampler->get("interpolation");
  // LINEAR is glTF's default. Unknown text is no error: it becomes `Other`, which counts as one
  // value per key because is_cubic is false for it.
  out.interpolation = !interpolation || interpolation->is_null() ? Interpolation{Interpolation::Linear{}}
                                                                 : parse_interpolation(js_to_string(interpolation));
  const JsonValue* input = sampler->get("input");
  const JsonValue* output = sampler->get("output");
  auto times = read_anim_accessor(file.root, file.bin, input, budget);
  if (!times) return fail(times.error());
  // A clip would last forever, or a key would fall at no time that a writer could keep.
  for (std::size_t k = 0; k < times->size(); ++k) {
    if (!std::isfinite((*times)[k])) {
      return fail("accessor " + js_to_string(input) + ": key " + std::to_string(k) + " is at " +
                  js_number_to_string((*times)[k]) + " seconds");
    }
  }
  auto values = read_anim_accessor(file.root, file.bin, output, budget);
  if (!values) return fail(values.error());
  out.times = std::move(*times);
  out.values = std::move(*values);
  // check_counts reads path, interpolation, times and values from `out`, so all four must be
  // filled in before this call.
  if (auto r = check_counts(out, file.root, output); !r) return fail(r.error());
  out.node = *node;
  // An index past the end of the nodes gets a made-up name too, such as "node_7" for index 7.
  out.node_name = node_name_at(file.root, *node).value_or("node_" + std::to_string(*node));
  // An accessor shared by several channels is counted in full for each of them, so a sum over
  // channels can exceed the bytes in the file.
  out.source_bytes = accessor_byte_size(file.root, input) + accessor_byte_size(file.root, output);
  return std::optional<AnimChannel>(std::move(out));
}

}  // namespace

// For `Other` the view points into this object's own text, so it must not outlive the object. A
// new alternative needs its own overload here, or std::visit will not compile.
std::string_view Interpolation::word() const {
  struct Visit {
    std::string_view operator()(const Linear&) const { return "LINEAR"; }
    std::string_view operator()(const Step&) const { return "STEP"; }
    std::string_view operator()(const CubicSpline&) const { return "CUBICSPLINE"; }
    std::string_view operator()(const Other& o) const { return o.text; }
  };
  return std::visit(Visit{}, kind);
}

// The index keeps `Other` holding "STEP" apart from Step itself; the word then tells two `Other`
// texts apart.
bool operator==(const Interpolation& a, const Interpolation& b) {
  return a.kind.index() == b.kind.index() && a.word() == b.word();
}

std::string_view TargetPath::word() const {
  struct Visit {
    std::string_view operator()(const Translation&) const { return "translation"; }
    std::string_view operator()(const Rotation&) const { return "rotation"; }
    std::string_view operator()(const Scale&) const { return "scale"; }
    std::string_view operator()(const Weights&) const { return "weights"; }
    std::string_view operator()(const Other& o) const { return o.text; }
  };
  return std::visit(Visit{}, kind);
}

bool operator==(const TargetPath& a, const TargetPath& b) {
  return a.kind.index() == b.kind.index() && a.word() == b.word();
}

// The match is case-sensitive: "linear" becomes `Other` and word() gives it back unchanged.
Interpolation parse_interpolation(std::string_view text) {
  if (text == "LINEAR") return {Interpolation::Linear{}};
  if (text == "STEP") return {Interpolation::Step{}};
  if (text == "CUBICSPLINE") return {Interpolation::CubicSpline{}};
  return {Interpolation::Other{std::string(text)}};
}

TargetPath parse_target_path(std::string_view text) {
  if (text == "translation") return {TargetPath::Translation{}};
  if (text == "rotation") return {TargetPath::Rotation{}};
  if (text == "scale") return {TargetPath::Scale{}};
  if (text == "weights") return {TargetPath::Weights{}};
  return {TargetPath::Other{std::string(text)}};
}

std::optional<std::string> node_name_at(const JsonObject& root, std::uint64_t index) {
  const JsonArray* nodes = array_member(root, "nodes");
  if (!nodes || index >= nodes->size()) return std::nullopt;
  const JsonValue* name = (*nodes)[index].get("name");
  if (!name || !name->if_string()) return std::nullopt;
  return name->if_string()->text;
}

Result<ClipFile> read_clips(std::span<const std::uint8_t> glb, const ClipReadLimits& limits) {
  auto parts = parse_glb_container(glb);
  if (!parts) return fail(parts.error());
  ClipFile file;
  file.root = std::move(parts->root);
  file.bin = std::move(parts->bin);
  file.glb_length = parts->glb_length;
  file.has_meshes = non_empty_array(file.root, "meshes");
  file.has_skins = non_empty_array(file.root, "skins");

  // Made outside the loops so that one budget serves the accessor reads of all animations; inside,
  // each animation would start with a fresh one.
  AccessorBudget budget{limits};
  const JsonArray* animations = array_member(file.root, "animations");
  if (!animations) return file;
  for (std::uint64_t a = 0; a < animations->size(); ++a) {
    const JsonValue& animation = (*animations)[a];
    AnimClip clip;
    // An animation that is no object still yields a clip, without channels or name, so clip i
    // stays animation i of the file.
    const JsonObject* object = animation.if_object();
    const JsonArray* channels = object ? array_member(*object, "channels") : nullptr;
    for (std::size_t c = 0; channels && c < channels->size(); ++c) {
      auto channel = read_channel(file, animation, a, (*channels)[c], budget);
      if (!channel) return fail(channel.error());
      if (*channel) clip.channels.push_back(std::move(**channel));
    }
    const JsonValue* name = object ? object->get("name") : nullptr;
    if (name && name->if_string()) clip.name = name->if_string()->text;
    clip.source = animation.clone();
    file.clips.push_back(std::move(clip));
  }
  return file;
}

Result<ClipFileSummary> summarize_clips(std::span<const std::uint8_t> glb, const ClipReadLimits& limits) {
  auto file = read_clips(glb, limits);
  if (!file) return fail(file.error());
  ClipFileSummary summary;
  summary.has_meshes = file->has_meshes;
  summary.has_skins = file->has_skins;
  std::set<std::string> seen;
  for (const AnimClip& clip : file->clips) {
    ClipSummary s;
    s.name = clip.name;
    s.channel_count = clip.channels.size();
    for (const AnimChannel& channel : clip.channels) {
      // The last key stands for the end of the track. Tracks ending at 1.5 and 2 seconds give 2,
      // and a clip without keys gives 0.
      if (!channel.times.empty()) s.duration = js_max(s.duration, channel.times.back());
      s.key_count += channel.times.size();
      // The set only tests for repeats, and the vector keeps the order. Two nodes that share a
      // name are listed once.
      if (seen.insert(channel.node_name).second) summary.node_names.push_back(channel.node_name);
    }
    summary.clips.push_back(std::move(s));
  }
  return summary;
}

}  // namespace vantolin::core
