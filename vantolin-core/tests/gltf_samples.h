// The glTF sample models of assimp-testmodels and the copies glTF-Transform makes of them
// at test time, shared by the glTF comparison tests (they fail without the tools).
#pragma once

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/tests/node_tool.h"

namespace vantolin::core::testing {

inline const std::filesystem::path kSamples = "/usr/share/assimp/models/glTF2";
inline const std::filesystem::path kNpm = std::filesystem::path(VANTOLIN_SOURCE_DIR) / ".deps" / "npm" / "node_modules";

// Input: the npm folder, then one job a line, "copy|sparse|draco<TAB>in<TAB>out". Copies
// go through gltf-transform's own reading and writing (buffers merged, resources
// embedded); "sparse" stores every accessor that holds a zero element sparse.
constexpr std::string_view kMakeScript = R"(
import { createRequire } from 'module';
import fs from 'fs';
const lines = fs.readFileSync(process.argv[2], 'utf8').split('\n').filter(Boolean);
const require = createRequire(lines.shift() + '/');
const { NodeIO, Logger } = require('@gltf-transform/core');
const { ALL_EXTENSIONS } = require('@gltf-transform/extensions');
const { sparse, draco, unpartition } = require('@gltf-transform/functions');
const draco3d = require('draco3dgltf');
const io = new NodeIO().setLogger(new Logger(Logger.Verbosity.SILENT)).registerExtensions(ALL_EXTENSIONS)
  .registerDependencies({'draco3d.decoder': await draco3d.createDecoderModule(),
                         'draco3d.encoder': await draco3d.createEncoderModule()});
for (const line of lines) {
  const [what, input, output] = line.split('\t');
  try {
    const doc = await io.read(input);
    doc.setLogger(new Logger(Logger.Verbosity.SILENT));
    if (what === 'sparse') await doc.transform(sparse({ratio: 1}));
    if (what === 'draco') await doc.transform(draco());
    await doc.transform(unpartition());
    await io.write(output, doc);
    console.log('OK\t' + output);
  } catch (e) { console.log('FAIL\t' + output + '\t' + e.message); }
}
)";

// The tab-separated fields of a line.
inline std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (true) {
    const std::size_t tab = line.find('\t', start);
    out.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) return out;
    start = tab + 1;
  }
}

// Every .glb and .gltf among the samples, sorted.
inline std::vector<std::filesystem::path> sample_files() {
  std::vector<std::filesystem::path> out;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(kSamples)) {
    const auto ext = entry.path().extension();
    if (ext == ".glb" || ext == ".gltf") out.push_back(entry.path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The sample's path below the samples folder, with "_" for "/".
inline std::string flat_name(const std::filesystem::path& sample) {
  std::string name = std::filesystem::relative(sample, kSamples).string();
  std::replace(name.begin(), name.end(), '/', '_');
  return name;
}

// Runs the make script on the jobs; answers the outputs that it wrote.
inline std::vector<std::filesystem::path> peer_make(const std::string& name,
                                                    const std::vector<std::array<std::string, 3>>& jobs) {
  std::string input = kNpm.string() + "\n";
  for (const auto& [what, in, out] : jobs) input += what + "\t" + in + "\t" + out + "\n";
  std::vector<std::filesystem::path> made;
  auto output = run_node(name + "_make", kMakeScript, input);
  if (!output) return made;
  for (const std::string& line : split_lines(*output)) {
    const auto f = fields(line);
    if (f[0] == "OK") made.push_back(f.at(1));
  }
  return made;
}

// Input: the npm folder, then one file a line; prints each file's error count and
// the first error's code and pointer.
constexpr std::string_view kErrorsScript = R"(
import { createRequire } from 'module';
import fs from 'fs';
const lines = fs.readFileSync(process.argv[2], 'utf8').split('\n').filter(Boolean);
const validator = createRequire(lines.shift() + '/')('gltf-validator');
for (const file of lines) {
  const r = await validator.validateBytes(new Uint8Array(fs.readFileSync(file)), { maxIssues: 0 });
  const first = r.issues.messages.find(m => m.severity === 0);
  console.log(r.issues.numErrors + (first ? ' ' + first.code + ' ' + first.pointer : ''));
}
)";

// Per file Blender's polygon count, or -1 when the import fails, as one JSON array.
constexpr std::string_view kPolygonsScript = R"(
import sys, json, numpy
numpy.bool = bool
import bpy
args = sys.argv[sys.argv.index('--') + 1:]
out = []
for path in args[1:]:
    bpy.ops.wm.read_factory_settings(use_empty=True)
    try:
        bpy.ops.import_scene.gltf(filepath=path)
        out.append(sum(len(m.polygons) for m in bpy.data.meshes))
    except Exception:
        out.append(-1)
json.dump(out, open(args[0], 'w'))
)";

}  // namespace vantolin::core::testing
