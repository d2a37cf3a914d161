// The export's binary buffer: 4-byte aligned blocks, their bufferViews and accessors with bounds.
#include "vantolin-core/model/gltf/write/export_buffers.h"

#include <cstring>
#include <limits>

namespace vantolin::core {

namespace {

// A block of `size` zero bytes at the next 4-byte boundary, with its bufferView; its offset.
std::size_t append_block(ExportBuffers& buffers, std::size_t size, std::optional<std::uint32_t> target) {
  // Rounding up gives 16 for a size of 13 and leaves 16 as it is. The padding lies between blocks
  // and belongs to no view, so "byteLength" stays the size asked for.
  buffers.bin.resize((buffers.bin.size() + 3) / 4 * 4, 0);
  const std::size_t offset = buffers.bin.size();
  // Growing `bin` may move its storage, so callers take `bin.data()` after this call and go by the
  // returned offset.
  buffers.bin.resize(offset + size);
  JsonObject view;
  view.insert_number("buffer", 0);
  view.insert_number("byteOffset", static_cast<double>(offset));
  view.insert_number("byteLength", static_cast<double>(size));
  if (target) view.insert_number("target", *target);
  buffers.buffer_views.push_back(std::move(view));
  return offset;
}

JsonObject accessor_of(std::size_t view, std::uint32_t component_type, std::string_view type, std::size_t count,
                       bool normalized) {
  JsonObject accessor;
  accessor.insert_number("bufferView", static_cast<double>(view));
  accessor.insert_number("componentType", component_type);
  accessor.insert_number("count", static_cast<double>(count));
  accessor.insert_str("type", type);
  if (normalized) accessor.insert_true("normalized");
  return accessor;
}

}  // namespace

std::size_t push_view(ExportBuffers& buffers, std::span<const std::uint8_t> bytes,
                      std::optional<std::uint32_t> target) {
  const std::size_t offset = append_block(buffers, bytes.size(), target);
  // An empty span may carry a null pointer, which memcpy must not get even for zero bytes.
  if (!bytes.empty()) std::memcpy(buffers.bin.data() + offset, bytes.data(), bytes.size());
  return buffers.buffer_views.size() - 1;
}

JsonValue push_filled_accessor(ExportBuffers& buffers, std::size_t size, std::uint32_t component_type,
                               std::string_view type, std::size_t count, std::uint32_t target, bool normalized,
                               const std::function<void(std::span<std::uint8_t>)>& fill) {
  const std::size_t offset = append_block(buffers, size, target);
  // The span points straight into `bin`: a `fill` that appended to these buffers could leave it
  // dangling, and the view index taken below would no longer be this block's.
  fill(std::span<std::uint8_t>(buffers.bin.data() + offset, size));
  buffers.accessors.push_back(accessor_of(buffers.buffer_views.size() - 1, component_type, type, count, normalized));
  return JsonValue(static_cast<double>(buffers.accessors.size() - 1));
}

JsonValue push_accessor(ExportBuffers& buffers, std::span<const std::uint8_t> bytes, std::uint32_t component_type,
                        std::string_view type, std::size_t count, std::uint32_t target, bool normalized,
                        std::optional<std::span<const float>> bounds) {
  const std::size_t view = push_view(buffers, bytes, target);
  JsonObject accessor = accessor_of(view, component_type, type, count, normalized);
  if (bounds) {
    // Components per element, read off the type name: "VEC3" gives 3, "VEC2" 2, "VEC4" 4 by its
    // length and "SCALAR" 1.
    const std::size_t n = type == "VEC3" ? 3 : type == "VEC2" ? 2 : type.size() == 4 ? 4 : 1;
    // Opposite infinities let the first value replace both bounds. A NaN fails both comparisons
    // below and changes neither.
    std::vector<double> lo(n, std::numeric_limits<double>::infinity());
    std::vector<double> hi(n, -std::numeric_limits<double>::infinity());
    const std::span<const float> source = *bounds;
    // The source may end before `count` elements do. With VEC3, a count of 5 and 7 floats,
    // elements 0 and 1 are read whole, element 2 gives just its x, and the loop ends there.
    for (std::size_t e = 0; e < count && e * n < source.size(); ++e) {
      for (std::size_t k = 0; k < n; ++k) {
        const std::size_t at = e * n + k;
        if (at >= source.size()) break;
        const double x = source[at];
        if (lo[k] > x) lo[k] = x;
        if (x > hi[k]) hi[k] = x;
      }
    }
    accessor.insert_array("min", JsonArray(lo.begin(), lo.end()));
    accessor.insert_array("max", JsonArray(hi.begin(), hi.end()));
  }
  buffers.accessors.push_back(std::move(accessor));
  return JsonValue(static_cast<double>(buffers.accessors.size() - 1));
}

}  // namespace vantolin::core
