// The open scene's textures and their Images copies, kept in step every frame.
#include "vantolin-ui/scenes/texture_sync.h"

#include <utility>

#include "vantolin-ui/images/replace_content.h"
#include "vantolin-ui/scenes/draw_list.h"
#include "vantolin-ui/scenes/store.h"
#include "zorb/zorb.h"

namespace vantolin::ui {

namespace {

// Carries pixels both ways between the open scene and Images, and supplies the labels and pixels
// for showing its textures. Refreshing rebuilds what the scene knows of its Images copies: paint
// sources, result sizes and notes on why painting is blocked. Syncing pushes edits out by two
// routes: painted pixels go to the image a texture follows, while changed bundle textures are
// encoded again and replace their Images source. Both return at once without an open scene.
std::string note_for(std::string_view pattern, std::string_view id) {
  std::string out(pattern);
  // Only the first "{}" is filled, and the inserted id is not searched again. A pattern without
  // one comes back unchanged.
  if (const std::size_t at = out.find("{}"); at != std::string::npos) out.replace(at, 2, id);
  return out;
}

// The escaped bytes are a UTF-8 em dash. The space after them ends the last hex escape, which
// would otherwise take in any hex digits that followed.
constexpr std::string_view kSdfNote =
    "'{}' has an SDF alpha plane, which moving its texels would leave behind \xE2\x80\x94 move its UVs only (Island), "
    "or edit it where the plane was made (Aseprite, or the zorb CLI)";
constexpr std::string_view kRemadeNote =
    "'{}' is re-made in Images \xE2\x80\x94 its settings there have been changed, and Save Scene As writes that "
    "result \xE2\x80\x94 so its pixels cannot be painted here. The 3D view shows the result; this pane shows the file";
constexpr std::string_view kClosedNote =
    "'{}' follows an image that is no longer open in Images, so there is nothing to paint";

}  // namespace

void refresh_scene_texture_views(ScenesWorkspace& scenes, const ImagesWorkspace& images) {
  if (!scenes.scene) return;
  const bool remade = scene_textures_remade(scenes, images);
  // The maps are filled locally and then replace the scene's whole maps, so a texture that lost
  // its source, size or note leaves no stale entry behind.
  std::map<std::string, ImagePaintSource> sources;
  std::map<std::string, std::pair<std::uint32_t, std::uint32_t>> sizes;
  std::map<std::string, std::string> notes;
  for (const SceneTextureLink& link : scenes.texture_links) {
    const ImageEntry* entry = link.image ? find_image(images, *link.image) : nullptr;
    if (entry) {
      // The size comes from the finished result, whereas the paint source below uses the source's
      // own size. Without a result no size is recorded, but painting can still be offered.
      if (entry->result) {
        const PreviewFacts facts = preview_facts(*entry->result);
        sizes[link.id] = {std::uint32_t(facts.width), std::uint32_t(facts.height)};
      }
      // A following link gets either a paint source or a note, never both. A link that does not
      // follow gets a note only once the group's settings have changed.
      if (link.follows_image) {
        if (!entry->source_info.sdf) {
          sources[link.id] = ImagePaintSource{entry->source_pixels, entry->id, entry->source_revision,
                                              std::uint32_t(entry->size.width), std::uint32_t(entry->size.height)};
        } else {
          notes[link.id] = note_for(kSdfNote, link.id);
        }
      } else if (remade) {
        notes[link.id] = note_for(kRemadeNote, link.id);
      }
    } else if (link.follows_image) {
      notes[link.id] = note_for(kClosedNote, link.id);
    }
  }
  OpenScene& scene = *scenes.scene;
  scene.paint_sources = std::move(sources);
  scene.result_sizes = std::move(sizes);
  scene.paint_notes = std::move(notes);
}

void sync_scene_textures(ScenesWorkspace& scenes, ImagesWorkspace& images, const core::ImageCodecs& codecs,
                         core::MessageLog& log) {
  if (!scenes.scene) return;
  OpenScene& scene = *scenes.scene;
  // Iterates over a copy, because the calls in the loop receive the scene as mutable and a change
  // to its set could invalidate the iterator.
  const std::set<std::string> painted = scene.painted_textures;
  for (const std::string& id : painted) {
    std::optional<PaintedPixels> pixels = take_painted_pixels(scene, id);
    if (!pixels) continue;
    core::Result<std::uint64_t> stamp =
        apply_painted_pixels(images, pixels->image, pixels->rgba, pixels->width, pixels->height, true, codecs);
    // The stamp returned by Images is recorded only on success, so a refused paint is logged and
    // not marked as synced.
    if (stamp) mark_texture_synced(scene, id, *stamp);
    else log.push(core::LogLevel::Warning, "Images could not take the painted pixels: " + stamp.error());
  }
  for (const std::string& id : take_changed_textures(scene)) {
    const SceneTextureLink* link = nullptr;
    for (const SceneTextureLink& l : scenes.texture_links)
      if (l.id == id && !l.follows_image) {
        link = &l;
        break;
      }
    if (!link || scene.bundle.textures.empty() || !link->image) continue;
    const core::BundleTexture* slot = find_scene_texture(scene, id);
    if (!slot) continue;
    const zorb::ZorbImage& image = slot->image;
    auto bytes = zorb::encodeZorb(image.indices, image.palette, image.width, image.height, image.sdf);
    std::string failure;
    // Encoding and replacing can each fail, and both errors end in the single warning below. A
    // successful replacement continues before reaching it.
    if (bytes) {
      core::Result<std::uint64_t> replaced = replace_image_source(
          images, *link->image, std::make_shared<const std::vector<std::uint8_t>>(std::move(*bytes)),
          core::ImageFormat::Zorb, false, codecs);
      if (replaced) continue;
      failure = replaced.error();
    } else {
      failure = bytes.error();
    }
    std::string name = id;
    for (const SceneTextureLink& l : scenes.texture_links)
      if (l.id == id) {
        name = l.file_name;
        break;
      }
    log.push(core::LogLevel::Warning, name + ": Images could not take the painted pixels: " + failure);
  }
}

// Gives the file name from the manifest path, or the texture id when no entry matches. A following
// link adds an arrow and its image: "maps/wood.zorb" following "oak" reads "wood.zorb ← oak".
std::string texture_display_label(const std::vector<core::ManifestTexture>& textures,
                                  const std::vector<SceneTextureLink>& links, const ImagesWorkspace& images,
                                  std::string_view texture) {
  std::string base(texture);
  for (const core::ManifestTexture& entry : textures)
    if (entry.id == texture) {
      const std::size_t slash = entry.path.rfind('/');
      base = slash == std::string::npos ? entry.path : entry.path.substr(slash + 1);
      break;
    }
  for (const SceneTextureLink& link : links)
    if (link.id == texture && link.follows_image) {
      const ImageEntry* image = link.image ? find_image(images, *link.image) : nullptr;
      return base + " \xE2\x86\x90 " + (image ? image->name : std::string("closed image"));
    }
  return base;
}

std::vector<std::pair<std::string, DrawTexture>> scene_texture_pixels(const ScenesWorkspace& scenes,
                                                                      const ImagesWorkspace& images,
                                                                      std::span<const std::string> ids) {
  std::vector<std::pair<std::string, DrawTexture>> out;
  for (const std::string& id : ids) {
    // The resolved texture wins; the scene's own draw texture is only the fallback. An id with
    // neither is left out, so the output can be shorter than ids, and callers must match by the id
    // in each pair rather than by position.
    if (std::optional<DrawTexture> shown = resolve_scene_texture(scenes, images, id)) {
      out.emplace_back(id, std::move(*shown));
      continue;
    }
    if (!scenes.scene) continue;
    const auto own = scenes.scene->draw_textures.find(id);
    if (own == scenes.scene->draw_textures.end() || !own->second.pixels) continue;
    out.emplace_back(id, DrawTexture{own->second.id, own->second.pixels, own->second.width, own->second.height,
                                     kSceneTextureSampler});
  }
  return out;
}

}  // namespace vantolin::ui
