// Saved scene bundles built in tests from scene.json text and named file contents.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "vantolin-core/common/json/json_reader.h"
#include "vantolin-core/model/scene/saved_bundle.h"

namespace vantolin::core::testing {

inline std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }
inline std::string text_of(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

inline SavedBundle saved_bundle(std::string name, std::string_view scene,
                                std::initializer_list<std::pair<const char*, const char*>> files = {}) {
  SavedBundle b{std::move(name), {}};
  b.files["scene.json"] = bytes_of(scene);
  for (const auto& [path, content] : files) b.files[path] = bytes_of(content);
  return b;
}

// The parsed scene.json of a result's files.
inline JsonObject scene_of(const SceneFiles& files) {
  auto parsed = parse_json(text_of(files.at("scene.json")));
  return parsed.ok() && parsed.value().value.if_object() ? *parsed.value().value.if_object() : JsonObject{};
}

}  // namespace vantolin::core::testing
