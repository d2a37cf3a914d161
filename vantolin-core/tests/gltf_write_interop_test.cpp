// Written GLB files against independent readers: the Khronos glTF validator, glTF-Transform
// (attribute values) and Blender's importer (mesh, polygon, vertex, image, material and
// object counts), on the sample models, their embedded copies, quantised gltfpack outputs
// and the million-triangle grid.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <vector>

#include "foundation/tests/node_tool.h"
#include "vantolin-core/model/gltf/read/read.h"
#include "vantolin-core/model/gltf/write/write.h"
#include "vantolin-core/common/json/json_reader.h"
#include "vantolin-core/tests/gltf_fixture.h"
#include "vantolin-core/tests/gltf_samples.h"
#include "vantolin-core/tests/grid_glb.h"
#include "vantolin-core/tests/interop_tools.h"

namespace vantolin::core {
namespace {

namespace fs = std::filesystem;
using testing::fields;
using testing::flat_name;
using testing::kNpm;
using testing::kSamples;
using testing::read_file;
using testing::run;
using testing::split_lines;

// Input: the npm folder, then one file a line. Per file: the number of errors, then the
// error codes and the other codes, each sorted and comma-separated.
constexpr std::string_view kValidateScript = R"(
import { createRequire } from 'module';
import fs from 'fs';
const lines = fs.readFileSync(process.argv[2], 'utf8').split('\n').filter(Boolean);
const validator = createRequire(lines.shift() + '/')('gltf-validator');
for (const file of lines) {
  const r = await validator.validateBytes(new Uint8Array(fs.readFileSync(file)), { maxIssues: 0 });
  const codes = (keep) => [...new Set(r.issues.messages.filter(keep).map(m => m.code))].sort().join(',');
  console.log([r.issues.numErrors, codes(m => m.severity === 0), codes(m => m.severity !== 0)].join('\t'));
}
)";

// Input: the npm folder, then "in<TAB>out" a line. Both read by glTF-Transform; every
// primitive attribute, morph target attribute and index list of the output must hold the
// input's values (matched by mesh, primitive, target and semantic). Prints one line a pair.
constexpr std::string_view kCompareScript = R"(
import { createRequire } from 'module';
import fs from 'fs';
const lines = fs.readFileSync(process.argv[2], 'utf8').split('\n').filter(Boolean);
const require = createRequire(lines.shift() + '/');
const { NodeIO, Logger } = require('@gltf-transform/core');
const { ALL_EXTENSIONS } = require('@gltf-transform/extensions');
const io = new NodeIO().setLogger(new Logger(Logger.Verbosity.SILENT)).registerExtensions(ALL_EXTENSIONS);
const same = (a, b) => {
  if (!a || !b) return a === b;
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; ++i) if (a[i] !== b[i] && !(Number.isNaN(a[i]) && Number.isNaN(b[i]))) return false;
  return true;
};
const arrays = (doc) => {
  const out = new Map();
  doc.getRoot().listMeshes().forEach((mesh, m) => mesh.listPrimitives().forEach((p, i) => {
    const at = m + '/' + i;
    out.set(at + ' indices', p.getIndices() ? p.getIndices().getArray() : null);
    for (const s of p.listSemantics()) out.set(at + ' ' + s, p.getAttribute(s).getArray());
    p.listTargets().forEach((t, k) => { for (const s of t.listSemantics()) out.set(at + ' target ' + k + ' ' + s, t.getAttribute(s).getArray()); });
  }));
  return out;
};
for (const line of lines) {
  const [input, output] = line.split('\t');
  try {
    const a = arrays(await io.read(input)), b = arrays(await io.read(output));
    const differ = [...new Set([...a.keys(), ...b.keys()])].filter(k => !same(a.get(k), b.get(k)));
    console.log((differ.length ? 'DIFF\t' : 'OK\t') + input + '\t' + a.size + '\t' + differ.slice(0, 3).join('; '));
  } catch (e) { console.log('FAIL\t' + input + '\t0\t' + e.message); }
}
)";

// Blender's counts per file, as one JSON array.
constexpr std::string_view kBlenderScript = R"(
import sys, json, numpy
numpy.bool = bool
import bpy
args = sys.argv[sys.argv.index('--') + 1:]
report = []
for path in args[1:]:
    bpy.ops.wm.read_factory_settings(use_empty=True)
    try:
        bpy.ops.import_scene.gltf(filepath=path)
    except Exception as e:
        report.append({'error': str(e).splitlines()[0] if str(e) else 'import failed'})
        continue
    meshes = list(bpy.data.meshes)
    report.append({'meshes': len(meshes), 'polygons': sum(len(m.polygons) for m in meshes),
                   'vertices': sum(len(m.vertices) for m in meshes), 'images': len(bpy.data.images),
                   'materials': len(bpy.data.materials), 'objects': len(bpy.data.objects)})
