// Benchmarks of the QESH operations: keyframe reduction of 255 bones × 3,000 frames beside
// gltf-transform's resample of the same animation as a .glb (node, one process), the triangle
// mesh of quad grids with smooth, sharp, UV and colour, and posing and skinning a frame (each
// also at three sizes).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "benchmarks/scratch_dir.h"
#include "benchmarks/glb_container.h"
#include "vantolin-core/model/qesh/anim_reduce.h"
#include "vantolin-core/model/qesh/mesh.h"
#include "vantolin-core/model/qesh/pose.h"

namespace {

namespace fs = std::filesystem;
using vantolin::core::QeshTransform;

// Synthetic motion, quad grids and skin setups are generated from formulas, and the QESH
// operations are then timed on them. motion() is the one source of key values: animation() turns
// it into QESH tracks, and animation_glb() packs the same floats for the node process, so both
// reducers get equal input. Shared inputs sit in function-local statics, and each benchmark
// fetches or builds its input before its timed loop. The node process runs once, and its printed
// times are replayed as manual timings.
constexpr int kBones = 255;
constexpr int kFrames = 3000;
// Used both as the repetition count of the benchmarks and as the run count passed to node, so each
// repetition has a node time of its own.
constexpr int kRuns = 5;

// Smooth motion on every bone, a LINEAR key a frame, values as float32 so that the .glb holds
// exactly the same numbers.
struct Motion {
  // Frame f of bone b starts at 3 * (b * kFrames + f): bone 2, frame 5 is at 18,015. Both readers
  // below index this way.
  std::vector<float> translations;  // bone-major: x, y, z per frame
  std::vector<float> rotations;     // w, x, y, z per frame (stored x, y, z, w in the .glb)
};

const Motion& motion() {
  static const Motion m = [] {
    Motion out;
    for (int b = 0; b < kBones; ++b) {
      // The length is sqrt(1.25) for every bone, as sin² + cos² is 1 and az is 0.5.
      const double ax = std::sin(b), ay = std::cos(b), az = 0.5, len = std::sqrt(ax * ax + ay * ay + az * az);
      for (int f = 0; f < kFrames; ++f) {
        out.translations.insert(out.translations.end(),
                                {float(0.1 * std::sin(0.01 * f + b)), float(0.05 * std::cos(0.013 * f + 0.5 * b)),
                                 float(0.02 * std::sin(0.007 * f))});
        // Dividing by len makes the axis a unit vector, so the quaternion has length 1. The half
        // angle stays within 0.35 rad, which keeps w above 0.93: neighbouring keys never jump to
        // the negated quaternion of the same rotation.
        const double half = 0.35 * std::sin(0.004 * f + b), s = std::sin(half) / len;
        out.rotations.insert(out.rotations.end(), {float(std::cos(half)), float(ax * s), float(ay * s), float(az * s)});
      }
    }
    return out;
  }();
  return m;
}

const qesh::QeshAnimation& animation() {
  static const qesh::QeshAnimation a = [] {
    const Motion& m = motion();
    qesh::QeshAnimation out;
    out.frameRate = 30;
    out.totalFrameCount = kFrames;
    for (int b = 0; b < kBones; ++b) {
      qesh::QeshTrack t;
      for (int f = 0; f < kFrames; ++f) {
        const float* p = &m.translations[3 * (std::size_t(b) * kFrames + f)];
        const float* q = &m.rotations[4 * (std::size_t(b) * kFrames + f)];
        // The frame number is stored in 16 bits, so kFrames must not exceed 65,536.
        t.translationKeys.push_back({std::uint16_t(f), {p[0], p[1], p[2]}, 0, {}});
        t.rotationKeys.push_back({std::uint16_t(f), {q[0], q[1], q[2], q[3]}, 0, {}, {}});
      }
      out.tracks.push_back(std::move(t));
    }
    return out;
  }();
  return a;
}

// gltf-transform's tolerance is 1e-4 per component: 0.1 mm, and about 0.0115° of rotation.
constexpr vantolin::core::QeshTolerances kTolerances{0.1, 0.0115};

void BM_QeshReduce255Bones3000Frames(benchmark::State& state) {
  // Fetched before the loop, so the first call's building of 1,530,000 keys is not timed.
  const qesh::QeshAnimation& a = animation();
  // Declared outside the loop because the counters read the last reduction's statistics.
  vantolin::core::KeyReduction r;
  for (auto _ : state) {
    r = vantolin::core::reduce_qesh_animation(a, {}, kTolerances);
    benchmark::DoNotOptimize(r);
  }
  state.counters["keys_before"] = double(r.stats.translationKeysBefore + r.stats.rotationKeysBefore);
  state.counters["keys_after"] = double(r.stats.translationKeysAfter + r.stats.rotationKeysAfter);
  state.counters["kept_whole"] = double(r.stats.channelsKeptWhole);
}
BENCHMARK(BM_QeshReduce255Bones3000Frames)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(kRuns);

// The same animation as a .glb: a node per bone, a translation and a rotation channel each.
std::vector<std::uint8_t> animation_glb() {
  const Motion& m = motion();
  std::vector<std::uint8_t> bin;
  // Appends n floats and returns the byte offset where they start. Only 4-byte floats go in, so
  // each offset is a multiple of 4, as glTF asks of float accessors.
  const auto put = [&bin](const float* v, std::size_t n) {
    const std::size_t at = bin.size();
    bin.resize(at + 4 * n);
    std::memcpy(bin.data() + at, v, 4 * n);
    return at;
  };
  std::vector<float> times(kFrames);
  for (int f = 0; f < kFrames; ++f) times[f] = float(f) / 30;
  std::string views, accessors, nodes, channels, samplers;
  const auto view = [&](std::size_t offset, std::size_t bytes) {
    views += std::string(views.empty() ? "" : ",") + "{\"buffer\":0,\"byteOffset\":" + std::to_string(offset) +
             ",\"byteLength\":" + std::to_string(bytes) + "}";
  };
  // Number of accessors so far, used as the index of both the new accessor and its buffer view.
  // This holds only if exactly one view() precedes each accessor(): times get 0, bone b's
  // translations 1 + 2b and its rotations 2 + 2b.
  int count = 0;
  const auto accessor = [&](const std::string& type, int n, const std::string& extra) {
    accessors += std::string(accessors.empty() ? "" : ",") + "{\"bufferView\":" + std::to_string(count) +
                 ",\"componentType\":5126,\"count\":" + std::to_string(n) + ",\"type\":\"" + type + "\"" + extra + "}";
    return count++;
  };
  view(put(times.data(), kFrames), 4 * kFrames);
  // glTF requires min and max on the accessor that holds an animation's key times. All channels
  // share this one.
  const int input = accessor("SCALAR", kFrames, ",\"min\":[0],\"max\":[" + std::to_string(times.back()) + "]");
  std::vector<float> xyzw(4 * kFrames);
  for (int b = 0; b < kBones; ++b) {
    nodes += std::string(b ? "," : "") + "{\"name\":\"bone" + std::to_string(b) + "\"}";
    view(put(&m.translations[3 * std::size_t(b) * kFrames], 3 * kFrames), 12 * kFrames);
    const int t = accessor("VEC3", kFrames, "");
    for (int f = 0; f < kFrames; ++f) {
      const float* q = &m.rotations[4 * (std::size_t(b) * kFrames + f)];
      // QESH order w, x, y, z becomes glTF order x, y, z, w. The buffer is reused for each bone,
      // and every element is overwritten before put() copies it.
      xyzw[4 * f] = q[1], xyzw[4 * f + 1] = q[2], xyzw[4 * f + 2] = q[3], xyzw[4 * f + 3] = q[0];
    }
    view(put(xyzw.data(), 4 * kFrames), 16 * kFrames);
    const int r = accessor("VEC4", kFrames, "");
    for (const auto& [out, path] : {std::pair{t, "translation"}, std::pair{r, "rotation"}}) {
      // Equals the sampler's position in the samplers array, since translation is appended before
      // rotation: bone 3 has samplers 6 and 7. The accessor indices t and r always differ, so the
      // comparison is unambiguous.
      const int s = 2 * b + (out == r);
      samplers += std::string(samplers.empty() ? "" : ",") + "{\"input\":" + std::to_string(input) +
                  ",\"output\":" + std::to_string(out) + ",\"interpolation\":\"LINEAR\"}";
      channels += std::string(channels.empty() ? "" : ",") + "{\"sampler\":" + std::to_string(s) +
                  ",\"target\":{\"node\":" + std::to_string(b) + ",\"path\":\"" + path + "\"}}";
    }
  }
  std::string scene_nodes;
  for (int b = 0; b < kBones; ++b) scene_nodes += std::string(b ? "," : "") + std::to_string(b);
  // The JSON records bin.size(), so it must be put together after the last put() and before bin is
  // moved into the container.
  std::string json = "{\"asset\":{\"version\":\"2.0\"},\"scene\":0,\"scenes\":[{\"nodes\":[" + scene_nodes +
                     "]}],\"nodes\":[" + nodes + "],\"animations\":[{\"channels\":[" + channels + "],\"samplers\":[" +
                     samplers + "]}],\"accessors\":[" + accessors + "],\"bufferViews\":[" + views +
                     "],\"buffers\":[{\"byteLength\":" + std::to_string(bin.size()) + "}]}";
  return vantolin::bench::glb_container(std::move(json), std::move(bin));
}

struct ResampleTimes {
  std::vector<double> seconds;
  double keys_before = 0, keys_after = 0;
  // Empty when the times can be used; otherwise the message the benchmark is skipped with.
  std::string error;
};

const ResampleTimes& resample_times() {
  // Node is started on the first call only; later repetitions read the stored result, a failure
  // included.
  static const ResampleTimes t = [] {
    ResampleTimes out;
    const fs::path root = VANTOLIN_SOURCE_DIR;
    static const vantolin::bench::ScratchDir scratch("vantolin-qesh-ops-bench");
    const fs::path& dir = scratch.path();
    const std::vector<std::uint8_t> glb = animation_glb();
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before node opens it.
    std::ofstream(dir / "anim.glb", std::ios::binary)
        .write(reinterpret_cast<const char*>(glb.data()), std::streamsize(glb.size()));
    const std::string cmd = "node '" + (root / "benchmarks/qesh_resample.mjs").string() + "' '" +
                            (root / ".deps/npm").string() + "' '" + (dir / "anim.glb").string() + "' " +
                            std::to_string(kRuns);
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) {
      out.error = "node did not start";
      return out;
    }
    char line[256];
    while (std::fgets(line, sizeof line, p)) {
      double s = 0, a = 0, b = 0;
      // Lines that match neither pattern are ignored. Times are kept in printed order, and the
      // last keys line wins.
      if (std::sscanf(line, "resample %lf", &s) == 1) out.seconds.push_back(s);
      if (std::sscanf(line, "keys %lf %lf", &a, &b) == 2) out.keys_before = a, out.keys_after = b;
    }
    // pclose waits for node and gives its exit status. Requiring at least one time also keeps the
    // modulo in the benchmark from dividing by zero.
    if (pclose(p) != 0 || out.seconds.empty())
      out.error = "node with @gltf-transform (scripts/install-deps.sh) did not run";
    return out;
  }();
  return t;
}

