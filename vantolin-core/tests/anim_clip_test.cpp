// Reading the clips of a GLB: channels, skips, count checks, messages in order, summaries.
#include "vantolin-core/model/anim/clip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "vantolin-core/tests/anim_fixture.h"

namespace vantolin::core {
namespace {

using testing::BinBytes;
using testing::make_glb;

// Two key times (0, 1), a translation of two keys, a rotation of two keys, three weights
// per key for two keys, and a cubic translation of two keys (18 values).
const std::vector<std::uint8_t> kBin = BinBytes{}
                                           .f32({0, 1})                                                  // 0: 8 bytes
                                           .f32({1, 2, 3, 4, 5, 6})                                      // 8: 24 bytes
                                           .f32({0, 0, 0, 1, 0, 0, 1, 0})                                // 32: 32 bytes
                                           .f32({0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f})                    // 64: 24 bytes
                                           .f32({0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 2, 2, 2, 0, 0, 0})  // 88: 72
                                           .bytes;

// Tests refer to these accessors by index, and the expected messages repeat the numbers: 0 is the
// key times, 1 the translation, 2 the rotation, 3 six scalars and 4 the cubic values. New entries
// belong at the end.
const std::string kAccessors = R"("accessors":[
  {"bufferView":0,"componentType":5126,"count":2,"type":"SCALAR"},
  {"bufferView":1,"componentType":5126,"count":2,"type":"VEC3"},
  {"bufferView":2,"componentType":5126,"count":2,"type":"VEC4"},
  {"bufferView":3,"componentType":5126,"count":6,"type":"SCALAR"},
  {"bufferView":4,"componentType":5126,"count":6,"type":"VEC3"},
  {"bufferView":2,"componentType":5126,"count":2,"type":"VEC4"}],
"bufferViews":[
  {"buffer":0,"byteLength":8},{"buffer":0,"byteOffset":8,"byteLength":24},{"buffer":0,"byteOffset":32,"byteLength":32},
  {"buffer":0,"byteOffset":64,"byteLength":24},{"buffer":0,"byteOffset":88,"byteLength":72}])";

// A document with the fixture's accessors, two nodes ("hip" and one without a name), and the
// given "animations" text.
std::vector<std::uint8_t> clip_glb(const std::string& animations, const std::string& extra = "") {
  // The animations text is pasted in as raw JSON, and an empty string leaves the key out
  // altogether. Extra text has to bring its own leading comma, because it lands just before the
  // closing brace.
  return make_glb(R"({"asset":{"version":"2.0"},"nodes":[{"name":"hip"},{"mesh":0}],)" + kAccessors +
                      (animations.empty() ? "" : ",\"animations\":" + animations) + extra + "}",
                  kBin);
}

// One animation with one sampler (input 0, the given output and interpolation) and one channel.
std::string one_channel(const std::string& target, const std::string& sampler = R"("input":0,"output":1)",
                        const std::string& channel_extra = "") {
  // The sampler text is the inside of an object, without braces, while the target is a whole JSON
  // value. Anything in channel_extra follows the target within the channel, so it too needs a
  // leading comma.
  return R"([{"name":"walk","samplers":[{)" + sampler + R"(}],"channels":[{"sampler":0,"target":)" + target +
         channel_extra + "}]}]";
}

std::string read_error(const std::vector<std::uint8_t>& glb) {
  auto r = read_clips(glb);
  // A fixed word for success lets one table mix inputs that must fail with inputs that must be
  // read.
  return r.ok() ? "(read)" : r.error();
}

