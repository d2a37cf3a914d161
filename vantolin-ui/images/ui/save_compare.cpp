// The before/after strip's texts and their drawing.
#include "vantolin-ui/images/ui/save_compare.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>

#include <imgui.h>

#include "foundation/number_text.h"
#include "vantolin-ui/images/queries.h"
#include "vantolin-ui/images/save_format.h"
#include "vantolin-ui/widgets/drawn_text.h"
#include "vantolin-ui/widgets/fitted_text.h"
#include "vantolin-ui/widgets/fonts.h"
#include "vantolin-ui/widgets/imgui_internals.h"

namespace vantolin::ui {

namespace {

// Builds the before/after strip as a list of toned text pieces, then draws that list on one line.
// `save_compare_row` picks the wording from the entry's state: painted but otherwise unchanged,
// untouched, changed with no result yet, or changed with a result, which `add_changed` describes.
// `save_compare_panel` takes the finished pieces, measures them, lets `fair_share` find the width
// at which long texts are cut, and draws them with the same fonts and that cap. The text functions
// keep no state, so the row is rebuilt from the entry on each call.
std::string size_text(std::uint64_t width, std::uint64_t height) {
  return std::to_string(width) + "×" + std::to_string(height);
}

// Without a ". " the whole text is kept, since find then returns npos. Trailing dots go too, so
// "Too large. Resize it." and "Too large." both give "Too large".
std::string first_sentence(const std::string& text) {
  std::string out = text.substr(0, text.find(". "));
  while (!out.empty() && out.back() == '.') out.pop_back();
  return out;
}

// The newline goes in front of a line once there is text before it, so the result has no trailing
// newline and empty leading lines add nothing.
std::string joined_lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += (out.empty() ? "" : "\n") + line;
  return out;
}

std::string name_of(core::ImageFormat format) { return std::string(core::image_format_name(format)); }

// Reads `entry.result` without a test, so the caller must have ruled out a missing result.
// `format` is the name of the format a save would use now; once an encode exists, the first piece
// names the encode's own format instead.
void add_changed(std::vector<ComparePiece>& row, const ImageEntry& entry, const std::string& format) {
  const PreviewFacts facts = preview_facts(*entry.result);
  const std::string kind = result_pixel_kind(*entry.result);
  const std::string size = size_text(facts.width, facts.height);
  const std::optional<EncodedSummary>& encoded = entry.encoded;
  if (!encoded) {
    row.push_back({size + " · " + kind + " · " + format + " …"});
  } else if (!encoded->problems.empty()) {
    // The strip has room for one short reason, so the first problem's first sentence is shown and
    // the complete list goes into the tooltip.
    row.push_back({"✗ " + name_of(encoded->format) + ": " + first_sentence(encoded->problems.front()),
                   CompareTone::Warning, joined_lines(encoded->problems)});
  } else {
    // An encode that was refused without naming a problem shows a dash for its size, and the last
    // block below then adds no piece for it either.
    row.push_back({size + " · " + kind + " · " + name_of(encoded->format) + " " +
                   (encoded->refused ? std::string("—") : core::format_byte_size(encoded->size))});
  }
  if (facts.note) {
    // The visible part ends at the first spaced dash and the tooltip keeps the full note. With no
    // dash, find gives npos and substr returns the note uncut.
    const std::size_t dash = facts.note->find(" — ");
    row.push_back({facts.note->substr(0, dash), CompareTone::Warning, *facts.note});
  }
  if (facts.box_prefilter) {
    row.push_back({"box prefilter active — not the exact filter path", CompareTone::Weak});
  } else {
    // The products are taken as doubles so that large sizes cannot overflow 32 bits, and the floor
    // of 1 avoids dividing by zero for an empty source. A 512×512 result from 1024×1024 gives
    // 262144 / 1048576 * 100, shown as "25% of the pixels".
    const double source = std::max<double>(double(entry.size.width) * entry.size.height, 1);
    row.push_back({core::js_to_fixed(double(facts.width) * facts.height / source * 100, 0) + "% of the pixels · " +
                       core::js_to_fixed(std::floor(facts.total_ms + 0.5), 0) + " ms",
                   CompareTone::Weak});
  }
  // Everything below compares encoded bytes with the file, so a result still waiting for its
  // encode stops here, with "…" in its first piece.
  if (!encoded) return;
  const std::uint64_t file = source_file_size(entry);
  if (!encoded->refused) {
    // Identity is tested before size because identical bytes also have equal sizes. Different
    // bytes of the same length get their own wording instead of a change of zero per cent.
    const std::string change = encoded->identical_to_file ? "same file"
                               : encoded->size == file    ? "same size on disk"
                                                          : size_change_text(encoded->size, file);
    row.push_back({change, CompareTone::Strong});
  } else if (!encoded->problems.empty()) {
    row.push_back({"not writable as " + format, CompareTone::Warning});
  }
}

ImVec4 colour(int r, int g, int b) { return ImVec4(r / 255.0f, g / 255.0f, b / 255.0f, 1.0f); }

// The widest any of these may stay so that together they take no more than `room`: those narrower
// keep their width and the rest share what is left alike. Unbounded when all fit.
float fair_share(std::vector<float> widths, float room) {
  // Ascending order lets narrow texts be paid for first. With widths 50, 100 and 300 and room 300,
  // 50 * 3 fits and leaves 250, 100 * 2 fits and leaves 150, then 300 does not, so the cap is 150
  // and the total is exactly 300. The list is a copy, so the caller's order is untouched.
  std::sort(widths.begin(), widths.end());
  for (std::size_t k = 0; k < widths.size(); ++k) {
    const float left = float(widths.size() - k);
    // Room that is already negative, because the fixed parts overflow the line, gives a cap of 0
    // and not a negative width.
    if (widths[k] * left > room) return std::max(room / left, 0.0f);
    room -= widths[k];
  }
  return FLT_MAX;
}

}  // namespace

