// The open scene's textures as tracked against Images: their links, usage notes and whether Images re-made them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vantolin::ui {

struct ImagesWorkspace;
struct OpenScene;
struct ScenesWorkspace;

struct SceneTextureLink {
  std::string id;
  std::string file;       // bundle-relative, "/"-separated
  std::string file_name;  // after the last "/"
  std::string usage;      // "{material} · {kind}" per use, or "not used by a material"
  std::optional<std::string> note;
  bool follows_image = false;  // made from an image open in Images, and following it
  std::optional<std::uint64_t> image;
  bool operator==(const SceneTextureLink&) const = default;
};

// One link per texture slot, in slot order, none opened in Images yet.
std::vector<SceneTextureLink> describe_scene_textures(const OpenScene& scene);

// A setting of the open scene's Images group has been changed.
bool scene_textures_remade(const ScenesWorkspace& scenes, const ImagesWorkspace& images);

// 1, then × 1000003 + the Images generation of each link that shows its image (wrapping).
std::uint64_t texture_hash_of(const std::vector<SceneTextureLink>& links, const ImagesWorkspace& images, bool remade);

}  // namespace vantolin::ui
