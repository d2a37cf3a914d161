// The bridge's element types: their names, Draco data types and sizes; the error buffer's text.
#include <cstring>

#include "draco-bridge/draco_mesh.h"
#include "foundation/utf8.h"

namespace vantolin::draco_bridge {

std::string_view component_name(DracoComponent component) {
  // Ordered as the `DracoComponent` enumerators, as are the two tables below; a new enumerator
  // needs an entry in each.
  constexpr std::string_view names[] = {"I8", "U8", "I16", "U16", "U32", "F32"};
  return names[static_cast<std::size_t>(component)];
}

std::int32_t draco_data_type(DracoComponent component) {
  // 5 is left out: it is Draco's signed 32-bit integer, which the enum lacks.
  constexpr std::int32_t types[] = {1, 2, 3, 4, 6, 9};
  return types[static_cast<std::size_t>(component)];
}

std::size_t component_bytes(DracoComponent component) {
  constexpr std::size_t sizes[] = {1, 1, 2, 2, 4, 4};
  return sizes[static_cast<std::size_t>(component)];
}

std::size_t value_count(const DracoValues& values) {
  // Counts elements, not points: 10 points of 3 components give 30.
  return std::visit([](const auto& v) { return v.size(); }, values);
}

std::string bridge_error_text(std::span<const char> buffer) {
  const void* zero = std::memchr(buffer.data(), 0, buffer.size());
  // Without a zero the whole buffer is text; `abc`, a zero and leftovers give 3.
  const std::size_t length = zero ? static_cast<const char*>(zero) - buffer.data() : buffer.size();
  std::string text = core::lossy_utf8(std::string_view(buffer.data(), length));
  return text.empty() ? "failed" : text;
}

}  // namespace vantolin::draco_bridge
