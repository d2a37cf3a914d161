// Scene exports in tests: small triangle meshes, manifests from text, and the lookups over a
// loaded bundle that the Scenes workspace would hand in.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vantolin-core/model/gltf/document/glb.h"
#include "vantolin-core/model/gltf/scene/scene_export.h"
#include "vantolin-core/model/qesh/mesh.h"
#include "vantolin-core/model/scene/bundle.h"
#include "vantolin-core/model/scene/manifest.h"

namespace vantolin::core::testing {

inline SceneManifest manifest_of(std::string_view text) {
  auto doc = read_manifest_text(text);
  if (!doc) {
    ADD_FAILURE() << "fixture scene.json does not read: " << doc.error();
    return {};
  }
  return std::move(doc->manifest);
}

// A unit square of `vertices` ≥ 4 vertices (the extra ones on its edge), two triangles per slot given.
inline QeshTriangleMesh square_mesh(const std::vector<std::uint16_t>& triangle_slots, std::uint64_t vertices = 4) {
  QeshTriangleMesh m;
  m.vertexCount = vertices;
  const float corners[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  for (std::uint64_t v = 0; v < vertices; ++v) {
    if (v < 4) {
      m.positions.insert(m.positions.end(), corners[v], corners[v] + 3);
    } else {
      m.positions.insert(m.positions.end(), {float(v) / float(vertices), 0, 0});
    }
    m.normals.insert(m.normals.end(), {0, 0, 1});
  }
  for (std::size_t k = 0; k < triangle_slots.size(); ++k) {
    if (k % 2 == 0) {
      m.indices.insert(m.indices.end(), {0, 1, 2});
    } else {
      m.indices.insert(m.indices.end(), {0, 2, 3});
    }
    m.triangleMaterials.push_back(triangle_slots[k]);
  }
  m.triangleCount = triangle_slots.size();
  return m;
}

struct ExportSources {
  std::map<std::string, QeshTriangleMesh, std::less<>> meshes;
  std::map<std::string, TexturePixels, std::less<>> textures;

  SceneExportInput input(const SceneManifest& scene, std::optional<std::string> generator = std::nullopt) const {
    SceneExportInput in;
    in.scene = &scene;
    in.meshes = [this](std::string_view id) -> const QeshTriangleMesh* {
      auto it = meshes.find(id);
      return it == meshes.end() ? nullptr : &it->second;
    };
    in.textures = [this](std::string_view name) -> const TexturePixels* {
      auto it = textures.find(name);
      return it == textures.end() ? nullptr : &it->second;
    };
    in.generator = std::move(generator);
    return in;
  }
};

// What the Scenes workspace hands in for an opened bundle: each mesh that converts, each
// texture decoded from its ZORB file.
inline ExportSources sources_of(const LoadedBundle& bundle) {
  ExportSources s;
  for (const BundleMesh& m : bundle.meshes) {
    auto mesh = qesh_to_triangle_mesh(m.model);
    if (mesh) s.meshes.emplace(m.id, std::move(*mesh));
  }
  for (const BundleTexture& t : bundle.textures)
    s.textures.emplace(t.id, TexturePixels{t.image.to_rgba(), t.image.width, t.image.height});
  return s;
}

// The JSON chunk of a .glb.
inline JsonObject glb_json(const std::vector<std::uint8_t>& glb) {
  auto chunks = read_glb_container(glb);
  if (!chunks) {
    ADD_FAILURE() << chunks.error();
    return {};
  }
  auto root = parse_gltf_json(chunks->json);
  if (!root) {
    ADD_FAILURE() << root.error();
    return {};
  }
  return std::move(*root);
}

}  // namespace vantolin::core::testing
