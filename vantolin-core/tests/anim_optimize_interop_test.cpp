// Optimised animation files against independent tools: a node sampler over glTF-Transform
// measures every track, the glTF validator and Blender take every written file, and the
// reduction is compared with gltfpack and `gltf-transform resample` on the same clips.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <set>

#include "vantolin-core/model/anim/animation_glb.h"
#include "vantolin-core/model/anim/clip.h"
#include "vantolin-core/model/anim/glb.h"
#include "vantolin-core/model/anim/optimize.h"
#include "vantolin-core/model/anim/quat.h"
#include "vantolin-core/tests/anim_interop_tools.h"
#include "vantolin-core/tests/anim_sway_glb.h"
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

// A skinned column of bones and one clip "walk", baked over some seconds from frame `first` at
// each given frame rate, one file per rate from one Blender run: every bone turns (some with a
// snap half way), the root moves forward and sideways, some bones move or scale; constant tracks
// are exported too.
const std::string kBlenderWalk = std::string(testing::kBlenderColumn) + R"(
def walk(out, fps, first, bones, seconds):
    bpy.ops.wm.read_factory_settings(use_empty=True)
    scene = bpy.context.scene
    scene.render.fps = fps
    arm = make_column(scene, bones, 6, 10)
    arm.animation_data_create()
    act = bpy.data.actions.new('walk')
    arm.animation_data.action = act
    for i, pb in enumerate(arm.pose.bones):
        pb.rotation_mode = 'QUATERNION'
        for f in range(first, first + seconds * fps + 1):
            t = (f - first) / fps
            a = 0.4 * math.sin(2 * math.pi * (0.5 + 0.05 * i) * t + 0.3 * i)
            b = 0.2 * math.sin(2 * math.pi * 1.5 * t + i) if i % 4 == 0 else 0.0
            if i % 7 == 3 and t > seconds / 2:
                a += 0.5
            ca, sa, cb, sb = math.cos(a / 2), math.sin(a / 2), math.cos(b / 2), math.sin(b / 2)
            pb.rotation_quaternion = (ca * cb, sa * cb, ca * sb, -sa * sb)
            pb.keyframe_insert('rotation_quaternion', frame=f)
            if i == 0:
                pb.location = (0.8 * t, 0.03 * math.sin(4 * math.pi * t), 0.1 * math.sin(math.pi * t))
            elif i % 10 == 0:
                pb.location = (0, 0.01 * math.sin(2 * math.pi * t + i), 0)
            pb.keyframe_insert('location', frame=f)
            if i % 15 == 5:
                pb.scale = (1 + 0.1 * math.sin(2 * math.pi * t), 1, 1)
            pb.keyframe_insert('scale', frame=f)
    arm.animation_data.nla_tracks.new().strips.new('walk', first, act)
    arm.animation_data.action = None
    bpy.ops.export_scene.gltf(filepath=out, export_format='GLB', export_animations=True, export_force_sampling=True,
                              export_nla_strips=True, export_def_bones=False, export_optimize_animation_size=False)
args = sys.argv[sys.argv.index('--') + 1:]
first, bones, seconds = int(args[0]), int(args[1]), int(args[2])
for fps, out in zip(args[3::2], args[4::2]):
    walk(out, int(fps), first, bones, seconds)
)";

// The node sampler: glTF's interpolation of every translation, rotation and scale track of a
// source file and of each other file, node by node (by name, else as the same joint of the
// same skin, else by index; a node a file does not animate holds its own transform). Per
// file: its keys and animation bytes, the largest rotation (degrees), translation and scale
// error at the source's key times and at 120 Hz, and each source track's error at its keys.
const char* kSampler = R"(
import fs from 'fs';
const [modules, output, source, ...files] = process.argv.slice(2);
const { NodeIO } = await import(modules + '/@gltf-transform/core/dist/index.js');
const { ALL_EXTENSIONS } = await import(modules + '/@gltf-transform/extensions/dist/index.js');
const io = new NodeIO().registerExtensions(ALL_EXTENSIONS);
const PATHS = ['translation', 'rotation', 'scale'];
function load(doc) {
  const root = doc.getRoot(), nodes = root.listNodes(), skins = root.listSkins();
  const ids = nodes.map((n, i) => {
    if (n.getName()) return 'name:' + n.getName();
    for (let s = 0; s < skins.length; s++) { const j = skins[s].listJoints().indexOf(n); if (j >= 0) return 'joint:' + s + ':' + j; }
    return 'index:' + i;
  });
  const tracks = new Map(), seen = new Set();
  let keys = 0, bytes = 0;
  for (const anim of root.listAnimations()) for (const ch of anim.listChannels()) {
    const node = ch.getTargetNode(), path = ch.getTargetPath(), s = ch.getSampler();
    if (!node || !PATHS.includes(path)) continue;
    const input = s.getInput(), out = s.getOutput();
    const times = []; for (let i = 0; i < input.getCount(); i++) times.push(input.getScalar(i));
    const values = []; for (let i = 0; i < out.getCount(); i++) values.push(out.getElement(i, []));
    keys += times.length;
    for (const a of [input, out]) if (!seen.has(a)) { seen.add(a); bytes += a.getCount() * a.getElementSize() * a.getComponentSize(); }
    tracks.set(ids[nodes.indexOf(node)] + '/' + path, { path, times, values, interpolation: s.getInterpolation(), node: nodes.indexOf(node) });
  }
  const rest = new Map();
  nodes.forEach((n, i) => rest.set(ids[i], { translation: n.getTranslation(), rotation: n.getRotation(), scale: n.getScale() }));
  return { tracks, rest, keys, bytes };
}
const dot = (a, b) => a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
const norm = (q) => { const l = Math.hypot(...q); return l > 0 ? q.map(x => x / l) : q; };
function slerp(a, b, t) {
  let d = dot(a, b);
  if (d < 0) { b = b.map(x => -x); d = -d; }
  if (d > 0.9995) return norm(a.map((x, i) => x + t * (b[i] - x)));
  const th = Math.acos(d), s = Math.sin(th), wa = Math.sin((1 - t) * th) / s, wb = Math.sin(t * th) / s;
  return norm(a.map((x, i) => wa * x + wb * b[i]));
}
function sample(track, t) {
  const { times, values, interpolation, path } = track, n = times.length, cubic = interpolation === 'CUBICSPLINE';
  const value = (k) => cubic ? values[3 * k + 1] : values[k];
  if (t <= times[0]) return value(0);
  if (t >= times[n - 1]) return value(n - 1);
  let lo = 0, hi = n - 1;
  while (hi - lo > 1) { const mid = (lo + hi) >> 1; if (times[mid] <= t) lo = mid; else hi = mid; }
  const t0 = times[lo], t1 = times[hi], u = t1 > t0 ? (t - t0) / (t1 - t0) : 0;
  if (interpolation === 'STEP') return value(lo);
  if (cubic) {
    const dt = t1 - t0, u2 = u * u, u3 = u2 * u;
    const p0 = values[3 * lo + 1], m0 = values[3 * lo + 2], p1 = values[3 * hi + 1], m1 = values[3 * hi];
    const r = p0.map((_, i) => (2 * u3 - 3 * u2 + 1) * p0[i] + (u3 - 2 * u2 + u) * dt * m0[i] + (-2 * u3 + 3 * u2) * p1[i] + (u3 - u2) * dt * m1[i]);
    return path === 'rotation' ? norm(r) : r;
  }
  if (path === 'rotation') return slerp(value(lo), value(hi), u);
  return value(lo).map((x, i) => x + u * (value(hi)[i] - x));
}
const error = (path, a, b) => path === 'rotation'
  ? 2 * Math.acos(Math.min(Math.abs(dot(norm(a), norm(b))), 1)) * 180 / Math.PI
  : Math.hypot(...a.map((x, i) => x - b[i]));
