// Writing clips into a new GLB: accessors dropped and renumbered, geometry kept or stripped.
#include "vantolin-core/model/anim/write.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "vantolin-core/model/anim/glb.h"
#include "vantolin-core/common/json/json_writer.h"
#include "vantolin-core/tests/anim_fixture.h"

namespace vantolin::core {
namespace {

using testing::json_object;

// Checks the writer that turns a parsed source file and a list of clips into the bytes of a new
// GLB. The tests build a source from JSON text, call write_animation_glb with the strip flag off
// (geometry kept) or on, and read the result back through the container parser, so they compare
// JSON text and member order rather than raw bytes. In keep mode the old animations' accessors go
// and the remaining references are renumbered; strip mode removes the geometry as well. Other
// tests cover refused references, tracks left out with a reason, the size limit and, called
// directly, the function that remaps a single accessor reference.
std::string text_of(const JsonValue* v) {
  if (!v) return "(absent)";
  std::string out;
  write_json_value(*v, nullptr, out);
  return out;
}

// The binary part is empty unless a test passes one. Several sources declare buffer views with no
// bytes behind them, so what they check is the layout worked out from the declared lengths.
ClipFile source_of(std::string_view json, std::vector<std::uint8_t> bin = {}) {
  ClipFile file;
  file.root = json_object(json);
  file.bin = std::move(bin);
  return file;
}

// Two keys of three components: 2 times and 6 values, stored as 4-byte floats, take 8 + 24 = 32
// bytes. That is the byteLength the layout tests expect, so adding a key or a component here
// changes those expectations too. Written out, the clip needs two accessors, one for the times
// (input) and one for the values (output).
ClipToWrite one_clip(std::string name = "run") {
  AnimChannel c;
  c.node_name = "hip";
  c.times = {0, 1};
  c.values = {0, 0, 0, 1, 2, 3};
  c.path = {TargetPath::Translation{}};
  c.components = 3;
  c.node = 0;
  return ClipToWrite{std::move(name), {c}, std::nullopt};
}

// The written file's JSON root (its container read back by the reader).
JsonObject written_root(const Result<std::vector<std::uint8_t>>& glb) {
  // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and so only
  // compile in void functions. A failed write is recorded with its error text and gives an empty
  // root.
  EXPECT_TRUE(glb.ok()) << (glb.ok() ? "" : glb.error());
  if (!glb.ok()) return {};
  auto parts = parse_glb_container(*glb);
  EXPECT_TRUE(parts.ok());
  return parts.ok() ? parts->root : JsonObject{};
}

// Keeps the order in which the object stores its members, so a comparison with a list checks the
// order of the written members and not just their presence.
std::vector<std::string> keys_of(const JsonObject& o) {
  std::vector<std::string> keys;
  for (const auto& m : o) keys.push_back(m.key.text);
  return keys;
}

// Eight one-element accessors, the old animation using 5 and 6.
const char* kEightAccessors = R"({"asset":{"version":"2.0"},"nodes":[{"mesh":0}],
  "meshes":[{"primitives":[{"attributes":{"POSITION":7,"NORMAL":1},"indices":0,"targets":[{"POSITION":2}]}]}],
  "skins":[{"joints":[0],"inverseBindMatrices":4}],
  "animations":[{"samplers":[{"input":5,"output":6}],"channels":[{"sampler":0,"target":{"node":0,"path":"translation"}}]}],
  "accessors":[{"i":0},{"i":1},{"i":2},{"i":3},{"i":4},{"i":5},{"i":6},{"i":7}]})";

