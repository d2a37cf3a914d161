// The UV editor's header bar: the mesh, its slot and counts, the wireframe settings, guides,
// framing, and the overlay and PNG export popups.
#pragma once

#include <string>

#include "vantolin-ui/uv/store.h"
#include "vantolin-ui/uv/view.h"

namespace vantolin::ui {

// The slot drop-down's width in a row this wide: 60 less, within 60 .. 260.
float slot_picker_width(float row_width);

// "{n} island(s) · {n} UV vert(s) · {n} loops".
std::string uv_counts_caption(const UvDescription& description);

// "{index}: {name} — {texture label}"; empty past the slots.
std::string slot_entry_text(const UvDescription& description, std::uint64_t index);

// "Fit": frames the mesh's UVs joined with the unit tile.
void fit_uv_view(UvViewState& view, UvStore& store, const UvDescription& description);

// Renders the layout as the view's export settings say and leaves a SaveLayout request; nothing
// without a mesh, a session or when the PNG does not encode. The popup closes either way.
void export_uv_layout(UvViewState& view, UvStore& store, const UvDescription& description);

void uv_header_bar(float row_width, const UvDescription& description, UvViewState& view, UvStore& store);

// The PNG export popup's contents; true when the user asked for the PNG.
bool uv_export_popup(ExportContents& contents, std::uint32_t& scale);

// The overlay popup's contents.
void uv_overlay_popup(UvViewState& view);

}  // namespace vantolin::ui
