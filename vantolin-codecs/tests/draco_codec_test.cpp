// The Draco codec as the model code sees it: its refusals and messages, round trips of
// every attribute kind, the decode check of its own output, meshes from the Draco tools,
// and calls from several threads at once.
#include "vantolin-codecs/draco.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "vantolin-codecs/tests/codec_fixtures.h"
#include "vantolin-codecs/tests/draco_fixtures.h"
#include "vantolin-core/model/gltf/document/document_helpers.h"
#include "vantolin-core/model/gltf/read/read.h"
#include "vantolin-core/model/gltf/scene/scene_data.h"

namespace vantolin::codecs {
namespace {

using namespace testing;
using core::ComponentType;
using core::DracoAttributeKind;
using core::DracoAttributeRequest;
using core::DracoEncodeAttribute;

// One codec serves all the tests, including the threaded one. It has to stay above the two
// references, which are bound to it in order of declaration.
const DracoBridgeCodec kCodec;
const core::DracoDecoder& kDecoder = kCodec.decoder();
const core::DracoEncoder& kEncoder = kCodec.encoder();

// The attribute views the caller's floats without copying them, so `values` must outlive every
// encode that uses it.
DracoEncodeAttribute f32_attribute(std::span<const float> values, std::size_t components, DracoAttributeKind kind) {
  return {.data = bytes_of(values), .components = components, .component_type = ComponentType::F32, .kind = kind};
}

// The Draco tools, run on files in the test's own scratch folder.
struct DracoTools {
  // Both files of `encode_ply` live here under fixed names, so each test passes its own folder
  // name to the constructor.
  fs::path dir;
  explicit DracoTools(const std::string& name) : dir(scratch_dir(name)) {
    EXPECT_TRUE(core::testing::have_tool("draco_encoder")) << "scripts/install-deps.sh installs Debian's draco";
  }
  // Each call overwrites in.ply and out.drc. The result is returned as bytes in memory, so a test
  // can encode twice and keep both.
  Bytes encode_ply(const std::string& ply, const std::string& flags) {
    write_file(dir / "in.ply", Bytes(ply.begin(), ply.end()));
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and this
    // function returns one.
    EXPECT_EQ(run("draco_encoder " + flags + " -i '" + (dir / "in.ply").string() + "' -o '" +
                  (dir / "out.drc").string() + "' >/dev/null"),
              0);
    return read_file(dir / "out.drc");
  }
};

TEST(DracoCodec, FloatTypesDracoLacksAreRefusedFirst) {
  // These bytes are not Draco data at all. An error that names the component type therefore shows
  // that the requests are checked before the data is parsed.
  const Bytes junk = {1, 2, 3};
  const std::vector<DracoAttributeRequest> requests = {
      {0, ComponentType::F32}, {1, ComponentType::F16}, {2, ComponentType::F64}};
  auto decoded = kDecoder.decode(junk, requests);
  ASSERT_FALSE(decoded.ok());
  // Two of the requests are unsupported, and the message names the earlier one, F16. The request
  // after this covers F64 by itself.
  EXPECT_EQ(decoded.error(), "Draco has no component type 5131.");
  const DracoAttributeRequest f64{0, ComponentType::F64};
  EXPECT_EQ(kDecoder.decode(junk, std::span(&f64, 1)).error(), "Draco has no component type 5130.");

  const std::vector<float> triangle = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  const std::vector<std::uint32_t> indices = {0, 1, 2};
  for (const auto& [type, message] : {std::pair{ComponentType::F16, "Draco has no component type 5131."},
                                      std::pair{ComponentType::F64, "Draco has no component type 5130."}}) {
    // The position attribute is fine, so a single unsupported attribute later in the list is
    // enough to refuse the whole primitive.
    const std::vector<DracoEncodeAttribute> attributes = {
        f32_attribute(triangle, 3, DracoAttributeKind::Position),
        {.data = bytes_of(triangle), .components = 1, .component_type = type}};
    auto encoded = kEncoder.encode(indices, attributes, {});
    ASSERT_FALSE(encoded.ok());
    EXPECT_EQ(encoded.error(), message);
  }
}

TEST(DracoCodec, OtherFailuresSayDraco) {
  DracoTools tools("draco-codec-messages");
  const GridMesh grid = grid_mesh(3);
  const std::string ply = ply_text(grid.positions, grid.indices);
  // The same PLY is encoded once as a mesh and once as a point cloud, so the refusal of the second
  // comes from its kind and not from its contents.
  const Bytes mesh = tools.encode_ply(ply, "-qp 0");
  const Bytes cloud = tools.encode_ply(ply, "-point_cloud");
  const DracoAttributeRequest position{0, ComponentType::F32};
  const DracoAttributeRequest seven{7, ComponentType::F32};
  // Begins with the marker of a Draco file, so the decoder gets past the first bytes before it
  // fails.
  const Bytes junk = {'D', 'R', 'A', 'C', 'O', 9, 9};

  EXPECT_EQ(kDecoder.decode(cloud, std::span(&position, 1)).error(), "Draco: not a triangular mesh");
  EXPECT_EQ(kDecoder.decode(mesh, std::span(&seven, 1)).error(), "Draco: no attribute 7");
  auto refused = kDecoder.decode(junk, {});
  ASSERT_FALSE(refused.ok());
  // Only the prefix is fixed here. It is 7 characters long, so the size check below asks for some
  // explanation after it.
  EXPECT_EQ(refused.error().rfind("Draco: ", 0), 0u) << refused.error();
  EXPECT_GT(refused.error().size(), 7u);

  // 7 is not a multiple of 3: two whole triangles and one index left over.
  const std::vector<std::uint32_t> seven_indices = {0, 1, 2, 0, 1, 2, 0};
  const std::vector<DracoEncodeAttribute> positions = {f32_attribute(grid.positions, 3, DracoAttributeKind::Position)};
  EXPECT_EQ(kEncoder.encode(grid.indices, {}, {}).error(), "Draco: a primitive with no attributes");
  EXPECT_EQ(kEncoder.encode(seven_indices, positions, {}).error(), "Draco: 7 indices, not whole triangles");
}

TEST(DracoCodec, ToolOutputDecodesToTheSameFaces) {
  DracoTools tools("draco-codec-tool");
  const GridMesh grid = grid_mesh(12);
  const std::string ply = ply_text(grid.positions, grid.indices);
  // Draco may renumber points and reorder faces, so indices cannot be compared directly. Faces are
  // matched through the positions of their corners instead.
  const auto want = corner_faces(widen(grid.positions), grid.indices);
  // `-qp 0` turns position quantisation off, which is what allows an exact comparison below. `-cl`
  // sets the compression level, here at both ends of its range and at the default.
  for (const char* flags : {"-qp 0", "-qp 0 -cl 0", "-qp 0 -cl 10"}) {
    const Bytes drc = tools.encode_ply(ply, flags);
    const DracoAttributeRequest position{0, ComponentType::F32};
    auto decoded = kDecoder.decode(drc, std::span(&position, 1));
    ASSERT_TRUE(decoded.ok()) << flags << ": " << decoded.error();
    ASSERT_EQ(decoded->attributes.size(), 1u);
    // Three floats of 4 bytes for each point.
    EXPECT_EQ(decoded->attributes[0].size(), decoded->point_count * 12u);
    EXPECT_EQ(corner_faces(floats_of_bytes(decoded->attributes[0]), decoded->indices), want) << flags;
  }
}

// Every attribute kind in, each read back by its id, the faces matched through the
// positions within the quantisation bound.
TEST(DracoCodec, EncodedPrimitivesDecodeWithinTheQuantisationBound) {
  const GridMesh grid = grid_mesh(16);
  std::vector<std::uint8_t> colours;
  std::vector<std::uint16_t> ids;
  for (std::size_t v = 0; v < grid.vertex_count(); ++v) {
    // Both casts wrap at 256: vertex 40 gets 40 and 280 - 256 = 24. The loop at the end recovers
    // the vertex from its position, so colours need not be unique.
    colours.insert(colours.end(), {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v * 7), 200, 255});
    ids.push_back(static_cast<std::uint16_t>(v % 5));
  }
  // The order matters: the ids expected below are the places in this list, so position is 0,
  // normal 1, colour 2, texture coordinate 3 and the generic ids 4.
  const std::vector<DracoEncodeAttribute> attributes = {
      f32_attribute(grid.positions, 3, DracoAttributeKind::Position),
      f32_attribute(grid.normals, 3, DracoAttributeKind::Normal),
      {.data = colours, .components = 4, .component_type = ComponentType::U8, .kind = DracoAttributeKind::Color},
      f32_attribute(grid.uvs, 2, DracoAttributeKind::TexCoord),
      {.data = {reinterpret_cast<const std::uint8_t*>(ids.data()), ids.size() * 2},
       .components = 1,
       .component_type = ComponentType::U16,
       .kind = DracoAttributeKind::Generic},
  };
  // 0 is Draco's sequential method and 1 is Edgebreaker; both must meet the same bounds.
  for (const std::uint8_t method : {0, 1}) {
    core::DracoEncodeOptions options;
    options.method = method;
    auto encoded = kEncoder.encode(grid.indices, attributes, options);
    ASSERT_TRUE(encoded.ok()) << encoded.error();
    // An ASSERT, because the requests below name these ids by number.
    ASSERT_EQ(encoded->attribute_ids, (std::vector<std::int32_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(encoded->index_count, grid.indices.size());
    EXPECT_EQ(encoded->point_count, grid.vertex_count());

    // Deliberately out of id order. Decoded attributes follow the order of the requests, so
    // `attributes[1]` holds id 3, the texture coordinates, and `attributes[4]` holds id 1, the
    // normals.
    const std::vector<DracoAttributeRequest> requests = {{0, ComponentType::F32},
                                                         {3, ComponentType::F32},
                                                         {2, ComponentType::U8},
                                                         {4, ComponentType::U16},
                                                         {1, ComponentType::F32}};
    auto decoded = kDecoder.decode(encoded->data, requests);
    ASSERT_TRUE(decoded.ok()) << decoded.error();
    EXPECT_EQ(decoded->point_count, encoded->point_count);
    EXPECT_EQ(decoded->indices.size(), encoded->index_count);
    // 14 bits over the extent of 2: half a step is 2 / (2^14 − 1) / 2.
    const auto positions = floats_of_bytes(decoded->attributes[0]);
    // The tolerance is about 0.00006, while neighbouring grid points are 2 / 16 = 0.125 apart, so
    // a point cannot snap to the wrong vertex. Once snapped, the faces can be compared exactly.
    const auto snapped = snap_points(positions, widen(grid.positions), 1.0 / 16383 + 1e-6);
    EXPECT_EQ(corner_faces(snapped, decoded->indices), corner_faces(widen(grid.positions), grid.indices));

    // Each decoded point's other attributes belong to the input vertex it came from.
    const auto uvs = floats_of_bytes(decoded->attributes[1]);
    const auto normals = floats_of_bytes(decoded->attributes[4]);
    for (std::uint32_t p = 0; p < decoded->point_count; ++p) {
      // The grid's x and z name the vertex.
      const auto x = static_cast<std::size_t>(std::lround((snapped[3 * p] + 1) / 2 * 16));
      const auto z = static_cast<std::size_t>(std::lround((snapped[3 * p + 2] + 1) / 2 * 16));
      // Rows of 17 vertices, since 16 cells have 17 edges. For x = -0.75 and z = 0.5 the rounding
      // gives 2 and 12, so v is 12 × 17 + 2 = 206.
      const std::size_t v = z * 17 + x;
      // 12 bits over an extent of 1 make 4095 steps, so rounding moves a value by at most half of
      // one, about 0.00012.
      EXPECT_NEAR(uvs[2 * p], grid.uvs[2 * v], 0.5 / 4095 + 1e-6);
      EXPECT_NEAR(uvs[2 * p + 1], grid.uvs[2 * v + 1], 0.5 / 4095 + 1e-6);
      // Integer attributes are not quantised, so the colours, and the ids below, must come back
      // exactly.
      for (int c = 0; c < 4; ++c) EXPECT_EQ(decoded->attributes[2][4 * p + c], colours[4 * v + c]);
      std::uint16_t id = 0;
      // The attribute is a plain byte buffer, so the value is copied out instead of being read
      // through a cast pointer.
      std::memcpy(&id, &decoded->attributes[3][2 * p], 2);
      EXPECT_EQ(id, ids[v]);
      double dot = 0;
      for (int c = 0; c < 3; ++c) dot += normals[3 * p + c] * grid.normals[3 * v + c];
      // For unit vectors the dot product is the cosine of the angle between them, so it must stay
      // above about 0.99995.
      EXPECT_GT(dot, std::cos(0.01)) << "a normal off by more than 0.01 rad";
    }
  }
}

TEST(DracoCodec, TrailingPartialElementsAreDropped) {
  const std::vector<float> triangle = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  const std::vector<std::uint8_t> generic = {1, 0, 2, 0, 3, 0, 9};  // three U16 and a stray byte
  Bytes position(bytes_of(triangle).begin(), bytes_of(triangle).end());
  // Now 37 bytes: nine whole floats and one byte that belongs to no element.
  position.push_back(0xEE);
  const std::vector<std::uint32_t> indices = {0, 1, 2};
  std::vector<DracoEncodeAttribute> attributes = {
      {.data = position, .components = 3, .component_type = ComponentType::F32, .kind = DracoAttributeKind::Position},
      {.data = generic, .components = 1, .component_type = ComponentType::U16}};
  auto encoded = kEncoder.encode(indices, attributes, {});
  ASSERT_TRUE(encoded.ok()) << encoded.error();
  // 5 bytes hold two whole U16 values, fewer than the three points need. Dropping a partial
  // element is accepted, but coming up short is an error.
  attributes[1].data = std::span(generic).first(5);
  EXPECT_EQ(kEncoder.encode(indices, attributes, {}).error(), "Draco: attribute 1 has 2 values, not 3 points of 1");
}

TEST(DracoCodec, AnEncodingItsOwnDecoderRefusesIsAFailure) {
  // Draco's sequential method writes 4 points on 1 face that its decoder will not read.
  const std::vector<float> four = {0, 0, 0, 1, 0, 0, 0, 1, 0, 5, 5, 5};
  const std::vector<std::uint32_t> indices = {0, 1, 2};
  const std::vector<DracoEncodeAttribute> attributes = {f32_attribute(four, 3, DracoAttributeKind::Position)};
  core::DracoEncodeOptions sequential;
  sequential.method = 0;
  sequential.deduplicate = false;
  // The encoder decodes its own output before returning it, so data that cannot be read back is
  // reported here and not found later by whoever opens the file.
  auto encoded = kEncoder.encode(indices, attributes, sequential);
  ASSERT_FALSE(encoded.ok());
  EXPECT_EQ(encoded.error().rfind("Draco: the encoded primitive does not decode: ", 0), 0u) << encoded.error();
  // Edgebreaker keeps only the points its faces use, and reads back.
  EXPECT_TRUE(kEncoder.encode(indices, attributes, {}).ok());
}

TEST(DracoCodec, ConvertsEachComponentTypeByItsWidth) {
  // 13 is a multiple of neither 2 nor 4, so each wider type leaves a remainder to drop: 13 / 2
  // gives 6 values and 13 / 4 gives 3.
  const Bytes bytes(13, 1);
  const struct {
    ComponentType type;
    std::size_t values;
  } cases[] = {{ComponentType::I8, 13}, {ComponentType::U8, 13}, {ComponentType::I16, 6},
               {ComponentType::U16, 6}, {ComponentType::U32, 3}, {ComponentType::F32, 3}};
  for (const auto& c : cases) {
    auto values = to_draco_values({.data = bytes, .components = 1, .component_type = c.type});
    ASSERT_TRUE(values.ok());
    // The cast works only while both enums use the same numbers for the same types.
    EXPECT_EQ(draco_bridge::values_component(*values), static_cast<draco_bridge::DracoComponent>(c.type));
    EXPECT_EQ(draco_bridge::value_count(*values), c.values);
  }
  // The source bytes are gone after this statement, so the converted values must be a copy of
  // their own. Index 4 on the next line picks the U32 alternative.
  auto u32 = to_draco_values({.data = Bytes{1, 2, 3, 4}, .component_type = ComponentType::U32});
  EXPECT_EQ(std::get<4>(*u32)[0], 0x04030201u) << "little-endian";
  EXPECT_EQ(to_draco_values({.data = bytes, .component_type = ComponentType::F64}).error(),
            "Draco has no component type 5130.");
}

TEST(DracoCodec, ServesSeveralThreadsAtOnce) {
  std::vector<std::thread> threads;
  // Ints, not bools: `std::vector<bool>` packs its elements into shared words, and threads writing
  // neighbouring ones would race.
  std::vector<int> good(8, 0);
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([t, &good] {
      // Each thread has a grid of its own size, from 8 to 15, so a result mixed up with another
      // thread's would have the wrong number of indices.
      const GridMesh grid = grid_mesh(8 + t);
      const std::vector<DracoEncodeAttribute> attributes = {
          f32_attribute(grid.positions, 3, DracoAttributeKind::Position)};
      for (int round = 0; round < 5; ++round) {
        auto encoded = kEncoder.encode(grid.indices, attributes, {});
        // Leaving early keeps this thread's entry at 0, which the comparison after the joins
        // reports.
        if (!encoded) return;
        const DracoAttributeRequest position{encoded->attribute_ids[0], ComponentType::F32};
        auto decoded = kDecoder.decode(encoded->data, std::span(&position, 1));
        if (!decoded || decoded->indices.size() != grid.indices.size()) return;
      }
      good[t] = 1;
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(good, std::vector<int>(8, 1));
}

// A .glb that Draco's own transcoder compressed opens through the glTF reader with the
// codec, with the sample's triangles.
TEST(DracoCodec, TranscoderFilesOpenThroughTheReader) {
  DracoTools tools("draco-codec-transcoder");
  // The constructor of `DracoTools` looks for `draco_encoder` only, so this second tool needs its
  // own check.
  ASSERT_TRUE(core::testing::have_tool("draco_transcoder")) << "scripts/install-deps.sh installs Debian's draco";
  const fs::path sample = "/usr/share/assimp/models/glTF2/BoxTextured-glTF-Binary/BoxTextured.glb";
  ASSERT_TRUE(fs::exists(sample)) << "scripts/install-deps.sh installs assimp-testmodels";
  const fs::path out = tools.dir / "box-draco.glb";
  ASSERT_EQ(run("draco_transcoder -qp 14 -i '" + sample.string() + "' -o '" + out.string() + "' >/dev/null"), 0);
  const Bytes compressed = read_file(out);
  const Bytes plain_bytes = read_file(sample);

  // Also proves that the transcoder really compressed the file; otherwise the load with the codec
  // would show nothing about Draco.
  EXPECT_FALSE(core::load_gltf(compressed).ok()) << "without a codec the file is refused";
  auto doc = core::load_gltf(compressed, &kDecoder);
  ASSERT_TRUE(doc.ok()) << doc.error();
  auto plain = core::load_gltf(plain_bytes);
  ASSERT_TRUE(plain.ok()) << plain.error();
  // Gives the first primitive's positions as doubles and its triangle list. The same steps serve
  // both documents, so any difference comes from the compression.
  auto faces_of = [](const core::GltfDocument& d) {
    const core::JsonObject* primitive = core::primitive_object(d.root, 0, 0);
    EXPECT_NE(primitive, nullptr);
    auto triangles = core::primitive_triangle_list(d, *primitive);
    auto position = core::primitive_attribute_index(*primitive, "POSITION");
    EXPECT_TRUE(triangles && position);
    return std::pair{core::read_accessor_f64(d.accessors.at(*position)), *triangles};
  };
  const auto [got_positions, got_triangles] = faces_of(*doc);
  const auto [want_positions, want_triangles] = faces_of(*plain);
  // The 14-bit quantisation shifts positions slightly. Snapping them to the sample's own points
  // lets the faces be compared exactly, whatever order Draco left them in.
  const auto snapped = snap_points(got_positions, want_positions, 1e-3);
  EXPECT_EQ(corner_faces(snapped, got_triangles), corner_faces(want_positions, want_triangles));
}

}  // namespace
}  // namespace vantolin::codecs
