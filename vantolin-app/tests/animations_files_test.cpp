// Clip files made by independent tools (Blender, glTF-Transform's Draco) opened in the Animations
// workspace with the program's own Draco codec, and a saved bind-pose clip checked by the glTF
// validator and Blender's importer.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <iomanip>
#include <map>
#include <set>
#include <sstream>

#include "vantolin-codecs/draco.h"
#include "vantolin-core/common/json/json_writer.h"
#include "vantolin-core/image/encode/codecless_decoder.h"
#include "vantolin-core/model/gltf/document/glb.h"
#include "vantolin-core/tests/anim_interop_tools.h"
#include "vantolin-core/tests/interop_tools.h"
#include "vantolin-ui/animations/clip_jobs.h"
#include "vantolin-ui/animations/export.h"
#include "vantolin-ui/animations/open_clip.h"
#include "vantolin-ui/animations/preview_draw.h"
#include "vantolin-ui/animations/rig_resolve.h"
#include "vantolin-ui/animations/update.h"
#include "vantolin-ui/animations/worker.h"
#include "vantolin-ui/images/worker.h"
#include "vantolin-ui/models/glb.h"
#include "vantolin-ui/models/open.h"
#include "vantolin-ui/models/update.h"
#include "vantolin-ui/models/worker.h"
#include "vantolin-ui/tests/fake_host.h"

namespace vantolin::ui {
namespace {

namespace fs = std::filesystem;
namespace t = core::testing;

// A 12-bone character with two actions as NLA strips, the same without its mesh, and a 100-bone rig.
const std::string kBlenderFiles = std::string(t::kBlenderColumn) + R"(
out = sys.argv[sys.argv.index('--') + 1]
def character(bones, actions, path, keep_mesh):
    bpy.ops.wm.read_factory_settings(use_empty=True)
    scene = bpy.context.scene
    arm = make_column(scene, bones, 8, 0)
    arm.animation_data_create()
    for n, (name, amp) in enumerate(actions):
        act = bpy.data.actions.new(name)
        arm.animation_data.action = act
        for i, pb in enumerate(arm.pose.bones):
            pb.rotation_mode = 'QUATERNION'
            for f in (1, 6, 11, 16):
                a = amp * math.sin(f * 0.3 + i * 0.2)
                pb.rotation_quaternion = (math.cos(a / 2), math.sin(a / 2), 0, 0)
                pb.keyframe_insert('rotation_quaternion', frame=f)
        arm.animation_data.nla_tracks.new().strips.new(name, 1, act)
        arm.animation_data.action = None
    if not keep_mesh:
        bpy.data.objects.remove(bpy.data.objects['Body'])
    bpy.ops.export_scene.gltf(filepath=path, export_format='GLB', export_animations=True,
                              export_nla_strips=True, export_def_bones=False)
character(12, [('walk', 0.4), ('wave', 0.6)], out + '/character.glb', True)
character(12, [('walk', 0.4), ('wave', 0.6)], out + '/character_anim.glb', False)
character(100, [('sway', 0.2)], out + '/rig100.glb', True)
)";

// Blender's evaluated mesh of each imported animation at the given times: args are the output,
// the file and a JSON file {animation: [seconds...]}. World positions, Blender's axes, and the
// undeformed ones under "rest".
const char* kBlenderPosed = R"(
import sys, json, math, numpy
numpy.bool = bool
import bpy
out, path, times_file = sys.argv[sys.argv.index('--') + 1:]
times = json.load(open(times_file))
bpy.ops.wm.read_factory_settings(use_empty=True)
bpy.ops.import_scene.gltf(filepath=path)
scene = bpy.context.scene
fps = scene.render.fps / scene.render.fps_base
meshes = sorted((o for o in bpy.data.objects if o.type == 'MESH'), key=lambda o: o.name)
animated = [o for o in bpy.data.objects if o.animation_data]
def world(evaluated):
    pts = []
    for o in meshes:
        if evaluated:
            e = o.evaluated_get(bpy.context.evaluated_depsgraph_get())
            m = e.to_mesh()
            pts += [c for v in m.vertices for c in e.matrix_world @ v.co]
            e.to_mesh_clear()
        else:
            pts += [c for v in o.data.vertices for c in o.matrix_world @ v.co]
    return pts
report = {'rest': world(False)}
for name, ts in times.items():
    for o in animated:
        o.animation_data.action = None
        for t in o.animation_data.nla_tracks:
            t.mute = True
            if t.name == name:
                o.animation_data.action = t.strips[0].action
    frames = []
    for t in ts:
        f = t * fps
        scene.frame_set(int(math.floor(f)), subframe=f - math.floor(f))
        frames.append(world(True))
    report[name] = frames
json.dump(report, open(out, 'w'))
)";