// Each accessor carries its old index as "i", which shows where it went after renumbering.
// Accessors 5 and 6 belong only to the old animation and are dropped, so 0 to 4 keep their numbers
// and 7 becomes 5; accessor 3 stays although nothing refers to it. The new clip's input and output
// follow as 6 and 7.
TEST(WriteAnimationGlb, KeepModeDropsTheOldAnimationAccessorsAndRenumbers) {
  const ClipFile source = source_of(kEightAccessors);
  const std::vector<ClipToWrite> clips{one_clip()};
  JsonObject root = written_root(write_animation_glb(source, clips, false));
  const JsonArray& accessors = *root.get("accessors")->if_array();
  ASSERT_EQ(accessors.size(), 8u);  // six kept, then the clip's input and output
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(text_of(accessors[i].get("i")), std::to_string(i < 5 ? i : 7)) << i;
  }
  // Only the reference to 7 changes. NORMAL 1, indices 0 and the morph target's 2 lie before the
  // gap and keep their numbers.
  EXPECT_EQ(text_of(root.get("meshes")),
            R"([{"primitives":[{"attributes":{"POSITION":5,"NORMAL":1},"indices":0,"targets":[{"POSITION":2}]}]}])");
  EXPECT_EQ(text_of(root.get("skins")), R"([{"joints":[0],"inverseBindMatrices":4}])");
  EXPECT_EQ(text_of(root.get("animations")),
            R"([{"name":"run","channels":[{"sampler":0,"target":{"node":0,"path":"translation"}}],)"
            R"("samplers":[{"input":6,"interpolation":"LINEAR","output":7}]}])");
  // The source has no buffer data of its own, so the one buffer and its one view hold just the
  // clip's 32 bytes.
  EXPECT_EQ(text_of(root.get("buffers")), R"([{"byteLength":32}])");
  EXPECT_EQ(text_of(root.get("bufferViews")), R"([{"buffer":0,"byteOffset":0,"byteLength":32}])");
  // The source is left as it was.
  EXPECT_TRUE(source.root.get("animations"));
  EXPECT_EQ(source.root.get("accessors")->if_array()->size(), 8u);
}

// Accessor 3 is used by the old animation and so has no new number. The same error covers any
// attribute value that is not an index in the map: null, 99 with only four accessors, the string
// "1", the fraction 1.5. A null "indices" counts as absent, as the last case shows, so in the
// second case it is the null NORMAL that is refused.
TEST(WriteAnimationGlb, GeometryReferencesTheMapCannotTake) {
  struct Case {
    const char* meshes;
    const char* message;
  };
  const Case cases[] = {
      {R"([{"primitives":[{"attributes":{"POSITION":0},"indices":3}]}])",
       "accessor 3 is used by both geometry and animation"},
      {R"([{"primitives":[{"attributes":{"POSITION":0,"NORMAL":null},"indices":null}]}])",
       "accessor null is used by both geometry and animation"},
      {R"([{"primitives":[{"attributes":{"POSITION":99}}]}])", "accessor 99 is used by both geometry and animation"},
      {R"([{"primitives":[{"attributes":{"POSITION":"1"}}]}])", "accessor 1 is used by both geometry and animation"},
      {R"([{"primitives":[{"attributes":{},"targets":[{"NORMAL":1.5}]}]}])",
       "accessor 1.5 is used by both geometry and animation"},
      // Only attributes, indices and targets are references; other members are left alone.
      {R"([{"primitives":[{"attributes":{"POSITION":0},"indices":null,"mode":3,"material":3}],"weights":[3]}])",
       nullptr},
  };
  for (const Case& c : cases) {
    const ClipFile source = source_of(std::string(R"({"meshes":)") + c.meshes + R"(,"accessors":[{},{},{},{}],
      "animations":[{"samplers":[{"input":3,"output":3}]}]})");
    auto r = write_animation_glb(source, {}, false);
    // A null message stands for a write that succeeds; both outcomes become text, so one
    // comparison serves all the cases.
    EXPECT_EQ(r.ok() ? "(written)" : r.error(), c.message ? c.message : "(written)") << c.meshes;
  }
  // Skins and instancing attributes are references too.
  const ClipFile skin = source_of(R"({"skins":[{"inverseBindMatrices":3}],"accessors":[{},{},{},{}],
      "animations":[{"samplers":[{"input":3}]}]})");
  EXPECT_EQ(write_animation_glb(skin, {}, false).error(), "accessor 3 is used by both geometry and animation");
  // Accessor 1 belongs to the old animation and is dropped, so ROTATION moves from 2 to 1 while
  // TRANSLATION stays at 0.
  const ClipFile instanced = source_of(R"({"nodes":[{"extensions":{"EXT_mesh_gpu_instancing":{"attributes":
      {"TRANSLATION":0,"ROTATION":2}}}}],"accessors":[{},{},{"x":2}],"animations":[{"samplers":[{"output":1}]}]})");
  JsonObject root = written_root(write_animation_glb(instanced, {}, false));
  EXPECT_EQ(text_of(root.get("nodes")),
            R"([{"extensions":{"EXT_mesh_gpu_instancing":{"attributes":{"TRANSLATION":0,"ROTATION":1}}}}])");
}

