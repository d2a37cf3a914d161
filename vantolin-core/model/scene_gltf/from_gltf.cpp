// A flattened glTF model as a Z-up scene bundle in memory: QESH meshes, ZORB textures, scene.json.
#include "vantolin-core/model/scene_gltf/from_gltf.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>

#include "foundation/number_text.h"
#include "foundation/out_of_memory.h"
#include "foundation/parallel.h"
#include "vantolin-core/model/scene/from_model.h"
#include "vantolin-core/model/scene/manifest.h"
#include "vantolin-core/model/scene/texture_edit.h"
#include "vantolin-core/model/scene_gltf/from_gltf_mesh.h"
#include "zorb/zorb.h"

namespace vantolin::core {
namespace {

// Rounds to six decimals, with halves going up: 0.1234567 becomes 123456.7, then 123457, then
// 0.123457. A NaN or infinite input comes back unchanged through the finite test.
double rounded(double v) {
  const double scaled = v * 1e6;
  if (!std::isfinite(scaled)) return v;  // too large to round; the writer keeps it whole
  const double r = std::floor(scaled + 0.5) / 1e6;
  return r == 0 ? 0.0 : r;
}

JsonValue numbers(std::initializer_list<double> values) {
  JsonArray out;
  for (const double v : values) out.emplace_back(v);
  return JsonValue(std::move(out));
}

// Only the last extension goes: "wood.old.png" gives "wood.old". A name such as ".png" gives an
// empty text, for which make_bundle has a numbered fallback.
std::string text_before_last_dot(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

// An empty key stands for primitives without a material and gives a plain white entry. `material`
// is read only when the key is set, so it may be null otherwise. `texture_id` is null for a
// material without a base colour image, which leaves the slot list empty.
JsonObject material_entry(const std::string& id, const MaterialKey& key, const FlatMaterial* material,
                          const std::string* texture_id) {
  if (!key) {
    return JsonObject::from_pairs({{"id", id},
                                   {"sourceName", "default"},
                                   {"color", numbers({1, 1, 1})},
                                   {"specularColor", numbers({0, 0, 0})},
                                   {"shininess", 1},
                                   {"textureSlots", JsonArray{}},
                                   {"cullMode", "back"}});
  }
  const FlatMaterial& m = *material;
  // The lower limit keeps the division by the fourth power of roughness away from zero.
  const double rough = std::clamp(m.roughness_factor, 0.05, 1.0);
  const double spec = rounded((1 - rough) * (1 - rough));
  // Roughness 0.5 gives a specular of 0.25 and a shininess of 2 / 0.0625 - 2 = 30. Roughness 1
  // gives 0, raised to 1, and roughness 0.05 gives 319998, cut to 512.
  const double shininess = rounded(std::clamp(2 / (rough * rough * rough * rough) - 2, 1.0, 512.0));
  JsonArray slots;
  if (texture_id) slots.emplace_back(JsonObject::from_pairs({{"kind", "diffuse"}, {"texture", *texture_id}}));
  JsonObject entry = JsonObject::from_pairs({
      {"id", id},
      {"sourceName", m.name.empty() ? id : m.name},
      {"color",
       numbers({rounded(m.base_color_factor[0]), rounded(m.base_color_factor[1]), rounded(m.base_color_factor[2])})},
      {"specularColor", numbers({spec, spec, spec})},
      {"shininess", shininess},
      {"textureSlots", std::move(slots)},
      {"cullMode", m.double_sided ? "none" : "back"},
  });
  if (m.unlit) entry.insert("shadingModel", "unlit");
  // An opaque material gets no "transparency" key at all, and the cutoff is written for masked
  // materials alone.
  if (m.alpha_mode == MaterialAlphaMode::Mask) entry.insert("transparency", "alpha_test");
  if (m.alpha_mode == MaterialAlphaMode::Blend) entry.insert("transparency", "blend");
  if (m.alpha_mode == MaterialAlphaMode::Mask) entry.insert("alphaCutoff", rounded(m.alpha_cutoff));
  return entry;
}

std::string_view node_type(const FlatNode& node) {
  switch (node.kind) {
    // A node marked as a mesh but holding no mesh index is written as "empty", so the type never
    // promises a mesh that the entry lacks.
    case NodeKind::Mesh: return node.mesh ? "mesh" : "empty";
    case NodeKind::Empty: return "empty";
    case NodeKind::Camera: return "camera";
    case NodeKind::Light: return "light";
  }
  return "empty";
}

}  // namespace

Result<BundleBytes> MemoryBundleReader::read(std::string_view path) const {
  for (const auto& [name, bytes] : files_) {
    if (name == path) return bytes;
  }
  return fail("ENOENT: " + std::string(path));
}

namespace {

// Collects what the nodes use, gives it ids, converts the meshes, builds scene.json around the
// results, and finally loads the finished bundle back as a check. Warnings are passed on in `out`,
// while a failure at any stage returns no bundle.
Result<GltfBundle> make_bundle(const FlatScene& scene, std::string_view scene_name,
                               const std::map<std::uint64_t, GltfTextureFile>& textures,
                               std::string_view generator_version, std::string_view exported_at) {
  GltfBundle out;
  out.warnings = scene.warnings;
  std::string scene_id = sanitize_bundle_name(scene_name);
  if (scene_id.empty()) scene_id = "scene";

  // Meshes are kept in order of first use, and several nodes sharing a mesh give one entry.
  // `mesh_slots` and `conversions` run parallel to this list, so its order must not change
  // afterwards. A mesh that no node uses is not written.
  std::vector<std::uint64_t> used_meshes;
  for (const FlatNode& node : scene.nodes) {
    if (node.mesh && std::find(used_meshes.begin(), used_meshes.end(), *node.mesh) == used_meshes.end())
      used_meshes.push_back(*node.mesh);
  }
  if (used_meshes.empty()) return fail("the scene has no mesh in it");

  // One set of names serves meshes, materials and textures, so an id is not reused across the
  // three kinds.
  std::set<std::string> used_names;
  std::map<std::uint64_t, std::string> mesh_ids;
  for (const std::uint64_t m : used_meshes) {
    // This check must come before the first access to scene.meshes; the later loops over
    // used_meshes index it without checking again.
    if (m >= scene.meshes.size()) return fail("node mesh " + std::to_string(m) + " is not in the scene");
    std::string candidate = sanitize_bundle_name(scene.meshes[m].name);
    if (candidate.empty()) candidate = scene_id + "_mesh";
    mesh_ids[m] = unique_bundle_name(candidate, used_names);
  }

  // The empty key is a key like the others here, so primitives without a material share one
  // default entry. `material_ids` is filled in the same order, and a key's position in `keys` is
  // how its id is found later.
  std::vector<MaterialKey> keys;
  for (const std::uint64_t m : used_meshes) {
    for (const FlatPrimitive& p : scene.meshes[m].primitives) {
      if (std::find(keys.begin(), keys.end(), p.material) == keys.end()) keys.push_back(p.material);
    }
  }
  std::vector<std::string> material_ids;
  for (const MaterialKey& key : keys) {
    if (key && *key >= scene.materials.size()) return fail("material " + std::to_string(*key) + " is not in the scene");
    const std::string s = sanitize_bundle_name(key ? scene.materials[*key].name : "default");
    material_ids.push_back(
        unique_bundle_name(s.empty() ? "mat_material_" + std::to_string(key.value_or(0)) : "mat_" + s, used_names));
  }

  // Only base colour images of used materials are taken, and two materials with the same image
  // share one texture.
  std::vector<std::uint64_t> images;
  std::map<std::uint64_t, std::string> texture_ids;
  for (const MaterialKey& key : keys) {
    if (!key) continue;
    const auto& image = scene.materials[*key].base_color_image;
    if (!image || std::find(images.begin(), images.end(), *image) != images.end()) continue;
    const auto entry = textures.find(*image);
    if (entry == textures.end())
      return fail("image " + std::to_string(*image) + " is a base colour, and no ZORB was given for it");
    // The decoded pixels are not kept. Decoding here serves to reject a bad file early, under its
    // own name; the given bytes are what goes into the bundle.
    const auto decoded = zorb::decode_zorb(entry->second.bytes);
    if (!decoded) return fail(entry->second.name + " is not a valid ZORB file: " + decoded.error());
    const std::string s = sanitize_bundle_name(text_before_last_dot(entry->second.name));
    texture_ids[*image] =
        unique_bundle_name(s.empty() ? "tex_texture_" + std::to_string(*image) : "tex_" + s, used_names);
    images.push_back(*image);
  }

  // Lists the distinct materials of each mesh in order of first use: primitives with materials 2,
  // 5, 2 give the slots 2, 5. The same list goes to the converter and into the mesh entry, so the
  // order of ids in scene.json agrees with what the converter was given.
  std::vector<std::vector<MaterialKey>> mesh_slots;
  mesh_slots.reserve(used_meshes.size());
  for (const std::uint64_t m : used_meshes) {
    std::vector<MaterialKey>& slots = mesh_slots.emplace_back();
    for (const FlatPrimitive& p : scene.meshes[m].primitives) {
      if (std::find(slots.begin(), slots.end(), p.material) == slots.end()) slots.push_back(p.material);
    }
  }
  // The places are made up front and each index fills its own, so the parallel work needs no lock.
  // The shared inputs are only read meanwhile, and the slot lists are complete before the work
  // starts.
  std::vector<std::optional<Result<ConvertedMesh>>> conversions(used_meshes.size());
  for_each_index_in_parallel(used_meshes.size(), [&](std::size_t k) {
    conversions[k].emplace(
        qesh_mesh_from_gltf(scene.meshes[used_meshes[k]], used_meshes[k], mesh_slots[k], scene.materials));
  });

  JsonArray mesh_entries;
  for (std::size_t k = 0; k < used_meshes.size(); ++k) {
    const std::uint64_t m = used_meshes[k];
    const FlatMesh& mesh = scene.meshes[m];
    const std::vector<MaterialKey>& slots = mesh_slots[k];
    // Results are taken in mesh order after the parallel work, so the order of warnings and the
    // error reported first do not depend on which conversion finished first.
    Result<ConvertedMesh>& converted = *conversions[k];
    if (!converted) return fail(converted.error());
    out.warnings.insert(out.warnings.end(), converted->warnings.begin(), converted->warnings.end());
    out.triangle_count += converted->side_count;
    const std::string& id = mesh_ids[m];
    out.files.emplace_back(id + ".qesh", std::move(converted->qesh));
    const MeshBounds& b = converted->bounds;
    JsonObject entry = JsonObject::from_pairs({
        {"id", id},
        {"file", id + ".qesh"},
        {"sourceName", mesh.name},
        {"vertexCount", static_cast<double>(converted->corner_count)},
        {"triCount", static_cast<double>(converted->side_count)},
        {"hasUVs", converted->has_uvs},
        {"hasVertexColors", converted->has_vertex_colors},
        {"bounds", JsonObject::from_pairs({{"min", numbers({b.min[0], b.min[1], b.min[2]})},
                                           {"max", numbers({b.max[0], b.max[1], b.max[2]})}})},
    });
    // The search cannot miss, because `keys` was built from the same primitives as the slots.
    const auto id_of = [&](const MaterialKey& key) {
      return material_ids[static_cast<std::size_t>(std::find(keys.begin(), keys.end(), key) - keys.begin())];
    };
    // One slot is written as a single "material"; several, or none for a mesh without primitives,
    // are written as a "materials" list.
    if (slots.size() == 1) {
      entry.insert("material", id_of(slots.front()));
    } else {
      JsonArray ids;
      for (const MaterialKey& key : slots) ids.emplace_back(id_of(key));
      entry.insert("materials", JsonValue(std::move(ids)));
    }
    entry.insert("kind", "static");
    mesh_entries.emplace_back(std::move(entry));
  }

  JsonArray material_entries;
  for (std::size_t k = 0; k < keys.size(); ++k) {
    const FlatMaterial* material = keys[k] ? &scene.materials[*keys[k]] : nullptr;
    const std::string* texture_id = nullptr;
    // The image already has an id, since the pass over `keys` either gave it one or failed, so
    // this lookup adds no empty entry.
    if (material && material->base_color_image) texture_id = &texture_ids[*material->base_color_image];
    material_entries.emplace_back(material_entry(material_ids[k], keys[k], material, texture_id));
    if (material && material->metallic_factor > 0)
      out.warnings.push_back(material->name + ": metallic " + js_number_to_string(material->metallic_factor) +
                             " is not carried — the engine shades Blinn-Phong");
  }

  JsonArray texture_entries;
  for (const std::uint64_t image : images) {
    const std::string& id = texture_ids[image];
    const GltfTextureFile& file = textures.at(image);
    // The file name is built from the texture's id, matching the "path" below; the given name
    // survives as "sourceName".
    out.files.emplace_back(id + ".zorb", file.bytes);
    texture_entries.emplace_back(
        JsonObject::from_pairs({{"id", id}, {"path", id + ".zorb"}, {"sourceName", file.name}, {"embedded", true}}));
  }

  // Every node is written, in scene order, so a node's index in the model is also its position in
  // "nodes". The "p" members and the roots rely on that; skipping a node here would shift them.
  JsonArray node_entries;
  JsonArray roots;
  std::size_t cameras_and_lights = 0;
  for (std::size_t i = 0; i < scene.nodes.size(); ++i) {
    const FlatNode& node = scene.nodes[i];
    const auto& t = node.transform.translation;
    const auto& q = node.transform.rotation;
    const auto& s = node.transform.scale;
    // Turns Y-up into Z-up by (x, y, z) to (x, -z, y), so the position (1, 2, 3) becomes (1, -3,
    // 2). The rotation's x, y, z part follows the same mapping and w stays. Scale has no
    // direction, so its y and z swap places without a sign change.
    JsonObject entry = JsonObject::from_pairs({
        {"i", static_cast<double>(i)},
        {"n", node.name.empty() ? "node_" + std::to_string(i) : node.name},
        {"t", numbers({t[0], -t[2], t[1]})},
        {"r", numbers({q[0], -q[2], q[1], q[3]})},
        {"s", numbers({s[0], s[2], s[1]})},
        {"type", node_type(node)},
    });
    if (node.parent) entry.insert("p", static_cast<double>(*node.parent));
    else roots.emplace_back(static_cast<double>(i));
    if (node.mesh) entry.insert("mesh", mesh_ids[*node.mesh]);
    entry.insert("role", "none");
    node_entries.emplace_back(std::move(entry));
    if (node.kind == NodeKind::Camera || node.kind == NodeKind::Light) ++cameras_and_lights;
  }
  if (cameras_and_lights > 0)
    out.warnings.push_back(std::to_string(cameras_and_lights) +
                           " camera/light node(s) keep their transforms; their parameters are not carried");
  // A scene draws its textures clamped at the edge, so a texture that repeated across a face in
  // the model stretches its edge pixels there instead: said once for the whole bundle.
  std::size_t repeating = 0;
  // Each mesh adds at most one, however many of its primitives leave the texture. Primitives
  // without a material, a base colour image or UVs do not count, and the order of the tests guards
  // the lookups after them.
  for (const std::uint64_t m : used_meshes) {
    const auto& primitives = scene.meshes[m].primitives;
    repeating += std::any_of(primitives.begin(), primitives.end(), [&](const FlatPrimitive& p) {
      return p.material && scene.materials[*p.material].base_color_image && p.uvs && uvs_leave_the_texture(*p.uvs);
    });
  }
  if (repeating > 0)
    out.warnings.push_back(std::to_string(repeating) +
                           " textured mesh(es) have UVs outside 0–1, but a scene's textures clamp at the edge: "
                           "there they show the texture's edge pixels stretched, not the texture repeated");

  JsonObject root = JsonObject::from_pairs({
      {"manifestVersion", 9},
      {"generator", "vantolin"},
      {"generatorVersion", std::string(generator_version)},
      {"exportedAt", std::string(exported_at)},
      {"sceneName", std::string(scene_name)},
      {"exportUnit", "scene"},
      {"units", "meters"},
      {"upAxis", "Z"},
      {"forwardAxis", "-Y"},
      {"assets", JsonObject::from_pairs({{"meshes", std::move(mesh_entries)},
                                         {"materials", std::move(material_entries)},
                                         {"textures", std::move(texture_entries)}})},
      {"nodes", std::move(node_entries)},
      {"roots", std::move(roots)},
      {"extensions", JsonObject{}},
  });
  // The manifest is built last because its asset lists need the ids, counts and bounds gathered
  // above, and those lists are moved into it.
  const std::string text = manifest_json_text(JsonValue(std::move(root)));
  out.files.emplace_back("scene.json", std::vector<std::uint8_t>(text.begin(), text.end()));

  // The finished files are loaded the way a bundle is opened. A mere warning from the loader is
  // treated as a failure here, with its texts joined by "; ", so a bundle is returned only if it
  // loads without one.
  const MemoryBundleReader reader(out.files);
  const BundleLoadResult loaded = load_bundle(reader);
  if (const auto* error = std::get_if<BundleLoadError>(&loaded)) return fail(error->message);
  const LoadedBundle& bundle = std::get<LoadedBundle>(loaded);
  if (!bundle.warnings.empty()) {
    std::string joined;
    for (const std::string& w : bundle.warnings) joined += (joined.empty() ? "" : "; ") + w;
    return fail("the bundle does not read back clean: " + joined);
  }
  const std::size_t meshes_written = used_meshes.size();
  // One loaded mesh is expected per used mesh and one texture per collected image. A difference in
  // either count fails, with the loaded and expected numbers in the message.
  if (bundle.meshes.size() != meshes_written || bundle.textures.size() != images.size())
    return fail("the bundle reads back with " + std::to_string(bundle.meshes.size()) + "/" +
                std::to_string(meshes_written) + " meshes and " + std::to_string(bundle.textures.size()) + "/" +
                std::to_string(images.size()) + " textures");
  out.mesh_count = bundle.meshes.size();
  out.texture_count = bundle.textures.size();
  return out;
}

}  // namespace

Result<GltfBundle> bundle_from_gltf(const FlatScene& scene, std::string_view scene_name,
                                    const std::map<std::uint64_t, GltfTextureFile>& textures,
                                    std::string_view generator_version, std::string_view exported_at) {
  // The whole build runs inside the wrapper, so a lack of memory at any step, the check at the end
  // included, is reported as a failed result with this message.
  return unless_out_of_memory("There is not enough memory to make the scene bundle.",
                              [&] { return make_bundle(scene, scene_name, textures, generator_version, exported_at); });
}

}  // namespace vantolin::core
