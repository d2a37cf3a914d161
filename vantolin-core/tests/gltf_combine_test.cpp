// Combining glTF models: what is stored once and what twice, renumbered references,
// notes and refusals, variants and extension lists, bounds and the row placement.
#include "vantolin-core/model/gltf/combine/combine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "vantolin-core/model/gltf/combine/bounds.h"
#include "vantolin-core/model/gltf/combine/merge.h"
#include "vantolin-core/tests/gltf_parts_fixture.h"

namespace vantolin::core {
namespace {

using testing::document_of;
using testing::json_object;
using testing::json_text;

// Combines small models built in memory and checks the resulting root, mostly as printed text, so
// indices and member order are part of the expectation. The expected numbers follow from two
// rules: an item that is not shared moves up by the count of items already stored, and each
// model's own nodes are followed by one extra node that carries its name and its placement. Later
// tests call the bounds and merge functions by themselves, because the row placement and the
// sharing of items are easier to pin down there. The helper here gives 0 both for a missing member
// and for one that is no array.
std::size_t count(const GltfDocument& d, const char* key) {
  const JsonValue* v = d.root.get(key);
  return v && v->if_array() ? v->if_array()->size() : 0;
}

// A JSON string prints with its quotes, so the bare word "absent" cannot be mistaken for a value.
std::string member(const GltfDocument& d, const char* key) {
  const JsonValue* v = d.root.get(key);
  return v ? json_text(*v) : "absent";
}

// Needs a root with a `nodes` array. The reference points into the document and is good only as
// long as that lives unchanged.
const JsonValue& node(const GltfDocument& d, std::size_t i) { return d.root.get("nodes")->if_array()->at(i); }

// One node with one triangle whose x runs from x0 to x1.
GltfDocument span_model(double x0, double x1, const std::string& node_extra = "") {
  // `node_extra` is spliced in right after the mesh member, so it has to start with a comma and
  // hold whole members. The corners are (x0,0,0), (x1,1,0) and (x0,0,1), so y and z run from 0 to
  // 1 whatever the x range.
  return document_of(R"({"asset":{"version":"2.0"},"scenes":[{"nodes":[0]}],"nodes":[{"mesh":0)" + node_extra +
                         R"(}],"meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}]})",
                     {testing::make_accessor(ElementType::Vec3, ComponentType::F32, {x0, 0, 0, x1, 1, 0, x0, 0, 1})});
}

// Takes the models by value because combining consumes them; a caller that still needs one passes
// a clone. A refusal fails the test without stopping it, and the empty model lets the remaining
// checks run. The error text is read only when the check fails.
CombinedModel combined(std::vector<NamedModel> models, const CombineOptions& options = {}) {
  auto result = combine_models(std::move(models), options);
  EXPECT_TRUE(result.ok()) << result.error();
  return result.ok() ? std::move(*result) : CombinedModel{};
}

