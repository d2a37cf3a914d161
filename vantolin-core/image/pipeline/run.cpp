// The ten cached stages of the image pipeline, each re-run only when its key text changed, and
// the output they give.
#include <algorithm>
#include <cassert>
#include <cmath>
#include <new>
#include <stdexcept>
#include <utility>

#include "foundation/number_text.h"
#include "vantolin-core/image/adjust.h"
#include "vantolin-core/image/channels.h"
#include "vantolin-core/image/dither/dither.h"
#include "vantolin-core/image/io/image_limits.h"
#include "vantolin-core/image/pipeline/keys.h"
#include "vantolin-core/image/pipeline/pipeline.h"
#include "vantolin-core/image/pipeline/rounding.h"
#include "vantolin-core/image/pipeline/sdf_alpha.h"
#include "vantolin-core/image/pipeline/stage_ops.h"
#include "vantolin-core/image/quantize/palette.h"
#include "vantolin-core/image/quantize/palette_reduce.h"
#include "vantolin-core/image/quantize/palette_text.h"
#include "vantolin-core/image/quantize/saturate.h"
#include "vantolin-core/image/resample/dering.h"
#include "vantolin-core/image/resample/resample.h"
#include "vantolin-core/image/sdf/sdf_plane.h"

namespace vantolin::core {

namespace {

using namespace pipeline_detail;

// Turns the cached source image into final RGBA pixels by running a fixed chain of stages, each of
// which stores its result in its own cache slot next to a key text. From resampling on, every key
// extends or joins the keys of earlier stages, so a changed setting reruns what lies downstream of
// it. Results pass between stages through the cache and keys through the members of Stages, so the
// stages must run in the order given in run(). Saturating and matching both branch from the built
// palette and meet again when the indices are expanded. The entry function checks the sizes first
// and turns allocation failures into a failed result.
SharedBytes share(std::vector<std::uint8_t> bytes) {
  return std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
}

// With resizing off the target is ignored. An infinite or NaN target gives 1, and a finite one is
// raised to at least 1 after rounding, so 0.3 gives 1 and not 0; run_image_pipeline divides by the
// height made here.
std::uint64_t working_side(const ResizeSettings& resize, double target, std::uint64_t source) {
  if (!resize.enabled) return source;
  if (!std::isfinite(target)) return 1;
  return std::max<std::uint64_t>(to_u64(round_half_up(target)), 1);
}

std::string size_text(std::uint64_t w, std::uint64_t h) { return std::to_string(w) + "×" + std::to_string(h); }

std::string bad_colour_message(const std::string& text) {
  return "\"" + text + "\" is not a hex colour (expected #rrggbb or #rrggbbaa)";
}

// The tint as a quoted text, so that no tint can end the tuple early.
std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    // Backslashes are escaped as well as quotes, else a tint ending in a backslash would hide the
    // closing quote.
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// The state of one run. The cache and settings are held by reference and must outlive it; whatever
// has to last until the next run is written to the cache, not to the members here.
class Stages {
 public:
  Stages(PipelineCache& cache, const Settings& settings, std::uint64_t w, std::uint64_t h)
      : cache_(cache), s_(settings), w_(w), h_(h) {}

  Result<PipelineOutput> run();

 private:
  template <class Work>
  void timed(const char* name, Work&& work) {
    // A stage whose key matches returns before it gets here, so the log holds only the stages that
    // did work. The entry is added after the work, so work that throws is not logged.
    const double start = cache_.clock();
    work();
    log_.push_back({name, cache_.clock() - start});
  }

  void sdf_stage();
  void working_stage();
  void resample_stage();
  void resized_stage();
  void crop_stage();
  void adjust_stage();
  Result<void> palette_stage();
  void saturate_stage();
  void match_stage();
  // The adjusted image's points for a dither, when the cache keeps them.
  std::span<const MetricPoint> kept_points(const DitherParams& params);
  void expand_stage();

  PipelineCache& cache_;
  const Settings& s_;
  const std::uint64_t w_, h_;  // the working size
  std::vector<StageTime> log_;

