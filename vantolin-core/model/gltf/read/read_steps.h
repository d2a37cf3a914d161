// The working records and steps of the glTF reader, shared by its source files; not a
// public interface.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "foundation/result.h"
#include "vantolin-core/model/gltf/accessors/accessor.h"
#include "vantolin-core/model/gltf/draco/draco_codec.h"
#include "vantolin-core/common/json/json.h"

namespace vantolin::core::gltf_detail {

// One element of "buffers": no data, the GLB's BIN chunk, or bytes decoded from a data URI.
struct LoadedBuffer {
  std::variant<std::monostate, std::span<const std::uint8_t>, std::vector<std::uint8_t>> source;

  std::optional<std::span<const std::uint8_t>> bytes() const;
};

// One element of "bufferViews", checked to lie inside its buffer's data.
struct ViewRecord {
  std::uint64_t buffer = 0;
  std::uint64_t byte_offset = 0;
  std::uint64_t byte_length = 0;
  std::optional<std::uint64_t> byte_stride;
};

struct LoadedViews {
  std::vector<LoadedBuffer> buffers;
  std::vector<ViewRecord> views;

  // The bytes of a view that exists.
  std::span<const std::uint8_t> view_bytes(std::uint64_t view) const;
  // The whole data of the buffer a view that exists lies in.
  std::span<const std::uint8_t> buffer_of(std::uint64_t view) const;
};

// The running total of the bytes the reader has made, held below the caller's limit.
class ReadBudget {
 public:
  explicit ReadBudget(std::uint64_t limit) : limit_(limit) {}
  // Counts `bytes` before they are allocated, or the message naming `context`.
  Result<void> take(std::uint64_t bytes, std::string_view context);
  std::uint64_t limit() const { return limit_; }

 private:
  std::uint64_t limit_;
  std::uint64_t used_ = 0;
};

// The budget as messages write it: "4 GiB", "64 MiB", or a byte count.
std::string budget_text(std::uint64_t bytes);

// The value as compact JSON, or the word undefined when it is absent.
std::string json_or_undefined(const JsonValue* value);

// Removes the first member named `key` and answers its elements, which must be objects.
Result<std::vector<JsonObject>> take_object_array(JsonObject& root, std::string_view key);

// None when the key is missing, its value when it is an index value, else a message.
Result<std::optional<std::uint64_t>> read_index_member(const JsonObject& object, std::string_view key,
                                                       std::string_view context);

// `count` elements of `element_bytes` at `from`, `stride` bytes apart, checked to lie in their view.
struct ViewSlice {
  const std::uint8_t* from = nullptr;
  std::uint64_t stride = 0;
  std::uint64_t element_bytes = 0;
  std::uint64_t count = 0;
};

// The checks and budget of `read_view_data` without the copy.
Result<ViewSlice> view_slice(const LoadedViews& loaded, std::uint64_t view, std::uint64_t offset, std::uint64_t count,
                             ElementType element, ComponentType component, std::string_view context,
                             ReadBudget& budget);

// The slice's elements, packed.
std::vector<std::uint8_t> copy_slice(const ViewSlice& slice);

// The packed data of `count` elements from a view, from `offset` on.
Result<std::vector<std::uint8_t>> read_view_data(const LoadedViews& loaded, std::uint64_t view, std::uint64_t offset,
                                                 std::uint64_t count, ElementType element, ComponentType component,
                                                 std::string_view context, ReadBudget& budget);

// Decodes every Draco-compressed primitive into its accessors and removes its extension.
Result<void> decode_draco_primitives(JsonObject& root, const LoadedViews& loaded, std::vector<Accessor>& accessors,
                                     std::vector<bool>& had_view, const DracoDecoder* draco, ReadBudget& budget);

}  // namespace vantolin::core::gltf_detail
