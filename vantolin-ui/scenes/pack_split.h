// Packing saved scene bundles into one new folder that then opens, and splitting the open bundle as saved
// into one bundle per part; both write only into an empty folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/result.h"
#include "vantolin-core/model/scene/scene_json_ops.h"
#include "vantolin-ui/scenes/workspace.h"

namespace vantolin::core {
class ImageCodecs;
class MessageLog;
}  // namespace vantolin::core

namespace vantolin::ui {

class Host;
struct ImagesWorkspace;

// What opening the packed result needs.
struct SceneOpening {
  ImagesWorkspace& images;
  const core::ImageCodecs& codecs;
};

// The scene.json a chosen file, folder or .zip stands for.
std::filesystem::path scene_json_path(const Host& host, const std::filesystem::path& chosen);

// Adds each choice's scene.json once; one error line for a choice with none, whose words it returns.
std::vector<std::string> add_scenes_to_pack(ScenesWorkspace& scenes, const Host& host,
                                            const std::vector<std::filesystem::path>& chosen, core::MessageLog& log);

// The folder holding the scene.json, without its extension; "scene" without one.
std::string bundle_name(const std::filesystem::path& scene_json);

// A missing folder or one without files; "{} already has files: …" otherwise. The folder must be absolute.
core::Result<void> check_empty_folder(const Host& host, const std::filesystem::path& folder);

struct BundleFilesRead {
  core::SceneFiles files;
  std::vector<std::string> warnings;
};
core::Result<BundleFilesRead> read_bundle_files(const Host& host, const std::filesystem::path& scene_json,
                                                const std::string& name);

// Every file whole or none, under the folder.
core::Result<void> write_scene_files(const Host& host, const std::filesystem::path& folder,
                                     const core::SceneFiles& files);

// Safe as a folder name: reserved and control characters as "_", no trailing dots or spaces, "part" when empty.
std::string part_folder_name(std::string_view part);

struct PackedScenes {
  std::size_t files = 0;
  std::vector<std::string> left_out;  // the meshes and textures whose file lies outside their bundle or was not read
};

// The files written and what was left out; the result is handed to the opening, which may ask first.
core::Result<PackedScenes> pack_scenes(ScenesWorkspace& scenes, Host& host, const std::filesystem::path& target,
                                       core::MessageLog& log, SceneOpening opening);

// The part names of the open scene as saved, read once per opened scene.
core::Result<std::vector<std::string>> describe_scene_parts(ScenesWorkspace& scenes, const Host& host);

struct SplitScenes {
  std::vector<std::string> folders;   // the folder names written under the target, in part order
  std::vector<std::string> left_out;  // the meshes and textures no part holds, as their file was not read
};

core::Result<SplitScenes> split_scene_bundle(ScenesWorkspace& scenes, const Host& host,
                                             const std::filesystem::path& target, core::MessageLog& log);

// The answer to a Combine scenes dialog; one for another request is dropped, the stored request with it.
void on_scene_pack_reply(ScenesWorkspace& scenes, std::uint64_t id, const std::vector<std::filesystem::path>& chosen,
                         Host& host, core::MessageLog& log, SceneOpening opening);

}  // namespace vantolin::ui
