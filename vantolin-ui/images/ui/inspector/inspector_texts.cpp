// The inspector's notes, bake status, dither state and output texts, apart from their drawing.
#include "vantolin-ui/images/ui/inspector/inspector_texts.h"

#include <cmath>
#include <variant>

#include "foundation/number_text.h"
#include "vantolin-ui/images/queries.h"

namespace vantolin::ui {
namespace {

// Turns workspace state into facts and finished sentences, without drawing anything.
// inspector_facts reads the selection once, and the other functions build their texts from those
// facts, the image owners, the bake status or the open images. The functions keep no state between
// calls. Results returned as string_view point at literals, so callers may hold them freely, while
// the image pointer in the facts points into the workspace.
constexpr std::string_view kKept = " \xE2\x80\x94 kept";

// The result is a variant, so this is null both before a first result and when the result is
// something other than a preview. The pointer leads into the entry and lasts only as long as that
// result does.
const ImagePreview* image_preview(const ImageEntry* image) {
  return image != nullptr && image->result ? std::get_if<ImagePreview>(&*image->result) : nullptr;
}

// Halves go up, also below zero: 2.5 gives 3 and -2.5 gives -2, where std::round would give -3.
// Comparing the fraction avoids adding 0.5 first, which would lift the largest double below 0.5 to
// 1.
double round_half_up(double x) {
  const double f = std::floor(x);
  return x - f >= 0.5 ? f + 1 : f;
}

}  // namespace

InspectorFacts inspector_facts(const ImagesWorkspace& images) {
  InspectorFacts facts;
  // Set before the early return, because the notes need it even when no open image is selected.
  facts.group_unchanged = selected_group_unchanged(images);
  facts.image = images.selection ? find_image(images, *images.selection) : nullptr;
  if (facts.image == nullptr) return facts;
  facts.painted = facts.image->painted_bytes != nullptr;
  facts.lossy = selected_output_is_lossy(images);
  const ImagePreview* preview = image_preview(facts.image);
  // Taken from the finished result, not from the settings: it stays false until a preview with a
  // palette exists, even if colour reduction is already switched on.
  facts.indexed = preview != nullptr && preview->output.palette.has_value();
  facts.bake_source = facts.image->bake_source.has_value();
  return facts;
}

std::vector<NotePiece> owner_line(const ImageOwnedBy& owner, bool group_changed) {
  std::string_view saving;
  if (owner.is_scene)
    saving = group_changed ? "Changed, so Save Scene As writes these results into the bundle, as ZORB."
                           : "Unchanged so far: Save Scene As writes them back exactly as they are.";
  else
    saving = group_changed ? "Changed, so export re-encodes them into the model."
                           : "Unchanged so far: export writes them back exactly as they are.";
  // The pieces are drawn one after another with nothing between them, so each carries its own
  // spaces.
  return {{owner.is_scene ? "Editing scene " : "Editing ", false},
          {owner.name, true},
          {"\xE2\x80\x99s textures \xE2\x80\x94 one set of settings for all of them. ", false},
          {std::string(saving), false}};
}

// A scene called A and another user called B give "Used by scene A, B: its UV editor paints…",
// with A and B strong.
std::vector<NotePiece> users_line(const ImageUsedBy& users) {
  if (users.empty()) return {};
  std::vector<NotePiece> pieces{{"Used by ", false}};
  for (std::size_t i = 0; i < users.size(); ++i) {
    if (i > 0) pieces.push_back({", ", false});
    if (users[i].kind == ImageUser::Kind::Scene) pieces.push_back({"scene ", false});
    pieces.push_back({users[i].name, true});
  }
  pieces.push_back({": its UV editor paints this image, and AO and zenith bake from that geometry.", false});
  return pieces;
}

std::optional<std::string_view> top_note(const InspectorFacts& facts, const ImageUsers& users) {
  if (facts.image == nullptr) return std::nullopt;
  // Tested first, so a painted image never gets the note below, which says that After is the file.
  if (facts.painted)
    return "Painted in a UV editor \xE2\x80\x94 the pixels here are the painted ones, and the file on disk does not "
           "have them until you save this image (or save what uses it).";
  // Skipped for owned images, whose owner line already tells what saving does while nothing has
  // changed.
  if (!std::holds_alternative<ImageOwnedBy>(users) && facts.group_unchanged)
    return "Nothing is changed yet: After is the file, and saving in its own format writes it back as it is. Move "
           "any control to start.";
  return std::nullopt;
}

std::string bake_status_line(const BakeStatus& status) {
  // One overload for each alternative of BakeStatus; std::visit does not compile if one is left
  // without a match.
  struct Line {
    std::string operator()(const BakeNone&) const { return {}; }
    std::string operator()(const BakeWaiting&) const { return "Bake waiting\xE2\x80\xA6"; }
    std::string operator()(const BakeRunning& r) const {
      // A progress of 0.375 shows as 38%. Infinity or NaN shows as 0%.
      const double percent = std::isfinite(r.progress) ? round_half_up(r.progress * 100) : 0.0;
      return "Baking\xE2\x80\xA6 " + core::js_number_to_string(percent) + "%";
    }
    std::string operator()(const BakeDone& d) const { return "Baked \xE2\x80\x94 " + std::to_string(d.rays) + " rays"; }
    std::string operator()(const BakeFailed& f) const { return f.message; }
  };
  return std::visit(Line{}, status);
}

// The palette reason outranks the lossy one when both hold.
std::optional<std::string_view> dither_off_note(bool palette_enabled, bool lossy) {
  if (!palette_enabled) return "Nothing to dither \xE2\x80\x94 colour reduction is off.";
  if (lossy) return "Off while saving as a lossy format.";
  return std::nullopt;
}

std::vector<core::ImageFormat> output_option_formats(core::OutputFormat format, const ImagesWorkspace& images) {
  // Relies on each OutputFormat after Source being its ImageFormat plus one. The two enums must
  // keep the same order, or the wrong options appear.
  if (format != core::OutputFormat::Source)
    return {static_cast<core::ImageFormat>(static_cast<std::uint8_t>(format) - 1)};
  std::vector<core::ImageFormat> formats;
  // Formats on the outside give enum order, and the break gives each one once: WebP, PNG, WebP
  // yields two formats. The loop ends at Zorb, so a format numbered after it would be passed over.
  for (std::uint8_t f = 0; f <= static_cast<std::uint8_t>(core::ImageFormat::Zorb); ++f)
    for (const ImageEntry& entry : images.entries)
      if (static_cast<std::uint8_t>(entry.source_info.format) == f) {
        formats.push_back(entry.source_info.format);
        break;
      }
  return formats;
}

std::optional<std::string> source_format_note(const ImagesWorkspace& images, const ImageEntry* image) {
  if (image == nullptr) return std::nullopt;
  const core::ImageFormat own = image->source_info.format;
  // The selected image is compared with itself too, so a single open image counts as all alike.
  bool all_alike = true;
  for (const ImageEntry& entry : images.entries) all_alike = all_alike && entry.source_info.format == own;
  const std::string name(core::image_format_name(own));
  return all_alike ? "Saved as " + name + ", the format it was opened in."
                   : "Each image in its own format \xE2\x80\x94 this one as " + name + ".";
}

std::optional<SmallestWebpLines> smallest_webp_lines(const ImageEntry* image, double quality) {
  const ImagePreview* preview = image_preview(image);
  if (preview == nullptr || !preview->smallest_webp) return std::nullopt;
  const WebpSizes& sizes = *preview->smallest_webp;
  // Read from the settings stored with this result, so the "kept" mark describes the encoding that
  // was made even if the controls have moved since.
  const bool kept_lossless = preview->output_settings.webpLossless;
  SmallestWebpLines lines;
  // An encoding without a size reads "refused" and never gets the "kept" mark.
  lines.lossless = "Lossless: " + (sizes.lossless ? core::format_byte_size_grouped(*sizes.lossless) : "refused");
  if (sizes.lossless && kept_lossless) lines.lossless += kKept;
  lines.lossy = "Quality " + core::js_number_to_string(quality) + ": " +
                (sizes.lossy ? core::format_byte_size_grouped(*sizes.lossy) : "refused");
  if (sizes.lossy && !kept_lossless) lines.lossy += kKept;
  return lines;
}

}  // namespace vantolin::ui
