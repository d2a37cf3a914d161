// The engine presets of a cube layout: applying one and telling whether a layout matches it.
#include "vantolin-core/image/envmap/settings.h"

namespace vantolin::core {
namespace {

CubeLayout preset_layout(FaceLayout layout, CubePreset preset) {
  CubeLayout cube;
  cube.layout = layout;
  cube.world = preset_world(preset);
  if (layout == FaceLayout::CrossV) cube.turns[5] = 2;
  return cube;
}

}  // namespace

World preset_world(CubePreset preset) {
  switch (preset) {
    case CubePreset::Godot: return World::YUpRight;
    case CubePreset::Unreal: return World::ZUpLeft;
    default: return World::YUpLeft;
  }
}

void apply_preset(CubeLayout& cube, CubePreset preset) { cube = preset_layout(cube.layout, preset); }

bool matches_preset(const CubeLayout& cube, CubePreset preset) { return cube == preset_layout(cube.layout, preset); }

}  // namespace vantolin::core