// Each repetition reports node's next run.
void BM_GltfTransformResample255Bones3000Frames(benchmark::State& state) {
  const ResampleTimes& t = resample_times();
  if (!t.error.empty()) {
    state.SkipWithError(t.error.c_str());
    return;
  }
  // Static because the function is called anew for each repetition: the five repetitions take
  // times 0 to 4, and the modulo wraps round if node printed fewer.
  static std::size_t next = 0;
  for (auto _ : state) state.SetIterationTime(t.seconds[next++ % t.seconds.size()]);
  state.counters["keys_before"] = t.keys_before;
  state.counters["keys_after"] = t.keys_after;
}
// The fixed iteration count stops the library from making trial calls to choose one, which would
// use up node's times. UseManualTime makes it report the value given to SetIterationTime.
BENCHMARK(BM_GltfTransformResample255Bones3000Frames)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(kRuns);

// A grid of quads, as large as 16-bit edge indices allow (two edges a quad): smooth but for a
// flat band, sharp every eighth row, a UV seam down the middle, a colour per corner (held per loop).
qesh::QeshModel quad_grid(int cols, int rows, int seed) {
  qesh::QeshModel m;
  const int w = cols + 1;
  // Row-major corner index. With 180 columns w is 181, so corner (2, 1) is 183.
  const auto corner = [w](int i, int j) { return j * w + i; };
  for (int j = 0; j <= rows; ++j)
    for (int i = 0; i <= cols; ++i)
      m.corners.insert(m.corners.end(),
                       {float(i) / 64, float(j) / 64, float(std::sin(0.1 * i + seed) * std::cos(0.07 * j)) / 8});
  // Edge index by starting corner: right leads to (i + 1, j), up to (i, j + 1). The last column of
  // right and the last row of up stay 0 and are not read.
  std::vector<int> right((cols + 1) * (rows + 1)), up((cols + 1) * (rows + 1));
  // Stores the lower corner first and returns the new edge's index. Indices must fit 16 bits: 180
  // × 181 quads give 32,760 + 32,761 = 65,521 edges, while 181 × 182 would give 66,247.
  const auto add_edge = [&m](int a, int b) {
    m.edges.insert(m.edges.end(), {std::uint16_t(std::min(a, b)), std::uint16_t(std::max(a, b))});
    return int(m.edges.size() / 2 - 1);
  };
  std::vector<std::uint8_t> sharp;
  // A sharp flag is pushed with each edge, in the same order, so flag e belongs to edge e.
  // Changing the order of either loop is fine only if both pushes stay together.
  for (int j = 0; j <= rows; ++j)
    for (int i = 0; i < cols; ++i)
      right[corner(i, j)] = add_edge(corner(i, j), corner(i + 1, j)), sharp.push_back(j % 8 == 0);
  for (int j = 0; j < rows; ++j)
    for (int i = 0; i <= cols; ++i) up[corner(i, j)] = add_edge(corner(i, j), corner(i, j + 1)), sharp.push_back(0);
  std::vector<std::uint8_t> smooth;
  std::vector<float> uv;
  std::vector<std::uint8_t> color;
  for (int j = 0; j < rows; ++j) {
    for (int i = 0; i < cols; ++i) {
      const int a = corner(i, j), b = corner(i + 1, j), d = corner(i, j + 1);
      // Corners a, b, c, d: edges (a,b), (b,c), (c,d), (d,a).
      m.sideKinds.push_back(4);
      // The top edge is right[d], which the quad above uses as its bottom edge; neighbours thus
      // share edges instead of duplicating them.
      m.sideEdges.insert(m.sideEdges.end(), {std::uint16_t(right[a]), std::uint16_t(up[b]), std::uint16_t(right[d]),
                                             std::uint16_t(up[a])});
      // A running end offset, so side s spans offsets s to s + 1. The list must already hold its
      // first offset, as back() reads it.
      m.sideEdgeOffsets.push_back(m.sideEdgeOffsets.back() + 4);
      // Columns 7, 57, 107 and 157 are flat.
      smooth.push_back(i % 50 != 7);
      // Corners in the middle column get two UVs. With 180 columns, corner 90 has u = 0.25 from
      // the quad on its left and 0.75 from the one on its right.
      const float seam = i >= cols / 2 ? 0.5f : 0;
      // Visits a, b, c, d, the order of the side's edges, so loop values line up with sideEdges.
      for (const auto& [di, dj] : {std::pair{0, 0}, std::pair{1, 0}, std::pair{1, 1}, std::pair{0, 1}}) {
        uv.insert(uv.end(), {seam + float(i + di) / cols / 2, float(j + dj) / rows});
        color.insert(color.end(), {std::uint8_t(i + di), std::uint8_t(j + dj), 128, 255});
      }
    }
  }
  // Counts are taken from the filled arrays, so they cannot disagree with them. Loops number four
  // a quad: 130,320 for 180 × 181.
  m.cornerCount = std::uint32_t(m.corners.size() / 3);
  m.edgeCount = std::uint32_t(m.edges.size() / 2);
  m.sideCount = std::uint32_t(m.sideKinds.size());
  m.loopCount = m.sideEdgeOffsets.back();
  // The values parameter is auto so that one lambda takes both byte and float arrays. Each must
  // hold components values for every element of its domain.
  const auto add = [&m](qesh::AttributeDomain d, const char* name, std::uint32_t tag, std::uint32_t comps,
                        auto values) {
    qesh::QeshAttribute a;
    a.name = name, a.typeTag = tag, a.components = comps, a.values = std::move(values);
    m.attributes(d).insert(name, std::move(a));
  };
  add(qesh::AttributeDomain::Edge, "sharp", 8, 1, sharp);
  add(qesh::AttributeDomain::Side, "smooth", 8, 1, smooth);
  add(qesh::AttributeDomain::Loop, "UV", 9, 2, uv);
  add(qesh::AttributeDomain::Loop, "Color", 10, 4, color);
  return m;
}

