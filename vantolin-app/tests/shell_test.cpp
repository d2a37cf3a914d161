// The shell without a window: start-up from the command line and the environment, and the frame
// driver's order (script, quit, screenshot) in a windowless Dear ImGui context.
#include "vantolin-app/shell.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <variant>

#include "vantolin-app/mcp/socket_address.h"
#include "vantolin-app/tests/mcp_support.h"
#include "vantolin-core/image/encode/codecs.h"
#include "vantolin-core/model/gltf/draco/draco_codec.h"
#include "vantolin-core/image/io/png_reader.h"
#include "vantolin-core/image/io/png_writer.h"
#include "vantolin-core/common/recipe/builtin_profiles.h"
#include "vantolin-ui/scenes/materials.h"
#include "vantolin-ui/tests/clip_fixture.h"
#include "vantolin-ui/tests/headless_imgui.h"
#include "vantolin-ui/tests/scene_fixtures.h"
#include "foundation/tests/scratch.h"

namespace vantolin::app {
namespace {

namespace fs = std::filesystem;

constexpr const char* kStartVariables[] = {"VANTOLIN_COMMANDS", "VANTOLIN_COMMANDS_OUT", "VANTOLIN_SCREENSHOT",
                                           "VANTOLIN_PROFILE",  "VANTOLIN_ABOUT",        "VANTOLIN_BONES",
                                           "VANTOLIN_SEAMLESS", "VANTOLIN_TIME",         "VANTOLIN_RIG"};

// What a frame asked of the window.
struct FakeWindow final : WindowControl {
  void request_repaint(double seconds) override { repaints.push_back(seconds); }
  void request_picture() override { ++pictures; }
  void close() override { ++closes; }
  std::vector<double> repaints;
  int pictures = 0;
  int closes = 0;
};

void put(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string templ = (core::testing::test_tmp_dir() / "shell-XXXXXX").string();
    tmp = ::mkdtemp(templ.data());
    for (const char* name : kStartVariables) ::unsetenv(name);
    // The first frame reads the profiles file: keep it inside the test's folder.
    for (const char* name : {"HOME", "XDG_CONFIG_HOME"})
      if (const char* value = std::getenv(name)) saved[name] = value;
    ::setenv("XDG_CONFIG_HOME", (tmp / "config").c_str(), 1);
    ::setenv("HOME", tmp.c_str(), 1);

    ui::testing::create_headless_imgui(ImVec2(1280.0f, 800.0f));
  }
  void TearDown() override {
    shell.reset();
    ImGui::DestroyContext();
    for (const char* name : kStartVariables) ::unsetenv(name);
    ::unsetenv("XDG_CONFIG_HOME");
    for (const auto& [name, value] : saved) ::setenv(name.c_str(), value.c_str(), 1);
    std::error_code ec;
    fs::remove_all(tmp, ec);
  }

  void start(std::vector<std::string> args = {}, SocketAddress mcp = {"127.0.0.1", 0}) {
    shell = create_shell({.args = std::move(args), .spawn_workers = false, .mcp_address = mcp, .err = &err});
    shell->out = &out;
  }

  FakeWindow frame(FrameInput input = {}) {
    FakeWindow window;
    ImGui::NewFrame();
    shell->update(input, window);
    ImGui::Render();
    return window;
  }

  std::vector<std::string> log_texts() const {
    std::vector<std::string> texts;
    for (const auto& entry : shell->app().log) texts.push_back(entry.text);
    return texts;
  }

