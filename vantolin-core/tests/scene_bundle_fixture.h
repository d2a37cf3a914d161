// Scene bundles held in memory for tests: a reader over a file map that records every path asked.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "qesh/writer.h"
#include "vantolin-core/model/scene/bundle.h"
#include "zorb/zorb.h"

namespace vantolin::core::testing {

class MemoryBundleReader final : public BundleReader {
 public:
  std::map<std::string, BundleBytes> files;
  mutable std::vector<std::string> asked;

  Result<BundleBytes> read(std::string_view path) const override {
    asked.emplace_back(path);
    auto it = files.find(std::string(path));
    if (it == files.end()) return fail("ENOENT: " + std::string(path));
    return it->second;
  }
  void put(const std::string& path, std::string_view text) { files[path] = BundleBytes(text.begin(), text.end()); }
};

inline BundleBytes empty_qesh() { return qesh::write_qesh(qesh::QeshModel{}).value(); }

// A 1 × 1 texture of one colour.
inline BundleBytes tiny_zorb(std::uint8_t red) {
  const std::vector<std::uint8_t> indices{0};
  const std::vector<std::uint8_t> palette{red, 0, 0, 255};
  return zorb::encodeZorb(indices, palette, 1, 1, std::nullopt).value();
}

}  // namespace vantolin::core::testing