// Nodes lose mesh, skin, camera and weights but keep their transform, children and extras. They
// also keep their position in the list, even the stray 7, because children and scenes refer to
// nodes by index.
TEST(WriteAnimationGlb, StripModeKeepsOnlyScenesNodesAndAnimations) {
  const ClipFile source = source_of(R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],
    "nodes":[{"name":"root","children":[1],"mesh":0,"skin":0,"camera":0,"weights":[1],"translation":[1,2,3],"extras":{"k":1}},
             {"name":"a","extensions":{"EXT_mesh_gpu_instancing":{"attributes":{}}}},
             {"name":"b","extensions":{"EXT_mesh_gpu_instancing":{},"KHR_node_visibility":{"visible":false}}},
             {"extensions":[]},{"extensions":[1]},{"extensions":true},{"extensions":false},{"extensions":2},
             {"extensions":0},{"extensions":"x"},{"extensions":""},{"extensions":null}, 7],
    "meshes":[{}],"skins":[{}],"materials":[{}],"textures":[{}],"images":[{"bufferView":0}],"samplers":[{}],"cameras":[{}],
    "extensionsUsed":["KHR_materials_emissive_strength","KHR_lights_punctual","KHR_texture_transform",5],
    "extensionsRequired":["KHR_draco_mesh_compression"],
    "accessors":[{"bufferView":0}],"bufferViews":[{"byteLength":4}],"buffers":[{"byteLength":4,"uri":"x.bin"}],
    "extras":{"a":1}})",
                                    std::vector<std::uint8_t>(4, 9));
  const std::vector<ClipToWrite> clips{one_clip()};
  JsonObject root = written_root(write_animation_glb(source, clips, true));
  // The members that stay keep their source order and "animations" is appended last.
  // "extensionsRequired" is missing because its only entry was removed, and a list emptied that
  // way is not written.
  EXPECT_EQ(keys_of(root), (std::vector<std::string>{"asset", "scene", "scenes", "nodes", "extensionsUsed", "accessors",
                                                     "bufferViews", "buffers", "extras", "animations"}));
  // "extensions" goes when nothing is left in it: node "a" loses it, while "b" keeps its
  // visibility entry. For values that are not objects, the empty list, true and 2 are removed,
  // while false, 0, the empty string and null stay, as do [1] and "x".
  EXPECT_EQ(text_of(root.get("nodes")),
            R"([{"name":"root","children":[1],"translation":[1,2,3],"extras":{"k":1}},{"name":"a"},)"
            R"({"name":"b","extensions":{"KHR_node_visibility":{"visible":false}}},)"
            R"({},{"extensions":[1]},{},{"extensions":false},{},{"extensions":0},{"extensions":"x"},{"extensions":""},)"
            R"({"extensions":null},7])");
  // The material, texture and required Draco extensions go with the data they describe. The lights
  // entry stays, and so does 5, which is not a name at all.
  EXPECT_EQ(text_of(root.get("extensionsUsed")), R"(["KHR_lights_punctual",5])");
  // Only the clip's accessors, numbered from 0; the image's view went with the images.
  EXPECT_EQ(root.get("accessors")->if_array()->size(), 2u);
  EXPECT_EQ(text_of(root.get("bufferViews")), R"([{"buffer":0,"byteOffset":0,"byteLength":32}])");
  EXPECT_EQ(text_of(root.get("buffers")), R"([{"byteLength":32}])");
  EXPECT_EQ(text_of(root.get("animations")->if_array()->at(0).get("samplers")),
            R"([{"input":0,"interpolation":"LINEAR","output":1}])");
}