TEST(ReadClips, ReadsEachTrackKind) {
  const std::string animations = R"([{"name":"walk","extras":{"take":3},"samplers":[
      {"input":0,"output":1},
      {"input":0,"output":2,"interpolation":"STEP"},
      {"input":0,"output":3,"interpolation":null},
      {"input":0,"output":4,"interpolation":"CUBICSPLINE"},
      {"input":0,"output":1,"interpolation":"linear"}],
    "channels":[
      {"sampler":0,"target":{"node":0,"path":"translation"}},
      {"sampler":1,"target":{"node":1,"path":"rotation"}},
      {"sampler":2,"target":{"node":1,"path":"weights"}},
      {"sampler":3,"target":{"node":7,"path":"translation"}},
      {"sampler":4,"target":{"node":0,"path":"Scale"}}]},
    {"channels":[]}, 5])";
  // The meshes array has one entry and the skins array none, which is why has_meshes is true and
  // has_skins false: an empty array counts as having none.
  auto file = read_clips(clip_glb(animations, R"(,"meshes":[{}],"skins":[])"));
  ASSERT_TRUE(file.ok()) << file.error();
  EXPECT_TRUE(file->has_meshes);
  EXPECT_FALSE(file->has_skins);
  EXPECT_EQ(file->bin, kBin);
  // The animation without channels and the bare 5 still become clips, so a clip's index equals its
  // animation's index in the file.
  ASSERT_EQ(file->clips.size(), 3u);
  const AnimClip& walk = file->clips[0];
  EXPECT_EQ(walk.name, "walk");
  // The clip keeps the animation's own JSON in source, so members the reader does not interpret,
  // such as extras, are still there. An object turned into text the JavaScript way reads "[object
  // Object]".
  EXPECT_EQ(js_to_string(walk.source.get("extras")), "[object Object]");
  ASSERT_EQ(walk.channels.size(), 5u);

  struct Expected {
    const char* node_name;
    std::uint64_t node;
    const char* path;
    const char* interpolation;
    std::uint64_t components;
    std::size_t values;
    std::uint64_t source_bytes;
  };
  // Each channel counts the bytes of its input and its output, even though all five share the 8
  // bytes of times: 8 + 24 = 32 for the first. A node without a name, or an index past the two
  // nodes, is called node_ plus its index. A null interpolation reads as LINEAR. The cubic track
  // has 18 values for 2 keys because each key holds an in-tangent, a value and an out-tangent of 3
  // components.
  const Expected expected[] = {
      {"hip", 0, "translation", "LINEAR", 3, 6, 8 + 24}, {"node_1", 1, "rotation", "STEP", 4, 8, 8 + 32},
      {"node_1", 1, "weights", "LINEAR", 3, 6, 8 + 24},  {"node_7", 7, "translation", "CUBICSPLINE", 3, 18, 8 + 72},
      {"hip", 0, "Scale", "linear", 3, 6, 8 + 24},
  };
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const AnimChannel& c = walk.channels[i];
    const Expected& e = expected[i];
    EXPECT_EQ(c.node_name, e.node_name) << i;
    EXPECT_EQ(c.node, e.node) << i;
    EXPECT_EQ(c.path.word(), e.path) << i;
    EXPECT_EQ(c.interpolation.word(), e.interpolation) << i;
    EXPECT_EQ(c.components, e.components) << i;
    EXPECT_EQ(c.values.size(), e.values) << i;
    EXPECT_EQ(c.source_bytes, e.source_bytes) << i;
    EXPECT_EQ(c.times, (std::vector<double>{0, 1})) << i;
    // Both flags start out false, so a later true means that a step after reading touched the
    // track.
    EXPECT_FALSE(c.changed_by_fix || c.quantized) << i;
  }
  // Case matters: "Scale" and "linear" are other texts, kept as written.
  EXPECT_TRUE(walk.channels[4].path.is<TargetPath::Other>());
  EXPECT_TRUE(std::holds_alternative<Interpolation::Other>(walk.channels[4].interpolation.kind));
  EXPECT_TRUE(std::holds_alternative<Interpolation::Linear>(walk.channels[2].interpolation.kind));
  // Floats widen to double exactly, so the expected list needs the f suffix; a double 0.1 is
  // another number than 0.1f.
  EXPECT_EQ(walk.channels[2].values, (std::vector<double>{0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f}));
  EXPECT_EQ(walk.channels[0].values, (std::vector<double>{1, 2, 3, 4, 5, 6}));
  // An empty animation and one that is not an object: no name, no channels.
  EXPECT_EQ(file->clips[1].name, "");
  EXPECT_TRUE(file->clips[1].channels.empty());
  EXPECT_TRUE(file->clips[2].channels.empty());
  EXPECT_EQ(js_to_string(&file->clips[2].source), "5");
}

TEST(ReadClips, FilesWithoutAnimations) {
  // A missing key, an object in place of the array, and null all mean a file without clips, and
  // none of them is an error.
  for (const char* extra : {"", R"(,"animations":{"0":{}})", R"(,"animations":null)"}) {
    auto file = read_clips(clip_glb("", extra));
    ASSERT_TRUE(file.ok()) << extra;
    EXPECT_TRUE(file->clips.empty()) << extra;
  }
}

