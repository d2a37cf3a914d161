// The source image list of the SDF, EnvMaps and Sheets panels.
#include "vantolin-ui/panels/source_picker.h"

#include <string>

#include <imgui.h>

#include "vantolin-ui/widgets/drawn_text.h"
#include "vantolin-ui/widgets/imgui_internals.h"

namespace vantolin::ui {

void source_image_list(std::span<const ImageEntry> images, std::optional<std::uint64_t> current,
                       std::optional<std::uint64_t>& picked) {
  for (std::size_t i = 0; i < images.size(); ++i) {
    const ImageEntry& image = images[i];
    const bool selected = current && *current == image.id;
    // Rows are told apart by position: two images may share a name. The name is drawn by hand,
    // since a label would hide whatever follows "##" in it.
    ImGui::PushID(static_cast<int>(i));
    const std::string name = drawable_text(image.name);
    const float width = ImGui::CalcTextSize(name.c_str()).x;
    if (imgui_internals::full_row_selectable("##image", selected, width)) picked = image.id;
    ImGui::GetWindowDrawList()->AddText(ImGui::GetItemRectMin(), ImGui::GetColorU32(ImGuiCol_Text), name.c_str());
    ImGui::PopID();
  }
}

}  // namespace vantolin::ui
