// The cook preview: a glTF copy of the source whose meshes, materials, textures and skin
// are exactly what the .hubo file reads back as.
#include "vantolin-core/model/cook/preview.h"

#include <charconv>
#include <cstring>
#include <string>
#include <variant>

#include "hubo/helpers.h"
#include "vantolin-core/model/gltf/document/document_helpers.h"
#include "vantolin-core/model/gltf/write/write.h"

namespace vantolin::core {
namespace {

// Turns a read-back model into a GLB that plain glTF viewers can show, with quantized streams
// decoded to floats. hubo_preview_gltf works on a clone of the source: it clears the accessors and
// the keys it rewrites, then adds textures, materials, bone nodes and finally mesh nodes. The
// helpers append packed accessors to the clone and hand back their indices, so the accessor list
// must be cleared before the first append. References rest on position: image, texture and sampler
// share one index, as do mesh and material, and bones come first among the nodes.
template <class T>
Accessor accessor_of(ElementType element, ComponentType component, const std::vector<T>& values) {
  Accessor a{.element_type = element, .component_type = component};
  a.data.resize(values.size() * sizeof(T));
  // An empty vector may have a null data pointer, which memcpy must not be given even for zero
  // bytes.
  if (!values.empty()) std::memcpy(a.data.data(), values.data(), a.data.size());
  return a;
}

// The accessor's index once appended.
std::uint64_t append(GltfDocument& document, Accessor accessor) {
  document.accessors.push_back(std::move(accessor));
  return document.accessors.size() - 1;
}

JsonArray numbers(std::span<const float> values) {
  JsonArray out;
  // Widening a float to double is exact, so 0.1f goes out as about 0.10000000149, not as 0.1;
  // shortest_f32 is the helper that gives the short form.
  for (const float v : values) out.emplace_back(double{v});
  return out;
}

const char* mime_type(hubo::HuboImageKind kind) {
  switch (kind) {
    case hubo::HuboImageKind::Jpeg: return "image/jpeg";
    case hubo::HuboImageKind::Webp: return "image/webp";
    // Kinds other than Jpeg and Webp are labelled as PNG.
    default: return "image/png";
  }
}

double wrap_code(hubo::WrapMode mode) {
  switch (mode) {
    case hubo::WrapMode::ClampToEdge: return 33071;
    case hubo::WrapMode::MirroredRepeat: return 33648;
    // Modes other than the two above become 10497, glTF's repeat.
    default: return 10497;
  }
}

JsonObject sampler_of(const hubo::ImageSampler& s) {
  JsonObject out;
  out.insert_number("magFilter", s.mag_nearest ? 9728 : 9729);
  // Minification folds two flags into one glTF code. Nearest without mipmaps gives 9728 and with
  // them 9986; linear gives 9729 and 9987. Magnification has no mipmap variants, so one flag is
  // enough there.
  out.insert_number("minFilter", s.min_nearest ? (s.no_mipmaps ? 9728 : 9986) : (s.no_mipmaps ? 9729 : 9987));
  out.insert_number("wrapS", wrap_code(s.wrap_s));
  out.insert_number("wrapT", wrap_code(s.wrap_t));
  return out;
}

// The number whose shortest text reads back as the f32.
double shortest_f32(float value) {
  char text[64];
  const auto written = std::to_chars(text, text + sizeof text, value);
  // The plain widening is the fallback if either conversion fails. Normally 0.3f is printed as
  // "0.3" and parsed as the double 0.3, where widening alone would give about 0.3000000119.
  double out = value;
  if (written.ec == std::errc{}) {
    double parsed = 0;
    const auto read = std::from_chars(text, written.ptr, parsed);
    if (read.ec == std::errc{}) out = parsed;
  }
  return out;
}

// Starts from the source material, if there is one, so that factors and other members survive,
// then overrides what the cooked mesh decides: the textures and the alpha mode. A null source, a
// source without a material, an index past the list or an entry that is no object all lead to a
// material built from nothing.
JsonObject material_of(const JsonObject& source_root, const MeshSource* source, const hubo::StoredMesh& mesh) {
  JsonObject material;
  if (source && source->material) {
    const JsonValue* list = source_root.get("materials");
    const JsonArray* array = list ? list->if_array() : nullptr;
    if (array && *source->material < array->size()) {
      if (const JsonObject* object = (*array)[*source->material].if_object()) material = *object;
    }
  }
  // These references index the source's texture list, which the caller replaces, so leaving them
  // would point at unrelated images.
  material.remove("normalTexture");
  material.remove("occlusionTexture");
  material.remove("emissiveTexture");
  JsonObject pbr;
  if (const JsonValue* v = material.get("pbrMetallicRoughness"); v && v->if_object()) pbr = *v->if_object();
  pbr.remove("metallicRoughnessTexture");
  if (mesh.texture) {
    JsonObject info;
    if (const JsonValue* v = pbr.get("baseColorTexture"); v && v->if_object()) info = *v->if_object();
    // The stored texture number serves directly as the glTF texture index, because the caller
    // writes one texture per image in the same order. The other members of the source's texture
    // info are kept.
    info.insert_number("index", *mesh.texture);
    // Only TEXCOORD_0 is written for a mesh, and glTF takes set 0 when texCoord is absent; a
    // source value of 1 would name a missing attribute.
    info.remove("texCoord");
    pbr.insert_object("baseColorTexture", std::move(info));
  } else {
    pbr.remove("baseColorTexture");
  }
  material.insert_object("pbrMetallicRoughness", std::move(pbr));
  // The stored cutoff alone decides the mode, so a source material with BLEND comes out as OPAQUE
  // when the cutoff is 0.
  if (mesh.cutoff > 0) {
    material.insert_str("alphaMode", "MASK");
    material.insert_number("alphaCutoff", shortest_f32(mesh.cutoff));
  } else {
    material.insert_str("alphaMode", "OPAQUE");
    material.remove("alphaCutoff");
  }
  return material;
}

// Appends one accessor per stream the mesh has and returns the primitive that names them. The
// index is the mesh's position in the model, which is also its material's position.
JsonObject mesh_primitive(GltfDocument& document, const hubo::StoredMesh& mesh, bool skinned, std::uint64_t index) {
  const std::uint32_t v = mesh.vertex_count;
  JsonObject attributes;
  std::vector<float> positions;
  // Widening before the multiplication keeps the size from wrapping in 32 bits for very large
  // vertex counts.
  positions.reserve(std::size_t{v} * 3);
  for (std::uint32_t i = 0; i < v; ++i) {
    for (const double c : hubo::hubo_vertex_position(mesh.positions, i)) positions.push_back(static_cast<float>(c));
  }
  attributes.insert_number("POSITION", append(document, accessor_of(ElementType::Vec3, ComponentType::F32, positions)));

  if (const auto* rebuilt = std::get_if<hubo::RebuiltNormals>(&mesh.normals)) {
    // Corners of degenerate triangles are rebuilt without a direction; glTF wants unit
    // normals, and those corners draw nothing.
    std::vector<float> normals = rebuilt->values;
    for (std::size_t i = 0; i + 2 < normals.size(); i += 3) {
      // The all-zero triple (0, 0, 0) becomes (0, 0, 1). The test compares with != 0, so negative
      // zero counts as zero, while a NaN component leaves the triple as it is.
      if (!(normals[i] != 0 || normals[i + 1] != 0 || normals[i + 2] != 0)) normals[i + 2] = 1;
    }
    attributes.insert_number("NORMAL", append(document, accessor_of(ElementType::Vec3, ComponentType::F32, normals)));
  } else if (const auto* shipped = std::get_if<hubo::QuantizedStream>(&mesh.normals)) {
    std::vector<float> normals;
    normals.reserve(std::size_t{v} * 3);
    for (std::uint32_t i = 0; i < v; ++i) {
      for (const float c : stored_octahedral_normal(*shipped, i)) normals.push_back(c);
    }
    attributes.insert_number("NORMAL", append(document, accessor_of(ElementType::Vec3, ComponentType::F32, normals)));
  }
  if (mesh.uvs) {
    std::vector<float> uvs;
    uvs.reserve(std::size_t{v} * 2);
    // Texture coordinates go through the same dequantizer as positions, which yields one component
    // per call until it runs out. The Vec2 accessor relies on two components per vertex.
    hubo::DequantizedPositions it{.stream = &*mesh.uvs, .vertex_count = v};
    while (const auto c = hubo::dequantized_positions_next(it)) uvs.push_back(static_cast<float>(*c));
    attributes.insert_number("TEXCOORD_0", append(document, accessor_of(ElementType::Vec2, ComponentType::F32, uvs)));
  }
  if (!std::holds_alternative<hubo::NoColours>(mesh.colours)) {
    std::vector<float> colours;
    colours.reserve(std::size_t{v} * 4);
    // One colour for the whole mesh is repeated for each vertex, since glTF has only per-vertex
    // colours. The second pointer is read only when the first is null, which relies on
    // VertexColours being the remaining alternative.
    const auto* one = std::get_if<hubo::OneColour>(&mesh.colours);
    const auto* each = std::get_if<hubo::VertexColours>(&mesh.colours);
    for (std::uint32_t i = 0; i < v; ++i) {
      for (int k = 0; k < 4; ++k) {
        const std::uint8_t byte = one ? one->rgba[k] : each->bytes[std::size_t{i} * 4 + k];
        // Maps 0..255 to 0..1, so byte 51 becomes 0.2 and 255 becomes exactly 1.
        colours.push_back(static_cast<float>(byte) / 255.0f);
      }
    }
    attributes.insert_number("COLOR_0", append(document, accessor_of(ElementType::Vec4, ComponentType::F32, colours)));
  }
  // glTF needs joints and weights together, and they mean something only beside a skin. The joint
  // numbers are copied unchanged because the skin lists bone b as joint b.
  if (skinned && mesh.joints && mesh.weights) {
    attributes.insert_number("JOINTS_0",
                             append(document, accessor_of(ElementType::Vec4, ComponentType::U16, *mesh.joints)));
    std::vector<float> weights;
    weights.reserve(mesh.weights->size());
    for (const std::uint8_t w : *mesh.weights) weights.push_back(static_cast<float>(w) / 255.0f);
    attributes.insert_number("WEIGHTS_0",
                             append(document, accessor_of(ElementType::Vec4, ComponentType::F32, weights)));
  }
  const std::uint64_t indices =
      append(document, accessor_of(ElementType::Scalar, ComponentType::U32, hubo::hubo_indices_u32(mesh.indices)));
  JsonObject primitive;
  primitive.insert_object("attributes", std::move(attributes));
  primitive.insert_number("indices", indices);
  primitive.insert_number("material", index);
  return primitive;
}

}  // namespace

std::array<float, 3> stored_octahedral_normal(const hubo::QuantizedStream& normals, std::uint32_t vertex) {
  // Each normal takes two neighbouring values, so vertex 3 reads entries 6 and 7. There is no
  // range check: the vertex must lie within the stream.
  const std::size_t at = std::size_t{vertex} * 2;
  const auto n = hubo::decode_octahedral_normal(normals.values[at], normals.values[at + 1], normals.bits);
  return {static_cast<float>(n[0]), static_cast<float>(n[1]), static_cast<float>(n[2])};
}

Result<std::vector<std::uint8_t>> hubo_preview_gltf(const GltfDocument& source, const hubo::HuboFile& model,
                                                    std::span<const MeshSource> mesh_sources) {
  // The clone is edited while the untouched source still supplies the materials that are removed
  // from the clone's root below.
  GltfDocument document = source.clone();
  document.accessors.clear();
  JsonObject& root = document.root;
  // Meshes, skins and animations refer to the accessors just cleared, and nodes and scenes to the
  // lists being rebuilt. Animations are not written again, so the preview is a still model.
  for (const char* key :
       {"meshes", "nodes", "scenes", "scene", "skins", "animations", "materials", "textures", "samplers"}) {
    root.remove(key);
  }
  remove_extension(root, "EXT_mesh_gpu_instancing");

  document.images.clear();
  bool webp = false;
  JsonArray textures;
  JsonArray samplers;
  for (std::size_t i = 0; i < model.images.size(); ++i) {
    const hubo::HuboImage& image = model.images[i];
    webp = webp || image.kind == hubo::HuboImageKind::Webp;
    document.images.push_back(GltfImage{.bytes = image.bytes, .mime_type = mime_type(image.kind)});
    JsonObject texture;
    // Each image gets its own texture and sampler at the same index, with equal samplers left
    // unmerged, so a mesh's texture number needs no lookup table.
    texture.insert_number("source", i);
    texture.insert_number("sampler", i);
    textures.emplace_back(std::move(texture));
    samplers.emplace_back(sampler_of(image.sampler));
  }
  if (!samplers.empty()) root.insert_array("samplers", std::move(samplers));
  // A single WebP image is enough to set the extension; with none, an entry inherited from the
  // source is taken out.
  if (webp) {
    set_extension(root, "EXT_texture_webp", false);
  } else {
    remove_extension(root, "EXT_texture_webp");
  }

  JsonArray materials;
  for (std::size_t i = 0; i < model.meshes.size(); ++i) {
    // Sources are paired with stored meshes by position. A mesh beyond the end of the span gets
    // null and thus a fresh material, so there is still one material for each mesh.
    materials.emplace_back(
        material_of(source.root, i < mesh_sources.size() ? &mesh_sources[i] : nullptr, model.meshes[i]));
  }

  JsonArray nodes;
  JsonArray scene_roots;
  std::optional<JsonObject> skin;
  if (model.skin) {
    const std::vector<hubo::HuboBone>& bones = *model.skin;
    // Child lists are gathered in a pass of their own, because a bone's children may come after
    // it. Parents (none, 0, 0) give bone 0 the children 1 and 2 and make it the only bone root.
    std::vector<JsonArray> children(bones.size());
    for (std::size_t b = 0; b < bones.size(); ++b) {
      // A parent number outside the bone list is treated as no parent, so the bone becomes a scene
      // root instead of writing past the child lists.
      if (bones[b].parent && *bones[b].parent < bones.size()) {
        children[*bones[b].parent].emplace_back(static_cast<double>(b));
      } else {
        scene_roots.emplace_back(static_cast<double>(b));
      }
    }
    std::vector<float> inverse_binds;
    JsonArray joints;
    for (std::size_t b = 0; b < bones.size(); ++b) {
      JsonObject node;
      node.insert_str("name", bones[b].name);
      node.insert_array("translation", numbers(bones[b].translation));
      node.insert_array("rotation", numbers(bones[b].rotation));
      node.insert_array("scale", numbers(bones[b].scale));
      // glTF does not allow an empty children array, so leaf bones go without the member.
      if (!children[b].empty()) node.insert_array("children", std::move(children[b]));
      nodes.emplace_back(std::move(node));
      inverse_binds.insert(inverse_binds.end(), bones[b].inverse_bind.begin(), bones[b].inverse_bind.end());
      joints.emplace_back(static_cast<double>(b));
    }
    const std::uint64_t binds = append(document, accessor_of(ElementType::Mat4, ComponentType::F32, inverse_binds));
    skin.emplace();
    skin->insert_array("joints", std::move(joints));
    skin->insert_number("inverseBindMatrices", binds);
  }

  JsonArray meshes;
  for (std::size_t i = 0; i < model.meshes.size(); ++i) {
    const hubo::StoredMesh& mesh = model.meshes[i];
    JsonObject gltf_mesh;
    gltf_mesh.insert_str("name", mesh.name);
    gltf_mesh.insert_array("primitives", JsonArray{mesh_primitive(document, mesh, skin.has_value(), i)});
    meshes.emplace_back(std::move(gltf_mesh));
    JsonObject node;
    node.insert_str("name", mesh.name);
    node.insert_number("mesh", i);
    if (skin && mesh.joints) node.insert_number("skin", 0);
    // The size is read before the push, so it is this node's own index: after 3 bones, mesh 0 is
    // node 3. Mesh nodes are scene roots and not children of bones.
    scene_roots.emplace_back(static_cast<double>(nodes.size()));
    nodes.emplace_back(std::move(node));
  }

  root.insert_array("meshes", std::move(meshes));
  root.insert_array("materials", std::move(materials));
  if (!textures.empty()) root.insert_array("textures", std::move(textures));
  root.insert_array("nodes", std::move(nodes));
  if (skin) root.insert_array("skins", JsonArray{JsonValue(std::move(*skin))});
  JsonObject scene;
  scene.insert_array("nodes", std::move(scene_roots));
  root.insert_array("scenes", JsonArray{JsonValue(std::move(scene))});
  root.insert_number("scene", 0);
  return write_glb(document);
}

}  // namespace vantolin::core
