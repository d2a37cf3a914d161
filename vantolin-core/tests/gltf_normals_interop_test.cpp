// Recomputed normals against independent tools: the Khronos validator on outputs of every
// method, and glTF-Transform's flat normals triangle by triangle on two samples and the
// million-triangle grid.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/tests/node_tool.h"
#include "vantolin-core/model/gltf/optimize/optimize.h"
#include "vantolin-core/tests/gltf_samples.h"
#include "vantolin-core/tests/grid_glb.h"
#include "vantolin-core/tests/interop_tools.h"

namespace vantolin::core {
namespace {

namespace fs = std::filesystem;
using testing::kNpm;
using testing::kSamples;
using testing::read_file;
using testing::run_node;
using testing::split_lines;
using testing::write_file;

using testing::kErrorsScript;

// Input: the npm folder, then "original<TAB>ours" a line. glTF-Transform's normals() with
// overwrite on the original, compared per non-degenerate triangle with our output: prints
// per file whether the vertex counts agree, the triangles compared, the largest normal
// difference and how many corners repeat a vertex of their welded triangle.
constexpr std::string_view kFlatScript = R"(
import { createRequire } from 'module';
import fs from 'fs';
const lines = fs.readFileSync(process.argv[2], 'utf8').split('\n').filter(Boolean);
const req = createRequire(lines.shift() + '/');
const { NodeIO } = req('@gltf-transform/core');
const { normals, weld } = req('@gltf-transform/functions');
const { ALL_EXTENSIONS } = req('@gltf-transform/extensions');
const io = new NodeIO().registerExtensions(ALL_EXTENSIONS);
const prims = doc => doc.getRoot().listMeshes().flatMap(m => m.listPrimitives());
for (const line of lines) {
  const [original, ours] = line.split('\t');
  const ref = await io.read(original);
  await ref.transform(normals({ overwrite: true }));
  const welded = await io.read(original);
  await welded.transform(weld());
  const a = prims(ref), b = prims(await io.read(ours)), w = prims(welded);
  if (a.length !== b.length) { console.log(`primitives ${a.length} ${b.length}`); continue; }
  let worst = 0, compared = 0, same = true, repeated = 0;
  for (let i = 0; i < a.length; i++) {
    const pa = a[i], pb = b[i];
    const posA = pa.getAttribute('POSITION'), na = pa.getAttribute('NORMAL'), nb = pb.getAttribute('NORMAL');
    // One vertex per corner, but a welded triangle naming one vertex twice gets it once.
    const iw = w[i].getIndices();
    let expected = 0;
    for (let t = 0; t + 2 < iw.getCount(); t += 3) expected += new Set([0, 1, 2].map(k => iw.getScalar(t + k))).size;
    if (expected !== pb.getAttribute('POSITION').getCount()) same = false;
    if (posA.getCount() !== expected) repeated += posA.getCount() - expected;
    const ia = pa.getIndices(), ib = pb.getIndices();
    const triangles = Math.floor((ia ? ia.getCount() : posA.getCount()) / 3);
    for (let t = 0; t < triangles; t++) {
      const c = [0, 1, 2].map(k => ia ? ia.getScalar(3 * t + k) : 3 * t + k);
      const P = c.map(v => posA.getElement(v, []));
      const e1 = [0, 1, 2].map(j => P[1][j] - P[0][j]), e2 = [0, 1, 2].map(j => P[2][j] - P[0][j]);
      const n = [e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]];
      if (!(Math.hypot(...n) > 1e-12)) continue;
      const ra = na.getElement(c[0], []), rb = nb.getElement(ib ? ib.getScalar(3 * t) : 3 * t, []);
      for (let j = 0; j < 3; j++) worst = Math.max(worst, Math.abs(ra[j] - rb[j]));
      compared++;
    }
  }
  console.log(`${same ? "same" : "counts differ"}\t${compared}\t${worst}\t${repeated}`);
}
)";

// Only the normals step is switched on and given a method; the other settings keep their defaults,
// whatever those do to the model.
OptimizeSettings normals_on(NormalMethod method) {
  OptimizeSettings s;
  s.normals.enabled = true;
  s.normals.method = method;
  return s;
}

