// Pointing materials' diffuse slots at bundle textures or at Images images made into ZORB.
#include "vantolin-ui/scenes/diffuse.h"

#include <algorithm>
#include <set>

#include "foundation/ascii.h"
#include "vantolin-core/common/log.h"
#include "vantolin-core/model/scene/texture_edit.h"
#include "vantolin-ui/images/workspace.h"
#include "vantolin-ui/host/host.h"
#include "vantolin-ui/scenes/save.h"
#include "vantolin-ui/scenes/texture_sync.h"
#include "vantolin-ui/view3d/viewer.h"

namespace vantolin::ui {

namespace {

// Changes which texture a material's diffuse slot names, either one already in the bundle or a
// ZORB file made from an Images image. A choice is queued first, and `scene_texture_chooser`
// carries it out on a later call, waiting up to this many calls for an unfinished image. Each
// successful change marks the scene as edited and drops the replaced texture if it was still
// unsaved and is no longer needed. Textures made from an image get a link, which lets a later
// choice reuse them and makes a deferred save wait for the image's job.
constexpr std::uint32_t kImageWaitFrames = 120;

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return out;
}

bool ascii_alnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// The image name's last component without its last extension; "texture" when it has none.
std::string image_file_stem(const std::string& name) {
  // Both kinds of slash count as separators. A leading dot is not taken for an extension:
  // "maps/oak.v2.png" gives "oak.v2", while ".png" stays ".png".
  std::string last = name.substr(name.find_last_of("/\\") == std::string::npos ? 0 : name.find_last_of("/\\") + 1);
  if (last.empty()) return "texture";
  const std::size_t dot = last.rfind('.');
  if (dot != std::string::npos && dot != 0) last.resize(dot);
  return last;
}

// A result alone is not enough: while a job runs or a rerun is asked for, the present result is
// about to be replaced.
bool image_settled(const ImageEntry& entry) { return entry.result && !entry.job.busy && !entry.job.rerun; }

void info(core::MessageLog& log, std::string text) { log.push(core::LogLevel::Info, std::move(text)); }
void error(core::MessageLog& log, std::string text) { log.push(core::LogLevel::Error, std::move(text)); }

}  // namespace