TEST(GltfCombine, TwoCopiesShareImagesSamplersTextures) {
  const GltfDocument one = testing::two_top_nodes();
  // The option may change the number of materials and the references to them, and nothing else, so
  // all the other numbers are the same in both rounds.
  for (bool merge : {true, false}) {
    SCOPED_TRACE(merge);
    CombinedModel out = combined({{"copy", one.clone()}, {"copy", one.clone()}}, {.merge_materials = merge});
    const GltfDocument& d = out.document;
    EXPECT_TRUE(out.notes.empty());
    EXPECT_EQ(d.images.size(), 2u);
    EXPECT_EQ(count(d, "samplers"), 1u);
    EXPECT_EQ(count(d, "textures"), 2u);
    EXPECT_EQ(count(d, "materials"), merge ? 2u : 4u);
    EXPECT_EQ(count(d, "meshes"), 4u);
    // Accessors are not shared even between equal copies, unlike images, samplers and textures.
    EXPECT_EQ(d.accessors.size(), 2 * one.accessors.size());
    EXPECT_EQ(count(d, "nodes"), 8u);
    // Each copy brings three nodes of its own and gets one on top, which makes 8. The added ones
    // are 3 and 7, and only they are scene roots.
    EXPECT_EQ(member(d, "scenes"), R"([{"nodes":[3,7]}])");
    EXPECT_EQ(member(d, "scene"), "0");
    EXPECT_EQ(json_text(*node(d, 3).get("name")), "\"copy\"");
    // The second copy's nodes start at 4, so its top nodes 0 and 1 become 4 and 5, and its node 2,
    // a child of node 1, becomes 6.
    EXPECT_EQ(json_text(*node(d, 7).get("children")), "[4,5]");
    EXPECT_EQ(json_text(*node(d, 5).get("children")), "[6]");
    // The second copy's meshes, primitives' accessors and materials point at its own or the shared items.
    EXPECT_EQ(json_text(*node(d, 4).get("mesh")), "2");
    const JsonValue& primitive = d.root.get("meshes")->if_array()->at(3).get("primitives")->if_array()->at(0);
    // Material 1 of the second copy is the shared item 1 when materials are merged, and 1 + 2 = 3
    // when both sets are stored.
    EXPECT_EQ(json_text(*primitive.get("material")), merge ? "1" : "3");
    const JsonValue& first = one.root.get("meshes")->if_array()->at(1).get("primitives")->if_array()->at(0);
    // The offset is the accessor count of the first copy, so the expected index is worked out from
    // the source model instead of being written down.
    EXPECT_EQ(*primitive.get("attributes")->get("POSITION")->if_number(),
              one.accessors.size() + *first.get("attributes")->get("POSITION")->if_number());
    EXPECT_EQ(member(d, "textures"), R"([{"source":0,"sampler":0},{"source":1,"sampler":0}])");
  }
}

TEST(GltfCombine, NotesRefusalAndAsset) {
  // An empty list is refused with an error, not answered with an empty document.
  EXPECT_EQ(combine_models({}, {}).error(), "Nothing to combine.");

  // Scene 1 is the default one; a pointer channel takes its animation away but not the others.
  GltfDocument model = testing::animated_parts();
  model.root.insert("scene", JsonValue(1));
  // `json_object` parses objects only, so the array is wrapped in one and its member is cloned
  // out. The later lists are made in the same way.
  model.root.insert("scenes", json_object(R"({"s":[{"nodes":[0]},{"nodes":[2,1]}]})").get("s")->clone());
  model.root.insert("asset", json_object(R"({"version":"2.0","generator":"maker"})"));
  model.root.insert("extensionsUsed",
                    json_object(R"({"l":["KHR_animation_pointer","KHR_texture_transform"]})").get("l")->clone());
  JsonArray& animations = *model.root.get("animations")->if_array();
  // The animation is cloned first, so that the original stays without pointers and has to survive.
  // The pointer goes into every channel of the clone, and the clone is moved into the list only
  // after the last use of `channels`, which refers into it.
  JsonValue pointer = animations[0].clone();
  JsonArray& channels = *pointer.get("channels")->if_array();
  for (JsonValue& c : channels) {
    c.get("target")->if_object()->insert("extensions", json_object(R"({"KHR_animation_pointer":{"pointer":"/x"}})"));
  }
  animations.push_back(std::move(pointer));
  // Taken before the model is moved away. The cloned animation names the same accessors as the
  // original, so this count holds for the second model too.
  const std::size_t accessors_before = model.accessors.size();

  CombinedModel out = combined({{"anim", std::move(model)}, {"plain", testing::animated_parts()}});
  const GltfDocument& d = out.document;
  EXPECT_EQ(out.notes, (std::vector<std::string>{"anim: animations through KHR_animation_pointer are left out",
                                                 "anim: only its first scene is combined"}));
  // The first model's asset is taken over with its generator.
  EXPECT_EQ(member(d, "asset"), R"({"version":"2.0","generator":"maker"})");
  // The pointer extension leaves the list together with the animation that used it, while the
  // other entry stays.
  EXPECT_EQ(member(d, "extensionsUsed"), R"(["KHR_texture_transform"])");
  EXPECT_EQ(member(d, "extensionsRequired"), "absent");
  // Node 3 is the one added after the first model's nodes 0 to 2. Its children are the roots of
  // scene 1 in their own order, not those of scene 0.
  EXPECT_EQ(json_text(*node(d, 3).get("children")), "[2,1]");
  EXPECT_EQ(count(d, "animations"), 2u);
  // The two animations are the first model's kept one and the second model's, on their own nodes.
  EXPECT_EQ(json_text(*d.root.get("animations")->if_array()->at(1).get("channels")->if_array()->at(0).get("target")),
            R"({"node":5,"path":"translation"})");
  // Leaving out an animation adds and removes no accessors here, so the total is still twice the
  // count of one model.
  EXPECT_EQ(d.accessors.size(), 2 * accessors_before);

  // A first model without "asset" leaves the plain one; no pointer: animations unchanged.
  GltfDocument bare = span_model(0, 1);
  // `span_model` writes an asset, which has to be removed to reach this case. The second model is
  // not asked for one in its place.
  bare.root.remove("asset");
  CombinedModel plain = combined({{"bare", std::move(bare)}, {"anim", testing::animated_parts()}});
  EXPECT_EQ(member(plain.document, "asset"), R"({"version":"2.0"})");
  EXPECT_TRUE(plain.notes.empty());
  EXPECT_EQ(count(plain.document, "animations"), 1u);
}

