// The size, crop, colour, exposure and linked dither rows of the Images settings panel.
#include "vantolin-ui/images/ui/inspector/image_rows.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <variant>

#include <imgui.h>
#include <imgui_stdlib.h>

#include "foundation/number_text.h"
#include "vantolin-core/common/settings/image_number_fields.h"
#include "vantolin-ui/images/hdr_peak.h"
#include "vantolin-ui/panels/rows.h"
#include "vantolin-ui/text/number_texts.h"
#include "vantolin-ui/text/text.h"
#include "vantolin-ui/widgets/drawn_text.h"
#include "vantolin-ui/widgets/fonts.h"

namespace vantolin::ui {
namespace {

// Marks a quick size as pixels rather than percent: 1e9 + 512 means 512 pixels wide, while 50
// means 50 % of the source.
constexpr double kQuickPixels = 1e9;
constexpr float kSmallFontSize = 12.0f;
constexpr float kTintFieldWidth = 70.0f;
const ImVec4 kWarningColour{216 / 255.0f, 166 / 255.0f, 87 / 255.0f, 1.0f};

// A number field over the panel's range of a described setting.
bool number_field(std::string_view id, double& value, const core::NumberField& field) {
  return ui::number_field(id, value, field.slider_minimum, field.slider_maximum);
}

// Halves go up for negative values too: 2.5 gives 3 and -2.5 gives -2, where std::lround would
// give -3. Comparing the fraction avoids adding 0.5 to x, which can itself round up for a value
// just under a half.
double round_half_up(double x) {
  const double f = std::floor(x);
  return x - f >= 0.5 ? f + 1 : f;
}

// Keeps a computed side from vanishing: 12.5 % of 3 pixels is 0.375, which rounds to 0 and becomes
// 1.
double at_least_one(double x) { return std::max(1.0, round_half_up(x)); }

// Both sides are reported whichever one was edited, because a locked aspect, a scale or a quick
// size can change the two together.
void touch_size(std::vector<std::string>& touched) {
  touched.emplace_back("resize.width");
  touched.emplace_back("resize.height");
}

void label(std::string_view text) {
  ImGui::AlignTextToFramePadding();
  draw_text(text);
  ImGui::SameLine();
}

void hover_text(std::string_view text) {
  if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) ImGui::SetTooltip("%s", drawable_text(text).c_str());
}

void small_weak(std::string_view text) {
  FontScope small(FontFace::Sans, kSmallFontSize);
  weak_label(text);
}

// A colour button over a "#rrggbb" text, opaque, without alpha; a pick stores lower-case hex.
void colour_button(const char* id, std::string& text) {
  const auto rgb = parse_hex_colour(text);
  float colour[3] = {rgb[0] / 255.0f, rgb[1] / 255.0f, rgb[2] / 255.0f};
  if (!ImGui::ColorEdit3(id, colour, ImGuiColorEditFlags_NoInputs | ImGuiColorEditFlags_NoAlpha)) return;
  // The clamp comes before the narrowing to a byte; 0.5 becomes 127.5 and is stored as 128.
  auto byte = [](float c) { return static_cast<std::uint8_t>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f)); };
  text = colour_text(byte(colour[0]), byte(colour[1]), byte(colour[2]));
}

bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

}  // namespace

SourceSize size_rows_source(const core::ResizeSettings& resize, const ImageEntry* image) {
  // With no image to measure, the stored size stands in for the source, so the scale reads 100 %
  // and the aspect is that of the current output.
  if (image != nullptr) return {static_cast<double>(image->size.width), static_cast<double>(image->size.height)};
  return {resize.width, resize.height};
}

// Height over width, so a 1024 × 512 source gives 0.5: multiply a width by it, divide a height by
// it. A zero width counts as square to avoid dividing by zero.
double source_aspect(SourceSize source) { return source.width == 0 ? 1.0 : source.height / source.width; }

// Always taken from the source and not from the stored size, so pressing 50% twice still gives
// half the source.
void set_size_percent(core::ResizeSettings& resize, SourceSize source, double percent) {
  resize.width = at_least_one(source.width * percent / 100);
  resize.height = at_least_one(source.height * percent / 100);
}

void apply_quick_size(core::ResizeSettings& resize, SourceSize source, double value) {
  // The pixel case sets the width and derives the height: 1e9 + 256 on a 1024 × 512 source gives
  // 256 × 128. It follows the source's aspect even with the lock off. Zero and negative values
  // change nothing.
  if (value > kQuickPixels) {
    resize.width = value - kQuickPixels;
    resize.height = at_least_one(resize.width * source_aspect(source));
  } else if (value > 0) {
    set_size_percent(resize, source, value);
  }
}

