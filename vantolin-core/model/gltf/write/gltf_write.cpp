// Writing a glTF document: accessors grouped by their first use into one new buffer
// (interleaved vertex views, packed index, skin, animation and instance views, sparse
// accessors over zeros, images last), references renumbered, the root made canonical.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>
#include <type_traits>

#include "vantolin-core/model/gltf/accessors/accessor_uses.h"
#include "vantolin-core/model/gltf/accessors/element_copy.h"
#include "vantolin-core/model/gltf/document/glb.h"
#include "vantolin-core/model/gltf/document/index_value.h"
#include "vantolin-core/model/gltf/document/json_lookup.h"
#include "vantolin-core/model/gltf/write/write.h"
#include "vantolin-core/common/json/json_writer.h"

namespace vantolin::core {

namespace {

constexpr std::string_view kDraco = "KHR_draco_mesh_compression";
// The "target" values of vertex and index views, held as doubles because they go into the JSON as
// numbers.
constexpr double kArrayBuffer = 34962;
constexpr double kElementArrayBuffer = 34963;
// glTF's largest "byteStride".
constexpr std::uint64_t kMaxStride = 252;

// The kind picks the writing method: Vertex groups are interleaved, Sparse ones store just their
// nonzero elements, and the others are packed one accessor after another. It is also part of the
// map key in `group_accessors`.
enum class GroupKind : std::uint8_t { Vertex, Index, Skin, Animation, Sparse, Instance };

// The key variant (primitive 0, morph target 1, skin 2, animation sampler 3, node 4) and
// up to three indices of a use.
using UseWhere = std::array<std::uint64_t, 4>;

// What the first use of an accessor says: the kind of group it asks for and where it is.
struct UseKey {
  GroupKind kind = GroupKind::Animation;
  UseWhere where{};
};

UseKey use_key(const AccessorUse& use) {
  using namespace accessor_use;
  return std::visit(
      [](const auto& u) -> UseKey {
        using U = std::decay_t<decltype(u)>;
        // The leading number keeps variants apart: the attributes of mesh 2, primitive 0 get {0,
        // 2, 0, 0} and its morph target 0 gets {1, 2, 0, 0}, so the two land in separate vertex
        // groups.
        if constexpr (std::is_same_v<U, Attribute>) return {GroupKind::Vertex, {0, u.mesh, u.primitive, 0}};
        if constexpr (std::is_same_v<U, TargetAttribute>) {
          return {GroupKind::Vertex, {1, u.mesh, u.primitive, u.target}};
        }
        if constexpr (std::is_same_v<U, Indices>) return {GroupKind::Index, {0, u.mesh, u.primitive, 0}};
        if constexpr (std::is_same_v<U, InverseBindMatrices>) return {GroupKind::Skin, {2, u.skin, 0, 0}};
        if constexpr (std::is_same_v<U, SamplerInput> || std::is_same_v<U, SamplerOutput>) {
          return {GroupKind::Animation, {3, u.animation, u.sampler, 0}};
        }
        if constexpr (std::is_same_v<U, InstanceAttribute>) return {GroupKind::Instance, {4, u.node, 0, 0}};
      },
      use);
}

// glTF demands "min" and "max" on position accessors, for the base mesh and morph targets alike;
// `classify` turns this into `min_max`.
bool is_position(const AccessorUse& use) {
  if (const auto* a = std::get_if<accessor_use::Attribute>(&use)) return a->semantic == "POSITION";
  if (const auto* t = std::get_if<accessor_use::TargetAttribute>(&use)) return t->semantic == "POSITION";
  return false;
}

// `first` keeps the earliest use met, while the two flags gather over all uses: an accessor met
// first as a normal and later as a position still gets bounds.
struct AccessorClass {
  std::optional<UseKey> first;
  bool instance = false;
  bool min_max = false;
};

std::vector<AccessorClass> classify(const GltfDocument& document) {
  std::vector<AccessorClass> classes(document.accessors.size());
  for_each_accessor_use(document, [&](AccessorUse use, const JsonValue& value) {
    // A value that is no index into the accessor list is passed over, so the access to `classes`
    // below stays in range.
    const auto index = json_index_below(&value, classes.size());
    if (!index) return;
    AccessorClass& c = classes[*index];
    if (!c.first) c.first = use_key(use);
    c.instance |= std::holds_alternative<accessor_use::InstanceAttribute>(use);
    c.min_max |= std::holds_alternative<accessor_use::SamplerInput>(use) || is_position(use);
  });
  return classes;
}

struct Group {
  GroupKind kind;
  std::vector<std::size_t> members;  // ascending accessor indices
};

// Groups in the order of their lowest member. Equal kinds and keys share a group; only
// vertex and instance groups are told apart by their keys.
std::vector<Group> group_accessors(const GltfDocument& document, const std::vector<AccessorClass>& classes) {
  std::vector<Group> groups;
  // Gives the place in `groups` for a kind and key. The map's own sorting has no effect on the
  // output, since `groups` keeps the order of discovery.
  std::map<std::tuple<GroupKind, UseWhere>, std::size_t> found;
  // Going up through k is what makes the members ascending and orders the groups by lowest member.
  // The new accessor numbers follow from this order.
  for (std::size_t k = 0; k < classes.size(); ++k) {
    const AccessorClass& c = classes[k];
    GroupKind kind = GroupKind::Animation;
    UseWhere where{};
    // The tests are ranked: an instance use wins over sparse storage, and sparse storage over the
    // first use. `instance` is set only once `first` is, so `first` can be read here. An accessor
    // without any use keeps the Animation default and is still written.
    if (c.instance) {
      kind = GroupKind::Instance;
      where = c.first->where;
    } else if (document.accessors[k].sparse) {
      kind = GroupKind::Sparse;
    } else if (c.first) {
      kind = c.first->kind;
      // The kinds that leave `where` at zero fall together: all Index accessors of the document,
      // for example, share one group and so one view.
      if (kind == GroupKind::Vertex) where = c.first->where;
    }
    const auto [at, added] = found.try_emplace({kind, where}, groups.size());
    if (added) groups.push_back({kind, {}});
    groups[at->second].members.push_back(k);
  }
  return groups;
}

std::uint64_t round_up(std::uint64_t n, std::uint64_t to) { return (n + to - 1) / to * to; }

std::size_t element_bytes(const Accessor& a) { return element_size(a.element_type, a.component_type); }

bool is_f64(const Accessor& a) { return a.component_type == ComponentType::F64; }

// One interleaved view of a vertex group: the slots of some of its members, in order.
struct Slot {
  // `offset` counts from the start of an element's stride, and serves as the accessor's
  // "byteOffset" within the view.
  std::size_t accessor = 0;
  std::uint64_t offset = 0;
};
// While a view is being planned, `stride` is the unrounded end of its last slot; it becomes the
// real stride only in the last loop of `plan_interleaved`.
struct InterleavedView {
  std::vector<Slot> slots;
  std::uint64_t stride = 0;
  bool aligned8 = false;
};

// Slots are element sizes rounded up to 4 bytes. A group whose stride would pass 252
// bytes is cut into several views, and 64-bit floats sit on 8-byte boundaries, so that
// every reader can take the views as they are.
std::vector<InterleavedView> plan_interleaved(const GltfDocument& document, const Group& group) {
  std::vector<InterleavedView> views(1);
  for (std::size_t k : group.members) {
    const Accessor& a = document.accessors[k];
    const std::uint64_t slot = round_up(element_bytes(a), 4);
    // Runs at most twice for a member: if the slot does not fit, a new view is opened and the
    // second try meets an empty view, which takes a slot of any size.
    for (;;) {
      InterleavedView& view = views.back();
      const bool aligned8 = view.aligned8 || is_f64(a);
      // A 12-byte float VEC3 followed by a double scalar: the double goes to round_up(12, 8) = 16
      // and ends at 24, which is also the stride.
      const std::uint64_t offset = round_up(view.stride, is_f64(a) ? 8 : 4);
      const std::uint64_t stride = round_up(offset + slot, aligned8 ? 8 : 4);
      // The test for an empty view ends the retry: without it a single slot wider than the limit
      // would open new views forever.
      if (!view.slots.empty() && stride > kMaxStride) {
        views.emplace_back();
        continue;
      }
      view.slots.push_back({k, offset});
      // Keeping the unrounded end lets later slots use the tail. After a double (0 to 8), one
      // float goes to 8 and another to 12, and the stride is still 16.
      view.stride = offset + slot;
      view.aligned8 = aligned8;
      break;
    }
  }
  for (InterleavedView& view : views) view.stride = round_up(view.stride, view.aligned8 ? 8 : 4);
  return views;
}

// The value of `x` as the nearest 32-bit float, widened back.
double as_f32(double x) {
  // Going through the stored form makes a bound equal to what a reader of 32-bit floats sees: 0.1
  // comes back as 0.10000000149011612.
  std::uint8_t bytes[4];
  write_component_f64(ComponentType::F32, x, bytes);
  return read_component_f64(ComponentType::F32, bytes);
}

// The bounds as 32-bit floats, or none when one has no finite value (and so no number
// that JSON can state: a glTF reader takes null for no number).
std::optional<JsonValue> min_max_json(const std::vector<double>& values) {
  JsonArray out;
  out.reserve(values.size());
  for (double v : values) {
    const double rounded = as_f32(v);
    // Tested after the rounding, because a finite double can overflow: 1e39 becomes infinity as a
    // 32-bit float, and then the whole bound is dropped.
    if (!std::isfinite(rounded)) return std::nullopt;
    out.emplace_back(rounded);
  }
  return out;
}

// The quiet NaN a missing float slot holds, little-endian.
void write_missing(ComponentType type, std::uint8_t* out) {
  switch (type) {
    case ComponentType::F32: std::memcpy(out, "\x00\x00\xC0\x7F", 4); break;
    case ComponentType::F64: std::memcpy(out, "\x00\x00\x00\x00\x00\x00\xF8\x7F", 8); break;
    case ComponentType::F16: std::memcpy(out, "\x00\x7E", 2); break;
    default: break;  // integers stay 0
  }
}

// Positions of the elements with a component that is neither 0 (nor -0) nor NaN.
std::vector<std::uint64_t> kept_elements(const Accessor& a) {
  // Filled in ascending order with each position once. `write_sparse` relies on this twice: glTF
  // wants strictly increasing sparse indices, and the last entry is taken as the largest.
  std::vector<std::uint64_t> kept;
  const std::size_t size = element_bytes(a), component = component_size(a.component_type);
  const std::size_t count = a.element_count();
  const std::span<const std::uint8_t> data(a.data);
  for (std::size_t i = 0; i < count; ++i) {
    for (std::size_t c = 0; c < size; c += component) {
      const double v = read_component_f64(a.component_type, data.subspan(i * size + c));
      // Written as two comparisons because NaN fails both, where `v != 0` would keep it. (0, 0, 5)
      // is kept, (0, -0, NaN) is not.
      if (v < 0 || v > 0) {
        kept.push_back(i);
        break;
      }
    }
  }
  return kept;
}

// Holds the output while it grows: the group methods append to `bin_`, `views_` and `accessors_`
// together, and `new_index_` records where each accessor went. An instance serves for one `write`
// call, which moves these out, and the document must outlive it.
class Writer {
 public:
  explicit Writer(const GltfDocument& document)
      : document_(document), classes_(classify(document)), new_index_(document.accessors.size()) {}