TEST(GltfCombine, VariantsLightsAndExtensionLists) {
  // Both models are made from this one text, so every shift in the result comes from combining
  // alone. The mapping lists the variants 1 and 0 and two entries that are no index, "x" and 1.5.
  const std::string variant_model =
      R"({"extensionsUsed":["KHR_materials_variants","KHR_lights_punctual"],"extensionsRequired":["X_b"],"extensions":{"KHR_materials_variants":)"
      R"({"variants":[{"name":"red"},{"name":"blue"}],"other":1},"KHR_lights_punctual":{"lights":[{"type":"point"}]}},)"
      R"("scenes":[{"nodes":[0]}],"nodes":[{"mesh":0,"extensions":{"KHR_lights_punctual":{"light":0}}}],)"
      R"("meshes":[{"primitives":[{"attributes":{},"extensions":{"KHR_materials_variants":{"mappings":)"
      R"([{"material":0,"variants":[1,0,"x",1.5]}]}}}]}],"materials":[{"name":"m"}]})";
  CombinedModel out = combined({{"a", document_of(variant_model)}, {"b", document_of(variant_model)}});
  const GltfDocument& d = out.document;
  // Variants are lined up without merging equal names, so the list has four entries, and the
  // unknown member `other` is not carried over.
  EXPECT_EQ(json_text(*d.root.get("extensions")->get("KHR_materials_variants")),
            R"({"variants":[{"name":"red"},{"name":"blue"},{"name":"red"},{"name":"blue"}]})");
  const auto mapping = [&](std::size_t mesh) {
    return json_text(
        *d.root.get("meshes")->if_array()->at(mesh).get("primitives")->if_array()->at(0).get("extensions"));
  };
  // The entries that are no index are dropped even for the first model, whose numbers do not move.
  EXPECT_EQ(mapping(0), R"({"KHR_materials_variants":{"mappings":[{"material":0,"variants":[1,0]}]}})");
  // The second model's variants move up by the two already there: 1 and 0 become 3 and 2. The
  // material stays 0, because the two equal materials are stored once.
  EXPECT_EQ(mapping(1), R"({"KHR_materials_variants":{"mappings":[{"material":0,"variants":[3,2]}]}})");
  // Equal lights are stored twice, so the second model's node must name light 0 + 1 = 1. That node
  // is number 2, after the first model's node and the one added on top.
  EXPECT_EQ(json_text(*d.root.get("extensions")->get("KHR_lights_punctual")),
            R"({"lights":[{"type":"point"},{"type":"point"}]})");
  EXPECT_EQ(json_text(*node(d, 2).get("extensions")), R"({"KHR_lights_punctual":{"light":1}})");
  // Each name is listed once, in the order of first appearance.
  EXPECT_EQ(member(d, "extensionsUsed"), R"(["KHR_materials_variants","KHR_lights_punctual"])");
  EXPECT_EQ(member(d, "extensionsRequired"), R"(["X_b"])");

  // Searching the whole printed root covers the light list, the reference on the node and the
  // entry in `extensionsUsed` together. A leftover in one of them would name something that is
  // gone.
  CombinedModel dark = combined({{"a", document_of(variant_model)}}, {.drop_lights = true});
  const std::string text = json_text(dark.document.root);
  EXPECT_EQ(text.find("KHR_lights_punctual"), std::string::npos) << text;
}

