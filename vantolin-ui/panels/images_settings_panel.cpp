// The Images settings panel: HDR source, Resize, Crop, Adjust, Colour, Alpha, Dither, Channels and
// Output, in that order, on a working copy of the settings.
#include "vantolin-ui/panels/images_settings_panel.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <variant>

#include <imgui.h>

#include "vantolin-core/encode/encode.h"
#include "vantolin-ui/drawn_text.h"
#include "vantolin-ui/images/replace_content.h"
#include "vantolin-ui/images/settings_groups.h"
#include "vantolin-ui/panels/channel_rows.h"
#include "vantolin-ui/panels/image_rows.h"
#include "vantolin-ui/panels/palette_panel.h"
#include "vantolin-ui/panels/rows.h"
#include "vantolin-ui/panels/setting_rows.h"

namespace vantolin::ui {
namespace {

const ImageEntry* shown_image(const ImagesWorkspace& images) {
  return images.selection ? find_image(images, *images.selection) : nullptr;
}

// False without an image, before a result exists, and when the result holds something other than a
// preview, so a caller need not check these first. output_section uses it to enable the
// colour-mapped row.
bool has_palette_result(const ImageEntry* image) {
  if (image == nullptr || !image->result) return false;
  const auto* preview = std::get_if<ImagePreview>(&*image->result);
  return preview != nullptr && preview->output.palette.has_value();
}

// Draws the section's rows of the standard shapes whose condition holds, in table order, but
// for the keys the caller draws itself.
void table_rows(std::string_view section, core::Settings& copy, RowScope scope,
                std::span<const std::string_view> skip = {}) {
  for (const SettingRow& row : setting_rows()) {
    // Special rows have no standard shape to draw from the table; the section functions place such
    // controls themselves.
    if (row.section != section || row.shape == RowShape::Special) continue;
    if (std::find(skip.begin(), skip.end(), row.key) != skip.end()) continue;
    RowScope now{copy, scope.has_users, scope.lossy, scope.written};  // rows see edits made above them
    if (row.shown != nullptr && !row.shown(now)) continue;
    draw_setting_row(row, copy);
  }
}

void section_end() {
  vertical_space(4.0f);
  ImGui::Separator();
}

// Builds the sentence as pieces and then marks which are names, so the whole line can wrap as one
// text with the names standing out.
void users_line(const ImageUsedBy& users) {
  std::vector<std::string> texts;
  texts.reserve(users.size() * 2 + 2);
  texts.emplace_back("Used by ");
  for (std::size_t i = 0; i < users.size(); ++i) {
    if (i > 0) texts.emplace_back(", ");
    texts.push_back((users[i].kind == ImageUser::Kind::Scene ? "scene " : "") + users[i].name);
  }
  texts.emplace_back(": its UV editor paints this image, and AO and zenith bake from that geometry.");
  std::vector<TextRun> runs;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    // Names are the pieces between the first and the last that are not separators. With users a
    // and b the pieces are "Used by ", a, ", ", b and the closing text, so pieces 1 and 3 are
    // strong.
    const bool name = i > 0 && i + 1 < texts.size() && texts[i] != ", ";
    runs.push_back({texts[i], name});
  }
  ImGui::PushTextWrapPos(0.0f);
  text_runs_line(runs);
  ImGui::PopTextWrapPos();
}

void resize_section(core::Settings& copy, std::vector<std::string>& touched, const ImageEntry* image,
                    const RowScope& scope) {
  section_heading("Resize");
  draw_setting_row("resize.enabled", copy);
  if (copy.resize.enabled) {
    resize_size_rows(copy.resize, size_rows_source(copy.resize, image), touched);
    draw_setting_row("resize.filter", copy);
    if (copy.resize.filter == core::ResizeFilter::Bicubic) cubic_row(copy.resize);
    // These rows are already on screen by now; without the list the table pass would draw them a
    // second time.
    static constexpr std::string_view kDrawnAbove[] = {"resize.enabled", "resize.filter"};
    table_rows("Resize", copy, scope, kDrawnAbove);
  }
  section_end();
}

void crop_section(core::Settings& copy, const ImageEntry* image, const RowScope& scope) {
  section_heading("Crop");
  table_rows("Crop", copy, scope);
  // Read after the table rows, so an edit they make to crop.enabled shows or hides these rows in
  // the same frame.
  if (copy.crop.enabled) crop_rows(copy.crop, crop_outcome(image));
  section_end();
}

void adjust_section(core::Settings& copy, const RowScope& scope) {
  section_heading("Adjust");
  draw_setting_row("adjust.enabled", copy);
  if (copy.adjust.enabled) {
    adjust_reset_row(copy);
    draw_setting_row("adjust.brightness", copy);
    draw_setting_row("adjust.contrast", copy);
    draw_setting_row("adjust.saturation", copy);
    tint_row(copy.adjust.tint);
    draw_setting_row("adjust.tintStrength", copy);
    if (scope.has_users) {
      static constexpr std::string_view kDrawnAbove[] = {"adjust.enabled", "adjust.brightness", "adjust.contrast",
                                                         "adjust.saturation", "adjust.tintStrength"};
      table_rows("Adjust", copy, scope, kDrawnAbove);
    } else {
      // The bakes need geometry: shown, but not bound to the stored switches.
      ImGui::BeginDisabled();
      // The group turns both checkboxes into one item, so the single hover test after it covers
      // the pair. That test needs AllowWhenDisabled, because ImGui reports no hover on disabled
      // items by default.
      ImGui::BeginGroup();
      bool off = false;
      checkbox_with_note(off, "Bake ambient occlusion", "needs a model");
      checkbox_with_note(off, "Bake zenithal gradient", "needs a model");
      ImGui::EndGroup();
      ImGui::EndDisabled();
      if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
        ImGui::SetTooltip("%s", "AO and the zenithal gradient are baked from the geometry of a model or scene that "
                                "uses this image.");
    }
  }
  section_end();
}

void colour_section(core::Settings& copy, ImagesWorkspace& images, const RowScope& scope) {
  section_heading("Colour");
  if (scope.lossy) {
    ImGui::PushTextWrapPos(0.0f);
    weak_label("Off while saving as a lossy format: its encoder decides the colours. Your settings are kept for "
               "when you switch back.");
    ImGui::PopTextWrapPos();
  }
  // Disabling only blocks input: the palette settings stay in the copy and come back into use with
  // a lossless format.
  ImGui::BeginDisabled(scope.lossy);
  palette_panel(copy.palette, images);
  ImGui::EndDisabled();
  section_end();
}

void alpha_section(core::Settings& copy, const RowScope& scope) {
  section_heading("Alpha");
  draw_setting_row("alpha.mode", copy);
  // The matte colour is offered for the Opaque mode alone, and follows a mode picked just above in
  // the same frame.
  if (copy.alpha.mode == core::AlphaMode::Opaque) matte_row(copy.alpha.matte);
  static constexpr std::string_view kDrawnAbove[] = {"alpha.mode"};
  table_rows("Alpha", copy, scope, kDrawnAbove);
  section_end();
}

std::string_view dither_method_line(core::DitherMethod method) {
  switch (method) {
    case core::DitherMethod::None:
      return "Nearest colour only: flat areas stay flat, gradients band.";
    case core::DitherMethod::Bayer:
      return "A fixed pattern: stays put on a texture that tiles or moves.";
    case core::DitherMethod::Floyd:
      return "Error diffusion: the smoothest gradients on a still image.";
    case core::DitherMethod::Atkinson:
      return "Lighter error diffusion: crisper, loses some shadow detail.";
  }
  // Reached by a value without a case above; the section then draws an empty line.
  return {};
}

void dither_section(core::Settings& copy, const RowScope& scope) {
  section_heading("Dither");
  // Dithering needs a palette to dither towards. The palette switch is read from the copy that
  // colour_section has already edited, so turning it on enables these rows in the same frame.
  ImGui::BeginDisabled(scope.lossy || !copy.palette.enabled);
  draw_setting_row("dither.method", copy);
  ImGui::PushTextWrapPos(0.0f);
  weak_label(dither_method_line(copy.dither.method));
  ImGui::PopTextWrapPos();
  // Without a method there is no strength to set, so the remaining rows are hidden rather than
  // disabled.
  if (copy.dither.method != core::DitherMethod::None) {
    draw_setting_row("dither.strength", copy);
    alpha_strength_row(copy.dither);
    static constexpr std::string_view kDrawnAbove[] = {"dither.method", "dither.strength"};
    table_rows("Dither", copy, scope, kDrawnAbove);
  }
  ImGui::EndDisabled();
  section_end();
}

// The formats whose rows "Same as source" shows: each source format among the open images once.
std::vector<core::OutputFormat> written_formats(const core::Settings& copy, const ImagesWorkspace& images) {
  // A fixed format needs no look at the open images, so its rows show even when none is open.
  if (copy.output.format != core::OutputFormat::Source) return {copy.output.format};
  static constexpr std::array<std::pair<core::ImageFormat, core::OutputFormat>, 5> kOrder{{
      {core::ImageFormat::Png, core::OutputFormat::Png},
      {core::ImageFormat::Tga, core::OutputFormat::Tga},
      {core::ImageFormat::Jpeg, core::OutputFormat::Jpeg},
      {core::ImageFormat::Webp, core::OutputFormat::Webp},
      {core::ImageFormat::Zorb, core::OutputFormat::Zorb},
  }};
  std::vector<core::OutputFormat> formats;
  // The outer loop runs over the formats, so the result follows kOrder and not the order of
  // opening, and the break adds each format once. A TGA and two PNGs give Png, Tga; no open images
  // give an empty list.
  for (const auto& [source, written] : kOrder)
    for (const ImageEntry& entry : images.entries)
      if (entry.source_info.format == source) {
        formats.push_back(written);
        break;
      }
  return formats;
}

void output_section(core::Settings& copy, const ImagesWorkspace& images, const ImageEntry* image,
                    const RowScope& scope) {
  section_heading("Output");
  draw_setting_row("output.format", copy);
  // The list is made once, after the format row, so a format picked there changes the rows below
  // at once. An empty list leaves the format row alone in the section.
  for (const core::OutputFormat written : written_formats(copy, images)) {
    for (const SettingRow& row : setting_rows()) {
      if (row.section != "Output" || row.key == "output.format") continue;
      const RowScope now{copy, scope.has_users, scope.lossy, written};
      if (row.shown != nullptr && !row.shown(now)) continue;
      const bool colour_mapped = row.key == "output.tgaColorMapped";
      // Under "Same as source" one row can appear for several formats. The format in the id keeps
      // those widgets apart, though they all edit the same setting in the copy.
      ImGui::PushID(static_cast<int>(written));
      // The colour-mapped choice stays disabled until the selected image's result has a palette;
      // the other rows are not affected.
      ImGui::BeginDisabled(colour_mapped && !has_palette_result(image));
      draw_setting_row(row, copy);
      ImGui::EndDisabled();
      ImGui::PopID();
    }
  }
  section_end();
}

}  // namespace

