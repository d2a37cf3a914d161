// What a view's resolved picture was drawn from, as bytes: a frame whose bytes equal the last
// drawn frame's would draw the same picture again, so the view keeps the one it has.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <type_traits>
#include <vector>

#include "vantolin-ui/view3d/compare.h"
#include "vantolin-ui/view3d/draw_list.h"

namespace vantolin::app {

// Every value a pass reads goes in field by field (no struct padding), arrays with their length
// first; the cached meshes and textures enter by id and key, which never name other contents.
class PictureKey {
 public:
  template <class T>
  void add(const T& value) {
    static_assert(std::is_arithmetic_v<T>);
    add_bytes(&value, sizeof value);
  }
  template <class T>
  void add_array(const std::vector<T>& values) {
    add(std::uint64_t{values.size()});
    if (!values.empty()) add_bytes(values.data(), values.size() * sizeof(T));
  }
  void add_bytes(const void* data, std::size_t size);
  // A std140 block of floats only, so it has no padding.
  template <class T>
  void add_block(const T& block) {
    static_assert(sizeof(T) % sizeof(float) == 0 && std::is_trivially_copyable_v<T>);
    add_bytes(&block, sizeof block);
  }
  void add_texture(const std::optional<ui::TextureRef>& texture);
  void add_rect(const ui::PixelRect& rect);
  // The posed streams written into the meshes' buffers before the pass.
  void add_posed(const std::vector<ui::PosedVertices>& posed);

  // Takes the new bytes when they differ from `last`; true when they were the same.
  bool same_as(std::vector<std::uint8_t>& last);
  void clear() { bytes_.clear(); }

 private:
  std::vector<std::uint8_t> bytes_;
};

// The key of a single view's pass: its size, uniforms, clear colour, lines, draws, instances and poses.
void add_single_view(PictureKey& key, const ui::SingleViewFrame& frame, std::uint32_t width, std::uint32_t height,
                     const std::vector<ui::DrawCommand>& commands, const std::vector<std::uint8_t>& records,
                     const std::vector<ui::DrawInstance>& instances);

// The key of a before/after view's pass.
void add_compare_view(PictureKey& key, const ui::CompareDraw& draw, std::uint32_t width, std::uint32_t height,
                      const ui::CompareDraws& draws, const std::vector<ui::PosedVertices>& posed);

}  // namespace vantolin::app
