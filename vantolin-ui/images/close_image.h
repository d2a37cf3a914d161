// An image's before and painted textures made on demand, and an image closed.
#pragma once

#include <cstdint>

#include "vantolin-ui/images/workspace.h"
#include "vantolin-ui/textures/textures.h"

namespace vantolin::ui {

// "before-{}" (the unpainted pixels when painted, else the source) and, once painted,
// "painted-{}"; existing textures stay. Unknown ids are ignored.
void ensure_image_textures(ImagesWorkspace& images, TexturePort* textures, std::uint64_t id);

// Removes the image: textures retired until the next update, the worker told to forget it, and a
// selection of it moved to the first image left. Unknown ids are ignored.
void close_image(ImagesWorkspace& images, std::uint64_t id);

}  // namespace vantolin::ui
