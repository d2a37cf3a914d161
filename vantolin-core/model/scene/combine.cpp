// Combining scene bundles: scene.json is merged as JSON objects so unknown members survive.
#include "vantolin-core/model/scene/combine.h"

#include <cmath>
#include <limits>
#include <optional>
#include <set>
#include <string_view>
#include <unordered_map>

#include "foundation/fnv1a.h"

namespace vantolin::core {
namespace {

using Bytes = std::vector<std::uint8_t>;
using V3 = std::array<double, 3>;

// Merges several saved bundles into one scene.json plus the files it names. combine_scenes works
// through the inputs in order and, for each, drops entries whose file cannot be carried, then adds
// textures, materials, meshes and nodes to shared lists. That order matters: references are
// rewritten after each asset kind, so the next kind is compared by its final ids. FileStore keeps
// one copy of equal bytes across the inputs and picks the file names. An optional last step moves
// the scenes apart along X, using boxes measured earlier, and the lists then replace those of the
// first input's manifest.
struct Box {
  V3 least{};
  V3 greatest{};
};

// Member order does not count: with equal sizes, finding each member of a with an equal value in b
// is enough. {id, path} therefore matches {path, id}.
bool objects_equal(const JsonObject& a, const JsonObject& b) {
  if (a.size() != b.size()) return false;
  for (const auto& member : a) {
    if (member.key.utf16()) {
      auto found = b.find_key(member.key);
      if (!found.found || !member.value.eq(b.members()[found.position].value)) return false;
      continue;
    }
    const JsonValue* other = b.get(member.key.text);
    if (!other || !member.value.eq(*other)) return false;
  }
  return true;
}

// Only a bucket key beside the length: equal candidates are compared whole, so the first
// 64 KiB are enough and large meshes are not hashed to the end.
std::uint64_t bytes_hash(const Bytes& bytes) {
  const std::size_t head = std::min<std::size_t>(bytes.size(), 64 * 1024);
  return fnv1a_64(std::string_view(reinterpret_cast<const char*>(bytes.data()), head));
}

// The combined files, with equal bytes found by length and hash before comparing.
class FileStore {
 public:
  // Reserved up front, so no carried file can take the name combine_scenes later gives the merged
  // manifest.
  FileStore() { taken_.insert("scene.json"); }

  // Returns the name the bytes are kept under, which need not be the path passed in: equal bytes
  // give back the name already in use, and new bytes get a free one made from the path. Callers
  // must write the returned name into their entry.
  std::string store(std::string_view path, const Bytes& bytes) {
    const auto key = std::make_pair(bytes.size(), bytes_hash(bytes));
    auto& names = by_content_[key];
    for (const auto& name : names) {  // kept in name order
      if (files_.at(name) == bytes) return name;
    }
    const std::string name = unique_suffixed_name(
        carried_base_name(path), [this](std::string_view n) { return taken_.contains(std::string(n)); });
    // The three containers change together. A name listed in by_content_ but absent from files_
    // would make the files_.at call above throw.
    taken_.insert(name);
    files_[name] = bytes;
    names.insert(name);
    return name;
  }

  const Bytes* find(const std::string& name) const {
    auto it = files_.find(name);
    return it == files_.end() ? nullptr : &it->second;
  }

  SceneFiles take() { return std::move(files_); }

