// The real program editing an open scene from the unattended script: a material value out of its
// range refused, one set and taken back, and an image file linked as a material's diffuse texture;
// and, typed with xdotool, a link made in the console and the scene saved by Ctrl+Shift+S.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/tests/scratch.h"
#include "vantolin-ui/tests/image_fixtures.h"
#include "vantolin-ui/tests/scene_fixtures.h"

namespace vantolin::app {
namespace {

namespace fs = std::filesystem;

// The stream is a temporary that closes at the end of the statement, so the file is complete
// before the program is started on it.
void write(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void write_text(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

// The tiny bundle under dir/tiny and an 8 × 4 "Brick Wall.png" beside it.
void write_fixture(const fs::path& dir) {
  fs::create_directories(dir / "tiny");
  // The fixture builder fills an in-memory host, but the program under test is a separate process,
  // so the three files are copied out to disk. A file name the builder didn't produce makes at()
  // throw.
  ui::testing::FakeHost memory;
  ui::testing::put_tiny_bundle(memory, "/tiny");
  for (const char* file : {"scene.json", "quad.qesh", "tex.zorb"})
    write(dir / "tiny" / file, memory.fs.files.at(std::string("/tiny/") + file));
  // The capital letters and the space matter: the path has to be quoted in commands, and the
  // texture made from it is named brick_wall.zorb.
  write(dir / "Brick Wall.png", *ui::testing::png_file(8, 4));
}

// A file that can't be opened reads as an empty string, so a missing file shows up as a failed
// comparison in the test.
std::string read_text(const fs::path& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The program's standard output for the script; the program sits beside this test.
std::string run_program(const std::string& commands) {
  // The link resolves to the running test binary, so the program is found whatever the current
  // folder is.
  const fs::path exe = fs::read_symlink("/proc/self/exe").parent_path() / "vantolin";
  ::setenv("VANTOLIN_COMMANDS", commands.c_str(), 1);
  std::string out;
  // The child inherits VANTOLIN_COMMANDS from this process. Its error output is dropped, and after
  // 60 seconds timeout ends it, leaving whatever was printed until then.
  if (FILE* pipe = ::popen(("timeout 60 '" + exe.string() + "' 2>/dev/null").c_str(), "r")) {
    char buffer[4096];
    // Reads until the program closes its output, since one fread may return only part of it.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    ::pclose(pipe);
  }
  ::unsetenv("VANTOLIN_COMMANDS");
  return out;
}

TEST(WindowSceneEdit, MaterialValuesUndoAndADiffuseImageByScript) {
  const fs::path dir = vantolin::core::testing::scratch_dir("scene-edit");
  write_fixture(dir);

  const std::string image = (dir / "Brick Wall.png").string();
  const std::string out = run_program("app.import " + (dir / "tiny" / "scene.json").string() +
                                      "; scene.material 1 shininess 600; scene.material 1 vertexColorModulate YES"
                                      "; scene.undo; scene.undo; scene.diffuse 1 \"" +
                                      image + "\"; scene.textures");
  // Cuts off what the import printed, so the comparison covers only the scene commands.
  const std::size_t from = out.find("> scene.material 1 shininess 600");
  ASSERT_NE(from, std::string::npos) << out;
  std::string tail = out.substr(from);
  while (tail.ends_with("\n\n")) tail.pop_back();
  // Two undos follow one accepted edit: the refused 600 leaves no undo step, so the first takes
  // back vertexColorModulate and the second finds nothing. The escaped bytes are UTF-8 for the
  // long dash and the middle dot.
  EXPECT_EQ(tail,
            "> scene.material 1 shininess 600\nERROR scene.material: shininess runs from 0 to 512\n"
            "> scene.material 1 vertexColorModulate YES\n"
            "paint.vertexColorModulate = true. scene.undo takes it back; scene.save writes it.\n"
            "> scene.undo\nUndone.\n> scene.undo\nNothing to undo.\n"
            "> scene.diffuse 1 \"" +
                image +
                "\"\n"
                "paint: diffuse texture is now brick_wall.zorb (tex_brick_wall), following Brick Wall.png in Images. "
                "scene.save writes it.\n"
                "> scene.textures\ntiny \xE2\x80\x94 its texture settings are untouched:\n"
                "  1. tex.zorb \xE2\x80\x94 paint \xC2\xB7 diffuse, 0.0 KB; written back as it is (or with its painted "
                "pixels) [image img1]\n"
                "  2. brick_wall.zorb \xE2\x80\x94 paint \xC2\xB7 diffuse, 0.1 KB; follows image img2 in Images; its "
                "result is written as ZORB on save [image img2]\n"
                "Select one with scene.texture and change any image setting to opt the whole group in.\n");
}

TEST(WindowSceneEdit, ALinkTypedInTheConsoleIsSavedByCtrlShiftS) {
  ASSERT_EQ(std::system("command -v xdotool >/dev/null"), 0) << "xdotool comes from scripts/install-deps.sh";
  const fs::path dir = vantolin::core::testing::scratch_dir("scene-save-keys");
  write_fixture(dir);
  const fs::path saved = dir / "saved";
  // A stand-in zenity: records its arguments and picks the folder.
  fs::create_directories(dir / "bin");
  // Arguments are appended one per line for the check below; the echoed folder is the answer, as
  // zenity prints its choice on standard output.
  write_text(dir / "bin" / "zenity",
             "#!/bin/sh\nprintf '%s\\n' \"$@\" >>'" + (dir / "args").string() + "'\necho '" + saved.string() + "'\n");
  // Without the execute bit, the search through PATH would pass over this script.
  fs::permissions(dir / "bin" / "zenity", fs::perms::owner_all);
  const fs::path exe = fs::read_symlink("/proc/self/exe").parent_path() / "vantolin";
  // No window manager: the keyboard goes to the window under the pointer. Each step waits until
  // the program has settled (settle.sh), as a loaded machine's frames may take seconds.
  const std::string start = ". '" VANTOLIN_SOURCE_DIR "/vantolin-app/tests/settle.sh'\n'" + exe.string() + "' '" +
                            (dir / "tiny").string() + "' >/dev/null 2>&1 &\n";
  // The single quotes are for the shell and the double quotes are typed into the console, where
  // they hold the path with its space together. The newline only ends the xdotool line; Return is
  // pressed separately.
  const std::string typed = "'scene.diffuse 1 \"" + (dir / "Brick Wall.png").string() + "\"'\n";
  const std::string written = "'" + (saved / "scene.json").string() + "'";
  // The pointer positions count on the 1280 × 800 window requested below. After the shortcut the
  // script polls for a non-empty scene.json, up to 600 × 0.1 s = 60 s, so the program isn't killed
  // before it has saved. If the file never comes, the script still ends and the checks below fail.
  write_text(dir / "keys.sh", start + R"(pid=$!
window=$(xdotool search --sync --name "Vantolin 3.10.0" | head -n1)
xdotool mousemove --window "$window" 400 781
settle $pid
click_held $pid
xdotool type --delay 20 )" + typed +
                                  R"(settle $pid
keys_held $pid Return
xdotool mousemove --window "$window" 640 300
settle $pid
click_held $pid
keys_held $pid ctrl+shift+s
for _ in $(seq 600); do [ -s )" + written +
                                  R"( ] && break; sleep 0.1; done
settle $pid
kill $pid
wait $pid 2>/dev/null
)");
  const std::string run = "PATH='" + (dir / "bin").string() + ":'\"$PATH\" VANTOLIN_SIZE=1280x800 timeout 180 bash '" +
                          (dir / "keys.sh").string() + "'";
  // The script ends with wait, so this is the program's own exit status: it must end with 0 after
  // the kill.
  EXPECT_EQ(std::system(run.c_str()), 0);
  // With one argument per line, the match shows that --directory directly follows the title.
  EXPECT_NE(read_text(dir / "args").find("--title=Save scene bundle as\n--directory"), std::string::npos)
      << read_text(dir / "args");
  ASSERT_TRUE(fs::exists(saved / "scene.json"));
  EXPECT_TRUE(fs::exists(saved / "brick_wall.zorb"));
  const std::string keys =
      "/usr/bin/python3 -c \"import json,sys; d=json.load(open(sys.argv[1])); "
      "print([list(t) for t in d['assets']['textures']])\" '" +
      (saved / "scene.json").string() + "' > '" + (dir / "keys.txt").string() + "'";
  ASSERT_EQ(std::system(keys.c_str()), 0);
  // Only the key names are compared, in file order: the bundle's own texture keeps its three keys,
  // and the linked one gains sourceName between path and embedded.
  EXPECT_EQ(read_text(dir / "keys.txt"), "[['id', 'path', 'embedded'], ['id', 'path', 'sourceName', 'embedded']]\n");
}

}  // namespace
}  // namespace vantolin::app
