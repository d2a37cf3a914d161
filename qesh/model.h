// The QESH model in memory: a mesh of triangles and quads, attributes on its four domains,
// an optional skeleton, animation and clips, and the warnings of the read that made it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace qesh {

enum class AttributeDomain : std::uint8_t { Edge = 0, Side = 1, Corner = 2, Loop = 3 };

inline constexpr AttributeDomain kAttributeDomains[] = {AttributeDomain::Edge, AttributeDomain::Side,
                                                        AttributeDomain::Corner, AttributeDomain::Loop};

// "edge", "side", "corner" or "loop".
std::string_view domain_name(AttributeDomain domain);

// The attribute type tags of the format; an attribute's `typeTag` holds one as a u32, and a
// model built in memory may hold any u32 there (the writer refuses the unknown ones).
enum class QeshTypeTag : std::uint32_t {
  Invalid = 0,
  Bool = 1,
  Int = 2,
  Float = 3,
  Vec2 = 4,
  Vec3 = 5,
  Vec4 = 6,
  Ivec4 = 7,
  BoolPacked = 8,
  Uv16 = 9,
  ColorU8 = 10,
  NormalOct = 11,
  BoneWeightsU8 = 12,
  BoneIndicesU8 = 13,
};

inline constexpr std::uint32_t tag_value(QeshTypeTag tag) { return static_cast<std::uint32_t>(tag); }

// 1 to 13.
inline constexpr bool is_known_tag(std::uint32_t tag) { return tag >= 1 && tag <= 13; }

// "BOOL", "UV16", …; "INVALID" for 0 and "UNKNOWN" for tags above 13.
std::string_view tag_name(std::uint32_t tag);

// Values per element of a known tag (1 to 4); 0 for an unknown one.
std::uint32_t tag_components(std::uint32_t tag);

// The tag the format pins a built-in name of the domain to, or none for any other name.
std::optional<QeshTypeTag> pinned_tag(AttributeDomain domain, std::string_view name);

// The decoded values of an attribute: float32, unsigned 32-bit or byte values.
using F32Values = std::vector<float>;
using U32Values = std::vector<std::uint32_t>;
using U8Values = std::vector<std::uint8_t>;
using AttributeValues = std::variant<F32Values, U32Values, U8Values>;

struct QeshAttribute {
  std::string name;
  std::uint32_t typeTag = 0;
  std::uint32_t components = 1;
  AttributeValues values;
  // NORMAL_OCT read from a file: the two stored components of every element, in file order.
  std::optional<std::vector<std::int16_t>> rawNormals;

  // The value at a flat index (element × components + component) as float64, or none past the end.
  std::optional<double> value_at(std::size_t index) const;
  std::size_t value_count() const;

  // Float values compare by their bits, so a model equals its own re-read copy even where it
  // holds NaN.
  bool operator==(const QeshAttribute& other) const;
};

// The attributes of one domain: (key, attribute) entries in insertion order, one per key.
// Keys compare byte for byte; large maps keep a hash index so that lookups stay constant-time.
class AttributeMap {
 public:
  struct Entry {
    std::string key;
    QeshAttribute attribute;
    bool operator==(const Entry&) const = default;
  };

  bool contains(std::string_view key) const { return find(key) != kNone; }
  const QeshAttribute* get(std::string_view key) const;
  QeshAttribute* get(std::string_view key);
  // Replaces the attribute of an existing key in place and returns the old one; else appends.
  std::optional<QeshAttribute> insert(std::string key, QeshAttribute attribute);

  const std::vector<Entry>& entries() const { return entries_; }
  std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
  std::vector<Entry>::const_iterator end() const { return entries_.end(); }
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  void reserve(std::size_t n);

  bool operator==(const AttributeMap& other) const { return entries_ == other.entries_; }

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::size_t find(std::string_view key) const;
  void index_entry(std::size_t entry);
  void rebuild_index(std::size_t slot_count);

  std::vector<Entry> entries_;
  // Open addressing for large maps (empty for small ones): entry number + 1 (0 for an empty
  // slot) and the key's hash, so that a probe touches an entry only when the hashes agree.
  struct Slot {
    std::uint32_t entry = 0;
    std::uint32_t hash = 0;
  };
  std::vector<Slot> slots_;
};

