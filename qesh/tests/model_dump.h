// Test helper: a model as the lines qesh_files.py prints for a parsed file (floats as the
// hexadecimal of their little-endian bytes), so that the two readers can be compared.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "qesh/model.h"

namespace qesh::testing {

// Flattens a model into text lines in a fixed order: mesh counts, materials, corners, edges,
// sides, bones, animation, clips, attributes and warnings. The small helpers format single values
// and dump_lines joins them, so two readers agree when their lists are equal line by line. Names
// are written as hexadecimal too, so a space or line break inside one cannot split a line. Bytes
// are taken in memory order, which is little-endian only on a little-endian machine.
inline std::string hex_bytes(const void* data, std::size_t n) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < n; ++i) {
    const auto b = static_cast<const std::uint8_t*>(data)[i];
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

// 1.0f gives 0000803f. Hexadecimal keeps the sign of zero and the bits of a NaN, which decimal
// text would lose.
inline std::string hex_f32(float v) { return hex_bytes(&v, 4); }
inline std::string hex_f64(double v) { return hex_bytes(&v, 8); }
inline std::string hex_text(const std::string& s) { return hex_bytes(s.data(), s.size()); }

// Each value brings its own leading space, so an empty list adds nothing and calls can be chained.
template <class Array, class Format>
std::string join_values(const Array& values, Format format) {
  std::string out;
  for (const auto& v : values) out += " " + format(v);
  return out;
}

// What the Python parser calls a warning: the clause, or "not built-in" and "weights".
inline std::string warning_tag(const std::string& warning) {
  // Cuts just before the first colon; without a colon the whole text is kept, since substr accepts
  // npos as a length.
  if (warning.rfind("§", 0) == 0) return warning.substr(0, warning.find(':'));
  if (warning.find("is not a built-in name") != std::string::npos) return "not built-in";
  return "weights";
}

inline std::vector<std::string> dump_lines(const QeshModel& m) {
  const auto f64 = [](double v) { return hex_f64(v); };
  // std::to_string promotes u8 values to int, so they print as numbers and not as characters.
  const auto num = [](auto v) { return std::to_string(v); };
  std::vector<std::string> out;
  out.push_back("mesh " + num(m.cornerCount) + " " + num(m.edgeCount) + " " + num(m.sideCount) + " " +
                num(m.loopCount) + " " + num(m.boneCount));
  for (const std::string& name : m.materials) out.push_back("material " + hex_text(name));
  // Adding to the index rather than subtracting from the size keeps an empty list from wrapping
  // around. Numbers left over after the last full triple are not printed.
  for (std::size_t i = 0; i + 2 < m.corners.size(); i += 3)
    out.push_back("corner " + hex_f32(m.corners[i]) + " " + hex_f32(m.corners[i + 1]) + " " +
                  hex_f32(m.corners[i + 2]));
  for (std::size_t i = 0; i + 1 < m.edges.size(); i += 2)
    out.push_back("edge " + num(m.edges[i]) + " " + num(m.edges[i + 1]));
  for (std::size_t s = 0; s < m.sideKinds.size(); ++s) {
    std::string line = "side " + num(m.sideKinds[s]);
    // The offsets hold one entry more than there are sides. With offsets 0, 3, 7, side 1 prints
    // the entries 3 to 6 of sideEdges.
    for (std::uint32_t e = m.sideEdgeOffsets[s]; e < m.sideEdgeOffsets[s + 1]; ++e) line += " " + num(m.sideEdges[e]);
    out.push_back(line);
  }
  if (m.skeleton) {
    // A bone without a stored rotation prints four zeros, so the dump cannot tell it from one
    // whose stored numbers are all zero.
    for (const QeshBone& b : m.skeleton->bones) {
      out.push_back("bone " + hex_text(b.name) + " " + num(b.parentIndex) + join_values(b.translation, f64) +
                    join_values(b.rotation, f64) +
                    join_values(b.rawRotation.value_or(std::array<std::int16_t, 4>{}), num) + " " + hex_f64(b.length));
    }
  }
  if (m.animation) {
    out.push_back("animation " + num(m.animation->frameRate) + " " + num(m.animation->totalFrameCount));
    // Key lines carry no track number. They belong to the nearest track line above, so translation
    // keys must be written before the rotation line.
    for (std::size_t t = 0; t < m.animation->tracks.size(); ++t) {
      const QeshTrack& track = m.animation->tracks[t];
      out.push_back("track " + num(t) + " translation " + num(track.translationDefaultMode) + " " +
                    num(track.translationReserved.value_or(0)));
      // A key without a raw mode prints its effective mode twice, so the line has the same number
      // of fields either way.
      for (const auto& k : track.translationKeys)
        out.push_back("key " + num(k.frame) + join_values(k.value, f64) + " " + num(k.mode) + " " +
                      num(k.rawMode.value_or(k.mode)));
      out.push_back("track " + num(t) + " rotation " + num(track.rotationDefaultMode) + " " +
                    num(track.rotationReserved.value_or(0)));
      for (const auto& k : track.rotationKeys)
        out.push_back("key " + num(k.frame) + join_values(k.value, f64) +
                      join_values(k.rawValue.value_or(std::array<std::int16_t, 4>{}), num) + " " + num(k.mode) + " " +
                      num(k.rawMode.value_or(k.mode)));
    }
  }
  // The raw fields fall back to the effective ones and differ only where the reader kept another
  // stored value.
  for (const QeshClip& c : m.clips) {
    out.push_back("clip " + hex_text(c.name) + " " + num(c.startFrame) + " " + num(c.endFrame) + " " + num(c.flags) +
                  " " + num(c.rawStartFrame.value_or(c.startFrame)) + " " + num(c.rawEndFrame.value_or(c.endFrame)) +
                  " " + num(c.rawFlags.value_or(c.flags)));
  }
  // Attributes come out in the map's own order, unsorted, so a difference in order between two
  // readers shows up as well.
  for (AttributeDomain d : kAttributeDomains) {
    for (const auto& [key, a] : m.attributes(d)) {
      std::string line = "attr " + std::string(domain_name(d)) + " " + hex_text(key) + " " + num(a.typeTag);
      // The variant holds one storage at a time, so only one of these three branches can add
      // values.
      if (const auto* f = std::get_if<F32Values>(&a.values)) line += join_values(*f, hex_f32);
      if (const auto* u = std::get_if<U32Values>(&a.values)) line += join_values(*u, num);
      if (const auto* b = std::get_if<U8Values>(&a.values)) line += join_values(*b, num);
      if (a.rawNormals) {
        // The word separates the stored pairs from the values before them and marks an empty pair
        // list as present.
        line += " raw";
        for (std::size_t i = 0; i + 1 < a.rawNormals->size(); i += 2)
          line += " " + num((*a.rawNormals)[i]) + " " + num((*a.rawNormals)[i + 1]);
      }
      out.push_back(line);
    }
  }
  // Only the tag and the order of warnings are compared; the full wording may differ between the
  // readers.
  for (const std::string& w : m.warnings) out.push_back("warning " + warning_tag(w));
  return out;
}

}  // namespace qesh::testing
