// Running the Khronos glTF validator and Blender on written GLB files, for the tests of split
// and packed models.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/tests/node_tool.h"
#include "vantolin-core/model/gltf/write/write.h"
#include "vantolin-core/common/json/json_reader.h"
#include "vantolin-core/tests/gltf_samples.h"
#include "vantolin-core/tests/interop_tools.h"

namespace vantolin::core::testing {

// Input: the npm folder, then one file a line. Per file: the error count and the error codes.
inline constexpr std::string_view kValidateScript = R"(
import { createRequire } from 'module';
import fs from 'fs';
const lines = fs.readFileSync(process.argv[2], 'utf8').split('\n').filter(Boolean);
const validator = createRequire(lines.shift() + '/')('gltf-validator');
for (const file of lines) {
  const r = await validator.validateBytes(new Uint8Array(fs.readFileSync(file)), { maxIssues: 0 });
  const codes = [...new Set(r.issues.messages.filter(m => m.severity === 0).map(m => m.code))].sort().join(',');
  console.log([r.issues.numErrors, codes || '-'].join('\t'));
}
)";

inline std::filesystem::path write_glb_file(const std::filesystem::path& path, const GltfDocument& document) {
  auto glb = write_glb(document);
  EXPECT_TRUE(glb.ok()) << path << ": " << (glb.ok() ? "" : glb.error());
  if (glb.ok()) write_file(path, *glb);
  return path;
}

// Expects 0 validator errors in every file.
inline void expect_valid_glb_files(const std::vector<std::filesystem::path>& files, std::string_view name) {
  ASSERT_TRUE(std::filesystem::exists(kNpm / "gltf-validator")) << "gltf-validator comes with scripts/install-deps.sh";
  std::string input = kNpm.string() + "\n";
  for (const auto& file : files) input += file.string() + "\n";
  const auto output = run_script("node", ".mjs", name, kValidateScript, input);
  ASSERT_TRUE(output);
  const auto lines = split_lines(*output);
  ASSERT_EQ(lines.size(), files.size());
  for (std::size_t i = 0; i < files.size(); ++i) EXPECT_EQ(fields(lines[i]).at(0), "0") << files[i] << ": " << lines[i];
}

// Runs the Blender script (its arguments: the report path, then the files) and gives the
// JSON it wrote: one element per file.
inline std::optional<JsonArray> blender_report(const std::filesystem::path& dir, std::string_view script_text,
                                               const std::vector<std::filesystem::path>& files) {
  const std::filesystem::path script = dir / "blender.py", report = dir / "report.json";
  write_text(script, std::string(script_text));
  std::string arguments;
  for (const auto& file : files) arguments += " '" + file.string() + "'";
  if (run("blender -b --factory-startup --python-exit-code 3 --python '" + script.string() + "' -- '" +
          report.string() + "'" + arguments + " >/dev/null 2>&1") != 0) {
    ADD_FAILURE() << "Blender failed; it comes with scripts/install-deps.sh";
    return std::nullopt;
  }
  const auto bytes = read_file(report);
  auto parsed = parse_json(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (!parsed.ok() || !parsed->value.if_array() || parsed->value.if_array()->size() != files.size()) {
    ADD_FAILURE() << "Blender's report does not hold one entry per file";
    return std::nullopt;
  }
  return std::move(*parsed->value.if_array());
}

}  // namespace vantolin::core::testing
