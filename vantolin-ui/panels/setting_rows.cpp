// The table of the Images settings rows, their value texts and the drawing of the common shapes.
#include "vantolin-ui/panels/setting_rows.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include <imgui.h>

#include "foundation/number_text.h"
#include "vantolin-core/common/settings/image_number_fields.h"
#include "vantolin-ui/text/number_texts.h"
#include "vantolin-ui/widgets/drawn_text.h"
#include "vantolin-ui/widgets/fonts.h"

namespace vantolin::ui {
namespace {

using core::Settings;

double round_half_up(double x) {
  const double f = std::floor(x);
  return x - f >= 0.5 ? f + 1 : f;
}

// Choice tables, in the order of their lists.
constexpr Choice kFilters[] = {{0, "Nearest neighbour"}, {1, "Bilinear"}, {2, "Bicubic"}, {3, "Lanczos"}};
// Doubles, because the setting is a number and not an enum. preset_combo compares exactly, which
// works here because small whole numbers have exact doubles.
constexpr PresetChoice kLobes[] = {{2, "a = 2"}, {3, "a = 3"}, {4, "a = 4"}};
// In the Choice tables the number is what gets stored: choice_combo writes it as a byte straight
// into the enum member (see byte_of), so each one must equal its enumerator's value. Renumbering
// the enum without its table would make the combo pick the wrong setting.
constexpr Choice kEdges[] = {{0, "Clamp"}, {1, "Wrap (tiling)"}};
constexpr Choice kCropModes[] = {{0, "Auto \xE2\x80\x94 to the artwork"}, {1, "Manual \xE2\x80\x94 by the edges"}};
// A stored count that is not listed, such as 24, equals no entry: the closed combo is then blank
// and the value stays until an entry is picked.
constexpr PresetChoice kAoSamples[] = {{8, "8"}, {16, "16"}, {32, "32"}, {64, "64"}, {128, "128"}, {256, "256 (slow)"}};
constexpr Choice kPaletteSources[] = {
    {0, "Auto (from the image)"}, {1, "Fixed (hand-picked)"}, {2, "Imported (from a file)"}};
// The list order is free of the stored numbers: value 1 is offered first here. Entries are matched
// by value and not by index, so they can be reordered without changing what is saved.
constexpr Choice kPaletteMethods[] = {{1, "Variance (better)"}, {0, "Median cut (classic)"}};
constexpr Choice kPaletteSpaces[] = {{0, "OKLab (perceptual)"}, {1, "sRGB (classic)"}};
constexpr Choice kAlphaModes[] = {{0, "Full (many levels)"}, {1, "Binary (1-bit, ZORB)"}, {2, "Opaque (matte)"}};
constexpr Choice kDitherMethods[] = {
    {0, "None"}, {1, "Ordered (Bayer)"}, {2, "Floyd\xE2\x80\x93Steinberg"}, {3, "Atkinson"}};
// The literals are split because a hex escape takes in every hex digit that follows it: written in
// one piece, \x97 followed by 2 would be read as the single escape \x972, which does not fit a
// char. The compiler joins the pieces afterwards. In the other tables the character after an
// escape is a space or a letter that is no hex digit, so they need no split.
constexpr Choice kMatrices[] = {{0,
                                 "2\xC3\x97"
                                 "2"},
                                {1,
                                 "4\xC3\x97"
                                 "4"},
                                {2,
                                 "8\xC3\x97"
                                 "8"},
                                {3,
                                 "16\xC3\x97"
                                 "16"}};
constexpr Choice kStorages[] = {
    {0, "As it is"}, {1, "Premultiply (colour \xC3\x97 alpha)"}, {2, "Unpremultiply (colour \xC3\xB7 alpha)"}};
constexpr Choice kFormats[] = {{0, "Same as source"}, {1, "PNG"}, {2, "TGA"}, {3, "JPEG"}, {4, "WebP"}, {5, "ZORB"}};

// Shared by the palette size and the alpha levels. These stay plain arrays with static storage
// because the rows keep spans over them for as long as the program runs.
constexpr PresetButton kPowersOfTwo[] = {{"2", 2},   {"4", 4},   {"8", 8},     {"16", 16},
                                         {"32", 32}, {"64", 64}, {"128", 128}, {"256", 256}};
constexpr PresetButton kPngLevels[] = {{"1", 1}, {"6", 6}, {"9", 9}};
constexpr PresetButton kJpegQualities[] = {{"70", 70}, {"85", 85}, {"95", 95}};

// The conditions below are passed to the rows as plain function pointers, so they can capture
// nothing and must take all they need from the RowScope. The narrower ones build on the wider, so
// a section's switch hides its dependent rows whatever those settings hold.
bool resize_on(const RowScope& s) { return s.settings.resize.enabled; }
bool bicubic(const RowScope& s) { return resize_on(s) && s.settings.resize.filter == core::ResizeFilter::Bicubic; }
bool lanczos(const RowScope& s) { return resize_on(s) && s.settings.resize.filter == core::ResizeFilter::Lanczos; }
bool crop_on(const RowScope& s) { return s.settings.crop.enabled; }
bool adjust_on(const RowScope& s) { return s.settings.adjust.enabled; }
// The bake rows need both the Adjust switch and a scope that has a bake source. ao_on and
// zenith_on go through here, so their strength and range rows disappear together with the two
// checkboxes.
bool bakes_shown(const RowScope& s) { return adjust_on(s) && s.bake_source; }
bool ao_on(const RowScope& s) { return bakes_shown(s) && s.settings.adjust.ao; }
bool zenith_on(const RowScope& s) { return bakes_shown(s) && s.settings.adjust.zenith; }
bool palette_on(const RowScope& s) { return s.settings.palette.enabled; }
bool supplied(const RowScope& s) { return palette_on(s) && s.settings.palette.source != core::PaletteSource::Auto; }
// With the automatic source the method always matters. With supplied colours it is shown only when
// there are more of them than the palette may hold: 20 colours for a size of 16 show it, 16 for 16
// do not. The count is cast because the size is stored as a double.
bool method_shown(const RowScope& s) {
  const core::PaletteSettings& p = s.settings.palette;
  return palette_on(s) && (p.source == core::PaletteSource::Auto || static_cast<double>(p.fixedColors.size()) > p.size);
}
bool auto_palette(const RowScope& s) { return palette_on(s) && s.settings.palette.source == core::PaletteSource::Auto; }
bool boosting(const RowScope& s) { return auto_palette(s) && s.settings.palette.saturateEnabled; }
bool alpha_full(const RowScope& s) { return s.settings.alpha.mode == core::AlphaMode::Full; }
bool alpha_binary(const RowScope& s) { return s.settings.alpha.mode == core::AlphaMode::Binary; }
bool alpha_opaque(const RowScope& s) { return s.settings.alpha.mode == core::AlphaMode::Opaque; }
// The row sits in the Alpha section but depends on three things: a palette being made, alpha not
// being flattened to opaque, and the scope not being lossy.
bool opacity_weight(const RowScope& s) { return palette_on(s) && !alpha_opaque(s) && !s.lossy; }
// True for each method but None, so the strength rows stay for the ordered one too. A new method
// would be counted here by itself, while diffusing names its methods and would have to be extended
// by hand.
bool dithering(const RowScope& s) { return s.settings.dither.method != core::DitherMethod::None; }
bool diffusing(const RowScope& s) {
  return s.settings.dither.method == core::DitherMethod::Floyd ||
         s.settings.dither.method == core::DitherMethod::Atkinson;
}
bool ordered(const RowScope& s) { return s.settings.dither.method == core::DitherMethod::Bayer; }
bool swizzle_on(const RowScope& s) { return s.settings.channels.enabled; }
// The format rows test the scope's written format and not output.format, because the "Same as
// source" choice does not by itself say which encoder's options apply.
bool png_written(const RowScope& s) { return s.written == core::OutputFormat::Png; }
bool jpeg_written(const RowScope& s) { return s.written == core::OutputFormat::Jpeg; }
bool webp_written(const RowScope& s) { return s.written == core::OutputFormat::Webp; }
// Hidden while "WebP smallest" is on, since that tries both encodings. The stored webpLossless is
// untouched and counts again once smallest is off.
bool webp_lossless_shown(const RowScope& s) { return webp_written(s) && !s.settings.output.webpSmallest; }
// Smallest wins over lossless: with both set the quality is still shown, as the lossy attempt uses
// it. Only lossless on with smallest off hides it.
bool webp_quality_shown(const RowScope& s) {
  return webp_written(s) && (s.settings.output.webpSmallest || !s.settings.output.webpLossless);
}
bool tga_written(const RowScope& s) { return s.written == core::OutputFormat::Tga; }

constexpr std::string_view kWebpSmallestHover =
    "Encode lossless and lossy at the quality below, and keep the smaller file. Flat colour and smooth "
    "gradients often come out smaller lossless \xE2\x80\x94 with every pixel kept.";

// A row's default is not written here: it is read from a new record once the table is made.
SettingRow row(std::string_view section, std::string_view label, RowShape shape, std::string_view key,
               bool (*shown)(const RowScope&) = nullptr) {
  // The key ties the row to its setting and must be spelt as in field_table; one that is not found
  // there leaves the row without a field, and draw_setting_row then draws no widget for it. A null
  // `shown` marks a row without a condition.
  SettingRow r;
  r.section = section;
  r.label = label;
  r.shape = shape;
  r.key = key;
  r.shown = shown;
  return r;
}

// A slider over a described number: its key, the panel's range and its step.
SettingRow slider(std::string_view section, std::string_view label, RowShape shape, const core::NumberField& field,
                  ValueText text, bool (*shown)(const RowScope&) = nullptr,
                  std::optional<HintPair> hints = std::nullopt, std::span<const PresetButton> presets = {}) {
  // Range and step come from the number's own description, so they are not repeated in the table.
  // How much of it is used depends on the shape: a UnitSlider reads only maximum and step, a
  // SignedUnitSlider neither, and `text` is used in drawing only by the plain Slider.
  SettingRow r = row(section, label, shape, field.key, shown);
  r.minimum = field.slider_minimum;
  r.maximum = field.slider_maximum;
  r.step = field.step;
  r.text = text;
  r.hints = hints;
  r.presets = presets;
  return r;
}

// With `while_off` the note describes the unticked state, such as "source size" beside Resize, and
// goes away when the box is ticked. Without it the note is shown in both states.
SettingRow checkbox(std::string_view section, std::string_view label, std::string_view key,
                    bool (*shown)(const RowScope&) = nullptr, std::string_view note = {}, bool while_off = false) {
  SettingRow r = row(section, label, RowShape::Checkbox, key, shown);
  r.note = note;
  r.note_while_off = while_off;
  return r;
}

// An empty label is allowed: draw_setting_row then puts the combo first with no label line above
// it, as for the crop, alpha, dither and format lists. No id is set here, so the key serves as the
// combo's id.
SettingRow choice(std::string_view section, std::string_view label, std::string_view key,
                  std::span<const Choice> choices, bool (*shown)(const RowScope&) = nullptr) {
  SettingRow r = row(section, label, RowShape::Choice, key, shown);
  r.choices = choices;
  return r;
}

// Takes an explicit combo id, which replaces the key as the widget's id when drawn. The condition
// has no default value here, so each call has to state one.
SettingRow preset_choice(std::string_view section, std::string_view label, std::string_view key,
                         std::span<const PresetChoice> presets, std::string_view id, bool (*shown)(const RowScope&)) {
  SettingRow r = row(section, label, RowShape::PresetChoice, key, shown);
  r.preset_choices = presets;
  r.id = id;
  return r;
}

// Builds the rows section by section, in the order they are listed. Labels repeat ("Strength"
// stands three times under Adjust alone), so a row is identified by its key, which has to stay
// unique: setting_row returns the first match.
std::vector<SettingRow> make_rows() {
  using S = RowShape;
  using V = ValueText;
  std::vector<SettingRow> t;
  // Resize
  t.push_back(checkbox("Resize", "Resize", "resize.enabled", nullptr, "source size", true));
  t.push_back(choice("Resize", "Filter", "resize.filter", kFilters, resize_on));
  // A Special row gets no widget from draw_setting_row. The entry still gives it a place in the
  // order, a label, a condition and a default.
  t.push_back(row("Resize", "Cubic", S::Special, "resize.cubicB", bicubic));
  t.push_back(slider("Resize", "Blend", S::UnitSlider, core::kResizeBlend, V::Percent, lanczos,
                     HintPair{"separable", "non-separable"}));
  t.push_back(preset_choice("Resize", "Lobes", core::kResizeLobes.key, kLobes, "resize-lobes", lanczos));
  t.push_back(choice("Resize", "Edges", "resize.edge", kEdges, resize_on));
  t.push_back(checkbox("Resize", "Linear-light", "resize.linearLight", resize_on, "off matches Affinity"));
  t.push_back(checkbox("Resize", "Fast large downscale", "resize.prefilter", resize_on));
  t.push_back(
      checkbox("Resize", "De-ring alpha", "resize.deringAlpha", resize_on, "keeps edges from outlining in 1-bit"));
  // Crop
  t.push_back(checkbox("Crop", "Crop", "crop.enabled", nullptr, "whole image", true));
  t.push_back(choice("Crop", "", "crop.mode", kCropModes, crop_on));
  // Adjust
  t.push_back(checkbox("Adjust", "Adjust colours", "adjust.enabled", nullptr, "as it is", true));
  t.push_back(slider("Adjust", "Brightness", S::SignedUnitSlider, core::kAdjustBrightness, V::SignedPercent, adjust_on,
                     HintPair{"darker", "brighter"}));
  t.push_back(slider("Adjust", "Contrast", S::SignedUnitSlider, core::kAdjustContrast, V::SignedPercent, adjust_on,
                     HintPair{"flat", "punchy"}));
  t.push_back(slider("Adjust", "Saturation", S::UnitSlider, core::kAdjustSaturation, V::Percent, adjust_on,
                     HintPair{"grey", "vivid"}));
  t.push_back(row("Adjust", "Tint", S::Special, "adjust.tint", adjust_on));
  t.push_back(slider("Adjust", "Strength", S::UnitSlider, core::kAdjustTintStrength, V::Percent, adjust_on));
  t.push_back(checkbox("Adjust", "Bake ambient occlusion", "adjust.ao", bakes_shown));
  t.push_back(slider("Adjust", "Strength", S::UnitSlider, core::kAdjustAoStrength, V::Percent, ao_on));
  t.push_back(slider("Adjust", "Distance", S::Slider, core::kAdjustAoDistance, V::ShareOfModel, ao_on,
                     HintPair{"creases", "broad"}));
  t.push_back(checkbox("Adjust", "Bake zenithal gradient", "adjust.zenith", bakes_shown));
  t.push_back(slider("Adjust", "Strength", S::UnitSlider, core::kAdjustZenithStrength, V::Percent, zenith_on));
  t.push_back(slider("Adjust", "Reaches up to", S::Slider, core::kAdjustZenithReach, V::AngleFromUp, zenith_on));
  SettingRow rays =
      preset_choice("Adjust", "Rays per texel", core::kAdjustAoSamples.key, kAoSamples, "ao-samples", ao_on);
  // Puts the combo on the label's line. preset_choice has no parameter for it, so it is set on the
  // finished row before the copy goes into the table.
  rays.label_inline = true;
  t.push_back(rays);
  // Colour
  t.push_back(checkbox("Colour", "Reduce to a palette", "palette.enabled", nullptr, "RGBA8 out", true));
  t.push_back(
      slider("Colour", "Colours", S::Slider, core::kPaletteSize, V::Plain, palette_on, std::nullopt, kPowersOfTwo));
  t.push_back(choice("Colour", "Source", "palette.source", kPaletteSources, palette_on));
  t.push_back(row("Colour", "Colours (hex, comma separated)", S::Special, "palette.fixedColors", supplied));
  t.push_back(choice("Colour", "Method", "palette.method", kPaletteMethods, method_shown));
  t.push_back(checkbox("Colour", "Refine (k-means)", "palette.refine", auto_palette));
  t.push_back(slider("Colour", "Even spread", S::UnitSlider, core::kPaletteEvenness, V::Percent, auto_palette,
                     HintPair{"by area", "by colour"}));
  t.push_back(
      slider("Colour", "Saturation bias", S::Slider, core::kPaletteChromaBias, V::SignedOneDecimal, auto_palette));
  // One row per hue, with label and key taken from the described number; each key must also be in
  // field_table.
  for (const core::NumberField& hue : core::kPaletteHueWeights) {
    SettingRow weight = row("Colour", hue.argument_name(), S::Special, hue.key, auto_palette);
    // In log2 a weight of 1 sits at 0, and 0.5 and 2 lie one unit to either side, so halving and
    // doubling take equal travel. The minimum must be above 0, or its log2 is not finite. Only the
    // range is in log2: the default filled in by setting_rows is the weight itself, so the two
    // must not be compared directly.
    weight.minimum = std::log2(hue.minimum);  // the slider moves log2 of the weight
    weight.maximum = std::log2(hue.maximum);
    weight.step = hue.step;
    t.push_back(weight);
  }
  t.push_back(checkbox("Colour", "Boost saturation", "palette.saturateEnabled", auto_palette));
  t.push_back(slider("Colour", "Overall", S::Slider, core::kPaletteSaturate, V::FactorPercent, boosting));
  // Unlike the hue weights these are ordinary sliders over the factor itself, shown as a change
  // from 1.
  for (const core::NumberField& hue : core::kPaletteHueSaturations)
    t.push_back(slider("Colour", hue.argument_name(), S::Slider, hue, V::FactorPercent, boosting));
  t.push_back(choice("Colour", "Measure in", "palette.space", kPaletteSpaces, palette_on));
  // Alpha
  t.push_back(choice("Alpha", "", "alpha.mode", kAlphaModes));
  t.push_back(
      slider("Alpha", "Levels", S::Slider, core::kAlphaLevels, V::Levels, alpha_full, std::nullopt, kPowersOfTwo));
  t.push_back(slider("Alpha", "Threshold", S::Slider, core::kAlphaThreshold, V::Plain, alpha_binary));
  t.push_back(row("Alpha", "Matte", S::Special, "alpha.matte", alpha_opaque));
  t.push_back(slider("Alpha", "Opacity weight", S::Slider, core::kPaletteAlphaWeight, V::OneDecimal, opacity_weight,
                     HintPair{"colour matters", "opacity matters"}));
  // Dither
  t.push_back(choice("Dither", "", "dither.method", kDitherMethods));
  t.push_back(slider("Dither", "Strength", S::UnitSlider, core::kDitherStrength, V::Percent, dithering));
  // Made with slider() although it is Special, so that the row carries the number's range, step
  // and text kind even though draw_setting_row draws nothing for it.
  t.push_back(slider("Dither", "Alpha strength", S::Special, core::kDitherAlphaStrength, V::Percent, dithering));
  t.push_back(checkbox("Dither", "Link to Strength", "dither.linkAlpha", dithering, "alpha follows colour"));
  t.push_back(checkbox("Dither", "Serpentine", "dither.serpentine", diffusing, "breaks up worming"));
  t.push_back(choice("Dither", "Matrix", "dither.matrix", kMatrices, ordered));
  // Channels
  t.push_back(checkbox("Channels", "Swizzle", "channels.enabled", nullptr, "each channel from any channel"));
  t.push_back(choice("Channels", "Alpha storage", "channels.storage", kStorages, swizzle_on));
  // Output
  t.push_back(choice("Output", "", "output.format", kFormats));
  t.push_back(slider("Output", "PNG level", S::Slider, core::kOutputPngLevel, V::Plain, png_written,
                     HintPair{"fast", "small"}, kPngLevels));
  t.push_back(slider("Output", "JPEG quality", S::Slider, core::kOutputJpegQuality, V::Plain, jpeg_written,
                     HintPair{"small", "faithful"}, kJpegQualities));
  SettingRow smallest = checkbox("Output", "WebP smallest", "output.webpSmallest", webp_written);
  // Set afterwards because checkbox() takes no hover text. draw_setting_row reads `hover` for the
  // Checkbox shape only, so setting it on another shape has no effect there.
  smallest.hover = kWebpSmallestHover;
  t.push_back(smallest);
  t.push_back(checkbox("Output", "WebP lossless", "output.webpLossless", webp_lossless_shown));
  t.push_back(slider("Output", "WebP quality", S::Slider, core::kOutputWebpQuality, V::Plain, webp_quality_shown,
                     HintPair{"small", "faithful"}));
  t.push_back(checkbox("Output", "TGA run-length encoding", "output.tgaRle", tga_written));
  t.push_back(checkbox("Output", "TGA colour-mapped", "output.tgaColorMapped", tga_written));
  return t;
}

template <class Enum>
std::uint8_t* byte_of(Enum& field) {
  // The combo writes exactly one byte through the returned pointer. With a wider enum that would
  // change only a part of the value, so such a member is refused at compile time.
  static_assert(sizeof(Enum) == 1);
  return reinterpret_cast<std::uint8_t*>(&field);  // a byte may alias any object
}

using FieldOf = std::function<SettingField(Settings&)>;

// Maps each key to a function that finds the member in whichever Settings it is given, so one
// table serves both the edited record and the defaults. It is built once, on first use. It holds
// more keys than there are rows: resize.width, the crop edges and the channel sources, for
// example, can be reached by key but have no row of their own.
const std::vector<std::pair<std::string_view, FieldOf>>& field_table() {
  static const std::vector<std::pair<std::string_view, FieldOf>> table = [] {
    std::vector<std::pair<std::string_view, FieldOf>> f;
// FIELD gives the member's own address, so the member's type decides which alternative of
// SettingField is held, and with it which row shapes can draw it.
#define VANTOLIN_FIELD(key, member) f.emplace_back(key, [](Settings& s) -> SettingField { return &s.member; })
// CHOICE is for enum members: it hands them over as a byte, the form in which choice_combo and
// record_default handle every enum alike.
#define VANTOLIN_CHOICE(key, member) f.emplace_back(key, [](Settings& s) -> SettingField { return byte_of(s.member); })
    VANTOLIN_FIELD("resize.enabled", resize.enabled);
    VANTOLIN_FIELD("resize.width", resize.width);
    VANTOLIN_FIELD("resize.height", resize.height);
    VANTOLIN_FIELD("resize.lockAspect", resize.lockAspect);
    VANTOLIN_CHOICE("resize.filter", resize.filter);
    VANTOLIN_FIELD("resize.blend", resize.blend);
    VANTOLIN_FIELD("resize.lobes", resize.lobes);
    VANTOLIN_FIELD("resize.cubicB", resize.cubicB);
    VANTOLIN_FIELD("resize.cubicC", resize.cubicC);
    VANTOLIN_CHOICE("resize.edge", resize.edge);
    VANTOLIN_FIELD("resize.linearLight", resize.linearLight);
    VANTOLIN_FIELD("resize.prefilter", resize.prefilter);
    VANTOLIN_FIELD("resize.deringAlpha", resize.deringAlpha);
    VANTOLIN_FIELD("crop.enabled", crop.enabled);
    VANTOLIN_CHOICE("crop.mode", crop.mode);
    VANTOLIN_FIELD("crop.alphaThreshold", crop.alphaThreshold);
    VANTOLIN_FIELD("crop.margin", crop.margin);
    VANTOLIN_FIELD("crop.left", crop.left);
    VANTOLIN_FIELD("crop.top", crop.top);
    VANTOLIN_FIELD("crop.right", crop.right);
    VANTOLIN_FIELD("crop.bottom", crop.bottom);
    VANTOLIN_FIELD("adjust.enabled", adjust.enabled);
    VANTOLIN_FIELD("adjust.brightness", adjust.brightness);
    VANTOLIN_FIELD("adjust.contrast", adjust.contrast);
    VANTOLIN_FIELD("adjust.saturation", adjust.saturation);
    VANTOLIN_FIELD("adjust.tint", adjust.tint);
    VANTOLIN_FIELD("adjust.tintStrength", adjust.tintStrength);
    VANTOLIN_FIELD("adjust.ao", adjust.ao);
    VANTOLIN_FIELD("adjust.aoStrength", adjust.aoStrength);
    VANTOLIN_FIELD("adjust.aoDistance", adjust.aoDistance);
    VANTOLIN_FIELD("adjust.aoSamples", adjust.aoSamples);
    VANTOLIN_FIELD("adjust.zenith", adjust.zenith);
    VANTOLIN_FIELD("adjust.zenithStrength", adjust.zenithStrength);
    VANTOLIN_FIELD("adjust.zenithReach", adjust.zenithReach);
    VANTOLIN_FIELD("palette.enabled", palette.enabled);
    VANTOLIN_FIELD("palette.size", palette.size);
    VANTOLIN_CHOICE("palette.source", palette.source);
    VANTOLIN_CHOICE("palette.method", palette.method);
    VANTOLIN_CHOICE("palette.space", palette.space);
    VANTOLIN_FIELD("palette.fixedColors", palette.fixedColors);
    VANTOLIN_FIELD("palette.alphaWeight", palette.alphaWeight);
    VANTOLIN_FIELD("palette.refine", palette.refine);
    VANTOLIN_FIELD("palette.evenness", palette.evenness);
    VANTOLIN_FIELD("palette.chromaBias", palette.chromaBias);
    VANTOLIN_FIELD("palette.hueRed", palette.hueRed);
    VANTOLIN_FIELD("palette.hueYellow", palette.hueYellow);
    VANTOLIN_FIELD("palette.hueGreen", palette.hueGreen);
    VANTOLIN_FIELD("palette.hueCyan", palette.hueCyan);
    VANTOLIN_FIELD("palette.hueBlue", palette.hueBlue);
    VANTOLIN_FIELD("palette.hueMagenta", palette.hueMagenta);
    VANTOLIN_FIELD("palette.saturateEnabled", palette.saturateEnabled);
    VANTOLIN_FIELD("palette.saturate", palette.saturate);
    VANTOLIN_FIELD("palette.satRed", palette.satRed);
    VANTOLIN_FIELD("palette.satYellow", palette.satYellow);
    VANTOLIN_FIELD("palette.satGreen", palette.satGreen);
    VANTOLIN_FIELD("palette.satCyan", palette.satCyan);
    VANTOLIN_FIELD("palette.satBlue", palette.satBlue);
    VANTOLIN_FIELD("palette.satMagenta", palette.satMagenta);
    VANTOLIN_CHOICE("alpha.mode", alpha.mode);
    VANTOLIN_FIELD("alpha.threshold", alpha.threshold);
    VANTOLIN_FIELD("alpha.levels", alpha.levels);
    VANTOLIN_FIELD("alpha.matte", alpha.matte);
    VANTOLIN_CHOICE("dither.method", dither.method);
    VANTOLIN_FIELD("dither.strength", dither.strength);
    VANTOLIN_FIELD("dither.alphaStrength", dither.alphaStrength);
    VANTOLIN_FIELD("dither.linkAlpha", dither.linkAlpha);
    VANTOLIN_CHOICE("dither.matrix", dither.matrix);
    VANTOLIN_FIELD("dither.serpentine", dither.serpentine);
    VANTOLIN_CHOICE("output.format", output.format);
    VANTOLIN_FIELD("output.pngLevel", output.pngLevel);
    VANTOLIN_FIELD("output.jpegQuality", output.jpegQuality);
    VANTOLIN_FIELD("output.webpQuality", output.webpQuality);
    VANTOLIN_FIELD("output.tgaRle", output.tgaRle);
    VANTOLIN_FIELD("output.tgaColorMapped", output.tgaColorMapped);
    VANTOLIN_FIELD("output.webpLossless", output.webpLossless);
    VANTOLIN_FIELD("output.webpSmallest", output.webpSmallest);
    VANTOLIN_FIELD("channels.enabled", channels.enabled);
    VANTOLIN_CHOICE("channels.red", channels.red);
    VANTOLIN_CHOICE("channels.green", channels.green);
    VANTOLIN_CHOICE("channels.blue", channels.blue);
    VANTOLIN_CHOICE("channels.alpha", channels.alpha);
    VANTOLIN_FIELD("channels.invertRed", channels.invertRed);
    VANTOLIN_FIELD("channels.invertGreen", channels.invertGreen);
    VANTOLIN_FIELD("channels.invertBlue", channels.invertBlue);
    VANTOLIN_FIELD("channels.invertAlpha", channels.invertAlpha);
    VANTOLIN_CHOICE("channels.storage", channels.storage);
#undef VANTOLIN_FIELD
#undef VANTOLIN_CHOICE
    return f;
  }();
  return table;
}

// The value a new record holds for a key; a colour list's is the empty text.
RowDefault record_default(Settings& defaults, std::string_view key) {
  // The alternative held by the field selects the type of the default, and an enum's default is
  // its byte.
  const SettingField field = setting_field(defaults, key);
  if (bool* const* b = std::get_if<bool*>(&field)) return **b;
  if (double* const* d = std::get_if<double*>(&field)) return **d;
  if (std::uint8_t* const* byte = std::get_if<std::uint8_t*>(&field)) return **byte;
  // This is a view of the string inside `defaults` and not a copy, so that record must outlive the
  // row and stay unchanged.
  if (std::string* const* text = std::get_if<std::string*>(&field)) return std::string_view(**text);
  // Reached by a colour list and also by a key that field_table does not know, so a misspelt key
  // shows up as an empty default and not as an error.
  return std::string_view();
}

void hover_text(std::string_view text) {
  // Asks about the last item submitted, so it has to be called right after the widget it explains.
  // The flag lets a greyed-out widget show its text as well, and the "%s" format keeps a percent
  // sign in the text from being read as a directive.
  if (!text.empty() && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
    ImGui::SetTooltip("%s", drawable_text(text).c_str());
}

}  // namespace

// Turns a stored number into its read-out without changing it. The kinds expect different scales:
// Percent takes a share, FactorPercent a factor around 1 and AngleFromUp a cosine.
std::string value_text(ValueText kind, double v) {
  switch (kind) {
    case ValueText::None: return {};
    case ValueText::Plain: return shortest_plain_text(v);
    case ValueText::Percent: return percent_readout(v);
    case ValueText::SignedPercent: return signed_percent_text(v);
    // A factor of 1 means no change, so 1.25 is passed on as 0.25 and 1 as 0.
    case ValueText::FactorPercent: return signed_percent_text(v - 1);
    case ValueText::OneDecimal: return core::fixed_text(v, 1);
    // The inner test replaces -0.0, which equals 0, with 0.0, so that no minus sign can follow the
    // added "+".
    case ValueText::SignedOneDecimal:
      // Zero of either sign reads "+0.0"; a negative value keeps the ASCII hyphen.
      return v > 0 || v == 0 ? "+" + core::fixed_text(v == 0 ? 0.0 : v, 1) : core::fixed_text(v, 1);
    // The number is already in percent and is not scaled: 12.5 gives "12.5%".
    case ValueText::PercentOneDecimal: return core::fixed_text(v, 1) + "%";
    case ValueText::ShareOfModel: return percent_readout(v) + " of the model";
    case ValueText::AngleFromUp:
      // The value is the cosine of the angle from up: 0.5 gives 60°, 0 gives 90° and -1 gives
      // 180°. Testing for 1 first and raising the low end to -1 keep acos inside its domain,
      // outside which it returns NaN. The factor turns radians into degrees. A value just short of
      // 1, such as 0.99999, is about 0.26° and reads as 0° from up, not as "straight up".
      if (v >= 1) return "straight up";
      return shortest_plain_text(round_half_up(std::acos(std::max(v, -1.0)) * 57.29577951308232)) + "\xC2\xB0 from up";
    // 256 levels are all that an 8-bit channel has, so from there on the text says that nothing is
    // reduced.
    case ValueText::Levels: return v >= 256 ? "full (256)" : shortest_plain_text(v);
  }
  // Reached only by a kind that matches none of the cases.
  return {};
}

std::span<const SettingRow> setting_rows() {
  // Built on the first call and never changed after it, so the span returned here and the pointers
  // from setting_row stay valid between calls.
  static const std::vector<SettingRow> rows = [] {
    std::vector<SettingRow> made = make_rows();
    // Static because string defaults are views into it: as an ordinary local it would be gone when
    // the lambda returns, leaving those views dangling.
    static Settings defaults;  // the texts the rows' defaults view
    for (SettingRow& r : made) r.default_value = record_default(defaults, r.key);
    return made;
  }();
  return rows;
}

// A linear search; null when no row has the key, which includes keys that field_table knows but
// the table of rows does not.
const SettingRow* setting_row(std::string_view key) {
  for (const SettingRow& r : setting_rows())
    if (r.key == key) return &r;
  return nullptr;
}

// The pointer returned points into `settings`, so it is good only while that record lives and is
// not to be kept past it. An unknown key gives monostate, which each get_if in the callers turns
// down.
SettingField setting_field(Settings& settings, std::string_view key) {
  for (const auto& [name, of] : field_table())
    if (name == key) return of(settings);
  return std::monostate{};
}

// Draws the row and writes an edit straight into `copy`. It does not look at the row's `shown`
// condition, so whether the row belongs on screen has to be settled before the call.
void draw_setting_row(const SettingRow& r, Settings& copy) {
  const SettingField field = setting_field(copy, r.key);
  // Scopes the widgets' ids by key, so rows with the same label do not share an id. Both ends are
  // passed because a string view need not end in a null character. Each case leaves by `break` so
  // that PopID is reached; an early return would unbalance the id stack.
  ImGui::PushID(r.key.data(), r.key.data() + r.key.size());
  switch (r.shape) {
    case RowShape::Checkbox:
      // As in the other cases, the shape only draws if the field has the type it needs; a mismatch
      // or an unknown key leaves the row empty.
      if (bool* const* b = std::get_if<bool*>(&field)) {
        // Read before the checkbox is drawn, so in the frame of a click the note still matches the
        // old state and follows in the next one.
        const std::string_view note = r.note_while_off && **b ? std::string_view() : r.note;
        checkbox_with_note(**b, r.label, note);
        hover_text(r.hover);
      }
      break;
    case RowShape::Choice:
      if (std::uint8_t* const* byte = std::get_if<std::uint8_t*>(&field)) {
        if (!r.label.empty()) {
          ImGui::AlignTextToFramePadding();
          draw_text(r.label);
          if (r.label_inline) ImGui::SameLine();
        }
        choice_combo(r.id.empty() ? r.key : r.id, **byte, r.choices);
      }
      break;
    case RowShape::PresetChoice:
      if (double* const* d = std::get_if<double*>(&field)) {
        ImGui::AlignTextToFramePadding();
        draw_text(r.label);
        if (r.label_inline) ImGui::SameLine();
        preset_combo(r.id.empty() ? r.key : r.id, **d, r.preset_choices, r.preset_choices.size());
      }
      break;
    case RowShape::UnitSlider:
    case RowShape::SignedUnitSlider:
    case RowShape::Slider:
      if (double* const* d = std::get_if<double*>(&field)) {
        // The unit slider starts at 0 and the signed one runs over −1..1 whatever the row's
        // minimum says; only the plain Slider uses both ends. Its read-out is made from the value
        // before the slider handles the pointer, so during a drag it catches up on the next frame.
        if (r.shape == RowShape::UnitSlider) unit_slider_row(r.label, **d, r.maximum, r.step, r.hints);
        else if (r.shape == RowShape::SignedUnitSlider) signed_unit_slider_row(r.label, **d, r.hints);
        else slider_row(r.label, **d, r.minimum, r.maximum, r.step, value_text(r.text, **d), r.hints);
        // The buttons act on the same number as the slider above them. The font scope lives only
        // in this block, so the smaller size does not reach the rows that follow.
        if (!r.presets.empty()) {
          FontScope small(FontFace::Sans, 12.0f);
          preset_buttons(**d, r.presets);
        }
      }
      break;
    case RowShape::Special: break;
  }
  ImGui::PopID();
}

// Does nothing for a key without a row, so a misspelt key here shows as a missing row and not as a
// failure.
void draw_setting_row(std::string_view key, Settings& copy) {
  if (const SettingRow* r = setting_row(key)) draw_setting_row(*r, copy);
}

}  // namespace vantolin::ui
