// Compaction of glTF primitives and the exact vertex merge that welding shares with it.
#include "vantolin-core/model/gltf/mesh/compact.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "foundation/parallel.h"

#include "vantolin-core/model/gltf/accessors/component_bytes.h"
#include "vantolin-core/model/gltf/document/document_helpers.h"
#include "vantolin-core/model/gltf/document/index_value.h"
#include "vantolin-core/model/gltf/mesh/mesh_walk.h"

namespace vantolin::core {

namespace {

using gltf_detail::accessor_at;

std::optional<std::uint64_t> indices_index(const JsonObject& primitive) {
  return json_index_value(primitive.get("indices"));
}

// Index entries as vertex numbers, kNoVertex where an entry names no vertex.
using IndexEntries = std::vector<std::uint32_t>;

// Below this many elements a pass stays on the calling thread.
constexpr std::size_t kParallelElements = std::size_t{1} << 15;
constexpr std::size_t kChunk = std::size_t{1} << 14;

// Calls work(begin, end) over [0, count) in chunks, on several threads when there are many.
template <class Work>
void for_each_chunk(std::size_t count, const Work& work) {
  if (count < kParallelElements) {
    if (count) work(std::size_t{0}, count);
    return;
  }
  for_each_index_in_parallel((count + kChunk - 1) / kChunk,
                             [&](std::size_t k) { work(k * kChunk, std::min(count, (k + 1) * kChunk)); });
}

// `read_index_values` with kNoVertex for none: the bound stays below kNoVertex, which no
// document in memory reaches as a vertex count.
IndexEntries index_entries(const Accessor& accessor, std::uint64_t vertex_count) {
  const std::uint64_t bound = std::min<std::uint64_t>(vertex_count, kNoVertex);
  const std::size_t n = accessor.data.size() / element_size(accessor.element_type, accessor.component_type);
  IndexEntries out(n);
  auto widen = [&]<class T>(T) {
    const std::uint8_t* p = accessor.data.data();
    for_each_chunk(n, [&](std::size_t begin, std::size_t end) {
      for (std::size_t i = begin; i < end; ++i) {
        const T v = gltf_detail::load_le<T>(p + i * sizeof(T));
        out[i] = v < bound ? static_cast<std::uint32_t>(v) : kNoVertex;
      }
    });
  };
  switch (accessor.component_type) {
    case ComponentType::U8: widen(std::uint8_t{}); break;
    case ComponentType::U16: widen(std::uint16_t{}); break;
    case ComponentType::U32: widen(std::uint32_t{}); break;
    default: {
      const auto values = read_index_values(accessor, bound);
      for (std::size_t i = 0; i < n; ++i) out[i] = values[i].value_or(kNoVertex);
    }
  }
  return out;
}

// An index accessor of the narrowest type that holds `new_count` vertex numbers (65535 is
// left to the primitive-restart value, so it already takes 32 bits); entry i is value(i).
template <class Value>
Accessor index_accessor(const Accessor* old, std::size_t count, const Value& value, std::uint32_t new_count) {
  const bool narrow = new_count < 65535;
  Accessor out;
  if (old) out.members = old->members;
  out.element_type = ElementType::Scalar;
  out.component_type = narrow ? ComponentType::U16 : ComponentType::U32;
  out.data.resize(count * (narrow ? 2 : 4));
  auto store = [&]<std::size_t kSize>(std::integral_constant<std::size_t, kSize>) {
    for_each_chunk(count, [&](std::size_t begin, std::size_t end) {
      std::uint8_t* p = out.data.data() + begin * kSize;
      for (std::size_t i = begin; i < end; ++i) {
        const std::uint32_t v = value(i);
        for (std::size_t b = 0; b < kSize; ++b) *p++ = static_cast<std::uint8_t>(v >> (8 * b));
      }
    });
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

// Builds the map of first use by the index entries (read with `vertex_count` as their bound),
// the identity without them; `source` gets each new vertex's old one.
VertexRemap first_use_map(const IndexEntries* entries, std::uint64_t vertex_count, std::vector<std::uint32_t>& source) {
  VertexRemap remap;
  source.clear();
  if (!entries) {
    remap.map.resize(vertex_count);
    for (std::uint64_t v = 0; v < vertex_count; ++v) remap.map[v] = static_cast<std::uint32_t>(v);
    remap.new_count = static_cast<std::uint32_t>(vertex_count);
    source = remap.map;
    return remap;
  }
  remap.map.assign(vertex_count, kNoVertex);
  for (const std::uint32_t entry : *entries) {
    if (entry != kNoVertex && remap.map[entry] == kNoVertex) {
      remap.map[entry] = remap.new_count++;
      source.push_back(entry);
    }
  }
  return remap;
}

// For each new vertex the old one that reaches it first, through the index entries in order or
// walking the old vertices; kNoVertex where none does.
std::vector<std::uint32_t> first_sources(const IndexEntries* entries, const VertexRemap& remap) {
  std::vector<std::uint32_t> source(remap.new_count, kNoVertex);
  auto reach = [&](std::uint64_t f) {
    if (f >= remap.map.size()) return;
    const std::uint32_t to = remap.map[f];
    if (to < remap.new_count && source[to] == kNoVertex) source[to] = static_cast<std::uint32_t>(f);
  };
  if (entries) {
    for (const std::uint32_t entry : *entries) {
      if (entry != kNoVertex) reach(entry);
    }
  } else {
    for (std::uint64_t f = 0; f < remap.map.size(); ++f) reach(f);
  }
  return source;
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

Accessor remap_vertex_accessor(const Accessor& old, std::span<const std::uint32_t> source, bool fill_missing) {
  const std::size_t size = element_size(old.element_type, old.component_type);
  const std::uint64_t old_count = old.element_count();
  std::vector<std::uint8_t> data(source.size() * size, 0);
  const std::vector<std::uint8_t> filler = fill_missing ? filler_element(old) : std::vector<std::uint8_t>();
  // The element size as a constant where it is a common one, so each copy is a plain move.
  auto copy_all = [&]<std::size_t kSize>(std::integral_constant<std::size_t, kSize>) {
    const std::size_t width = kSize ? kSize : size;
    for (std::size_t to = 0; to < source.size(); ++to) {
      const std::uint32_t f = source[to];
      if (f == kNoVertex || (f >= old_count && !fill_missing)) continue;
      const std::uint8_t* from = f < old_count ? old.data.data() + std::size_t{f} * width : filler.data();
      std::memcpy(data.data() + to * width, from, width);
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

namespace {

// Compaction with the map settled: `source` from `first_use_map` or `first_sources`, `entries`
// the index list read for it (none when the primitive has no index accessor).
void compact_with(GltfDocument& document, std::uint64_t mesh, std::uint64_t primitive, const VertexRemap& remap,
                  const std::vector<std::uint32_t>& source, const IndexEntries* entries, RemovalMask& removed) {
  const JsonObject* object = primitive_object(document.root, mesh, primitive);
  const std::uint64_t vertex_count =
      accessor_at(document, primitive_attribute_index(*object, "POSITION"))->element_count();
  const std::optional<std::uint64_t> old_indices = indices_index(*object);
  const Accessor* indices = accessor_at(document, old_indices);

  // The new index list: one entry per old index entry, or per old vertex.
  auto mapped = [&](std::uint64_t v) { return v < remap.map.size() && remap.map[v] != kNoVertex ? remap.map[v] : 0u; };
  auto entry = [&](std::size_t i) { return (*entries)[i] != kNoVertex ? mapped((*entries)[i]) : 0u; };
  Accessor index_list = entries ? index_accessor(indices, entries->size(), entry, remap.new_count)
                                : index_accessor(indices, vertex_count, mapped, remap.new_count);
  const std::uint64_t new_indices = push_accessor(document, removed, std::move(index_list));
  primitive_object(document.root, mesh, primitive)->insert_number("indices", static_cast<double>(new_indices));

  object = primitive_object(document.root, mesh, primitive);
  const std::vector<std::uint64_t> old_vertex_accessors = primitive_vertex_accessors(*object);
  const bool fill_missing = entries != nullptr;
  const bool parallel = source.size() >= kParallelElements;

  // Each distinct accessor of a list gets one copy; members naming it all follow. The copies
  // of accessors that existed before the list are made side by side.
  auto rebuild = [&](const std::vector<AttributeAccessor>& pairs, bool in_target, std::uint64_t target) {
    const std::size_t before = document.accessors.size();
    std::vector<std::uint64_t> order;
    for (const AttributeAccessor& pair : pairs) {
      if (pair.accessor >= before + order.size()) continue;
      if (std::find(order.begin(), order.end(), pair.accessor) != order.end()) continue;
      order.push_back(pair.accessor);
    }
    std::vector<Accessor> copies(order.size());
    auto copy = [&](std::size_t k) {
      if (order[k] < before) copies[k] = remap_vertex_accessor(document.accessors[order[k]], source, fill_missing);
    };
    if (parallel) {
      for_each_index_in_parallel(order.size(), copy);
    } else {
      for (std::size_t k = 0; k < order.size(); ++k) copy(k);
    }
    for (std::size_t k = 0; k < order.size(); ++k) {
      // A list naming a copy made just before it copies that copy.
      if (order[k] >= before) copies[k] = remap_vertex_accessor(document.accessors[order[k]], source, fill_missing);
      const std::uint64_t to = push_accessor(document, removed, std::move(copies[k]));
      repoint_primitive_accessor(document.root, mesh, primitive, in_target, target, order[k], to);
    }
  };
  rebuild(attribute_accessors(object->get("attributes")), false, 0);
  const auto targets = primitive_target_accessors(*primitive_object(document.root, mesh, primitive));
  for (std::size_t t = 0; t < targets.size(); ++t) rebuild(targets[t], true, t);

  if (old_indices && indices) mark_if_unused(document, removed, *old_indices);
  for (std::uint64_t accessor : old_vertex_accessors) mark_if_unused(document, removed, accessor);
}

// For each listed vertex (ascending) the first listed vertex equal to it in every key stream.
// The vertices are split by their hash's top bits, each part merged on its own, so that the
// tables stay small and the parts run side by side.
template <class Equal>
void first_equal_vertices(const std::vector<std::uint32_t>& listed, const std::vector<std::uint32_t>& hashes,
                          const Equal& equal, std::vector<std::uint32_t>& first) {
  const int bits = listed.size() >= kParallelElements ? 6 : 0;
  const std::size_t parts = std::size_t{1} << bits;
  auto part = [&](std::uint32_t v) -> std::size_t { return bits ? hashes[v] >> (32 - bits) : 0; };
  std::vector<std::size_t> start(parts + 1, 0);
  for (const std::uint32_t v : listed) ++start[part(v) + 1];
  for (std::size_t p = 0; p < parts; ++p) start[p + 1] += start[p];
  std::vector<std::uint32_t> order(listed.size());
  {
    std::vector<std::size_t> at(start.begin(), start.end() - 1);
    for (const std::uint32_t v : listed) order[at[part(v)]++] = v;
  }
  constexpr std::uint64_t kEmpty = ~std::uint64_t{0};
  auto merge_part = [&](std::size_t p) {
    const std::size_t n = start[p + 1] - start[p];
    std::size_t buckets = 1;
    while (buckets < 2 * n) buckets <<= 1;
    std::vector<std::uint64_t> table(buckets, kEmpty);  // hash << 32 | vertex
    for (std::size_t i = start[p]; i < start[p + 1]; ++i) {
      const std::uint32_t v = order[i], h = hashes[v];
      std::size_t bucket = h & (buckets - 1);
      for (std::size_t probe = 1;; ++probe) {
        const std::uint64_t held = table[bucket];
        if (held == kEmpty) {
          table[bucket] = std::uint64_t{h} << 32 | v;
          first[v] = v;
          break;
        }
        if (held >> 32 == h && equal(static_cast<std::uint32_t>(held), v)) {
          first[v] = static_cast<std::uint32_t>(held);
          break;
        }
        bucket = (bucket + probe) & (buckets - 1);
      }
    }
  };
  if (parts > 1) {
    for_each_index_in_parallel(parts, merge_part);
  } else {
    merge_part(0);
  }
}

}  // namespace

void compact_primitive(GltfDocument& document, std::uint64_t mesh, std::uint64_t primitive, const VertexRemap* given,
                       RemovalMask& removed) {
  const JsonObject* object = primitive_object(document.root, mesh, primitive);
  if (!object) return;
  const Accessor* position = accessor_at(document, primitive_attribute_index(*object, "POSITION"));
  if (!position) return;
  const std::uint64_t vertex_count = position->element_count();
  const Accessor* indices = accessor_at(document, indices_index(*object));

  // One read of the index list serves the map of first use and the new list.
  const bool build = !given || given->new_count == 0;
  std::optional<IndexEntries> entries;
  if (indices)
    entries = index_entries(*indices, build ? vertex_count : std::max<std::uint64_t>(vertex_count, given->map.size()));
  const IndexEntries* walk = entries ? &*entries : nullptr;
  if (build) {
    std::vector<std::uint32_t> source;
    const VertexRemap built = first_use_map(walk, vertex_count, source);
    compact_with(document, mesh, primitive, built, source, walk, removed);
  } else {
    compact_with(document, mesh, primitive, *given, first_sources(walk, *given), walk, removed);
  }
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
    // Spread the last words into the top bits, which pick a vertex's part.
    h ^= h >> 13;
    h *= 0x5BD1E995;
    return h ^ (h >> 15);
  };
  auto equal = [&](std::uint64_t a, std::uint64_t b) {
    for (const KeyStream& s : streams) {
      const bool has_a = a < s.count, has_b = b < s.count;
      if (has_a != has_b) return false;
      if (has_a && std::memcmp(s.data + a * s.size, s.data + b * s.size, s.size) != 0) return false;
    }
    return true;
  };

  std::optional<IndexEntries> entries;
  if (const Accessor* indices = accessor_at(document, indices_index(*object))) entries = index_entries(*indices, n);

  // The vertices the list reaches, ascending, and their hashes.
  std::vector<std::uint32_t> listed;
  if (entries) {
    std::vector<std::uint8_t> used(n, 0);
    for (const std::uint32_t entry : *entries) {
      if (entry != kNoVertex) used[entry] = 1;
    }
    for (std::uint64_t v = 0; v < n; ++v) {
      if (used[v]) listed.push_back(static_cast<std::uint32_t>(v));
    }
  } else {
    listed.resize(n);
    for (std::uint64_t v = 0; v < n; ++v) listed[v] = static_cast<std::uint32_t>(v);
  }
  std::vector<std::uint32_t> hashes(n), first(n, kNoVertex);
  for_each_chunk(listed.size(), [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) hashes[listed[i]] = hash(listed[i]);
  });
  first_equal_vertices(listed, hashes, equal, first);

  // New vertices in order of first use; the first user of each stands for it.
  VertexRemap remap;
  remap.map.assign(n, kNoVertex);
  std::vector<std::uint32_t> number(n, kNoVertex), source;
  auto visit = [&](std::uint32_t v) {
    if (remap.map[v] != kNoVertex) return;
    std::uint32_t& id = number[first[v]];
    if (id == kNoVertex) {
      id = remap.new_count++;
      source.push_back(v);
    }
    remap.map[v] = id;
  };
  if (entries) {
    for (const std::uint32_t entry : *entries) {
      if (entry != kNoVertex) visit(entry);
    }
  } else {
    for (std::uint64_t v = 0; v < n; ++v) visit(static_cast<std::uint32_t>(v));
  }
  // With no new vertices the compaction maps by first use, as it does without a map.
  if (remap.new_count == 0) {
    compact_primitive(document, mesh, primitive, nullptr, removed);
    return;
  }
  compact_with(document, mesh, primitive, remap, source, entries ? &*entries : nullptr, removed);
}

}  // namespace vantolin::core
