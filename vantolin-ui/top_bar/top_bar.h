// The strip under the menu bar: the workspace tabs, "Open…", and the current workspace's file
// controls and status, with the Profiles and Recipe menus at its right end.
#pragma once

#include <optional>
#include <string>

#include "vantolin-ui/images/workspace.h"

namespace vantolin::ui {

struct App;
class Host;
class RowFlow;

// The accent colour of the bar, 8A B4 FF.
inline const ImVec4 kTopBarAccent{138 / 255.0f, 180 / 255.0f, 1.0f, 1.0f};

struct SaveButtonState {
  std::string label;  // "Save as…" or "Save as {format}…"
  bool enabled = false;
  std::string hover;  // problems one per line, or the encoder's description; empty: none shown
};

struct SaveAllButtonState {
  std::string label;  // "Save all…" or "Save all as {format}…"
  bool enabled = false;
};

// The save button of the selected image.
SaveButtonState save_button_state(const ImagesWorkspace& images);
// The save-all button, shown only with more than one image open.
std::optional<SaveAllButtonState> save_all_button_state(const ImagesWorkspace& images);
// Starts a save-all in every image's own format, unless one is under way; false then.
bool request_save_all(ImagesWorkspace& images);
// "working…" under 2 s, then "working {whole seconds}s"; none while idle.
std::optional<std::string> busy_label(const ImagesWorkspace& images);
// "{n} loaded" or "No images".
std::string images_count_label(const ImagesWorkspace& images);
// The Images group: its save buttons, compare control, busy label and image count.
void images_top_bar(App& app, Host& host, RowFlow& flow);

// A wrapping row filling the panel's width, with `top_bar` drawn into it.
void top_bar_row(App& app, Host& host);
// The bar's items, left to right; the current workspace may change in it.
void top_bar(App& app, Host& host);

}  // namespace vantolin::ui
