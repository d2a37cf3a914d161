// The model path against independent tools: glTF-Transform's Draco files patched in place,
// gltfpack's meshopt-compressed files refused, and optimised outputs checked by the
// Khronos validator and imported by Blender.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/tests/node_tool.h"
#include "vantolin-core/model/gltf/document/glb.h"
#include "vantolin-core/model/gltf/optimize/optimize.h"
#include "vantolin-core/model/gltf/write/png.h"
#include "vantolin-core/common/json/json_reader.h"
#include "vantolin-core/tests/gltf_samples.h"
#include "vantolin-core/tests/interop_tools.h"

namespace vantolin::core {
namespace {

namespace fs = std::filesystem;
using testing::kNpm;
using testing::kSamples;
using testing::read_file;
using testing::run;
using testing::run_node;
using testing::split_lines;
using testing::write_file;

using testing::kErrorsScript;

using testing::kPolygonsScript;

// The textured box feeds all three tests; the engine joins it in the last one, so the optimised
// outputs come from two different models.
const fs::path kBoxTextured = kSamples / "BoxTextured-glTF-Binary" / "BoxTextured.glb";
const fs::path kEngine = kSamples / "2CylinderEngine-glTF-Binary" / "2CylinderEngine.glb";

// A function that returns a value cannot use ASSERT, so a missing tool is recorded as a failure
// here and the path is still returned; the command built from it then fails too.
fs::path npm_tool(const char* name) {
  const fs::path path = kNpm / ".bin" / name;
  EXPECT_TRUE(fs::exists(path)) << name << " comes with scripts/install-deps.sh";
  return path;
}

// The script's input is the node modules directory on the first line, then one file per line. The
// answer is split into lines that callers compare with one "0" per file. A run that fails gives an
// empty list, which cannot equal a list of zeros, so it shows up as a mismatch.
std::vector<std::string> validator_errors(const std::string& name, const std::vector<fs::path>& files) {
  std::string lines = kNpm.string() + "\n";
  for (const fs::path& f : files) lines += f.string() + "\n";
  auto out = run_node(name, kErrorsScript, lines);
  return out ? split_lines(*out) : std::vector<std::string>{};
}

// 8 x 8 RGBA makes 256 bytes, and because 37 is odd, i * 37 modulo 256 gives each byte value
// exactly once (i = 7 gives 259, stored as 3).
std::vector<std::uint8_t> small_png() {
  std::vector<std::uint8_t> rgba(4 * 8 * 8);
  for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<std::uint8_t>(i * 37);
  return encode_texture_png(rgba, 8, 8).value();
}

// The bytes of every bufferView a Draco extension names, in order.
std::vector<std::vector<std::uint8_t>> draco_bytes(const std::vector<std::uint8_t>& glb) {
  auto json = read_glb_json(glb).value();
  // root points into json, so json has to stay alive for the whole walk.
  const JsonObject& root = *json.json.value.if_object();
  std::vector<std::vector<std::uint8_t>> out;
  for (const JsonValue& mesh : *root.get("meshes")->if_array())
    for (const JsonValue& p : *mesh.get("primitives")->if_array()) {
      const JsonValue* ext = p.get("extensions");
      const JsonValue* draco = ext ? ext->get("KHR_draco_mesh_compression") : nullptr;
      // Uncompressed primitives are skipped, so a file without Draco gives an empty list.
      if (!draco) continue;
      const auto view = static_cast<std::size_t>(*draco->get("bufferView")->if_number());
      const JsonValue& v = (*root.get("bufferViews")->if_array())[view];
      // glTF lets byteOffset be left out, and it then means 0.
      const double* offset = v.get("byteOffset") ? v.get("byteOffset")->if_number() : nullptr;
      const auto start = offset ? static_cast<std::size_t>(*offset) : 0;
      const auto length = static_cast<std::size_t>(*v.get("byteLength")->if_number());
      // The bytes are copied, because json is gone once the function returns and callers compare
      // the results of two files.
      out.emplace_back(json.bin.begin() + std::ptrdiff_t(start), json.bin.begin() + std::ptrdiff_t(start + length));
    }
  return out;
}

TEST(OptimizeInterop, DracoFilesKeepTheirCompressionWhenOnlyImagesChange) {
  const fs::path dir = testing::scratch_dir("optimize_interop_draco");
  const fs::path draco = dir / "box_draco.glb";
  // The quotes keep paths with spaces whole in the shell. The output is thrown away, so only the
  // exit status counts.
  ASSERT_EQ(run("'" + npm_tool("gltf-transform").string() + "' draco '" + kBoxTextured.string() + "' '" +
                draco.string() + "' >/dev/null 2>&1"),
            0);
  const auto input = read_file(draco);
  const auto before = draco_bytes(input);
  // Two empty lists would compare equal, so without this check the comparison below could pass on
  // a file with no Draco data.
  ASSERT_FALSE(before.empty());
  // The length is taken from the sample as it was before compression.
  const auto image = load_gltf(read_file(kBoxTextured)).value().images.at(0).bytes.size();
  const std::vector<EditedImage> edits = {
      {.bytes = small_png(), .mime_type = "image/png", .image_index = 0, .source_length = image}};
  auto patched = patch_glb_images(input, edits);
  ASSERT_TRUE(patched);
  // The views are looked up again in the patched file, so this compares what they hold and not
  // where they lie.
  EXPECT_EQ(draco_bytes(patched->glb), before);
  write_file(dir / "patched.glb", patched->glb);
  // The tool's own file is validated next to the patched one, which tells an error it brought
  // along from one the patch caused.
  EXPECT_EQ(validator_errors("optimize_interop_draco", {draco, dir / "patched.glb"}),
            (std::vector<std::string>{"0", "0"}));
}

TEST(OptimizeInterop, MeshoptFilesAreRefusedWithTheReadersMessage) {
  const fs::path dir = testing::scratch_dir("optimize_interop_meshopt");
  const fs::path packed = dir / "box_meshopt.glb";
  // The -c option makes gltfpack compress the buffers, which is what brings
  // EXT_meshopt_compression into the file.
  ASSERT_EQ(run("'" + npm_tool("gltfpack").string() + "' -c -i '" + kBoxTextured.string() + "' -o '" + packed.string() +
                "' >/dev/null 2>&1"),
            0);
  // The edit gives the call work to do. Its length of 1 need not fit the image, since the call is
  // expected to fail.
  const std::vector<EditedImage> edits = {
      {.bytes = small_png(), .mime_type = "image/png", .image_index = 0, .source_length = 1}};
  auto out = optimize_model(read_file(packed), OptimizeSettings{}, {.edited_images = edits});
  ASSERT_FALSE(out);
  EXPECT_TRUE(out.error().starts_with("optimize failed: EXT_meshopt_compression is not supported: ")) << out.error();
}

TEST(OptimizeInterop, OutputsValidateAndImportIntoBlender) {
  const fs::path dir = testing::scratch_dir("optimize_interop_outputs");
  // Entry 0 keeps the defaults and the other four switch on decimation, normals or both, so two
  // samples give ten files.
  std::vector<OptimizeSettings> settings(5);
  settings[1].decimate = true;
  settings[2].normals.enabled = true;
  settings[2].normals.weld = true;
  settings[3].normals.enabled = true;
  settings[3].normals.method = NormalMethod::Smooth;
  settings[4].decimate = true;
  settings[4].ratio = 0.3;
  settings[4].normals.enabled = true;
  settings[4].normals.method = NormalMethod::Flat;
  const std::vector<SlotImage> slots = {
      {.targets = {{0, 0}}, .name = "slot", .mime_type = "image/png", .bytes = small_png()}};
  std::vector<fs::path> files;
  for (const fs::path& sample : {kBoxTextured, kEngine})
    for (std::size_t i = 0; i < settings.size(); ++i) {
      // The first setting rewrites with a slot image (the fast road's third step).
      auto out =
          optimize_model(read_file(sample), settings[i], {.slot_images = i == 0 ? slots : std::vector<SlotImage>{}});
      ASSERT_TRUE(out) << out.error();
      // With default settings alone a GLB may come back as it was; the slot image makes entry 0 a
      // rewrite as well.
      EXPECT_FALSE(out->in_place);
      EXPECT_EQ(out->preview, out->output);
      files.push_back(dir / (sample.stem().string() + "_" + std::to_string(i) + ".glb"));
      write_file(files.back(), out->output);
    }
  // One validator run takes all the files, and comparing whole lists also catches a missing line.
  EXPECT_EQ(validator_errors("optimize_interop_outputs", files), std::vector<std::string>(files.size(), "0"));
  // Without --python-exit-code an exception in the script would still let Blender exit with 0.
  // What follows "--" goes to the script: first the report to write, then the models.
  std::string command = "blender -b --factory-startup --python-exit-code 3 --python '" +
                        (dir / "polygons.py").string() + "' -- '" + (dir / "polygons.json").string() + "'";
  // The command only names the script, so it has to be on disk before the run below.
  testing::write_text(dir / "polygons.py", std::string(kPolygonsScript));
  for (const fs::path& f : files) command += " '" + f.string() + "'";
  ASSERT_EQ(run(command + " >/dev/null 2>&1"), 0) << "Blender comes with scripts/install-deps.sh";
  const auto text = read_file(dir / "polygons.json");
  auto polygons = parse_json(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
  ASSERT_TRUE(polygons);
  const JsonArray& counts = *polygons->value.if_array();
  // The sizes must agree before the loop uses one index for both lists.
  ASSERT_EQ(counts.size(), files.size());
  for (std::size_t i = 0; i < counts.size(); ++i) EXPECT_GT(*counts[i].if_number(), 0) << files[i];
}

}  // namespace
}  // namespace vantolin::core