  fs::path tmp;
  std::map<std::string, std::string> saved;
  std::unique_ptr<Shell> shell;
  std::ostringstream out;
  std::ostringstream err;
};

TEST_F(ShellTest, TheGpuIsDescribedOnlyWhenThereIsOne) {
  const struct {
    LoopContext loop;
    std::optional<std::string> adapter;
  } cases[] = {
      {{"llvmpipe (LLVM 15.0.6, 256 bits)", "4.5 (Core Profile) Mesa 22.3.6"},
       "llvmpipe (LLVM 15.0.6, 256 bits) (software, driver 4.5 (Core Profile) Mesa 22.3.6)"},
      {{"NVIDIA GeForce RTX 3060/PCIe/SSE2", "3.3.0 NVIDIA 535.54"},
       "NVIDIA GeForce RTX 3060/PCIe/SSE2 (other, driver 3.3.0 NVIDIA 535.54)"},
      {{"", ""}, std::nullopt},
  };
  for (const auto& c : cases) {
    auto made = create_shell({.loop = c.loop, .spawn_workers = false, .mcp_address = {"127.0.0.1", 0}});
    const auto& gpu = made->app().gpu;
    ASSERT_EQ(gpu.has_value(), c.adapter.has_value()) << c.loop.gl_renderer;
    if (gpu) {
      EXPECT_EQ(gpu->backend, "OpenGL");
      EXPECT_EQ(gpu->adapter, *c.adapter);
    }
    // Stored, not logged: the greeting is the only line.
    EXPECT_EQ(made->app().log.size(), 1u);
    EXPECT_EQ(made->app().log.entries()[0].text, kGreeting);
  }
}

// The one codec object the application is built with encodes and opens JPEG files.
TEST_F(ShellTest, TheApplicationGetsTheCodecs) {
  start();
  const auto& codecs = shell->app().codecs;
  ASSERT_TRUE(codecs);
  std::vector<std::uint8_t> rgba;
  for (int i = 0; i < 24 * 16; ++i) rgba.insert(rgba.end(), {200, 120, 40, 255});
  auto jpeg = codecs->encode(rgba, 24, 16, false, 90, false);
  ASSERT_TRUE(jpeg.ok()) << jpeg.error();
  auto image = core::decode_image_bytes(*jpeg, "flat.jpg", *codecs);
  ASSERT_TRUE(image.ok()) << image.error();
  EXPECT_EQ(image->source.format, core::ImageFormat::Jpeg);
  ASSERT_EQ(image->width, 24u);
  ASSERT_EQ(image->height, 16u);
  for (std::size_t i = 0; i < rgba.size(); ++i) ASSERT_NEAR(image->rgba[i], rgba[i], 2) << i;
}

// The one Draco codec reaches both model workspaces and turns a triangle into Draco bytes and back.
TEST_F(ShellTest, TheModelWorkspacesShareTheDracoCodec) {
  start();
  const auto& draco = shell->app().models.draco;
  ASSERT_TRUE(draco);
  EXPECT_EQ(shell->app().animations.draco, draco);
  const float corners[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  const std::uint32_t triangle[] = {0, 1, 2};
  const core::DracoEncodeAttribute position{
      .data = std::span(reinterpret_cast<const std::uint8_t*>(corners), sizeof corners),
      .components = 3,
      .kind = core::DracoAttributeKind::Position};
  auto encoded = draco->encoder().encode(triangle, std::span(&position, 1), core::DracoEncodeOptions{});
  ASSERT_TRUE(encoded.ok()) << encoded.error();
  const core::DracoAttributeRequest request{.unique_id = encoded->attribute_ids.at(0)};
  auto decoded = draco->decoder().decode(encoded->data, std::span(&request, 1));
  ASSERT_TRUE(decoded.ok()) << decoded.error();
  EXPECT_EQ(decoded->point_count, 3u);
  EXPECT_EQ(decoded->indices.size(), 3u);
  EXPECT_EQ(decoded->attributes.at(0).size(), sizeof corners);
}

// Only the built-in profiles are searched, by exact id; the settings go to the "images" group.
TEST_F(ShellTest, TheStartProfileNamesABuiltInExactly) {
  core::Settings texture;
  for (const auto& profile : core::builtin_profiles())
    if (profile.id == "texture-256") texture = profile.settings;
  ASSERT_NE(texture, core::Settings{});
  const std::pair<const char*, core::Settings> cases[] = {{"texture-256", texture},
                                                          {"Texture-256", ui::group_default_settings()},
                                                          {"texture-256 ", ui::group_default_settings()},
                                                          {"mine", ui::group_default_settings()},
                                                          {"", ui::group_default_settings()}};
  for (const auto& [id, settings] : cases) {
    ::setenv("VANTOLIN_PROFILE", id, 1);
    start();
    EXPECT_EQ(shell->app().images.groups.at("images").settings, settings) << '"' << id << '"';
    EXPECT_EQ(log_texts(), std::vector<std::string>{kGreeting}) << id;
  }
}

TEST_F(ShellTest, TheStartProfileActsOnWhatTheCommandLineOpened) {
  std::optional<core::Settings> texture;
  for (const auto& profile : core::builtin_profiles())
    if (profile.id == "texture-256") texture = profile.settings;
  ASSERT_TRUE(texture);
  const std::vector<std::uint8_t> rgba(4 * 4 * 4, 200);
  put(tmp / "a.png", *core::encodeRgba8(rgba, 4, 4, 6));
  ::setenv("VANTOLIN_PROFILE", "texture-256", 1);
  start({(tmp / "a.png").string()});
  ui::App& app = shell->app();
  ASSERT_EQ(app.images.entries.size(), 1u);
  EXPECT_EQ(app.workspace, ui::Workspace::Images);
  EXPECT_EQ(app.images.groups.at("images").settings, *texture);
  EXPECT_EQ(app.images.entries[0].settings, *texture);
  // The opening sent one Run; the profile asked for another with its settings.
  EXPECT_TRUE((app.images.entries[0].job.busy && app.images.entries[0].job.rerun) ||
              app.images.entries[0].job.generation == 2)
      << app.images.entries[0].job.generation;

  // With a scene in view, the scene's own group takes the profile and the images keep theirs.
  app.images.groups["images"].settings = ui::group_default_settings();
  // Its group is keyed by the folder it came from, not by its name; a group not made yet is made.
  app.scenes.scene = ui::OpenScene{.folder = "/art/yard", .name = "yard"};
  app.scenes.scene->bundle.document.manifest.scene_name = "";
  app.workspace = ui::Workspace::Scenes;
  apply_start_profile(app, "texture-256");
  EXPECT_EQ(app.images.groups.at("scene:/art/yard").settings, *texture);
  EXPECT_FALSE(app.images.groups.contains("scene:yard"));
  EXPECT_EQ(app.images.groups.at("images").settings, ui::group_default_settings());
  // A texture of the scene open in Images takes it too, even with another image selected.
  ui::ImageEntry& image = app.images.entries[0];
  image.group = "scene:/art/yard";
  image.settings = ui::group_default_settings();
  app.images.groups["scene:/art/yard"].settings = ui::group_default_settings();
  app.images.selection.reset();
  apply_start_profile(app, "texture-256");
  EXPECT_EQ(image.settings, *texture);
  EXPECT_EQ(app.images.groups.at("images").settings, ui::group_default_settings());
  image.group = "images";
  app.images.selection = image.id;
  // Not in view: back to the images.
  app.workspace = ui::Workspace::Models;
  apply_start_profile(app, "texture-256");
  EXPECT_EQ(app.images.groups.at("images").settings, *texture);
}

TEST_F(ShellTest, TheScreenshotWaitsForAnImagesSummaryEncodeToGoOut) {
  const std::vector<std::uint8_t> rgba(8 * 8 * 4, 90);
  put(tmp / "a.png", *core::encodeRgba8(rgba, 8, 8, 6));
  ::setenv("VANTOLIN_SCREENSHOT", (tmp / "shot.png").c_str(), 1);
  start({(tmp / "a.png").string()});
  // Frames a millisecond apart: frame 31 comes well before the summary's delay is over.
  ImGui::GetIO().DeltaTime = 0.001f;
  int frames = 0;
  for (; frames < 5000; ++frames)
    if (frame().pictures > 0) break;
  ASSERT_LT(frames, 5000) << "the picture was never asked for";
  EXPECT_GE(frames, 100);
  const ui::ImageEntry& entry = shell->app().images.entries.at(0);
  EXPECT_TRUE(entry.result.has_value());
  EXPECT_TRUE(entry.encoded || entry.summary_request) << "asked for the picture before the summary encode";
}

// With the port taken, every switch-on would log its own error: one line means one call.
TEST_F(ShellTest, McpGivenTwiceSwitchesTheServerOnOnce) {
  const std::uint16_t port = testing_support::free_port();
  auto holder = listen_on({"127.0.0.1", port});
  ASSERT_TRUE(std::holds_alternative<OwnedSocket>(holder));
  start({"--mcp", "--mcp"}, {"127.0.0.1", port});
  const std::string p = std::to_string(port);
  EXPECT_EQ(log_texts(), (std::vector<std::string>{
                             kGreeting, "MCP server error: 127.0.0.1:" + p +
                                            " is already in use \xE2\x80\x94 a Vantolin 1.x still serving on " + p +
                                            ", or another Vantolin with its server on."}));
  EXPECT_FALSE(shell->host().mcp()->is_running());

  shell.reset();
  holder = OwnedSocket();
  start({"--mcp", "--mcp"});
  EXPECT_TRUE(shell->host().mcp()->is_running());
  const auto texts = log_texts();
  EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                          [](const std::string& t) { return t.starts_with("MCP server listening at "); }),
            1);
}

