// Test and benchmark helper: a skinned grid with one long clip on a chain of joints.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace vantolin::core::testing {

namespace sway_detail {
// Copies the object's bytes just as they lie in memory, so T must be a plain type without padding,
// and numbers land in the host's byte order. GLB is little-endian, so the host has to be too. A C
// array binds by reference, so `sizeof v` is the whole array: 12 bytes for three floats.
template <class T>
inline void append(std::vector<std::uint8_t>& bin, const T& v) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(&v);
  bin.insert(bin.end(), p, p + sizeof v);
}

// The parameter type fixes the width at four bytes; calling append directly with a size_t would
// write eight on a 64-bit host.
inline void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) { append(out, v); }

// A single written so that it reads back as itself.
inline std::string single_text(float v) {
  // Nine significant digits are enough to bring any float back exactly, which lets the bounds in
  // the JSON equal the floats in the buffer.
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(v));
  return text;
}

}  // namespace sway_detail

// A grid mesh of columns × rows vertices skinned to a chain of joints, and one clip "sway" that
// moves every joint's translation, rotation and scale, keys at 30 per second.
inline std::vector<std::uint8_t> make_sway_glb(int kJoints, int kKeys, int kColumns, int kRows) {
  using namespace sway_detail;
  std::vector<std::uint8_t> bin;
  std::string views, accessors;
  int view_count = 0;
  // Closes the view that began at `begin`, so it must run after the data is appended and before
  // anything else is. Padding to four bytes comes first and is counted in the length, which leaves
  // the next view aligned. A null target leaves that member out.
  auto add_view = [&](std::size_t begin, const char* target) {
    while (bin.size() % 4) bin.push_back(0);
    if (view_count) views += ",";
    views += "{\"buffer\":0,\"byteOffset\":" + std::to_string(begin) +
             ",\"byteLength\":" + std::to_string(bin.size() - begin) +
             (target ? std::string(",\"target\":") + target : "") + "}";
    return view_count++;
  };
  int accessor_count = 0;
  // `extra` is pasted in raw before the closing brace, so it is either empty or starts with a
  // comma. The returned index is what the meshes, skin and samplers refer to.
  auto add_accessor = [&](int view, int component_type, std::size_t count, const char* type, const std::string& extra) {
    if (accessor_count) accessors += ",";
    accessors += "{\"bufferView\":" + std::to_string(view) + ",\"componentType\":" + std::to_string(component_type) +
                 ",\"count\":" + std::to_string(count) + ",\"type\":\"" + type + "\"" + extra + "}";
    return accessor_count++;
  };

  // The cast comes before the product, so the multiplication is not done in int.
  const std::size_t vertices = static_cast<std::size_t>(kColumns) * kRows;
  std::size_t at = bin.size();
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kColumns; ++c) {
      // The remainder runs from 0 to 10, so z stays within 0 and 0.01, the bound declared below.
      // Row 1, column 2 gives 13 % 11 = 2, so z is 0.002.
      const float p[3] = {c * 0.01f, r * 0.01f, 0.001f * static_cast<float>((r * 7 + c * 3) % 11)};
      append(bin, p);
    }
  }
  const int position = add_accessor(add_view(at, "34962"), 5126, vertices, "VEC3",
                                    ",\"min\":[0,0,0],\"max\":[" + single_text((kColumns - 1) * 0.01f) + "," +
                                        single_text((kRows - 1) * 0.01f) + "," + single_text(0.001f * 10) + "]");
  at = bin.size();
  for (std::size_t v = 0; v < vertices; ++v) append(bin, std::array<float, 3>{0, 0, 1});
  const int normal = add_accessor(add_view(at, "34962"), 5126, vertices, "VEC3", "");
  at = bin.size();
  for (int r = 0; r < kRows; ++r) {
    // Spreads the rows evenly over the chain and needs at least two rows, or it divides by zero.
    // With 4 joints and 10 rows, row 5 gets 15 / 9 = 1 and the last row gets joint 3.
    const int j = r * (kJoints - 1) / (kRows - 1);
    for (int c = 0; c < kColumns; ++c) {
      // These index the skin's joint list, not the nodes. On the last joint the second index is
      // clamped to the same joint, so the weights of 0.75 and 0.25 still add up to 1.
      append(bin, std::array<std::uint16_t, 4>{std::uint16_t(j), std::uint16_t(std::min(j + 1, kJoints - 1)), 0, 0});
    }
  }
  const int joints = add_accessor(add_view(at, "34962"), 5123, vertices, "VEC4", "");
  at = bin.size();
  for (std::size_t v = 0; v < vertices; ++v) append(bin, std::array<float, 4>{0.75f, 0.25f, 0, 0});
  const int weights = add_accessor(add_view(at, "34962"), 5126, vertices, "VEC4", "");
  at = bin.size();
  for (int r = 0; r + 1 < kRows; ++r) {
    for (int c = 0; c + 1 < kColumns; ++c) {
      // With three columns the first cell has a = 0, b = 1, d = 3, e = 4 and gives triangles 0,1,3
      // and 1,4,3. Both wind counter-clockwise seen from +z, in agreement with the normals.
      const std::uint32_t a = r * kColumns + c, b = a + 1, d = a + kColumns, e = d + 1;
      append(bin, std::array<std::uint32_t, 6>{a, b, d, b, e, d});
    }
  }
  const int indices =
      add_accessor(add_view(at, "34963"), 5125, static_cast<std::size_t>(kColumns - 1) * (kRows - 1) * 6, "SCALAR", "");
  at = bin.size();
  for (int j = 0; j < kJoints; ++j) {
    // Matrices are column by column, so the translation sits in elements 12 to 14. Each joint
    // rests 0.0333 above its parent, so joint 3 is at 0.0999 and its inverse moves by -0.0999.
    std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -0.0333f * j, 0, 1};
    append(bin, m);
  }
  const int inverse_binds = add_accessor(add_view(at, nullptr), 5126, kJoints, "MAT4", "");

  at = bin.size();
  for (int k = 0; k < kKeys; ++k) append(bin, static_cast<float>(k / 30.0));
  // Every sampler shares this one accessor. Its max goes through the same double division and cast
  // as the last key, so the two are equal.
  const int times = add_accessor(add_view(at, nullptr), 5126, kKeys, "SCALAR",
                                 ",\"min\":[0],\"max\":[" + single_text(static_cast<float>((kKeys - 1) / 30.0)) + "]");
  std::string samplers, channels;
  for (int j = 0; j < kJoints; ++j) {
    const char* paths[] = {"translation", "rotation", "scale"};
    for (int p = 0; p < 3; ++p) {
      at = bin.size();
      for (int k = 0; k < kKeys; ++k) {
        // A slow swing of at most 0.3, shifted by 0.1 in phase per joint; as a rotation it is an
        // angle in radians about x.
        const float a = 0.3f * std::sin(0.01f * k + 0.1f * j);
        if (p == 1) {
          append(bin, std::array<float, 4>{std::sin(a / 2), 0, 0, std::cos(a / 2)});
        } else if (p == 0) {
          append(bin, std::array<float, 3>{0, 0.0333f + 0.001f * a, 0});
        } else {
          append(bin, std::array<float, 3>{1 + 0.01f * a, 1, 1});
        }
      }
      const int output = add_accessor(add_view(at, nullptr), 5126, kKeys, p == 1 ? "VEC4" : "VEC3", "");
      // One sampler and one channel are added per pass, so their numbers agree: joint 2's rotation
      // is 2 * 3 + 1 = 7. Its node is 3, since the body takes node 0.
      const int s = j * 3 + p;
      if (s) samplers += ",", channels += ",";
      samplers += "{\"input\":" + std::to_string(times) + ",\"output\":" + std::to_string(output) + "}";
      channels += "{\"sampler\":" + std::to_string(s) + ",\"target\":{\"node\":" + std::to_string(j + 1) +
                  ",\"path\":\"" + paths[p] + "\"}}";
    }
  }

  std::string nodes = "{\"name\":\"body\",\"mesh\":0,\"skin\":0}";
  std::string joint_list;
  for (int j = 0; j < kJoints; ++j) {
    nodes += ",{\"name\":\"joint_" + std::to_string(j) + "\",\"translation\":[0," + (j ? "0.0333" : "0") + ",0]";
    // Joint j is node j + 1, so its child is node j + 2. The last joint has no children member.
    if (j + 1 < kJoints) nodes += ",\"children\":[" + std::to_string(j + 2) + "]";
    nodes += "}";
    if (j) joint_list += ",";
    joint_list += std::to_string(j + 1);
  }
  // Built after the last append, because the buffer's byteLength is the final size of `bin`.
  const std::string json =
      "{\"asset\":{\"version\":\"2.0\"},\"scene\":0,\"scenes\":[{\"nodes\":[0,1]}],\"nodes\":[" + nodes +
      "],\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":" + std::to_string(position) +
      ",\"NORMAL\":" + std::to_string(normal) + ",\"JOINTS_0\":" + std::to_string(joints) +
      ",\"WEIGHTS_0\":" + std::to_string(weights) + "},\"indices\":" + std::to_string(indices) +
      "}]}],\"skins\":[{\"inverseBindMatrices\":" + std::to_string(inverse_binds) + ",\"joints\":[" + joint_list +
      "]}],\"animations\":[{\"name\":\"sway\",\"samplers\":[" + samplers + "],\"channels\":[" + channels +
      "]}],\"accessors\":[" + accessors + "],\"bufferViews\":[" + views +
      "],\"buffers\":[{\"byteLength\":" + std::to_string(bin.size()) + "}]}";

  // The JSON chunk is padded with spaces, which parsers ignore; `bin` was already padded by
  // add_view.
  std::string text = json;
  while (text.size() % 4) text.push_back(' ');
  std::vector<std::uint8_t> glb{'g', 'l', 'T', 'F'};
  put_u32(glb, 2);
  // The 28 is the 12-byte file header plus two chunk headers of 8 bytes. Both sizes are taken
  // after padding, so 100 bytes of JSON and 400 of data give 528.
  put_u32(glb, static_cast<std::uint32_t>(28 + text.size() + bin.size()));
  put_u32(glb, static_cast<std::uint32_t>(text.size()));
  put_u32(glb, 0x4E4F534A);
  glb.insert(glb.end(), text.begin(), text.end());
  put_u32(glb, static_cast<std::uint32_t>(bin.size()));
  put_u32(glb, 0x004E4942);
  glb.insert(glb.end(), bin.begin(), bin.end());
  return glb;
}

}  // namespace vantolin::core::testing
