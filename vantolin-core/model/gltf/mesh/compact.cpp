// Compaction of glTF primitives and the exact vertex merge that welding shares with it.
#include "vantolin-core/model/gltf/mesh/compact.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "vantolin-core/model/gltf/accessors/component_bytes.h"
#include "vantolin-core/model/gltf/document/document_helpers.h"
#include "vantolin-core/model/gltf/document/index_value.h"
#include "vantolin-core/model/gltf/mesh/mesh_walk.h"

namespace vantolin::core {

namespace {

using gltf_detail::accessor_at;

using IndexEntries = std::vector<std::optional<std::uint32_t>>;

std::optional<std::uint64_t> indices_index(const JsonObject& primitive) {
  return json_index_value(primitive.get("indices"));
}

// An index accessor of the narrowest type that holds `new_count` vertex numbers (65535 is
// left to the primitive-restart value, so it already takes 32 bits).
Accessor index_accessor(const Accessor* old, std::span<const std::uint32_t> values, std::uint32_t new_count) {
  const bool narrow = new_count < 65535;
  Accessor out;
  if (old) out.members = old->members;
  out.element_type = ElementType::Scalar;
  out.component_type = narrow ? ComponentType::U16 : ComponentType::U32;
  out.data.resize(values.size() * (narrow ? 2 : 4));
  auto store = [&]<std::size_t kSize>(std::integral_constant<std::size_t, kSize>) {
    std::uint8_t* p = out.data.data();
    for (std::uint32_t v : values) {
      for (std::size_t b = 0; b < kSize; ++b) *p++ = static_cast<std::uint8_t>(v >> (8 * b));
    }
  };
  if (narrow) {
    store(std::integral_constant<std::size_t, 2>{});
  } else {
    store(std::integral_constant<std::size_t, 4>{});
  }
  return out;
}

// One element whose components are 0, or the quiet NaN of the float types.
std::vector<std::uint8_t> filler_element(const Accessor& accessor) {
  const std::size_t width = element_width(accessor.element_type);
  const std::size_t size = component_size(accessor.component_type);
  std::vector<std::uint8_t> out(width * size, 0);
  std::uint64_t nan = 0;
  switch (accessor.component_type) {
    case ComponentType::F32: nan = 0x7FC00000u; break;
    case ComponentType::F64: nan = 0x7FF8000000000000u; break;
    case ComponentType::F16: nan = 0x7E00u; break;
    default: return out;
  }
  for (std::size_t c = 0; c < width; ++c) {
    for (std::size_t b = 0; b < size; ++b) out[c * size + b] = static_cast<std::uint8_t>(nan >> (8 * b));
  }
  return out;
}

void mark_if_unused(const GltfDocument& document, RemovalMask& removed, std::uint64_t accessor) {
  if (accessor < removed.size() && !removed[accessor] && count_accessor_uses(document, accessor) == 0) {
    removed[accessor] = true;
  }
}

// Builds the map of first use by the index entries (read with `vertex_count` as their bound);
// the identity without them.
VertexRemap first_use_map(const IndexEntries* entries, std::uint64_t vertex_count) {
  VertexRemap remap;
  if (!entries) {
    remap.map.resize(vertex_count);
    for (std::uint64_t v = 0; v < vertex_count; ++v) remap.map[v] = static_cast<std::uint32_t>(v);
    remap.new_count = static_cast<std::uint32_t>(vertex_count);
    return remap;
  }
  remap.map.assign(vertex_count, kNoVertex);
  for (const auto& entry : *entries) {
    if (entry && remap.map[*entry] == kNoVertex) remap.map[*entry] = remap.new_count++;
  }
  return remap;
}

// The hash of one element, folded into `h` a 4-byte little-endian word at a time.
inline std::uint32_t hash_element(std::uint32_t h, const std::uint8_t* p, std::size_t size) {
  constexpr std::uint32_t M = 0x5BD1E995;
  for (std::size_t at = 0; at < size; at += 4) {
    std::uint32_t w = 0;
    if (size - at >= 4) {
      w = gltf_detail::load_le<std::uint32_t>(p + at);
    } else {
      for (std::size_t b = 0; b < size - at; ++b) w |= static_cast<std::uint32_t>(p[at + b]) << (8 * b);
    }
    std::uint32_t k = w * M;
    k ^= k >> 24;
    k *= M;
    h = (h * M) ^ k;
  }
  return h;
}

// A vertex stream of the key: its bytes, element size and element count.
struct KeyStream {
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  std::uint64_t count = 0;
};

}  // namespace

std::optional<std::uint64_t> primitive_draw_count(const GltfDocument& document, std::uint64_t mesh,
                                                  std::uint64_t primitive) {
  const JsonObject* object = primitive_object(document.root, mesh, primitive);
  if (!object) return std::nullopt;
  const Accessor* counted = accessor_at(document, indices_index(*object));
  if (!counted) counted = accessor_at(document, primitive_attribute_index(*object, "POSITION"));
  if (!counted) return std::nullopt;
  return counted->element_count();
}

void remove_primitive_with_accessors(GltfDocument& document, std::uint64_t mesh, std::uint64_t primitive,
                                     RemovalMask& removed) {
  const JsonObject* object = primitive_object(document.root, mesh, primitive);
  if (!object) return;
  std::vector<std::uint64_t> named;
  if (auto indices = indices_index(*object)) named.push_back(*indices);
  for (std::uint64_t a : primitive_vertex_accessors(*object)) named.push_back(a);
  remove_primitive(document.root, mesh, primitive);
  for (std::uint64_t a : named) mark_if_unused(document, removed, a);
}

std::uint64_t push_accessor(GltfDocument& document, RemovalMask& removed, Accessor accessor) {
  removed.resize(document.accessors.size(), false);
  document.accessors.push_back(std::move(accessor));
  removed.push_back(false);
  return document.accessors.size() - 1;
}

void repoint_primitive_accessor(JsonObject& root, std::uint64_t mesh, std::uint64_t primitive, bool in_target,
                                std::uint64_t target, std::uint64_t from, std::uint64_t to) {
  JsonObject* object = primitive_object(root, mesh, primitive);
  if (!object) return;
  std::vector<std::string> semantics;
  const JsonValue* members = object->get("attributes");
  if (in_target) {
    const JsonValue* targets = object->get("targets");
    const JsonArray* list = targets ? targets->if_array() : nullptr;
    members = list && target < list->size() ? &(*list)[target] : nullptr;
  }
  for (const AttributeAccessor& pair : attribute_accessors(members)) {
    if (pair.accessor == from) semantics.push_back(pair.semantic);
  }
  for (const std::string& semantic : semantics) {
    if (in_target) {
      set_target_attribute(root, mesh, primitive, target, semantic, to);
    } else {
      set_primitive_attribute(root, mesh, primitive, semantic, to);
    }
  }
  if (!in_target && indices_index(*object) == from) object->insert_number("indices", static_cast<double>(to));
}

Accessor remap_vertex_accessor(const Accessor& old, const IndexEntries* indices, const VertexRemap& remap,
                               std::uint32_t new_count) {
  const std::size_t size = element_size(old.element_type, old.component_type);
  const std::uint64_t old_count = old.element_count();
  std::vector<std::uint8_t> data(std::size_t{new_count} * size, 0);
  std::vector<std::uint8_t> written(new_count, 0);
  std::vector<std::uint8_t> filler;
  // The element size as a constant where it is a common one, so each copy is a plain move.
  auto copy_all = [&]<std::size_t kSize>(std::integral_constant<std::size_t, kSize>) {
    const std::size_t width = kSize ? kSize : size;
    auto place = [&](std::uint64_t f) {
      if (f >= remap.map.size()) return;
      const std::uint32_t to = remap.map[f];
      if (to >= new_count || written[to]) return;
      written[to] = 1;
      if (f >= old_count && filler.empty()) filler = filler_element(old);
      const std::uint8_t* from = f < old_count ? old.data.data() + f * width : filler.data();
      std::memcpy(data.data() + std::size_t{to} * width, from, width);
    };
    if (indices) {
      for (const auto& entry : *indices) {
        if (entry) place(*entry);
      }
    } else {
      for (std::uint64_t f = 0; f < old_count; ++f) place(f);
    }
  };
  switch (size) {
    case 4: copy_all(std::integral_constant<std::size_t, 4>{}); break;
    case 8: copy_all(std::integral_constant<std::size_t, 8>{}); break;
    case 12: copy_all(std::integral_constant<std::size_t, 12>{}); break;
    case 16: copy_all(std::integral_constant<std::size_t, 16>{}); break;
    default: copy_all(std::integral_constant<std::size_t, 0>{}); break;
  }
  return old.with_data(old.component_type, std::move(data));
}

void compact_primitive(GltfDocument& document, std::uint64_t mesh, std::uint64_t primitive,
                       const VertexRemap* given, RemovalMask& removed) {
  const JsonObject* object = primitive_object(document.root, mesh, primitive);
  if (!object) return;
  const Accessor* position = accessor_at(document, primitive_attribute_index(*object, "POSITION"));
  if (!position) return;
  const std::uint64_t vertex_count = position->element_count();
  const std::optional<std::uint64_t> old_indices = indices_index(*object);
  const Accessor* indices = accessor_at(document, old_indices);

  // One read of the index list serves the map of first use and the new list.
  const bool build = !given || given->new_count == 0;
  std::optional<IndexEntries> entries;
  if (indices) entries = read_index_values(*indices, build ? vertex_count : std::max<std::uint64_t>(vertex_count, given->map.size()));
  VertexRemap built;
  if (build) {
    built = first_use_map(entries ? &*entries : nullptr, vertex_count);
    given = &built;
  }
  const VertexRemap& remap = *given;

  // The new index list: one entry per old index entry, or per old vertex.
  std::vector<std::uint32_t> values;
  auto mapped = [&](std::uint64_t v) {
    return v < remap.map.size() && remap.map[v] != kNoVertex ? remap.map[v] : 0u;
  };
  if (indices) {
    values.reserve(entries->size());
    for (const auto& entry : *entries) values.push_back(entry ? mapped(*entry) : 0u);
  } else {
    values.reserve(vertex_count);
    for (std::uint64_t v = 0; v < vertex_count; ++v) values.push_back(mapped(v));
  }
  const std::uint64_t new_indices =
      push_accessor(document, removed, index_accessor(indices, values, remap.new_count));
  std::vector<std::uint32_t>().swap(values);
  primitive_object(document.root, mesh, primitive)->insert_number("indices", static_cast<double>(new_indices));

  object = primitive_object(document.root, mesh, primitive);
  const std::vector<std::uint64_t> old_vertex_accessors = primitive_vertex_accessors(*object);
  const IndexEntries* walk = entries ? &*entries : nullptr;

  // Each distinct accessor of a list gets one copy; members naming it all follow.
  auto rebuild = [&](const std::vector<AttributeAccessor>& pairs, bool in_target, std::uint64_t target) {
    std::vector<std::uint64_t> done;
    for (const AttributeAccessor& pair : pairs) {
      if (pair.accessor >= document.accessors.size()) continue;
      if (std::find(done.begin(), done.end(), pair.accessor) != done.end()) continue;
      done.push_back(pair.accessor);
      Accessor copy = remap_vertex_accessor(document.accessors[pair.accessor], walk, remap, remap.new_count);
      const std::uint64_t to = push_accessor(document, removed, std::move(copy));
      repoint_primitive_accessor(document.root, mesh, primitive, in_target, target, pair.accessor, to);
    }
  };
  rebuild(attribute_accessors(object->get("attributes")), false, 0);
  const auto targets = primitive_target_accessors(*primitive_object(document.root, mesh, primitive));
  for (std::size_t t = 0; t < targets.size(); ++t) rebuild(targets[t], true, t);

  if (old_indices && indices) mark_if_unused(document, removed, *old_indices);
  for (std::uint64_t accessor : old_vertex_accessors) mark_if_unused(document, removed, accessor);
}

void merge_identical_vertices(GltfDocument& document, std::uint64_t mesh, std::uint64_t primitive,
                              RemovalMask& removed) {
  const JsonObject* object = primitive_object(document.root, mesh, primitive);
  if (!object) return;
  const Accessor* position = accessor_at(document, primitive_attribute_index(*object, "POSITION"));
  if (!position) return;
  const std::uint64_t n = position->element_count();

  std::vector<KeyStream> streams;
  for (std::uint64_t index : primitive_vertex_accessors(*object)) {
    if (const Accessor* a = accessor_at(document, index)) {
      streams.push_back({a->data.data(), element_size(a->element_type, a->component_type), a->element_count()});
    }
  }
  // A vertex an accessor is too short for has no bytes there: it equals only another such.
  auto hash = [&](std::uint64_t v) {
    std::uint32_t h = 0;
    for (const KeyStream& s : streams) {
      if (v < s.count) h = hash_element(h, s.data + v * s.size, s.size);
    }
    return h;
  };
  auto equal = [&](std::uint64_t a, std::uint64_t b) {
    for (const KeyStream& s : streams) {
      const bool has_a = a < s.count, has_b = b < s.count;
      if (has_a != has_b) return false;
      if (has_a && std::memcmp(s.data + a * s.size, s.data + b * s.size, s.size) != 0) return false;
    }
    return true;
  };

  std::uint64_t buckets = 0;
  if (n > 0) {
    buckets = 1;
    while (static_cast<double>(buckets) < 1.25 * static_cast<double>(n)) buckets <<= 1;
  }
  std::vector<std::uint32_t> table(buckets, kNoVertex);
  VertexRemap remap;
  remap.map.assign(n, kNoVertex);
  auto visit = [&](std::uint64_t v) {
    if (remap.map[v] != kNoVertex) return;
    std::uint64_t bucket = hash(v) & (buckets - 1);
    for (std::uint64_t probe = 1;; ++probe) {
      const std::uint32_t held = table[bucket];
      if (held == kNoVertex) {
        table[bucket] = static_cast<std::uint32_t>(v);
        remap.map[v] = remap.new_count++;
        return;
      }
      if (equal(held, v)) {
        remap.map[v] = remap.map[held];
        return;
      }
      bucket = (bucket + probe) & (buckets - 1);
    }
  };
  if (const Accessor* indices = accessor_at(document, indices_index(*object))) {
    for (const auto& entry : read_index_values(*indices, n)) {
      if (entry) visit(*entry);
    }
  } else {
    for (std::uint64_t v = 0; v < n; ++v) visit(v);
  }
  compact_primitive(document, mesh, primitive, &remap, removed);
}

}  // namespace vantolin::core