// Per file: its NLA track names, armature bone names, and the names of all objects and of the mesh ones.
const char* kBlenderExported = R"(
import sys, json, numpy
numpy.bool = bool
import bpy
args = sys.argv[sys.argv.index('--') + 1:]
report = []
for path in args[1:]:
    bpy.ops.wm.read_factory_settings(use_empty=True)
    bpy.ops.import_scene.gltf(filepath=path)
    objects = bpy.data.objects
    report.append({
        'tracks': sorted({t.name for o in objects if o.animation_data for t in o.animation_data.nla_tracks}),
        'bones': sorted(b.name for o in objects if o.type == 'ARMATURE' for b in o.data.bones),
        'objects': sorted(o.name for o in objects),
        'meshes': sorted(o.name for o in objects if o.type == 'MESH')})
json.dump(report, open(args[0], 'w'))
)";

// Gives back the text elements of a JSON array in their order. A null pointer or a value that is
// not an array gives an empty list, and elements that are not strings are skipped, so a key absent
// from a Blender report shows up as an unequal list in the caller's check instead of a crash.
std::vector<std::string> strings_of(const core::JsonValue* v) {
  std::vector<std::string> out;
  if (v && v->if_array())
    for (const core::JsonValue& e : *v->if_array())
      if (e.if_string()) out.emplace_back(e.if_string()->text.view());
  return out;
}

// Posed world positions of every posable mesh use, in scene order.
std::vector<std::array<double, 3>> world_points(const RigModel& model, const DrawAssets& assets) {
  std::vector<std::array<double, 3>> out;
  // The node matrices passed in already hold the preview's root matrix, which is built from this
  // same centre and size. Multiplying by the size and adding the centre takes that back out and
  // gives the file's own units: with size 2 and centre (0, 1, 0), a preview point (0.5, 0, 0)
  // becomes (1, 1, 0).
  const double r = model.scene.size;
  const auto& c = model.scene.center;
  // Entry k of the scene's vertices and entry k of the posed meshes are the same mesh use, so the
  // two lists are walked together and the walk ends with the shorter one.
  for (std::size_t k = 0; k < model.scene.vertices.size() && k < assets.posed.size(); ++k) {
    const auto& order = model.scene.node_order;
    // A node's place in node_order is also its index in assets.nodes. A node that is not found
    // there gets the identity matrix, so its points are taken as they stand.
    const auto at = std::find(order.begin(), order.end(), model.scene.vertices[k].node);
    const Mat4 m =
        at != order.end() ? assets.nodes[static_cast<std::size_t>(at - order.begin())].world : core::kMat4Identity;
    const std::vector<float>& p = assets.posed[k].positions;
    // Positions lie flat as x, y, z; the i + 2 bound leaves out an incomplete triple at the end.
    for (std::size_t i = 0; i + 2 < p.size(); i += 3) {
      std::array<double, 3> q{};
      // The matrix is stored column by column, so one row's terms are four apart: y uses m[1],
      // m[5], m[9] and the translation m[13].
      for (int row = 0; row < 3; ++row)
        q[row] = r * (m[row] * p[i] + m[4 + row] * p[i + 1] + m[8 + row] * p[i + 2] + m[12 + row]) + c[row];
      out.push_back(q);
    }
  }
  return out;
}