  WrittenGltf write() {
    const std::vector<Group> groups = group_accessors(document_, classes_);
    // Has to run before the groups are written: besides reserving, it fills `kept_`, which
    // `write_sparse` reads.
    reserve_buffer(groups);
    for (const GltfImage& image : document_.images) {
      // Placeholder views, so that image i owns view i although its bytes go in last. Group views
      // are numbered after them, and the offset 0 is replaced once the image is placed.
      views_.emplace_back(buffer_view_json(0, image.bytes.size(), std::nullopt, std::nullopt));
    }
    for (const Group& group : groups) {
      switch (group.kind) {
        case GroupKind::Vertex: write_interleaved(group); break;
        case GroupKind::Index: write_packed_group(group, kElementArrayBuffer); break;
        case GroupKind::Skin:
        case GroupKind::Animation:
        case GroupKind::Instance: write_packed_group(group, std::nullopt); break;
        case GroupKind::Sparse: write_sparse(group); break;
      }
    }
    JsonArray images;
    for (std::size_t i = 0; i < document_.images.size(); ++i) {
      const GltfImage& image = document_.images[i];
      views_[i].if_object()->insert("byteOffset", static_cast<double>(bin_.size()));
      bin_.insert(bin_.end(), image.bytes.begin(), image.bytes.end());
      // The padding comes after the image and is not part of its view's "byteLength"; the next
      // image starts on an 8-byte boundary.
      bin_.resize(round_up(bin_.size(), 8));

      JsonObject object = image.members;
      if (image.mime_type && !image.mime_type->empty()) object.insert_string("mimeType", *image.mime_type);
      object.insert("bufferView", static_cast<double>(i));
      images.emplace_back(reorder_members(object, {"name", "extras", "mimeType", "bufferView"}));
    }

    // Only the root is copied, so the accessor list of this document is empty and the count has to
    // come from `document_`.
    GltfDocument renumbered{.root = document_.root};
    const std::size_t count = document_.accessors.size();
    // Must follow the group loop, since `new_index_` is complete only when each accessor has been
    // written. An index past the list is left as it stands rather than looked up.
    remap_accessor_refs(renumbered, [&](const AccessorUse&, std::uint64_t index) -> std::optional<std::uint64_t> {
      return index < count ? new_index_[index] : index;
    });
    JsonObject& root = renumbered.root;

    // Views of empty accessors or images still name buffer 0, and a buffer needs a byte.
    if (bin_.empty() && !views_.empty()) bin_.resize(document_.images.empty() ? 4 : 8);
    JsonArray buffers;
    // A buffer needs at least one byte: without data there is none, whatever its members.
    if (!bin_.empty()) {
      JsonObject buffer = document_.buffer_members.value_or(JsonObject{});
      buffer.insert("byteLength", static_cast<double>(bin_.size()));
      buffers.emplace_back(reorder_members(buffer, {"name", "extras", "byteLength"}));
    }
    JsonArray accessors;
    accessors.reserve(accessors_.size());
    // The accessors stay plain objects until here because `write_sparse` goes back to change ones
    // it has already appended.
    for (JsonObject& object : accessors_) accessors.emplace_back(std::move(object));
    root.insert_array("accessors", std::move(accessors));
    root.insert_array("bufferViews", std::move(views_));
    root.insert_array("images", std::move(images));
    root.insert_array("buffers", std::move(buffers));
    canonicalize_gltf_json(root);

    WrittenGltf out;
    write_json_object(root, nullptr, out.json);
    out.bin = std::move(bin_);
    return out;
  }

