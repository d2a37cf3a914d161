// The byte layout of a written animation GLB: compact bufferViews, clip accessors, the container.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "vantolin-core/model/anim/clip.h"
#include "foundation/result.h"
#include "vantolin-core/common/json/json.h"

namespace vantolin::core {

// One clip to write, in output order.
struct ClipToWrite {
  std::string name;  // written also when empty
  std::vector<AnimChannel> channels;
  std::optional<JsonValue> source;  // the animation it came from; only its "extras" is kept
};

// The new BIN chunk, laid out before it is filled: its length and where each piece comes from.
// Padding and view tails past the source's end are zeros. Copies from the source BIN are made
// only when the bytes are asked for, so a view claiming any size costs no memory until the
// file's length has been checked; the source BIN must outlive the layout. Values are encoded
// as they are appended.
class AnimBin {
 public:
  std::uint64_t size() const { return size_; }
  void pad_to_4();
  // `length` bytes: the source's from `offset` as far as it goes, then zeros.
  void append_source(std::span<const std::uint8_t> source, std::uint64_t offset, std::uint64_t length);
  // Each value as a little-endian float, or as a normalised 16-bit integer.
  void append_values(std::span<const double> values, bool normalized_short);
  // Fills `out`, size() zeroed bytes.
  void write_to(std::span<std::uint8_t> out) const;
  std::vector<std::uint8_t> bytes() const;

 private:
  struct Piece {
    std::uint64_t at = 0;
    std::span<const std::uint8_t> source;  // empty: `length` encoded bytes from `encoded_offset`
    std::uint64_t encoded_offset = 0;
    std::uint64_t length = 0;
  };
  std::vector<Piece> pieces_;
  std::vector<std::uint8_t> encoded_;
  std::uint64_t size_ = 0;  // saturates at the largest 64-bit count
};

struct CompactViews {
  AnimBin bin;
  JsonArray buffer_views;
};

// Copies every bufferView the document still names, once each and in their order, and renumbers
// the "bufferView" members of `root` in place (its "bufferViews" is left for the caller).
Result<CompactViews> compact_buffer_views(JsonObject& root, std::span<const std::uint8_t> source_bin);

// Where the clips' accessors go: region start, the animation view's index, the accessor base.
struct AccessorContext {
  std::uint64_t region_start = 0;
  std::uint64_t view_index = 0;
  std::uint64_t base = 0;
  JsonArray accessors;
};

// Appends one accessor's values (width values per element) and its accessor object; gives its index.
Result<std::uint64_t> append_anim_accessor(AnimBin& bin, AccessorContext& context, std::span<const double> values,
                                           std::uint64_t width, bool normalized, bool with_min_max);

struct ClipAnimations {
  JsonArray animations;
  JsonArray accessors;
};

// Writes every channel's key times (shared between equal ones) and values after the BIN, adds
// the animation data view to `views`, and builds the animation objects.
Result<ClipAnimations> write_clip_animations(std::span<const ClipToWrite> clips, AnimBin& bin, JsonArray& views,
                                             std::uint64_t base);

// The largest file the container's 32-bit length fields describe.
inline constexpr std::uint64_t kGlbMaxBytes = 0xFFFFFFFFu;

// The GLB of a JSON root and a BIN: the JSON chunk padded with spaces, the BIN chunk (only when
// not empty) with zeros. Fails when the file would pass `max_bytes`.
Result<std::vector<std::uint8_t>> pack_anim_glb(const JsonObject& root, const AnimBin& bin,
                                                std::uint64_t max_bytes = kGlbMaxBytes);

}  // namespace vantolin::core