// The sample files are built once for the suite, because starting Blender is slow, while
// GoogleTest makes a new fixture object for each test. Clips, selection, log and host therefore
// start empty every time, but the folder is shared: a file that one test writes there is still
// present for the next.
struct AnimationsFiles : ::testing::Test {
  static void SetUpTestSuite() {
    // Set before anything else, since the scripts and tool commands below build their paths from
    // it. The teardown frees only this path object; the folder and its files stay on disk.
    dir = new fs::path(t::scratch_dir("animations_files"));
    const fs::path script = *dir / "make.py";
    t::write_text(script, kBlenderFiles);
    // Blender normally exits with 0 even when its script raises an exception, so
    // --python-exit-code is what lets this check notice a failed script. Blender handles its
    // arguments in order, so the option has to come before --python. What follows the bare "--" is
    // left for the script to read.
    EXPECT_EQ(t::run("blender -b --factory-startup --python-exit-code 3 --python '" + script.string() + "' -- '" +
                     dir->string() + "' >/dev/null 2>&1"),
              0)
        << "Blender comes with scripts/install-deps.sh";
    const std::string cli = (t::kNodeModules / ".bin" / "gltf-transform").string();
    // The sample is a .gltf, while the tests open binary files; copying to a name ending in .glb
    // makes the tool write the container form.
    EXPECT_EQ(t::run(cli + " copy '" + (t::kSamples / "simple_skin/simple_skin.gltf").string() + "' '" +
                     (*dir / "simple_skin.glb").string() + "' >/dev/null 2>&1"),
              0)
        << "gltf-transform comes with scripts/install-deps.sh";
    // Compresses the character that Blender has just exported, so this step has to stay after the
    // Blender run.
    EXPECT_EQ(t::run(cli + " draco '" + (*dir / "character.glb").string() + "' '" +
                     (*dir / "character_draco.glb").string() + "' >/dev/null 2>&1"),
              0);
  }
  static void TearDownTestSuite() { delete dir; }
  static inline fs::path* dir = nullptr;

  // The second argument is the Draco codec. The Draco test builds another workspace with a null
  // one to get the refusal that names the absent decoder.
  AnimationsWorkspace w{AnimationsRemote::run_inline(animations_runner(nullptr)),
                        std::make_shared<const codecs::DracoBridgeCodec>()};
  core::MessageLog log;
  ui::testing::FakeHost host;

  // Taking the bytes apart from the name lets a test open altered data, or the same data twice
  // under two names. The path handed on is built from the name and need not exist on disk. The id
  // in the result is what tests use to find the clip, select it or name it as a rig source.
  core::Result<std::uint64_t> open(const std::string& name, std::vector<std::uint8_t> bytes) {
    return open_clip_glb(w, name, *dir / name, std::move(bytes), log);
  }
  core::Result<std::uint64_t> open(const std::string& name) { return open(name, t::read_file(*dir / name)); }
  // An empty log gives an empty string, because back() on an empty container is undefined.
  std::string last_line() const { return log.entries().empty() ? "" : log.entries().back().text; }
  // Runs fifty frames at the times 1 to 50 seconds so that queued work can finish. The count is
  // fixed: a clip that never finishes fails a later check on its state instead of hanging the
  // test.
  void settle() {
    for (int i = 0; i < 50; ++i) animations_frame(w, 1.0 + i, log);
  }
};

TEST_F(AnimationsFiles, BlenderFilesAndTheSampleSkinOpenAndFindTheirRigs) {
  // The character is opened before the file without a mesh, and both ids are kept, since the rig
  // check below expects the second clip to be matched to the first.
  auto character = open("character.glb");
  ASSERT_TRUE(character.ok()) << character.error();
  EXPECT_EQ(last_line(), "Imported character.glb: 2 animations on 12 bones, with its mesh and skin");
  auto anim = open("character_anim.glb");
  ASSERT_TRUE(anim.ok()) << anim.error();
  EXPECT_EQ(last_line(), "Imported character_anim.glb: 2 animations on 12 bones");
  auto rig = open("rig100.glb");
  ASSERT_TRUE(rig.ok()) << rig.error();
  EXPECT_EQ(last_line(), "Imported rig100.glb: 1 animation on 100 bones, with its mesh and skin");
  auto skin = open("simple_skin.glb");
  ASSERT_TRUE(skin.ok()) << skin.error();
  // rfind with position 0 can match only at the start, so this is a prefix test; the number of
  // bones and the rest of the line are left open.
  EXPECT_EQ(last_line().rfind("Imported simple_skin.glb: 1 animation on ", 0), 0u) << last_line();

  settle();
  // The rig is looked up after the frames have run. Both files come from the same script function
  // with the same 12 bones, so every bone should find its partner and the coverage should be
  // exactly 1.
  const RigPick pick = clip_rig(w, find_clip(w, *anim));
  EXPECT_EQ(pick.rig, (RigSource{RigSource::Kind::Clip, *character})) << "the animation-only clip finds the character";
  EXPECT_DOUBLE_EQ(pick.coverage, 1.0);
  for (const ClipEntry& clip : w.clips) {
    EXPECT_FALSE(clip.job.busy) << clip.name;
    EXPECT_TRUE(clip.result) << clip.name << ": " << clip.last_error.value_or("");
  }
  // The two clips that carry a mesh act as their own rig, keyed by their own id. Presence is
  // asserted with count first, because operator[] would add a blank entry for an unknown key and
  // hide that the rig was never asked for.
  for (const RigSource own : {RigSource{RigSource::Kind::Clip, *character}, RigSource{RigSource::Kind::Clip, *rig}}) {
    ASSERT_TRUE(w.rig_models.count(own));
    EXPECT_EQ(w.rig_models[own].state, RigLoad::State::Loaded);
  }
  const RigSource rig_source{RigSource::Kind::Clip, *rig};
  EXPECT_EQ(w.rig_models[rig_source].model->nodes.joints.size(), 100u);
}