TEST(GltfCombine, RowPlacement) {
  struct Case {
    const char* what;
    std::vector<std::pair<double, double>> spans;  // x range per model; NaN: no mesh
    double gap;
    // One entry for each scene root, in model order; "absent" means that a shift of zero is not
    // written.
    std::vector<std::string> translations;
  };
  // Serves twice: as the mark for a model without a mesh and as a gap that is not a number.
  const double none = std::numeric_limits<double>::quiet_NaN();
  // Each model is moved so that its box starts where the row has got to, and the row starts at 0.
  // In the first case the second box starts at 2 + 0.1 * 4 = 2.4, so the gap is a share of a width
  // and not a length. With gap 0 the box from 5 to 6 has to start at 2, which is a shift of -3. In
  // the last case the first box ends at 1, the empty model adds neither width nor gap, and the
  // third starts at 1 + 1 = 2.
  const Case cases[] = {
      {"widths 2 and 4", {{0, 2}, {0, 4}}, 0.1, {"absent", "[2.4,0,0]"}},
      {"one box from -1 to 3", {{-1, 3}}, 0.1, {"[1,0,0]"}},
      {"gap 0 touches", {{0, 2}, {5, 6}}, 0, {"absent", "[-3,0,0]"}},
      {"negative gap is 0", {{0, 2}, {5, 6}}, -1, {"absent", "[-3,0,0]"}},
      {"NaN gap is 0", {{0, 2}, {5, 6}}, none, {"absent", "[-3,0,0]"}},
      {"no mesh takes no room", {{1, 2}, {none, none}, {0, 1}}, 1, {"[-1,0,0]", "absent", "[2,0,0]"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<NamedModel> models;
    for (const auto& [x0, x1] : c.spans) {
      // NaN is not equal to itself, so the mark has to be tested with `isnan`.
      models.push_back({"m", std::isnan(x0) ? document_of(R"({"scenes":[{"nodes":[0]}],"nodes":[{"name":"empty"}]})")
                                            : span_model(x0, x1)});
    }
    CombinedModel out = combined(std::move(models), {.gap = c.gap});
    const JsonArray& scene_roots = *out.document.root.get("scenes")->if_array()->at(0).get("nodes")->if_array();
    // The loop below indexes both lists with the same number, so a wrong size has to stop the test
    // here.
    ASSERT_EQ(scene_roots.size(), c.translations.size());
    for (std::size_t i = 0; i < scene_roots.size(); ++i) {
      // The node is found through the scene's root list, since its number depends on how many
      // nodes the models before it have.
      const JsonValue* t = node(out.document, static_cast<std::size_t>(*scene_roots[i].if_number())).get("translation");
      EXPECT_EQ(t ? json_text(*t) : "absent", c.translations[i]) << i;
    }
  }
  // In a row these models would both be shifted, the first by 1, so the absence of any translation
  // shows that the placement was really left out.
  CombinedModel origin =
      combined({{"a", span_model(-1, 3)}, {"b", span_model(-1, 3)}}, {.placement = Placement::Origin});
  EXPECT_EQ(json_text(origin.document.root).find("translation"), std::string::npos);
}

// A model without nodes still gets its named node, with no children, and stays a scene root. It
// takes no room in the row, so the box from -1 to 0 is shifted by 1 as if it came first.
TEST(GltfCombine, ModelWithoutNodes) {
  CombinedModel out =
      combined({{"nothing", document_of(R"({"asset":{"version":"2.0"}})")}, {"box", span_model(-1, 0)}});
  EXPECT_EQ(member(out.document, "nodes"),
            R"([{"name":"nothing","children":[]},{"mesh":0},{"name":"box","children":[1],"translation":[1,0,0]}])");
  EXPECT_EQ(member(out.document, "scenes"), R"([{"nodes":[0,2]}])");
}

TEST(GltfBounds, WorldSpaceBoxes) {
  std::vector<std::uint64_t> root = {0};
  // A rotation of 90° about Z and scale 2 under a parent translation.
  GltfDocument turned = span_model(0, 1, R"(,"rotation":[0,0,0.7071067811865476,0.7071067811865476],"scale":[2,2,2])");
  // The turn maps (x, y) to (-y, x) and the scale doubles it, so the corner (1,1,0) lands on
  // (-2,2,0). The quaternion holds rounded values, hence the tolerance in the checks.
  auto box = model_bounds(turned, root);
  ASSERT_TRUE(box);
  EXPECT_NEAR(box->min[0], -2, 1e-12);
  EXPECT_NEAR(box->max[0], 0, 1e-12);
  EXPECT_NEAR(box->max[1], 2, 1e-12);
  EXPECT_NEAR(box->max[2], 2, 1e-12);

  // 7 values make 2 points; a NaN y keeps the point's x and z.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  GltfDocument odd = span_model(0, 0);
  // The accessor is a scalar one, yet its values are read in threes: (1, NaN, -3) and (2, 5, 4),
  // with the 100 left over. The NaN counts for neither end of y, so both are 5.
  odd.accessors[0] = testing::make_accessor(ElementType::Scalar, ComponentType::F32, {1, nan, -3, 2, 5, 4, 100});
  box = model_bounds(odd, root);
  ASSERT_TRUE(box);
  EXPECT_EQ(box->min, (std::array<double, 3>{1, 5, -3}));
  EXPECT_EQ(box->max, (std::array<double, 3>{2, 5, 4}));

  // A tree without a mesh has no box at all, which differs from a box of size zero. A root index
  // beyond the node list gives the same answer.
  EXPECT_FALSE(model_bounds(document_of(R"({"nodes":[{"name":"x"}]})"), root));
  EXPECT_FALSE(model_bounds(span_model(0, 1), std::vector<std::uint64_t>{5}));
}

TEST(GltfBounds, DepthLimitAndLoops) {
  // A chain of 258 nodes, each one up by 1 in x, the last one holding the mesh; rooted at
  // node 1 it is 256 levels deep, at node 0 it is 257.
  std::string nodes;
  // Nodes 0 to 256 name the next one as their child, and node 257 holds the mesh instead, a single
  // point at the origin.
  for (int i = 0; i < 258; ++i) {
    nodes += (i ? "," : "") + std::string(R"({"translation":[1,0,0])") +
             (i < 257 ? ",\"children\":[" + std::to_string(i + 1) + "]}" : ",\"mesh\":0}");
  }
  GltfDocument chain =
      document_of(R"({"nodes":[)" + nodes + R"(],"meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}]})",
                  {testing::make_accessor(ElementType::Vec3, ComponentType::F32, {0, 0, 0})});
  // The only mesh lies one level too deep, so nothing is found and there is no box.
  EXPECT_FALSE(model_bounds(chain, std::vector<std::uint64_t>{0}));
  auto deep = model_bounds(chain, std::vector<std::uint64_t>{1});
  ASSERT_TRUE(deep);
  // Nodes 1 to 257 each add 1 in x, which moves the point to 257.
  EXPECT_EQ(deep->min[0], 257);

  // Each node lists itself twice: doubling at every level would never finish.
  GltfDocument loop = span_model(0, 1);
  loop.root.get("nodes")->if_array()->at(0).if_object()->insert("children",
                                                                json_object(R"({"c":[0,0]})").get("c")->clone());
  auto box = model_bounds(loop, std::vector<std::uint64_t>{0});
  ASSERT_TRUE(box);
  // Without a transform every repeat covers the same space, so the box stays that of one triangle.
  EXPECT_EQ(box->max[0], 1);
  // The same with a translation: the matrix changes at every level, the walk still ends.
  loop.root.get("nodes")->if_array()->at(0).if_object()->insert("translation",
                                                                json_object(R"({"t":[1,0,0]})").get("t")->clone());
  // The first visit moves the triangle to start at 1, and deeper repeats only go further up in x.
  // The lower end is therefore the same however many repeats are walked, which is why it is the
  // one checked.
  box = model_bounds(loop, std::vector<std::uint64_t>{0});
  ASSERT_TRUE(box);
  EXPECT_EQ(box->min[0], 1);
}

