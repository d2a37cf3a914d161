// The UV editor's pointer model: selection, boxes, moving the selection with its pixels, pencil
// strokes, colour samples, panning and wheel zoom, turned into store steps once per frame.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <imgui.h>

#include "vantolin-core/common/log.h"
#include "vantolin-ui/input/pointer_events.h"
#include "vantolin-ui/textures/textures.h"
#include "vantolin-ui/uv/store.h"
#include "vantolin-ui/uv/view.h"

namespace vantolin::ui {

// What the editor reads of one frame's input: the events in order, the keys held now, the
// wheel, the pointer now and the test whether another window lies above a point.
struct UvFrameInput {
  std::vector<PointerEvent> events;
  bool shift = false, ctrl = false, alt = false;
  float wheel = 0;
  std::optional<std::array<float, 2>> pointer;
  std::function<bool(std::array<float, 2>)> covered;  // none: nothing lies above the canvas
};

// A pencil segment from the stroke's last texel to (x, y), through the store's grid.
void paint_texel_line(UvViewState& view, std::int64_t x, std::int64_t y, UvStore& store,
                      const UvDescription& description, TexturePort* port);

// "u {}   v {}" and, with a texture, "   px {}, {}" and "  (scratch)" outside it; empty without a position.
void update_pointer_status(UvViewState& view, std::optional<std::array<float, 2>> pos,
                           const UvDescription& description);

// The frame's pointer input over the canvas rectangle (min x, min y, max x, max y).
void apply_uv_edits(UvViewState& view, const UvFrameInput& input, std::array<float, 4> canvas, UvStore& store,
                    const UvDescription& description, core::MessageLog& log, TexturePort* port);

}  // namespace vantolin::ui
