// A scratch folder for the files a benchmark hands to a tool, removed when the program ends.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

namespace vantolin::bench {

class ScratchDir {
 public:
  // Under the temporary folder, named for the benchmark and this process.
  explicit ScratchDir(const std::string& name)
      : path_(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(path_);
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The bytes of the files in `folder` with the extension `extension` (".png"), for a tool's output size.
inline double folder_bytes(const std::filesystem::path& folder, const std::string& extension) {
  std::uintmax_t total = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.is_regular_file() && entry.path().extension() == extension) total += entry.file_size();
  return double(total);
}

}  // namespace vantolin::bench
