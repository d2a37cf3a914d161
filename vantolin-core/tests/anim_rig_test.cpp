// Reading a rig from a GLB's JSON: rest nodes, joints, size; and the bind-pose tracks built from it.
#include "vantolin-core/model/anim/rig.h"

#include <gtest/gtest.h>

#include <cmath>

#include "vantolin-core/tests/anim_fixture.h"

namespace vantolin::core {
namespace {

using testing::json_object;

using Numbers = std::vector<double>;

bool all_nan(const Numbers& v) {
  return !v.empty() && std::all_of(v.begin(), v.end(), [](double x) { return std::isnan(x); });
}

TEST(ReadRig, RestNodesFromTheNodeMembers) {
  Rig rig = read_rig(json_object(R"({"nodes":[
    {"name":"root","translation":[1,"2",true],"children":[1]},
    {"name":"arm","rotation":"x","scale":null},
    {"name":"leg","matrix":[2,0,0,0, 0,3,0,0, 0,0,4,0, 5,6,7,1]},
    {"name":"empty","matrix":[]},
    {"name":"zero","matrix":0,"translation":[9,9,9]},
    {"name":""}, {"name":7}, {}, 5,
    {"name":"root","scale":[2,2,2]}]})"));
  ASSERT_EQ(rig.rest_nodes.size(), 5u);
  const RestNode& root = rig.rest_nodes[0];
  // Two nodes named alike: the later one's values in the earlier one's place.
  EXPECT_EQ(root.name, "root");
  EXPECT_EQ(root.translation, (Numbers{0, 0, 0}));
  EXPECT_EQ(root.scale, (Numbers{2, 2, 2}));
  const RestNode& arm = rig.rest_nodes[1];
  EXPECT_EQ(arm.rotation, Numbers{});        // a member that is not an array
  EXPECT_EQ(arm.scale, (Numbers{1, 1, 1}));  // null takes the default
  EXPECT_EQ(arm.translation, (Numbers{0, 0, 0}));
  const RestNode& leg = rig.rest_nodes[2];
  EXPECT_EQ(leg.translation, (Numbers{5, 6, 7}));
  EXPECT_EQ(leg.scale, (Numbers{2, 3, 4}));
  EXPECT_EQ(leg.rotation, (Numbers{0, 0, 0, 1}));
  // An empty matrix is truthy and decomposes to NaN everywhere.
  EXPECT_TRUE(all_nan(rig.rest_nodes[3].translation) && all_nan(rig.rest_nodes[3].rotation) &&
              all_nan(rig.rest_nodes[3].scale));
  EXPECT_EQ(rig.rest_nodes[4].translation, (Numbers{9, 9, 9}));
  EXPECT_EQ(rig.node_by_name.at("zero"), 4u);
  EXPECT_EQ(rig.node_by_name.size(), 5u);
  // No skins: every named node is a joint, in order.
  EXPECT_EQ(rig.joint_names, (std::vector<std::string>{"root", "arm", "leg", "empty", "zero"}));
  EXPECT_TRUE(rig.document.get("nodes"));

