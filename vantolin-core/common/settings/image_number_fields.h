// The image settings' numbers described once: the dotted key, the range a command clamps to (and
// whether it rounds), the argument's words and the panel control's range and step. Their defaults
// are the record's own.
#pragma once

#include <array>
#include <limits>
#include <string_view>

#include "vantolin-core/common/settings/number_field.h"

namespace vantolin::core {

// Describes the numeric image settings as compile-time NumberField values, so that a command's
// clamping, its argument text and the panel's control draw on one entry. The part of a key before
// the dot names the settings section and the part after it the field. Single numbers have their
// own constants, while the two sets of six hue multipliers are arrays that hue_field fills from a
// shared entry without a key. Members left out of an initialiser keep NumberField's own defaults,
// and those named have to follow its declaration order. With infinity as the top, a clamp leaves
// large finite values alone.
inline constexpr double kNoLimit = std::numeric_limits<double>::infinity();

// One of the six hue family fields: the family's shared description under its own key and argument.
constexpr NumberField hue_field(NumberField shared, std::string_view key, std::string_view argument) {
  // The parameter is a by-value copy, so kHueWeight and kHueSaturation stay unchanged while their
  // range, words and step carry over. Both texts arrive as views that own nothing, so pass string
  // literals or other text that lives as long as the entry.
  shared.key = key;
  shared.argument = argument;
  return shared;
}

// Resize. A command keeps a size at least 1 and sets no top; the panel's fields stop at 65535.
inline constexpr NumberField kResizeWidth{.key = "resize.width",
                                          .minimum = 1,
                                          .maximum = kNoLimit,
                                          .words = "Target width in pixels.",
                                          .slider_maximum = 65535,
                                          .rounded = true};
// A command's 0 becomes 1, while 70000 stays 70000 even though the panel's field cannot reach it.
inline constexpr NumberField kResizeHeight{.key = "resize.height",
                                           .minimum = 1,
                                           .maximum = kNoLimit,
                                           .words = "Target height in pixels.",
                                           .slider_maximum = 65535,
                                           .rounded = true};
// The step sets how finely the panel moves and is not a grid for commands: with no rounding asked
// for, a command's 0.355 remains 0.355.
inline constexpr NumberField kResizeBlend{
    .key = "resize.blend",
    .minimum = 0,
    .maximum = 1,
    .words =
        "Lanczos only, 0–1. Interpolates between the separable and non-separable results; the "
        "non-separable end over-sharpens, which is the retro look.",
    .step = 0.01};
// Whole lobes only, so 3.4 becomes 3. Every rounded entry here has whole-number bounds, which
// means rounding a clamped value cannot push it out of range; keep that when changing a limit.
inline constexpr NumberField kResizeLobes{
    .key = "resize.lobes", .minimum = 2, .maximum = 4, .words = "Lanczos lobe count (2–4).", .rounded = true};

// Crop. A command keeps every number in 0..8192; the panel's margin field stops at 4096 and its
// edge fields at 65535.
inline constexpr NumberField kCropMargin{
    .key = "crop.margin",
    .minimum = 0,
    .maximum = 8192,
    .words = "Auto: output pixels of margin around the artwork, clamped to the image edge.",
    .slider_maximum = 4096};
// The top is 254 because a pixel has to lie above the threshold. At 255 no 8-bit alpha could pass,
// and an automatic crop would find no artwork at all.
inline constexpr NumberField kCropAlphaThreshold{
    .key = "crop.alphaThreshold",
    .minimum = 0,
    .maximum = 254,
    .words =
        "Auto: a pixel counts as artwork above this alpha (0–254). 0 keeps anything not fully transparent; "
        "raise it to ignore near-invisible dust outside the silhouette."};
// The command limit is the tighter one for the edges: a command's 9000 becomes 8192, while the
// panel's field runs on to 65535.
inline constexpr NumberField kCropLeft{.key = "crop.left",
                                       .minimum = 0,
                                       .maximum = 8192,
                                       .words = "Manual: output pixels off the left edge.",
                                       .slider_maximum = 65535};
inline constexpr NumberField kCropTop{.key = "crop.top",
                                      .minimum = 0,
                                      .maximum = 8192,
                                      .words = "Manual: output pixels off the top edge.",
                                      .slider_maximum = 65535};
// Limits one edge by itself. On an image 1000 pixels wide, left 600 and right 600 are both within
// range although nothing would remain between them, so these entries alone do not guarantee a
// usable crop.
inline constexpr NumberField kCropRight{.key = "crop.right",
                                        .minimum = 0,
                                        .maximum = 8192,
                                        .words = "Manual: output pixels off the right edge.",
                                        .slider_maximum = 65535};
inline constexpr NumberField kCropBottom{.key = "crop.bottom",
                                         .minimum = 0,
                                         .maximum = 8192,
                                         .words = "Manual: output pixels off the bottom edge.",
                                         .slider_maximum = 65535};

// Adjust.
inline constexpr NumberField kAdjustBrightness{.key = "adjust.brightness",
                                               .minimum = -1,
                                               .maximum = 1,
                                               .words = "Offset on every channel, -1..1. 0 is off.",
                                               .step = 0.01};
// The two halves of the range are not mirror images: going down, the factor about mid-grey falls
// from 1 to 0, and going up it rises from 1 to 4.
inline constexpr NumberField kAdjustContrast{.key = "adjust.contrast",
                                             .minimum = -1,
                                             .maximum = 1,
                                             .words = "-1 (flat grey) .. 0 (off) .. 1 (4x about mid-grey).",
                                             .step = 0.01};
// Off is 1, the middle of the range, and not 0 as for brightness and contrast.
inline constexpr NumberField kAdjustSaturation{.key = "adjust.saturation",
                                               .minimum = 0,
                                               .maximum = 2,
                                               .words = "Colourfulness multiplier, 0..2. 1 is off, 0 is greyscale.",
                                               .step = 0.01};
inline constexpr NumberField kAdjustTintStrength{
    .key = "adjust.tintStrength", .minimum = 0, .maximum = 1, .words = "How much of the tint, 0..1.", .step = 0.01};
inline constexpr NumberField kAdjustAoStrength{
    .key = "adjust.aoStrength", .minimum = 0, .maximum = 1, .words = "How dark the AO goes, 0..1.", .step = 0.01};
// The bottom is 0.01 because a ray of no length could not find anything. As a fraction, the
// setting follows the model's scale: 0.1 looks 0.2 units far on a model of size 2 and 20 units far
// on one of size 200.
inline constexpr NumberField kAdjustAoDistance{
    .key = "adjust.aoDistance",
    .minimum = 0.01,
    .maximum = 0.5,
    .words =
        "How far AO rays look, as a fraction of the model’s size, 0.01..0.5. Small finds creases, large "
        "darkens regions.",
    .step = 0.01};
// The work grows in step with this number: a million texels take 32 million rays at 32 and 256
// million at 256. The words quote the default, but the value itself lives in the settings record,
// so a new default means editing this text too.
inline constexpr NumberField kAdjustAoSamples{.key = "adjust.aoSamples",
                                              .minimum = 8,
                                              .maximum = 256,
                                              .words = "Rays per texel, 8..256. 32 is the default.",
                                              .rounded = true};
inline constexpr NumberField kAdjustZenithStrength{.key = "adjust.zenithStrength",
                                                   .minimum = 0,
                                                   .maximum = 1,
                                                   .words = "How dark straight-down surfaces go, 0..1.",
                                                   .step = 0.01};
// A surface facing straight down has an up-component of -1, where the darkening is strongest.
// Stopping at -0.9 leaves the gradient a width of at least 0.1; at -1 its start and end would
// coincide.
inline constexpr NumberField kAdjustZenithReach{
    .key = "adjust.zenithReach",
    .minimum = -0.9,
    .maximum = 1,
    .words =
        "The normal up-component where the gradient fades out, -0.9..1: 1 runs it over the whole sphere, 0 "
        "darkens only what faces down.",
    .step = 0.01};

// Palette.
inline constexpr NumberField kPaletteSize{
    .key = "palette.size",
    .minimum = 2,
    .maximum = 256,
    .words =
        "Total entries, 2–256 (includes any reserved transparent entry). Applies to every source: a fixed or "
        "imported list longer than this is cut down to that many of its own colours, never added to or nudged.",
    .step = 1,
    .rounded = true};
// At 0 a difference in opacity has no say in the match, so entries are compared by colour alone.
inline constexpr NumberField kPaletteAlphaWeight{
    .key = "palette.alphaWeight",
    .minimum = 0,
    .maximum = 8,
    .words =
        "How much matching opacity matters vs matching colour (0–8). Raise it when soft edges band; lower it "
        "when a gradient eats the palette.",
    .step = 0.1};
inline constexpr NumberField kPaletteEvenness{
    .key = "palette.evenness",
    .minimum = 0,
    .maximum = 1,
    .words =
        "0–1. Entries are allocated on count^(1−evenness). 0 weights by pixel area as usual; 1 gives every "
        "distinct colour an equal say, so a large flat background stops outvoting a small colourful subject.",
    .step = 0.05};
// The weight doubles per whole step, so 3 gives a fully saturated colour 8 times its weight and -3
// gives it an eighth. The argument is called "saturation" although the key ends in chromaBias, so
// the one name cannot be derived from the other.
inline constexpr NumberField kPaletteChromaBias{
    .key = "palette.chromaBias",
    .minimum = -3,
    .maximum = 3,
    .words =
        "−3 to 3. Positive spends more entries on saturated colours and fewer on near-greys; negative does the "
        "reverse. Each step doubles the weight a fully saturated colour carries.",
    .step = 0.1,
    .argument = "saturation"};

// The hue weights, in hue order. The panel's slider moves log2 of the weight, a quarter step at a time.
inline constexpr std::string_view kHueWeightWords =
    "Multiplier for the {} hue family, 0.125–16 (1 = neutral). Skin sits between red and yellow, so raise both; ×4 "
    "is a clear improvement and ×16 is about where it stops helping.";
// Shared base for the six entries below; it has no key and is not a setting itself. On the log2
// scale the range runs from -3 to 4 with neutral 1 at 0, so a step of 0.25 multiplies the weight
// by about 1.19. The {} in the words is still there in every copy, since hue_field replaces only
// the key and the argument.
inline constexpr NumberField kHueWeight{.minimum = 0.125, .maximum = 16, .words = kHueWeightWords, .step = 0.25};
// The size is fixed at 6: an extra entry does not compile, but a missing one does and leaves a
// last element without a key.
inline constexpr std::array<NumberField, 6> kPaletteHueWeights{{
    hue_field(kHueWeight, "palette.hueRed", "red"),
    hue_field(kHueWeight, "palette.hueYellow", "yellow"),
    hue_field(kHueWeight, "palette.hueGreen", "green"),
    hue_field(kHueWeight, "palette.hueCyan", "cyan"),
    hue_field(kHueWeight, "palette.hueBlue", "blue"),
    hue_field(kHueWeight, "palette.hueMagenta", "magenta"),
}};

// Works on top of the family multipliers, so the extremes compound: 1.5 here and 1.5 for one
// family make 2.25 for that family, and 0.5 with 0.5 makes 0.25. The argument is "amount", not the
// last part of the key.
inline constexpr NumberField kPaletteSaturate{
    .key = "palette.saturate",
    .minimum = 0.5,
    .maximum = 1.5,
    .words =
        "0.5–1.5. Multiplies every entry’s chroma, on top of the per-family multipliers. 1 is neutral, 1.1 is "
        "a visible lift — this is a direct multiplier on a small quantity, so the useful moves are small.",
    .step = 0.01,
    .argument = "amount"};
inline constexpr std::string_view kHueSaturationWords =
    "Chroma multiplier for the {} hue family, 0.5–1.5 (1 = neutral). Families are OKLab hue bands, so olive and "
    "khaki are dark YELLOWS rather than greens — check with palette_get if a slider seems inert.";
// Here the step applies to the multiplier itself, not to its log2 as with the hue weights, so the
// slider has 100 even steps from 0.5 to 1.5.
inline constexpr NumberField kHueSaturation{.minimum = 0.5, .maximum = 1.5, .words = kHueSaturationWords, .step = 0.01};
// The arguments "red" to "magenta" are the same as in kPaletteHueWeights. Only the key tells the
// two sets apart, so a lookup across both arrays has to go by key.
inline constexpr std::array<NumberField, 6> kPaletteHueSaturations{{
    hue_field(kHueSaturation, "palette.satRed", "red"),
    hue_field(kHueSaturation, "palette.satYellow", "yellow"),
    hue_field(kHueSaturation, "palette.satGreen", "green"),
    hue_field(kHueSaturation, "palette.satCyan", "cyan"),
    hue_field(kHueSaturation, "palette.satBlue", "blue"),
    hue_field(kHueSaturation, "palette.satMagenta", "magenta"),
}};

// Alpha.
inline constexpr NumberField kAlphaThreshold{.key = "alpha.threshold",
                                             .minimum = 1,
                                             .maximum = 255,
                                             .words = "Binary mode: alpha at or above this is opaque (1–255).",
                                             .step = 1,
                                             .rounded = true};
// Two steps are the fewest that can hold both transparent and opaque. 256 is the number of values
// an 8-bit alpha has, so at the top the cap removes nothing.
inline constexpr NumberField kAlphaLevels{
    .key = "alpha.levels",
    .minimum = 2,
    .maximum = 256,
    .words = "Full mode: cap the number of distinct alpha steps (2–256) so a gradient cannot eat the colour budget.",
    .step = 1,
    .rounded = true};

// Dither.
inline constexpr NumberField kDitherStrength{
    .key = "dither.strength",
    .minimum = 0,
    .maximum = 1,
    .words =
        "Colour dither amount, 0–1. Means the same thing at any palette size: the ordered amplitude is measured "
        "from the palette itself.",
    .step = 0.01};
// Has the same range as the colour strength but is a number of its own. This entry only announces
// the unlinking; the link is the separate linkAlpha flag of DitherSettings, so code that sets this
// number has to clear that flag as well.
inline constexpr NumberField kDitherAlphaStrength{
    .key = "dither.alphaStrength",
    .minimum = 0,
    .maximum = 1,
    .words =
        "Alpha dither amount, 0–1. Setting this unlinks it from strength. Heavy alpha dithering fringes a soft "
        "edge against whatever is behind it.",
    .step = 0.01};

// Output.
inline constexpr NumberField kOutputPngLevel{
    .key = "output.pngLevel",
    .minimum = 0,
    .maximum = 9,
    .words =
        "Deflate level, 0–9. Measured on a 2048² texture at 64 entries: level 1 is 67 ms for 409 kB, level 9 is "
        "325 ms for 240 kB. Ship at 9; drop it while iterating on a large batch. Truecolor output gains only a "
        "few percent across the whole range.",
    .step = 1,
    .rounded = true};
// Quality starts at 1, unlike the PNG level above, where 0 is a valid deflate level that stores
// the data uncompressed.
inline constexpr NumberField kOutputJpegQuality{.key = "output.jpegQuality",
                                                .minimum = 1,
                                                .maximum = 100,
                                                .words = "JPEG quality, 1–100.",
                                                .step = 1,
                                                .rounded = true};
// Same limits as the JPEG quality but a separate setting, so changing one format's quality leaves
// the other's as it was.
inline constexpr NumberField kOutputWebpQuality{.key = "output.webpQuality",
                                                .minimum = 1,
                                                .maximum = 100,
                                                .words = "WebP quality, 1–100, when not lossless.",
                                                .step = 1,
                                                .rounded = true};

}  // namespace vantolin::core
