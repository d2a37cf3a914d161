// The palette panel of the Images settings: colour count, source, supplied colours, method, where
// the entries go, the saturation boost and the colour space.
#include "vantolin-ui/images/ui/inspector/palette_panel.h"

#include <array>
#include <cfloat>
#include <cmath>
#include <string_view>
#include <unordered_map>
#include <variant>

#include <imgui.h>
#include <imgui_stdlib.h>

#include "foundation/number_text.h"
#include "vantolin-core/image/quantize/histogram.h"
#include "vantolin-core/common/settings/image_number_fields.h"
#include "vantolin-ui/panels/rows.h"
#include "vantolin-ui/panels/setting_rows.h"
#include "vantolin-ui/text/number_texts.h"
#include "vantolin-ui/widgets/drawn_text.h"
#include "vantolin-ui/widgets/fitted_text.h"
#include "vantolin-ui/widgets/fonts.h"
#include "vantolin-ui/widgets/steady_block.h"

namespace vantolin::ui {
namespace {

// Edits the palette settings in place and shows a summary of the last result's palette.
// palette_panel draws from top to bottom and reads each choice right after its control, so a
// change decides which rows follow in the same frame. The hues table drives the weight rows, the
// saturation sliders, both resets and the saturation note. The one state kept between frames is
// the text being typed into the supplied-colours field; palette_summary and the other text
// functions need no drawing.
constexpr float kSmallFontSize = 12.0f;
// Every hue weight shares one range and step.
constexpr const core::NumberField& kHueWeightRange = core::kPaletteHueWeights[0];

// The member pointers let one loop reach the matching fields of whichever settings it is given.
// The name doubles as the ImGui id of the weight row, so names must differ.
struct Hue {
  std::string_view name;
  ImU32 swatch;
  double core::PaletteSettings::*weight;
  double core::PaletteSettings::*saturation;
};

// The order is shared with kSaturationKeys in palette_panel; reorder both together or a slider
// will edit another hue's saturation.
const std::array<Hue, 6>& hues() {
  static const std::array<Hue, 6> table{{
      {"red", IM_COL32(255, 68, 68, 255), &core::PaletteSettings::hueRed, &core::PaletteSettings::satRed},
      {"yellow", IM_COL32(232, 210, 74, 255), &core::PaletteSettings::hueYellow, &core::PaletteSettings::satYellow},
      {"green", IM_COL32(78, 194, 78, 255), &core::PaletteSettings::hueGreen, &core::PaletteSettings::satGreen},
      {"cyan", IM_COL32(63, 196, 196, 255), &core::PaletteSettings::hueCyan, &core::PaletteSettings::satCyan},
      {"blue", IM_COL32(91, 127, 224, 255), &core::PaletteSettings::hueBlue, &core::PaletteSettings::satBlue},
      {"magenta", IM_COL32(198, 91, 208, 255), &core::PaletteSettings::hueMagenta, &core::PaletteSettings::satMagenta},
  }};
  return table;
}

// The supplied-colours text while its field has the focus, by the field's id.
std::unordered_map<ImGuiID, std::string>& kept_supplied_texts() {
  static std::unordered_map<ImGuiID, std::string> texts;
  return texts;
}

// The combo works on a byte, so the enum makes a round trip through one. The key must name an
// existing row, since the lookup is dereferenced unchecked.
template <class Enum>
void choice_over(std::string_view key, Enum& field) {
  auto byte = static_cast<std::uint8_t>(field);
  choice_combo(key, byte, setting_row(key)->choices);
  field = static_cast<Enum>(byte);
}

void line_label(std::string_view text) {
  ImGui::AlignTextToFramePadding();
  draw_text(text);
}

// A strong label and a small "reset" button after it; true when it was clicked.
bool heading_with_reset(std::string_view text, const char* id) {
  {
    // Scoped to the label, so the reset button after it returns to the surrounding font.
    FontScope bold(FontFace::Bold, kBodyFontSize);
    line_label(text);
  }
  ImGui::SameLine();
  return ImGui::SmallButton(id);
}

// One row for the size: a header with the value, the slider and its presets.
void slider_of(std::string_view key, double& value) {
  const SettingRow& row = *setting_row(key);
  // Both ends are passed because a string_view need not end in a null character.
  ImGui::PushID(key.data(), key.data() + key.size());
  slider_row(row.label, value, row.minimum, row.maximum, row.step, value_text(row.text, value), row.hints);
  if (!row.presets.empty()) {
    FontScope small(FontFace::Sans, kSmallFontSize);
    preset_buttons(value, row.presets);
  }
  ImGui::PopID();
}

// The list becomes text, and the text becomes a list again only when the field loses focus.
// Rebuilding the text from the list on every frame would disturb half-typed entries, such as a
// trailing comma.
void supplied_colours_field(core::PaletteSettings& p) {
  line_label("Colours (hex, comma separated)");
  const char* id = "##supplied-colours";
  const ImGuiID key = ImGui::GetID(id);
  auto& kept = kept_supplied_texts();
  const auto found = kept.find(key);
  std::string text;
  if (found != kept.end()) {
    text = found->second;
  } else {
    for (std::size_t i = 0; i < p.fixedColors.size(); ++i) text += (i > 0 ? ", " : "") + p.fixedColors[i];
  }
  const float height = ImGui::GetTextLineHeight() * 2 + ImGui::GetStyle().FramePadding.y * 2;
  ImGui::InputTextMultiline(id, &text, ImVec2(-FLT_MIN, height));
  // While the field is being edited only the draft is stored; p.fixedColors keeps its old value,
  // and so do the rows that depend on its length.
  if (ImGui::IsItemActive()) {
    kept.insert_or_assign(key, std::move(text));
    return;
  }
  // True on the one frame in which editing ends, and then the draft is parsed. The erase after it
  // makes later frames start from the stored list again.
  if (ImGui::IsItemDeactivated()) p.fixedColors = split_comma_list(text);
  kept.erase(key);
}

void hue_weight_row(const Hue& hue, double& weight) {
  ImGui::PushID(hue.name.data(), hue.name.data() + hue.name.size());
  // Taken before the Dummy moves the cursor. The Dummy reserves 10 pixels, and a circle of radius
  // 4 centred at 5 leaves one pixel on each side.
  const ImVec2 corner = ImGui::GetCursorScreenPos();
  const float row_height = ImGui::GetFrameHeight();
  ImGui::Dummy(ImVec2(10, row_height));
  ImGui::GetWindowDrawList()->AddCircleFilled(ImVec2(corner.x + 5, corner.y + row_height * 0.5f), 4.0f, hue.swatch);
  ImGui::SameLine();
  line_label(hue.name);
  ImGui::SameLine();
  // The slider moves log2 of the weight over the weight's range. log2 of a weight of 0 or less is
  // not a number; such a weight shows at the left end.
  const double lo = std::log2(kHueWeightRange.minimum);
  const double hi = std::log2(kHueWeightRange.maximum);
  double v = weight > 0 && std::isfinite(std::log2(weight)) ? std::log2(weight) : lo;
  // Leaves 52 pixels for the value text on the right, but never makes the slider narrower than 40.
  ImGui::SetNextItemWidth(std::max(ImGui::GetContentRegionAvail().x - 52.0f, 40.0f));
  bool changed = ImGui::SliderScalar("##weight", ImGuiDataType_Double, &v, &lo, &hi, "", ImGuiSliderFlags_NoInput);
  // A stored weight outside the range is pulled to the nearest end and written back just by being
  // drawn. A weight of 0 or less starts at lo instead, so it stays as stored until the slider
  // moves.
  if (v < lo || v > hi) {
    v = std::clamp(v, lo, hi);
    changed = true;
  }
  if (changed) {
    const double next = hue_weight_from_slider(v);
    if (next != weight) weight = next;
  }
  ImGui::SameLine();
  FontScope mono(FontFace::Mono, kMonospaceFontSize);
  // Formatted after the write, so the text shows the new weight during the drag.
  line_label(hue_weight_text(weight));
  ImGui::PopID();
}

// Draws nothing unless the selected image is open and its result is a preview with a palette.
void result_summary(const core::PaletteSettings& p, const ImagesWorkspace& images) {
  if (!images.selection) return;
  const ImageEntry* entry = find_image(images, *images.selection);
  if (entry == nullptr || !entry->result) return;
  const auto* preview = std::get_if<ImagePreview>(&*entry->result);
  if (preview == nullptr || !preview->output.palette) return;
  const core::StagePalette& palette = *preview->output.palette;
  const std::optional<std::uint32_t> reserved =
      palette.has_transparent ? std::optional<std::uint32_t>(palette.transparent_index) : std::nullopt;
  FontScope small(FontFace::Sans, kSmallFontSize);
  ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyle().Colors[ImGuiCol_TextDisabled]);
  fitted_label(palette_summary(p, palette.palette, reserved, preview->output.colour_count, preview->output.coarse));
  ImGui::PopStyleColor();
}

}  // namespace

