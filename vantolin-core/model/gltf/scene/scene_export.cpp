// Scene export: the manifest's nodes, the meshes they draw, their materials and textures as one .glb.
#include "vantolin-core/model/gltf/scene/scene_export.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstring>
#include <optional>
#include <span>
#include <unordered_map>

#include "vantolin-core/model/gltf/write/export_buffers.h"
#include "vantolin-core/model/gltf/document/glb.h"
#include "vantolin-core/model/gltf/write/png.h"
#include "vantolin-core/common/jsmath/jsmath.h"
#include "vantolin-core/common/json/json_writer.h"
#include "vantolin-core/model/scene/texture_edit.h"

namespace vantolin::core {
namespace {

// Z-up to Y-up: −90° about X.
constexpr std::array<double, 4> kToYUp{-0.7071067811865476, 0, 0, 0.7071067811865476};

using Vec4 = std::array<double, 4>;

Vec3 cross(const Vec3& a, const Vec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// Rotates by the quaternion (v, w) without building a matrix: t + 2w(v × t) + 2v × (v × t). For t
// = (0, 0, 1), u is (0, 1.414, 0), w * u adds (0, 1, 0) and vu adds (0, 0, -1), so up along z
// becomes (0, 1, 0).
Vec3 rotate_translation(const Vec3& t) {
  const Vec3 v{kToYUp[0], kToYUp[1], kToYUp[2]};
  const double w = kToYUp[3];
  const Vec3 c = cross(v, t);
  const Vec3 u{2 * c[0], 2 * c[1], 2 * c[2]};
  const Vec3 vu = cross(v, u);
  Vec3 out;
  for (int k = 0; k < 3; ++k) out[k] = (t[k] + w * u[k]) + vu[k];
  return out;
}

// Rounding can carry a component of a unit quaternion past 1 (a root turned +90° about X gets
// w = 1.0000000000000002), which glTF refuses; such components are held at ±1.
Vec4 rotate_rotation(const Vec4& r) {
  // The product kToYUp * r, in that order, applies the axis change after the node's own rotation.
  // Swapping the operands would turn the node about its local x instead. Scale acts before both,
  // so it needs no change.
  const auto [qx, qy, qz, qw] = kToYUp;
  Vec4 out{qw * r[0] + qx * r[3] + qy * r[2] - qz * r[1], qw * r[1] - qx * r[2] + qy * r[3] + qz * r[0],
           qw * r[2] + qx * r[1] - qy * r[0] + qz * r[3], qw * r[3] - qx * r[0] - qy * r[1] - qz * r[2]};
  for (double& c : out) {
    if (c > 1) c = 1;
    if (c < -1) c = -1;
  }
  return out;
}

JsonArray numbers(std::span<const double> values) { return JsonArray(values.begin(), values.end()); }

// Eight-bit sRGB to eight-bit linear, rounded half up. Byte 10 lies on the straight part and gives
// 0.774, stored as 1; byte 128 lies on the power curve and gives 55.04, stored as 55.
std::array<std::uint8_t, 256> srgb_to_linear_table() {
  std::array<std::uint8_t, 256> table{};
  for (int b = 0; b < 256; ++b) {
    double c = b / 255.0;
    c = c <= 0.04045 ? c / 12.92 : js_pow((c + 0.055) / 1.055, 2.4);
    const double x = c * 255;
    const double f = std::floor(x);
    const double rounded = x - f < 0.5 ? f : f + 1;
    table[b] = static_cast<std::uint8_t>(rounded < 0 ? 0 : rounded > 255 ? 255 : rounded);
  }
  return table;
}

// A view of the values in the machine's own byte order, with no copy, so the values must outlive
// the span.
template <class T>
std::span<const std::uint8_t> bytes_of(std::span<const T> values) {
  return {reinterpret_cast<const std::uint8_t*>(values.data()), values.size_bytes()};
}

// A mesh with its materials as a cache key: each name goes in with its length, so ids that hold
// commas or any other separator never make two different lists one key.
std::string mesh_key(std::string_view id, const std::vector<std::string_view>& names) {
  // Id "ab" with the one name "c" gives "2:ab1:c", while id "a" with the name "bc" gives
  // "1:a2:bc".
  std::string key = std::to_string(id.size()) + ':' + std::string(id);
  for (std::string_view name : names) key += std::to_string(name.size()) + ':' + std::string(name);
  return key;
}

// The array sizes and index range that mesh_of relies on. These are asserts, so a build with
// NDEBUG checks none of them; the size_t bounds in mesh_of's own loops still apply there.
void check_mesh(const QeshTriangleMesh& mesh) {
  [[maybe_unused]] const std::uint64_t vertices = mesh.vertexCount, triangles = mesh.triangleCount;
  assert(mesh.positions.size() == 3 * vertices && mesh.normals.size() == 3 * vertices);
  assert(mesh.indices.size() == 3 * triangles && mesh.triangleMaterials.size() == triangles);
  assert(!mesh.uvs || mesh.uvs->size() == 2 * vertices);
  assert(!mesh.colors || mesh.colors->size() == 4 * vertices);
#ifndef NDEBUG
  for (std::uint32_t i : mesh.indices) assert(i < vertices);
#endif
}

// Holds the state of one export. mesh_of, material_of and texture_of append to the JSON lists and
// hand back positions in them, which become glTF indices, so entries must not be reordered or
// removed. run moves the lists out at the end, so a writer serves for one run. The input is held
// by reference and must outlive it.
class SceneWriter {
 public:
  explicit SceneWriter(const SceneExportInput& input) : in_(input), scene_(*input.scene) {}

  Result<SceneExport> run();

 private:
  Result<std::optional<std::size_t>> mesh_of(const ManifestNode& node);
  Result<std::size_t> material_of(const std::vector<std::string_view>& names, std::size_t slot);
  Result<std::optional<std::size_t>> texture_of(std::string_view name);

  const SceneExportInput& in_;
  const SceneManifest& scene_;
  ExportBuffers buffers_;
  std::vector<JsonValue> meshes_, materials_, textures_, images_, nodes_;
  std::unordered_map<std::string, std::size_t> mesh_cache_, material_cache_, texture_cache_;
  std::size_t triangles_ = 0;
};

// Three outcomes: an index, an empty optional when the pixels are not loaded, and an error when
// PNG encoding fails, which ends the export.
Result<std::optional<std::size_t>> SceneWriter::texture_of(std::string_view name) {
  if (auto it = texture_cache_.find(std::string(name)); it != texture_cache_.end())
    return std::optional<std::size_t>(it->second);
  // A miss is not cached, so each further material that needs the same absent texture adds its own
  // warning.
  const TexturePixels* pixels = in_.textures ? in_.textures(name) : nullptr;
  if (!pixels) {
    buffers_.warnings.push_back("texture '" + std::string(name) +
                                "' was not loaded, so its material exports untextured");
    return std::optional<std::size_t>();
  }
  auto png = encode_texture_png(pixels->rgba, pixels->width, pixels->height);
  if (!png) return fail(png.error());
  const std::size_t view = push_view(buffers_, *png, std::nullopt);
  // images_ and textures_ grow together, one entry each, so this single index is valid in both
  // lists and is the one cached.
  const std::size_t index = images_.size();
  JsonObject image;
  image.insert_number("bufferView", static_cast<double>(view));
  image.insert_str("mimeType", "image/png");
  image.insert_str("name", name);
  images_.emplace_back(std::move(image));
  JsonObject texture;
  // Refers to the single sampler that run writes whenever there is at least one texture.
  texture.insert_number("sampler", 0);
  texture.insert_number("source", static_cast<double>(index));
  texture.insert_str("name", name);
  textures_.emplace_back(std::move(texture));
  texture_cache_.emplace(std::string(name), index);
  return std::optional<std::size_t>(index);
}

Result<std::size_t> SceneWriter::material_of(const std::vector<std::string_view>& names, std::size_t slot) {
  const bool named = slot < names.size();
  const std::string_view name = named ? names[slot] : std::string_view("default");
  // Slots past the end of the names use the empty key, so a manifest material that is really
  // called "default" keeps its own entry.
  const std::string key(named ? name : std::string_view());
  if (auto it = material_cache_.find(key); it != material_cache_.end()) return it->second;

  JsonArray colour{1.0, 1.0, 1.0, 1.0};
  std::optional<std::size_t> texture;
  bool masked = false;
  if (named && !name.empty()) {
    if (auto it = scene_.material_index.find(key); it != scene_.material_index.end()) {
      const std::optional<Vec3>& c = scene_.materials[it->second].color;
      // JSON has no NaN or infinity, so a colour with a non-finite component is dropped and the
      // material stays white.
      if (c && std::isfinite((*c)[0]) && std::isfinite((*c)[1]) && std::isfinite((*c)[2]))
        colour = JsonArray{(*c)[0], (*c)[1], (*c)[2], 1.0};
    }
  }
  if (named) {
    if (std::optional<std::string_view> diffuse = material_diffuse_texture(scene_, name)) {
      auto resolved = texture_of(*diffuse);
      if (!resolved) return fail(resolved.error());
      texture = *resolved;
      if (texture) {
        // An index from texture_of means in_.textures is set and has answered for this name, so it
        // can be called again without a check on the function itself.
        if (const TexturePixels* pixels = in_.textures(*diffuse)) {
          // Rounds down to whole RGBA pixels, then looks at the fourth byte of each and stops at
          // the first that is not 255. With 10 bytes, whole is 8 and bytes 3 and 7 are examined.
          const std::size_t whole = pixels->rgba.size() / 4 * 4;
          for (std::size_t a = 3; a < whole && !masked; a += 4) masked = pixels->rgba[a] != 255;
        }
      }
    }
  }
  JsonObject pbr;
  pbr.insert_array("baseColorFactor", std::move(colour));
  // glTF takes a missing metallicFactor as 1, so the zero must be written or the surface would be
  // fully metallic.
  pbr.insert_number("metallicFactor", 0);
  pbr.insert_number("roughnessFactor", 1);
  if (texture) pbr.insert_object("baseColorTexture", JsonObject::from_pairs({{"index", JsonValue(*texture)}}));
  JsonObject material;
  material.insert_str("name", name);
  material.insert_object("pbrMetallicRoughness", std::move(pbr));
  material.insert("doubleSided", false);
  // Masking keeps a pixel whose alpha is at least the cutoff and discards the rest: 128 / 255 is
  // 0.502 and stays, 127 / 255 is 0.498 and goes. Opaque textures leave alphaMode out, and glTF
  // then ignores alpha.
  if (masked) {
    material.insert_str("alphaMode", "MASK");
    material.insert_number("alphaCutoff", 0.5);
  }
  const std::size_t index = materials_.size();
  materials_.emplace_back(std::move(material));
  material_cache_.emplace(key, index);
  return index;
}

// The caller must have checked that node.mesh is set. An empty optional means the mesh was skipped
// with a warning; an error comes only from a texture that material_of needed.
Result<std::optional<std::size_t>> SceneWriter::mesh_of(const ManifestNode& node) {
  const std::string& id = *node.mesh;
  // The resolved material names belong to the key because a glTF primitive carries its material.
  // Two nodes share one glTF mesh only when both the id and the names agree.
  const std::vector<std::string_view> names = node_material_ids(scene_, id, node.mat, node.mats);
  std::string key = mesh_key(id, names);
  if (auto it = mesh_cache_.find(key); it != mesh_cache_.end()) return std::optional<std::size_t>(it->second);

  const QeshTriangleMesh* mesh = in_.meshes ? in_.meshes(id) : nullptr;
  if (!mesh) {
    buffers_.warnings.push_back("mesh '" + id + "' was not loaded and is not in the export");
    return std::optional<std::size_t>();
  }
  // glTF allows no mesh without primitives, so a mesh with no triangles is left out before
  // anything is pushed to the buffers.
  if (mesh->triangleCount == 0) {
    buffers_.warnings.push_back("mesh '" + id + "' has no triangles and is not in the export");
    return std::optional<std::size_t>();
  }
  check_mesh(*mesh);
  const std::size_t vertices = mesh->vertexCount;

  JsonObject attributes;
  const std::span<const float> positions(mesh->positions);
  // glTF requires min and max on the POSITION accessor; this is the one call here that passes the
  // float values along with their bytes.
  attributes.insert("POSITION", push_accessor(buffers_, bytes_of(positions), 5126, "VEC3", vertices, kArrayBufferTarget,
                                              false, positions));
  attributes.insert("NORMAL", push_accessor(buffers_, bytes_of(std::span<const float>(mesh->normals)), 5126, "VEC3",
                                            vertices, kArrayBufferTarget, false));
  if (mesh->uvs) {
    const std::vector<float>& uvs = *mesh->uvs;
    attributes.insert("TEXCOORD_0", push_filled_accessor(buffers_, 4 * uvs.size(), 5126, "VEC2", vertices,
                                                         kArrayBufferTarget, false, [&](std::span<std::uint8_t> out) {
                                                           for (std::size_t i = 0; i < uvs.size(); ++i) {
                                                             // Odd elements are v. glTF measures v from the top
                                                             // of the image, so 0.25 is written as 0.75, while u
                                                             // is kept.
                                                             const float f =
                                                                 i % 2 == 1 && i / 2 < vertices ? 1 - uvs[i] : uvs[i];
                                                             // memcpy puts the float into the byte span without
                                                             // assuming that the span is aligned for floats.
                                                             std::memcpy(out.data() + 4 * i, &f, 4);
                                                           }
                                                         }));
  }
  if (mesh->colors) {
    // Built on the first mesh with colours and reused by later exports.
    static const std::array<std::uint8_t, 256> linear = srgb_to_linear_table();
    const std::vector<std::uint8_t>& colours = *mesh->colors;
    attributes.insert("COLOR_0", push_filled_accessor(buffers_, colours.size(), 5121, "VEC4", vertices,
                                                      kArrayBufferTarget, true, [&](std::span<std::uint8_t> out) {
                                                        std::memcpy(out.data(), colours.data(), out.size());
                                                        // glTF vertex colours are linear, so the three
                                                        // colour bytes go through the table. The fourth is
                                                        // alpha, which has no sRGB curve and keeps its
                                                        // copied value. The second bound stops the loop at
                                                        // the last whole pixel if the array is short.
                                                        for (std::size_t i = 0; i < vertices && 4 * i + 3 < out.size();
                                                             ++i)
                                                          for (std::size_t c = 4 * i; c < 4 * i + 3; ++c)
                                                            out[c] = linear[out[c]];
                                                      }));
  }

  // Triangles grouped by slot, in ascending slot order, each group in triangle order.
  const std::size_t triangles =
      std::min<std::size_t>({mesh->triangleCount, mesh->triangleMaterials.size(), mesh->indices.size() / 3});
  std::uint16_t top = 0;
  for (std::size_t k = 0; k < triangles; ++k) top = std::max(top, mesh->triangleMaterials[k]);
  // A counting sort by slot. start gets one entry per slot plus a closing one, so slot s owns the
  // triangles from start[s] up to, but not including, start[s + 1]. Slots {2, 0, 2} give top 2 and
  // four entries.
  std::vector<std::size_t> start(std::size_t{top} + 2, 0);
  // Counts go one place to the right so that the running sum below turns them into start
  // positions. For slots {2, 0, 2} the counts are {0, 1, 0, 2} and the sums {0, 1, 1, 3}: slot 0
  // holds one triangle, slot 1 none and slot 2 the last two.
  for (std::size_t k = 0; k < triangles; ++k) ++start[std::size_t{mesh->triangleMaterials[k]} + 1];
  for (std::size_t s = 1; s < start.size(); ++s) start[s] += start[s - 1];
  std::vector<std::uint32_t> grouped(3 * triangles);
  {
    // The write positions advance as triangles are placed, so they are a copy; start is still
    // needed for the ranges of the primitives.
    std::vector<std::size_t> fill(start.begin(), start.end() - 1);
    for (std::size_t k = 0; k < triangles; ++k) {
      std::size_t& at = fill[mesh->triangleMaterials[k]];
      std::memcpy(&grouped[3 * at], &mesh->indices[3 * k], 3 * sizeof(std::uint32_t));
      ++at;
    }
  }
  // glTF forbids 65535 as a 16-bit index, since it is the primitive restart value. With 65535
  // vertices the highest index is 65534 and fits; with 65536 it would be 65535, so 32-bit indices
  // begin there.
  const bool wide = vertices >= 65536;
  JsonArray primitives;
  for (std::size_t slot = 0; slot + 1 < start.size(); ++slot) {
    // A glTF accessor must have at least one element, so an unused slot gets no primitive. Its
    // material is not requested either, and is written only if something else uses it.
    if (start[slot] == start[slot + 1]) continue;
    const std::span<const std::uint32_t> group(grouped.data() + 3 * start[slot], 3 * (start[slot + 1] - start[slot]));
    JsonValue indices;
    if (wide) {
      indices =
          push_accessor(buffers_, bytes_of(group), 5125, "SCALAR", group.size(), kElementArrayBufferTarget, false);
    } else {
      indices = push_filled_accessor(buffers_, 2 * group.size(), 5123, "SCALAR", group.size(),
                                     kElementArrayBufferTarget, false, [&](std::span<std::uint8_t> out) {
                                       for (std::size_t i = 0; i < group.size(); ++i) {
                                         // Loses nothing as long as each index is below the vertex
                                         // count, which is under 65536 on this branch.
                                         const auto v = static_cast<std::uint16_t>(group[i]);
                                         std::memcpy(out.data() + 2 * i, &v, 2);
                                       }
                                     });
    }
    auto material = material_of(names, slot);
    if (!material) return fail(material.error());
    JsonObject primitive;
    // The attributes object is copied into each primitive, but it holds accessor indices, so all
    // slots share one set of vertex data and differ in their indices and material.
    primitive.insert_object("attributes", attributes);
    primitive.insert("indices", std::move(indices));
    primitive.insert_number("material", static_cast<double>(*material));
    primitive.insert_number("mode", 4);
    primitives.emplace_back(std::move(primitive));
  }
  JsonObject gltf_mesh;
  gltf_mesh.insert_str("name", id);
  gltf_mesh.insert_array("primitives", std::move(primitives));
  const std::size_t index = meshes_.size();
  meshes_.emplace_back(std::move(gltf_mesh));
  mesh_cache_.emplace(std::move(key), index);
  // Reached only when a new mesh is written; cache hits return earlier and add nothing.
  triangles_ += triangles;
  return std::optional<std::size_t>(index);
}

// The bytes the meshes' blocks will take, so that the buffer grows once.
std::size_t mesh_bytes(const SceneExportInput& in) {
  if (!in.meshes) return 0;
  std::unordered_map<std::string_view, bool> seen;
  std::size_t total = 0;
  for (const ManifestNode& node : in.scene->nodes) {
    // The set holds views of the ids in the manifest, which stay put during the loop, and lets
    // each mesh id count once.
    if (!node.mesh || node.mesh->empty() || !seen.emplace(*node.mesh, true).second) continue;
    const QeshTriangleMesh* mesh = in.meshes(*node.mesh);
    if (!mesh) continue;
    // Positions, normals and uvs take 4 bytes per float, colours 1 per component, indices 2 or 4
    // by the same limit as in mesh_of, and 64 more cover alignment. Four vertices and two
    // triangles without uvs or colours give 96 + 12 + 64 = 172. Texture bytes are not part of the
    // estimate.
    total += 4 * (mesh->positions.size() + mesh->normals.size()) + (mesh->uvs ? 4 * mesh->uvs->size() : 0) +
             (mesh->colors ? mesh->colors->size() : 0) + mesh->indices.size() * (mesh->vertexCount >= 65536 ? 4 : 2) +
             64;
  }
  return total;
}

// Each node's children, with every loop of parents cut at its lowest node: glTF needs the
// children lists to form a forest, and a loop never reaches a scene root anyway.
std::vector<std::vector<std::size_t>> acyclic_children(const SceneManifest& scene, std::vector<std::string>& warnings) {
  const std::size_t n = scene.nodes.size();
  std::vector<std::vector<std::size_t>> children(n);
  for (std::size_t k = 0; k < n; ++k) children[k] = scene.nodes[k].children;
  // A parent index outside the node list counts as no parent, which ends the walk there.
  const auto parent_of = [&](std::size_t k) -> std::optional<std::size_t> {
    const auto& p = scene.nodes[k].parent;
    return p && *p < n ? p : std::nullopt;
  };
  enum : char { kUnseen, kOnPath, kDone };
  std::vector<char> state(n, kUnseen);
  // Walks up through the parents from each node and stops at a node already seen. Finished nodes
  // are not walked again, so the walks together take at most one step per node, however deep the
  // tree is.
  for (std::size_t start = 0; start < n; ++start) {
    std::vector<std::size_t> path;
    std::optional<std::size_t> at = start;
    while (at && state[*at] == kUnseen) {
      state[*at] = kOnPath;
      path.push_back(*at);
      at = parent_of(*at);
    }
    // Earlier walks have been marked kDone, so meeting kOnPath means this walk has closed a loop.
    // Meeting kDone means the rest was handled before.
    if (at && state[*at] == kOnPath) {
      // The path may begin with nodes that only lead into the loop, so the search for the lowest
      // starts at the node met again. With path 0, 2, 3, 1 returning to 2, the loop is 2, 3, 1 and
      // the head is 1, not 0.
      const auto first = std::find(path.begin(), path.end(), *at);
      const std::size_t head = *std::min_element(first, path.end());
      // The head lies on the loop, so its parent exists and the dereference holds. For a node that
      // is its own parent, this removes it from its own children.
      auto& siblings = children[*parent_of(head)];
      siblings.erase(std::remove(siblings.begin(), siblings.end(), head), siblings.end());
      warnings.push_back("'" + scene.nodes[head].name +
                         "' is in a loop of parents, so it and the nodes under it are not in the exported scene");
    }
    for (std::size_t k : path) state[k] = kDone;
  }
  return children;
}

// Nodes come first, because mesh_of fills the mesh, material, texture and buffer lists on the way.
// The JSON root is put together once those are final, and the binary chunk is padded before its
// length is written.
Result<SceneExport> SceneWriter::run() {
  // A mesh drawn with other material names is written again; the guess then falls short, harmlessly.
  buffers_.bin.reserve(mesh_bytes(in_));
  std::vector<bool> is_root(scene_.nodes.size(), false);
  for (std::size_t r : scene_.roots)
    if (r < is_root.size()) is_root[r] = true;

  const auto children = acyclic_children(scene_, buffers_.warnings);
  // One glTF node is written per manifest node, in the same order, so the children and roots
  // indices can be used unchanged. Skipping a node here would shift all later ones.
  for (const ManifestNode& node : scene_.nodes) {
    JsonObject out;
    out.insert_str("name", node.name);
    Vec3 t = node.translation;
    Vec4 r = node.rotation;
    // Only roots take the axis change; their descendants inherit it through the hierarchy, and
    // turning those too would apply it twice.
    if (node.index < is_root.size() && is_root[node.index]) {
      t = rotate_translation(t);
      r = rotate_rotation(r);
    }
    const Vec3& s = node.scale;
    // Values equal to the glTF defaults are left out: zero translation, identity rotation and unit
    // scale.
    if (!(t[0] == 0 && t[1] == 0 && t[2] == 0)) out.insert_array("translation", numbers(t));
    if (!(r[0] == 0 && r[1] == 0 && r[2] == 0 && r[3] == 1)) out.insert_array("rotation", numbers(r));
    if (!(s[0] == 1 && s[1] == 1 && s[2] == 1)) out.insert_array("scale", numbers(s));
    if (const auto& kept = node.index < children.size() ? children[node.index] : node.children; !kept.empty())
      out.insert_array("children", JsonArray(kept.begin(), kept.end()));
    if (node.mesh && !node.mesh->empty()) {
      auto mesh = mesh_of(node);
      if (!mesh) return fail(mesh.error());
      // A mesh that was skipped leaves the node without a "mesh" member, but the node itself
      // stays, so its children keep their place.
      if (*mesh) out.insert_number("mesh", static_cast<double>(**mesh));
    }
    nodes_.emplace_back(std::move(out));
  }

  for (const ManifestNode& node : scene_.nodes) {
    if (node.node_type == "light" || node.node_type == "camera")
      buffers_.warnings.push_back("'" + node.name + "' is a " + node.node_type +
                                  " and exports as an empty node \u2014 its transform is kept, its parameters are not");
  }
  std::size_t skinned = 0;
  for (const ManifestMesh& mesh : scene_.meshes) {
    if (mesh.kind != "skinned") continue;
    // Counts the skinned meshes that the lookup finds with at least one vertex, giving one summed
    // warning instead of one per mesh.
    const QeshTriangleMesh* found = in_.meshes ? in_.meshes(mesh.id) : nullptr;
    if (found && found->vertexCount != 0) ++skinned;
  }
  if (skinned)
    buffers_.warnings.push_back(std::to_string(skinned) +
                                " skinned mesh(es) export in their rest pose; skeletons and clips are not written");

  // Empty lists, an empty scene "nodes" and a buffer of no bytes are left out: glTF allows none of them.
  JsonObject root;
  root.insert_object("asset", JsonObject::from_pairs(
                                  {{"version", "2.0"}, {"generator", in_.generator ? *in_.generator : "Vantolin"}}));
  // Moves the elements out of a list but not the vector itself, so the vector keeps its size while
  // its values are spent.
  const auto list = [&root](std::string_view key, std::vector<JsonValue>& items) {
    if (!items.empty())
      root.insert_array(key, JsonArray(std::make_move_iterator(items.begin()), std::make_move_iterator(items.end())));
  };
  std::vector<JsonValue> views(std::make_move_iterator(buffers_.buffer_views.begin()),
                               std::make_move_iterator(buffers_.buffer_views.end()));
  std::vector<JsonValue> accessors(std::make_move_iterator(buffers_.accessors.begin()),
                                   std::make_move_iterator(buffers_.accessors.end()));
  list("bufferViews", views);
  list("accessors", accessors);
  list("meshes", meshes_);
  list("nodes", nodes_);
  JsonObject gltf_scene;
  gltf_scene.insert_str("name", scene_.scene_name);
  if (!scene_.roots.empty()) gltf_scene.insert_array("nodes", JsonArray(scene_.roots.begin(), scene_.roots.end()));
  root.insert_array("scenes", JsonArray{JsonValue(std::move(gltf_scene))});
  root.insert_number("scene", 0);
  const std::size_t texture_count = textures_.size();
  list("materials", materials_);
  // Textures, images and the sampler appear together or not at all. The sampler uses nearest
  // filtering and repeats in both directions.
  if (texture_count) {
    list("textures", textures_);
    list("images", images_);
    JsonObject sampler;
    sampler.insert_number("magFilter", 9728);
    sampler.insert_number("minFilter", 9728);
    sampler.insert_number("wrapS", 10497);
    sampler.insert_number("wrapT", 10497);
    root.insert_array("samplers", JsonArray{JsonValue(std::move(sampler))});
  }
  // Rounds the buffer up to a multiple of 4 with zero bytes, as 10 becomes 12. It must come before
  // byteLength is written, so that the JSON and the chunk agree.
  buffers_.bin.resize((buffers_.bin.size() + 3) / 4 * 4, 0);
  if (!buffers_.bin.empty())
    root.insert_array("buffers", JsonArray{JsonValue(JsonObject::from_pairs(
                                     {{"byteLength", JsonValue(static_cast<double>(buffers_.bin.size()))}}))});

  std::string text;
  write_json_value(JsonValue(std::move(root)), nullptr, text);
  // Checked before packing, so an export that is too large is refused before the file is
  // assembled.
  auto size = export_glb_size(text.size(), buffers_.bin.size());
  if (!size) return fail(size.error());
  auto glb =
      pack_glb_around({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, std::move(buffers_.bin));
  if (!glb) return fail(glb.error());

  SceneExport result;
  result.glb = std::move(*glb);
  result.warnings = std::move(buffers_.warnings);
  // The meshes were moved into the JSON, but the vector still has its old length, so this is the
  // number written.
  result.meshes_written = meshes_.size();
  result.triangles_written = triangles_;
  result.textures_written = texture_count;
  return result;
}

}  // namespace

Result<std::uint64_t> export_glb_size(std::uint64_t json_bytes, std::uint64_t bin_bytes) {
  // A .glb has a 12-byte header, then an 8-byte header before each chunk, and pads chunks to 4
  // bytes. JSON of 10 bytes alone gives 12 + 8 + 12 = 32; with 5 binary bytes another 8 + 8 makes
  // 48. Without binary data the second chunk is left out altogether.
  const auto padded = [](std::uint64_t n) { return (n + 3) / 4 * 4; };
  const std::uint64_t total = 12 + 8 + padded(json_bytes) + (bin_bytes ? 8 + padded(bin_bytes) : 0);
  // The total length is a 32-bit field, so 4294967296 no longer fits. Totals are multiples of 4,
  // which makes 4294967292 the largest accepted.
  if (total >= (std::uint64_t{1} << 32))
    return fail("The export would be " + std::to_string(total) + " bytes, more than a .glb can hold.");
  return total;
}

// The scene pointer must be set, which is asserted and not reported as an error. Each call gets a
// new writer, so no cache or index carries over between exports.
Result<SceneExport> export_scene_gltf(const SceneExportInput& input) {
  assert(input.scene);
  return SceneWriter(input).run();
}

}  // namespace vantolin::core