json.dump(report, open(args[0], 'w'))
)";

std::set<std::string> code_set(std::string codes) {
  std::replace(codes.begin(), codes.end(), ',', '\n');
  const std::vector<std::string> lines = split_lines(codes);
  return {lines.begin(), lines.end()};
}

// One model that reads, and what the writer made of it.
struct Written {
  fs::path input;
  fs::path output;
  bool stable = false;  // writing again, and writing what was read back, gave the same bytes
};

// Every sample, its glTF-Transform copy and the gltfpack output of that copy, and the
// grid: those that the reader takes are written beside them.
std::vector<Written> write_models(const std::string& name) {
  const fs::path dir = testing::scratch_dir(name);
  std::vector<fs::path> candidates = testing::sample_files();
  std::vector<std::array<std::string, 3>> jobs;
  for (const fs::path& sample : candidates) {
    jobs.push_back({"copy", sample.string(), (dir / ("copy-" + flat_name(sample) + ".glb")).string()});
  }
  const fs::path gltfpack = kNpm / ".bin" / "gltfpack";
  EXPECT_TRUE(fs::exists(gltfpack)) << "gltfpack comes with scripts/install-deps.sh";
  for (const fs::path& copy : testing::peer_make(name, jobs)) {
    candidates.push_back(copy);
    const fs::path packed = dir / ("pack-" + copy.filename().string());
    if (run("'" + gltfpack.string() + "' -i '" + copy.string() + "' -o '" + packed.string() + "' >/dev/null 2>&1") ==
        0) {
      candidates.push_back(packed);
    }
  }
  candidates.push_back(dir / "grid.glb");
  testing::write_file(candidates.back(), testing::grid_glb_of(256, false));  // the full grid is for the benchmarks

  std::vector<Written> out;
  for (const fs::path& input : candidates) {
    auto document = load_gltf(read_file(input));
    if (!document) continue;
    auto glb = write_glb(*document);
    EXPECT_TRUE(glb.ok()) << input << ": " << glb.error();
    if (!glb) continue;
    Written w{input, dir / ("out-" + std::to_string(out.size()) + ".glb")};
    auto again = write_glb(*document);
    auto back = load_gltf(*glb);
    auto rewritten = back ? write_glb(*back) : Result<std::vector<std::uint8_t>>(fail(back.error()));
    w.stable = again.ok() && *again == *glb && rewritten.ok() && *rewritten == *glb;
    testing::write_file(w.output, *glb);
    out.push_back(w);
  }
  return out;
}

std::size_t count_with(const std::vector<Written>& models, std::string_view part) {
  return std::count_if(models.begin(), models.end(),
                       [&](const Written& w) { return w.input.string().find(part) != std::string::npos; });
}

TEST(GltfWriteInterop, OutputsValidateKeepTheirAttributesAndWriteTheSameBytesAgain) {
  ASSERT_TRUE(fs::exists(kSamples)) << "assimp-testmodels is missing (scripts/install-deps.sh installs it)";
  ASSERT_TRUE(fs::exists(kNpm / "gltf-validator")) << "gltf-validator comes with scripts/install-deps.sh";
  const std::vector<Written> models = write_models("gltf-write-interop");
  // Not counts to meet: guards that the samples, copies, packed files and the grid were there.
  ASSERT_GE(models.size(), 60u);
  EXPECT_GE(count_with(models, "/pack-"), 15u);
  EXPECT_EQ(count_with(models, "/grid.glb"), 1u);
  for (const Written& w : models) EXPECT_TRUE(w.stable) << w.input;

  std::string files = kNpm.string() + "\n", pairs = kNpm.string() + "\n";
  for (const Written& w : models) {
    files += w.input.string() + "\n" + w.output.string() + "\n";
    pairs += w.input.string() + "\t" + w.output.string() + "\n";
  }
  const auto validated = testing::run_script("node", ".mjs", "gltf_write_validate", kValidateScript, files);
  ASSERT_TRUE(validated);
  const auto reports = split_lines(*validated);
  ASSERT_EQ(reports.size(), 2 * models.size());
  std::size_t valid_inputs = 0;
  for (std::size_t i = 0; i < models.size(); ++i) {
    const auto in = fields(reports[2 * i]), out = fields(reports[2 * i + 1]);
    if (in.at(0) == "0") {
      ++valid_inputs;
      EXPECT_EQ(out.at(0), "0") << models[i].input << " written has errors: " << out.at(1);
    }
    // A file may keep what the validator says of it (errors, warnings, notes), but gains nothing.
    for (std::size_t column : {1, 2}) {
      const std::set<std::string> before = code_set(in.at(column));
      for (const std::string& code : code_set(out.at(column))) {
        EXPECT_TRUE(before.count(code)) << models[i].input << " written gains " << code;
      }
    }
  }
  EXPECT_GE(valid_inputs, 50u);

  const auto compared = testing::run_script("node", ".mjs", "gltf_write_compare", kCompareScript, pairs);
  ASSERT_TRUE(compared);
  const auto lines = split_lines(*compared);
  ASSERT_EQ(lines.size(), models.size());
  std::size_t arrays = 0;
  for (const std::string& line : lines) {
    const auto f = fields(line);
    EXPECT_EQ(f.at(0), "OK") << line;
    arrays += std::stoul(f.at(2));
  }
  EXPECT_GE(arrays, 300u);
}