TEST(ReadClips, ChannelsWithoutATargetNodeAreLeftOut) {
  const char* skipped[] = {
      "5",
      "{}",
      R"({"sampler":0})",
      R"({"sampler":0,"target":3})",
      R"({"sampler":0,"target":{}})",
      R"({"sampler":0,"target":{"path":"translation"}})",
      R"({"sampler":0,"target":{"node":null,"path":"rotation"}})",
      // Skipped before the sampler is looked at.
      R"({"sampler":9,"target":{"path":"translation"}})",
  };
  for (const char* channel : skipped) {
    // The odd channel is placed ahead of a good one, so finding exactly one channel, on hip, shows
    // that reading went on past the skipped entry.
    const std::string animations = std::string(R"([{"samplers":[{"input":0,"output":1}],"channels":[)") + channel +
                                   R"(,{"sampler":0,"target":{"node":0,"path":"translation"}}]}])";
    auto file = read_clips(clip_glb(animations));
    ASSERT_TRUE(file.ok()) << channel << ": " << file.error();
    ASSERT_EQ(file->clips[0].channels.size(), 1u) << channel;
    EXPECT_EQ(file->clips[0].channels[0].node_name, "hip");
  }
}

TEST(ReadClips, MessagesOfEachFault) {
  struct Case {
    std::string animations;
    const char* message;
  };
  // Offending values are printed as JavaScript would print them: a missing member is "undefined",
  // and the strings "3" and "0" lose their quotes although they are refused for not being numbers.
  // For the counts, a linear translation of 2 keys needs 2 x 3 = 6 values and a cubic one 2 x 3 x
  // 3 = 18, so accessors 4 and 1 each fail in the other's mode. Cubic weights need a multiple of 2
  // x 3 = 6, which 8 is not, and 2 weights cannot be spread over 6 keys.
  const Case cases[] = {
      {one_channel(R"({"node":1.5,"path":"translation"})"), "channel target node 1.5 is not a node"},
      {one_channel(R"({"node":-1,"path":"translation"})"), "channel target node -1 is not a node"},
      {one_channel(R"({"node":"3","path":"translation"})"), "channel target node 3 is not a node"},
      {one_channel(R"({"node":false})"), "channel target node false is not a node"},
      {R"([{"samplers":[{"input":0,"output":1}],"channels":[{"target":{"node":0}}]}])", "sampler undefined is missing"},
      {R"([{"samplers":[{"input":0,"output":1}],"channels":[{"sampler":1,"target":{"node":0}}]}])",
       "sampler 1 is missing"},
      {R"([{"samplers":[5],"channels":[{"sampler":0,"target":{"node":0}}]}])", "sampler 0 is missing"},
      {R"([{"samplers":{"0":{}},"channels":[{"sampler":0,"target":{"node":0}}]}])", "sampler 0 is missing"},
      {R"([{"samplers":[{"input":0,"output":1}],"channels":[{"sampler":"0","target":{"node":0}}]}])",
       "sampler 0 is missing"},
      {one_channel(R"({"node":0,"path":"translation"})", R"("output":1)"), "accessor undefined is missing"},
      {one_channel(R"({"node":0,"path":"translation"})", R"("input":0,"output":9)"), "accessor 9 is missing"},
      // The input is read first: its fault is the one reported.
      {one_channel(R"({"node":0,"path":"translation"})", R"("input":8,"output":9)"), "accessor 8 is missing"},
      {one_channel(R"({"node":0,"path":"rotation"})", R"("input":0,"output":1)"),
       "accessor 1: a rotation track of 3 components"},
      {one_channel(R"({"node":0,"path":"scale"})", R"("input":0,"output":2)"),
       "accessor 2: a scale track of 4 components"},
      {one_channel(R"({"node":0,"path":"translation"})", R"("input":0,"output":3)"),
       "accessor 3: a translation track of 1 components"},
      {one_channel(R"({"node":0,"path":"translation"})", R"("input":0,"output":4)"),
       "accessor 4: 18 values for 2 keys"},
      {one_channel(R"({"node":0,"path":"translation"})", R"("input":0,"output":1,"interpolation":"CUBICSPLINE")"),
       "accessor 1: 6 values for 2 keys"},
      {one_channel(R"({"node":0,"path":"weights"})", R"("input":0,"output":2,"interpolation":"CUBICSPLINE")"),
       "accessor 2: 8 weights for 2 keys"},
      {one_channel(R"({"node":0,"path":"weights"})", R"("input":3,"output":0)"), "accessor 0: 2 weights for 6 keys"},
  };
  for (const Case& c : cases) EXPECT_EQ(read_error(clip_glb(c.animations)), c.message) << c.animations;
}

