// The material atlas: the factor bakes, composing with an edge border, and merging a model's
// materials into one "atlas" material with its UVs moved into each material's region.
#include "vantolin-core/model/gltf/atlas/atlas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "vantolin-core/model/gltf/atlas/bakes.h"
#include "vantolin-core/image/io/png_reader.h"
#include "vantolin-core/tests/gltf_atlas_fixture.h"

namespace vantolin::core {
namespace {

using testing::json_text;

// One RGBA texel in the same form as the bakes' output, so a 1×1 bake can be compared with it
// directly.
std::vector<std::uint8_t> texel(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) { return {r, g, b, a}; }

// The decoder handed to atlas_materials. Bytes that are not a readable PNG give nullopt, which the
// atlas reports as a note instead of failing; NotesAndRefusals depends on that.
std::optional<ChannelImage> decode(std::span<const std::uint8_t> bytes) {
  auto png = decode_png(bytes);
  if (!png) return std::nullopt;
  return ChannelImage{png->rgba, png->width, png->height};
}

TEST(AtlasBakes, FactorsAndAlphaModes) {
  // One texel for each of the 256 byte values. With all factors at 1 the bake must return every
  // value exactly, with no drift from converting to linear light and back.
  std::vector<std::uint8_t> all;
  for (int b = 0; b < 256; ++b)
    all.insert(all.end(), {std::uint8_t(b), std::uint8_t(b), std::uint8_t(b), std::uint8_t(b)});
  std::vector<std::uint8_t> same = all;
  same.push_back(7);  // a part texel stays as it is
  bake_factor_srgb(same, {1, 1, 1}, 1);
  same.pop_back();
  EXPECT_EQ(same, all);

  // An empty expected vector means that the map is not checked in that case, not that the bake
  // should return nothing.
  struct Case {
    const char* what;
    MaterialFactors factors;
    std::vector<std::uint8_t> in;  // one base colour texel; none: no texture
    std::vector<std::uint8_t> base, metallic_roughness, emissive;
  };
  MaterialFactors half_red;
  half_red.base_color = {0.5, 1, 1, 1};
  // No cutoff is set, so the default of 0.5 applies: 128/255 is about 0.502 and becomes fully
  // opaque, 127/255 is about 0.498 and becomes 0.
  MaterialFactors mask;
  mask.alpha_mode = MaterialAlphaMode::Mask;
  // The factor is applied before the cutoff test: 255 × 0.5 just reaches the cutoff, so the texel
  // is kept and its alpha ends at 255, not 128.
  MaterialFactors mask_half = mask;
  mask_half.base_color[3] = 0.5;
  MaterialFactors blend;
  blend.alpha_mode = MaterialAlphaMode::Blend;
  blend.base_color[3] = 0.5;
  // Metallic is stored as a linear value in the blue channel, so 0.5 gives 127.5, rounded to 128.
  // Emissive is a colour and is sRGB-encoded, so the same 0.5 gives 188.
  MaterialFactors metal;
  metal.metallic = 0.5;
  metal.emissive = {1, 0.5, 0};
  // Colour factors multiply in linear light: half of white encodes to 188 in sRGB, where
  // multiplying the bytes would give 128. Alpha is linear, so the blend case does give 128. In the
  // opaque case the texture's alpha of 3 is ignored and written as 255.
  const Case cases[] = {
      {"half red on white", half_red, {}, texel(188, 255, 255, 255), texel(255, 255, 255, 255), texel(0, 0, 0, 255)},
      {"mask keeps 128", mask, texel(9, 9, 9, 128), texel(9, 9, 9, 255), {}, {}},
      {"mask drops 127", mask, texel(9, 9, 9, 127), texel(9, 9, 9, 0), {}, {}},
      {"mask after alpha factor", mask_half, texel(9, 9, 9, 255), texel(9, 9, 9, 255), {}, {}},
      {"blend keeps alpha", blend, texel(9, 9, 9, 255), texel(9, 9, 9, 128), {}, {}},
      {"opaque", MaterialFactors{}, texel(9, 9, 9, 3), texel(9, 9, 9, 255), {}, {}},
      {"metallic and emissive factors", metal, {}, {}, texel(255, 255, 128, 255), texel(255, 188, 0, 255)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AtlasSlot slot{.factors = c.factors};
    if (!c.in.empty()) slot.base_color = ChannelImage{c.in, 1, 1};
    if (!c.base.empty()) {
      EXPECT_EQ(*bake_base_colour(slot, 1, 1), c.base);
    }
    if (!c.metallic_roughness.empty()) {
      EXPECT_EQ(*bake_metallic_roughness(slot, 1, 1), c.metallic_roughness);
    }
    if (!c.emissive.empty()) {
      EXPECT_EQ(*bake_emissive(slot, 1, 1), c.emissive);
    }
  }
  AtlasSlot plain;
  // Without a texture the bake fills in the neutral value: (128, 128, 255) is an unbent normal,
  // and white is no occlusion.
  EXPECT_EQ(*bake_normal(plain, 2, 1), (std::vector<std::uint8_t>{128, 128, 255, 255, 128, 128, 255, 255}));
  EXPECT_EQ(*bake_occlusion(plain, 1, 1), texel(255, 255, 255, 255));
  // A texture of another size is resampled to the region.
  plain.normal = ChannelImage{std::vector<std::uint8_t>(2 * 2 * 4, 60), 2, 2};
  // The 2×2 source is stretched to 4×3, so the result must hold 12 texels of four bytes. Only the
  // size is checked here.
  auto resized = bake_normal(plain, 4, 3);
  ASSERT_TRUE(resized.ok());
  EXPECT_EQ(resized->size(), 4u * 3 * 4);
}

TEST(AtlasBakes, ComposeRepeatsEdgesInsideTheAtlas) {
  // A 2×1 image (texels 1 and 2) at (0, 1) of a 5×3 atlas with a border of 1.
  std::vector<std::vector<std::uint8_t>> slots = {{1, 1, 1, 1, 2, 2, 2, 2}};
  // A channel without slots is left out of the result, so only the normal atlas comes back.
  const std::vector<ChannelMap> maps = {{"normal", slots}, {"occlusion", std::nullopt}};
  const RegionSize size[] = {{2, 1}};
  const RegionCorner corner[] = {{0, 1}};
  // The corner names the image itself, not its border. The border copies texel 2 into column 2 and
  // the row into rows 0 and 2; the column to the left would be at -1 and is cut off. Columns 3 and
  // 4 stay 0.
  auto atlases = compose_channel_atlases(maps, size, corner, 5, 3, 1);
  ASSERT_EQ(atlases.size(), 1u);
  EXPECT_EQ(atlases[0].first, "normal");
  std::string rows;
  // Takes the red byte of each texel as one digit, which works because the values here stay below
  // 10.
  for (std::size_t i = 0; i < atlases[0].second.size(); i += 4) rows += char('0' + atlases[0].second[i]);
  EXPECT_EQ(rows,
            "12200"
            "12200"
            "12200");
}

const JsonArray& primitives_of(const GltfDocument& d, std::size_t mesh) {
  return *d.root.get("meshes")->if_array()->at(mesh).get("primitives")->if_array();
}

// Follows the primitive's TEXCOORD_0 to its accessor and returns the values as u, v, u, v. It
// reads the index anew on each call because merging may point the primitive at another accessor.
std::vector<float> uvs(const GltfDocument& d, const JsonValue& primitive) {
  const Accessor& a =
      d.accessors.at(static_cast<std::size_t>(*primitive.get("attributes")->get("TEXCOORD_0")->if_number()));
  EXPECT_EQ(a.element_type, ElementType::Vec2);
  return read_accessor_elements(a);
}

TEST(Atlas, ThreeMaterialsBecomeOne) {
  GltfDocument d = testing::three_materials();
  // atlas_materials rewrites the document in place, so the original factors and images are kept
  // here to bake the expected texels.
  const GltfDocument source = d.clone();
  auto notes = atlas_materials(d, decode, {});
  ASSERT_TRUE(notes.ok()) << notes.error();
  ASSERT_FALSE(notes->empty());
  EXPECT_EQ(notes->front().rfind("3 materials made one: atlas ", 0), 0u) << notes->front();
  // The four maps are base colour, metallic-roughness, normal and emissive. No material has an
  // occlusion texture, so none is made for it.
  EXPECT_NE(notes->front().find(", 4 map(s)"), std::string::npos) << notes->front();
  EXPECT_EQ(notes->size(), 1u);
  // The factors are already baked into the texels. Those left out default to 1 in glTF, but
  // emissiveFactor defaults to 0 and must be written as 1, or the emissive map would show black.
  EXPECT_EQ(json_text(*d.root.get("materials")),
            R"([{"name":"atlas","normalTexture":{"index":2},"emissiveTexture":{"index":3},"emissiveFactor":[1,1,1],)"
            R"("pbrMetallicRoughness":{"baseColorTexture":{"index":0},"metallicRoughnessTexture":{"index":1}}}])");
  ASSERT_EQ(d.images.size(), 4u);  // the sources are gone
  EXPECT_EQ(json_text(d.images[0].members), R"({"name":"atlas_baseColor"})");
  // The nearest-filter sampler of the source gives way to one with linear filtering and clamping
  // to the edge, since repeating would wrap a region at the atlas border to the opposite side.
  EXPECT_EQ(json_text(*d.root.get("samplers")), R"([{"magFilter":9729,"minFilter":9987,"wrapS":33071,"wrapT":33071}])");
  auto atlas = decode_png(d.images[0].bytes);
  ASSERT_TRUE(atlas.ok());
  const double W = atlas->width, H = atlas->height;

  // Each box's UVs span exactly its region, whose texels are its baked base colour.
  const std::uint32_t sizes[3][2] = {{8, 8}, {16, 4}, {4, 4}};
  for (std::size_t mesh = 0; mesh < 3; ++mesh) {
    SCOPED_TRACE(mesh);
    const JsonValue& p = primitives_of(d, mesh).at(0);
    EXPECT_EQ(json_text(*p.get("material")), "0");
    const std::vector<float> uv = uvs(d, p);
    // The start values lie outside 0–1 on the far side, so the first UV replaces all four.
    float u0 = 2, v0 = 2, u1 = -1, v1 = -1;
    for (std::size_t i = 0; i + 1 < uv.size(); i += 2) {
      u0 = std::min(u0, uv[i]), u1 = std::max(u1, uv[i]), v0 = std::min(v0, uv[i + 1]), v1 = std::max(v1, uv[i + 1]);
    }
    // The region's corner is recovered from the smallest UV. Rounding is needed because a float UV
    // times the atlas size can land just below the whole texel, and truncating would then pick the
    // neighbour.
    const auto x = static_cast<std::uint32_t>(std::lround(u0 * W)), y = static_cast<std::uint32_t>(std::lround(v0 * H));
    EXPECT_EQ(std::lround((u1 - u0) * W), sizes[mesh][0]);
    EXPECT_EQ(std::lround((v1 - v0) * H), sizes[mesh][1]);
    AtlasSlot slot;
    slot.factors = read_material_factors(*source.root.get("materials")->if_array()->at(mesh).if_object());
    // Material C has no base colour texture, so its slot stays empty and the bake gives a plain
    // fill. Its 4×4 region size comes from its emissive map.
    if (mesh < 2) slot.base_color = decode(source.images[mesh == 0 ? 0 : 2].bytes);
    auto baked = bake_base_colour(slot, sizes[mesh][0], sizes[mesh][1]);
    ASSERT_TRUE(baked.ok());
    // Compared row by row, because a row of the atlas is wider than the region while the baked
    // image is tightly packed.
    for (std::uint32_t j = 0; j < sizes[mesh][1]; ++j) {
      ASSERT_EQ(std::memcmp(&atlas->rgba[((y + j) * atlas->width + x) * 4], &(*baked)[j * sizes[mesh][0] * 4],
                            sizes[mesh][0] * 4),
                0)
          << "row " << j;
    }
  }
}

TEST(Atlas, UvsOutsideTheUnitSquare) {
  GltfDocument d = testing::three_materials();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Box 0's corners: two outside (1.0002 and NaN), one just inside (1.00005).
  std::vector<double> uv = {1.0002, 0.5, nan, 0.5, 1.00005, 0.5, 0, 0, 1, 1, 0, 1, 1, 0, 0.5, 0.5};
  // The index is read from the primitive, and the accessor is then replaced in its place, so the
  // reference stays valid without touching the JSON.
  const std::size_t old =
      static_cast<std::size_t>(*primitives_of(d, 0).at(0).get("attributes")->get("TEXCOORD_0")->if_number());
  d.accessors[old] = testing::make_accessor(ElementType::Vec2, ComponentType::F32, uv);
  auto notes = atlas_materials(d, decode, {});
  ASSERT_TRUE(notes.ok()) << notes.error();
  // The NaN and 1.0002 are counted; 1.00005 falls within the tolerance for rounding noise and is
  // not.
  EXPECT_EQ(notes->back(), "2 UV(s) were outside 0–1 (a tiling texture) and are clamped to their region");
  const std::vector<float> moved = uvs(d, primitives_of(d, 0).at(0));
  // Entries 0, 4 and 8 are the u values of corners 0, 2 and 4. The last was exactly 1, so it marks
  // the region's right edge, and the uncounted 1.00005 must be clamped to it as well.
  EXPECT_EQ(moved[0], moved[4]);  // 1.0002 and 1.00005 both land on the region's edge
  // A NaN is counted as outside but passes through as NaN instead of being given a position.
  EXPECT_TRUE(std::isnan(moved[2]));
  EXPECT_EQ(moved[0], moved[8]);
}

TEST(Atlas, OneMaterialAndDefaultSlot) {
  GltfDocument d = testing::three_materials();
  for (std::size_t mesh = 0; mesh < 3; ++mesh) {
    // All three boxes now draw with material 2. What matters is the materials in use, not the
    // three in the list, so there is nothing to merge.
    d.root.get("meshes")
        ->if_array()
        ->at(mesh)
        .get("primitives")
        ->if_array()
        ->at(0)
        .if_object()
        ->insert("material", JsonValue(2));
  }
  const std::string before = json_text(d.root);
  auto notes = atlas_materials(d, decode, {});
  ASSERT_TRUE(notes.ok());
  EXPECT_EQ(*notes, std::vector<std::string>{"the model already draws with one material"});
  // The early return must leave the JSON as it was, including the two materials that no box uses.
  EXPECT_EQ(json_text(d.root), before);

  // Material 1 and primitives without one: the second region is white, its UVs at its centre.
  GltfDocument two = testing::three_materials();
  two.root.get("meshes")->if_array()->at(0).get("primitives")->if_array()->at(0).if_object()->remove("material");
  // Index 7 is past the three materials, so it is treated like a missing one. Boxes 0 and 2 share
  // a single default slot, which is why the note counts two materials and not three.
  two.root.get("meshes")
      ->if_array()
      ->at(2)
      .get("primitives")
      ->if_array()
      ->at(0)
      .if_object()
      ->insert("material", JsonValue(7));
  two.root.get("meshes")
      ->if_array()
      ->at(1)
      .get("primitives")
      ->if_array()
      ->at(0)
      .if_object()
      ->insert("material", JsonValue(1));
  auto two_notes = atlas_materials(two, decode, {.padding = 0});
  ASSERT_TRUE(two_notes.ok()) << two_notes.error();
  EXPECT_EQ(two_notes->front().rfind("2 materials made one: atlas ", 0), 0u) << two_notes->front();
  const std::vector<float> centre = uvs(two, primitives_of(two, 0).at(0));
  auto atlas = decode_png(two.images[0].bytes);
  ASSERT_TRUE(atlas.ok());
  // A slot without textures is one flat colour, so each of its UVs moves to the same point. The
  // centre keeps filtering away from neighbouring regions, which matters here as the padding is 0.
  for (std::size_t i = 0; i < centre.size(); i += 2) {
    EXPECT_EQ(centre[i], centre[0]);
    EXPECT_EQ(centre[i + 1], centre[1]);
  }
  // Truncation gives the texel that contains the point; rounding could step into the next one.
  const auto cx = static_cast<std::size_t>(centre[0] * atlas->width),
             cy = static_cast<std::size_t>(centre[1] * atlas->height);
  EXPECT_EQ(std::vector<std::uint8_t>(&atlas->rgba[(cy * atlas->width + cx) * 4],
                                      &atlas->rgba[(cy * atlas->width + cx) * 4 + 4]),
            texel(255, 255, 255, 255));
  EXPECT_EQ(json_text(*two.root.get("materials")->if_array()->at(0).get("pbrMetallicRoughness")),
            R"({"baseColorTexture":{"index":0},"metallicRoughnessTexture":{"index":1}})");
}

TEST(Atlas, NotesAndRefusals) {
  GltfDocument d = testing::three_materials();
  JsonArray& materials = *d.root.get("materials")->if_array();
  JsonObject& a = *materials[0].if_object();
  a.insert("extensions", testing::json_object(R"({"KHR_materials_clearcoat":{},"KHR_materials_sheen":{}})"));
  a.get("normalTexture")->if_object()->insert("scale", JsonValue(0.5));
  // A texCoord of 1 selects the second UV set, while only TEXCOORD_0 is moved into the regions, so
  // the mismatch has to be reported.
  a.get("normalTexture")->if_object()->insert("texCoord", JsonValue(1));
  materials[1]
      .get("pbrMetallicRoughness")
      ->get("baseColorTexture")
      ->if_object()
      ->insert("extensions", testing::json_object(R"({"KHR_texture_transform":{"scale":[2,2]}})"));
  // Three bytes that are no PNG make decode return nullopt for image 3, the emissive map of C. The
  // merge must still succeed.
  d.images[3].bytes = {1, 2, 3};
  auto notes = atlas_materials(d, decode, {});
  ASSERT_TRUE(notes.ok()) << notes.error();
  // The summary in front is skipped. The remaining notes follow the material order, and each names
  // its material, so their wording and sequence are both fixed here.
  EXPECT_EQ(
      std::vector<std::string>(notes->begin() + 1, notes->end()),
      (std::vector<std::string>{"A: KHR_materials_clearcoat, KHR_materials_sheen not carried into the single material",
                                "A: its normal scale or occlusion strength is not baked",
                                "A's normal map reads a second UV set; the atlas reads TEXCOORD_0",
                                "B's base colour's KHR_texture_transform is not carried into the atlas",
                                "C's emissive: its image could not be read, so the atlas has none there"}));

  // A 60000×1 and a 1×60000 map would ask for a 60000² region: refused before any bake.
  GltfDocument wide = testing::three_materials();
  const auto huge = [](std::span<const std::uint8_t> bytes) -> std::optional<ChannelImage> {
    const bool across = bytes.size() > 0 && bytes[0] == 'W';
    return ChannelImage{std::vector<std::uint8_t>(60000 * 4, 255), across ? 60000u : 1u, across ? 1u : 60000u};
  };
  // Images 0 and 1 are the base colour and normal map of material A. Its region takes the larger
  // width and the larger height of the two, so 60000×1 and 1×60000 ask for 60000×60000, about 14
  // GB per RGBA map if it were baked.
  wide.images[0].bytes = {'W'};
  wide.images[1].bytes = {'T'};
  auto refused = atlas_materials(wide, huge, {});
  ASSERT_FALSE(refused.ok());
  // The options are left at their defaults, so the message also fixes the default atlas size of
  // 4096.
  EXPECT_EQ(refused.error(), "The materials' textures do not fit in a 4096×4096 atlas: raise its size.");
  // Regions that each fit but not together: the packer's verdict, same words.
  GltfDocument crowded = testing::three_materials();
  // Every image decodes to 40×40, so each region fits a 64×64 atlas alone, but two side by side
  // need 80 texels even without a border.
  const auto big = [](std::span<const std::uint8_t>) -> std::optional<ChannelImage> {
    return ChannelImage{std::vector<std::uint8_t>(40 * 40 * 4, 255), 40, 40};
  };
  auto full = atlas_materials(crowded, big, {.atlas_size = 64});
  ASSERT_FALSE(full.ok());
  EXPECT_EQ(full.error(), "The materials' textures do not fit in a 64×64 atlas: raise its size.");
}

}  // namespace
}  // namespace vantolin::core