// Goes from the working case to the failing ones: a normal compressed file, the same file with its
// declaration reduced, the same with damaged mesh bytes, and finally the good file without a
// decoder. Each step reuses data from an earlier one, so their order matters.
TEST_F(AnimationsFiles, DracoMeshesAreDecodedForDrawingAndBrokenOnesRefused) {
  const std::vector<std::uint8_t> draco = t::read_file(*dir / "character_draco.glb");
  auto opened = open("character_draco.glb", draco);
  ASSERT_TRUE(opened.ok()) << opened.error();
  // Holds only until the next open, which adds to w.clips and may move its elements; the later
  // checks call back() again for that reason.
  const ClipEntry& clip = w.clips.back();
  ASSERT_TRUE(clip.mesh_glb);
  // Drawing needs plain vertex data, so a decoded file is kept beside the opened bytes. Were the
  // two the same, the mesh would still be compressed.
  EXPECT_NE(clip.mesh_glb, clip.bytes);
  auto extensions = glb_extensions(*clip.mesh_glb);
  ASSERT_TRUE(extensions);
  EXPECT_TRUE(extensions->used.empty() || std::find(extensions->used.begin(), extensions->used.end(),
                                                    "KHR_draco_mesh_compression") == extensions->used.end());

  // The same file naming Draco only in "extensionsUsed" is decoded all the same.
  auto chunks = core::read_glb_container(draco);
  ASSERT_TRUE(chunks.ok());
  auto root = core::parse_gltf_json(chunks->json);
  ASSERT_TRUE(root.ok());
  // Only the JSON changes here. The mesh still refers to Draco data, so a loader that looked at
  // the required list alone would take the file for an uncompressed one.
  root->remove("extensionsRequired");
  std::string json;
  core::write_json_object(*root, nullptr, json);
  // This is a view and owns nothing, so the data behind it has to outlive the packing below. A
  // file without a binary chunk gives an empty view.
  const std::span<const std::uint8_t> bin = chunks->bin ? *chunks->bin : std::span<const std::uint8_t>();
  auto used_only = core::pack_glb(std::span(reinterpret_cast<const std::uint8_t*>(json.data()), json.size()), bin);
  ASSERT_TRUE(used_only.ok());
  auto reopened = open("used_only.glb", *used_only);
  ASSERT_TRUE(reopened.ok()) << reopened.error();
  EXPECT_NE(w.clips.back().mesh_glb, w.clips.back().bytes);

  // Its compressed mesh bytes scrambled: the decoder's text, quickly, and nothing opens.
  std::vector<std::uint8_t> broken = *used_only;
  // The binary chunk comes last in the container, so its start is found by counting back from the
  // end: in a file of 1000 bytes with 600 of binary data it is 400. The header and JSON before it
  // stay intact, which leaves the mesh data as the reason for the refusal.
  const std::size_t bin_start = broken.size() - bin.size();
  // XOR with a value other than zero changes each byte it touches, here every seventh one, so the
  // damage cannot happen to leave the data as it was.
  for (std::size_t i = bin_start; i < broken.size(); i += 7) broken[i] ^= 0x5a;
  // Counted before the attempt, to show that a refused file leaves no half-made entry behind.
  const std::size_t before = w.clips.size();
  const auto start = std::chrono::steady_clock::now();
  auto refused = open("broken.glb", broken);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  ASSERT_FALSE(refused.ok());
  EXPECT_FALSE(refused.error().empty());
  EXPECT_EQ(w.clips.size(), before);

  // Gets the undamaged compressed file, so the lack of a decoder is the only thing that can make
  // this open fail.
  AnimationsWorkspace without{AnimationsRemote::run_inline(animations_runner(nullptr)), nullptr};
  auto no_codec = open_clip_glb(without, "d.glb", "/d.glb", draco, log);
  ASSERT_FALSE(no_codec.ok());
  EXPECT_EQ(no_codec.error(), "its mesh is Draco-compressed, and there is no Draco decoder here to read it with");
}

