// Draw textures: the image a texture draws, its sampler, one decode per image and one slot per
// texture in a build.
#include <gtest/gtest.h>

#include "vantolin-core/tests/gltf_fixture.h"
#include "vantolin-ui/draw/textures.h"
#include "vantolin-ui/tests/draw_fixture.h"

namespace vantolin::ui {
namespace {

using core::testing::json_object;

// A build context over a document with a 1 × 1 and a 2 × 1 image and the given textures.
struct Rig {
  // Declared before the context, which is initialised from it. The context refers to this document
  // and doesn't copy it: images added or renamed after construction are seen by later builds.
  core::GltfDocument document;
  DrawBuildContext context;
  explicit Rig(const std::string& textures, std::vector<std::vector<std::uint8_t>> images = {})
      : document(core::testing::document_of(
            R"({"textures":)" + textures +
            R"(,"samplers":[{"magFilter":9728,"minFilter":9984,"wrapS":33071,"wrapT":33648},{}]})")),
        context{document, {}, {}, {}, {}, {}, {}} {
    // The widths differ, 1 for image 0 and 2 for image 1, so the width of a built texture tells
    // which image was drawn.
    if (images.empty()) images = {testing::png_image(1, 1), testing::png_image(2, 1)};
    for (auto& bytes : images) document.images.push_back(testing::image_of(std::move(bytes)));
  }
};

// A whole-number WebP source wins over the plain one, and a fractional one falls back to it. A
// texture with no source, a source past the two images or a value that isn't an object gives no
// slot, and none of these adds a warning.
TEST(DrawTextures, TheWebpSourceComesFirst) {
  struct Case {
    const char* texture;
    std::optional<std::uint32_t> width;  // of the image drawn; none for no texture
  } cases[] = {
      {R"({"source":0,"extensions":{"EXT_texture_webp":{"source":1}}})", 2},
      {R"({"source":0,"extensions":{"EXT_texture_webp":{"source":1.5}}})", 1},
      {R"({"source":1})", 2},
      {R"({"sampler":0})", std::nullopt},
      {R"({"source":2})", std::nullopt},
      {R"(7)", std::nullopt},
  };
  for (const Case& c : cases) {
    Rig rig("[" + std::string(c.texture) + "]");
    const auto slot = build_draw_textures(rig.context, 0);
    ASSERT_EQ(slot.has_value(), c.width.has_value()) << c.texture;
    // The assertion above has matched the two optionals, so the expected width is present whenever
    // there is a slot.
    if (slot) {
      EXPECT_EQ(rig.context.assets.textures.at(*slot).width, *c.width) << c.texture;
    }
    EXPECT_TRUE(rig.context.warnings.empty()) << c.texture;
    EXPECT_FALSE(build_draw_textures(rig.context, 1)) << "past the end of textures";
  }
}

// Codes that are unknown or fractional, like 12345 and 9728.5, leave the default for their field.
// The min filter sets two fields: 9728 and 9729 give mip mode 2, 9984 and 9985 give 0, 9986 and
// 9987 give 1, and the even code of each pair also sets min_filter to 0.
TEST(DrawTextures, SamplersFromTheirGltfFilterAndWrapCodes) {
  struct Case {
    const char* sampler;
    SamplerKey want;
  } cases[] = {
      {R"({})", {}},
      {R"({"magFilter":9728,"minFilter":9728})", {.mip_mode = 2, .mag_filter = 0, .min_filter = 0}},
      {R"({"magFilter":9729,"minFilter":9729})", {.mip_mode = 2}},
      {R"({"magFilter":12345,"minFilter":9984})", {.mip_mode = 0, .min_filter = 0}},
      {R"({"minFilter":9985})", {.mip_mode = 0}},
      {R"({"minFilter":9986})", {.mip_mode = 1, .min_filter = 0}},
      {R"({"minFilter":9987,"wrapS":10497,"wrapT":10497})", {}},
      {R"({"minFilter":4294977024})", {.mip_mode = 2, .min_filter = 0}},  // 9728 in the low 32 bits
      {R"({"wrapS":33648})", {.address_u = 2}},
      {R"({"wrapS":33071,"wrapT":33648,"magFilter":9728.5})", {.address_u = 0, .address_v = 2}},
  };
  for (const Case& c : cases) {
    const auto sampler = json_object(c.sampler);
    const core::JsonValue value(sampler);
    EXPECT_EQ(sampler_key(&value), c.want) << c.sampler;
  }
  // No sampler at all equals an empty one.
  EXPECT_EQ(sampler_key(nullptr), SamplerKey{});
  // A sampler index past the end of "samplers" gives the default sampler.
  Rig rig(R"([{"source":0,"sampler":5},{"source":0,"sampler":0}])");
  EXPECT_EQ(rig.context.assets.textures.size(), 0u);
  EXPECT_EQ(rig.context.assets.textures.size(), 0u);
  const auto a = build_draw_textures(rig.context, 0), b = build_draw_textures(rig.context, 1);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(rig.context.assets.textures[*a].sampler, SamplerKey{});
  // Sampler 0 of the rig: 9728 and 9984 set both filters and the mip mode to 0, 33071 gives
  // address_u 0 and 33648 gives address_v 2.
  EXPECT_EQ(rig.context.assets.textures[*b].sampler,
            (SamplerKey{.mip_mode = 0, .address_u = 0, .address_v = 2, .mag_filter = 0, .min_filter = 0}));
}

// Textures 0 to 2 draw image 0, which decodes. Textures 3 and 4 draw images 1 and 2, whose bytes
// are no picture.
TEST(DrawTextures, OneSlotPerTextureOneDecodeAndOneWarningPerImage) {
  Rig rig(R"([{"source":0},{"source":0},{"source":0},{"source":1},{"source":2}])",
          {testing::png_image(2, 2), {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'}, {1, 2, 3}});
  // A named image is called by its name in warnings, an unnamed one by its index.
  rig.document.images[2].members.insert_str("name", "bricks");
  const auto two = build_draw_textures(rig.context, 2);
  // Asking again for a texture gives back its first slot.
  EXPECT_EQ(build_draw_textures(rig.context, 2), two);
  const auto three = build_draw_textures(rig.context, 1);
  ASSERT_TRUE(two && three);
  EXPECT_NE(*two, *three);
  const auto& textures = rig.context.assets.textures;
  // Two textures of one image have their own slots and keys but point at the same decoded pixels.
  EXPECT_EQ(textures[*two].pixels.get(), textures[*three].pixels.get());
  EXPECT_NE(textures[*two].key, textures[*three].key);
  // The fixture's pixels are x, y, 7, 255, so this also checks that rows follow each other from y
  // 0.
  EXPECT_EQ(*textures[*two].pixels,
            (std::vector<std::uint8_t>{0, 0, 7, 255, 1, 0, 7, 255, 0, 1, 7, 255, 1, 1, 7, 255}));

  EXPECT_FALSE(build_draw_textures(rig.context, 3));
  // The failure is remembered: a second try at the same image adds no second warning.
  EXPECT_FALSE(build_draw_textures(rig.context, 3));
  EXPECT_FALSE(build_draw_textures(rig.context, 4));
  ASSERT_EQ(rig.context.warnings.size(), 2u);
  EXPECT_EQ(rig.context.warnings[0].rfind("image 1: ", 0), 0u) << rig.context.warnings[0];
  EXPECT_EQ(rig.context.warnings[1].rfind("bricks: ", 0), 0u) << rig.context.warnings[1];
  // Failed textures leave no slot behind.
  EXPECT_EQ(textures.size(), 2u);
}

}  // namespace
}  // namespace vantolin::ui