// Reads the crop of the last finished result, not the current settings. With no image, no result,
// a result that is not a preview, or cropping off, the default outcome is returned. Otherwise kind
// is 0 for a found box and 1 when nothing was found.
CropOutcome crop_outcome(const ImageEntry* image) {
  CropOutcome outcome;
  if (image == nullptr || !image->result) return outcome;
  const auto* preview = std::get_if<ImagePreview>(&*image->result);
  if (preview == nullptr) return outcome;
  const core::CropBox& box = preview->output.crop;
  if (box.state == core::CropState::Off) return outcome;
  outcome.kind = box.state == core::CropState::Found ? 0 : 1;
  outcome.x = box.x;
  outcome.y = box.y;
  outcome.w = box.width;
  outcome.h = box.height;
  outcome.W = box.image_width;
  outcome.H = box.image_height;
  return outcome;
}

std::string crop_outcome_text(const CropOutcome& o) {
  if (o.kind == 1) return "Nothing above the threshold \xE2\x80\x94 the whole image was kept.";
  // Any kind other than 0 and 1 has no box to describe and shows a lone dash.
  if (o.kind != 0) return "\xE2\x80\x94";
  const auto n = [](std::uint64_t v) { return std::to_string(v); };
  return n(o.w) + "\xC3\x97" + n(o.h) + " from " + n(o.W) + "\xC3\x97" + n(o.H) + " at (" + n(o.x) + ", " + n(o.y) +
         ")";
}

// Turns a box into four edge margins: a box 100 wide at x = 20 in a 256-pixel frame gives left 20
// and right 256 - 20 - 100 = 136.
void crop_edges_from(core::CropSettings& crop, const CropOutcome& o) {
  crop.left = static_cast<double>(o.x);
  crop.top = static_cast<double>(o.y);
  // An outcome never reaches past its frame; a stale one reads as no margin rather than wrapping.
  crop.right = o.W >= o.x + o.w ? static_cast<double>(o.W - o.x - o.w) : 0.0;
  crop.bottom = o.H >= o.y + o.h ? static_cast<double>(o.H - o.y - o.h) : 0.0;
}

std::string_view adjust_note(const core::Settings& s) {
  // The palette switch is tested first, since the stored source keeps its value while the palette
  // is off and would otherwise pick the wrong note.
  if (!s.palette.enabled) return "Applied to every pixel";
  if (s.palette.source == core::PaletteSource::Imported)
    return "Grades the image's own palette \xE2\x80\x94 no index changes";
  return "Applied before the palette is built";
}

bool adjust_at_rest(const core::AdjustSettings& a) {
  // Compares the tint as text, which works with colour_text because that writes white as
  // "#ffffff". The tint strength is not part of the test.
  return a.brightness == 0 && a.contrast == 0 && a.saturation == 1 && a.tint == "#ffffff";
}

std::optional<std::string> accept_tint_text(std::string_view typed) {
  const std::string_view trimmed = trim_unicode_space(typed);
  std::string_view digits = trimmed;
  if (!digits.empty() && digits.front() == '#') digits.remove_prefix(1);
  // Exactly six hex digits after an optional '#'; the three-digit short form is refused.
  if (digits.size() != 6 || !std::all_of(digits.begin(), digits.end(), is_hex_digit)) return std::nullopt;
  // The text is kept as typed apart from the outer spaces: " 80FF00 " is stored as "80FF00", with
  // neither a '#' added nor the case changed.
  return std::string(trimmed);
}

std::string colour_text(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  // Seven characters and the closing zero, which "#%02x%02x%02x" fills exactly for byte values.
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", r, g, b);
  return text;
}