// Two 180 × 181 grids: 65,160 quads (a single grid of 65,535 quads needs more edges than a
// model can address).
void BM_QeshTriangleMesh65160Quads(benchmark::State& state) {
  // The seeds shift the height wave, so the two grids differ in shape but not in connectivity.
  static const std::vector<qesh::QeshModel> grids = {quad_grid(180, 181, 1), quad_grid(180, 181, 2)};
  std::size_t vertices = 0;
  for (auto _ : state) {
    // Reset on each pass, so the counter reports one conversion of both grids and not a sum over
    // iterations.
    vertices = 0;
    for (const qesh::QeshModel& g : grids) {
      auto mesh = vantolin::core::qesh_to_triangle_mesh(g);
      vertices += mesh->vertexCount;
      benchmark::DoNotOptimize(mesh);
    }
  }
  state.counters["quads"] = double(grids[0].sideCount + grids[1].sideCount);
  state.counters["vertices"] = double(vertices);
}
BENCHMARK(BM_QeshTriangleMesh65160Quads)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(kRuns);

// Corners on a 256-wide sheet, a vertex each, four bones a corner out of 255 in a tree.
struct SkinSetup {
  qesh::QeshModel model;
  qesh::QeshSkeleton skeleton;
  vantolin::core::QeshTriangleMesh mesh;
};

