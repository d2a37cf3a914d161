// The bridge's own merging of equal values and points: its encoded bytes are those of Draco's
// DeduplicateAttributeValues and DeduplicatePointIds on the same mesh, whatever merges.
#include <draco/compression/expert_encode.h>
#include <draco/core/encoder_buffer.h>
#include <draco/mesh/mesh.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "draco-bridge/bridge.h"

namespace {

// Encodes each mesh twice, once through the bridge with deduplication on and once through Draco's
// ExpertEncoder after Draco's own merging, and requires identical bytes. A Case carries the raw
// attribute bytes and faces that both routes start from. Both take the point count from the first
// attribute, so all attributes of a case must cover equally many points. Method, speeds and
// quantisation bits must also agree on the two routes, or the bytes differ for reasons unrelated
// to merging.
struct Attribute {
  std::int32_t type = 0, data_type = 9, components = 3, bits = 0;
  std::vector<std::uint8_t> bytes;  // one value per point
};

struct Case {
  std::string name;
  std::vector<Attribute> attributes;
  std::vector<std::uint32_t> faces;
  std::int32_t method = 1;
};

// Copies bit patterns unchanged, so -0 stays distinct from 0.
template <class T>
std::vector<std::uint8_t> bytes_of(const std::vector<T>& values) {
  std::vector<std::uint8_t> out(values.size() * sizeof(T));
  std::memcpy(out.data(), values.data(), out.size());
  return out;
}

// Covers the types used here: 2, 4 and 9 give 1, 2 and 4 bytes.
std::size_t type_bytes(std::int32_t data_type) { return data_type <= 2 ? 1 : data_type <= 4 ? 2 : 4; }

std::uint32_t point_count(const Case& c) {
  const Attribute& a = c.attributes.front();
  return static_cast<std::uint32_t>(a.bytes.size() / (std::size_t(a.components) * type_bytes(a.data_type)));
}

std::vector<std::uint8_t> bridge_bytes(const Case& c) {
  std::vector<DracoBridgeAttribute> records;
  for (const Attribute& a : c.attributes)
    records.push_back({a.type, a.data_type, a.components, 0, point_count(c), a.bytes.data(), a.bits, nullptr, 0});
  // Both speeds are 4, matching SetSpeedOptions on the other route, and the final 1 turns
  // deduplication on.
  const DracoBridgeOptions options{c.method, 4, 4, 1};
  std::vector<std::int32_t> ids(records.size());
  std::size_t length = 0;
  std::uint32_t points = 0, faces = 0;
  char error[256] = {};
  std::uint8_t* buffer = draco_bridge_encode(records.data(), records.size(), c.faces.data(),
                                             static_cast<std::uint32_t>(c.faces.size() / 3), &options, &length, &points,
                                             &faces, ids.data(), error, sizeof error);
  // Does not stop on failure, so the result may be empty; the test checks for that.
  EXPECT_NE(buffer, nullptr) << error;
  std::vector<std::uint8_t> out;
  if (buffer) out.assign(buffer, buffer + length);
  draco_bridge_free_buffer(buffer);
  return out;
}

// The same mesh merged by Draco itself, then encoded with the bridge's settings.
std::vector<std::uint8_t> dracos_own_bytes(const Case& c) {
  draco::Mesh mesh;
  mesh.set_num_points(point_count(c));
  // The encoder refers to the mesh rather than copying it, so the attributes added and the merging
  // done below are what it encodes.
  draco::ExpertEncoder encoder(mesh);
  for (const Attribute& a : c.attributes) {
    const auto data_type = static_cast<draco::DataType>(a.data_type);
    draco::GeometryAttribute geometry;
    geometry.Init(static_cast<draco::GeometryAttribute::Type>(a.type), nullptr, static_cast<std::uint8_t>(a.components),
                  data_type, false, a.components * draco::DataTypeLength(data_type), 0);
    // The identity mapping gives point i value i, so nothing is shared before the merging.
    const int id = mesh.AddAttribute(geometry, true, point_count(c));
    mesh.attribute(id)->buffer()->Write(0, a.bytes.data(), a.bytes.size());
    encoder.SetAttributeQuantization(id, a.bits);
  }
  mesh.SetNumFaces(c.faces.size() / 3);
  for (std::size_t f = 0; f < c.faces.size() / 3; ++f) {
    draco::Mesh::Face face;
    for (int k = 0; k < 3; ++k) face[k] = draco::PointIndex(c.faces[3 * f + k]);
    mesh.SetFace(draco::FaceIndex(static_cast<std::uint32_t>(f)), face);
  }
  encoder.SetSpeedOptions(4, 4);
  encoder.options().SetGlobalBool("store_number_of_encoded_points", true);
  encoder.options().SetGlobalBool("store_number_of_encoded_faces", true);
  encoder.SetEncodingMethod(c.method);
  // Values must merge first: points are compared by the value indices they map to, so equal points
  // with unmerged values would stay apart.
  mesh.DeduplicateAttributeValues();
  mesh.DeduplicatePointIds();
  draco::EncoderBuffer buffer;
  EXPECT_TRUE(encoder.EncodeToBuffer(&buffer).ok());
  return std::vector<std::uint8_t>(buffer.data(), buffer.data() + buffer.size());
}

// A wavy sheet of `cells`² squares; `soup` gives every triangle points of its own, so equal
// points repeat up to six times.
Case sheet(std::string name, std::uint32_t cells, bool soup) {
  const std::uint32_t side = cells + 1;
  std::vector<float> positions, normals, uvs;
  std::vector<std::uint8_t> colours;
  std::vector<std::uint32_t> faces;
  // Appends one point to all four arrays, which keeps them the same length.
  auto vertex = [&](std::uint32_t x, std::uint32_t y) {
    const float h = 0.3f * std::sin(0.7f * float(x)) * std::cos(0.5f * float(y));
    positions.insert(positions.end(), {float(x), h, float(y)});
    // Few distinct normals and colours: most merge, also where positions do not.
    normals.insert(normals.end(), {0, (x / 3) % 2 ? 1.0f : 0.8f, (y / 4) % 2 ? 0.6f : 0.0f});
    uvs.insert(uvs.end(), {float(x) / float(cells), float(y) / float(cells)});
    // Yields six distinct colours, from three values of x % 3 and two of y % 2.
    colours.insert(colours.end(), {std::uint8_t(x % 3 * 100), std::uint8_t(y % 2 * 200), 7, 255});
  };
  std::uint32_t next = 0;
  // Shared grid points are made up front: 24 cells give 25 × 25 = 625. The soup makes its points
  // in the face loop instead, 24 × 24 × 6 = 3456.
  if (!soup)
    for (std::uint32_t y = 0; y < side; ++y)
      for (std::uint32_t x = 0; x < side; ++x) vertex(x, y);
  for (std::uint32_t y = 0; y < cells; ++y) {
    for (std::uint32_t x = 0; x < cells; ++x) {
      // The corners a and b lie on one row, c and d on the next; the square splits into a, c, b
      // and b, c, d.
      const std::uint32_t a = y * side + x, b = a + 1, c = a + side, d = c + 1;
      for (std::uint32_t corner : {a, c, b, b, c, d}) {
        if (soup) {
          // Recovers the grid place from the index: with side 25, corner 26 is x = 1, y = 1. The
          // corner is then renumbered to the point just added.
          vertex(corner % side, corner / side);
          corner = next++;
        }
        faces.push_back(corner);
      }
    }
  }
  return {std::move(name),
          {{0, 9, 3, 14, bytes_of(positions)},
           {1, 9, 3, 10, bytes_of(normals)},
           {3, 9, 2, 12, bytes_of(uvs)},
           {2, 2, 4, 0, bytes_of(colours)}},
          std::move(faces)};
}

// Two quads meeting at 0 and −0, which differ bit for bit, and a 16-bit generic attribute that
// takes four values only.
Case signed_zeros() {
  // Points 0 and 4, and likewise 2 and 6, differ only in the sign of a zero x and share their
  // generic value. A merge that compared them as floats would join them and change the bytes.
  const std::vector<float> positions = {0,     0, 0, 1,  0, 0, 0,     1, 0, 1,  1, 0,
                                        -0.0f, 0, 0, -1, 0, 0, -0.0f, 1, 0, -1, 1, 0};
  const std::vector<std::uint16_t> generic = {1, 2, 3, 4, 1, 2, 3, 4};
  return {"signed_zeros",
          {{0, 9, 3, 0, bytes_of(positions)}, {4, 4, 1, 0, bytes_of(generic)}},
          {0, 1, 2, 2, 1, 3, 4, 6, 5, 5, 6, 7}};
}

TEST(DracoDeduplicate, EncodesTheBytesOfDracosOwnMerging) {
  std::vector<Case> cases = {sheet("indexed", 24, false), sheet("soup", 24, true), signed_zeros()};
  // The size is taken once, since the loop appends to the same vector. Each case is copied before
  // the push, which may move the elements; three cases become six.
  for (std::size_t i = 0, n = cases.size(); i < n; ++i) {
    Case sequential = cases[i];
    sequential.name += "_sequential";
    sequential.method = 0;
    cases.push_back(std::move(sequential));
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::uint8_t> ours = bridge_bytes(c), theirs = dracos_own_bytes(c);
    // Without this, a failure on both routes could pass as two equal empty vectors.
    ASSERT_FALSE(ours.empty());
    EXPECT_EQ(ours, theirs);
  }
}

}  // namespace
