// The clip fixes: start at zero, root motion, loops, and the choice of the root node.
#include "vantolin-core/model/anim/fix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "vantolin-core/model/anim/optimize.h"
#include "vantolin-core/model/anim/quat.h"
#include "vantolin-core/tests/anim_fixture.h"

namespace vantolin::core {
namespace {

using testing::json_object;
using testing::rotation;
using testing::scale;
using testing::translation;
using testing::weights;

// Checks the fixes that edit a clip's keys in place and the choice of the node they treat as root.
// Most tests are tables: a channel is copied from the case, one fix runs on it, and times, values
// and `changed_by_fix` are compared with the expected ones. One loop test goes through
// `optimize_clips` instead, because the blend share is turned into seconds there. The root tests
// build a small node tree from JSON and vary which nodes are animated.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The shift is one amount for all channels, so they stay in step: with a first key at 0.5, the
// track starting at 1 moves to 0.5 and not to 0. A start of up to 1e-9 counts as zero, a negative
// start is left, and a NaN one stops the shift although other keys start at 1. The channel without
// keys must not upset the search for the earliest time.
TEST(ShiftToZero, MovesEveryKeyOnlyWhenTheClipStartsLate) {
  struct Case {
    double first;
    double shift;
  };
  for (const Case c : {Case{0.5, 0.5}, Case{5e-10, 0}, Case{1e-9, 0}, Case{-1, 0}, Case{0, 0}, Case{kNaN, 0}}) {
    std::vector<AnimChannel> channels{translation({c.first, 2}, {0, 0, 0, 1, 1, 1}), weights({}, {}),
                                      weights({1, 3}, {0, 1})};
    const double shift = shift_to_zero(channels);
    EXPECT_EQ(shift, c.shift) << c.first;
    const double expected_first = c.first - c.shift;
    // NaN is unequal to itself, so this skips the one case in which the comparison could not
    // succeed.
    if (c.first == c.first) EXPECT_EQ(channels[0].times[0], expected_first) << c.first;
    EXPECT_EQ(channels[0].times[1], 2 - c.shift) << c.first;
    EXPECT_EQ(channels[2].times, (std::vector<double>{1 - c.shift, 3 - c.shift})) << c.first;
  }
}

// Lateral holds x and z and lets y move, so (4, 5, 6) becomes (1, 5, 3). Translation holds all
// three components, and All adds rotation and scale but not weights. The flag is set only if a
// value really changed: a track already held, a single key, another node or a cubic spline leaves
// it false.
TEST(HoldRootMotion, HoldsTheRootsChannelsAtTheirFirstKey) {
  const std::vector<double> moving{1, 2, 3, 4, 5, 6};
  struct Case {
    RootMotion mode;
    AnimChannel channel;
    std::vector<double> expected;
    bool changed;
  };
  AnimChannel cubic = translation({0, 1}, std::vector<double>(18, 1));
  // Index 10 lies in the second key's nine numbers, so the spline does vary and holding it at the
  // first key would show.
  cubic.values[10] = 5;
  cubic.interpolation = {Interpolation::CubicSpline{}};
  const Case cases[] = {
      {RootMotion::Lateral, translation({0, 1}, moving), {1, 2, 3, 1, 5, 3}, true},
      {RootMotion::Lateral, translation({0, 1}, {1, 2, 3, 1, 5, 3}), {1, 2, 3, 1, 5, 3}, false},
      {RootMotion::Translation, translation({0, 1}, moving), {1, 2, 3, 1, 2, 3}, true},
      {RootMotion::All, translation({0, 1}, moving), {1, 2, 3, 1, 2, 3}, true},
      {RootMotion::Lateral, rotation({0, 1}, {0, 0, 0, 1, 0, 0, 1, 0}), {0, 0, 0, 1, 0, 0, 1, 0}, false},
      {RootMotion::All, rotation({0, 1}, {0, 0, 0, 1, 0, 0, 1, 0}), {0, 0, 0, 1, 0, 0, 0, 1}, true},
      {RootMotion::All, scale({0, 1}, moving), {1, 2, 3, 1, 2, 3}, true},
      {RootMotion::Translation, scale({0, 1}, moving), moving, false},
      {RootMotion::All, weights({0, 1}, {0, 1}), {0, 1}, false},
      {RootMotion::All, translation({0}, {1, 2, 3}), {1, 2, 3}, false},
      {RootMotion::All, translation({0, 1}, moving, 1), moving, false},  // not the root
      {RootMotion::All, cubic, cubic.values, false},
      // NaN never equals itself: holding it is a change.
      {RootMotion::Lateral, translation({0, 1}, {kNaN, 2, 3, kNaN, 5, 6}), {kNaN, 2, 3, kNaN, 5, 3}, true},
  };
  for (const Case& c : cases) {
    std::vector<AnimChannel> channels{c.channel};
    hold_root_motion(channels, 0, c.mode);
    const std::string what = std::string(c.channel.path.word()) + " " + std::to_string(static_cast<int>(c.mode));
    ASSERT_EQ(channels[0].values.size(), c.expected.size()) << what;
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
      const double got = channels[0].values[i];
      // The second half accepts NaN for NaN, which `==` alone would refuse.
      EXPECT_TRUE(got == c.expected[i] || (got != got && c.expected[i] != c.expected[i])) << what << " value " << i;
    }
    EXPECT_EQ(channels[0].changed_by_fix, c.changed) << what;
    EXPECT_EQ(channels[0].times, c.channel.times) << what;
  }
}

// The clip lasts 2 s and the blend 1 s. End writes the first key's values at the clip's end,
// adding a key if the track stops short; Start copies the last key's values to the first. Gaps up
// to 1e-9 count as closed. In the last case the key at 1.5 is the track's last and stays at 2, not
// blended to 3, before the closing key is added.
TEST(FixLoop, ClosesBlendsOrOpensEachChannel) {
  struct Case {
    const char* what;
    LoopFix mode;
    AnimChannel channel;
    std::vector<double> times;
    std::vector<double> values;
    bool changed;
  };
  const Case cases[] = {
      {"end: a short track gets a key at the clip's end",
       LoopFix::End,
       weights({0, 1.5}, {3, 1}),
       {0, 1.5, 2},
       {3, 1, 3},
       true},
      {"end: the last key takes the first's values", LoopFix::End, weights({0, 2}, {3, 1}), {0, 2}, {3, 3}, true},
      {"end: within 1e-9 of the end", LoopFix::End, weights({0, 2 - 5e-10}, {3, 1}), {0, 2 - 5e-10}, {3, 3}, true},
      {"end: already closed", LoopFix::End, weights({0, 2}, {3, 3 + 5e-10}), {0, 2}, {3, 3 + 5e-10}, false},
      {"start: the first key takes the last's values",
       LoopFix::Start,
       weights({0, 1, 2}, {3, 2, 1}),
       {0, 1, 2},
       {1, 2, 1},
       true},
      {"start: within 1e-9",
       LoopFix::Start,
       translation({0, 2}, {1, 1, 1, 1, 1, 1 + 5e-10}),
       {0, 2},
       {1, 1, 1, 1, 1, 1 + 5e-10},
       false},
      {"start: a NaN gap is a gap", LoopFix::Start, weights({0, 2}, {3, kNaN}), {0, 2}, {kNaN, kNaN}, true},
      {"a single key is left alone", LoopFix::End, weights({0.5}, {3}), {0.5}, {3}, false},
      // Blend from 1 s over 1 s: the key at 1.5 goes half way to the first key, then as End.
      {"blend", LoopFix::Blend, weights({0, 0.5, 1.5, 2}, {0, 1, 1, 1}), {0, 0.5, 1.5, 2}, {0, 1, 0.5, 0}, true},
      {"blend then end on a short track", LoopFix::Blend, weights({0, 1.5}, {4, 2}), {0, 1.5, 2}, {4, 2, 4}, true},
  };
  for (const Case& c : cases) {
    std::vector<AnimChannel> channels{c.channel, weights({0, 1}, {1, 2}, 1)};
    // The flags mark removed channels. The second channel is open, 1 against 2, so it would be
    // changed if its flag were ignored.
    fix_loop(channels, {false, true}, c.mode, 2, 1);
    EXPECT_EQ(channels[0].times, c.times) << c.what;
    ASSERT_EQ(channels[0].values.size(), c.values.size()) << c.what;
    for (std::size_t i = 0; i < c.values.size(); ++i) {
      const double got = channels[0].values[i];
      EXPECT_TRUE(got == c.values[i] || (got != got && c.values[i] != c.values[i])) << c.what << " value " << i;
    }
    EXPECT_EQ(channels[0].changed_by_fix, c.changed) << c.what;
    EXPECT_EQ(channels[1].values, (std::vector<double>{1, 2})) << "a removed channel is untouched";
  }

  // Rotations blend along the slerp towards the first key.
  std::vector<AnimChannel> turn{rotation({0, 1.5, 2}, {0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 1, 0})};
  fix_loop(turn, {false}, LoopFix::Blend, 2, 1);
  const std::vector<double> from{0, 0, 1, 0};
  // At 1.5 s the blend is (1.5 - 1) / 1 = 0.5. The comparison is exact, so the fix must run the
  // slerp from the key to the first key, in this order.
  const Quat half = quat_slerp(from, 0, std::vector<double>{0, 0, 0, 1}, 0, 0.5);
  EXPECT_EQ(std::vector<double>(turn[0].values.begin() + 4, turn[0].values.begin() + 8),
            std::vector<double>(half.begin(), half.end()));
  EXPECT_EQ(std::vector<double>(turn[0].values.begin() + 8, turn[0].values.end()), (std::vector<double>{0, 0, 0, 1}));
}

// The share is held between 0.05 and 0.5 of the length. At 0.5 the blend starts at 50 s and the
// key at 96 s gets (96 - 50) / 50 = 0.92; at 0.05 it starts at 95 s and gets 1 / 5 = 0.2. Without
// the lower limit, a share of 0.02 would start at 98 s and leave that key alone.
TEST(FixLoop, BlendShareIsClampedToAFifthOfATenthAndAHalf) {
  // One track over 100 s with a key at 96: the share decides whether and how far it blends.
  struct Case {
    double share;
    double at_96;
  };
  for (const Case c : {Case{0.9, 1 + 0.92 * (0 - 1)}, Case{0.5, 1 + 0.92 * (0 - 1)}, Case{0, 1 + 0.2 * (0 - 1)},
                       Case{0.05, 1 + 0.2 * (0 - 1)}, Case{0.02, 1 + 0.2 * (0 - 1)}}) {
    ClipFile file;
    file.clips.push_back({"loop", {weights({0, 96, 100}, {0, 1, 1})}, {}});
    AnimationOptimizeSettings s;
    s.loop_fix = LoopFix::Blend;
    s.loop_blend = c.share;
    const OptimizeReport r = optimize_clips(file, nullptr, s);
    ASSERT_EQ(r.clips.size(), 1u);
    EXPECT_DOUBLE_EQ(r.clips[0].channels[0].values[1], c.at_96) << c.share;
    EXPECT_TRUE(r.clips[0].report.tracks[0].fixed);
  }
}

// Only 3 and 0 survive, in their written order: fractions, negatives, strings and null are
// skipped, and so is 2^53, the first whole number beyond the range in which doubles are exact. A
// node that is not an object, a `children` that is not an array and an index past the end give an
// empty list.
TEST(NodeChildren, TakesWholeNumberChildrenOfObjectNodes) {
  const JsonObject root = json_object(R"({"nodes":[{"children":[3,1.5,-1,"2",9007199254740992,null,0]},
    {"children":{"0":1}},5,{}]})");
  const JsonArray& nodes = *root.get("nodes")->if_array();
  EXPECT_EQ(node_children(nodes, 0), (std::vector<std::uint64_t>{3, 0}));
  EXPECT_TRUE(node_children(nodes, 1).empty());
  EXPECT_TRUE(node_children(nodes, 2).empty());
  EXPECT_TRUE(node_children(nodes, 3).empty());
  EXPECT_TRUE(node_children(nodes, 4).empty());
}