 private:
  static JsonValue buffer_view_json(std::uint64_t offset, std::uint64_t length, std::optional<std::uint64_t> stride,
                                    std::optional<double> target) {
    JsonObject view;
    view.insert("buffer", 0);
    view.insert("byteOffset", static_cast<double>(offset));
    view.insert("byteLength", static_cast<double>(length));
    if (stride) view.insert("byteStride", static_cast<double>(*stride));
    if (target) view.insert("target", *target);
    return view;
  }

  // Starts accessor k's object at the end of the accessor list: its position there is k's
  // new index.
  JsonObject& accessor_json(std::size_t k) {
    // Call this once per accessor, as each call appends. The returned reference holds only until
    // the next call, which may move the list.
    const Accessor& a = document_.accessors[k];
    JsonObject object;
    for (std::string_view key : {"name", "extras"}) {
      if (const JsonValue* value = a.members.get(key)) object.insert(key, *value);
    }
    object.insert("type", element_type_name(a.element_type));
    object.insert("componentType", component_type_code(a.component_type));
    object.insert("count", static_cast<double>(a.element_count()));
    if (classes_[k].min_max) {
      auto max = min_max_json(accessor_max(a)), min = min_max_json(accessor_min(a));
      // Both bounds go in or neither does: one value without a finite 32-bit form in either of
      // them leaves out the pair.
      if (max && min) {
        object.insert("max", std::move(*max));
        object.insert("min", std::move(*min));
      }
    }
    if (a.normalized) object.insert_true("normalized");
    new_index_[k] = accessors_.size();
    accessors_.push_back(std::move(object));
    return accessors_.back();
  }

