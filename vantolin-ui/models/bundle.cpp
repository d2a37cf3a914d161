// A model as a scene bundle: the images traced to their sources, made ZORB, and the bundle written.
#include "vantolin-ui/models/bundle.h"

#include <cmath>
#include <map>

#include "vantolin-core/model/gltf/document/glb.h"
#include "vantolin-core/model/gltf/edits/slot_images.h"
#include "vantolin-core/model/gltf/read/read.h"
#include "vantolin-core/model/scene_gltf/from_gltf.h"
#include "vantolin-ui/models/export.h"
#include "vantolin-ui/models/glb.h"
#include "vantolin-ui/host/bundle_files.h"
#include "vantolin-ui/host/host.h"
#include "vantolin-ui/recipe/folder_files.h"
#include "vantolin-ui/text/number_texts.h"

namespace vantolin::ui {

namespace fs = std::filesystem;

namespace {

// Begins with NUL, so no file's own member or image can look like one.
const std::string kFileImageKey = std::string(1, '\0') + "vantolin:file-image";

// Placeholder content for slot n, which lets the image be recognised after the document has been
// rearranged. Slot 2 gives a NUL followed by "vantolin:slot-image:2".
std::string slot_marker(std::size_t n) { return std::string(1, '\0') + "vantolin:slot-image:" + std::to_string(n); }

// "wood.v2.png" becomes "wood.v2"; a name without a dot is returned whole.
std::string cut_at_last_dot(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

// Text without a line break is returned whole, and a carriage return before the break is dropped:
// "a\r\nb" gives "a".
std::string first_line(const std::string& text) {
  std::string line = text.substr(0, text.find('\n'));
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

// An image of Images put on some primitives of the model. Its position in the list is the number
// in its marker and the index in Origin, so the list must not be reordered once markers are made.
struct SlotSource {
  std::string name;
  std::uint64_t image_id = 0;
  std::vector<MeshPrimitive> primitives;
};

struct Origin {
  bool slot = false;
  std::uint64_t index = 0;  // the file's image index, or the slot source's position
};

// A bundle name that stays a plain relative path inside the folder.
bool plain_bundle_name(const std::string& name) {
  // The length 3 is given explicitly because the set ends in a NUL, which a plain literal would
  // lose.
  if (name.empty() || name.front() == '/' || name.find_first_of(std::string("\\:\0", 3)) != std::string::npos)
    return false;
  std::size_t start = 0;
  // Goes through the parts between slashes, the last one included. For "a/.." the parts are "a"
  // and "..", and the second refuses the name.
  while (start <= name.size()) {
    std::size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    const std::string part = name.substr(start, end - start);
    if (part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

// Every name is checked before the host is asked to write, so one bad name leaves the folder
// untouched.
core::Result<void> write_checked(const Host& host, const fs::path& folder, const ModelBundle& bundle) {
  std::vector<BundleFile> files;
  for (const ModelBundleFile& file : bundle.files) {
    if (!plain_bundle_name(file.name)) return core::fail(file.name + " is not a name inside the bundle folder");
    files.push_back(BundleFile{file.name, file.bytes});
  }
  return write_bundle_files(host, folder, files);
}

}  // namespace

// Null bytes give an empty list. The order is that of the texture reader, so two files compare
// equal only if they list the same indices in the same order.
std::vector<std::size_t> embedded_image_indices(const SharedBytes& glb) {
  std::vector<std::size_t> out;
  if (!glb) return out;
  for (const EmbeddedImage& image : read_model_textures(glb)) out.push_back(image.image_index);
  return out;
}

std::string locked_texture_message(const ModelTexture& texture) {
  return texture.file_name + " is locked (" + texture.status.value_or("not in Images") + "), so it cannot become ZORB";
}

// Encodes one image and, only on success, adds its line to the report. Both ways of failing go
// through the same refusal, which names the image and tells the user how to set it up.
core::Result<std::vector<std::uint8_t>> encode_texture_as_zorb(const ImageEntry& entry, const std::string& name,
                                                               std::string_view tag, const core::ImageCodecs& codecs,
                                                               std::vector<std::string>& lines) {
  auto refuse = [&](const std::string& why) {
    return core::fail(name + " does not fit ZORB: " + first_line(why) +
                      " — select it in Images and set its group up for ZORB (the \"Texture 256\" or \"ZORB sprite\" "
                      "profile does it in one go)");
  };
  core::Result<EntryEncoding> encoded = encode_image_entry(entry, core::ImageFormat::Zorb, codecs);
  if (!encoded) return refuse(encoded.error());
  // The encoder can return without an error and still have no bytes; the first listed problem is
  // then the reason shown.
  if (!encoded->bytes) return refuse(encoded->problems.empty() ? "the format refused it" : encoded->problems.front());
  lines.push_back(std::string(tag) + " " + name + " → ZORB " + format_size_or_dash(encoded->bytes->size()) + " (" +
                  encoded->describe + ")");
  return std::move(*encoded->bytes);
}

// Marks the file's images and the slot replacements, applies the slots, reads the marks back to
// learn where each image came from, then encodes the base colours from Images. The first failure
// ends it with no bundle.
core::Result<ModelBundle> model_to_bundle(const std::vector<ModelEntry>& models, std::uint64_t id,
                                          const ImagesWorkspace& images, const core::ImageCodecs& codecs,
                                          const std::string& exported_at) {
  const ModelEntry* model = nullptr;
  for (const ModelEntry& m : models)
    if (m.id == id) model = &m;
  if (!model) return core::fail("no such model");

  // The optimized copy wins over the preview when there is one.
  const SharedBytes bytes =
      model->optimized ? std::make_shared<const std::vector<std::uint8_t>>(model->optimized->preview) : model->preview;
  // Base colours are looked up further down by image index in the model's texture list, so both
  // files must list the same indices. Otherwise a material could get another image's picture.
  if (embedded_image_indices(model->source) != embedded_image_indices(bytes))
    return core::fail(model->name +
                      ": its optimized copy no longer lists the same images, so its textures cannot be matched");

  std::vector<SlotSource> slots;
  // A use whose image is no longer in Images makes no slot, so those primitives keep what the file
  // gives them.
  for (const TextureUse& use : model_texture_uses(model->before_slots, model->slot_images, texture_image_ids(*model)))
    if (const ImageEntry* entry = find_image(images, use.image_id))
      slots.push_back(SlotSource{entry->name, use.image_id, use.primitives});

  // Missing bytes become an empty view, so the container reader deals with them instead of a null
  // pointer being followed.
  const std::span<const std::uint8_t> view =
      bytes ? std::span<const std::uint8_t>(*bytes) : std::span<const std::uint8_t>();
  core::Result<core::GlbChunks> chunks = core::read_glb_container(view);
  if (!chunks) return core::fail(chunks.error());
  core::Result<core::JsonObject> root = core::parse_gltf_json(chunks->json);
  if (!root) return core::fail(root.error());
  core::Result<core::GltfDocument> document = core::read_gltf(std::move(*root), chunks->bin, nullptr);
  if (!document) return core::fail(document.error());

  // The index is stamped on before the slots are applied, because positions in the image list
  // cannot be relied on afterwards.
  for (std::size_t k = 0; k < document->images.size(); ++k)
    document->images[k].members.insert(kFileImageKey, core::JsonValue(static_cast<double>(k)));

  std::vector<core::SlotImage> slot_images;
  for (std::size_t n = 0; n < slots.size(); ++n) {
    const std::string marker = slot_marker(n);
    core::SlotImage slot;
    for (const auto& [mesh, primitive] : slots[n].primitives) slot.targets.emplace_back(mesh, primitive);
    slot.name = cut_at_last_dot(slots[n].name);
    slot.mime_type = "image/png";
    // The bytes are the marker and not a PNG, whatever the type says. The real picture is fetched
    // from Images by the slot's id when it is encoded.
    slot.bytes.assign(marker.begin(), marker.end());
    slot_images.push_back(std::move(slot));
  }
  // Kept aside because the flat scene that carries the warnings does not exist yet.
  std::vector<std::string> slot_warnings = core::replace_slot_images(*document, slot_images).warnings;

  // Each image adds exactly one origin or ends the function, so origins[k] belongs to image k of
  // the changed document.
  std::vector<Origin> origins;
  for (std::size_t k = 0; k < document->images.size(); ++k) {
    core::GltfImage& image = document->images[k];
    // Removing the mark while reading it keeps it out of the flattened scene and the bundle.
    const std::optional<core::JsonValue> mark = image.members.remove(kFileImageKey);
    const double* number = mark ? mark->if_number() : nullptr;
    // The cast is defined only for values from 0 to below 2^64, so the range is tested first; a
    // fraction is no index either.
    if (number && *number >= 0 && *number < 18446744073709551616.0 && std::floor(*number) == *number) {
      origins.push_back(Origin{false, static_cast<std::uint64_t>(*number)});
      continue;
    }
    std::optional<std::size_t> slot;
    for (std::size_t n = 0; n < slots.size() && !slot; ++n) {
      const std::string marker = slot_marker(n);
      // The sizes are compared first because std::equal reads as many bytes as the marker has,
      // which could run past a shorter image. It also keeps slot 1 from matching slot 12.
      if (image.bytes.size() == marker.size() && std::equal(marker.begin(), marker.end(), image.bytes.begin()))
        slot = n;
    }
    if (!slot) return core::fail("image " + std::to_string(k) + " is neither the file's nor a slot's");
    origins.push_back(Origin{true, *slot});
  }

  core::Result<core::FlatScene> flat = core::flatten_gltf_scene(*document);
  if (!flat) return core::fail(flat.error());
  // Slot warnings go in front, in the order the steps ran.
  flat->warnings.insert(flat->warnings.begin(), slot_warnings.begin(), slot_warnings.end());

  std::vector<std::string> lines;
  // Keyed by the image's index in the document, so an image shared by several materials is encoded
  // and reported once.
  std::map<std::uint64_t, core::GltfTextureFile> textures;
  for (const core::FlatMaterial& material : flat->materials) {
    if (!material.base_color_image) continue;
    const std::uint64_t index = *material.base_color_image;
    if (textures.count(index) || index >= origins.size()) continue;
    const Origin origin = origins[index];
    const ImageEntry* entry = nullptr;
    std::string name;
    std::string_view tag;
    if (origin.slot) {
      // For a slot the name is the one in Images; for a file's image it is the texture's file
      // name.
      entry = find_image(images, slots[origin.index].image_id);
      name = slots[origin.index].name;
      tag = "slot ";
    } else {
      const ModelTexture* texture = nullptr;
      for (const ModelTexture& t : model->textures)
        if (t.image_index == origin.index) texture = &t;
      if (!texture)
        return core::fail(model->name + ": image " + std::to_string(origin.index) +
                          " is a base colour but was never read");
      if (texture->image_id) entry = find_image(images, *texture->image_id);
      // A texture without an entry in Images has nothing to encode from, and one such base colour
      // refuses the whole bundle.
      if (!entry) return core::fail(locked_texture_message(*texture));
      name = texture->file_name;
      tag = "tex  ";
    }
    if (!entry) return core::fail("image " + std::to_string(index) + " is neither the file's nor a slot's");
    core::Result<std::vector<std::uint8_t>> zorb = encode_texture_as_zorb(*entry, name, tag, codecs, lines);
    if (!zorb) return core::fail(zorb.error());
    textures.emplace(index, core::GltfTextureFile{name, std::move(*zorb)});
  }

  core::Result<core::GltfBundle> made =
      core::bundle_from_gltf(*flat, cut_at_last_dot(model->name), textures, "3.10.0", exported_at);
  if (!made) return core::fail(made.error());
  ModelBundle bundle;
  bundle.name = model->name;
  for (auto& [name, file] : made->files) bundle.files.push_back(ModelBundleFile{std::move(name), std::move(file)});
  bundle.lines = std::move(lines);
  // Warnings follow the texture lines as notes and do not stop the bundle.
  for (const std::string& warning : made->warnings) bundle.lines.push_back("note  " + warning);
  bundle.mesh_count = made->mesh_count;
  bundle.triangle_count = made->triangle_count;
  bundle.texture_count = made->texture_count;
  return bundle;
}

std::vector<std::string> bundle_summary_lines(const fs::path& folder, const ModelBundle& bundle) {
  std::vector<std::string> lines = bundle.lines;
  lines.push_back("ok    " + bundle.name + " → " + folder.string() + ": " + std::to_string(bundle.mesh_count) +
                  " mesh(es), " + std::to_string(bundle.triangle_count) + " triangle(s), " +
                  std::to_string(bundle.texture_count) + " texture(s), " + std::to_string(bundle.files.size()) +
                  " file(s) — read back clean before writing");
  return lines;
}

// Reports a failure in the log and by returning false. Whether the folder is empty is not looked
// at here but in save_model_bundle.
bool write_model_bundle(const Host& host, const fs::path& folder, const ModelBundle& bundle, core::MessageLog& log) {
  if (auto written = write_checked(host, folder, bundle); !written) {
    log.push(core::LogLevel::Error, "Not saved as a bundle: " + written.error());
    return false;
  }
  for (const std::string& line : bundle_summary_lines(folder, bundle)) log.push(core::LogLevel::Info, "  " + line);
  return true;
}

core::Result<std::vector<std::string>> save_model_bundle(const ModelsWorkspace& models, std::uint64_t model,
                                                         const fs::path& folder, const ImagesWorkspace& images,
                                                         const core::ImageCodecs& codecs, const Host& host,
                                                         core::MessageLog& log) {
  // The bundle is built completely before the folder is looked at, so a texture that cannot be
  // encoded leaves nothing on disk.
  core::Result<ModelBundle> bundle = model_to_bundle(models.models, model, images, codecs, host.now());
  if (!bundle) return core::fail(bundle.error());
  core::Result<std::vector<std::string>> listed = list_folder_files(host, folder);
  // Only a listing that succeeds and has entries refuses; when the folder cannot be listed, the
  // write goes ahead and reports its own error.
  if (listed && !listed->empty())
    return core::fail(folder.string() + " already holds " + std::to_string(listed->size()) +
                      " file(s) — a bundle is written only into a new or empty directory");
  // Errors are returned and not logged, unlike in write_model_bundle; the summary is logged only
  // after the write succeeded.
  if (auto written = write_checked(host, folder, *bundle); !written) return core::fail(written.error());
  std::vector<std::string> lines = bundle_summary_lines(folder, *bundle);
  for (const std::string& line : lines) log.push(core::LogLevel::Info, "  " + line);
  return lines;
}

}  // namespace vantolin::ui
