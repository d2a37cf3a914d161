// Operations on a scene.json top-level object shared by combining and splitting bundles:
// node lists and roots, world transforms, dropping camera and light nodes, renaming
// references, asset lists and unique names. Members these do not know are left as they are.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vantolin-core/common/json/json.h"
#include "vantolin-core/model/scene/node_transform.h"

namespace vantolin::core {

using SceneFiles = std::map<std::string, std::vector<std::uint8_t>>;
using RenameMap = std::map<std::string, std::string>;
using NameTaken = std::function<bool(std::string_view)>;

// Copies of root's "nodes" elements; a non-object element becomes an empty object.
std::vector<JsonObject> scene_node_objects(const JsonObject& root);
// A JSON number that is at least 0, whole and below n.
std::optional<std::size_t> valid_position(const JsonValue* value, std::size_t n);
// Nodes whose "p" names no valid position (a node naming itself is not a root).
std::vector<std::size_t> root_node_indices(const std::vector<JsonObject>& nodes);

NodeTransform local_transform(const JsonObject& node);
// Each node's transform in the scene; a parent chain is followed at most 256 levels.
std::vector<NodeTransform> world_transforms(const std::vector<JsonObject>& nodes);
std::array<double, 3> apply_transform(const NodeTransform& t, const std::array<double, 3>& v);
// The exact inverse of `t` applied to a point: (R·S)⁻¹ (p − t), for any quaternion and scale.
std::array<double, 3> apply_inverse_transform(const NodeTransform& t, const std::array<double, 3>& p);

// The kept nodes renumbered: "p" follows its node or goes, "i" becomes the new position.
std::vector<JsonObject> keep_nodes(const std::vector<JsonObject>& nodes, const std::vector<bool>& keep);
std::vector<JsonObject> drop_camera_light_nodes(std::vector<JsonObject> nodes, bool drop_cameras, bool drop_lights);

void rename_string_member(JsonObject& object, std::string_view key, const RenameMap* map);
void rename_string_array_member(JsonObject& object, std::string_view key, const RenameMap* map);
void rename_references(JsonObject& root, const RenameMap* meshes, const RenameMap* materials,
                       const RenameMap* textures);

// A mesh, or an embedded texture, taken out of a manifest with the references to it.
struct LeftOutFile {
  std::string kind;  // "mesh" or "texture"
  std::string id;
  std::string path;
};
// Takes the meshes and embedded textures whose file `leave` picks out of root's "assets", and the
// references to them out of its nodes and materials, so that no reference is left to meet another
// scene's entry of that id once bundles merge.
std::vector<LeftOutFile> leave_out_files(JsonObject& root, const std::function<bool(std::string_view path)>& leave);
// Those whose file lies outside the bundle's folder, so that a manifest written from root names no
// file outside its own folder.
std::vector<LeftOutFile> leave_out_outside_files(JsonObject& root);

// Sets the file of each mesh and the path of each embedded texture in root's "assets" to what `place`
// gives for it (its kind as in LeftOutFile, its id, its file); nothing given leaves it as it is.
void place_files(JsonObject& root,
                 const std::function<std::optional<std::string>(std::string_view kind, const std::string& id,
                                                                std::string_view path)>& place);

// Copies of the object elements of root's "assets"[kind].
std::vector<JsonObject> asset_objects(const JsonObject& root, std::string_view kind);
// The string elements of the member's array, in order.
std::vector<std::string> string_list_member(const JsonObject& object, std::string_view key);
// The member's string, or the empty text.
std::string string_member(const JsonObject& object, std::string_view key);

std::string unique_suffixed_name(const std::string& name, const NameTaken& taken);
NameTaken file_name_taken(const SceneFiles& files);
NameTaken id_taken(const std::vector<JsonObject>& objects);
NameTaken name_taken_by_other_bytes(const SceneFiles& files, const std::vector<std::uint8_t>& bytes);
// The name a carried file gets in a bundle: the text after the last '/' or '\'; "", "." and
// ".." become "file".
std::string carried_base_name(std::string_view path);

// Sets root's "assets" to a copy of it (or a new object) holding these three lists.
void set_asset_lists(JsonObject& root, std::vector<JsonObject> meshes, std::vector<JsonObject> materials,
                     std::vector<JsonObject> textures);
JsonValue objects_array(std::vector<JsonObject> objects);
JsonValue numbers_array(const std::vector<std::size_t>& positions);
JsonValue three_numbers(const std::array<double, 3>& v);
// "min"/"max" style member: three numbers when an array of exactly three (non-numbers as 0),
// else (0, 0, 0).
std::array<double, 3> read_three(const JsonObject& object, std::string_view key);

}  // namespace vantolin::core
