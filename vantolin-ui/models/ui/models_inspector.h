// The Models inspector: the model list with import, hide and remove, the material slots, the
// material values, the combine panel's place and the model's textures.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "vantolin-ui/models/workspace.h"

namespace vantolin::ui {

class Host;
struct ImagesWorkspace;
struct Workspace;

using VisibilityChanges = std::vector<std::pair<std::uint64_t, bool>>;

struct SlotRow {
  std::string name;
  std::string label;
  std::optional<std::uint64_t> image;
};
struct SlotChoice {
  std::string name;
  std::optional<std::uint64_t> image;  // none: the model's own texture
};

// The images a slot may draw with: the model's open textures first, then the rest of Images.
std::vector<std::pair<std::uint64_t, std::string>> slot_image_choices(const ModelEntry& model,
                                                                      const ImagesWorkspace& images);
// The status line of a texture row and whether it is strong.
std::pair<std::string, bool> texture_status_text(const ModelTexture& texture, const ImagesWorkspace& images,
                                                 bool changed);

// True when the row's own area (not its controls) was clicked.
bool model_list_row(const ModelEntry& model, VisibilityChanges& visibility, std::optional<std::uint64_t>& remove);
std::optional<std::uint64_t> texture_entry(const ModelTexture& texture, const ImagesWorkspace& images, bool changed);
std::optional<SlotChoice> texture_slot_rows(const std::vector<SlotRow>& rows,
                                            const std::vector<std::pair<std::uint64_t, std::string>>& choices,
                                            std::uint64_t model_id);

// What the model rows reported, applied in order: visibility, then a removal, else a selection.
void apply_model_rows(ModelsWorkspace& models, const VisibilityChanges& visibility, std::optional<std::uint64_t> remove,
                      std::optional<std::uint64_t> clicked, ImagesWorkspace& images);

// Where the combine panel goes; it draws nothing until the pack state arrives.
void models_combine_panel_slot(ModelsWorkspace& models);

// A texture's edit button selects it in `images` and shows `images_tab`, the tab that shows images.
void models_inspector(ModelsWorkspace& models, Host& host, ImagesWorkspace& images, Workspace& current,
                      Workspace images_tab);

}  // namespace vantolin::ui