void hdr_block(ImagesWorkspace& images, const ImageEntry& image) {
  if (!image.hdr) return;
  ImGui::PushID("hdr");
  section_heading("HDR source");
  // The peak goes through a memo kept in the workspace, as this block is drawn again every frame.
  const float peak = memo_hdr_peak(images.hdr_peak, image.hdr);
  ImGui::PushTextWrapPos(0.0f);
  weak_label(std::string(image.float_kind) + ", peak " + core::fixed_text(peak, 2) +
             ". Shown and saved here as 8-bit at this exposure; EnvMaps converts the full range.");
  ImGui::PopTextWrapPos();

  // The controls below all edit this local copy; the entry's own exposure is only compared with it
  // at the end.
  float exposure = image.exposure;
  label("Exposure");
  // Only a moved slider writes: an exposure outside the range (a fitted black image gives +19.9)
  // stays as it is while the panel merely shows it.
  const float lowest = -10.0f, highest = 10.0f;
  char shown[32];
  std::snprintf(shown, sizeof shown, "%.1f EV", exposure);
  if (slider_with_readout("##exposure", ImGuiDataType_Float, &exposure, &lowest, &highest, shown, "-10.0 EV",
                          ImGuiSliderFlags_None))
    exposure = static_cast<float>(round_to_step(exposure, 0.1));

  // The buttons come after the slider, so a press overrides whatever the slider left in the copy.
  if (ImGui::Button("0")) exposure = 0.0f;
  ImGui::SameLine();
  if (ImGui::Button("Fit the peak")) exposure = fit_peak_exposure(peak);
  hover_text("The brightest value just reaches white.");
  // The conversion is queued with the image's id, and only when the value differs from the
  // entry's, so merely showing the panel never asks for one.
  if (exposure != image.exposure) images.pending_hdr_convert = std::pair<std::uint64_t, float>{image.id, exposure};
  vertical_space(6.0f);
  ImGui::Separator();
  vertical_space(6.0f);
  ImGui::PopID();
}

void resize_size_rows(core::ResizeSettings& resize, SourceSize source, std::vector<std::string>& touched) {
  const double aspect = source_aspect(source);
  label("W");
  if (number_field("resize-width", resize.width, core::kResizeWidth)) {
    // The edited side leads and the other follows the source's aspect, not the previous output's:
    // at aspect 0.5 a width of 300 gives a height of 150.
    if (resize.lockAspect) resize.height = at_least_one(resize.width * aspect);
    touch_size(touched);
  }
  ImGui::SameLine();
  label("H");
  if (number_field("resize-height", resize.height, core::kResizeHeight)) {
    if (resize.lockAspect) resize.width = at_least_one(resize.height / aspect);
    touch_size(touched);
  }
  // Ticking the box changes no size by itself; the aspect is applied at the next edit of W or H.
  ImGui::Checkbox("Lock aspect", &resize.lockAspect);

  // Scale: only a drag stores. A stored size beyond 1..200 % of the source is left as it is
  // when drawn: clamping it would resize the output whenever the panel shows.
  const double percent = source.width == 0 ? 100.0 : resize.width / source.width * 100;
  ImGui::PushID("scale");
  ImGui::AlignTextToFramePadding();
  draw_text("Scale");
  {
    const std::string readout = core::fixed_text(percent, 1) + "%";
    FontScope mono(FontFace::Mono, kMonospaceFontSize);
    ImGui::SameLine();
    const float width = ImGui::CalcTextSize(readout.c_str()).x;
    const float avail = ImGui::GetContentRegionAvail().x;
    // Pushes the readout to the right edge; in a panel too narrow for it, the text stays where it
    // is.
    if (avail > width) ImGui::SetCursorPosX(ImGui::GetCursorPosX() + avail - width);
    ImGui::TextUnformatted(readout.c_str());
  }
  // The slider moves this copy, which may lie outside 1 to 200; the stored size changes only in
  // the branch below.
  double t = percent;
  const double lo = 1;
  const double hi = 200;
  ImGui::SetNextItemWidth(-FLT_MIN);
  if (ImGui::SliderScalar("##scale", ImGuiDataType_Double, &t, &lo, &hi, "", ImGuiSliderFlags_NoInput)) {
    const double next = round_to_step(std::clamp(t, lo, hi), 1);
    // Both sides are rounded to whole percents before comparing, so a tiny drag writes nothing: at
    // 33.3 %, moving to 33.4 still gives 33, and the exact stored size survives.
    if (next != round_to_step(percent, 1)) {
      set_size_percent(resize, source, next);
      touch_size(touched);
    }
  }
  ImGui::PopID();

  static constexpr PresetButton kQuickSizes[] = {{"50%", 50},
                                                 {"25%", 25},
                                                 {"12.5%", 12.5},
                                                 {"512px", kQuickPixels + 512},
                                                 {"256px", kQuickPixels + 256},
                                                 {"128px", kQuickPixels + 128}};
  // Starts at a value that matches no preset and that the test below ignores, so only a press in
  // this frame applies a size.
  double quick = -1;
  ImGui::PushID("quick");
  {
    FontScope small(FontFace::Sans, kSmallFontSize);
    preset_buttons(quick, kQuickSizes);
  }
  ImGui::PopID();
  if (quick > 0) {
    apply_quick_size(resize, source, quick);
    touch_size(touched);
  }
}

