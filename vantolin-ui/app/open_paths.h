// Opening paths in the workspace that handles each: images, models, clips and scenes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "vantolin-ui/host/file_system.h"

namespace vantolin::ui {

struct App;
class Host;
// What the openers open: an image, a GLB (a model, a clip or both) or a scene.
enum class FileKind { Image, Model, Scene };

// The kind of file a name is by the name alone; none: not a file Vantolin opens.
std::optional<FileKind> file_kind(std::string_view file_name);

// Opens each path in turn; every failure goes to the log, running out of memory too. Returns how
// many opened.
std::size_t open_paths(App& app, Host& host, std::span<const std::filesystem::path> paths);

// A file already read, by the name of its path: Images or Models, as `open_paths` opens it. Bytes
// that are a failure are logged as a file that could not be read.
bool open_read_file(App& app, Host& host, const std::filesystem::path& path, core::Result<Bytes> bytes);

// "{name} could not be opened: there is not enough free memory (it needs about 1.00 GB)."
std::string out_of_memory_text(std::string_view name);

}  // namespace vantolin::ui
