// Writing clips into a new animation GLB: the old animations dropped, geometry kept or stripped.
#include "vantolin-core/model/anim/write.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "vantolin-core/model/anim/js_value.h"

namespace vantolin::core {
namespace {

// Swaps the animations in a GLB for new clips, working on a copy of the source's JSON root. The
// accessors of the old animations are noted first; then geometry is either stripped, or its
// accessors are kept and renumbered through an AccessorMap. New animation accessors are appended
// behind the kept ones, so the kept list must be complete before the clips are written. A geometry
// reference that the map cannot resolve ends the write with an error. Tracks that cannot be
// written are filtered out beforehand, each with a reason.
JsonArray* array_member(JsonObject& object, std::string_view key) {
  JsonValue* v = object.get(key);
  return v ? v->if_array() : nullptr;
}

// Reads the samplers themselves, so an accessor counts as used even if no channel refers to its
// sampler. Members of another JSON type are passed over instead of failing.
std::set<std::uint64_t> animation_accessors(const JsonObject& root) {
  std::set<std::uint64_t> used;
  const JsonValue* animations = root.get("animations");
  if (!animations || !animations->if_array()) return used;
  for (const JsonValue& animation : *animations->if_array()) {
    const JsonValue* samplers = animation.get("samplers");
    if (!samplers || !samplers->if_array()) continue;
    for (const JsonValue& sampler : *samplers->if_array()) {
      if (!sampler.if_object()) continue;
      if (auto input = json_index(sampler.get("input"))) used.insert(*input);
      if (auto output = json_index(sampler.get("output"))) used.insert(*output);
    }
  }
  return used;
}

// Listed names must match exactly, while the material family goes by prefix: KHR_materials_unlit
// is dropped by the prefix, KHR_lights_punctual is kept.
bool is_dropped_extension(std::string_view name) {
  static constexpr std::string_view kDropped[] = {
      "EXT_texture_webp",        "KHR_texture_basisu",      "KHR_texture_transform",      "KHR_mesh_quantization",
      "EXT_meshopt_compression", "EXT_mesh_gpu_instancing", "KHR_draco_mesh_compression",
  };
  for (std::string_view d : kDropped) {
    if (name == d) return true;
  }
  return name.starts_with("KHR_materials_");
}

// A node's "extensions" loses its instancing as JavaScript's delete would take it, and goes
// when no own key is left; falsy values stay.
void strip_node_extensions(JsonObject& node) {
  JsonValue* extensions = node.get("extensions");
  if (!extensions || !json_truthy(*extensions)) return;
  bool no_keys_left = false;
  switch (extensions->kind()) {
    case JsonKind::Object:
      extensions->if_object()->remove("EXT_mesh_gpu_instancing");
      no_keys_left = extensions->if_object()->empty();
      break;
    case JsonKind::Array: no_keys_left = extensions->if_array()->empty(); break;
    case JsonKind::Bool:
    case JsonKind::Number: no_keys_left = true; break;
    default: break;
  }
  if (no_keys_left) node.remove("extensions");
}

// Nodes stay, with their names and hierarchy, because the clips still target them. The root's
// "samplers" are those of textures; animation samplers live inside each animation.
void strip_geometry(JsonObject& root) {
  for (std::string_view key : {"meshes", "skins", "materials", "textures", "images", "samplers", "cameras"}) {
    root.remove(key);
  }
  if (JsonArray* nodes = array_member(root, "nodes")) {
    for (JsonValue& element : *nodes) {
      JsonObject* node = element.if_object();
      if (!node) continue;
      for (std::string_view key : {"mesh", "skin", "camera", "weights"}) node->remove(key);
      strip_node_extensions(*node);
    }
  }
  // Entries other than plain strings are left in place. A list left empty is removed whole, as
  // glTF requires at least one entry in it.
  for (std::string_view key : {"extensionsUsed", "extensionsRequired"}) {
    JsonArray* names = array_member(root, key);
    if (!names) continue;
    erase_if(*names, [](const JsonValue& v) {
      return v.if_string() && !v.if_string()->utf16() && is_dropped_extension(v.if_string()->text);
    });
    if (names->empty()) root.remove(key);
  }
}

// Treats each member's value as an accessor reference, which fits both "attributes" and a morph
// target. A missing or non-object value passes as nothing to do. On failure the earlier members
// are already renumbered, so the caller has to discard the object.
Result<void> remap_members(JsonValue* object, const AccessorMap& map) {
  JsonObject* members = object ? object->if_object() : nullptr;
  if (!members) return ok();
  for (auto& member : *members) {
    if (auto r = remap_accessor_ref(member.value, map); !r) return r;
  }
  return ok();
}

// Covers attributes, indices, morph targets, inverse bind matrices and instancing attributes. A
// new kind of geometry reference to an accessor must be added here, or it would keep its old
// number and could point at a different accessor.
Result<void> remap_geometry(JsonObject& root, const AccessorMap& map) {
  if (JsonArray* meshes = array_member(root, "meshes")) {
    for (JsonValue& mesh : *meshes) {
      if (!mesh.if_object()) continue;
      JsonArray* primitives = array_member(*mesh.if_object(), "primitives");
      for (std::size_t p = 0; primitives && p < primitives->size(); ++p) {
        JsonObject* primitive = (*primitives)[p].if_object();
        if (!primitive) continue;
        if (auto r = remap_members(primitive->get("attributes"), map); !r) return r;
        JsonValue* indices = primitive->get("indices");
        if (indices && !indices->is_null()) {
          if (auto r = remap_accessor_ref(*indices, map); !r) return r;
        }
        if (JsonArray* targets = array_member(*primitive, "targets")) {
          for (JsonValue& target : *targets) {
            if (auto r = remap_members(&target, map); !r) return r;
          }
        }
      }
    }
  }
  if (JsonArray* skins = array_member(root, "skins")) {
    for (JsonValue& skin : *skins) {
      JsonValue* matrices = skin.get("inverseBindMatrices");
      if (matrices && !matrices->is_null()) {
        if (auto r = remap_accessor_ref(*matrices, map); !r) return r;
      }
    }
  }
  if (JsonArray* nodes = array_member(root, "nodes")) {
    for (JsonValue& node : *nodes) {
      JsonValue* extensions = node.get("extensions");
      JsonValue* instancing = extensions ? extensions->get("EXT_mesh_gpu_instancing") : nullptr;
      if (auto r = remap_members(instancing ? instancing->get("attributes") : nullptr, map); !r) return r;
    }
  }
  return ok();
}

// Why a track cannot be written, or nothing when it can.
std::optional<std::string_view> unwritable(const AnimChannel& channel, bool stripping) {
  if (channel.times.empty()) return "it has no keys";
  if (!std::all_of(channel.times.begin(), channel.times.end(), [](double t) { return std::isfinite(t); })) {
    return "a key time is not a finite number";
  }
  // Morph weights have nothing to act on once the meshes are gone.
  if (stripping && channel.path.is<TargetPath::Weights>()) return "the meshes it morphs are stripped";
  return std::nullopt;
}

// Tracks a reader could not take are left out, each named in `left_out`, and clips that are then
// empty with them; nothing is copied when every track can be written.
std::span<const ClipToWrite> writable_clips(std::span<const ClipToWrite> clips, bool stripping,
                                            std::vector<ClipToWrite>& storage, std::vector<std::string>& left_out) {
  // A clip that arrives without channels also forces the copying path, where it is dropped without
  // a line in `left_out`, having no track to name.
  const bool all = std::all_of(clips.begin(), clips.end(), [&](const ClipToWrite& clip) {
    return !clip.channels.empty() && std::all_of(clip.channels.begin(), clip.channels.end(),
                                                 [&](const AnimChannel& c) { return !unwritable(c, stripping); });
  });
  if (all) return clips;
  for (const ClipToWrite& clip : clips) {
    ClipToWrite kept{clip.name, {}, clip.source};
    for (const AnimChannel& channel : clip.channels) {
      if (const auto why = unwritable(channel, stripping)) {
        left_out.push_back(clip.name + ": " + channel.node_name + " " + std::string(channel.path.word()) +
                           " is left out \xE2\x80\x94 " + std::string(*why));
      } else {
        kept.channels.push_back(channel);
      }
    }
    if (!kept.channels.empty()) storage.push_back(std::move(kept));
  }
  // The result views `storage`, or the caller's own clips when nothing was dropped, so it is good
  // while that memory stays unchanged.
  return storage;
}

}  // namespace

Result<void> remap_accessor_ref(JsonValue& reference, const AccessorMap& map) {
  auto index = json_index(&reference);
  if (!index || *index >= map.size() || map[*index] < 0) {
    return fail("accessor " + js_to_string(&reference) + " is used by both geometry and animation");
  }
  reference = JsonValue(static_cast<double>(map[*index]));
  return ok();
}

Result<std::vector<std::uint8_t>> write_animation_glb(const ClipFile& source, std::span<const ClipToWrite> clips,
                                                      bool strip, std::vector<std::string>* left_out,
                                                      std::uint64_t max_file_bytes) {
  JsonObject root = source.root;
  const std::set<std::uint64_t> animation_set = animation_accessors(root);
  root.remove("animations");
  if (strip) strip_geometry(root);

  JsonArray kept;
  if (!strip) {
    const JsonArray* old = array_member(root, "accessors");
    AccessorMap map(old ? old->size() : 0, -1);
    for (std::size_t i = 0; old && i < old->size(); ++i) {
      // An accessor that geometry shares with an old animation stays at -1, so remap_geometry
      // fails on it below.
      if (animation_set.count(i)) continue;
      // With five accessors of which 1 and 3 belong to animations, the map becomes 0, -1, 1, -1,
      // 2, so a reference to 4 is rewritten to 2.
      map[i] = static_cast<std::int64_t>(kept.size());
      kept.push_back((*old)[i]);
    }
    if (auto r = remap_geometry(root, map); !r) return fail(r.error());
  }
  // Stored even when empty, since later steps dereference the list without a check.
  root.insert("accessors", JsonValue(std::move(kept)));

  auto views = compact_buffer_views(root, source.bin);
  if (!views) return fail(views.error());
  // New accessors are numbered from here: with three kept, the first new one is 3.
  const std::uint64_t base = array_member(root, "accessors")->size();
  std::vector<ClipToWrite> storage;
  std::vector<std::string> unwritten;
  const std::span<const ClipToWrite> written = writable_clips(clips, strip, storage, unwritten);
  // Handed over before the clips are written, so the caller has the list even if that step fails.
  // It replaces what the vector held.
  if (left_out) *left_out = std::move(unwritten);
  auto animations = write_clip_animations(written, views->bin, views->buffer_views, base);
  if (!animations) return fail(animations.error());
  JsonArray& accessors = *array_member(root, "accessors");
  for (JsonValue& accessor : animations->accessors) accessors.push_back(std::move(accessor));

  const bool no_accessors = accessors.empty();  // the reference goes stale as members are added
  // Read before the next line moves the list away.
  const bool no_views = views->buffer_views.empty();
  root.insert("bufferViews", JsonValue(std::move(views->buffer_views)));
  // The GLB has one binary chunk, which glTF ties to a first buffer without a uri. Its length is
  // taken after the clips are written.
  JsonObject buffer;
  buffer.insert("byteLength", JsonValue(static_cast<double>(views->bin.size())));
  root.insert("buffers", JsonValue(JsonArray{JsonValue(std::move(buffer))}));
  if (!written.empty()) root.insert("animations", JsonValue(std::move(animations->animations)));
  if (no_views) root.remove("bufferViews");
  // glTF has no empty accessor list and no buffer of no bytes: a file left without data says so
  // by having neither.
  if (no_accessors) root.remove("accessors");
  if (views->bin.size() == 0) root.remove("buffers");
  return pack_anim_glb(root, views->bin, max_file_bytes);
}

}  // namespace vantolin::core
