// The canonical form of written glTF roots: member order, defaults, extension lists.
#include <gtest/gtest.h>

#include <string>

#include "vantolin-core/model/gltf/write/write.h"
#include "vantolin-core/tests/gltf_fixture.h"

namespace vantolin::core {
namespace {

using testing::json_object;
using testing::json_text;

// Parses glTF roots, brings them into canonical form and compares the printed text, so the order
// of members counts as much as their values. A table of input and output pairs drives the first
// test, which also feeds each result through the same helper again. The other two tests call the
// steps for member order and texture infos directly, on objects that are no glTF roots.
std::string canonical(std::string_view root_text) {
  JsonObject root = json_object(root_text);
  return json_text(canonicalize_gltf_json(root));
}

// The output is compared as a string, so it must be written just as `json_text` prints it: no
// spaces, and members in their final order.
struct Case {
  const char* what;
  const char* input;
  const char* output;
};

// Some defaults are taken out and others written in. "OPAQUE", a false `doubleSided` and a unit
// scale go, while a mask gets its cutoff 0.5, a primitive its mode 4 and a sampler both wraps. A
// default is dropped only when the whole value has the right shape: the emissive factor [-0,0,0]
// goes because -0 equals 0, but [0,0] stays for being one number short, and so does a translation
// of four zeros.
const Case kCases[] = {
    {"opaque, one-sided material", R"({"materials":[{"name":"m","alphaMode":"OPAQUE","doubleSided":false}]})",
     R"({"materials":[{"name":"m","pbrMetallicRoughness":{}}]})"},
    {"mask gets its cutoff after alphaMode", R"({"materials":[{"doubleSided":true,"alphaMode":"MASK"}]})",
     R"({"materials":[{"alphaMode":"MASK","alphaCutoff":0.5,"doubleSided":true,"pbrMetallicRoughness":{}}]})"},
    {"blend keeps its cutoff", R"({"materials":[{"alphaCutoff":0.25,"alphaMode":"BLEND"}]})",
     R"({"materials":[{"alphaMode":"BLEND","alphaCutoff":0.25,"pbrMetallicRoughness":{}}]})"},
    {"emissive factors",
     R"({"materials":[{"emissiveFactor":[0,0,0.0001]},{"emissiveFactor":[0,0]},{"emissiveFactor":[-0,0,0]}]})",
     R"({"materials":[{"pbrMetallicRoughness":{},"emissiveFactor":[0,0,0.0001]},)"
     R"({"pbrMetallicRoughness":{},"emissiveFactor":[0,0]},{"pbrMetallicRoughness":{}}]})"},
    {"metallic-roughness defaults and texture infos",
     R"({"materials":[{"pbrMetallicRoughness":{"metallicRoughnessTexture":{"texCoord":1,"index":1},"metallicFactor":1,)"
     R"("roughnessFactor":0.5,"baseColorFactor":[1,1,1,1],"baseColorTexture":{"extras":{},"texCoord":0,"index":2}}}]})",
     R"({"materials":[{"pbrMetallicRoughness":{"roughnessFactor":0.5,"baseColorTexture":{"index":2,"extras":{}},)"
     R"("metallicRoughnessTexture":{"index":1,"texCoord":1}}}]})"},
    {"normal and occlusion scales",
     R"({"materials":[{"occlusionTexture":{"strength":1,"index":3},"normalTexture":{"scale":1,"index":0},)"
     R"("emissiveTexture":{"scale":1,"index":4}},{"normalTexture":{"scale":0.5,"extras":{"a":1},"index":0,"texCoord":1},)"
     R"("occlusionTexture":{"strength":0.2,"index":1}}]})",
     R"({"materials":[{"pbrMetallicRoughness":{},"emissiveTexture":{"index":4},"normalTexture":{"index":0},)"
     R"("occlusionTexture":{"index":3}},{"pbrMetallicRoughness":{},"normalTexture":{"index":0,"texCoord":1,)"
     R"("extras":{"a":1},"scale":0.5},"occlusionTexture":{"index":1,"strength":0.2}}]})"},
    {"material member order, unknown members after, extensions last",
     R"({"materials":[{"extensions":{"KHR_x":{}},"zz":1,"occlusionTexture":{"index":0},"pbrMetallicRoughness":{"k":1},)"
     R"("emissiveFactor":[1,0,0],"doubleSided":true,"extras":{"e":1},"name":"m"}]})",
     R"({"materials":[{"name":"m","extras":{"e":1},"doubleSided":true,"pbrMetallicRoughness":{"k":1},)"
     R"("emissiveFactor":[1,0,0],"occlusionTexture":{"index":0},"zz":1,"extensions":{"KHR_x":{}}}]})"},
    {"members of the wrong kind stay as they are",
     R"({"materials":[7,{"alphaMode":5,"doubleSided":0,"pbrMetallicRoughness":3,"emissiveFactor":[0,0,"0"],)"
     R"("normalTexture":[{"scale":1}]}]})",
     R"({"materials":[7,{"alphaMode":5,"doubleSided":0,"pbrMetallicRoughness":3,"emissiveFactor":[0,0,"0"],)"
     R"("normalTexture":[{"scale":1}]}]})"},
    {"primitives get mode 4 after attributes",
     R"({"meshes":[{"weights":[],"primitives":[{"indices":0,"targets":[],"attributes":{"POSITION":1}},)"
     R"({"mode":4,"material":0,"attributes":{}},{"mode":0,"attributes":{}},3],"name":"m"}]})",
     R"({"meshes":[{"name":"m","primitives":[{"attributes":{"POSITION":1},"mode":4,"indices":0,"targets":[]},)"
     R"({"attributes":{},"mode":4,"material":0},{"attributes":{},"mode":0},3]}]})"},
    {"node defaults",
     R"({"nodes":[{"children":[],"scale":[1,1,1],"rotation":[0,0,0,1],"translation":[0,0,0,0],"name":"n"},)"
     R"({"mesh":0,"weights":[],"translation":[0,0,0],"scale":[1,2,1],"matrix":[1]}]})",
     R"({"nodes":[{"name":"n","translation":[0,0,0,0]},{"scale":[1,2,1],"matrix":[1],"mesh":0}]})"},
    {"texture samplers get both wraps", R"({"samplers":[{},{"wrapT":33071,"minFilter":9729,"name":"s"}]})",
     R"({"samplers":[{"wrapS":10497,"wrapT":10497},{"name":"s","minFilter":9729,"wrapS":10497,"wrapT":33071}]})"},
    {"animation samplers get linear interpolation last",
     R"({"animations":[{"channels":[{"target":{"path":"rotation","node":0},"sampler":0}],)"
     R"("samplers":[{"output":1,"input":0},{"interpolation":"STEP","input":2,"output":3}]}]})",
     R"({"animations":[{"samplers":[{"input":0,"output":1,"interpolation":"LINEAR"},)"
     R"({"input":2,"output":3,"interpolation":"STEP"}],"channels":[{"sampler":0,"target":{"node":0,"path":"rotation"}}]}]})"},
    {"cameras",
     R"({"cameras":[{"perspective":{"aspectRatio":1.5,"yfov":1,"zfar":100,"znear":0.1},"type":"perspective"},)"
     R"({"orthographic":{"ymag":2,"xmag":1,"zfar":10,"znear":0},"type":"orthographic","name":"o"}]})",
     R"({"cameras":[{"type":"perspective","perspective":{"znear":0.1,"zfar":100,"yfov":1,"aspectRatio":1.5}},)"
     R"({"name":"o","type":"orthographic","orthographic":{"znear":0,"zfar":10,"xmag":1,"ymag":2}}]})"},
    {"textures, skins and scenes; a scene without nodes gets none",
     R"({"textures":[{"sampler":0,"source":1,"name":"t"}],"skins":[{"joints":[1],"skeleton":1,"inverseBindMatrices":0}],)"
     R"("scenes":[{"name":"s"},{"nodes":[0],"extras":{}}]})",
     R"({"textures":[{"name":"t","source":1,"sampler":0}],"skins":[{"inverseBindMatrices":0,"skeleton":1,"joints":[1]}],)"
     R"("scenes":[{"name":"s"},{"extras":{},"nodes":[0]}]})"},
    {"extension lists sorted, repeats and non-strings dropped, empty lists gone",
     R"({"extensionsRequired":[7],"extensionsUsed":["KHR_b","KHR_a","KHR_b",7,"EXT_z"]})",
     R"({"extensionsUsed":["EXT_z","KHR_a","KHR_b"]})"},
    {"an extension list that is no array", R"({"extensionsUsed":"KHR_a","extensionsRequired":{}})", R"({})"},
    {"root order, unknown members after the known ones, extensions last",
     R"({"extensions":{"x":{}},"scene":0,"zz":1,"nodes":[{}],"scenes":[{"nodes":[0]}],"extras":{"a":1},)"
     R"("buffers":[{"byteLength":4}],"asset":{"version":"2.0","generator":"g"},"accessors":[{"count":1}],"yy":2})",
     R"({"asset":{"version":"2.0","generator":"g"},"extras":{"a":1},"accessors":[{"count":1}],"buffers":[{"byteLength":4}],)"
     R"("nodes":[{}],"scenes":[{"nodes":[0]}],"scene":0,"zz":1,"yy":2,"extensions":{"x":{}}})"},
    {"root members that hold nothing",
     R"({"asset":{"version":"2.0"},"extras":{},"a":null,"b":"","c":[],"images":[],"d":0,"e":false})",
     R"({"asset":{"version":"2.0"},"d":0,"e":false})"},
};

// The canonical form has to be a fixed point: a default that is written in must not be dropped or
// moved by the next run.
TEST(GltfCanonical, CasesAndRunningTwiceChangesNothing) {
  for (const Case& c : kCases) {
    const std::string once = canonical(c.input);
    EXPECT_EQ(once, c.output) << c.what;
    // The second run parses the printed text of the first, so this also covers the way through
    // text and back.
    EXPECT_EQ(canonical(once), once) << c.what;
  }
}

// The listed keys lead in the order of the list, the others follow in the order they had, and
// "extensions" closes. Here "c" and "a" come before "b", and "missing" adds nothing.
TEST(GltfCanonical, ReorderMembersKeepsTheInputAndThePropertyOrder) {
  // "7" is written before "2" in the text, yet both come out ahead of the named keys and in
  // ascending order. Neither the parse order nor the list given to `reorder_members` can change
  // that.
  const JsonObject object = json_object(R"({"b":1,"extensions":{},"7":0,"a":2,"c":3,"2":1})");
  const JsonObject reordered = reorder_members(object, {"c", "missing", "a"});
  // Array-index keys stay first, as in every JavaScript object.
  EXPECT_EQ(json_text(reordered), R"({"2":1,"7":0,"c":3,"a":2,"b":1,"extensions":{}})");
  // The input must still print in its own order, which shows that the reordering worked on a new
  // object.
  EXPECT_EQ(json_text(object), R"({"2":1,"7":0,"b":1,"extensions":{},"a":2,"c":3})");

  // Only the plain key "extensions" goes last; a key holding a lone surrogate is another key.
  JsonObject odd;
  // A lone surrogate has no valid UTF-8 form, so this key is built from UTF-16 units; the printed
  // text shows it as an escape. A comparison that lost the surrogate would take this key for
  // "extensions" as well.
  odd.insert_key(JsString::from_utf16(u"extensions\xD800"), 1);
  odd.insert("extensions", 2);
  // Added last but listed, so it moves to the front, and the two similar keys keep their order
  // behind it.
  odd.insert("z", 3);
  EXPECT_EQ(json_text(reorder_members(odd, {"z"})), R"({"z":3,"extensions\ud800":1,"extensions":2})");
}

TEST(GltfCanonical, TextureInfoUnderAnyKey) {
  // `strength` and `scale` at 1 and `texCoord` at 0 are defaults and go. The member `x` is 1 too
  // but stays, since it is the value of a scale or strength that is dropped, not just any 1.
  JsonObject holder = json_object(R"({"t":{"strength":1,"scale":1,"texCoord":0,"x":1,"extras":{},"index":5},"u":3})");
  // The third argument names a member beyond the common ones. In the input `x` stands before
  // `extras`, in the result after it, just as `scale` follows `extras` in the normal texture case
  // of the table.
  canonicalize_texture_info(holder, "t", "x");
  // The value under "u" is a number, not an object, and has to come through as 3.
  canonicalize_texture_info(holder, "u");
  // An absent key must be passed over without creating an empty entry, which the printed text
  // would show.
  canonicalize_texture_info(holder, "missing");
  EXPECT_EQ(json_text(holder), R"({"t":{"index":5,"extras":{},"x":1},"u":3})");
}

}  // namespace
}  // namespace vantolin::core
