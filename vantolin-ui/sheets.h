// The Sheets workspace state: the pack and split settings; nothing packed or split yet.
#pragma once

#include "vantolin-core/sheet/pack_settings.h"
#include "vantolin-core/sheet_split/split_settings.h"

namespace vantolin::ui {

using core::PackSettings;
using core::SplitMode;
using core::SplitSettings;

struct SheetsWorkspace {
  PackSettings pack;
  SplitSettings split;
};

}  // namespace vantolin::ui
