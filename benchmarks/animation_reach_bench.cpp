// What the Animations view frames on the first draw of a rig: the reach of a clip over all its key
// times, for Debian's CMU motion capture walk (01_01, 31 bones, 2,752 frames at 120 Hz over
// 22.9 s) imported into Blender with a box on every bone skinned to it, both sides of the preview
// posed at every key; and the whole first-draw framing (the reach, the current pose's boxes, the
// fitted camera) on the same file.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "benchmarks/run_tool.h"
#include "benchmarks/scratch_dir.h"
#include "vantolin-ui/animations/clip_reach.h"
#include "vantolin-ui/animations/open_clip.h"
#include "vantolin-ui/animations/preview_draw.h"
#include "vantolin-ui/animations/clip_jobs.h"
#include "vantolin-ui/animations/worker.h"

namespace {

namespace ui = vantolin::ui;
namespace fs = std::filesystem;

constexpr const char* kBvh = "/usr/share/assimp/models/BVH/01_01.bvh";

// The walk at its own frame rate, a 4 × 4 cm box along every bone weighted wholly to it, all one
// mesh on the armature. Blender 3.4's BVH reader opens its file in the removed "rU" mode.
constexpr const char* kMakeScript = R"(
import sys, builtins, numpy
numpy.bool = bool
import bpy
import io_anim_bvh.import_bvh as import_bvh
_open = builtins.open
import_bvh.open = lambda path, mode='r', *a, **k: _open(path, mode.replace('U', ''), *a, **k)
bvh, out = sys.argv[sys.argv.index('--') + 1:]
bpy.ops.wm.read_factory_settings(use_empty=True)
bpy.ops.import_anim.bvh(filepath=bvh, use_fps_scale=False, update_scene_fps=True, update_scene_duration=True,
                        global_scale=0.056)
arm = [o for o in bpy.data.objects if o.type == 'ARMATURE'][0]
verts, faces, groups = [], [], []
for bone in arm.data.bones:
    head, tail = arm.matrix_world @ bone.head_local, arm.matrix_world @ bone.tail_local
    base = len(verts)
    for end in (head, tail):
        for dx in (-0.02, 0.02):
            for dz in (-0.02, 0.02):
                verts.append((end.x + dx, end.y, end.z + dz))
    for a, b, c, d in ((0, 1, 3, 2), (4, 6, 7, 5), (0, 4, 5, 1), (2, 3, 7, 6), (0, 2, 6, 4), (1, 5, 7, 3)):
        faces.append((base + a, base + b, base + c, base + d))
    groups.append((bone.name, list(range(base, base + 8))))
me = bpy.data.meshes.new('Body')
me.from_pydata(verts, [], faces)
body = bpy.data.objects.new('Body', me)
bpy.context.scene.collection.objects.link(body)
for name, ids in groups:
    body.vertex_groups.new(name=name).add(ids, 1.0, 'REPLACE')
body.parent = arm
body.modifiers.new('Armature', 'ARMATURE').object = arm
bpy.ops.export_scene.gltf(filepath=out, export_format='GLB', export_animations=True, export_skins=True,
                          export_frame_range=False)
)";

struct WalkFile {
  vantolin::bench::ScratchDir dir{"vantolin-animation-reach-bench"};
  fs::path glb = dir.path() / "walk.glb";
  std::vector<std::uint8_t> bytes;
  std::string error;

  WalkFile() {
    const fs::path script = dir.path() / "make.py";
    std::ofstream(script) << kMakeScript;
    if (!fs::exists(kBvh)) {
      error = std::string(kBvh) + " is missing (assimp-testmodels, scripts/install-deps.sh)";
      return;
    }
    if (!vantolin::bench::run_tool({"blender", "-b", "--factory-startup", "--python-exit-code", "3", "--python",
                                    script.string(), "--", kBvh, glb.string()})) {
      error = "Blender (scripts/install-deps.sh) could not make the walk";
      return;
    }
    std::ifstream in(glb, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
};

WalkFile& walk_file() {
  static WalkFile f;
  return f;
}

// The walk open as its own rig, loaded; its first draw, or the reason there is none.
struct OpenWalk {
  ui::AnimationsWorkspace animations{ui::AnimationsRemote::run_inline(ui::animations_runner(nullptr)), nullptr};
  std::optional<ui::ClipDraw> draw;
  std::string error;

  OpenWalk() {
    WalkFile& f = walk_file();
    if (!f.error.empty()) {
      error = f.error;
      return;
    }
    vantolin::core::MessageLog log;
    auto id = ui::open_clip_glb(animations, "walk.glb", f.glb, f.bytes, log);
    if (!id) {
      error = id.error();
      return;
    }
    animations.selected = *id;
    for (int i = 0; i < 20 && !(draw = ui::prepare_clip_draw(animations)); ++i)
      ui::animations_frame(animations, 1.0 + i, log);
    if (!draw || !draw->before_clip) error = "the rig did not load";
  }
};

void BM_AnimationReachOfAMocapWalk(benchmark::State& state) {
  OpenWalk walk;
  if (!walk.error.empty()) return state.SkipWithError(walk.error.c_str());
  const ui::ClipDraw& draw = *walk.draw;
  const ui::PreviewClip* const clips[] = {draw.before_clip.get(), draw.after_clip.get()};
  std::size_t keys = 0;
  for (const ui::PreviewTrack& track : draw.before_clip->tracks) keys = std::max(keys, track.times.size());
  for (auto _ : state) benchmark::DoNotOptimize(ui::clip_reach(*draw.rig, clips, draw.by_index, draw.root));
  state.counters["bones"] = static_cast<double>(draw.rig->nodes.joints.size());
  state.counters["keys_a_track"] = static_cast<double>(keys);
  state.counters["vertices"] =
      static_cast<double>(draw.rig->scene.vertices.empty() ? 0 : draw.rig->scene.vertices.front().positions.size() / 3);
}
BENCHMARK(BM_AnimationReachOfAMocapWalk)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AnimationFirstDrawFramingOfAMocapWalk(benchmark::State& state) {
  OpenWalk walk;
  if (!walk.error.empty()) return state.SkipWithError(walk.error.c_str());
  for (auto _ : state) {
    walk.animations.framed_rig.reset();  // each pass frames as a first draw does
    ui::frame_new_rig(walk.animations, *walk.draw);
    benchmark::DoNotOptimize(walk.animations.viewer.camera);
  }
}
BENCHMARK(BM_AnimationFirstDrawFramingOfAMocapWalk)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