// Unlike strip mode, keep mode neither filters these lists nor removes one that is empty.
TEST(WriteAnimationGlb, KeepModeLeavesTheExtensionListsAlone) {
  const ClipFile source = source_of(R"({"extensionsUsed":["KHR_draco_mesh_compression"],"extensionsRequired":[],
      "meshes":[{"primitives":[]}]})");
  JsonObject root = written_root(write_animation_glb(source, {}, false));
  EXPECT_EQ(text_of(root.get("extensionsUsed")), R"(["KHR_draco_mesh_compression"])");
  EXPECT_EQ(text_of(root.get("extensionsRequired")), "[]");
}

// "accessors", "bufferViews" and "buffers" are replaced in place, but the old "animations" is
// removed, whatever its type, and the new one goes to the end. In the second source "buffers"
// exists already and so stays first, ahead of the appended members.
TEST(WriteAnimationGlb, MemberOrder) {
  const ClipFile source = source_of(R"({"asset":{},"scene":0,"scenes":[],"nodes":[{}],"animations":5,"meshes":[],
      "accessors":[],"bufferViews":[],"buffers":[]})");
  const std::vector<ClipToWrite> clips{one_clip()};
  EXPECT_EQ(keys_of(written_root(write_animation_glb(source, clips, false))),
            (std::vector<std::string>{"asset", "scene", "scenes", "nodes", "meshes", "accessors", "bufferViews",
                                      "buffers", "animations"}));
  // Missing members are appended: accessors first, then bufferViews and buffers.
  const ClipFile bare = source_of(R"({"buffers":[],"asset":{}})");
  EXPECT_EQ(keys_of(written_root(write_animation_glb(bare, clips, false))),
            (std::vector<std::string>{"buffers", "asset", "accessors", "bufferViews", "animations"}));
}

// Accessor 0 serves only the old animation, so it is dropped, then the view that only it used, and
// with that the last of the bytes.
TEST(WriteAnimationGlb, NoClipsAndNoViews) {
  const ClipFile source =
      source_of(R"({"asset":{},"bufferViews":[{"byteLength":8}],"buffers":[{"byteLength":8},{"byteLength":2}],
      "animations":[{"samplers":[{"input":0}]}],"accessors":[{"bufferView":0}]})",
                std::vector<std::uint8_t>(8, 1));
  auto glb = write_animation_glb(source, {}, false);
  // No accessor and no byte left: an empty "accessors" and a buffer of 0 bytes are not valid glTF.
  EXPECT_EQ(keys_of(written_root(glb)), (std::vector<std::string>{"asset"}));
  // 20 is the 12-byte GLB header plus the 8-byte header of the JSON chunk, whose length is stored
  // at offset 12. A BIN chunk would make the file longer than this sum.
  EXPECT_EQ(glb->size(), 20 + testing::le32_at(*glb, 12));  // no BIN chunk
  // Accessors without data still make a list, and the buffer stays with the bytes.
  const ClipFile zeros = source_of(R"({"meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}],
      "accessors":[{"count":3}]})");
  JsonObject root = written_root(write_animation_glb(zeros, {}, false));
  EXPECT_EQ(keys_of(root), (std::vector<std::string>{"meshes", "accessors"}));
  // The 3 bytes of the image's view are padded to 4, the next multiple of four.
  const ClipFile bytes = source_of(R"({"images":[{"bufferView":0}],"bufferViews":[{"byteLength":3}]})");
  // The animation region starts aligned, even when it stays empty.
  EXPECT_EQ(text_of(written_root(write_animation_glb(bytes, {}, false)).get("buffers")), R"([{"byteLength":4}])");
}

