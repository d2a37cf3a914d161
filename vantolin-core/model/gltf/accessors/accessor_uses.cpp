// The places of a glTF document that name accessors, walked in one fixed order, and the
// renumbering of those places when accessors are dropped.
#include "vantolin-core/model/gltf/accessors/accessor_uses.h"

#include <type_traits>

#include "vantolin-core/model/gltf/document/index_value.h"
#include "vantolin-core/model/gltf/document/json_lookup.h"
#include "vantolin-core/common/settings/diagnostic_text.h"

namespace vantolin::core {

namespace {

using namespace accessor_use;
using gltf_detail::array_member;
using gltf_detail::object_member;

// The walk shared by the visit and the remap. `named(object, make_use)` is called for each
// object of named references (attributes, a morph target, instancing attributes) and
// `single(holder, key, use)` for each single reference member that is present. Obj is
// JsonObject or const JsonObject.
template <class Obj, class Named, class Single>
void walk_accessor_uses(Obj& root, Named&& named, Single&& single) {
  // Finds the JSON places that refer to accessors and lets callers read or renumber them. One
  // template walk serves both, so visiting and remapping cover the same places in the same order:
  // meshes, skins, animations, then instancing nodes. for_each_accessor_use reports each place as
  // an AccessorUse with its raw value, and remap_accessor_refs rewrites the indices through a
  // callback. retain_accessors builds on the remap to drop accessors and close the gaps. A new
  // kind of reference has to be added to the walk, or its indices go stale when accessors are
  // removed.
  if (auto* meshes = array_member(root, "meshes")) {
    for (std::uint64_t m = 0; m < meshes->size(); ++m) {
      auto* mesh = (*meshes)[m].if_object();
      auto* primitives = mesh ? array_member(*mesh, "primitives") : nullptr;
      // Entries of the wrong shape are skipped, but the counters still advance over them, so the
      // reported numbers are real positions in the JSON arrays.
      if (!primitives) continue;
      for (std::uint64_t p = 0; p < primitives->size(); ++p) {
        auto* primitive = (*primitives)[p].if_object();
        if (!primitive) continue;
        if (auto* attributes = object_member(*primitive, "attributes")) {
          // The walk knows the mesh and primitive but not the member names, so it hands over a
          // factory that the callback calls once per attribute.
          named(*attributes, [&](std::string semantic) -> AccessorUse { return Attribute{m, p, std::move(semantic)}; });
        }
        // Presence is checked before the call, since the visiting callback dereferences the
        // looked-up member without a test of its own.
        if (primitive->get("indices")) single(*primitive, "indices", Indices{m, p});
        if (auto* targets = array_member(*primitive, "targets")) {
          for (std::uint64_t t = 0; t < targets->size(); ++t) {
            auto* target = (*targets)[t].if_object();
            if (!target) continue;
            // Morph targets carry one more number, t, because the same semantic may occur in each
            // target of a primitive.
            named(*target, [&](std::string semantic) -> AccessorUse {
              return TargetAttribute{m, p, t, std::move(semantic)};
            });
          }
        }
      }
    }
  }
  if (auto* skins = array_member(root, "skins")) {
    for (std::uint64_t s = 0; s < skins->size(); ++s) {
      auto* skin = (*skins)[s].if_object();
      // The matrices are optional in a skin, so a skin without them yields no use.
      if (skin && skin->get("inverseBindMatrices")) single(*skin, "inverseBindMatrices", InverseBindMatrices{s});
    }
  }
  if (auto* animations = array_member(root, "animations")) {
    for (std::uint64_t a = 0; a < animations->size(); ++a) {
      auto* animation = (*animations)[a].if_object();
      auto* samplers = animation ? array_member(*animation, "samplers") : nullptr;
      if (!samplers) continue;
      for (std::uint64_t s = 0; s < samplers->size(); ++s) {
        auto* sampler = (*samplers)[s].if_object();
        if (!sampler) continue;
        // The two ends of a sampler are reported separately, input first; either may be missing
        // without hiding the other.
        if (sampler->get("input")) single(*sampler, "input", SamplerInput{a, s});
        if (sampler->get("output")) single(*sampler, "output", SamplerOutput{a, s});
      }
    }
  }
  if (auto* nodes = array_member(root, "nodes")) {
    for (std::uint64_t n = 0; n < nodes->size(); ++n) {
      auto* node = (*nodes)[n].if_object();
      auto* extensions = node ? object_member(*node, "extensions") : nullptr;
      // Each step down to the extension's attributes gives null if a level is missing, and the
      // null is carried on to the single check below.
      auto* instancing = extensions ? object_member(*extensions, "EXT_mesh_gpu_instancing") : nullptr;
      auto* attributes = instancing ? object_member(*instancing, "attributes") : nullptr;
      if (!attributes) continue;
      named(*attributes, [&](std::string semantic) -> AccessorUse {
        return InstanceAttribute{n, std::move(semantic)};
      });
    }
  }
}

struct UseText {
  std::string out;

