// The 3D views' GLSL 330 programs: the engine's Blinn–Phong scene shader, lines and the blit.
#pragma once

#include <string>

#include "foundation/result.h"

namespace vantolin::app {

// Uniform block binding points shared by the programs and the renderer.
inline constexpr unsigned kFrameBinding = 0;
inline constexpr unsigned kDrawBinding = 1;
inline constexpr unsigned kLineFrameBinding = 2;
// The vertex attributes of an instance's model-view (four columns) and normal matrix (four more).
inline constexpr unsigned kInstanceAttribute = 4;

struct ShaderPrograms {
  unsigned scene = 0;  // with the alpha test, the matrices in the per-draw record: the compare view's
  // The single view's, the matrices per instance:
  unsigned scene_tested = 0;     // with the alpha test
  unsigned scene_opaque = 0;     // without it
  unsigned scene_plain = 0;      // without it, for draws with neither a texture nor vertex colours
  unsigned scene_plain_lit = 0;  // the same for lit draws without the steep-angle diffusion
  unsigned lines = 0;
  unsigned blit = 0;  // encodes to sRGB: the window's target is not an sRGB one
  unsigned copy = 0;  // the blit for a sampler that leaves the sRGB bytes undecoded
};

// Compiles and links them in the current context, blocks and samplers bound; the message
// names the program that failed.
core::Result<ShaderPrograms> build_shader_programs();

// One program from its two stages, each with its own version line; the message names it.
core::Result<unsigned> link_program(const char* vertex, const char* fragment, const char* name);

}  // namespace vantolin::app
