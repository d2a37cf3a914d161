// The QESH model's attribute maps, tag table and loop corners.
#include "qesh/model.h"

#include <cstring>
#include <functional>

namespace qesh {
namespace {

// Holds the fixed tables of tags and built-in attributes, and the lookups the model needs.
// AttributeMap keeps its entries in insertion order and finds keys by scanning while it is small.
// Once it grows, a hash index of slots points into those entries, and insert and reserve keep the
// two in step. loop_corner works out a loop's corner from the edges of its side.
struct TagInfo {
  std::string_view name;
  std::uint32_t components;
};

// The tag number is the index, so the order is fixed and a new tag goes at the end, together with
// the limit of 13 in the two lookups below. Components count values in the model, not in the file:
// NORMAL_OCT has 3 here but is stored as 2.
constexpr TagInfo kTags[] = {
    {"INVALID", 0},
    {"BOOL", 1},
    {"INT", 1},
    {"FLOAT", 1},
    {"VEC2", 2},
    {"VEC3", 3},
    {"VEC4", 4},
    {"IVEC4", 4},
    {"BOOL_PACKED", 1},
    {"UV16", 2},
    {"COLOR_U8", 4},
    {"NORMAL_OCT", 3},
    {"BONE_WEIGHTS_U8", 4},
    {"BONE_INDICES_U8", 4},
};

// Domain and name together are the key, so "UV" on corners is not pinned.
struct BuiltIn {
  AttributeDomain domain;
  std::string_view name;
  QeshTypeTag tag;
};

constexpr BuiltIn kBuiltIns[] = {
    {AttributeDomain::Edge, "sharp", QeshTypeTag::BoolPacked},
    {AttributeDomain::Edge, "seam", QeshTypeTag::BoolPacked},
    {AttributeDomain::Side, "material", QeshTypeTag::Int},
    {AttributeDomain::Side, "smooth", QeshTypeTag::BoolPacked},
    {AttributeDomain::Corner, "Bone Weights", QeshTypeTag::BoneWeightsU8},
    {AttributeDomain::Corner, "Bone Indices", QeshTypeTag::BoneIndicesU8},
    {AttributeDomain::Loop, "UV", QeshTypeTag::Uv16},
    {AttributeDomain::Loop, "Color", QeshTypeTag::ColorU8},
    {AttributeDomain::Loop, "Custom Normal", QeshTypeTag::NormalOct},
};

// Maps above this size keep a hash index; below it a scan is as quick.
constexpr std::size_t kIndexFrom = 16;

// A power of two of at least `n` (and 64) slots: the index stays at most half full.
std::size_t slots_for(std::size_t n) {
  // It must stay a power of two, because probing wraps with a mask of count - 1. 34 gives 64 and
  // 66 gives 128.
  std::size_t count = 64;
  while (count < n) count *= 2;
  return count;
}

// Folds the upper half of the hash into the 32 bits that a slot keeps.
std::uint32_t hash_key(std::string_view key) {
  const std::size_t h = std::hash<std::string_view>{}(key);
  return static_cast<std::uint32_t>(h ^ (h >> 32));
}

}  // namespace

std::string_view domain_name(AttributeDomain domain) {
  switch (domain) {
    case AttributeDomain::Edge: return "edge";
    case AttributeDomain::Side: return "side";
    case AttributeDomain::Corner: return "corner";
    case AttributeDomain::Loop: return "loop";
  }
  return "edge";
}

// The bound keeps a tag read from a file from indexing past the table.
std::string_view tag_name(std::uint32_t tag) { return tag <= 13 ? kTags[tag].name : "UNKNOWN"; }

std::uint32_t tag_components(std::uint32_t tag) { return tag <= 13 ? kTags[tag].components : 0; }

std::optional<QeshTypeTag> pinned_tag(AttributeDomain domain, std::string_view name) {
  for (const BuiltIn& b : kBuiltIns) {
    if (b.domain == domain && b.name == name) return b.tag;
  }
  return std::nullopt;
}

std::optional<double> QeshAttribute::value_at(std::size_t index) const {
  return std::visit(
      [index](const auto& list) -> std::optional<double> {
        if (index >= list.size()) return std::nullopt;
        return static_cast<double>(list[index]);
      },
      values);
}

std::size_t QeshAttribute::value_count() const {
  return std::visit([](const auto& list) { return list.size(); }, values);
}

// Values are compared as bytes, so equal NaN patterns match while 0.0 and -0.0 differ. The storage
// types must be compared first, since std::get throws on a different one.
bool QeshAttribute::operator==(const QeshAttribute& other) const {
  if (name != other.name || typeTag != other.typeTag || components != other.components ||
      rawNormals != other.rawNormals || values.index() != other.values.index())
    return false;
  return std::visit(
      [&other](const auto& list) {
        const auto& theirs = std::get<std::decay_t<decltype(list)>>(other.values);
        return list.size() == theirs.size() &&
               (list.empty() || std::memcmp(list.data(), theirs.data(), list.size() * sizeof list[0]) == 0);
      },
      values);
}

// Gives the position in entries_, or kNone.
std::size_t AttributeMap::find(std::string_view key) const {
  if (slots_.empty()) {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      if (entries_[i].key == key) return i;
    }
    return kNone;
  }
  const std::size_t mask = slots_.size() - 1;
  const std::uint32_t hash = hash_key(key);
  // Linear probing ends at the first empty slot, and there is one because the index stays at most
  // half full. A slot holds the position plus one, so 0 can mean empty. Comparing the hash first
  // avoids most string comparisons.
  for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    const Slot& held = slots_[slot];
    if (held.entry == 0) return kNone;
    if (held.hash == hash && entries_[held.entry - 1].key == key) return held.entry - 1;
  }
}

