// The real program editing an open scene from the unattended script: a material value out of its
// range refused, one set and taken back, and an image file linked as a material's diffuse texture.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/tests/scratch.h"
#include "vantolin-ui/tests/image_fixtures.h"
#include "vantolin-ui/tests/scene_fixtures.h"

namespace vantolin::app {
namespace {

namespace fs = std::filesystem;

void write(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The program's standard output for the script; the program sits beside this test.
std::string run_program(const std::string& commands) {
  const fs::path exe = fs::read_symlink("/proc/self/exe").parent_path() / "vantolin";
  ::setenv("VANTOLIN_COMMANDS", commands.c_str(), 1);
  std::string out;
  if (FILE* pipe = ::popen(("timeout 60 '" + exe.string() + "' 2>/dev/null").c_str(), "r")) {
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    ::pclose(pipe);
  }
  ::unsetenv("VANTOLIN_COMMANDS");
  return out;
}

TEST(WindowSceneEdit, MaterialValuesUndoAndADiffuseImageByScript) {
  const fs::path dir = vantolin::core::testing::scratch_dir("scene-edit");
  fs::create_directories(dir / "tiny");
  ui::testing::FakeHost memory;
  ui::testing::put_tiny_bundle(memory, "/tiny");
  for (const char* file : {"scene.json", "quad.qesh", "tex.zorb"})
    write(dir / "tiny" / file, memory.fs.files.at(std::string("/tiny/") + file));
  write(dir / "Brick Wall.png", *ui::testing::png_file(8, 4));

  const std::string image = (dir / "Brick Wall.png").string();
  const std::string out = run_program("app.import " + (dir / "tiny" / "scene.json").string() +
                                      "; scene.material 1 shininess 600; scene.material 1 vertexColorModulate YES"
                                      "; scene.undo; scene.undo; scene.diffuse 1 \"" + image + "\"; scene.textures");
  const std::size_t from = out.find("> scene.material 1 shininess 600");
  ASSERT_NE(from, std::string::npos) << out;
  std::string tail = out.substr(from);
  while (tail.ends_with("\n\n")) tail.pop_back();
  EXPECT_EQ(tail,
            "> scene.material 1 shininess 600\nERROR scene.material: shininess runs from 0 to 512\n"
            "> scene.material 1 vertexColorModulate YES\n"
            "paint.vertexColorModulate = true. scene.undo takes it back; scene.save writes it.\n"
            "> scene.undo\nUndone.\n> scene.undo\nNothing to undo.\n"
            "> scene.diffuse 1 \"" + image + "\"\n"
            "paint: diffuse texture is now brick_wall.zorb (tex_brick_wall), following Brick Wall.png in Images. "
            "scene.save writes it.\n"
            "> scene.textures\ntiny \xE2\x80\x94 its texture settings are untouched:\n"
            "  1. tex.zorb \xE2\x80\x94 paint \xC2\xB7 diffuse, 0.0 KB; written back as it is (or with its painted "
            "pixels) [image img1]\n"
            "  2. brick_wall.zorb \xE2\x80\x94 paint \xC2\xB7 diffuse, 0.1 KB; follows image img2 in Images; its "
            "result is written as ZORB on save [image img2]\n"
            "Select one with scene.texture and change any image setting to opt the whole group in.\n");
}

}  // namespace
}  // namespace vantolin::app
