// The platform services the shell gives the user interface, as far as the commands use them so far.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace vantolin::ui {

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;  // without the dot
};

// A native dialog asked for; the answer arrives on a later frame as a DialogReply.
struct DialogRequest {
  struct SaveFile {
    std::string title;
    std::string file_name;
    std::vector<FileFilter> filters;
    std::uint64_t request_id = 0;
  };
  std::variant<SaveFile> value;
};

// One answered native dialog.
struct DialogReply {
  struct SavePicked {
    std::uint64_t request_id = 0;
    std::optional<std::string> path;  // none when cancelled
  };
  std::variant<SavePicked> value;
};

class Host {
 public:
  virtual ~Host() = default;
  // Shows the dialog; its answer is queued for the next frame, also when cancelled.
  virtual void show_dialog(const DialogRequest& request) = 0;
};

}  // namespace vantolin::ui