std::string palette_summary(const core::PaletteSettings& settings, std::span<const std::uint8_t> palette,
                            std::optional<std::uint32_t> reserved, std::uint64_t distinct, bool coarse) {
  // Four bytes make an entry, with alpha last. With 16 entries, one reserved and two others whose
  // alpha is not 255, the text starts "13 opaque + 2α + 1 transparent".
  const std::size_t n = palette.size() / 4;
  // A reserved index beyond the palette is ignored. When r is 1 the loop leaves that entry out of
  // t, so it is not counted twice and n - r - t cannot fall below zero.
  const std::size_t r = reserved && *reserved < n ? 1 : 0;
  std::size_t t = 0;
  for (std::size_t i = 0; i < n; ++i)
    if (palette[i * 4 + 3] != 255 && !(r == 1 && i == *reserved)) ++t;
  std::string text = std::to_string(n - r - t) + " opaque";
  if (t > 0) text += " + " + std::to_string(t) + "\xCE\xB1";
  if (r == 1) text += " + 1 transparent";
  // A coarse count is of the histogram's cells, not of the image's colours, of which there are more.
  if (distinct != 0 && coarse)
    text += " \xC2\xB7 from " + core::format_thousands(distinct) + " coarse colours (over " +
            core::format_thousands(core::kHistogramExactColours) + " distinct)";
  else if (distinct != 0) text += " \xC2\xB7 from " + core::format_thousands(distinct) + " distinct";
  // n counts every entry, the reserved one included. Four entries for six supplied colours read "4
  // of 6 supplied"; six or more read "all 6 supplied, verbatim".
  if (settings.source != core::PaletteSource::Auto) {
    const std::size_t m = settings.fixedColors.size();
    if (n < m) text += " \xC2\xB7 " + std::to_string(n) + " of " + std::to_string(m) + " supplied";
    else text += " \xC2\xB7 all " + std::to_string(m) + " supplied, verbatim";
  }
  return text;
}

