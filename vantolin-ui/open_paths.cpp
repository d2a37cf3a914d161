// Opening paths: classifying each by its name, reading it through the host, handing it on.
#include "vantolin-ui/open_paths.h"

#include <string>

#include "foundation/ascii.h"
#include "vantolin-core/encode/codecless_decoder.h"
#include "vantolin-ui/host.h"
#include "vantolin-ui/images/open_image.h"
#include "vantolin-ui/lib.h"
#include "vantolin-ui/zip_host.h"

namespace vantolin::ui {

namespace {

// Takes paths one by one, sorts each by its file name and by whether it is a directory, and opens
// the images. open_paths deals with archive names first, then directories, then asks
// workspace_for_path about the name; only after that does it read a file's bytes. A path turned
// away on the way gets a line in the log and the loop goes on, so one failure does not stop the
// rest.
std::string display_name(const std::filesystem::path& path) {
  const std::string name = path.filename().string();
  // A path ending in a separator has an empty file name; the whole path then stands in for it in
  // messages.
  return name.empty() ? path.string() : name;
}

// The workspaces' own openers come with those workspaces; until then the file stays unopened
// and the log says so.
void not_opened(App& app, const std::string& name, Workspace workspace) {
  app.log.push(core::LogLevel::Error, name + " was not opened: the " + std::string(workspace_name(workspace)) +
                                          " workspace cannot open files yet.");
}

}  // namespace

std::optional<Workspace> workspace_for_path(std::string_view file_name) {
  const std::string name = core::ascii_lower(file_name);
  if (name == "scene.json") return Workspace::Scenes;
  // The last dot counts: "wood.final.PNG" gives "png" and goes to Images. A name without a dot
  // belongs to no workspace.
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos) return std::nullopt;
  const std::string ext = name.substr(dot + 1);
  if (ext.size() < 3 || ext.size() > 4) return std::nullopt;
  for (const char* image : {"png", "tga", "jpg", "jpeg", "webp", "zorb", "hdr", "exr"})
    if (ext == image) return Workspace::Images;
  if (ext == "glb") return Workspace::Models;
  if (ext == "qesh") return Workspace::Scenes;
  return std::nullopt;
}

std::size_t open_paths(App& app, Host& host, std::span<const std::filesystem::path> paths) {
  std::size_t opened = 0;
  for (const std::filesystem::path& path : paths) {
    const std::string name = display_name(path);
    if (is_archive_name(path.filename().string())) {
      // A directory may carry an archive's name, so it is told apart here before the host is asked
      // for an archive error.
      if (!host.is_dir(path)) {
        const std::string reason = host.archive_error(path).value_or("this window does not read zip archives");
        app.log.push(core::LogLevel::Error, name + " could not be opened: " + reason);
        continue;
      }
      not_opened(app, name, Workspace::Scenes);
      continue;
    }
    if (host.is_dir(path)) {
      not_opened(app, name, Workspace::Scenes);
      continue;
    }
    const std::optional<Workspace> workspace = workspace_for_path(path.filename().string());
    if (!workspace) {
      app.log.push(core::LogLevel::Error,
                   name + " is not a file Vantolin opens — PNG, TGA, JPEG, WebP, .zorb, .glb, a scene or a .zip of one.");
      continue;
    }
    if (*workspace == Workspace::Scenes) {
      not_opened(app, name, Workspace::Scenes);
      continue;
    }
    core::Result<Bytes> bytes = host.read_file(path);
    if (!bytes) {
      if (*workspace == Workspace::Images)
        app.log.push(core::LogLevel::Error, "Could not read " + path.string() + ": " + bytes.error());
      else
        app.log.push(core::LogLevel::Error, "Couldn't read " + name + ": " + bytes.error());
      continue;
    }
    if (*workspace == Workspace::Images) {
      // An application without codecs falls back to the codecless set, so the opener has one to
      // work with either way.
      const core::ImageCodecs& codecs = app.codecs ? *app.codecs : core::codecless_codecs();
      // The bytes are moved out of the result, so `bytes` must not be read after this.
      auto shared = std::make_shared<const Bytes>(std::move(*bytes));
      if (open_image_bytes(app.images, name, path.string(), std::move(shared), codecs, app.log)) {
        // Only an image that opened switches the workspace and is counted; a refused one leaves
        // the user where they were.
        app.workspace = Workspace::Images;
        ++opened;
      }
      continue;
    }
    not_opened(app, name, *workspace);
  }
  return opened;
}

}  // namespace vantolin::ui