TEST(GltfWriteInterop, BlenderImportsOutputsWithTheInputsCounts) {
  ASSERT_TRUE(fs::exists(kSamples)) << "assimp-testmodels is missing (scripts/install-deps.sh installs it)";
  const std::vector<Written> models = write_models("gltf-write-blender");
  ASSERT_GE(models.size(), 60u);
  const fs::path dir = testing::scratch_dir("gltf-write-blender-run");
  const fs::path script = dir / "import.py", report = dir / "counts.json";
  testing::write_text(script, std::string(kBlenderScript));
  std::string files;
  for (const Written& w : models) files += " '" + w.input.string() + "' '" + w.output.string() + "'";
  ASSERT_EQ(run("blender -b --factory-startup --python-exit-code 3 --python '" + script.string() + "' -- '" +
                report.string() + "'" + files + " >/dev/null 2>&1"),
            0)
      << "Blender comes with scripts/install-deps.sh";
  const auto bytes = read_file(report);
  auto parsed = parse_json(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  ASSERT_TRUE(parsed.ok());
  const JsonArray* counts = parsed->value.if_array();
  ASSERT_TRUE(counts);
  ASSERT_EQ(counts->size(), 2 * models.size());
  std::size_t imported = 0;
  for (std::size_t i = 0; i < models.size(); ++i) {
    // An input Blender cannot take has nothing to compare with: the recursive and the
    // scene-less samples, and copies whose indices or bounds are broken.
    if ((*counts)[2 * i].get("error")) continue;
    EXPECT_EQ(testing::json_text((*counts)[2 * i + 1]), testing::json_text((*counts)[2 * i])) << models[i].input;
    ++imported;
  }
  EXPECT_GE(imported, 55u);
}

TEST(GltfWriteInterop, SeventeenVec4AttributesValidate) {
  ASSERT_TRUE(fs::exists(kNpm / "gltf-validator")) << "gltf-validator comes with scripts/install-deps.sh";
  std::string attributes = R"("POSITION":0)";
  std::vector<Accessor> accessors = {
      testing::make_accessor(ElementType::Vec3, ComponentType::F32, {0, 0, 0, 1, 0, 0, 0, 1, 0})};
  for (int k = 1; k <= 17; ++k) {
    attributes += ",\"_V" + std::to_string(k) + "\":" + std::to_string(k);
    accessors.push_back(testing::make_accessor(ElementType::Vec4, ComponentType::F32,
                                               {double(k), 0, 0, 1, 0, double(k), 0, 1, 0, 0, double(k), 1}));
  }
  const GltfDocument document =
      testing::document_of(R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],"nodes":[{"mesh":0}],)"
                           R"("meshes":[{"primitives":[{"attributes":{)" +
                               attributes + "}}]}]}",
                           std::move(accessors));
  auto glb = write_glb(document);
  ASSERT_TRUE(glb.ok()) << glb.error();
  const fs::path file = testing::scratch_dir("gltf-write-wide") / "wide.glb";
  testing::write_file(file, *glb);

  auto written = write_gltf(document);
  const JsonObject root = testing::json_object(written->json);
  const JsonArray& views = *root.get("bufferViews")->if_array();
  EXPECT_EQ(views.size(), 2u);
  for (const JsonValue& view : views) EXPECT_LE(*view.get("byteStride")->if_number(), 252);

  const auto report = testing::run_script("node", ".mjs", "gltf_write_wide", kValidateScript,
                                          kNpm.string() + "\n" + file.string() + "\n");
  ASSERT_TRUE(report);
  EXPECT_EQ(fields(split_lines(*report).at(0)).at(0), "0") << *report;
}

}  // namespace
}  // namespace vantolin::core