const src = load(await io.read(source));
const others = [];
for (const f of [source, ...files]) others.push(load(await io.read(f)));
let start = Infinity, end = -Infinity;
for (const tr of src.tracks.values()) if (tr.times.length) { start = Math.min(start, tr.times[0]); end = Math.max(end, tr.times[tr.times.length - 1]); }
const grid = [];
for (let k = 0; start + k / 120 <= end + 1e-9; k++) grid.push(start + k / 120);
const report = others.map((o, i) => ({ file: i ? files[i - 1] : source, keys: o.keys, bytes: o.bytes, rotation: 0, translation: 0, scale: 0, tracks: {} }));
for (const [key, tr] of src.tracks) {
  if (!tr.times.length) continue;
  const id = key.slice(0, key.lastIndexOf('/'));
  const cubic = tr.interpolation === 'CUBICSPLINE';
  const at = grid.map(t => sample(tr, t));
  others.forEach((o, i) => {
    const own = o.tracks.get(key), rest = o.rest.get(id);
    const value = (t) => own ? sample(own, t) : rest ? rest[tr.path] : null;
    let e = 0;
    tr.times.forEach((t, k) => { const v = value(t); e = Math.max(e, v ? error(tr.path, cubic ? tr.values[3 * k + 1] : tr.values[k], v) : Infinity); });
    report[i].tracks[tr.node + '/' + tr.path] = e;
    let w = e;
    grid.forEach((t, g) => { const v = value(t); w = Math.max(w, v ? error(tr.path, at[g], v) : Infinity); });
    report[i][tr.path] = Math.max(report[i][tr.path], w);
  });
}
fs.writeFileSync(output, JSON.stringify(report));
)";

// One file's row of the sampler's report. It is an aggregate whose field order matters, because
// sample_files fills it by position.
struct Sampled {
  std::string file;
  // Keys are summed over the channels, so a time accessor shared by three channels counts three
  // times; bytes count a shared accessor once.
  double keys = 0, bytes = 0;
  // Largest errors over both the source's key times and the 120 Hz grid, so they also catch drift
  // between keys, which the per-track errors below do not.
  double rotation = 0, translation = 0, scale = 0;  // degrees, file units, scale units
  // The node number is the source file's index even in the rows of other files, so a tool that
  // reorders nodes can still be compared track by track.
  std::map<std::string, double> tracks;             // "<source node>/<path>": error at its keys
};

