// A texture port for tests: remembers every texture asked for and hands out made-up ids; released
// textures are freed when the frame is said to be rendered, as the window's port does.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "vantolin-ui/textures/textures.h"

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

  ImTextureID load(std::string_view name, std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t> rgba,
                   TextureSampling sampling) override {
    loaded.push_back({std::string(name), width, height, rgba.size(), sampling});
    return id_of(loaded.size() - 1);
  }
  bool replace_region(ImTextureID id, std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height,
                      std::span<const std::uint8_t> rgba) override {
    regions.push_back({id, x, y, width, height, std::vector<std::uint8_t>(rgba.begin(), rgba.end())});
    return true;
  }
  void release(ImTextureID id) override { released.push_back(id); }
  void frame_rendered() override {
    freed.insert(freed.end(), released.begin(), released.end());
    released.clear();
  }
  std::uint32_t max_side() const override { return limit; }

  // The id of the n-th texture loaded (from 0).
  static ImTextureID id_of(std::size_t n) { return reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(n + 1)); }
  bool is_freed(ImTextureID id) const { return std::find(freed.begin(), freed.end(), id) != freed.end(); }

  struct Region {
    ImTextureID id = nullptr;
    std::uint32_t x = 0, y = 0, width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
  };

  std::vector<Loaded> loaded;
  std::vector<Region> regions;        // every replace_region, in order
  std::vector<ImTextureID> released;  // given back, still to be freed after the frame
  std::vector<ImTextureID> freed;
  std::uint32_t limit = 16384;
};

}  // namespace vantolin::ui::testing
