// Opening a scene bundle or a lone QESH file: the kind of input, loading, shared textures, replacing the
// open scene and opening its textures in Images, each step logged.
#include "vantolin-ui/scenes/open.h"

#include <algorithm>
#include <utility>
#include <variant>
#include <vector>

#include "foundation/ascii.h"
#include "foundation/utf8.h"
#include "qesh/reader.h"
#include "vantolin-core/common/log.h"
#include "vantolin-core/model/scene/from_model.h"
#include "vantolin-core/model/scene/texture_edit.h"
#include "vantolin-ui/images/settings_groups.h"
#include "vantolin-ui/host/bundle_files.h"
#include "vantolin-ui/host/host.h"
#include "vantolin-ui/recipe/folder_files.h"
#include "vantolin-ui/scenes/save.h"
#include "vantolin-ui/scenes/workspace.h"

namespace vantolin::ui {

namespace fs = std::filesystem;

namespace {

// Turns a picked path into the open scene: a folder is read through its scene.json, a lone QESH
// file through a manifest generated in memory, and both then pass through the same
// SceneBundleReader and loader. Failures up to the finished load return early and leave the old
// scene in place; after that its image group is closed, the per-scene state in ScenesWorkspace is
// reset and the textures are opened in Images. confirm_open_scene parks the path in pending_dialog
// while it asks, and on_scene_confirm_reply goes on from there when the ids match.
constexpr std::string_view kGeneratorVersion = "3.10.0";

void info(core::MessageLog& log, std::string text) { log.push(core::LogLevel::Info, std::move(text)); }
void warn(core::MessageLog& log, std::string text) { log.push(core::LogLevel::Warning, std::move(text)); }
void error(core::MessageLog& log, std::string text) { log.push(core::LogLevel::Error, std::move(text)); }

// The last part of a path, with any trailing separators left out.
fs::path last_part(const fs::path& path) {
  // "scenes/arm/" has an empty filename, so one step up gives "scenes/arm" and the result "arm". A
  // bare root has no relative part: the loop stops there and the result is empty.
  fs::path p = path;
  while (!p.has_filename() && p.has_relative_path()) p = p.parent_path();
  return p.filename();
}

// The text before the last "."; the whole name without one or with only a leading one.
std::string file_stem(const std::string& name) {
  // "arm.v2.qesh" gives "arm.v2"; ".qesh" has its only dot at 0 and stays whole, so a non-empty
  // name does not lose all its text.
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// The meshes a textured material draws whose UVs leave 0–1, in the order the nodes first draw them:
// the scene's textures clamp at the edge, so their faces show the edge pixels stretched.
std::vector<std::string> clamped_texture_meshes(const OpenScene& scene) {
  const core::SceneManifest& m = scene.bundle.document.manifest;
  std::vector<std::string> out;
  for (const core::ManifestNode& node : m.nodes) {
    // Only meshes already reported are skipped, so a mesh whose first node has no texture is
    // looked at again when a later node draws it with a textured material.
    if (!node.mesh || std::find(out.begin(), out.end(), *node.mesh) != out.end()) continue;
    const auto draw = scene.draw_meshes.find(*node.mesh);
    if (draw == scene.draw_meshes.end() || !draw->second->mesh->uvs) continue;
    const std::vector<std::string_view> materials = core::node_material_ids(m, *node.mesh, node.mat, node.mats);
    const bool textured = std::any_of(materials.begin(), materials.end(), [&](std::string_view material) {
      return core::material_diffuse_texture(m, material).has_value();
    });
    if (textured && core::uvs_leave_the_texture(*draw->second->mesh->uvs)) out.push_back(*node.mesh);
  }
  return out;
}

bool host_is_file(const Host& host, const fs::path& path) { return host.exists(path) && !host.is_dir(path); }

// The loaded bundle, or the loader's text.
core::Result<core::LoadedBundle> load(const core::BundleReader& reader, const core::BundleReader* shared) {
  core::BundleLoadResult loaded = core::load_bundle(reader, core::BundleLoadOptions{std::nullopt, shared});
  if (auto* failure = std::get_if<core::BundleLoadError>(&loaded)) return core::fail(failure->message);
  return std::move(std::get<core::LoadedBundle>(loaded));
}

// The first of the folder and its ancestors (seven at most) under which every unresolved texture is a file.
std::optional<fs::path> shared_root(const Host& host, const fs::path& folder,
                                    const std::vector<core::UnresolvedTexture>& textures) {
  // The folder itself is the first of the seven candidates: from /a/b/c the tries are /a/b/c,
  // /a/b, /a and /. One candidate has to hold all the textures; one texture under one parent and
  // another under a different parent give none.
  fs::path candidate = folder;
  for (int tried = 0; tried < 7; ++tried) {
    bool resolves = true;
    for (const core::UnresolvedTexture& t : textures) {
      // Joining paths drops the candidate when the right side is absolute, so the relative check
      // has to come before the join.
      if (!core::is_bundle_relative_path(t.path) || !host_is_file(host, candidate / t.path)) {
        resolves = false;
        break;
      }
    }
    if (resolves) return candidate;
    const fs::path parent = candidate.parent_path();
    // The parent of a root is the root itself, and a relative path runs out to an empty one;
    // either ends the search early.
    if (parent.empty() || parent == candidate) break;
    candidate = parent;
  }
  return std::nullopt;
}

// A manifest can carry an ambient entry with both colours black, which lights nothing; one
// component above 0 in either colour is enough to count.
bool has_ambient_light(const core::SceneManifest& manifest) {
  if (!manifest.ambient) return false;
  for (const core::Vec3* colour : {&manifest.ambient->sky_color, &manifest.ambient->ground_color})
    for (double x : *colour)
      if (x > 0) return true;
  return false;
}

// Needs scenes.scene to be set already. Links that arrive with a note are kept but not opened; a
// link whose bytes or image fail gets its note here, so every link tried ends with an image or a
// note.
void open_textures_in_images(ScenesWorkspace& scenes, Host& host, ImagesWorkspace& images,
                             const core::ImageCodecs& codecs, core::MessageLog& log) {
  const OpenScene& scene = *scenes.scene;
  const std::string group = scene_group_key(scene);
  const std::string display = scene_display_name(scene);
  const std::string& scene_name = scene.bundle.document.manifest.scene_name;
  // Texture bytes come through the same reader as the load, so a path leaving the bundle is never read.
  const SceneBundleReader reader(host, scene.folder, nullptr, &scene);
  std::vector<SceneTextureLink> links = describe_scene_textures(scene);
  std::size_t editable = 0;
  for (SceneTextureLink& link : links) {
    if (link.note) continue;
    auto bytes = reader.read(link.file);
    if (!bytes) {
      warn(log, link.file_name + ": " + bytes.error());
    } else {
      link.image = open_image_in_group(images, link.file_name,
                                       std::make_shared<const std::vector<std::uint8_t>>(std::move(*bytes)),
                                       TextureOrigin{group, display, link.usage, std::nullopt}, codecs, log);
    }
    if (link.image) {
      editable += 1;
    } else {
      link.note = "it would not open in Images";
    }
  }
  scenes.texture_links = std::move(links);
  const std::size_t n = scenes.texture_links.size();
  if (n > 0) {
    info(log, scene_name + ": " + std::to_string(n) + " texture(s) — " + std::to_string(editable) +
                  " editable in Images" + (editable < n ? ", " + std::to_string(n - editable) + " locked" : ""));
  }
  scenes.texture_hash = texture_hash_of(scenes.texture_links, images, scene_textures_remade(scenes, images));
}

}  // namespace

core::Result<core::BundleBytes> SceneBundleReader::read(std::string_view path) const {
  if (!core::is_bundle_relative_path(path))
    return core::fail("Refusing to read outside the bundle: " + std::string(path));
  // open_scene passes a pointer to its manifest for folders too, but with no value in it, so both
  // the pointer and the optional have to be tested. For a folder, scene.json is then read like its
  // other files.
  const bool lone_file = manifest_ != nullptr && *manifest_;
  if (lone_file && path == "scene.json") return core::BundleBytes((*manifest_)->begin(), (*manifest_)->end());
  if (scene_ != nullptr) {
    if (auto pending = scene_->pending_files.find(std::string(path)); pending != scene_->pending_files.end())
      return pending->second;
  }
  // A lone QESH file is no bundle: the file picked is read wherever a link leads.
  if (lone_file) return host_.read_file(root_ / fs::path(std::string(path)));
  return HostBundleReader(host_, root_).read(path);
}

// The length test leaves out ".qesh" itself, 5 characters with no stem; "a.QESH" with 6 passes.
bool is_qesh_file_name(std::string_view name) {
  if (name == ".." || name.size() <= 5) return false;
  return core::ascii_lower(name.substr(name.size() - 5)) == ".qesh";
}

void confirm_open_scene(ScenesWorkspace& scenes, Host& host, const fs::path& path, ImagesWorkspace& images,
                        const core::ImageCodecs& codecs, core::MessageLog& log) {
  if (!scenes.scene || !has_unsaved_changes(*scenes.scene)) {
    open_scene(scenes, host, path, images, codecs, log);
    return;
  }
  // The new id takes the place of a question still waiting, so a late answer to the older one no
  // longer matches and opens nothing.
  const std::uint64_t id = ++scenes.next_request_id;
  // The path is kept in the workspace because the reply brings only an id and a yes or no.
  scenes.pending_dialog = scene_dialog::ConfirmOpen{path.string(), id};
  record_request(scenes.requests, id);
  host.show_dialog(
      dialog::Confirm{.title = "Open another scene?",
                      .message = scenes.scene->bundle.document.manifest.scene_name + " has unsaved changes.",
                      .detail = "Opening another scene discards them. Save Scene As first to keep them.",
                      .confirm_label = "Discard and Open",
                      .id = id});
}

void on_scene_confirm_reply(ScenesWorkspace& scenes, std::uint64_t id, bool yes, Host& host, ImagesWorkspace& images,
                            const core::ImageCodecs& codecs, core::MessageLog& log) {
  // Taken out before acting: the path and folder stay alive in the local value while open_scene or
  // save_scene runs, and a dialog set up by those calls is not wiped afterwards.
  PendingSceneDialog pending = std::exchange(scenes.pending_dialog, std::monostate{});
  if (auto* open = std::get_if<scene_dialog::ConfirmOpen>(&pending); open && open->id == id) {
    if (yes) open_scene(scenes, host, open->path, images, codecs, log);
    return;
  }
  if (auto* overwrite = std::get_if<scene_dialog::ConfirmOverwrite>(&pending); overwrite && overwrite->id == id) {
    if (yes)
      save_scene(scenes, host, overwrite->folder, overwrite->original, images, codecs, log, overwrite->then_quit);
    return;
  }
  scenes.pending_dialog = std::move(pending);
}

void open_scene(ScenesWorkspace& scenes, Host& host, const fs::path& path, ImagesWorkspace& images,
                const core::ImageCodecs& codecs, core::MessageLog& log) {
  // Kept for whoever asked for the open and waits for its outcome.
  scenes.open_failure.reset();
  // The log line takes the string by move, so the copy for open_failure has to be made first.
  const auto refuse = [&](std::string why) {
    scenes.open_failure = why;
    error(log, std::move(why));
  };
  const fs::path last = last_part(path);
  const bool is_folder = host.is_dir(path);
  const bool lone_qesh = !is_folder && is_qesh_file_name(last.string());
  const fs::path folder = is_folder ? path : path.parent_path();

  std::string name;
  std::vector<std::string> files;
  std::optional<std::string> manifest;
  if (!lone_qesh) {
    // A write into the folder that was killed part-way is finished or undone before anything is read.
    host.settle_interrupted_writes(folder);
    auto listed = list_folder_files(host, folder);
    if (!listed) {
      refuse(listed.error());
      return;
    }
    if (std::find(listed->begin(), listed->end(), "scene.json") == listed->end()) {
      refuse("No scene.json in " + folder.string() + " — that directory is not an exported scene bundle.");
      return;
    }
    name = core::lossy_utf8(last_part(folder).string());
    files = std::move(*listed);
    info(log, "Opening " + folder.string());
  } else {
    const std::string file_name = core::lossy_utf8(last.string());
    name = file_stem(file_name);
    files = {file_name};
    info(log, "Opening " + folder.string() + " → " + file_name);
    auto bytes = host.read_file(folder / last);
    if (!bytes) {
      refuse(bytes.error());
      return;
    }
    auto model = qesh::read_qesh(*bytes);
    if (!model) {
      refuse(model.error());
      return;
    }
    manifest = core::bundle_from_model(file_name, *model, kGeneratorVersion, host.now());
  }

  // The reader keeps a pointer to the manifest, so it must stay in place until both loads are
  // done; it is moved into the workspace only after them.
  const SceneBundleReader reader(host, folder, &manifest);
  // The first load has no shared reader, so textures it cannot resolve come back in
  // unresolved_textures, and only then is a shared root searched for.
  auto bundle = load(reader, nullptr);
  if (!bundle) {
    refuse(bundle.error());
    return;
  }
  if (!bundle->unresolved_textures.empty()) {
    if (const std::optional<fs::path> root = shared_root(host, folder, bundle->unresolved_textures)) {
      info(log, "Shared textures resolved against " + root->string());
      const SceneBundleReader shared(host, *root);
      // The whole bundle is loaded again, this time with the shared reader beside the first. A
      // failure here still refuses the open, although the first load had succeeded.
      auto again = load(reader, &shared);
      if (!again) {
        refuse(again.error());
        return;
      }
      bundle = std::move(again);
    } else {
      for (const core::UnresolvedTexture& t : bundle->unresolved_textures)
        warn(log, "Shared texture '" + t.id + "' (" + t.path +
                      ") is not under any parent of this bundle; materials using it render untextured");
    }
  }

  // From here the old scene is replaced, whatever happens to the textures.
  if (scenes.scene) close_image_group(images, scene_group_key(*scenes.scene));
  scenes.texture_links.clear();
  std::vector<std::string> warnings = bundle->warnings;
  auto [scene, failures] =
      OpenScene::from_bundle(std::move(*bundle), folder.string(), std::move(name), std::move(files));
  scenes.generated_manifest = std::move(manifest);
  scenes.selected_node.reset();
  // describe_scene_parts compares this number with its cached one, so the parts listed for the
  // previous scene are not given for this one, even at the same path.
  scenes.scene_generation += 1;
  for (std::string& w : warnings) warn(log, std::move(w));
  for (const std::string& f : failures) warn(log, f + " — left out of the 3D view");
  const core::SceneManifest& m = scene.bundle.document.manifest;
  info(log, m.scene_name + ": " + std::to_string(scene.bundle.meshes.size()) + " mesh(es), " +
                std::to_string(scene.bundle.textures.size()) + " texture(s), " + std::to_string(m.nodes.size()) +
                " node(s), manifest v" + std::to_string(m.version));
  if (!has_ambient_light(m))
    info(log,
         "This scene has no ambient light of its own; the Ambient slider is using neutral white so the model stays "
         "readable");
  for (const std::string& mesh : clamped_texture_meshes(scene))
    warn(log, mesh +
                  ": its UVs run outside 0–1, but a scene's textures clamp at the edge: its faces show the texture's "
                  "edge pixels stretched, not the texture repeated");
  scenes.scene = std::move(scene);
  // Playback, poses, the draw list and the material edit state belong to the replaced scene; kept,
  // they would be applied to meshes and materials they were not made from.
  scenes.playback.reset();
  scenes.pose_key.reset();
  scenes.rest_pose.reset();
  scenes.draw_list.reset();
  scenes.last_key_reduction.reset();
  scenes.material_merge_key.reset();
  scenes.material_text_buffers.clear();
  // Runs last, since it reads the scene from the workspace and fills texture_links and
  // texture_hash for it.
  open_textures_in_images(scenes, host, images, codecs, log);
}

}  // namespace vantolin::ui