SkinSetup skin_setup(std::uint32_t corners) {
  SkinSetup s;
  for (int b = 0; b < kBones; ++b) {
    qesh::QeshBone bone;
    bone.name = "bone" + std::to_string(b);
    // A binary tree in which parents come before their children: bones 1 and 2 hang from 0, bone
    // 254 from 126. The root's 0xFF cannot clash with a real index, as the highest is 254.
    bone.parentIndex = b == 0 ? 0xFF : std::uint8_t((b - 1) / 2);
    bone.translation = {0.01 * b, 0.1, 0};
    s.skeleton.bones.push_back(bone);
  }
  s.model.cornerCount = corners;
  std::vector<std::uint8_t> weights, indices;
  for (std::uint32_t c = 0; c < corners; ++c) {
    s.mesh.positions.insert(s.mesh.positions.end(), {float(c % 256) / 64, float(c / 256) / 64, 0});
    s.mesh.normals.insert(s.mesh.normals.end(), {0, 0, 1});
    // Vertex v is corner v, so its weights and bone indices start at 4 * v.
    s.mesh.vertexCorners.push_back(c);
    // The four weights add up to 255, the whole range of a byte.
    weights.insert(weights.end(), {128, 64, 48, 15});
    // Runs of 64 corners share the same four bones. The steps 0, 37, 74 and 111 are below 255, so
    // the four always differ: corner 16,000 gets bones 250, 32, 69 and 106.
    for (int k = 0; k < 4; ++k) indices.push_back(std::uint8_t((c / 64 + 37 * k) % kBones));
  }
  s.mesh.vertexCount = corners;
  qesh::QeshAttribute w, i;
  w.name = "Bone Weights", w.typeTag = 12, w.components = 4, w.values = weights;
  i.name = "Bone Indices", i.typeTag = 13, i.components = 4, i.values = indices;
  s.model.cornerAttributes.insert("Bone Weights", w);
  s.model.cornerAttributes.insert("Bone Indices", i);
  return s;
}