std::string not_opened(const std::string& name) {
  return name +
         " is not a file Vantolin opens \xE2\x80\x94 PNG, TGA, JPEG, WebP, .zorb, .glb, a scene or a .zip of one.";
}

TEST_F(ShellTest, ArgumentsNamingSomethingOnDiskAreOpenedInOrder) {
  put(tmp / "notes.txt", {'h', 'i'});
  put(tmp / "bad.zip", {'n', 'o', 't', ' ', 'a', ' ', 'z', 'i', 'p'});
  put(tmp / "z.bin", {'x'});
  put(tmp / "--mcp", {'x'});  // "--mcp" is the switch even when a file has that name
  const fs::path was = fs::current_path();
  fs::current_path(tmp);
  start({"notes.txt", (tmp / "missing.png").string(), "--mcp", "bad.zip", (tmp / "z.bin").string(), ""});
  fs::current_path(was);

  const auto texts = log_texts();
  ASSERT_GE(texts.size(), 3u);
  EXPECT_EQ(texts[0], kGreeting);
  // The server's two lines come first, then what could not be opened in command-line order;
  // a path that names nothing is dropped without a word.
  EXPECT_TRUE(texts[1].starts_with("MCP server listening at ")) << texts[1];
  EXPECT_TRUE(texts[2].starts_with("Connect Claude Code:")) << texts[2];
  EXPECT_EQ(
      std::vector<std::string>(texts.begin() + 3, texts.end()),
      (std::vector<std::string>{not_opened("notes.txt"),
                                "bad.zip could not be opened: not a zip archive (no end of central directory record)",
                                not_opened("z.bin")}));
}

