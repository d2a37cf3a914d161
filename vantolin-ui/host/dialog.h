// Dialog requests and their replies, and what each dialog shows.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "vantolin-core/image/image_source.h"

namespace vantolin::ui {

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;  // without dots, e.g. "png"
  bool operator==(const FileFilter&) const = default;
};

namespace dialog {
struct Open {};
struct SaveImage {
  std::string file_name;
  std::uint64_t id = 0;
  core::ImageFormat format = core::ImageFormat::Png;
};
struct PickFolder {
  std::string title;
  std::uint64_t id = 0;
};
struct SaveFile {
  std::string title;
  std::string file_name;
  std::vector<FileFilter> filters;
  std::uint64_t id = 0;
};
struct PickFile {
  std::string title;
  std::vector<FileFilter> filters;
  std::uint64_t id = 0;
};
struct PickFiles {
  std::string title;
  std::vector<FileFilter> filters;
  std::uint64_t id = 0;
};
struct Confirm {
  std::string title;
  std::string message;
  std::string detail;
  std::string confirm_label;
  std::uint64_t id = 0;
  std::string other_label;  // a third answer besides the confirm button and "Cancel"; none when empty
};

struct Opened {
  std::vector<std::filesystem::path> paths;  // empty when cancelled
  bool operator==(const Opened&) const = default;
};
struct SavePicked {
  std::uint64_t id = 0;
  std::optional<std::filesystem::path> path;
  bool operator==(const SavePicked&) const = default;
};
struct FolderPicked {
  std::uint64_t id = 0;
  std::optional<std::filesystem::path> path;
  bool operator==(const FolderPicked&) const = default;
};
struct FilePicked {
  std::uint64_t id = 0;
  std::optional<std::filesystem::path> path;
  bool operator==(const FilePicked&) const = default;
};
struct FilesPicked {
  std::uint64_t id = 0;
  std::vector<std::filesystem::path> paths;
  bool operator==(const FilesPicked&) const = default;
};
struct Confirmed {
  std::uint64_t id = 0;
  bool yes = false;
  bool other = false;  // the third answer (`Confirm::other_label`) was chosen
  bool operator==(const Confirmed&) const = default;
};
}  // namespace dialog

using DialogRequest = std::variant<dialog::Open, dialog::SaveImage, dialog::PickFolder, dialog::SaveFile,
                                   dialog::PickFile, dialog::PickFiles, dialog::Confirm>;
// The variant's index is the reply's kind (0 to 5).
using DialogReply = std::variant<dialog::Opened, dialog::SavePicked, dialog::FolderPicked, dialog::FilePicked,
                                 dialog::FilesPicked, dialog::Confirmed>;

// A dialog as any native service would show it.
struct DialogSpec {
  enum class Kind { OpenFiles, OpenFile, SaveFile, PickFolder, Confirm };
  Kind kind = Kind::OpenFiles;
  std::optional<std::string> title;      // nothing: the service's default title
  std::optional<std::string> file_name;  // the suggested name of a save
  std::vector<FileFilter> filters;       // in the order shown
  std::string text;                      // a confirmation's text
  std::string confirm_label;             // a confirmation's yes button; the other is "Cancel"
  std::string other_label;               // a confirmation's third button, when not empty
};

DialogSpec dialog_spec(const DialogRequest& request);

// The reply a request gets when its dialog is cancelled or cannot be shown.
DialogReply cancelled_reply(const DialogRequest& request);

// The reply carrying what the user chose: paths for file dialogs (one for single choices),
// `confirmed` for a confirmation, or `other` for its third button.
DialogReply answered_reply(const DialogRequest& request, std::vector<std::filesystem::path> paths, bool confirmed,
                           bool other = false);

}  // namespace vantolin::ui
