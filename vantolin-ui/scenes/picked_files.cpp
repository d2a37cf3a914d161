// The Scenes workspace's picked files: the overlay image and a diffuse texture opened in Images.
#include "vantolin-ui/scenes/picked_files.h"

#include <memory>

#include "foundation/number_text.h"
#include "vantolin-core/common/log.h"
#include "vantolin-core/image/image_source.h"
#include "vantolin-ui/images/open_image.h"
#include "vantolin-ui/images/workspace.h"
#include "vantolin-ui/host/host.h"
#include "vantolin-ui/scenes/workspace.h"

namespace vantolin::ui {

namespace fs = std::filesystem;

namespace {

// A path ending in a separator has an empty filename, so the whole path stands in: "/pics/a.png"
// gives "a.png", while "/pics/" stays "/pics/".
std::string display_name(const fs::path& path) {
  const std::string last = path.filename().string();
  return last.empty() ? path.string() : last;
}

// The codecs' decoders without an OpenEXR reader: an overlay is an 8-bit picture.
class NoExrDecoders final : public core::ImageDecoders {
 public:
  // Keeps only a reference, so the inner decoders must outlive this object; load_overlay makes it
  // as a temporary that lasts for its one decode call.
  explicit NoExrDecoders(const core::ImageDecoders& inner) : inner_(inner) {}
  core::Result<core::RgbaPixels> decode(std::span<const std::uint8_t> bytes, core::ImageFormat format) const override {
    return inner_.decode(bytes, format);
  }
  // Fails whatever the bytes hold and does not consult the inner decoders; other formats go
  // through decode unchanged.
  core::Result<core::HdrImage> read_exr(std::span<const std::uint8_t>) const override {
    return core::fail("No OpenEXR decoder here.");
  }

 private:
  const core::ImageDecoders& inner_;
};

// Decoding finishes before the editor is touched, so a failure returns with both the old image and
// its texture still in place.
core::Result<void> load_overlay(UvViewState& editor, const std::string& name, const Bytes& bytes,
                                const core::ImageDecoders& decoders) {
  core::Result<core::DecodedImage> decoded = core::decode_image_bytes(bytes, name, NoExrDecoders(decoders));
  if (!decoded) return core::fail(decoded.error());
  editor.overlay_image = UvOverlayImage{name, std::move(decoded->rgba), decoded->width, decoded->height};
  // The texture goes with the image just replaced; keeping it would leave the editor holding a
  // texture for the old picture.
  editor.overlay_texture.reset();
  return core::ok();
}

}  // namespace

// The size is divided by 1,048,576 and given one decimal, so 70,000,000 bytes reads as "66.8 MB".
std::string picked_file_too_large(const fs::path& path, std::uint64_t size) {
  return display_name(path) + " is " + core::js_to_fixed(double(size) / 1048576.0, 1) +
         " MB; the limit for an image picked here is 64 MB";
}

void set_scene_uv_overlay(ScenesWorkspace& scenes, const Host& host, const fs::path& path,
                          const core::ImageCodecs& codecs, core::MessageLog& log) {
  auto read = host.read_file_limited(path, kPickedFileLimit);
  if (!read) {
    log.push(core::LogLevel::Error, "Could not read that image: " + read.error());
    return;
  }
  // An oversized file is a successful read that holds FileTooLarge instead of bytes, so it has to
  // be ruled out before std::get<Bytes>, which would throw on it.
  if (const auto* large = std::get_if<FileTooLarge>(&*read)) {
    log.push(core::LogLevel::Error, "Could not read that image: " + picked_file_too_large(path, large->size));
    return;
  }
  if (auto loaded = load_overlay(scenes.uv_editor, display_name(path), std::get<Bytes>(*read), codecs); !loaded) {
    log.push(core::LogLevel::Warning, "That image would not decode: " + loaded.error());
    return;
  }
  log.push(core::LogLevel::Info, "\tOverlay: " + path.string());
}

// The texture dialog is tried first, then the overlay request; an id that matches neither changes
// nothing. A matched request is cleared before its path is looked at, so a cancelled dialog does
// not stay pending.
void on_scene_overlay_reply(ScenesWorkspace& scenes, std::uint64_t id, const std::optional<fs::path>& path,
                            const Host& host, ImagesWorkspace& images, const core::ImageCodecs& codecs,
                            core::MessageLog& log) {
  if (scenes.texture_dialog && scenes.texture_dialog->first == id) {
    // The material name is moved out first because the reset on the next line destroys the pair
    // that holds it.
    const std::string material = std::move(scenes.texture_dialog->second);
    scenes.texture_dialog.reset();
    if (!path) return;
    auto read = host.read_file_limited(*path, kPickedFileLimit);
    if (!read) {
      log.push(core::LogLevel::Error, "Diffuse texture: " + read.error());
      return;
    }
    if (const auto* large = std::get_if<FileTooLarge>(&*read)) {
      log.push(core::LogLevel::Error, "Diffuse texture: " + picked_file_too_large(*path, large->size));
      return;
    }
    auto bytes = std::make_shared<const Bytes>(std::move(std::get<Bytes>(*read)));
    // The material is tied to the new image only when opening gave an image id; otherwise
    // diffuse_from_image keeps its earlier value.
    if (std::optional<std::uint64_t> image =
            open_image_bytes(images, display_name(*path), path->string(), std::move(bytes), codecs, log))
      scenes.diffuse_from_image = PendingDiffuseFromImage{material, *image, 0};
    return;
  }
  if (scenes.overlay_request && *scenes.overlay_request == id) {
    scenes.overlay_request.reset();
    if (path) set_scene_uv_overlay(scenes, host, *path, codecs, log);
  }
}

}  // namespace vantolin::ui