// A clip whose first key time is NaN: its reader refuses it.
std::vector<std::uint8_t> nan_clip_glb() {
  std::vector<std::uint8_t> glb = ui::testing::clip_glb({.nodes = {"hips"}, .animated = {0}});
  const std::uint32_t json_length = glb[12] | glb[13] << 8 | glb[14] << 16 | static_cast<std::uint32_t>(glb[15]) << 24;
  const std::size_t first_time = 12 + 8 + json_length + 8;
  const std::uint8_t nan[] = {0x00, 0x00, 0xC0, 0x7F};
  std::copy(std::begin(nan), std::end(nan), glb.begin() + static_cast<std::ptrdiff_t>(first_time));
  return glb;
}

// In an unattended run every command-line path that did not open is reported, with its reason and
// in command-line order, before the first line's output, and the run ends failed; the paths that
// opened, and a run with no script, say nothing there.
TEST_F(ShellTest, AnUnattendedRunReportsTheCommandLinePathsThatDidNotOpen) {
  put(tmp / "notes.txt", {'h', 'i'});
  put(tmp / "a.png", *core::encodeRgba8(std::vector<std::uint8_t>(4 * 4 * 4, 200), 4, 4, 6));
  put(tmp / "walk.glb", nan_clip_glb());
  const std::vector<std::string> args = {(tmp / "missing.png").string(), (tmp / "notes.txt").string(),
                                         (tmp / "a.png").string(), "--mcp-no", (tmp / "walk.glb").string()};
  const std::string refused = "ERROR " + args[0] + " did not open: No such file or directory\n" + "ERROR " + args[1] +
                              " did not open: " + not_opened("notes.txt") + "\n" +
                              "ERROR --mcp-no did not open: No such file or directory\n" + "ERROR " + args[4] +
                              " did not open: accessor 0: key 0 is at NaN seconds\n";
  const struct {
    const char* commands;  // none: no script
    std::string out;
    int status;
  } cases[] = {
      {"echo a", refused + "> echo a\na\n", 3},
      {" ; ", refused, 3},
      {nullptr, "", 0},
  };
  for (const auto& c : cases) {
    shell.reset();
    out.str("");
    if (c.commands) ::setenv("VANTOLIN_COMMANDS", c.commands, 1);
    else ::unsetenv("VANTOLIN_COMMANDS");
    start(args);
    ASSERT_EQ(shell->app().images.entries.size(), 1u) << "a.png opened";
    if (c.commands) {
      int closes = 0;
      for (int i = 0; i < 60 && !closes; ++i) closes = frame().closes;
      EXPECT_EQ(closes, 1);
    }
    EXPECT_EQ(out.str(), c.out) << (c.commands ? c.commands : "no script");
    EXPECT_EQ(shell->exit_code(), c.status) << (c.commands ? c.commands : "no script");
    // The window's log keeps the refusals it always had.
    const auto texts = log_texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), not_opened("notes.txt")), texts.end());
  }
}