// A key time of ±Infinity would make the clip endless, and a NaN one is at no time a writer could
// keep; odd values are read and left to the fixes and the summary.
TEST(ReadClips, KeyTimesThatAreNotFiniteAreRefused) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float time;
    float value;
    const char* message;
  };
  // Only the key time decides: an infinite or NaN value in the output is still read. The time
  // under test is the second one, and keys are counted from 0, so the message says key 1.
  const Case cases[] = {
      {kInf, 0, "accessor 0: key 1 is at Infinity seconds"},
      {-kInf, 0, "accessor 0: key 1 is at -Infinity seconds"},
      {kNaN, 0, "accessor 0: key 1 is at NaN seconds"},
      {1, kInf, "(read)"},
      {1, kNaN, "(read)"},
  };
  for (const Case& c : cases) {
    // The input declares its max as 1 whatever it holds, as a hostile file does.
    const auto glb = make_glb(
        R"({"nodes":[{"name":"hip"}],"accessors":[
          {"bufferView":0,"componentType":5126,"count":2,"type":"SCALAR","min":[0],"max":[1]},
          {"bufferView":1,"componentType":5126,"count":2,"type":"VEC3"}],
          "bufferViews":[{"buffer":0,"byteLength":8},{"buffer":0,"byteOffset":8,"byteLength":24}],
          "animations":[{"samplers":[{"input":0,"output":1}],
            "channels":[{"sampler":0,"target":{"node":0,"path":"translation"}}]}]})",
        BinBytes{}.f32({0, c.time}).f32({0, 0, 0, c.value, 2, 3}).bytes);
    EXPECT_EQ(read_error(glb), c.message) << c.time << " " << c.value;
    const auto summary = summarize_clips(glb);
    // The summary must refuse the same files with the same words, and must not take the declared
    // max of 1 in place of the real times.
    EXPECT_EQ(summary.ok() ? "(read)" : summary.error(), c.message);
  }
}

TEST(ReadClips, CountChecksThatPass) {
  struct Case {
    std::string animations;
    std::uint64_t components;
  };
  // For weights the components are the values divided by the keys, and by 3 more when cubic: 8 / 2
  // = 4 for accessor 2, and 18 / (2 x 3) = 3 for accessor 4. The unknown path simply takes the 4
  // of its VEC4 output.
  const Case cases[] = {
      // Other paths take the output's component count and check keys against it.
      {one_channel(R"({"node":0,"path":"pointer_like"})", R"("input":0,"output":2)"), 4},
      // Weights: the count per key comes from the values.
      {one_channel(R"({"node":0,"path":"weights"})", R"("input":0,"output":2)"), 4},
      {one_channel(R"({"node":0,"path":"weights"})", R"("input":0,"output":4,"interpolation":"CUBICSPLINE")"), 3},
  };
  for (const Case& c : cases) {
    auto file = read_clips(clip_glb(c.animations));
    ASSERT_TRUE(file.ok()) << c.animations << ": " << file.error();
    EXPECT_EQ(file->clips[0].channels[0].components, c.components) << c.animations;
  }
  // A track without keys is taken as it is; weights then count 1 per key.
  auto glb = make_glb(R"({"nodes":[{}],"accessors":[{"componentType":5126,"count":0,"type":"SCALAR"},
      {"componentType":5126,"count":5,"type":"VEC2"}],
      "animations":[{"samplers":[{"input":0,"output":1}],"channels":[{"sampler":0,"target":{"node":0,"path":"weights"}}]}]})");
  // With 0 keys there is nothing to divide by, so the component count falls back to 1 while the 5
  // x 2 = 10 values are kept as they came.
  auto file = read_clips(glb);
  ASSERT_TRUE(file.ok()) << file.error();
  EXPECT_EQ(file->clips[0].channels[0].components, 1u);
  EXPECT_EQ(file->clips[0].channels[0].values.size(), 10u);
  // Having no keys does not excuse the component check: a scale must have 3 components, and this
  // output has 2.
  EXPECT_EQ(read_error(make_glb(R"({"accessors":[{"componentType":5126,"count":0,"type":"SCALAR"},
      {"componentType":5126,"count":5,"type":"VEC2"}],
      "animations":[{"samplers":[{"input":0,"output":1}],"channels":[{"sampler":0,"target":{"node":0,"path":"scale"}}]}]})")),
            "accessor 1: a scale track of 2 components");
}

