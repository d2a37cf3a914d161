// Base-colour textures, their sampling, image sizes and alpha cut-offs in the HUBO conversion.
#include <gtest/gtest.h>

#include <cstring>

#include "vantolin-core/model/cook/convert/convert.h"
#include "vantolin-core/model/cook/convert/steps.h"
#include "vantolin-core/tests/cook_convert_fixture.h"

namespace vantolin::core {
namespace {

using namespace testing;
using Bytes = std::vector<std::uint8_t>;

// Checks how base-colour textures travel from a glTF document into the converted model. The header
// builders make just enough bytes for a format and a size to be recognised, with no pixel data,
// and serve both the direct test of image_pixel_size and the images of whole documents. Those
// documents come from textured, which has three primitives with materials 0 to 2, so mesh i in a
// result belongs to material i. The tests then read the images, samplers, cutoffs and warnings
// that convert returns.
Bytes png_header(std::uint32_t w, std::uint32_t h) {
  Bytes b{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  // Width comes before height, each as four bytes with the highest first: 300 is 0, 0, 1, 44.
  for (std::uint32_t v : {w, h}) {
    for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<std::uint8_t>(v >> s));
  }
  return b;
}

// SOI, a stray FF FF fill, an APP0 segment, a DHT (C4, skipped), then SOF0 of the size.
Bytes jpeg_header(std::uint16_t w, std::uint16_t h, std::uint8_t third = 0xFF) {
  // Segment lengths count their own two bytes, so the APP0 length of 4 covers two more bytes. The
  // DHT marker lies among the frame markers by number but carries no size, so reading it as a
  // frame would give a wrong one. In SOF0 the height stands before the width. A third other than
  // 0xFF spoils the file signature but leaves the segments readable.
  return Bytes{0xFF,
               0xD8,
               third,
               0xFF,
               0xE0,
               0,
               4,
               0,
               0,
               0xFF,
               0xC4,
               0,
               3,
               0,
               0xFF,
               0xC0,
               0,
               11,
               8,
               static_cast<std::uint8_t>(h >> 8),
               static_cast<std::uint8_t>(h),
               static_cast<std::uint8_t>(w >> 8),
               static_cast<std::uint8_t>(w),
               3};
}

Bytes webp_header(char variant) {
  Bytes b(30, 0);
  std::memcpy(b.data(), "RIFF", 4);
  // These seven characters fill bytes 8 to 14, and the variant completes the chunk name at byte
  // 15.
  std::memcpy(b.data() + 8, "WEBPVP8", 7);
  b[15] = static_cast<std::uint8_t>(variant);
  if (variant == 'X') {  // 640 x 480: width - 1 and height - 1 as 24-bit values
    // Low bytes come first: 0x027F is 639 and 0x01DF is 479, each one less than the size.
    b[24] = 0x7F, b[25] = 0x02, b[27] = 0xDF, b[28] = 0x01;
  } else if (variant == 'L') {  // 100 x 50: 14-bit fields from byte 21
    // Both fields hold the size minus one, and the height starts at bit 14, so it straddles the
    // byte boundaries.
    const std::uint32_t bits = 99 | (49u << 14);
    for (int i = 0; i < 4; ++i) b[21 + i] = static_cast<std::uint8_t>(bits >> (8 * i));
  } else {  // lossy 320 x 240, with scale bits set above the 14-bit sizes
    // 0x4140 and 0xC0F0 keep 0x0140 = 320 and 0x00F0 = 240 once the top two bits are masked off; a
    // reader that forgets the mask gets far larger sizes.
    b[26] = 0x40, b[27] = 0x41, b[28] = 0xF0, b[29] = 0xC0;
  }
  return b;
}

TEST(CookConvertMaterials, ImagePixelSizeFromHeaders) {
  using Size = std::optional<std::array<std::uint32_t, 2>>;
  Bytes short_png = png_header(4, 4);
  // This leaves 23 bytes, one short of the end of the height.
  short_png.pop_back();
  Bytes riff_only = webp_header('X');
  // Byte 12 is the first letter of the chunk name, so the container is still WebP but its first
  // chunk is unknown.
  riff_only[12] = 'Z';
  const std::pair<Bytes, Size> cases[] = {
      {png_header(300, 200), Size{{300, 200}}},
      {short_png, std::nullopt},
      {jpeg_header(640, 360), Size{{640, 360}}},
      {Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0, 200, 0}, std::nullopt},  // a segment past the end
      {webp_header('X'), Size{{640, 480}}},
      {webp_header('L'), Size{{100, 50}}},
      {webp_header(' '), Size{{320, 240}}},
      {webp_header('?'), std::nullopt},
      {riff_only, std::nullopt},
      {Bytes{'G', 'I', 'F', '8', '9', 'a'}, std::nullopt},
  };
  for (const auto& [bytes, size] : cases) EXPECT_EQ(cook_detail::image_pixel_size(bytes), size) << bytes.size();
}

// Three primitives sampling through textures 0..2; images and samplers as given.
GltfDocument textured(std::string_view textures, std::string_view samplers, std::vector<GltfImage> images,
                      std::string_view materials = "", std::string_view extra = "") {
  // Material i samples texture i. A test with fewer than three textures therefore leaves the later
  // meshes pointing at textures that do not exist, unless it passes its own materials.
  const std::string default_materials =
      R"([{"pbrMetallicRoughness":{"baseColorTexture":{"index":0}}},{"pbrMetallicRoughness":{"baseColorTexture":{"index":1}}},
          {"pbrMetallicRoughness":{"baseColorTexture":{"index":2}}}])";
  // The extra text goes in just before the closing brace, so it has to begin with a comma.
  auto doc =
      document_of(std::string(R"({"asset":{"version":"2.0"},"nodes":[{"mesh":0}],"meshes":[{"primitives":[
      {"attributes":{"POSITION":0,"TEXCOORD_0":1},"material":0},{"attributes":{"POSITION":0,"TEXCOORD_0":1},"material":1},
      {"attributes":{"POSITION":0,"TEXCOORD_0":1},"material":2}]}],"textures":)") +
                      std::string(textures) + ",\"samplers\":" + std::string(samplers) + ",\"materials\":" +
                      (materials.empty() ? default_materials : std::string(materials)) + std::string(extra) + "}",
                  {triangle_positions(), make_accessor(ElementType::Vec2, ComponentType::F32, {0, 0, 1, 0, 0, 1})});
  // Images are put straight into the document rather than into its JSON, and a texture's "source"
  // counts along this list.
  doc.images = std::move(images);
  return doc;
}