TEST_F(ShellTest, FilesDroppedTogetherOpenInDropOrder) {
  start();
  for (const char* name : {"c.txt", "a.txt", "b.txt"}) put(tmp / name, {'x'});
  frame({.dropped_paths = {(tmp / "c.txt").string(), (tmp / "a.txt").string(), (tmp / "b.txt").string()}});
  EXPECT_EQ(log_texts(),
            (std::vector<std::string>{kGreeting, not_opened("c.txt"), not_opened("a.txt"), not_opened("b.txt")}));
}

// The script starts in frame 30; the screenshot hook counts its 31 frames from the frame in
// which the script ended, and the window closes only once the picture is written.
TEST_F(ShellTest, TheScriptRunsFirstThenTheScreenshot) {
  ::setenv("VANTOLIN_COMMANDS", " nosuch.cmd ; help help;", 1);
  ::setenv("VANTOLIN_SCREENSHOT", (tmp / "shot.png").c_str(), 1);
  start();
  ASSERT_TRUE(shell->script.has_value());
  ASSERT_EQ(shell->script->commands, (std::vector<std::string>{"nosuch.cmd", "help help"}));

  int n = 0;
  for (; n < 29; ++n) {
    const FakeWindow window = frame();
    ASSERT_EQ(window.closes, 0);
    ASSERT_EQ(window.pictures, 0);
    ASSERT_FALSE(window.repaints.empty()) << "frames keep coming while the script waits";
  }
  EXPECT_EQ(out.str(), "");
  frame();  // 30: both lines start; the unknown one is reported at once
  EXPECT_EQ(out.str(), "> nosuch.cmd\nUnknown command.\n");
  ASSERT_TRUE(shell->script.has_value());
  FakeWindow ended = frame();  // 31: the help command reports and the script ends
  EXPECT_EQ(out.str(),
            "> nosuch.cmd\nUnknown command.\n> help help\nhelp [--command]\n"
            "  List available commands, or show details for one.\n"
            "  - command (string, optional): Command to describe.\n");
  EXPECT_FALSE(shell->script.has_value());
  EXPECT_EQ(ended.closes, 0) << "the screenshot hook takes over";
  EXPECT_EQ(shell->shot_frames, 1u) << "the frame in which the script ended is the hook's first";

  for (int i = 2; i <= 30; ++i) {
    const FakeWindow window = frame();
    ASSERT_EQ(window.pictures, 0) << "hook frame " << i;
    ASSERT_EQ(window.closes, 0);
  }
  FakeWindow asked = frame();  // the hook's 31st frame
  EXPECT_EQ(asked.pictures, 1);
  EXPECT_EQ(asked.closes, 0);
  EXPECT_FALSE(fs::exists(tmp / "shot.png"));
  EXPECT_EQ(frame().pictures, 0) << "asked once";

  // Premultiplied pixels come back with straight alpha.
  FakeWindow written = frame({.picture = WindowPicture{2, 1, {100, 50, 0, 128, 9, 8, 7, 255}}});
  EXPECT_EQ(written.closes, 1);
  auto png = core::decode_png(read_all(tmp / "shot.png"));
  ASSERT_TRUE(png.ok()) << png.error();
  EXPECT_EQ(png->width, 2u);
  EXPECT_EQ(png->height, 1u);
  EXPECT_EQ(png->rgba, (std::vector<std::uint8_t>{199, 100, 0, 128, 9, 8, 7, 255}));
  EXPECT_EQ(err.str(), "");
}