// The pointer may dangle after an insert of a new key or a reserve, since both can move the
// entries.
const QeshAttribute* AttributeMap::get(std::string_view key) const {
  const std::size_t i = find(key);
  return i == kNone ? nullptr : &entries_[i].attribute;
}

QeshAttribute* AttributeMap::get(std::string_view key) {
  const std::size_t i = find(key);
  return i == kNone ? nullptr : &entries_[i].attribute;
}

// A known key keeps its place and its old attribute is returned. A new key goes to the end and
// gives none.
std::optional<QeshAttribute> AttributeMap::insert(std::string key, QeshAttribute attribute) {
  const std::size_t i = find(key);
  if (i != kNone) {
    std::swap(entries_[i].attribute, attribute);
    return attribute;
  }
  entries_.push_back(Entry{std::move(key), std::move(attribute)});
  // The entry is already in entries_, where index_entry reads its key. The 17th entry creates an
  // index of 64 slots, and the 33rd no longer fits half of that, so it is rebuilt with 128.
  if (!slots_.empty() && entries_.size() * 2 <= slots_.size()) {
    index_entry(entries_.size() - 1);
  } else if (entries_.size() > kIndexFrom) {
    rebuild_index(slots_for(entries_.size() * 2));
  }
  return std::nullopt;
}

// Builds the index ahead, even for an empty map, so that filling it needs no rebuild: 100 entries
// get 256 slots.
void AttributeMap::reserve(std::size_t n) {
  entries_.reserve(n);
  if (n > kIndexFrom && slots_.size() < 2 * n) rebuild_index(slots_for(2 * n));
}

// The key must not be indexed yet, as duplicates are not looked for, and a free slot must exist or
// the loop would not end.
void AttributeMap::index_entry(std::size_t entry) {
  const std::size_t mask = slots_.size() - 1;
  const std::uint32_t hash = hash_key(entries_[entry].key);
  std::size_t slot = hash & mask;
  while (slots_[slot].entry != 0) slot = (slot + 1) & mask;
  slots_[slot] = Slot{static_cast<std::uint32_t>(entry + 1), hash};
}

void AttributeMap::rebuild_index(std::size_t slot_count) {
  slots_.assign(slot_count, Slot{});
  for (std::size_t i = 0; i < entries_.size(); ++i) index_entry(i);
}

AttributeMap& QeshModel::attributes(AttributeDomain domain) {
  switch (domain) {
    case AttributeDomain::Edge: return edgeAttributes;
    case AttributeDomain::Side: return sideAttributes;
    case AttributeDomain::Corner: return cornerAttributes;
    case AttributeDomain::Loop: return loopAttributes;
  }
  return edgeAttributes;
}

const AttributeMap& QeshModel::attributes(AttributeDomain domain) const {
  // The cast is sound because the other overload just picks a member and changes nothing.
  return const_cast<QeshModel&>(*this).attributes(domain);
}

// The corner of loop j is the one its edge shares with the edge before it, wrapping round at the
// start. In a triangle with j = 0 the previous edge is number 2: if that joins corners 2 and 0 and
// edge 0 joins 0 and 1, the result is 0. Indices out of range or edges that do not touch give
// none.
std::optional<std::uint32_t> loop_corner(const QeshModel& model, std::uint32_t side, std::uint32_t j) {
  if (side >= model.sideKinds.size() || side + 1 >= model.sideEdgeOffsets.size()) return std::nullopt;
  const std::uint32_t k = model.sideKinds[side];
  const std::uint32_t o = model.sideEdgeOffsets[side];
  if (k == 0 || j >= k || std::size_t(o) + k > model.sideEdges.size()) return std::nullopt;
  const std::size_t p = model.sideEdges[o + (j + k - 1) % k], e = model.sideEdges[o + j];
  if (2 * p + 1 >= model.edges.size() || 2 * e + 1 >= model.edges.size()) return std::nullopt;
  const std::uint32_t p0 = model.edges[2 * p], p1 = model.edges[2 * p + 1];
  const std::uint32_t e0 = model.edges[2 * e], e1 = model.edges[2 * e + 1];
  // Both ends are tried because an edge may be stored in either direction. If the edges share both
  // corners, the first end of the previous edge wins.
  if (p0 == e0 || p0 == e1) return p0;
  if (p1 == e0 || p1 == e1) return p1;
  return std::nullopt;
}

}  // namespace qesh