  // The accessor's own members that the object lacks, "extensions" last.
  void copy_accessor_members(JsonObject& object, std::size_t k) const {
    // To be called after the computed members are set: a key already in the object is skipped, so
    // a new "count" or "byteOffset" wins over one carried in the source members.
    const JsonObject& own = document_.accessors[k].members;
    const JsonValue* extensions = nullptr;
    for (const JsonMember& member : own) {
      if (!member.key.utf16() && member.key.text == "extensions") {
        extensions = &member.value;
      } else if (!object.find_key(member.key).found) {
        object.insert_key(member.key, member.value);
      }
    }
    if (extensions) object.insert("extensions", *extensions);
  }

  // Room for the whole buffer (an upper bound of a few bytes a region), so that no byte
  // moves once written. The sparse accessors' kept elements are found here.
  void reserve_buffer(const std::vector<Group>& groups) {
    std::uint64_t total = 0;
    for (const Group& group : groups) {
      if (group.kind == GroupKind::Vertex) {
        std::uint64_t n = 0;
        for (std::size_t k : group.members) n = std::max<std::uint64_t>(n, document_.accessors[k].element_count());
        // Uses the same plan as `write_interleaved`, with n the longest member's count; the 8
        // covers the padding in front of a view.
        for (const InterleavedView& view : plan_interleaved(document_, group)) total += view.stride * n + 8;
      } else if (group.kind == GroupKind::Sparse) {
        for (std::size_t k : group.members) {
          const Accessor& a = document_.accessors[k];
          kept_[k] = kept_elements(a);
          // Four bytes is the widest index used, so the sum holds whichever width is chosen later.
          // The 16 covers padding after the indices and around the values, at most 3 + 7 + 3
          // bytes.
          total += kept_[k].size() * (4 + element_bytes(a)) + 16;
        }
        total += 16;
      } else {
        for (std::size_t k : group.members) total += document_.accessors[k].data.size() + 8;
        total += 8;
      }
    }
    for (const GltfImage& image : document_.images) total += image.bytes.size() + 8;
    bin_.reserve(total);
  }

