// The SDF source, the keyed field measurement, the preview and applying settings to the image.
#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include "foundation/siphash.h"
#include "vantolin-core/image/io/image_limits.h"
#include "vantolin-core/image/sdf/sdf_plane.h"
#include "vantolin-core/image/sdf/sdf_texture.h"
#include "vantolin-ui/images/queries.h"
#include "vantolin-ui/images/workspace.h"
#include "vantolin-ui/sdf/workspace.h"

namespace vantolin::ui {

namespace {

constexpr std::uint64_t kMaxPreviewPixels = std::uint64_t{1} << 22;

// Rounds half up and keeps the result within 1 to 4294967295: 2.5 gives 3, 0.3 gives 1, and NaN or
// infinity gives 1. The bounds are tested before the cast, because converting a double that is out
// of range to an integer is undefined.
std::uint32_t working_side(double value) {
  if (!std::isfinite(value)) return 1;
  const double floor = std::floor(value);
  const double rounded = value - floor >= 0.5 ? floor + 1 : floor;
  if (rounded < 1) return 1;
  return rounded >= 4294967295.0 ? 4294967295u : static_cast<std::uint32_t>(rounded);
}

bool has_pixels(const ImageEntry& image) {
  const std::uint64_t w = image.size.width, h = image.size.height;
  // Dividing the byte count avoids the overflow that w * h * 4 could have. A 10×3 image with 120
  // bytes gives 120 / 4 / 10 = 3 full rows and passes; with 119 bytes it gives 2 and fails. The
  // zero tests must come first, since w is a divisor.
  return w != 0 && h != 0 && image.source_pixels && image.source_pixels->size() / 4 / w >= h;
}

// Expects has_pixels to have passed, as it dereferences source_pixels. The size is checked, in 64
// bits, before make_sdf_plane is asked for a plane that large.
core::Result<SdfField> plane_field(const ImageEntry& image, const SdfSettings& settings, SdfWorkingSize size) {
  if (std::uint64_t{size.width} * size.height > core::kMaxDecodedPixels)
    return core::fail("SDF: a " + std::to_string(size.width) + "×" + std::to_string(size.height) +
                      " plane is more than the image sizes this tool makes.");
  core::SdfPlaneBuild plane = core::make_sdf_plane(*image.source_pixels, image.size.width, image.size.height, settings,
                                                   size.width, size.height);
  SdfField field;
  // The highest level maps to 1. With 2 bits top is 3, so level 2 becomes 0.667 in values and 170
  // in grey.
  const double top = static_cast<double>((1u << plane.bits) - 1);
  field.values.reserve(plane.levels.size());
  field.grey.reserve(plane.levels.size() * 4);
  for (std::uint8_t level : plane.levels) {
    const double value = level / top;
    field.values.push_back(static_cast<float>(value));
    const auto g = static_cast<std::uint8_t>(std::clamp(std::round(value * 255), 0.0, 255.0));
    field.grey.insert(field.grey.end(), {g, g, g, 255});
  }
  field.width = size.width;
  field.height = size.height;
  field.levels = 1u << plane.bits;
  field.distance = std::move(plane.field);
  return field;
}

core::Result<SdfField> grey_field(const ImageEntry& image, const SdfSettings& settings) {
  // Checked before the distances are computed, so a field that is too large is refused without the
  // work.
  if (core::Result<void> fits = core::check_sdf_field_size(image.size.width, image.size.height, settings); !fits)
    return core::fail(fits.error());
  SdfField field;
  field.distance = ::sdf::compute_distance_field(*image.source_pixels, image.size.width, image.size.height, settings);
  const ::sdf::GreyField grey = ::sdf::quantize_distance_field(field.distance, settings);
  // Samples are scaled by the top of their format, not by the number of levels, so values run from
  // 0 to 1 at either depth.
  const double top = grey.sixteen_bit ? 65535.0 : 255.0;
  field.values.reserve(grey.samples.size());
  for (std::uint16_t sample : grey.samples) field.values.push_back(static_cast<float>(sample / top));
  field.grey = ::sdf::grey_field_to_rgba(grey);
  field.width = grey.width;
  field.height = grey.height;
  const std::uint32_t all = grey.sixteen_bit ? 65536 : 256;
  field.levels = settings.levels >= 2 && settings.levels <= all ? settings.levels : all;
  return field;
}

// NaN counts as equal to NaN here. With plain == a NaN setting would differ from its own copy, and
// the panel would apply the settings on every frame.
bool same_real(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

}  // namespace

std::string_view sdf_view_mode_label(SdfViewMode mode) {
  switch (mode) {
    case SdfViewMode::Source: return "Source";
    case SdfViewMode::Field: return "Field";
    case SdfViewMode::SideBySide: return "Side by side";
    default: return "Preview";
  }
}

const ImageEntry* SdfWorkspace::resolve_source(const ImagesWorkspace& images) const {
  // A source that is no longer open does not end the search: the selection in Images is used
  // instead.
  if (source)
    if (const ImageEntry* chosen = find_image(images, *source)) return chosen;
  return images.selection ? find_image(images, *images.selection) : nullptr;
}

// The size Images makes of the image. Only the plane output is built at this size; grey_field
// works from the source size and the SDF settings.
SdfWorkingSize sdf_working_size(const ImageEntry& image) {
  const core::ResizeSettings& resize = image.settings.resize;
  if (!resize.enabled) return {image.size.width, image.size.height};
  return {working_side(resize.width), working_side(resize.height)};
}

// Covers what the field is built from: the image, its revision, its SDF settings and the working
// size. An input added to the measurement must be added here too, or refresh would keep the old
// field.
std::uint64_t sdf_field_hash(const ImageEntry& image, SdfWorkingSize size) {
  core::SipHasher13 hash;
  hash.write_u64(image.id);
  hash.write_u64(image.source_revision);
  hash.write(core::sdf_settings_diagnostic_text(image.settings.sdf));
  // Marks the end of the text, whose length varies, before the sizes follow.
  hash.write_u8(0xFF);
  hash.write_u64(size.width);
  hash.write_u64(size.height);
  return hash.finish();
}

// Cheap to call repeatedly: while the hash is unchanged it returns before any measuring. Otherwise
// it leaves either a field or an error, never both.
void SdfWorkspace::refresh(const ImagesWorkspace& images) {
  const ImageEntry* image = resolve_source(images);
  if (!image) {
    field.reset();
    error.reset();
    field_hash.reset();
    return;
  }
  const SdfWorkingSize size = sdf_working_size(*image);
  const std::uint64_t hash = sdf_field_hash(*image, size);
  if (field_hash == hash) return;
  // Stored before measuring, so a failure is remembered as well and not tried again until the
  // image or its settings change.
  field_hash = hash;
  preview_key.reset();
  if (!has_pixels(*image)) {
    field.reset();
    error = "The image has no pixels.";
    return;
  }
  const SdfSettings& settings = image->settings.sdf;
  // Running out of memory becomes an error text like other failures, and the bad_alloc does not
  // reach the caller.
  auto measure = [&]() -> core::Result<SdfField> {
    try {
      return settings.output == SdfOutput::Plane ? plane_field(*image, settings, size) : grey_field(*image, settings);
    } catch (const std::bad_alloc&) {
      return core::fail("SDF: there is not enough memory for this field.");
    }
  };
  core::Result<SdfField> measured = measure();
  if (!measured) {
    field.reset();
    error = measured.error();
    return;
  }
  // The views are asked to refit only for a first field or one of a new size, so a settings change
  // that keeps the size does not ask for it.
  if (!field || field->width != measured->width || field->height != measured->height) {
    view.refit = true;
    second_view.refit = true;
  }
  field = std::move(*measured);
  // Must run before the test below, which reads lowest and highest.
  find_distance_range(*field);
  // Every distance on one side: the mask has no edge, and the field shows nothing but flat grey.
  if (field->lowest > 0 || field->highest < 0)
    if (std::optional<std::string> note = empty_mask_note(*image->source_pixels, settings))
      field->distance.notes.push_back(std::move(*note));
  error.reset();
}

std::uint32_t sdf_preview_zoom(std::uint32_t asked, std::uint64_t width, std::uint64_t height) {
  // The zoom is lowered until the preview fits kMaxPreviewPixels. For 1000×1000 texels, 4194304 /
  // 1000000 is 4, so a request for 8 ends at 2, as 2 × 2 is not above 4. The loop stops at 1, so a
  // field over the limit is still drawn, at ×1.
  std::uint64_t n = std::clamp<std::uint32_t>(asked, 1, 64);
  const std::uint64_t texels = width * height;
  while (n > 1 && texels != 0 && n * n > kMaxPreviewPixels / texels) --n;
  return static_cast<std::uint32_t>(n);
}

// The returned pointer refers to the cached image, so it holds only until a later call renders
// again or drops it.
const ::sdf::RgbaImage* SdfWorkspace::preview() {
  if (!field || !field_hash) return nullptr;
  const std::uint32_t n = sdf_preview_zoom(preview_zoom, field->width, field->height);
  const SdfPreviewKey key{*field_hash, preview_threshold, preview_softness, n};
  // The image is tested as well as the key: after a failed render the key matches but there is no
  // image, so the next call tries again.
  if (preview_image && preview_key == key) return &*preview_image;
  preview_key = key;
  // A large field's preview is a gigabyte at ×1; without the memory there is no preview, not a crash.
  try {
    preview_image =
        ::sdf::render_sdf_preview(field->values, field->width, field->height, n, preview_threshold, preview_softness);
  } catch (const std::bad_alloc&) {
    preview_image.reset();
    return nullptr;
  }
  return &*preview_image;
}

std::string SdfWorkspace::no_image_text(const ImagesWorkspace& images) {
  if (images.entries.empty()) return "No image: open one in Images.";
  return "No image selected: choose one in the SDF panel's Image box, select one in Images, or name one with "
         "target.";
}

core::Result<void> SdfWorkspace::apply_to_image(ImagesWorkspace& images, const SdfSettings& settings) const {
  const ImageEntry* image = resolve_source(images);
  if (!image) return core::fail(no_image_text(images));
  // A copy, because the entry it comes from is inside the images that the call below changes. The
  // settings go to the whole group, not to this image alone.
  const std::string group = image->group;
  if (!find_image(images, image->id)) return core::fail("That image is not open.");
  set_group_sdf_settings(images, group, settings);
  return {};
}

void find_distance_range(SdfField& field) {
  // NaN distances are skipped. If no number is left, lowest stays at plus infinity and highest at
  // minus infinity.
  float lo = std::numeric_limits<float>::infinity(), hi = -std::numeric_limits<float>::infinity();
  for (float d : field.distance.values) {
    if (std::isnan(d)) continue;
    lo = std::min(lo, d);
    hi = std::max(hi, d);
  }
  field.lowest = lo;
  field.highest = hi;
}

// The panel applies an edit only when this returns false, so a setting missing here could be
// changed in its row without ever reaching the image.
bool same_sdf_settings(const SdfSettings& a, const SdfSettings& b) {
  return a.enabled == b.enabled && a.output == b.output && a.channel == b.channel && a.mask == b.mask &&
         same_real(a.threshold, b.threshold) && a.invert == b.invert && a.upscale == b.upscale &&
         a.method == b.method && a.downscale == b.downscale && same_real(a.inside, b.inside) &&
         same_real(a.outside, b.outside) && same_real(a.edge, b.edge) && a.padding == b.padding && a.width == b.width &&
         a.height == b.height && a.levels == b.levels && a.plane_bits == b.plane_bits;
}

}  // namespace vantolin::ui