// A lossy result that was decoded again is named before its palette is looked at. Results that are
// not an `ImagePreview` keep the plain "RGBA8".
std::string result_pixel_kind(const PreviewOutput& result) {
  const auto* image = std::get_if<ImagePreview>(&result);
  if (image && image->decoded_lossy) return "as saved";
  std::string kind = "RGBA8";
  if (image && image->output.palette) {
    const std::vector<std::uint8_t>& palette = image->output.palette->palette;
    const std::size_t n = palette.size() / 4;
    std::size_t translucent = 0;
    for (std::size_t i = 0; i < n; ++i) translucent += palette[i * 4 + 3] != 255;
    // Picks the smallest of 1, 2, 4 and 8 bits that can index the entries: 16 colours need 4 bits,
    // 17 already take 8. With 32 entries of which one is not opaque, the text is "32 colours,
    // 8bpp, 1α".
    const int bits = n <= 2 ? 1 : n <= 4 ? 2 : n <= 16 ? 4 : 8;
    kind = std::to_string(n) + " colours, " + std::to_string(bits) + "bpp" +
           (translucent ? ", " + std::to_string(translucent) + "α" : std::string());
  }
  if (image && image->output.sdf_plane)
    kind += ", " + std::to_string(1u << image->output.sdf_plane->bits) + "-level SDF";
  return kind;
}

// An empty file counts as one byte to keep the division defined. The sign is written by hand to
// get a true minus, so the number itself is formatted from its absolute value: 965 against 1000
// gives "−3.5% on disk".
std::string size_change_text(std::uint64_t size, std::uint64_t file_size) {
  const double x = (double(size) / double(std::max<std::uint64_t>(file_size, 1)) - 1) * 100;
  return std::string(x < 0 ? "−" : "+") + core::js_to_fixed(std::abs(x), 1) + "% on disk";
}

std::vector<ComparePiece> save_compare_row(const ImageEntry& entry, const ImagesWorkspace& images) {
  const std::string format = name_of(save_format(entry));
  // The file on disk: for a float source, not the 8-bit view made from it, as the list says.
  const std::uint64_t file = source_file_size(entry);
  std::vector<ComparePiece> row;
  row.push_back({"BEFORE", CompareTone::Heading});
  row.push_back({size_text(entry.size.width, entry.size.height) + " · " +
                 core::describe_source_image(entry.source_info) + " · " + core::format_byte_size(file)});
  row.push_back({"AFTER", CompareTone::Heading, {}, true});
  const bool unchanged = !group_changed(images, entry);
  // Painted bytes count only while the group has no changes; once it has, the processed result is
  // what the row describes.
  if (unchanged && entry.painted_bytes) {
    const std::uint64_t painted = entry.painted_bytes->size();
    row.push_back({size_text(entry.size.width, entry.size.height) + " · painted in a UV editor · " + format + " " +
                   core::format_byte_size(painted)});
    row.push_back({"painted, not saved yet", CompareTone::Weak});
    row.push_back({size_change_text(painted, file), CompareTone::Strong});
  } else if (unchanged) {
    // What a save writes now: for a float source, its 8-bit view.
    const std::uint64_t as_is = entry.file_bytes ? entry.file_bytes->size() : 0;
    // With no file bytes loaded the size shown is that of 0 bytes.
    row.push_back({"unchanged — the file as it is · " + format + " " + core::format_byte_size(as_is)});
    row.push_back({"nothing changed yet", CompareTone::Weak});
  } else if (!entry.result) {
    row.push_back({"working…", CompareTone::Weak});
  } else {
    add_changed(row, entry, format);
  }
  return row;
}