  // Alignment is measured from the start of the buffer, not of a view, and the added bytes are
  // zero.
  void pad_to(std::uint64_t multiple) { bin_.resize(round_up(bin_.size(), multiple)); }

  void write_interleaved(const Group& group) {
    std::uint64_t n = 0;
    // The longest member sets the number of rows; shorter ones are filled up below.
    for (std::size_t k : group.members) n = std::max<std::uint64_t>(n, document_.accessors[k].element_count());
    for (const InterleavedView& view : plan_interleaved(document_, group)) {
      // Without doubles no padding is needed, because each group method leaves `bin_` at a
      // multiple of 4.
      if (view.aligned8) pad_to(8);
      // The index this view will get when it is appended at the end of the loop body; nothing may
      // be added to `views_` in between.
      const double view_index = static_cast<double>(views_.size());
      for (const Slot& slot : view.slots) {
        JsonObject& object = accessor_json(slot.accessor);
        object.insert("bufferView", view_index);
        object.insert("byteOffset", static_cast<double>(slot.offset));
        copy_accessor_members(object, slot.accessor);
      }
      const std::uint64_t start = bin_.size();
      // The new bytes are zero, which covers the gaps between slots. The pointers below are taken
      // after this resize, so they stay valid while the slots are filled.
      bin_.resize(start + view.stride * n);
      for (const Slot& slot : view.slots) {
        const Accessor& a = document_.accessors[slot.accessor];
        const std::uint64_t size = element_bytes(a), count = a.element_count();
        std::uint8_t* out = bin_.data() + start + slot.offset;
        gltf_detail::copy_strided(out, view.stride, a.data.data(), size, count, size);
        const std::size_t component = component_size(a.component_type);
        // Rows past a shorter member's end. With 4 positions and 3 float colours, row 3 gets NaN
        // in its colour slot, while the colour accessor's own count remains 3.
        for (std::uint64_t i = count; i < n; ++i) {
          for (std::uint64_t c = 0; c < size; c += component)
            write_missing(a.component_type, out + i * view.stride + c);
        }
      }
      views_.emplace_back(buffer_view_json(start, view.stride * n, view.stride, kArrayBuffer));
    }
  }

