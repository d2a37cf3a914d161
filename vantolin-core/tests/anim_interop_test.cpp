// Animation files against independent tools: glTF-Transform reads the same channels, the
// glTF validator accepts what is written, and Blender imports it with the source's clips.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include "vantolin-core/model/anim/clip.h"
#include "vantolin-core/model/anim/write.h"
#include "vantolin-core/common/json/json_reader.h"
#include "vantolin-core/common/json/json_writer.h"
#include "vantolin-core/tests/anim_fixture.h"
#include "vantolin-core/tests/anim_interop_tools.h"
#include "vantolin-core/tests/interop_tools.h"

namespace vantolin::core {
namespace {

namespace fs = std::filesystem;
using testing::gltf_transform_view;
using testing::kNodeModules;
using testing::kSamples;
using testing::numbers_of;
using testing::read_file;
using testing::read_json_file;
using testing::run;
using testing::text_of;

// A skinned column of 60 bones with three clips: LINEAR, STEP (constant keys) and
// CUBICSPLINE (Bézier keys), some bones with translation and scale tracks too.
const std::string kBlenderRig = std::string(testing::kBlenderColumn) + R"(
out = sys.argv[sys.argv.index('--') + 1]
bpy.ops.wm.read_factory_settings(use_empty=True)
scene = bpy.context.scene
arm = make_column(scene, 60, 8, 0)
arm.animation_data_create()
def clip(name, interpolation, frames, amp):
    act = bpy.data.actions.new(name)
    arm.animation_data.action = act
    for i, pb in enumerate(arm.pose.bones):
        pb.rotation_mode = 'QUATERNION'
        for f in frames:
            a = amp * math.sin(f * 0.3 + i * 0.2)
            pb.rotation_quaternion = (math.cos(a / 2), math.sin(a / 2), 0, 0)
            pb.keyframe_insert('rotation_quaternion', frame=f)
            if i % 3 == 0:
                pb.location = (0, 0.01 * math.sin(f + i), 0)
                pb.keyframe_insert('location', frame=f)
            if i % 10 == 0:
                pb.scale = (1 + 0.1 * math.sin(f), 1, 1)
                pb.keyframe_insert('scale', frame=f)
    for fc in act.fcurves:
        for k in fc.keyframe_points:
            k.interpolation = interpolation
    arm.animation_data.nla_tracks.new().strips.new(name, int(frames[0]), act)
    arm.animation_data.action = None
clip('walk', 'LINEAR', [1, 5, 9, 13, 17, 21, 25], 0.4)
clip('hop', 'CONSTANT', [3, 6, 9, 12], 0.3)
clip('wave', 'BEZIER', [1, 11, 21, 31, 41], 0.5)
bpy.ops.export_scene.gltf(filepath=out, export_format='GLB', export_animations=True, export_force_sampling=False,
                          export_nla_strips=True, export_def_bones=False, export_optimize_animation_size=False)
)";

// One sample and the two files written from it. The clips stay empty when the source cannot be
// read, and then neither the kept nor the stripped file is written.
struct Fixture {
  std::string name;
  fs::path source;
  fs::path keep;
  fs::path strip;
  std::vector<ClipToWrite> clips;  // as written: rotations marked for 16-bit storage
};

// Makes the three sample files in `dir` and writes each read-then-written, kept and stripped.
std::vector<Fixture> make_fixtures(const fs::path& dir) {
  const std::string cli = (kNodeModules / ".bin" / "gltf-transform").string();
  std::vector<Fixture> out;
  auto add = [&](const std::string& name) {
    // Only the paths are formed here. The commands below write to out.back(), so each one has to
    // follow its own add() before the next fixture is pushed.
    Fixture f{name, dir / (name + ".glb"), dir / (name + ".keep.glb"), dir / (name + ".strip.glb"), {}};
    out.push_back(f);
  };
  add("simple_skin");
  EXPECT_EQ(run(cli + " copy '" + (kSamples / "simple_skin/simple_skin.gltf").string() + "' '" +
                out.back().source.string() + "' >/dev/null 2>&1"),
            0)
      << "gltf-transform comes with scripts/install-deps.sh";
  add("morph_cube");
  EXPECT_EQ(
      run(cli + " copy '" + (kSamples / "glTF-Sample-Models/AnimatedMorphCube-glTF/AnimatedMorphCube.gltf").string() +
          "' '" + out.back().source.string() + "' >/dev/null 2>&1"),
      0);
  add("blender_rig");
  const fs::path script = dir / "make_rig.py";
  testing::write_text(script, kBlenderRig);
  // Blender leaves the arguments after "--" to the script, which takes the output path from there.
  // Without --python-exit-code a Python exception would still end in exit status 0 and the failure
  // would go unnoticed here.
  EXPECT_EQ(run("blender -b --factory-startup --python-exit-code 3 --python '" + script.string() + "' -- '" +
                out.back().source.string() + "' >/dev/null 2>&1"),
            0)
      << "Blender comes with scripts/install-deps.sh";

  for (Fixture& f : out) {
    auto file = read_clips(read_file(f.source));
    EXPECT_TRUE(file.ok()) << f.name << ": " << (file.ok() ? "" : file.error());
    // A function that returns a value cannot use ASSERT_*, so the failure is recorded above and
    // the loop goes on. The fixture stays in the list, which keeps three files per fixture for the
    // tests that index by 3 * i.
    if (!file.ok()) continue;
    for (AnimClip& clip : file->clips) {
      // The flag changes only how rotations are stored, not the values held here. The read test
      // can therefore compare these same clips unrounded, while the write test passes them through
      // as_written first.
      for (AnimChannel& c : clip.channels) c.quantized = c.path.is<TargetPath::Rotation>();
      f.clips.push_back(ClipToWrite{clip.name, clip.channels, clip.source});
    }
    // Both files come from the same parsed source and the same clips, so they differ only by the
    // strip flag.
    for (auto [strip, path] : {std::pair{false, f.keep}, {true, f.strip}}) {
      auto glb = write_animation_glb(*file, f.clips, strip);
      EXPECT_TRUE(glb.ok()) << f.name << ": " << (glb.ok() ? "" : glb.error());
      if (glb.ok()) testing::write_file(path, *glb);
    }
  }
  return out;
}

// Each channel of `clips` against glTF-Transform's channels of the same file.
void expect_channels(const JsonValue& view, const std::vector<ClipToWrite>& clips,
                     const std::function<double(const AnimChannel&, double)>& stored, const std::string& what) {
  const JsonArray* animations = view.get("animations") ? view.get("animations")->if_array() : nullptr;
  ASSERT_TRUE(animations) << what;
  // Animations and channels are matched by position, so order counts as well as content. The sizes
  // are asserted before any indexing, and a failed ASSERT leaves only this function: the calling
  // test carries on with its next check.
  ASSERT_EQ(animations->size(), clips.size()) << what;
  for (std::size_t a = 0; a < clips.size(); ++a) {
    const JsonArray& channels = *(*animations)[a].get("channels")->if_array();
    ASSERT_EQ(channels.size(), clips[a].channels.size()) << what << " animation " << a;
    for (std::size_t c = 0; c < channels.size(); ++c) {
      const AnimChannel& ours = clips[a].channels[c];
      const JsonValue& theirs = channels[c];
      const std::string where = what + " animation " + std::to_string(a) + " channel " + std::to_string(c);
      // text_of gives JSON text, so the index is compared as digits and the words below need their
      // quotes. A channel without a target node is dumped as -1 and matches no node index.
      EXPECT_EQ(text_of(theirs.get("node")), std::to_string(ours.node)) << where;
      EXPECT_EQ(text_of(theirs.get("path")), "\"" + std::string(ours.path.word()) + "\"") << where;
      EXPECT_EQ(text_of(theirs.get("interpolation")), "\"" + std::string(ours.interpolation.word()) + "\"") << where;
      // Times are compared exactly and without `stored`: glTF keeps key times as singles, and a
      // single widened to double and stored again is unchanged. An entry that is no number becomes
      // NaN in numbers_of, which equals nothing and so fails the comparison.
      EXPECT_EQ(numbers_of(theirs.get("times")), ours.times) << where;
      std::vector<double> expected;
      for (double v : ours.values) expected.push_back(stored(ours, v));
      EXPECT_EQ(numbers_of(theirs.get("values")), expected) << where;
    }
  }
}

// What glTF-Transform reads back of a written value: the single, or k / 32767 for 16-bit rotations.
double as_written(const AnimChannel& c, double v) {
  if (!c.quantized) return static_cast<double>(static_cast<float>(v));
  // Halves round up, towards positive infinity, as Math.round does: 0.5 gives 16383.5 and k =
  // 16384, while -0.5 gives -16383.5, whose floor is -16384, and k = -16383. std::round would give
  // -16384 there and the exact comparison would fail.
  const double s = std::clamp(v, -1.0, 1.0) * 32767;
  const double k = s - std::floor(s) >= 0.5 ? std::floor(s) + 1 : std::floor(s);
  // This is glTF's decoding rule for normalised shorts. Its lower bound matters for a stored
  // -32768, which the clamp above rules out, as k goes no lower than -32767.
  return std::max(k / 32767.0, -1.0);
}

// The clips as a stripped file holds them: no weights, no clip left empty.
std::vector<ClipToWrite> without_weights(const std::vector<ClipToWrite>& clips) {
  // Clips and channels keep their order, since expect_channels pairs them by index.
  std::vector<ClipToWrite> out;
  for (const ClipToWrite& clip : clips) {
    ClipToWrite kept{clip.name, {}, clip.source};
    for (const AnimChannel& c : clip.channels) {
      if (!c.path.is<TargetPath::Weights>()) kept.channels.push_back(c);
    }
    // A clip that held nothing but weights disappears, so the expected number of animations drops
    // with it. For morph_cube the list becomes empty and the stripped file must have no
    // animations.
    if (!kept.channels.empty()) out.push_back(kept);
  }
  return out;
}

TEST(AnimInterop, ChannelsReadAsGltfTransformReadsThem) {
  const fs::path dir = testing::scratch_dir("anim_interop_read");
  for (const Fixture& f : make_fixtures(dir)) {
    const JsonValue view = gltf_transform_view(f.source);
    // The source has not been through the writer, so its values must match exactly, with no
    // rounding applied.
    expect_channels(
        view, f.clips, [](const AnimChannel&, double v) { return v; }, f.name);
    std::set<std::string> kinds;
    for (const ClipToWrite& clip : f.clips) {
      for (const AnimChannel& c : clip.channels) kinds.insert(std::string(c.interpolation.word()));
    }
    // Makes sure the export really produced all three interpolations, so that the comparison above
    // has covered each of them: BEZIER keys arrive as CUBICSPLINE and CONSTANT ones as STEP.
    if (f.name == "blender_rig") {
      EXPECT_EQ(kinds, (std::set<std::string>{"CUBICSPLINE", "LINEAR", "STEP"}));
      EXPECT_EQ(f.clips.size(), 3u);
    }
  }
}

TEST(AnimInterop, WrittenFilesValidateAndReadBackWithTheirMeshes) {
  const fs::path dir = testing::scratch_dir("anim_interop_write");
  const std::vector<Fixture> fixtures = make_fixtures(dir);
  std::vector<fs::path> files;
  // Each fixture adds source, kept and stripped in that order. Fixture i is therefore at 3 * i, 3
  // * i + 1 and 3 * i + 2 in the validator's lines, which come back in argument order.
  for (const Fixture& f : fixtures) files.insert(files.end(), {f.source, f.keep, f.strip});
  const auto lines = testing::validate_files(dir, files);
  ASSERT_EQ(lines.size(), fixtures.size() * 3);

  for (std::size_t i = 0; i < fixtures.size(); ++i) {
    const Fixture& f = fixtures[i];
    // A line starts with its error count and a space, so "0 " means no errors. The source is
    // asserted because an error it already had could show up again in the files written from it
    // and say nothing about the writer.
    ASSERT_EQ(lines[3 * i].substr(0, 2), "0 ") << f.name << " is expected to be valid: " << lines[3 * i];
    EXPECT_EQ(lines[3 * i + 1].substr(0, 2), "0 ") << f.name << " kept: " << lines[3 * i + 1];
    EXPECT_EQ(lines[3 * i + 2].substr(0, 2), "0 ") << f.name << " stripped: " << lines[3 * i + 2];

    const JsonValue source = gltf_transform_view(f.source);
    const JsonValue kept = gltf_transform_view(f.keep);
    const JsonValue stripped = gltf_transform_view(f.strip);
    expect_channels(kept, f.clips, as_written, f.name + " kept");
    expect_channels(stripped, without_weights(f.clips), as_written, f.name + " stripped");
    // The dump holds types, component types, normalised flags and raw arrays, so equal text means
    // the mesh data came through unchanged. Skins list their joints as node indices, so a
    // reordering of the nodes would show up here too.
    EXPECT_EQ(text_of(kept.get("meshes")), text_of(source.get("meshes"))) << f.name;
    EXPECT_EQ(text_of(kept.get("skins")), text_of(source.get("skins"))) << f.name;
    EXPECT_EQ(text_of(stripped.get("meshes")), "[]") << f.name;
    EXPECT_EQ(text_of(stripped.get("skins")), "[]") << f.name;
  }
}

TEST(AnimInterop, BlenderImportsWrittenFilesWithTheSourcesClips) {
  const fs::path dir = testing::scratch_dir("anim_interop_blender");
  const std::vector<Fixture> fixtures = make_fixtures(dir);
  std::vector<fs::path> files;
  for (const Fixture& f : fixtures) files.insert(files.end(), {f.source, f.keep, f.strip});
  const JsonValue report = testing::blender_import(dir, files);
  ASSERT_TRUE(report.if_array());
  ASSERT_EQ(report.if_array()->size(), fixtures.size() * 3);

  for (std::size_t i = 0; i < fixtures.size(); ++i) {
    const Fixture& f = fixtures[i];
    // The import script appends one entry per path in argument order, so the grouping by three is
    // the same as in the file list above.
    const JsonValue& source = (*report.if_array())[3 * i];
    const JsonValue& kept = (*report.if_array())[3 * i + 1];
    const JsonValue& stripped = (*report.if_array())[3 * i + 2];
    // Each track name maps to its first and last frame. Comparing the text also compares the order
    // of the tracks.
    EXPECT_EQ(text_of(kept.get("tracks")), text_of(source.get("tracks"))) << f.name;
    EXPECT_EQ(text_of(kept.get("bones")), text_of(source.get("bones"))) << f.name;
    // Stripped, the bones come back as plain nodes under their own names (simple_skin's nodes
    // have none: Blender makes names up for them).
    std::set<std::string> objects;
    for (const JsonValue& name : *stripped.get("objects")->if_array()) objects.insert(name.if_string()->text);
    for (const JsonValue& bone : *source.get("bones")->if_array()) {
      if (f.name == "simple_skin") break;
      EXPECT_TRUE(objects.count(bone.if_string()->text)) << f.name << ": " << bone.if_string()->text;
    }
    if (f.name == "morph_cube") {
      // Its one clip animates morph weights only, which have no mesh once stripped.
      EXPECT_EQ(text_of(stripped.get("tracks")), "{}");
    } else {
      EXPECT_EQ(text_of(stripped.get("tracks")), text_of(source.get("tracks"))) << f.name;
    }
    if (f.name == "blender_rig") {
      EXPECT_EQ(source.get("bones")->if_array()->size(), 60u);
      // The ranges are the first and last key frames given to clip() in the rig script, for
      // example 3 and 12 for "hop". This pins the source itself, since the comparisons above would
      // also hold if both sides had lost a clip.
      EXPECT_EQ(text_of(source.get("tracks")), R"({"wave":[1,41],"walk":[1,25],"hop":[3,12]})");
    }
  }
}

}  // namespace
}  // namespace vantolin::core