// The sampler's report: the source itself first, then each file.
std::vector<Sampled> sample_files(const fs::path& dir, const fs::path& source, const std::vector<fs::path>& files) {
  // The report is named after the source alone, so a second call for the same source and directory
  // overwrites the first; it is parsed before this function returns.
  const fs::path script = dir / "sampler.mjs", out = dir / (source.stem().string() + ".sampled.json");
  testing::write_text(script, kSampler);
  std::string list;
  // Paths are wrapped in single quotes because the whole command goes through a shell as one
  // string.
  for (const fs::path& f : files) list += " '" + f.string() + "'";
  // The order of arguments is the one the script destructures: modules directory, report path,
  // source, then the files to compare.
  EXPECT_EQ(run("node '" + script.string() + "' '" + kNodeModules.string() + "' '" + out.string() + "' '" +
                source.string() + "'" + list),
            0)
      << "@gltf-transform/core and extensions come with scripts/install-deps.sh";
  std::vector<Sampled> result;
  const JsonValue report = read_json_file(out);
  // A report that is not an array gives an empty result, which is why the tests assert the size
  // before they index into it.
  if (!report.if_array()) return result;
  for (const JsonValue& r : *report.if_array()) {
    // The script uses Infinity for a node it cannot find, and JSON.stringify writes that as null.
    // Here null becomes NAN, and since comparisons with NAN are false, an EXPECT_LE on it fails
    // instead of passing quietly.
    auto number = [&](const char* key) {
      return r.get(key) && r.get(key)->if_number() ? *r.get(key)->if_number() : NAN;
    };
    Sampled s{r.get("file")->if_string()->text,
              number("keys"),
              number("bytes"),
              number("rotation"),
              number("translation"),
              number("scale"),
              {}};
    for (const auto& m : *r.get("tracks")->if_object()) s.tracks[m.key.text] = *m.value.if_number();
    result.push_back(std::move(s));
  }
  // One more than the files asked for, since the source is also measured against itself and comes
  // first; its row gives the unreduced key count.
  EXPECT_EQ(result.size(), files.size() + 1);
  return result;
}

// The walks at each frame rate, named "walk<fps>.glb" (a smaller column or shorter clip adds
// "-<bones>-<seconds>"); Blender starts once for them all.
std::vector<fs::path> make_walks(const fs::path& dir, const std::vector<int>& rates, int first = 1, int bones = 60,
                                 int seconds = 2) {
  const fs::path script = dir / "make_walk.py";
  testing::write_text(script, kBlenderWalk);
  std::vector<fs::path> outs;
  // The script reads three fixed numbers (first frame, bones, seconds) and takes what follows as
  // pairs of rate and output path, so these must come before the loop appends the pairs.
  std::string args = std::to_string(first) + " " + std::to_string(bones) + " " + std::to_string(seconds);
  // The default size gets no suffix: 60 bones over 2 seconds at 24 gives walk24.glb, while 20
  // bones over 1 second gives walk24-20-1.glb. Both can then share a directory.
  const std::string size =
      bones == 60 && seconds == 2 ? "" : "-" + std::to_string(bones) + "-" + std::to_string(seconds);
  for (int fps : rates) {
    outs.push_back(dir / ("walk" + std::to_string(fps) + size + ".glb"));
    args += " " + std::to_string(fps) + " '" + outs.back().string() + "'";
  }
  // Without --python-exit-code Blender exits with 0 even when the script raises, and the missing
  // files would only show up later as read errors. Its output is discarded, so the exit code is
  // the only sign of failure.
  EXPECT_EQ(run("blender -b --factory-startup --python-exit-code 3 --python '" + script.string() + "' -- " + args +
                " >/dev/null 2>&1"),
            0)
      << "Blender comes with scripts/install-deps.sh";
  return outs;
}

// One walk at the full default size; each call starts Blender anew, so tests that need several
// rates call make_walks once instead.
fs::path make_walk(const fs::path& dir, int fps, int first = 1) { return make_walks(dir, {fps}, first).front(); }

// The sample is a .gltf, while the optimiser is given the bytes of a GLB, so gltf-transform's copy
// command repacks it into a single file.
fs::path make_simple_skin(const fs::path& dir) {
  const fs::path out = dir / "simple_skin.glb";
  EXPECT_EQ(run("'" + (kNodeModules / ".bin" / "gltf-transform").string() + "' copy '" +
                (kSamples / "simple_skin/simple_skin.gltf").string() + "' '" + out.string() + "' >/dev/null 2>&1"),
            0)
      << "gltf-transform comes with scripts/install-deps.sh";
  return out;
}

// A long clip moving every path of every joint: 5 joints, 300 keys (10 s). The optimiser on the
// full size (300 joints, 2,000 keys) beside the same peers is timed in benchmarks/anim_optimize_bench.cpp.
fs::path make_sway(const fs::path& dir) {
  const fs::path out = dir / "sway.glb";
  // The sway clip is built in memory, so this source needs neither Blender nor Node.
  testing::write_file(out, testing::make_sway_glb(5, 300, 3, 11));
  return out;
}

void write_bytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) { testing::write_file(path, bytes); }

// The file optimised with itself as the rig.
AnimationGlbResult optimized(const std::vector<std::uint8_t>& glb, const AnimationOptimizeSettings& s) {
  // The same bytes are passed twice, as the animation and as the rig, so names and rest transforms
  // match by construction.
  auto r = optimize_animation_glb(glb, glb, s);
  // The message is built only on failure, because error() is asked for only when the result does
  // not hold a value.
  EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error());
  // After a failure an empty result is returned, so the test goes on with the failure recorded and
  // its later size checks stop it.
  return r.ok() ? std::move(*r) : AnimationGlbResult{};
}

