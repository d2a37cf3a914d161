// Pixels painted in a model's UV editor handed back to Images every frame.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>

#include "vantolin-core/image/encode/codecs.h"
#include "vantolin-core/common/log.h"
#include "vantolin-core/model/qesh/uv_texture.h"
#include "vantolin-ui/images/workspace.h"

namespace vantolin::ui {

// What the Models side keeps of its painting for Images.
struct PaintHandback {
  std::set<std::uint64_t> pending_paint;                 // image ids painted since the last hand-back
  std::map<std::uint64_t, core::PaintGrid> paint_grids;  // its `source_revision`: Images' when built or handed back
  std::set<std::uint64_t> painted_images;                // image ids whose paint Images took
};

// Each painted texture becomes its image's source, the unpainted pixels kept for the before view;
// a refusal is one error line and the paint stays in the editor.
void sync_painted_textures(PaintHandback& paint, ImagesWorkspace& images, const core::ImageCodecs& codecs,
                           core::MessageLog& log);

}  // namespace vantolin::ui