TEST_F(AnimationsFiles, ASavedBindPoseClipValidatesAndBlenderImportsItsTrack) {
  auto character = open("character.glb");
  ASSERT_TRUE(character.ok()) << character.error();
  // No clip id is passed, so the workspace itself decides which clip is meant; with a single clip
  // open there is no doubt. If nothing is asked of the host, the assertion below prints the
  // workspace's first log line as the reason.
  save_bind_pose_clip(w, host);
  ASSERT_EQ(host.requests.size(), 1u) << (w.log_lines.empty() ? "" : w.log_lines[0].text);
  const auto* ask = std::get_if<dialog::SaveFile>(&host.requests[0]);
  ASSERT_TRUE(ask);
  EXPECT_EQ(ask->file_name, "character_bind_pose.glb");
  // Saving takes two steps: the call above only asks for a place, and the file is written when the
  // reply comes in with the id of that request.
  on_clip_save_reply(w, ask->id, fs::path("/out/character_bind_pose.glb"), host, log);
  const auto& written = host.fs.files.at("/out/character_bind_pose.glb");
  const fs::path file = *dir / "character_bind_pose.glb";
  // The host keeps its files in memory, where the validator and Blender cannot reach them, so the
  // bytes are copied to the real folder first.
  t::write_file(file, written);
  const std::vector<std::string> lines = t::validate_files(*dir, {file});
  ASSERT_EQ(lines.size(), 1u);
  // The space is part of the check: a line that starts with "10 " has "10" as its first two
  // characters and fails.
  EXPECT_EQ(lines[0].substr(0, 2), "0 ") << lines[0];
  const core::JsonValue imported = t::blender_import(*dir, {file});
  ASSERT_TRUE(imported.if_array() && imported.if_array()->size() == 1u);
  const core::JsonValue* tracks = (*imported.if_array())[0].get("tracks");
  ASSERT_TRUE(tracks && tracks->if_object()) << t::text_of(&imported);
  EXPECT_TRUE(tracks->if_object()->get("bind_pose")) << t::text_of(tracks);
}

