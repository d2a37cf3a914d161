// The glTF accessor type codes, their sizes, and the accessor record's own operations.
#include <array>
#include <cassert>

#include "vantolin-core/model/gltf/accessors/accessor.h"

namespace vantolin::core {

namespace {

// Translates between glTF's accessor codes and names and the enums, and derives element sizes from
// them. The tables are indexed by the enum's numeric value, so their entries must stay in the
// order of ComponentType and ElementType; a new enumerator needs an entry in each matching table.
// The lookups from code or name search the same tables and cast the position back.
constexpr std::array<std::uint32_t, 8> kComponentCodes = {5120, 5121, 5122, 5123, 5125, 5126, 5130, 5131};
constexpr std::array<std::size_t, 8> kComponentSizes = {1, 1, 2, 2, 4, 4, 8, 2};
constexpr std::array<std::string_view, 7> kElementNames = {"SCALAR", "VEC2", "VEC3", "VEC4", "MAT2", "MAT3", "MAT4"};
constexpr std::array<std::size_t, 7> kElementWidths = {1, 2, 3, 4, 4, 9, 16};

}  // namespace

std::optional<ComponentType> component_type_from_code(double code) {
  for (std::size_t i = 0; i < kComponentCodes.size(); ++i) {
    // The comparison is made in double, so 5120.5 or NaN matches nothing, and neither does 5124,
    // which has no entry.
    if (code == kComponentCodes[i]) return static_cast<ComponentType>(i);
  }
  return std::nullopt;
}

std::optional<ElementType> element_type_from_name(std::string_view name) {
  for (std::size_t i = 0; i < kElementNames.size(); ++i) {
    if (name == kElementNames[i]) return static_cast<ElementType>(i);
  }
  return std::nullopt;
}

std::uint32_t component_type_code(ComponentType type) { return kComponentCodes[static_cast<std::size_t>(type)]; }

std::string_view element_type_name(ElementType type) { return kElementNames[static_cast<std::size_t>(type)]; }

std::size_t element_width(ElementType type) { return kElementWidths[static_cast<std::size_t>(type)]; }

std::size_t component_size(ComponentType type) { return kComponentSizes[static_cast<std::size_t>(type)]; }

std::size_t element_size(ElementType element, ComponentType component) {
  // A Vec3 of F32 takes 3 * 4 = 12 bytes.
  return element_width(element) * component_size(component);
}

// The division rounds down, so trailing bytes short of an element are not counted: 25 bytes of
// Vec3 F32 give 2 elements.
std::size_t Accessor::element_count() const { return data.size() / element_size(element_type, component_type); }

Accessor Accessor::with_data(ComponentType component, std::vector<std::uint8_t> new_data) const {
  // The bytes are taken as they are, so the caller must have encoded them in the new component
  // type.
  return Accessor{.members = members,
                  .data = std::move(new_data),
                  .normalized = normalized,
                  .sparse = sparse,
                  .element_type = element_type,
                  .component_type = component};
}

}  // namespace vantolin::core