// One clip with a single-key translation per node: the choice depends on which nodes are animated,
// not on how they move.
std::vector<AnimClip> clips_on(std::initializer_list<std::uint64_t> nodes) {
  AnimClip clip;
  for (std::uint64_t n : nodes) clip.channels.push_back(translation({0}, {0, 0, 0}, n));
  return {clip};
}

// Candidates are animated nodes without an animated ancestor, and the one with the most animated
// nodes below wins. Only animated ones count: without node 7, A and B have two each, although B
// still has three in the file. An unnamed winner is called by its index.
TEST(ChooseRootNode, ByNameOrTheWidestAnimatedTop) {
  // 0 (unanimated) holds A = 1 and B = 4; A has 2 and 3 below it, B has 5, 6 and 7.
  const JsonObject root = json_object(R"({"nodes":[{"name":"top","children":[1,4]},{"name":"A","children":[2]},
    {"children":[3]},{},{"name":"B","children":[5,6]},{},{"children":[7]},{}]})");
  auto picked = choose_root_node(root, clips_on({1, 2, 3, 4, 5, 6, 7}), "");
  ASSERT_TRUE(picked);
  EXPECT_EQ(picked->node, 4u);
  EXPECT_EQ(picked->name, "B");
  picked = choose_root_node(root, clips_on({1, 2, 3, 4, 5, 6}), "");  // a tie: the lower index
  ASSERT_TRUE(picked);
  EXPECT_EQ(picked->name, "A");
  picked = choose_root_node(root, clips_on({7}), "");
  ASSERT_TRUE(picked);
  EXPECT_EQ(picked->name, "node_7");

  picked = choose_root_node(root, clips_on({1}), "B");  // by name, animated or not
  ASSERT_TRUE(picked);
  EXPECT_EQ(picked->node, 4u);
  // Names match by exact case, and a name that isn't found gives nothing instead of falling back
  // to the widest top.
  EXPECT_FALSE(choose_root_node(root, clips_on({1}), "b"));
  EXPECT_FALSE(choose_root_node(root, {}, ""));

  // Nodes that are their own ancestors end the walk up; an animated cycle has no top.
  const JsonObject cycle = json_object(R"({"nodes":[{"children":[1]},{"children":[0]},{"children":[2,3]},{}]})");
  // Each of the two nodes has the other as an animated ancestor, so neither is a top.
  EXPECT_FALSE(choose_root_node(cycle, clips_on({0, 1}), ""));
  picked = choose_root_node(cycle, clips_on({2, 3, 0}), "");
  ASSERT_TRUE(picked);
  // Node 2 lists itself as a child, which must neither loop forever nor count as an animated
  // ancestor that rules it out.
  EXPECT_EQ(picked->node, 2u);
}

}  // namespace
}  // namespace vantolin::core
