// The export's binary buffer: 4-byte aligned blocks, their bufferViews and accessors with bounds.
#include "vantolin-core/gltf/export_buffers.h"

#include <limits>

namespace vantolin::core {

// Appends byte blocks to one growing binary buffer and records a JSON view for each, then JSON
// accessors that refer to those views by number. push_accessor goes through push_view, so each
// accessor gets a view of its own, and both return the position of what they appended. Those
// positions are written into other JSON, so entries may be appended but not removed or reordered
// once one has been handed out.
std::size_t push_view(ExportBuffers& buffers, std::span<const std::uint8_t> bytes,
                      std::optional<std::uint32_t> target) {
  // Pads with zeros to the next multiple of 4: 5 bytes grow to 8, while 8 stay 8. It must run
  // before the offset is taken, so the padding lies outside the new view.
  buffers.bin.resize((buffers.bin.size() + 3) / 4 * 4, 0);
  const std::size_t offset = buffers.bin.size();
  buffers.bin.insert(buffers.bin.end(), bytes.begin(), bytes.end());
  JsonObject view;
  view.insert_number("buffer", 0);
  view.insert_number("byteOffset", static_cast<double>(offset));
  view.insert_number("byteLength", static_cast<double>(bytes.size()));
  if (target) view.insert_number("target", *target);
  buffers.buffer_views.push_back(std::move(view));
  return buffers.buffer_views.size() - 1;
}

JsonValue push_accessor(ExportBuffers& buffers, std::span<const std::uint8_t> bytes, std::uint32_t component_type,
                        std::string_view type, std::size_t count, std::uint32_t target, bool normalized,
                        std::optional<std::span<const float>> bounds) {
  const std::size_t view = push_view(buffers, bytes, target);
  JsonObject accessor;
  accessor.insert_number("bufferView", static_cast<double>(view));
  accessor.insert_number("componentType", component_type);
  accessor.insert_number("count", static_cast<double>(count));
  accessor.insert_str("type", type);
  if (normalized) accessor.insert_true("normalized");
  if (bounds) {
    // Any other four-character name counts as 4, so VEC2 and VEC3 have to be tested first; SCALAR,
    // with six characters, gives 1.
    const std::size_t n = type == "VEC3" ? 3 : type == "VEC2" ? 2 : type.size() == 4 ? 4 : 1;
    std::vector<double> lo(n, std::numeric_limits<double>::infinity());
    std::vector<double> hi(n, -std::numeric_limits<double>::infinity());
    const std::span<const float> source = *bounds;
    // Stops at whichever ends first, the element count or the floats given.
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