  // The first node's translation from strings and booleans, as Number() reads them.
  Rig numbers = read_rig(json_object(R"({"nodes":[{"name":"a","translation":[" 1.5 ","",true,null,[]]}]})"));
  const Numbers& t = numbers.rest_nodes[0].translation;
  ASSERT_EQ(t.size(), 5u);
  EXPECT_EQ(t[0], 1.5);
  EXPECT_EQ(t[1], 0);
  EXPECT_EQ(t[2], 1);
  EXPECT_EQ(t[3], 0);
  EXPECT_TRUE(std::isnan(t[4]));  // arrays and objects count as NaN
}

TEST(ReadRig, JointNames) {
  struct Case {
    const char* skins;
    std::vector<std::string> joints;
  };
  const Case cases[] = {
      {R"([{"joints":[2,0,2,1.5,9,3]}])", {"c", "a"}},
      {R"([{"joints":[1]},{"joints":[2,1]}])", {"b", "c"}},
      {R"([5,{"joints":[0]}])", {"a"}},
      // Joints without names (or skins without joints) fall back to every named node.
      {R"([{"joints":[3,4]}])", {"a", "b", "c"}},
      {R"([{}])", {"a", "b", "c"}},
      {"[]", {"a", "b", "c"}},
  };
  for (const Case& c : cases) {
    Rig rig = read_rig(json_object(
        std::string(R"({"nodes":[{"name":"a"},{"name":"b"},{"name":"c"},{},{"name":""}],"skins":)") + c.skins + "}"));
    EXPECT_EQ(rig.joint_names, c.joints) << c.skins;
  }
}

TEST(ReadRig, SizeFromPositionBounds) {
  struct Case {
    const char* what;
    const char* meshes;
    const char* accessors;
    double size;
  };
  const Case cases[] = {
      {"largest extent of all", R"([{"primitives":[{"attributes":{"POSITION":0}},{"attributes":{"POSITION":1}}]}])",
       R"([{"min":[0,0,0],"max":[1,2,3]},{"min":[-5,0,0],"max":[0,0,0]}])", 5},
      {"no min", R"([{"primitives":[{"attributes":{"POSITION":0}}]}])", R"([{"max":[1,2,3]}])", 0},
      {"no meshes", "[]", R"([{"min":[0,0,0],"max":[1,2,3]}])", 0},
      {"a reference past the list", R"([{"primitives":[{"attributes":{"POSITION":4}}]}])", R"([])", 0},
      {"a short bound gives NaN", R"([{"primitives":[{"attributes":{"POSITION":0}}]}])",
       R"([{"min":[0,0],"max":[1,2,3]}])", std::nan("")},
      // NaN sticks though a later mesh is larger.
      {"NaN sticks",
       R"([{"primitives":[{"attributes":{"POSITION":0}}]},{"primitives":[{"attributes":{"POSITION":1}}]}])",
       R"([{"min":["x",0,0],"max":[1,2,3]},{"min":[0,0,0],"max":[9,9,9]}])", std::nan("")},
  };
  for (const Case& c : cases) {
    Rig rig = read_rig(json_object(std::string(R"({"meshes":)") + c.meshes + R"(,"accessors":)" + c.accessors + "}"));
    if (std::isnan(c.size)) {
      EXPECT_TRUE(std::isnan(rig.size)) << c.what;
    } else {
      EXPECT_EQ(rig.size, c.size) << c.what;
    }
  }
}

TEST(BindPose, TracksForTheJointsTheClipFileNames) {
  Rig rig = read_rig(json_object(R"({"nodes":[
      {"name":"hip","translation":[0,1,0]},
      {"name":"knee","rotation":[0,0,0.6,0.8]},
      {"name":"toe","scale":[1,2]},
      {"name":"ghost"}],
    "skins":[{"joints":[0,1,2,3]}]})"));
  JsonObject clip_root = json_object(R"({"nodes":[{"name":"toe"},{"name":"knee"},{"name":"hip"},{"name":"hip"}]})");
  const std::vector<AnimChannel> channels = bind_pose_channels(rig, clip_root, 30.0);
  // "ghost" is not in the clip file; the toe's two-number scale gives no track.
  ASSERT_EQ(channels.size(), 8u);
  const std::pair<const char*, const char*> expected[] = {
      {"hip", "translation"}, {"hip", "rotation"}, {"hip", "scale"},       {"knee", "translation"},
      {"knee", "rotation"},   {"knee", "scale"},   {"toe", "translation"}, {"toe", "rotation"},
  };
  for (std::size_t i = 0; i < channels.size(); ++i) {
    const AnimChannel& c = channels[i];
    EXPECT_EQ(c.node_name, expected[i].first) << i;
    EXPECT_EQ(c.path.word(), expected[i].second) << i;
    EXPECT_EQ(c.times, (Numbers{0, 1.0 / 30})) << i;
    EXPECT_EQ(c.interpolation.word(), "LINEAR") << i;
    EXPECT_EQ(c.components, c.path.is<TargetPath::Rotation>() ? 4u : 3u) << i;
    EXPECT_EQ(c.values.size(), 2 * c.components) << i;
    EXPECT_EQ(c.source_bytes, 0u);
    EXPECT_FALSE(c.changed_by_fix || c.quantized);
  }
  // The first clip-file node of a name is the target.
  EXPECT_EQ(channels[0].node, 2u);
  EXPECT_EQ(channels[0].values, (Numbers{0, 1, 0, 0, 1, 0}));
  EXPECT_EQ(channels[4].node, 1u);
  EXPECT_EQ(channels[4].values, (Numbers{0, 0, 0.6, 0.8, 0, 0, 0.6, 0.8}));
  EXPECT_EQ(channels[7].node, 0u);

  EXPECT_TRUE(bind_pose_channels(rig, json_object(R"({"nodes":[{"name":"other"}]})"), 30).empty());
}

}  // namespace
}  // namespace vantolin::core
