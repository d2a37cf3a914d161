// The SDF alpha plane after the stages: resampled to the resized size when it came at another,
// cropped with the image, described, and turned into the image's alpha.
#include "vantolin-core/image/pipeline/sdf_alpha.h"

#include <algorithm>

namespace vantolin::core::pipeline_detail {

namespace {

// Fits the run's SDF plane to the final image and turns its levels into alpha that is either 0 or
// 255. The fit works on a copy of the shared plane, resamples it to the resized size, then crops
// it and words a note about what was done. The crop mask and the final alpha use the same
// half-range threshold, so the automatic crop sees the same edge as the finished image.
std::string size_text(std::uint64_t w, std::uint64_t h) { return std::to_string(w) + "×" + std::to_string(h); }

std::string channel_word(SdfChannel channel) {
  switch (channel) {
    case SdfChannel::Alpha: return "alpha";
    case SdfChannel::Red: return "red";
    case SdfChannel::Green: return "green";
    case SdfChannel::Blue: return "blue";
    case SdfChannel::Luma: return "luma";
  }
  return "alpha";
}

// The first level of the upper half: 1 of 0..1 for one bit, 2 of 0..3 for two and 4 of 0..7 for
// three.
std::uint8_t upper_half(std::uint8_t bits) { return std::uint8_t(1u << (std::clamp<std::uint8_t>(bits, 1, 3) - 1)); }

}  // namespace

PlaneFit fit_sdf_plane(const SdfPlaneRun& run, std::uint64_t rw, std::uint64_t rh, const CropBox& crop,
                       std::uint64_t fw, std::uint64_t fh) {
  PlaneFit fit;
  // Returns before the plane is touched, with a note but no plane, so the caller keeps the image's
  // own alpha.
  if (run.opaque) {
    fit.note = std::string("SDF alpha plane ") + (run.made ? "not made" : "dropped") +
               ": alpha mode Opaque flattens the image";
    return fit;
  }
  zorb::SdfPlane p = *run.plane;
  const bool resampled = run.width != rw || run.height != rh;
  if (resampled) {
    // Resampling comes before cropping because the crop box is measured in resized pixels.
    p = p.resample_nearest(std::uint32_t(run.width), std::uint32_t(run.height), std::uint32_t(rw), std::uint32_t(rh));
  }
  // A box that covers the whole image does not count as a crop, so the note does not mention one.
  const bool cropped =
      crop.state != CropState::Off && !(crop.x == 0 && crop.y == 0 && crop.width == rw && crop.height == rh);
  if (cropped) {
    p = p.crop(std::uint32_t(rw), std::uint32_t(crop.x), std::uint32_t(crop.y), std::uint32_t(crop.width),
               std::uint32_t(crop.height));
  }
  const std::string tail = " — its levels were authored for the old texel size; regenerate it for a true edge";
  if (run.made) {
    std::string note = "SDF alpha plane generated at " + size_text(rw, rh) + " from the source's " +
                       channel_word(run.channel) + ", " + std::to_string(1u << p.bits) + " levels";
    if (cropped) note += ", cropped with the image to " + size_text(fw, fh);
    if (!run.field_notes.empty()) {
      note += " (";
      for (std::size_t i = 0; i < run.field_notes.size(); ++i) note += (i ? "; " : "") + run.field_notes[i];
      note += ")";
    }
    fit.note = std::move(note);
  } else if (!resampled) {
    if (cropped) fit.note = "SDF alpha plane cropped with the image to " + size_text(fw, fh);
  } else if (cropped) {
    fit.note = "SDF alpha plane resampled nearest from " + size_text(run.width, run.height) + " and cropped to " +
               size_text(fw, fh) + tail;
  } else {
    fit.note = "SDF alpha plane resampled nearest from " + size_text(run.width, run.height) + " to " +
               size_text(rw, rh) + tail;
  }
  fit.plane = std::make_shared<const zorb::SdfPlane>(std::move(p));
  return fit;
}

std::vector<std::uint8_t> plane_alpha_mask(const zorb::SdfPlane& plane) {
  const std::uint8_t half = upper_half(plane.bits);
  std::vector<std::uint8_t> mask(plane.levels.size());
  for (std::size_t i = 0; i < mask.size(); ++i) mask[i] = plane.levels[i] >= half ? 255 : 0;
  return mask;
}

std::vector<std::uint8_t> with_plane_alpha(std::span<const std::uint8_t> image, const zorb::SdfPlane& plane) {
  std::vector<std::uint8_t> out(image.begin(), image.end());
  const std::uint8_t half = upper_half(plane.bits);
  // Pixels beyond the last level keep the alpha they had.
  const std::size_t n = std::min(out.size() / 4, plane.levels.size());
  for (std::size_t i = 0; i < n; ++i) out[i * 4 + 3] = plane.levels[i] >= half ? 255 : 0;
  return out;
}

}  // namespace vantolin::core::pipeline_detail
