// The Images workspace state: open images, their settings groups and the pipeline remote.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "vantolin-core/image_source.h"
#include "vantolin-core/settings/settings.h"
#include "vantolin-ui/worker_jobs.h"

namespace vantolin::ui {

// One `Settings` shared by the images of a group, and whether any of it was changed.
struct SettingsGroup {
  core::Settings settings;
  bool changed = false;
};

// What the reports need of an image's last pipeline result.
struct ImageResult {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool box_prefilter = false;
  core::ImageFormat format = core::ImageFormat::Png;
  bool lossy = false;
  std::optional<std::uint32_t> palette_size;       // an indexed result's colour count
  std::optional<std::uint32_t> transparent_index;  // the entry reserved for full transparency
  std::uint64_t source_colours = 0;                // 0: not counted
  bool colours_bucketed = false;
};

struct ImageEntry {
  std::uint64_t id = 0;
  std::string name;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  SharedBytes file_bytes;
  core::ImageFormat format = core::ImageFormat::Png;
  std::string group = "images";
  bool painted = false;  // the source pixels are those a UV editor painted
  bool busy = false;     // a pipeline job runs for it
  bool rerun = false;    // a new job is due as soon as the running one ends
  std::optional<std::uint64_t> waiting_request;  // a further request queued and not yet sent
  std::optional<ImageResult> result;
  std::uint64_t result_version = 0;  // goes up with every result taken
};

struct ImagesWorkspace {
  explicit ImagesWorkspace(PipelineRemote pipeline);

  std::optional<std::uint64_t> selected;
  std::vector<ImageEntry> images;
  std::map<std::string, SettingsGroup> groups;  // "images" always exists
  bool verbose_timing = false;
  std::uint64_t next_request_id = 1;  // incremented before use: ids up to 2^40 are Images'
  std::optional<std::uint64_t> pending_dialog;
  PipelineRemote remote;
};

// The open image with this id, or none.
const ImageEntry* find_image(const ImagesWorkspace& images, std::uint64_t id);

}  // namespace vantolin::ui
