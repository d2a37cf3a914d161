// Opening a scene bundle through a reader, and planning the files an edited bundle saves as.
#include "vantolin-core/model/scene/bundle.h"

#include <algorithm>
#include <iterator>
#include <set>
#include <utility>

#include "foundation/utf8.h"
#include "qesh/reader.h"
#include "qesh/writer.h"
#include "vantolin-core/common/json/json_writer.h"
#include "vantolin-core/model/scene/scene_json_ops.h"

namespace vantolin::core {
namespace {

// Every read of a path the manifest names goes through here, so none leaves the bundle.
Result<BundleBytes> checked_read(const BundleReader& reader, std::string_view path) {
  if (!is_bundle_relative_path(path)) return fail("Refusing to read outside the bundle: " + std::string(path));
  return reader.read(path);
}

// The last entry with an id wins but keeps the first one's place: ids a, b, a leave the second a,
// then b. Ids in the list therefore stay unique, which the lookups by id rely on.
template <class List, class Entry>
void store_by_id(List& list, Entry entry) {
  auto same = std::find_if(list.begin(), list.end(), [&](const Entry& e) { return e.id == entry.id; });
  if (same != list.end()) {
    *same = std::move(entry);
  } else {
    list.push_back(std::move(entry));
  }
}

// The pointer refers into m.textures and holds only while that vector is unchanged.
const ManifestTexture* manifest_texture(const SceneManifest& m, const std::string& id) {
  auto it = m.texture_index.find(id);
  return it == m.texture_index.end() ? nullptr : &m.textures[it->second];
}

// An id the index does not hold counts as embedded.
bool is_shared(const SceneManifest& m, const std::string& id) {
  const ManifestTexture* t = manifest_texture(m, id);
  return t && !t->embedded;
}

// Null also for a texture the manifest names but load_bundle could not read or decode, since only
// decoded ones are stored.
const BundleTexture* find_texture(const LoadedBundle& bundle, const std::string& id) {
  for (const BundleTexture& t : bundle.textures) {
    if (t.id == id) return &t;
  }
  return nullptr;
}

}  // namespace

// A check on the text alone. Both slashes count as separators, and a colon is refused because it
// can introduce a drive or a URL scheme. Only a whole part equal to \"..\" is refused: \"a/../b\"
// fails, \"a..b\" passes.
bool is_bundle_relative_path(std::string_view path) {
  if (path.empty() || path.front() == '/' || path.front() == '\\') return false;
  if (path.find(':') != std::string_view::npos || path.find('\0') != std::string_view::npos) return false;
  std::size_t start = 0;
  // start may equal the size, which gives one last empty part after a trailing slash; the next
  // start is then past the end and the loop stops.
  while (start <= path.size()) {
    std::size_t end = path.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = path.size();
    if (path.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

// Tries the path as given, then its last part at the top of the bundle: \"models/hull.qesh\", then
// \"hull.qesh\". The returned path is the one that was really read, and saving depends on it to
// put the file back in the same place.
std::optional<BundleFileRead> read_bundle_file(const BundleReader& reader, std::string_view path) {
  if (!is_bundle_relative_path(path)) return std::nullopt;
  if (auto bytes = reader.read(path)) return BundleFileRead{std::string(path), std::move(*bytes)};
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const std::string_view last = path.substr(slash + 1);
  // The last part is empty when the path ends in a slash, and the check refuses that.
  if (!is_bundle_relative_path(last)) return std::nullopt;
  if (auto bytes = reader.read(last)) return BundleFileRead{std::string(last), std::move(*bytes)};
  return std::nullopt;
}

// Only an unreadable or invalid manifest fails the load. A mesh or texture that cannot be read or
// decoded is skipped with a warning or an unresolved entry, so the rest of the scene still opens.
BundleLoadResult load_bundle(const BundleReader& reader, const BundleLoadOptions& options) {
  const std::string manifest_name = options.manifest_name.value_or("scene.json");
  auto manifest_bytes = reader.read(manifest_name);
  if (!manifest_bytes) {
    return BundleLoadError{BundleLoadError::Kind::ManifestUnreadable, manifest_name, manifest_bytes.error()};
  }
  std::string_view raw(reinterpret_cast<const char*>(manifest_bytes->data()), manifest_bytes->size());
  // Drops a UTF-8 byte order mark, so that the manifest text starts with its JSON.
  if (raw.starts_with("\xEF\xBB\xBF")) raw.remove_prefix(3);
  auto document = read_manifest_text(lossy_utf8(raw));
  if (!document) return BundleLoadError{BundleLoadError::Kind::ManifestInvalid, {}, document.error()};

  LoadedBundle bundle;
  bundle.document = std::move(*document);
  // Refers to the manifest inside the bundle, so it is taken after the document has been moved
  // there.
  const SceneManifest& m = bundle.document.manifest;
  bundle.warnings = m.warnings;

  for (const ManifestMesh& mesh : m.meshes) {
    auto read = read_bundle_file(reader, mesh.file);
    if (!read) {
      bundle.warnings.push_back("mesh '" + mesh.id + "': could not read '" + mesh.file +
                                "' — the node that uses it will render as an empty");
      continue;
    }
    auto model = qesh::read_qesh(read->bytes);
    if (!model) {
      bundle.warnings.push_back("mesh '" + mesh.id + "' (" + read->path + "): " + model.error());
      continue;
    }
    // The model's own warnings are copied out before the model is moved into the bundle.
    for (const std::string& w : model->warnings) bundle.warnings.push_back("mesh '" + mesh.id + "': " + w);
    store_by_id(bundle.meshes, BundleMesh{mesh.id, std::move(read->path), std::move(*model)});
  }

  for (const ManifestTexture& tex : m.textures) {
    std::optional<BundleFileRead> read;
    // Embedded textures may be found by their last part; shared ones are read only at their exact
    // path, through the shared reader.
    if (tex.embedded) {
      read = read_bundle_file(reader, tex.path);
      if (!read) {
        bundle.warnings.push_back("texture '" + tex.id + "': marked embedded but '" + tex.path +
                                  "' is not in this bundle — materials using it will render untextured");
        continue;
      }
    } else {
      // Without a shared reader the texture takes the same way as a failed read: it is listed as
      // unresolved, with no warning here, and the save reports it.
      auto bytes = options.shared_reader ? checked_read(*options.shared_reader, tex.path)
                                         : Result<BundleBytes>(fail("no assets root"));
      if (!bytes) {
        bundle.unresolved_textures.push_back(UnresolvedTexture{tex.id, tex.path});
        continue;
      }
      read = BundleFileRead{tex.path, std::move(*bytes)};
    }
    auto image = zorb::decode_zorb(read->bytes);
    if (!image) {
      bundle.warnings.push_back("texture '" + tex.id + "' (" + read->path + "): " + image.error());
      continue;
    }
    store_by_id(bundle.textures, BundleTexture{tex.id, std::move(read->path), std::move(*image)});
  }
  return bundle;
}

// source_match is 0 when written bytes differ from the source, 1 when plan_written_file found no
// difference and 2 for a plain copy. Only a written file with 0 counts as changed.
void plan_file(BundleSavePlan& plan, std::string path, BundleBytes bytes, bool copied, std::uint8_t source_match) {
  // The path is copied here before the next line moves it away.
  if (!copied && source_match == 0) plan.changed_files.push_back(path);
  plan.files.push_back(PlannedFile{std::move(path), std::move(bytes), copied, source_match});
}

// Compares the new bytes with what the reader holds at that path. A path that cannot be read also
// gets 1, so it is planned but not listed as changed.
void plan_written_file(BundleSavePlan& plan, const BundleReader& reader, std::string path, BundleBytes bytes) {
  if (!is_bundle_relative_path(path)) {
    plan.warnings.push_back("Refusing to write outside the bundle: " + path);
    return;
  }
  // Recorded so that the copy loop in save_bundle_edits does not plan the old file over this one.
  plan.rewritten.push_back(path);
  auto opened = reader.read(path);
  const std::uint8_t match = !opened || *opened == bytes ? 1 : 0;
  plan_file(plan, std::move(path), std::move(bytes), false, match);
}

// Builds the plan in memory and writes nothing itself. The request's bundle and reader pointers
// must both be set. A problem with one file becomes a warning and the others are still planned.
BundleSavePlan save_bundle_edits(const BundleSaveRequest& request) {
  // The bundle's other files are planned first, so that scene.json can leave out what they lack.
  BundleSavePlan plan;
  const LoadedBundle& bundle = *request.bundle;
  const BundleReader& reader = *request.reader;
  const SceneManifest& m = bundle.document.manifest;
  const std::string manifest_path = request.manifest_name.value_or("scene.json");

  // Every loaded mesh is encoded again, edited or not; one that encodes to the bytes it was read
  // from stays out of changed_files.
  for (const BundleMesh& mesh : bundle.meshes) {
    auto bytes = qesh::write_qesh(mesh.model);
    if (!bytes) {
      plan.warnings.push_back("mesh '" + mesh.id + "' (" + mesh.file +
                              ") could not be rewritten, so it was copied unchanged: " + bytes.error());
      // The path is not marked as rewritten, so the copy loop below can still take the original if
      // copy_files names it.
      continue;
    }
    plan_written_file(plan, reader, mesh.file, std::move(*bytes));
  }

  std::set<std::string> replaced;
  for (const TextureReplacement& r : request.replacements) {
    // Noted before the checks, so a refused replacement also keeps the edit loop below from
    // encoding this texture.
    replaced.insert(r.id);
    const BundleTexture* texture = find_texture(bundle, r.id);
    if (!texture) {
      plan.warnings.push_back("texture '" + r.id + "' is not in this bundle, so its replacement was not written");
      continue;
    }
    if (is_shared(m, r.id)) {
      plan.warnings.push_back("texture '" + r.id +
                              "' was re-made but is shared at the assets root, so it was NOT written; the file on "
                              "disk is unchanged");
      continue;
    }
    // Decoding is only a test here; the replacement's bytes are written exactly as given.
    if (auto decoded = zorb::decode_zorb(r.bytes); !decoded) {
      plan.warnings.push_back(
          "texture '" + r.id + "' (" + texture->file +
          "): its replacement is not a valid ZORB file, so the texture was saved as it was: " + decoded.error());
      continue;
    }
    plan_written_file(plan, reader, texture->file, r.bytes);
  }

  std::set<std::string> edited_seen;
  for (const std::string& id : request.edited_textures) {
    // The insert comes first and fails for a repeated id, so a texture edited twice is encoded
    // once.
    if (!edited_seen.insert(id).second || replaced.contains(id)) continue;
    const BundleTexture* texture = find_texture(bundle, id);
    if (!texture) continue;
    if (is_shared(m, id)) {
      plan.warnings.push_back("texture '" + id +
                              "' was edited but is shared at the assets root, so the edit was NOT written; the file "
                              "on disk is unchanged");
      continue;
    }
    const zorb::ZorbImage& image = texture->image;
    auto bytes = zorb::encodeZorb(image.indices, image.palette, image.width, image.height, image.sdf);
    if (!bytes) {
      plan.warnings.push_back(
          "texture '" + id + "' (" + texture->file +
          ") could not be re-encoded, so it was copied unchanged and YOUR EDIT WAS LOST: " + bytes.error());
      continue;
    }
    plan_written_file(plan, reader, texture->file, std::move(*bytes));
  }

  // Copies come after all rewritten files, because the list of rewritten paths must be complete
  // before it decides what to skip. Paths are compared as exact text.
  for (const std::string& path : request.copy_files) {
    if (path == manifest_path) continue;
    if (std::find(plan.rewritten.begin(), plan.rewritten.end(), path) != plan.rewritten.end()) continue;
    auto bytes = checked_read(reader, path);
    if (!bytes) {
      plan.warnings.push_back("could not copy '" + path + "': " + bytes.error());
      continue;
    }
    plan_file(plan, path, std::move(*bytes), true, 2);
  }

  for (const UnresolvedTexture& t : bundle.unresolved_textures) {
    plan.warnings.push_back("shared texture '" + t.id + "' (" + t.path +
                            ") lives at the assets root, not in this bundle, and was not written");
  }
  // Covers shared textures that were loaded; those that could not be read were reported by the
  // loop above.
  for (const ManifestTexture& t : m.textures) {
    if (!t.embedded && find_texture(bundle, t.id)) {
      plan.warnings.push_back("shared texture '" + t.id + "' (" + t.path +
                              ") was read from the assets root and left there — saving a bundle does not rewrite "
                              "files other scenes share");
    }
  }

  // A second plan, so that the manifest and its warnings come first when the two are joined at the
  // end.
  BundleSavePlan saved;
  // A copy: the edits below change what is saved, while the open bundle keeps its entries.
  JsonObject root = bundle.document.root;
  for (const LeftOutFile& outside : leave_out_outside_files(root)) {
    saved.warnings.push_back(outside.kind + " '" + outside.id + "' (" + outside.path +
                             ") lies outside the bundle, so the saved scene.json leaves it out");
  }
  // The paths the saved bundle will hold besides the manifest; every entry kept below is checked
  // against them.
  std::set<std::string> planned;
  for (const PlannedFile& f : plan.files) planned.insert(f.path);
  // A file found by its last part is saved there, so the saved scene.json names it there; the open
  // read tells which of the two a mesh or texture came from.
  place_files(root, [&](std::string_view kind, const std::string& id, std::string_view path) {
    const std::size_t slash = path.rfind('/');
    const std::string last(slash == std::string_view::npos ? path : path.substr(slash + 1));
    std::optional<std::string> read;
    if (kind == "mesh") {
      for (const BundleMesh& mesh : bundle.meshes)
        if (mesh.id == id) read = mesh.file;
    } else if (const BundleTexture* texture = find_texture(bundle, id)) {
      read = texture->file;
    }
    std::optional<std::string> placed;
    // The first planned candidate wins. If \"models/hull.qesh\" was read as \"hull.qesh\", that
    // name is tried first, even when a different file is planned at the full path. If it was read
    // at the full path, the full path comes before the last part.
    for (const std::optional<std::string>& at :
         {read == last ? read : std::nullopt, std::optional<std::string>(path), std::optional<std::string>(last)}) {
      if (at && planned.contains(*at)) {
        placed = at;
        break;
      }
    }
    return placed;
  });
  // An entry whose file the saved bundle does not hold.
  const auto not_saved = [&](std::string_view path) { return !planned.contains(std::string(path)); };
  for (const LeftOutFile& missing : leave_out_files(root, not_saved)) {
    saved.warnings.push_back(missing.kind + " '" + missing.id + "' (" + missing.path +
                             ") was not read, so the saved scene.json leaves it out");
  }
  std::string manifest_text;
  write_json_object(root, &bundle.document.source, manifest_text);
  // Planned like any other written file, so the manifest is listed as changed only when its text
  // differs from the one the reader holds.
  plan_written_file(saved, reader, manifest_path, BundleBytes(manifest_text.begin(), manifest_text.end()));
  const auto append = [](auto& to, auto& from) {
    to.insert(to.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
  };
  // Moves the entries out of plan, which is not used afterwards.
  append(saved.files, plan.files);
  append(saved.warnings, plan.warnings);
  append(saved.changed_files, plan.changed_files);
  append(saved.rewritten, plan.rewritten);
  return saved;
}

}  // namespace vantolin::core
