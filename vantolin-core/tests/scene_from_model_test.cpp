/*
 * Pins down the scene text that bundle_from_model writes for a single model, and the results of
 * three name helpers. The bundle tests build a small model in memory, turn it into text, and
 * compare that text whole or search it for fragments, so member order and number formatting count
 * as well as values. Where the text must also load, it goes through read_back, which ties the
 * writer to the manifest reader.
 */
#include "vantolin-core/model/scene/from_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vantolin-core/model/scene/manifest.h"

namespace vantolin::core {
namespace {

// Corners are a flat x, y, z list in which one bit of i picks each coordinate: i = 5 has bits 0
// and 2 set and gives (1, -0.5, 2). The extents differ per axis, so swapped axes would show in the
// bounds.
qesh::QeshModel cube(std::vector<std::string> materials) {
  qesh::QeshModel model;
  model.materials = std::move(materials);
  for (int i = 0; i < 8; ++i) {
    model.corners.push_back(i & 1 ? 1.0f : -1.0f);
    model.corners.push_back(i & 2 ? 1.0f : -0.5f);
    model.corners.push_back(i & 4 ? 2.0f : 0.0f);
  }
  model.cornerCount = 8;
  model.sideCount = 6;
  // Six quads, each counted as two triangles, give the expected triCount of 12.
  model.sideKinds.assign(6, 4);
  return model;
}

// Uses EXPECT because gtest's ASSERT macros need a function that returns void. A failed read
// therefore carries on and yields an empty manifest, so callers assert on sizes before indexing. A
// reader warning fails the test too.
SceneManifest read_back(const std::string& text) {
  auto document = read_manifest_text(text);
  EXPECT_TRUE(document.ok()) << (document.ok() ? "" : document.error());
  EXPECT_TRUE(document.ok() && document->manifest.warnings.empty());
  return document.ok() ? document->manifest : SceneManifest{};
}

TEST(BundleFromModel, TwoMaterialCubeIsThisSceneJson) {
  const std::string text =
      bundle_from_model("props/cube.qesh", cube({"Red Paint", "Blue"}), "3.10.0", "2026-12-27 03:00:00");
  // The comparison is on text, so writing 1 for 1.0 or moving a member fails here even though the
  // JSON would mean the same.
  EXPECT_EQ(text, R"({"manifestVersion":9,"generator":"vantolin","generatorVersion":"3.10.0",)"
                  R"("exportedAt":"2026-12-27 03:00:00","sceneName":"cube","exportUnit":"scene",)"
                  R"("units":"meters","upAxis":"Z","forwardAxis":"-Y","assets":{"meshes":[{"id":"cube",)"
                  R"("file":"props/cube.qesh","sourceName":"cube","vertexCount":8,"triCount":12,)"
                  R"("hasUVs":false,"hasVertexColors":false,"bounds":{"min":[-1.0,-0.5,0.0],)"
                  R"("max":[1.0,1.0,2.0]},"materials":["mat_red_paint","mat_blue"],"kind":"static"}],)"
                  R"("materials":[{"id":"mat_red_paint","sourceName":"Red Paint","color":[1.0,1.0,1.0],)"
                  R"("specularColor":[0.0,0.0,0.0],"shininess":1.0,"textureSlots":[],"cullMode":"none"},)"
                  R"({"id":"mat_blue","sourceName":"Blue","color":[1.0,1.0,1.0],"specularColor":[0.0,0.0,0.0],)"
                  R"("shininess":1.0,"textureSlots":[],"cullMode":"none"}],"textures":[]},)"
                  R"("nodes":[{"i":0,"n":"cube","t":[0.0,0.0,0.0],"r":[0.0,0.0,0.0,1.0],"s":[1.0,1.0,1.0],)"
                  R"("type":"mesh","mesh":"cube","role":"none"}],"roots":[0],"extensions":{}})");
  const SceneManifest manifest = read_back(text);
  ASSERT_EQ(manifest.meshes.size(), 1u);
  ASSERT_EQ(manifest.nodes.size(), 1u);
}

TEST(BundleFromModel, MaterialIds) {
  struct Case {
    std::vector<std::string> names;
    // A single "material" string for none or one, a "materials" array from two up.
    std::string mesh_part;       // the mesh's material member
    std::string first_material;  // the first material entry's id and sourceName
  };
  const std::string long_name(60, 'x');
  // Repeated ids count up from _2 in slot order. A name with no usable character falls back to its
  // slot index, and an empty one takes that id as its sourceName too. The 60-letter name is cut to
  // 48 letters after "mat_", while its sourceName stays whole.
  const std::vector<Case> cases = {
      {{}, R"("material":"mat_default")", R"("id":"mat_default","sourceName":"default")"},
      {{"A", "B", "C"}, R"("materials":["mat_a","mat_b","mat_c"])", R"("id":"mat_a","sourceName":"A")"},
      {{"Stone", "stone", "STONE!"},
       R"("materials":["mat_stone","mat_stone_2","mat_stone_3"])",
       R"("id":"mat_stone","sourceName":"Stone")"},
      {{"###", "\xC3\x96\xC3\x9F"},
       R"("materials":["mat_slot_0","mat_slot_1"])",
       R"("id":"mat_slot_0","sourceName":"###")"},
      {{""}, R"("material":"mat_slot_0")", R"("id":"mat_slot_0","sourceName":"mat_slot_0")"},
      {{long_name},
       R"("material":"mat_)" + std::string(48, 'x') + "\"",
       R"("id":"mat_)" + std::string(48, 'x') + R"(","sourceName":")" + long_name + "\""},
      // A material sanitising to the mesh id still gets its own id.
      {{"cube"}, R"("material":"mat_cube")", R"("id":"mat_cube")"},
  };
  for (const Case& c : cases) {
    const std::string text = bundle_from_model("cube.qesh", cube(c.names), "v", "t");
    EXPECT_NE(text.find(c.mesh_part), std::string::npos) << text;
    // The "[{" ties the match to the asset list, because a mesh's own "materials" array holds
    // strings.
    EXPECT_NE(text.find(R"("materials":[{)" + c.first_material), std::string::npos) << text;
    // A mesh with the single form must not carry the array form as well.
    if (c.mesh_part.starts_with(R"("material":)")) EXPECT_EQ(text.find(R"("materials":[")"), std::string::npos);
    read_back(text);
  }
}

TEST(BundleFromModel, StemsComeFromTheFileNameUnsanitised) {
  // Only the last extension goes, and "model" stands in when nothing is left. A trailing dot,
  // capitals and spaces survive, unlike in material ids.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"scenes/props/barrel.qesh", "barrel"},
      {"archive.tar.qesh", "archive.tar"},
      {".qesh", "model"},
      {"My Barrel.qesh", "My Barrel"},
      {"barrel.", "barrel."},
      {"dir/", "model"},
  };
  for (const auto& [file, stem] : cases) {
    const std::string text = bundle_from_model(file, cube({"m"}), "v", "t");
    const SceneManifest manifest = read_back(text);
    ASSERT_EQ(manifest.meshes.size(), 1u) << file;
    EXPECT_EQ(manifest.meshes[0].id, stem) << file;
    EXPECT_EQ(manifest.meshes[0].file, file);
    // The closing quote stops a longer name from matching as a prefix.
    EXPECT_NE(text.find(R"("sceneName":")" + stem + "\""), std::string::npos) << text;
    EXPECT_NE(text.find(R"("n":")" + stem + R"(","t")"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("mesh":")" + stem + R"(","role")"), std::string::npos) << text;
  }
}

TEST(BundleFromModel, BoundsCountsAndKind) {
  // With no corners the bounds must be zeros, not the start values of a min/max search.
  qesh::QeshModel empty;
  std::string text = bundle_from_model("e.qesh", empty, "v", "t");
  EXPECT_NE(text.find(R"("vertexCount":0,"triCount":0,)"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("bounds":{"min":[0.0,0.0,0.0],"max":[0.0,0.0,0.0]})"), std::string::npos);
  EXPECT_NE(text.find(R"("kind":"static")"), std::string::npos);

  // A NaN changes nothing; a trailing pair still counts; triangles and quads mix.
  qesh::QeshModel model;
  // Read as (1, NaN, 3), (-2, 5, 0.1), (7, -4): x spans -2 to 7, y spans -4 to 5 without the NaN,
  // and z spans 0.1 to 3.
  model.corners = {1, std::numeric_limits<float>::quiet_NaN(), 3, -2, 5, 0.1f, 7, -4};
  model.cornerCount = 2;
  model.sideCount = 2;
  // One triangle plus one quad makes 1 + 2 = 3 triangles.
  model.sideKinds = {3, 4};
  // Presence alone decides: an empty skeleton makes the mesh "skinned", and empty attributes set
  // both flags.
  model.skeleton.emplace();
  model.loopAttributes.insert("UV", qesh::QeshAttribute{});
  model.loopAttributes.insert("Color", qesh::QeshAttribute{});
  text = bundle_from_model("s.qesh", model, "v", "t");
  EXPECT_NE(text.find(R"("vertexCount":2,"triCount":3,"hasUVs":true,"hasVertexColors":true)"), std::string::npos)
      << text;
  EXPECT_NE(text.find(R"("bounds":{"min":[-2.0,-4.0,0.1],"max":[7.0,5.0,3.0]})"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("kind":"skinned")"), std::string::npos);
}

TEST(BundleNames, AfterLastSeparator) {
  // The second argument is a set of characters, so "\\/" splits at whichever of the two comes
  // last.
  EXPECT_EQ(after_last_separator("a/b/c.qesh", "/"), "c.qesh");
  EXPECT_EQ(after_last_separator("a\\b/c", "\\/"), "c");
  EXPECT_EQ(after_last_separator("a\\b", "/"), "a\\b");
  EXPECT_EQ(after_last_separator("no separator", "/"), "no separator");
  // Only the first line is searched; what follows the break stays.
  EXPECT_EQ(after_last_separator("a/b\nc/d", "/"), "b\nc/d");
  // The bytes E2 80 A8 are U+2028, a line separator, which ends the search just as \n does.
  EXPECT_EQ(after_last_separator("a/b\xE2\x80\xA8x/y", "/"), "b\xE2\x80\xA8x/y");
  EXPECT_EQ(after_last_separator("\na/b", "/"), "\na/b");
  EXPECT_EQ(after_last_separator("a/", "/"), "");
}

TEST(BundleNames, SanitizeAndUnique) {
  // Lowercasing comes before replacement, so the Kelvin sign becomes a plain k. Runs of other
  // characters turn into one underscore and the ends are trimmed before the cut to 48, which is
  // why 47 letters plus " b" keep a trailing underscore.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Wood Planks.001", "wood_planks_001"},
      {"--Metal--", "metal"},
      {"\xC3\x96lfass", "lfass"},
      {"###", ""},
      {"\xE2\x84\xAA"
       "elvin",
       "kelvin"},
      {"\xC4\xB0stanbul", "i_stanbul"},
      {std::string(30, 'a') + " " + std::string(30, 'b'), std::string(30, 'a') + "_" + std::string(17, 'b')},
      {std::string(47, 'a') + " b", std::string(47, 'a') + "_"},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(sanitize_bundle_name(name), expected) << name;

  // Each call adds its result to used, so the order matters: "a_3" is free for the first call and
  // taken for the second, which appends to the whole name instead of counting on to "a_4".
  std::set<std::string> used{"a", "a_2"};
  EXPECT_EQ(unique_bundle_name("a", used), "a_3");
  EXPECT_EQ(unique_bundle_name("a_3", used), "a_3_2");
  EXPECT_EQ(unique_bundle_name("b", used), "b");
  EXPECT_EQ(used, (std::set<std::string>{"a", "a_2", "a_3", "a_3_2", "b"}));
}

}  // namespace
}  // namespace vantolin::core
