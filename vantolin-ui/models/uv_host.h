// The Models workspace's UV editor: reading a model's UVs, the editor over the Models store, its
// keys, and the overlay and layout-save dialogs with their answers.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "vantolin-core/common/log.h"
#include "vantolin-ui/images/workspace.h"
#include "vantolin-ui/models/workspace.h"
#include "vantolin-ui/host/host.h"
#include "vantolin-ui/textures/textures.h"

namespace vantolin::ui {

inline constexpr std::uint64_t kMaxOverlayBytes = 67108864;

// The editor for one frame in the rectangle (min x, min y, max x, max y).
void models_uv_host(ModelsWorkspace& models, std::array<float, 4> rect, const ImagesWorkspace& images, Host& host,
                    core::MessageLog& log, TexturePort* port);

// The editor's keys for one frame.
void models_uv_keys(ModelsWorkspace& models, bool undo, bool redo, bool select_all, bool escape,
                    const ImagesWorkspace& images);

// The layout's export name with the model's name in front of its first "_".
std::string layout_save_name(const ModelsWorkspace& models, const std::string& file_name);

// The dialog answers; false when the request is not the one waited for.
bool on_overlay_image(ModelsWorkspace& models, std::uint64_t request, const std::optional<std::filesystem::path>& path,
                      Host& host, core::MessageLog& log);
bool on_save_file(ModelsWorkspace& models, std::uint64_t request, const std::optional<std::filesystem::path>& path,
                  Host& host, core::MessageLog& log);

}  // namespace vantolin::ui