// Compares the preview with Blender as an independent judge. Key times are gathered from the
// preview's own tracks, Blender poses its import of the same file at those times, vertices are
// paired at rest, and each pose is then compared through that pairing for both the before and the
// after side.
TEST_F(AnimationsFiles, BothSidesPoseTheBlenderRigsAsBlenderEvaluatesThemAtEveryKey) {
  for (const std::string name : {"character.glb", "rig100.glb"}) {
    SCOPED_TRACE(name);
    auto id = open(name);
    ASSERT_TRUE(id.ok()) << id.error();
    // The rig model is loaded during these frames, so they have to run before its state is read
    // below.
    settle();
    w.selected = *id;
    const RigLoad& load = w.rig_models[RigSource{RigSource::Kind::Clip, *id}];
    ASSERT_EQ(load.state, RigLoad::State::Loaded);
    const RigModel& model = *load.model;
    // The allowance grows with the model, so one factor suits both files: a model of size 2 may be
    // off by 0.0002.
    const double tolerance = 1e-4 * model.scene.size;
    const Mat4 root = preview_root_matrix(model.scene.center, model.scene.size);
    // The rest pose goes through the same drawing path as the later poses, so index i names the
    // same vertex in both and the pairing made at rest stays good.
    const auto rest = world_points(
        model, posed_draw_assets(model, model.scene.assets, model.scene.assets.meshes, rest_pose(model.nodes), root));
    ASSERT_FALSE(rest.empty());

    // Every key time of each animation; the last one just inside the clip, where the preview wraps.
    std::map<std::string, std::vector<double>> times;
    std::map<std::string, std::uint64_t> index_of;
    // There is no upper bound because the loop looks for the end itself. It stops when an index
    // gives no result or a name already met, so it ends whether an index past the last animation
    // yields nothing or yields an earlier one again. This needs animation names that differ within
    // a file.
    for (std::uint64_t a = 0;; ++a) {
      w.animation_index = a;
      const SelectedClips sides = selected_clip_results(w);
      if (!sides.before || index_of.count(sides.before->name)) break;
      ASSERT_TRUE(sides.after) << "passes off still give a result";
      // The set merges the keys of all tracks in rising order and keeps shared ones once: tracks
      // keyed at 0, 0.5 and at 0.5, 1 give 0, 0.5, 1.
      std::set<double> keys;
      for (const PreviewTrack& track : sides.before->tracks) keys.insert(track.times.begin(), track.times.end());
      std::vector<double>& list = times[sides.before->name];
      // In a clip of 0.5 s the key at 0.5 is moved to 0.499999, since the preview would show the
      // start of the clip at its exact end. Blender gets the same moved time.
      for (const double t : keys) list.push_back(std::min(t, sides.before->duration - 1e-6));
      index_of[sides.before->name] = a;
    }
    ASSERT_FALSE(times.empty());
    std::ostringstream json;
    // Seventeen significant digits bring a double back unchanged, so Blender evaluates the very
    // times at which the preview is drawn.
    json << std::setprecision(17) << "{";
    for (const auto& [animation, list] : times) {
      // After the opening brace the write position is 1, so the first animation gets no comma and
      // later ones do. Names are written without escaping, which works for the plain words used by
      // the script above.
      json << (json.tellp() > 1 ? "," : "") << "\"" << animation << "\": [";
      for (std::size_t i = 0; i < list.size(); ++i) json << (i ? "," : "") << list[i];
      json << "]";
    }
    json << "}";
    const fs::path script = *dir / "posed.py", input = *dir / "times.json", output = *dir / "posed.json";
    t::write_text(script, kBlenderPosed);
    t::write_text(input, json.str());
    // The script unpacks exactly three arguments in this order: output, model, times. The files
    // have the same names for both models, so the report is read before the next pass overwrites
    // it.
    ASSERT_EQ(t::run("blender -b --factory-startup --python-exit-code 3 --python '" + script.string() + "' -- '" +
                     output.string() + "' '" + (*dir / name).string() + "' '" + input.string() + "' >/dev/null 2>&1"),
              0);
    const core::JsonValue blender = t::read_json_file(output);

    // Blender's axes to the file's: (x, y, z) there is (x, -z, y) here.
    auto points = [](const core::JsonValue* v) {
      const std::vector<double> n = t::numbers_of(v);
      std::vector<std::array<double, 3>> out;
      // The numbers come as one flat list. Blender's point (1, 2, 3) becomes (1, 3, -2).
      for (std::size_t i = 0; i + 2 < n.size(); i += 3) out.push_back({n[i], n[i + 2], -n[i + 1]});
      return out;
    };
    auto distance = [](const std::array<double, 3>& a, const std::array<double, 3>& b) {
      return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
    };
    // Vertices pair up by their rest positions: the importer may order or split them its own way.
    const auto blender_rest = points(blender.get("rest"));
    ASSERT_FALSE(blender_rest.empty()) << t::text_of(&blender);
    // pair[i] is the index in Blender's list of the vertex nearest to our vertex i. Several of
    // ours may share one partner, as happens where a mesh has split vertices at the same place.
    std::vector<std::size_t> pair(rest.size());
    for (std::size_t i = 0; i < rest.size(); ++i) {
      double best = INFINITY;
      for (std::size_t j = 0; j < blender_rest.size(); ++j)
        if (const double d = distance(rest[i], blender_rest[j]); d < best) best = d, pair[i] = j;
      // A nearest vertex always exists, even a wrong one, so its distance has to be checked before
      // the pair is relied on.
      ASSERT_LT(best, tolerance) << "vertex " << i << " has no partner at rest";
    }
    // The opposite direction finds vertices that only Blender has; the loop above would pass
    // without noticing them.
    for (const auto& b : blender_rest) {
      double best = INFINITY;
      for (const auto& p : rest) best = std::min(best, distance(p, b));
      ASSERT_LT(best, tolerance) << "a vertex of Blender's has no partner at rest";
    }

    double moved = 0;  // how far the poses take any vertex from its rest place
    for (const auto& [animation, list] : times) {
      const core::JsonValue* frames = blender.get(animation);
      // Frame k of the report belongs to time k of the list, so the counts have to agree before
      // they are read side by side.
      ASSERT_TRUE(frames && frames->if_array() && frames->if_array()->size() == list.size()) << animation;
      // The map runs through the names alphabetically, which need not be the order in the file, so
      // the index is looked up by name.
      w.animation_index = index_of[animation];
      for (std::size_t k = 0; k < list.size(); ++k) {
        const auto expected = points(&(*frames->if_array())[k]);
        // The script visits the same meshes in the same order at rest and posed. An equal count
        // confirms that the pairing also applies to this frame.
        ASSERT_EQ(expected.size(), blender_rest.size());
        // Selection, animation index and playhead are workspace state, and the draw takes nothing
        // but the workspace, so all three have to be set before it is prepared.
        w.playhead = list[k];
        const std::optional<ClipDraw> draw = prepare_clip_draw(w);
        ASSERT_TRUE(draw);
        // This clip still has its default settings, with the passes off, so the after side is held
        // to the same Blender positions as the before side.
        for (const auto& [side, assets] : {std::pair{"before", draw->before}, std::pair{"after", draw->after}}) {
          const auto posed = world_points(model, *assets);
          ASSERT_EQ(posed.size(), rest.size());
          double worst = 0;
          for (std::size_t i = 0; i < posed.size(); ++i) {
            worst = std::max(worst, distance(posed[i], expected[pair[i]]));
            moved = std::max(moved, distance(posed[i], rest[i]));
          }
          EXPECT_LT(worst, tolerance) << animation << " at " << list[k] << " s, " << side;
        }
      }
    }
    // Guards against an empty success: had neither program moved anything, all comparisons above
    // would pass at rest. For a model of size 2 some vertex has to travel more than 0.02.
    EXPECT_GT(moved, 100 * tolerance) << "the clips move the mesh";
  }
}

