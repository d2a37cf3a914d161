// A one-mesh scene bundle around a lone QESH model, and the id helpers every bundle producer uses.
#pragma once

#include <initializer_list>
#include <set>
#include <string>
#include <string_view>

#include "qesh/model.h"

namespace vantolin::core {

// Everything after the last separator of the first line (the whole text when none is there).
std::string_view after_last_separator(std::string_view text, std::string_view separators);
// Lower-cased, runs of anything but a-z0-9 turned into one '_', at most 48 bytes; may be empty.
std::string sanitize_bundle_name(std::string_view name);
// `candidate`, or "{candidate}_{n}" from n = 2 up, whichever is free; the result joins `used`.
std::string unique_bundle_name(const std::string& candidate, std::set<std::string>& used);

// The scene.json text of a bundle holding `model` as its one mesh, stored as `file_name`.
std::string bundle_from_model(std::string_view file_name, const qesh::QeshModel& model,
                              std::string_view generator_version, std::string_view exported_at);

}  // namespace vantolin::core
