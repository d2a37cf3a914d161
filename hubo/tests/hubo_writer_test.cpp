// The HUBO writer's container: exact bytes of a small model, the sections it writes, the
// string table, and its checks in order.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ferrowind/packed.h"
#include "hubo/read.h"
#include "hubo/tests/hubo_bytes.h"
#include "hubo/write.h"

namespace hubo {
namespace {

using testing::Bytes;
using testing::FileBuilder;

// Takes lowercase hex digits in pairs and skips every other character, so blanks and joined
// literals may fall anywhere, even inside a pair. Uppercase digits are skipped too, which would
// shift the pairs after them, and a lone digit at the end is dropped.
Bytes hex(std::string_view text) {
  Bytes out;
  int nibbles = 0;
  uint8_t byte = 0;
  for (char c : text) {
    int v = -1;
    if (c >= '0' && c <= '9') v = c - '0';
    if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    if (v < 0) continue;
    // No reset is needed between bytes, because the cast to eight bits pushes the older digits
    // out. For "0a08" the value goes 0x00, 0x0a, 0xa0, 0x08.
    byte = uint8_t(byte << 4 | v);
    if (++nibbles % 2 == 0) out.push_back(byte);
  }
  return out;
}

// A unit quad of two triangles in z = 0, 8-bit positions and UVs, one colour.
HuboMesh quad() {
  HuboMesh m;
  m.name = "quad";
  m.positions = {{0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {2, 1, 0}};
  m.indices = {0, 1, 2, 2, 1, 3};
  m.uvs = std::vector<std::array<float, 2>>{{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  // Four equal colours are written as a single one, so the expected flags byte has 8 set beside
  // the 2 for UVs, giving 0x0a.
  m.colours = std::vector<std::array<uint8_t, 4>>(4, {10, 20, 30, 255});
  // The mesh has no normals and needs none: under Rebuild the record carries the mode and the
  // crease angle but no normal stream.
  m.normal_mode = NormalMode::Rebuild;
  m.crease = 30;
  m.position_bits = 8;
  m.uv_bits = 8;
  m.cutoff = 0.5f;
  return m;
}

// The offsets follow from the sizes. A 12-byte header and three 12-byte table entries put the
// strings at 48, their 12 bytes put the meshes at 60, and the end of the meshes at 186 is padded
// to 188 for the recipe. The table keeps the unpadded length, 126.
TEST(HuboWriter, ASmallModelByteForByte) {
  HuboModel model;
  model.meshes = {quad()};
  model.recipe = 0x1122334455667788ull;
  model.vertex_cache_order = true;
  auto bytes = write_hubo(model);
  ASSERT_TRUE(bytes) << bytes.error();

  // Numbers are little-endian. Positions take two bytes a component even at 8 bits, with the value
  // in the high bits, so the top step 255 is 0xFF00 and appears as 00 ff, while UVs at 8 bits take
  // one byte. After 88 bytes of count and fixed fields come 24 position bytes, 8 UV bytes and 6
  // index bytes, 126 in all.
  const Bytes expected =
      hex("48 55 42 4f  0200  0100  03000000"    // magic, version 2, flags 1, 3 sections
          "01000000 30000000 0c000000"           // strings at 48, 12 bytes
          "02000000 3c000000 7e000000"           // meshes at 60, 126 bytes
          "06000000 bc000000 08000000"           // recipe at 188, 8 bytes
          "02000000  0400 71756164  0000"        // strings: "quad", ""
          "01000000"                             // one mesh
          "00000000 01000000 04000000 06000000"  // name, material, 4 vertices, 6 indices
          "0a 08 02 00 08 00 0000"               // flags UVs + one colour, bits 8, Rebuild, uv bits 8
          "0000f041 ffffffff 0000003f"           // crease 30, no texture, cutoff 0.5
          "00000000 00000000 00000000"           // position minimum
          "00000040 0000803f 00000000"           // position maximum
          "00000000 00000000 0000803f 0000803f"  // u, v minimum, u, v maximum
          "0a141eff  06000000"                   // the colour, 6 index bytes
          "0000 0000 0000  00ff 0000 0000  0000 00ff 0000  00ff 00ff 0000"  // positions
          "00 00  ff 00  00 ff  ff ff"                                      // UVs
          "00 02 02 00 01 04"                                               // indices 0 1 2 2 1 3
          "0000  8877665544332211");                                        // padding, the recipe
  EXPECT_EQ(*bytes, expected);
}

TEST(HuboWriter, IndexVarintsOfTheWorkedExample) {
  const uint32_t indices[] = {0, 1, 2, 2, 1, 3};
  // An index is stored as its step from the one before, starting from 0, with the sign folded into
  // the lowest bit: the steps 0, 1, 1, 0, -1, 2 become 0, 2, 2, 0, 1, 4.
  EXPECT_EQ(encode_indices(indices), (Bytes{0x00, 0x02, 0x02, 0x00, 0x01, 0x04}));
  // Steps wrap in 32 bits: up by 2^31 - 1, then down to 0.
  const uint32_t far[] = {0x7FFFFFFF, 0};
  // The steps 2147483647 and -2147483647 fold to 0xFFFFFFFE and 0xFFFFFFFD, so both fit in 32 bits
  // and take five varint bytes.
  auto back = decode_indices(encode_indices(far), 2);
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(*back, (std::vector<uint32_t>{0x7FFFFFFF, 0}));
}

// Reads the lowest byte of the section count at 8, then the lowest byte of the kind that opens
// each 12-byte entry from 12 on. This holds for counts and kinds below 256. No length is checked,
// so the argument must be a complete file.
std::vector<uint32_t> table_kinds(const Bytes& b) {
  std::vector<uint32_t> kinds;
  for (uint32_t i = 0; i < b[8]; ++i) kinds.push_back(b[12 + 12 * i]);
  return kinds;
}

ferrowind::Tide a_clip() {
  ferrowind::Tide walk{.name = "walk", .rate = 30, .duration = 1};
  walk.channels.push_back({.target = "hip", .property = "x", .kind = ferrowind::ChannelKind::Number, .bits = 16});
  walk.channels[0].keys = {{ferrowind::Numbers{0.0f}, 0.0f}, {ferrowind::Numbers{1.0f}, 1.0f}};
  return walk;
}

TEST(HuboWriter, WritesTheOptionalSectionsOnlyWhenPresent) {
  HuboModel model;
  model.meshes = {quad()};
  auto plain = write_hubo(model);
  ASSERT_TRUE(plain) << plain.error();
  // The recipe section, kind 6, is written although the model never set a recipe.
  EXPECT_EQ(table_kinds(*plain), (std::vector<uint32_t>{1, 2, 6}));

  // A skin that is present but empty is not the same as no skin: it gets its own section and must
  // come back present and empty. A writer that tested for bones instead of presence would lose
  // that difference.
  model.skin = std::vector<HuboBone>{};
  auto empty_skin = write_hubo(model);
  ASSERT_TRUE(empty_skin) << empty_skin.error();
  EXPECT_EQ(table_kinds(*empty_skin), (std::vector<uint32_t>{1, 2, 3, 6}));
  auto back = read_hubo(*empty_skin);
  ASSERT_TRUE(back) << back.error();
  ASSERT_TRUE(back->skin.has_value());
  EXPECT_TRUE(back->skin->empty());

  model.skin = std::vector<HuboBone>{{.name = "hip"}};
  model.clips = {a_clip()};
  model.images = {HuboImage{.bytes = {1, 2, 3, 4, 5}}};
  auto full = write_hubo(model);
  ASSERT_TRUE(full) << full.error();
  EXPECT_EQ(table_kinds(*full), (std::vector<uint32_t>{1, 2, 3, 4, 6, 7}));
}

TEST(HuboWriter, SkinClipsAndImagesAreLaidOutAsTheTablesSay) {
  HuboModel model;
  model.skin =
      std::vector<HuboBone>{{.name = "hip", .translation = {1, 2, 3}},
                            {.name = "knee", .parent = 0, .rotation = {0.5f, 0.5f, 0.5f, 0.5f}, .scale = {2, 2, 2}}};
  model.clips = {a_clip()};
  model.images = {HuboImage{.bytes = {1, 2, 3, 4, 5},
                            .kind = HuboImageKind::Jpeg,
                            .sampler = {.wrap_s = WrapMode::ClampToEdge,
                                        .wrap_t = WrapMode::MirroredRepeat,
                                        .mag_nearest = true,
                                        .no_mipmaps = true}},
                  HuboImage{.bytes = {9, 9, 9, 9}, .kind = HuboImageKind::Webp}};
  model.recipe = 7;
  auto bytes = write_hubo(model);
  ASSERT_TRUE(bytes) << bytes.error();
  // The clips section is the packed blob as it stands, so the expected bytes come from pack_tides
  // and this test does not depend on the blob's inner layout.
  auto blob = ferrowind::pack_tides(model.clips);
  ASSERT_TRUE(blob) << blob.error();

  // The kinds are fixed up front and the calls below fill them in this order, so a section moved
  // or left out would put later content under the wrong kind.
  FileBuilder f({1, 2, 3, 4, 6, 7});
  f.strings({"hip", "knee"});
  f.section().u32(0);
  f.section().u32(2);
  // The first bone leaves most fields unset, which shows the defaults as written: parent -1,
  // rotation 0, 0, 0, 1, scale 1 and an identity matrix.
  f.u32(0).i32(-1).f32s({1, 2, 3}).f32s({0, 0, 0, 1}).f32s({1, 1, 1});
  f.f32s({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
  f.u32(1).i32(0).f32s({0, 0, 0}).f32s({0.5f, 0.5f, 0.5f, 0.5f}).f32s({2, 2, 2});
  f.f32s({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
  f.section().raw(*blob);
  f.section().u64(7);
  f.section().u32(2);
  // The sampler is packed into one byte: 1 for wrap_s in the low two bits, 2 for wrap_t in the
  // next two, and 0x50 for the two booleans that are set. The 5 image bytes are followed by 3 of
  // padding; the 4 of the next image need none.
  f.u8(1).u8(0x59).u16(0).u32(5).raw({1, 2, 3, 4, 5}).pad();
  f.u8(2).u8(0).u16(0).u32(4).raw({9, 9, 9, 9}).pad();
  EXPECT_EQ(*bytes, f.finish());

  auto back = read_hubo(*bytes);
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(back->skin, model.skin);
  EXPECT_EQ(back->images, model.images);
  EXPECT_EQ(back->recipe, 7u);
}

TEST(HuboWriter, EqualStringsAreStoredOnce) {
  HuboModel model;
  HuboMesh a = quad(), b = quad();
  a.material = b.material = "stone";
  model.meshes = {a, b};
  model.skin = std::vector<HuboBone>{{.name = "quad"}, {.name = "tail"}};
  auto bytes = write_hubo(model);
  ASSERT_TRUE(bytes) << bytes.error();
  // Strings are numbered by first use: the meshes give "quad" and "stone", and the skin adds just
  // "tail". This one-section file has a 12-byte header and one 12-byte entry, so its strings start
  // at 24.
  FileBuilder expected({1});
  expected.strings({"quad", "stone", "tail"});
  const Bytes strings = expected.finish();
  // The strings section follows a table of 4 entries, 60 bytes in.
  const Bytes section(strings.begin() + 24, strings.end());
  EXPECT_EQ(Bytes(bytes->begin() + 60, bytes->begin() + 60 + ptrdiff_t(section.size())), section);
  // Byte 20 is the low byte of the first entry's length, after its kind at 12 and its offset at
  // 16. The section takes 4 + 6 + 7 + 6 = 23 bytes: the count, then a two-byte length and the text
  // for each string.
  EXPECT_EQ((*bytes)[20], section.size());
  auto back = read_hubo(*bytes);
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(back->meshes[1].name, "quad");
  EXPECT_EQ(back->meshes[1].material, "stone");
  EXPECT_EQ((*back->skin)[0].name, "quad");
}

TEST(HuboWriter, StringsUpTo65535Bytes) {
  HuboModel model;
  model.meshes = {quad()};
  // 65535 is the largest value the two-byte length prefix can hold; one byte more is refused in
  // ChecksInOrder.
  model.meshes[0].name = std::string(65535, 'a');
  auto longest = write_hubo(model);
  ASSERT_TRUE(longest) << longest.error();
  auto back = read_hubo(*longest);
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(back->meshes[0].name.size(), 65535u);
}

// Folds success into the word "written", so accepted and refused models can be compared through
// one string.
std::string message_of(const HuboModel& model) {
  auto r = write_hubo(model);
  return r ? "written" : r.error();
}

// Starts from a mesh the writer accepts, so an error can come only from what `change` did.
HuboModel one(std::function<void(HuboMesh&)> change) {
  HuboModel model;
  model.meshes = {quad()};
  change(model.meshes[0]);
  return model;
}

TEST(HuboWriter, ChecksInOrder) {
  // Both fields are wrong here, and the expected message names the texture, which shows that it is
  // checked before the cutoff.
  HuboModel texture_before_cutoff = one([](HuboMesh& m) { m.texture = 2, m.cutoff = 2; });
  texture_before_cutoff.images = {HuboImage{}};
  // Every mesh is checked for its texture and cutoff before any string is written.
  HuboModel cutoff_before_strings;
  cutoff_before_strings.meshes = {quad(), quad()};
  cutoff_before_strings.meshes[0].name = std::string(65536, 'a');
  cutoff_before_strings.meshes[1].cutoff = NAN;
  HuboModel bad_clip;
  bad_clip.clips = {a_clip()};
  bad_clip.clips[0].channels[0].bits = 0;
  // The expected text is built from this error, so the table pins the "clips: " prefix and not the
  // wording of the packer.
  auto packed = ferrowind::pack_tides(bad_clip.clips);
  ASSERT_FALSE(packed);
  HuboModel bad_image_kind;
  bad_image_kind.images = {HuboImage{.kind = HuboImageKind(3)}};
  HuboModel bad_wrap;
  bad_wrap.images = {HuboImage{.sampler = {.wrap_s = WrapMode(3)}}};

  const struct {
    const char* what;
    HuboModel model;
    std::string message;
  } cases[] = {
      {"texture", texture_before_cutoff, "quad: texture 2, but 1 images"},
      {"cutoff 1.5", one([](HuboMesh& m) { m.cutoff = 1.5f; }), "quad: cutoff 1.5, not 0..=1"},
      {"cutoff NaN, before the strings", cutoff_before_strings, "quad: cutoff NaN, not 0..=1"},
      {"a long name", one([](HuboMesh& m) { m.name = std::string(65536, 'a'); }),
       "a string of 65536 bytes, longer than 65,535"},
      {"a material that is not UTF-8", one([](HuboMesh& m) { m.material = "\xC3\x28"; }),
       "a string of 2 bytes, not UTF-8"},
      {"4 indices", one([](HuboMesh& m) {
         m.indices = {0, 1, 2, 3};
       }),
       "quad: 4 indices, not whole triangles"},
      {"index 4", one([](HuboMesh& m) { m.indices[5] = 4; }), "quad: index 4, but 4 vertices"},
      // Normals are checked whatever the normal mode, and first.
      {"normals", one([](HuboMesh& m) { m.normals = std::vector<std::array<float, 3>>(3), m.uvs->pop_back(); }),
       "quad: 3 normals for 4 vertices"},
      {"uvs", one([](HuboMesh& m) { m.uvs->pop_back(); }), "quad: 3 uvs for 4 vertices"},
      {"colours", one([](HuboMesh& m) { m.colours->push_back({}); }), "quad: 5 colours for 4 vertices"},
      {"joints", one([](HuboMesh& m) { m.joints = std::vector<std::array<uint16_t, 4>>(1); }),
       "quad: 1 joints for 4 vertices"},
      {"weights", one([](HuboMesh& m) { m.weights = std::vector<std::array<float, 4>>(); }),
       "quad: 0 weights for 4 vertices"},
      {"position bits 17", one([](HuboMesh& m) { m.position_bits = 17; }), "quad: position bits 17, not 1..=16"},
      {"normal mode 3", one([](HuboMesh& m) { m.normal_mode = NormalMode(3); }), "quad: normal mode 3"},
      {"shipped, bits 0, no normals", one([](HuboMesh& m) { m.normal_mode = NormalMode::Shipped; }),
       "quad: normal bits 0, not 1..=16"},
      {"shipped, bits 17", one([](HuboMesh& m) { m.normal_mode = NormalMode::Shipped, m.normal_bits = 17; }),
       "quad: normal bits 17, not 1..=16"},
      {"shipped, no normals", one([](HuboMesh& m) { m.normal_mode = NormalMode::Shipped, m.normal_bits = 8; }),
       "quad: normals shipped, but the mesh has none"},
      {"uv bits 0", one([](HuboMesh& m) { m.uv_bits = 0; }), "quad: uv bits 0, not 1..=16"},
      {"uv bits 17", one([](HuboMesh& m) { m.uv_bits = 17; }), "quad: uv bits 17, not 1..=16"},
      {"a clip", bad_clip, "clips: " + packed.error()},
      {"image kind 3", bad_image_kind, "images: kind 3"},
      {"wrap 3", bad_wrap, "images: sampler 0x03"},
  };
  for (const auto& c : cases) EXPECT_EQ(message_of(c.model), c.message) << c.what;
}

TEST(HuboWriter, NoUvBitsAreNeededWithoutUvs) {
  EXPECT_EQ(message_of(one([](HuboMesh& m) { m.uvs.reset(), m.uv_bits = 0; })), "written");
  // With mode None the normal bits are not checked at all, so even 40, far above the limit of 16,
  // is accepted.
  EXPECT_EQ(message_of(one([](HuboMesh& m) { m.normal_mode = NormalMode::None, m.normal_bits = 40; })), "written");
}

}  // namespace
}  // namespace hubo
