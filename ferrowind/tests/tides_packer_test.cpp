// Tests of the tide packer: exact bytes, its refusals in order, and round trips through the
// reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <map>
#include <set>

#include "ferrowind/packed.h"
#include "ferrowind/quant.h"
#include "test_support.h"

namespace ferrowind {
namespace {

using testing::BlobBuilder;
using testing::Bytes;

// Pins the packed format byte by byte and then checks that whole lists of tides survive packing
// and unpacking. Small builders make tides and channels, expected bytes are written by hand or
// through the blob builder, and a separate little parser reads the times section so that sharing
// can be checked without the reader. The refusal table fixes both the messages and which fault is
// reported first. The last test draws a thousand random tides, compares them within the error each
// width allows, and predicts how many times entries the blob holds.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
// Stands in a channel's times field where an index into the times section would go: a constant
// channel has no times entry.
constexpr uint32_t kConstant = 0xFFFFFFFF;

// A refusal is recorded as a failure but the test goes on, so an empty blob is returned instead of
// reading a value that does not exist.
Bytes pack_ok(const std::vector<Tide>& tides) {
  auto r = pack_tides(tides);
  EXPECT_TRUE(r.ok()) << r.error();
  return r.ok() ? *r : Bytes{};
}

std::vector<Tide> round_trip(const std::vector<Tide>& tides) {
  auto r = unpack_tides(pack_ok(tides));
  EXPECT_TRUE(r.ok()) << r.error();
  return r.ok() ? *r : std::vector<Tide>{};
}

// Blend is left at its default; cases that need one build the channel directly.
TideChannel channel(std::string target, std::string property, ChannelKind kind, uint8_t bits,
                    std::vector<TideKey> keys) {
  return {.target = std::move(target),
          .property = std::move(property),
          .kind = kind,
          .bits = bits,
          .keys = std::move(keys)};
}

// The duration of 1 matches the one the blob builder writes in its tide header, so bytes from both
// can be compared.
Tide tide(std::string name, float rate, std::vector<TideChannel> channels) {
  return {.name = std::move(name), .rate = rate, .duration = 1, .channels = std::move(channels)};
}

TEST(TidesPacker, WorkedExampleOfAConstantChannel) {
  const Tide walk = tide("walk", 30, {channel("hips", "x", ChannelKind::Number, 8, {{Numbers{2}, 0, 0}})});
  // In order: three strings, no times entries, one tide with name 0, rate 30, duration 1, flags 0
  // and one channel. The channel has target 1, property 2, kind 0, blend 0, 8 bits, ease mode 0,
  // the constant marker and one key. Then come minimum 2.0, maximum 2.0, a value length of 2, the
  // slot 0x0000 and a label count of 0.
  const Bytes expected = {0x03, 0x00, 0x00, 0x00, 0x04, 0x00, 0x77, 0x61, 0x6c, 0x6b, 0x04, 0x00, 0x68, 0x69, 0x70,
                          0x73, 0x01, 0x00, 0x78, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                          0x00, 0x00, 0x00, 0xf0, 0x41, 0x00, 0x00, 0x80, 0x3f, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00,
                          0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08, 0x00, 0xff,
                          0xff, 0xff, 0xff, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x40,
                          0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
  EXPECT_EQ(expected.size(), 85u);
  EXPECT_EQ(pack_ok({walk}), expected);
  EXPECT_EQ(round_trip({walk}), std::vector<Tide>{walk});
}

TEST(TidesPacker, WorkedExampleOfTicksAndMixedEases) {
  const Tide t = tide("t", 30,
                      {channel("a", "b", ChannelKind::Number, 16,
                               {{Numbers{0}, 0, 0}, {Numbers{1}, 1.0f / 30, 1}, {Numbers{0.5f}, 2.0f / 30, 0}})});
  BlobBuilder b;
  b.strings({"t", "a", "b"});
  // One times entry of kind 0 with three ticks: the low bytes 0, 1, 2 come first, then the three
  // high bytes.
  b.u32(1).raw({0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01, 0x02, 0x00, 0x00, 0x00});
  b.u32(1).tide(0, 30, 1).channel(1, 2, 0, 0, 16, 2, 0, 3);
  // The channel's minimum 0.0 and maximum 1.0, then the length in bytes of its values, three slots
  // of two.
  b.raw({0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3f, 0x06, 0x00, 0x00, 0x00});
  // The slots 0x0000, 0xFFFF and 0x8000 are stored as low bytes 00 ff 00, then high bytes 00 ff
  // 80. The three eases follow because they differ, then a label count of 0.
  b.raw({0x00, 0xff, 0x00, 0x00, 0xff, 0x80}).raw({0x00, 0x01, 0x00}).u32(0);
  EXPECT_EQ(pack_ok({t}), b.bytes);

  const auto back = round_trip({t});
  ASSERT_EQ(back.size(), 1u);
  const auto& keys = back[0].channels[0].keys;
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(double(std::get<Numbers>(keys[0].value)[0]), 0.0);
  EXPECT_EQ(double(std::get<Numbers>(keys[1].value)[0]), 1.0);
  // 0.5 was stored as code 32768, and 32768 / 65535 is slightly above one half.
  EXPECT_EQ(double(std::get<Numbers>(keys[2].value)[0]), 0.5000076293945312);
  EXPECT_EQ(keys[1].time, 1.0f / 30);
  EXPECT_EQ(keys[1].ease, 1);
}

// The twelve bytes are three 32-bit counts of zero: strings, times entries and tides.
TEST(TidesPacker, EmptyListIsTwelveZeroBytes) { EXPECT_EQ(pack_ok({}), Bytes(12, 0)); }

// The times section of a blob: (kind, value count, planes) per entry.
struct TimesEntry {
  // 0 for 16-bit ticks, 1 for seconds as 32-bit floats.
  uint8_t kind;
  uint32_t count;
  // Bytes grouped by significance, lowest first: ticks 0 and 65535 are 0, 0xff, then 0, 0xff.
  Bytes planes;
  friend bool operator==(const TimesEntry&, const TimesEntry&) = default;
  friend void PrintTo(const TimesEntry& e, std::ostream* os) {
    *os << "kind " << int(e.kind) << ", " << e.count << " values:";
    for (uint8_t b : e.planes) *os << ' ' << int(b);
  }
};

uint32_t le32(const Bytes& b, size_t at) {
  // The top byte is widened to unsigned before its shift, because a byte promotes to signed int
  // and 0x80 or more would reach the sign bit.
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}

// Skips the strings table by its length prefixes to reach the times section, then reads each entry
// by its kind and count. It does no bounds checks, so it must be given a complete blob from a
// successful pack.
std::vector<TimesEntry> times_section(const Bytes& blob) {
  size_t at = 4;
  for (uint32_t s = le32(blob, 0); s > 0; --s) at += 2 + (blob[at] | blob[at + 1] << 8);
  std::vector<TimesEntry> out;
  const uint32_t arrays = le32(blob, at);
  at += 4;
  for (uint32_t a = 0; a < arrays; ++a) {
    TimesEntry e{blob[at], le32(blob, at + 1), {}};
    at += 5;
    const size_t n = size_t(e.count) * (e.kind == 0 ? 2 : 4);
    e.planes.assign(blob.begin() + at, blob.begin() + at + n);
    at += n;
    out.push_back(e);
  }
  return out;
}

// Alternating flags starting from false make lists of two or more keys vary. With equal values
// from time 0 the channel would be packed as constant and its times would never reach the times
// section.
std::vector<TideKey> flags_at(std::vector<float> times) {
  std::vector<TideKey> keys;
  for (size_t i = 0; i < times.size(); ++i) {
    keys.emplace_back().value = Flag{i % 2 == 1};
    keys.back().time = times[i];
  }
  return keys;
}

TEST(TidesPacker, TimesBecomeTicksOnTheGridAndAreShared) {
  const std::vector<Tide> tides = {
      tide("a", 30,
           {channel("n", "on", ChannelKind::Flag, 0, flags_at({0, 1.0f / 30, 2.0f / 30, 0.1f})),
            channel("n", "far", ChannelKind::Flag, 0, flags_at({0, 2184.5f})),
            channel("n", "past", ChannelKind::Flag, 0, flags_at({0, 2184.6f}))}),
      // The same ticks in another tide, and at another rate, share the entry.
      tide("b", 30, {channel("m", "on", ChannelKind::Flag, 0, flags_at({0, 1.0f / 30, 2.0f / 30, 0.1f}))}),
      tide("c", 15, {channel("m", "on", ChannelKind::Flag, 0, flags_at({0, 2.0f / 30, 4.0f / 30, 0.2f}))}),
      // Rate 0 never uses ticks.
      tide("d", 0, {channel("m", "on", ChannelKind::Flag, 0, flags_at({0, 2184.5f}))}),
  };
  const Bytes blob = pack_ok(tides);
  // Six channels need only four entries, listed in order of first use. The lists from tides a, b
  // and c all become ticks 0 to 3, since 2/30 s at rate 15 is tick 1. 2184.5 s is tick 65535 at
  // rate 30, the last that fits, while 2184.6 s goes past it and keeps its list in seconds.
  const std::vector<TimesEntry> expected = {
      {0, 4, {0, 1, 2, 3, 0, 0, 0, 0}},
      {0, 2, {0, 0xff, 0, 0xff}},
      {1, 2, {0, 0x9a, 0, 0x89, 0, 0x08, 0, 0x45}},  // 0 and 2184.6 as f32
      {1, 2, {0, 0, 0, 0x88, 0, 0x08, 0, 0x45}},     // 0 and 2184.5 as f32
  };
  EXPECT_EQ(times_section(blob), expected);

  const auto back = round_trip(tides);
  ASSERT_EQ(back.size(), 4u);
  EXPECT_EQ(back[0].channels[0].keys[3].time, float(3.0 / 30));
  EXPECT_EQ(back[0].channels[1].keys[1].time, 2184.5f);
  EXPECT_EQ(back[0].channels[2].keys[1].time, 2184.6f);
  // The shared entry holds tick 1, and each tide turns it back into seconds with its own rate.
  EXPECT_EQ(back[2].channels[0].keys[1].time, float(1.0 / 15));
}

TEST(TidesPacker, ConstantChannelsAndEaseModes) {
  auto packed = [](std::vector<TideKey> keys, float rate = 30) {
    return pack_ok({tide("w", rate, {channel("h", "p", ChannelKind::Vector2, 8, std::move(keys))})});
  };
  // The channel's fields from its target to its key count are somewhere in the blob.
  auto expect_channel = [](const Bytes& blob, uint8_t eases, uint32_t times, uint32_t keys) {
    BlobBuilder b;
    // The strings go in as w, h, p, so the target is 1 and the property is 2; kind 1 is Vector2.
    b.u32(1).u32(2).raw({1, 0, 8, eases}).u32(times).u32(keys);
    const Bytes head = b.bytes;
    const auto found = std::search(blob.begin(), blob.end(), head.begin(), head.end());
    EXPECT_NE(found, blob.end()) << "eases " << int(eases) << " times " << times << " keys " << keys;
  };
  // One key at 0 (or -0), or equal values from 0 on (0 equals -0): one key, eases 0.
  expect_channel(packed({{Numbers{1, 2}, 0, 7}}), 0, kConstant, 1);
  expect_channel(packed({{Numbers{1, 2}, -0.0f, 0}}), 0, kConstant, 1);
  expect_channel(packed({{Numbers{0, 2}, 0, 3}, {Numbers{-0.0f, 2}, 0.5f, 9}, {Numbers{0, 2}, 1, 1}}), 0, kConstant, 1);
  // Not constant: a first key after 0, or a value that changes.
  expect_channel(packed({{Numbers{1, 2}, 0.25f, 0}}), 0, 0, 1);
  // Ease mode 1 means that every key has ease 1, and mode 2 that the eases are stored per key;
  // mode 0 means all are 0.
  expect_channel(packed({{Numbers{1, 2}, 0, 1}, {Numbers{1, 3}, 0.5f, 1}}), 1, 0, 2);
  expect_channel(packed({{Numbers{1, 2}, 0, 1}, {Numbers{1, 3}, 0.5f, 4}}), 2, 0, 2);
  // A keyless channel is not constant: it refers to a times entry like other channels do, here
  // entry 0 with no times in it.
  expect_channel(packed({}), 0, 0, 0);

  const Bytes mixed = packed({{Numbers{1, 2}, 0, 1}, {Numbers{1, 3}, 0.5f, 4}, {Numbers{5, 3}, 1, 0}});
  // Mode 2 adds one ease byte per key after the values, here 1, 4, 0, before the four bytes of the
  // label count.
  EXPECT_EQ(Bytes(mixed.end() - 7, mixed.end()), (Bytes{1, 4, 0, 0, 0, 0, 0}));  // eases, no labels
  const Bytes ones = packed({{Numbers{1, 2}, 0, 1}, {Numbers{1, 3}, 0.5f, 1}});
  // The second component runs from 2 to 3, so the last key's slot is 0xFF00 and its high byte ends
  // the values. The label count follows at once, which shows that mode 1 writes no ease bytes.
  EXPECT_EQ(Bytes(ones.end() - 8, ones.end()), (Bytes{0, 0, 0, 0xff, 0, 0, 0, 0}));  // values, no eases

  const auto constant = round_trip(
      {tide("w", 30, {channel("h", "p", ChannelKind::Vector2, 8, {{Numbers{1, 2}, 0, 7}, {Numbers{1, 2}, 3, 4}})})});
  // The second key at time 3 and the eases 7 and 4 are not kept: what returns is a single key at 0
  // with ease 0.
  EXPECT_EQ(constant[0].channels[0].keys, (std::vector<TideKey>{{Numbers{1, 2}, 0, 0}}));
}

TEST(TidesPacker, KeylessChannelsGetAnEmptyArrayOfTheirRatesKind) {
  for (const float rate : {30.0f, 0.0f}) {
    const Tide t = tide("w", rate, {channel("h", "p", ChannelKind::Vector2, 8, {})});
    const Bytes blob = pack_ok({t});
    // The rate alone picks the kind, as there are no times to test against the grid.
    EXPECT_EQ(times_section(blob), (std::vector<TimesEntry>{{rate > 0 ? uint8_t(0) : uint8_t(1), 0, {}}}));
    // +infinity minimums, -infinity maximums, no value bytes, no labels.
    const Bytes tail = BlobBuilder().f32(kInf).f32(kInf).f32(-kInf).f32(-kInf).u32(0).u32(0).bytes;
    EXPECT_EQ(Bytes(blob.end() - tail.size(), blob.end()), tail);
    EXPECT_EQ(round_trip({t}), std::vector<Tide>{t});
  }
}

TEST(TidesPacker, RotationFlagAndTextValues) {
  const std::array<float, 4> q = {0.1f, 0.7f, -0.3f, 0.6f};
  const Tide t = tide("w", 0,
                      {
                          channel("h", "r", ChannelKind::Rotation, 12,
                                  {{Numbers{0, 0, 0, 1}, 0.5f, 0}, {Numbers{q[0], q[1], q[2], q[3]}, 1, 0}}),
                          channel("h", "on", ChannelKind::Flag, 0, {{Flag{true}, 0.5f, 0}, {Flag{false}, 1, 0}}),
                          channel("h", "say", ChannelKind::Text, 0, {{Text{"h"}, 0.5f, 0}, {Text{"hey"}, 1, 0}}),
                      });
  const Bytes blob = pack_ok({t});
  // The texts join the strings table after the names, "h" only once.
  const Bytes strings = BlobBuilder().strings({"w", "h", "r", "on", "say", "hey"}).bytes;
  EXPECT_EQ(Bytes(blob.begin(), blob.begin() + strings.size()), strings);
  // Rotation values: two packed rotations of five bytes, as five planes.
  const auto a = pack_quaternion({0, 0, 0, 1}, 12), b = pack_quaternion(q, 12);
  Bytes planes;
  // At 12 bits a rotation takes 2 + 36 = 38 bits, so five bytes. Byte j of both keys is written
  // before byte j + 1 of either.
  for (int j = 0; j < 5; ++j) planes.insert(planes.end(), {a.bytes[j], b.bytes[j]});
  const Bytes rotation = BlobBuilder().u32(10).raw(planes).bytes;
  EXPECT_NE(std::search(blob.begin(), blob.end(), rotation.begin(), rotation.end()), blob.end());
  // Text values: string indices 1 and 5 as four planes, then no labels.
  const Bytes text = BlobBuilder().u32(8).raw({1, 5, 0, 0, 0, 0, 0, 0}).u32(0).bytes;
  EXPECT_EQ(Bytes(blob.end() - text.size(), blob.end()), text);

  const auto back = round_trip({t});
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].channels[1], t.channels[1]);
  EXPECT_EQ(back[0].channels[2], t.channels[2]);
  const auto& r = std::get<Numbers>(back[0].channels[0].keys[1].value);
  const auto u = unpack_quaternion(b.view(), 12);
  // Rotations lose precision, so the reader's result is held to what the quantiser itself unpacks,
  // narrowed to float, and not to the input.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(r[i], float(u[i]));
}

TEST(TidesPacker, RefusesBadClipsInFirstFailureOrder) {
  // One byte more than a 16-bit length prefix can express.
  const std::string big(65536, 'a');
  const TideChannel good = channel("hips", "x", ChannelKind::Number, 8, {{Numbers{1}, 0, 0}, {Numbers{2}, 1, 0}});
  // The bad channel comes second, after a valid one, so a message that names it proves the packer
  // went past the first channel.
  auto one = [&](TideChannel c) { return std::vector<Tide>{tide("walk", 30, {good, std::move(c)})}; };
  struct Case {
    std::string what;
    std::vector<Tide> tides;
    std::string message;
  };
  // Several rows carry two faults to fix which is reported: bits before blend, blend before keys,
  // a key's value before its time. String faults come after the channel checks of every tide, so
  // the bad width in "run" is reported ahead of the long name in the tide before it.
  std::vector<Case> cases = {
      {"bits before blend",
       one({.target = "hips", .property = "rotation", .kind = ChannelKind::Rotation, .blend = 1, .bits = 1}),
       "walk hips.rotation: bits 1, not right for Rotation"},
      {"bits 17", one(channel("hips", "x", ChannelKind::Vector4, 17, {})),
       "walk hips.x: bits 17, not right for Vector4"},
      {"bits 0", one(channel("hips", "x", ChannelKind::Colour3, 0, {})), "walk hips.x: bits 0, not right for Colour3"},
      {"bits on a Text", one(channel("hips", "say", ChannelKind::Text, 8, {})),
       "walk hips.say: bits 8, not right for Text"},
      {"blend before keys",
       one({.target = "hips",
            .property = "position",
            .kind = ChannelKind::Vector3,
            .blend = 1,
            .bits = 8,
            .keys = {{Flag{true}, kNaN, 0}}}),
       "walk hips.position: an hsv blend on a Vector3 channel"},
      {"value before time", one(channel("hips", "position", ChannelKind::Vector3, 8, {{Numbers{1, kInf}, kNaN, 0}})),
       "walk hips.position: key 0's value Numbers([1.0, inf]) is not a Vector3"},
      {"too few numbers",
       one(channel("hips", "position", ChannelKind::Vector3, 8, {{Numbers{1, 2, 3}, 0, 0}, {Numbers{1, 2}, 1, 0}})),
       "walk hips.position: key 1's value Numbers([1.0, 2.0]) is not a Vector3"},
      {"NaN rotation", one(channel("hips", "rotation", ChannelKind::Rotation, 12, {{Numbers{0, kNaN, 0, 1}, 0, 0}})),
       "walk hips.rotation: key 0's value Numbers([0.0, NaN, 0.0, 1.0]) is not a Rotation"},
      {"flag for a number", one(channel("hips", "x", ChannelKind::Number, 8, {{Flag{true}, 0, 0}})),
       "walk hips.x: key 0's value Flag(true) is not a Number"},
      {"text for a flag", one(channel("hips", "on", ChannelKind::Flag, 0, {{Text{"o\"n"}, 0, 0}})),
       "walk hips.on: key 0's value Text(\"o\\\"n\") is not a Flag"},
      {"numbers for a text", one(channel("hips", "say", ChannelKind::Text, 0, {{Numbers{}, 0, 0}})),
       "walk hips.say: key 0's value Numbers([]) is not a Text"},
      {"NaN time", one(channel("hips", "x", ChannelKind::Number, 8, {{Numbers{1}, 0, 0}, {Numbers{1}, kNaN, 0}})),
       "walk hips.x: key 1's time NaN is out of order"},
      {"infinite first time", one(channel("hips", "x", ChannelKind::Number, 8, {{Numbers{1}, kInf, 0}})),
       "walk hips.x: key 0's time inf is out of order"},
      {"earlier time",
       one(channel("hips", "x", ChannelKind::Number, 8,
                   {{Numbers{1}, 0, 0}, {Numbers{1}, 0.5f, 0}, {Numbers{1}, 0.25f, 0}})),
       "walk hips.x: key 2's time 0.25 is out of order"},
      {"ease code 26", one(channel("hips", "x", ChannelKind::Number, 8, {{Numbers{1}, 0, 25}, {Numbers{1}, 1, 26}})),
       "walk hips.x: key 1's ease 26 is not an ease code"},
      {"blend 2 on a colour",
       one({.target = "hips", .property = "tint", .kind = ChannelKind::Colour3, .blend = 2, .bits = 8}),
       "walk hips.tint: blend 2, not right for Colour3"},
      {"unknown kind", one({.target = "hips", .property = "x", .kind = ChannelKind(9)}), "walk hips.x: unknown kind 9"},
      {"tide flags 2", {{.name = "walk", .flags = 2}}, "walk: flags 2, not 0 or 1"},
      {"a long name", {tide(big, 30, {good})}, "a string of 65536 bytes, longer than 65,535"},
      {"a long name, then a bad tide",
       {tide(big, 30, {good}), tide("run", 30, {channel("hips", "x", ChannelKind::Number, 0, {})})},
       "run hips.x: bits 0, not right for Number"},
      {"a long text", one(channel("hips", "say", ChannelKind::Text, 0, {{Text{big}, 0, 0}})),
       "a string of 65536 bytes, longer than 65,535"},
      {"not UTF-8", {tide("w\xC3", 0, {})}, "a string of 2 bytes, not UTF-8"},
  };
  // The second tide's first channel fails before the first tide's label... and channels go in order.
  cases.push_back({"channels in order",
                   {tide("walk", 30,
                         {good, channel("hips", "y", ChannelKind::Number, 0, {}),
                          channel("hips", "z", ChannelKind::Number, 99, {})})},
                   "walk hips.y: bits 0, not right for Number"});
  for (const Case& c : cases) {
    auto r = pack_tides(c.tides);
    // Stops the test before reading an error message that a successful result would not have.
    ASSERT_FALSE(r.ok()) << c.what;
    EXPECT_EQ(r.error(), c.message) << c.what;
  }
}

TEST(TidesPacker, AcceptsEqualTimesAndTheLongestString) {
  // Values at the edge of what is allowed: a name of 65535 bytes, two keys sharing a time, ease
  // 25, a width of 5 bits with an hsv blend on a Colour4, and labels that repeat a name, run
  // backwards and have a negative time.
  const std::vector<Tide> tides = {
      tide(std::string(65535, 'a'), 30,
           {channel("hips", "x", ChannelKind::Number, 8,
                    {{Numbers{1}, 0, 0}, {Numbers{2}, 0.5f, 25}, {Numbers{3}, 0.5f, 0}})}),
      {.name = "clip", .flags = 1, .labels = {{"mark", 2.5f}, {"mark", -1}}},
      tide("hsv", 0, {{.target = "hips", .property = "tint", .kind = ChannelKind::Colour4, .blend = 1, .bits = 5}}),
  };
  const auto back = round_trip(tides);
  ASSERT_EQ(back.size(), 3u);
  EXPECT_EQ(back[0].name.size(), 65535u);
  EXPECT_EQ(back[0].channels[0].keys[2].time, 0.5f);
  EXPECT_EQ(back[1], tides[1]);
  EXPECT_EQ(back[2], tides[2]);
}

// Key-time patterns the random tides draw from: whole ticks at 30 Hz (some repeating a
// time), then times off that grid. Every pattern's bytes differ from every other's.
const std::vector<std::vector<float>>& time_patterns() {
  // Built once on first use and returned by reference, so a pattern's position in the list can
  // serve as its identity for the whole run.
  static const std::vector<std::vector<float>> patterns = [] {
    std::vector<std::vector<float>> p;
    for (const std::vector<int>& ticks : std::vector<std::vector<int>>{
             {0, 1, 2, 3}, {0, 5, 10, 15, 20, 30}, {2, 4}, {0, 15, 15, 30}, {7}, {0, 30, 60, 90, 65535}}) {
      std::vector<float> times;
      // Divides in double and rounds to float once, the same value the tests expect a tick to turn
      // back into.
      for (int t : ticks) times.push_back(float(double(t) / 30));
      p.push_back(times);
    }
    p.push_back({0.0105f, 0.5f, 0.75f});
    p.push_back({0, 0.3333f, 1.7f});
    p.push_back({0.01f, 0.02f, 0.03f, 0.5f, 0.5f});
    return p;
  }();
  return patterns;
}
// The first six patterns lie on the 30 Hz grid and the rest do not. A new whole-tick pattern must
// go before the others and raise this count, or the expected number of times entries will be
// wrong.
constexpr size_t kTickPatterns = 6;

struct RandomTides {
  std::vector<Tide> tides;
  // Per tide and channel: the pattern drawn, or -1 for a keyless channel.
  std::vector<std::vector<int>> patterns;
};

// Draws tides that the packer must accept: each choice below stays inside the ranges the refusal
// test marks out. Alongside every channel it records which time pattern was used, so the caller
// can work out the sharing without looking at the blob.
RandomTides random_tides(uint32_t seed, size_t count) {
  std::mt19937 rng(seed);
  auto pick = [&](size_t n) { return size_t(rng() % n); };
  std::uniform_real_distribution<float> unit(0, 1);
  std::normal_distribution<float> normal;
  const std::vector<std::string> names = {"walk", "run", "idle", "jump", "swim", "\xC3\xA9t\xC3\xA9"};
  const std::vector<std::string> targets = {"hips", "spine", "head", "arm.L", "arm.R"};
  const std::vector<std::string> properties = {"translation", "rotation", "scale", "tint", "on", "say"};
  const std::vector<std::string> texts = {"", "hello", "walk", "a\"b", "\xE2\x82\xAC"};
  RandomTides out;
  for (size_t t = 0; t < count; ++t) {
    Tide tide{.name = names[pick(names.size())] + std::to_string(pick(50)),
              .rate = pick(2) == 0 ? 0.0f : 30.0f,
              .duration = unit(rng) * 5,
              .flags = uint8_t(pick(2))};
    for (size_t l = pick(3); l > 0; --l) tide.labels.push_back({names[pick(names.size())], normal(rng)});
    std::vector<int> patterns;
    for (size_t c = pick(6); c > 0; --c) {
      TideChannel ch{.target = targets[pick(targets.size())],
                     .property = properties[pick(properties.size())],
                     .kind = ChannelKind(pick(9))};
      const bool colour = ch.kind == ChannelKind::Colour3 || ch.kind == ChannelKind::Colour4;
      ch.blend = colour ? uint8_t(pick(2)) : 0;
      // Rotations get 2 to 16 bits, flags and texts 0, and the other kinds 1 to 16.
      ch.bits = ch.kind == ChannelKind::Rotation ? uint8_t(2 + pick(15))
                : ch.kind >= ChannelKind::Flag   ? 0
                                                 : uint8_t(1 + pick(16));
      const size_t components = component_count(ch.kind);
      const float lo = normal(rng) * 10, span = unit(rng) * 20;
      auto value = [&]() -> KeyValue {
        if (ch.kind == ChannelKind::Flag) return Flag{pick(2) == 1};
        if (ch.kind == ChannelKind::Text) return Text{texts[pick(texts.size())]};
        std::vector<float> v(components);
        // Rotation components are drawn without normalising, so the packer has to cope with other
        // lengths than 1; other kinds stay between lo and lo + span.
        for (float& x : v) x = ch.kind == ChannelKind::Rotation ? normal(rng) : lo + unit(rng) * span;
        return Numbers(std::span<const float>(v));
      };
      // Of ten shapes, one is keyless, one constant, and the remaining eight use a time pattern.
      const size_t shape = pick(10);
      int pattern = -1;
      if (shape == 0) {
        // keyless
      } else if (shape == 1) {
        // constant: equal values from time 0, eases dropped
        const KeyValue v = value();
        const std::vector<float> times = {0, 0.5f, 1};
        // The limit is drawn afresh on each pass and is at most 3, so there are one to three keys
        // and the index stays inside the three times.
        for (size_t k = 0; k < 1 + pick(3); ++k) ch.keys.push_back({v, times[k], uint8_t(pick(26))});
      } else {
        pattern = int(pick(time_patterns().size()));
        // Picks one of three cases to reach each ease mode: all 0, all 1, or a random code from 0
        // to 25 per key.
        const size_t eases = pick(3);
        for (float time : time_patterns()[pattern]) {
          const uint8_t ease = eases == 0 ? 0 : eases == 1 ? 1 : uint8_t(pick(26));
          ch.keys.push_back({value(), time, ease});
        }
      }
      // Constant channels are recorded as -1 too; the round-trip test skips them before it looks
      // at the pattern.
      patterns.push_back(pattern);
      tide.channels.push_back(std::move(ch));
    }
    out.tides.push_back(std::move(tide));
    out.patterns.push_back(std::move(patterns));
  }
  return out;
}

// Restates the packer's rule independently: at least one key, the first at 0 (-0 counts), and all
// values equal to the first. A pattern channel can meet it by chance, for example when flags
// starting at 0 happen to agree, so it is tested on the keys and not on the shape drawn.
bool constant(const TideChannel& c) {
  if (c.keys.empty() || c.keys[0].time != 0) return false;
  return std::all_of(c.keys.begin(), c.keys.end(), [&](const TideKey& k) { return k.value == c.keys[0].value; });
}

// Eight times the error of half a step in all three stored components. At 12 bits the step is
// about 0.000345 and the bound about 0.137 degrees.
double rotation_bound_degrees(uint8_t bits) {
  const double step = std::sqrt(2.0) / ((1u << bits) - 1);
  return 4 * std::sqrt(3.0) * step * 180 / M_PI;
}

// Divides by both lengths, since the input is not normalised and the unpacked side is only near
// unit length.
double angle_degrees(const Numbers& a, const Numbers& b) {
  double aa = 0, bb = 0, ab = 0;
  for (int i = 0; i < 4; ++i) {
    aa += double(a[i]) * a[i];
    bb += double(b[i]) * b[i];
    ab += double(a[i]) * b[i];
  }
  return 2 * std::acos(std::min(1.0, std::fabs(ab) / std::sqrt(aa * bb))) * 180 / M_PI;
}

// Compares one channel with its unpacked form: names and settings exactly, times and values within
// what their storage can lose. A failed ASSERT here leaves only this helper, so the caller goes on
// to the next channel.
void expect_channel_survives(const TideChannel& in, const TideChannel& out, const std::string& where, float rate) {
  EXPECT_EQ(out.target, in.target) << where;
  EXPECT_EQ(out.property, in.property) << where;
  EXPECT_EQ(out.kind, in.kind) << where;
  EXPECT_EQ(out.blend, in.blend) << where;
  EXPECT_EQ(out.bits, in.bits) << where;
  const bool one = constant(in);
  // A constant channel is written as its first key only, so the loops below compare just that one.
  const size_t written = one ? 1 : in.keys.size();
  ASSERT_EQ(out.keys.size(), written) << where;
  const size_t n = component_count(in.kind);
  std::vector<double> lo(n, INFINITY), hi(n, -INFINITY);
  for (size_t k = 0; k < written; ++k) {
    // These kinds have no minimum and maximum to rebuild, and reading a flag or text as Numbers
    // would throw.
    if (in.kind == ChannelKind::Rotation || in.kind >= ChannelKind::Flag) break;
    const auto& v = std::get<Numbers>(in.keys[k].value);
    for (size_t c = 0; c < n; ++c) lo[c] = std::min(lo[c], double(v[c])), hi[c] = std::max(hi[c], double(v[c]));
  }
  for (size_t k = 0; k < written; ++k) {
    const TideKey& a = in.keys[k];
    const TideKey& b = out.keys[k];
    const std::string at = where + " key " + std::to_string(k);
    EXPECT_EQ(b.ease, one ? 0 : a.ease) << at;
    // A constant key returns at 0, and a rate of 0 stores the float seconds themselves, so both
    // must match exactly.
    if (one || rate == 0) {
      EXPECT_EQ(b.time, a.time) << at;
    } else {
      // Ticks move a time to the nearest grid point: at rate 30 this allows about 0.000033 s plus
      // a little for float rounding.
      EXPECT_NEAR(b.time, a.time, 0.001 / rate + 1e-6) << at;
    }
    if (in.kind >= ChannelKind::Flag) {
      EXPECT_EQ(b.value, a.value) << at;
    } else if (in.kind == ChannelKind::Rotation) {
      EXPECT_LE(angle_degrees(std::get<Numbers>(a.value), std::get<Numbers>(b.value)), rotation_bound_degrees(in.bits))
          << at;
    } else {
      const auto& va = std::get<Numbers>(a.value);
      const auto& vb = std::get<Numbers>(b.value);
      ASSERT_EQ(vb.size(), n) << at;
      for (size_t c = 0; c < n; ++c) {
        // The range is the one found over the written keys. From 0 to 1 at 8 bits, half a step is
        // 1 / 255 / 2, about 0.002. With a single key or equal values it is 0, leaving only the
        // small allowance for float rounding, which grows with the value.
        const double half_step = (hi[c] - lo[c]) / ((1u << in.bits) - 1) / 2;
        EXPECT_NEAR(vb[c], va[c], half_step + 4e-6 * std::max(1.0, std::fabs(double(va[c])))) << at;
      }
    }
  }
}

TEST(TidesPacker, RandomTidesRoundTrip) {
  const RandomTides r = random_tides(7919, 1000);
  const Bytes blob = pack_ok(r.tides);
  auto back = unpack_tides(blob);
  // The result is dereferenced from here on, so a reader error has to end the test.
  ASSERT_TRUE(back.ok()) << back.error();
  ASSERT_EQ(back->size(), r.tides.size());
  // Times entries: one per distinct pattern as it is stored, ticks only at a rate above 0.
  std::set<std::pair<bool, int>> entries;
  size_t shared_across_tides = 0;
  std::map<std::pair<bool, int>, size_t> first_tide;
  for (size_t t = 0; t < r.tides.size(); ++t) {
    const Tide& in = r.tides[t];
    const Tide& out = (*back)[t];
    EXPECT_EQ(out.name, in.name);
    EXPECT_EQ(out.rate, in.rate);
    EXPECT_EQ(out.duration, in.duration);
    EXPECT_EQ(out.flags, in.flags);
    EXPECT_EQ(out.labels, in.labels);
    ASSERT_EQ(out.channels.size(), in.channels.size());
    for (size_t c = 0; c < in.channels.size(); ++c) {
      const std::string where = "tide " + std::to_string(t) + " channel " + std::to_string(c);
      expect_channel_survives(in.channels[c], out.channels[c], where, in.rate);
      // Constant channels carry the marker instead of an index, so they must not add to the
      // expected entries.
      if (constant(in.channels[c])) continue;
      const int p = r.patterns[t][c];
      // Keyless channels, with p = -1, follow the rate alone. The same pattern at rates 0 and 30
      // is stored once as seconds and once as ticks, hence the pair as key.
      const bool ticks = in.rate > 0 && (p < 0 || size_t(p) < kTickPatterns);
      const auto key = std::make_pair(ticks, p);
      entries.insert(key);
      // Keeps the first tide that used an entry; only a later use from a different tide counts as
      // sharing across tides.
      const auto [it, added] = first_tide.try_emplace(key, t);
      if (!added && it->second != t) ++shared_across_tides;
    }
  }
  // Equality rules out both duplicate and missing entries. At most 17 are possible: ticks for six
  // patterns and the empty list, seconds for nine patterns and the empty list.
  EXPECT_EQ(times_section(blob).size(), entries.size());
  // Guards the test itself: without plenty of reuse between tides, the count above would say
  // little about sharing.
  EXPECT_GT(shared_across_tides, 100u);
}

}  // namespace
}  // namespace ferrowind
