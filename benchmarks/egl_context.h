// An OpenGL 3.3 core context with no window (Mesa's surfaceless EGL platform) drawing into an
// offscreen framebuffer, for the benchmarks that render.
#pragma once

#include <string>

#include "foundation/result.h"

namespace vantolin::bench {

class EglContext {
 public:
  // Makes the context current with a width × height RGBA framebuffer bound; the GL functions are loaded.
  static core::Result<EglContext*> shared(int width, int height);

  std::string renderer() const;

 private:
  unsigned framebuffer_ = 0;
};

}  // namespace vantolin::bench
