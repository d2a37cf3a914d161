// The built-in profiles: image settings only, never written to the profiles file.
#include "vantolin-core/common/recipe/builtin_profiles.h"

#include <utility>

namespace vantolin::core {
namespace {

// Builds a fixed list of ready-made profiles in code. Each one starts from default Settings,
// changes only the fields that set it apart, and passes through builtin, which marks it as built
// in and leaves its mesh and animation empty. Fields not named here therefore follow any change to
// the defaults in Settings.
Profile builtin(std::string id, std::string name, Settings settings) {
  Profile p;
  p.id = std::move(id);
  p.name = std::move(name);
  p.settings = std::move(settings);
  p.built_in = true;
  return p;
}

}  // namespace

std::vector<Profile> builtin_profiles() {
  std::vector<Profile> profiles;
  // This profile is the defaults themselves, so its name must be kept in step with them.
  profiles.push_back(builtin("default", "Default — 256 colours, Floyd–Steinberg", Settings{}));

  Settings mask;
  mask.palette.size = 2.0;
  mask.palette.alphaWeight = 0.0;
  mask.alpha.mode = AlphaMode::Opaque;
  mask.dither.method = DitherMethod::None;
  // Only the filter is chosen here; resize.enabled keeps its default.
  mask.resize.filter = ResizeFilter::Nearest;
  profiles.push_back(builtin("mask-2", "Mask map — 2 colours, nearest, no dither", mask));

  Settings texture;
  texture.resize.enabled = true;
  texture.resize.width = 256.0;
  texture.resize.height = 256.0;
  texture.resize.filter = ResizeFilter::Lanczos;
  texture.palette.size = 32.0;
  texture.dither.method = DitherMethod::Bayer;
  texture.dither.matrix = BayerMatrix::S4;
  profiles.push_back(builtin("texture-256", "Texture 256 — Lanczos blend, 32 colours, Bayer 4×4", texture));

  Settings gui;
  gui.palette.size = 128.0;
  gui.alpha.mode = AlphaMode::Full;
  gui.alpha.levels = 16.0;
  gui.dither.method = DitherMethod::Floyd;
  gui.dither.strength = 0.3;
  profiles.push_back(builtin("gui-alpha", "GUI artwork — 128 colours, full alpha", gui));

  Settings zorb;
  zorb.palette.size = 32.0;
  zorb.alpha.mode = AlphaMode::Binary;
  zorb.dither.method = DitherMethod::Bayer;
  zorb.dither.matrix = BayerMatrix::S4;
  // Alpha gets its own strength of 0.6 with the link turned off, while dither.strength stays at
  // its default.
  zorb.dither.linkAlpha = false;
  zorb.dither.alphaStrength = 0.6;
  profiles.push_back(builtin("zorb-sprite", "ZORB sprite — binary alpha, 32 colours, Bayer", zorb));
  return profiles;
}

}  // namespace vantolin::core
