// scene.json, the manifest of a scene bundle: its checked model, its reader and its writer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/result.h"
#include "vantolin-core/common/json/json.h"
#include "vantolin-core/common/json/json_reader.h"

namespace vantolin::core {

inline constexpr std::uint32_t kManifestVersion = 9;

using Vec3 = std::array<double, 3>;

struct MeshBounds {
  Vec3 min{};
  Vec3 max{};
  bool operator==(const MeshBounds&) const = default;
};

struct ManifestMesh {
  std::string id;
  std::string file;  // the QESH file, relative to the bundle folder
  std::optional<std::string> kind;
  std::optional<std::string> source_name;
  std::optional<std::string> material;
  std::optional<std::vector<std::string>> materials;  // absent when it holds no string
  std::optional<double> vertex_count;
  std::optional<double> tri_count;
  std::optional<bool> has_uvs;
  std::optional<bool> has_vertex_colors;
  std::optional<MeshBounds> bounds;
  std::size_t index = 0;
  bool operator==(const ManifestMesh&) const = default;
};

struct ManifestTexture {
  std::string id;
  std::string path;  // the ZORB file
  std::optional<std::string> source_name;
  bool embedded = false;  // false: shared at the assets root
  std::size_t index = 0;
  bool operator==(const ManifestTexture&) const = default;
};

struct TextureSlot {
  std::string kind;
  std::string texture;    // a texture id; may be empty
  std::size_t index = 0;  // position in "textureSlots", skipped entries counted
  bool operator==(const TextureSlot&) const = default;
};

struct ManifestMaterial {
  std::string id;
  std::optional<std::string> source_name;
  std::optional<std::string> shading_model;
  std::optional<std::string> cull_mode;
  std::optional<std::string> transparency;
  std::optional<Vec3> color;
  std::optional<Vec3> specular_color;
  std::optional<double> shininess;
  std::optional<double> half_lambert;
  std::optional<double> steep_angle_diffusion;
  std::optional<double> diffuse_specular_tint;
  std::optional<double> alpha_cutoff;
  std::optional<bool> vertex_color_modulate;
  std::vector<TextureSlot> texture_slots;
  std::size_t index = 0;
  bool operator==(const ManifestMaterial&) const = default;
};

// A scene may hold a hundred thousand nodes: their texts are compact (inline when short).
struct ManifestNode {
  std::size_t index = 0;
  JsText name;
  JsText node_type = "empty";  // as written, also when unknown
  std::optional<JsText> mesh;
  std::optional<JsText> mat;
  std::optional<JsText> role;
  std::optional<std::vector<std::string>> mats;  // absent when it would be empty
  Vec3 translation{0, 0, 0};
  std::array<double, 4> rotation{0, 0, 0, 1};  // x, y, z, w
  Vec3 scale{1, 1, 1};
  bool visible = true;
  std::optional<std::size_t> parent;
  std::vector<std::size_t> children;  // ascending
  bool operator==(const ManifestNode&) const = default;
};

struct ManifestAmbient {
  Vec3 sky_color{};
  Vec3 ground_color{};
  bool operator==(const ManifestAmbient&) const = default;
};

struct SceneManifest {
  std::uint32_t version = kManifestVersion;
  std::optional<std::string> generator;
  std::optional<std::string> generator_version;
  std::string scene_name = "untitled";
  std::string export_unit = "scene";
  std::string up_axis = "Z";
  std::string forward_axis = "-Y";
  std::vector<ManifestMesh> meshes;
  std::vector<ManifestMaterial> materials;
  std::vector<ManifestTexture> textures;
  std::vector<ManifestNode> nodes;
  std::vector<std::size_t> roots;  // the nodes without a parent, in node order
  std::optional<ManifestAmbient> ambient;
  std::vector<std::string> warnings;
  // Id to list position; of two entries sharing an id the later one.
  std::map<std::string, std::size_t> mesh_index;
  std::map<std::string, std::size_t> material_index;
  std::map<std::string, std::size_t> texture_index;
  bool operator==(const SceneManifest&) const = default;
};

// The model beside the parsed top-level object and its source record, so that an edited
// scene.json is written back with every member and every untouched token as it was.
struct ManifestDocument {
  SceneManifest manifest;
  JsonObject root;
  JsonSource source;
};

// scene.json text (UTF-8, no byte-order mark) to a document, or the first error.
Result<ManifestDocument> read_manifest_text(std::string_view text);
Result<ManifestDocument> manifest_from_object(JsonObject root, JsonSource source);
// Checks a top-level object; `root` is not changed.
Result<SceneManifest> parse_manifest(const JsonObject& root);

// A freshly built manifest as compact scene.json text.
std::string manifest_json_text(const JsonValue& value);
// Appends `value`; `key` names the member holding it and decides how its numbers are written.
void write_manifest_value(const JsonValue& value, std::string_view key, std::string& out);

}  // namespace vantolin::core
