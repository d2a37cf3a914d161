// The real program opening a scene bundle from the unattended script: its folder's scene.json and
// the bundle's .zip, each reported as the opened scene, in the status and with its texture in Images.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "vantolin-ui/tests/scene_fixtures.h"
#include "foundation/tests/scratch.h"

namespace vantolin::app {
namespace {

namespace fs = std::filesystem;

void write(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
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

TEST(WindowSceneImport, TheBundleAndItsArchiveOpenInScenes) {
  const fs::path dir = vantolin::core::testing::scratch_dir("scene-import");
  fs::create_directories(dir / "tiny");
  ui::testing::FakeHost memory;
  ui::testing::put_tiny_bundle(memory, "/tiny");
  for (const char* file : {"scene.json", "quad.qesh", "tex.zorb"})
    write(dir / "tiny" / file, memory.fs.files.at(std::string("/tiny/") + file));
  write(dir / "tiny.zip", ui::testing::bundle_zip(memory, "/tiny"));

  for (const fs::path& path : {dir / "tiny" / "scene.json", dir / "tiny.zip"}) {
    const fs::path folder = path.extension() == ".zip" ? path : path.parent_path();
    std::string out = run_program("app.import " + path.string() + "; app.status; image.list");
    // The texture's first pipeline run may or may not have answered by then.
    if (const std::size_t busy = out.find("busy:    yes\n"); busy != std::string::npos) out.replace(busy + 9, 3, "no");
    EXPECT_EQ(out, "> app.import " + path.string() +
                       "\nOpened tiny: 1 mesh(es), 1 texture(s), 1 node(s). The Scenes workspace is showing.\n"
                       "> app.status\nshowing: Scenes\nimages:  1\nbusy:    no\n"
                       "scene:   tiny — 1 mesh(es), 1 texture(s), 1 node(s), manifest v9\n         " +
                       folder.string() + "\n> image.list\n  1. tex.zorb — ZORB 16×8, 34 B\n");
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace vantolin::app
