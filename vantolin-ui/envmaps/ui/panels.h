// The EnvMaps workspace on screen: the settings panel on the left and the result view in the
// centre, rebuilt every frame from the workspace state.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vantolin-core/common/log.h"
#include "vantolin-ui/envmaps/workspace.h"
#include "vantolin-ui/textures/textures.h"
#include "vantolin-ui/widgets/texture_view.h"

namespace vantolin::core {
class ImageCodecs;
}

namespace vantolin::ui {

class Host;
struct ImagesWorkspace;

// Fills the current window's remaining space.
void envmaps_workspace_ui(EnvMapsWorkspace& env, ImagesWorkspace& images, Host& host, const core::ImageCodecs& codecs,
                          core::MessageLog& log, TexturePort* textures);

void envmaps_settings_panel(EnvMapsWorkspace& env, ImagesWorkspace& images, Host& host, const core::ImageCodecs& codecs,
                            core::MessageLog& log);
// The controls of one cube layout; `id` keeps its combo boxes and section apart from the other's.
void cube_layout_editor(const char* id, CubeLayout& cube);
// Three selectables, the current projection marked; true when a click changed it.
bool projection_selector(Projection& projection);
void envmaps_result_view(EnvMapsWorkspace& env, const ImagesWorkspace& images, TexturePort* textures);

// "from the input" for 0, else "{} px".
std::string format_output_size(std::uint32_t value);

// The settings key mixed with the exposure's bits, so that either one changes the view's texture.
std::uint64_t envmaps_texture_key(std::optional<std::uint64_t> settings_key, float exposure);

// The six slots of a W × H cube sheet, "slot {k} · {face}".
std::vector<ViewOutline> cube_slot_outlines(std::uint32_t width, std::uint32_t height, const CubeLayout& cube);

// `face` into `slot` (0..5), the face it replaces into the slot that held `face`; turns stay.
void put_face_in_slot(CubeLayout& cube, std::size_t slot, Face face);

// A new arrangement by the layout rule; the same one changes nothing.
void choose_face_layout(CubeLayout& cube, FaceLayout layout);

}  // namespace vantolin::ui
