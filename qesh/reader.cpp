// The QESH reader: every field of a version-4 file in order, each rule checked as its bytes
// arrive. No list is sized from a count before the bytes it needs are known to remain.
#include "qesh/reader.h"

#include <string>
#include <string_view>
#include <unordered_set>

#include "foundation/number_text.h"
#include "qesh/binio/reader.h"
#include "qesh/encodings.h"
#include "qesh/message_text.h"
#include "qesh/rules.h"

namespace qesh {
namespace {

using binio::ByteReader;
using binio::refuse;
using vantolin::core::js_number_to_string;

// Turns the bytes of a file into a QeshModel in one pass: header, mesh, then skeleton and
// animation when there are bones, then the attributes domain by domain. The functions share one
// ByteReader and have no other notion of place, so they must be called in the file's order and
// each must consume its part exactly. Counts from the header steer the later reads, and the loop
// count is derived from the side kinds. A broken rule goes to refuse, which ends the read, and
// read_qesh turns that into a failed result. Problems that can be repaired or ignored are added to
// the model's warnings instead.
std::string dec(std::uint64_t v) { return std::to_string(v); }

// Counts as the file gives them. The four attribute counts are indexed by the numeric value of
// AttributeDomain, which read_model relies on, so attributes[2] is the corner count.
struct Header {
  std::uint32_t corners, edges, sides, materials, bones;
  std::uint32_t attributes[4];  // edge, side, corner, loop
};

void read_magic_and_version(ByteReader& in) {
  const auto magic = in.bytes(4);
  if (!(magic[0] == 'Q' && magic[1] == 'E' && magic[2] == 'S' && magic[3] == 'H')) {
    // Each byte becomes one code point from 0 to 255, so the message can show any four bytes, even
    // when they are not valid UTF-8.
    const std::u32string got{magic[0], magic[1], magic[2], magic[3]};
    refuse("§4.3.1: wrong magic — expected " + json_string_literal(U"QESH") + ", got " + json_string_literal(got));
  }
  const std::uint32_t version = in.u32();
  switch (version) {
    case 1:
      refuse(
          "§4.3.2: file is v1 format (version=1); re-export from Blender to produce a v4 file (version=4). "
          "The v1 wire format was retired in the v2 drop.");
    case 2:
      refuse(
          "§4.3.2: file is v2 format (version=2); re-export from Blender to produce a v4 file (version=4). "
          "v2 was superseded by the skinned-mesh / animation drop.");
    case 3:
      refuse(
          "§4.3.V4: file is v3 format (version=3); re-export from Blender to produce a v4 file (version=4). "
          "v3 cannot carry per-key interpolation (LINEAR / BEZIER / CONSTANT) tags.");
    case 4: break;
    default: refuse("§4.3.2: unsupported version " + dec(version) + " (reader supports only version 4)");
  }
  // Flags are looked at only once the version is known to be 4, so an older file gets its
  // re-export message whatever its flags hold.
  const std::uint32_t flags = in.u32();
  if (flags != 0)
    refuse("§4.3.3: nonzero flags 0x" + hex_lower(flags, 8) +
           " (reserved — this file declares features the reader cannot honour)");
}

// Reads the counts in file order, the bone count coming after the attribute counts, and tests the
// limits only when all are in. The material count has no cap here; read_mesh reads the names one
// at a time and can go no further than the bytes do.
Header read_header(ByteReader& in) {
  Header h;
  h.corners = in.u32();
  h.edges = in.u32();
  h.sides = in.u32();
  h.materials = in.u32();
  for (std::uint32_t& n : h.attributes) n = in.u32();
  h.bones = in.u32();
  // These caps keep every index within its stored width: edges name their corners, and sides name
  // their edges, as u16.
  const std::pair<const char*, std::uint32_t> capped[] = {
      {"corner_count", h.corners}, {"edge_count", h.edges}, {"side_count", h.sides}};
  for (const auto& [field, value] : capped) {
    if (value > 65535)
      refuse("§4.3.0: " + std::string(field) + " = " + dec(value) +
             " exceeds u16 max (65535); v4 cannot address it. File is malformed or corrupted.");
  }
  // A parent index is one byte with 0xFF meaning a root. With 255 bones the highest index is 254,
  // so no bone's number collides with that mark.
  if (h.bones > 255)
    refuse("§4.3.B1: bone_count = " + dec(h.bones) +
           " exceeds the u8 cap (255). File is malformed or violates the per-bone reference width.");
  if (h.bones == 0 && h.attributes[2] != 0)
    refuse("§4.3.4: reader rejects files with corner attributes (corner_attr=" + dec(h.attributes[2]) +
           ") when no skeleton is present (bone_count=0)");
  return h;
}

// A section's reads: checked one by one, or, when every byte of the section is known to be
// there, unchecked. Either way a broken rule before a cut is reported before the cut.
template <bool kChecked>
struct Reads {
  ByteReader& in;
  std::uint16_t u16() { return kChecked ? in.u16() : in.u16_unchecked(); }
  std::uint8_t u8() { return kChecked ? in.u8() : in.u8_unchecked(); }
};

// Tests the length once for the whole section. The body must read no more than `bytes`, because on
// the first path nothing else stops it from running past the end. It takes its Reads as `auto`, so
// it is compiled separately for each kind.
template <class Body>
void section(ByteReader& in, std::size_t bytes, Body body) {
  if (bytes <= in.remaining()) {
    body(Reads<false>{in});
  } else {
    body(Reads<true>{in});
  }
}

// Fills the mesh in file order: materials, corners, edges, side kinds, side edges. Each part is
// validated before the next relies on it: edges are checked against the corner count, and sides
// against the edges already read.
void read_mesh(ByteReader& in, const Header& h, QeshModel& m) {
  m.cornerCount = h.corners;
  m.edgeCount = h.edges;
  m.sideCount = h.sides;
  m.boneCount = h.bones;

  m.materials.reserve(in.fit(h.materials, 4));
  for (std::uint32_t i = 0; i < h.materials; ++i) {
    m.materials.push_back(in.string());
    if (m.materials.back().empty())
      refuse("§4.3.M2: material[" + dec(i) + "] has empty name (illegal — breaks round-trip)");
  }

  // Any 16-bit value is a valid coordinate, so no rule can break before a cut. One length check up
  // front is therefore enough, and the unchecked reads below depend on it.
  in.need_each(3 * std::size_t(h.corners), 2);
  m.corners.resize(3 * std::size_t(h.corners));
  for (float& v : m.corners) v = decode_component(static_cast<std::int16_t>(in.u16_unchecked()), kPositionScale);

  m.edges.resize(2 * in.fit(h.edges, 4));
  // The vector was sized through fit, so on a short file the writes by index rely on the checked
  // reads stopping at the cut.
  section(in, 4 * std::size_t(h.edges), [&](auto r) {
    for (std::uint32_t i = 0; i < h.edges; ++i) {
      const std::uint16_t a = r.u16(), b = r.u16();
      if (a >= b)
        refuse("§4.3.6: edge[" + dec(i) + "] = (" + dec(a) + ", " + dec(b) + ") is not canonical (need a < b)");
      // Only b needs the range test, since a < b already holds. This also refuses any edge when
      // there are no corners.
      if (b >= h.corners)
        refuse("§4.3.6: edge[" + dec(i) + "].b = " + dec(b) + " out of range (corner_count=" + dec(h.corners) + ")");
      m.edges[2 * i] = a;
      m.edges[2 * i + 1] = b;
    }
  });

  m.sideKinds.resize(in.fit(h.sides, 1));
  m.sideEdgeOffsets.resize(m.sideKinds.size() + 1);
  m.sideEdgeOffsets[0] = 0;
  section(in, h.sides, [&](auto r) {
    for (std::uint32_t i = 0; i < h.sides; ++i) {
      const std::uint8_t kind = r.u8();
      if (kind != 3 && kind != 4)
        refuse("§4.3.5: side[" + dec(i) + "].kind = " + dec(kind) +
               " (reader accepts only triangles (3) or quads (4))");
      m.sideKinds[i] = kind;
      // Offsets are running sums of the kinds: kinds 3, 4, 3 give 0, 3, 7, 10. The loops of side i
      // are then offsets[i] up to but not including offsets[i + 1].
      m.sideEdgeOffsets[i + 1] = m.sideEdgeOffsets[i] + kind;
    }
  });
  // The last offset is the total number of loops, 10 in that example. With at most 65535 sides of
  // at most 4 edges it cannot overflow a u32. With no sides it is the 0 set above.
  m.loopCount = m.sideEdgeOffsets.back();
  in.pad();

  m.sideEdges.resize(in.fit(m.loopCount, 2));
  section(in, 2 * std::size_t(m.loopCount), [&](auto r) {
    for (std::uint32_t s = 0; s < h.sides; ++s) {
      const std::uint32_t kind = m.sideKinds[s];
      std::uint16_t* edges = m.sideEdges.data() + m.sideEdgeOffsets[s];
      for (std::uint32_t j = 0; j < kind; ++j) {
        const std::uint16_t e = r.u16();
        if (e >= h.edges)
          refuse("§4.3.7: side[" + dec(s) + "].edge[" + dec(j) + "] = " + dec(e) +
                 " out of range (edge_count=" + dec(h.edges) + ")");
        edges[j] = e;
      }
      // Needs every edge index of this side to be in range already, because the test looks them up
      // without bounds checks. The text is built only on failure; side_shape_problem repeats the
      // same test, so its result is never empty here and can be dereferenced.
      if (!detail::side_is_closed_cycle(m.edges.data(), edges, kind))
        refuse(*detail::side_shape_problem(m.edges, std::span<const std::uint16_t>(edges, kind), s));
    }
  });
}

// Used for bone translations and translation keys. The scale is the one used for mesh corners, but
// the results stay in float64 where corners are stored as float32.
std::array<double, 3> decode_position(const std::array<std::int16_t, 3>& raw) {
  return {raw[0] / kPositionScale, raw[1] / kPositionScale, raw[2] / kPositionScale};
}

// Reads the bones in one pass and collects the roots as they appear, which keeps the root list
// ascending.
void read_skeleton(ByteReader& in, const Header& h, QeshModel& m) {
  QeshSkeleton& skeleton = m.skeleton.emplace();
  skeleton.bones.reserve(in.fit(h.bones, 24));
  for (std::uint32_t i = 0; i < h.bones; ++i) {
    QeshBone bone;
    bone.name = in.string();
    if (bone.name.empty()) refuse("§4.3.B2: bones[" + dec(i) + "] has empty name");
    bone.parentIndex = in.u8();
    // A parent must come before its child, so the hierarchy can have no cycle and a walk in index
    // order meets parents first. Bone 2 may name 0, 1 or 0xFF; bone 0 can only be a root, so a
    // skeleton has at least one.
    if (bone.parentIndex != 0xFF && bone.parentIndex >= i)
      refuse("§4.3.B3: bones[" + dec(i) + "].parent_index = " + dec(bone.parentIndex) +
             " violates DAG ordering (must be < " + dec(i) + " for a child, or 0x" + hex_lower(255, 2) +
             " for a root)");
    bone.translation = decode_position(in.position_raw());
    bone.rawRotation = in.quaternion_raw();
    bone.rotation = decode_quaternion(*bone.rawRotation);
    bone.length = in.u16() / kLengthScale;
    in.pad();
    if (bone.parentIndex == 0xFF) skeleton.roots.push_back(i);
    skeleton.bones.push_back(std::move(bone));
  }
}

// The channel's default mode byte, then its keys; `Key` is a translation or rotation key.
template <class Key, class ReadValue>
void read_channel(ByteReader& in, std::uint32_t track, std::string_view channel, std::uint32_t total,
                  std::vector<Key>& keys, std::uint8_t& default_mode, std::optional<std::uint8_t>& reserved,
                  std::size_t key_bytes, ReadValue read_value) {
  const std::uint16_t count = in.u16();
  default_mode = in.u8();
  reserved = in.u8();
  const std::string where = "tracks[" + dec(track) + "]." + std::string(channel);
  // The default must be valid before any key is read, because a key that stores 255 takes it over
  // unchecked.
  if (default_mode > 2) refuse(detail::default_mode_message(track, channel, default_mode));
  keys.reserve(in.fit(count, key_bytes));
  for (std::uint32_t i = 0; i < count; ++i) {
    Key key;
    key.frame = in.u16();
    if (key.frame >= total)
      refuse("§4.3.A4: " + where + "_keys[" + dec(i) + "].frame_index = " + dec(key.frame) + " out of range [0, " +
             dec(total) + ")");
    // Frames strictly increase within a channel, so duplicates are refused as well as steps back.
    // The test on i keeps back() away from an empty list.
    if (i > 0 && key.frame <= keys.back().frame)
      refuse("§4.3.A5: " + where + "_keys[" + dec(i) + "].frame_index = " + dec(key.frame) +
             " is not strictly greater than the previous key's (" + dec(keys.back().frame) + ")");
    // The value lies between the frame and the mode byte, so read_value must consume exactly the
    // value's bytes or the mode is read from the wrong place.
    read_value(key);
    const std::uint8_t stored = in.u8();
    key.rawMode = stored;
    // With default 1, a stored 255 gives mode 1 while rawMode keeps 255. A stored 2 stays 2, and a
    // stored 3 is refused below.
    key.mode = stored == kKeyModeDefault ? default_mode : stored;
    if (key.mode > 2) refuse(detail::key_mode_message(track, channel, i, stored, key.mode));
    keys.push_back(std::move(key));
  }
}

// Reads the clips and repairs bad ranges and flags with a warning rather than refusing. Requires
// total to be at least 1, which read_animation ensures by returning early on 0; otherwise total -
// 1 below would wrap.
void read_clips(ByteReader& in, std::uint32_t total, QeshModel& m) {
  // Too few bytes for a count means no clips. One to three leftover bytes stay unread here.
  if (in.remaining() < 4) return;
  const std::uint32_t count = in.u32();
  if (count > 65535)
    refuse("§4.3.C3: clip_count = " + dec(count) + " exceeds u16 max (65535); file is malformed or corrupted");
  m.clips.reserve(in.fit(count, 20));
  std::unordered_set<std::string> kept;
  for (std::uint32_t i = 0; i < count; ++i) {
    QeshClip clip;
    clip.name = in.string();
    clip.startFrame = in.u32();
    clip.endFrame = in.u32();
    clip.flags = in.u8();
    in.pad();
    // The raw fields are taken before any repair, so they keep what the file stored.
    clip.rawStartFrame = clip.startFrame;
    clip.rawEndFrame = clip.endFrame;
    clip.rawFlags = clip.flags;
    if (clip.name.empty()) refuse("§4.3.C6: clips[" + dec(i) + "] has empty name (illegal — breaks runtime lookup)");
    const std::string which = "clips[" + dec(i) + "] (" + clip.name + "): ";
    // The order of the two range repairs matters. With total 100, start 120 and end 90, this step
    // raises end to 120, then the next lowers it to 99 and pulls start down to 99. The clip
    // becomes 99 to 99 with two warnings, and start <= end < total holds.
    if (clip.endFrame < clip.startFrame) {
      m.warnings.push_back("§4.3.C4: " + which + "end_frame=" + dec(clip.endFrame) +
                           " < start_frame=" + dec(clip.startFrame) + "; clamped to start_frame");
      clip.endFrame = clip.startFrame;
    }
    if (clip.endFrame >= total) {
      m.warnings.push_back("§4.3.C5: " + which + "end_frame=" + dec(clip.endFrame) +
                           " >= total_frame_count=" + dec(total) + "; clamped to last frame");
      clip.endFrame = total - 1;
      clip.startFrame = std::min(clip.startFrame, clip.endFrame);
    }
    if (clip.flags > 1) {
      m.warnings.push_back("§4.3.C8: " + which + "flags=0x" + hex_lower(clip.flags, 2) +
                           " has reserved bits set; masked off");
      clip.flags &= 1;
    }
    // A duplicate is dropped only after it has been read in full, so the reader stands at the next
    // clip. Its repair warnings remain, and the model may hold fewer clips than the file's count.
    if (!kept.insert(clip.name).second) {
      m.warnings.push_back("§4.3.C7: clips[" + dec(i) + "] (" + clip.name +
                           ") duplicates an earlier clip name; keeping the first occurrence");
      continue;
    }
    m.clips.push_back(std::move(clip));
  }
}

// Reads the timeline header, one track per bone with translation before rotation, and then the
// clips, which need the frame count for their ranges.
void read_animation(ByteReader& in, const Header& h, QeshModel& m) {
  const std::uint32_t total = in.u32();
  if (total > 65535)
    refuse("§4.3.A2: total_frame_count = " + dec(total) +
           " exceeds u16 max (every frame_index is u16, so the timeline cannot exceed 65535 frames)");
  // A count of 0 means no animation: no frame rate, tracks or clips are read, and the model keeps
  // its skeleton with `animation` empty.
  if (total == 0) return;
  QeshAnimation& animation = m.animation.emplace();
  animation.totalFrameCount = total;
  animation.frameRate = in.u16();
  if (animation.frameRate == 0) refuse("§4.3.A3: frame_rate = 0 is invalid (would divide-by-zero in the sampler)");
  // A high rate is only reported; the value is kept as stored.
  if (animation.frameRate > 240)
    m.warnings.push_back("§4.3.A3: frame_rate = " + dec(animation.frameRate) +
                         " is outside the sensible range [1, 240]");
  in.pad();
  animation.tracks.reserve(h.bones);
  for (std::uint32_t t = 0; t < h.bones; ++t) {
    QeshTrack& track = animation.tracks.emplace_back();
    // A translation key takes 9 bytes: 2 for the frame, 6 for three 16-bit values and 1 for the
    // mode.
    read_channel(in, t, "translation", total, track.translationKeys, track.translationDefaultMode,
                 track.translationReserved, 9,
                 [&in](QeshTranslationKey& key) { key.value = decode_position(in.position_raw()); });
    // A rotation key takes 11 bytes, since its value is four 16-bit numbers. They are kept raw
    // next to the decoded quaternion.
    read_channel(in, t, "rotation", total, track.rotationKeys, track.rotationDefaultMode, track.rotationReserved, 11,
                 [&in](QeshRotationKey& key) {
                   key.rawValue = in.quaternion_raw();
                   key.value = decode_quaternion(*key.rawValue);
                 });
    in.pad();
  }
  read_clips(in, total, m);
}

// Links a built-in attribute to the clause quoted when its type is wrong. The required type itself
// is not held here but comes from pinned_tag.
struct Pin {
  AttributeDomain domain;
  std::string_view name;
  std::string_view clause;
};

// Each entry must also be known to pinned_tag, because read_domain dereferences that result
// without testing it. Within a domain, the order decides which wrong type is reported first.
constexpr Pin kPins[] = {
    {AttributeDomain::Edge, "sharp", "§4.3.A6.E1"},
    {AttributeDomain::Edge, "seam", "§4.3.A6.E2"},
    {AttributeDomain::Side, "material", "§4.3.A5"},
    {AttributeDomain::Side, "smooth", "§4.3.A6.S1"},
    {AttributeDomain::Corner, "Bone Weights", "§4.3.A6.C1"},
    {AttributeDomain::Corner, "Bone Indices", "§4.3.A6.C2"},
    {AttributeDomain::Loop, "UV", "§4.3.A6.L1"},
    {AttributeDomain::Loop, "Color", "§4.3.A6.L2"},
    {AttributeDomain::Loop, "Custom Normal", "§4.3.A6.L3"},
};

// Reads `count` attributes, each with one value group per element of the domain, then checks the
// types of the built-in ones.
void read_domain(ByteReader& in, AttributeDomain domain, std::uint32_t count, std::size_t elements, QeshModel& m) {
  const std::string d(domain_name(domain));
  AttributeMap& map = m.attributes(domain);
  map.reserve(in.fit(count, 12));
  for (std::uint32_t i = 0; i < count; ++i) {
    std::string name = in.string();
    if (name.empty()) refuse("§4.3.A2: " + d + "_attribute[" + dec(i) + "] has empty name");
    const std::uint32_t tag = in.u32();
    if (!is_known_tag(tag))
      refuse("§4.3.10: " + d + "_attribute[" + dec(i) + "] (" + name + ") has unknown type_tag " + dec(tag));
    // Tested before the insert, which would otherwise silently replace the earlier attribute.
    if (map.contains(name))
      refuse("§4.3.A3: " + d + "_attribute[" + dec(i) + "].name = " + name +
             " duplicates a previous attribute in the same domain");
    QeshAttribute attribute = binio::read_attribute_payload(in, name, tag, elements);
    // Looked up while `name` still holds its text; the insert below moves it away.
    const bool built_in = pinned_tag(domain, name).has_value();
    if (!built_in) {
      std::string& w = m.warnings.emplace_back();
      w.reserve(80 + name.size());
      w.append(d).append("_attribute '").append(name).append("' is not a built-in name; its ").append(tag_name(tag));
      w.append(" payload was read but nothing interprets it");
    }
    map.insert(std::move(name), std::move(attribute));
  }
  // Runs once the whole domain is read, so a fault in any of its attributes is reported before a
  // wrong built-in type. A built-in attribute that is absent passes.
  for (const Pin& pin : kPins) {
    if (pin.domain != domain) continue;
    const QeshAttribute* a = map.get(pin.name);
    const std::uint32_t want = tag_value(*pinned_tag(domain, pin.name));
    if (a && a->typeTag != want)
      refuse(std::string(pin.clause) + ": " + d + "_attribute '" + std::string(pin.name) + "' has type_tag " +
             dec(a->typeTag) + " (" + std::string(tag_name(a->typeTag)) + "); must be " + dec(want) + " (" +
             std::string(tag_name(want)) + ")");
  }
}

void check_materials(const QeshModel& m, std::uint32_t material_count) {
  const QeshAttribute* material = m.sideAttributes.get("material");
  if (!material) return;
  for (std::size_t i = 0; i < material->value_count(); ++i) {
    const double v = *material->value_at(i);
    // Written as a negation so that NaN, which fails every comparison, would be refused too. With
    // 3 materials, 0 to 2 pass and 3 is refused; with none, every value is refused.
    if (!(v >= 0 && v < material_count))
      refuse("§4.3.A5: side_attribute 'material'.data[" + dec(i) + "] = " + js_number_to_string(v) +
             " out of range (material_count=" + dec(material_count) + ")");
  }
}

void check_skinning(QeshModel& m, std::uint32_t bone_count) {
  const QeshAttribute* indices = m.cornerAttributes.get("Bone Indices");
  const QeshAttribute* weights = m.cornerAttributes.get("Bone Weights");
  if (indices) {
    for (std::size_t k = 0; k < indices->value_count(); ++k) {
      const double v = *indices->value_at(k);
      if (v >= bone_count) refuse(detail::bone_index_message(k, v, bone_count));
    }
  }
  // The two negations turn the pointers into booleans, so this is true when exactly one attribute
  // is present. An index out of range has already been reported above.
  if (bone_count > 0 && !indices != !weights) refuse(detail::skinning_pair_message(weights != nullptr));
  if (!weights) return;
  // Relies on read_domain having checked the type of "Bone Weights": std::get throws if the
  // variant holds another kind of values, and read_qesh does not catch that exception.
  const auto& w = std::get<U8Values>(weights->values);
  for (std::size_t c = 0; c + 4 <= w.size(); c += 4) {
    // Added as unsigned, since four bytes can reach 1020. Weights 128, 127, 0, 0 give 255 and
    // pass; 100, 100, 50, 0 give 250 and warn. The weights are left as they are, and only the
    // first such corner is named.
    const unsigned sum = unsigned(w[c]) + w[c + 1] + w[c + 2] + w[c + 3];
    if (sum != 255) {
      m.warnings.push_back("corner_attribute 'Bone Weights'[" + dec(c / 4) + "] sums to " + js_number_to_string(sum) +
                           ", not 255 (first of possibly many)");
      break;
    }
  }
}

QeshModel read_model(std::span<const std::uint8_t> bytes) {
  ByteReader in(bytes);
  read_magic_and_version(in);
  const Header h = read_header(in);
  QeshModel m;
  read_mesh(in, h, m);
  if (h.bones > 0) {
    read_skeleton(in, h, m);
    read_animation(in, h, m);
  }
  // Follows the numeric order of AttributeDomain and can only be built after read_mesh, which
  // derives the loop count.
  const std::size_t elements[4] = {h.edges, h.sides, h.corners, m.loopCount};
  for (AttributeDomain domain : kAttributeDomains) {
    const auto d = static_cast<std::size_t>(domain);
    read_domain(in, domain, h.attributes[d], elements[d], m);
    if (domain == AttributeDomain::Side) check_materials(m, h.materials);
  }
  // Waits until all domains are read, because it compares two corner attributes with each other
  // and with the bone count.
  check_skinning(m, h.bones);
  if (in.remaining() > 0)
    refuse("§4.3.9: " + dec(in.remaining()) +
           " trailing byte(s) after the last section — file is longer than the size formula predicts");
  return m;
}

}  // namespace

// Only a Refusal becomes a failed result; other exceptions, such as std::bad_alloc, pass through
// to the caller. On failure the partly filled model is discarded with its warnings.
vantolin::core::Result<QeshModel> read_qesh(std::span<const std::uint8_t> bytes) {
  try {
    return read_model(bytes);
  } catch (const binio::Refusal& refusal) {
    return vantolin::core::fail(refusal.message);
  }
}

}  // namespace qesh