// Checks the optimiser's own error report against a separate implementation. Each source is
// reduced and written, the node sampler measures the written file, and the two errors are compared
// track by track. Both the tolerance and the agreement have to hold, so a wrong measure inside the
// optimiser cannot hide a track that moved too far.
TEST(AnimOptimizeInterop, EveryTrackStaysWithinItsToleranceAsANodeSamplerSeesIt) {
  const fs::path dir = testing::scratch_dir("anim_optimize_tolerance");
  std::vector<fs::path> sources = make_walks(dir, {30, 60});
  sources.push_back(make_simple_skin(dir));
  for (const fs::path& source : sources) {
    const auto glb = read_file(source);
    AnimationOptimizeSettings s;
    // Both lossy steps are on together, so the measured errors include key removal and the
    // rounding of rotations to 16 bits. The tolerances stay at their defaults.
    s.decimate = s.quantize_rotations = true;
    const AnimationGlbResult result = optimized(glb, s);
    const fs::path out = dir / (source.stem().string() + ".reduced.glb");
    write_bytes(out, result.bytes);
    const std::vector<Sampled> sampled = sample_files(dir, source, {out});
    ASSERT_EQ(sampled.size(), 2u);
    // The source's clips are read again to get each channel's node and path; the reports are then
    // indexed in parallel, clip by clip and channel by channel.
    auto file = read_clips(glb);
    ASSERT_TRUE(file.ok());
    // pos_rel is a fraction of the rig's size, so the tolerance in file units is their product: a
    // rig of size 2 with a pos_rel of 0.001 would allow 0.002.
    const double translation_tolerance = result.rig_size * s.pos_rel;
    ASSERT_GT(translation_tolerance, 0) << source;
    ASSERT_EQ(result.clip_reports.size(), file->clips.size());
    // Counts the tracks that lost keys. Without it the test would also pass for an optimiser that
    // returns its input unchanged.
    std::size_t reduced = 0;
    for (std::size_t c = 0; c < file->clips.size(); ++c) {
      const std::vector<AnimChannel>& channels = file->clips[c].channels;
      for (std::size_t i = 0; i < channels.size(); ++i) {
        const TrackReport& row = result.clip_reports[c].tracks[i];
        // Built in the form the sampler uses for its keys, for example "4/rotation", with the
        // source file's node index.
        const std::string key = std::to_string(channels[i].node) + "/" + std::string(channels[i].path.word());
        // Asserted before at(), so that a missing track is reported with its source and key and
        // not as an exception.
        ASSERT_TRUE(sampled[1].tracks.count(key)) << source << " " << key;
        const double theirs = sampled[1].tracks.at(key);
        // Tolerance, then the slack of 16-bit rotations and of float32 values.
        const double bound = channels[i].path.is<TargetPath::Rotation>()      ? s.rot_deg + 0.01
                             : channels[i].path.is<TargetPath::Translation>() ? translation_tolerance + 1e-5
                                                                              : s.scl_eps + 1e-5;
        EXPECT_LE(theirs, bound) << source << " " << key;
        // The optimiser's error and the sampler's must agree, not merely both be small. The margin
        // of 1e-6 leaves room for differences in floating-point arithmetic between the two.
        EXPECT_NEAR(theirs, row.error, 1e-6) << source << " " << key << " " << track_status_label(row.status);
        // The comparison adds 0 or 1, so a track with the same number of keys before and after
        // does not count.
        reduced += row.keys_after < row.keys_before;
      }
    }
    EXPECT_GT(reduced, 0u) << source;
    // The track errors above are taken at the source's keys only; this maximum also covers the 120
    // Hz grid, so it bounds the rotation between keys as well.
    EXPECT_LE(sampled[1].rotation, s.rot_deg + 0.01) << source;
  }
}

// glTF-Transform's channels of a file, by target node and path.
std::map<std::pair<std::uint64_t, std::string>, std::pair<std::vector<double>, std::vector<double>>> channels_of(
    const fs::path& glb) {
  // Keyed by node and path, so two animations that move the same path of the same node would share
  // an entry and the later one would win. The walk files hold a single clip.
  std::map<std::pair<std::uint64_t, std::string>, std::pair<std::vector<double>, std::vector<double>>> out;
  const JsonValue view = gltf_transform_view(glb);
  for (const JsonValue& animation : *view.get("animations")->if_array()) {
    for (const JsonValue& c : *animation.get("channels")->if_array()) {
      const auto node = static_cast<std::uint64_t>(*c.get("node")->if_number());
      // The first vector holds the key times and the second the values laid end to end, so key k
      // of a track with m components starts at k * m.
      out[{node, c.get("path")->if_string()->text}] = {numbers_of(c.get("times")), numbers_of(c.get("values"))};
    }
  }
  return out;
}

// Rounds a double to the nearest float32 and back, which is what a value goes through when it is
// written to the file. Expected values passed through it can be compared exactly: 1/30 becomes
// about 0.0333333351.
double single(double v) { return static_cast<double>(static_cast<float>(v)); }