TEST_F(ShellTest, TheScreenshotAloneIsAskedForInFrame31AndTheScriptAloneCloses) {
  ::setenv("VANTOLIN_SCREENSHOT", (tmp / "shot.png").c_str(), 1);
  start();
  EXPECT_FALSE(shell->script.has_value());
  int asked_in = 0;
  for (int n = 1; n <= 40 && !asked_in; ++n)
    if (frame().pictures) asked_in = n;
  EXPECT_EQ(asked_in, 31);

  shell.reset();
  ::unsetenv("VANTOLIN_SCREENSHOT");
  ::setenv("VANTOLIN_COMMANDS", " ; ", 1);  // no lines: it ends on its first frame
  start();
  ASSERT_TRUE(shell->script.has_value());
  EXPECT_EQ(frame().closes, 1);
  EXPECT_FALSE(shell->script.has_value());
  EXPECT_EQ(out.str(), "");
}

// Before the picture the rig named by VANTOLIN_RIG is chosen and the preview seeks VANTOLIN_TIME,
// each step giving the window 11 more ready frames; the bones and seamless switches are read at start.
TEST_F(ShellTest, TheScreenshotChoosesTheRigThenSeeksThenAsks) {
  ::setenv("VANTOLIN_SCREENSHOT", (tmp / "shot.png").c_str(), 1);
  ::setenv("VANTOLIN_RIG", "hero.glb", 1);
  ::setenv("VANTOLIN_TIME", "0.75", 1);
  ::setenv("VANTOLIN_BONES", "1", 1);
  start();
  ui::AnimationsWorkspace& animations = shell->app().animations;
  EXPECT_TRUE(animations.show_joints);
  EXPECT_FALSE(animations.seamless);
  const ui::RigSource hero{ui::RigSource::Kind::Model, 4};
  animations.rigs.push_back(ui::indexed_rig(hero, "hero.glb", {"hips"}, true));
  animations.rig_choice = ui::RigSource{ui::RigSource::Kind::Clip, 9};
  animations.playing = true;
  int asked_in = 0;
  for (int n = 1; n <= 60 && !asked_in; ++n) {
    if (frame().pictures) asked_in = n;
    if (n == 30) EXPECT_EQ(animations.rig_choice, std::optional(ui::RigSource{ui::RigSource::Kind::Clip, 9}));
    if (n == 31) {
      EXPECT_EQ(animations.rig_choice, std::optional(hero));
      EXPECT_TRUE(animations.playing) << "the time waits for the next ready frames";
    }
  }
  EXPECT_EQ(asked_in, 53) << "31, then 11 frames for the rig and 11 for the time";
  EXPECT_FALSE(animations.playing) << "seeking pauses";
  EXPECT_EQ(animations.playhead, 0.75) << "no clip: nothing to wrap over";
  EXPECT_FALSE(shell->rig_name);
  EXPECT_FALSE(shell->time_seconds);

  // A name no candidate has leaves the rig to be found by its bones.
  shell.reset();
  ::setenv("VANTOLIN_RIG", "nobody.glb", 1);
  ::unsetenv("VANTOLIN_TIME");
  start();
  shell->app().animations.rig_choice = hero;
  for (int n = 1; n <= 31; ++n) frame();
  EXPECT_FALSE(shell->app().animations.rig_choice);
}

