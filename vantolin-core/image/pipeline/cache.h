// The per-image cache of the image pipeline: the source, its planes and maps, and each stage's
// last key and result.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "vantolin-core/image/quantize/metric.h"
#include "vantolin-core/image/resample/plane.h"
#include "zorb/zorb.h"

namespace vantolin::core {

// Stage results are shared read-only; a stage that passes its input on shares the same buffer.
using SharedBytes = std::shared_ptr<const std::vector<std::uint8_t>>;
using SharedSdfPlane = std::shared_ptr<const zorb::SdfPlane>;

// Seconds from any monotonic start; only stage timings read it.
using PipelineClock = std::function<double()>;
// The clock of throw-away caches: always 0.
double zero_clock();

// A palette as the palette and saturate stages keep it.
struct StagePalette {
  std::vector<std::uint8_t> palette;  // four bytes per entry
  bool has_transparent = false;
  std::uint32_t transparent_index = 0;

  bool operator==(const StagePalette&) const = default;
};

enum class CropState : std::uint8_t { Found, Empty, Off };

// Empty: automatic crop found nothing above the threshold, so the box is the whole image.
// Off: crop is disabled and the other fields mean nothing.
struct CropBox {
  std::uint64_t x = 0;
  std::uint64_t y = 0;
  std::uint64_t width = 0;
  std::uint64_t height = 0;
  std::uint64_t image_width = 0;
  std::uint64_t image_height = 0;
  CropState state = CropState::Off;

  bool operator==(const CropBox&) const = default;
};

// One per open image, used by one thread at a time. Only run_image_pipeline and the two setters
// change it; the caller reads it. When the source pixels change, make a new cache.
struct PipelineCache {
  // `source` holds width × height RGBA8 pixels, rows from the top.
  PipelineCache(std::vector<std::uint8_t> source, std::uint64_t width, std::uint64_t height,
                PipelineClock clock = zero_clock);
  // The same over pixels that are already shared, without copying them.
  PipelineCache(SharedBytes source, std::uint64_t width, std::uint64_t height, PipelineClock clock = zero_clock);

  // Kept only with one level per source pixel and 1–3 bits; drops the working result and the
  // resized key so that the next run rebuilds both.
  void set_source_sdf_plane(std::optional<zorb::SdfPlane> plane);
  // The AO plane (and the zenith plane) only with one byte per source pixel each, with the label
  // of the bake; otherwise none of the three. Clears no key: the working key carries the label.
  void set_baked_maps(std::optional<std::vector<std::uint8_t>> ao, std::span<const std::uint8_t> label,
                      std::optional<std::vector<std::uint8_t>> zenith);

  SharedBytes source;
  std::uint64_t width = 0;
  std::uint64_t height = 0;
  PipelineClock clock;
  SharedSdfPlane source_plane;
  SharedBytes opaque_source;  // the source with alpha 255, made once when a plane is first used
  std::string bake_label;     // bytes naming the bake of the two maps; empty without them
  std::optional<std::vector<std::uint8_t>> ao_plane;
  std::optional<std::vector<std::uint8_t>> zenith_plane;

  // Each slot: the key of its last run (none until it runs or after it is cleared) and its result.
  struct SdfSlot {
    std::optional<std::string> key;
    SharedSdfPlane plane;  // at the working size
    std::vector<std::string> notes;
  } sdf;
  struct WorkingSlot {
    std::optional<std::string> key = std::string();
    SharedBytes pixels;  // RGBA8 at the source size: the source itself unless channels or maps change it
  } working;
  struct ResampleSlot {
    std::optional<std::string> key;
    SharedPlane main;    // at the working size; none when that is the source size
    SharedPlane second;  // the radial Lanczos result, when there is one
    bool prefiltered = false;
  } resample;
  struct ResizedSlot {
    std::optional<std::string> key;
    SharedBytes image;
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    // One byte per pixel, before the alpha settings; empty when it is the image's own alpha.
    std::vector<std::uint8_t> alpha_mask;
  } resized;
  struct CropSlot {
    std::optional<std::string> key;
    SharedBytes image;
    CropBox box;
    std::uint64_t width = 0;  // the final size
    std::uint64_t height = 0;
  } crop;
  struct AdjustSlot {
    std::optional<std::string> key;
    SharedBytes image;
  } adjust;
  struct PaletteSlot {
    std::optional<std::string> key;
    std::optional<StagePalette> palette;
    std::uint64_t colour_count = 0;
    bool coarse = false;
  } palette;
  struct SaturateSlot {
    std::optional<std::string> key;
    std::optional<StagePalette> palette;
  } saturate;
  struct MatchSlot {
    std::optional<std::string> key;
    SharedBytes indices;  // one per final pixel, when there is a palette
  } match;
  // The metric points of the adjusted image the dithers read, keyed by the adjust key and the
  // palette space of the last dither; kept from the second dither of the same pixels on.
  struct PointsSlot {
    std::optional<std::string> key;
    std::shared_ptr<const std::vector<MetricPoint>> points;
  } points;
  struct ExpandSlot {
    std::optional<std::string> key;
    SharedBytes image;
  } expand;
};

}  // namespace vantolin::core
