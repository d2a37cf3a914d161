// The packed data of an accessor (or a sparse part) read from a bufferView, with or
// without a byte stride.
#include <cstring>

#include "vantolin-core/model/gltf/accessors/element_copy.h"
#include "vantolin-core/model/gltf/read/read_steps.h"

namespace vantolin::core::gltf_detail {

namespace {

// a + b × c, or none when it does not fit in 64 bits.
std::optional<std::uint64_t> add_product(std::uint64_t a, std::uint64_t b, std::uint64_t c) {
  std::uint64_t product = 0, sum = 0;
  if (__builtin_mul_overflow(b, c, &product) || __builtin_add_overflow(a, product, &sum)) return std::nullopt;
  return sum;
}

}  // namespace

Result<ViewSlice> view_slice(const LoadedViews& loaded, std::uint64_t view, std::uint64_t offset, std::uint64_t count,
                             ElementType element, ComponentType component, std::string_view context,
                             ReadBudget& budget) {
  if (view >= loaded.views.size()) {
    return fail(std::string(context) + ": bufferView " + std::to_string(view) + " does not exist.");
  }
  const ViewRecord& record = loaded.views[view];
  const std::uint64_t element_bytes = element_size(element, component);
  // Counts are index values (below 2^53) and elements at most 128 bytes: no overflow.
  const std::uint64_t total = count * element_bytes;

  if (record.byte_stride && *record.byte_stride != element_bytes) {
    const std::uint64_t stride = *record.byte_stride;
    const std::span<const std::uint8_t> bytes = loaded.view_bytes(view);
    if (count > 0) {
      // Components lie further in with every element and component, so when the last
      // one fits, all do.
      std::optional<std::uint64_t> last_start = add_product(offset, count - 1, stride);
      std::optional<std::uint64_t> end = last_start ? add_product(*last_start, 1, element_bytes) : std::nullopt;
      if (!end || *end > bytes.size()) {
        return fail(std::string(context) + " reads past the end of bufferView " + std::to_string(view) + ".");
      }
    }
    if (auto taken = budget.take(total, context); !taken) return fail(taken.error());
    return ViewSlice{.from = bytes.data() + offset, .stride = stride, .element_bytes = element_bytes, .count = count};
  }

  const std::span<const std::uint8_t> buffer = loaded.buffer_of(view);
  // Tightly packed data is bounded by the buffer, not the view: it may run on past the
  // view's end.
  std::optional<std::uint64_t> start = add_product(record.byte_offset, 1, offset);
  std::optional<std::uint64_t> end = start ? add_product(*start, 1, total) : std::nullopt;
  if (!end || *end > buffer.size()) {
    return fail(std::string(context) + " reads past the end of buffer " + std::to_string(record.buffer) + ".");
  }
  if (auto taken = budget.take(total, context); !taken) return fail(taken.error());
  return ViewSlice{
      .from = buffer.data() + *start, .stride = element_bytes, .element_bytes = element_bytes, .count = count};
}

std::vector<std::uint8_t> copy_slice(const ViewSlice& slice) {
  if (slice.stride == slice.element_bytes)
    return std::vector<std::uint8_t>(slice.from, slice.from + slice.count * slice.element_bytes);
  std::vector<std::uint8_t> out(slice.count * slice.element_bytes);
  copy_strided(out.data(), slice.element_bytes, slice.from, slice.stride, slice.count, slice.element_bytes);
  return out;
}

Result<std::vector<std::uint8_t>> read_view_data(const LoadedViews& loaded, std::uint64_t view, std::uint64_t offset,
                                                 std::uint64_t count, ElementType element, ComponentType component,
                                                 std::string_view context, ReadBudget& budget) {
  auto slice = view_slice(loaded, view, offset, count, element, component, context, budget);
  if (!slice) return fail(slice.error());
  return copy_slice(*slice);
}

}  // namespace vantolin::core::gltf_detail