// The view on the second buffer is used by nothing and is dropped, and the external buffer goes
// with it. The remaining view keeps its members in order and gets its new byteOffset at the end.
TEST(WriteAnimationGlb, TwoBuffersWithEveryViewOnTheFirst) {
  const ClipFile source = source_of(R"({"meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}],
      "accessors":[{"bufferView":0}],"bufferViews":[{"buffer":0,"byteLength":4},{"buffer":1,"byteLength":4}],
      "buffers":[{"byteLength":4},{"byteLength":4,"uri":"b.bin"}]})",
                                    std::vector<std::uint8_t>{1, 2, 3, 4});
  JsonObject root = written_root(write_animation_glb(source, {}, false));
  EXPECT_EQ(text_of(root.get("buffers")), R"([{"byteLength":4}])");
  EXPECT_EQ(text_of(root.get("bufferViews")), R"([{"buffer":0,"byteLength":4,"byteOffset":0}])");
}

TEST(WriteAnimationGlb, ValuesAreWrittenAfresh) {
  const ClipFile source = source_of(R"({"asset":{"version":"\u0032.0","x":[1.0, 1.0, 1.0],"y":1e2}})");
  auto glb = write_animation_glb(source, {}, false);
  ASSERT_TRUE(glb.ok());
  EXPECT_EQ(testing::glb_json_text(*glb), R"({"asset":{"version":"2.0","x":[1,1,1],"y":100}} )");
  // The same inputs give the same bytes.
  const std::vector<ClipToWrite> clips{one_clip()};
  const ClipFile meshes = source_of(kEightAccessors);
  EXPECT_EQ(*write_animation_glb(meshes, clips, false), *write_animation_glb(meshes, clips, false));
}

// A bad track is left out on its own and the clip's other tracks are still written; a clip with no
// track left is not written at all.
TEST(WriteAnimationGlb, TracksNoReaderCouldTakeAreLeftOut) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  ClipToWrite mixed = one_clip("mixed");
  AnimChannel no_keys = mixed.channels[0];
  no_keys.times.clear();
  no_keys.values.clear();
  AnimChannel nan_time = mixed.channels[0];
  nan_time.times = {0, nan};
  AnimChannel infinite_time = mixed.channels[0];
  infinite_time.times = {0, std::numeric_limits<double>::infinity()};
  AnimChannel weights = mixed.channels[0];
  weights.path = {TargetPath::Weights{}};
  weights.values = {0.5, 1};
  weights.components = 1;
  mixed.channels = {no_keys, mixed.channels[0], nan_time, infinite_time, weights};
  ClipToWrite emptied = one_clip("emptied");
  emptied.channels = {no_keys};
  const std::vector<ClipToWrite> clips{emptied, mixed, ClipToWrite{"none", {}, std::nullopt}};
  const ClipFile source = source_of(R"({"nodes":[{}]})");

  std::vector<std::string> left_out;
  // The reasons follow the order of clips and of channels within them. The clip "none" has no
  // track to name and so adds nothing.
  JsonObject kept = written_root(write_animation_glb(source, clips, false, &left_out));
  // Each track left out is named, with why: a save says what its file lacks.
  EXPECT_EQ(left_out, (std::vector<std::string>{"emptied: hip translation is left out — it has no keys",
                                                "mixed: hip translation is left out — it has no keys",
                                                "mixed: hip translation is left out — a key time is not a finite "
                                                "number",
                                                "mixed: hip translation is left out — a key time is not a finite "
                                                "number"}));
  const JsonArray& animations = *kept.get("animations")->if_array();
  ASSERT_EQ(animations.size(), 1u);
  EXPECT_EQ(text_of(animations[0].get("name")), R"("mixed")");
  // Samplers are numbered over the tracks that are written: the good translation is channel 1 of
  // five in the input but gets sampler 0, and the weights get 1.
  EXPECT_EQ(
      text_of(animations[0].get("channels")),
      R"([{"sampler":0,"target":{"node":0,"path":"translation"}},{"sampler":1,"target":{"node":0,"path":"weights"}}])");
  // Stripped, the weights have no mesh left to act on.
  JsonObject stripped = written_root(write_animation_glb(source, clips, true, &left_out));
  EXPECT_EQ(text_of(stripped.get("animations")->if_array()->at(0).get("channels")),
            R"([{"sampler":0,"target":{"node":0,"path":"translation"}}])");
  EXPECT_EQ(left_out.back(), "mixed: hip weights is left out — the meshes it morphs are stripped");
  // The list still held four entries from the call before. Five, not nine, shows that each call
  // replaces its contents.
  EXPECT_EQ(left_out.size(), 5u);
  // With nothing left to write there is no "animations" at all.
  const std::vector<ClipToWrite> nothing{emptied};
  EXPECT_FALSE(written_root(write_animation_glb(source, nothing, false)).get("animations"));
}

