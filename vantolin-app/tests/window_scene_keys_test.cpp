// The real program driving a skinned scene's keys and playback, and packing, listing and splitting bundles,
// from the unattended script.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/tests/scratch.h"
#include "vantolin-ui/tests/scene_anim_fixture.h"

namespace vantolin::app {
namespace {

namespace fs = std::filesystem;

// Creates the parent folders first, because an ofstream does not make missing ones. The stream is
// a temporary that closes at the end of its statement, so the bytes have left this process before
// the program is started.
void write(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Every file of the fake host under `from`, written under `to`.
void copy_out(const ui::testing::FakeHost& memory, const std::string& from, const fs::path& to) {
  // The slash added to the prefix keeps a sibling such as /left2 from matching /left. With from =
  // /rig, the path /rig/a/b loses 4 + 1 characters and lands at a/b under the target.
  for (const auto& [path, bytes] : memory.fs.files)
    if (path.starts_with(from + "/")) write(to / path.substr(from.size() + 1), bytes);
}

// The program's standard output for the script; the program sits beside this test.
std::string run_program(const std::string& commands, const fs::path& screenshot = {}) {
  // The link names the running test binary, so the program is found whatever the working directory
  // is.
  const fs::path exe = fs::read_symlink("/proc/self/exe").parent_path() / "vantolin";
  ::setenv("VANTOLIN_COMMANDS", commands.c_str(), 1);
  // The child inherits both variables through popen. They are unset before returning, so a later
  // run without a screenshot path does not inherit this one.
  if (!screenshot.empty()) ::setenv("VANTOLIN_SCREENSHOT", screenshot.c_str(), 1);
  std::string out;
  // A hang is cut off after 60 seconds and then shows up as missing text. If the pipe cannot be
  // opened the result is empty, which fails the callers' searches.
  if (FILE* pipe = ::popen(("timeout 60 '" + exe.string() + "' 2>/dev/null").c_str(), "r")) {
    char buffer[4096];
    // Each chunk is appended by its length, since fread adds no terminator; a count of 0 ends the
    // loop.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    ::pclose(pipe);
  }
  ::unsetenv("VANTOLIN_COMMANDS");
  ::unsetenv("VANTOLIN_SCREENSHOT");
  return out;
}

// What Debian's Python prints for the script.
std::string python(const std::string& script) {
  std::string out;
  // The script sits in single quotes for the shell, so it may hold double quotes but no single
  // ones.
  if (FILE* pipe = ::popen(("/usr/bin/python3 -c '" + script + "'").c_str(), "r")) {
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    ::pclose(pipe);
  }
  return out;
}

TEST(WindowSceneKeys, ReducePlayAndKeysOfASkinnedMesh) {
  const fs::path dir = vantolin::core::testing::scratch_dir("scene-keys");
  ui::testing::FakeHost memory;
  ui::testing::put_anim_bundle(memory, "/rig");
  copy_out(memory, "/rig", dir / "rig");
  const std::string out = run_program("app.import " + (dir / "rig").string() +
                                          "; scene.reduce --translation 80; scene.keys; scene.play --clip 99;"
                                          " scene.play --clip walk --frame 10; app.status",
                                      dir / "shot.png");
  // The match stops at the arrow, so the number of keys left after reducing is not fixed by the
  // test.
  EXPECT_NE(out.find("> scene.reduce --translation 80\nWithin 50 mm and 0.25°:\n  strip: 300 → "), std::string::npos)
      << out;
  EXPECT_NE(out.find("scene.undo takes it back; scene.save writes it.\n> scene.keys\nrig — 1 animated mesh(es):\n"
                     "  strip — 3 bones, 60 frames, 3 clip(s); "),
            std::string::npos)
      << out;
  EXPECT_NE(out.find(" keys (300 as opened), "), std::string::npos) << out;
  // The unknown clip is asked for on purpose: the answer must list the real clips, and the
  // commands after it must still run.
  EXPECT_NE(out.find("strip has no clip \"99\" — its clips: idle, walk, wave"), std::string::npos) << out;
  // The frame given to the command counts from the clip's start: walk covers 20–39, so frame 10 is
  // reported as 20 + 10 = 30.
  EXPECT_NE(out.find("Paused strip on frame 30 of walk (20–39, loops), the reduced animation."), std::string::npos)
      << out;
  EXPECT_NE(out.find("showing: Scenes"), std::string::npos) << out;
  // The window with the paused clip, kept for a look when asked.
  EXPECT_TRUE(fs::is_regular_file(dir / "shot.png"));
  // The copy has to come before remove_all, which deletes the screenshot with the scratch folder.
  if (const char* keep = std::getenv("VANTOLIN_KEEP_SHOT"))
    fs::copy_file(dir / "shot.png", keep, fs::copy_options::overwrite_existing);
  fs::remove_all(dir);
}

TEST(WindowSceneKeys, PackPartsAndSplitBundlesOnDisk) {
  const fs::path dir = vantolin::core::testing::scratch_dir("scene-pack");
  ui::testing::FakeHost memory;
  std::string manifest = ui::testing::tiny_manifest();
  const std::string mesh = R"("material":"paint"})";
  // Gives the mesh bounds. If the fixture's text no longer contains the searched piece, find
  // returns npos and replace throws, so the test fails instead of running without bounds.
  manifest.replace(manifest.find(mesh), mesh.size(), R"("material":"paint","bounds":{"min":[-1,-1,0],"max":[1,1,0]}})");
  ui::testing::put_tiny_bundle(memory, "/left", manifest);
  ui::testing::put_tiny_bundle(memory, "/right", manifest);
  copy_out(memory, "/left", dir / "left");
  copy_out(memory, "/right", dir / "right");
  const fs::path packed = dir / "packed", parts = dir / "parts";
  const std::string out = run_program("scene.pack " + packed.string() + " --scenes \"" + (dir / "left").string() + "|" +
                                      (dir / "right").string() + "\"; scene.parts; scene.split " + parts.string());
  EXPECT_NE(out.find("Packed 2 scene(s) into " + packed.string() + " ("), std::string::npos) << out;
  EXPECT_NE(out.find(" file(s)), and opened it.\n> scene.parts\n2 part(s)\n  left\n  right\n"), std::string::npos)
      << out;
  EXPECT_NE(out.find("Split into 2 scene(s) under " + parts.string() + ": left, right."), std::string::npos) << out;

  // Two roots named after the folders, the second further along X.
  const std::string roots = python("import json; m = json.load(open(\"" + (packed / "scene.json").string() +
                                   "\")); r = [m[\"nodes\"][i] for i in m[\"roots\"]]; "
                                   "print([n[\"n\"] for n in r], [n.get(\"t\", [0, 0, 0])[0] for n in r][0] < "
                                   "[n.get(\"t\", [0, 0, 0])[0] for n in r][1])");
  // Python prints strings in single quotes and the comparison as True, so one line checks the
  // names, their order and the placement along X.
  EXPECT_EQ(roots, "['left', 'right'] True\n");

  for (const char* part : {"left", "right"}) {
    // Each part is opened by a new run of the program, so it has to load from its own folder with
    // nothing left over in memory.
    const std::string opened = run_program("app.import " + (parts / part).string());
    // The part's root empty and the quad under it.
    EXPECT_NE(opened.find("Opened " + std::string(part) + ": 1 mesh(es), 1 texture(s), 2 node(s)."), std::string::npos)
        << opened;
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace vantolin::app
