// Opening paths: classifying each by its name, reading it through the host, handing it on.
#include "vantolin-ui/app/open_paths.h"

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "foundation/ascii.h"
#include "foundation/memory_budget.h"
#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/host/host.h"
#include "vantolin-ui/host/zip_host.h"
#include "vantolin-ui/recipe/folder_files.h"

namespace vantolin::ui {

namespace {

// Turns paths into opened images, models, clips and scenes, logging each failure. open_paths tries
// the paths one at a time; open_one_path sorts out archives, folders and scene files, which go to
// the scene opener by path, and reads the rest for open_read_file. That function sends image bytes
// to the image opener and GLB bytes to open_glb, which chooses between the clip and model openers.
// The opening itself is done by the functions in app.openers, and the shown tab follows what was
// opened.
std::string display_name(const std::filesystem::path& path) {
  const std::string name = path.filename().string();
  // A path ending in a separator has no file name, so the whole path is shown instead.
  return name.empty() ? path.string() : name;
}

void log_error(App& app, std::string text) { app.log.push(core::LogLevel::Error, std::move(text)); }

// Fewer folders first, then byte order.
bool scene_candidate_order(const std::string& a, const std::string& b) {
  // "b/scene.json" has one slash and comes before "a/x/scene.json" with two; at equal depth the
  // text decides, so the choice does not depend on listing order.
  const auto depth_a = std::count(a.begin(), a.end(), '/');
  const auto depth_b = std::count(b.begin(), b.end(), '/');
  return depth_a != depth_b ? depth_a < depth_b : a < b;
}

// An opened archive, or a folder named like one: the scene bundle in it.
bool open_archive_scene(App& app, Host& host, const std::filesystem::path& path, const std::string& name) {
  auto files = list_folder_files(host, path);
  if (!files) {
    log_error(app, name + ": " + files.error());
    return false;
  }
  std::vector<std::string> candidates;
  // The slash in the suffix keeps names such as "myscene.json" out. This match is case-sensitive,
  // unlike the .qesh one below.
  for (const std::string& file : *files)
    if (file == "scene.json" || file.ends_with("/scene.json")) candidates.push_back(file);
  std::filesystem::path target;
  if (candidates.empty()) {
    // Tried only when there is no scene.json; the first match in listing order is taken.
    auto qesh = std::find_if(files->begin(), files->end(), [](const std::string& file) {
      return file.size() > 4 && core::ascii_lower(file).ends_with(".qesh");
    });
    if (qesh == files->end()) {
      log_error(app, name + " has no scene.json and no .qesh — it is not a packed scene bundle.");
      return false;
    }
    target = path / *qesh;
  } else {
    std::sort(candidates.begin(), candidates.end(), scene_candidate_order);
    if (candidates.size() >= 2) {
      std::string others;
      for (std::size_t i = 1; i < candidates.size(); ++i) others += (i > 1 ? ", " : "") + candidates[i];
      app.log.push(core::LogLevel::Warning, name + " holds " + std::to_string(candidates.size()) + " scenes; opening " +
                                                candidates.front() + ". Not opened: " + others);
    }
    // The opener gets the folder that holds scene.json, not the file: "a/b/scene.json" gives "a/b"
    // inside the archive, and a scene.json at the top gives the archive path itself.
    const std::size_t slash = candidates.front().rfind('/');
    target = slash == std::string::npos ? path : path / candidates.front().substr(0, slash);
  }
  // The tab changes before the opener runs and stays changed if it returns false; images, models
  // and clips switch only on success.
  app.workspace = app.openers.scene_tab;
  return app.openers.scene(app, host, target);
}

// The text of the last error line, without the leading file name.
std::string mesh_failure_reason(const core::MessageLog& lines, const std::string& name) {
  // Later errors replace earlier ones, and this text remains when no error was logged. The name is
  // cut off because the caller's warning already begins with it: "a.glb: bad header" becomes "bad
  // header".
  std::string reason = "it could not be read";
  for (const core::LogEntry& entry : lines)
    if (entry.level == core::LogLevel::Error) reason = entry.text;
  if (reason.starts_with(name + ": ")) reason.erase(0, name.size() + 2);
  else if (reason.starts_with(name + " ")) reason.erase(0, name.size() + 1);
  return reason;
}

// A file with animation channels opens as a clip first and, if it has meshes, as a model too. Any
// other file goes to the model opener, including bytes the probe did not accept as a GLB. If the
// clip fails, the model is not tried.
bool open_glb(App& app, Host& host, const std::filesystem::path& path, const std::string& name, Bytes bytes) {
  bool opened = false;
  const std::optional<GlbSummary> probe = app.openers.probe_glb(bytes);
  if (probe && probe->has_animation_channels) {
    if (auto clip = app.openers.clip(app, bytes, name, path); !clip) {
      log_error(app, name + ": " + clip.error());
    } else {
      opened = true;
      app.workspace = app.openers.clip_tab;
      if (probe->mesh_count > 0) {
        // A separate log, so the model's lines can be held back until the outcome is known:
        // success passes them all on, failure shrinks them to one warning. The clip is already
        // open, so the result stays true.
        core::MessageLog lines;
        if (app.openers.model(app, bytes, name, path, lines)) {
          for (const core::LogEntry& entry : lines) app.log.push(entry.level, entry.text);
          app.log.push(core::LogLevel::Info, name +
                                                 ": its mesh and textures are in Models too — exporting from either "
                                                 "writes one file with the mesh, texture and animation results");
        } else {
          app.log.push(core::LogLevel::Warning,
                       name + ": its mesh did not open in Models — " + mesh_failure_reason(lines, name));
        }
      }
    }
  } else if (app.openers.model(app, std::move(bytes), name, path, app.log)) {
    opened = true;
    app.workspace = app.openers.model_tab;
  }
  // Must follow the openers, since recipes apply to what was just opened. It also runs when
  // opening failed.
  app.openers.recipe_file(app, host, path);
  return opened;
}

// One path: true when it opened; every failure is logged.
bool open_one_path(App& app, Host& host, const std::filesystem::path& path) {
  const std::string name = display_name(path);
  // Archives are tested first, because the host presents a readable one as a folder and the folder
  // test below would take it for a plain scene folder. An archive name that is not a folder to the
  // host therefore means it could not be read.
  if (is_archive_name(path.filename().string())) {
    if (!host.is_dir(path)) {
      const std::string reason = host.archive_error(path).value_or("it is not an archive that could be read");
      log_error(app, name + " could not be opened: " + reason);
      return false;
    }
    return open_archive_scene(app, host, path, name);
  }
  if (host.is_dir(path)) {
    app.workspace = app.openers.scene_tab;
    return app.openers.scene(app, host, path);
  }
  // Classifying before reading means an unsupported file is refused without loading its contents.
  const std::optional<FileKind> kind = file_kind(path.filename().string());
  if (!kind) {
    log_error(app,
              name + " is not a file Vantolin opens — PNG, TGA, JPEG, WebP, .zorb, .glb, a scene or a .zip of one.");
    return false;
  }
  if (*kind == FileKind::Scene) {
    app.workspace = app.openers.scene_tab;
    return app.openers.scene(app, host, path);
  }
  // A failed read is passed on as it is; open_read_file logs it.
  return open_read_file(app, host, path, host.read_file(path));
}

}  // namespace

bool open_read_file(App& app, Host& host, const std::filesystem::path& path, core::Result<Bytes> bytes) {
  const std::string name = display_name(path);
  // Classified again because callers may come here directly with bytes. Scenes are refused, as
  // they are opened by path and not from bytes.
  const std::optional<FileKind> kind = file_kind(path.filename().string());
  if (!kind || *kind == FileKind::Scene) {
    log_error(app,
              name + " is not a file Vantolin opens — PNG, TGA, JPEG, WebP, .zorb, .glb, a scene or a .zip of one.");
    return false;
  }
  if (*kind == FileKind::Image) {
    bool opened = false;
    if (!bytes) {
      log_error(app, "Could not read " + path.string() + ": " + bytes.error());
    } else if (app.openers.image(app, name, path, std::make_shared<const Bytes>(std::move(*bytes)))) {
      app.workspace = app.openers.image_tab;
      opened = true;
    }
    app.openers.recipe_file(app, host, path);
    return opened;
  }
  if (!bytes) {
    log_error(app, "Couldn't read " + name + ": " + bytes.error());
    app.openers.recipe_file(app, host, path);
    return false;
  }
  return open_glb(app, host, path, name, std::move(*bytes));
}

// The test ignores case: "Scene.JSON" is a scene and "a.JPEG" an image, while "notes.json" is
// nothing. A .zip gives none as well, so archives have to be recognised before this is asked.
std::optional<FileKind> file_kind(std::string_view file_name) {
  const std::string name = core::ascii_lower(file_name);
  if (name == "scene.json") return FileKind::Scene;
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos) return std::nullopt;
  const std::string ext = name.substr(dot + 1);
  // Every extension listed below has three or four letters; adding a longer or shorter one means
  // widening this range too.
  if (ext.size() < 3 || ext.size() > 4) return std::nullopt;
  for (const char* image : {"png", "tga", "jpg", "jpeg", "webp", "zorb", "hdr", "exr"})
    if (ext == image) return FileKind::Image;
  if (ext == "glb") return FileKind::Model;
  if (ext == "qesh") return FileKind::Scene;
  return std::nullopt;
}

std::size_t open_paths(App& app, Host& host, std::span<const std::filesystem::path> paths) {
  std::size_t opened = 0;
  for (const std::filesystem::path& path : paths) {
    // A file may need more memory than is left: that file fails, the program and the other paths go on.
    core::forget_memory_need();
    // Only running out of memory is caught; another exception would leave the loop with the
    // remaining paths untried.
    try {
      if (open_one_path(app, host, path)) ++opened;
    } catch (const std::bad_alloc&) {
      log_error(app, out_of_memory_text(display_name(path)));
    }
  }
  return opened;
}

std::string out_of_memory_text(std::string_view name) {
  return std::string(name) + " could not be opened: " + core::out_of_memory_reason() + ".";
}

}  // namespace vantolin::ui
