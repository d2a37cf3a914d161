// Resident memory of reading a scene.json of 100,000 nodes: read_manifest_text (the value,
// its source records and the model) in a child process, beside node's JSON.parse of the
// same file. Each figure is the peak resident size minus the size just before the read.
// The time of the same read, and of writing it back, beside node's JSON.parse.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "benchmarks/scratch_dir.h"
#include "vantolin-core/common/json/json_writer.h"
#include "vantolin-core/model/scene/manifest.h"

namespace {

using namespace vantolin::core;

constexpr int kNodes = 100'000;

const std::string& scene_text() {
  static const std::string text = [] {
    std::string s = R"({"manifestVersion":9,"generator":"bench","sceneName":"big","assets":{"meshes":[)";
    for (int i = 0; i < 500; ++i) {
      s += (i ? "," : "") + std::string(R"({"id":"mesh_)") + std::to_string(i) + R"(","file":"mesh_)" +
           std::to_string(i) + R"(.qesh","kind":"static","vertexCount":1200,"triCount":2000,"hasUVs":true,)" +
           R"("bounds":{"min":[-1.5,-1.25,0.0],"max":[1.5,1.25,2.75]},"material":"mat_0"})";
    }
    s += R"(],"materials":[{"id":"mat_0","color":[0.8,0.7,0.6],"shininess":32.0}],"textures":[]},"nodes":[)";
    for (int i = 0; i < kNodes; ++i) {
      s += (i ? "," : "") + std::string(R"({"i":)") + std::to_string(i) + R"(,"n":"node_)" + std::to_string(i) +
           R"(","type":"mesh","mesh":"mesh_)" + std::to_string(i % 500) +
           R"(","t":[1.25,-2.5,0.125],"r":[0.0,0.0,0.7071068,0.7071068],"s":[1.0,1.0,1.0],"p":)" +
           std::to_string(i < 10 ? -1 : i / 10) + "}";
    }
    s += "]}";
    return s;
  }();
  return text;
}

// A /proc/self/status field in kB.
long status_kb(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(field) + ":";
  while (std::getline(status, line))
    if (line.rfind(prefix, 0) == 0) return std::stol(line.substr(prefix.size()));
  return -1;
}

// The peak resident growth of one read, in bytes, measured in a child: -1 when it failed.
double child_read_growth() {
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) return -1;
  const pid_t child = ::fork();
  if (child == 0) {
    std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from here
    const long before = status_kb("VmRSS");
    const bool read = read_manifest_text(scene_text()).ok();
    const double growth = read ? static_cast<double>(status_kb("VmHWM") - before) * 1024 : -1;
    [[maybe_unused]] const auto written = ::write(pipe_ends[1], &growth, sizeof growth);
    ::_exit(0);
  }
  ::close(pipe_ends[1]);
  double growth = -1;
  if (child < 0 || ::read(pipe_ends[0], &growth, sizeof growth) != sizeof growth) growth = -1;
  ::close(pipe_ends[0]);
  if (child > 0) ::waitpid(child, nullptr, 0);
  return growth;
}

void report(benchmark::State& state, double growth) {
  state.counters["resident_MB"] = growth / 1e6;
  state.counters["file_MB"] = static_cast<double>(scene_text().size()) / 1e6;
  state.counters["times_file"] = growth / static_cast<double>(scene_text().size());
}

void BM_SceneJsonResident(benchmark::State& state) {
  scene_text();  // made before the child, so its pages are not counted
  double growth = -1;
  for (auto _ : state) growth = child_read_growth();
  if (growth < 0) state.SkipWithError("the child did not read the manifest");
  report(state, growth);
}
BENCHMARK(BM_SceneJsonResident)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

// node's JSON.parse of the same file, measured the same way inside node.
void BM_NodeJsonParseResident(benchmark::State& state) {
  static const vantolin::bench::ScratchDir dir("vantolin-scene-memory-bench");
  const std::string file = (dir.path() / "scene.json").string();
  std::ofstream(file) << scene_text();
  const std::string script =
      "const t=require('fs').readFileSync(process.argv[1],'utf8');"
      "const before=process.memoryUsage().rss;const v=JSON.parse(t);"
      "console.log(process.resourceUsage().maxRSS*1024-before, v.nodes.length);";
  double growth = -1;
  for (auto _ : state) {
    growth = -1;
    if (FILE* p = ::popen(("node -e \"" + script + "\" '" + file + "'").c_str(), "r")) {
      double bytes = 0, nodes = 0;
      if (std::fscanf(p, "%lf %lf", &bytes, &nodes) == 2 && nodes == kNodes) growth = bytes;
      if (::pclose(p) != 0) growth = -1;
    }
  }
  if (growth < 0) state.SkipWithError("node did not run");
  report(state, growth);
}
BENCHMARK(BM_NodeJsonParseResident)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

void BM_SceneJsonRead(benchmark::State& state) {
  const std::string& text = scene_text();
  for (auto _ : state) {
    auto doc = read_manifest_text(text);
    if (!doc) state.SkipWithError(doc.error().c_str());
    benchmark::DoNotOptimize(doc);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_SceneJsonRead)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5);

// The untouched document written back: it must give the file again.
void BM_SceneJsonWriteBack(benchmark::State& state) {
  auto doc = read_manifest_text(scene_text());
  if (!doc) {
    state.SkipWithError(doc.error().c_str());
    return;
  }
  const JsonValue root(doc->root);
  for (auto _ : state) {
    std::string out = json_to_string_preserving(root, &doc->source);
    if (out != scene_text()) state.SkipWithError("the write-back differs from the file");
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_SceneJsonWriteBack)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5);

// node's JSON.parse of the same text, timed inside node.
void BM_NodeJsonParseTime(benchmark::State& state) {
  static const vantolin::bench::ScratchDir dir("vantolin-scene-time-bench");
  const std::string file = (dir.path() / "scene.json").string();
  std::ofstream(file) << scene_text();
  const std::string script =
      "const t=require('fs').readFileSync(process.argv[1],'utf8');for(let w=0;w<3;w++)JSON.parse(t);"
      "const s=process.hrtime.bigint();const v=JSON.parse(t);"
      "console.log(Number(process.hrtime.bigint()-s)/1e9, v.nodes.length);";
  for (auto _ : state) {
    double seconds = -1, nodes = 0;
    if (FILE* p = ::popen(("node -e \"" + script + "\" '" + file + "'").c_str(), "r")) {
      if (std::fscanf(p, "%lf %lf", &seconds, &nodes) != 2 || nodes != kNodes) seconds = -1;
      if (::pclose(p) != 0) seconds = -1;
    }
    if (seconds < 0) {
      state.SkipWithError("node did not run");
      return;
    }
    state.SetIterationTime(seconds);
  }
}
BENCHMARK(BM_NodeJsonParseTime)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(5);

}  // namespace