bool output_is_lossy(const core::Settings& settings, const ImageEntry* image) {
  core::OutputSettings output = settings.output;
  // Png stands for lossless here: without an image, "Same as source" and any format other than
  // JPEG or WebP keep it and the answer is false.
  core::ImageFormat format = core::ImageFormat::Png;
  if (image != nullptr) {
    // With an image both the format and the settings come from the resolved output, so the WebP
    // flags tested below are the resolved ones.
    const core::ResolvedOutput resolved = core::resolve_output_format(settings.output, image->source_info);
    format = resolved.format;
    output = resolved.settings;
  } else if (settings.output.format == core::OutputFormat::Jpeg) {
    format = core::ImageFormat::Jpeg;
  } else if (settings.output.format == core::OutputFormat::Webp) {
    format = core::ImageFormat::Webp;
  }
  if (format == core::ImageFormat::Jpeg) return true;
  // The smallest of two WebP encodings may be the lossy one.
  return format == core::ImageFormat::Webp && (output.webpSmallest || !output.webpLossless);
}

void draw_images_settings(core::Settings& copy, std::vector<std::string>& touched, ImagesWorkspace& images,
                          const ImageUsers& users) {
  // The pointer is used down to output_section, so the calls in between must leave that entry in
  // place.
  const ImageEntry* image = shown_image(images);
  const std::optional<std::uint64_t> shown = image != nullptr ? std::optional(image->id) : std::nullopt;
  const auto* used_by = std::get_if<ImageUsedBy>(&users);
  // Only an empty list of users means no geometry to bake from; any other alternative of the
  // variant counts as a user.
  const bool has_users = used_by == nullptr || !used_by->empty();  // an owner uses it too
  // The lossy flag is worked out once, before any row is drawn. A format changed in output_section
  // therefore reaches the Colour and Dither sections on the next frame.
  const RowScope scope{copy, has_users, output_is_lossy(copy, image)};
  if (image != nullptr && image->hdr) hdr_block(images, *image);
  if (used_by != nullptr && !used_by->empty()) users_line(*used_by);
  resize_section(copy, touched, image, scope);
  crop_section(copy, image, scope);
  adjust_section(copy, scope);
  colour_section(copy, images, scope);
  alpha_section(copy, scope);
  dither_section(copy, scope);
  channels_section(copy.channels, images, shown);
  section_end();
  output_section(copy, images, image, scope);
}

void images_settings_panel(ImagesWorkspace& images, const ImageUsers& users) {
  // Kept unedited beside the copy, since both the comparison and apply_image_edit need the state
  // from before drawing.
  const core::Settings before = shown_settings(images);
  core::Settings copy = before;
  std::vector<std::string> touched;
  draw_images_settings(copy, touched, images, users);
  // Touched keys count even when the values are equal, so setting a size to the number it already
  // had is still applied. Applying after drawing keeps the stored settings steady while the
  // sections run.
  if (!(copy == before) || !touched.empty()) apply_image_edit(images, before, copy, touched);
}

}  // namespace vantolin::ui
