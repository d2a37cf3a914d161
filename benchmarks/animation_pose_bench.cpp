// The clip preview's per-frame work: prepare_clip_draw posing both sides of a 100-bone clip on a
// 100k-triangle mesh (4 weights a vertex, 2 morph targets) over 120 frames, with p50 and p95 of
// the frames as counters, beside Blender 3.4 headless evaluating the same file (frame_set and
// the evaluated mesh) over the same 120 frames, timed inside Blender; and the skinning of that file
// with weights of every vertex's own, where no blend of one vertex serves the next.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "benchmarks/frame_times.h"
#include "benchmarks/run_tool.h"
#include "benchmarks/scratch_dir.h"
#include "vantolin-ui/animations/clip_jobs.h"
#include "vantolin-ui/animations/open_clip.h"
#include "vantolin-ui/animations/pose.h"
#include "vantolin-ui/animations/preview_draw.h"
#include "vantolin-ui/animations/worker.h"

namespace {

namespace ui = vantolin::ui;
namespace fs = std::filesystem;
using vantolin::bench::percentile;

// One pass over the clip. It is also the iteration count of the two in-process benchmarks, so
// their percentiles take each frame exactly once.
constexpr int kFrames = 120;
constexpr double kFps = 24;

// A column of 201 rings of 250 vertices (100,000 triangles) on a chain of 100 bones, each vertex
// weighted to 4 of them, two shape keys, and one clip "sway" of 120 frames moving every bone and
// both shape keys.
constexpr const char* kMakeScript = R"(
import sys, math, numpy
numpy.bool = bool
import bpy
out = sys.argv[sys.argv.index('--') + 1]
bpy.ops.wm.read_factory_settings(use_empty=True)
scene = bpy.context.scene
bones, ring, rings = 100, 250, 201
verts = [(0.3 * math.cos(2 * math.pi * k / ring), 0.3 * math.sin(2 * math.pi * k / ring), 10.0 * h / (rings - 1))
         for h in range(rings) for k in range(ring)]
faces = [(h * ring + k, h * ring + (k + 1) % ring, (h + 1) * ring + (k + 1) % ring, (h + 1) * ring + k)
         for h in range(rings - 1) for k in range(ring)]
me = bpy.data.meshes.new('Body')
me.from_pydata(verts, [], faces)
body = bpy.data.objects.new('Body', me)
scene.collection.objects.link(body)
arm = bpy.data.objects.new('Rig', bpy.data.armatures.new('Skeleton'))
scene.collection.objects.link(arm)
bpy.context.view_layer.objects.active = arm
bpy.ops.object.mode_set(mode='EDIT')
prev = None
for i in range(bones):
    b = arm.data.edit_bones.new('bone_%02d' % i)
    b.head, b.tail = (0, 0, i * 0.1), (0, 0, (i + 1) * 0.1)
    if prev:
        b.parent, b.use_connect = prev, True
    prev = b
bpy.ops.object.mode_set(mode='OBJECT')
groups = [body.vertex_groups.new(name='bone_%02d' % i) for i in range(bones)]
for h in range(rings):
    z = 10.0 * h / (rings - 1)
    first = min(max(int(z / 0.1) - 1, 0), bones - 4)
    w = [1.0 / (1.0 + abs(z - 0.1 * (first + j + 0.5))) for j in range(4)]
    s = sum(w)
    ids = list(range(h * ring, (h + 1) * ring))
    for j in range(4):
        groups[first + j].add(ids, w[j] / s, 'REPLACE')
body.parent = arm
body.modifiers.new('Armature', 'ARMATURE').object = arm
body.shape_key_add(name='Basis')
co = numpy.array(verts, dtype=numpy.float32)
for name, scale in (('Bulge', (1.3, 1.3, 1.0)), ('Squash', (1.0, 0.8, 0.9))):
    key = body.shape_key_add(name=name)
    key.data.foreach_set('co', (co * numpy.array(scale, dtype=numpy.float32)).ravel())
arm.animation_data_create()
act = bpy.data.actions.new('sway')
arm.animation_data.action = act
for i, pb in enumerate(arm.pose.bones):
    pb.rotation_mode = 'QUATERNION'
    for f in range(1, 122, 5):
        a = 0.05 * math.sin(f * 0.1 + i * 0.2)
        pb.rotation_quaternion = (math.cos(a / 2), math.sin(a / 2), 0, 0)
        pb.keyframe_insert('rotation_quaternion', frame=f)
keys = me.shape_keys
for f in range(1, 122, 10):
    for n, block in enumerate(keys.key_blocks[1:]):
        block.value = 0.5 + 0.4 * math.sin(f * 0.05 + n)
        block.keyframe_insert('value', frame=f)
bpy.ops.export_scene.gltf(filepath=out, export_format='GLB', export_animations=True, export_def_bones=False,
                          export_morph=True, export_skins=True)
)";

