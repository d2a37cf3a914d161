// Animation clips of a glTF binary file: tracks of 64-bit key times and values, and their summaries.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "vantolin-core/model/anim/accessor.h"
#include "vantolin-core/model/anim/glb.h"
#include "foundation/result.h"
#include "vantolin-core/common/json/json.h"

namespace vantolin::core {

// How a sampler interpolates between keys; `Other` keeps any other text as written.
struct Interpolation {
  struct Linear {};
  struct Step {};
  struct CubicSpline {};  // each key holds an in-tangent, a value and an out-tangent
  struct Other {
    std::string text;
  };
  std::variant<Linear, Step, CubicSpline, Other> kind;

  bool is_cubic() const { return std::holds_alternative<CubicSpline>(kind); }
  // "LINEAR", "STEP", "CUBICSPLINE" or the text of `Other`.
  std::string_view word() const;
  friend bool operator==(const Interpolation&, const Interpolation&);
};

// What a channel animates; names match exactly and case-sensitively.
struct TargetPath {
  struct Translation {};
  struct Rotation {};
  struct Scale {};
  struct Weights {};
  struct Other {
    std::string text;
  };
  std::variant<Translation, Rotation, Scale, Weights, Other> kind;

  template <class T>
  bool is() const {
    return std::holds_alternative<T>(kind);
  }
  // "translation", "rotation", "scale", "weights" or the text of `Other`.
  std::string_view word() const;
  friend bool operator==(const TargetPath&, const TargetPath&);
};

// One track.
struct AnimChannel {
  std::string node_name;       // the target node's string "name", else "node_{index}"
  std::vector<double> times;   // one per key
  std::vector<double> values;  // key after key; cubic keys hold in-tangent, value, out-tangent
  Interpolation interpolation;
  TargetPath path;
  std::uint64_t node = 0;          // the target index as written, not checked against the nodes
  std::uint64_t components = 0;    // numbers per key part
  std::uint64_t source_bytes = 0;  // input and output accessor sizes in the file
  bool changed_by_fix = false;
  bool quantized = false;  // rotations to be stored as normalised 16-bit values
};

// One animation.
struct AnimClip {
  std::string name;
  std::vector<AnimChannel> channels;  // in file order, skipped channels left out
  JsonValue source;                   // the animation object as read
};

struct ClipFile {
  JsonObject root;
  std::vector<std::uint8_t> bin;
  std::uint64_t glb_length = 0;
  std::vector<AnimClip> clips;
  bool has_meshes = false;  // a non-empty "meshes" array
  bool has_skins = false;   // a non-empty "skins" array
};

struct ClipSummary {
  std::string name;
  double duration = 0;  // seconds: the largest last key time (NaN sticks)
  std::uint64_t channel_count = 0;
  std::uint64_t key_count = 0;
};

struct ClipFileSummary {
  std::vector<ClipSummary> clips;
  std::vector<std::string> node_names;  // distinct, in first-seen order
  bool has_meshes = false;
  bool has_skins = false;
};

// Every animation of a GLB, decoded with JavaScript's conversions; one message on the first fault.
Result<ClipFile> read_clips(std::span<const std::uint8_t> glb, const ClipReadLimits& limits = {});

Result<ClipFileSummary> summarize_clips(std::span<const std::uint8_t> glb, const ClipReadLimits& limits = {});

// The string "name" of node `index` of the root's "nodes"; none otherwise.
std::optional<std::string> node_name_at(const JsonObject& root, std::uint64_t index);

Interpolation parse_interpolation(std::string_view text);
TargetPath parse_target_path(std::string_view text);

}  // namespace vantolin::core
