// Opening a .glb in Models: inspected, refused with its reason or added as a model, Draco decoded
// once for "Before", its colour textures opened in Images and its preview asked of the worker.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "vantolin-core/common/log.h"
#include "vantolin-core/image/encode/codecs.h"
#include "vantolin-ui/images/workspace.h"
#include "vantolin-ui/models/workspace.h"

namespace vantolin::ui {

// "{length}:{FNV-1a 32-bit hash, 8 lower-case hex digits}"; a clip of the same file has the same key.
std::string content_key(std::span<const std::uint8_t> bytes);

// 1234567 as "1,234,567".
std::string digits_with_commas(std::uint64_t n);

// True when the model was added; every refusal is one error line and leaves nothing behind.
bool open_model_glb(ModelsWorkspace& models, const std::string& name, std::optional<std::string> path,
                    std::vector<std::uint8_t> bytes, ImagesWorkspace& images, const core::ImageCodecs& codecs,
                    core::MessageLog& log);

bool add_model(ModelsWorkspace& models, const std::string& name, std::optional<std::string> path,
               std::vector<std::uint8_t> bytes, ImagesWorkspace& images, const core::ImageCodecs& codecs,
               core::MessageLog& log);

}  // namespace vantolin::ui
