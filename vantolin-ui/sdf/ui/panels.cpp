// The SDF settings panel and the central view.
#include "vantolin-ui/sdf/ui/panels.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include <imgui.h>

#include "foundation/number_text.h"
#include "foundation/siphash.h"
#include "sdf/sdf.h"
#include "vantolin-core/common/settings/sdf_fields.h"
#include "vantolin-ui/images/workspace.h"
#include "vantolin-ui/panels/rows.h"
#include "vantolin-ui/panels/side_split.h"
#include "vantolin-ui/panels/source_picker.h"
#include "vantolin-ui/widgets/drawn_text.h"
#include "vantolin-ui/widgets/fitted_text.h"
#include "vantolin-ui/widgets/steady_block.h"
#include "vantolin-ui/widgets/texture_view.h"

namespace vantolin::ui {

namespace {

const ImVec4 kAmber{216 / 255.0f, 166 / 255.0f, 87 / 255.0f, 1.0f};

// Belongs to the item drawn last, so call it right after that widget. The text goes through "%s",
// so a percent sign in it is printed as it is.
void tooltip(const char* text) {
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", text);
}

// Leaves the cursor on the same line for the widget that follows. The hint shows over the label,
// not over that widget.
void label_then(const char* text, const char* hint = nullptr) {
  ImGui::AlignTextToFramePadding();
  draw_text(text);
  if (hint) tooltip(hint);
  ImGui::SameLine();
}

void warning_text(std::string_view text) {
  ImGui::PushStyleColor(ImGuiCol_Text, kAmber);
  // A wrap position of 0 wraps at the right edge of the window's content. Each push here needs its
  // pop, or the colour and wrapping would carry over to later widgets.
  ImGui::PushTextWrapPos(0);
  draw_text(text);
  ImGui::PopTextWrapPos();
  ImGui::PopStyleColor();
}

void weak_wrapped(std::string_view text) {
  ImGui::PushTextWrapPos(0);
  weak_label(text);
  ImGui::PopTextWrapPos();
}

// The enum's value is used as the index, so the labels must stand in the enum's order, starting at
// 0. A value past the end shows the first label but is not changed until the user picks one.
template <class E, std::size_t N>
void combo_row(const char* label, const char* hint, const char* id, E& value, const char* const (&labels)[N]) {
  label_then(label, hint);
  const auto index = static_cast<std::size_t>(value);
  // To the panel's edge, whatever the label's width.
  if (fitted_combo((std::string("##") + id).c_str(), labels[index < N ? index : 0],
                   std::max(ImGui::GetContentRegionAvail().x - 8, 40.0f))) {
    for (std::size_t i = 0; i < N; ++i)
      if (ImGui::Selectable(labels[i], index == i)) value = static_cast<E>(i);
    // Called only when the combo is open, as ImGui requires.
    ImGui::EndCombo();
  }
}

// A slider over f64 that stores its value rounded to the step.
void step_slider(const char* id, double& value, double lo, double hi, double step, const char* format) {
  // Only the shown copy is clamped, with NaN or infinity shown as lo. The stored value stays as it
  // is until the slider moves; then it is rounded to the step, so 0.4973 with a step of 0.01
  // becomes 0.50, and clamped again in case rounding went past an end.
  double shown = std::isfinite(value) ? std::clamp(value, lo, hi) : lo;
  const auto text = [format](double v) {
    char out[32];
    std::snprintf(out, sizeof out, format, v);
    return std::string(out);
  };
  const std::string low = text(lo), high = text(hi);
  if (slider_with_readout(id, ImGuiDataType_Double, &shown, &lo, &hi, text(shown),
                          low.size() > high.size() ? low : high))
    value = std::clamp(std::round(shown / step) * step, lo, hi);
}

void step_slider(const char* id, float& value, float lo, float hi, float step, const char* format) {
  // Goes through double and back, which leaves a value the slider did not move unchanged.
  double wide = value;
  step_slider(id, wide, lo, hi, step, format);
  value = static_cast<float>(wide);
}

void drag_real(const char* id, double& value, double lo, double hi, const char* format, const char* hint) {
  // The drag works on a copy, so a value outside the range is not changed just by being drawn. It
  // is clamped and stored once the user edits it.
  double shown = value;
  if (ImGui::DragScalar(id, ImGuiDataType_Double, &shown, 0.05f, &lo, &hi, format, ImGuiSliderFlags_AlwaysClamp))
    value = std::clamp(shown, lo, hi);
  tooltip(hint);
}

// The lower end is the field's slider_minimum. A stored value outside the range is shown clamped,
// and written back only when the user edits it.
void drag_whole(const char* id, std::uint32_t& value, const core::SdfNumberField& range, const std::string& format) {
  std::uint32_t lo = std::uint32_t(range.slider_minimum), hi = std::uint32_t(range.maximum);
  std::uint32_t shown = std::clamp(value, lo, hi);
  if (ImGui::DragScalar(id, ImGuiDataType_U32, &shown, 0.25f, &lo, &hi, format.c_str(), ImGuiSliderFlags_AlwaysClamp))
    value = std::clamp(shown, lo, hi);
}

bool selectable_value(const std::string& text, bool selected) {
  // A Selectable with no width of its own would take the rest of the line. Sized to its text,
  // several choices can stand side by side.
  const ImVec2 size = ImGui::CalcTextSize(text.c_str());
  return ImGui::Selectable(text.c_str(), selected, 0, ImVec2(size.x + 6, 0));
}

// A format string that prints the number as it is, without printf directives of its own.
std::string literal(std::string text) {
  // For text that stands in for the number in a drag field, where ImGui expects a format: "50%"
  // becomes "50%%", which prints as "50%".
  std::string out;
  for (char c : text) out += c == '%' ? std::string("%%") : std::string(1, c);
  return out;
}

// Edits the settings it is given and applies nothing itself: sdf_panel passes a copy and compares
// it afterwards.
void settings_rows(SdfSettings& s) {
  ImGui::Checkbox("Ship as SDF", &s.enabled);
  tooltip(
      "What a build (and Images' save) makes of this image is its SDF, as set here. Off: the settings are kept, "
      "nothing ships differently.");
  // The labels here and in the lists below are matched to enum values by position, so a reordered
  // enum needs its list reordered as well.
  static const char* const kOutputs[] = {"PNG 8-bit", "PNG 16-bit", "ZORB SDF plane"};
  combo_row("Output",
            "A greyscale PNG of the field, or a ZORB SDF alpha plane stored in the .zorb file beside the image's "
            "colours at the size "
            "Images makes it.",
            "sdf-output", s.output, kOutputs);

  section_heading("Mask");
  static const char* const kChannels[] = {"alpha", "red", "green", "blue", "luma"};
  combo_row("Channel", "Which channel is the mask: alpha, a colour channel, or luma for a drawing.", "sdf-channel",
            s.channel, kChannels);
  ImGui::Checkbox("Invert", &s.invert);
  tooltip("The shape is where the channel is low (black on white).");
  static const char* const kEdges[] = {"hard", "smooth"};
  combo_row("Edge",
            "hard: each pixel in or out, squares when upscaled. smooth: the coverage read as a sub-pixel edge, where "
            "it crosses the threshold.",
            "sdf-edge", s.mask, kEdges);
  label_then("Threshold");
  // Shown as the field is made with it, so a NaN from a recipe reads as the 1 it acts as.
  double threshold = ::sdf::threshold_used(s.threshold);
  // Works on the local threshold, so drawing the slider does not touch the setting.
  step_slider("##sdf-threshold", threshold, core::kSdfThreshold.slider_minimum, core::kSdfThreshold.maximum,
              core::kSdfThreshold.step, "%.2f");
  // Written only if the slider moved. Storing it regardless would replace a NaN from a recipe with
  // a number, and so change the image's settings merely because the panel was open.
  if (threshold != ::sdf::threshold_used(s.threshold)) s.threshold = threshold;
  tooltip(core::kSdfThreshold.tip.data());

  section_heading("Distance");
  label_then("Upscale", core::kSdfUpscale.tip.data());
  // Only these factors are offered. Another one, such as 3 from a recipe, is kept and simply shows
  // no choice as selected.
  for (std::uint32_t n : {1u, 2u, 4u, 8u, 16u}) {
    if (n > 1) ImGui::SameLine();
    if (selectable_value(std::to_string(n) + "×", s.upscale == n)) s.upscale = n;
  }
  static const char* const kMethods[] = {"exact", "antialiased"};
  combo_row("Method",
            "exact: the Euclidean distance transform of the mask. antialiased: each edge pixel's sub-pixel offset read "
            "off its coverage too — finer at a low upscale.",
            "sdf-method", s.method, kMethods);
  static const char* const kDownscales[] = {"centre", "box", "tent"};
  combo_row("Downscale",
            "How the high-resolution distances become one per texel: at the texel's centre, its square's mean, or a "
            "tent two texels wide.",
            "sdf-downscale", s.downscale, kDownscales);

  section_heading("Range");
  // A plane has its own bit depth and takes its size from Images, so the rows for spread, edge
  // value, levels, size and padding are left out by the return below. Their stored values are kept
  // for when the output is a PNG again.
  if (s.output == SdfOutput::Plane) {
    label_then("Bits");
    const auto lowest = std::uint8_t(core::kSdfPlaneBits.minimum), highest = std::uint8_t(core::kSdfPlaneBits.maximum);
    for (std::uint8_t bits = lowest; bits <= highest; ++bits) {
      if (bits > lowest) ImGui::SameLine();
      // Each choice names its level count, so 2 bits reads "2 (4 levels)".
      if (selectable_value(std::to_string(bits) + " (" + std::to_string(1u << bits) + " levels)", s.plane_bits == bits))
        s.plane_bits = bits;
    }
    weak_wrapped(
        "A ZORB plane's spread is ±1 texel and its edge 0.5, fixed by the ZORB format; its size is the image's in "
        "Images (Resize).");
    return;
  }
  label_then("Inside");
  // Both fields share what the row has left beside the second label.
  const float spacing = ImGui::GetStyle().ItemSpacing.x;
  // Measured after the "Inside" label, so only the second label and the spacing are taken off.
  // With 300 left, "Outside" 50 wide and a spacing of 8, each field gets (300 - 50 - 24) / 2 =
  // 113. In a narrow panel the fields stop shrinking at 48.
  const float field =
      std::max((ImGui::GetContentRegionAvail().x - ImGui::CalcTextSize("Outside").x - 3 * spacing) / 2, 48.0f);
  ImGui::SetNextItemWidth(field);
  drag_real("##sdf-inside", s.inside, core::kSdfInside.minimum, core::kSdfInside.maximum, "%.2f texels",
            core::kSdfInside.tip.data());
  ImGui::SameLine();
  label_then("Outside");
  ImGui::SetNextItemWidth(field);
  drag_real("##sdf-outside", s.outside, core::kSdfOutside.minimum, core::kSdfOutside.maximum, "%.2f texels",
            core::kSdfOutside.tip.data());
  label_then("Edge value");
  step_slider("##sdf-edge-value", s.edge, core::kSdfEdge.minimum, core::kSdfEdge.maximum, core::kSdfEdge.step, "%.3f");
  tooltip(core::kSdfEdge.tip.data());
  label_then("Levels");
  // The format is the finished text, not a number pattern, so a value below 2 can read "the
  // format's".
  drag_whole("##sdf-levels", s.levels, core::kSdfLevels, literal(format_levels_value(s.levels)));
  tooltip(core::kSdfLevels.tip.data());

  section_heading("Size");
  // The group makes both fields one item, so the tooltip after EndGroup shows over either of them.
  ImGui::BeginGroup();
  label_then("Width");
  ImGui::SetNextItemWidth(72);
  // Made like the Levels text: a width of 0 reads "auto".
  drag_whole("##sdf-width", s.width, core::kSdfWidth, literal(format_size_value(s.width)));
  ImGui::SameLine();
  label_then("Height");
  ImGui::SetNextItemWidth(72);
  drag_whole("##sdf-height", s.height, core::kSdfHeight, literal(format_size_value(s.height)));
  ImGui::EndGroup();
  tooltip(core::kSdfSizeTip.data());
  label_then("Padding");
  // A real number pattern this time, so it must not go through literal, which would double the
  // percent sign.
  drag_whole("##sdf-padding", s.padding, core::kSdfPadding, "%u texels");
  tooltip(core::kSdfPadding.tip.data());
}

// Changes with the image or its revision but not with its settings, so moving a settings slider
// does not call for a new source texture.
std::uint64_t source_key(const ImageEntry& image) {
  core::SipHasher13 hash;
  hash.write_u64(image.id);
  hash.write_u64(image.source_revision);
  return hash.finish();
}

std::uint64_t preview_texture_key(const SdfPreviewKey& key) {
  core::SipHasher13 hash;
  hash.write_u64(std::get<0>(key));
  // The float's exact bits are hashed, so even the smallest slider step gives a different key.
  hash.write_u64(std::bit_cast<std::uint32_t>(std::get<1>(key)));
  hash.write_u64(std::bit_cast<std::uint32_t>(std::get<2>(key)));
  hash.write_u64(std::get<3>(key));
  return hash.finish();
}

// Gives nothing when there is no image or it has no pixels; the view then gets the empty text to
// go with it.
std::optional<ViewImage> source_image(SdfWorkspace& sdf, const ImagesWorkspace& images, TexturePort* textures) {
  const ImageEntry* image = sdf.resolve_source(images);
  if (!image || !image->source_pixels) return std::nullopt;
  const auto texture = cached_texture(sdf.source_texture, textures, source_key(*image), "sdf-source",
                                      *image->source_pixels, image->size.width, image->size.height);
  return view_image(texture, textures, image->size.width, image->size.height);
}

std::optional<ViewImage> preview_image(SdfWorkspace& sdf, TexturePort* textures) {
  // Must come before preview_key is read: this call renders the image if needed and sets the key
  // that matches it.
  const ::sdf::RgbaImage* preview = sdf.preview();
  if (!preview || !sdf.preview_key) return std::nullopt;
  const auto w = static_cast<std::uint32_t>(preview->width), h = static_cast<std::uint32_t>(preview->height);
  const auto texture = cached_texture(sdf.preview_texture, textures, preview_texture_key(*sdf.preview_key),
                                      "sdf-preview", preview->pixels, w, h);
  return view_image(texture, textures, w, h);
}

void view(TextureViewState& state, const std::optional<ViewImage>& image, std::string_view empty) {
  show_texture_view(state, image, {}, false, empty, nullptr);
}

}  // namespace

// Both 0 and 1 mean all the levels the format has, the same rule as in grey_field.
std::string format_levels_value(std::uint32_t value) { return value < 2 ? "the format's" : std::to_string(value); }

// 0 stands for a side that is not set; output_size in describe.cpp shows how such a side is worked
// out.
std::string format_size_value(std::uint32_t value) { return value == 0 ? "auto" : std::to_string(value); }

// Reads lowest and highest, so find_distance_range must have run on the field; refresh does that.
std::string sdf_stats_line(const SdfField& field) {
  return std::to_string(field.width) + "×" + std::to_string(field.height) + ", " + std::to_string(field.levels) +
         " levels · " + std::to_string(field.distance.upscale) + "× high resolution · distances " +
         core::fixed_text(field.lowest, 2) + " to " + core::fixed_text(field.highest, 2) + " texels";
}

// Runs in a fixed order: choose the image, edit a copy of its settings, apply the copy if it
// differs, refresh the field, and then draw the text about it. Refreshing any earlier would show
// the numbers of the settings before the edit.
void sdf_panel(SdfWorkspace& sdf, ImagesWorkspace& images, Host& host, core::MessageLog& log) {
  section_heading("Signed distance field");
  weak_wrapped(
      "Makes a greyscale distance field from an image's mask: upscaled, measured at the high resolution, the "
      "distances scaled down, then quantized. The settings are the image's, and go into its recipe.");
  const ImageEntry* image = sdf.resolve_source(images);
  label_then("Image");
  // A long name is cut in its middle; its size stays.
  const std::string size =
      image ? " — " + std::to_string(image->size.width) + "×" + std::to_string(image->size.height) : std::string();
  const std::string closed = image                    ? drawable_text(image->name) + size
                             : images.entries.empty() ? "open one in Images"
                                                      : "choose an image";
  if (fitted_combo("##sdf-image", closed, std::max(ImGui::GetContentRegionAvail().x - 8, 40.0f), CutAt::Middle,
                   size.size())) {
    // The list is handed sdf.source to change. The mark goes by the resolved image, so one that is
    // only selected in Images is marked too.
    source_image_list(images.entries, image ? std::optional(image->id) : std::nullopt, sdf.source);
    ImGui::EndCombo();
  }
  // Resolved again because the list above may have chosen another source; the rows below must show
  // and change that one.
  image = sdf.resolve_source(images);
  if (!image) return;
  ImGui::Spacing();
  ImGui::Separator();

  // Held by value, because the comparison below needs the settings from before the edit.
  const SdfSettings shown = image->settings.sdf;
  SdfSettings copy = shown;
  settings_rows(copy);
  // Starts from default settings but carries over enabled, so a reset does not change whether the
  // image ships as its SDF.
  if (ImGui::Button("Reset")) copy = SdfSettings{.enabled = copy.enabled};
  tooltip("Every SDF setting to its default (Ship as SDF kept).");
  // Nothing is written while the settings stay equal. An edit goes to the image's whole group
  // through apply_to_image.
  if (!same_sdf_settings(copy, shown))
    if (core::Result<void> applied = sdf.apply_to_image(images, copy); !applied)
      log.push(core::LogLevel::Error, "SDF: " + applied.error());

  // Picks up an edit made in this same frame. Without one the hash is unchanged and the call
  // returns at once.
  sdf.refresh(images);
  ImGui::Separator();
  {
    // The field's line follows the settings above while the pointer is on the rows below.
    SteadyBlock stats("##sdf_stats");
    if (sdf.field) {
      ImGui::PushTextWrapPos(0);
      draw_text(sdf_stats_line(*sdf.field));
      ImGui::PopTextWrapPos();
      for (const std::string& note : sdf.field->distance.notes) warning_text(note);
    } else if (sdf.error) {
      warning_text(*sdf.error);
    }
  }

  section_heading("Preview");
  for (SdfViewMode mode : {SdfViewMode::Source, SdfViewMode::Field, SdfViewMode::Preview, SdfViewMode::SideBySide}) {
    if (mode != SdfViewMode::Source) ImGui::SameLine();
    if (selectable_value(std::string(sdf_view_mode_label(mode)), sdf.view_mode == mode)) sdf.view_mode = mode;
  }
  label_then("Threshold");
  // This and the softness below belong to the workspace, not to the image's settings. They are
  // part of the preview's key but not of the field's hash, so moving them renders the preview
  // again without measuring the field again.
  step_slider("##sdf-preview-threshold", sdf.preview_threshold, 0, 1, 0.005f, "%.3f");
  tooltip("The shader's alpha test, of the stored value: 0.5 is the edge.");
  label_then("Softness");
  step_slider("##sdf-preview-softness", sdf.preview_softness, 0, 0.5f, 0.005f, "%.3f");
  tooltip("A smoothstep this wide each side of the threshold: 0 is a hard alpha test.");
  label_then("Magnify");
  // The same 1 to 64 as in sdf_preview_zoom. The slider shows the zoom asked for; a large field
  // may be drawn at a lower one.
  int zoom = static_cast<int>(std::clamp<std::uint32_t>(sdf.preview_zoom, 1, 64));
  const int zoom_lowest = 1, zoom_highest = 64;
  if (slider_with_readout("##sdf-magnify", ImGuiDataType_S32, &zoom, &zoom_lowest, &zoom_highest,
                          std::to_string(zoom) + "×", "64×"))
    sdf.preview_zoom = static_cast<std::uint32_t>(zoom);
  tooltip("Preview pixels per texel, bilinear between texels as a GPU samples it.");
}

void sdf_save_row(SdfWorkspace& sdf, ImagesWorkspace& images, Host& host) {
  const ImageEntry* image = sdf.resolve_source(images);
  if (!image) return;
  const SdfSettings& now = image->settings.sdf;
  // A plane is refused by build_png, and without a field there is nothing to save, so the button
  // is off in both cases. Save recipe stays on, as it needs only the settings.
  ImGui::BeginDisabled(now.output == SdfOutput::Plane || !sdf.field);
  if (ImGui::Button("Save PNG…")) sdf.request_save(host, images);
  tooltip("The field as a greyscale PNG — the bytes a build writes.");
  ImGui::EndDisabled();
  ImGui::SameLine();
  // Only sets a flag. seam.cpp takes it and writes the recipe after the panels are drawn.
  if (ImGui::Button("Save recipe")) sdf.save_recipe_requested = true;
  tooltip("Write the image's settings, these with them, as the recipe beside it (<file>.recipe.ron).");
  if (now.output == SdfOutput::Plane)
    weak_wrapped(
        "The plane ships with the image: with Ship as SDF on, Images shows its coverage and saves it into a "
        "ZORB.");
}

void sdf_central_view(SdfWorkspace& sdf, const ImagesWorkspace& images, TexturePort* textures) {
  // An error from the last refresh takes the place of the general hint, so an empty view says why
  // it is empty.
  const std::string empty =
      sdf.error.value_or(images.entries.empty() ? "Open an image in Images to make its distance field here."
                                                : "Choose an image in the Image box to make its distance field here.");
  // The single views share sdf.view, so switching between them keeps one view state. Side by side
  // uses it for the left half and second_view for the right.
  switch (sdf.view_mode) {
    case SdfViewMode::Source: view(sdf.view, source_image(sdf, images, textures), empty); break;
    case SdfViewMode::Field: {
      std::optional<ViewImage> image;
      // The hash is the texture's key, so the grey pixels are tied to the field they came from and
      // both must be present.
      if (sdf.field && sdf.field_hash) {
        const auto w = static_cast<std::uint32_t>(sdf.field->width), h = static_cast<std::uint32_t>(sdf.field->height);
        const auto texture =
            cached_texture(sdf.field_texture, textures, *sdf.field_hash, "sdf-field", sdf.field->grey, w, h);
        image = view_image(texture, textures, w, h);
      }
      view(sdf.view, image, empty);
      break;
    }
    case SdfViewMode::SideBySide: {
      const ImVec2 avail = ImGui::GetContentRegionAvail();
      // Whole pixels for the left half, and the right takes the rest: 801 splits into 400 and 401.
      // The minimum of 1 matters because ImGui reads a child width of 0 as all the space left.
      const float half = std::max(std::floor(avail.x / 2), 1.0f);
      ImGui::BeginChild("##sdf-left", ImVec2(half, avail.y), false,
                        ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
      view(sdf.view, source_image(sdf, images, textures), empty);
      // EndChild is called whatever BeginChild returned, as ImGui requires.
      ImGui::EndChild();
      // No spacing between the halves, since their widths already add up to the full width.
      ImGui::SameLine(0, 0);
      ImGui::BeginChild("##sdf-right", ImVec2(std::max(avail.x - half, 1.0f), avail.y), false,
                        ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
      view(sdf.second_view, preview_image(sdf, textures), empty);
      ImGui::EndChild();
      break;
    }
    default: view(sdf.view, preview_image(sdf, textures), empty); break;
  }
}

void sdf_workspace_ui(SdfWorkspace& sdf, ImagesWorkspace& images, Host& host, core::MessageLog& log,
                      TexturePort* textures) {
  // Brings the field up to date before any part is drawn, so the view and the save row do not
  // depend on the panel's own refresh. The panel refreshes again after its edits.
  sdf.refresh(images);
  left_panel_and_centre(
      "##sdf", 300, 240, 640, [&] { sdf_panel(sdf, images, host, log); },
      [&] { sdf_central_view(sdf, images, textures); }, [&] { sdf_save_row(sdf, images, host); });
}

}  // namespace vantolin::ui