  void write_packed_group(const Group& group, std::optional<double> target) {
    const bool has_f64 = std::any_of(group.members.begin(), group.members.end(),
                                     [&](std::size_t k) { return is_f64(document_.accessors[k]); });
    // Aligning before `start` is taken puts the view itself on an 8-byte boundary, so each double
    // is aligned both in the buffer and relative to its view.
    if (has_f64) pad_to(8);
    const std::uint64_t start = bin_.size();
    const double view_index = static_cast<double>(views_.size());
    for (std::size_t k : group.members) {
      const Accessor& a = document_.accessors[k];
      if (is_f64(a)) pad_to(8);
      JsonObject& object = accessor_json(k);
      object.insert("bufferView", view_index);
      object.insert("byteOffset", static_cast<double>(bin_.size() - start));
      bin_.insert(bin_.end(), a.data.begin(), a.data.end());
      // Three 16-bit indices take 6 bytes and are padded to 8. The padding after the last member
      // counts in the view's length.
      pad_to(4);
      copy_accessor_members(object, k);
    }
    views_.emplace_back(buffer_view_json(start, bin_.size() - start, std::nullopt, target));
  }

  // Writes accessors without a "bufferView", which glTF reads as zeros, and lays the kept elements
  // over them. The group shares two views, one of all indices and one of all values, and each
  // accessor has its own offset into both.
  void write_sparse(const Group& group) {
    auto kept = [&](std::size_t m) -> const std::vector<std::uint64_t>& { return kept_[group.members[m]]; };
    // Positions rather than references, since `accessors_` may move while the loop appends.
    std::vector<std::size_t> objects;
    std::optional<std::uint64_t> largest;
    for (std::size_t m = 0; m < group.members.size(); ++m) {
      accessor_json(group.members[m]);
      objects.push_back(accessors_.size() - 1);
      if (!kept(m).empty()) largest = std::max(largest.value_or(0), kept(m).back());
    }
    // With nothing kept in the whole group no views are written, and the accessors stay all zeros.
    if (largest) {
      // One index width serves the whole group, chosen by its largest position: 254 still fits 1
      // byte, 255 takes 2, and 65535 takes 4.
      const std::uint32_t index_bytes = *largest < 255 ? 1 : *largest < 65535 ? 2 : 4;
      const double index_type = index_bytes == 1 ? 5121 : index_bytes == 2 ? 5123 : 5125;
      std::vector<std::uint64_t> index_offsets(group.members.size()), value_offsets(group.members.size());

      std::uint64_t start = bin_.size();
      for (std::size_t m = 0; m < group.members.size(); ++m) {
        if (kept(m).empty()) continue;
        index_offsets[m] = bin_.size() - start;
        std::uint64_t at = bin_.size();
        bin_.resize(at + kept(m).size() * index_bytes);
        for (std::uint64_t position : kept(m)) {
          // Low byte first, as glTF stores numbers: position 300 in two bytes becomes 44, 1.
          for (std::uint32_t b = 0; b < index_bytes; ++b) bin_[at++] = static_cast<std::uint8_t>(position >> (8 * b));
        }
        pad_to(4);
      }
      // The values view must be the very next one appended, because the values refer to it as this
      // index plus one.
      const double indices_view = static_cast<double>(views_.size());
      views_.emplace_back(buffer_view_json(start, bin_.size() - start, std::nullopt, std::nullopt));

      bool has_f64 = false;
      for (std::size_t m = 0; m < group.members.size(); ++m) {
        // A double accessor with nothing kept writes no values, so it does not call for the wider
        // alignment.
        has_f64 |= !kept(m).empty() && is_f64(document_.accessors[group.members[m]]);
      }
      if (has_f64) pad_to(8);
      start = bin_.size();
      for (std::size_t m = 0; m < group.members.size(); ++m) {
        if (kept(m).empty()) continue;
        const Accessor& a = document_.accessors[group.members[m]];
        if (is_f64(a)) pad_to(8);
        value_offsets[m] = bin_.size() - start;
        const std::uint64_t size = element_bytes(a);
        for (std::uint64_t position : kept(m)) {
          // Elements are read as tightly packed: position 5 of a 12-byte element starts at byte
          // 60.
          const auto from = a.data.begin() + static_cast<std::ptrdiff_t>(position * size);
          bin_.insert(bin_.end(), from, from + static_cast<std::ptrdiff_t>(size));
        }
        pad_to(4);
      }
      views_.emplace_back(buffer_view_json(start, bin_.size() - start, std::nullopt, std::nullopt));

      for (std::size_t m = 0; m < group.members.size(); ++m) {
        if (kept(m).empty()) continue;
        JsonObject indices, values, sparse;
        indices.insert("bufferView", indices_view);
        indices.insert("byteOffset", static_cast<double>(index_offsets[m]));
        indices.insert("componentType", index_type);
        values.insert("bufferView", indices_view + 1);
        values.insert("byteOffset", static_cast<double>(value_offsets[m]));
        sparse.insert("count", static_cast<double>(kept(m).size()));
        sparse.insert_object("indices", std::move(indices));
        sparse.insert_object("values", std::move(values));
        accessors_[objects[m]].insert_object("sparse", std::move(sparse));
      }
    }
    // Last, so that "sparse" is already present and each accessor's "extensions" end up behind it.
    for (std::size_t m = 0; m < group.members.size(); ++m)
      copy_accessor_members(accessors_[objects[m]], group.members[m]);
  }