// Imports the file, then times frame_set and the evaluated mesh of each of the 120 frames.
constexpr const char* kTimeScript = R"(
import sys, json, time, numpy
numpy.bool = bool
import bpy
path, out = sys.argv[sys.argv.index('--') + 1:]
bpy.ops.wm.read_factory_settings(use_empty=True)
bpy.ops.import_scene.gltf(filepath=path)
scene = bpy.context.scene
body = [o for o in bpy.data.objects if o.type == 'MESH'][0]
def frame(f):
    scene.frame_set(f)
    e = body.evaluated_get(bpy.context.evaluated_depsgraph_get())
    m = e.to_mesh()
    n = len(m.vertices)
    e.to_mesh_clear()
    return n
frame(1)
ms = []
for f in range(1, 121):
    start = time.perf_counter()
    frame(f)
    ms.append((time.perf_counter() - start) * 1000)
json.dump({'ms': ms}, open(out, 'w'))
)";

// The members are initialised in the order declared, so dir must stay above glb, whose path is
// built from it. An empty error means that the rig was made and bytes holds the file.
struct PoseFile {
  vantolin::bench::ScratchDir dir{"vantolin-animation-pose-bench"};
  fs::path glb = dir.path() / "sway100.glb";
  std::vector<std::uint8_t> bytes;
  std::string error;

