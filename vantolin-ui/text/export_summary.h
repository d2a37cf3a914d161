// The closing line of an export of many files into one folder, and whether it did all it was asked.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vantolin::ui {

struct FolderExportCounts {
  std::uint64_t asked = 0;               // files the export was asked for
  std::uint64_t written = 0;             // files written into the folder
  std::vector<std::string> not_written;  // the reason of each prepared file the folder did not take
};

// "{} written into {}", then "; {} not written — {first reason}" and "; {} not exported — the lines above
// say why" for those never prepared, ended with ".".
std::string folder_export_summary(const FolderExportCounts& counts, const std::filesystem::path& folder);

// When nothing could be prepared, so no folder was asked for: "Nothing was written — none of the {} {}
// could be exported.", with the kind of file as `what` ("model(s)").
std::string nothing_exported_text(std::uint64_t asked, std::string_view what);

}  // namespace vantolin::ui