// Each iteration is one played frame: time to frame, pose, skin transforms, skinned vertices.
void pose_and_skin(benchmark::State& state, const SkinSetup& setup) {
  const qesh::QeshAnimation& a = animation();
  // Starts at 0 on each call, so every run plays the same frames from the beginning.
  double seconds = 0;
  for (auto _ : state) {
    const double frame = vantolin::core::qesh_frame_at_time(a, nullptr, seconds);
    const std::vector<QeshTransform> pose = vantolin::core::sample_qesh_pose(a, nullptr, frame);
    // Pose and skeleton are matched by bone index: both the tracks and the bones were made in
    // order from 0 to kBones - 1.
    const std::vector<QeshTransform> skins = vantolin::core::qesh_skin_transforms(setup.skeleton, pose);
    auto skinned = vantolin::core::skin_qesh_mesh(setup.model, setup.mesh, skins);
    benchmark::DoNotOptimize(skinned);
    // Half a frame at 30 frames a second, so every other iteration falls between two keys. The
    // 3,000 frames last 6,000 iterations.
    seconds += 1.0 / 60;
  }
  state.counters["corners"] = double(setup.model.cornerCount);
  // The flags multiply by the iterations, divide by the time and invert, giving seconds per
  // corner; the console's n suffix makes that nanoseconds. A frame of 1 ms over 65,535 corners
  // shows about 15.3n.
  state.counters["ns_per_vertex"] = benchmark::Counter(
      double(setup.model.cornerCount), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// 65,535 corners: as many as a model holds.
void BM_QeshPoseAndSkin65535Corners255Bones(benchmark::State& state) {
  // Static, so the repetitions share one setup.
  static const SkinSetup setup = skin_setup(65535);
  pose_and_skin(state, setup);
}
BENCHMARK(BM_QeshPoseAndSkin65535Corners255Bones)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(kRuns);

// 4,096, 16,384 and 65,535 corners, to show how the cost grows.
void BM_QeshPoseAndSkinSizes(benchmark::State& state) {
  // Not static, unlike the fixed-size benchmark: the first size would otherwise be used for all of
  // them.
  const SkinSetup setup = skin_setup(std::uint32_t(state.range(0)));
  pose_and_skin(state, setup);
}
BENCHMARK(BM_QeshPoseAndSkinSizes)->Arg(4096)->Arg(16384)->Arg(65535)->Unit(benchmark::kMillisecond)->UseRealTime();

// Two grids of 45 × 46, 90 × 91 and 180 × 181 quads: 4,140, 16,380 and 65,160 quads.
void BM_QeshTriangleMeshSizes(benchmark::State& state) {
  // With cols + 1 rows, 180 is the largest value whose edges still fit 16-bit indices.
  const int cols = int(state.range(0));
  const std::vector<qesh::QeshModel> grids = {quad_grid(cols, cols + 1, 1), quad_grid(cols, cols + 1, 2)};
  for (auto _ : state)
    for (const qesh::QeshModel& g : grids) {
      auto mesh = vantolin::core::qesh_to_triangle_mesh(g);
      benchmark::DoNotOptimize(mesh);
    }
  const double quads = double(grids[0].sideCount + grids[1].sideCount);
  state.counters["quads"] = quads;
  // Time per quad over both grids together, worked out like ns_per_vertex; a flat value across the
  // sizes means linear cost.
  state.counters["ns_per_quad"] =
      benchmark::Counter(quads, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_QeshTriangleMeshSizes)->Arg(45)->Arg(90)->Arg(180)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
