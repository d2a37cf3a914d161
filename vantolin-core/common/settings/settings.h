// The image settings record: the nine sections that turn a source image into its output.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "foundation/result.h"
#include "vantolin-core/common/settings/adjust_settings.h"
#include "vantolin-core/common/settings/alpha_settings.h"
#include "vantolin-core/common/settings/channel_settings.h"
#include "vantolin-core/common/settings/crop_settings.h"
#include "vantolin-core/common/settings/dither_settings.h"
#include "vantolin-core/common/settings/output_settings.h"
#include "vantolin-core/common/settings/palette_settings.h"
#include "vantolin-core/common/settings/resize_settings.h"
#include "vantolin-core/common/settings/sdf_settings.h"

namespace vantolin::core {

// A plain value: copy it to clone it, compare with == (floats exactly: 0.0 equals -0.0,
// a NaN equals nothing).
struct Settings {
  ChannelSettings channels;
  ResizeSettings resize;
  CropSettings crop;
  AdjustSettings adjust;
  PaletteSettings palette;
  AlphaSettings alpha;
  DitherSettings dither;
  OutputSettings output;
  SdfSettings sdf;

  bool operator==(const Settings&) const = default;

  // The JSON value; "channels" and "sdf" are left out at their defaults.
  nlohmann::json to_json() const;
  static Result<Settings> from_json(const nlohmann::json& value);
  // The same content as compact text: keys in declaration order, no whitespace.
  std::string to_json_text() const;
  // Appends the compact text to a byte message as one byte string (LEB128 length, bytes).
  void write_json_text(std::vector<std::uint8_t>& message) const;
  std::string diagnostic_text() const;
};

}  // namespace vantolin::core