// Runs one fix at a time on the same walk, reads the written file back through glTF-Transform and
// compares it with values computed here from the source's keys. Most comparisons are exact, so the
// order of arithmetic matters: work in doubles, then round once with single().
TEST(AnimOptimizeInterop, FixesReadBackFromTheWrittenFile) {
  const fs::path dir = testing::scratch_dir("anim_optimize_fixes");
  const fs::path source = make_walk(dir, 30, 11);  // starts at frame 11, 10/30 s in
  const auto glb = read_file(source);
  auto file = read_clips(glb);
  ASSERT_TRUE(file.ok());
  const std::vector<AnimChannel>& input = file->clips[0].channels;
  // The earliest first key and the latest last key over the channels. Despite its name, duration
  // is the absolute time at which the clip ends, not its length.
  double first = INFINITY, duration = 0;
  for (const AnimChannel& c : input)
    first = std::min(first, c.times.front()), duration = std::max(duration, c.times.back());
  // The clip must start well after zero, or a shift to zero would change nothing and the first
  // case would prove nothing.
  ASSERT_GT(first, 0.3);

  // One row per fix, with the other fixes off, so a mismatch points at a single setting.
  struct Run {
    const char* name;
    bool start_at_zero;
    RootMotion root;
    LoopFix loop;
  };
  const Run runs[] = {{"shifted", true, RootMotion::Keep, LoopFix::Off},
                      {"lateral", false, RootMotion::Lateral, LoopFix::Off},
                      {"end", false, RootMotion::Keep, LoopFix::End},
                      {"start", false, RootMotion::Keep, LoopFix::Start},
                      {"blend", false, RootMotion::Keep, LoopFix::Blend}};
  for (const Run& run : runs) {
    AnimationOptimizeSettings s;
    s.start_at_zero = run.start_at_zero;
    s.root_motion = run.root;
    // Set for each row, though the rows that keep the root motion are not expected to treat this
    // bone differently.
    s.root_bone = "bone_00";
    s.loop_fix = run.loop;
    s.loop_blend = 0.25;
    const AnimationGlbResult result = optimized(glb, s);
    const fs::path out = dir / (std::string(run.name) + ".glb");
    write_bytes(out, result.bytes);
    const auto back = channels_of(out);
    // No channel may vanish or appear: these settings ask for no dropping of tracks.
    ASSERT_EQ(back.size(), input.size()) << run.name;
    // loop_blend is 0.25, and the blend covers the last quarter of the time from zero to the
    // clip's end, not of the span between its first and last keys. With an end at 2.4 s it would
    // start at 1.8 s.
    const double blend_start = duration * 0.75;
    for (const AnimChannel& c : input) {
      // at() throws when the track is missing, which ends the test here instead of comparing
      // against an empty entry.
      const auto& [times, values] = back.at({c.node, std::string(c.path.word())});
      const std::string what = std::string(run.name) + " " + c.node_name + " " + std::string(c.path.word());
      const std::size_t n = c.times.size(), m = c.components;
      ASSERT_EQ(values.size(), times.size() * m) << what;
      // The init-capture gives the lambda a reference of its own, because C++17 does not let a
      // lambda capture a structured binding by name.
      auto key = [&, &values = values](std::size_t k) {
        return std::vector<double>(values.begin() + k * m, values.begin() + (k + 1) * m);
      };
      // Keys already within 1e-9 of each other are left as they are.
      auto closed = [&](std::size_t a, std::size_t b) {
        // Compared component by component, so a rotation closed with the opposite sign, although
        // the same orientation, counts as open.
        for (std::size_t i = 0; i < m; ++i) {
          if (std::fabs(key(a)[i] - key(b)[i]) > 1e-7) return false;
        }
        return true;
      };
      // The source's key k, rounded as the file stores it. Comparing the raw doubles would fail
      // wherever a value has no exact float32 form.
      auto source_key = [&](std::size_t k) {
        std::vector<double> v(c.values.begin() + k * m, c.values.begin() + (k + 1) * m);
        for (double& x : v) x = single(x);
        return v;
      };
      if (run.start_at_zero) {
        ASSERT_EQ(times.size(), n) << what;
        // The shift is subtracted in double precision and rounded afterwards. Rounding both times
        // first and then subtracting could differ in the last bit, and the comparison is exact.
        for (std::size_t k = 0; k < n; ++k) EXPECT_EQ(times[k], single(c.times[k] - first)) << what << " key " << k;
        // The report keeps the shift as the unrounded double, so it is compared without single().
        EXPECT_EQ(result.clip_reports[0].start_shift, first);
      } else if (run.root == RootMotion::Lateral) {
        for (std::size_t k = 0; k < n; ++k) {
          // Starts from the untouched source key, so other bones, and the root's rotation and
          // scale, are required to come through unchanged.
          std::vector<double> expected = source_key(k);
          if (c.node_name == "bone_00" && c.path.is<TargetPath::Translation>())
            expected[0] = values[0], expected[2] = values[2];
          // For the root's translation, x and z must stay at the file's first key throughout while
          // y follows the source; for other tracks all components must equal the source.
          EXPECT_EQ(key(k), expected) << what << " key " << k;
        }
        // The height must still differ between the two ends, which shows that the root kept its
        // vertical movement and was not flattened altogether.
        if (c.node_name == "bone_00" && c.path.is<TargetPath::Translation>()) EXPECT_NE(key(n - 1)[1], key(0)[1]);
      } else if (run.loop == LoopFix::Start) {
        // Here the first key is moved to match the last.
        EXPECT_TRUE(closed(0, n - 1)) << what;
        // The last key has to be the source's own, which tells this mode from End, where the last
        // key is the one that gives way.
        EXPECT_EQ(key(n - 1), source_key(n - 1)) << what;
      } else {
        // End and Blend: the last key at the clip's end, equal to the first.
        ASSERT_EQ(times.size(), n) << what;
        EXPECT_EQ(times.back(), single(duration)) << what;
        EXPECT_TRUE(closed(n - 1, 0)) << what;
        // The keys strictly between the ends are checked for Blend only. The last key is left out
        // because the closing test above already covers it, and the first is the target of the
        // blend.
        for (std::size_t k = 1; run.loop == LoopFix::Blend && k + 1 < n; ++k) {
          const double t = c.times[k];
          // The weight rises linearly from 0 at the blend's start to 1 at the clip's end. With a
          // blend from 1.8 s to 2.4 s, a key at 2.1 s gets 0.5 and so lies half way to the first
          // key.
          const double w = std::min((t - blend_start) / (duration - blend_start), 1.0);
          // Kept in doubles until the blend is done; keys at or before the blend's start pass
          // through with only the final rounding.
          std::vector<double> expected(c.values.begin() + k * m, c.values.begin() + (k + 1) * m);
          if (t > blend_start && c.path.is<TargetPath::Rotation>()) {
            // The second and fourth arguments are offsets into the flat values: key k starts at 4
            // * k and the first key at 0. The slerp goes from the key towards the first.
            const Quat q = quat_slerp(c.values, 4 * k, c.values, 0, w);
            expected.assign(q.begin(), q.end());
          } else if (t > blend_start) {
            // Moves the component the fraction w of the way to the first key: from 3 towards 1
            // with w = 0.5 gives 2.
            for (std::size_t i = 0; i < m; ++i) expected[i] += w * (c.values[i] - expected[i]);
          }
          // A single rounding at the end, as when the file is written; rounding before the blend
          // could change the last bit.
          for (double& x : expected) x = single(x);
          EXPECT_EQ(key(k), expected) << what << " key " << k;
        }
      }
    }
  }
}

