// The field lists of the image settings records, in declaration order, for the record codec.
#pragma once

#include "vantolin-core/common/settings/record_codec.h"
#include "vantolin-core/common/settings/settings.h"

namespace vantolin::core::settings_codec {

// The Bayer matrix is written as its side and read through the Bayer-size rule.
template <>
struct FieldCodec<BayerMatrix> {
  // The number stands for the matrix in JSON, in text and in recipes, so S8 becomes 8 in all three
  // and these forms have to change together.
  static nlohmann::json to_json(BayerMatrix v) { return bayer_matrix_size(v); }
  static void to_text(std::string& out, BayerMatrix v) { out += std::to_string(bayer_matrix_size(v)); }
  // The one form that shows the enumerator: S8 appears as "S8", not 8. It needs the plain
  // variant_name overload for BayerMatrix, because that enumeration has no EnumText for the
  // template to use.
  static void diagnostic(std::string& out, BayerMatrix v) { out += variant_name(v); }
  static RecipeNode to_recipe(BayerMatrix v) { return RecipeNode::unsigned_int(bayer_matrix_size(v)); }
  // Reads in two stages with separate errors: the value is first read as an unsigned 32-bit
  // integer, then matched against the four sides. A 5 passes the first stage and fails the second.
  static Result<BayerMatrix> from_json(const nlohmann::json& j) {
    auto size = settings_json::read_integer<std::uint32_t>(j, "u32");
    if (!size) return fail(size.error());
    return bayer_matrix_from_size(*size);
  }
};

// Each visit call hands the visitor two spellings of a field and a reference to the member. S is
// deduced, so one list serves a const record being written as well as a mutable one being filled.
// The strings are not tied to the members by the compiler: after renaming or adding a member, both
// spellings have to be checked by hand.
template <>
struct RecordFields<ChannelSettings> {
  static constexpr std::string_view name = "ChannelSettings";
  // The same type name as above with "struct " in front; the two literals are kept in step by
  // hand.
  static constexpr std::string_view expecting = "struct ChannelSettings";
  template <class S, class V>
  static void visit(S& s, V& v) {
    v("enabled", "enabled", s.enabled);
    v("red", "red", s.red);
    v("green", "green", s.green);
    v("blue", "blue", s.blue);
    v("alpha", "alpha", s.alpha);
    v("invertRed", "invert_red", s.invertRed);
    v("invertGreen", "invert_green", s.invertGreen);
    v("invertBlue", "invert_blue", s.invertBlue);
    v("invertAlpha", "invert_alpha", s.invertAlpha);
    v("storage", "storage", s.storage);
  }
};

template <>
struct RecordFields<ResizeSettings> {
  static constexpr std::string_view name = "ResizeSettings";
  static constexpr std::string_view expecting = "struct ResizeSettings";
  template <class S, class V>
  static void visit(S& s, V& v) {
    v("enabled", "enabled", s.enabled);
    // Together with the section name, the first spelling forms the dotted key "resize.width" that
    // image_number_fields.h repeats for this number. Changing a spelling here means changing it
    // there too.
    v("width", "width", s.width);
    v("height", "height", s.height);
    v("lockAspect", "lock_aspect", s.lockAspect);
    v("filter", "filter", s.filter);
    v("blend", "blend", s.blend);
    v("lobes", "lobes", s.lobes);
    v("cubicB", "cubic_b", s.cubicB);
    v("cubicC", "cubic_c", s.cubicC);
    v("edge", "edge", s.edge);
    v("linearLight", "linear_light", s.linearLight);
    v("prefilter", "prefilter", s.prefilter);
    v("deringAlpha", "dering_alpha", s.deringAlpha);
  }
};

template <>
struct RecordFields<CropSettings> {
  static constexpr std::string_view name = "CropSettings";
  static constexpr std::string_view expecting = "struct CropSettings";
  template <class S, class V>
  static void visit(S& s, V& v) {
    v("enabled", "enabled", s.enabled);
    v("mode", "mode", s.mode);
    // Not the same cut as "threshold" in the alpha section: this one decides which pixels count as
    // artwork for an automatic crop.
    v("alphaThreshold", "alpha_threshold", s.alphaThreshold);
    v("margin", "margin", s.margin);
    v("left", "left", s.left);
    v("top", "top", s.top);
    v("right", "right", s.right);
    v("bottom", "bottom", s.bottom);
  }
};

template <>
struct RecordFields<AdjustSettings> {
  static constexpr std::string_view name = "AdjustSettings";
  static constexpr std::string_view expecting = "struct AdjustSettings";
  template <class S, class V>
  static void visit(S& s, V& v) {
    v("enabled", "enabled", s.enabled);
    v("brightness", "brightness", s.brightness);
    v("contrast", "contrast", s.contrast);
    // Neutral at 1, since it is a multiplier, whereas brightness and contrast are neutral at 0.
    // Zeroing all three would therefore turn the image grey instead of leaving it unchanged.
    v("saturation", "saturation", s.saturation);
    v("tint", "tint", s.tint);
    v("tintStrength", "tint_strength", s.tintStrength);
    v("ao", "ao", s.ao);
    v("aoStrength", "ao_strength", s.aoStrength);
    v("aoDistance", "ao_distance", s.aoDistance);
    v("aoSamples", "ao_samples", s.aoSamples);
    v("zenith", "zenith", s.zenith);
    v("zenithStrength", "zenith_strength", s.zenithStrength);
    v("zenithReach", "zenith_reach", s.zenithReach);
  }
};

template <>
struct RecordFields<PaletteSettings> {
  static constexpr std::string_view name = "PaletteSettings";
  static constexpr std::string_view expecting = "struct PaletteSettings";
  template <class S, class V>
  static void visit(S& s, V& v) {
    v("enabled", "enabled", s.enabled);
    v("size", "size", s.size);
    v("source", "source", s.source);
    v("method", "method", s.method);
    v("space", "space", s.space);
    v("alphaWeight", "alpha_weight", s.alphaWeight);
    v("refine", "refine", s.refine);
    v("evenness", "evenness", s.evenness);
    v("chromaBias", "chroma_bias", s.chromaBias);
    // The six hue weights run red, yellow, green, cyan, blue, magenta, the same order as
    // kPaletteHueWeights in image_number_fields.h.
    v("hueRed", "hue_red", s.hueRed);
    v("hueYellow", "hue_yellow", s.hueYellow);
    v("hueGreen", "hue_green", s.hueGreen);
    v("hueCyan", "hue_cyan", s.hueCyan);
    v("hueBlue", "hue_blue", s.hueBlue);
    v("hueMagenta", "hue_magenta", s.hueMagenta);
    v("fixedColors", "fixed_colors", s.fixedColors);
    v("lockedColors", "locked_colors", s.lockedColors);
    // The switch is a field apart from the amount below it, so turning saturation off can keep the
    // chosen multipliers.
    v("saturateEnabled", "saturate_enabled", s.saturateEnabled);
    v("saturate", "saturate", s.saturate);
    // These per-family multipliers combine with "saturate" by multiplication: 1.2 overall and 1.5
    // for red give reds a factor of 1.8. They follow the same hue order as the weights above.
    v("satRed", "sat_red", s.satRed);
    v("satYellow", "sat_yellow", s.satYellow);
    v("satGreen", "sat_green", s.satGreen);
    v("satCyan", "sat_cyan", s.satCyan);
    v("satBlue", "sat_blue", s.satBlue);
    v("satMagenta", "sat_magenta", s.satMagenta);
  }
};

template <>
struct RecordFields<AlphaSettings> {
  static constexpr std::string_view name = "AlphaSettings";
  static constexpr std::string_view expecting = "struct AlphaSettings";
  template <class S, class V>
  static void visit(S& s, V& v) {
    v("mode", "mode", s.mode);
    // Compared as "at or above", while the crop threshold is compared as "above". With 128 in
    // both, a pixel of alpha 128 is opaque here but is not artwork for the crop.
    v("threshold", "threshold", s.threshold);
    v("levels", "levels", s.levels);
    v("matte", "matte", s.matte);
  }
};

template <>
struct RecordFields<DitherSettings> {
  static constexpr std::string_view name = "DitherSettings";
  static constexpr std::string_view expecting = "struct DitherSettings";
  template <class S, class V>
  static void visit(S& s, V& v) {
    v("method", "method", s.method);
    v("strength", "strength", s.strength);
    v("alphaStrength", "alpha_strength", s.alphaStrength);
    v("linkAlpha", "link_alpha", s.linkAlpha);
    // A BayerMatrix member, so its conversions are those of FieldCodec<BayerMatrix> at the top:
    // the default S4 is written as 4, and a side of 3 is an error.
    v("matrix", "matrix", s.matrix);
    v("serpentine", "serpentine", s.serpentine);
  }
};

template <>
struct RecordFields<OutputSettings> {
  static constexpr std::string_view name = "OutputSettings";
  static constexpr std::string_view expecting = "struct OutputSettings";
  template <class S, class V>
  static void visit(S& s, V& v) {
    v("format", "format", s.format);
    v("pngLevel", "png_level", s.pngLevel);
    v("tgaRle", "tga_rle", s.tgaRle);
    v("tgaColorMapped", "tga_color_mapped", s.tgaColorMapped);
    v("jpegQuality", "jpeg_quality", s.jpegQuality);
    v("webpQuality", "webp_quality", s.webpQuality);
    v("webpLossless", "webp_lossless", s.webpLossless);
    // The only field of this section passed with Write::UnlessDefault; the seven before it are
    // passed without a write mode.
    v("webpSmallest", "webp_smallest", s.webpSmallest, Write::UnlessDefault);
  }
};

template <>
struct RecordFields<SdfSettings> {
  static constexpr std::string_view name = "SdfSettings";
  static constexpr std::string_view expecting = "struct SdfSettings";
  template <class S, class V>
  static void visit(S& s, V& v) {
    v("enabled", "enabled", s.enabled);
    v("output", "output", s.output);
    v("channel", "channel", s.channel);
    v("mask", "mask", s.mask);
    v("threshold", "threshold", s.threshold);
    v("invert", "invert", s.invert);
    v("upscale", "upscale", s.upscale);
    v("method", "method", s.method);
    v("downscale", "downscale", s.downscale);
    v("inside", "inside", s.inside);
    v("outside", "outside", s.outside);
    v("edge", "edge", s.edge);
    v("padding", "padding", s.padding);
    v("width", "width", s.width);
    v("height", "height", s.height);
    v("levels", "levels", s.levels);
    // The member itself is spelled plane_bits, unlike its camelCase neighbours, but its first
    // spelling is still "planeBits" like the other keys.
    v("planeBits", "plane_bits", s.plane_bits);
  }
};

// The root record: each member is itself a record whose own RecordFields list stands above, so a
// field is reached in two steps, as with "dither" and then "matrix". A new section needs its own
// list as well as a line here.
template <>
struct RecordFields<Settings> {
  static constexpr std::string_view name = "Settings";
  static constexpr std::string_view expecting = "struct Settings";
  template <class S, class V>
  static void visit(S& s, V& v) {
    // This section and "sdf" are the two passed with Write::UnlessDefault; the seven between them
    // carry no write mode.
    v("channels", "channels", s.channels, Write::UnlessDefault);
    v("resize", "resize", s.resize);
    v("crop", "crop", s.crop);
    v("adjust", "adjust", s.adjust);
    v("palette", "palette", s.palette);
    v("alpha", "alpha", s.alpha);
    v("dither", "dither", s.dither);
    v("output", "output", s.output);
    v("sdf", "sdf", s.sdf, Write::UnlessDefault);
  }
};

}  // namespace vantolin::core::settings_codec
