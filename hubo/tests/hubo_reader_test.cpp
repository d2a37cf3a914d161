// The HUBO reader's container and its skin, images and clips sections: what reads, and the
// full message of each damaged file.
#include <gtest/gtest.h>

#include <string>

#include "ferrowind/packed.h"
#include "hubo/read.h"
#include "hubo/tests/hubo_bytes.h"

namespace hubo {
namespace {

using testing::Bytes;
using testing::FileBuilder;

// The smallest sound file: no strings, no meshes, a recipe.
Bytes empty_file(uint16_t flags = 0) {
  // The header takes 12 bytes and each table entry 12, so three kinds put the strings at 48, the
  // meshes at 52 and the recipe at 56, for a file of 64 bytes. The message tests below count on
  // these offsets.
  FileBuilder f({1, 2, 6}, flags);
  f.strings({});
  f.section().u32(0);
  f.section().u64(0x0123456789ABCDEFull);
  return f.finish();
}

// Success becomes the text "read", so accepted and refused files can be compared in the same way.
std::string message_of(const Bytes& b) {
  auto r = read_hubo(b);
  return r ? "read" : r.error();
}

// A header and table written by hand: (kind, offset, length) entries.
Bytes with_table(std::initializer_list<std::array<uint32_t, 3>> entries, const Bytes& rest) {
  // A builder without kinds leaves just the 12-byte header. The entries go in as given, without
  // being matched to `rest`, which lets a test state a wrong offset or length. The table ends at
  // 12 + 12 * entries: 24 for one, 36 for two, 48 for three.
  FileBuilder f({});
  Bytes b = f.finish();
  // Only the low byte of the little-endian count is set, enough for fewer than 256 entries.
  b[8] = uint8_t(entries.size());
  for (const auto& e : entries) {
    for (uint32_t v : e) {
      for (int k = 0; k < 4; ++k) b.push_back(uint8_t(v >> (8 * k)));
    }
  }
  b.insert(b.end(), rest.begin(), rest.end());
  return b;
}

TEST(HuboReader, ReadsTheHeaderFlagsAndRecipe) {
  auto plain = read_hubo(empty_file());
  ASSERT_TRUE(plain) << plain.error();
  EXPECT_FALSE(plain->vertex_cache_order);
  EXPECT_EQ(plain->recipe, 0x0123456789ABCDEFull);
  EXPECT_TRUE(plain->meshes.empty());
  // A missing skin section is told apart from an empty one, hence the optional; missing clips and
  // images are just empty vectors.
  EXPECT_FALSE(plain->skin.has_value());
  EXPECT_TRUE(plain->clips.empty());
  EXPECT_TRUE(plain->images.empty());

  auto flagged = read_hubo(empty_file(1));
  ASSERT_TRUE(flagged) << flagged.error();
  EXPECT_TRUE(flagged->vertex_cache_order);
}

TEST(HuboReader, HeaderAndTableMessages) {
  const Bytes good = empty_file();
  // Overwrites in place, so the length and the later offsets stay as they were; `at` plus the new
  // bytes must lie within the 64 bytes.
  auto patched = [&](size_t at, std::initializer_list<uint8_t> b) {
    Bytes out = good;
    std::copy(b.begin(), b.end(), out.begin() + ptrdiff_t(at));
    return out;
  };
  Bytes trailing = good;
  trailing.push_back(0);
  // Strings 16 bytes into a 48-byte header and table: a table of 3 entries ends at 48.
  const Bytes strings = {0, 0, 0, 0};
  const Bytes meshes = {0, 0, 0, 0};
  const Bytes recipe = {0, 0, 0, 0, 0, 0, 0, 0};
  // Behind a two-entry table these parts lie at 36, 40 and 44. The rows with kinds out of order
  // use 36 and 40, so their sections adjoin properly and the kinds alone are at fault.
  Bytes body = strings;
  body.insert(body.end(), meshes.begin(), meshes.end());
  body.insert(body.end(), recipe.begin(), recipe.end());

  // Some rows depend on the order of the checks. With a count of 7, the fourth entry is read from
  // the body and has kind 0, yet the short read at 64 is reported, so the table is read whole
  // before its kinds are judged. In the wrap row, 24 + 0xFFFFFFF0 would be 8 in 32 bits and seem
  // to fit the file.
  const struct {
    const char* what;
    Bytes file;
    std::string message;
  } cases[] = {
      {"3 bytes", {'H', 'U', 'B'}, "header: wanted 4 byte(s) at offset 0, only 3 remain"},
      {"wrong magic", patched(0, {'H', 'U', 'B', 'A'}), "header: not an HUBO file (wrong magic)"},
      {"version 3", patched(4, {3, 0}), "header: version 3, this reader reads 2"},
      {"no version", {'H', 'U', 'B', 'O', 2}, "header: wanted 2 byte(s) at offset 4, only 1 remain"},
      {"flags 3", patched(6, {3, 0}), "header: unknown flags 0x0003"},
      {"flags 0x8000", patched(6, {0, 0x80}), "header: unknown flags 0x8000"},
      {"8 sections", patched(8, {8}), "header: 8 sections, more than there are kinds"},
      {"a short table", patched(8, {7}), "section table: wanted 4 byte(s) at offset 64, only 0 remain"},
      {"no sections", with_table({}, {}), "no strings section"},
      {"no sections and a byte", with_table({}, {0}), "1 byte(s) after the last section"},
      {"a trailing byte", trailing, "1 byte(s) after the last section"},
      {"kind 0", with_table({{0, 24, 4}}, strings), "section table: unknown kind 0"},
      {"kind 5", with_table({{5, 24, 4}}, strings), "section table: unknown kind 5"},
      {"kind 8", with_table({{8, 24, 4}}, strings), "section table: unknown kind 8"},
      {"kinds 2 2", with_table({{2, 36, 4}, {2, 40, 4}}, body),
       "section table: kind 2 after kind 2, out of order or twice"},
      {"kinds 2 1", with_table({{2, 36, 4}, {1, 40, 4}}, body),
       "section table: kind 1 after kind 2, out of order or twice"},
      {"past the end", with_table({{1, 24, 5}}, strings), "section 1: runs past the end of the file"},
      {"offset and length wrap", with_table({{1, 24, 0xFFFFFFF0}}, strings),
       "section 1: runs past the end of the file"},
      {"before the table's end", with_table({{1, 20, 4}}, strings),
       "section 1: at offset 20, not right after the one before (which ends at 24)"},
      {"4 bytes after", with_table({{1, 28, 0}}, strings),
       "section 1: at offset 28, not right after the one before (which ends at 24)"},
      {"a non-zero gap byte", with_table({{1, 26, 0}}, {0, 7, 0, 0}),
       "section 1: at offset 26, not right after the one before (which ends at 24)"},
      {"no meshes", with_table({{1, 48, 4}, {6, 52, 8}, {7, 60, 0}}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
       "no meshes section"},
      {"no recipe", with_table({{1, 36, 4}, {2, 40, 4}}, {0, 0, 0, 0, 0, 0, 0, 0}), "no recipe section"},
  };
  // Several rows expect the same message, so the label tells which one failed.
  for (const auto& c : cases) EXPECT_EQ(message_of(c.file), c.message) << c.what;
}

TEST(HuboReader, AcceptsAZeroGapOfUpToThreeBytes) {
  // Strings at 26 after two zero bytes; the meshes right after, the recipe after one zero.
  const Bytes rest = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  // The table ends at 48. The strings take 50 to 54, the meshes 54 to 58 and the recipe 59 to 67,
  // which is the file's end (48 + 19); sections therefore need no alignment.
  EXPECT_EQ(message_of(with_table({{1, 50, 4}, {2, 54, 4}, {6, 59, 8}}, rest)), "read");
}

TEST(HuboReader, StringsAndRecipeMessages) {
  // The strings start at 48. Zeros that `section` adds for alignment lie outside the recorded
  // length, so a 5-byte strings section leaves exactly one surplus byte.
  auto file = [](std::initializer_list<uint8_t> strings, std::initializer_list<uint8_t> recipe) {
    FileBuilder f({1, 2, 6});
    f.section().raw(strings);
    f.section().u32(0);
    f.section().raw(recipe);
    return f.finish();
  };
  // In the first row 0xC3 opens a two-byte UTF-8 sequence that 0x28 cannot continue. In the second
  // the count and length take 48 to 54, leaving one byte for a string of five.
  const struct {
    Bytes file;
    std::string message;
  } cases[] = {
      {file({1, 0, 0, 0, 2, 0, 0xC3, 0x28}, {0, 0, 0, 0, 0, 0, 0, 0}), "strings: not UTF-8"},
      {file({1, 0, 0, 0, 5, 0, 'a'}, {0, 0, 0, 0, 0, 0, 0, 0}),
       "strings: wanted 5 byte(s) at offset 54, only 1 remain"},
      {file({0, 0, 0, 0, 9}, {0, 0, 0, 0, 0, 0, 0, 0}), "strings: 1 byte(s) after its end"},
      // A count that claims every string there could be, with none behind it.
      {file({0xFF, 0xFF, 0xFF, 0xFF}, {0, 0, 0, 0, 0, 0, 0, 0}),
       "strings: wanted 2 byte(s) at offset 52, only 0 remain"},
      {file({0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0}), "recipe: wanted 8 byte(s) at offset 56, only 7 remain"},
      {file({0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0}), "recipe: 1 byte(s) after its end"},
  };
  for (const auto& c : cases) EXPECT_EQ(message_of(c.file), c.message);
}

TEST(HuboReader, AClaimOfFourBillionMeshesIsAShortRead) {
  FileBuilder f({1, 2, 6});
  f.strings({});
  // The mesh section is 52 to 56, all of it count. The recipe's 8 bytes follow, yet the message
  // says 0 remain: reads are bounded by the section and not by the file.
  f.section().u32(0xFFFFFFFF);
  f.section().u64(0);
  EXPECT_EQ(message_of(f.finish()), "mesh: wanted 4 byte(s) at offset 56, only 0 remain");
}

// `count` is separate from the list of parents so that a test can claim more or fewer bones than
// it writes. Four table entries end at 60 and the strings at 81, padded to 84; the skin's count
// then lies at 88 and its first bone at 92.
Bytes skin_file(std::initializer_list<int32_t> parents, uint32_t count) {
  FileBuilder f({1, 2, 3, 6});
  f.strings({"hip", "knee", "foot"});
  f.section().u32(0);
  f.section().u32(count);
  uint32_t name = 0;
  for (int32_t parent : parents) {
    // The remainder keeps the name index within the three strings however many bones are written.
    f.u32(name++ % 3).i32(parent).f32s({1, 2, 3}).f32s({0, 0, 0, 1}).f32s({1, 1, 1});
    // Each matrix element holds its own position, so a shifted or short read shows up in element
    // 15.
    for (int k = 0; k < 16; ++k) f.f32(float(k));
  }
  f.section().u64(0);
  return f.finish();
}

TEST(HuboReader, SkinBonesAndTheirParents) {
  auto file = read_hubo(skin_file({-1, 0, 1}, 3));
  ASSERT_TRUE(file) << file.error();
  ASSERT_TRUE(file->skin.has_value());
  ASSERT_EQ(file->skin->size(), 3u);
  const HuboBone& knee = (*file->skin)[1];
  EXPECT_EQ(knee.name, "knee");
  EXPECT_EQ(knee.parent, 0u);
  EXPECT_EQ((*file->skin)[0].parent, std::nullopt);
  EXPECT_EQ(knee.translation, (std::array<float, 3>{1, 2, 3}));
  EXPECT_EQ(knee.inverse_bind[15], 15.0f);

  // A section with a count of 0 still yields a skin, one without bones.
  auto empty = read_hubo(skin_file({}, 0));
  ASSERT_TRUE(empty) << empty.error();
  ASSERT_TRUE(empty->skin.has_value());
  EXPECT_TRUE(empty->skin->empty());

  // The parents 3 of 3 and -2 are the nearest values outside the accepted range of -1 to count -
  // 1.
  EXPECT_EQ(message_of(skin_file({-1, 0, 3}, 3)), "skin: foot's parent 3, but 3 bones");
  EXPECT_EQ(message_of(skin_file({-2}, 1)), "skin: hip's parent -2, but 1 bones");
  // The one bone runs from 92 to 204, where the second bone's name is wanted. The huge count must
  // neither be reserved for nor trip the parent check on -1.
  EXPECT_EQ(message_of(skin_file({-1}, 0xFFFFFFFF)), "skin: wanted 4 byte(s) at offset 204, only 0 remain");
  // The second bone is not covered by the count, so its whole 112-byte record is surplus.
  EXPECT_EQ(message_of(skin_file({-1, -1}, 1)), "skin: 112 byte(s) after its end");
}

TEST(HuboReader, SkinNamesLookUpTheStrings) {
  FileBuilder f({1, 2, 3, 6});
  f.strings({"hip"});
  f.section().u32(0);
  // Index 1 is one past the only string. The record also ends before its parent, but the earlier
  // string failure is the one reported.
  f.section().u32(1).u32(1);
  f.section().u64(0);
  EXPECT_EQ(message_of(f.finish()), "skin: string 1, but there are 1");
}

// The defaults describe an image that reads, so a case names just the fields it is about.
struct ImageEntry {
  uint8_t kind = 0;
  uint8_t sampler = 0;
  uint16_t reserved = 0;
  Bytes bytes;
  uint8_t pad = 0;  // the value of every padding byte
};

// The padding is written here because `FileBuilder::pad` can only add zeros. The images' count
// lies at 76, the first header at 80 and its bytes at 88.
Bytes images_file(std::initializer_list<ImageEntry> images) {
  FileBuilder f({1, 2, 6, 7});
  f.strings({});
  f.section().u32(0);
  f.section().u64(0);
  f.section().u32(uint32_t(images.size()));
  for (const ImageEntry& i : images) {
    f.u8(i.kind).u8(i.sampler).u16(i.reserved).u32(uint32_t(i.bytes.size())).raw(i.bytes);
    while (f.size() % 4) f.u8(i.pad);
  }
  return f.finish();
}

TEST(HuboReader, ImagesAndTheirSamplers) {
  auto file =
      read_hubo(images_file({{.kind = 1, .sampler = 0x15, .bytes = {1, 2, 3, 4, 5}}, {.kind = 2, .sampler = 0x62}}));
  ASSERT_TRUE(file) << file.error();
  ASSERT_EQ(file->images.size(), 2u);
  EXPECT_EQ(file->images[0].kind, HuboImageKind::Jpeg);
  // The three padding bytes after these five must not become part of the image.
  EXPECT_EQ(file->images[0].bytes, (Bytes{1, 2, 3, 4, 5}));
  EXPECT_EQ(file->images[0].sampler,
            (ImageSampler{.wrap_s = WrapMode::ClampToEdge, .wrap_t = WrapMode::ClampToEdge, .mag_nearest = true}));
  // 0x62 is 2 + 32 + 64: s wrap 2, t wrap 0 and the last two flags.
  EXPECT_EQ(file->images[1].sampler,
            (ImageSampler{.wrap_s = WrapMode::MirroredRepeat, .min_nearest = true, .no_mipmaps = true}));
  EXPECT_TRUE(file->images[1].bytes.empty());

  // The sampler rows break the s wrap, the t wrap and the top bit in turn. The row with kind 3 has
  // a bad sampler too and shows that the kind is judged first.
  const struct {
    Bytes file;
    std::string message;
  } cases[] = {
      {images_file({{.sampler = 0x03}}), "images: sampler 0x03"},
      {images_file({{.sampler = 0x0C}}), "images: sampler 0x0c"},
      {images_file({{.sampler = 0x80}}), "images: sampler 0x80"},
      {images_file({{.kind = 3, .sampler = 0x03}}), "images: kind 3"},
      {images_file({{.reserved = 0x0100}}), "images: a reserved byte set"},
      // The image's 5 bytes end at 93, where its 3 padding bytes start.
      {images_file({{.bytes = {1, 2, 3, 4, 5}, .pad = 9}}), "images: padding at offset 93 is not zero"},
  };
  for (const auto& c : cases) EXPECT_EQ(message_of(c.file), c.message);
}

TEST(HuboReader, ImageLengthsAreBoundedByTheSection) {
  FileBuilder f({1, 2, 6, 7});
  f.strings({});
  f.section().u32(0);
  f.section().u64(0);
  // Both the count and the first length are at their maximum, while the section ends right after
  // that length, at 88. The claim has to fail as a short read without memory being set aside for
  // it.
  f.section().u32(0xFFFFFFFF).raw({0, 0, 0, 0}).u32(0xFFFFFFFF);
  EXPECT_EQ(message_of(f.finish()), "images: wanted 4294967295 byte(s) at offset 88, only 0 remain");
}

TEST(HuboReader, ClipsAreTheBlobOfTheSection) {
  ferrowind::Tide walk{.name = "walk", .rate = 30, .duration = 1};
  walk.channels.push_back({.target = "hips", .property = "x", .kind = ferrowind::ChannelKind::Number, .bits = 16});
  walk.channels[0].keys = {{ferrowind::Numbers{1.0f}, 0.0f}, {ferrowind::Numbers{2.0f}, 1.0f}};
  // Packing a real clip keeps the blob's layout out of this test.
  auto blob = ferrowind::pack_tides(std::span(&walk, 1));
  ASSERT_TRUE(blob) << blob.error();

  auto file_with = [](const Bytes& clips) {
    FileBuilder f({1, 2, 4, 6});
    f.strings({});
    f.section().u32(0);
    f.section().raw(clips);
    f.section().u64(0);
    return f.finish();
  };
  auto file = read_hubo(file_with(*blob));
  ASSERT_TRUE(file) << file.error();
  ASSERT_EQ(file->clips.size(), 1u);
  EXPECT_EQ(file->clips[0].name, "walk");

  // The unpacker's own message, with offsets from the section's start.
  Bytes cut(blob->begin(), blob->end() - 1);
  // The expected text comes from the unpacker itself. The match also shows that offsets are not
  // shifted by the section's place in the file, which is 68 here.
  auto direct = ferrowind::unpack_tides(cut);
  ASSERT_FALSE(direct);
  EXPECT_EQ(message_of(file_with(cut)), "clips: " + direct.error());
}

TEST(HuboReader, TexturesMustNameAnImage) {
  testing::MeshFixed m;
  // The file has no images section, so even the lowest index is out of range.
  m.texture = 0;
  EXPECT_EQ(message_of(testing::one_mesh_file(m)), "mesh box: texture 0, but 0 images");
}

TEST(SamplerByte, DecodesEveryFieldAndRefusesBadWraps) {
  // The counter is wider than a byte because a `uint8_t` would wrap to 0 and never reach 256.
  for (unsigned b = 0; b < 256; ++b) {
    const auto s = decode_sampler(uint8_t(b));
    const bool bad = (b & 0x80) || (b & 3) == 3 || ((b >> 2) & 3) == 3;
    // This has to be an ASSERT, as the lines below dereference `s` whenever the byte is a good
    // one.
    ASSERT_EQ(s.has_value(), !bad) << b;
    if (!s) continue;
    // Packing the fields again must give back the same byte, so no bit is lost or swapped. This is
    // the sum the writer's `sampler_byte` uses.
    EXPECT_EQ(
        unsigned(s->wrap_s) + unsigned(s->wrap_t) * 4 + s->mag_nearest * 16 + s->min_nearest * 32 + s->no_mipmaps * 64,
        b);
  }
}

}  // namespace
}  // namespace hubo
