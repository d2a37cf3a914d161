// Tests of the application state as it is built: its start values, its workers and its look.
#include "vantolin-ui/app/lib.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <numbers>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "vantolin-ui/commands/registry/queue.h"
#include "vantolin-ui/shell/workspaces.h"
#include "vantolin-ui/tests/thread_names.h"

namespace vantolin::ui {
namespace {

TEST(AppStart, HeadlessStateRightAfterBuilding) {
  // Without workers no thread is started, so the values below can't be changed by a job running in
  // the background.
  const App app(start_with_workspaces(AppStart{.spawn_workers = false}));
  EXPECT_EQ(app.workspace, Workspace::Images);
  EXPECT_TRUE(app.log.empty());
  EXPECT_TRUE(app.commands.queue.empty());
  EXPECT_TRUE(app.commands.finished.empty());
  EXPECT_FALSE(app.screen);
  EXPECT_FALSE(app.gpu);
  EXPECT_FALSE(app.about_open);
  EXPECT_FALSE(app.logo);
  EXPECT_FALSE(app.profiles.loaded);
  EXPECT_TRUE(app.new_profile_name.empty());
  EXPECT_FALSE(app.profile_rename);
  EXPECT_FALSE(app.profile_delete_pending);
  EXPECT_FALSE(app.next_frame_ms);
  ASSERT_TRUE(app.captures);

  // The profiles list holds only the built-ins.
  std::vector<std::string> ids;
  for (const core::Profile& p : app.profiles.profiles) {
    ids.push_back(p.id);
    EXPECT_TRUE(p.built_in) << p.id;
  }
  // Comparing whole vectors checks the order of the built-ins as well as their ids.
  EXPECT_EQ(ids, (std::vector<std::string>{"default", "mask-2", "texture-256", "gui-alpha", "zorb-sprite"}));

  // Every remote runs inline, and nothing waits in it.
  EXPECT_EQ(app.images.pipeline.transport(), Transport::Inline);
  EXPECT_EQ(app.models.link.transport(), Transport::Inline);
  EXPECT_EQ(app.animations.remote.transport(), Transport::Inline);
  EXPECT_FALSE(app.images.pipeline.has_queued_jobs());
  EXPECT_FALSE(app.models.draco);
  EXPECT_FALSE(app.animations.draco);

  // Images: nothing open, the "images" group, its counter at the start of its range.
  EXPECT_TRUE(app.images.entries.empty());
  EXPECT_FALSE(app.images.selection);
  ASSERT_EQ(app.images.groups.size(), 1u);
  EXPECT_EQ(app.images.groups.begin()->first, "images");
  EXPECT_FALSE(app.images.groups.begin()->second.changed);
  EXPECT_EQ(app.images.next_request_id, 1u);
  EXPECT_FALSE(app.images.verbose_timings);
  EXPECT_EQ(app.images.next_image_id, 1u);
  EXPECT_EQ(app.images.groups.begin()->second.settings, group_default_settings());
  // The request counters start at separate powers of two: images at 1, EnvMaps at 2^39, Scenes at
  // 2^40, then models, animations and dialogs up to 2^43. Their ids stay apart until one counter
  // runs through its whole range, which for images takes about 550 billion requests. A new counter
  // needs a start of its own.
  EXPECT_EQ(app.models.next_request_id, 1ULL << 41);
  EXPECT_EQ(app.animations.next_request_id, 1ULL << 42);
  EXPECT_EQ(app.dialogs.next_request_id, 1ULL << 43);

  // Scenes: no scene, its camera and light, its own viewer id.
  EXPECT_FALSE(app.scenes.scene);
  EXPECT_EQ(app.scenes.view.camera.distance, 4.0);
  // The angles are 45 and 36 degrees in radians. They are compared with a tolerance of a few last
  // digits, as a quotient of pi need not come out the same to the bit.
  EXPECT_DOUBLE_EQ(app.scenes.view.camera.yaw, std::numbers::pi / 4);
  EXPECT_DOUBLE_EQ(app.scenes.view.camera.pitch, std::numbers::pi / 5);
  EXPECT_EQ(app.scenes.view.ambient, 0.3);
  EXPECT_EQ(app.scenes.view.sun, 1.0);
  EXPECT_EQ(app.scenes.view.grid_scale, 1.0);
  EXPECT_EQ(app.scenes.next_request_id, 1ULL << 40);
  EXPECT_NE(app.scenes.view.viewer_id, 0u);
  // The two viewers must differ in id even while the on-model view is off.
  EXPECT_NE(app.on_model.viewer.viewer_id, app.scenes.view.viewer_id);
  EXPECT_FALSE(app.on_model.on);

  // Sheets, EnvMaps and SDF with their defaults; nothing packed, converted or computed.
  EXPECT_EQ(app.sheets.pack, PackSettings{});
  // The comparison with PackSettings{} would still pass if a default itself were changed, so the
  // values are spelled out too. The split and EnvMap settings are pinned in the same way.
  EXPECT_EQ(app.sheets.pack.maxSize, 2048u);
  EXPECT_TRUE(app.sheets.pack.trim);
  EXPECT_EQ(app.sheets.pack.scale, 100);
  EXPECT_EQ(app.sheets.split.mode, SplitMode::Regions);
  EXPECT_EQ(app.sheets.split.cellWidth, 32u);
  EXPECT_EQ(app.sheets.split.minSize, 2u);
  EXPECT_TRUE(app.sheets.split.skipEmpty);
  EXPECT_FALSE(app.sheets.split.trim);
  EXPECT_EQ(app.envmaps.settings, core::EnvMapSettings{});
  EXPECT_EQ(app.envmaps.settings.from, core::Projection::Equirect);
  EXPECT_EQ(app.envmaps.settings.to, core::Projection::Cube);
  EXPECT_EQ(app.envmaps.settings.samples, 2u);
  EXPECT_EQ(app.envmaps.settings.size, 0u);
  EXPECT_FALSE(app.envmaps.from_by_hand);
  EXPECT_FALSE(app.sdf.source);
  EXPECT_EQ(app.sdf.preview_threshold, 0.5f);
  EXPECT_EQ(app.sdf.preview_softness, 0.0f);
  EXPECT_EQ(app.sdf.preview_zoom, 8u);
  EXPECT_EQ(app.sdf.view_mode, SdfViewMode::Preview);
  EXPECT_FALSE(app.sdf.save_recipe_requested);
  EXPECT_EQ(app.envmaps.next_request_id, std::uint64_t{1} << 39);
  EXPECT_EQ(app.envmaps.exposure, 0.0f);
  EXPECT_TRUE(app.envmaps.face_outlines);
}

TEST(AppStart, TheCommandTableHoldsTheApplicationCommands) {
  const App app(start_with_workspaces(AppStart{.spawn_workers = false}));
  for (const char* name :
       {"app.status", "app.wait", "app.open", "app.import", "app.workspace", "app.environment", "perf.verbose"}) {
    const CommandSpec* spec = find_command(app.commands.registry, name);
    // The check has to stop the test, since the next line reads through the pointer.
    ASSERT_NE(spec, nullptr) << name;
    EXPECT_FALSE(spec->console_only) << name;
  }
}

TEST(AppStart, WorkersRunOnTheirNamedThreads) {
  // Each test runs in a process of its own, so no worker thread is there before.
  ASSERT_FALSE(testing::thread_names_of_this_process().count("vantolin-pipeli"));
  const App app(start_with_workspaces(AppStart{.spawn_workers = true}));
  const std::set<std::string> names = testing::thread_names_of_this_process();
  // Linux keeps at most 15 characters of a thread name. Each of these three is exactly that long,
  // so a test must look for the short form.
  EXPECT_TRUE(names.count("vantolin-pipeli"));
  EXPECT_TRUE(names.count("vantolin-models"));
  EXPECT_TRUE(names.count("vantolin-animat"));
  EXPECT_EQ(app.images.pipeline.transport(), Transport::Channel);
  EXPECT_EQ(app.models.link.transport(), Transport::Channel);
  EXPECT_EQ(app.animations.remote.transport(), Transport::Channel);
  // Work on a thread is no local queue: an application with workers and nothing open is idle.
  EXPECT_TRUE(app.is_idle());
}

// The state letter and the CPU ticks (user + system) of each worker thread.
std::vector<std::pair<char, long>> worker_threads() {
  // Entries stand in the order the thread folders are visited. The idle test pairs two calls by
  // index and relies on that order being the same both times.
  std::vector<std::pair<char, long>> out;
  testing::for_each_thread_folder([&](const std::string& task) {
    std::string name;
    std::getline(std::ifstream(task + "/comm"), name);
    // Leaves out the main thread and any other. The return ends the visit to this one folder, not
    // the walk.
    if (name != "vantolin-pipeli" && name != "vantolin-models" && name != "vantolin-animat") return;
    std::string stat;
    std::getline(std::ifstream(task + "/stat"), stat);
    // After the name in parentheses: state, then 10 fields, then utime and stime.
    std::istringstream rest(stat.substr(stat.rfind(')') + 2));
    // The name may itself hold a parenthesis, so the text is cut after the last one, and the +2
    // also skips the space. From "12 (vantolin-models) S 1 ..." the rest starts at "S".
    char state = '?';
    rest >> state;
    std::string skip;
    // State is field 3 of the stat line, so skipping ten leaves the stream at fields 14 and 15,
    // the user and system ticks.
    for (int i = 0; i < 10; ++i) rest >> skip;
    long utime = 0;
    long stime = 0;
    rest >> utime >> stime;
    out.emplace_back(state, utime + stime);
  });
  return out;
}

TEST(AppStart, IdleWorkersSleepInsteadOfSpinning) {
  const App app(start_with_workspaces(AppStart{.spawn_workers = true}));
  // Each worker blocks on its empty job channel.
  std::vector<std::pair<char, long>> threads;
  // A worker may not yet have started, taken its name or reached its wait, so this polls for up to
  // 200 times 5 ms, about a second.
  for (int tries = 0; tries < 200; ++tries) {
    threads = worker_threads();
    // all_of is true for an empty list, so the count of three is tested along with it; otherwise
    // the loop could end before any worker is there.
    const bool all_asleep = std::all_of(threads.begin(), threads.end(), [](auto& t) { return t.first == 'S'; });
    if (threads.size() == 3 && all_asleep) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // The loop also ends when its tries run out, so both conditions are checked again as real
  // expectations.
  ASSERT_EQ(threads.size(), 3u);
  for (const auto& [state, ticks] : threads) EXPECT_EQ(state, 'S');
  // At the usual 100 ticks a second a tick is 10 ms, so a spinning worker would gain about six
  // during this pause. A much shorter one could miss it.
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  const std::vector<std::pair<char, long>> later = worker_threads();
  ASSERT_EQ(later.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(later[i].second, threads[i].second) << "a worker used CPU while idle";
}

TEST(AppStart, TheLookIsSetOnTheGivenContext) {
  ImGuiContext* context = ImGui::CreateContext();
  const App app(start_with_workspaces(AppStart{.spawn_workers = false}), context);
  // GetStyle reads the current context, so the one given to the application has to be current
  // here.
  ImGui::SetCurrentContext(context);
  const ImVec4* c = ImGui::GetStyle().Colors;
  auto is = [](const ImVec4& v, int r, int g, int b) {
    // Colours are stored as floats from 0 to 1, and 20/255 times 255 need not give exactly 20,
    // hence the rounding. Alpha is 1 exactly and is compared as it is.
    return std::lround(v.x * 255) == r && std::lround(v.y * 255) == g && std::lround(v.z * 255) == b && v.w == 1.0f;
  };
  EXPECT_TRUE(is(c[ImGuiCol_WindowBg], 20, 21, 25));
  EXPECT_TRUE(is(c[ImGuiCol_ChildBg], 20, 21, 25));
  EXPECT_TRUE(is(c[ImGuiCol_FrameBg], 15, 16, 19));
  EXPECT_TRUE(is(c[ImGuiCol_ScrollbarBg], 15, 16, 19));
  EXPECT_TRUE(is(c[ImGuiCol_TextSelectedBg], 42, 53, 80));
  EXPECT_TRUE(is(c[ImGuiCol_Separator], 33, 35, 42));
  // The rest keeps the dark theme's values.
  ImGuiStyle dark;
  // Given a style, this fills that one and leaves the context's style alone, so the two can be
  // compared.
  ImGui::StyleColorsDark(&dark);
  EXPECT_EQ(c[ImGuiCol_Text].x, dark.Colors[ImGuiCol_Text].x);
  EXPECT_EQ(c[ImGuiCol_Button].z, dark.Colors[ImGuiCol_Button].z);
  ImGui::DestroyContext(context);
}

TEST(AppStart, WorkspaceWordsInTabOrderAndNoneForATabNoSeamClaims) {
  const App app(start_with_workspaces(AppStart{.spawn_workers = false}));
  const std::pair<Workspace, std::string_view> words[] = {
      {Workspace::Images, "Images"}, {Workspace::Sheets, "Sheets"}, {Workspace::EnvMaps, "EnvMaps"},
      {Workspace::Sdf, "SDF"},       {Workspace::Models, "Models"}, {Workspace::Animations, "Animations"},
      {Workspace::Scenes, "Scenes"}};
  // The loop indexes app.workspaces by the length of words, so a shorter list has to stop the test
  // here.
  ASSERT_EQ(app.workspaces.size(), std::size(words));
  for (std::size_t i = 0; i < std::size(words); ++i) {
    EXPECT_EQ(app.workspaces[i].tab, words[i].first) << i;
    EXPECT_EQ(app.workspace_name(words[i].first), words[i].second);
  }
  // A Workspace can be made from any text, so a name no tab goes by is possible; it gives an empty
  // word, not an error.
  EXPECT_EQ(app.workspace_name(Workspace{"drafts"}), "");
}

}  // namespace
}  // namespace vantolin::ui
