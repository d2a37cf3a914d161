// The QESH writer: the checks that keep the reader from refusing what is written, then the
// sections in file order. Stored values the model holds beside decoded ones go back unchanged.
#include "qesh/writer.h"

#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>

#include "foundation/utf8.h"
#include "qesh/binio/writer.h"
#include "qesh/encodings.h"
#include "qesh/message_text.h"
#include "qesh/rules.h"

namespace qesh {
namespace {

using binio::refuse;

// Taking a 64-bit value lets one helper print u8, u16, u32 and size_t alike, so a side kind or
// parent index shows up in a message as a number.
std::string dec(std::uint64_t v) { return std::to_string(v); }

// What the writer derives from the data rather than the declared counts.
struct Counts {
  // check_mesh fills everything except bones, which check_skeleton sets later. Until then bones is
  // 0, and it stays 0 for a model with no skeleton.
  std::size_t corners = 0, edges = 0, sides = 0, loops = 0, bones = 0, materials = 0;
};

// A name the reader would refuse or change: bytes that are not UTF-8, or a leading EF BB BF
// (which the reader drops, so the name would come back shorter, empty or equal to another).
void check_name_bytes(std::string_view name, const std::string& what) {
  if (!vantolin::core::is_valid_utf8(name)) refuse(what + " is not valid UTF-8, which the reader refuses");
  // substr clamps to the name's length, so a name of fewer than three bytes is compared whole and
  // cannot match.
  if (name.substr(0, 3) == "\xEF\xBB\xBF")
    refuse(what + " begins with the bytes EF BB BF, which the reader drops from a name");
}

// Works from cheap size checks towards topology, because the later steps index arrays by counts
// that the earlier ones have proved. The returned counts come from the vectors themselves and are
// what write_model puts in the header.
Counts check_mesh(const QeshModel& m) {
  if (m.corners.size() % 3 != 0)
    refuse("corners has " + dec(m.corners.size()) + " entries, which is not a whole number of xyz triples");
  if (m.edges.size() % 2 != 0)
    refuse("edges has " + dec(m.edges.size()) + " entries, which is not a whole number of index pairs");
  Counts n{.corners = m.corners.size() / 3, .edges = m.edges.size() / 2, .sides = m.sideKinds.size()};
  const std::tuple<const char*, std::uint32_t, std::size_t> declared[] = {{"cornerCount", m.cornerCount, n.corners},
                                                                          {"edgeCount", m.edgeCount, n.edges},
                                                                          {"sideCount", m.sideCount, n.sides}};
  for (const auto& [field, says, holds] : declared) {
    // A mismatch is refused rather than corrected, so a caller that edits the arrays must update
    // the declared counts too.
    if (says != holds) refuse(std::string(field) + " says " + dec(says) + " but the data holds " + dec(holds));
  }
  const std::pair<const char*, std::size_t> capped[] = {
      {"corner_count", n.corners}, {"edge_count", n.edges}, {"side_count", n.sides}};
  for (const auto& [field, count] : capped) {
    // With this cap, the u32 casts of these three counts in write_model cannot lose anything.
    if (count > 65535)
      refuse("§4.3.0: " + std::string(field) + " = " + dec(count) +
             " exceeds the u16 max (65535); the format cannot address it");
  }
  for (std::size_t i = 0; i < n.edges; ++i) {
    const std::uint16_t a = m.edges[2 * i], b = m.edges[2 * i + 1];
    // The smaller corner comes first, so (2, 5) passes while (5, 2) and the degenerate (5, 5) are
    // refused. Since a < b holds here, testing only b against the corner count below also bounds
    // a.
    if (a >= b) refuse("§4.3.6: edge[" + dec(i) + "] = (" + dec(a) + ", " + dec(b) + ") is not canonical (need a < b)");
    if (b >= n.corners)
      refuse("§4.3.6: edge[" + dec(i) + "].b = " + dec(b) + " out of range (corner_count=" + dec(n.corners) + ")");
  }
  for (std::size_t i = 0; i < n.sides; ++i) {
    const std::uint8_t kind = m.sideKinds[i];
    if (kind != 3 && kind != 4)
      refuse("§4.3.5: side[" + dec(i) + "].kind = " + dec(kind) + " (only triangles (3) and quads (4) exist)");
    // A side of kind k owns k consecutive entries in sideEdges, so a triangle, a quad and a
    // triangle need 3 + 4 + 3 = 10 entries.
    n.loops += kind;
  }
  // Must come before the cycle check below, which walks sideEdges by these kinds through raw
  // pointers that carry no length.
  if (m.sideEdges.size() != n.loops)
    refuse("sideEdges holds " + dec(m.sideEdges.size()) + " entries but the side kinds sum to " + dec(n.loops));
  for (std::size_t i = 0; i < m.sideEdges.size(); ++i) {
    if (m.sideEdges[i] >= n.edges)
      refuse("§4.3.7: sideEdges[" + dec(i) + "] = " + dec(m.sideEdges[i]) +
             " out of range (edge_count=" + dec(n.edges) + ")");
  }
  const std::span<const std::uint16_t> side_edges(m.sideEdges);
  // o is the offset of side s in sideEdges, a running sum of the kinds before it: kinds 3, 4, 3
  // give offsets 0, 3, 7. The increment reads sideKinds[s] before s advances, so the order of the
  // two expressions matters.
  for (std::size_t s = 0, o = 0; s < n.sides; o += m.sideKinds[s], ++s) {
    // The yes-or-no test runs for each side and the message is built only on failure. That message
    // is dereferenced unchecked, so side_shape_problem has to report a problem whenever
    // side_is_closed_cycle says no.
    if (!detail::side_is_closed_cycle(m.edges.data(), side_edges.data() + o, m.sideKinds[s]))
      refuse(*detail::side_shape_problem(m.edges, side_edges.subspan(o, m.sideKinds[s]), s));
  }
  n.materials = m.materials.size();
  for (std::size_t i = 0; i < n.materials; ++i) {
    if (m.materials[i].empty()) refuse("§4.3.M2: material[" + dec(i) + "] has an empty name");
    check_name_bytes(m.materials[i], "material[" + dec(i) + "]");
  }
  return n;
}

// Sets n.bones, which the skinning checks and the skeleton section of the output depend on, so it
// has to run before check_attribute_values.
void check_skeleton(const QeshModel& m, Counts& n) {
  if (!m.skeleton) {
    if (!m.cornerAttributes.empty())
      refuse("§4.3.4: " + dec(m.cornerAttributes.size()) +
             " corner attribute(s) with no skeleton; no reader will accept that file");
    return;
  }
  const auto& bones = m.skeleton->bones;
  // With at most 255 bones the highest index is 254, which leaves 255 free to mean "no parent" in
  // parentIndex.
  if (bones.size() > 255) refuse("§4.3.B1: bone_count = " + dec(bones.size()) + " exceeds the u8 cap (255)");
  bool rooted = false;
  for (std::size_t i = 0; i < bones.size(); ++i) {
    if (bones[i].name.empty()) refuse("§4.3.B2: bones[" + dec(i) + "] has an empty name");
    check_name_bytes(bones[i].name, "bones[" + dec(i) + "].name");
    const std::uint8_t p = bones[i].parentIndex;
    // Parents must precede their children, which rules out cycles and self-parenting. Bone 0 has
    // no earlier bone, so only 255 passes for it; bone 2 may name 0, 1 or 255.
    if (p != 255 && p >= i)
      refuse("§4.3.B3: bones[" + dec(i) + "].parentIndex = " + dec(p) + " violates DAG ordering (must be < " + dec(i) +
             ", or 0x" + hex_lower(255, 2) + " for a root)");
    rooted = rooted || p == 255;
  }
  // Bone 0 can only have passed as a root, so this fires just for a skeleton with an empty bone
  // list. After it, a present skeleton means at least one bone.
  if (!rooted) refuse("§4.3.B3: skeleton has no root bone");
  n.bones = bones.size();
}

// Checks what can be judged from names and type tags alone; the values are left to
// check_attribute_values. record_size later relies on the tag having been recognised here.
void check_attribute_map(std::string_view domain_word, AttributeDomain domain, const AttributeMap& map) {
  const std::string d(domain_word);
  std::size_t i = 0;
  for (const auto& [key, a] : map) {
    if (a.name.empty()) refuse("§4.3.A2: a " + d + " attribute has an empty name");
    check_name_bytes(a.name, d + "_attribute[" + dec(i++) + "].name");
    if (key != a.name)
      refuse(d + " attribute is keyed '" + key + "' but names itself '" + a.name +
             "'; the map key is what the reader will look it up by");
    if (!is_known_tag(a.typeTag))
      refuse("§4.3.10: " + d + " attribute '" + a.name + "' has unknown type_tag " + dec(a.typeTag));
    // Only some names have a fixed type in a given domain. For the others pinned is empty and any
    // known tag is accepted.
    const auto pinned = pinned_tag(domain, a.name);
    if (pinned && a.typeTag != tag_value(*pinned))
      refuse("§4.3.A6: " + d + " attribute '" + a.name + "' has type_tag " + dec(a.typeTag) + " (" +
             std::string(tag_name(a.typeTag)) + "); the format pins it to " + dec(tag_value(*pinned)) + " (" +
             std::string(tag_name(tag_value(*pinned))) + ")");
  }
}

// Needs both n.materials and n.bones, so it runs after check_mesh and check_skeleton. An absent
// attribute gives a null pointer, which ends its loop before the first pass.
void check_attribute_values(const QeshModel& m, const Counts& n) {
  const QeshAttribute* material = m.sideAttributes.get("material");
  for (std::size_t i = 0; material && i < n.sides; ++i) {
    const auto v = material->value_at(i);
    // The comparisons are negated so that NaN, which fails each of them, is refused too. With 3
    // materials, 2 passes and 3 does not; with none, no value can pass.
    if (!v || !(*v >= 0) || !(*v < double(n.materials)))
      refuse("§4.3.A5: side_attribute 'material'[" + dec(i) + "] = " + value_text(v) +
             " out of range (material_count=" + dec(n.materials) + ")");
  }
  // Skinning as the reader checks it: every written bone index below the bone count, and
  // both attributes or neither.
  const QeshAttribute* indices = m.cornerAttributes.get("Bone Indices");
  // Each corner has four bone indices, stored flat, so entry k belongs to corner k / 4. The test
  // uses the converted byte rather than the decoded number, since a conversion may change the
  // value.
  for (std::size_t k = 0; indices && k < 4 * n.corners; ++k) {
    const std::uint8_t stored = to_u8_value(indices->value_at(k));
    if (stored >= n.bones) refuse(detail::bone_index_message(k, stored, n.bones));
  }
  const QeshAttribute* weights = m.cornerAttributes.get("Bone Weights");
  // The two negations turn the pointers into booleans, so the inequality is true when exactly one
  // of the attributes is present.
  if (n.bones > 0 && !indices != !weights) refuse(detail::skinning_pair_message(weights != nullptr));
}

// Requires frames to rise strictly within [0, total). For total 10, frames 0, 4, 9 pass, while 4,
// 4 and 10 are refused; for total 0, any key is refused. A channel therefore has at most total
// keys, which with the 65535 limit on total keeps the u16 key count in write_channel from
// wrapping.
template <class Key>
void check_channel(std::size_t track, std::string_view channel, const std::vector<Key>& keys, std::uint8_t default_mode,
                   std::uint32_t total) {
  if (default_mode > 2) refuse(detail::default_mode_message(track, channel, default_mode));
  const std::string where = "tracks[" + dec(track) + "]." + std::string(channel) + "_keys[";
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const std::uint16_t f = keys[i].frame;
    if (f >= total)
      refuse("§4.3.A4: " + where + dec(i) + "].frame = " + dec(f) + " is outside [0, " + dec(total) + ")");
    if (i > 0 && keys[i - 1].frame >= f)
      refuse("§4.3.A5: " + where + dec(i) + "].frame = " + dec(f) + " is not strictly after the previous key (" +
             dec(keys[i - 1].frame) + ")");
    // Picks the same byte that write_channel will emit: the raw mode if the model kept one,
    // otherwise the decoded mode.
    const std::uint8_t stored = keys[i].rawMode.value_or(keys[i].mode);
    // A key may defer to its channel's default, so the range test applies to the mode that
    // results. The default itself was checked first.
    const std::uint8_t effective = stored == kKeyModeDefault ? default_mode : stored;
    if (effective > 2) refuse(detail::key_mode_message(track, channel, i, stored, effective));
  }
}

void check_animation_and_clips(const QeshModel& m) {
  if (const auto& a = m.animation) {
    if (a->totalFrameCount > 65535)
      refuse("§4.3.A2: total_frame_count = " + dec(a->totalFrameCount) + " exceeds the u16 max");
    // A zero rate is accepted when there are no frames, because write_model then stores only a
    // zero frame count and no rate.
    if (a->totalFrameCount != 0 && a->frameRate == 0)
      refuse("§4.3.A3: frame_rate = 0 would divide by zero in every sampler");
    for (std::size_t t = 0; t < a->tracks.size(); ++t) {
      const QeshTrack& track = a->tracks[t];
      check_channel(t, "translation", track.translationKeys, track.translationDefaultMode, a->totalFrameCount);
      check_channel(t, "rotation", track.rotationKeys, track.rotationDefaultMode, a->totalFrameCount);
    }
  }
  for (std::size_t i = 0; i < m.clips.size(); ++i) {
    if (m.clips[i].name.empty()) refuse("§4.3.C6: clips[" + dec(i) + "] has an empty name");
    check_name_bytes(m.clips[i].name, "clips[" + dec(i) + "].name");
  }
  if (m.clips.size() > 65535) refuse("§4.3.C3: " + dec(m.clips.size()) + " clips exceeds the u16 max");
}

// The bytes of one attribute record, so that the output is allocated once.
std::size_t record_size(const QeshAttribute& a, std::size_t elements) {
  // A 4-byte length plus the name rounded up to a multiple of 4: a 5-byte name takes 4 + 8 = 12
  // bytes.
  const std::size_t name = 4 + (a.name.size() + 3) / 4 * 4;
  const bool packed = a.typeTag == tag_value(QeshTypeTag::BoolPacked);
  const bool small = a.typeTag >= tag_value(QeshTypeTag::Uv16);  // UV16 and on: 4 bytes an element
  // Packed booleans take one bit each, rounded up to bytes and then to 4: 33 elements need 5
  // bytes, stored as 8. Other types below Uv16 take 4 bytes per component.
  const std::size_t payload = packed  ? ((elements + 7) / 8 + 3) / 4 * 4
                              : small ? 4 * elements
                                      : 4 * tag_components(a.typeTag) * elements;
  return name + 4 + payload;
}

// Serves both key types, and if constexpr is needed because only the rotation key is asked for
// rawValue. Ranges and order are not tested here, so check_channel must have accepted the channel
// first.
template <class Key>
void write_channel(binio::ByteWriter& out, const std::vector<Key>& keys, std::uint8_t default_mode,
                   std::optional<std::uint8_t> reserved) {
  out.u16(static_cast<std::uint16_t>(keys.size()));
  out.u8(default_mode);
  out.u8(reserved.value_or(0));
  for (const Key& key : keys) {
    out.u16(key.frame);
    if constexpr (std::is_same_v<Key, QeshTranslationKey>) {
      out.positionI16(key.value[0], key.value[1], key.value[2]);
    } else if (key.rawValue) {
      for (std::int16_t c : *key.rawValue) out.i16(c);
    } else {
      out.quatI16(key.value);
    }
    out.u8(key.rawMode.value_or(key.mode));
  }
}

// Runs the checks in dependency order, then emits the sections. The casts and array indexing
// further down rely on those checks, so a new section needs its own check before the output
// starts.
std::vector<std::uint8_t> write_model(const QeshModel& m) {
  Counts n = check_mesh(m);
  check_skeleton(m, n);
  for (AttributeDomain domain : kAttributeDomains)
    check_attribute_map(domain_name(domain), domain, m.attributes(domain));
  check_attribute_values(m, n);
  check_animation_and_clips(m);

  // Indexed by the numeric value of AttributeDomain, so this order must follow the enum. A
  // mismatch would size and write attributes with another domain's element count.
  const std::size_t elements[4] = {n.edges, n.sides, n.corners, n.loops};
  // corners, edges and sideEdges hold 2-byte values and sideKinds single bytes; corners.size()
  // already counts x, y and z separately. The bone, name and clip terms are flat allowances, not
  // exact sizes.
  std::size_t reserve = 2 * (m.corners.size() + n.loops + m.edges.size()) + n.sides + 64 * n.bones +
                        32 * (n.materials + m.clips.size()) + 2096;
  for (AttributeDomain domain : kAttributeDomains) {
    for (const auto& entry : m.attributes(domain))
      reserve += record_size(entry.attribute, elements[std::size_t(domain)]);
  }
  binio::ByteWriter out(reserve);
  out.writeMagic(u"QESH");
  out.u32(4);
  out.u32(0);
  for (std::size_t count : {n.corners, n.edges, n.sides, n.materials}) out.u32(static_cast<std::uint32_t>(count));
  for (AttributeDomain domain : kAttributeDomains) out.u32(static_cast<std::uint32_t>(m.attributes(domain).size()));
  out.u32(static_cast<std::uint32_t>(n.bones));
  for (const std::string& name : m.materials) out.writeString(name);
  for (std::size_t i = 0; i < m.corners.size(); i += 3)
    out.positionI16(m.corners[i], m.corners[i + 1], m.corners[i + 2]);
  out.u16s(std::span<const std::uint16_t>(m.edges));
  out.append(m.sideKinds.data(), m.sideKinds.size());
  // Kinds are one byte each, so their total length can be odd; the padding realigns the output
  // before the u16 list.
  out.pad();
  out.u16s(std::span<const std::uint16_t>(m.sideEdges));
  if (n.bones > 0) {
    for (const QeshBone& bone : m.skeleton->bones) {
      out.writeString(bone.name);
      out.u8(bone.parentIndex);
      out.positionI16(bone.translation[0], bone.translation[1], bone.translation[2]);
      // The rotation is quantised to 16-bit values, and encoding the decoded quaternion again
      // could round differently from the stored numbers.
      if (bone.rawRotation) {
        for (std::int16_t c : *bone.rawRotation) out.i16(c);
      } else {
        out.quatI16(bone.rotation);
      }
      out.lengthU16Fixed(bone.length);
      out.pad();
    }
    if (m.animation && m.animation->totalFrameCount > 0) {
      const QeshAnimation& a = *m.animation;
      out.u32(a.totalFrameCount);
      out.u16(a.frameRate);
      out.pad();
      // No track count is written, so a reader can only infer it from the bone count, and a
      // mismatch would shift everything after it. Refusing midway is harmless because the
      // exception discards the local buffer.
      if (a.tracks.size() != n.bones)
        refuse("animation has " + dec(a.tracks.size()) + " track(s) for " + dec(n.bones) +
               " bone(s); the format stores exactly one track per bone");
      for (const QeshTrack& track : a.tracks) {
        write_channel(out, track.translationKeys, track.translationDefaultMode, track.translationReserved);
        write_channel(out, track.rotationKeys, track.rotationDefaultMode, track.rotationReserved);
        out.pad();
      }
      out.writeClips(m.clips);
    } else {
      // A zero takes the place of the frame count, which is how a skeleton without animation is
      // marked.
      out.u32(0);
    }
  }
  // Uses the same domain order as the attribute counts in the header, so that each count lines up
  // with its records.
  for (AttributeDomain domain : kAttributeDomains) {
    for (const auto& entry : m.attributes(domain))
      out.writeAttributeData(entry.attribute, elements[std::size_t(domain)]);
  }
  return out.take();
}

}  // namespace

// Turns a Refusal from any check or write step into a failed Result carrying its message. Other
// exceptions, such as a failed allocation, still reach the caller.
vantolin::core::Result<std::vector<std::uint8_t>> write_qesh(const QeshModel& model) {
  try {
    return write_model(model);
  } catch (const binio::Refusal& refusal) {
    return vantolin::core::fail(refusal.message);
  }
}

}  // namespace qesh
