// Scene bundles: opening one through a reader, and planning the files of an edited one.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "foundation/result.h"
#include "qesh/model.h"
#include "vantolin-core/model/scene/manifest.h"
#include "zorb/zorb.h"

namespace vantolin::core {

using BundleBytes = std::vector<std::uint8_t>;

// How bundle files are read: a path relative to the bundle folder, with forward slashes.
class BundleReader {
 public:
  virtual ~BundleReader() = default;
  virtual Result<BundleBytes> read(std::string_view path) const = 0;
};

// False for a path that could leave the bundle: empty, starting with '/' or '\', holding ':'
// or NUL, or with a ".." component (split at '/' and '\').
bool is_bundle_relative_path(std::string_view path);

struct BundleLoadOptions {
  std::optional<std::string> manifest_name;     // "scene.json" when absent
  const BundleReader* shared_reader = nullptr;  // rooted at the assets root
};

struct BundleMesh {
  std::string id;
  std::string file;  // the path actually read
  qesh::QeshModel model;
};

struct BundleTexture {
  std::string id;
  std::string file;  // the path actually read
  zorb::ZorbImage image;
};

struct UnresolvedTexture {
  std::string id;
  std::string path;  // as written in the manifest
  bool operator==(const UnresolvedTexture&) const = default;
};

struct LoadedBundle {
  ManifestDocument document;
  std::vector<BundleMesh> meshes;       // manifest order, one per mesh id
  std::vector<BundleTexture> textures;  // manifest order, one per texture id
  std::vector<std::string> warnings;    // the manifest's first, then the load's
  std::vector<UnresolvedTexture> unresolved_textures;
};

struct BundleLoadError {
  enum class Kind { ManifestUnreadable, ManifestInvalid };
  Kind kind = Kind::ManifestInvalid;
  std::string path;     // the manifest name, for an unreadable manifest
  std::string message;  // the error's whole text
};

using BundleLoadResult = std::variant<LoadedBundle, BundleLoadError>;

BundleLoadResult load_bundle(const BundleReader& reader, const BundleLoadOptions& options = {});

struct BundleFileRead {
  std::string path;  // the path that was read
  BundleBytes bytes;
};

// Reads `path`, else its last part after '/' at the top of the folder; errors are dropped.
// A path that could leave the bundle is never handed to the reader.
std::optional<BundleFileRead> read_bundle_file(const BundleReader& reader, std::string_view path);

struct TextureReplacement {
  std::string id;
  BundleBytes bytes;  // a complete ZORB file
};

struct BundleSaveRequest {
  const LoadedBundle* bundle = nullptr;
  std::vector<std::string> copy_files;   // carried over unchanged when nothing rewrites them
  const BundleReader* reader = nullptr;  // the opened bundle's
  std::vector<std::string> edited_textures;
  std::optional<std::string> manifest_name;
  std::vector<TextureReplacement> replacements;
};

struct PlannedFile {
  std::string path;
  BundleBytes bytes;
  bool copied = false;
  // 0: the opened bundle holds other bytes here; 1: the same bytes or no file; 2: not compared.
  std::uint8_t source_match = 1;
};

struct BundleSavePlan {
  std::vector<PlannedFile> files;
  std::vector<std::string> warnings;
  std::vector<std::string> changed_files;
  std::vector<std::string> rewritten;  // paths planned as rewritten files
};

BundleSavePlan save_bundle_edits(const BundleSaveRequest& request);
void plan_written_file(BundleSavePlan& plan, const BundleReader& reader, std::string path, BundleBytes bytes);
void plan_file(BundleSavePlan& plan, std::string path, BundleBytes bytes, bool copied, std::uint8_t source_match);

}  // namespace vantolin::core