  PoseFile() {
    const fs::path script = dir.path() / "make.py";
    // The temporary stream is closed at the end of this statement, so the script is complete on
    // disk before Blender opens it.
    std::ofstream(script) << kMakeScript;
    // Without --python-exit-code Blender exits with 0 even when the script raises, and the failure
    // would go unseen here. --factory-startup keeps the user's own settings out of the result, and
    // what follows the bare -- is left for the script to read.
    if (!vantolin::bench::run_tool({"blender", "-b", "--factory-startup", "--python-exit-code", "3", "--python",
                                    script.string(), "--", glb.string()})) {
      error = "Blender (scripts/install-deps.sh) could not make the rig";
      return;
    }
    std::ifstream in(glb, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
};

// Blender makes the file once, on the first call, and the three benchmarks share it. A failure is
// remembered in the same way, so each of them skips with the same message instead of trying again.
PoseFile& pose_file() {
  static PoseFile f;
  return f;
}

// Opens the file in a workspace, runs frames until its rig can be drawn, then moves the playhead
// one frame per iteration and times prepare_clip_draw alone.
void BM_AnimationPosePrepareClipDraw(benchmark::State& state) {
  PoseFile& f = pose_file();
  if (!f.error.empty()) return state.SkipWithError(f.error.c_str());
  // No codec is passed, since the export script does not ask for Draco compression.
  ui::AnimationsWorkspace animations(ui::AnimationsRemote::run_inline(ui::animations_runner(nullptr)), nullptr);
  vantolin::core::MessageLog log;
  auto id = ui::open_clip_glb(animations, "sway100.glb", f.glb, f.bytes, log);
  if (!id) return state.SkipWithError(id.error().c_str());
  animations.selected = *id;
  // There is nothing to draw until the rig has loaded, so frames are run until prepare_clip_draw
  // gives a result. The limit of 20 turns a load that does not finish into the skip below rather
  // than an endless loop.
  for (int i = 0; i < 20 && !ui::prepare_clip_draw(animations); ++i) ui::animations_frame(animations, 1.0 + i, log);
  animations.show_joints = true;
  // Besides checking the load, this call makes the first draw with joints shown before the timing
  // starts.
  if (!ui::prepare_clip_draw(animations)) return state.SkipWithError("the rig did not load");
  std::vector<double> ms;
  int frame = 0;
  for (auto _ : state) {
    // The remainder is taken before the addition, so the frames run from 1 to 120: the first
    // iteration poses 1/24 s and the last 120/24 = 5 s. The Blender script steps through the same
    // frame numbers.
    animations.playhead = (1 + frame++ % kFrames) / kFps;
    const auto start = std::chrono::steady_clock::now();
    auto draw = ui::prepare_clip_draw(animations);
    benchmark::DoNotOptimize(draw);
    // The frame's time is read while draw is still alive, so freeing it counts towards the
    // benchmark's own time but not towards the percentiles.
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  state.counters["p50_ms"] = percentile(ms, 0.5);
  state.counters["p95_ms"] = percentile(ms, 0.95);
}
BENCHMARK(BM_AnimationPosePrepareClipDraw)->Iterations(kFrames)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same file posed the hard way: every vertex given weights of its own (nudged by its index), so
// that no two neighbours share a joint blend; both sides' skinning of one frame per iteration.
void BM_AnimationPoseSkinDistinctWeights(benchmark::State& state) {
  PoseFile& f = pose_file();
  if (!f.error.empty()) return state.SkipWithError(f.error.c_str());
  ui::AnimationsWorkspace animations(ui::AnimationsRemote::run_inline(ui::animations_runner(nullptr)), nullptr);
  vantolin::core::MessageLog log;
  auto id = ui::open_clip_glb(animations, "sway100.glb", f.glb, f.bytes, log);
  if (!id) return state.SkipWithError(id.error().c_str());
  animations.selected = *id;
  for (int i = 0; i < 20 && !ui::prepare_clip_draw(animations); ++i) ui::animations_frame(animations, 1.0 + i, log);
  // This points into the workspace's rig_models, so the workspace must outlive its use and its
  // rigs must not be reloaded during the loop.
  const ui::RigModel* model = nullptr;
  for (const auto& [source, load] : animations.rig_models)
    if (load.model) model = load.model.get();
  if (!model || model->scene.vertices.empty()) return state.SkipWithError("the rig did not load");
  std::vector<ui::DrawVertices> meshes;
  std::size_t vertices = 0;
  for (const ui::DrawVertices& mesh : model->scene.vertices) {
    // The weights are changed on copies, leaving the workspace's model as it was loaded.
    meshes.push_back(mesh.clone());
    // A mesh without a skin stays in the list and is still passed to skin_vertices, but it has no
    // weights to nudge and is not counted.
    if (!meshes.back().skin) continue;
    auto& influences = meshes.back().skin->influences;
    for (std::size_t v = 0; v < influences.size(); ++v) {
      // The factor runs from 1 to 1.001023 and repeats after 1,024 vertices, well beyond the 250
      // of a ring that share the same weights. A step of 1e-6 is about eight times the float
      // spacing just above 1, so neighbouring factors stay distinct. The weights are not
      // normalised again; their sum moves by about a thousandth at most.
      influences[v].weights[0] *= 1.0f + static_cast<float>(v % 1024) * 1e-6f;
      ++vertices;
    }
  }
  // If several entries have preview clips, the last one wins. The pointer leads into data the
  // workspace's entry holds, so the entry must stay while the loop runs.
  const ui::PreviewClip* clip = nullptr;
  for (const ui::ClipEntry& entry : animations.clips)
    if (entry.preview_clips && !entry.preview_clips->empty()) clip = &entry.preview_clips->front();
  std::vector<double> ms;
  int frame = 0;
  for (auto _ : state) {
    const double time = (1 + frame++ % kFrames) / kFps;
    const auto start = std::chrono::steady_clock::now();
    // The preview shows two sides, so all the work is done twice, with the same clip and time.
    // Evaluating the pose and building the world matrices are timed along with the skinning.
    for (int side = 0; side < 2; ++side) {
      const ui::Pose pose = ui::evaluate_pose(model->nodes, false, time, clip);
      const auto world = ui::world_matrices(model->nodes.parents, pose.locals);
      for (const ui::DrawVertices& mesh : meshes)
        benchmark::DoNotOptimize(ui::skin_vertices(mesh, world, std::nullopt));
    }
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  state.counters["p50_ms"] = percentile(ms, 0.5);
  state.counters["p95_ms"] = percentile(ms, 0.95);
  state.counters["skinned_vertices"] = static_cast<double>(vertices);
}
BENCHMARK(BM_AnimationPoseSkinDistinctWeights)->Iterations(kFrames)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AnimationPoseBlenderFrameSet(benchmark::State& state) {
  PoseFile& f = pose_file();
  if (!f.error.empty()) return state.SkipWithError(f.error.c_str());
  const fs::path script = f.dir.path() / "time.py", report = f.dir.path() / "time.json";
  std::ofstream(script) << kTimeScript;
  for (auto _ : state) {
    // A report left by an earlier run would otherwise be read as this run's result if Blender
    // failed before writing its own.
    fs::remove(report);
    const bool ran = vantolin::bench::run_tool({"blender", "-b", "--factory-startup", "--python-exit-code", "3",
                                                "--python", script.string(), "--", f.glb.string(), report.string()});
    std::ifstream in(report);
    std::stringstream text;
    text << in.rdbuf();
    const std::string json = text.str();
    // The report holds one flat array, so the first pair of brackets encloses all the times. A
    // missing file reads as empty text, neither bracket is found and the benchmark skips.
    const auto open = json.find('['), close = json.find(']');
    if (!ran || open == std::string::npos || close == std::string::npos)
      return state.SkipWithError("Blender's frame timing did not run (scripts/install-deps.sh installs Blender)");
    std::vector<double> ms;
    std::stringstream list(json.substr(open + 1, close - open - 1));
    // json.dump puts a space after each comma, which std::stod skips: "12.5, 13.1" is split into
    // "12.5" and " 13.1".
    for (std::string item; std::getline(list, item, ',');) ms.push_back(std::stod(item));
    // Reports the median frame, not the whole process, so Blender's start-up and import stay out
    // and the figure compares with one iteration of the benchmarks above. The call takes seconds:
    // a median of 20 ms is passed as 0.02.
    state.SetIterationTime(percentile(ms, 0.5) / 1000.0);
    state.counters["p50_ms"] = percentile(ms, 0.5);
    state.counters["p95_ms"] = percentile(ms, 0.95);
  }
}
// One iteration is enough, as a single Blender process already times 120 frames.
BENCHMARK(BM_AnimationPoseBlenderFrameSet)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