// A picture that cannot be written is said on the standard error stream and makes the exit
// status 1; the window closes all the same.
TEST_F(ShellTest, AFailedScreenshotIsReportedAndFailsTheRun) {
  fs::create_directories(tmp / "taken.png");  // a folder where the picture would go
  ::setenv("VANTOLIN_SCREENSHOT", (tmp / "taken.png").c_str(), 1);
  start();
  EXPECT_EQ(shell->exit_code(), 0);
  const FakeWindow written = frame({.picture = WindowPicture{1, 1, {1, 2, 3, 255}}});
  EXPECT_EQ(written.closes, 1);
  EXPECT_EQ(err.str(), "screenshot not written to " + (tmp / "taken.png").string() + ": Is a directory\n");
  EXPECT_EQ(shell->exit_code(), 1);

  // A picture written as asked leaves the status at 0.
  shell.reset();
  err.str("");
  ::setenv("VANTOLIN_SCREENSHOT", (tmp / "shot.png").c_str(), 1);
  start();
  frame({.picture = WindowPicture{1, 1, {1, 2, 3, 255}}});
  EXPECT_TRUE(fs::exists(tmp / "shot.png"));
  EXPECT_EQ(err.str(), "");
  EXPECT_EQ(shell->exit_code(), 0);
}

// A script that is not UTF-8 does not run, the run says so once, and it ends at once with status 1,
// so an unattended run never waits for ever.
TEST_F(ShellTest, AScriptThatIsNotUtf8IsRefusedAloud) {
  ::setenv("VANTOLIN_COMMANDS", "help\xff; echo hi", 1);
  start();
  EXPECT_FALSE(shell->script.has_value());
  EXPECT_EQ(err.str(), "VANTOLIN_COMMANDS is not valid UTF-8; no script runs.\n");
  EXPECT_EQ(shell->exit_code(), 1);
  EXPECT_EQ(frame().closes, 1);
  for (int i = 0; i < 40; ++i) frame();
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(err.str(), "VANTOLIN_COMMANDS is not valid UTF-8; no script runs.\n") << "said once";
  EXPECT_EQ(shell->exit_code(), 1);
}

// A script in which anything failed ends the run with a status of its own, so a build job can tell;
// a script whose every command succeeded ends with 0.
TEST_F(ShellTest, AScriptWithAFailureEndsWithItsOwnStatus) {
  const struct {
    const char* commands;
    int status;
  } cases[] = {{"no.such.command; image.info", 3}, {"echo hi; image.info", 3}, {"echo hi; help echo", 0}};
  for (const auto& c : cases) {
    shell.reset();
    out.str("");
    ::setenv("VANTOLIN_COMMANDS", c.commands, 1);
    start();
    int closes = 0;
    for (int i = 0; i < 40 && !closes; ++i) closes = frame().closes;
    EXPECT_EQ(closes, 1) << c.commands;
    EXPECT_EQ(shell->exit_code(), c.status) << c.commands << "\n" << out.str();
  }
  EXPECT_NE(kScriptFailedStatus, 1) << "1 is a run that could not do what it was started for";
}

