// The entry points: a GLB optimised whole, optimised over a mesh result, and a rig's bind pose.
#include "vantolin-core/model/anim/animation_glb.h"

#include <gtest/gtest.h>

#include <cmath>

#include "vantolin-core/model/anim/clip.h"
#include "vantolin-core/model/anim/glb.h"
#include "vantolin-core/tests/anim_fixture.h"

namespace vantolin::core {
namespace {

using testing::BinBytes;
using testing::make_glb;

// A skinned triangle (body, with joints hip and knee) and one clip turning the hip.
std::vector<std::uint8_t> skinned_glb(bool with_animation = true, bool with_mesh = true) {
  // The accessors point into this buffer at fixed offsets 0, 36 and 48, so the three writes must
  // keep their order and sizes. Together they fill the 96 bytes declared as the buffer's length.
  BinBytes bin;
  bin.f32({0, 0, 0, 1, 0, 0, 0, 2, 0});                           // positions, 36 bytes
  bin.f32({0, 0.5f, 1});                                          // times, 12 bytes
  bin.f32({0, 0, 0, 1, 0, 0.2f, 0, 0.98f, 0, 0.4f, 0, 0.9165f});  // rotations, 48 bytes
  std::string json = R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0,1]}],"nodes":[)";
  // Both spellings keep the body at index 0, so hip stays 1 and knee 2. The hip's children, the
  // skin's joints and the animation's target all rely on those indexes.
  json += with_mesh ? R"({"name":"body","mesh":0,"skin":0},)" : R"({"name":"body"},)";
  json += R"({"name":"hip","children":[2]},{"name":"knee","translation":[0,1,0]}],)";
  if (with_mesh) {
    json += R"("meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}],"skins":[{"joints":[1,2]}],)";
  }
  if (with_animation) {
    json += R"("animations":[{"name":"nod","samplers":[{"input":1,"output":2}],
      "channels":[{"sampler":0,"target":{"node":1,"path":"rotation"}}]}],)";
  }
  // Written whichever sections were asked for, so accessor 1 is the times and 2 the rotations in
  // every variant. It also has to come last, since the optional sections end in a comma.
  json += R"("accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3","min":[0,0,0],"max":[1,2,0]},
    {"bufferView":1,"componentType":5126,"count":3,"type":"SCALAR","min":[0],"max":[1]},
    {"bufferView":2,"componentType":5126,"count":3,"type":"VEC4"}],
    "bufferViews":[{"buffer":0,"byteOffset":0,"byteLength":36},{"buffer":0,"byteOffset":36,"byteLength":12},
    {"buffer":0,"byteOffset":48,"byteLength":48}],"buffers":[{"byteLength":96}]})";
  return make_glb(json, bin.bytes);
}

// A container that does not parse is recorded as a test failure, and the empty object returned
// lets the caller's lookups go on without dereferencing a failed result.
JsonObject root_of(const std::vector<std::uint8_t>& glb) {
  auto parts = parse_glb_container(glb);
  EXPECT_TRUE(parts.ok());
  return parts.ok() ? parts->root : JsonObject{};
}

AnimationOptimizeSettings plain() { return AnimationOptimizeSettings{}; }

TEST(OptimizeAnimationGlb, FailuresAreMessages) {
  const std::vector<std::uint8_t> still = skinned_glb(false);
  const std::vector<std::uint8_t> hello{'h', 'e', 'l', 'l', 'o'};
  struct Case {
    const char* what;
    std::vector<std::uint8_t> glb;
    std::optional<std::vector<std::uint8_t>> rig;
    const char* message;
  };
  const Case cases[] = {
      {"no animations", still, std::nullopt, "no animations in the file"},
      {"not a GLB", hello, std::nullopt, "not a GLB"},
      {"a rig that is not a GLB", skinned_glb(), hello, "not a GLB"},
      // The clip file is read first.
      {"both bad", still, hello, "no animations in the file"},
  };
  for (const Case& c : cases) {
    std::optional<std::span<const std::uint8_t>> rig;
    // The span views bytes owned by the case, which outlives the call. Without a rig the optional
    // stays empty, which is a different input from a rig whose bytes cannot be read.
    if (c.rig) rig = std::span<const std::uint8_t>(*c.rig);
    auto r = optimize_animation_glb(c.glb, rig, plain());
    ASSERT_FALSE(r.ok()) << c.what;
    EXPECT_EQ(r.error(), c.message) << c.what;
  }
  // Animations whose channels were all skipped still count as animations.
  std::vector<std::uint8_t> skipped = make_glb(R"({"animations":[{"channels":[{"target":{}}]}]})");
  // The only channel has a target without a node, so no clip is counted. The call still succeeds,
  // because the error depends on the file having animations, not on how many clips remain.
  auto r = optimize_animation_glb(skipped, std::nullopt, plain());
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(r->clip_count, 0u);
}

