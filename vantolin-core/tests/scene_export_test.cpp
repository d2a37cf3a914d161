/*
 * Exports small scenes written as inline manifests and compares the resulting JSON text, buffer
 * bytes, counts and warnings with exact expected values. A manifest is parsed, meshes and pixels
 * are supplied under the ids it uses, exported() runs the exporter and unwraps the result, and
 * glb_json() with member_text() picks out the part to compare. Because the comparison is on text,
 * the order of members, the numbering of indices and the last digit of a number all matter.
 * Exports that must be refused bypass exported(), which treats an error as a failure. The tests
 * share no state.
 */
#include "vantolin-core/model/gltf/scene/scene_export.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "vantolin-core/model/gltf/write/png.h"
#include "vantolin-core/model/gltf/read/read.h"
#include "vantolin-core/tests/gltf_fixture.h"
#include "vantolin-core/tests/scene_export_fixture.h"

namespace vantolin::core {
namespace {

using testing::ExportSources;
using testing::glb_json;
using testing::json_text;
using testing::manifest_of;
using testing::square_mesh;

std::string member_text(const JsonObject& root, std::string_view key) {
  const JsonValue* v = root.get(key);
  return v ? json_text(*v) : "<none>";
}

// On an error this records a failure and returns an empty result, so the calling test goes on and
// may report further mismatches that follow from the first. Leaving generator unset selects the
// exporter's default name.
SceneExport exported(const SceneManifest& scene, const ExportSources& sources,
                     std::optional<std::string> generator = std::nullopt) {
  auto out = export_scene_gltf(sources.input(scene, std::move(generator)));
  EXPECT_TRUE(out.ok()) << out.error();
  return out.ok() ? std::move(*out) : SceneExport{};
}

// The change from Z-up to Y-up is a quarter turn about x that takes (x, y, z) to (x, z, -y). Roots
// alone carry it; applied to children as well, it would turn them twice.
TEST(SceneExport, RootsTurnToYUpWhileChildrenKeepTheirTransforms) {
  const SceneManifest scene =
      manifest_of(R"({"manifestVersion":9,"nodes":[{"n":"root","t":[1,2,3]},{"n":"child","p":0},)"
                  R"({"n":"moved","p":0,"t":[0.5,0,0],"r":[0,0,0.6,0.8],"s":[2,1,1]},)"
                  R"({"n":"turned","r":[0,0,0.7071067811865476,0.7071067811865476],"s":[1,3,1]},)"
                  R"({"n":"level","r":[0.7071067811865476,0,0,0.7071067811865476]}]})");
  const SceneExport out = exported(scene, {});
  const JsonObject json = glb_json(out.glb);
  // The root's [1,2,3] becomes [1,3,-2], with the rounding of the quaternion arithmetic kept in
  // the last digits. "turned" combines the two quarter turns into (-0.5, 0.5, 0.5, 0.5), while its
  // scale stays as it was because it acts along local axes before the rotation. Identity
  // transforms are left out, which is why "child" has just a name.
  EXPECT_EQ(
      member_text(json, "nodes"),
      R"([{"name":"root","translation":[1,2.9999999999999996,-2.000000000000001],)"
      R"("rotation":[-0.7071067811865476,0,0,0.7071067811865476],"children":[1,2]},)"
      R"({"name":"child"},{"name":"moved","translation":[0.5,0,0],"rotation":[0,0,0.6,0.8],"scale":[2,1,1]},)"
      R"({"name":"turned","rotation":[-0.5000000000000001,0.5000000000000001,0.5000000000000001,0.5000000000000001],"scale":[1,3,1]},)"
      // w comes out as 1.0000000000000002, held at 1: the turns cancel.
      R"({"name":"level"}])");
  // The list holds nodes without a parent; 1 and 2 are reached through node 0's children. A
  // manifest without a scene name gets "untitled".
  EXPECT_EQ(member_text(json, "scenes"), R"([{"name":"untitled","nodes":[0,3,4]}])");
  EXPECT_EQ(member_text(json, "scene"), "0");
}

// A mesh is written once for each distinct pair of geometry and material list. Nodes a and b agree
// in both and share one, while c replaces the list and gets its own.
TEST(SceneExport, MeshesAreSharedPerMaterialNamesAndUnnamedSlotsShareTheDefault) {
  const SceneManifest scene = manifest_of(
      R"({"manifestVersion":9,"sceneName":"yard","assets":{"meshes":[)"
      R"({"id":"crate","file":"c.qesh","materials":["wood","metal","paint"]},{"id":"rock","file":"r.qesh","material":"metal"}],)"
      R"("materials":[{"id":"wood","color":[0.5,0.25,0.125]},{"id":"metal"},{"id":"paint","color":[0,1,0]},{"id":"moss","color":[0,0.5,0]}]},)"
      R"("nodes":[{"n":"a","type":"mesh","mesh":"crate"},{"n":"b","type":"mesh","mesh":"crate"},)"
      R"({"n":"c","type":"mesh","mesh":"crate","mats":["moss"]},{"n":"d","type":"mesh","mesh":"rock"}]})");
  ExportSources sources;
  // The list gives one slot per triangle, so this crate has four triangles in slots 5, 0, 2 and 0:
  // out of order, with a repeat and with gaps. Slot 1, "metal", is not used by it.
  sources.meshes.emplace("crate", square_mesh({5, 0, 2, 0}));
  sources.meshes.emplace("rock", square_mesh({0, 0}));
  const SceneExport out = exported(scene, sources);
  const JsonObject json = glb_json(out.glb);

  // a and b both point at mesh 0. All four are roots, so they have the turn to Y-up even though
  // the manifest gives them no transform.
  EXPECT_EQ(
      member_text(json, "nodes"),
      R"([{"name":"a","rotation":[-0.7071067811865476,0,0,0.7071067811865476],"mesh":0},{"name":"b","rotation":[-0.7071067811865476,0,0,0.7071067811865476],"mesh":0},)"
      R"({"name":"c","rotation":[-0.7071067811865476,0,0,0.7071067811865476],"mesh":1},{"name":"d","rotation":[-0.7071067811865476,0,0,0.7071067811865476],"mesh":2}])");
  // Slots in ascending order; slot 5 of three names and slots 1 and 2 beyond "moss" use "default".
  EXPECT_EQ(
      member_text(json, "meshes"),
      R"([{"name":"crate","primitives":[)"
      R"({"attributes":{"POSITION":0,"NORMAL":1},"indices":2,"material":0,"mode":4},)"
      R"({"attributes":{"POSITION":0,"NORMAL":1},"indices":3,"material":1,"mode":4},)"
      R"({"attributes":{"POSITION":0,"NORMAL":1},"indices":4,"material":2,"mode":4}]},)"
      R"({"name":"crate","primitives":[)"
      R"({"attributes":{"POSITION":5,"NORMAL":6},"indices":7,"material":3,"mode":4},)"
      R"({"attributes":{"POSITION":5,"NORMAL":6},"indices":8,"material":2,"mode":4},)"
      R"({"attributes":{"POSITION":5,"NORMAL":6},"indices":9,"material":2,"mode":4}]},)"
      R"({"name":"rock","primitives":[{"attributes":{"POSITION":10,"NORMAL":11},"indices":12,"material":4,"mode":4}]}])");
  // Materials are numbered by first use, not by declaration. "metal" is declared second but comes
  // last, since the rock is the first mesh to use it. A material without a colour exports as
  // white.
  EXPECT_EQ(
      member_text(json, "materials"),
      R"([{"name":"wood","pbrMetallicRoughness":{"baseColorFactor":[0.5,0.25,0.125,1],"metallicFactor":0,"roughnessFactor":1},"doubleSided":false},)"
      R"({"name":"paint","pbrMetallicRoughness":{"baseColorFactor":[0,1,0,1],"metallicFactor":0,"roughnessFactor":1},"doubleSided":false},)"
      R"({"name":"default","pbrMetallicRoughness":{"baseColorFactor":[1,1,1,1],"metallicFactor":0,"roughnessFactor":1},"doubleSided":false},)"
      R"({"name":"moss","pbrMetallicRoughness":{"baseColorFactor":[0,0.5,0,1],"metallicFactor":0,"roughnessFactor":1},"doubleSided":false},)"
      R"({"name":"metal","pbrMetallicRoughness":{"baseColorFactor":[1,1,1,1],"metallicFactor":0,"roughnessFactor":1},"doubleSided":false}])");
  EXPECT_EQ(out.meshes_written, 3u);
  // Triangles count per written mesh, 4 + 4 + 2. Counting per node would give 14, as the first
  // crate is placed twice.
  EXPECT_EQ(out.triangles_written, 10u);
  EXPECT_EQ(out.textures_written, 0u);
  // Falling back to the default material is not worth a warning, even for a slot beyond the end of
  // the list.
  EXPECT_TRUE(out.warnings.empty());
  EXPECT_EQ(member_text(json, "scenes"), R"([{"name":"yard","nodes":[0,1,2,3]}])");
  EXPECT_EQ(member_text(json, "asset"), R"({"version":"2.0","generator":"Vantolin"})");
  EXPECT_EQ(member_text(glb_json(exported(scene, sources, "Vantolin 3.10.0").glb), "asset"),
            R"({"version":"2.0","generator":"Vantolin 3.10.0"})");
}

// Joined with commas, ["a,b"] and ["a","b"] give the same text, so a cache keyed on the joined
// names would hand node "two" the mesh of node "one".
TEST(SceneExport, MaterialListsThatJoinToTheSameTextStayApart) {
  const SceneManifest scene =
      manifest_of(R"({"manifestVersion":9,"assets":{"meshes":[{"id":"m","file":"m.qesh","materials":["a"]}],)"
                  R"("materials":[{"id":"a"},{"id":"b"},{"id":"a,b"}]},)"
                  R"("nodes":[{"n":"one","type":"mesh","mesh":"m","mats":["a,b"]},)"
                  R"({"n":"two","type":"mesh","mesh":"m","mats":["a","b"]}]})");
  ExportSources sources;
  // Both slots are needed to tell the lists apart: "one" uses "a,b" and then the default, "two"
  // uses "a" and then "b".
  sources.meshes.emplace("m", square_mesh({0, 1}));
  const SceneExport out = exported(scene, sources);
  EXPECT_EQ(out.meshes_written, 2u);
  const std::string materials = member_text(glb_json(out.glb), "materials");
  EXPECT_NE(materials.find(R"("name":"a,b")"), std::string::npos) << materials;
  // The quote before b keeps this from matching the end of "a,b". The material is missing if the
  // two lists were merged.
  EXPECT_NE(materials.find(R"("name":"b")"), std::string::npos) << materials;
}

TEST(SceneExport, VertexStreamsFlipVAndLinearizeColoursAndIndicesWidenFrom65536Vertices) {
  const SceneManifest scene = manifest_of(
      R"({"manifestVersion":9,"assets":{"meshes":[{"id":"m","file":"m.qesh"}]},"nodes":[{"n":"a","type":"mesh","mesh":"m"}]})");
  ExportSources sources;
  QeshTriangleMesh mesh = square_mesh({0, 0});
  // Moves the x of the second vertex, so the expected minimum of -2.5 has to come from the data
  // and not from the plain square.
  mesh.positions[3] = -2.5f;
  mesh.uvs = std::vector<float>{0, 0, 1, 0, 1, 1, 0.25f, 0.75f};
  mesh.colors = std::vector<std::uint8_t>{0, 128, 255, 7, 255, 255, 255, 255, 1, 10, 100, 0, 200, 54, 188, 128};
  sources.meshes.emplace("m", mesh);
  const SceneExport out = exported(scene, sources);
  auto doc = load_gltf(out.glb);
  ASSERT_TRUE(doc.ok()) << doc.error();
  const JsonObject json = glb_json(out.glb);
  // Accessors follow the order position, normal, UV, colour, indices. Just the position has min
  // and max, which glTF requires there.
  EXPECT_EQ(member_text(json, "accessors"),
            R"([{"bufferView":0,"componentType":5126,"count":4,"type":"VEC3","min":[-2.5,0,0],"max":[1,1,0]},)"
            R"({"bufferView":1,"componentType":5126,"count":4,"type":"VEC3"},)"
            R"({"bufferView":2,"componentType":5126,"count":4,"type":"VEC2"},)"
            R"({"bufferView":3,"componentType":5121,"count":4,"type":"VEC4","normalized":true},)"
            R"({"bufferView":4,"componentType":5123,"count":6,"type":"SCALAR"}])");
  EXPECT_EQ(
      member_text(*json.get("meshes")->if_array()->at(0).if_object()->get("primitives")->if_array()->at(0).if_object(),
                  "attributes"),
      R"({"POSITION":0,"NORMAL":1,"TEXCOORD_0":2,"COLOR_0":3})");
  ASSERT_EQ(doc->accessors.size(), 5u);
  // V becomes 1 - V: (0, 0) turns into (0, 1) and (0.25, 0.75) into (0.25, 0.25). These values are
  // exact in binary, so the streams can be compared byte for byte. The cast takes the host's byte
  // order, which must be little-endian like the file.
  const std::vector<float> uvs = {0, 1, 1, 1, 1, 0, 0.25f, 0.25f};
  EXPECT_EQ(std::vector<std::uint8_t>(doc->accessors[2].data.begin(), doc->accessors[2].data.end()),
            std::vector<std::uint8_t>(reinterpret_cast<const std::uint8_t*>(uvs.data()),
                                      reinterpret_cast<const std::uint8_t*>(uvs.data() + uvs.size())));
  // 128 is 0.2158605… linear, 55.04… of 255; alpha is copied as it is.
  EXPECT_EQ(doc->accessors[3].data,
            (std::vector<std::uint8_t>{0, 55, 255, 7, 255, 255, 255, 255, 0, 1, 32, 0, 147, 9, 128, 128}));
  // The triangles 0, 1, 2 and 0, 2, 3 as 16-bit little-endian numbers, hence the zero after each
  // index.
  EXPECT_EQ(doc->accessors[4].data, (std::vector<std::uint8_t>{0, 0, 1, 0, 2, 0, 0, 0, 2, 0, 3, 0}));

  // The two vertex counts on either side of the switch from 16-bit to 32-bit indices, with the
  // bytes an index takes in each.
  struct Width {
    std::uint64_t vertices;
    int component_type;
    std::size_t index_bytes;
  };
  // With 65536 vertices the highest index would be 65535, the largest 16-bit value, which glTF
  // reserves for restarting a primitive. 65535 vertices end at index 65534 and still fit.
  for (const Width& w : {Width{65535, 5123, 2}, Width{65536, 5125, 4}}) {
    ExportSources big;
    big.meshes.emplace("m", square_mesh({0, 0}, w.vertices));
    auto wide = load_gltf(exported(scene, big).glb);
    ASSERT_TRUE(wide.ok()) << wide.error();
    const JsonObject j = glb_json(exported(scene, big).glb);
    // These meshes have neither UVs nor colours, so the indices come third, after positions and
    // normals.
    EXPECT_EQ(json_text(*j.get("accessors")->if_array()->at(2).get("componentType")), std::to_string(w.component_type));
    EXPECT_EQ(wide->accessors[2].data.size(), 6 * w.index_bytes) << w.vertices;
  }
}

// Covers a texture used by two materials, one with a translucent pixel, one that was never loaded
// and two that can't be encoded.
TEST(SceneExport, DiffuseTexturesBecomeSharedPngsAndAlphaBelow255Masks) {
  // "opaque" lists a normal map before its diffuse texture, so taking the first slot regardless of
  // its kind would give it "holes" and a mask.
  const SceneManifest scene = manifest_of(
      R"({"manifestVersion":9,"assets":{"meshes":[{"id":"m","file":"m.qesh","materials":["opaque","cutout","again","ghost","ghost2"]}],)"
      R"("materials":[{"id":"opaque","color":[0.2,0.4,0.6],"textureSlots":[{"kind":"normal","texture":"holes"},{"kind":"diffuse","texture":"solid"}]},)"
      R"({"id":"cutout","textureSlots":[{"kind":"diffuse","texture":"holes"}]},{"id":"again","textureSlots":[{"kind":"diffuse","texture":"solid"}]},)"
      R"({"id":"ghost","textureSlots":[{"kind":"diffuse","texture":"gone"}]},{"id":"ghost2","textureSlots":[{"kind":"diffuse","texture":"gone"}]}],)"
      R"("textures":[{"id":"solid","path":"s.zorb"},{"id":"holes","path":"h.zorb"},{"id":"gone","path":"g.zorb"}]},)"
      R"("nodes":[{"n":"a","type":"mesh","mesh":"m"}]})");
  ExportSources sources;
  // One triangle per slot, so each of the five materials is used and written.
  sources.meshes.emplace("m", square_mesh({0, 1, 2, 3, 4}));
  // Two pixels need eight bytes and this holds nine. Spare bytes at the end are accepted, whereas
  // too few are refused further down.
  sources.textures.emplace("solid", TexturePixels{{1, 2, 3, 255, 4, 5, 6, 255, 9}, 2, 1});
  // A single alpha of 254 is enough to make the material a mask.
  sources.textures.emplace("holes", TexturePixels{{1, 2, 3, 255, 4, 5, 6, 254}, 1, 2});
  const SceneExport out = exported(scene, sources);
  const JsonObject json = glb_json(out.glb);
  // "opaque" and "again" point at the same texture index. The two ghosts keep their place and
  // their colour, with no texture.
  EXPECT_EQ(
      member_text(json, "materials"),
      R"([{"name":"opaque","pbrMetallicRoughness":{"baseColorFactor":[0.2,0.4,0.6,1],"metallicFactor":0,"roughnessFactor":1,"baseColorTexture":{"index":0}},"doubleSided":false},)"
      R"({"name":"cutout","pbrMetallicRoughness":{"baseColorFactor":[1,1,1,1],"metallicFactor":0,"roughnessFactor":1,"baseColorTexture":{"index":1}},"doubleSided":false,"alphaMode":"MASK","alphaCutoff":0.5},)"
      R"({"name":"again","pbrMetallicRoughness":{"baseColorFactor":[1,1,1,1],"metallicFactor":0,"roughnessFactor":1,"baseColorTexture":{"index":0}},"doubleSided":false},)"
      R"({"name":"ghost","pbrMetallicRoughness":{"baseColorFactor":[1,1,1,1],"metallicFactor":0,"roughnessFactor":1},"doubleSided":false},)"
      R"({"name":"ghost2","pbrMetallicRoughness":{"baseColorFactor":[1,1,1,1],"metallicFactor":0,"roughnessFactor":1},"doubleSided":false}])");
  // Each image follows the indices of the primitive that first brings it in.
  EXPECT_EQ(member_text(json, "images"), R"([{"bufferView":3,"mimeType":"image/png","name":"solid"},)"
                                         R"({"bufferView":5,"mimeType":"image/png","name":"holes"}])");
  EXPECT_EQ(member_text(json, "textures"),
            R"([{"sampler":0,"source":0,"name":"solid"},{"sampler":0,"source":1,"name":"holes"}])");
  // Both textures refer to this one sampler.
  EXPECT_EQ(member_text(json, "samplers"), R"([{"magFilter":9728,"minFilter":9728,"wrapS":10497,"wrapT":10497}])");
  EXPECT_EQ(out.textures_written, 2u);
  // The warning comes once for each material that wanted the texture, so the two ghosts give it
  // twice.
  const std::string gone = "texture 'gone' was not loaded, so its material exports untextured";
  EXPECT_EQ(out.warnings, (std::vector<std::string>{gone, gone}));
  auto doc = load_gltf(out.glb);
  ASSERT_TRUE(doc.ok()) << doc.error();
  ASSERT_EQ(doc->images.size(), 2u);
  // Encoding the same pixels again must give the same bytes, so the embedded image can be compared
  // whole.
  EXPECT_EQ(doc->images[0].bytes, encode_texture_png(sources.textures.at("solid").rgba, 2, 1).value());
  EXPECT_EQ(doc->images[1].bytes, encode_texture_png(sources.textures.at("holes").rgba, 1, 2).value());

  // Pixels that can't become a PNG, with the error the whole export is expected to return.
  struct Refused {
    TexturePixels pixels;
    const char* message;
  };
  // The first case has a width of 0 but plenty of bytes, so the size is what gets refused. The
  // second is 2x2 and needs 2 * 2 * 4 = 16 bytes, but has 4.
  for (const Refused& r :
       {Refused{{std::vector<std::uint8_t>(64, 1), 0, 4}, "a PNG needs a positive size; got 0x4"},
        Refused{{std::vector<std::uint8_t>(4, 1), 2, 2}, "encodePng: got 4 bytes, need 16 for 2x2"}}) {
    // Replaces one texture in a copy of the working sources. Unlike a texture that is absent, one
    // with unusable pixels stops the export and is not just warned about.
    ExportSources bad = sources;
    bad.textures["holes"] = r.pixels;
    auto failed = export_scene_gltf(bad.input(scene));
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error(), r.message);
  }
}

// Mesh and texture warnings come as the nodes are walked, and the skinned summary comes last.
// "lost" is reported for each of the three nodes that use it.
TEST(SceneExport, WarningsComeInTheirOrderWithTheCounts) {
  const SceneManifest scene = manifest_of(
      R"({"manifestVersion":9,"assets":{"meshes":[{"id":"lost","file":"l.qesh"},{"id":"flat","file":"f.qesh"},)"
      R"({"id":"body","file":"b.qesh","kind":"skinned","material":"skin"},{"id":"bare","file":"e.qesh","kind":"skinned"},)"
      R"({"id":"spare","file":"s.qesh","kind":"skinned"},{"id":"absent","file":"a.qesh","kind":"skinned"}],)"
      R"("materials":[{"id":"skin","textureSlots":[{"kind":"diffuse","texture":"freckles"}]}],"textures":[{"id":"freckles","path":"f.zorb"}]},)"
      R"("nodes":[{"n":"one","type":"mesh","mesh":"lost"},{"n":"floor","type":"mesh","mesh":"flat"},{"n":"two","type":"mesh","mesh":"lost"},)"
      R"({"n":"hero","type":"mesh","mesh":"body"},{"n":"three","type":"mesh","mesh":"lost","p":3},)"
      R"({"n":"lamp","type":"light","t":[0,0,4]},{"n":"eye","type":"camera","p":5}]})");
  ExportSources sources;
  // A loaded mesh with no triangles, which is dropped under a different message from one that was
  // not loaded.
  sources.meshes.emplace("flat", square_mesh({}));
  sources.meshes.emplace("body", square_mesh({0, 0}));
  // No node uses "bare", "spare" or "absent". The summary still counts two of the four skinned
  // meshes, so it doesn't go by placed nodes alone.
  sources.meshes.emplace("bare", QeshTriangleMesh{});
  sources.meshes.emplace("spare", square_mesh({}));
  const SceneExport out = exported(scene, sources);
  const std::string lost = "mesh 'lost' was not loaded and is not in the export";
  EXPECT_EQ(out.warnings,
            (std::vector<std::string>{
                lost, "mesh 'flat' has no triangles and is not in the export", lost,
                "texture 'freckles' was not loaded, so its material exports untextured", lost,
                "'lamp' is a light and exports as an empty node \u2014 its transform is kept, its parameters are not",
                "'eye' is a camera and exports as an empty node \u2014 its transform is kept, its parameters are not",
                "2 skinned mesh(es) export in their rest pose; skeletons and clips are not written"}));
  // Just the body survives; "flat" was loaded but has nothing to draw.
  EXPECT_EQ(out.meshes_written, 1u);
  EXPECT_EQ(out.triangles_written, 2u);
  EXPECT_EQ(out.textures_written, 0u);
  const JsonObject json = glb_json(out.glb);
  // Nodes that lose their mesh stay, without a "mesh" member, so the hierarchy and the node
  // indices don't shift. The lamp's [0,0,4] turns to [0,4,0] give or take rounding, and "eye"
  // below it is not turned again.
  EXPECT_EQ(
      member_text(json, "nodes"),
      R"([{"name":"one","rotation":[-0.7071067811865476,0,0,0.7071067811865476]},{"name":"floor","rotation":[-0.7071067811865476,0,0,0.7071067811865476]},{"name":"two","rotation":[-0.7071067811865476,0,0,0.7071067811865476]},)"
      R"({"name":"hero","rotation":[-0.7071067811865476,0,0,0.7071067811865476],"children":[4],"mesh":0},{"name":"three"},)"
      R"({"name":"lamp","translation":[0,4.000000000000001,-8.881784197001252e-16],"rotation":[-0.7071067811865476,0,0,0.7071067811865476],"children":[6]},)"
      R"({"name":"eye"}])");
}

TEST(SceneExport, ALoopOfParentsIsCutSoTheChildrenListsStayATree) {
  // a and b name each other as parent; c hangs under a. None of them reaches the root.
  const SceneExport out = exported(
      manifest_of(R"({"manifestVersion":9,"nodes":[{"n":"root"},{"n":"a","p":2},{"n":"b","p":1},{"n":"c","p":1}]})"),
      {});
  const JsonObject json = glb_json(out.glb);
  // The link from b back to a is the one removed: a keeps b and c as children, while b has none.
  // Kept, it would make a node its own ancestor, which glTF forbids.
  EXPECT_EQ(member_text(json, "nodes"), R"([{"name":"root","rotation":[-0.7071067811865476,0,0,0.7071067811865476]},)"
                                        R"({"name":"a","children":[2,3]},{"name":"b"},{"name":"c"}])");
  // Neither a nor its children are listed, as cutting the loop doesn't turn a into a root.
  EXPECT_EQ(member_text(json, "scenes"), R"([{"name":"untitled","nodes":[0]}])");
  // One warning for the loop, naming the node where it was cut; b and c are covered by its
  // wording.
  EXPECT_EQ(out.warnings,
            (std::vector<std::string>{
                "'a' is in a loop of parents, so it and the nodes under it are not in the exported scene"}));
}

TEST(SceneExport, EmptyScenesAndScenesOfMissingMeshesLeaveOutWhatWouldBeEmpty) {
  const SceneExport empty = exported(manifest_of(R"({"manifestVersion":9})"), {});
  const JsonObject json = glb_json(empty.glb);
  const std::string text = json_text(json);
  // glTF doesn't allow empty arrays, so "nodes", "meshes", "buffers" and the scene's own node list
  // are left out altogether.
  EXPECT_EQ(text, R"({"asset":{"version":"2.0","generator":"Vantolin"},"scenes":[{"name":"untitled"}],"scene":0})");
  // A 12-byte file header, an 8-byte chunk header and the JSON padded to a multiple of four. The
  // text above has 91 bytes, which pad to 92 and make a file of 112.
  EXPECT_EQ(empty.glb.size(), 12 + 8 + (text.size() + 3) / 4 * 4);
  // With nothing binary to store, the second chunk is left out instead of being written with
  // length 0.
  EXPECT_FALSE(read_glb_container(empty.glb)->bin.has_value());
  EXPECT_TRUE(empty.warnings.empty());

  const SceneExport missing = exported(
      manifest_of(R"({"manifestVersion":9,"sceneName":"gone","assets":{"meshes":[{"id":"m","file":"m.qesh"}]},)"
                  R"("nodes":[{"n":"a","type":"mesh","mesh":"m"},{"n":"b","type":"mesh","mesh":"m","p":0}]})"),
      {});
  // The nodes and their parent link remain, but no mesh, material, accessor or buffer is declared.
  EXPECT_EQ(
      json_text(glb_json(missing.glb)),
      R"({"asset":{"version":"2.0","generator":"Vantolin"},)"
      R"("nodes":[{"name":"a","rotation":[-0.7071067811865476,0,0,0.7071067811865476],"children":[1]},{"name":"b"}],)"
      R"("scenes":[{"name":"gone","nodes":[0]}],"scene":0})");
  EXPECT_EQ(missing.warnings.size(), 2u);
  // The counts are unsigned, so a sum of zero shows that all three are.
  EXPECT_EQ(missing.meshes_written + missing.triangles_written + missing.textures_written, 0u);
}

// The arguments are the length of the JSON and that of the binary data, both before padding. Sizes
// alone are tested, so no buffer of 4 GiB is needed.
TEST(SceneExport, FilesOf4GiBAreRefusedBeforeTheirLengthsWrap) {
  // 12 + 8 + 100. Without binary data there is no second chunk header to add.
  EXPECT_EQ(export_glb_size(100, 0).value(), 120u);
  // 101 pads to 104 and 6 pads to 8, and the binary chunk brings its own 8-byte header.
  EXPECT_EQ(export_glb_size(101, 6).value(), 12u + 8 + 104 + 8 + 8);
  // The headers and the JSON take 12 + 8 + 4 + 8 = 32 bytes. The total is the largest multiple of
  // four that a 32-bit length can hold.
  EXPECT_EQ(export_glb_size(4, 4294967260u).value(), 4294967292u);
  // One byte more pads up by four and makes exactly 2^32, which a 32-bit length field would store
  // as 0.
  auto refused = export_glb_size(4, 4294967261u);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "The export would be 4294967296 bytes, more than a .glb can hold.");
}

}  // namespace
}  // namespace vantolin::core