void save_compare_panel(const ImageEntry& entry, const ImagesWorkspace& images) {
  // One line at any width, so that what is selected or changed never moves the page under the
  // strip: where the line is too short, the longest texts give up their ends first, each shown
  // whole on hover.
  const std::vector<ComparePiece> row = save_compare_row(entry, images);
  const float spacing = ImGui::GetStyle().ItemSpacing.x;
  // Must match what the drawing loop puts down for a separator: two dummies 6 wide, 1 for the
  // line, and the three extra SameLine gaps.
  const float separator = 13 + 3 * spacing;
  std::vector<float> widths;
  float fixed = 0;
  std::vector<float> cuttable;
  for (std::size_t i = 0; i < row.size(); ++i) {
    const ComparePiece& piece = row[i];
    // The font has to be set before measuring and has to match the one used when drawing, or bold
    // texts would be wider than the room computed for them.
    FontScope face(piece.tone == CompareTone::Strong ? FontFace::Bold : FontFace::Sans, kBodyFontSize);
    widths.push_back(ImGui::CalcTextSize(drawable_text(piece.text).c_str()).x);
    if (i > 0) fixed += spacing;
    if (piece.separator_before) fixed += separator;
    // Headings are charged to the fixed width and so keep their full size; the other pieces
    // compete for what remains.
    if (piece.tone == CompareTone::Heading) fixed += widths.back();
    else cuttable.push_back(widths.back());
  }
  const float cap = fair_share(cuttable, ImGui::GetContentRegionAvail().x - fixed);

  for (std::size_t i = 0; i < row.size(); ++i) {
    const ComparePiece& piece = row[i];
    if (i > 0) ImGui::SameLine();
    if (piece.separator_before) {
      ImGui::Dummy(ImVec2(6, 0));
      ImGui::SameLine();
      imgui_internals::vertical_separator();
      ImGui::SameLine();
      ImGui::Dummy(ImVec2(6, 0));
      ImGui::SameLine();
    }
    // Each tone pushes exactly one colour, matched by the single pop after the text. A new tone
    // must do the same, or the style stack gets out of balance.
    switch (piece.tone) {
      case CompareTone::Heading: ImGui::PushStyleColor(ImGuiCol_Text, colour(138, 180, 255)); break;
      case CompareTone::Weak:
        ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyle().Colors[ImGuiCol_TextDisabled]);
        break;
      case CompareTone::Warning: ImGui::PushStyleColor(ImGuiCol_Text, colour(216, 166, 87)); break;
      case CompareTone::Strong:
      case CompareTone::Plain: ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyle().Colors[ImGuiCol_Text]); break;
    }
    FontScope face(piece.tone == CompareTone::Strong ? FontFace::Bold : FontFace::Sans, kBodyFontSize);
    const float room = piece.tone == CompareTone::Heading ? widths[i] : std::min(widths[i], cap);
    const FittedText fitted = fit_text(piece.text, std::floor(room));
    // Drawn unformatted because the texts contain per cent signs, which a printf-style call would
    // read as conversions.
    ImGui::TextUnformatted(fitted.shown.c_str());
    ImGui::PopStyleColor();
    // A piece with its own tooltip shows that one in place of its uncut text, so two tooltips do
    // not compete for the same item.
    if (!piece.hover.empty()) {
      if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", drawable_text(piece.hover).c_str());
    } else {
      whole_text_on_hover(piece.text, fitted);
    }
  }
}

}  // namespace vantolin::ui