TEST(ReadClips, AnimationPointerChannelsAreRefusedRatherThanLost) {
  // The number is the animation's index counted from 0; an empty animation is put first so that
  // the expected index is 1 and not the default-looking 0.
  const char* message = "animation 1: KHR_animation_pointer channels are not supported (they would be lost)";
  const std::string pointer =
      R"({"path":"pointer","extensions":{"KHR_animation_pointer":{"pointer":"/materials/0/alphaCutoff"}}})";
  // Dropping the first character removes the opening bracket of one_channel's array, so its
  // animation becomes the second entry of the array begun here. This target has no node, so the
  // refusal has to come before the rule that leaves out channels without one.
  const std::string animations = R"([{"channels":[]},)" + one_channel(pointer).substr(1);
  EXPECT_EQ(read_error(clip_glb(animations)), message);
  // The extension alone is enough for a refusal, even with a valid node and an ordinary path.
  const std::string extension_only =
      R"([{"channels":[]},)" +
      one_channel(R"({"node":0,"path":"translation","extensions":{"KHR_animation_pointer":{}}})").substr(1);
  EXPECT_EQ(read_error(clip_glb(extension_only)), message);
  // Other target extensions are no pointer.
  EXPECT_EQ(read_error(clip_glb(one_channel(R"({"node":0,"path":"translation","extensions":{"EXT_x":{}}})"))),
            "(read)");
}

TEST(ReadClips, LimitsCoverTheWholeReading) {
  // Each channel decodes 2 times and 6 values.
  const std::string animations = R"([{"samplers":[{"input":0,"output":1}],"channels":[
      {"sampler":0,"target":{"node":0,"path":"translation"}},{"sampler":0,"target":{"node":0,"path":"translation"}}]}])";
  // Two channels of 2 + 6 values make 16, and a limit of exactly 16 still passes. Both use the
  // same sampler, so shared data is counted again for each channel.
  EXPECT_TRUE(read_clips(clip_glb(animations), ClipReadLimits{16}).ok());
  auto r = read_clips(clip_glb(animations), ClipReadLimits{15});
  // The limit counts values, and the message gives it in bytes at 8 per double: 15 x 8 = 120. The
  // first channel uses 8 and the second channel's times bring it to 10, so its 6 output values are
  // what pass 15, and the message names accessor 1.
  EXPECT_EQ(r.error(), "accessor 1: the animation data would pass the 120 bytes this tool reads");
}

TEST(ReadClips, TheReaderIsBoundByTheFileNotByItsClaims) {
  // Forty-byte JSON claims, a 4-byte BIN: refused with a message, nothing large allocated.
  auto glb =
      make_glb(R"({"nodes":[{}],"accessors":[{"componentType":5126,"count":2147483648,"type":"SCALAR","bufferView":0},
      {"componentType":5126,"count":2147483647,"type":"SCALAR"}],"bufferViews":[{"byteLength":4,"byteStride":0}],
      "animations":[{"samplers":[{"input":0,"output":1}],"channels":[{"sampler":0,"target":{"node":0,"path":"x"}}]}]})",
               BinBytes{}.f32({1}).bytes);
  // The claimed 2147483648 values would take 16 GiB as doubles, far over the default limit of 2
  // GiB. The message is about the limit and names the input accessor, which is read before the
  // output.
  EXPECT_EQ(read_error(glb), "accessor 0: the animation data would pass the 2 GiB this tool reads");
}

TEST(SummarizeClips, DurationsKeysAndNodeNames) {
  const std::string animations = R"([
    {"name":"a","samplers":[{"input":0,"output":1},{"input":3,"output":3}],"channels":[
      {"sampler":0,"target":{"node":1,"path":"translation"}},{"sampler":1,"target":{"node":0,"path":"weights"}}]},
    {"name":"b","samplers":[{"input":0,"output":1}],"channels":[
      {"sampler":0,"target":{"node":0,"path":"translation"}},{"sampler":0,"target":{"node":1,"path":"translation"}}]},
    {"name":"c"}])";
  auto summary = summarize_clips(clip_glb(animations, R"(,"skins":[{}])"));
  ASSERT_TRUE(summary.ok()) << summary.error();
  ASSERT_EQ(summary->clips.size(), 3u);
  EXPECT_EQ(summary->clips[0].name, "a");
  EXPECT_EQ(summary->clips[0].duration, 1.0);  // the larger of 1 and the weights' own 0.6
  EXPECT_EQ(summary->clips[0].channel_count, 2u);
  // Keys are added up over the channels: 2 from the translation and 6 from the weights track,
  // which uses the six scalars as both its times and its values.
  EXPECT_EQ(summary->clips[0].key_count, 8u);
  EXPECT_EQ(summary->clips[1].duration, 1.0);
  // A clip with neither samplers nor channels has a duration of 0 and is still listed.
  EXPECT_EQ(summary->clips[2].duration, 0.0);
  EXPECT_EQ(summary->clips[2].key_count, 0u);
  // Names are listed once, in the order channels first use them and not in node order: clip a
  // meets node_1 before hip, and clip b adds nothing new.
  EXPECT_EQ(summary->node_names, (std::vector<std::string>{"node_1", "hip"}));
  EXPECT_TRUE(summary->has_skins);
  // The flag follows the top-level meshes array, which is absent here, and not the mesh reference
  // that node 1 carries.
  EXPECT_FALSE(summary->has_meshes);
  EXPECT_EQ(summarize_clips(clip_glb(one_channel(R"({"node":2.5})"))).error(), "channel target node 2.5 is not a node");
}