  const GltfDocument& document_;
  std::vector<AccessorClass> classes_;
  // Old accessor index to new one; an entry is meaningful once `accessor_json` has run for it.
  std::vector<std::uint64_t> new_index_;
  std::vector<JsonObject> accessors_;
  std::map<std::size_t, std::vector<std::uint64_t>> kept_;  // of the sparse accessors
  JsonArray views_;
  std::vector<std::uint8_t> bin_;
};

}  // namespace

Result<WrittenGltf> write_gltf(const GltfDocument& document) {
  // Checked before anything is written, so a refusal costs no work; it goes by the declaration in
  // the root's "extensionsUsed".
  if (gltf_detail::has_string(gltf_detail::array_member(document.root, "extensionsUsed"), kDraco)) {
    return fail(std::string(kDraco) + " is declared and there is no Draco encoder here: strip it first.");
  }
  return Writer(document).write();
}

Result<std::vector<std::uint8_t>> write_glb(const GltfDocument& document) {
  auto written = write_gltf(document);
  if (!written) return fail(written.error());
  // The span looks into the JSON string held by `written`, which therefore has to live until the
  // packing is done.
  return pack_glb(std::span(reinterpret_cast<const std::uint8_t*>(written->json.data()), written->json.size()),
                  written->bin);
}

}  // namespace vantolin::core
