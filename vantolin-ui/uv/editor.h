// The UV editor's two entry points for a host (drawing into a rectangle, and the keyboard
// commands), bringing the view in line with the store's subject, and the overlay loader.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "foundation/result.h"
#include "vantolin-core/common/log.h"
#include "vantolin-ui/textures/textures.h"
#include "vantolin-ui/uv/store.h"
#include "vantolin-ui/uv/view.h"

namespace vantolin::ui {

// Describes the view's slot, starting over on a new subject (asking again when the slot was reset).
UvDescription describe_uv_subject(UvViewState& view, UvStore& store);

// Brings the view in line with the description; true when the slot index was reset.
bool sync_uv_view(UvViewState& view, const UvDescription& description, UvStore& store);

struct UvKeys {
  bool undo = false, redo = false, select_all = false, escape = false;
};

// This frame's editor keys: redo for Ctrl+Shift+Z or else Ctrl+Y, undo for Ctrl+Z, select all
// for Ctrl+A, escape for Escape alone; none while a text field has the keyboard.
UvKeys uv_editor_keys();

// Undo, redo, select all and escape; whether any was given.
bool uv_editor_view(UvViewState& view, bool undo, bool redo, bool select_all, bool escape, UvStore& store);

// Draws the editor into the rectangle (min x, min y, max x, max y) of the current window.
void uv_editor_side(UvViewState& view, std::array<float, 4> rect, UvStore& store, core::MessageLog& log,
                    TexturePort* port);

// Decodes the overlay with the system's own readers; the view is unchanged on a message.
core::Result<void> load_uv_overlay(UvViewState& view, std::string_view file_name, std::span<const std::uint8_t> bytes);
void set_uv_overlay(UvViewState& view, std::string_view file_name, std::uint32_t width, std::uint32_t height,
                    std::vector<std::uint8_t> rgba);

}  // namespace vantolin::ui