  // The first four flags are set in run() before any stage. The last two are set in adjust_stage
  // ahead of its early return, because saturate_stage reads on_palette_ even when the adjusted
  // image came from the cache.
  bool sdf_on_ = false;
  bool ao_on_ = false;
  bool zenith_on_ = false;
  bool use_plane_ = false;
  bool on_palette_ = false;
  bool on_pixels_ = false;
  SharedSdfPlane plane_;  // the run's plane: the made one at the working size, or the source's
  std::uint64_t plane_w_ = 0, plane_h_ = 0;
  std::string plane_label_;
  // A stage sets its key here before it compares it with the cache, so the next stage can extend
  // the key on a cache hit too.
  std::string working_key_, resample_key_, resized_key_, crop_key_, adjust_key_, palette_key_, saturate_key_,
      match_key_;
};

void Stages::sdf_stage() {
  const SdfSettings& sd = s_.sdf;
  // The clamped depth goes into the key, so 0 and 1 share one cached plane, as do 3 and any higher
  // value.
  const std::uint8_t bits = sd.plane_bits == 0 ? 1 : std::min<std::uint8_t>(sd.plane_bits, 3);
  KeyText k;
  k.variant(sd.channel).variant(sd.mask).plain(sd.threshold).flag(sd.invert).number(sd.upscale);
  k.variant(sd.method).variant(sd.downscale).number(sd.padding).number(sd.width).number(sd.height);
  k.raw(std::to_string(w_) + "x" + std::to_string(h_) + "|" + std::to_string(bits));
  if (cache_.sdf.key != k.text) {
    timed("sdf", [&] {
      SdfPlaneBuild built = make_sdf_plane(*cache_.source, std::uint32_t(cache_.width), std::uint32_t(cache_.height),
                                           sd, std::uint32_t(w_), std::uint32_t(h_));
      cache_.sdf.plane = std::make_shared<const zorb::SdfPlane>(zorb::SdfPlane{std::move(built.levels), built.bits});
      cache_.sdf.notes = std::move(built.field.notes);
      // Stored after the build, so that if make_sdf_plane throws, the old key still goes with the
      // old plane and notes.
      cache_.sdf.key = k.text;
    });
  }
  // Set outside the cache check, since a reused plane needs its size and label as much as a new
  // one. The label becomes part of the resized key, which makes a changed plane rebuild the alpha
  // mask.
  plane_ = cache_.sdf.plane;
  plane_w_ = w_;
  plane_h_ = h_;
  plane_label_ = k.text;
}

void Stages::working_stage() {
  const AdjustSettings& adj = s_.adjust;
  const std::string channels = channel_key_text(s_.channels);
  KeyText k;
  k.field(channels).field(s_.resize.linearLight ? "linear" : "srgb").field(use_plane_ ? "sdf" : "");
  // Fields of a baked map that is off stay empty, so moving its strength does not rerun this stage
  // or the ones after it.
  k.field(ao_on_ || zenith_on_ ? std::string_view(cache_.bake_label) : std::string_view());
  k.field(ao_on_ ? plain_float_text(adj.aoStrength) : "");
  k.field(zenith_on_ ? plain_float_text(adj.zenithStrength) + "," + plain_float_text(adj.zenithReach) : "");
  working_key_ = std::move(k.text);
  if (cache_.working.pixels && cache_.working.key == working_key_) return;
  timed("working", [&] {
    // When the plane will supply the alpha, colours are taken from the opaque copy. The float
    // planes are premultiplied and alpha that rounds to 0 comes back as black, so source pixels
    // with zero alpha would otherwise lose their colour even where the plane makes them visible.
    SharedBytes pixels = use_plane_ ? cache_.opaque_source : cache_.source;
    if (!channels.empty()) pixels = share(map_channels(*pixels, s_.channels));
    if (ao_on_ || zenith_on_) {
      std::optional<std::span<const std::uint8_t>> ao, zenith;
      // The plane is known to exist here: run() sets ao_on_ and zenith_on_ only when the matching
      // plane is in the cache.
      if (ao_on_) ao = std::span<const std::uint8_t>(*cache_.ao_plane);
      if (zenith_on_) zenith = std::span<const std::uint8_t>(*cache_.zenith_plane);
      pixels = share(apply_baked_maps(*pixels, ao, zenith, adj.aoStrength, adj.zenithStrength, adj.zenithReach));
    }
    cache_.working.pixels = std::move(pixels);
    cache_.working.key = working_key_;
    // The resample slot was made from the pixels just replaced, so its key must not match again.
    cache_.resample.key.reset();
  });
}

void Stages::resample_stage() {
  const ResizeSettings& r = s_.resize;
  KeyText k;
  // Lobes and cubic values are keyed whatever the filter, so changing them under Nearest still
  // reruns this stage. The Lanczos blend is left out: resized_stage applies it, so moving the
  // blend costs no resampling.
  k.number(w_).number(h_).flag(r.enabled).variant(r.filter).debug(r.lobes).debug(r.cubicB).debug(r.cubicC);
  k.variant(r.edge).flag(r.prefilter).flag(r.linearLight).flag(r.deringAlpha).raw(working_key_);
  resample_key_ = std::move(k.text);
  if (cache_.resample.key == resample_key_) return;
  timed("resample", [&] {
    PipelineCache::ResampleSlot& slot = cache_.resample;
    slot.main.reset();
    slot.second.reset();
    slot.prefiltered = false;
    if (w_ == cache_.width && h_ == cache_.height) {
      // Nothing to resample: the resized stage reads the working pixels.
      slot.key = resample_key_;
      cache_.expand.key.reset();
      return;
    }
    // The working plane is read a row at a time as the resizes need it: held whole it would be
    // four times the pixels' size, and making it cost more than the resizes' own sums.
    const PlaneRows working = rgba8_rows(*cache_.working.pixels, cache_.width, cache_.height, r.linearLight);
    // Nearest skips the kernel, the prefilter and the deringing, and leaves no second plane.
    if (r.filter == ResizeFilter::Nearest) {
      slot.main = std::make_shared<const RgbaPlane>(resample_plane_nearest(working, w_, h_));
    } else {
      const bool wrap = r.edge == ResizeEdge::Wrap;
      const ResampleKernel kernel = r.filter == ResizeFilter::Bilinear ? ResampleKernel::triangle()
                                    : r.filter == ResizeFilter::Bicubic
                                        ? ResampleKernel::cubic(r.cubicB, r.cubicC)
                                        : ResampleKernel::lanczos(std::min(r.lobes, kMaxLanczosLobes));
      RgbaPlane main = resample_separable(working, w_, h_, kernel, wrap);
      std::optional<RgbaPlane> second;
      // Lanczos makes two planes, one separable and one not, which resized_stage mixes by the
      // blend setting.
      if (r.filter == ResizeFilter::Lanczos) {
        PlaneRows from = working;
        // The smaller of the two shrink ratios decides, so the box never shrinks an axis too far.
        // From 4000×3000 to 500×500 the ratios are 8 and 6, so ratio is 6 and k_box is 3: the box
        // step leaves a shrink of about 2 on the tighter axis for the kernel. At a ratio of 3.9
        // the prefilter is skipped.
        const double ratio = std::min(double(cache_.width) / double(w_), double(cache_.height) / double(h_));
        const double k_box = std::max(std::floor(ratio * 0.5), 1.0);
        if (r.prefilter && ratio >= 4 && k_box >= 2) {
          from = box_downscale_rows(working, to_u64(k_box));
          slot.prefiltered = true;
        }
        second = resample_non_separable(from, w_, h_, kernel, wrap);
      }
      if (r.deringAlpha) {
        // The bounds come from the working rows, not the box-shrunk ones, and serve both planes,
        // so the two are held to the same limits before they are blended.
        const AlphaBounds bounds = alpha_bounds(working, w_, h_);
        dering_coverage(main, bounds);
        if (second) dering_coverage(*second, bounds);
      }
      slot.main = std::make_shared<const RgbaPlane>(std::move(main));
      if (second) slot.second = std::make_shared<const RgbaPlane>(std::move(*second));
    }
    slot.key = resample_key_;
    cache_.expand.key.reset();
  });
  assert((cache_.resample.main || (w_ == cache_.width && h_ == cache_.height)) && "stage [C] ran");
}

void Stages::resized_stage() {
  const bool lanczos = s_.resize.filter == ResizeFilter::Lanczos;
  const AlphaSettings& a = s_.alpha;
  KeyText k{resample_key_};
  // The blend is keyed as 0 for other filters, so moving it has no effect on them.
  k.debug(lanczos ? s_.resize.blend : 0.0).variant(a.mode).debug(a.threshold).debug(a.levels).field(a.matte);
  k.field(use_plane_ ? std::string_view(plane_label_) : std::string_view());
  resized_key_ = std::move(k.text);
  if (cache_.resized.image && cache_.resized.key == resized_key_) return;
  timed("resized", [&] {
    const PipelineCache::ResampleSlot& rs = cache_.resample;
    // At the source size the pixels go through the plane's round trip only; most come back as
    // they were and are then shared rather than copied.
    SharedBytes kept;
    std::vector<std::uint8_t> pixels;
    // No main plane means that the working size equals the source size, and the working pixels are
    // read directly.
    if (rs.main) {
      SharedPlane plane = rs.main;
      if (lanczos && rs.second) plane = blend_planes(rs.main, rs.second, std::clamp(s_.resize.blend, 0.0, 1.0));
      pixels = plane_to_rgba8(*plane, s_.resize.linearLight);
    } else if (auto changed = plane_round_trip(*cache_.working.pixels, s_.resize.linearLight)) {
      pixels = std::move(*changed);
    } else {
      kept = cache_.working.pixels;
    }
    // Alpha settings are applied in place, so pixels still shared with the working slot must be
    // copied first, or the cached working image would change under its key.
    const bool keep_alpha = alpha_settings_keep_pixels(a);
    if (kept && !keep_alpha) {
      pixels = *kept;
      kept.reset();
    }
    std::vector<std::uint8_t> mask;
    // The mask is what the automatic crop looks at. It comes from the plane if one is in use, else
    // from the alpha as it was before the alpha settings; after Opaque flattening there would be
    // no transparent border left to find. If the settings keep the pixels it stays empty, and
    // crop_stage reads the image's own alpha.
    if (use_plane_) {
      // A plane made in this run already has the working size; one that came with the source has
      // the source size and is resampled to fit.
      const zorb::SdfPlane fitted = plane_w_ == w_ && plane_h_ == h_
                                        ? *plane_
                                        : plane_->resample_nearest(std::uint32_t(plane_w_), std::uint32_t(plane_h_),
                                                                   std::uint32_t(w_), std::uint32_t(h_));
      mask = plane_alpha_mask(fitted);
    } else if (!keep_alpha) {
      mask = alpha_channel(pixels, w_ * h_);
    }
    if (!keep_alpha) apply_alpha_settings(pixels, a);
    PipelineCache::ResizedSlot& slot = cache_.resized;
    slot.image = kept ? std::move(kept) : share(std::move(pixels));
    slot.width = w_;
    slot.height = h_;
    slot.alpha_mask = std::move(mask);
    slot.key = resized_key_;
    cache_.crop.key.reset();
  });
  assert(cache_.resized.image && "stage [E] ran");
}

void Stages::crop_stage() {
  const CropSettings& c = s_.crop;
  KeyText k{resized_key_};
  k.flag(c.enabled).variant(c.mode).debug(c.alphaThreshold).debug(c.margin).debug(c.left).debug(c.top);
  k.debug(c.right).debug(c.bottom);
  crop_key_ = std::move(k.text);
  if (cache_.crop.image && cache_.crop.key == crop_key_) return;
  timed("crop", [&] {
    const PipelineCache::ResizedSlot& rs = cache_.resized;
    PipelineCache::CropSlot& slot = cache_.crop;
    std::vector<std::uint8_t> own_alpha;
    // The alpha is pulled out only when an automatic crop will read it and no mask was left by the
    // resized stage.
    if (rs.alpha_mask.empty() && c.enabled && c.mode == CropMode::Auto)
      own_alpha = alpha_channel(*rs.image, rs.width * rs.height);
    const CropBox box = compute_crop_box(c, rs.width, rs.height, rs.alpha_mask.empty() ? own_alpha : rs.alpha_mask);
    // A crop that is off or covers everything shares the resized image instead of copying it.
    const bool whole =
        box.state == CropState::Off || (box.x == 0 && box.y == 0 && box.width == rs.width && box.height == rs.height);
    slot.image = whole ? rs.image : share(crop_pixels(*rs.image, rs.width, box));
    slot.box = box;
    // With the crop off the box's own width and height are not used; the resized size stands in
    // for them.
    slot.width = box.state == CropState::Off ? rs.width : box.width;
    slot.height = box.state == CropState::Off ? rs.height : box.height;
    slot.key = crop_key_;
    cache_.palette.key.reset();
  });
  assert(cache_.crop.image && "stage [E'] ran");
}

void Stages::adjust_stage() {
  const AdjustSettings& adj = s_.adjust;
  const bool active = adj.enabled && !adjust_is_neutral(adj);
  // With an imported palette the adjustment goes to the palette's colours in saturate_stage and
  // the pixels stay as they are, so matching compares unadjusted pixels with unadjusted colours.
  // In other cases it goes to the pixels; it is never applied to both.
  on_palette_ = active && s_.palette.enabled && s_.palette.source == PaletteSource::Imported;
  on_pixels_ = active && !on_palette_;
  KeyText k{crop_key_};
  // The values are keyed even when the pixels are not adjusted, so a new brightness under an
  // imported palette reruns this stage, which then just shares the cropped image.
  k.flag(on_pixels_).debug(adj.brightness).debug(adj.contrast).debug(adj.saturation).field(adj.tint);
  k.debug(adj.tintStrength);
  adjust_key_ = std::move(k.text);
  if (cache_.adjust.image && cache_.adjust.key == adjust_key_) return;
  timed("adjust", [&] {
    const SharedBytes& cropped = cache_.crop.image;
    std::optional<std::vector<std::uint8_t>> graded;
    if (on_pixels_) graded = adjust_pixels(*cropped, adj);
    cache_.adjust.image = graded ? share(std::move(*graded)) : cropped;
    cache_.adjust.key = adjust_key_;
    cache_.palette.key.reset();
    cache_.expand.key.reset();
    // The kept points were encoded from the previous adjusted pixels and must go with them.
    cache_.points = {};
  });
  assert(cache_.adjust.image && "stage [E''] ran");
}

Result<void> Stages::palette_stage() {
  const PaletteSettings& p = s_.palette;
  KeyText k{adjust_key_};
  k.flag(p.enabled).debug(p.size).variant(p.source).variant(p.method).variant(p.space).debug(p.alphaWeight);
  k.flag(p.refine).debug(p.evenness).debug(p.chromaBias);
  k.field(debug_list({p.hueRed, p.hueYellow, p.hueGreen, p.hueCyan, p.hueBlue, p.hueMagenta}));
  // The supplied colours count only when they are the source, so editing the list under Auto does
  // not rebuild the palette.
  k.field(p.source != PaletteSource::Auto ? joined(p.fixedColors) : std::string());
  k.field(joined(p.lockedColors));
  palette_key_ = std::move(k.text);
  // Only the key is tested here, since an empty palette is a valid result when the palette is off.
  if (cache_.palette.key == palette_key_) return ok();

  // A failure inside the timed work is carried out through this variable. Those paths return
  // before the slot is written, so a bad setting is never cached as done and fails again on the
  // next run.
  Result<void> outcome = ok();
  timed("palette", [&] {
    const bool binary = s_.alpha.mode == AlphaMode::Binary;
    std::vector<std::uint8_t> locked;
    // Locked colours are parsed even when the palette is off, so a malformed one fails the run in
    // that case too.
    if (!p.lockedColors.empty()) {
      auto parsed = parse_hex_colors(p.lockedColors);
      if (!parsed) {
        outcome = fail(bad_colour_message(parsed.error()));
        return;
      }
      locked = std::move(*parsed);
      if (binary || s_.alpha.mode == AlphaMode::Opaque) {
        // Locked colours lose partial alpha in these modes: #ff000080 is used as #ff0000ff.
        for (std::size_t i = 3; i < locked.size(); i += 4) locked[i] = 255;
      }
    }
    PipelineCache::PaletteSlot& slot = cache_.palette;
    const std::uint32_t fw = std::uint32_t(cache_.crop.width), fh = std::uint32_t(cache_.crop.height);
    if (!p.enabled) {
      slot.palette.reset();
      slot.colour_count = 0;
      slot.coarse = false;
    } else {
      std::span<const std::uint8_t> pixels = *cache_.adjust.image;
      std::vector<std::uint8_t> split;
      // The palette is built from alpha that is fully on or off: 128 becomes 255 and 127 becomes
      // 0. The split is done on a copy because the adjusted image is shared with other slots.
      if (binary) {
        split.assign(pixels.begin(), pixels.end());
        for (std::size_t i = 3; i < split.size(); i += 4) split[i] = split[i] >= 128 ? 255 : 0;
        pixels = split;
      }
      if (p.source == PaletteSource::Auto) {
        QuantizeParams params;
        params.weights = PaletteWeights{
            {p.hueRed, p.hueYellow, p.hueGreen, p.hueCyan, p.hueBlue, p.hueMagenta}, p.evenness, p.chromaBias};
        params.locked = std::move(locked);
        params.size = p.size;
        params.alpha_weight = p.alphaWeight;
        params.method = p.method;
        params.space = p.space;
        params.refine = p.refine;
        params.reserve_transparent = binary;
        BuiltPalette built = build_palette(pixels, fw, fh, params);
        slot.palette = StagePalette{std::move(built.palette), built.has_transparent, built.transparent_index};
        slot.colour_count = built.colour_count;
        slot.coarse = built.coarse;
      } else {
        auto fixed = parse_hex_colors(p.fixedColors);
        if (!fixed) {
          outcome = fail(bad_colour_message(fixed.error()));
          return;
        }
        // A supplied source with an empty list is an error, not a fallback to an automatic
        // palette.
        if (fixed->empty()) {
          const char* name = p.source == PaletteSource::Fixed ? "fixed" : "imported";
          outcome = fail(std::string("Palette source is \"") + name +
                         "\" but no colours were supplied. Set some with palette.fixed, or switch to auto.");
          return;
        }
        SuppliedPaletteParams params{std::move(locked), p.size, p.alphaWeight, p.method, p.space, binary};
        BuiltPalette built = reduce_supplied_palette(*fixed, pixels, fw, fh, params);
        slot.palette = StagePalette{std::move(built.palette), built.has_transparent, built.transparent_index};
        // The colour count is reported for automatic palettes only; supplied ones and a disabled
        // palette give 0.
        slot.colour_count = 0;
        slot.coarse = false;
      }
    }
    slot.key = palette_key_;
    // Saturating and matching both start from this palette, so both are invalidated.
    cache_.saturate.key.reset();
    cache_.match.key.reset();
  });
  return outcome;
}

void Stages::saturate_stage() {
  const PaletteSettings& p = s_.palette;
  // Only an automatic palette is saturated. For other sources the default parameters go into the
  // key, so the saturation settings then cause no rerun.
  const bool graded = p.source == PaletteSource::Auto && p.saturateEnabled;
  SaturateParams params;
  if (graded) params = {{p.satRed, p.satYellow, p.satGreen, p.satCyan, p.satBlue, p.satMagenta}, p.saturate};
  const AdjustSettings& adj = s_.adjust;
  KeyText k{palette_key_};
  k.debug(params.saturate).field(debug_list(params.factors));
  k.field(on_palette_ ? "(" + diagnostic_float_text(adj.brightness) + ", " + diagnostic_float_text(adj.contrast) +
                            ", " + diagnostic_float_text(adj.saturation) + ", " + quoted(adj.tint) + ", " +
                            diagnostic_float_text(adj.tintStrength) + ")"
                      : std::string());
  saturate_key_ = std::move(k.text);
  if (cache_.saturate.key == saturate_key_) return;
  timed("saturate", [&] {
    PipelineCache::SaturateSlot& slot = cache_.saturate;
    const std::optional<StagePalette>& built = cache_.palette.palette;
    slot.palette.reset();
    if (built) {
      // The change is made on a copy, since match_stage still matches against the unsaturated
      // palette. Entry order and count have to survive, because expand_stage looks up the matched
      // indices in this changed palette.
      StagePalette out = *built;
      out.palette = saturate_palette(built->palette, params, built->has_transparent, built->transparent_index);
      if (on_palette_) {
        if (auto adjusted = adjust_palette(out.palette, adj, out.has_transparent, out.transparent_index)) {
          out.palette = std::move(*adjusted);
        }
      }
      slot.palette = std::move(out);
    }
    slot.key = saturate_key_;
    cache_.expand.key.reset();
  });
}

void Stages::match_stage() {
  const DitherSettings& d = s_.dither;
  // The strength in effect is keyed, not the link flag: linking alpha when both strengths are 0.5
  // reruns nothing.
  const double alpha_strength = d.linkAlpha ? d.strength : d.alphaStrength;
  // This extends the palette key and not the saturate key, so a saturation change keeps the
  // indices and only repeats the cheaper expansion.
  KeyText k{palette_key_};
  k.variant(d.method).debug(d.strength).debug(alpha_strength).variant(d.matrix).flag(d.serpentine);
  match_key_ = std::move(k.text);
  if (cache_.match.key == match_key_) return;
  timed("match", [&] {
    PipelineCache::MatchSlot& slot = cache_.match;
    const std::optional<StagePalette>& built = cache_.palette.palette;
    // Without a palette the indices stay empty, which sends expand_stage down its other branches.
    slot.indices.reset();
    if (built) {
      const DitherParams params{d.strength, alpha_strength, d.method, d.matrix, d.serpentine};
      slot.indices = share(match_to_palette(*cache_.adjust.image, std::uint32_t(cache_.crop.width),
                                            std::uint32_t(cache_.crop.height), built->palette, built->has_transparent,
                                            std::uint8_t(built->transparent_index), s_.palette.space,
                                            s_.palette.alphaWeight, params, kept_points(params)));
    }
    slot.key = match_key_;
    cache_.expand.key.reset();
  });
}

// For three dithers in a row of the same pixels and colour space, the first call stores the key
// and returns an empty span, the second encodes the points and the third reuses them. The span
// points into the cache slot, so it must not be held past the next change of that slot.
std::span<const MetricPoint> Stages::kept_points(const DitherParams& params) {
  if (!match_reads_points(params)) return {};
  PipelineCache::PointsSlot& kept = cache_.points;
  KeyText k{adjust_key_};
  k.variant(s_.palette.space);
  // The first dither of these pixels encodes its points as it goes; a second one (a change of the
  // dither alone) keeps them for every one after it.
  if (kept.key != k.text) {
    kept = {std::move(k.text), nullptr};
    return {};
  }
  if (!kept.points)
    kept.points =
        std::make_shared<const std::vector<MetricPoint>>(pixel_points(*cache_.adjust.image, s_.palette.space));
  return *kept.points;
}

void Stages::expand_stage() {
  // Both branches are in the key. The alpha mode read below needs no field of its own, as it is
  // already part of the resized key that both contain.
  const std::string key = match_key_ + "#" + saturate_key_;
  if (cache_.expand.image && cache_.expand.key == key) return;
  timed("expand", [&] {
    const std::optional<StagePalette>& graded = cache_.saturate.palette;
    const SharedBytes& indices = cache_.match.indices;
    if (graded && indices) {
      const std::vector<std::uint8_t>& pal = graded->palette;
      const std::size_t entries = pal.size() / 4;
      // Filled with zeros, so an index past the palette's end leaves a transparent black pixel
      // when assertions are off.
      std::vector<std::uint8_t> image(indices->size() * 4, 0);
      for (std::size_t i = 0; i < indices->size(); ++i) {
        const std::size_t e = (*indices)[i];
        assert(e < entries);
        // Palette entries are four bytes, so index 3 copies bytes 12 to 15.
        if (e < entries) std::copy_n(pal.begin() + std::ptrdiff_t(e * 4), 4, image.begin() + std::ptrdiff_t(i * 4));
      }
      cache_.expand.image = share(std::move(image));
    } else if (s_.alpha.mode == AlphaMode::Binary) {
      // Without a palette nothing else splits the alpha: 1-bit alpha must not depend on the palette.
      std::vector<std::uint8_t> image = *cache_.adjust.image;
      for (std::size_t i = 3; i < image.size(); i += 4) image[i] = image[i] >= 128 ? 255 : 0;
      cache_.expand.image = share(std::move(image));
    } else {
      cache_.expand.image = cache_.adjust.image;
    }
    cache_.expand.key = key;
  });
  assert(cache_.expand.image && "stage [H] ran");
}

Result<PipelineOutput> Stages::run() {
  const AdjustSettings& adj = s_.adjust;
  // Testing for the plane here lets working_stage dereference it unchecked. A strength of 0 or NaN
  // turns the map off.
  ao_on_ = adj.enabled && adj.ao && cache_.ao_plane && adj.aoStrength > 0;
  zenith_on_ = adj.enabled && adj.zenith && cache_.zenith_plane && adj.zenithStrength > 0;
  sdf_on_ = s_.sdf.enabled && s_.sdf.output == SdfOutput::Plane;

  if (sdf_on_) {
    sdf_stage();
  } else if (cache_.source_plane) {
    // A plane made from the settings takes precedence over the one that came with the source.
    plane_ = cache_.source_plane;
    plane_w_ = cache_.width;
    plane_h_ = cache_.height;
    plane_label_ = "file";
  }
  // In Opaque mode plane_ stays set although it is not used, so that the output's note can still
  // say what became of it.
  use_plane_ = plane_ && s_.alpha.mode != AlphaMode::Opaque;
  // Made once and kept in the cache for later runs, since it depends on the source alone.
  if (use_plane_ && !cache_.opaque_source) {
    std::vector<std::uint8_t> opaque = *cache_.source;
    for (std::size_t i = 3; i < opaque.size(); i += 4) opaque[i] = 255;
    cache_.opaque_source = share(std::move(opaque));
  }

  working_stage();
  assert(cache_.working.pixels && "stage [B] ran");
  resample_stage();
  resized_stage();
  crop_stage();
  adjust_stage();
  // This is the one stage that reports failure. The stages before it stay cached, so a run with
  // corrected colours resumes from here.
  if (Result<void> palette = palette_stage(); !palette) return fail(palette.error());
  saturate_stage();
  match_stage();
  expand_stage();

  PipelineOutput out;
  out.image = cache_.expand.image;
  out.width = cache_.crop.width;
  out.height = cache_.crop.height;
  out.palette = cache_.saturate.palette;
  // Indices are handed out only with a palette, as they mean nothing without one.
  if (out.palette) out.indices = cache_.match.indices;
  out.crop = cache_.crop.box;
  out.colour_count = cache_.palette.colour_count;
  out.coarse = cache_.palette.coarse;
  out.prefiltered = cache_.resample.prefiltered;
  if (plane_) {
    PlaneFit fit = fit_sdf_plane(
        SdfPlaneRun{plane_, plane_w_, plane_h_, sdf_on_, s_.alpha.mode == AlphaMode::Opaque, s_.sdf.channel,
                    sdf_on_ ? std::span<const std::string>(cache_.sdf.notes) : std::span<const std::string>()},
        cache_.resized.width, cache_.resized.height, cache_.crop.box, out.width, out.height);
    out.note = std::move(fit.note);
    if (fit.plane) {
      // The plane's alpha goes into a new image because the expanded one is shared with the cache.
      // This step is not cached and repeats on every run with a plane.
      out.image = share(with_plane_alpha(*out.image, *fit.plane));
      out.sdf_plane = std::move(fit.plane);
    }
  }
  out.stages = std::move(log_);
  return out;
}

}  // namespace

Result<PipelineOutput> run_image_pipeline(PipelineCache& cache, const Settings& settings) {
  // Zero sides are refused first because the byte-count check below divides by the width.
  if (cache.width == 0 || cache.height == 0) return fail("The image has no pixels.");
  const std::uint64_t w = working_side(settings.resize, settings.resize.width, cache.width);
  const std::uint64_t h = working_side(settings.resize, settings.resize.height, cache.height);
  // Dividing the limit avoids an overflow in w × h. With a limit of 100 and h of 30 the quotient
  // is 3, so w = 3 passes (90 pixels) and w = 4 fails (120).
  if (w > kMaxDecodedPixels / h) {
    return fail("The working size " + size_text(w, h) + " is more than the " + format_thousands(kMaxDecodedPixels) +
                " pixels this tool makes: lower the resize size.");
  }
  const std::uint64_t sw = cache.width, sh = cache.height;
  // The first test guarantees that sw × sh × 4 fits in 64 bits before it is computed, and a null
  // source stops the chain before its size is read.
  const bool source_fits = sh <= UINT64_MAX / 4 / sw && cache.source && cache.source->size() == sw * sh * 4;
  if (!source_fits) {
    return fail("The source image holds " + std::to_string(cache.source ? cache.source->size() : 0) +
                " bytes, which is not " + size_text(sw, sh) + " RGBA pixels.");
  }
  // Both handlers fall through to the shared message below; exceptions of other types reach the
  // caller.
  try {
    return Stages(cache, settings, w, h).run();
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  return fail("There was not enough memory to process the image at " + size_text(w, h) +
              ": lower the resize size or close other images.");
}

}  // namespace vantolin::core
