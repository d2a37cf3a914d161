/*
 * Checks how a GLB becomes a clip in an AnimationsWorkspace, and how parsed clips become the
 * preview's tracks. The opening tests pass bytes built in memory through open_clip_glb, then read
 * the new entry, the selection, the rigs and the log. A refused file has to leave no clip, log
 * line or used id behind. The remaining tests call preview_clips_from and gltf_node_names
 * directly, without a workspace, to pin down rounding, fallbacks and malformed input.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

#include "vantolin-core/tests/anim_fixture.h"
#include "vantolin-ui/animations/open_clip.h"
#include "vantolin-ui/animations/worker.h"
#include "vantolin-ui/models/open.h"
#include "vantolin-ui/tests/clip_fixture.h"

namespace vantolin::ui {
namespace {

using testing::bones;
using testing::clip_glb;
using testing::ClipShape;
using testing::first_nodes;

AnimationsWorkspace workspace() { return testing::inline_animations(); }

// Uses EXPECT because gtest's ASSERT macros need a function returning void. The test therefore
// runs on after a wrong count, and the empty check keeps back() off an empty log.
std::string only_line(const core::MessageLog& log) {
  EXPECT_EQ(log.entries().size(), 1u);
  return log.entries().empty() ? "" : log.entries().back().text;
}

TEST(OpenClip, LogsWhatTheFileHolds) {
  struct Case {
    ClipShape shape;
    const char* line;
  };
  // The logged bone count follows the animated nodes, not all nodes: the first shape has 13 nodes
  // but reports 12 bones, while node_count below is still 13. The last case fixes the wording "1
  // bones", which has no singular form.
  const Case cases[] = {
      {{.nodes = bones(13), .animated = first_nodes(12, 1), .mesh = true, .skin_joints = first_nodes(12, 1)},
       "Imported walk.glb: 1 animation on 12 bones, with its mesh and skin"},
      {{.nodes = bones(12), .animated = first_nodes(12), .animations = 2},
       "Imported walk.glb: 2 animations on 12 bones"},
      {{.nodes = bones(2), .animated = {1}, .mesh = true}, "Imported walk.glb: 1 animation on 1 bones, with its mesh"},
  };
  for (const Case& c : cases) {
    AnimationsWorkspace w = workspace();
    // A non-zero clock shows that the due time is relative to now: 3 plus a 0.2 delay gives the
    // 3.2 expected below.
    w.now = 3;
    core::MessageLog log;
    auto id = open_clip_glb(w, "walk.glb", "/c/walk.glb", clip_glb(c.shape), log);
    ASSERT_TRUE(id.ok()) << id.error();
    EXPECT_EQ(only_line(log), c.line);
    const ClipEntry& clip = w.clips.at(0);
    EXPECT_EQ(clip.id, *id);
    EXPECT_EQ(w.selected, *id);
    EXPECT_EQ(clip.job.generation, 1u);
    EXPECT_DOUBLE_EQ(*clip.job.due, 3.2);
    EXPECT_EQ(clip.settings, core::AnimationOptimizeSettings{});
    EXPECT_EQ(clip.preview_clips->size(), c.shape.animations);
    EXPECT_EQ(clip.node_count, c.shape.nodes.size());
    EXPECT_EQ(clip.mesh_glb != nullptr, c.shape.mesh);
    if (c.shape.mesh) {
      // Compares pointers, so a separate buffer with equal contents would fail here.
      EXPECT_EQ(clip.mesh_glb, clip.bytes) << "a plain mesh draws from the file's own bytes";
    }
    EXPECT_EQ(w.rigs.size(), c.shape.mesh ? 1u : 0u) << "a file with its mesh is a rig at once";
  }
}

TEST(OpenClip, RefusalsLeaveTheWorkspaceAsItWas) {
  auto hostile = clip_glb({.nodes = bones(2), .animated = {1}});
  {
    // The key times' accessor claims far more keys than its view holds.
    std::string text(hostile.begin(), hostile.end());
    const std::size_t at = text.find("\"count\":2,\"type\":\"SCALAR\"");
    // Stops the test if the fixture's JSON is ever spelled differently; replace() at npos would
    // throw instead.
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 9, "\"count\":9");  // same length: the chunk sizes still hold
    hostile.assign(text.begin(), text.end());
  }
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    // Empty means the exact wording is left open, though the error must still say something.
    std::string error;
  };
  const Case cases[] = {
      {"no animation", clip_glb({.nodes = bones(1), .animations = 0, .mesh = true}), "no animation in it"},
      {"Draco without a decoder",
       clip_glb(
           {.nodes = bones(2), .animated = {1}, .mesh = true, .extensions_used = R"(["KHR_draco_mesh_compression"])"}),
       "its mesh is Draco-compressed, and there is no Draco decoder here to read it with"},
      {"a required extension read nowhere here",
       core::testing::make_glb(
           R"({"asset":{"version":"2.0"},"extensionsRequired":["KHR_texture_basisu","EXT_meshopt_compression"]})"),
       "requires KTX2/Basis textures, meshopt compression (KHR_texture_basisu, EXT_meshopt_compression), which isn't "
       "supported yet"},
      {"not a GLB", {1, 2, 3}, ""},
      {"counts past the data", hostile, ""},
  };
  for (const Case& c : cases) {
    AnimationsWorkspace w = workspace();
    core::MessageLog log;
    // The steady clock is immune to wall-clock changes, and the limit covers only the opening, not
    // the building of the bytes.
    const auto start = std::chrono::steady_clock::now();
    auto id = open_clip_glb(w, "x.glb", "/x.glb", c.bytes, log);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << c.what;
    ASSERT_FALSE(id.ok()) << c.what;
    if (!c.error.empty()) {
      EXPECT_EQ(id.error(), c.error) << c.what;
    } else {
      EXPECT_FALSE(id.error().empty()) << c.what;
    }
    // Leaves out the three-byte case. For the others, when summarize_clips itself refuses the
    // bytes, its text must come through unchanged; when it accepts them, the refusal arose
    // elsewhere and there is nothing to compare.
    if (c.bytes.size() > 3) {
      auto summary = core::summarize_clips(c.bytes);
      if (!summary.ok()) {
        EXPECT_EQ(id.error(), summary.error()) << c.what << ": the reader's own text";
      }
    }
    EXPECT_TRUE(w.clips.empty()) << c.what;
    EXPECT_TRUE(log.entries().empty()) << c.what;
    EXPECT_EQ(w.next_clip_id, 1u) << c.what;
  }
}

// The counterpart of the refused Draco case above: same nodes, same animation and same
// extensionsUsed entry, but no mesh, so there is nothing to decode.
TEST(OpenClip, ADracoMentionWithoutAMeshOpens) {
  AnimationsWorkspace w = workspace();
  core::MessageLog log;
  auto id = open_clip_glb(
      w, "anim.glb", "/anim.glb",
      clip_glb({.nodes = bones(2), .animated = {1}, .extensions_used = R"(["KHR_draco_mesh_compression"])"}), log);
  ASSERT_TRUE(id.ok()) << id.error();
  EXPECT_FALSE(w.clips[0].mesh_glb);
}

TEST(OpenClip, TheSameFileTwiceHasTwoIdsAndOneKey) {
  AnimationsWorkspace w = workspace();
  core::MessageLog log;
  const auto bytes = clip_glb({.nodes = bones(2), .animated = {1}});
  auto a = open_clip_glb(w, "a.glb", "/a.glb", bytes, log);
  auto b = open_clip_glb(w, "a.glb", "/a.glb", bytes, log);
  ASSERT_TRUE(a.ok() && b.ok());
  EXPECT_NE(*a, *b);
  EXPECT_EQ(w.clips[0].content_key, w.clips[1].content_key);
  // The part of the key before the colon is the byte count in decimal, and the hash follows it.
  EXPECT_EQ(w.clips[0].content_key.substr(0, w.clips[0].content_key.find(':')), std::to_string(bytes.size()));
  // FNV-1a 32 of "a" and of nothing, zero-padded to 8 digits.
  const std::uint8_t a_byte[] = {'a'};
  EXPECT_EQ(content_key(a_byte), "1:e40c292c");
  // With no bytes to mix in, the hash stays at FNV's 32-bit offset basis.
  EXPECT_EQ(content_key({}), "0:811c9dc5");
}

TEST(PreviewClips, KeysRoundThroughSinglesAndInterpolationWordsMap) {
  core::ClipFile file;
  // Only nodes 0 and 1 exist and only node 0 has a name, so the channels on 1 and 7 reach the two
  // ways a name can be lacking.
  file.root = core::testing::json_object(R"({"nodes":[{"name":"hip"},{}]})");
  core::AnimClip clip;
  clip.name = "walk";
  auto channel = [](std::uint64_t node, std::vector<double> times, core::Interpolation interpolation) {
    core::AnimChannel c;
    c.node = node;
    c.times = std::move(times);
    // Three components per key. 0.1 has no exact binary form, so narrowing it to float leaves a
    // visible difference.
    c.values.assign(c.times.size() * 3, 0.1);
    c.components = 3;
    c.path = core::parse_target_path("translation");
    c.interpolation = std::move(interpolation);
    return c;
  };
  clip.channels = {channel(0, {0, 0.1}, core::parse_interpolation("STEP")),
                   channel(1, {0, 2}, core::parse_interpolation("CUBICSPLINE")),
                   channel(7, {0, 1}, core::parse_interpolation("WOBBLE"))};
  core::AnimClip broken;
  broken.channels = {channel(0, {0, std::numeric_limits<double>::quiet_NaN()}, {})};
  file.clips = {clip, broken};
  const std::vector<PreviewClip> preview = preview_clips_from(file);
  ASSERT_EQ(preview.size(), 2u);
  EXPECT_EQ(preview[0].name, "walk");
  // The longest channel decides: the last key times are 0.1, 2 and 1.
  EXPECT_EQ(preview[0].duration, 2);
  ASSERT_EQ(preview[0].tracks.size(), 3u);
  EXPECT_EQ(preview[0].tracks[0].times[1], static_cast<double>(0.1f));
  // Proves the rounding took place: 0.1f widened back to double is about 0.1000000015.
  EXPECT_NE(preview[0].tracks[0].times[1], 0.1);
  EXPECT_EQ(preview[0].tracks[0].values[0], static_cast<double>(0.1f));
  EXPECT_EQ(preview[0].tracks[0].node_name, "hip");
  EXPECT_EQ(preview[0].tracks[1].node_name, "") << "an unnamed node";
  EXPECT_EQ(preview[0].tracks[2].node_name, "") << "a node that is not there";
  EXPECT_EQ(preview[0].tracks[0].interpolation, 1);
  EXPECT_EQ(preview[0].tracks[1].interpolation, 2);
  // An unknown word such as WOBBLE falls back to 0, while STEP gives 1 and CUBICSPLINE 2.
  EXPECT_EQ(preview[0].tracks[2].interpolation, 0);
  EXPECT_EQ(preview[0].tracks[2].path, "translation");
  EXPECT_EQ(preview[0].tracks[2].node, 7u);
  EXPECT_EQ(preview[1].duration, 0) << "a NaN last time is ignored";
}

TEST(PreviewClips, NodeNamesAreTheNamedOnesOnceAndTheCountIsEveryNode) {
  // Four nodes, one unnamed and two sharing "b", give two names but a count of 4, so the count
  // can't be taken from the size of the set.
  const NodeNames names = gltf_node_names(clip_glb({.nodes = {"b", "", "a", "b"}, .animated = {0}}));
  EXPECT_EQ(names.names, (std::set<std::string>{"a", "b"}));
  EXPECT_EQ(names.count, 4u);
  EXPECT_EQ(gltf_node_names(std::vector<std::uint8_t>{1, 2}).count, 0u);
  // A "nodes" object is not an array, so its single member isn't counted as a node.
  EXPECT_EQ(gltf_node_names(core::testing::make_glb(R"({"nodes":{"a":1}})")).count, 0u);
}

}  // namespace
}  // namespace vantolin::ui