// Takes files written with many options at once through two outside readers. The glTF validator
// must accept them all, and Blender must find the same bones or nodes and the same frame range for
// the walk as in the source. The order in which files are collected here is relied on by the
// indices further down.
TEST(AnimOptimizeInterop, EveryWrittenFileValidatesAndBlenderImportsIt) {
  const fs::path dir = testing::scratch_dir("anim_optimize_files");
  const fs::path walk = make_walk(dir, 24), skin = make_simple_skin(dir);
  std::vector<fs::path> sources, written;
  for (const fs::path& source : {walk, skin}) {
    const auto glb = read_file(source);
    for (bool strip : {false, true}) {
      AnimationOptimizeSettings s;
      // Reduction, dropping of tracks and the added bind pose are combined on purpose, since each
      // changes accessors or channels that the others also touch.
      s.decimate = s.quantize_rotations = s.collapse_constant = s.drop_dead_tracks = s.add_bind_pose = true;
      s.loop_fix = LoopFix::Blend;
      s.strip_geometry = strip;
      const AnimationGlbResult r = optimized(glb, s);
      const std::string stem = source.stem().string() + (strip ? ".strip" : ".keep");
      write_bytes(dir / (stem + ".glb"), r.bytes);
      // One run yields two outputs, the optimised file and an animation-only file; both are
      // written and checked.
      write_bytes(dir / (stem + ".anim.glb"), r.animation_bytes);
      sources.insert(sources.end(), {source, source});
      // For each source the order is keep, keep.anim, strip, strip.anim, and the walk comes first,
      // so written[0] to written[3] are the walk's four files. Changing the loops means changing
      // the table of imports.
      written.insert(written.end(), {dir / (stem + ".glb"), dir / (stem + ".anim.glb")});
    }
  }
  // Shifted times, written as singles beside min and max given as doubles.
  AnimationOptimizeSettings shifted;
  shifted.start_at_zero = shifted.decimate = true;
  write_bytes(dir / "walk24.shifted.glb", optimized(read_file(walk), shifted).bytes);
  // The second argument is the frame rate: at 30 the pose's two keys lie 1/30 s apart, as checked
  // at the end.
  auto pose = make_bind_pose_glb(read_file(walk), 30.0);
  ASSERT_TRUE(pose.ok()) << pose.error();
  write_bytes(dir / "walk24.pose.glb", *pose);

  std::vector<fs::path> all = written;
  // The two sources are validated as well, so an error already in the input can be told from one
  // added by the optimiser.
  all.insert(all.end(), {dir / "walk24.shifted.glb", dir / "walk24.pose.glb", walk, skin});
  const auto lines = testing::validate_files(dir, all);
  // Asserted first, because the loop pairs lines and files by index.
  ASSERT_EQ(lines.size(), all.size());
  // The trailing space matters: a line starting with "0 " passes, while one starting with "10 "
  // does not.
  for (std::size_t i = 0; i < all.size(); ++i) EXPECT_EQ(lines[i].substr(0, 2), "0 ") << all[i] << ": " << lines[i];

  // Blender: the source's bones (stripped: nodes of the same names) and, unshifted, its frame
  // ranges; the optimised files add a bind-pose track of their own.
  struct Imported {
    // stripped files are checked by object names instead of bones, shifted ones skip the
    // comparison of frame ranges, and posed ones must carry a bind_pose track.
    fs::path file;
    bool stripped, shifted, posed;
  };
  const Imported imported[] = {
      {written[0], false, false, true},
      {written[1], true, false, true},
      {written[2], true, false, true},
      {written[3], true, false, true},
      {dir / "walk24.shifted.glb", false, true, false},
      {dir / "walk24.pose.glb", true, true, true},
  };
  // The untouched walk goes first, so its report is entry 0 and imported[i] matches entry i + 1.
  std::vector<fs::path> files{walk};
  for (const Imported& i : imported) files.push_back(i.file);
  const JsonValue report = testing::blender_import(dir, files);
  ASSERT_TRUE(report.if_array());
  ASSERT_EQ(report.if_array()->size(), files.size());
  const JsonValue& original = (*report.if_array())[0];
  EXPECT_EQ(original.get("bones")->if_array()->size(), 60u);
  for (std::size_t i = 0; i < std::size(imported); ++i) {
    const JsonValue& r = (*report.if_array())[i + 1];
    const fs::path& f = imported[i].file;
    if (!imported[i].shifted)
      EXPECT_EQ(text_of(r.get("tracks")->get("walk")), text_of(original.get("tracks")->get("walk"))) << f;
    // Works in both directions: the track must be there when it was asked for and absent from the
    // shifted file, where it was not.
    EXPECT_EQ(r.get("tracks")->get("bind_pose") != nullptr, imported[i].posed) << f;
    if (!imported[i].stripped) {
      EXPECT_EQ(text_of(r.get("bones")), text_of(original.get("bones"))) << f;
      continue;
    }
    std::set<std::string> objects;
    // A subset test: the names of the source's bones must all be among the objects, and further
    // objects are allowed.
    for (const JsonValue& name : *r.get("objects")->if_array()) objects.insert(name.if_string()->text);
    for (const JsonValue& bone : *original.get("bones")->if_array()) {
      EXPECT_TRUE(objects.count(bone.if_string()->text)) << f << ": " << bone.if_string()->text;
    }
  }

  // The bind-pose file: every track two keys, at 0 and 1/30 s, and no meshes.
  const JsonValue view = gltf_transform_view(dir / "walk24.pose.glb");
  // The pose file is made from a walk that has a mesh, so an empty list shows that the geometry
  // was left out.
  EXPECT_EQ(text_of(view.get("meshes")), "[]");
  const JsonArray& animations = *view.get("animations")->if_array();
  ASSERT_EQ(animations.size(), 1u);
  EXPECT_EQ(text_of(animations[0].get("name")), "\"bind_pose\"");
  // 60 bones with translation, rotation and scale each: 60 * 3 = 180 channels.
  EXPECT_EQ(animations[0].get("channels")->if_array()->size(), 180u);
  for (const JsonValue& c : *animations[0].get("channels")->if_array()) {
    // The second time is stored as a float32, so the expected value is rounded the same way before
    // the exact comparison.
    EXPECT_EQ(numbers_of(c.get("times")), (std::vector<double>{0, single(1.0 / 30)}));
  }
}

