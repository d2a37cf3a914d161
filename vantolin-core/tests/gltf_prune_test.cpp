// Pruning glTF documents to a set of nodes: what the kept nodes use stays and is renumbered,
// animations lose the channels and samplers of other nodes, unused items go.
#include "vantolin-core/model/gltf/combine/prune.h"

#include <gtest/gtest.h>

#include <string>

#include "vantolin-core/tests/gltf_fixture.h"

namespace vantolin::core {
namespace {

using testing::json_object;
using testing::json_text;

// Image i holds the single byte i, and as the test below reads value 4 from what was accessor 4,
// accessor i likewise holds its own number. After pruning, the content therefore tells which
// original item ended up at a new index, which the JSON alone cannot show.
GltfDocument with_images(std::string_view root, std::size_t images, std::size_t accessors = 0) {
  GltfDocument document = testing::document_of(root, testing::numbered_accessors(accessors));
  for (std::size_t i = 0; i < images; ++i) {
    document.images.push_back({.bytes = {static_cast<std::uint8_t>(i)}, .mime_type = "image/png"});
  }
  return document;
}

// Reads back the bytes that with_images planted, in list order. An image without bytes makes at(0)
// throw.
std::vector<std::uint8_t> image_tags(const GltfDocument& document) {
  std::vector<std::uint8_t> out;
  for (const GltfImage& image : document.images) out.push_back(image.bytes.at(0));
  return out;
}

// Two nodes each with a mesh, material, texture, image, sampler and accessor of its own,
// and one animation moving both.
constexpr std::string_view kTwoNodes =
    R"({"extensionsUsed":["KHR_animation_pointer","KHR_lights_punctual"],)"
    R"("scenes":[{"nodes":[0,1]}],"nodes":[{"name":"a","mesh":0,"camera":0},{"name":"b","mesh":1,)"
    R"("extensions":{"KHR_lights_punctual":{"light":0}}}],"cameras":[{"type":"a"}],)"
    R"("meshes":[{"primitives":[{"attributes":{"POSITION":0},"material":0}]},{"primitives":[{"attributes":{"POSITION":1},"material":1}]}],)"
    R"("materials":[{"pbrMetallicRoughness":{"baseColorTexture":{"index":0}}},{"emissiveTexture":{"index":1}}],)"
    R"("textures":[{"source":0,"sampler":0},{"source":1,"sampler":1}],"samplers":[{"magFilter":9728},{"magFilter":9729}],)"
    R"("animations":[{"channels":[{"sampler":0,"target":{"node":0,"path":"translation"}},{"sampler":1,"target":{"node":1,"path":"translation"}}],)"
    R"("samplers":[{"input":2,"output":3},{"input":2,"output":4}]}],)"
    R"("extensions":{"KHR_lights_punctual":{"lights":[{"type":"point"}]}}})";

// Node b is kept and becomes node 0, so each index on its path drops: mesh, material, texture,
// image and sampler 1 all turn into 0. Accessors 1 (positions), 2 (shared input) and 4 (b's
// output) survive in that order as 0, 1 and 2. The camera goes because only node a used it.
TEST(GltfPrune, RetainedNodesKeepWhatTheyUse) {
  GltfDocument second = with_images(kTwoNodes, 2, 5);
  retain_nodes(second, {false, true});
  EXPECT_EQ(json_text(second.root),
            R"({"extensionsUsed":["KHR_lights_punctual"],"scenes":[{"nodes":[0]}],"nodes":[{"name":"b","mesh":0,)"
            R"("extensions":{"KHR_lights_punctual":{"light":0}}}],)"
            R"("meshes":[{"primitives":[{"attributes":{"POSITION":0},"material":0}]}],)"
            R"("materials":[{"emissiveTexture":{"index":0}}],"textures":[{"source":0,"sampler":0}],)"
            R"("samplers":[{"magFilter":9729}],)"
            R"("animations":[{"channels":[{"sampler":0,"target":{"node":0,"path":"translation"}}],)"
            R"("samplers":[{"input":1,"output":2}]}],)"
            R"("extensions":{"KHR_lights_punctual":{"lights":[{"type":"point"}]}}})");
  EXPECT_EQ(image_tags(second), std::vector<std::uint8_t>{1});
  ASSERT_EQ(second.accessors.size(), 3u);
  // The count alone would not notice the wrong accessor surviving. New index 2 must hold the data
  // of old accessor 4, the output of b's sampler.
  EXPECT_EQ(read_accessor_f64(second.accessors[2]), std::vector<double>{4});

  GltfDocument first = with_images(kTwoNodes, 2, 5);
  // The flags cover one node of two, and a node without a flag counts as dropped. Node a still
  // uses the camera, so that list stays.
  retain_nodes(first, {true});  // short flags: node 1 goes, and its light with it
  EXPECT_EQ(json_text(first.root).find("KHR_lights_punctual"), std::string::npos) << json_text(first.root);
  EXPECT_NE(json_text(first.root).find(R"("cameras":[{"type":"a"}])"), std::string::npos);
  EXPECT_EQ(image_tags(first), std::vector<std::uint8_t>{0});

  // With no flags at all every node goes. The scene itself stays with an empty node list, and the
  // root's "extensions" object stays though its lights are gone.
  GltfDocument none = with_images(kTwoNodes, 2, 5);
  retain_nodes(none, {});
  EXPECT_EQ(json_text(none.root), R"({"scenes":[{"nodes":[]}],"extensions":{}})");
  EXPECT_TRUE(none.images.empty());
  EXPECT_TRUE(none.accessors.empty());
}

// Each row hangs an item on node 0 through a different kind of reference. A reference that marking
// missed would drop the item, and one that renumbering missed would keep its old index; comparing
// the whole root text catches both.
TEST(GltfPrune, MarkingReachesEveryKindOfReference) {
  struct Case {
    const char* name;
    std::string root;
    std::size_t images;
    const char* expect;  // the root after pruning with node 0 kept
    // Original indices of the surviving images, as image_tags reads them. In the webp row, image 2
    // of three is left, so the source becomes 0 while the tag is still 2.
    std::vector<std::uint8_t> images_left;
  };
  // A reference to something absent or dropped is removed from its owner: mesh 7 of two leaves a
  // bare node, and the skin loses both joint 1 and its "skeleton" key. In the variant row only
  // "material" goes from 1 to 0; "variants" indexes another list and must stay as it is.
  const Case cases[] = {
      {"mesh index past the meshes", R"({"nodes":[{"mesh":7}],"meshes":[{},{}]})", 0, R"({"nodes":[{}]})", {}},
      {"material only through a variant mapping",
       R"({"nodes":[{"mesh":0}],"meshes":[{"primitives":[{"extensions":{"KHR_materials_variants":{"mappings":[{"material":1,"variants":[0]}]}}}]}],)"
       R"("materials":[{"name":"m0"},{"name":"m1"}]})",
       0,
       R"({"nodes":[{"mesh":0}],"meshes":[{"primitives":[{"extensions":{"KHR_materials_variants":{"mappings":[{"material":0,"variants":[0]}]}}}]}],)"
       R"("materials":[{"name":"m1"}]})",
       {}},
      {"image only through an extension's source",
       R"({"nodes":[{"mesh":0}],"meshes":[{"primitives":[{"material":0}]}],"materials":[{"normalTexture":{"index":0}}],)"
       R"("textures":[{"extensions":{"EXT_texture_webp":{"source":2}}}]})",
       3,
       R"({"nodes":[{"mesh":0}],"meshes":[{"primitives":[{"material":0}]}],"materials":[{"normalTexture":{"index":0}}],)"
       R"("textures":[{"extensions":{"EXT_texture_webp":{"source":0}}}]})",
       {2}},
      {"texture inside a material extension",
       R"({"nodes":[{"mesh":0}],"meshes":[{"primitives":[{"material":0}]}],)"
       R"("materials":[{"extensions":{"KHR_materials_sheen":{"sheenColorTexture":{"index":1}}}}],"textures":[{"source":0},{"source":1}]})",
       2,
       R"({"nodes":[{"mesh":0}],"meshes":[{"primitives":[{"material":0}]}],)"
       R"("materials":[{"extensions":{"KHR_materials_sheen":{"sheenColorTexture":{"index":0}}}}],"textures":[{"source":0}]})",
       {1}},
      {"skin of a kept node keeps joints only where kept",
       R"({"nodes":[{"skin":0},{}],"skins":[{"joints":[0,1],"skeleton":1}]})",
       0,
       R"({"nodes":[{"skin":0}],"skins":[{"joints":[0]}]})",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GltfDocument document = with_images(c.root, c.images);
    // One flag is enough for every row, since the nodes after node 0 count as dropped. The skin
    // row depends on this to lose node 1.
    retain_nodes(document, {true});
    EXPECT_EQ(json_text(document.root), c.expect);
    EXPECT_EQ(image_tags(document), c.images_left);
  }
}

TEST(GltfPrune, AnimationsKeepTheChannelsAndSamplersOfKeptNodes) {
  // Samplers 1 and 3 are the ones that kept channels use; they keep their order and become 0 and
  // 1, so the first channel goes from sampler 3 to 1. The channel without a sampler stays, while
  // the one without a target node goes.
  JsonValue animation = JsonValue(json_object(
      R"({"name":"walk","channels":[{"sampler":3,"target":{"node":0}},{"sampler":0,"target":{"node":1}},)"
      R"({"sampler":1,"target":{"node":2}},{"target":{"node":0}},{"sampler":3,"target":{"path":"pointer"}}],)"
      R"("samplers":[{"i":0},{"i":1},{"i":2},{"i":3}]})"));
  const std::vector<bool> keep = {true, false, true};
  EXPECT_TRUE(prune_animation(keep, animation));
  // Node numbers are left alone here: the target stays 2 although node 1 is not kept.
  // prune_animation renumbers samplers only, so node indices have to be remapped separately.
  EXPECT_EQ(json_text(animation),
            R"({"name":"walk","channels":[{"sampler":1,"target":{"node":0}},{"sampler":0,"target":{"node":2}},)"
            R"({"target":{"node":0}}],"samplers":[{"i":1},{"i":3}]})");

  struct Case {
    const char* animation;
    bool kept;
    const char* after;  // when kept
  };
  // An animation survives only if a kept channel names a sampler by number. A missing sampler or
  // the string "0" does not count, while 5 does even though no such sampler exists. A value that
  // is not an object is refused as well.
  const Case cases[] = {
      {R"({"channels":[{"sampler":0,"target":{"node":1}}],"samplers":[{}]})", false, ""},
      {R"({"channels":[{"target":{"node":0}}],"samplers":[{}]})", false, ""},
      {R"({"channels":[{"sampler":"0","target":{"node":0}}]})", false, ""},
      {R"([1])", false, ""},
      // A sampler past the list: the channel loses it; a missing list becomes empty.
      {R"({"channels":[{"sampler":5,"target":{"node":0}}]})", true,
       R"({"channels":[{"target":{"node":0}}],"samplers":[]})"},
  };
  for (const Case& c : cases) {
    auto parsed = parse_json(c.animation);
    ASSERT_TRUE(parsed.ok());
    JsonValue a = std::move(parsed->value);
    EXPECT_EQ(prune_animation(keep, a), c.kept) << c.animation;
    // The content is compared only for a kept animation; what a refused one looks like afterwards
    // is not fixed by this test.
    if (c.kept) {
      EXPECT_EQ(json_text(a), c.after);
    }
  }

  // In order: a node whose flag is off, a node past the three flags, a number that is no index, a
  // target that is no object, and a channel that is no object. Each must give false rather than
  // read outside the flags.
  const char* channel_cases[] = {R"({"target":{"node":1}})", R"({"target":{"node":3}})", R"({"target":{"node":-0.5}})",
                                 R"({"target":5})", R"(7)"};
  for (const char* c : channel_cases) {
    EXPECT_FALSE(channel_target_kept(keep, parse_json(c)->value)) << c;
  }
  // Negative zero equals zero, so it names node 0, unlike the -0.5 above.
  EXPECT_TRUE(channel_target_kept(keep, parse_json(R"({"target":{"node":-0}})")->value));
}

TEST(GltfPrune, PruneUnusedOfAFullyUsedDocumentChangesNoIndex) {
  GltfDocument document = with_images(kTwoNodes, 2, 5);
  const std::string before = json_text(document.root);
  prune_unused(document);
  // Only the animation pointer listing goes; every item keeps its index.
  std::string expect = before;
  // The 24 characters are the quoted name (23) and its comma, so the remaining list is still valid
  // JSON.
  expect.replace(expect.find(R"("KHR_animation_pointer",)"), 24, "");
  EXPECT_EQ(json_text(document.root), expect);
  // The parentheses keep the macro from splitting its arguments at the comma inside the braces.
  EXPECT_EQ(image_tags(document), (std::vector<std::uint8_t>{0, 1}));
  EXPECT_EQ(document.accessors.size(), 5u);

  // Only mesh 1 hangs on a node, so it becomes mesh 0 and its accessor 1 becomes accessor 0. The
  // material, texture, sampler and image are used by nothing that stays, and the empty camera list
  // goes too. The animation's only channel has no target node, so the animation is dropped and
  // accessor 2 with it.
  GltfDocument unused = with_images(
      R"({"nodes":[{"mesh":1}],"meshes":[{"primitives":[{"attributes":{"POSITION":0}}]},{"primitives":[{"attributes":{"POSITION":1}}]}],)"
      R"("cameras":[],"materials":[{}],"textures":[{"source":0}],"samplers":[{}],)"
      R"("animations":[{"channels":[{"sampler":0,"target":{"path":"pointer"}}],"samplers":[{"input":2,"output":2}]}]})",
      1, 3);
  prune_unused(unused);
  EXPECT_EQ(json_text(unused.root),
            R"({"nodes":[{"mesh":0}],"meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}]})");
  EXPECT_TRUE(unused.images.empty());
  ASSERT_EQ(unused.accessors.size(), 1u);
  // The value 1 shows that the accessor left is the second mesh's, not the first's moved nowhere.
  EXPECT_EQ(read_accessor_f64(unused.accessors[0]), std::vector<double>{1});
}

}  // namespace
}  // namespace vantolin::core
