/*
 * Exercises gathering a saved scene's files through a reader, and reading and writing the manifest
 * held in a gathered bundle. The gathering tests fill a MemoryBundleReader, call bundle_file_list
 * with a manifest path and a bundle name, then compare the files carried, the notes on those that
 * were not, and the paths asked for. A listed file that cannot be read only adds a note, while a
 * manifest that cannot be read fails the call. The other checks hand bundles straight to
 * read_bundle_scene and pass its result on to write_checked_manifest.
 */
#include "vantolin-core/model/scene/saved_bundle.h"

#include <gtest/gtest.h>

#include "vantolin-core/tests/scene_bundle_fixture.h"

namespace vantolin::core {
namespace {

using testing::MemoryBundleReader;

std::string text(const BundleBytes& b) { return std::string(b.begin(), b.end()); }

const char* kManifest = R"({"manifestVersion":9,"assets":{
  "meshes":[{"id":"a","file":"meshes/a.qesh"},{"id":"b","file":"b.qesh"},{"id":"c","file":"gone.qesh"}],
  "textures":[{"id":"t1","path":"t1.zorb","embedded":true},{"id":"t2","path":"t2.zorb","embedded":false},
              {"id":"t3","path":"t3.zorb"}]},"nodes":[]})";

TEST(SavedBundle, GathersTheNamedFilesWithFallbackAndNotes) {
  MemoryBundleReader reader;
  reader.put("scene.json", kManifest);
  reader.put("a.qesh", "A");  // listed as meshes/a.qesh, found at the top on the second try
  reader.put("b.qesh", "B");
  reader.put("t1.zorb", "T1");
  reader.put("t2.zorb", "T2");
  reader.put("t3.zorb", "T3");
  auto read = bundle_file_list(reader, "scene.json", "crate");
  ASSERT_TRUE(read.ok()) << read.error();
  const auto& files = read.value().bundle.files;
  EXPECT_EQ(read.value().bundle.name, "crate");
  std::vector<std::string> keys;
  for (const auto& [k, v] : files) keys.push_back(k);
  // Files are keyed by the path the manifest lists, not by where they were found, so A stays
  // reachable as meshes/a.qesh. A missing embedded flag counts as false: t3 is left out just as t2
  // is.
  EXPECT_EQ(keys, (std::vector<std::string>{"b.qesh", "meshes/a.qesh", "scene.json", "t1.zorb"}));
  EXPECT_EQ(text(files.at("meshes/a.qesh")), "A");
  EXPECT_EQ(text(files.at("scene.json")), kManifest);
  EXPECT_EQ(read.value().notes,
            (std::vector<std::string>{"crate: gone.qesh could not be read (ENOENT: gone.qesh), so it is not carried"}));
  // Textures not embedded are never asked for.
  for (const auto& asked : reader.asked) {
    EXPECT_NE(asked, "t2.zorb");
    EXPECT_NE(asked, "t3.zorb");
  }
}

TEST(SavedBundle, ManifestInASubfolderReadsBesideIt) {
  MemoryBundleReader reader;
  // Escapes are not processed inside a raw literal, so the byte order mark needs an ordinary one
  // in front.
  reader.put(
      "sub/scene.json",
      "\xEF\xBB\xBF" + std::string(R"({"manifestVersion":9,"assets":{"meshes":[{"id":"a","file":"m/a.qesh"}]}})"));
  reader.put("sub/a.qesh", "A");
  auto read = bundle_file_list(reader, "sub/scene.json", "s");
  ASSERT_TRUE(read.ok()) << read.error();
  // Listed paths are resolved against the manifest's folder: m/a.qesh is tried as sub/m/a.qesh,
  // and after that fails the bare name is tried in the same folder.
  EXPECT_EQ(reader.asked, (std::vector<std::string>{"sub/scene.json", "sub/m/a.qesh", "sub/a.qesh"}));
  EXPECT_TRUE(read.value().notes.empty());
  EXPECT_TRUE(text(read.value().bundle.files.at("scene.json")).starts_with("\xEF\xBB\xBF"));  // carried with its mark
  EXPECT_TRUE(read_bundle_scene(read.value().bundle).ok());
}

TEST(SavedBundle, PathsLeavingTheBundleAreNeverRead) {
  MemoryBundleReader reader;
  reader.put("scene.json", R"({"manifestVersion":9,"assets":{"meshes":[
    {"id":"a","file":"../../.ssh/id_rsa"},{"id":"b","file":"/etc/passwd"},{"id":"c","file":"m/..\\..\\x"}]}})");
  // Both files sit under their bare names, where the fallback seen above would find them if a
  // refused path went on to a second try.
  reader.put("id_rsa", "secret");
  reader.put("passwd", "secret");
  auto read = bundle_file_list(reader, "scene.json", "s");
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(reader.asked, (std::vector<std::string>{"scene.json"}));
  EXPECT_EQ(read.value().bundle.files.size(), 1u);
  EXPECT_EQ(
      read.value().notes,
      (std::vector<std::string>{
          "s: ../../.ssh/id_rsa could not be read (Refusing to read outside the bundle: ../../.ssh/id_rsa), so it is "
          "not carried",
          "s: /etc/passwd could not be read (Refusing to read outside the bundle: /etc/passwd), so it is not carried",
          "s: m/..\\..\\x could not be read (Refusing to read outside the bundle: m/..\\..\\x), so it is not "
          "carried"}));
}

TEST(SavedBundle, ManifestErrors) {
  MemoryBundleReader reader;
  // The reader must still be empty here; the put below lets the same call get as far as the
  // version check.
  EXPECT_EQ(bundle_file_list(reader, "scene.json", "s").error(), "ENOENT: scene.json");
  reader.put("scene.json", "{\"manifestVersion\":8}");
  auto old = bundle_file_list(reader, "scene.json", "s");
  ASSERT_FALSE(old.ok());
  EXPECT_TRUE(old.error().starts_with("manifestVersion 8 is older")) << old.error();

  SavedBundle none{"box", {}};
  EXPECT_EQ(read_bundle_scene(none).error(), "box: no scene.json");
  SavedBundle array{"box", {{"scene.json", {'[', ']'}}}};
  EXPECT_EQ(read_bundle_scene(array).error(), "box: scene.json must be a JSON object at the top level");
}

TEST(SavedBundle, WriteCheckedManifest) {
  // The lambda keeps the text in a local because BundleBytes is built from two iterators, which
  // must point into one string.
  auto root = read_bundle_scene(SavedBundle{"s", {{"scene.json", [] {
                                                     std::string t = R"({"manifestVersion":9.0,"x":1e21,"assets":{}})";
                                                     return BundleBytes(t.begin(), t.end());
                                                   }()}}});
  ASSERT_TRUE(root.ok());
  EXPECT_EQ(write_checked_manifest(root.value()).value(), R"({"manifestVersion":9,"x":1e+21,"assets":{}})");
  JsonObject bad = root.value();
  // The scene can be written until this edit: the mesh added here has a file but no id, and the
  // writer must refuse it.
  bad.insert("assets",
             JsonValue(JsonObject::from_pairs({{"meshes", JsonArray{JsonObject::from_pairs({{"file", "a"}})}}})));
  auto refused = write_checked_manifest(bad);
  ASSERT_FALSE(refused.ok());
  EXPECT_TRUE(refused.error().starts_with("the result is not a manifest: ")) << refused.error();
}

}  // namespace
}  // namespace vantolin::core
