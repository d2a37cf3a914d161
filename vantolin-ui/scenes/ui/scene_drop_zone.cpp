// The drop zone of the Scenes workspace: what it takes, and a button for the Open… dialog.
#include "vantolin-ui/scenes/ui/scene_drop_zone.h"

#include <imgui.h>

#include "vantolin-ui/host/host.h"
#include "vantolin-ui/widgets/fonts.h"

namespace vantolin::ui {

void scene_drop_zone(Host& host) {
  {
    FontScope heading(FontFace::Sans, 15.0f);
    ImGui::TextUnformatted("Drop a scene here");
  }
  ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(86 / 255.0f, 93 / 255.0f, 107 / 255.0f, 1.0f));
  ImGui::TextWrapped("A scene.json exported by the Blender Palvane, or the folder holding it — or a lone QESH .qesh.");
  ImGui::PopStyleColor();
  ImGui::Dummy(ImVec2(0, 8));
  if (ImGui::Button("Browse...")) host.show_dialog(dialog::Open{});
}

}  // namespace vantolin::ui
