// Exchanging changed image bytes inside an unchanged GLB: one splice per image, later
// data moved by multiples of 8, offsets, lengths and media types corrected in the JSON.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "foundation/utf8.h"
#include "vantolin-core/model/gltf/accessors/accessor.h"
#include "vantolin-core/model/gltf/document/glb.h"
#include "vantolin-core/model/gltf/document/index_value.h"
#include "vantolin-core/model/gltf/optimize/optimize.h"
#include "vantolin-core/common/json/json_reader.h"
#include "vantolin-core/common/json/json_writer.h"

namespace vantolin::core {

namespace {

// An image's range of the chunk as read, and what takes its place: its new bytes and
// zeros up to a multiple of 8.
struct Splice {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  std::size_t image = 0;
  std::size_t padding = 0;
};

struct ViewRecord {
  std::uint64_t buffer = 0;
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
};

std::optional<std::vector<ViewRecord>> read_buffer_views(const JsonArray& views) {
  std::vector<ViewRecord> out;
  out.reserve(views.size());
  for (const JsonValue& element : views) {
    const JsonObject* view = element.if_object();
    if (!view) return std::nullopt;
    const auto buffer = json_index_value(view->get("buffer"));
    const auto length = json_index_value(view->get("byteLength"));
    if (!buffer || !length) return std::nullopt;
    out.push_back({*buffer, json_index_value(view->get("byteOffset")).value_or(0), *length});
  }
  return out;
}

std::optional<std::uint64_t> buffer_view_index(const JsonValue* value) {
  return value && value->if_object() ? json_index_value(value->get("bufferView")) : std::nullopt;
}

bool views_overlap(const std::vector<ViewRecord>& records, const std::vector<ViewRecord>& now, std::size_t v,
                   std::uint64_t start, std::uint64_t end) {
  for (std::size_t j = 0; j < records.size(); ++j)
    if (j != v && records[j].buffer == 0 && now[j].length != 0 && now[j].offset < end &&
        start < now[j].offset + now[j].length)
      return true;
  return false;
}

// The bytes of buffer 0 that one accessor read (or a sparse part of one) depends on, from
// the start of its view to the end of what it reads: tightly packed data may run past the
// view's end, and a splice anywhere in that range would move or overwrite what it reads.
struct Reserved {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
};

std::optional<std::uint64_t> element_bytes(const JsonValue* type, const JsonValue* code) {
  const JsString* name = type ? type->if_string() : nullptr;
  const auto element = name && !name->utf16() ? element_type_from_name(name->text) : std::nullopt;
  const auto component = code && code->if_number() ? component_type_from_code(*code->if_number()) : std::nullopt;
  if (!element || !component) return std::nullopt;
  return element_size(*element, *component);
}

// A read that cannot be sized reserves the rest of the buffer. Strided reads stay inside
// their view, so counting them as packed only ever reserves more.
void reserve_read(const std::vector<ViewRecord>& records, const JsonValue* holder, const JsonValue* count,
                  std::optional<std::uint64_t> element, std::vector<Reserved>& out) {
  const auto view = buffer_view_index(holder);
  if (!view || *view >= records.size() || records[*view].buffer != 0) return;
  const ViewRecord& record = records[*view];
  const std::uint64_t offset = json_index_value(holder->get("byteOffset")).value_or(0);
  const auto n = json_index_value(count);
  std::uint64_t bytes = 0, start = 0, end = UINT64_MAX;
  if (!element || !n || __builtin_mul_overflow(*n, *element, &bytes) ||
      __builtin_add_overflow(record.offset, offset, &start) || __builtin_add_overflow(start, bytes, &end))
    end = UINT64_MAX;
  out.push_back({record.offset, std::max(end, record.offset + record.length)});
}

// Every accessor's reads, its sparse parts' among them.
std::vector<Reserved> accessor_reads(const JsonObject& root, const std::vector<ViewRecord>& records) {
  std::vector<Reserved> out;
  const JsonValue* accessors = root.get("accessors");
  if (!accessors || !accessors->if_array()) return out;
  for (const JsonValue& accessor : *accessors->if_array()) {
    if (!accessor.if_object()) continue;
    const auto element = element_bytes(accessor.get("type"), accessor.get("componentType"));
    reserve_read(records, &accessor, accessor.get("count"), element, out);
    const JsonValue* sparse = accessor.get("sparse");
    if (!sparse || !sparse->if_object()) continue;
    const JsonValue* indices = sparse->get("indices");
    const JsonValue* values = sparse->get("values");
    if (indices && indices->if_object()) {
      const JsonValue* code = indices->get("componentType");
      const auto index_type = code && code->if_number() ? component_type_from_code(*code->if_number()) : std::nullopt;
      reserve_read(records, indices, sparse->get("count"),
                   index_type ? std::optional<std::uint64_t>(component_size(*index_type)) : std::nullopt, out);
    }
    if (values && values->if_object()) reserve_read(records, values, sparse->get("count"), element, out);
  }
  return out;
}

// Whether a splice of [start, end) as read would touch a reserved range: overlap it, or, for
// an empty image, insert bytes strictly inside it.
bool touches_reads(const std::vector<Reserved>& reads, std::uint64_t start, std::uint64_t end) {
  for (const Reserved& read : reads) {
    if (start == end ? read.start < start && start < read.end : read.start < end && start < read.end) return true;
  }
  return false;
}

const JsonArray* array_of(const JsonObject& object, std::string_view key) {
  const JsonValue* value = object.get(key);
  return value ? value->if_array() : nullptr;
}

// Meshopt-compressed views point into buffer 0 by offsets no splice would correct.
bool has_view_extensions(const JsonObject& root) {
  if (const JsonArray* views = array_of(root, "bufferViews"))
    for (const JsonValue& view : *views)
      if (view.get("extensions")) return true;
  if (const JsonArray* used = array_of(root, "extensionsUsed"))
    for (const JsonValue& name : *used)
      if (const JsString* text = name.if_string(); text && text->text == "EXT_meshopt_compression") return true;
  return false;
}

}  // namespace

std::optional<PatchedGlb> patch_glb_images(std::span<const std::uint8_t> glb, std::span<const EditedImage> edits,
                                           const GltfReadLimits& limits) {
  auto chunks = read_glb_container(glb);
  if (!chunks) return std::nullopt;
  std::string_view text(reinterpret_cast<const char*>(chunks->json.data()), chunks->json.size());
  if (!is_valid_utf8(text)) return std::nullopt;
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  auto parsed = parse_json(text);
  if (!parsed || !parsed->value.if_object() || !chunks->bin) return std::nullopt;
  JsonObject& root = *parsed->value.if_object();
  if (has_view_extensions(root)) return std::nullopt;
  const std::span<const std::uint8_t> bin = *chunks->bin;

  const JsonArray* buffers = array_of(root, "buffers");
  const JsonObject* buffer = buffers && !buffers->empty() ? (*buffers)[0].if_object() : nullptr;
  if (!buffer || buffer->get("uri")) return std::nullopt;
  // Every buffer without a URI is the BIN chunk too: its views would not move with the splices.
  for (std::size_t b = 1; b < buffers->size(); ++b) {
    const JsonObject* other = (*buffers)[b].if_object();
    if (!other || !other->get("uri")) return std::nullopt;
  }
  const auto declared = json_index_value(buffer->get("byteLength"));
  if (!declared || *declared > bin.size()) return std::nullopt;
  std::uint64_t total = *declared;

  std::vector<ViewRecord> records;
  if (const JsonArray* views = array_of(root, "bufferViews")) {
    auto read = read_buffer_views(*views);
    if (!read) return std::nullopt;
    records = std::move(*read);
  }

  GltfDocument transient;
  std::vector<std::uint64_t> image_views;
  std::vector<std::optional<std::string>> image_types;
  std::uint64_t copied = 0;
  if (const JsonArray* images = array_of(root, "images")) {
    for (const JsonValue& image : *images) {
      const auto view = buffer_view_index(&image);
      if (!view || *view >= records.size()) return std::nullopt;
      const ViewRecord& record = records[*view];
      if (record.buffer != 0 || record.offset + record.length > total) return std::nullopt;
      copied += record.length;
      if (copied > limits.max_data_bytes) return std::nullopt;
      GltfImage copy;
      copy.bytes.assign(bin.begin() + static_cast<std::ptrdiff_t>(record.offset),
                        bin.begin() + static_cast<std::ptrdiff_t>(record.offset + record.length));
      if (const JsonValue* type = image.get("mimeType"); type && type->if_string())
        copy.mime_type = type->if_string()->text;
      image_views.push_back(*view);
      image_types.push_back(copy.mime_type);
      transient.images.push_back(std::move(copy));
    }
  }

  transient.root = std::move(root);
  PatchedGlb out;
  out.notes = replace_edited_images(transient, edits);
  root = std::move(transient.root);

  std::vector<std::uint32_t> uses(records.size(), 0);
  const auto count = [&](std::optional<std::uint64_t> view) {
    if (view && *view < uses.size()) ++uses[*view];
  };
  if (const JsonArray* accessors = array_of(root, "accessors"))
    for (const JsonValue& accessor : *accessors) {
      count(buffer_view_index(&accessor));
      if (const JsonValue* sparse = accessor.get("sparse")) {
        count(buffer_view_index(sparse->get("indices")));
        count(buffer_view_index(sparse->get("values")));
      }
    }
  for (std::uint64_t view : image_views) count(view);
  if (const JsonArray* meshes = array_of(root, "meshes"))
    for (const JsonValue& mesh : *meshes) {
      const JsonValue* primitives = mesh.get("primitives");
      if (!primitives || !primitives->if_array()) continue;
      for (const JsonValue& primitive : *primitives->if_array()) {
        const JsonValue* extensions = primitive.get("extensions");
        const JsonValue* draco = extensions ? extensions->get("KHR_draco_mesh_compression") : nullptr;
        if (draco && draco->if_object()) count(json_index_value(draco->get("bufferView")));
      }
    }

  const std::vector<Reserved> reads = accessor_reads(root, records);
  std::vector<ViewRecord> now = records;
  std::vector<Splice> splices;
  for (std::size_t k = 0; k < image_views.size(); ++k) {
    const std::vector<std::uint8_t>& bytes = transient.images[k].bytes;
    const std::uint64_t v = image_views[k];
    const ViewRecord& was = records[v];
    if (bytes.size() == was.length &&
        (bytes.empty() || std::memcmp(bytes.data(), chunks->bin->data() + was.offset, bytes.size()) == 0))
      continue;
    if (uses[v] != 1) return std::nullopt;
    if (touches_reads(reads, was.offset, was.offset + was.length)) return std::nullopt;
    const std::uint64_t start = now[v].offset;
    const std::uint64_t end = start + now[v].length;
    if (views_overlap(records, now, v, start, end)) return std::nullopt;
    const std::int64_t change = static_cast<std::int64_t>(bytes.size()) - static_cast<std::int64_t>(now[v].length);
    // Rounded up to a multiple of 8, so a shrink rounds toward zero.
    const std::int64_t delta = change >= 0 ? (change + 7) / 8 * 8 : -((-change) / 8 * 8);
    // Every earlier splice only moved this view, so its range in the chunk as read is
    // the record's; the splices are laid out together at the end.
    splices.push_back({was.offset, was.offset + was.length, k,
                       static_cast<std::size_t>(static_cast<std::int64_t>(now[v].length) + delta) - bytes.size()});
    for (std::size_t j = 0; j < now.size(); ++j)
      if (j != v && records[j].buffer == 0 && now[j].offset >= end)
        now[j].offset = static_cast<std::uint64_t>(static_cast<std::int64_t>(now[j].offset) + delta);
    now[v].length = bytes.size();
    total = static_cast<std::uint64_t>(static_cast<std::int64_t>(total) + delta);
  }

  if (JsonValue* views = root.get("bufferViews"); views && views->if_array())
    for (std::size_t j = 0; j < views->if_array()->size() && j < now.size(); ++j) {
      JsonObject* view = (*views->if_array())[j].if_object();
      if (!view) continue;
      if (now[j].offset != records[j].offset) view->insert_number("byteOffset", static_cast<double>(now[j].offset));
      if (now[j].length != records[j].length) view->insert_number("byteLength", static_cast<double>(now[j].length));
    }
  if (JsonValue* all = root.get("buffers"); all && all->if_array() && !all->if_array()->empty())
    if (JsonObject* first = (*all->if_array())[0].if_object())
      first->insert_number("byteLength", static_cast<double>(total));
  if (JsonValue* images = root.get("images"); images && images->if_array())
    for (std::size_t k = 0; k < images->if_array()->size() && k < image_types.size(); ++k) {
      const auto& type = transient.images[k].mime_type;
      JsonObject* image = (*images->if_array())[k].if_object();
      if (type && image && image_types[k] != type) image->insert_string("mimeType", *type);
    }

  // Where images meet at one offset, those of no bytes come first (later views move past
  // them), in image order.
  std::stable_sort(splices.begin(), splices.end(), [](const Splice& a, const Splice& b) {
    return a.start != b.start ? a.start < b.start : (a.end == a.start && b.end != b.start);
  });
  static constexpr std::uint8_t kZeros[8] = {};
  std::vector<std::span<const std::uint8_t>> pieces;
  std::uint64_t cursor = 0;
  for (const Splice& splice : splices) {
    // An empty image inside another changed one would land among its new bytes.
    if (splice.start < cursor) return std::nullopt;
    pieces.push_back(bin.subspan(cursor, splice.start - cursor));
    pieces.push_back(transient.images[splice.image].bytes);
    pieces.push_back(std::span(kZeros, splice.padding));
    cursor = splice.end;
  }
  pieces.push_back(bin.subspan(cursor));
  const std::string json = json_to_string_preserving(parsed->value, &parsed->source);
  auto packed = pack_glb_pieces(std::span(reinterpret_cast<const std::uint8_t*>(json.data()), json.size()), pieces);
  if (!packed) return std::nullopt;
  out.glb = std::move(*packed);
  return out;
}

}  // namespace vantolin::core
