// A texture port for tests: remembers every texture asked for and hands out made-up ids.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vantolin-ui/textures.h"

namespace vantolin::ui::testing {

class FakeTexturePort final : public TexturePort {
 public:
  struct Loaded {
    std::string name;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::size_t bytes = 0;
    TextureSampling sampling;
  };

  ImTextureID load(std::string_view name, std::uint32_t width, std::uint32_t height,
                   std::span<const std::uint8_t> rgba, TextureSampling sampling) override {
    loaded.push_back({std::string(name), width, height, rgba.size(), sampling});
    return reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(loaded.size()));
  }

  std::vector<Loaded> loaded;
};

}  // namespace vantolin::ui::testing