TEST(NormalsInterop, BadNormalsAreRepairedByEveryMethod) {
  const fs::path dir = testing::scratch_dir("normals_interop_bad");
  const fs::path input = kSamples / "BoxBadNormals-glTF-Binary" / "BoxBadNormals.glb";
  // The original goes in ahead of the three outputs. Its errors show that the validator does
  // notice these bad normals, without which the zeros for the outputs would prove nothing.
  std::string lines = kNpm.string() + "\n" + input.string() + "\n";
  for (NormalMethod method : {NormalMethod::Smooth, NormalMethod::Flat, NormalMethod::Smart}) {
    auto out = optimize_model(read_file(input), normals_on(method), {});
    ASSERT_TRUE(out) << out.error();
    // The method's number in the name keeps the three outputs from overwriting one another.
    const fs::path file = dir / ("bad_" + std::to_string(int(method)) + ".glb");
    write_file(file, out->output);
    lines += file.string() + "\n";
  }
  auto errors = run_node("normals_interop_bad", kErrorsScript, lines);
  ASSERT_TRUE(errors);
  std::vector<std::string> counts;
  // Keeps the text before the first space, which is the error count. In a line without a space,
  // find returns npos and substr keeps the whole line, so a bare 0 stays 0.
  for (const std::string& line : split_lines(*errors)) counts.push_back(line.substr(0, line.find(' ')));
  // Ten errors in the original and none after each method. The full report is printed on a
  // mismatch, because the counts alone don't say what the errors were.
  EXPECT_EQ(counts, (std::vector<std::string>{"10", "0", "0", "0"})) << *errors;
}

TEST(NormalsInterop, FlatNormalsMatchGltfTransform) {
  const fs::path dir = testing::scratch_dir("normals_interop_flat");
  const fs::path grid = dir / "grid.glb";
  write_file(grid, testing::grid_glb_of(256, false));  // its shape matters here, not its size
  const fs::path samples[] = {kSamples / "BoxTextured-glTF-Binary" / "BoxTextured.glb",
                              kSamples / "2CylinderEngine-glTF-Binary" / "2CylinderEngine.glb", grid};
  // Two inputs are built side by side: pairs has original and output on one line, split by a tab,
  // for the comparison, and files has the outputs alone for the validator. Both begin with the npm
  // folder, which the comparison script takes off before reading models.
  std::string pairs = kNpm.string() + "\n", files = kNpm.string() + "\n";
  for (const fs::path& sample : samples) {
    auto out = optimize_model(read_file(sample), normals_on(NormalMethod::Flat), {});
    ASSERT_TRUE(out) << out.error();
    // Keeping the sample's file name gives each output its own file, such as flat_grid.glb.
    const fs::path file = dir / ("flat_" + sample.filename().string());
    write_file(file, out->output);
    pairs += sample.string() + "\t" + file.string() + "\n";
    files += file.string() + "\n";
  }
  // The expected vertex count comes from a welded copy of the original: a triangle with indices 7,
  // 8, 9 adds three vertices, one with 7, 7, 9 only two. Normals are compared at the first corner
  // of each triangle, which is enough when its corners share one flat normal.
  auto compared = run_node("normals_interop_flat", kFlatScript, pairs);
  ASSERT_TRUE(compared);
  const auto lines = split_lines(*compared);
  // One line per sample; fewer means that the script stopped early.
  ASSERT_EQ(lines.size(), 3u) << *compared;
  for (const std::string& line : lines) {
    const auto words = testing::fields(line);
    // The fields are the verdict, the triangles compared, the largest difference and the repeated
    // corners. When the primitive counts differ, the script prints a shorter line, which stops
    // here. The fourth field is for information and isn't checked.
    ASSERT_EQ(words.size(), 4u) << line;
    EXPECT_EQ(words[0], "same") << line;
    // The largest difference starts at 0 and triangles of almost no area are skipped, so a file in
    // which nothing was compared would otherwise pass.
    EXPECT_GT(std::stoi(words[1]), 0) << line;
    // This is the largest difference in a single x, y or z component, not an angle. A NaN in
    // either normal carries through Math.max and stod and fails the comparison too.
    EXPECT_LE(std::stod(words[2]), 1e-6) << line;
  }
  auto errors = run_node("normals_interop_flat_errors", kErrorsScript, files);
  ASSERT_TRUE(errors);
  // Lines are compared whole here, so anything printed after the count fails as well.
  EXPECT_EQ(split_lines(*errors), (std::vector<std::string>{"0", "0", "0"}));
}

}  // namespace
}  // namespace vantolin::core
