// The image combo box's list.
#include "vantolin-ui/panels/image_choice.h"

#include <imgui.h>

#include "vantolin-ui/widgets/drawn_text.h"

namespace vantolin::ui {

void image_choice_list(const ImagesWorkspace& images, std::optional<std::uint64_t> current,
                       std::optional<std::uint64_t>& chosen) {
  for (const ImageEntry& entry : images.entries) {
    // Scoping by entry id keeps two images of the same name apart, since ImGui would otherwise
    // derive the same id from their equal labels.
    ImGui::PushID(static_cast<int>(entry.id));
    if (ImGui::Selectable(drawable_text(entry.name).c_str(), current == entry.id)) chosen = entry.id;
    ImGui::PopID();
  }
}

}  // namespace vantolin::ui
