// The change keys of the Sheets workspace: SipHash-1-3 under zero keys over the settings' compact
// JSON text and the inputs that make the pack or the split.
#pragma once

#include <cstdint>
#include <string>

#include "vantolin-ui/images/workspace.h"
#include "vantolin-ui/sheets/workspace.h"

namespace vantolin::ui {

// Keys in declaration order, no white space.
std::string pack_settings_json(const PackSettings& settings);
std::string split_settings_json(const SplitSettings& settings);

// Over the pack settings and, for each included loose image, its id, name, result version,
// whether it has a result, and its failure.
std::uint64_t pack_change_key(const SheetsWorkspace& sheets, const ImagesWorkspace& images);
// Over the split settings and the source's id and content revision.
std::uint64_t split_change_key(const SplitSettings& settings, const ImageEntry& source);

}  // namespace vantolin::ui
