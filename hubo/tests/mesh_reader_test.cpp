// The HUBO mesh record as the reader checks and returns it, and the varint index decoder.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "hubo/helpers.h"
#include "hubo/read.h"
#include "hubo/tests/hubo_bytes.h"

namespace hubo {
namespace {

using testing::Bytes;
using testing::FileBuilder;
using testing::MeshFixed;
using testing::one_mesh_file;

std::string message_of(const Bytes& b) {
  auto r = read_hubo(b);
  return r ? "read" : r.error();
}

// Checks with EXPECT and not ASSERT, since ASSERT needs a function that returns void. After a
// failure the caller goes on with a default mesh, so later checks may fail as well; the first
// message is the one to read.
StoredMesh read_one(const Bytes& b) {
  auto r = read_hubo(b);
  EXPECT_TRUE(r) << (r ? "" : r.error());
  if (!r || r->meshes.size() != 1) return {};
  return r->meshes[0];
}

// The default record is a valid triangle named "box" with material "stone", float positions and
// three index bytes, so a test states only the fields it changes.
MeshFixed with(std::function<void(MeshFixed&)> change) {
  MeshFixed m;
  change(m);
  return m;
}

// Three f32 positions, then the streams of `flags` as zero-filled (or all-255 weights)
// blocks, then the indices 0 1 2.
std::function<void(FileBuilder&)> streams(size_t normal_bytes, size_t uv_bytes = 0) {
  // The sizes are captured by value because the returned function runs after this call has ended.
  // They are bytes per vertex for three vertices, and 0 leaves out both the block and its padding.
  return [=](FileBuilder& f) {
    f.pad().f32s({0, 0, 0, 1, 0, 0, 0, 1, 0});
    if (normal_bytes) f.pad().raw(Bytes(3 * normal_bytes, 0));
    if (uv_bytes) f.pad().raw(Bytes(3 * uv_bytes, 0));
    // The index bytes follow the last stream directly, without padding.
    f.raw({0x00, 0x02, 0x02});
  };
}

// The flag bits used here are 1 for normals, 2 for UVs, 4 for a colour per vertex, 8 for one
// colour, 16 for joints and 32 for weights, so 64 is the first unknown one. Messages start with
// "mesh:" until the name is resolved and with "mesh box:" afterwards, which is why a bad name
// index alone lacks the name.
TEST(MeshReader, RecordChecksInOrder) {
  const struct {
    const char* what;
    Bytes file;
    std::string message;
  } cases[] = {
      {"name index", one_mesh_file(with([](MeshFixed& m) { m.name = 5; })), "mesh: string 5, but there are 2"},
      {"material index", one_mesh_file(with([](MeshFixed& m) { m.material = 9; })),
       "mesh box: string 9, but there are 2"},
      // Before any stream is read: the streams here are missing altogether.
      {"4 indices", one_mesh_file(with([](MeshFixed& m) { m.indices = 4; }), [](FileBuilder&) {}),
       "mesh box: 4 indices, not whole triangles"},
      {"cutoff 1.5", one_mesh_file(with([](MeshFixed& m) { m.cutoff = 1.5f; })), "mesh box: cutoff 1.5, not 0..=1"},
      {"cutoff NaN", one_mesh_file(with([](MeshFixed& m) { m.cutoff = NAN; })), "mesh box: cutoff NaN, not 0..=1"},
      {"cutoff -0.25", one_mesh_file(with([](MeshFixed& m) { m.cutoff = -0.25f; })),
       "mesh box: cutoff -0.25, not 0..=1"},
      {"flags 64", one_mesh_file(with([](MeshFixed& m) { m.flags = 64; })),
       "mesh box: unknown mask bits or a reserved field set"},
      {"reserved", one_mesh_file(with([](MeshFixed& m) { m.reserved = 1; })),
       "mesh box: unknown mask bits or a reserved field set"},
      {"position bits 17", one_mesh_file(with([](MeshFixed& m) { m.position_bits = 17; })),
       "mesh box: position bits 17"},
      {"mode None, bits 5", one_mesh_file(with([](MeshFixed& m) { m.normal_bits = 5; })),
       "mesh box: normals stored, but its normal mode is 0"},
      {"mode Rebuild, block", one_mesh_file(with([](MeshFixed& m) { m.normal_mode = 2, m.flags = 1; })),
       "mesh box: normals stored, but its normal mode is 2"},
      {"shipped, no block", one_mesh_file(with([](MeshFixed& m) { m.normal_mode = 1, m.normal_bits = 8; })),
       "mesh box: shipped normals without their block or bits"},
      {"shipped, bits 0", one_mesh_file(with([](MeshFixed& m) { m.normal_mode = 1, m.flags = 1; })),
       "mesh box: shipped normals without their block or bits"},
      {"shipped, bits 17",
       one_mesh_file(with([](MeshFixed& m) { m.normal_mode = 1, m.flags = 1, m.normal_bits = 17; })),
       "mesh box: shipped normals without their block or bits"},
      {"mode 3", one_mesh_file(with([](MeshFixed& m) { m.normal_mode = 3; })), "mesh box: normal mode 3"},
      {"crease without rebuild", one_mesh_file(with([](MeshFixed& m) { m.crease = 60; })),
       "mesh box: a crease angle, but its normals are not rebuilt"},
      {"NaN crease, shipped",
       one_mesh_file(with([](MeshFixed& m) { m.normal_mode = 1, m.flags = 1, m.normal_bits = 8, m.crease = NAN; })),
       "mesh box: a crease angle, but its normals are not rebuilt"},
      {"uv bits without UVs", one_mesh_file(with([](MeshFixed& m) { m.uv_bits = 12; })),
       "mesh box: uv bits 12 against its mask"},
      {"UVs without bits", one_mesh_file(with([](MeshFixed& m) {
         // Valid bounds go with the flag, so the missing bit count is the only thing wrong with
         // this record.
         m.flags = 2, m.uv_bounds = {{0, 0, 1, 1}};
       })),
       "mesh box: uv bits 0 against its mask"},
      {"uv bits 17", one_mesh_file(with([](MeshFixed& m) { m.flags = 2, m.uv_bits = 17; })),
       "mesh box: uv bits 17 against its mask"},
      {"two colour kinds", one_mesh_file(with([](MeshFixed& m) { m.flags = 4 | 8; })),
       "mesh box: colours both per vertex and one"},
      {"joint width without joints", one_mesh_file(with([](MeshFixed& m) { m.joint_width = 1; })),
       "mesh box: joint width 1 against its mask"},
      {"joint width 3", one_mesh_file(with([](MeshFixed& m) { m.flags = 16, m.joint_width = 3; })),
       "mesh box: joint width 3 against its mask"},
      {"joints without width", one_mesh_file(with([](MeshFixed& m) { m.flags = 16; })),
       "mesh box: joint width 0 against its mask"},
      // 4,294,967,295 f32 positions are counted in 64 bits: a short read, no allocation.
      {"four billion vertices", one_mesh_file(with([](MeshFixed& m) { m.vertices = 0xFFFFFFFF; })),
       "mesh box: wanted 51539607540 byte(s) at offset 132, only 39 remain"},
      {"four billion quantised vertices",
       one_mesh_file(with([](MeshFixed& m) { m.vertices = 0xFFFFFFFF, m.position_bits = 16; })),
       "mesh box: wanted 25769803770 byte(s) at offset 132, only 39 remain"},
      {"index 3 of 3",
       one_mesh_file(MeshFixed{},
                     [](FileBuilder& f) {
                       // The 36 zero bytes are three float positions. The index steps are 0, 1 and
                       // 2, giving 0, 1, 3, and the last is one past the highest vertex, 2.
                       f.pad().raw(Bytes(36, 0)).raw({0x00, 0x02, 0x04});
                     }),
       "mesh box: index 3, but 3 vertices"},
      {"index data cut",
       one_mesh_file(with([](MeshFixed& m) { m.index_bytes = 2; }),
                     [](FileBuilder& f) {
                       // 0x82 has its continuation bit set, but index_bytes ends the data there,
                       // so the second varint is never finished.
                       f.pad().raw(Bytes(36, 0)).raw({0x00, 0x82});
                     }),
       "mesh box: indices: the varints end early"},
      {"index data past the section", one_mesh_file(with([](MeshFixed& m) { m.index_bytes = 4; })),
       "mesh box: wanted 4 byte(s) at offset 168, only 3 remain"},
      {"a byte after the record",
       one_mesh_file(MeshFixed{},
                     [](FileBuilder& f) {
                       // The record itself is complete and valid. The extra byte is found once the
                       // section's last mesh has been read, so the message names the section and
                       // not the mesh.
                       testing::triangle_streams(f);
                       f.u8(0);
                     }),
       "meshes: 1 byte(s) after its end"},
  };
  for (const auto& c : cases) EXPECT_EQ(message_of(c.file), c.message) << c.what;
}

TEST(MeshReader, CreaseRulesPerNormalMode) {
  EXPECT_EQ(message_of(one_mesh_file(with([](MeshFixed& m) { m.normal_mode = 2, m.crease = 60; }))), "read");
  // Negative zero compares equal to zero, so it passes where a crease must be absent, while the
  // NaN in the table above is refused. Shipped normals at 8 bits take two one-byte components,
  // hence 2 bytes per vertex.
  EXPECT_EQ(
      message_of(one_mesh_file(
          with([](MeshFixed& m) { m.normal_mode = 1, m.flags = 1, m.normal_bits = 8, m.crease = -0.0f; }), streams(2))),
      "read");
}

TEST(MeshReader, AnEmptyMeshHasOnlyEmptyPositions) {
  // With no vertices and no indices the record ends after its fixed fields, so the stream function
  // writes nothing.
  const StoredMesh m = read_one(
      one_mesh_file(with([](MeshFixed& f) { f.vertices = 0, f.indices = 0, f.index_bytes = 0; }), [](FileBuilder&) {}));
  EXPECT_EQ(m.name, "box");
  EXPECT_EQ(m.material, "stone");
  EXPECT_EQ(m.vertex_count, 0u);
  EXPECT_EQ(m.indices.size(), 0u);
  // Zero position bits select the float alternative even when there are no values to hold.
  ASSERT_TRUE(std::holds_alternative<FloatPositions>(m.positions));
  EXPECT_TRUE(std::get<FloatPositions>(m.positions).values.empty());
  EXPECT_TRUE(std::holds_alternative<NoNormals>(m.normals));
  EXPECT_FALSE(m.uvs || m.joints || m.weights || m.texture);
  EXPECT_TRUE(std::holds_alternative<NoColours>(m.colours));
}

TEST(MeshReader, StreamsTakeTheContainerTheirBitsNeed) {
  // Normals at 10 bits and UVs at 12 bits sit in u16 containers.
  const StoredMesh wide = read_one(one_mesh_file(
      with([](MeshFixed& m) {
        m.flags = 3, m.normal_mode = 1, m.normal_bits = 10, m.uv_bits = 12, m.uv_bounds = {{-1, 0, 3, 0.5f}};
      }),
      [](FileBuilder& f) {
        f.pad().f32s({0, 0, 0, 1, 0, 0, 0, 1, 0});
        // Ten bits sit at the top of a u16, shifted left by 6: the top step 1023 is 0xFFC0 and
        // step 512 is 0x8000.
        f.pad().u16(0xFFC0).u16(0).u16(0x8000).u16(0x8000).u16(0).u16(0xFFC0);
        // Twelve bits are shifted left by 4, so 4095 is stored as 0xFFF0 and step 1 as 0x0010.
        f.pad().u16(0xFFF0).u16(0).u16(0).u16(0xFFF0).u16(0x0010).u16(0x0010);
        f.raw({0x00, 0x02, 0x02});
      }));
  const auto& normals = std::get<QuantizedStream>(wide.normals);
  EXPECT_EQ(normals.container, 16);
  EXPECT_EQ(normals.bits, 10);
  EXPECT_EQ(normals.values, (std::vector<uint16_t>{0xFFC0, 0, 0x8000, 0x8000, 0, 0xFFC0}));
  EXPECT_EQ(normals.offset, (std::vector<float>{-1, -1}));
  // The scale applies to the stored value, shift included. Components run from -1 to 1, a width of
  // 2, and the largest stored value is 64 * 1023 = 65472.
  EXPECT_DOUBLE_EQ(normals.scale[0], 2.0 / (64 * 1023));
  ASSERT_TRUE(wide.uvs);
  EXPECT_EQ(wide.uvs->container, 16);
  EXPECT_EQ(wide.uvs->offset, (std::vector<float>{-1, 0}));
  EXPECT_DOUBLE_EQ(wide.uvs->scale[0], 4.0 / (16 * 4095));
  // Vertex 0 has the largest stored u, 65520, so it decodes to -1 + 65520 * 4 / 65520 = 3, the
  // upper bound.
  EXPECT_DOUBLE_EQ(dequantize_vertex(*wide.uvs, 0)[0], 3.0);
  // Vertex 2 stores v as 16, one step of the 4095 that divide the range 0 to 0.5.
  EXPECT_DOUBLE_EQ(dequantize_vertex(*wide.uvs, 2)[1], 0.5 / 4095);

  // Normals at 8 bits take one byte each.
  const StoredMesh narrow = read_one(
      one_mesh_file(with([](MeshFixed& m) { m.flags = 1, m.normal_mode = 1, m.normal_bits = 8; }), [](FileBuilder& f) {
        f.pad().f32s({0, 0, 0, 1, 0, 0, 0, 1, 0});
        f.pad().raw({255, 255, 128, 128, 0, 7});
        f.raw({0x00, 0x02, 0x02});
      }));
  const auto& n8 = std::get<QuantizedStream>(narrow.normals);
  EXPECT_EQ(n8.container, 8);
  // The values are held as 16-bit numbers whatever the container, but one-byte values are not
  // shifted up: 255 stays 255.
  EXPECT_EQ(n8.values, (std::vector<uint16_t>{255, 255, 128, 128, 0, 7}));
}

TEST(MeshReader, QuantisedPositionsCarryTheirBoundsAsOffsetAndScale) {
  const StoredMesh m = read_one(
      one_mesh_file(with([](MeshFixed& f) {
                      f.position_bits = 10, f.min = {-2, 0, 5}, f.max = {2, 0, 6};
                    }),
                    [](FileBuilder& f) {
                      // The last vertex gives y a nonzero value, 0x1230, although y has no extent.
                      // With a scale of 0 it must still decode to the minimum.
                      f.pad().u16(0).u16(0).u16(0).u16(0xFFC0).u16(0).u16(0xFFC0).u16(0x8000).u16(0x1230).u16(0x0040);
                      f.raw({0x00, 0x02, 0x02});
                    }));
  const auto& q = std::get<QuantizedStream>(m.positions);
  EXPECT_EQ(q.bits, 10);
  EXPECT_EQ(q.container, 16);
  EXPECT_EQ(q.offset, (std::vector<float>{-2, 0, 5}));
  EXPECT_DOUBLE_EQ(q.scale[0], 4.0 / (64 * 1023));
  EXPECT_EQ(q.scale[1], 0.0);  // an axis without extent decodes to its minimum
  EXPECT_EQ(hubo_vertex_position(m.positions, 1), (std::array<double, 3>{2, 0, 6}));
  EXPECT_EQ(hubo_vertex_position(m.positions, 2)[1], 0.0);
  // 0x8000 is step 512 of 1023, so x lies 512 / 1023 of the way from -2 to 2.
  EXPECT_DOUBLE_EQ(hubo_vertex_position(m.positions, 2)[0], -2 + 512 * 4.0 / 1023);
}

TEST(MeshReader, ColoursJointsAndWeights) {
  const StoredMesh one = read_one(one_mesh_file(with([](MeshFixed& m) {
    // The single colour is a field of the record and not a stream, so the default triangle streams
    // still fit.
    m.flags = 8, m.colour = {{255, 0, 0, 255}};
  })));
  EXPECT_EQ(std::get<OneColour>(one.colours).rgba, (std::array<uint8_t, 4>{255, 0, 0, 255}));

  const StoredMesh skinned =
      read_one(one_mesh_file(with([](MeshFixed& m) { m.flags = 4 | 16 | 32, m.joint_width = 1; }), [](FileBuilder& f) {
        f.pad().f32s({0, 0, 0, 1, 0, 0, 0, 1, 0});
        f.pad().raw(Bytes(12, 9));
        // One byte per joint, four joints per vertex; the reader widens them to 16 bits, as the
        // check below shows.
        f.pad().raw({1, 2, 3, 200, 0, 0, 0, 0, 4, 5, 6, 7});
        // The four weights of each vertex must add up to 255: here 255, then 128 + 127, then 255.
        f.pad().raw({255, 0, 0, 0, 128, 127, 0, 0, 0, 0, 0, 255});
        f.raw({0x00, 0x02, 0x02});
      }));
  EXPECT_EQ(std::get<VertexColours>(skinned.colours).bytes, Bytes(12, 9));
  EXPECT_EQ(skinned.joint_width, 1);
  EXPECT_EQ(skinned.joints, (std::vector<uint16_t>{1, 2, 3, 200, 0, 0, 0, 0, 4, 5, 6, 7}));
  EXPECT_EQ(skinned.weights, (Bytes{255, 0, 0, 0, 128, 127, 0, 0, 0, 0, 0, 255}));

  const Bytes bad = one_mesh_file(with([](MeshFixed& m) { m.flags = 32; }), [](FileBuilder& f) {
    f.pad().f32s({0, 0, 0, 1, 0, 0, 0, 1, 0});
    // The second vertex adds up to 128 + 128 = 256, one too many, and this alone refuses the mesh.
    f.pad().raw({255, 0, 0, 0, 128, 128, 0, 0, 0, 0, 0, 255});
    f.raw({0x00, 0x02, 0x02});
  });
  EXPECT_EQ(message_of(bad), "mesh box: a vertex's weights do not sum to 255");
}

TEST(MeshReader, PaddingBeforeAStreamMustBeZero) {
  // 18 bytes of quantised positions leave 2 bytes of padding before the weights.
  auto file = [](uint8_t pad) {
    return one_mesh_file(with([](MeshFixed& m) { m.flags = 32, m.position_bits = 16; }), [pad](FileBuilder& f) {
      // The two bytes are written by hand in place of pad(), so that the second can be made
      // nonzero. The positions start at 132 and end at 150, which puts that byte at 151. Reading
      // succeeds with zeros, so weights are also accepted without joints.
      f.pad().raw(Bytes(18, 0)).u8(0).u8(pad);
      f.raw({255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0}).raw({0x00, 0x02, 0x02});
    });
  };
  EXPECT_EQ(message_of(file(0)), "read");
  EXPECT_EQ(message_of(file(1)), "mesh box: padding at offset 151 is not zero");
}

// A record of n vertices in a line and one triangle, for the width of its indices.
StoredMesh with_vertices(uint32_t n) {
  // Sixteen-bit positions take 6 bytes per vertex, and `size_t` keeps the product from wrapping in
  // 32 bits for a large n.
  return read_one(one_mesh_file(with([n](MeshFixed& m) { m.vertices = n, m.position_bits = 16; }), [n](FileBuilder& f) {
    f.pad().raw(Bytes(size_t{n} * 6, 0)).raw({0x00, 0x02, 0x02});
  }));
}

TEST(MeshReader, IndicesNarrowTo16BitsUpTo65536Vertices) {
  // The width follows the vertex count and not the indices in use, which are 0, 1, 2 in both
  // files. With 65536 vertices the highest possible index is 65535, which still fits in 16 bits.
  EXPECT_TRUE(with_vertices(65536).indices.is_u16());
  EXPECT_FALSE(with_vertices(65537).indices.is_u16());
  EXPECT_EQ(hubo_indices_u32(with_vertices(65537).indices), (std::vector<uint32_t>{0, 1, 2}));
}

TEST(IndexVarints, DecodeTable) {
  // An empty message marks a case that must decode. Varints hold seven bits a byte, lowest first:
  // 0x80 0x01 is 128, which unfolds to a step of 64. Two steps of 2147483647 reach 4294967294, and
  // a further 2 gives 4294967296, which must be reported and not wrapped to 0. Five bytes that all
  // ask for more count as an early end; a sixth byte makes the varint too long.
  const struct {
    Bytes data;
    uint32_t count;
    std::vector<uint32_t> indices;
    std::string message;
  } cases[] = {
      {{0x00}, 1, {0}, ""},
      {{0x80, 0x01}, 1, {64}, ""},
      {{0x02, 0x01}, 2, {1, 0}, ""},
      {{0x00, 0x02, 0x02, 0x00, 0x01, 0x04}, 6, {0, 1, 2, 2, 1, 3}, ""},
      // The largest step up, twice; then one past u32.
      {{0xFE, 0xFF, 0xFF, 0xFF, 0x0F, 0xFE, 0xFF, 0xFF, 0xFF, 0x0F}, 2, {2147483647, 4294967294}, ""},
      {{0xFE, 0xFF, 0xFF, 0xFF, 0x0F, 0xFE, 0xFF, 0xFF, 0xFF, 0x0F, 0x04},
       3,
       {},
       "indices: index 4294967296 out of range"},
      // Of a fifth byte only the low 4 bits count.
      {{0x80, 0x80, 0x80, 0x80, 0x70}, 1, {0}, ""},
      {{}, 0, {}, ""},
      {{}, 1, {}, "indices: the varints end early"},
      {{0x80}, 1, {}, "indices: the varints end early"},
      {{0x80, 0x80, 0x80, 0x80, 0x80}, 1, {}, "indices: the varints end early"},
      {{0x80, 0x80, 0x80, 0x80, 0x80, 0x00}, 1, {}, "indices: a varint longer than five bytes"},
      {{0x01}, 1, {}, "indices: index -1 out of range"},
      {{0x00, 0x00}, 1, {}, "indices: 1 byte(s) after the last index"},
      // A claimed count far beyond the data reserves nothing it cannot fill.
      {{0x00}, 0xFFFFFFFF, {}, "indices: the varints end early"},
  };
  for (const auto& c : cases) {
    auto r = decode_indices(c.data, c.count);
    if (c.message.empty()) {
      // A failure here ends the whole table, because reading the value on the next line needs a
      // successful result.
      ASSERT_TRUE(r) << r.error();
      EXPECT_EQ(*r, c.indices);
    } else {
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error(), c.message);
    }
  }
}

}  // namespace
}  // namespace hubo
