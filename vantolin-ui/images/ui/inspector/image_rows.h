// The rows of the Images settings panel that do more than store one value: the HDR exposure, the
// output size with its aspect lock, scale and quick sizes, the cubic choice, the crop edges, the
// adjust note, the tint and matte colours, and the alpha dither strength linked to the colour's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vantolin-core/image/pipeline/cache.h"
#include "vantolin-core/common/settings/settings.h"
#include "vantolin-ui/images/workspace.h"

namespace vantolin::ui {

// The pixel size the size rows scale from: the selected image's, else the edited size itself.
struct SourceSize {
  double width = 0;
  double height = 0;
};
SourceSize size_rows_source(const core::ResizeSettings& resize, const ImageEntry* image);
// Height over width; 1 when the width is 0.
double source_aspect(SourceSize source);

// Both sides at p percent of the source, each at least 1.
void set_size_percent(core::ResizeSettings& resize, SourceSize source, double percent);
// A quick-size button's value: above 1e9 a width in pixels (height by the aspect, lock or not),
// else a percent.
void apply_quick_size(core::ResizeSettings& resize, SourceSize source, double value);

// What the last run's crop found: kind 0 cropped, 1 nothing above the threshold, 2 none yet.
struct CropOutcome {
  std::uint8_t kind = 2;
  std::uint64_t x = 0, y = 0, w = 0, h = 0, W = 0, H = 0;
};
CropOutcome crop_outcome(const ImageEntry* image);
// "80×60 from 100×100 at (10, 20)", "Nothing above the threshold — the whole image was kept." or "—".
std::string crop_outcome_text(const CropOutcome& outcome);
// "from current": the edges that keep the outcome's rectangle.
void crop_edges_from(core::CropSettings& crop, const CropOutcome& outcome);

// The note beside the adjust reset button.
std::string_view adjust_note(const core::Settings& settings);
// Brightness 0, contrast 0, saturation 1 and tint exactly "#ffffff": nothing to reset.
bool adjust_at_rest(const core::AdjustSettings& adjust);
// The tint as typed, when it is six hex digits with an optional leading "#" and white space
// around: trimmed, its case kept ("#FFaa00", "ffaa00"); none otherwise.
std::optional<std::string> accept_tint_text(std::string_view typed);
// "#rrggbb" in lower case.
std::string colour_text(std::uint8_t r, std::uint8_t g, std::uint8_t b);

// The HDR block, for a selected image opened from a float file: its heading, the peak line, the
// exposure slider and buttons; a changed exposure is left in `images.pending_hdr_convert`.
void hdr_block(ImagesWorkspace& images, const ImageEntry& image);

// The W/H fields, "Lock aspect", "Scale" and the quick sizes; every stored size appends
// "resize.width", "resize.height" to `touched`.
void resize_size_rows(core::ResizeSettings& resize, SourceSize source, std::vector<std::string>& touched);
// Catmull–Rom or Mitchell, over resize.cubicB and resize.cubicC.
void cubic_row(core::ResizeSettings& resize);

// Margin and threshold (Auto) or the four edges with "reset" and "from current" (Manual), then
// the outcome line.
void crop_rows(core::CropSettings& crop, const CropOutcome& outcome);

void adjust_reset_row(core::Settings& settings);
void tint_row(std::string& tint);
void matte_row(std::string& matte);
// After the dither Strength row: disabled, showing Strength, while the link is on.
void alpha_strength_row(core::DitherSettings& dither);

}  // namespace vantolin::ui