// Key interpolation; modes are held as bytes because a model in memory may hold any value.
enum class KeyMode : std::uint8_t { Linear = 0, Bezier = 1, Constant = 2 };
inline constexpr std::uint8_t kKeyModeDefault = 255;  // a key's stored byte: the channel's default

struct QeshBone {
  std::string name;
  std::uint8_t parentIndex = 0xFF;  // 0xFF for a root
  std::array<double, 3> translation{};
  std::array<double, 4> rotation{1, 0, 0, 0};  // w, x, y, z
  double length = 0;
  std::optional<std::array<std::int16_t, 4>> rawRotation;
  bool operator==(const QeshBone&) const = default;
};

struct QeshSkeleton {
  std::vector<QeshBone> bones;
  std::vector<std::uint32_t> roots;  // ascending indices of the bones with parent 0xFF
  bool operator==(const QeshSkeleton&) const = default;
};

struct QeshTranslationKey {
  std::uint16_t frame = 0;
  std::array<double, 3> value{};
  std::uint8_t mode = 0;                // the effective KeyMode
  std::optional<std::uint8_t> rawMode;  // as stored; 255 stands for the channel's default
  bool operator==(const QeshTranslationKey&) const = default;
};

struct QeshRotationKey {
  std::uint16_t frame = 0;
  std::array<double, 4> value{1, 0, 0, 0};  // w, x, y, z
  std::uint8_t mode = 0;
  std::optional<std::uint8_t> rawMode;
  std::optional<std::array<std::int16_t, 4>> rawValue;
  bool operator==(const QeshRotationKey&) const = default;
};

struct QeshTrack {
  std::vector<QeshTranslationKey> translationKeys;
  std::vector<QeshRotationKey> rotationKeys;
  std::uint8_t translationDefaultMode = 0;
  std::uint8_t rotationDefaultMode = 0;
  std::optional<std::uint8_t> translationReserved;
  std::optional<std::uint8_t> rotationReserved;
  bool operator==(const QeshTrack&) const = default;
};

struct QeshAnimation {
  std::uint16_t frameRate = 24;       // frames per second, at least 1
  std::uint32_t totalFrameCount = 1;  // frames 0 to totalFrameCount − 1
  std::vector<QeshTrack> tracks;      // one per bone, in bone order
  bool operator==(const QeshAnimation&) const = default;
};

struct QeshClip {
  std::string name;
  std::uint32_t startFrame = 0;
  std::uint32_t endFrame = 0;  // inclusive
  std::uint8_t flags = 0;      // bit 0: the clip loops
  std::optional<std::uint32_t> rawStartFrame;
  std::optional<std::uint32_t> rawEndFrame;
  std::optional<std::uint8_t> rawFlags;
  bool operator==(const QeshClip&) const = default;
};

struct QeshModel {
  std::uint32_t cornerCount = 0;
  std::uint32_t edgeCount = 0;
  std::uint32_t sideCount = 0;
  std::uint32_t loopCount = 0;
  std::uint32_t boneCount = 0;
  std::vector<std::string> materials;
  std::vector<float> corners;                     // x, y, z per corner, metres
  std::vector<std::uint16_t> edges;               // a, b per edge, a < b
  std::vector<std::uint8_t> sideKinds;            // 3 or 4 per side
  std::vector<std::uint32_t> sideEdgeOffsets{0};  // sideCount + 1 running sums of the kinds
  std::vector<std::uint16_t> sideEdges;           // one edge per loop, side by side, in cycle order
  AttributeMap edgeAttributes;
  AttributeMap sideAttributes;
  AttributeMap cornerAttributes;
  AttributeMap loopAttributes;
  std::optional<QeshSkeleton> skeleton;
  std::optional<QeshAnimation> animation;
  std::vector<QeshClip> clips;
  std::vector<std::string> warnings;

  AttributeMap& attributes(AttributeDomain domain);
  const AttributeMap& attributes(AttributeDomain domain) const;

  bool operator==(const QeshModel&) const = default;
};

// The corner that loop j of side s sits on: the corner its edge j shares with its edge j − 1
// (edge kind − 1 for j = 0). None when the two edges share no corner or an index is out of range.
std::optional<std::uint32_t> loop_corner(const QeshModel& model, std::uint32_t side, std::uint32_t j);

}  // namespace qesh
