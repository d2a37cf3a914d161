// The EnvMaps workspace state: the conversion settings; nothing converted yet.
#pragma once

#include <cstdint>
#include <optional>

#include "vantolin-core/envmap/settings.h"

namespace vantolin::ui {

struct EnvMapsWorkspace {
  core::EnvMapSettings settings;
  bool from_by_hand = false;  // until then the image's proportions decide the input projection
  std::optional<std::uint64_t> pending_save;
  // Its own numbering: its answers are found by the exact pending id, before any range.
  std::uint64_t next_request_id = std::uint64_t{1} << 39;
};

}  // namespace vantolin::ui
