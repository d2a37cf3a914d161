// The EnvMaps input, its projection read from its proportions, and the keyed conversion.
#include <cmath>
#include <new>

#include "foundation/siphash.h"
#include "vantolin-core/image/colour/srgb.h"
#include "vantolin-core/image/envmap/convert.h"
#include "vantolin-ui/envmaps/workspace.h"
#include "vantolin-ui/images/workspace.h"

namespace vantolin::ui {

namespace {

// The entry's 8-bit pixels in linear light (a float entry is converted from its own pixels).
core::HdrImage linear_input(const ImageEntry& entry) {
  core::HdrImage image;
  image.width = entry.size.width;
  image.height = entry.size.height;
  // Widened before multiplying: 70000 × 70000 does not fit in 32 bits.
  const std::size_t pixels = std::size_t{image.width} * image.height;
  // A short buffer gives a short image, which the conversion refuses by name.
  const std::size_t bytes = entry.source_pixels ? std::min(entry.source_pixels->size(), pixels * 4) : 0;
  const std::array<float, 256>& linear = core::srgb_to_linear_table();
  image.data.resize(bytes);
  const std::uint8_t* src = entry.source_pixels ? entry.source_pixels->data() : nullptr;
  for (std::size_t i = 0; i < bytes; i += 4) {
    // Colour goes through the sRGB table, while alpha is already linear and is only scaled, so a
    // byte of 128 becomes about 0.502.
    image.data[i] = linear[src[i]];
    image.data[i + 1] = linear[src[i + 1]];
    image.data[i + 2] = linear[src[i + 2]];
    image.data[i + 3] = static_cast<float>(src[i + 3]) / 255.0f;
  }
  return image;
}

// The face settings are replaced only when the layout changes. If it already matches, any
// adjustments made to the faces survive.
void read_cube(EnvMapSettings& settings, FaceLayout layout) {
  settings.from = Projection::Cube;
  if (settings.fromCube.layout != layout) settings.fromCube = core::cube_face_layout(settings.fromCube, layout);
}

}  // namespace

// A chosen source wins over the selection. If its image can no longer be found, the selection
// takes over, and null means there is neither.
const ImageEntry* EnvMapsWorkspace::input(const ImagesWorkspace& images) const {
  if (source)
    if (const ImageEntry* chosen = find_image(images, *source)) return chosen;
  return images.selection ? find_image(images, *images.selection) : nullptr;
}

// Proportions are compared by multiplying, in 64 bits, so only exact ratios match: 4096 × 2048
// reads as equirect, and 1536 × 1024 as the 3 × 2 grid because 2 × 1536 = 3 × 1024. Sizes that fit
// no case leave the settings as they are.
void read_projection_from_size(EnvMapSettings& settings, std::uint32_t width, std::uint32_t height) {
  const std::uint64_t w = width, h = height;
  if (w == 2 * h) {
    settings.from = Projection::Equirect;
    // The output is moved on when it would equal the detected input, and otherwise keeps the
    // user's choice.
    if (settings.to == Projection::Equirect) settings.to = Projection::Cube;
  } else if (w == 6 * h) {
    read_cube(settings, FaceLayout::Row);
  } else if (6 * w == h) {
    read_cube(settings, FaceLayout::Column);
  } else if (3 * w == 4 * h) {
    read_cube(settings, FaceLayout::CrossH);
  } else if (4 * w == 3 * h) {
    read_cube(settings, FaceLayout::CrossV);
  } else if (2 * w == 3 * h) {
    read_cube(settings, FaceLayout::Grid3x2);
  } else if (w == h) {
    settings.from = Projection::Angular;
    if (settings.to == Projection::Angular) settings.to = Projection::Equirect;
  }
}

std::uint64_t envmaps_change_key(const EnvMapSettings& settings, std::uint64_t image_id, std::uint64_t revision,
                                 bool is_float) {
  core::SipHasher13 hash;
  hash.write(core::envmap_settings_json(settings));
  // Closes the variable-length text with a byte that UTF-8 never contains, so the settings cannot
  // run into the numbers that follow.
  hash.write_u8(0xFF);
  hash.write_u64(image_id);
  hash.write_u64(revision);
  hash.write_u8(is_float ? 1 : 0);
  return hash.finish();
}

// Cheap to call repeatedly: it converts only when the change key differs. Exposure is not part of
// the key, since it is applied when the result is sent or saved and needs no new conversion.
void EnvMapsWorkspace::refresh(const ImagesWorkspace& images) {
  const ImageEntry* entry = input(images);
  if (!entry) {
    // The error stays: the view and the commands go on saying why the last conversion failed.
    result.reset();
    // The result is gone, so the key must go too. Otherwise the same image coming back would match
    // it and never be converted.
    settings_key.reset();
    return;
  }
  const std::pair<std::uint64_t, std::uint64_t> input_revision{entry->id, entry->source_revision};
  // Detection runs once per image and revision, and before the key is made because it can change
  // the settings.
  if (detected_for != input_revision) {
    detected_for = input_revision;
    if (!from_by_hand) read_projection_from_size(settings, entry->size.width, entry->size.height);
  }
  const std::uint64_t key = envmaps_change_key(settings, entry->id, entry->source_revision, entry->hdr != nullptr);
  if (settings_key == key) return;
  // Stored before converting, so a conversion that fails is not tried again until something in the
  // key changes.
  settings_key = key;

  // The input copy can be as large as the output; neither may take the program down.
  auto convert = [&]() -> core::Result<core::HdrImage> {
    try {
      if (entry->hdr) return core::convert_envmap(*entry->hdr, settings);
      return core::convert_envmap(linear_input(*entry), settings);
    } catch (const std::bad_alloc&) {
      return core::fail("There is not enough memory to convert " + entry->name + ".");
    }
  };
  core::Result<core::HdrImage> converted = convert();
  if (!converted) {
    result.reset();
    error = converted.error();
    return;
  }
  // Must come before the old result is replaced. The view is fitted anew only when the size
  // differs, so a change of settings alone keeps the user's view.
  if (!result || result->width != converted->width || result->height != converted->height) view.refit = true;
  result = std::move(*converted);
  result_peak = envmap_peak(*result);
  error.reset();
}

// Takes the largest of the three colour channels and leaves alpha out. Starting from 0, an empty
// image or one with only negative values has a peak of 0.
float envmap_peak(const core::HdrImage& image) {
  float peak = 0;
  for (std::size_t i = 0; i + 2 < image.data.size(); i += 4)
    for (std::size_t c = 0; c < 3; ++c)
      if (image.data[i + c] > peak) peak = image.data[i + c];  // NaN compares false and is skipped
  return peak;
}

}  // namespace vantolin::ui
