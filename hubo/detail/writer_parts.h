// The pieces of the HUBO writer, each appending one part of the file.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "hubo/model.h"

namespace hubo::detail {

// Strings in order of first appearance, each stored once.
class StringTable {
 public:
  uint32_t intern(std::string_view s);
  uint32_t index_of(std::string_view s) const { return index_.at(s); }
  std::span<const std::string_view> strings() const { return strings_; }

 private:
  std::vector<std::string_view> strings_;
  std::unordered_map<std::string_view, uint32_t> index_;
};

// Appends one mesh record to the file so far (padding is counted from the file's start).
Result<void> write_mesh(const HuboMesh& mesh, const StringTable& strings, std::vector<uint8_t>& out);

void write_skin(std::span<const HuboBone> skin, const StringTable& strings, std::vector<uint8_t>& out);
Result<void> write_images(std::span<const HuboImage> images, std::vector<uint8_t>& out);

}  // namespace hubo::detail
