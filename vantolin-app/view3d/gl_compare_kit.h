// What the before/after views and the captures keep beside the renderer: the compare programs
// and pipelines, each compare view's grid and draws, the paints of the frame, the read-backs
// under way.
#pragma once

#include <glad/gl.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "vantolin-app/view3d/gl_compare_shaders.h"
#include "vantolin-app/view3d/gl_renderer.h"
#include "vantolin-app/view3d/gl_saved_state.h"

namespace vantolin::app {

struct GlView3dRenderer::Readback {
  unsigned buffer = 0;     // a pixel-pack buffer of height rows, `padded` bytes each
  GLsync fence = nullptr;  // signalled once the copy into it is done
  std::uint64_t job_id = 0;
  std::uint32_t width = 0, height = 0;
  std::uint64_t padded = 0;
};

struct CompareView {
  unsigned grid_buffer = 0;
  ui::CompareDraws draws;
};

struct GlView3dRenderer::CompareKit {
  CompareShaderPrograms programs;
  std::map<ui::CompareKey, Pipeline> pipelines;
  std::map<std::uint64_t, CompareView> views;
  struct ComparePaint {
    Paint paint;  // the copy into the window, as a single view's
    ui::CompareDraw draw;
  };
  std::vector<std::unique_ptr<ComparePaint>> pending, painting;
  std::vector<std::shared_ptr<ui::CaptureCallback>> captures;
  std::vector<std::unique_ptr<Readback>> readbacks;
};

}  // namespace vantolin::app