// Quit sends the close command every frame, and the frame still runs to its end.
TEST_F(ShellTest, QuitStillRunsTheRestOfTheFrame) {
  ::setenv("VANTOLIN_COMMANDS", "help", 1);
  ::setenv("VANTOLIN_SCREENSHOT", (tmp / "shot.png").c_str(), 1);
  start();
  shell->host().quit();
  const FakeWindow first = frame();
  EXPECT_EQ(first.closes, 1);
  EXPECT_EQ(shell->script->frames, 1u) << "the script step ran";
  EXPECT_EQ(shell->shot_frames, 1u) << "the screenshot hook ran";
  EXPECT_FALSE(first.repaints.empty());

  const FakeWindow again = frame({.picture = WindowPicture{1, 1, {1, 2, 3, 255}}});
  EXPECT_GE(again.closes, 1) << "quit is never cleared";
  EXPECT_EQ(shell->script->frames, 2u);
  EXPECT_TRUE(fs::exists(tmp / "shot.png")) << "a picture in a quitting frame is still written";
}

// The window's close button goes through the same question as Quit; the script's own close never asks.
TEST_F(ShellTest, TheCloseButtonAsksOverUnsavedEditsAndTheScriptsCloseNever) {
  const fs::path bundle = tmp / "tiny";
  fs::create_directories(bundle);
  put(bundle / "scene.json", ui::testing::text_bytes(ui::testing::tiny_manifest()));
  put(bundle / "quad.qesh", ui::testing::quad_qesh());
  put(bundle / "tex.zorb", ui::testing::zorb_16x8());
  // A stand-in zenity: counts its calls and answers with what the test left in "answer".
  const fs::path bin = tmp / "bin";
  fs::create_directories(bin);
  const std::string dir = tmp.string();
  const std::string zenity =
      "#!/bin/sh\necho x >>'" + dir + "/calls'\ncat '" + dir + "/answer'\nexit $(cat '" + dir + "/code')\n";
  put(bin / "zenity", std::vector<std::uint8_t>(zenity.begin(), zenity.end()));
  fs::permissions(bin / "zenity", fs::perms::owner_all);
  const auto answer = [&](const std::string& out, int code) {
    put(tmp / "answer", std::vector<std::uint8_t>(out.begin(), out.end()));
    const std::string text = std::to_string(code);
    put(tmp / "code", std::vector<std::uint8_t>(text.begin(), text.end()));
  };
  const auto calls = [&] { return read_all(tmp / "calls").size() / 2; };
  const char* path = std::getenv("PATH");
  if (path) saved["PATH"] = path;  // put back by TearDown
  ::setenv("PATH", (bin.string() + ":" + (path ? path : "/usr/bin:/bin")).c_str(), 1);
  const auto edit = [&] {
    ASSERT_TRUE(shell->app().scenes.scene);
    ASSERT_TRUE(*ui::set_scene_material_field(*shell->app().scenes.scene, "paint", "shininess",
                                              core::MaterialValue::number(7), std::nullopt));
  };

  // Nothing unsaved: the close button closes at once.
  start({bundle.string()});
  EXPECT_EQ(frame({.close_requested = true}).closes, 1);
  EXPECT_EQ(calls(), 0u);

  // An edit: asked, Cancel keeps the window; asked again, Discard and Quit closes it.
  start({bundle.string()});
  edit();
  answer("", 1);
  EXPECT_EQ(frame({.close_requested = true}).closes, 0);
  EXPECT_EQ(calls(), 1u);
  EXPECT_EQ(frame({.close_requested = true}).closes, 0) << "the same close while its answer is on its way";
  EXPECT_EQ(calls(), 1u);
  EXPECT_EQ(frame().closes, 0);
  answer("Discard and Quit\n", 1);
  EXPECT_EQ(frame({.close_requested = true}).closes, 0);
  EXPECT_EQ(calls(), 2u);
  EXPECT_EQ(frame().closes, 1);

  // The script's end closes the window over its own edit without asking.
  ::setenv("VANTOLIN_COMMANDS", "scene.material 1 shininess 9", 1);
  start({bundle.string()});
  int closes = 0;
  for (int n = 0; n < 100 && closes == 0; ++n) closes = frame().closes;
  EXPECT_EQ(closes, 1);
  EXPECT_TRUE(ui::has_unsaved_changes(*shell->app().scenes.scene));
  EXPECT_EQ(calls(), 2u) << "nothing asked";
}

}  // namespace
}  // namespace vantolin::app