// One line of the printed table: the peer's figures, ours, and the settings that produced ours.
struct PeerRow {
  std::string clip, peer;
  Sampled theirs, ours;
  double rot_deg = 0, pos_rel = 0;
  bool quantized = true;
};

// Ours within a peer's errors: the largest rotDeg and posRel whose errors, as the optimiser
// measures them, stay within the peer's; then the node sampler checks the written file and
// the targets shrink by any excess it finds. Quantised first, else unquantised.
PeerRow ours_within(const fs::path& dir, const fs::path& source, const Sampled& peer, const std::string& tag) {
  // Two loops are nested around the search: an outer one over quantised and plain rotations, and
  // an inner one of up to five rounds that corrects the targets after measuring the written file.
  // The first result within all three of the peer's errors is returned.
  const auto glb = read_file(source);
  PeerRow row;
  row.theirs = peer;
  for (bool quantize : {true, false}) {
    AnimationOptimizeSettings s;
    s.decimate = s.collapse_constant = s.drop_dead_tracks = true;
    s.quantize_rotations = quantize;
    // The scale tolerance is set directly to just below the peer's error, with no search. The
    // small margin keeps rounding from tipping an equal result over the limit.
    s.scl_eps = peer.scale * (1 - 1e-6);
    // Parsed once for each setting of quantize, so the searches run in memory and only the
    // settings they end on are written out and sampled.
    auto file = read_clips(glb);
    auto parts = parse_glb_container(glb);
    const Rig rig = read_rig(parts->root);
    // Targets for the optimiser's own measure. They start just under the peer's errors and are
    // lowered when the sampler disagrees.
    double rot_target = peer.rotation * (1 - 1e-6), pos_target = peer.translation * (1 - 1e-6);
    for (int round = 0; round < 5; ++round) {
      // Finds the largest tolerance whose measured error stays within the target, assuming that
      // the error does not fall as the tolerance grows. lo holds only values that passed, or 0 if
      // none did, so the returned value is one that was measured unless it is 0.
      auto bisect = [&](double high, auto&& measure, double target) {
        double lo = 0, hi = high;
        // 30 halvings: within 1e-9 of the target, far finer than a key's worth of error.
        for (int i = 0; i < 30; ++i) {
          // With a peer rotation error of 0.1 the range is 0 to 0.2 and the first try is 0.1. If
          // that measures 0.08 it passes and lo becomes 0.1, so the next try is 0.15; a tolerance
          // may thus exceed the error it leads to.
          const double mid = (lo + hi) / 2;
          (measure(mid) <= target ? lo : hi) = mid;
        }
        return lo;
      };
      // Rotation is searched with no translation tolerance, and this is reset in each round so
      // that the previous round's value does not affect the search.
      s.pos_rel = 0;
      // The added 1e-9 keeps the range from being empty when the peer has no rotation error at
      // all.
      s.rot_deg = bisect(
          peer.rotation * 2 + 1e-9,
          [&](double v) {
            // The measuring function writes its trial into s, so after the search s holds the last
            // trial, not the best one; the assignment of bisect's return value puts that right.
            s.rot_deg = v;
            return optimize_clips(*file, &rig, s).max_rotation_error;
          },
          rot_target);
      // Searched second, with the rotation tolerance already fixed. The peer's error is in file
      // units while pos_rel is relative, hence the division by the rig's size.
      s.pos_rel = bisect((peer.translation * 2 + 1e-12) / rig.size,
                         [&](double v) {
                           s.pos_rel = v;
                           return optimize_clips(*file, &rig, s).max_translation_error;
                         },
                         pos_target);
      // The two searches cost 60 optimiser runs a round; this one run with the chosen settings
      // makes the file that is judged.
      const AnimationGlbResult result = optimized(glb, s);
      const fs::path out = dir / (source.stem().string() + "." + tag + ".ours.glb");
      write_bytes(out, result.bytes);
      // The report lists the source first, so the last entry is the written file.
      const Sampled ours = sample_files(dir, source, {out}).back();
      // Recorded before the check, so that if no round succeeds the row still describes the last
      // attempt and the caller's expectations fail with real numbers.
      row.ours = ours;
      row.rot_deg = s.rot_deg;
      row.pos_rel = s.pos_rel;
      row.quantized = quantize;
      // Judged by the sampler's figures on both sides, not by the optimiser's, so ours and the
      // peer's are measured in the same way.
      if (ours.rotation <= peer.rotation && ours.translation <= peer.translation && ours.scale <= peer.scale)
        return row;
      // Lowered by twice the excess so that the rounds converge quickly: against a peer at 0.100,
      // a result of 0.103 lowers the target by 0.006. An error already within the peer's leaves
      // its target alone.
      rot_target -= 2 * std::max(0.0, ours.rotation - peer.rotation);
      pos_target -= 2 * std::max(0.0, ours.translation - peer.translation);
      s.scl_eps -= 2 * std::max(0.0, ours.scale - peer.scale);
    }
  }
  // Reached when neither setting met the limits; the row then holds the last unquantised attempt.
  return row;
}

