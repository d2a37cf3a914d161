// The small steps of the glTF reader: array members taken out of the root, index members,
// the data budget, and the bytes of buffers and views.
#include "vantolin-core/model/gltf/read/read_steps.h"

#include "vantolin-core/model/gltf/document/index_value.h"
#include "vantolin-core/common/json/json_writer.h"

namespace vantolin::core::gltf_detail {

// Takes arrays out of the JSON root and hands out the bytes that buffers and views refer to. A
// view's bytes are found in two steps: buffer_of picks the buffer its record names, then
// view_bytes narrows that to the record's range. Neither step checks anything, so the view must
// exist and its buffer must hold data before either is called.
std::optional<std::span<const std::uint8_t>> LoadedBuffer::bytes() const {
  if (auto* view = std::get_if<std::span<const std::uint8_t>>(&source)) return *view;
  // This span borrows the vector's storage, so it is good only while this LoadedBuffer lives and
  // its vector is left unchanged.
  if (auto* owned = std::get_if<std::vector<std::uint8_t>>(&source)) return std::span<const std::uint8_t>(*owned);
  return std::nullopt;
}

std::span<const std::uint8_t> LoadedViews::buffer_of(std::uint64_t view) const {
  return *buffers[views[view].buffer].bytes();
}

std::span<const std::uint8_t> LoadedViews::view_bytes(std::uint64_t view) const {
  const ViewRecord& record = views[view];
  return buffer_of(view).subspan(record.byte_offset, record.byte_length);
}

Result<void> ReadBudget::take(std::uint64_t bytes, std::string_view context) {
  // used_ never passes limit_, so this subtraction cannot wrap, while used_ + bytes could. With a
  // limit of 100 and 90 used, 10 more are accepted and 11 refused; a refusal leaves used_ as it
  // was.
  if (bytes > limit_ - used_) {
    return fail(std::string(context) + ": the model's data would pass the " + budget_text(limit_) +
                " this tool reads.");
  }
  used_ += bytes;
  return ok();
}

std::string budget_text(std::uint64_t bytes) {
  constexpr std::uint64_t kGiB = std::uint64_t{1} << 30, kMiB = std::uint64_t{1} << 20;
  // Zero divides evenly by every unit, so it is held back to read "0 bytes". 1.5 GiB is no whole
  // number of GiB and reads "1536 MiB".
  if (bytes != 0 && bytes % kGiB == 0) return std::to_string(bytes / kGiB) + " GiB";
  if (bytes != 0 && bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
  return std::to_string(bytes) + " bytes";
}

std::string json_or_undefined(const JsonValue* value) {
  if (!value) return "undefined";
  std::string out;
  write_json_value(*value, nullptr, out);
  return out;
}

Result<std::vector<JsonObject>> take_object_array(JsonObject& root, std::string_view key) {
  // The member leaves the root before its type is checked, so it is gone even when this fails. A
  // missing key gives the same empty list as an empty array.
  std::optional<JsonValue> member = root.remove(key);
  std::vector<JsonObject> out;
  if (!member) return out;
  JsonArray* elements = member->if_array();
  if (!elements) return fail(std::string(key) + " is not an array.");
  out.reserve(elements->size());
  for (std::size_t i = 0; i < elements->size(); ++i) {
    JsonObject* object = (*elements)[i].if_object();
    if (!object) return fail(std::string(key) + "[" + std::to_string(i) + "] is not an object.");
    out.push_back(std::move(*object));
  }
  return out;
}

Result<std::optional<std::uint64_t>> read_index_member(const JsonObject& object, std::string_view key,
                                                       std::string_view context) {
  const JsonValue* value = object.get(key);
  if (!value) return std::optional<std::uint64_t>();
  std::optional<std::uint64_t> index = json_index_value(value);
  if (!index) return fail(std::string(context) + ": " + std::string(key) + " is not an index.");
  return index;
}

}  // namespace vantolin::core::gltf_detail
