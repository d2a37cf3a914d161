// Opening paths in the workspace that handles each: images, models, clips and scenes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

namespace vantolin::ui {

struct App;
class Host;
enum class Workspace : std::uint8_t;

// The workspace a file name belongs to by its name alone: Images, Models or Scenes.
std::optional<Workspace> workspace_for_path(std::string_view file_name);

// Opens each path in turn; every failure goes to the log. Returns how many opened.
std::size_t open_paths(App& app, Host& host, std::span<const std::filesystem::path> paths);

}  // namespace vantolin::ui
