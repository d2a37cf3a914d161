// Decoding glTF accessors of an animation file into 64-bit floats, as a browser's DataView reads them.
#include "vantolin-core/model/anim/accessor.h"

#include <array>
#include <cmath>
#include <cstring>
#include <string>

#include "vantolin-core/model/anim/js_value.h"

namespace vantolin::core {
namespace {

// An accessor is resolved in stages: its JSON is checked, its view found, the byte offsets tested
// against the chunk, the budget charged, and only then are the values allocated and decoded. The
// component table drives the element size, the decoding and the scaling of normalized integers.
// Offsets are kept as 64-bit floats because the JSON may hold fractional or negative numbers,
// which are cut to whole bytes at the read. Errors come back as results whose text is part of the
// behaviour, so the order of the checks decides which message a file with several faults gets.
struct ComponentType {
  double code;
  std::uint32_t size;
  double divisor;
};

// Code, bytes per component, and the divisor that maps the largest integer to 1. Floats have
// divisor 1.
constexpr std::array<ComponentType, 6> kComponentTypes{{
    {5120, 1, 127},
    {5121, 1, 255},
    {5122, 2, 32767},
    {5123, 2, 65535},
    {5125, 4, 4294967295.0},
    {5126, 4, 1},
}};

// Points into the constant table, so the result stays valid; null stands for a missing,
// non-numeric or unknown code.
const ComponentType* component_type_of(const JsonValue* value) {
  const double* code = value ? value->if_number() : nullptr;
  if (!code) return nullptr;
  for (const auto& t : kComponentTypes) {
    if (t.code == *code) return &t;
  }
  return nullptr;
}

// Null for a missing list, an index past its end or an entry that is not an object, so callers
// need one test.
const JsonObject* object_at(const JsonValue* list, std::uint64_t index) {
  const JsonArray* array = list ? list->if_array() : nullptr;
  if (!array || index >= array->size()) return nullptr;
  return (*array)[index].if_object();
}

// The size of a budget in the words of the message: "2 GiB", "32 MiB".
std::string byte_size_words(std::uint64_t values) {
  // A decoded value takes 8 bytes, so the default limit of 2^28 values reads "2 GiB". Only exact
  // multiples use the larger unit: 3 × 2^26 values read "1536 MiB".
  const std::uint64_t bytes = values * 8;
  if (bytes >= (1u << 30) && bytes % (1u << 30) == 0) return std::to_string(bytes >> 30) + " GiB";
  if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  return std::to_string(bytes) + " bytes";
}

// A view whose bytes are not the BIN chunk: another buffer, or meshopt-compressed data.
bool outside_own_buffer(const JsonObject& view) {
  const JsonValue* buffer = view.get("buffer");
  // A missing or null buffer counts as buffer 0, the BIN chunk.
  if (buffer && !buffer->is_null()) {
    const double* n = buffer->if_number();
    if (!n || *n != 0) return true;
  }
  const JsonValue* extensions = view.get("extensions");
  return extensions && extensions->if_object() && extensions->if_object()->get("EXT_meshopt_compression") != nullptr;
}

// Copied byte by byte because the address may not be aligned for T. The bytes are taken in the
// machine's own order, which must be little-endian to match glTF.
template <class T>
T load(const std::uint8_t* at) {
  T v;
  std::memcpy(&v, at, sizeof v);
  return v;
}

// Every integer type here fits a double exactly, so nothing is rounded. The type must come from
// the table, as any code not listed is read as a float.
double decode(const ComponentType& type, const std::uint8_t* at) {
  switch (static_cast<int>(type.code)) {
    case 5120: return load<std::int8_t>(at);
    case 5121: return load<std::uint8_t>(at);
    case 5122: return load<std::int16_t>(at);
    case 5123: return load<std::uint16_t>(at);
    case 5125: return load<std::uint32_t>(at);
    default: return load<float>(at);
  }
}

// Math.max(v / divisor, -1): NaN stays NaN.
double normalise(double v, double divisor) {
  double x = v / divisor;
  // Signed types reach one step past the divisor: -128 / 127 is about -1.008 and becomes -1. The
  // comparison is false for NaN, which passes through.
  return x < -1 ? -1.0 : x;
}

}  // namespace

std::optional<std::uint64_t> accessor_component_count(std::string_view type) {
  if (type == "SCALAR") return 1;
  if (type == "VEC2") return 2;
  if (type == "VEC3") return 3;
  if (type == "VEC4" || type == "MAT2") return 4;
  if (type == "MAT3") return 9;
  if (type == "MAT4") return 16;
  return std::nullopt;
}

// Works from the JSON alone, ignoring stride and whether the bytes exist: 10 VEC3 floats give 10 ×
// 3 × 4 = 120.
std::uint64_t accessor_byte_size(const JsonObject& root, const JsonValue* reference) {
  auto index = json_index(reference);
  const JsonArray* accessors = root.get("accessors") ? root.get("accessors")->if_array() : nullptr;
  if (!index || !accessors || *index >= accessors->size()) return 0;
  const JsonObject* accessor = (*accessors)[*index].if_object();
  if (!accessor) return 0;
  const ComponentType* type = component_type_of(accessor->get("componentType"));
  const JsonValue* type_name = accessor->get("type");
  auto components =
      type_name && type_name->if_string() ? accessor_component_count(type_name->if_string()->text) : std::nullopt;
  auto count = json_index(accessor->get("count"));
  if (!type || !components || !count) return 0;
  return *count * *components * type->size;
}

Result<std::vector<double>> read_anim_accessor(const JsonObject& root, std::span<const std::uint8_t> bin,
                                               const JsonValue* reference) {
  // A new budget for each call, so the limit covers this accessor alone; share one through the
  // other overload to bound a whole file.
  AccessorBudget budget;
  return read_anim_accessor(root, bin, reference, budget);
}

Result<std::vector<double>> read_anim_accessor(const JsonObject& root, std::span<const std::uint8_t> bin,
                                               const JsonValue* reference, AccessorBudget& budget) {
  const std::string ref = js_to_string(reference);
  auto index = json_index(reference);
  const JsonArray* accessors = root.get("accessors") ? root.get("accessors")->if_array() : nullptr;
  if (!index || !accessors || *index >= accessors->size() || !json_truthy((*accessors)[*index])) {
    return fail("accessor " + ref + " is missing");
  }
  const JsonValue& element = (*accessors)[*index];
  const JsonObject* accessor = element.if_object();
  if (accessor && json_truthy(accessor->get("sparse"))) return fail("sparse accessors are not supported");

  const JsonValue* type_name = accessor ? accessor->get("type") : nullptr;
  const ComponentType* type = accessor ? component_type_of(accessor->get("componentType")) : nullptr;
  auto components =
      type_name && type_name->if_string() ? accessor_component_count(type_name->if_string()->text) : std::nullopt;
  if (!accessor || accessor->empty() || !type || !components) {
    return fail("accessor " + ref + ": unsupported type " + js_to_string(type_name) + "/" +
                js_to_string(accessor ? accessor->get("componentType") : nullptr));
  }

  const JsonValue* count_value = accessor->get("count");
  // A missing or null count is read as 0 and is not an error.
  std::uint64_t count = 0;
  if (count_value && !count_value->is_null()) {
    auto n = json_index(count_value);
    // count below 2^53 and components at most 16: the product stays exact in 64 bits.
    if (!n || *n * *components > (std::uint64_t{1} << 31)) {
      return fail("accessor " + ref + ": invalid count " + js_to_string(count_value));
    }
    count = *n;
  }
  const std::uint64_t total = count * *components;
  auto take_budget = [&]() -> Result<void> {
    // Comparing with what is left avoids overflow in used + total, and the min keeps the
    // subtraction from wrapping if used already passes the limit. With a limit of 250 and 100
    // used, 150 values fit and 151 fail.
    if (total > budget.limits.max_values - std::min(budget.used, budget.limits.max_values)) {
      return fail("accessor " + ref + ": the animation data would pass the " +
                  byte_size_words(budget.limits.max_values) + " this tool reads");
    }
    budget.used += total;
    return ok();
  };

  const JsonValue* view_ref = accessor->get("bufferView");
  if (!view_ref || view_ref->is_null()) {
    // Zeros cost memory like decoded values, so they are charged before the allocation too.
    if (auto r = take_budget(); !r) return fail(r.error());
    return std::vector<double>(total, 0.0);
  }
  auto view_index = json_index(view_ref);
  const JsonObject* view = view_index ? object_at(root.get("bufferViews"), *view_index) : nullptr;
  if (!view) return fail("accessor " + ref + ": bufferView " + js_to_string(view_ref) + " is missing");
  // Must come before the corner checks, where count - 1 would wrap. An empty accessor therefore
  // succeeds even if its view lies in another buffer.
  if (count == 0) return std::vector<double>{};
  if (outside_own_buffer(*view)) {
    return fail("accessor " + ref + ": its data is not in the GLB's own buffer, the only one read here");
  }

  const double size = type->size;
  const double start = json_number_or(view->get("byteOffset"), 0) + json_number_or(accessor->get("byteOffset"), 0);
  // Without a byteStride the elements are packed tightly: 12 bytes for a VEC3 of floats.
  const double stride = json_number_or(view->get("byteStride"), static_cast<double>(*components) * size);
  // With stride 16, start 8 and 4-byte components, element 2, component 1 lies at 2 × 16 + 8 + 4 =
  // 44.
  auto offset_of = [&](std::uint64_t i, std::uint64_t c) {
    return static_cast<double>(i) * stride + start + static_cast<double>(c) * size;
  };
  const double bin_length = static_cast<double>(bin.size());
  auto in_bounds = [&](double offset) {
    // The self-comparison rejects NaN. An offset of -0.5 passes because it truncates to 0, and the
    // last byte of the component must still lie inside the chunk.
    return offset == offset && offset > -1 && std::trunc(offset) + size <= bin_length;
  };
  // Offsets grow or shrink steadily with the element and the component, so the corners decide
  // whether any read would fail; the failure is the same whichever read meets it.
  const std::uint64_t last = count - 1, last_c = *components - 1;
  if (!in_bounds(offset_of(0, 0)) || !in_bounds(offset_of(0, last_c)) || !in_bounds(offset_of(last, 0)) ||
      !in_bounds(offset_of(last, last_c))) {
    return fail("Offset is outside the bounds of the DataView");
  }
  // Charged after the bounds check, so an accessor that fails there uses up none of the budget,
  // and before the allocation it guards.
  if (auto r = take_budget(); !r) return fail(r.error());

  std::vector<double> values(total);
  const bool normalized = json_truthy(accessor->get("normalized"));
  const std::uint8_t* data = bin.data();
  // Whole strides and starts allow integer addressing within an element; otherwise each offset is
  // computed and truncated by itself, as rounding the stride first would shift later elements.
  const bool whole = std::trunc(stride) == stride && std::trunc(start) == start;
  std::uint64_t k = 0;
  for (std::uint64_t i = 0; i < count; ++i) {
    // Whole offsets inside the chunk add up exactly in 64-bit floats too.
    const std::int64_t base = whole ? static_cast<std::int64_t>(static_cast<double>(i) * stride + start) : 0;
    for (std::uint64_t c = 0; c < *components; ++c, ++k) {
      const std::uint64_t at = whole ? static_cast<std::uint64_t>(base + static_cast<std::int64_t>(c * type->size))
                                     : static_cast<std::uint64_t>(std::trunc(offset_of(i, c)));
      const double v = decode(*type, data + at);
      values[k] = normalized ? normalise(v, type->divisor) : v;
    }
  }
  return values;
}

}  // namespace vantolin::core