std::string texture_stem(std::string_view file_name) {
  // Only the first line of the name counts; text after a line break is dropped.
  std::string name(file_name.substr(0, file_name.find_first_of("\r\n")));
  if (const std::size_t slash = name.find_last_of("/\\"); slash != std::string::npos) name = name.substr(slash + 1);
  // A dot at the very end starts no extension, so it is left for the loop below to discard.
  if (const std::size_t dot = name.rfind('.'); dot != std::string::npos && dot + 1 != name.size()) name.resize(dot);
  std::string stem;
  bool gap = false;
  for (char c : name) {
    if (!ascii_alnum(c)) {
      // A run of other characters becomes one underscore, written only when a kept character
      // follows, so none leads the stem. "Oak Bark (1).PNG" gives "oak_bark_1".
      gap = !stem.empty();
      continue;
    }
    if (gap) stem += '_';
    gap = false;
    stem += char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  // Caps the stem alone; the "tex_" prefix, a number and ".zorb" added by `replace_scene_texture`
  // come on top.
  if (stem.size() > 48) stem.resize(48);
  return stem.empty() ? "texture" : stem;
}

std::optional<std::string> drop_orphan_texture(OpenScene& scene, const std::optional<std::string>& previous) {
  if (!previous) return std::nullopt;
  const auto& textures = scene.bundle.textures;
  const auto slot =
      std::find_if(textures.begin(), textures.end(), [&](const core::BundleTexture& t) { return t.id == *previous; });
  if (slot == textures.end()) return std::nullopt;
  // Copied because removing the texture from the bundle below may destroy the entry `slot` points
  // at.
  const std::string file = slot->file;
  // Only a texture whose file still waits to be written is dropped. One without a pending file
  // stays in the bundle even when no material uses it.
  if (!scene.pending_files.contains(file)) return std::nullopt;
  // When the removal is refused, the pending file, draw data and paint grid must all stay, so they
  // are erased only after it succeeds.
  if (!core::remove_orphan_texture(scene.bundle, *previous)) return std::nullopt;
  scene.pending_files.erase(file);
  std::erase(scene.files, file);
  scene.draw_textures.erase(*previous);
  scene.paint_grids.erase(*previous);
  return previous;
}

core::Result<bool> assign_diffuse_slot(OpenScene& scene, std::string_view material, std::string_view texture) {
  core::Result<core::DiffuseTextureChange> change =
      core::set_material_diffuse_texture(scene.bundle.document, material, texture);
  if (!change) return core::fail(change.error());
  // Choosing the texture the slot already has is not an edit: the counter and the unsaved flags
  // stay as they are.
  if (!change->changed) return false;
  // Runs after the slot has been repointed, since until then the previous texture is still in use.
  drop_orphan_texture(scene, change->previous);
  scene.unsaved_material_edits = true;
  scene.material_edits = true;
  scene.edit_count += 1;
  mark_change_outside_history(scene);
  return true;
}

core::Result<std::pair<std::string, std::string>> replace_scene_texture(OpenScene& scene, std::string_view material,
                                                                        std::string_view file_name,
                                                                        core::BundleBytes bytes) {
  core::ManifestDocument& document = scene.bundle.document;
  const auto& materials = document.manifest.materials;
  const auto found = std::find_if(materials.begin(), materials.end(),
                                  [&](const core::ManifestMaterial& m) { return m.id == material; });
  if (found == materials.end()) return core::fail("no material '" + std::string(material) + "' in this scene");
  // Taken out now because `found` points into the manifest, which is replaced as a whole after the
  // reparse.
  const std::size_t material_index = found->index;
  // Decoded before the document is touched, so a bad file fails with the scene unchanged.
  core::Result<zorb::ZorbImage> image = zorb::decode_zorb(bytes);
  if (!image) return core::fail(std::string(file_name) + " is not a valid ZORB file: " + image.error());

  const std::string stem = texture_stem(file_name);
  // Ids are kept unique across textures, materials and meshes together, not just among textures.
  std::set<std::string> taken;
  for (const auto& t : document.manifest.textures) taken.insert(t.id);
  for (const auto& m : document.manifest.materials) taken.insert(m.id);
  for (const auto& m : document.manifest.meshes) taken.insert(m.id);
  const std::string base_id = stem.starts_with("tex_") ? stem : "tex_" + stem;
  std::string id = base_id;
  // Numbering starts at 2: with "tex_oak" and "tex_oak_2" taken, the new id is "tex_oak_3".
  for (std::uint64_t n = 2; taken.contains(id); ++n) id = base_id + "_" + std::to_string(n);
  std::set<std::string> files_taken;
  // File names are compared in lower case, so "Oak.zorb" also blocks "oak.zorb" where the file
  // system ignores case. The id and the file are numbered separately and may end in different
  // numbers.
  for (const auto& t : document.manifest.textures) files_taken.insert(lower(t.path));
  for (const std::string& f : scene.files) files_taken.insert(lower(f));
  std::string file = stem + ".zorb";
  for (std::uint64_t n = 2; files_taken.contains(lower(file)); ++n) file = stem + "_" + std::to_string(n) + ".zorb";

  // Copies for the way back: the JSON is edited in place, and its validity is known only once it
  // has been parsed again.
  core::JsonObject saved_root = document.root;
  core::JsonSource saved_source = document.source;
  core::JsonArray& textures = core::json_array_entry(core::json_object_entry(document.root, "assets"), "textures");
  textures.push_back(core::JsonValue(core::JsonObject::from_pairs({{"id", core::JsonValue(id)},
                                                                   {"path", core::JsonValue(file)},
                                                                   {"sourceName", core::JsonValue(stem)},
                                                                   {"embedded", core::JsonValue(true)}})));
  const std::optional<std::string> previous = core::set_texture_slot(document.root, material_index, id);
  core::Result<core::SceneManifest> reparsed = core::parse_manifest(document.root);
  // Until this point only the JSON has changed, so restoring the root and source undoes the whole
  // edit. The bundle's textures and pending files are touched only after it.
  if (!reparsed) {
    document.root = std::move(saved_root);
    document.source = std::move(saved_source);
    return core::fail(reparsed.error());
  }
  document.manifest = std::move(*reparsed);
  // A bundle entry that already has this id is overwritten, so the id does not appear twice.
  auto slot = std::find_if(scene.bundle.textures.begin(), scene.bundle.textures.end(),
                           [&](const core::BundleTexture& t) { return t.id == id; });
  if (slot != scene.bundle.textures.end()) {
    slot->file = file;
    slot->image = std::move(*image);
  } else {
    scene.bundle.textures.push_back(core::BundleTexture{id, file, std::move(*image)});
  }
  drop_orphan_texture(scene, previous);
  // Searched again because the push above leaves `slot` at the old end, and dropping the previous
  // texture can shift the entries.
  slot = std::find_if(scene.bundle.textures.begin(), scene.bundle.textures.end(),
                      [&](const core::BundleTexture& t) { return t.id == id; });
  if (slot == scene.bundle.textures.end()) return core::fail("the new texture is missing");
  // The draw entry owns its own RGBA copy under a new resource id, apart from the ZORB image kept
  // in the bundle.
  scene.draw_textures[id] = SceneTextureDraw{std::make_shared<const std::vector<std::uint8_t>>(slot->image.to_rgba()),
                                             next_draw_resource_id(), slot->image.width, slot->image.height};
  // The original bytes are kept for the save and not encoded again. This entry is also what later
  // lets `drop_orphan_texture` remove the texture if it is replaced before then.
  scene.pending_files[file] = std::move(bytes);
  scene.files.push_back(file);
  scene.unsaved_material_edits = true;
  scene.material_edits = true;
  scene.edit_count += 1;
  mark_change_outside_history(scene);
  return std::pair{id, file};
}

void prune_texture_links(ScenesWorkspace& scenes) {
  if (!scenes.scene || scenes.texture_links.empty()) return;
  const auto& textures = scenes.scene->bundle.textures;
  // Only links that follow an image are pruned; the others stay even when no bundle texture has
  // their id.
  std::erase_if(scenes.texture_links, [&](const SceneTextureLink& link) {
    return link.follows_image && std::none_of(textures.begin(), textures.end(),
                                              [&](const core::BundleTexture& t) { return t.id == link.id; });
  });
}

core::Result<std::optional<std::string>> set_scene_diffuse_texture(ScenesWorkspace& scenes, std::string_view material,
                                                                   std::string_view texture,
                                                                   const ImagesWorkspace& images) {
  if (!scenes.scene) return core::fail("no scene is open");
  std::string label(texture);
  for (const core::BundleTexture& t : scenes.scene->bundle.textures)
    if (t.id == texture) {
      // The message shows the file without its folder: "maps/oak.zorb" becomes "oak.zorb". With no
      // matching texture the id itself is the label.
      label = t.file.substr(t.file.rfind('/') == std::string::npos ? 0 : t.file.rfind('/') + 1);
      break;
    }
  core::Result<bool> changed = assign_diffuse_slot(*scenes.scene, material, texture);
  if (!changed) return core::fail(changed.error());
  // An empty optional is a success with nothing to report, so the caller logs neither an error nor
  // a change.
  if (!*changed) return std::optional<std::string>{};
  prune_texture_links(scenes);
  refresh_scene_texture_views(scenes, images);
  return std::optional<std::string>(std::string(material) + ": diffuse texture is now " + std::string(texture) + " (" +
                                    label + ")");
}

core::Result<std::optional<std::string>> set_scene_diffuse_from_image(ScenesWorkspace& scenes,
                                                                      std::string_view material, std::uint64_t image,
                                                                      const ImagesWorkspace& images,
                                                                      const core::ImageCodecs& codecs,
                                                                      core::MessageLog& log) {
  // An image already followed by a texture is not encoded again: the material is pointed at that
  // same texture, and both then share it.
  for (const SceneTextureLink& link : scenes.texture_links)
    if (link.follows_image && link.image == image) {
      // Copied because the call below prunes `texture_links`, which could erase the link that `id`
      // would otherwise refer to.
      const std::string id = link.id;
      return set_scene_diffuse_texture(scenes, material, id, images);
    }
  const ImageEntry* entry = find_image(images, image);
  if (!entry) return core::fail("that image is no longer open in Images");
  core::Result<ZorbEncoding> made = reencode_image_as_zorb(*entry, codecs);
  // When the image's own encoding fails, its preview pixels are fitted to ZORB instead. Without a
  // result or without pixels there is nothing to fit, and the scene stays unchanged.
  if (!made) {
    if (!entry->result) return core::fail(entry->name + " has no result yet \xE2\x80\x94 wait for Images to finish");
    const PreviewFacts facts = preview_facts(*entry->result);
    if (!facts.pixels) return core::fail(entry->name + " could not be made into ZORB: it has no pixels");
    made = fit_texture_to_zorb(*facts.pixels, facts.width, facts.height, entry->name, codecs);
    if (!made) return core::fail(made.error());
    info(log, made->description + "; set it up for ZORB in Images and Save Scene As writes that");
  }
  const std::string stem = image_file_stem(entry->name);
  if (!scenes.scene) return core::fail("no scene is open");
  // The added ".zorb" is the extension `texture_stem` cuts off, so dots inside the name survive as
  // underscores: "oak.v2" gives "oak_v2".
  core::Result<std::pair<std::string, std::string>> added =
      replace_scene_texture(*scenes.scene, material, stem + ".zorb", std::move(made->bytes));
  if (!added) return core::fail(added.error());
  const auto& [id, file] = *added;
  std::string message = std::string(material) + ": diffuse texture is now " + file + " (" + id + "), following " +
                        entry->name + " in Images";
  // This link is what the search at the top finds the next time the same image is chosen. It is
  // added only after the texture is in the bundle, or the pruning below would erase it.
  SceneTextureLink link;
  link.id = id;
  link.file = file;
  link.file_name = file.substr(file.rfind('/') == std::string::npos ? 0 : file.rfind('/') + 1);
  link.usage = std::string(material) + " \xC2\xB7 diffuse";
  link.follows_image = true;
  link.image = image;
  scenes.texture_links.push_back(std::move(link));
  prune_texture_links(scenes);
  refresh_scene_texture_views(scenes, images);
  return std::optional<std::string>(std::move(message));
}

void queue_texture_choice(ScenesWorkspace& scenes, std::string material, TextureChoice choice) {
  // Holds one choice: a second one queued before the chooser runs replaces the first.
  scenes.texture_choice.emplace(std::move(material), std::move(choice));
}

void scene_texture_chooser(ScenesWorkspace& scenes, Host& host, ImagesWorkspace& images,
                           const core::ImageCodecs& codecs, core::MessageLog& log) {
  if (scenes.scene) {
    // Taken out of the queue before it is acted on, so a choice that fails is reported once and
    // not tried again. Without an open scene it stays queued.
    if (auto queued = std::exchange(scenes.texture_choice, std::nullopt)) {
      auto& [material, choice] = *queued;
      if (auto* texture = std::get_if<texture_choice::Texture>(&choice)) {
        auto set = set_scene_diffuse_texture(scenes, material, texture->id, images);
        if (!set) error(log, "Diffuse texture: " + set.error());
        else if (*set) info(log, **set);
      } else if (auto* image = std::get_if<texture_choice::Image>(&choice)) {
        // Only noted here; the block below handles it in this same call, so an image that is
        // already settled is assigned without a delay.
        scenes.diffuse_from_image = PendingDiffuseFromImage{material, image->id, 0};
      } else {
        const std::uint64_t id = ++scenes.next_request_id;
        // The material is stored with the dialog's id, so the answer can be matched to the slot it
        // was asked for.
        scenes.texture_dialog.emplace(id, material);
        record_request(scenes.requests, id);
        host.show_dialog(dialog::PickFile{
            .title = "Choose a diffuse texture",
            .filters = {FileFilter{"Textures and images", {"zorb", "png", "tga", "jpg", "jpeg", "webp"}},
                        FileFilter{"ZORB texture", {"zorb"}},
                        FileFilter{"Images", {"png", "tga", "jpg", "jpeg", "webp"}}},
            .id = id});
      }
    }
    if (auto waiting = std::exchange(scenes.diffuse_from_image, std::nullopt)) {
      const ImageEntry* entry = find_image(images, waiting->image);
      if (!entry) {
        error(log, "Diffuse texture: that image is no longer open in Images");
      } else if (image_settled(*entry)) {
        auto set = set_scene_diffuse_from_image(scenes, waiting->material, waiting->image, images, codecs, log);
        if (!set) error(log, "Diffuse texture: " + set.error());
        else if (*set) info(log, **set);
      } else if (waiting->frames_waited + 1 <= kImageWaitFrames) {
        waiting->frames_waited += 1;
        scenes.diffuse_from_image = std::move(waiting);
      } else {
        error(log, "Diffuse texture: " + entry->name + " has no result yet \xE2\x80\x94 wait for Images to finish");
      }
    }
    // Runs on each call with an open scene, not only after a choice, so the views keep up with
    // changes in Images.
    refresh_scene_texture_views(scenes, images);
  }
  const auto* deferred = std::get_if<scene_dialog::DeferredSave>(&scenes.pending_dialog);
  if (!deferred) return;
  if (scenes.scene) {
    // Returning here leaves the deferred save in `pending_dialog`, so the next call tests it
    // again.
    if (!scenes.scene->painted_textures.empty()) return;
    const bool remade = scene_textures_remade(scenes, images);
    for (const SceneTextureLink& link : scenes.texture_links) {
      // A link that does not follow its image holds the save back only while the scene's textures
      // are remade.
      if (!link.image || !(link.follows_image || remade)) continue;
      const ImageEntry* entry = find_image(images, *link.image);
      // An image that has been closed, or that has no result but no job either, does not delay the
      // save.
      if (entry && (entry->job.busy || entry->job.rerun)) return;
    }
  }
  // Copied first, because the next line destroys the variant's value that `deferred` points at.
  // Clearing it before the save also means the same save is not started again on the next call.
  const scene_dialog::DeferredSave save = *deferred;
  scenes.pending_dialog = std::monostate{};
  save_scene(scenes, host, save.folder, save.original, images, codecs, log, save.then_quit);
}

}  // namespace vantolin::ui