TEST(GltfMerge, EqualItemsAreStoredOnce) {
  JsonObject result = json_object(R"({"samplers":[{"magFilter":9728}]})");
  const JsonObject model =
      json_object(R"({"samplers":[{"magFilter":9729},{"magFilter":9728,"name":"n"},{"magFilter":9729}]})");
  // The returned list gives the new index for each incoming item. The first is new and becomes 1,
  // the second has an extra name and becomes 2, and the third equals the one just added, so items
  // are also compared with those of their own model.
  EXPECT_EQ(merge_kind_items(result, model, ItemKind::Samplers, values_equal), (std::vector<std::uint64_t>{1, 2, 1}));
  EXPECT_EQ(json_text(result), R"({"samplers":[{"magFilter":9728},{"magFilter":9729},{"magFilter":9728,"name":"n"}]})");
  // Without a comparison function everything is appended, here after the three items already
  // stored.
  EXPECT_EQ(merge_kind_items(result, model, ItemKind::Samplers, nullptr), (std::vector<std::uint64_t>{3, 4, 5}));

  JsonObject empty;
  // With nothing to add, the result must not gain an empty list under the key.
  EXPECT_TRUE(merge_kind_items(empty, JsonObject(), ItemKind::Meshes, nullptr).empty());
  EXPECT_FALSE(empty.get("meshes"));

  // Only the name at the top level is ignored, whether it differs or is missing. An empty `extras`
  // or a name further down makes the materials different.
  const JsonValue plain = json_object(R"({"name":"a","pbrMetallicRoughness":{"metallicFactor":0}})");
  for (const auto& [other, equal] : std::vector<std::pair<const char*, bool>>{
           {R"({"name":"b","pbrMetallicRoughness":{"metallicFactor":0}})", true},
           {R"({"pbrMetallicRoughness":{"metallicFactor":0}})", true},
           {R"({"name":"a","pbrMetallicRoughness":{"metallicFactor":0},"extras":{}})", false},
           {R"({"name":"a","pbrMetallicRoughness":{"metallicFactor":0,"name":"x"}})", false}}) {
    EXPECT_EQ(materials_equal_but_names(plain, JsonValue(json_object(other))), equal) << other;
  }

  std::vector<GltfImage> images = {{.bytes = {1, 2, 3}, .mime_type = "image/png"}};
  std::vector<GltfImage> incoming = {
      {.bytes = {1, 2, 3}},
      {.members = json_object(R"({"name":"other"})"), .bytes = {1, 2, 3}, .mime_type = "image/png"},
      {.bytes = {1, 2}, .mime_type = "image/png"},
      {.bytes = {1, 2, 3}}};
  // The first image has the same bytes but no type, so it is stored as 1. The second matches image
  // 0 in bytes and type, and its differing name does not count. The third has other bytes and
  // becomes 2, and the fourth finds the one stored as 1.
  EXPECT_EQ(merge_images(images, std::move(incoming)), (std::vector<std::uint64_t>{1, 0, 2, 1}));
  ASSERT_EQ(images.size(), 3u);
  // The stored image keeps its own members; the name of the match is not taken over.
  EXPECT_TRUE(images[0].members.empty());
}

}  // namespace
}  // namespace vantolin::core
