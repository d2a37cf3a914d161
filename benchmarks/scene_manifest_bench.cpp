// One material edit per dragged frame: apply_material_edits on a 5,000-node, 500-material scene.json,
// beside node's JSON.parse + JSON.stringify of the same text, timed inside node.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "benchmarks/scratch_dir.h"
#include "vantolin-core/model/scene/manifest.h"
#include "vantolin-core/model/scene/material_edit.h"

namespace {

namespace fs = std::filesystem;
using namespace vantolin::core;

// Times a single material property change on a parsed scene document, and sets it against a full
// parse and stringify of the same text in node. Both sides start from scene_text, built once and
// then shared. The edit benchmark leaves its own timings in g_edit_seconds, and the node
// benchmark, registered after it, reads them for the ratio of the two medians. The node process
// runs once, and each repetition reports one of its results.
constexpr int kRuns = 15;

const std::string& scene_text() {
  static const std::string text = [] {
    std::string s = R"({"manifestVersion":9,"generator":"bench","sceneName":"big","assets":{"meshes":[)";
    // Mesh i uses material i, and the nodes below cycle through the 500 meshes, so each material
    // is reached by ten nodes.
    for (int i = 0; i < 500; ++i) {
      s += (i ? "," : "") + std::string(R"({"id":"mesh_)") + std::to_string(i) + R"(","file":"mesh_)" +
           std::to_string(i) + R"(.qesh","kind":"static","vertexCount":1200,"triCount":2000,"hasUVs":true,)" +
           R"("bounds":{"min":[-1.5,-1.25,0.0],"max":[1.5,1.25,2.75]},"material":"mat_)" + std::to_string(i) + "\"}";
    }
    s += R"(],"materials":[)";
    for (int i = 0; i < 500; ++i) {
      s += (i ? "," : "") + std::string(R"({"id":"mat_)") + std::to_string(i) +
           R"(","color":[0.8,0.7,0.6],"specularColor":[1.0,1.0,1.0],"shininess":32.0,"halfLambert":0.25,)" +
           R"("cullMode":"back","textureSlots":[{"kind":"diffuse","texture":"tex_)" + std::to_string(i % 50) + "\"}]}";
    }
    s += R"(],"textures":[)";
    for (int i = 0; i < 50; ++i) {
      s += (i ? "," : "") + std::string(R"({"id":"tex_)") + std::to_string(i) + R"(","path":"tex_)" +
           std::to_string(i) + R"(.zorb","embedded":true})";
    }
    s += R"(]},"nodes":[)";
    for (int i = 0; i < 5000; ++i) {
      // The first ten nodes are roots with parent -1, and node i after them hangs under i / 10, so
      // node 25 has parent 2. A parent's index is always below its child's, which rules out
      // cycles.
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

// Takes a copy, so sorting leaves the caller's order alone. For an even count it returns the upper
// of the two middle values, such as the third of four; an empty list gives 0.
double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Seconds per edit, gathered over all repetitions: 20 iterations times 15 runs make 300 samples.
std::vector<double> g_edit_seconds;

void BM_SceneMaterialEdit(benchmark::State& state) {
  auto doc = read_manifest_text(scene_text());
  if (!doc) {
    state.SkipWithError(doc.error().c_str());
    return;
  }
  int frame = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    // The value alternates between 40 and 41 and the scene starts at 32, so each frame differs
    // from the one before. A constant value would leave nothing to change from the second frame
    // on, and an edit that reports no change counts as an error below.
    auto changed = apply_material_edits(*doc, "mat_250", "shininess", MaterialValue::number(40 + (frame++ % 2)));
    g_edit_seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (!changed || !*changed) state.SkipWithError("the edit did not happen");
  }
  state.counters["bytes"] = static_cast<double>(scene_text().size());
}
BENCHMARK(BM_SceneMaterialEdit)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20)->Repetitions(kRuns);

// node's JSON.parse + JSON.stringify of the same text, each run timed inside one node process.
const std::vector<double>& node_seconds() {
  static const std::vector<double> times = [] {
    std::vector<double> t;
    const vantolin::bench::ScratchDir scratch("vantolin-scene-bench");
    const fs::path& dir = scratch.path();
    std::ofstream(dir / "scene.json") << scene_text();
    // Twenty untimed rounds warm up the engine first. Each printed run is then the mean of 20
    // timed rounds, converted from nanoseconds to seconds, the unit SetIterationTime takes.
    std::ofstream(dir / "run.js")
        << "const text=require('fs').readFileSync(process.argv[2],'utf8');const runs=+process.argv[3];\n"
           "for(let w=0;w<20;w++)JSON.stringify(JSON.parse(text));\n"
           "for(let r=0;r<runs;r++){let total=0;for(let k=0;k<20;k++){const s=process.hrtime.bigint();\n"
           "JSON.stringify(JSON.parse(text));total+=Number(process.hrtime.bigint()-s);}\n"
           "console.log('run '+(total/20/1e9));}\n";
    const std::string cmd =
        "node '" + (dir / "run.js").string() + "' '" + (dir / "scene.json").string() + "' " + std::to_string(kRuns);
    // popen starts a shell, so it can succeed even when node is not installed; that case shows up
    // in the exit status from pclose.
    if (FILE* p = popen(cmd.c_str(), "r")) {
      char word[16];
      double value;
      while (std::fscanf(p, "%15s %lf", word, &value) == 2) t.push_back(value);
      // Drops partial results of a failed process, so the caller's count check rejects them.
      if (pclose(p) != 0) t.clear();
    }
    return t;
  }();
  return times;
}

void BM_NodeJsonParseStringify(benchmark::State& state) {
  // Static because each repetition calls this function anew: the third repetition reports runs[2].
  static std::size_t next = 0;
  const std::vector<double>& runs = node_seconds();
  if (runs.size() != static_cast<std::size_t>(kRuns)) {
    state.SkipWithError("node did not run");
    return;
  }
  for (auto _ : state) state.SetIterationTime(runs[next++ % runs.size()]);
  // Below 1 the edit is faster than node's round trip. If the edit benchmark was filtered out, the
  // first median is 0 and so is the counter.
  state.counters["edit_over_node"] = median(g_edit_seconds) / median(runs);
}
BENCHMARK(BM_NodeJsonParseStringify)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(kRuns);

}  // namespace
