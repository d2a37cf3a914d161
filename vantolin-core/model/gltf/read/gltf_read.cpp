// The glTF reader: version and extensions checked, buffers and bufferViews resolved,
// accessors decoded (sparse ones and those without a bufferView too), images extracted,
// Draco primitives decoded and every accessor reference verified.
#include <algorithm>
#include <array>
#include <cstring>

#include "foundation/number_text.h"
#include "foundation/out_of_memory.h"
#include "foundation/parallel.h"
#include "vantolin-core/model/gltf/accessors/accessor_uses.h"
#include "vantolin-core/model/gltf/read/data_uri.h"
#include "vantolin-core/model/gltf/document/glb.h"
#include "vantolin-core/model/gltf/document/index_value.h"
#include "vantolin-core/model/gltf/document/json_lookup.h"
#include "vantolin-core/model/gltf/read/read.h"
#include "vantolin-core/model/gltf/read/read_steps.h"

namespace vantolin::core {

namespace {

using namespace gltf_detail;

// Sorted by bytes, so that a binary search finds a name.
constexpr std::array<std::string_view, 30> kKnownExtensions = {
    "EXT_mesh_features",
    "EXT_mesh_gpu_instancing",
    "EXT_meshopt_compression",
    "EXT_structural_metadata",
    "EXT_texture_avif",
    "EXT_texture_webp",
    "KHR_accessor_float16",
    "KHR_accessor_float64",
    "KHR_draco_mesh_compression",
    "KHR_lights_punctual",
    "KHR_materials_anisotropy",
    "KHR_materials_clearcoat",
    "KHR_materials_diffuse_transmission",
    "KHR_materials_dispersion",
    "KHR_materials_emissive_strength",
    "KHR_materials_ior",
    "KHR_materials_iridescence",
    "KHR_materials_pbrSpecularGlossiness",
    "KHR_materials_sheen",
    "KHR_materials_specular",
    "KHR_materials_transmission",
    "KHR_materials_unlit",
    "KHR_materials_variants",
    "KHR_materials_volume",
    "KHR_mesh_primitive_restart",
    "KHR_mesh_quantization",
    "KHR_node_visibility",
    "KHR_texture_basisu",
    "KHR_texture_transform",
    "KHR_xmp_json_ld",
};

// check_extensions finds names with a binary search, which would miss some in an unsorted list. A
// name added in the wrong place stops the build here.
static_assert(std::is_sorted(kKnownExtensions.begin(), kKnownExtensions.end()));

// Their data lives in bufferViews, which the document does not carry.
bool is_refused_extension(std::string_view name) {
  return name == "EXT_meshopt_compression" || name == "EXT_structural_metadata";
}

std::string context_of(std::string_view kind, std::uint64_t position) {
  return std::string(kind) + " " + std::to_string(position);
}

// A copy of the object without the named members.
JsonObject without_members(const JsonObject& object, std::initializer_list<std::string_view> names) {
  std::vector<JsonMember> kept;
  kept.reserve(object.size());
  for (const JsonMember& member : object) {
    // A key flagged as utf16 never counts as a match, so it is kept. The members that stay keep
    // their order.
    const bool named = !member.key.utf16() && std::find(names.begin(), names.end(), member.key.text) != names.end();
    if (!named) kept.push_back(member);
  }
  return JsonObject::adopt_ordered(std::move(kept));
}

// Only the string "2.0" passes. The number 2 is refused although it looks alike, and so is the
// string "2.1".
Result<void> check_version(const JsonObject& root) {
  const JsonObject* asset = object_member(root, "asset");
  const JsonValue* version = asset ? asset->get("version") : nullptr;
  // Texts and numbers are shown in quotes, other values as JSON.
  auto refuse = [](std::string_view shown, bool quoted) {
    std::string message = "Unsupported glTF version, ";
    if (quoted) message += '"';
    message += shown;
    if (quoted) message += '"';
    message += '.';
    return fail(std::move(message));
  };
  // A missing asset object and an asset without a version both arrive here as a null pointer and
  // get the same message.
  if (!version) return refuse("undefined", true);
  if (const JsString* text = version->if_string()) {
    if (text->text == "2.0" && !text->utf16()) return ok();
    return refuse(text->text, true);
  }
  if (const double* number = version->if_number()) return refuse(js_number_to_string(*number), true);
  return refuse(json_or_undefined(version), false);
}

// The two lists are judged differently. A required name must be in the table of known ones, while
// an unknown name that is merely used passes. The two refused extensions are in the table, so a
// file that lists them in both places gets the more exact message of the second loop.
Result<void> check_extensions(const JsonObject& root) {
  for (const std::string& name : json_string_array(root, "extensionsRequired")) {
    if (!std::binary_search(kKnownExtensions.begin(), kKnownExtensions.end(), std::string_view(name))) {
      return fail("Missing required extension, \"" + name + "\".");
    }
  }
  for (const std::string& name : json_string_array(root, "extensionsUsed")) {
    if (is_refused_extension(name)) {
      return fail(name + " is not supported: it keeps data in bufferViews this version does not carry.");
    }
  }
  return ok();
}

Result<std::vector<LoadedBuffer>> load_buffers(const std::vector<JsonObject>& buffers,
                                               std::optional<std::span<const std::uint8_t>> bin) {
  std::vector<LoadedBuffer> loaded(buffers.size());
  for (std::size_t i = 0; i < buffers.size(); ++i) {
    const JsonValue* uri = buffers[i].get("uri");
    if (!uri) {
      // Every buffer without a URI is the BIN chunk, not only the first.
      if (bin) loaded[i].source = *bin;
      // The buffer stays without a source and this is not yet an error: load_views complains only
      // if a bufferView points at it.
      continue;
    }
    const JsString* text = uri->if_string();
    if (!text) return fail("buffer " + std::to_string(i) + ": uri is not a string.");
    auto bytes = decode_data_uri(text->text, context_of("buffer", i));
    if (!bytes) return fail(bytes.error());
    loaded[i].source = std::move(*bytes);
  }
  return loaded;
}

// The records keep the order of the JSON array, so a bufferView index from the file can be used
// directly as a position in the result. Once a record is made, its range is known to lie inside
// its buffer.
Result<std::vector<ViewRecord>> load_views(const std::vector<JsonObject>& views,
                                           const std::vector<LoadedBuffer>& buffers) {
  std::vector<ViewRecord> records;
  records.reserve(views.size());
  for (std::size_t j = 0; j < views.size(); ++j) {
    const JsonObject& view = views[j];
    const std::string context = context_of("bufferView", j);
    auto buffer = read_index_member(view, "buffer", context);
    // read_index_member has two kinds of no: the outer result fails for a bad value, and the inner
    // optional is empty when the member is absent. That is why byteLength is tested twice below,
    // while an absent byteOffset simply becomes 0.
    if (!buffer) return fail(buffer.error());
    auto offset = read_index_member(view, "byteOffset", context);
    if (!offset) return fail(offset.error());
    auto length = read_index_member(view, "byteLength", context);
    if (!length) return fail(length.error());
    if (!*length) return fail(context + " has no byteLength.");
    auto stride = read_index_member(view, "byteStride", context);
    if (!stride) return fail(stride.error());
    // An absent buffer index becomes the largest number, which no list size exceeds, so it is
    // refused by the same test as an index out of range.
    const std::uint64_t b = buffer->value_or(UINT64_MAX);
    if (b >= buffers.size()) return fail(context + ": buffer " + std::to_string(b) + " does not exist.");
    const auto data = buffers[b].bytes();
    if (!data) {
      return fail(context + ": buffer " + std::to_string(b) + " has no data (the GLB has no BIN chunk).");
    }
    ViewRecord record{.buffer = b, .byte_offset = offset->value_or(0), .byte_length = **length, .byte_stride = *stride};
    std::uint64_t end = 0;
    // The addition is checked for overflow, because a wrapped sum could look small enough to pass.
    // In a 140-byte buffer, offset 100 with length 50 ends at 150 and is refused.
    if (__builtin_add_overflow(record.byte_offset, record.byte_length, &end) || end > data->size()) {
      return fail(context + " runs past the end of buffer " + std::to_string(b) + ".");
    }
    records.push_back(record);
  }
  return records;
}

// Below this many bytes of accessor data the copies stay on the calling thread.
constexpr std::uint64_t kParallelCopyBytes = std::uint64_t{1} << 20;

// Both lists run parallel to the JSON accessors. had_view tells later steps which accessors got
// their data from a bufferView, something the Accessor itself does not record.
struct LoadedAccessors {
  std::vector<Accessor> accessors;
  std::vector<bool> had_view;
};

// Works in two passes: the first checks each accessor, charges the budget and notes a slice to
// copy, and the second does the copying. A bad accessor late in the list thus fails before any
// data has been copied.
Result<LoadedAccessors> load_accessors(const std::vector<JsonObject>& objects, const LoadedViews& loaded,
                                       ReadBudget& budget) {
  LoadedAccessors out;
  out.accessors.reserve(objects.size());
  out.had_view.reserve(objects.size());
  std::vector<std::pair<std::size_t, ViewSlice>> slices;
  std::uint64_t copied = 0;
  for (std::size_t k = 0; k < objects.size(); ++k) {
    const JsonObject& object = objects[k];
    const std::string context = context_of("accessor", k);
    const JsonValue* type_member = object.get("type");
    const JsString* type_name = type_member ? type_member->if_string() : nullptr;
    std::optional<ElementType> element;
    // Without a usable type name the optional stays empty, so a missing type, a non-string and an
    // unknown name all end in the one refusal below.
    if (type_name && !type_name->utf16()) element = element_type_from_name(type_name->text);
    if (!element) return fail(context + ": unknown type " + json_or_undefined(type_member) + ".");
    const JsonValue* code = object.get("componentType");
    std::optional<ComponentType> component;
    if (code && code->if_number()) component = component_type_from_code(*code->if_number());
    if (!component) return fail(context + ": unknown componentType " + json_or_undefined(code) + ".");
    auto count = read_index_member(object, "count", context);
    if (!count) return fail(count.error());
    if (!*count) return fail(context + " has no count.");
    const JsonValue* normalized = object.get("normalized");
    auto view = read_index_member(object, "bufferView", context);
    if (!view) return fail(view.error());
    auto offset = read_index_member(object, "byteOffset", context);
    if (!offset) return fail(offset.error());

    // The members left out are those this reader takes over as typed fields and data, together
    // with min and max. What stays, such as a name or extras, travels on with the accessor.
    Accessor accessor{
        .members = without_members(object, {"bufferView", "byteOffset", "componentType", "count", "type", "normalized",
                                            "min", "max", "sparse"}),
        .normalized = normalized && normalized->if_bool() && *normalized->if_bool(),
        .sparse = false,
        .element_type = *element,
        .component_type = *component,
    };
    // Without a bufferView there is nothing to slice, and a byteOffset, though checked above, has
    // no effect. The data stays empty until the Draco step or resolve_sparse fills it.
    if (*view) {
      auto slice = view_slice(loaded, **view, offset->value_or(0), **count, *element, *component, context, budget);
      if (!slice) return fail(slice.error());
      // The accessor's position is stored beside the slice, because accessors without a view have
      // no slice and the two lists then differ in length.
      slices.emplace_back(k, *slice);
      copied += slice->count * slice->element_bytes;
    }
    out.accessors.push_back(std::move(accessor));
    out.had_view.push_back(view->has_value());
  }
  // The data of every accessor checked, the copies run side by side when they are large.
  auto copy = [&](std::size_t s) { out.accessors[slices[s].first].data = copy_slice(slices[s].second); };
  // The copies may run in parallel because each slice writes to the data of a different accessor,
  // and the accessor list no longer grows at this point. As an example, 100,000 positions of three
  // floats are 1,200,000 bytes, above the limit of 1,048,576, and so are copied in parallel.
  if (copied >= kParallelCopyBytes) {
    for_each_index_in_parallel(slices.size(), copy);
  } else {
    for (std::size_t s = 0; s < slices.size(); ++s) copy(s);
  }
  return out;
}

Result<std::vector<GltfImage>> load_images(const std::vector<JsonObject>& objects, const LoadedViews& loaded,
                                           ReadBudget& budget) {
  // Each image takes a copy of its view, however many name the same one: all of them are
  // counted before the first is made.
  ReadBudget ahead = budget;
  for (std::size_t k = 0; k < objects.size(); ++k) {
    const auto view = json_index_value(objects[k].get("bufferView"));
    // A malformed or missing index is passed over here without an error; the loop below meets it
    // again and reports it with its proper message.
    if (!view || *view >= loaded.views.size()) continue;
    // Only the trial copy of the budget is charged. A thousand images naming one view of 10 MB add
    // up to 10 GB here and can be refused before a single byte is copied.
    if (auto taken = ahead.take(loaded.view_bytes(*view).size(), context_of("image", k)); !taken) {
      return fail(taken.error());
    }
  }
  std::vector<GltfImage> images;
  images.reserve(objects.size());
  for (std::size_t k = 0; k < objects.size(); ++k) {
    const JsonObject& object = objects[k];
    const std::string context = context_of("image", k);
    const JsonValue* uri_member = object.get("uri");
    const JsString* uri = uri_member ? uri_member->if_string() : nullptr;
    auto view = read_index_member(object, "bufferView", context);
    if (!view) return fail(view.error());
    GltfImage image{.members = without_members(object, {"bufferView", "uri", "mimeType"})};
    // A bufferView wins over a uri when an image has both; the uri can then still supply the media
    // type further down.
    if (*view) {
      if (**view >= loaded.views.size()) {
        return fail(context + ": bufferView " + std::to_string(**view) + " does not exist.");
      }
      const std::span<const std::uint8_t> bytes = loaded.view_bytes(**view);
      // Now the real budget is charged. The count ahead used a copy, so nothing is counted twice.
      if (auto taken = budget.take(bytes.size(), context); !taken) return fail(taken.error());
      image.bytes.assign(bytes.begin(), bytes.end());
    } else {
      // A uri that is not a string counts as missing.
      if (!uri) return fail("Missing resource URI or buffer view.");
      auto bytes = decode_data_uri(uri->text, context);
      if (!bytes) return fail(bytes.error());
      // The size of a data URI's content is known only after decoding, so these bytes are charged
      // here and were not part of the count ahead.
      if (auto taken = budget.take(bytes->size(), context); !taken) return fail(taken.error());
      image.bytes = std::move(*bytes);
    }
    const JsonValue* mime = object.get("mimeType");
    // A mimeType string in the file is taken as it stands, and the uri is consulted only without
    // one. If neither gives a type, mime_type keeps its initial value.
    if (mime && mime->if_string()) {
      image.mime_type = mime->if_string()->text;
    } else if (uri) {
      std::string derived = image_mime_from_uri(uri->text);
      if (!derived.empty()) image.mime_type = std::move(derived);
    }
    images.push_back(std::move(image));
  }
  return images;
}

// Target index t of a sparse entry as an unsigned integer: fractions cut, negatives and
// NaN 0, values beyond the range the largest.
std::uint64_t saturated_index(double t) {
  // Written as a negation so that NaN, which fails each comparison, also lands here.
  if (!(t > 0)) return 0;
  // The limit is 2^64. Converting a double of that size or more to a 64-bit integer is undefined
  // in C++, so it is caught before the cast. Below it the cast cuts fractions: 2.9 becomes 2.
  if (t >= 18446744073709551616.0) return UINT64_MAX;
  return static_cast<std::uint64_t>(t);
}

// The accessor must already hold its base data, as the entries are written over it. Indices and
// values are both read in full before the first write, so a failure leaves that data untouched.
Result<void> apply_sparse(Accessor& accessor, const JsonObject& sparse, const LoadedViews& loaded,
                          const std::string& context, ReadBudget& budget) {
  auto count = read_index_member(sparse, "count", context);
  if (!count) return fail(count.error());
  if (!*count) return fail(context + " has no count.");
  // An absent indices or values object is replaced by an empty one, so the lookups below need no
  // null tests and the lack shows up as a missing componentType or bufferView. It is static
  // because the pointers refer to it for the rest of the call.
  static const JsonObject kEmpty;
  const JsonObject* indices = object_member(sparse, "indices");
  const JsonObject* values = object_member(sparse, "values");
  if (!indices) indices = &kEmpty;
  if (!values) values = &kEmpty;
  const JsonValue* code = indices->get("componentType");
  std::optional<ComponentType> index_type;
  if (code && code->if_number()) index_type = component_type_from_code(*code->if_number());
  if (!index_type) return fail(context + ": unknown indices componentType " + json_or_undefined(code) + ".");
  auto index_view = read_index_member(*indices, "bufferView", context);
  if (!index_view) return fail(index_view.error());
  if (!*index_view) return fail(context + ": indices have no bufferView.");
  auto value_view = read_index_member(*values, "bufferView", context);
  if (!value_view) return fail(value_view.error());
  if (!*value_view) return fail(context + ": values have no bufferView.");
  const std::string index_context = context + " indices", value_context = context + " values";
  auto index_offset = read_index_member(*indices, "byteOffset", index_context);
  if (!index_offset) return fail(index_offset.error());
  auto index_data = read_view_data(loaded, **index_view, index_offset->value_or(0), **count, ElementType::Scalar,
                                   *index_type, index_context, budget);
  if (!index_data) return fail(index_data.error());
  auto value_offset = read_index_member(*values, "byteOffset", value_context);
  if (!value_offset) return fail(value_offset.error());
  // The values are read with the accessor's own element and component type, and with the same
  // count as the indices, so entry m of one list belongs to entry m of the other.
  auto value_data = read_view_data(loaded, **value_view, value_offset->value_or(0), **count, accessor.element_type,
                                   accessor.component_type, value_context, budget);
  if (!value_data) return fail(value_data.error());

  // The division below relies on this size not being zero; both types were matched against known
  // ones when the accessor was loaded.
  const std::uint64_t element_bytes = element_size(accessor.element_type, accessor.component_type);
  const std::uint64_t index_bytes = component_size(*index_type);
  // (t + 1) × element size fits in the data exactly when t is below the whole elements.
  const std::uint64_t elements = accessor.data.size() / element_bytes;
  // With elements of three floats, or 12 bytes, entry 2 with target 5 copies value bytes 24 to 35
  // over data bytes 60 to 71. The entries are applied in order, so when two name the same target
  // the later one stays.
  for (std::uint64_t m = 0; m < **count; ++m) {
    const std::uint64_t target =
        saturated_index(read_component_f64(*index_type, std::span(*index_data).subspan(m * index_bytes)));
    if (target >= elements) continue;  // an entry outside the data is skipped without a word
    std::memcpy(accessor.data.data() + target * element_bytes, value_data->data() + m * element_bytes, element_bytes);
  }
  return ok();
}

// Zero data for accessors without a bufferView, then the sparse entries on top.
Result<void> resolve_sparse(std::vector<Accessor>& accessors, const std::vector<JsonObject>& objects,
                            const std::vector<bool>& had_view, const LoadedViews& loaded, ReadBudget& budget) {
  // The accessors, their JSON objects and the had_view flags are walked by the same index, so the
  // three lists must still have matching positions.
  for (std::size_t k = 0; k < accessors.size(); ++k) {
    const JsonObject* sparse = object_member(objects[k], "sparse");
    // An accessor with its data in place and no sparse part is finished. One without a sparse part
    // goes on only if its flag is clear, and then gets zeros below.
    if (!sparse && had_view[k]) continue;
    Accessor& accessor = accessors[k];
    // The flag is also set for an accessor that has no sparse member and is merely zero-filled.
    accessor.sparse = true;
    if (!objects[k].get("bufferView")) {
      // The count was read as an index value: below 2^53, so the product fits.
      const std::uint64_t count = *json_index_value(objects[k].get("count"));
      const std::uint64_t bytes = count * element_size(accessor.element_type, accessor.component_type);
      // The bytes are charged before they are allocated, because a tiny file can state a huge
      // count here with no data behind it.
      if (auto taken = budget.take(bytes, context_of("accessor", k)); !taken) return taken;
      // A vector built from a size alone is filled with zeros, which is the base the sparse
      // entries go onto.
      accessor.data = std::vector<std::uint8_t>(bytes);
    }
    if (!sparse) continue;
    if (auto applied = apply_sparse(accessor, *sparse, loaded, context_of("accessor", k) + ": sparse", budget);
        !applied) {
      return applied;
    }
  }
  return ok();
}

// Every accessor reference names an accessor, and all of them together stay within the
// budget, since the mesh passes copy the accessors of each primitive.
Result<void> check_references(const GltfDocument& document, std::uint64_t limit) {
  // The visitor cannot return an error, so the first broken reference is kept here and turned into
  // a failure after the walk. Later calls then return at once.
  std::optional<std::string> broken;
  std::uint64_t total = 0;
  bool over = false;
  for_each_accessor_use(document, [&](AccessorUse use, const JsonValue& value) {
    if (broken) return;
    const std::optional<std::uint64_t> index = json_index_below(&value, document.accessors.size());
    if (!index) {
      broken = accessor_use_text(use) + " names accessor " + json_or_undefined(&value) + ", which does not exist.";
      return;
    }
    // The size is added for each use and not once per accessor: 10 MB of positions shared by 50
    // primitives count as 500 MB. After an overflow the total is meaningless, so the flag is set
    // and never cleared.
    if (__builtin_add_overflow(total, document.accessors[*index].data.size(), &total)) over = true;
    if (total > limit) over = true;
  });
  // A broken reference is reported in preference to the size, since the total is incomplete once
  // the walk has stopped counting.
  if (broken) return fail(*broken);
  if (over) {
    return fail("The model's accessor references add up to more than the " + budget_text(limit) + " this tool reads.");
  }
  return ok();
}

}  // namespace

// Elements that are not strings are skipped, and a missing member gives an empty list, so callers
// can loop over the result without a test. It stands outside the unnamed namespace because the
// optimisation driver calls it too.
std::vector<std::string> json_string_array(const JsonObject& object, std::string_view key) {
  std::vector<std::string> out;
  if (const JsonArray* array = array_member(object, key)) {
    for (const JsonValue& element : *array) {
      if (const JsString* text = element.if_string()) out.push_back(text->text);
    }
  }
  return out;
}

namespace {

// The stages build on each other: views need the buffers, accessors and images need the views, and
// Draco and sparse data need the accessors. The first failure ends the read, and no partly read
// document is returned.
Result<GltfDocument> read_document(JsonObject root, std::optional<std::span<const std::uint8_t>> bin,
                                   const DracoDecoder* draco, const GltfReadLimits& limits) {
  if (auto checked = check_version(root); !checked) return fail(checked.error());
  if (auto checked = check_extensions(root); !checked) return fail(checked.error());
  // One budget is passed through the accessor, image, Draco and sparse steps, so the limit holds
  // for their sum and not for each alone.
  ReadBudget budget(limits.max_data_bytes);

  // These objects are kept to the end of the function, because the first of them supplies
  // buffer_members.
  auto buffer_objects = take_object_array(root, "buffers");
  if (!buffer_objects) return fail(buffer_objects.error());
  LoadedViews loaded;
  {
    auto buffers = load_buffers(*buffer_objects, bin);
    if (!buffers) return fail(buffers.error());
    loaded.buffers = std::move(*buffers);
  }
  {
    auto view_objects = take_object_array(root, "bufferViews");
    if (!view_objects) return fail(view_objects.error());
    auto views = load_views(*view_objects, loaded.buffers);
    if (!views) return fail(views.error());
    loaded.views = std::move(*views);
  }

  // Kept beyond the loading step, since resolve_sparse reads the sparse, count and bufferView
  // members from these objects again.
  auto accessor_objects = take_object_array(root, "accessors");
  if (!accessor_objects) return fail(accessor_objects.error());
  auto accessors = load_accessors(*accessor_objects, loaded, budget);
  if (!accessors) return fail(accessors.error());

  std::vector<GltfImage> images;
  {
    auto image_objects = take_object_array(root, "images");
    if (!image_objects) return fail(image_objects.error());
    auto loaded_images = load_images(*image_objects, loaded, budget);
    if (!loaded_images) return fail(loaded_images.error());
    images = std::move(*loaded_images);
  }

  // Draco must be decoded after the accessors exist, as it works on them, and before the sparse
  // step, which uses had_view to decide where zeros are still needed. It also reads root, which is
  // moved into the document further down.
  if (has_string(array_member(root, "extensionsUsed"), "KHR_draco_mesh_compression")) {
    if (auto decoded = decode_draco_primitives(root, loaded, accessors->accessors, accessors->had_view, draco, budget);
        !decoded) {
      return fail(decoded.error());
    }
  }
  if (auto resolved = resolve_sparse(accessors->accessors, *accessor_objects, accessors->had_view, loaded, budget);
      !resolved) {
    return fail(resolved.error());
  }

  GltfDocument document{
      .root = std::move(root), .accessors = std::move(accessors->accessors), .images = std::move(images)};
  // This compares a fresh total with the full limit, not with what the budget has left, because it
  // measures what later passes may copy and not what was read.
  if (auto checked = check_references(document, limits.max_data_bytes); !checked) return fail(checked.error());
  // Of several buffers, only the first passes its remaining members on. The two removed describe
  // how the old bytes were stored.
  if (!buffer_objects->empty())
    document.buffer_members = without_members(buffer_objects->front(), {"byteLength", "uri"});
  return document;
}

constexpr const char* kNoMemory = "There is not enough memory to read the model.";

}  // namespace

// For callers that have already split and parsed the file, as decode_draco_preview has. Without a
// bin span, a bufferView into a buffer that has no uri is refused.
Result<GltfDocument> read_gltf(JsonObject root, std::optional<std::span<const std::uint8_t>> bin,
                               const DracoDecoder* draco, const GltfReadLimits& limits) {
  return unless_out_of_memory(kNoMemory, [&] { return read_document(std::move(root), bin, draco, limits); });
}

// Takes either form of the format: a version 2 GLB is split into its chunks, and anything else is
// parsed whole as JSON text.
Result<GltfDocument> load_gltf(std::span<const std::uint8_t> file, const DracoDecoder* draco,
                               const GltfReadLimits& limits) {
  return unless_out_of_memory(kNoMemory, [&]() -> Result<GltfDocument> {
    // The size is tested first, so the magic and the version bytes are read only when they exist.
    // A GLB header of another version does not match and is then handled as JSON.
    const bool glb = file.size() >= 12 && std::memcmp(file.data(), "glTF", 4) == 0 && file[4] == 2 && file[5] == 0 &&
                     file[6] == 0 && file[7] == 0;
    std::optional<std::span<const std::uint8_t>> bin;
    std::span<const std::uint8_t> json = file;
    if (glb) {
      auto chunks = read_glb_container(file);
      if (!chunks) return fail(chunks.error());
      json = chunks->json;
      // Only a GLB can set this. For a plain JSON file it stays empty, so buffers must bring their
      // data in a data URI.
      bin = chunks->bin;
    }
    auto root = parse_gltf_json(json);
    if (!root) return fail(root.error());
    // Calls read_document directly and not read_gltf, since this lambda already runs inside the
    // same memory guard, which covers the splitting and parsing as well.
    return read_document(std::move(*root), bin, draco, limits);
  });
}

}  // namespace vantolin::core
