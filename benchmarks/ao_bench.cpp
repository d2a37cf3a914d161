// Benchmarks of the AO bake on a generated 100k-triangle model: one frame's 400,000-unit step, and
// the nearest-hit rays beside Embree 3's rtcIntersect1 on one thread over the same rays.
#include <benchmark/benchmark.h>
#include <embree3/rtcore.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "vantolin-core/image/ao/bake.h"
#include "ao_ground.h"
#include "vantolin-core/image/ao/bvh.h"

namespace {

namespace core = vantolin::core;

constexpr std::uint32_t kTexture = 1024;
constexpr double kSamples = 32;
constexpr double kDistance = 0.1;  // the image settings' default reach
constexpr std::uint64_t kFrameBudget = 400000;

const std::shared_ptr<const core::AoGeometry>& model() { return vantolin::bench::rolling_ground(); }

struct Ray {
  core::AoVec3 origin, direction;
};

// Rays as the bake casts them: from biased points on the triangles, cosine-weighted about the
// face normal, as far as the bake's reach. In bake order, ten points a triangle, 32 rays a point
// from a turned Hammersley pattern; or scattered, one ray from each of a million random points.
struct RaySet {
  std::vector<Ray> rays;
  double reach = 0;
};

// For each chosen triangle this builds a frame of the unit normal n and two tangents t and bt,
// picks points on the triangle and turns sample pairs into directions about n. The seed is fixed,
// so each run casts the same rays. The model must have triangles, none of them without area, as
// the normal is divided by its length.
RaySet make_rays(bool scattered) {
  const auto& g = *model();
  const double diag = core::bounding_diagonal(g.positions);
  RaySet out;
  out.reach = kDistance * diag;
  // Origins are lifted off the surface by this much along the normal so that a ray does not hit
  // the triangle it starts from. With a diagonal of 10 the reach is 1 and the lift 0.0001.
  const double bias = diag * 0.00001;
  const auto pattern = core::hammersley_points(32);
  std::mt19937 rng(42);
  std::uniform_real_distribution<double> u(0, 1);
  std::uniform_int_distribution<std::size_t> pick(0, g.triangle_count() - 1);
  // In bake order: runs of 64 consecutive triangles from 52 places spread over the model.
  const std::size_t spacing = g.triangle_count() / 52;
  // The size is checked once per triangle. In bake order a triangle adds 320 rays, so the loop
  // stops after 3,277 triangles with 1,048,640 rays, which takes 52 runs of 64, the last one
  // partial. Scattered, it stops at exactly 1,048,576.
  for (std::size_t k = 0; out.rays.size() < (1u << 20); ++k) {
    // With 100,352 triangles the spacing is 1,929, so k = 130 is the third triangle of the third
    // run: 2 × 1,929 + 2 = 3,860.
    const std::size_t tri = scattered ? pick(rng) : (k / 64 * spacing + k % 64) % g.triangle_count();
    // Positions are not indexed: nine floats a triangle, x, y and z of its three corners.
    const float* c = g.positions.data() + 9 * tri;
    const double e1[3] = {c[3] - c[0], c[4] - c[1], c[5] - c[2]}, e2[3] = {c[6] - c[0], c[7] - c[1], c[8] - c[2]};
    double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
    const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (double& v : n) v /= len;
    // A helper axis well away from the normal, x or else y, because the cross product below would
    // shrink to nothing if the two were parallel.
    const double h[3] = {std::fabs(n[0]) < 0.9 ? 1.0 : 0.0, std::fabs(n[0]) < 0.9 ? 0.0 : 1.0, 0};
    double t[3] = {n[1] * h[2] - n[2] * h[1], n[2] * h[0] - n[0] * h[2], n[0] * h[1] - n[1] * h[0]};
    const double tl = std::sqrt(t[0] * t[0] + t[1] * t[1] + t[2] * t[2]);
    for (double& v : t) v /= tl;
    const double bt[3] = {n[1] * t[2] - n[2] * t[1], n[2] * t[0] - n[0] * t[2], n[0] * t[1] - n[1] * t[0]};
    for (int point = 0; point < (scattered ? 1 : 10); ++point) {
      double a = u(rng), b = u(rng);
      // Folds the half of the unit square outside the triangle back into it, keeping the points
      // evenly spread: 0.8 and 0.6 become 0.2 and 0.4.
      if (a + b > 1) a = 1 - a, b = 1 - b;
      const double turn = u(rng);
      for (int s = 0; s < (scattered ? 1 : 32); ++s) {
        // One turn is shared by all the rays of a point, which rotates the pattern without
        // changing its spacing. fmod wraps the sum: 0.8 + 0.5 gives 0.3 of a circle.
        const double phi = 6.283185307179586 * std::fmod((scattered ? u(rng) : pattern[s][0]) + turn, 1.0);
        // Square roots give the cosine weighting and a unit direction, as r² + z² = 1: s1 = 0.36
        // gives r = 0.6 and z = 0.8. Unit length is what lets hit distances be compared with the
        // reach.
        const double s1 = scattered ? u(rng) : pattern[s][1], r = std::sqrt(s1), z = std::sqrt(1 - s1);
        Ray ray;
        for (int i = 0; i < 3; ++i) {
          ray.origin[i] = c[i] + a * e1[i] + b * e2[i] + bias * n[i];
          ray.direction[i] = t[i] * std::cos(phi) * r + bt[i] * std::sin(phi) * r + n[i] * z;
        }
        out.rays.push_back(ray);
      }
    }
  }
  return out;
}

// Both sets are made on the first call, whichever is asked for, and then kept, so the hierarchy
// here and Embree are given the same rays.
const RaySet& rays(bool scattered) {
  static const RaySet in_order = make_rays(false), spread = make_rays(true);
  return scattered ? spread : in_order;
}

// Times bake steps alone: make() spends the first run on the build, and a job that has left the
// Bake phase is replaced with the clock paused.
void BM_AoBakeStep(benchmark::State& state) {
  const auto make = [] {
    auto job = core::AoBakeJob::create(model(), kTexture, kTexture, kDistance, kSamples);
    job->run(kFrameBudget);  // Build
    return std::move(job).value();
  };
  core::AoBakeJob job = make();
  std::uint64_t rays = 0, units = 0;
  for (auto _ : state) {
    const std::uint64_t before = job.rays_cast();
    units += job.run(kFrameBudget);
    // rays_cast is a running total of the job, so the step's share must be taken before the job is
    // replaced below.
    rays += job.rays_cast() - before;
    if (job.phase() != core::AoPhase::Bake) {
      state.PauseTiming();
      job = make();
      state.ResumeTiming();
    }
  }
  state.counters["units/step"] = benchmark::Counter(double(units) / double(state.iterations()));
  state.counters["rays/s"] = benchmark::Counter(double(rays), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AoBakeStep)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AoBvhBuild(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(core::Bvh::build(model()->positions));
}
BENCHMARK(BM_AoBvhBuild)->Unit(benchmark::kMillisecond)->UseRealTime();

// How the hierarchy's build grows: grounds of 56², 112² and 224² quads; items are triangles.
void BM_AoBvhBuildSizes(benchmark::State& state) {
  const auto grid = std::uint32_t(state.range(0));
  // The largest ground is the model the other benchmarks use; the smaller ones are made here,
  // before the timing.
  const auto ground = grid == 224 ? model() : vantolin::bench::rolling_ground_of(grid);
  for (auto _ : state) benchmark::DoNotOptimize(core::Bvh::build(ground->positions));
  // Lets the benchmark report triangles a second, which would stay level across the sizes if the
  // build grew in step with the triangle count.
  state.SetItemsProcessed(state.iterations() * std::int64_t(ground->triangle_count()));
}
BENCHMARK(BM_AoBvhBuildSizes)
    ->ArgName("grid")
    ->Arg(56)
    ->Arg(112)
    ->Arg(224)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A frame's bake step on the same grounds and a texture of 1024² (the bake's steps are bounded
// by the budget, so the rays a second are what grows or not with the model).
void BM_AoBakeStepSizes(benchmark::State& state) {
  const auto grid = std::uint32_t(state.range(0));
  const auto ground = grid == 224 ? model() : vantolin::bench::rolling_ground_of(grid);
  const auto make = [&] {
    auto job = core::AoBakeJob::create(ground, kTexture, kTexture, kDistance, kSamples);
    job->run(kFrameBudget);  // Build
    return std::move(job).value();
  };
  core::AoBakeJob job = make();
  std::uint64_t rays = 0;
  for (auto _ : state) {
    const std::uint64_t before = job.rays_cast();
    job.run(kFrameBudget);
    rays += job.rays_cast() - before;
    if (job.phase() != core::AoPhase::Bake) {
      state.PauseTiming();
      job = make();
      state.ResumeTiming();
    }
  }
  state.counters["rays/s"] = benchmark::Counter(double(rays), benchmark::Counter::kIsRate);
  state.counters["triangles"] = double(ground->triangle_count());
}
BENCHMARK(BM_AoBakeStepSizes)
    ->ArgName("grid")
    ->Arg(56)
    ->Arg(112)
    ->Arg(224)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_AoNearestHit(benchmark::State& state) {
  const auto& g = *model();
  const RaySet& set = rays(state.range(0) != 0);
  const core::Bvh bvh = core::Bvh::build(g.positions);
  // The caller supplies the traversal stack, so one array serves all the rays.
  std::uint32_t stack[core::kBvhStackEntries];
  std::uint64_t hits = 0;
  for (auto _ : state) {
    for (const Ray& r : set.rays)
      hits += bvh.nearest_hit(g.positions, r.origin, r.direction, set.reach, stack) < set.reach;
  }
  state.counters["rays/s"] =
      benchmark::Counter(double(set.rays.size()) * double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["hit share"] = double(hits) / double(set.rays.size() * state.iterations());
}
BENCHMARK(BM_AoNearestHit)->ArgName("scattered")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Holds the same triangles as the model in an Embree scene, owned from construction to
// destruction.
struct EmbreeScene {
  RTCDevice device = nullptr;
  RTCScene scene = nullptr;
  EmbreeScene() {
    const auto& g = *model();
    device = rtcNewDevice("threads=1");
    scene = rtcNewScene(device);
    RTCGeometry geom = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_TRIANGLE);
    const std::size_t n = g.triangle_count();
    auto* v = static_cast<float*>(
        rtcSetNewGeometryBuffer(geom, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, 3 * sizeof(float), 3 * n));
    std::copy(g.positions.begin(), g.positions.begin() + std::ptrdiff_t(9 * n), v);
    auto* idx = static_cast<unsigned*>(
        rtcSetNewGeometryBuffer(geom, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, 3 * sizeof(unsigned), n));
    // Corners are not shared, so the indices simply count up: triangle 2 uses vertices 6, 7 and 8.
    for (unsigned i = 0; i < 3 * n; ++i) idx[i] = i;
    // The order matters: the geometry is committed once its buffers are filled, and the scene,
    // which builds Embree's hierarchy, after the geometry is attached. The scene holds its own
    // reference, so ours can be released in between.
    rtcCommitGeometry(geom);
    rtcAttachGeometry(scene, geom);
    rtcReleaseGeometry(geom);
    rtcCommitScene(scene);
  }
  ~EmbreeScene() {
    rtcReleaseScene(scene);
    rtcReleaseDevice(device);
  }
  float nearest(const Ray& r, float limit) const {
    RTCIntersectContext context;
    rtcInitIntersectContext(&context);
    RTCRayHit hit{};
    hit.ray.org_x = float(r.origin[0]), hit.ray.org_y = float(r.origin[1]), hit.ray.org_z = float(r.origin[2]);
    hit.ray.dir_x = float(r.direction[0]), hit.ray.dir_y = float(r.direction[1]), hit.ray.dir_z = float(r.direction[2]);
    hit.ray.tnear = 0;
    hit.ray.tfar = limit;
    hit.ray.mask = 0xFFFFFFFFu;
    // Embree leaves this field alone on a miss, so it must start as invalid; the zero from the
    // initialiser would read as a hit on geometry 0.
    hit.hit.geomID = RTC_INVALID_GEOMETRY_ID;
    rtcIntersect1(scene, &context, &hit);
    // On a hit Embree shortens tfar to the hit distance. A miss returns the limit, so callers can
    // test for a hit with "< limit".
    return hit.hit.geomID == RTC_INVALID_GEOMETRY_ID ? limit : hit.ray.tfar;
  }
};

void BM_AoEmbreeIntersect1(benchmark::State& state) {
  // Built once before any timing and shared by both ray orders.
  static const EmbreeScene embree;
  const RaySet& set = rays(state.range(0) != 0);
  const float limit = float(set.reach);
  std::uint64_t hits = 0;
  for (auto _ : state) {
    for (const Ray& r : set.rays) hits += embree.nearest(r, limit) < limit;
  }
  state.counters["rays/s"] =
      benchmark::Counter(double(set.rays.size()) * double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["hit share"] = double(hits) / double(set.rays.size() * state.iterations());
  // How often the two agree on the nearest hit, to a part in ten thousand of the reach.
  const auto& g = *model();
  const core::Bvh bvh = core::Bvh::build(g.positions);
  std::uint32_t stack[core::kBvhStackEntries];
  std::size_t agree = 0;
  // Every sixteenth ray is compared, after the timed loop. The divisor below rounds up to match:
  // 33 rays give indices 0, 16 and 32, and (33 + 15) / 16 = 3.
  for (std::size_t i = 0; i < set.rays.size(); i += 16) {
    const Ray& r = set.rays[i];
    const double ours = bvh.nearest_hit(g.positions, r.origin, r.direction, set.reach, stack);
    agree += std::fabs(ours - embree.nearest(r, limit)) < 1e-4 * set.reach;
  }
  state.counters["agreement"] = double(agree) / double((set.rays.size() + 15) / 16);
}
BENCHMARK(BM_AoEmbreeIntersect1)->ArgName("scattered")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