 private:
  struct PairHash {
    std::size_t operator()(const std::pair<std::size_t, std::uint64_t>& p) const {
      // A collision costs time, not correctness, as the map still compares the pair and store
      // compares the bytes.
      return std::hash<std::uint64_t>()(p.second ^ (p.first * 0x9e3779b97f4a7c15ull));
    }
  };
  SceneFiles files_;
  std::set<std::string> taken_;
  std::unordered_map<std::pair<std::size_t, std::uint64_t>, std::set<std::string>, PairHash> by_content_;
};

// The first entry with the id wins, and entries whose id is missing or not a string are passed
// over. The pointer goes stale once the list grows.
const JsonObject* find_by_id(const std::vector<JsonObject>& list, const std::string& id) {
  for (const auto& o : list) {
    const JsonValue* v = o.get("id");
    const JsString* s = v ? v->if_string() : nullptr;
    if (s && s->text == id) return &o;
  }
  return nullptr;
}

// Appends, shares or renames an entry; returns nothing when it was shared.
void share_or_rename(std::vector<JsonObject>& combined, JsonObject entry, std::string_view kind,
                     const std::string& input_name, RenameMap& renames, std::vector<std::string>& notes) {
  const std::string id = string_member(entry, "id");
  const JsonObject* earlier = find_by_id(combined, id);
  if (!earlier) {
    combined.push_back(std::move(entry));
    return;
  }
  // An equal entry needs no rename, since its id already leads to the same thing in the combined
  // list.
  if (objects_equal(*earlier, entry)) return;
  const std::string new_id = unique_suffixed_name(id, id_taken(combined));
  notes.push_back(input_name + ": " + std::string(kind) + " '" + id + "' is another " + std::string(kind) +
                  " in an earlier scene; it is '" + new_id + "' here");
  // Filed under the old id, so that rename_references can update this input's entries that still
  // use it.
  renames[id] = new_id;
  entry.insert("id", JsonValue(new_id));
  combined.push_back(std::move(entry));
}

void widen(Box& box, const V3& p) {
  for (int i = 0; i < 3; ++i) {
    // A NaN coordinate leaves its axis alone, so one bad corner does not spoil the box.
    if (std::isnan(p[i])) continue;
    box.least[i] = std::min(box.least[i], p[i]);
    box.greatest[i] = std::max(box.greatest[i], p[i]);
  }
}

// The bits of c pick the side for X, Y and Z: c = 5 is binary 101 and gives high X, low Y, high Z.
std::array<V3, 8> corners(const V3& lo, const V3& hi) {
  std::array<V3, 8> out;
  for (int c = 0; c < 8; ++c) {
    out[c] = {(c & 1) ? hi[0] : lo[0], (c & 2) ? hi[1] : lo[1], (c & 4) ? hi[2] : lo[2]};
  }
  return out;
}

// World-space box around the meshes that nodes place. All eight corners are transformed, because
// after a rotation the extremes can come from any of them, not just from min and max.
std::optional<Box> scene_box(const JsonObject& root) {
  const auto nodes = scene_node_objects(root);
  const auto world = world_transforms(nodes);
  const auto meshes = asset_objects(root, "meshes");
  constexpr double inf = std::numeric_limits<double>::infinity();
  // Starts inside out, so the first corner sets both ends.
  Box box{{inf, inf, inf}, {-inf, -inf, -inf}};
  for (std::size_t k = 0; k < nodes.size(); ++k) {
    const JsonValue* mesh_id = nodes[k].get("mesh");
    const JsString* id = mesh_id ? mesh_id->if_string() : nullptr;
    if (!id) continue;
    const JsonObject* mesh = find_by_id(meshes, id->text);
    if (!mesh) continue;
    const JsonValue* bounds_value = mesh->get("bounds");
    const JsonObject* bounds = bounds_value ? bounds_value->if_object() : nullptr;
    if (!bounds) continue;
    for (const auto& c : corners(read_three(*bounds, "min"), read_three(*bounds, "max"))) {
      widen(box, apply_transform(world[k], c));
    }
  }
  // X is still infinite when no node led to a mesh with bounds. It is also the one axis the
  // side-by-side layout uses.
  if (!std::isfinite(box.least[0])) return std::nullopt;
  return box;
}

void set_three(JsonObject& object, std::string_view key, const V3& v) { object.insert(key, three_numbers(v)); }

void move_bounds_aabb(JsonObject& node, double offset) {
  JsonValue* v = node.get("boundsAabb");
  JsonObject* aabb = v ? v->if_object() : nullptr;
  if (!aabb) return;
  constexpr double inf = std::numeric_limits<double>::infinity();
  Box box{{inf, inf, inf}, {-inf, -inf, -inf}};
  // Rebuilding from the corners also puts swapped ends in order: min x 5 and max x 2 with offset
  // 10 become 12 and 15.
  for (auto c : corners(read_three(*aabb, "min"), read_three(*aabb, "max"))) {
    c[0] += offset;
    widen(box, c);
  }
  set_three(*aabb, "min", box.least);
  set_three(*aabb, "max", box.greatest);
}

struct Placement {
  std::size_t root = 0;
  std::optional<Box> box;
};

constexpr std::array<std::string_view, 5> kSceneWide{"ambient", "background", "fog", "music", "shadows"};

}  // namespace

Result<CombineResult> combine_scenes(const std::vector<SavedBundle>& inputs, const ScenePackOptions& options) {
  if (inputs.empty()) return fail("Nothing to combine.");
  auto base_read = read_bundle_scene(inputs.front());
  if (!base_read) return fail(base_read.error());
  // Supplies the members that are not merged. The loop reads the first input again, so that its
  // own copy can be changed and taken apart like the others.
  JsonObject base = std::move(base_read.value());
  std::array<std::optional<JsonValue>, 5> first_wide;
  for (std::size_t w = 0; w < kSceneWide.size(); ++w) {
    if (const JsonValue* v = base.get(kSceneWide[w])) first_wide[w] = *v;
  }

  std::vector<JsonObject> textures, materials, meshes, nodes;
  std::vector<std::size_t> roots;
  JsonArray skipped;
  std::vector<Placement> placements;
  std::vector<std::string> notes, left_out;
  FileStore store;

  for (const SavedBundle& input : inputs) {
    auto read = read_bundle_scene(input);
    if (!read) return fail(read.error());
    JsonObject root = std::move(read.value());
    const std::string& name = input.name;
    // Runs before the not-read check, so a path outside the bundle is reported for that reason.
    for (const LeftOutFile& outside : leave_out_outside_files(root)) {
      notes.push_back(name + ": " + outside.kind + " " + outside.path + " lies outside its bundle, so it is left out");
      left_out.push_back(notes.back());
    }
    // An entry kept without its file would name a file the result does not hold, or one that
    // another scene's file gets under the same name.
    const auto not_read = [&](std::string_view path) {
      // The manifest's own name counts as not read, so an asset cannot carry a manifest in as its
      // file.
      return path == "scene.json" || !input.files.contains(std::string(path));
    };
    for (const LeftOutFile& missing : leave_out_files(root, not_read)) {
      notes.push_back(name + ": " + missing.kind + " " + missing.path + " was not read, so it is left out");
      left_out.push_back(notes.back());
    }
    // Measured before the renames below, while nodes and mesh entries still agree on this input's
    // own ids.
    const std::optional<Box> box = scene_box(root);

    for (std::size_t w = 0; w < kSceneWide.size(); ++w) {
      const JsonValue* here = root.get(kSceneWide[w]);
      const bool differs =
          (here == nullptr) != !first_wide[w].has_value() || (here && first_wide[w] && !here->eq(*first_wide[w]));
      if (differs) {
        notes.push_back(name + ": its " + std::string(kSceneWide[w]) +
                        " differs; the combined scene has the first scene's");
      }
    }

    RenameMap texture_renames, material_renames, mesh_renames;
    for (JsonObject texture : asset_objects(root, "textures")) {
      const JsonValue* embedded = texture.get("embedded");
      if (embedded && embedded->if_bool() && *embedded->if_bool()) {
        const std::string path = string_member(texture, "path");
        auto it = input.files.find(path);
        if (it != input.files.end() && path != "scene.json") {
          // The stored name goes in before share_or_rename compares entries. Equal bytes from two
          // inputs thus get the same path and can be shared, while different bytes get different
          // names, which keeps the entries apart.
          texture.insert("path", JsonValue(store.store(path, it->second)));
        } else {
          notes.push_back(name + ": texture " + path + " was not read, so it is missing");
        }
      }
      share_or_rename(textures, std::move(texture), "texture", name, texture_renames, notes);
    }
    // Materials must name the final texture ids before they are compared. Otherwise two materials
    // that both say 'wood' could look equal while meaning different textures.
    rename_references(root, nullptr, nullptr, &texture_renames);

    for (JsonObject material : asset_objects(root, "materials")) {
      share_or_rename(materials, std::move(material), "material", name, material_renames, notes);
    }
    rename_references(root, nullptr, &material_renames, nullptr);

    for (JsonObject mesh : asset_objects(root, "meshes")) {
      const std::string id = string_member(mesh, "id");
      const std::string file = string_member(mesh, "file");
      const Bytes* bytes = nullptr;
      if (auto it = input.files.find(file); it != input.files.end() && file != "scene.json") {
        bytes = &it->second;
      } else {
        notes.push_back(name + ": mesh " + file + " was not read, so it is missing");
      }
      const JsonObject* earlier = find_by_id(meshes, id);
      if (earlier) {
        const std::string earlier_file = string_member(*earlier, "file");
        const Bytes* earlier_bytes = store.find(earlier_file);
        const bool bytes_agree = (bytes && earlier_bytes && *bytes == *earlier_bytes) || (!bytes && !earlier_bytes);
        if (bytes_agree) {
          JsonObject copy = mesh;
          // The store may have given the same bytes another name, so the earlier name is copied in
          // and only the remaining members decide whether the mesh is shared.
          copy.insert("file", JsonValue(earlier_file));
          if (objects_equal(*earlier, copy)) continue;
        }
      }
      if (bytes) mesh.insert("file", JsonValue(store.store(file, *bytes)));
      if (earlier) {
        const std::string new_id = unique_suffixed_name(id, id_taken(meshes));
        notes.push_back(name + ": mesh '" + id + "' is another mesh in an earlier scene; it is '" + new_id + "' here");
        mesh_renames[id] = new_id;
        mesh.insert("id", JsonValue(new_id));
      }
      meshes.push_back(std::move(mesh));
    }
    // Has to come before the nodes are copied out of root, or they would keep pointing at an
    // earlier scene's mesh.
    rename_references(root, &mesh_renames, nullptr, nullptr);

    std::vector<JsonObject> own =
        drop_camera_light_nodes(scene_node_objects(root), options.drop_cameras, options.drop_lights);
    const std::size_t r = nodes.size();
    JsonObject empty;
    // The first combined node decides whether later root empties carry an index; for the first
    // input, its own first node decides.
    const bool carries_i =
        !nodes.empty() ? nodes.front().contains_key("i") : (!own.empty() && own.front().contains_key("i"));
    if (carries_i) empty.insert("i", JsonValue(static_cast<double>(r)));
    empty.insert("n", JsonValue(name));
    empty.insert("type", JsonValue("empty"));
    roots.push_back(r);
    nodes.push_back(std::move(empty));
    // Own nodes follow their root empty, so node k lands at k + node_base. With r = 5 the base is
    // 6, and node 2 with parent 1 becomes index 8 with parent 7.
    const std::size_t node_base = r + 1;
    const auto own_roots = root_node_indices(own);
    std::set<std::size_t> own_root_set(own_roots.begin(), own_roots.end());
    for (std::size_t k = 0; k < own.size(); ++k) {
      JsonObject& node = own[k];
      if (own_root_set.contains(k)) {
        node.insert("p", JsonValue(static_cast<double>(r)));
      } else if (const JsonValue* p = node.get("p")) {
        const double* n = p->if_number();
        // A parent that is negative or not whole is left as written.
        if (n && *n >= 0 && std::floor(*n) == *n) node.insert("p", JsonValue(*n + static_cast<double>(node_base)));
      }
      if (node.contains_key("i")) node.insert("i", JsonValue(static_cast<double>(k + node_base)));
      nodes.push_back(std::move(node));
    }
    placements.push_back({r, box});

    if (const JsonValue* s = root.get("skipped")) {
      if (const JsonArray* a = s->if_array()) skipped.insert(skipped.end(), a->begin(), a->end());
    }
  }

  if (options.side_by_side) {
    double widest = 0;
    for (const auto& p : placements) {
      if (!p.box) continue;
      const double width = p.box->greatest[0] - p.box->least[0];
      if (!std::isnan(width)) widest = std::max(widest, width);
    }
    const double gap = std::isnan(options.gap) ? 0 : std::max(options.gap, 0.0);
    // With gap 0.5 and scenes 4 and 2 wide, the step is 2: the first fills X 0 to 4, and the
    // second 6 to 8.
    const double step = gap * widest;
    double cursor = 0;
    for (std::size_t e = 0; e < placements.size(); ++e) {
      const auto& p = placements[e];
      // A scene without a box stays where it is and takes no room in the row.
      if (!p.box) continue;
      const double offset = cursor - p.box->least[0];
      if (offset != 0) {
        nodes[p.root].insert("t", three_numbers({offset, 0, 0}));
        // An input's nodes end where the next root empty begins, or at the end of the list for the
        // last input.
        const std::size_t end = e + 1 < placements.size() ? placements[e + 1].root : nodes.size();
        // The root's translation does not touch boundsAabb, which is stored on each node and has
        // to be shifted by the same amount.
        for (std::size_t k = p.root + 1; k < end; ++k) move_bounds_aabb(nodes[k], offset);
      }
      cursor = cursor + (p.box->greatest[0] - p.box->least[0]) + step;
    }
  }

  set_asset_lists(base, std::move(meshes), std::move(materials), std::move(textures));
  base.insert("nodes", objects_array(std::move(nodes)));
  base.insert("roots", numbers_array(roots));
  if (!skipped.empty()) {
    base.insert("skipped", JsonValue(std::move(skipped)));
  } else {
    // Clears what base brought along from the first input when that was empty or not an array.
    base.remove("skipped");
  }
  auto text = write_checked_manifest(base);
  if (!text) return fail(text.error());

  CombineResult result;
  result.files = store.take();
  result.files["scene.json"] = Bytes(text.value().begin(), text.value().end());
  result.notes = std::move(notes);
  result.left_out = std::move(left_out);
  return result;
}

}  // namespace vantolin::core