std::string saturation_note(const core::PaletteSettings& p) {
  std::string note;
  auto add = [&note](std::string item) {
    if (!note.empty()) note += ", ";
    note += item;
  };
  // Factors are told as their distance from 1, so 1.5 is passed on as 0.5. Those at exactly 1 are
  // left out, and the note is empty when all are.
  if (p.saturate != 1) add("all " + signed_percent_text(p.saturate - 1));
  for (const Hue& hue : hues())
    if (p.*hue.saturation != 1) add(std::string(hue.name) + " " + signed_percent_text(p.*hue.saturation - 1));
  return note;
}

std::string hue_weight_text(double weight) {
  std::string text = core::fixed_text(weight, 3);
  // Zeros are stripped only after a decimal point: 1.500 becomes 1.5 and 2.000 becomes 2, while a
  // text without a point keeps its zeros.
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  return "\xC3\x97" + text;
}

// The rounding happens in log2, so equal slider steps multiply the weight by equal ratios: -1
// gives 0.5, 0 gives 1 and 1 gives 2.
double hue_weight_from_slider(double v) { return std::exp2(round_to_step(v, kHueWeightRange.step)); }

void palette_panel(core::PaletteSettings& p, const ImagesWorkspace& images) {
  ImGui::PushID("palette");
  checkbox_with_note(p.enabled, "Reduce to a palette", p.enabled ? "" : "RGBA8 out");
  if (!p.enabled) {
    // The early way out needs its own pop to balance the id pushed above.
    ImGui::PopID();
    return;
  }
  slider_of("palette.size", p.size);
  {
    // It comes with the first result, while the pointer may be on the rows below.
    SteadyBlock block("##summary", images.selection.value_or(0));
    result_summary(p, images);
  }

  line_label("Source");
  choice_over("palette.source", p.source);
  const bool automatic = p.source == core::PaletteSource::Auto;
  if (!automatic) supplied_colours_field(p);
  // Supplied colours need a method only when there are too many: 20 for a size of 16 shows the
  // choice, 16 for 16 does not. The size is a double, hence the cast.
  if (automatic || static_cast<double>(p.fixedColors.size()) > p.size) {
    line_label("Method");
    choice_over("palette.method", p.method);
  }
  if (automatic) {
    checkbox_with_note(p.refine, "Refine (k-means)", "");
    // Rest is 0 for the two spreads but 1 for the weights, which is the slider position 0 in log2.
    if (heading_with_reset("Where the entries go", "reset##entries")) {
      p.evenness = 0;
      p.chromaBias = 0;
      for (const Hue& hue : hues()) p.*hue.weight = 1;
    }
    ImGui::PushID("palette.evenness");
    unit_slider_row("Even spread", p.evenness, 1.0, 0.05, HintPair{"by area", "by colour"});
    ImGui::PopID();
    slider_of("palette.chromaBias", p.chromaBias);
    for (const Hue& hue : hues()) hue_weight_row(hue, p.*hue.weight);

    {
      // Its note grows with the sliders under it, while one is dragged.
      SteadyBlock block("##boost");
      // The note is built from the stored factors even while the box is off, because switching it
      // off does not reset them.
      checkbox_with_note(p.saturateEnabled, "Boost saturation", saturation_note(p));
    }
    if (p.saturateEnabled) {
      if (heading_with_reset("Put the saturation back", "reset##saturation")) {
        p.saturate = 1;
        for (const Hue& hue : hues()) p.*hue.saturation = 1;
      }
      slider_of("palette.saturate", p.saturate);
      static constexpr std::string_view kSaturationKeys[] = {"palette.satRed",   "palette.satYellow",
                                                             "palette.satGreen", "palette.satCyan",
                                                             "palette.satBlue",  "palette.satMagenta"};
      // Pairs the keys with the hues by index, so both lists need the same length and order.
      for (std::size_t i = 0; i < hues().size(); ++i) slider_of(kSaturationKeys[i], p.*hues()[i].saturation);
    }
  }
  // Outside the automatic block, so the colour space can be chosen for every source.
  line_label("Measure in");
  choice_over("palette.space", p.space);
  ImGui::PopID();
}

}  // namespace vantolin::ui
