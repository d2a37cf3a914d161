// The SDF workspace state: no source chosen and nothing computed yet.
#pragma once

#include <cstdint>
#include <optional>

namespace vantolin::ui {

// The keys of sdf.preview.
struct SdfPreview {
  double threshold = 0.5;
  double softness = 0;
  double zoom = 8;
};

struct SdfWorkspace {
  std::optional<std::uint64_t> source;  // the image the field is built from
  SdfPreview preview;
  bool recipe_requested = false;  // the panel asks the frame update to save a recipe
  std::optional<std::uint64_t> pending_save;
  // Its own numbering: its answers are found by the exact pending id, before any range.
  std::uint64_t next_request_id = 0xA000000000;
};

}  // namespace vantolin::ui