// One clip against both peers: Blender walks at rates below, at and above gltfpack's 30 per
// second (one second of a column of 20 bones, which has every kind of bone the 60 have), the
// sample skin and the long sway. One clip a case, so that each stays short under the sanitizers.
class AnimOptimizePeers : public ::testing::TestWithParam<const char*> {};

fs::path make_clip(const fs::path& dir, const std::string& clip) {
  if (clip == "simple_skin") return make_simple_skin(dir);
  if (clip == "sway") return make_sway(dir);
  // The rate is the number after the four letters of "walk": "walk24" gives 24, and the file is
  // called walk24-20-1.glb. Any other name ends up here too, and stoi throws if no number follows.
  return make_walks(dir, {std::stoi(clip.substr(4))}, 1, 20, 1).front();
}

TEST_P(AnimOptimizePeers, FewerKeysThanGltfpackAndGltfTransformResample) {
  // A directory for each parameter, so cases running side by side do not overwrite each other's
  // files.
  const fs::path dir = testing::scratch_dir(std::string("anim_optimize_peers_") + GetParam());
  const std::string bin = (kNodeModules / ".bin").string();
  std::vector<PeerRow> rows;
  const fs::path source = make_clip(dir, GetParam());
  const fs::path packed = dir / (source.stem().string() + ".gltfpack.glb");
  const fs::path resampled = dir / (source.stem().string() + ".resample.glb");
  // -kn keeps named nodes, which the sampler needs to match nodes by name; -af 30 resamples at 30
  // per second and -ar 16 stores rotations in 16 bits.
  ASSERT_EQ(run("'" + bin + "/gltfpack' -kn -af 30 -ar 16 -i '" + source.string() + "' -o '" + packed.string() +
                "' >/dev/null 2>&1"),
            0)
      << "gltfpack comes with scripts/install-deps.sh";
  ASSERT_EQ(run("'" + bin + "/gltf-transform' resample '" + source.string() + "' '" + resampled.string() +
                "' >/dev/null 2>&1"),
            0);
  // The result is ordered source, gltfpack, resample, which the indices 1 and 2 below and peers[0]
  // further down depend on.
  const std::vector<Sampled> peers = sample_files(dir, source, {packed, resampled});
  ASSERT_EQ(peers.size(), 3u);
  // These point into peers, which is const and outlives the loop.
  const std::pair<const char*, const Sampled*> named[] = {{"gltfpack", &peers[1]}, {"resample", &peers[2]}};
  for (const auto& [peer, sampled] : named) {
    // The peer's name goes into the name of our output file, so the results against the two peers
    // lie side by side.
    PeerRow row = ours_within(dir, source, *sampled, peer);
    row.clip = source.stem().string();
    row.peer = peer;
    row.theirs.keys = sampled->keys;
    // The errors are checked before the key counts, because fewer keys mean little if they were
    // bought with a larger error. ours_within returns a row even when it found no fit, so this is
    // where that shows.
    EXPECT_LE(row.ours.rotation, sampled->rotation) << row.clip << " against " << peer;
    EXPECT_LE(row.ours.translation, sampled->translation) << row.clip << " against " << peer;
    EXPECT_LE(row.ours.scale, sampled->scale) << row.clip << " against " << peer;
    // Fewer keys; only a peer that keeps every key and loses nothing can be matched, not beaten.
    if (sampled->keys >= peers[0].keys && sampled->rotation < 1e-5 && sampled->translation < 1e-9) {
      EXPECT_LE(row.ours.keys, sampled->keys) << row.clip << " against " << peer;
    } else {
      EXPECT_LT(row.ours.keys, sampled->keys) << row.clip << " against " << peer;
    }
    rows.push_back(row);
  }
  // Printed for the reader as a Markdown table; no check depends on it.
  std::printf(
      "| clip | peer | peer keys | ours | peer bytes | ours | peer rot ° | ours | peer trans | ours | rotDeg | posRel "
      "| 16-bit |\n");
  for (const PeerRow& r : rows) {
    std::printf("| %s | %s | %.0f | %.0f | %.0f | %.0f | %.3g | %.3g | %.3g | %.3g | %.3g | %.3g | %s |\n",
                r.clip.c_str(), r.peer.c_str(), r.theirs.keys, r.ours.keys, r.theirs.bytes, r.ours.bytes,
                r.theirs.rotation, r.ours.rotation, r.theirs.translation, r.ours.translation, r.rot_deg, r.pos_rel,
                r.quantized ? "yes" : "no");
  }
}

// The names double as parameters and as test names. GoogleTest allows only letters, digits and
// underscores in the latter, so a new clip name has to keep to those as well as to what make_clip
// understands.
INSTANTIATE_TEST_SUITE_P(Clips, AnimOptimizePeers,
                         ::testing::Values("walk24", "walk30", "walk60", "simple_skin", "sway"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
}  // namespace vantolin::core