  void field(std::string_view name, std::uint64_t value) { add(name, std::to_string(value)); }
  void field(std::string_view name, const std::string& text) { add(name, diagnostic_string_text(text)); }
  void add(std::string_view name, const std::string& value) {
    // The opening text ends with "{ ", which tells the first field from the later ones that need a
    // comma before them.
    out += out.ends_with("{ ") ? "" : ", ";
    out += name;
    out += ": ";
    out += value;
  }
};

}  // namespace

std::string accessor_use_text(const AccessorUse& use) {
  // Indexed by the variant's alternative number, so the names must follow the order in which
  // AccessorUse lists its types.
  static constexpr std::string_view kNames[] = {"Attribute",           "Indices",      "TargetAttribute",
                                                "InverseBindMatrices", "SamplerInput", "SamplerOutput",
                                                "InstanceAttribute"};
  UseText text{std::string(kNames[use.index()]) + " { "};
  std::visit(
      [&](const auto& u) {
        using U = std::decay_t<decltype(u)>;
        // Fields are picked by which members the use type has, and the order of these tests is the
        // order in the text. Indices for mesh 0 and primitive 1 read "Indices { mesh: 0,
        // primitive: 1 }".
        if constexpr (requires { u.mesh; }) {
          text.field("mesh", u.mesh);
          text.field("primitive", u.primitive);
        }
        if constexpr (std::is_same_v<U, TargetAttribute>) text.field("target", u.target);
        if constexpr (std::is_same_v<U, InverseBindMatrices>) text.field("skin", u.skin);
        if constexpr (requires { u.animation; }) {
          text.field("animation", u.animation);
          text.field("sampler", u.sampler);
        }
        if constexpr (std::is_same_v<U, InstanceAttribute>) text.field("node", u.node);
        if constexpr (requires { u.semantic; }) text.field("semantic", u.semantic);
      },
      use);
  return text.out + " }";
}

void for_each_accessor_use(const GltfDocument& document,
                           const std::function<void(AccessorUse use, const JsonValue& value)>& visit) {
  walk_accessor_uses(
      document.root,
      [&](const JsonObject& references, const auto& make_use) {
        // The value is passed on unchecked, so the visitor may receive one that is not a valid
        // index and has to test it itself.
        for (const JsonMember& member : references) visit(make_use(member.key.text), member.value);
      },
      [&](const JsonObject& holder, std::string_view key, AccessorUse use) {
        visit(std::move(use), *holder.get(key));
      });
}

std::size_t count_accessor_uses(const GltfDocument& document, std::uint64_t accessor) {
  std::size_t count = 0;
  for_each_accessor_use(document, [&](AccessorUse, const JsonValue& value) {
    // A value that is no index gives an empty optional, which does not equal a number and so is
    // not counted.
    if (json_index_value(&value) == accessor) ++count;
  });
  return count;
}

void remap_accessor_refs(
    GltfDocument& document,
    const std::function<std::optional<std::uint64_t>(const AccessorUse& use, std::uint64_t index)>& map) {
  walk_accessor_uses(
      document.root,
      [&](JsonObject& references, const auto& make_use) {
        // Members are matched by their whole key (also one with UTF-16 units), and the
        // object is rebuilt only when a reference goes away.
        std::vector<bool> dropped;
        std::size_t position = 0;
        for (JsonMember& member : references) {
          // Members whose value is not an index are left alone and are not offered to the mapping.
          if (auto index = json_index_value(&member.value)) {
            auto mapped = map(make_use(member.key.text), *index);
            if (!mapped) {
              // The flags are sized only at the first drop, so an empty vector later means that
              // nothing went away. Further resizes to the same length change nothing.
              dropped.resize(references.size());
              dropped[position] = true;
            } else if (*mapped != *index) {
              member.value = JsonValue(static_cast<double>(*mapped));
            }
          }
          ++position;
        }
        // Renumbered values were already written in place, so without a drop the object is
        // complete here.
        if (dropped.empty()) return;
        std::vector<JsonMember> kept;
        kept.reserve(references.size());
        position = 0;
        for (JsonMember& member : references) {
          // The position must advance for kept and dropped members alike to stay in step with the
          // flags set above.
          if (!dropped[position++]) kept.push_back(std::move(member));
        }
        // The kept members go back in their old order. If all were dropped, an empty object
        // remains under its key.
        references = JsonObject::adopt_ordered(std::move(kept));
      },
      [&](JsonObject& holder, std::string_view key, const AccessorUse& use) {
        holder.remap_index(key, [&](std::uint64_t index) { return map(use, index); });
      });
}

void retain_accessors(GltfDocument& document, const RemovalMask& removed) {
  const std::size_t count = document.accessors.size();
  std::vector<std::optional<std::uint64_t>> new_index(count);
  std::uint64_t next = 0;
  for (std::size_t i = 0; i < count; ++i) {
    // Survivors are numbered without gaps. Accessors beyond the end of a short mask are kept: for
    // 4 accessors and the mask (no, yes, no), the new numbers are 0, none, 1, 2.
    if (!(i < removed.size() && removed[i])) new_index[i] = next++;
  }
  // With nothing removed, each new number equals the old one, so the walk and the moves can be
  // skipped.
  if (next == count) return;
  remap_accessor_refs(document, [&](const AccessorUse&, std::uint64_t index) -> std::optional<std::uint64_t> {
    // An index that was already out of range stays as it is. It is at least the old count, so it
    // cannot land on an accessor in the shorter list.
    return index < count ? new_index[index] : index;
  });
  std::size_t kept = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (!new_index[i]) continue;
    // Compaction works in place: the target is at or before the source, so no accessor still to be
    // moved is overwritten. The test avoids moving an element onto itself.
    if (kept != i) document.accessors[kept] = std::move(document.accessors[i]);
    ++kept;
  }
  // Cuts off the tail, whose accessors were either removed or already moved forward.
  document.accessors.resize(kept);
}

std::vector<AttributeAccessor> attribute_accessors(const JsonValue* attributes) {
  std::vector<AttributeAccessor> out;
  // A null pointer or a value that is no object gives an empty list, so callers can pass a lookup
  // result directly.
  const JsonObject* object = attributes ? attributes->if_object() : nullptr;
  if (!object) return out;
  for (const JsonMember& member : *object) {
    // Entries without a valid index are left out, so the list may be shorter than the object; the
    // rest keep their order.
    if (auto index = json_index_value(&member.value)) out.push_back({member.key.text, *index});
  }
  return out;
}

}  // namespace vantolin::core