GltfImage image(Bytes bytes, std::string_view name = "") {
  GltfImage out;
  out.bytes = std::move(bytes);
  // An unnamed image gets no "name" member at all, which makes the warnings fall back to its
  // index.
  if (!name.empty()) out.members.insert_str("name", name);
  return out;
}

TEST(CookConvertMaterials, EachImageOncePerSampling) {
  const auto c = convert(textured(R"([{"source":0,"sampler":0},{"source":0,"sampler":1},{"source":0,"sampler":2}])",
                                  R"([{"minFilter":9729,"wrapS":33071},{"minFilter":9729,"wrapS":33071},
                                      {"minFilter":9984,"magFilter":9728,"wrapT":33648}])",
                                  {image(png_header(512, 128))}));
  // Samplers 0 and 1 are separate entries with equal contents, so images are shared by what a
  // sampler says and not by its index: three textures give two images.
  ASSERT_EQ(c.model.images.size(), 2u);
  EXPECT_EQ(c.model.meshes[0].texture, 0u);
  EXPECT_EQ(c.model.meshes[1].texture, 0u);
  EXPECT_EQ(c.model.meshes[2].texture, 1u);
  // Filter 9729 is linear without mipmaps, hence no_mipmaps. The 9984 of the other sampler is
  // nearest with mipmaps, so there only the nearest flags are set.
  EXPECT_EQ(c.model.images[0].sampler, (hubo::ImageSampler{.wrap_s = hubo::WrapMode::ClampToEdge, .no_mipmaps = true}));
  EXPECT_EQ(c.model.images[1].sampler,
            (hubo::ImageSampler{.wrap_t = hubo::WrapMode::MirroredRepeat, .mag_nearest = true, .min_nearest = true}));
  EXPECT_EQ(c.model.images[0].bytes, png_header(512, 128));
  EXPECT_EQ(c.mesh_sources[0].texture_size, 512u);
  EXPECT_TRUE(c.mesh_sources[0].texture_size_known);
  EXPECT_TRUE(c.warnings.empty());

  // A fractional or missing sampler is the default sampling: one image for both.
  const auto defaults = convert(textured(R"([{"source":0,"sampler":0.5},{"source":0},{"source":0,"sampler":9}])",
                                         R"([{"minFilter":9728}])", {image(jpeg_header(8, 8))}));
  // Sampler 0 exists and asks for nearest filtering, so falling back to the first sampler instead
  // of the default would show up here. Index 9 is past the end of the list and counts as missing.
  ASSERT_EQ(defaults.model.images.size(), 1u);
  EXPECT_EQ(defaults.model.images[0].sampler, hubo::ImageSampler{});
  EXPECT_EQ(defaults.model.images[0].kind, hubo::HuboImageKind::Jpeg);
}

