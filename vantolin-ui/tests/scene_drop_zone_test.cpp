// The Scenes drop zone drawn headless: its texts, and Browse... asking for the Open… dialog.
#include "vantolin-ui/scenes/ui/scene_drop_zone.h"

#include <string>

#include <gtest/gtest.h>

#include "vantolin-ui/tests/fake_host.h"
#include "vantolin-ui/tests/headless_imgui.h"
#include "vantolin-ui/tests/imgui_driver.h"

namespace vantolin::ui {
namespace {

// The window is placed and sized by hand, so the zone is laid out the same way on each frame the
// driver runs. The test reads the texts of one frame first and then clicks, since drawing must ask
// the host for nothing.
TEST(SceneDropZone, SaysWhatItTakesAndBrowsesWithTheOpenDialog) {
  ImGuiContext* context = testing::create_headless_imgui(ImVec2(800.0f, 600.0f));
  testing::FakeHost host;
  std::string texts;
  bool log = false;
  testing::UiDriver ui([&] {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(800, 600));
    ImGui::Begin("Drop");
    {
      // The log flag is captured by reference: the one frame run while it is true fills the
      // string, and other frames pass a null pointer.
      testing::TextLog into(log ? &texts : nullptr);
      scene_drop_zone(host);
    }
    ImGui::End();
  });
  log = true;
  ui.frame();
  log = false;
  EXPECT_EQ(texts,
            "Drop a scene here\nA scene.json exported by the Blender Palvane, or the folder holding it — or a lone "
            "QESH .qesh.\n[ Browse... ]");
  EXPECT_TRUE(host.requests.empty());
  ASSERT_TRUE(ui.click("Drop", testing::id_in_window("Drop", "Browse...")));
  ASSERT_EQ(host.requests.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<dialog::Open>(host.requests[0]));
  ImGui::DestroyContext(context);
}

}  // namespace
}  // namespace vantolin::ui
