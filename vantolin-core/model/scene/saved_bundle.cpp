// Saved bundles: gathering a bundle's files as they are on disk, and checking result manifests.
#include "vantolin-core/model/scene/saved_bundle.h"

#include "foundation/utf8.h"
#include "vantolin-core/common/json/json_writer.h"
#include "vantolin-core/model/scene/manifest.h"

namespace vantolin::core {
namespace {

// Skips the three bytes of a UTF-8 byte-order mark for parsing only. The caller's bytes are
// untouched, so the stored scene.json still has its mark.
std::string manifest_text(const BundleBytes& bytes) {
  std::string_view raw(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (raw.starts_with("\xEF\xBB\xBF")) raw.remove_prefix(3);
  return lossy_utf8(raw);
}

// `has_prefix` is separate from an empty prefix: "/scene.json" gives the prefix "" and must still
// yield "/" + path, while a bare "scene.json" yields the path alone.
std::string under_prefix(const std::string& prefix, std::string_view path, bool has_prefix) {
  return has_prefix ? prefix + "/" + std::string(path) : std::string(path);
}

}  // namespace

// Reads and parses the manifest, lists the files it names, then reads each one. After the manifest
// has parsed, a failed read adds a note and the loop goes on.
Result<SavedBundleRead> bundle_file_list(const BundleReader& reader, std::string_view manifest_path, std::string name) {
  auto manifest = reader.read(manifest_path);
  if (!manifest) return fail(manifest.error());
  auto document = read_manifest_text(manifest_text(manifest.value()));
  if (!document) return fail(document.error());
  const JsonObject& root = document.value().root;

  // Named paths are relative to the manifest's folder: "packs/a/scene.json" gives the prefix
  // "packs/a".
  const auto slash = manifest_path.rfind('/');
  const bool has_prefix = slash != std::string_view::npos;
  const std::string prefix = has_prefix ? std::string(manifest_path.substr(0, slash)) : std::string();

  SavedBundleRead out;
  out.bundle.name = std::move(name);
  // Stored under "scene.json" whatever `manifest_path` was, since `read_bundle_scene` looks for
  // that key. The bytes are moved out here, so the manifest has to be parsed before this.
  out.bundle.files["scene.json"] = std::move(manifest.value());

  std::vector<std::string> listed;
  for (const auto& mesh : asset_objects(root, "meshes")) {
    const JsonValue* file = mesh.get("file");
    if (file && file->if_string()) listed.push_back(file->if_string()->text);
  }
  for (const auto& texture : asset_objects(root, "textures")) {
    const JsonValue* embedded = texture.get("embedded");
    const JsonValue* path = texture.get("path");
    // A texture is listed only when "embedded" is the boolean true.
    if (embedded && embedded->if_bool() && *embedded->if_bool() && path && path->if_string()) {
      listed.push_back(path->if_string()->text);
    }
  }

  for (const auto& p : listed) {
    // The manifest keeps its key: with the usual manifest path it is that very file.
    if (p == "scene.json") continue;
    const std::string& bundle_name = out.bundle.name;
    auto note = [&](const std::string& error) {
      out.notes.push_back(bundle_name + ": " + p + " could not be read (" + error + "), so it is not carried");
    };
    // A path leaving the bundle is never read, nor its last part in its place.
    if (!is_bundle_relative_path(p)) {
      note("Refusing to read outside the bundle: " + p);
      continue;
    }
    auto first = reader.read(under_prefix(prefix, p, has_prefix));
    if (first) {
      out.bundle.files[p] = std::move(first.value());
      continue;
    }
    // Second try with the last part alone: "textures/wood.png" is looked for as "wood.png" beside
    // the manifest.
    const auto last = p.rfind('/');
    const std::string q = last == std::string::npos ? p : p.substr(last + 1);
    if (!is_bundle_relative_path(q)) {
      note("Refusing to read outside the bundle: " + q);
      continue;
    }
    auto second = reader.read(under_prefix(prefix, q, has_prefix));
    if (!second) {
      note(second.error());
      continue;
    }
    // Kept under `p`, not `q`, so the path written in scene.json still finds its file.
    out.bundle.files[p] = std::move(second.value());
  }
  return out;
}

Result<JsonObject> read_bundle_scene(const SavedBundle& bundle) {
  auto it = bundle.files.find("scene.json");
  if (it == bundle.files.end()) return fail(bundle.name + ": no scene.json");
  auto document = read_manifest_text(manifest_text(it->second));
  if (!document) return fail(bundle.name + ": " + document.error());
  return std::move(document.value().root);
}

// The parsed manifest serves only as a check; the text is written from `root` itself.
Result<std::string> write_checked_manifest(const JsonObject& root) {
  auto checked = parse_manifest(root);
  if (!checked) return fail("the result is not a manifest: " + checked.error());
  std::string text;
  write_json_object(root, nullptr, text);
  return text;
}

}  // namespace vantolin::core
