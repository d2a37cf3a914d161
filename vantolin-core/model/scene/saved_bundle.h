// Bundles exactly as saved: scene.json and the files it names, byte for byte, gathered
// through a reader; and the check a combined or split scene.json passes before it is written.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "foundation/result.h"
#include "vantolin-core/model/scene/bundle.h"
#include "vantolin-core/common/json/json.h"
#include "vantolin-core/model/scene/scene_json_ops.h"

namespace vantolin::core {

struct SavedBundle {
  std::string name;
  // "scene.json" as read (byte-order mark kept), and each named path as scene.json writes it.
  SceneFiles files;
};

struct SavedBundleRead {
  SavedBundle bundle;
  std::vector<std::string> notes;
};

// Reads the manifest at `manifest_path` and every mesh file and embedded texture it names;
// a file that cannot be read is a note. Only the manifest can fail.
Result<SavedBundleRead> bundle_file_list(const BundleReader& reader, std::string_view manifest_path, std::string name);

// The top-level object of the bundle's scene.json, checked as a manifest.
Result<JsonObject> read_bundle_scene(const SavedBundle& bundle);

// Compact scene.json text of a result's object, once it checks as a manifest.
Result<std::string> write_checked_manifest(const JsonObject& root);

}  // namespace vantolin::core