TEST_F(AnimationsFiles, ExportedClipsValidateAndBlenderImportsTheirTracksBonesAndMeshes) {
  ImagesWorkspace images{PipelineRemote::run_inline(pipeline_runner(nullptr, [] { return 0.0; }))};
  ModelsWorkspace models{ModelsRemote::run_inline(models_runner(ModelsWorkerContext{nullptr, nullptr})), nullptr};
  const core::ImageCodecs& codecs = core::codecless_codecs();
  // The character is open in Models too, so its optimised clip carries the Models mesh.
  ASSERT_TRUE(open_model_glb(models, "character.glb", (*dir / "character.glb").string(),
                             t::read_file(*dir / "character.glb"), images, codecs, log));
  auto character = open("character.glb");
  // The same bytes are opened again under another name, so one character can be exported with two
  // settings, and the file names made from the clip names do not collide.
  auto stripped = open("character_strip.glb", t::read_file(*dir / "character.glb"));
  auto rig = open("rig100.glb");
  ASSERT_TRUE(character.ok() && stripped.ok() && rig.ok());
  core::AnimationOptimizeSettings optimised;
  optimised.decimate = optimised.quantize_rotations = optimised.drop_dead_tracks = true;
  // Copied after the three passes are switched on, so it differs from the first settings only in
  // dropping the geometry.
  core::AnimationOptimizeSettings strip = optimised;
  strip.strip_geometry = true;
  set_clip_settings(w, *character, optimised);
  set_clip_settings(w, *rig, optimised);
  set_clip_settings(w, *stripped, strip);

  const AnimationsAround around{&models, &images, &codecs, &host};
  // Each frame updates images, then models, then animations, so a later workspace sees what the
  // earlier ones have just done. The number of frames is fixed, and the loop after it reports any
  // clip left without a result.
  for (double now = 0.1; now < 6; now += 0.1) {
    images.update(now, nullptr, host, log);
    update_models(models, now, images, log);
    animations_update(w, now, around, log);
  }
  for (const ClipEntry& clip : w.clips) ASSERT_TRUE(clip.result) << clip.name << ": " << clip.last_error.value_or("");
  // This only asks for a folder. The files are written when the reply below arrives with the same
  // request id, after the folder has been made known to the host's in-memory file system.
  export_all_clips(w, around, log);
  ASSERT_FALSE(host.requests.empty());
  const auto* ask = std::get_if<dialog::PickFolder>(&host.requests.back());
  ASSERT_TRUE(ask);
  host.fs.dirs.insert("/out");
  on_clips_export_folder(w, ask->id, fs::path("/out"), {}, host, log);
  // The exact log line is searched for because the exported file alone would not tell whether its
  // mesh came from Models or from the clip itself.
  bool mesh_from_models = false;
  for (const auto& entry : log.entries())
    mesh_from_models |= entry.text == "  mesh  character.glb: mesh and textures from Models";
  EXPECT_TRUE(mesh_from_models);

  // Track names have to be listed alphabetically, since the Blender script sorts what it reports
  // and the lists are compared element by element.
  struct Expected {
    std::string file;
    std::vector<std::string> tracks;
    std::size_t bones;
    bool mesh;
  };
  const std::vector<Expected> expected{{"character.optimized.glb", {"walk", "wave"}, 12, true},
                                       {"character_strip.optimized.glb", {"walk", "wave"}, 12, false},
                                       {"rig100.optimized.glb", {"sway"}, 100, true}};
  std::vector<fs::path> files;
  for (const Expected& e : expected) {
    ASSERT_TRUE(host.fs.files.count("/out/" + e.file)) << e.file;
    // Files are added in the order of the expected list; the validator's lines and Blender's
    // reports are later matched to them by index.
    files.push_back(*dir / e.file);
    t::write_file(files.back(), host.fs.files.at("/out/" + e.file));
  }
  const std::vector<std::string> lines = t::validate_files(*dir, files);
  ASSERT_EQ(lines.size(), files.size());
  for (std::size_t i = 0; i < files.size(); ++i)
    EXPECT_EQ(lines[i].substr(0, 2), "0 ") << expected[i].file << ": " << lines[i];

  const fs::path script = *dir / "exported.py", out = *dir / "exported.json";
  t::write_text(script, kBlenderExported);
  std::string list;
  // Each path gets its own quotes and a leading space, so the list can be joined directly to the
  // quoted output path, which the script takes as its first argument.
  for (const fs::path& f : files) list += " '" + f.string() + "'";
  ASSERT_EQ(t::run("blender -b --factory-startup --python-exit-code 3 --python '" + script.string() + "' -- '" +
                   out.string() + "'" + list + " >/dev/null 2>&1"),
            0);
  const core::JsonValue imported = t::read_json_file(out);
  ASSERT_TRUE(imported.if_array() && imported.if_array()->size() == files.size()) << t::text_of(&imported);
  for (std::size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(expected[i].file);
    const core::JsonValue& report = (*imported.if_array())[i];
    EXPECT_EQ(strings_of(report.get("tracks")), expected[i].tracks);
    std::vector<std::string> rig_bones;
    // The padding gives bone_00 to bone_09 and then bone_10 onwards, which makes counting order
    // the same as the sorted order of the report; for 100 bones the last is bone_99.
    for (std::size_t b = 0; b < expected[i].bones; ++b)
      rig_bones.push_back((b < 10 ? "bone_0" : "bone_") + std::to_string(b));
    const std::vector<std::string> meshes = strings_of(report.get("meshes"));
    if (expected[i].mesh) {
      EXPECT_EQ(strings_of(report.get("bones")), rig_bones) << "the skin comes in as an armature";
      EXPECT_FALSE(meshes.empty());
    } else {
      // Without a skin the bones come in as plain objects.
      const std::vector<std::string> objects = strings_of(report.get("objects"));
      const std::vector<std::string> bones = strings_of(report.get("bones"));
      // A bone may turn up among the objects or in an armature, so the two counts are added and
      // either place will do.
      for (const std::string& bone : rig_bones)
        EXPECT_TRUE(std::count(objects.begin(), objects.end(), bone) + std::count(bones.begin(), bones.end(), bone))
            << bone;
      EXPECT_TRUE(meshes.empty()) << t::text_of(report.get("meshes"));
    }
  }
}

}  // namespace
}  // namespace vantolin::ui
