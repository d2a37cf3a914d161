// The scene's texture links: how materials use each texture, why some stay locked, and the Images side's hash.
#include "vantolin-ui/scenes/texture_links.h"

#include <array>
#include <string_view>

#include "vantolin-ui/images/workspace.h"
#include "vantolin-ui/scenes/workspace.h"

namespace vantolin::ui {

namespace {

// Builds the link records that tie the scene's textures to their Images copies, and condenses the
// state of those copies into one number. Links start with no image and not following one, so a
// fresh list hashes to 1 until image ids are filled in. The remade flag is passed into the hash,
// so a changed group makes non-following links count too.
constexpr std::array<std::string_view, 6> kColourKinds = {"color",    "albedo",   "diffuse",
                                                          "emission", "emissive", "base_color"};

bool is_colour_kind(std::string_view kind) {
  for (std::string_view k : kColourKinds)
    if (k == kind) return true;
  return false;
}

}  // namespace

std::vector<SceneTextureLink> describe_scene_textures(const OpenScene& scene) {
  const core::SceneManifest& manifest = scene.bundle.document.manifest;
  std::vector<SceneTextureLink> links;
  for (const core::BundleTexture& slot : scene.bundle.textures) {
    SceneTextureLink link;
    link.id = slot.id;
    link.file = slot.file;
    const std::size_t slash = slot.file.rfind('/');
    link.file_name = slash == std::string::npos ? slot.file : slot.file.substr(slash + 1);
    std::optional<std::string> data_kind;
    for (const core::ManifestMaterial& material : manifest.materials) {
      for (const core::TextureSlot& use : material.texture_slots) {
        if (use.texture != slot.id) continue;
        if (!link.usage.empty()) link.usage += ", ";
        link.usage += material.id + " · " + use.kind;
        // Only the first non-colour kind is kept: uses "color", "normal", "roughness" give
        // "normal".
        if (!data_kind && !is_colour_kind(use.kind)) data_kind = use.kind;
      }
    }
    if (link.usage.empty()) link.usage = "not used by a material";
    const auto entry = manifest.texture_index.find(slot.id);
    // Being shared outranks being a data map, so such a texture shows only the first note. A slot
    // absent from the manifest index can still get the data map note.
    if (entry != manifest.texture_index.end() && !manifest.textures[entry->second].embedded) {
      link.note = "shared at the assets root — saving a bundle does not write files other scenes use";
    } else if (data_kind) {
      link.note = "used as a " + *data_kind + " map — data maps are locked for now and saved as they are";
    }
    links.push_back(std::move(link));
  }
  return links;
}

bool scene_textures_remade(const ScenesWorkspace& scenes, const ImagesWorkspace& images) {
  if (!scenes.scene) return false;
  const auto group = images.groups.find(scene_group_key(*scenes.scene));
  return group != images.groups.end() && group->second.changed;
}

std::uint64_t texture_hash_of(const std::vector<SceneTextureLink>& links, const ImagesWorkspace& images, bool remade) {
  std::uint64_t h = 1;
  for (const SceneTextureLink& link : links) {
    // Links whose image is not shown, unset or closed leave the hash untouched. Multiplying before
    // adding makes link order count: generations 5 then 2 give 1000008, then 1000008 × 1000003 +
    // 2.
    if (!(link.follows_image || remade) || !link.image) continue;
    if (const ImageEntry* entry = find_image(images, *link.image)) h = h * 1000003u + entry->job.generation;
  }
  return h;
}

}  // namespace vantolin::ui