TEST(OptimizeAnimationGlb, GeometryInBytesAndNotInAnimationBytes) {
  const std::vector<std::uint8_t> glb = skinned_glb();
  auto kept = optimize_animation_glb(glb, std::nullopt, plain());
  ASSERT_TRUE(kept.ok()) << kept.error();
  EXPECT_TRUE(root_of(kept->bytes).get("meshes"));
  EXPECT_TRUE(root_of(kept->bytes).get("skins"));
  EXPECT_FALSE(root_of(kept->animation_bytes).get("meshes"));
  EXPECT_TRUE(root_of(kept->animation_bytes).get("animations"));
  // The size after is that of bytes, mesh included, and not of the smaller animation_bytes.
  EXPECT_EQ(kept->file_bytes_after, kept->bytes.size());
  EXPECT_EQ(kept->file_bytes_before, glb.size());
  EXPECT_TRUE(kept->has_meshes);
  EXPECT_FALSE(kept->geometry_stripped);
  ASSERT_EQ(kept->clip_reports.size(), 1u);
  EXPECT_EQ(kept->clip_reports[0].name, "nod");
  // The keys at 0, 0.5 and 1 second all stay under the default settings.
  EXPECT_EQ(kept->clip_reports[0].keys_after, 3u);

  AnimationOptimizeSettings strip = plain();
  strip.strip_geometry = true;
  auto stripped = optimize_animation_glb(glb, std::nullopt, strip);
  ASSERT_TRUE(stripped.ok());
  // Once geometry is stripped there is nothing left to tell the two outputs apart, so they must
  // match byte for byte.
  EXPECT_EQ(stripped->bytes, stripped->animation_bytes);
  EXPECT_FALSE(root_of(stripped->bytes).get("meshes"));
  EXPECT_TRUE(stripped->geometry_stripped);

  // An input that had no mesh gives equal outputs too, even though strip_geometry is off.
  auto bare = optimize_animation_glb(skinned_glb(true, false), std::nullopt, plain());
  ASSERT_TRUE(bare.ok());
  EXPECT_EQ(bare->bytes, bare->animation_bytes);
  EXPECT_FALSE(bare->has_meshes);
}

TEST(OptimizeAnimationGlb, AgainstARigFile) {
  const std::vector<std::uint8_t> glb = skinned_glb();
  AnimationOptimizeSettings s = plain();
  s.add_bind_pose = true;
  s.decimate = s.quantize_rotations = true;
  // The same file serves as clip file and rig, so the joint names match on both sides.
  auto r = optimize_animation_glb(glb, glb, s);
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(r->clip_count, 2u);
  // The rig's size counts the skin's joints, hip and knee; the body node is not one of them.
  EXPECT_EQ(r->rig_size, 2);
  EXPECT_EQ(r->rig_coverage, 1);
  EXPECT_TRUE(r->clip_reports[1].added);
  // The result holds the nod's rotation track and those of the added bind pose, yet the count is
  // 1.
  EXPECT_EQ(r->quantized_tracks, 1u);
  auto back = read_clips(r->bytes);
  ASSERT_TRUE(back.ok()) << back.error();
  ASSERT_EQ(back->clips.size(), 2u);
  EXPECT_EQ(back->clips[1].name, "bind_pose");
  EXPECT_EQ(back->clips[1].channels.size(), 6u);  // hip and knee
}