void cubic_row(core::ResizeSettings& resize) {
  static constexpr Choice kCubics[] = {{0, "Catmull\xE2\x80\x93Rom (sharper)"}, {1, "Mitchell (softer)"}};
  ImGui::AlignTextToFramePadding();
  draw_text("Cubic");
  // The choice is read from cubicB alone: 0 shows as Catmull–Rom and any other value as Mitchell.
  const std::uint8_t was = resize.cubicB == 0 ? 0 : 1;
  std::uint8_t chosen = was;
  choice_combo("resize-cubic", chosen, kCubics);
  // Leaving here when the choice is unchanged keeps stored B and C values that match neither
  // preset from being overwritten by drawing the row.
  if (chosen == was) return;
  if (chosen == 0) {
    resize.cubicB = 0;
    resize.cubicC = 0.5;
  } else {
    // Mitchell uses B = C = 1/3 and Catmull–Rom B = 0, C = 0.5; the two must be written as a pair
    // because together they define the filter.
    resize.cubicB = 1.0 / 3.0;
    resize.cubicC = 1.0 / 3.0;
  }
}

void crop_rows(core::CropSettings& crop, const CropOutcome& outcome) {
  // Only the fields of the current mode are drawn; those of the other keep their values for a
  // switch back.
  if (crop.mode == core::CropMode::Auto) {
    label("Margin");
    number_field("crop-margin", crop.margin, core::kCropMargin);
    ImGui::SameLine();
    label("Threshold");
    number_field("crop-threshold", crop.alphaThreshold, core::kCropAlphaThreshold);
    ImGui::PushTextWrapPos(0.0f);
    small_weak("A pixel is artwork when its alpha is above the threshold. The margin is in output pixels.");
    ImGui::PopTextWrapPos();
  } else {
    label("L");
    number_field("crop-left", crop.left, core::kCropLeft);
    ImGui::SameLine();
    label("R");
    number_field("crop-right", crop.right, core::kCropRight);
    label("T");
    number_field("crop-top", crop.top, core::kCropTop);
    ImGui::SameLine();
    label("B");
    number_field("crop-bottom", crop.bottom, core::kCropBottom);
    if (ImGui::Button("reset")) crop.left = crop.top = crop.right = crop.bottom = 0;
    // Offered only for a found box, because the other outcomes carry no rectangle to turn into
    // margins.
    if (outcome.kind == 0) {
      ImGui::SameLine();
      if (ImGui::Button("from current")) crop_edges_from(crop, outcome);
    }
  }
  // Finding nothing is the one outcome shown in the warning colour, as the crop then left the
  // image whole.
  if (outcome.kind == 1) {
    FontScope small(FontFace::Sans, kSmallFontSize);
    ImGui::PushStyleColor(ImGuiCol_Text, kWarningColour);
    draw_text(crop_outcome_text(outcome));
    ImGui::PopStyleColor();
  } else {
    small_weak(crop_outcome_text(outcome));
  }
}

void adjust_reset_row(core::Settings& settings) {
  ImGui::AlignTextToFramePadding();
  small_weak(adjust_note(settings));
  ImGui::SameLine();
  core::AdjustSettings& a = settings.adjust;
  // Greyed while there is nothing to undo. The reset writes the very values adjust_at_rest tests
  // for, so the two must be changed together.
  ImGui::BeginDisabled(adjust_at_rest(a));
  if (ImGui::Button("reset##adjust")) {
    a.brightness = 0;
    a.contrast = 0;
    a.saturation = 1;
    a.tint = "#ffffff";
    // The strength returns to 0.5 along with the rest, though it alone does not enable the button.
    a.tintStrength = 0.5;
  }
  ImGui::EndDisabled();
}

void tint_row(std::string& tint) {
  label("Tint");
  colour_button("##tint-colour", tint);
  ImGui::SameLine();
  // The field edits a copy, so a half-typed colour such as "#80f" never reaches the settings; the
  // tint keeps its last accepted value until the text has six digits.
  std::string typed = tint;
  ImGui::SetNextItemWidth(kTintFieldWidth);
  if (ImGui::InputText("##tint-text", &typed))
    if (std::optional<std::string> stored = accept_tint_text(typed)) tint = std::move(*stored);
}

void matte_row(std::string& matte) {
  label("Matte");
  colour_button("##matte-colour", matte);
}

void alpha_strength_row(core::DitherSettings& dither) {
  ImGui::BeginDisabled(dither.linkAlpha);
  // While linked, the greyed slider mirrors the colour strength and alphaStrength is left alone,
  // so unlinking brings the earlier value back.
  double shown = dither.linkAlpha ? dither.strength : dither.alphaStrength;
  if (unit_slider_row("Alpha strength", shown, 1.0, 0.01)) dither.alphaStrength = shown;
  ImGui::EndDisabled();
}

}  // namespace vantolin::ui
