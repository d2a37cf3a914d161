// Animations as the preview plays them, and the node names a rig offers.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "vantolin-core/model/anim/clip.h"

namespace vantolin::ui {

struct PreviewTrack {
  std::string node_name;  // empty when the target node has none
  std::vector<double> times;
  std::vector<double> values;
  std::string path;  // "translation", "rotation", "scale", "weights" or the file's word
  std::uint64_t node = 0;
  std::uint64_t components = 0;
  std::uint8_t interpolation = 0;  // 0 linear (and any other word), 1 step, 2 cubic spline
};

struct PreviewClip {
  std::string name;
  std::vector<PreviewTrack> tracks;
  double duration = 0;  // the largest last key time; NaN last times are ignored
};

using SharedPreviewClips = std::shared_ptr<const std::vector<PreviewClip>>;

// Keys rounded through 32-bit floats, as the file stores them.
std::vector<PreviewClip> preview_clips_from(const core::ClipFile& file);

struct NodeNames {
  std::set<std::string> names;  // the non-empty ones, byte order
  std::uint64_t count = 0;      // every node, named or not
};

// Nothing for a GLB that cannot be split or parsed.
NodeNames gltf_node_names(std::span<const std::uint8_t> glb);

}  // namespace vantolin::ui