TEST(OptimizeAnimationOverMesh, KeepsTheMeshOrGivesTheInputBack) {
  // Lines pile up over all four calls, so back() is the newest message and the final size of 4
  // shows that each call reported exactly once.
  std::vector<std::string> lines;
  const LineSink sink = [&](std::string line) { lines.push_back(std::move(line)); };
  MeshAnimationSource source{"hero.glb", std::nullopt, plain()};
  source.settings.strip_geometry = true;  // ignored: the mesh stays
  const std::vector<std::uint8_t> glb = skinned_glb();
  const std::vector<std::uint8_t> out = optimize_animation_over_mesh(glb, source, sink);
  EXPECT_TRUE(root_of(out).get("meshes"));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "anim  hero.glb: animation from Animations, 1 animation(s)");

  source.rig = glb;
  // The bind pose is added to the nod, which takes the reported count from 1 to 2.
  source.settings.add_bind_pose = true;
  optimize_animation_over_mesh(glb, source, sink);
  EXPECT_EQ(lines.back(), "anim  hero.glb: animation from Animations, 2 animation(s)");

  const std::vector<std::uint8_t> still = skinned_glb(false);
  // On failure the input comes back unchanged and the reason goes to the sink as a warning. The
  // rig set above is still in place, but the missing animations are what is reported.
  EXPECT_EQ(optimize_animation_over_mesh(still, source, sink), still);
  EXPECT_EQ(lines.back(),
            "WARN  hero.glb: the animation could not be optimized over the mesh result, so it is as the file had it — "
            "no animations in the file");
  source.rig = std::vector<std::uint8_t>{1, 2, 3};
  EXPECT_EQ(optimize_animation_over_mesh(glb, source, sink), glb);
  EXPECT_TRUE(lines.back().ends_with(" — not a GLB")) << lines.back();
  EXPECT_EQ(lines.size(), 4u);
}

TEST(MakeBindPoseGlb, PosesTheRigWithoutGeometry) {
  auto glb = make_bind_pose_glb(skinned_glb(), 30.0);
  ASSERT_TRUE(glb.ok()) << glb.error();
  const JsonObject root = root_of(*glb);
  EXPECT_FALSE(root.get("meshes"));
  EXPECT_FALSE(root.get("skins"));
  auto back = read_clips(*glb);
  ASSERT_TRUE(back.ok()) << back.error();
  ASSERT_EQ(back->clips.size(), 1u);
  EXPECT_EQ(back->clips[0].name, "bind_pose");
  ASSERT_EQ(back->clips[0].channels.size(), 6u);  // the skin's joints: hip and knee
  for (const AnimChannel& c : back->clips[0].channels) {
    // Key times are stored as 32-bit floats and read into doubles, so the expected 1/30 has to be
    // rounded through float first; the plain double would not compare equal.
    EXPECT_EQ(c.times, (std::vector<double>{0, static_cast<float>(1.0 / 30)}));
    EXPECT_TRUE(c.node_name == "hip" || c.node_name == "knee");
  }
  // Channels come in groups of three per joint, in joint order, so index 3 is the knee's
  // translation. Its rest value 0, 1, 0 appears twice, once for each key.
  EXPECT_EQ(back->clips[0].channels[3].values, (std::vector<double>{0, 1, 0, 0, 1, 0}));  // the knee's rest

  // Without skins every named node is posed.
  auto unskinned = make_bind_pose_glb(skinned_glb(false, false), 30.0);
  ASSERT_TRUE(unskinned.ok());
  // Body, hip and knee give 3 nodes times 3 channels, so 9.
  EXPECT_EQ(read_clips(*unskinned)->clips[0].channels.size(), 9u);

  // An empty name counts as no name here, so neither node can be posed.
  EXPECT_EQ(make_bind_pose_glb(make_glb(R"({"nodes":[{},{"name":""}]})"), 30.0).error(),
            "the rig has no named joints to pose");
  EXPECT_EQ(make_bind_pose_glb(std::vector<std::uint8_t>{1}, 30.0).error(), "not a GLB");
  // The rig file's own animations are read, and their faults are the result.
  EXPECT_EQ(make_bind_pose_glb(
                make_glb(R"({"nodes":[{"name":"a"}],"animations":[{"channels":[{"target":{"node":-1}}]}]})"), 30.0)
                .error(),
            "channel target node -1 is not a node");
}

}  // namespace
}  // namespace vantolin::core
