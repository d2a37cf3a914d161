// Tests of the packed-tides reader: valid blobs and a table of damaged ones.
#include <gtest/gtest.h>

#include <string>

#include "ferrowind/packed.h"
#include "test_support.h"

namespace ferrowind {
namespace {

using testing::BlobBuilder;
using testing::Bytes;

// Strings walk, hips, rotation, hello; one tide "walk" of rate `rate` with one channel
// hips.rotation whose fields after the target and property are `channel`; no labels.
Bytes one_channel(const Bytes& times, float rate, const Bytes& channel, const Bytes& tail = {0, 0, 0, 0}) {
  // The four strings with their count and lengths take 33 bytes, kNoTimes 4, the tide count 4 and
  // the tide's head 20, so the channel starts at offset 61 and its `rest` at 81. The offsets in
  // the messages below follow from this, and changing a string here shifts them.
  BlobBuilder b;
  b.strings({"walk", "hips", "rotation", "hello"}).raw(times).u32(1).tide(0, rate, 1);
  // Indices 1 and 2 are hips and rotation. The default `tail` is a label count of zero; an empty
  // or one-byte tail makes the blob end early.
  b.u32(1).u32(2).raw(channel).raw(tail);
  return b.bytes;
}

// A times count of zero. Channels used with it carry the times index ~0u, which marks a constant
// channel that needs no array.
const Bytes kNoTimes = {0, 0, 0, 0};

// kind, blend, bits, ease mode, times index, key count; then `rest`.
Bytes fields(uint8_t kind, uint8_t blend, uint8_t bits, uint8_t eases, uint32_t times, uint32_t keys,
             const Bytes& rest) {
  // `rest` may stay empty where the reader refuses the fields themselves, since it reports them
  // before it reads ranges or values.
  BlobBuilder b;
  b.raw({kind, blend, bits, eases}).u32(times).u32(keys).raw(rest);
  return b.bytes;
}

// One Number key's range 2..2 and its two value bytes.
Bytes number_rest() { return BlobBuilder().f32(2).f32(2).u32(2).raw({0, 0}).bytes; }

// One ticks array holding the ticks 0 and 1.
Bytes two_ticks() { return BlobBuilder().u32(1).u8(0).u32(2).raw({0, 1, 0, 0}).bytes; }

// The twelve bytes are three u32 counts, of strings, times arrays and tides, all zero.
TEST(TidesReader, SmallestBlobIsTwelveZeroBytes) {
  auto r = unpack_tides(Bytes(12, 0));
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_TRUE(r->empty());
}

TEST(TidesReader, ReadsEveryKindWithSharedTimesAndLabels) {
  BlobBuilder b;
  // Later calls use these by position: walk 0, hips 1, x 2, on 3, say 4, hi 5, mark 6.
  b.strings({"walk", "hips", "x", "on", "say", "hi", "mark"});
  // Array 0: ticks 0, 15 at rate 30; array 1: seconds 0.25, 0.75.
  b.u32(2).u8(0).u32(2).raw({0, 15, 0, 0}).u8(1).u32(2);
  // 0.25 is 0x3E800000 and 0.75 is 0x3F400000. The planes hold the lowest byte of both, then the
  // next, so only the last two pairs are nonzero.
  b.raw({0, 0, 0, 0, 0x80, 0x40, 0x3e, 0x3f});  // 0.25 and 0.75 as f32, in four planes
  b.u32(1).tide(0, 30, 5, 1);
  // Colour4 with the hsv blend on the ticks, eases 1.
  b.channel(1, 2, 5, 1, 16, 1, 0, 2).f32(0).f32(0).f32(0).f32(0).f32(1).f32(1).f32(1).f32(1);
  // Two keys of four two-byte components make 16 bytes in eight planes. Each plane holds a 0 from
  // key 0 and a 0xff from key 1, so the codes are 0x0000 and 0xffff, the two ends of the range
  // 0..1.
  b.u32(16).raw({0, 0xff, 0, 0xff, 0, 0xff, 0, 0xff, 0, 0xff, 0, 0xff, 0, 0xff, 0, 0xff});
  // Rotation at 16 bits, constant: the identity.
  b.channel(1, 2, 6, 0, 16, 0, 0xFFFFFFFF, 1).u32(7).raw({3, 0, 2, 0, 2, 0, 2});
  // Flag on the seconds, eases 25 and 0.
  b.channel(1, 3, 7, 0, 0, 2, 1, 2).u32(2).raw({1, 0}).raw({25, 0});
  // Text on the ticks too.
  b.channel(1, 4, 8, 0, 0, 0, 0, 2).u32(8).raw({5, 4, 0, 0, 0, 0, 0, 0});
  // A Number at 8 bits over -1..3.
  b.channel(1, 2, 0, 0, 8, 0, 0, 2).f32(-1).f32(3).u32(4).raw({0, 0, 0, 0xff});
  b.u32(1).f32(0.5f).u32(6);

  auto r = unpack_tides(b.bytes);
  ASSERT_TRUE(r.ok()) << r.error();
  ASSERT_EQ(r->size(), 1u);
  const Tide& t = (*r)[0];
  EXPECT_EQ(t.name, "walk");
  EXPECT_EQ(t.rate, 30);
  EXPECT_EQ(t.flags, 1);
  ASSERT_EQ(t.channels.size(), 5u);
  const TideChannel& colour = t.channels[0];
  EXPECT_EQ(colour.kind, ChannelKind::Colour4);
  EXPECT_EQ(colour.blend, 1);
  ASSERT_EQ(colour.keys.size(), 2u);
  EXPECT_EQ(colour.keys[0], (TideKey{Numbers{0, 0, 0, 0}, 0, 1}));
  // Tick 15 at rate 30 is 0.5 exactly. Both keys get ease 1 from the channel's ease mode alone,
  // with no ease bytes stored.
  EXPECT_EQ(colour.keys[1], (TideKey{Numbers{1, 1, 1, 1}, 0.5f, 1}));
  const TideChannel& rotation = t.channels[1];
  ASSERT_EQ(rotation.keys.size(), 1u);
  // A constant channel has no times array, so its one key is placed at 0.
  EXPECT_EQ(rotation.keys[0].time, 0);
  const auto& q = std::get<Numbers>(rotation.keys[0].value);
  // Quantising does not bring the identity's zero back exactly, so the test pins the small float
  // the reader must give.
  EXPECT_EQ(q[0], float(1.0789757857398996e-05));
  EXPECT_EQ(q[3], 1.0f);
  EXPECT_EQ(t.channels[2].property, "on");
  EXPECT_EQ(t.channels[2].keys, (std::vector<TideKey>{{Flag{true}, 0.25f, 25}, {Flag{false}, 0.75f, 0}}));
  EXPECT_EQ(t.channels[3].keys, (std::vector<TideKey>{{Text{"hi"}, 0, 0}, {Text{"say"}, 0.5f, 0}}));
  // The planes give the codes 0x0000 and 0xff00: an 8-bit code sits in the high byte of its two
  // bytes, and 0xff there stands for the maximum, 3.
  EXPECT_EQ(t.channels[4].keys, (std::vector<TideKey>{{Numbers{-1}, 0, 0}, {Numbers{3}, 0.5f, 0}}));
  EXPECT_EQ(t.labels, (std::vector<TideLabel>{{"mark", 0.5f}}));
}

// Messages are compared whole, so this pins the wording, the offsets and also the order of the
// reader's checks.
TEST(TidesReader, DamagedBlobsGiveLocatedMessages) {
  const std::string ch = "tide walk channel hips.rotation";
  struct Case {
    std::string what;
    Bytes blob;
    std::string message;
  };
  // Some rows fix an order or a width. A times kind of 2 with its count cut off reports the short
  // count, so the count is read before the kind is judged. 0xFFFFFFFF ticks of two bytes want
  // 8589934590 bytes, which overflows 32 bits; they start at offset 13, past 4 + 4 + 1 + 4 bytes.
  const std::vector<Case> cases = {
      {"a byte too many", Bytes(13, 0), "1 byte(s) after the last tide"},
      {"nothing", {}, "strings: wanted 4 byte(s) at offset 0, only 0 remain"},
      {"string not UTF-8", BlobBuilder().u32(1).u16(2).raw({0xC3, 0x28}).bytes, "strings: not UTF-8"},
      {"string count beyond the bytes", BlobBuilder().u32(0xFFFFFFFF).raw({3, 0, 'a'}).bytes,
       "strings: wanted 3 byte(s) at offset 6, only 1 remain"},
      {"4 G keys in 20 bytes", BlobBuilder().u32(0).u32(1).u8(0).u32(0xFFFFFFFF).raw(Bytes(7, 0)).bytes,
       "times: wanted 8589934590 byte(s) at offset 13, only 7 remain"},
      {"times kind 2", BlobBuilder().u32(0).u32(1).u8(2).u32(0).bytes, "times: kind 2"},
      {"times kind 2, count cut off", BlobBuilder().u32(0).u32(1).u8(2).raw({0, 0}).bytes,
       "times: wanted 4 byte(s) at offset 9, only 2 remain"},
      {"tide name index at the count", BlobBuilder().strings({"a"}).u32(0).u32(1).u32(1).bytes,
       "tide: string 1, but there are 1"},
      {"tide flags 2", BlobBuilder().strings({"walk"}).u32(0).u32(1).tide(0, 30, 0, 2).u32(0).bytes,
       "tide walk: unknown flags or a reserved byte set"},
      {"reserved byte set", BlobBuilder().strings({"walk"}).u32(0).u32(1).u32(0).f32(0).f32(0).raw({1, 0, 4, 0}).bytes,
       "tide walk: unknown flags or a reserved byte set"},
      {"label name out of range",
       BlobBuilder().strings({"walk"}).u32(0).u32(1).tide(0, 0, 0).u32(1).f32(1).u32(9).bytes,
       "tide walk: string 9, but there are 1"},
      {"channel target out of range", BlobBuilder().strings({"walk"}).u32(0).u32(1).tide(0, 0, 1).u32(5).bytes,
       "tide walk: string 5, but there are 1"},
      {"kind 9", one_channel(kNoTimes, 30, fields(9, 0, 8, 0, ~0u, 1, number_rest())), ch + ": kind 9"},
      {"blend 1 on a Vector3", one_channel(kNoTimes, 30, fields(2, 1, 8, 0, ~0u, 1, {})),
       ch + ": blend 1 for a Vector3"},
      {"blend 2 on a Colour4", one_channel(kNoTimes, 30, fields(5, 2, 8, 0, ~0u, 1, {})),
       ch + ": blend 2 for a Colour4"},
      {"bits 1 on a Rotation", one_channel(kNoTimes, 30, fields(6, 0, 1, 0, ~0u, 1, {})),
       ch + ": bits 1 for a Rotation"},
      {"bits 17 on a Rotation", one_channel(kNoTimes, 30, fields(6, 0, 17, 0, ~0u, 1, {})),
       ch + ": bits 17 for a Rotation"},
      {"bits 17 on a Number", one_channel(kNoTimes, 30, fields(0, 0, 17, 0, ~0u, 1, {})),
       ch + ": bits 17 for a Number"},
      {"bits 0 on a Number", one_channel(kNoTimes, 30, fields(0, 0, 0, 0, ~0u, 1, {})), ch + ": bits 0 for a Number"},
      {"bits 1 on a Flag", one_channel(kNoTimes, 30, fields(7, 0, 1, 0, ~0u, 1, {})), ch + ": bits 1 for a Flag"},
      {"eases 3", one_channel(kNoTimes, 30, fields(0, 0, 8, 3, ~0u, 1, {})), ch + ": eases 3"},
      {"constant with 2 keys", one_channel(kNoTimes, 30, fields(0, 0, 8, 0, ~0u, 2, {})),
       ch + ": constant, with 2 keys and eases 0"},
      {"constant with eases 1", one_channel(kNoTimes, 30, fields(0, 0, 8, 1, ~0u, 1, {})),
       ch + ": constant, with 1 keys and eases 1"},
      {"times index past the arrays", one_channel(two_ticks(), 30, fields(0, 0, 8, 0, 1, 2, {})),
       ch + ": times 1, but 1 arrays"},
      {"key count unlike the times", one_channel(two_ticks(), 30, fields(0, 0, 8, 0, 0, 3, {})),
       ch + ": 3 keys, but its times hold 2"},
      {"ticks at rate 0", one_channel(two_ticks(), 0, fields(0, 0, 8, 0, 0, 2, {})), ch + ": ticks at a rate of 0"},
      {"ticks at rate -0", one_channel(two_ticks(), -0.0f, fields(0, 0, 8, 0, 0, 2, {})),
       ch + ": ticks at a rate of -0"},
      {"ticks at rate -0.5", one_channel(two_ticks(), -0.5f, fields(0, 0, 8, 0, 0, 2, {})),
       ch + ": ticks at a rate of -0.5"},
      {"ranges cut off", one_channel(kNoTimes, 30, fields(2, 0, 8, 0, ~0u, 1, Bytes(20, 0)), {}),
       ch + ": wanted 12 byte(s) at offset 93, only 8 remain"},
      {"value bytes unlike the keys",
       one_channel(kNoTimes, 30, fields(0, 0, 8, 0, ~0u, 1, BlobBuilder().f32(0).f32(0).u32(3).bytes)),
       ch + ": 3 value bytes for 1 keys"},
      {"values cut off",
       one_channel(kNoTimes, 30, fields(0, 0, 8, 0, ~0u, 1, BlobBuilder().f32(0).f32(0).u32(2).bytes), {}),
       ch + ": wanted 2 byte(s) at offset 93, only 0 remain"},
      {"flag byte 2", one_channel(kNoTimes, 30, fields(7, 0, 0, 0, ~0u, 1, BlobBuilder().u32(1).u8(2).bytes)),
       ch + ": flag byte 2"},
      {"text index at the count",
       one_channel(kNoTimes, 30, fields(8, 0, 0, 0, ~0u, 1, BlobBuilder().u32(4).u32(4).bytes)),
       ch + ": string 4, but there are 4"},
      {"ease 26",
       one_channel(two_ticks(), 30, fields(7, 0, 0, 2, 0, 2, BlobBuilder().u32(2).raw({1, 0, 25, 26}).bytes)),
       ch + ": ease 26"},
      {"ease bytes cut off",
       one_channel(two_ticks(), 30, fields(7, 0, 0, 2, 0, 2, BlobBuilder().u32(2).raw({1, 0, 3}).bytes), {}),
       ch + ": wanted 2 byte(s) at offset 96, only 1 remain"},
      {"label count cut off", one_channel(kNoTimes, 30, fields(0, 0, 8, 0, ~0u, 1, number_rest()), {0}),
       "tide walk: wanted 4 byte(s) at offset 95, only 1 remain"},
  };
  for (const Case& c : cases) {
    auto r = unpack_tides(c.blob);
    // A blob that is accepted ends the test here, as there is no error to compare. A wrong message
    // below fails the test too, but the loop goes on to the next row.
    ASSERT_FALSE(r.ok()) << c.what;
    EXPECT_EQ(r.error(), c.message) << c.what;
  }
}

TEST(TidesReader, AcceptedEdges) {
  struct Case {
    std::string what;
    Bytes blob;
  };
  // Rate 0 passes with seconds because only ticks are divided by the rate. The keyless Rotation
  // points at an empty array, whose count of 0 matches its key count.
  const std::vector<Case> cases = {
      {"hsv blend on a Colour4",
       one_channel(kNoTimes, 30,
                   fields(5, 1, 8, 0, ~0u, 1, BlobBuilder().raw(Bytes(32, 0)).u32(8).raw(Bytes(8, 0)).bytes))},
      {"ease 25",
       one_channel(two_ticks(), 30, fields(7, 0, 0, 2, 0, 2, BlobBuilder().u32(2).raw({1, 0, 25, 0}).bytes))},
      {"seconds at rate 0", one_channel(BlobBuilder().u32(1).u8(1).u32(1).f32(0.5f).bytes, 0,
                                        fields(7, 0, 0, 0, 0, 1, BlobBuilder().u32(1).u8(1).bytes))},
      {"keyless on an empty ticks array",
       one_channel(BlobBuilder().u32(1).u8(0).u32(0).bytes, 30, fields(6, 0, 12, 0, 0, 0, BlobBuilder().u32(0).bytes))},
  };
  for (const Case& c : cases) {
    auto r = unpack_tides(c.blob);
    EXPECT_TRUE(r.ok()) << c.what << ": " << r.error();
  }
}

TEST(TidesReader, KeyTextsAreBoundedBeforeTheyAreCopied) {
  // 1,025 keys naming one 65,535-byte string would copy 67,173,375 bytes; the blob is 72 KB.
  auto blob = [](uint32_t keys) {
    BlobBuilder b;
    // The last string has the greatest length a u16 prefix can give. It is stored once, so the
    // blob stays small while each key asks for a copy.
    b.strings({"walk", "hips", "say", std::string(65535, 'x')});
    b.u32(1).u8(0).u32(keys);
    // Key k sits at tick k, low bytes first and high bytes after: tick 300 puts 44 in the first
    // plane and 1 in the second. Past 255 the high plane is what keeps the times ascending.
    for (uint32_t k = 0; k < keys; ++k) b.u8(uint8_t(k));
    for (uint32_t k = 0; k < keys; ++k) b.u8(uint8_t(k >> 8));
    b.u32(1).tide(0, 30, 1).channel(1, 2, 8, 0, 0, 0, 0, keys).u32(4 * keys);
    // Every index is 3, the long string, so the first of the four planes is all 3 and the rest are
    // zero.
    for (int plane = 0; plane < 4; ++plane) {
      for (uint32_t k = 0; k < keys; ++k) b.u8(plane == 0 ? 3 : 0);
    }
    return b.u32(0).bytes;
  };
  // 1,024 copies make 67,107,840 bytes, which is 1,024 short of the limit of 67,108,864; one more
  // key goes past it.
  auto ok = unpack_tides(blob(1024));
  ASSERT_TRUE(ok.ok()) << ok.error();
  EXPECT_EQ(std::get<Text>((*ok)[0].channels[0].keys[1023].value).value.size(), 65535u);
  auto refused = unpack_tides(blob(1025));
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "tide walk channel hips.say: key texts of more than 67,108,864 bytes");
}

TEST(TidesReader, ChannelsShareOneTimesArray) {
  // Two Flag channels on the same two ticks; a third asking three keys of it fails.
  auto blob = [](uint32_t third_keys) {
    BlobBuilder b;
    b.strings({"walk", "hips", "a"}).raw(two_ticks()).u32(1).tide(0, 30, 3);
    for (int i = 0; i < 2; ++i) b.channel(1, 2, 7, 0, 0, 0, 0, 2).u32(2).raw({1, 0});
    // The third channel's values are sized for its own key count, so a count of 3 clashes with the
    // shared array and nothing else.
    b.channel(1, 2, 7, 0, 0, 0, 0, third_keys).u32(third_keys).raw(Bytes(third_keys, 0));
    return b.u32(0).bytes;
  };
  auto ok = unpack_tides(blob(2));
  ASSERT_TRUE(ok.ok()) << ok.error();
  for (const TideChannel& c : (*ok)[0].channels) {
    ASSERT_EQ(c.keys.size(), 2u);
    // The reader's division is done in double and narrowed afterwards, as in ticks_to_seconds, so
    // the expected value is built the same way.
    EXPECT_EQ(c.keys[1].time, float(1.0 / 30));
  }
  auto bad = unpack_tides(blob(3));
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error(), "tide walk channel hips.a: 3 keys, but its times hold 2");
}

}  // namespace
}  // namespace ferrowind