TEST(SummarizeClips, EmptyTracks) {
  // Accessors 0 and 1 read the same bytes as two and three key times, ending at 1 and at 4
  // seconds.
  const auto bin = BinBytes{}.f32({0, 1, 4}).bytes;
  auto glb = make_glb(R"({"accessors":[{"bufferView":0,"componentType":5126,"count":2,"type":"SCALAR"},
      {"bufferView":0,"componentType":5126,"count":3,"type":"SCALAR","byteOffset":0},
      {"componentType":5126,"count":0,"type":"SCALAR"}],"bufferViews":[{"byteLength":12}],
      "animations":[{"samplers":[{"input":0,"output":0},{"input":2,"output":2},{"input":1,"output":1}],"channels":[
        {"sampler":1,"target":{"node":0,"path":"w"}},{"sampler":0,"target":{"node":0,"path":"w"}},
        {"sampler":2,"target":{"node":0,"path":"w"}}]},
       {"samplers":[{"input":2,"output":2}],"channels":[{"sampler":0,"target":{"node":0,"path":"w"}}]}]})",
                      bin);
  // The first clip lists its empty track before the others, so the longest time has to be found
  // without relying on the first channel having a last key.
  auto summary = summarize_clips(glb);
  ASSERT_TRUE(summary.ok()) << summary.error();
  EXPECT_EQ(summary->clips[0].duration, 4.0);  // the empty track ends nothing
  // With nothing but an empty track the duration is a plain 0.
  EXPECT_EQ(summary->clips[1].duration, 0.0);
  EXPECT_EQ(summary->clips[1].key_count, 0u);
}

TEST(ClipWords, ParsedAndWrittenBack) {
  // Unknown words, the empty one included, must come back letter for letter, so that a file's own
  // text survives being read and written.
  for (const char* word : {"LINEAR", "STEP", "CUBICSPLINE", "linear", ""}) {
    EXPECT_EQ(parse_interpolation(word).word(), word);
  }
  for (const char* word : {"translation", "rotation", "scale", "weights", "Rotation", "pointer"}) {
    EXPECT_EQ(parse_target_path(word).word(), word);
  }
  EXPECT_TRUE(parse_target_path("weights").is<TargetPath::Weights>());
  // Matching is by exact case, so the lower-case word is kept as other text and does not get the
  // three values per key of a cubic track.
  EXPECT_FALSE(parse_interpolation("cubicspline").is_cubic());
  // Both sides give back the word LINEAR, but equality also looks at the kind, so text held as
  // Other never equals the parsed mode.
  EXPECT_NE(parse_interpolation("LINEAR"), (Interpolation{Interpolation::Other{"LINEAR"}}));
}

TEST(ClipNames, NodeNames) {
  // The nodes cover each outcome in turn: a name, a name that is not a string, an entry that is
  // not an object, and an empty name. Index 4 is past the end.
  JsonObject root = testing::json_object(R"({"nodes":[{"name":"a"},{"name":3},7,{"name":""}]})");
  EXPECT_EQ(node_name_at(root, 0), std::optional<std::string>("a"));
  EXPECT_EQ(node_name_at(root, 1), std::nullopt);
  EXPECT_EQ(node_name_at(root, 2), std::nullopt);
  // An empty string is returned as a name, apart from having none, so a caller that needs a usable
  // name has to check for emptiness itself.
  EXPECT_EQ(node_name_at(root, 3), std::optional<std::string>(""));
  EXPECT_EQ(node_name_at(root, 4), std::nullopt);
}

}  // namespace
}  // namespace vantolin::core
