// Fuzz input read as bundle files held in memory: scene.json, then files "name\n" + bytes between "\0\0" marks.
#pragma once

#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "vantolin-core/model/scene/bundle.h"

namespace vantolin::core::fuzzing {

// Files held in memory; asking for a path that could leave the bundle aborts the run.
class MemoryReader final : public BundleReader {
 public:
  std::map<std::string, BundleBytes> files;
  Result<BundleBytes> read(std::string_view path) const override {
    if (!is_bundle_relative_path(path)) std::abort();
    auto it = files.find(std::string(path));
    if (it == files.end()) return fail("ENOENT: " + std::string(path));
    return it->second;
  }
};

// Up to 64 pieces; returns the names in input order.
inline std::vector<std::string> cut_bundle_input(std::string_view input, std::map<std::string, BundleBytes>& files) {
  const std::string_view mark("\0\0", 2);
  std::vector<std::string> names;
  std::size_t start = 0;
  for (int part = 0; start <= input.size() && part < 64; ++part) {
    std::size_t end = input.find(mark, start);
    if (end == std::string_view::npos) end = input.size();
    std::string_view piece = input.substr(start, end - start);
    std::string name = "scene.json";
    if (part > 0) {
      const std::size_t nl = piece.find('\n');
      name = std::string(piece.substr(0, nl));
      piece = nl == std::string_view::npos ? std::string_view() : piece.substr(nl + 1);
    }
    files[name] = BundleBytes(piece.begin(), piece.end());
    names.push_back(name);
    start = end + mark.size();
  }
  return names;
}

}  // namespace vantolin::core::fuzzing
