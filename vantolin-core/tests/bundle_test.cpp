// Tests of opening scene bundles through a reader and of planning the files an edited bundle saves as.
#include "vantolin-core/model/scene/bundle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "qesh/reader.h"
#include "vantolin-core/tests/scene_bundle_fixture.h"

namespace vantolin::core {
namespace {

using testing::MemoryBundleReader;

// ADD_FAILURE marks the test as failed without leaving it, since the fatal ASSERT macros do not
// compile in a function that returns a value. The caller then goes on with an empty bundle.
LoadedBundle load_ok(const BundleReader& reader, const BundleLoadOptions& options = {}) {
  auto result = load_bundle(reader, options);
  if (auto* error = std::get_if<BundleLoadError>(&result)) {
    ADD_FAILURE() << error->message;
    return {};
  }
  // std::get gives a reference into the result, so the move takes the decoded meshes and textures
  // out instead of copying them.
  return std::move(std::get<LoadedBundle>(result));
}

// Renders each mesh as "id=file" in bundle order, so one comparison checks the count, the order
// and the path a mesh was found under, which can differ from the one in the manifest.
std::vector<std::string> mesh_files(const LoadedBundle& b) {
  std::vector<std::string> out;
  for (const BundleMesh& m : b.meshes) out.push_back(m.id + "=" + m.file);
  return out;
}

// ".." is refused as a whole path component, not as a substring: "a..b/..c" passes, while "a/.."
// fails although it climbs no higher than the bundle itself. Empty and "." components are
// accepted, as "./a//b" shows.
TEST(BundlePaths, RelativeRule) {
  struct Case {
    std::string path;
    bool relative;
  };
  // The last case gives its length, 3, because a bare literal would end at the NUL and test only
  // "a".
  const std::vector<Case> cases = {
      {"a.qesh", true},     {"meshes/a.qesh", true},
      {"./a//b", true},     {"a..b/..c", true},
      {"", false},          {"/etc/passwd", false},
      {"\\x", false},       {"../s.qesh", false},
      {"a/../../x", false}, {"..\\x", false},
      {"a\\..\\b", false},  {"c:x", false},
      {"a/..", false},      {std::string("a\0b", 3), false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_bundle_relative_path(c.path), c.relative) << c.path;
}

// One manifest mixes usable entries with missing, undecodable, duplicate and shared ones. The load
// must still succeed and account for each bad entry separately.
TEST(BundleLoad, ManifestTextAndFallbacks) {
  MemoryBundleReader reader;
  // The text opens with a UTF-8 byte order mark and holds a lone 0xFF, which is not valid UTF-8
  // and must come back as U+FFFD (EF BF BD). The character after a hex escape must not be a hex
  // digit, or it would join the escape; "y" is not one.
  reader.put("scene.json",
             "\xEF\xBB\xBF{\"manifestVersion\":9,\"sceneName\":\"b\xFFy\",\"assets\":{\"meshes\":["
             "{\"id\":\"a\",\"file\":\"meshes/a.qesh\"},{\"id\":\"gone\",\"file\":\"gone.qesh\"},"
             "{\"id\":\"bad\",\"file\":\"bad.qesh\"},{\"id\":\"a\",\"file\":\"a2.qesh\"}],"
             "\"textures\":[{\"id\":\"t\",\"path\":\"t.zorb\",\"embedded\":true},"
             "{\"id\":\"junk\",\"path\":\"junk.zorb\",\"embedded\":true},"
             "{\"id\":\"lost\",\"path\":\"lost.zorb\",\"embedded\":true},"
             "{\"id\":\"shared\",\"path\":\"common/s.zorb\"}]},\"nodes\":[{\"mesh\":\"nope\"}]}");
  // This file answers for "meshes/a.qesh", but the first load cannot show that, because the later
  // entry with the same id replaces it. Hence the erase of a2.qesh further down.
  reader.files["a.qesh"] = testing::empty_qesh();
  reader.files["a2.qesh"] = testing::empty_qesh();
  reader.put("bad.qesh", "QE");
  reader.files["t.zorb"] = testing::tiny_zorb(10);
  reader.put("junk.zorb", "not a texture");
  LoadedBundle b = load_ok(reader);
  EXPECT_EQ(b.document.manifest.scene_name, "b\xEF\xBF\xBDy");
  // Two meshes with one id: one entry, at the first one's place, holding the second.
  EXPECT_EQ(mesh_files(b), (std::vector<std::string>{"a=a2.qesh"}));
  ASSERT_EQ(b.textures.size(), 1u);
  EXPECT_EQ(b.textures[0].id, "t");
  // The argument of tiny_zorb comes back as the first palette byte, so this value tells which file
  // an image was decoded from.
  EXPECT_EQ(b.textures[0].image.palette[0], 10);
  // A texture not marked embedded, loaded with no assets reader, is listed here and adds no
  // warning. The five warnings belong to the node, two meshes and two embedded textures.
  EXPECT_EQ(b.unresolved_textures, (std::vector<UnresolvedTexture>{{"shared", "common/s.zorb"}}));
  ASSERT_EQ(b.warnings.size(), 5u);
  // Warnings run in a fixed order: nodes first, then meshes, then textures, the last two in
  // manifest order. This node has no name, so the message calls it node_0 after its index.
  EXPECT_EQ(b.warnings[0], "nodes[0] (node_0) references unknown mesh 'nope'");
  EXPECT_EQ(b.warnings[1], "mesh 'gone': could not read 'gone.qesh' — the node that uses it will render as an empty");
  // The expected text comes from calling the decoder on the same bytes, so the test checks that
  // its error is passed on without fixing the wording.
  EXPECT_EQ(b.warnings[2], "mesh 'bad' (bad.qesh): " + qesh::read_qesh(reader.files["bad.qesh"]).error());
  EXPECT_EQ(b.warnings[3], "texture 'junk' (junk.zorb): " + zorb::decode_zorb(reader.files["junk.zorb"]).error());
  EXPECT_EQ(b.warnings[4],
            "texture 'lost': marked embedded but 'lost.zorb' is not in this bundle — materials using it will render "
            "untextured");

  // The flat fallback alone: meshes/a.qesh read as a.qesh.
  reader.files.erase("a2.qesh");
  b = load_ok(reader);
  EXPECT_EQ(mesh_files(b)[0], "a=a.qesh");

  // The shared texture resolves on a reload with a reader at the assets root.
  MemoryBundleReader assets;
  assets.files["common/s.zorb"] = testing::tiny_zorb(99);
  b = load_ok(reader, BundleLoadOptions{{}, &assets});
  EXPECT_TRUE(b.unresolved_textures.empty());
  ASSERT_EQ(b.textures.size(), 2u);
  EXPECT_EQ(b.textures[1].id, "shared");
  EXPECT_EQ(b.textures[1].file, "common/s.zorb");
  EXPECT_EQ(b.textures[1].image.palette[0], 99);
  // The assets reader is asked for the shared texture alone. The missing mesh and the missing
  // embedded texture are not looked for there.
  EXPECT_EQ(assets.asked, (std::vector<std::string>{"common/s.zorb"}));
}

TEST(BundleLoad, ManifestFailures) {
  MemoryBundleReader reader;
  auto missing = load_bundle(reader);
  ASSERT_TRUE(std::holds_alternative<BundleLoadError>(missing));
  const auto& e = std::get<BundleLoadError>(missing);
  EXPECT_EQ(e.kind, BundleLoadError::Kind::ManifestUnreadable);
  EXPECT_EQ(e.path, "scene.json");
  EXPECT_EQ(e.message, "ENOENT: scene.json");

  reader.put("other.json", R"({"manifestVersion":8})");
  auto invalid = load_bundle(reader, BundleLoadOptions{"other.json", nullptr});
  ASSERT_TRUE(std::holds_alternative<BundleLoadError>(invalid));
  EXPECT_EQ(std::get<BundleLoadError>(invalid).kind, BundleLoadError::Kind::ManifestInvalid);
  EXPECT_TRUE(std::get<BundleLoadError>(invalid).message.starts_with("manifestVersion 8 is older"));
  // Each load stops after reading its manifest, and a manifest named in the options that proves
  // invalid does not lead back to scene.json.
  EXPECT_EQ(reader.asked, (std::vector<std::string>{"scene.json", "other.json"}));
}

// Each outside path is used three times: as a mesh (m0 to m4), an embedded texture (e0 to e4) and
// a shared texture (s0 to s4).
TEST(BundleLoad, PathsLeavingTheBundleReachNoReader) {
  const std::vector<std::string> outside = {"../s.qesh", "/etc/passwd", "a/../../x", "..\\x", "c:/x"};
  std::string meshes, textures;
  for (std::size_t i = 0; i < outside.size(); ++i) {
    std::string path = outside[i];
    // Doubles each backslash so that the JSON string decodes to the original path. The step of 2
    // passes both the inserted backslash and the one it precedes; a step of 1 would find the same
    // one again without end. For the four characters ..\x the hit is at 2, and the next search
    // starts at 4.
    for (std::size_t at = 0; (at = path.find('\\', at)) != std::string::npos; at += 2) path.insert(at, "\\");
    meshes += (i ? "," : "") + ("{\"id\":\"m" + std::to_string(i) + "\",\"file\":\"" + path + "\"}");
    textures +=
        (i ? "," : "") + ("{\"id\":\"e" + std::to_string(i) + "\",\"path\":\"" + path + "\",\"embedded\":true}," +
                          "{\"id\":\"s" + std::to_string(i) + "\",\"path\":\"" + path + "\"}");
  }
  MemoryBundleReader reader, assets;
  reader.put("scene.json",
             "{\"manifestVersion\":9,\"assets\":{\"meshes\":[" + meshes + "],\"textures\":[" + textures + "]}}");
  // Both readers really hold a valid file under every outside path, so an unchecked path would
  // load and show up in the asked lists.
  for (const std::string& p : outside) {
    reader.files[p] = testing::empty_qesh();
    assets.files[p] = testing::tiny_zorb(1);
  }
  LoadedBundle b = load_ok(reader, BundleLoadOptions{{}, &assets});
  EXPECT_EQ(reader.asked, (std::vector<std::string>{"scene.json"}));
  EXPECT_TRUE(assets.asked.empty());
  EXPECT_TRUE(b.meshes.empty());
  EXPECT_TRUE(b.textures.empty());
  EXPECT_EQ(b.unresolved_textures.size(), outside.size());
  // Five meshes and five embedded textures give one warning each, ten in all; the five shared
  // textures count as unresolved instead.
  EXPECT_EQ(b.warnings.size(), 2 * outside.size());
  EXPECT_EQ(b.warnings[0], "mesh 'm0': could not read '../s.qesh' — the node that uses it will render as an empty");
}

// Holds an opened bundle with one mesh, two embedded textures, one shared texture that resolved
// and one that did not. The request points into the fixture, so the fixture must outlive it, and
// edits made to the bundle after request() are still seen by the save.
struct SaveFixture {
  MemoryBundleReader reader;
  LoadedBundle bundle;

  SaveFixture() {
    // The extra key with the value 1.50 would change if the manifest were parsed and printed
    // afresh, so a byte comparison can tell whether its text was kept.
    reader.put("scene.json", R"({"manifestVersion":9,"assets":{"meshes":[{"id":"m","file":"m.qesh"}],"textures":[)"
                             R"({"id":"t","path":"t.zorb","embedded":true},{"id":"u","path":"u.zorb","embedded":true},)"
                             R"({"id":"s","path":"s.zorb"},{"id":"gone","path":"gone.zorb"}]},"x":1.50})");
    reader.files["m.qesh"] = testing::empty_qesh();
    reader.files["t.zorb"] = testing::tiny_zorb(1);
    reader.files["u.zorb"] = testing::tiny_zorb(2);
    reader.put("notes.txt", "kept");
    MemoryBundleReader assets;
    assets.files["s.zorb"] = testing::tiny_zorb(3);
    bundle = load_ok(reader, BundleLoadOptions{{}, &assets});
    // Forgets the reads made while loading, so that tests count only what the save asks for.
    reader.asked.clear();
  }
  BundleSaveRequest request() const {
    BundleSaveRequest r;
    r.bundle = &bundle;
    r.reader = &reader;
    // Names files that the save also writes itself, such as scene.json and m.qesh; the plan must
    // still hold each path once.
    r.copy_files = {"scene.json", "m.qesh", "t.zorb", "u.zorb", "notes.txt"};
    return r;
  }
};

// The trailing number is source_match: in these tests 0 goes with written files whose content
// changed, 1 with written files equal to their source, and 2 with copies.
std::vector<std::string> plan_rows(const BundleSavePlan& plan) {
  std::vector<std::string> out;
  for (const PlannedFile& f : plan.files) {
    out.push_back(f.path + (f.copied ? " copied " : " written ") + std::to_string(f.source_match));
  }
  return out;
}

const std::string kSharedNote =
    "shared texture 's' (s.zorb) was read from the assets root and left there — saving a bundle does not rewrite "
    "files other scenes share";
const std::string kGoneNote =
    "shared texture 'gone' (gone.zorb) lives at the assets root, not in this bundle, and was not written";

TEST(BundleSave, UneditedBundleIsRewrittenOrCopiedAsItWas) {
  SaveFixture f;
  BundleSavePlan plan = save_bundle_edits(f.request());
  EXPECT_EQ(plan_rows(plan), (std::vector<std::string>{"scene.json written 1", "m.qesh written 1", "t.zorb copied 2",
                                                       "u.zorb copied 2", "notes.txt copied 2"}));
  // The mesh is encoded again rather than copied, so this also requires the writer to reproduce
  // the source bytes exactly.
  for (const PlannedFile& file : plan.files) EXPECT_EQ(file.bytes, f.reader.files[file.path]) << file.path;
  EXPECT_TRUE(plan.changed_files.empty());
  // The note on the unresolved texture precedes the one on the resolved texture, although the
  // manifest lists them the other way round.
  EXPECT_EQ(plan.warnings, (std::vector<std::string>{kGoneNote, kSharedNote}));
}

TEST(BundleSave, FailuresFallBackToCopiesAndSharedTexturesAreNeverPlanned) {
  SaveFixture f;
  f.bundle.meshes[0].model.corners = {1, 2};    // not a whole number of triples
  f.bundle.textures[1].image.palette[0] = 200;  // u edited
  BundleSaveRequest r = f.request();
  r.copy_files.push_back("../outside.txt");
  // Three replacements that must all be refused: bytes that do not decode, an id the bundle lacks,
  // and a texture that is shared.
  r.replacements = {{"t", {'n', 'o'}}, {"nope", testing::tiny_zorb(5)}, {"s", testing::tiny_zorb(6)}};
  // "t" is edited but its replacement is invalid, so the original file is copied. "u" is listed
  // twice and must be planned once, and "unknown" is passed over without a warning.
  r.edited_textures = {"t", "u", "s", "u", "unknown"};
  // Once the manifest is written under another name, scene.json is just one more file to copy, so
  // the plan holds both.
  r.manifest_name = "renamed.json";
  BundleSavePlan plan = save_bundle_edits(r);
  EXPECT_EQ(plan_rows(plan),
            (std::vector<std::string>{"renamed.json written 1", "u.zorb written 0", "scene.json copied 2",
                                      "m.qesh copied 2", "t.zorb copied 2", "notes.txt copied 2"}));
  EXPECT_EQ(plan.changed_files, (std::vector<std::string>{"u.zorb"}));
  EXPECT_EQ(zorb::decode_zorb(plan.files[1].bytes)->palette[0], 200);
  const std::string qesh_error = qesh::write_qesh(f.bundle.meshes[0].model).error();
  const std::string zorb_error = zorb::decode_zorb(std::vector<std::uint8_t>{'n', 'o'}).error();
  // Warnings follow the work: meshes, replacements in the order given, copies, then the shared
  // notes. "s" is both replaced and edited, yet only its replacement is reported.
  EXPECT_EQ(plan.warnings,
            (std::vector<std::string>{
                "mesh 'm' (m.qesh) could not be rewritten, so it was copied unchanged: " + qesh_error,
                "texture 't' (t.zorb): its replacement is not a valid ZORB file, so the texture was saved as it "
                "was: " +
                    zorb_error,
                "texture 'nope' is not in this bundle, so its replacement was not written",
                "texture 's' was re-made but is shared at the assets root, so it was NOT written; the file on disk "
                "is unchanged",
                "could not copy '../outside.txt': Refusing to read outside the bundle: ../outside.txt", kGoneNote,
                kSharedNote}));
  // Each edited texture is encoded once; the opened bundle's reader never saw the outside path.
  EXPECT_EQ(std::count(f.reader.asked.begin(), f.reader.asked.end(), "u.zorb"), 1);
  EXPECT_EQ(std::count(f.reader.asked.begin(), f.reader.asked.end(), "../outside.txt"), 0);

  BundleSaveRequest shared_edit = f.request();
  shared_edit.copy_files.clear();
  // Clearing the meshes after the request was built still takes effect, because the request holds
  // a pointer to the bundle. The document goes on naming "m", which is what the save has to
  // reconcile.
  f.bundle.meshes.clear();
  shared_edit.edited_textures = {"s"};
  plan = save_bundle_edits(shared_edit);
  EXPECT_EQ(plan_rows(plan), (std::vector<std::string>{"scene.json written 0"}));
  // Nothing carries the mesh and the embedded textures, so the saved scene.json names none of them.
  ASSERT_EQ(plan.warnings.size(), 6u);
  EXPECT_EQ(plan.warnings[0], "mesh 'm' (m.qesh) was not read, so the saved scene.json leaves it out");
  // Index 3, because the left-out entries for m, t and u come first.
  EXPECT_EQ(plan.warnings[3],
            "texture 's' was edited but is shared at the assets root, so the edit was NOT written; the file on disk "
            "is unchanged");
  EXPECT_EQ(plan.warnings.back(), kSharedNote);
}

// Saved elsewhere, a path that climbs out of the bundle would name some other file: the saved
// scene.json leaves that mesh out and says so; the rest of the file keeps its text.
TEST(BundleSave, AMeshOutsideTheBundleIsLeftOutOfTheSavedManifest) {
  MemoryBundleReader reader;
  reader.put("scene.json", R"({"manifestVersion":9,"assets":{"meshes":[{"id":"m","file":"../../escape.qesh"},)"
                           R"({"id":"k","file":"k.qesh"}]},"nodes":[{"mesh":"m","t":[1.50,0,0]}]})");
  reader.files["k.qesh"] = testing::empty_qesh();
  const LoadedBundle bundle = load_ok(reader);
  BundleSaveRequest request;
  request.bundle = &bundle;
  request.reader = &reader;
  const BundleSavePlan plan = save_bundle_edits(request);
  ASSERT_FALSE(plan.files.empty());
  EXPECT_EQ(plan.files[0].path, "scene.json");
  // The node survives with its transform and loses only its "mesh" key, and 1.50 keeps its
  // trailing zero because the remaining text is not reprinted.
  EXPECT_EQ(std::string(plan.files[0].bytes.begin(), plan.files[0].bytes.end()),
            R"({"manifestVersion":9,"assets":{"meshes":[{"id":"k","file":"k.qesh"}]},"nodes":[{"t":[1.50,0,0]}]})");
  EXPECT_EQ(plan.warnings,
            std::vector<std::string>{
                "mesh 'm' (../../escape.qesh) lies outside the bundle, so the saved scene.json leaves it out"});
}

// A mesh or an embedded texture whose file the saved bundle will not hold (missing, or no regular
// file, when the scene was opened) leaves the saved scene.json with the references to it, as a path
// outside the bundle does; one found by its last part is saved there and named there.
TEST(BundleSave, AnEntryWhoseFileIsNotSavedIsLeftOutOfTheSavedManifest) {
  MemoryBundleReader reader;
  // "m" and "t" have no file at all, "k" is found only by its last part, and "u" is present. The
  // material uses both textures, so one of its slots must go and the other stay.
  reader.put("scene.json", R"({"manifestVersion":9,"assets":{"meshes":[{"id":"m","file":"m.qesh"},)"
                           R"({"id":"k","file":"meshes/k.qesh"}],"materials":[{"id":"p","textureSlots":[)"
                           R"({"kind":"diffuse","texture":"t"},{"kind":"normal","texture":"u"}]}],)"
                           R"("textures":[{"id":"t","path":"t.zorb","embedded":true},)"
                           R"({"id":"u","path":"u.zorb","embedded":true}]},)"
                           R"("nodes":[{"mesh":"m","mat":"p"},{"mesh":"k"}]})");
  reader.files["k.qesh"] = testing::empty_qesh();
  reader.files["u.zorb"] = testing::tiny_zorb(1);
  const LoadedBundle bundle = load_ok(reader);
  BundleSaveRequest request;
  request.bundle = &bundle;
  request.reader = &reader;
  // The manifest is listed second here, yet the plan puts it first.
  request.copy_files = {"k.qesh", "scene.json", "u.zorb"};
  const BundleSavePlan plan = save_bundle_edits(request);
  EXPECT_EQ(plan_rows(plan), (std::vector<std::string>{"scene.json written 0", "k.qesh written 1", "u.zorb copied 2"}));
  // Removing "t" takes its whole slot out of the material, while the material and the node's link
  // to it remain. "k" now names k.qesh, the path its file is saved under.
  EXPECT_EQ(std::string(plan.files[0].bytes.begin(), plan.files[0].bytes.end()),
            R"({"manifestVersion":9,"assets":{"meshes":[{"id":"k","file":"k.qesh"}],"materials":[{"id":"p",)"
            R"("textureSlots":[{"kind":"normal","texture":"u"}]}],"textures":[{"id":"u","path":"u.zorb",)"
            R"("embedded":true}]},"nodes":[{"mat":"p"},{"mesh":"k"}]})");
  // k.qesh is not listed, since only its path in the manifest changed, not its bytes.
  EXPECT_EQ(plan.changed_files, std::vector<std::string>{"scene.json"});
  EXPECT_EQ(plan.warnings,
            (std::vector<std::string>{"mesh 'm' (m.qesh) was not read, so the saved scene.json leaves it out",
                                      "texture 't' (t.zorb) was not read, so the saved scene.json leaves it out"}));
}

TEST(BundleSave, ValidReplacementIsWrittenAsGiven) {
  SaveFixture f;
  BundleSaveRequest r = f.request();
  // The image in the bundle still holds the palette value 1, so bytes equal to tiny_zorb(77) can
  // come only from the replacement and not from encoding that image, even though "t" is also
  // marked as edited.
  r.replacements = {{"t", testing::tiny_zorb(77)}};
  r.edited_textures = {"t"};
  BundleSavePlan plan = save_bundle_edits(r);
  EXPECT_EQ(plan_rows(plan), (std::vector<std::string>{"scene.json written 1", "m.qesh written 1", "t.zorb written 0",
                                                       "u.zorb copied 2", "notes.txt copied 2"}));
  EXPECT_EQ(plan.files[2].bytes, testing::tiny_zorb(77));
  EXPECT_EQ(plan.changed_files, (std::vector<std::string>{"t.zorb"}));
}

}  // namespace
}  // namespace vantolin::core