// The 28 bytes are the file header (12) and two chunk headers (8 each), and 288 is the JSON chunk.
// GLB stores its total length in 32 bits, so anything from 2^32 bytes up cannot be expressed. The
// source holds none of the claimed bytes, so the size has to come from the declared lengths.
TEST(WriteAnimationGlb, AFileTooLargeForAGlbIsRefusedBeforeItIsMade) {
  // A few hundred bytes of JSON claiming two views of 2 GiB each: 28 + 288 + 2^32 bytes.
  const ClipFile source = source_of(R"({"meshes":[{"primitives":[{"attributes":{"POSITION":0,"NORMAL":1}}]}],
      "accessors":[{"bufferView":0},{"bufferView":1}],
      "bufferViews":[{"byteLength":2147483648},{"byteLength":2147483648}]})");
  EXPECT_EQ(write_animation_glb(source, {}, false).error(),
            "the written file would be 4294967612 bytes, more than a .glb can hold");
  // The same views in strip mode are gone with the meshes' accessors.
  EXPECT_TRUE(write_animation_glb(source, {}, true).ok());
}

// Errors found while laying out views or encoding a clip reach the caller with their text
// unchanged.
TEST(WriteAnimationGlb, FaultsOfTheLayoutComeThrough) {
  const ClipFile missing = source_of(R"({"images":[{"bufferView":2}],"bufferViews":[]})");
  EXPECT_EQ(write_animation_glb(missing, {}, false).error(), "bufferView 2 is missing");
  ClipToWrite bad = one_clip();
  bad.channels[0].components = 7;
  const std::vector<ClipToWrite> clips{bad};
  EXPECT_EQ(write_animation_glb(source_of("{}"), clips, false).error(), "unsupported component count: 7");
}

// The map is indexed by old number and holds the new one, with -1 for a dropped accessor: 0 stays
// 0, 1 is gone, 2 becomes 1. Minus zero counts as index 0 and is rewritten as plain 0. The string
// "2" is refused although 2 has an entry, and a refused value is left as it was.
TEST(RemapAccessorRef, ReplacesOnlyMappedIndexValues) {
  const AccessorMap map{0, -1, 1};
  JsonValue two(2), minus_zero(-0.0), one(1), text("2");
  ASSERT_TRUE(remap_accessor_ref(two, map).ok());
  EXPECT_EQ(text_of(&two), "1");
  ASSERT_TRUE(remap_accessor_ref(minus_zero, map).ok());
  EXPECT_EQ(text_of(&minus_zero), "0");
  EXPECT_EQ(remap_accessor_ref(one, map).error(), "accessor 1 is used by both geometry and animation");
  EXPECT_EQ(remap_accessor_ref(text, map).error(), "accessor 2 is used by both geometry and animation");
  EXPECT_EQ(text_of(&text), R"("2")");
}

}  // namespace
}  // namespace vantolin::core