TEST(CookConvertMaterials, ImagesAnHuboCannotHoldAreReportedOncePerSampling) {
  const Bytes ktx2{0xAB, 'K', 'T', 'X', ' ', '2', '0', 0xBB};
  // Textures 0 and 1 share a sampling of the named KTX2 image; texture 2 samples it another
  // way. Image 1 is unnamed and has a JPEG-like header without the third marker byte: refused,
  // though its size is read.
  const auto c = convert(textured(
      R"([{"extensions":{"KHR_texture_basisu":{"source":0}}},{"extensions":{"KHR_texture_basisu":{"source":0}}},
                   {"sampler":0,"extensions":{"KHR_texture_basisu":{"source":0}}}])",
      R"([{"wrapS":33071}])", {image(ktx2, "bark")},
      R"([{"pbrMetallicRoughness":{"baseColorTexture":{"index":0}},"alphaMode":"MASK"},
                   {"pbrMetallicRoughness":{"baseColorTexture":{"index":1}}},
                   {"pbrMetallicRoughness":{"baseColorTexture":{"index":2}}}])",
      R"(,"extensionsUsed":["KHR_texture_basisu"])"));
  const std::string tail =
      " is not a PNG, JPEG or WebP, which an .hubo holds; the meshes that sample it are written without it";
  // Two warnings for three textures: 0 and 1 share one sampling and are reported together. The
  // texts are equal because they name the image and not the sampling.
  EXPECT_EQ(c.warnings, (std::vector<std::string>{"texture \u201c"
                                                  "bark"
                                                  "\u201d" +
                                                      tail,
                                                  "texture \u201c"
                                                  "bark"
                                                  "\u201d" +
                                                      tail}));
  EXPECT_TRUE(c.model.images.empty());
  for (const auto& mesh : c.model.meshes) {
    EXPECT_FALSE(mesh.texture);
    // Material 0 asks for MASK, but with its image refused the mesh has no texture, and the cutoff
    // goes with it.
    EXPECT_EQ(mesh.cutoff, 0.0f);
  }

  // Three valid images stand in front, so the 3 in the warning can only be the image's index; the
  // texture's own index is 0.
  auto unnamed = textured(
      R"([{"source":3}])", "[]",
      {image(png_header(1, 1)), image(png_header(1, 1)), image(png_header(1, 1)), image(jpeg_header(96, 40, 0x00))});
  const auto refused = convert(unnamed);
  EXPECT_EQ(refused.warnings, (std::vector<std::string>{"texture image 3" + tail}));
  // Reading the size and accepting the format are separate steps: the spoiled signature gets the
  // image refused, while its frame segment still gives 96.
  EXPECT_EQ(refused.mesh_sources[0].texture_size, 96u);
  EXPECT_TRUE(refused.mesh_sources[0].texture_size_known);
  // Textures 1 and 2 do not exist: no texture and no size.
  EXPECT_FALSE(refused.mesh_sources[1].texture_size_known);
  // An image index past the images is a file of no bytes: refused, its size unknown.
  const auto missing = convert(textured(R"([{"source":5}])", "[]", {}));
  EXPECT_EQ(missing.warnings, (std::vector<std::string>{"texture image 5" + tail}));
  EXPECT_FALSE(missing.mesh_sources[0].texture_size_known);
}

TEST(CookConvertMaterials, AlphaCutoffsAndMaterialNames) {
  struct Case {
    const char* material;
    float cutoff;
  };
  // A missing cutoff counts as 0.5 for both BLEND and MASK. Given values are clamped to 0..1, so
  // 1.5 becomes 1 and -1 becomes 0. OPAQUE ignores its cutoff, and a mode that is not a string is
  // treated the same way.
  const Case cases[] = {
      {R"("alphaMode":"BLEND")", 0.5f},
      {R"("alphaMode":"MASK")", 0.5f},
      {R"("alphaMode":"MASK","alphaCutoff":1.5)", 1.0f},
      {R"("alphaMode":"MASK","alphaCutoff":-1)", 0.0f},
      {R"("alphaMode":"MASK","alphaCutoff":0.3)", 0.3f},
      {R"("alphaMode":"OPAQUE","alphaCutoff":0.3)", 0.0f},
      {R"("alphaMode":7)", 0.0f},
  };
  for (const Case& c : cases) {
    // The list needs three entries for the three primitives: the material under test, a number in
    // place of an object, and an empty object.
    const std::string materials =
        std::string(R"([{"name":"leaf","pbrMetallicRoughness":{"baseColorTexture":{"index":0}},)") + c.material +
        "}, 5, {}]";
    const auto out = convert(textured(R"([{"source":0}])", "[]", {image(png_header(2, 2))}, materials));
    EXPECT_EQ(out.model.meshes[0].cutoff, c.cutoff) << c.material;
    EXPECT_EQ(out.model.meshes[0].material, "leaf");
    // A material that is no object has no name; a fractional index is no material.
    EXPECT_EQ(out.model.meshes[1].material, "");
    EXPECT_EQ(out.mesh_sources[0].material, 0u);
  }
  auto fractional = textured(R"([{"source":0}])", "[]", {image(png_header(2, 2))});
  // Changes the first primitive's material index after parsing, as the shared document text always
  // writes whole numbers.
  fractional.root.get("meshes")
      ->if_array()
      ->at(0)
      .get("primitives")
      ->if_array()
      ->at(0)
      .if_object()
      ->insert("material", 0.5);
  const auto out = convert(fractional);
  // Rounding 0.5 down would select material 0 and bring its texture along, so both have to be
  // absent.
  EXPECT_FALSE(out.model.meshes[0].texture);
  EXPECT_FALSE(out.mesh_sources[0].material);
}

}  // namespace
}  // namespace vantolin::core
