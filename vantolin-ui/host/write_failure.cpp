// The one wording of a write that failed.
#include "vantolin-ui/host/write_failure.h"

namespace vantolin::ui {

std::string could_not_write(const std::filesystem::path& path, std::string_view why) {
  return "could not write " + path.string() + ": " + std::string(why);
}

}  // namespace vantolin::ui
