// glTF accessor data: the type codes, the packed accessor record and the reads and writes
// of its values, converted as JavaScript typed arrays convert numbers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

#include "vantolin-core/common/json/json.h"

namespace vantolin::core {

// The glTF "type" of an accessor's elements.
enum class ElementType : std::uint8_t { Scalar, Vec2, Vec3, Vec4, Mat2, Mat3, Mat4 };

// The glTF "componentType"; there is no signed 32-bit type.
enum class ComponentType : std::uint8_t { I8, U8, I16, U16, U32, F32, F64, F16 };

// The type whose glTF code is exactly `code` (5120 ... 5126, 5130, 5131 without 5124).
std::optional<ComponentType> component_type_from_code(double code);
// The type named exactly (case-sensitive) "SCALAR", "VEC2" ... "MAT4".
std::optional<ElementType> element_type_from_name(std::string_view name);

std::uint32_t component_type_code(ComponentType type);
std::string_view element_type_name(ElementType type);
// Components per element; matrices count all of their columns.
std::size_t element_width(ElementType type);
std::size_t component_size(ComponentType type);
std::size_t element_size(ElementType element, ComponentType component);

// One decoded accessor: its elements packed one after another, no stride, no padding,
// each component little-endian. The element count is the data length divided by the
// element size; min and max are not kept (the writer recomputes them).
struct Accessor {
  JsonObject members;  // its own JSON members but the nine that the fields above replace
  std::vector<std::uint8_t> data;
  bool normalized = false;
  bool sparse = false;  // stored sparse by the writer: it had "sparse" or no bufferView
  ElementType element_type = ElementType::Scalar;
  ComponentType component_type = ComponentType::F32;

  std::size_t element_count() const;

  // A copy with the same members, element type and flags, and new data.
  Accessor with_data(ComponentType component, std::vector<std::uint8_t> new_data) const;
};

// A byte array viewed as numbers of one component type: the alternative's position is the
// `ComponentType` (`F16` holds the raw 16-bit patterns, so two alternatives share a type).
using TypedArray = std::variant<std::vector<std::int8_t>, std::vector<std::uint8_t>, std::vector<std::int16_t>,
                                std::vector<std::uint16_t>, std::vector<std::uint32_t>, std::vector<float>,
                                std::vector<double>, std::vector<std::uint16_t>>;

// The component at the start of `bytes` (at least its size long) as a 64-bit float.
double read_component_f64(ComponentType type, std::span<const std::uint8_t> bytes);
// Stores `x` in the first size bytes of `out` as a typed array of that type would:
// integers truncated and wrapped (NaN and infinities give 0), floats rounded to nearest,
// ties to even.
void write_component_f64(ComponentType type, double x, std::span<std::uint8_t> out);

// Every component in storage order, not normalised.
std::vector<double> read_accessor_f64(const Accessor& accessor);
// `read_accessor_f64`, with normalised integers decoded when the accessor says so.
std::vector<double> read_accessor_normalized(const Accessor& accessor);
// The whole elements' components, normalised as above, rounded to 32-bit floats.
std::vector<float> read_accessor_elements(const Accessor& accessor);

// Per component of an element, the largest (smallest) finite value over the whole
// elements; infinity where no finite value was seen.
std::vector<double> accessor_max(const Accessor& accessor);
std::vector<double> accessor_min(const Accessor& accessor);

// One entry per element (read from component i for entry i): a vertex index when it is a whole,
// non-negative number below `vertex_count`, else none.
std::vector<std::optional<std::uint32_t>> read_index_values(const Accessor& accessor, std::uint64_t vertex_count);

// Every whole component of the bytes (which need not be aligned), read little-endian.
TypedArray typed_array_from_bytes(ComponentType type, std::span<const std::uint8_t> bytes);

}  // namespace vantolin::core
