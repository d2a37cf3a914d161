// Image textures made on demand, and closing an image.
#include "vantolin-ui/images/close_image.h"

#include <algorithm>
#include <string>

#include "vantolin-ui/images/pipeline_queue.h"

namespace vantolin::ui {

namespace {

// Makes an image's textures when they are first asked for, and takes a closed image out of the
// workspace. The textures live in optional fields of the entry, and missing pixels leave such a
// field empty, so a later call tries again. Closing hands the textures to the workspace's retired
// list instead of dropping them with the entry.
std::optional<Texture> source_texture(TexturePort* textures, const std::string& name, const ImageEntry& entry,
                                      const SharedBytes& pixels) {
  if (!pixels) return std::nullopt;
  return load_texture(textures, name, entry.size.width, entry.size.height, *pixels,
                      TextureSampling{.linear = true, .mipmaps = true, .magnify_nearest = true});
}

}  // namespace

void ensure_image_textures(ImagesWorkspace& images, TexturePort* textures, std::uint64_t id) {
  ImageEntry* entry = find_image(images, id);
  if (!entry) return;
  const std::string number = std::to_string(id);
  if (!entry->before_texture)
    entry->before_texture = source_texture(textures, "before-" + number, *entry,
                                           entry->before_pixels ? entry->before_pixels : entry->source_pixels);
  // Kept before pixels mark a painted image; its source pixels then hold the painted state.
  if (entry->before_pixels && !entry->painted_texture)
    entry->painted_texture = source_texture(textures, "painted-" + number, *entry, entry->source_pixels);
}

void close_image(ImagesWorkspace& images, std::uint64_t id) {
  auto at = std::find_if(images.entries.begin(), images.entries.end(), [&](const ImageEntry& e) { return e.id == id; });
  if (at == images.entries.end()) return;
  // Moved out before the erase, because the textures are still needed once the entry is gone.
  ImageEntry entry = std::move(*at);
  images.entries.erase(at);
  // The frame being built may still draw them: they go at the start of the next update.
  for (const std::optional<Texture>* texture : {&entry.before_texture, &entry.after_texture, &entry.painted_texture})
    if (*texture) images.retired_textures.push_back(**texture);
  send_image_job(images.pipeline, ForgetJob{id});
  // Runs after the erase, so front() is a remaining image: closing the selected 7 of 4, 7, 9
  // selects 4.
  if (images.selection == id)
    images.selection = images.entries.empty() ? std::nullopt : std::optional<std::uint64_t>(images.entries.front().id);
}

}  // namespace vantolin::ui
