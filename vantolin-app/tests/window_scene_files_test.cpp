// The real program exporting and capturing an opened scene from the unattended script: the .glb
// passes the Khronos validator and Blender imports one object per mesh node; the capture is a PNG
// of the 3D view's canvas that pngcheck passes and that holds more than one colour, taken from
// Images, and from the UV editor alone by way of Split.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "foundation/tests/scratch.h"
#include "vantolin-core/tests/gltf_interop_runs.h"
#include "vantolin-ui/tests/scene_fixtures.h"

namespace vantolin::app {
namespace {

namespace fs = std::filesystem;

// Two mesh nodes share one textured quad under an empty root; the light is left out of a .glb.
constexpr const char* kYard =
    R"({"manifestVersion":9,"sceneName":"yard","assets":{"meshes":[{"id":"quad","file":"quad.qesh","material":"paint"}],)"
    R"("materials":[{"id":"paint","textureSlots":[{"kind":"diffuse","texture":"tex"}]}],)"
    R"("textures":[{"id":"tex","path":"tex.zorb","embedded":true}]},"nodes":[{"i":0,"n":"yard","type":"empty"},)"
    R"({"i":1,"n":"left","type":"mesh","mesh":"quad","p":0,"t":[-1.5,0,0]},)"
    R"({"i":2,"n":"right","type":"mesh","mesh":"quad","p":0,"t":[1.5,0,0.5],"s":[2,2,2]},)"
    R"({"i":3,"n":"sun","type":"light","p":0,"t":[0,0,3]}],"roots":[0]})";

// Per file: its mesh objects' names, sorted.
constexpr std::string_view kMeshObjects = R"(
import sys, json, numpy
numpy.bool = bool
import bpy
args = sys.argv[sys.argv.index('--') + 1:]
report = []
for path in args[1:]:
    bpy.ops.wm.read_factory_settings(use_empty=True)
    bpy.ops.import_scene.gltf(filepath=path)
    report.append(sorted(o.name for o in bpy.data.objects if o.type == 'MESH'))
json.dump(report, open(args[0], 'w'))
)";

// Prints "{width} {height} {colours}" of the PNG.
constexpr std::string_view kPngFacts = R"(
import sys
from PIL import Image
im = Image.open(open(sys.argv[1]).read().strip()).convert('RGBA')
print(im.size[0], im.size[1], len(set(im.getdata())))
)";

void write(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The program's standard output for the script with these variables set; the program sits beside this test.
std::string run_program(const std::string& commands, const std::vector<std::pair<std::string, std::string>>& env) {
  const fs::path exe = fs::read_symlink("/proc/self/exe").parent_path() / "vantolin";
  ::setenv("VANTOLIN_COMMANDS", commands.c_str(), 1);
  for (const auto& [name, value] : env) ::setenv(name.c_str(), value.c_str(), 1);
  std::string out;
  if (FILE* pipe = ::popen(("timeout 90 '" + exe.string() + "' 2>/dev/null").c_str(), "r")) {
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    ::pclose(pipe);
  }
  ::unsetenv("VANTOLIN_COMMANDS");
  for (const auto& [name, value] : env) ::unsetenv(name.c_str());
  return out;
}

struct Capture {
  std::uint32_t width = 0, height = 0;
};

// The size "Captured the scene {w}×{h}." reports, checked against the PNG written to `shots`.
Capture checked_capture(const std::string& out, const fs::path& shots) {
  std::smatch m;
  const std::regex said("Captured the scene ([0-9]+)\xC3\x97([0-9]+)\\.");
  if (!std::regex_search(out, m, said)) {
    ADD_FAILURE() << "no capture in:\n" << out;
    return {};
  }
  const Capture size{std::uint32_t(std::stoul(m[1])), std::uint32_t(std::stoul(m[2]))};
  const fs::path png = shots / "scene.png";
  EXPECT_NE(out.find("  image " + std::string(m[1]) + "\xC3\x97" + std::string(m[2]) + " \xE2\x86\x92 " + png.string()),
            std::string::npos)
      << out;
  EXPECT_EQ(core::testing::run("pngcheck -q '" + png.string() + "' >/dev/null"), 0)
      << "pngcheck refuses " << png << " (scripts/install-deps.sh installs pngcheck)";
  const auto facts = core::testing::run_debian_python("scene-capture", kPngFacts, png.string());
  EXPECT_TRUE(facts);
  unsigned w = 0, h = 0, colours = 0;
  if (facts) std::sscanf(facts->c_str(), "%u %u %u", &w, &h, &colours);
  EXPECT_EQ(w, size.width);
  EXPECT_EQ(h, size.height);
  EXPECT_GT(colours, 1u) << png;
  return size;
}

TEST(WindowSceneFiles, TheExportPassesOtherToolsAndTheCaptureShowsThe3dView) {
  const fs::path dir = core::testing::scratch_dir("scene-files");
  fs::create_directories(dir / "yard");
  fs::create_directories(dir / "shots3d");
  fs::create_directories(dir / "shotsuv");
  ui::testing::FakeHost memory;
  ui::testing::put_tiny_bundle(memory, "/yard", kYard);
  for (const char* file : {"scene.json", "quad.qesh", "tex.zorb"})
    write(dir / "yard" / file, memory.fs.files.at(std::string("/yard/") + file));
  const fs::path glb = dir / "s.GLB";
  const std::string open = "app.import " + (dir / "yard" / "scene.json").string();

  // From Images, in 3D: the export, then the capture.
  const std::string out =
      run_program(open + "; scene.export " + glb.string() + "; app.workspace images; scene.capture",
                  {{"VANTOLIN_COMMANDS_OUT", (dir / "shots3d").string()}, {"VANTOLIN_SIZE", "1280x800"}});
  EXPECT_NE(out.find("Exported 1 mesh(es), 2 triangle(s) and 1 texture(s) to " + glb.string() + " ("),
            std::string::npos)
      << out;
  ASSERT_TRUE(fs::exists(glb)) << out;
  core::testing::expect_valid_glb_files({glb}, "scene-export-validate");
  const auto report = core::testing::blender_report(dir, kMeshObjects, {glb});
  ASSERT_TRUE(report);
  const auto* names = (*report)[0].if_array();
  ASSERT_TRUE(names);
  std::vector<std::string> objects;
  for (const auto& name : *names)
    if (const auto* text = name.if_string()) objects.emplace_back(text->text.view());
  EXPECT_EQ(objects, (std::vector<std::string>{"left", "right"}));
  const Capture whole = checked_capture(out, dir / "shots3d");

  // The UV editor alone: the capture switches to Split and draws its 3D half; the .glb is kept.
  const auto before = core::testing::read_file(glb);
  const std::string uv = run_program(
      open + "; scene.export " + glb.string() + "; scene.capture",
      {{"VANTOLIN_COMMANDS_OUT", (dir / "shotsuv").string()}, {"VANTOLIN_SIZE", "1280x800"}, {"VANTOLIN_VIEW", "uv"}});
  EXPECT_NE(uv.find("ERROR scene.export: " + glb.string() + " already exists \xE2\x80\x94 a command never overwrites"),
            std::string::npos)
      << uv;
  EXPECT_EQ(core::testing::read_file(glb), before);
  const Capture half = checked_capture(uv, dir / "shotsuv");
  EXPECT_EQ(half.height, whole.height);
  EXPECT_GT(half.width, 0u);
  EXPECT_LT(half.width, whole.width * 6 / 10);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace vantolin::app
