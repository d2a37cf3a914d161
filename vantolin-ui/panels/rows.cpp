// The row builders of the workspace panels, drawn with Dear ImGui 1.86.
#include "vantolin-ui/panels/rows.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

#include <imgui_stdlib.h>

#include "vantolin-ui/text/number_texts.h"
#include "vantolin-ui/text/text.h"
#include "vantolin-ui/widgets/drawn_text.h"
#include "vantolin-ui/widgets/fitted_text.h"
#include "vantolin-ui/widgets/fonts.h"
#include "vantolin-ui/widgets/imgui_internals.h"
#include "vantolin-ui/widgets/wrapped_runs.h"

namespace vantolin::ui {
namespace {

constexpr float kCellHeight = 16.0f;
constexpr float kInfoLabelWidth = 96.0f;
constexpr float kInfoValueSize = 11.5f;
constexpr float kNumberFieldWidth = 56.0f;
constexpr float kComboInset = 8.0f;

std::string widget_id(std::string_view id) { return "##" + std::string(id); }

void hint_row(const HintPair& hints) {
  const float width = ImGui::GetContentRegionAvail().x;
  const float left = ImGui::CalcTextSize(hints.left.data(), hints.left.data() + hints.left.size()).x;
  const float right = ImGui::CalcTextSize(hints.right.data(), hints.right.data() + hints.right.size()).x;
  weak_label(hints.left);
  if (left + ImGui::GetStyle().ItemSpacing.x + right <= width) {
    align_right(right);
  } else if (width > right) {
    // In a narrow panel the right hint takes a line of its own rather than running past the edge.
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + width - right);
  }
  weak_label(hints.right);
}

// The label at the left and the read-out in monospace at the right, centred on one line.
void slider_header(std::string_view label, const std::string& readout) {
  ImGui::AlignTextToFramePadding();
  const float label_height = ImGui::GetTextLineHeight();
  draw_text(label);
  FontScope mono(FontFace::Mono, kMonospaceFontSize);
  align_right(ImGui::CalcTextSize(readout.c_str()).x);
  ImGui::SetCursorPosY(ImGui::GetCursorPosY() + (label_height - ImGui::GetTextLineHeight()) * 0.5f);
  ImGui::TextUnformatted(readout.c_str());
}

// A full-width slider with no text of its own over a copy of the value. A value outside the range
// (or not a number) is moved into it when drawn, and that counts as a change, as a dragged one does.
bool slide(std::string_view label, double& t, double minimum, double maximum) {
  ImGui::SetNextItemWidth(-FLT_MIN);
  // 1.86 sliders have no step: the callers round what they store.
  bool changed = ImGui::SliderScalar(widget_id(label).c_str(), ImGuiDataType_Double, &t, &minimum, &maximum, "",
                                     ImGuiSliderFlags_NoInput);
  const double kept = std::isnan(t) ? minimum : std::clamp(t, minimum, maximum);
  if (kept != t || std::isnan(t)) {
    t = kept;
    changed = true;
  }
  return changed;
}

// The change rule of the percent sliders: store t rounded to the step when that differs from the
// stored value rounded the same way (or either is not a number).
bool store_rounded(double& value, double t, double step) {
  const double next = round_to_step(t, step);
  const double now = round_to_step(value, step);
  if (next == now && !std::isnan(next) && !std::isnan(now)) return false;
  value = next;
  return true;
}

bool percent_slider(std::string_view label, double& value, double minimum, double maximum, double step,
                    const std::string& readout, const std::optional<HintPair>& hints) {
  ImGui::PushID(label.data(), label.data() + label.size());
  slider_header(label, readout);
  double t = value;
  const bool stored = slide(label, t, minimum, maximum) && store_rounded(value, t, step);
  if (hints) hint_row(*hints);
  ImGui::PopID();
  return stored;
}

template <class Value, class Entry>
const Entry* first_equal(Value value, std::span<const Entry> entries) {
  for (const Entry& entry : entries)
    if (entry.value == value) return &entry;
  return nullptr;
}

template <class Value, class Entry>
void combo_over(std::string_view id, Value& value, std::span<const Entry> entries) {
  const Entry* current = first_equal(value, entries);
  const std::string_view closed = current != nullptr ? current->text : std::string_view();
  if (!fitted_combo(widget_id(id).c_str(), closed, std::max(ImGui::GetContentRegionAvail().x - kComboInset, 1.0f)))
    return;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const Entry& entry = entries[i];
    ImGui::PushID(static_cast<int>(i));
    if (ImGui::Selectable(drawable_text(entry.text).c_str(), entry.value == value) && entry.value != value)
      value = entry.value;
    ImGui::PopID();
  }
  ImGui::EndCombo();
}

// What a focused number field holds between frames, by its id (which includes its window's).
std::unordered_map<ImGuiID, std::string>& kept_field_texts() {
  static std::unordered_map<ImGuiID, std::string> texts;
  return texts;
}

// Where an info row's value goes: beside the label, a line per field.
struct InfoValueLayout {
  std::vector<std::string> lines;
  bool under_label = false;  // the lines start under the label, at the row's left, rather than beside it
};

// An info row's value beside its label when it fits the column there; a value and its note in
// brackets after two spaces ("106, 1.1 KB  (300 as opened)") as two lines when each fits; else under
// the label across the whole row, wrapped at spaces when even that is too narrow.
InfoValueLayout info_value_layout(const std::string& value, float column, float row) {
  const auto measure = [](std::size_t, std::string_view t) {
    return ImGui::CalcTextSize(t.data(), t.data() + t.size()).x;
  };
  if (measure(0, value) <= column) return {{value}, false};
  if (const std::size_t gap = value.find("  "); gap != std::string::npos) {
    const std::string head = value.substr(0, gap), tail = value.substr(gap + 2);
    if (measure(0, head) <= column && measure(0, tail) <= column) return {{head, tail}, false};
  }
  InfoValueLayout layout{{}, true};
  const std::string_view one[] = {value};
  for (const PlacedRun& p : wrap_runs(one, measure, row))
    layout.lines.push_back(value.substr(p.begin, p.end - p.begin));
  return layout;
}

}  // namespace

void align_right(float width) {
  ImGui::SameLine();
  const float avail = ImGui::GetContentRegionAvail().x;
  if (avail > width) ImGui::SetCursorPosX(ImGui::GetCursorPosX() + avail - width);
}

void vertical_space(float points) {
  // The item spacing that follows every item is part of the space.
  const float spacing = ImGui::GetStyle().ItemSpacing.y;
  ImGui::Dummy(ImVec2(0.0f, std::max(points - spacing, 0.0f)));
}

void weak_label(std::string_view text) {
  ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyle().Colors[ImGuiCol_TextDisabled]);
  draw_text(text);
  ImGui::PopStyleColor();
}

void coloured_wrapped(const ImVec4& colour, std::string_view text) {
  ImGui::PushStyleColor(ImGuiCol_Text, colour);
  ImGui::PushTextWrapPos(0.0f);
  draw_text(text);
  ImGui::PopTextWrapPos();
  ImGui::PopStyleColor();
}

void section_heading(std::string_view text) {
  vertical_space(6.0f);
  FontScope bold(FontFace::Bold, 11.0f);
  ImGui::PushStyleColor(ImGuiCol_Text, kAccentColour);
  draw_text(text);
  ImGui::PopStyleColor();
}

void text_runs_line(std::span<const TextRun> runs) {
  const ImGuiStyle& style = ImGui::GetStyle();
  std::vector<StyledRun> styled;
  styled.reserve(runs.size());
  for (const TextRun& run : runs)
    styled.push_back(run.strong
                         ? StyledRun{run.text, app_font(FontFace::Bold, kBodyFontSize), style.Colors[ImGuiCol_Text]}
                         : StyledRun{run.text, nullptr, style.Colors[ImGuiCol_TextDisabled]});
  draw_wrapped_runs(styled, true);
  vertical_space(4.0f);
}

void checkbox_with_note(bool& value, std::string_view label, std::string_view note) {
  ImGui::Checkbox(drawable_text(label).c_str(), &value);
  if (note.empty()) return;
  ImGui::SameLine();
  const std::string shown = drawable_text(note);
  if (ImGui::CalcTextSize(shown.c_str()).x <= ImGui::GetContentRegionAvail().x) {
    weak_label(shown);
    return;
  }
  // Too long for the rest of the row: under the label, wrapped at the panel's edge.
  ImGui::NewLine();
  const float indent = ImGui::GetFrameHeight() + ImGui::GetStyle().ItemInnerSpacing.x;
  ImGui::Indent(indent);
  ImGui::PushTextWrapPos(0.0f);
  weak_label(shown);
  ImGui::PopTextWrapPos();
  ImGui::Unindent(indent);
}

bool wrapping_checkbox(const char* label, bool& value) { return imgui_internals::wrapping_checkbox(label, value); }

bool unit_slider_row(std::string_view label, double& value, double maximum, double step,
                     std::optional<HintPair> hints) {
  return percent_slider(label, value, 0.0, maximum, step, percent_readout(value), hints);
}

void signed_unit_slider_row(std::string_view label, double& value, std::optional<HintPair> hints) {
  percent_slider(label, value, -1.0, 1.0, 0.01, signed_percent_text(value), hints);
}

bool slider_row(std::string_view label, double& value, double minimum, double maximum, double step,
                const std::string& readout, std::optional<HintPair> hints) {
  return percent_slider(label, value, minimum, maximum, step, readout, hints);
}

bool labelled_drag_f64(std::string_view label, double& value, double minimum, double maximum, double step) {
  // A label that carries the value would change the slider's id mid-drag and drop the drag.
  const std::size_t cut = label.find("##");
  const std::string_view shown = label.substr(0, cut);
  const std::string_view id = cut == std::string_view::npos ? label : label.substr(cut + 2);
  ImGui::PushID(id.data(), id.data() + id.size());
  draw_text(shown);
  double t = value;
  bool changed = false;
  if (slide(id, t, minimum, maximum)) {
    const double r = step != 0 ? round_to_step(t, step) : t;
    changed = r != value;
    value = r;
  }
  ImGui::PopID();
  return changed;
}

void choice_combo(std::string_view id, std::uint8_t& value, std::span<const Choice> choices) {
  combo_over(id, value, choices);
}

void preset_combo(std::string_view id, double& value, std::span<const PresetChoice> presets, std::size_t n) {
  combo_over(id, value, presets.first(std::min(n, presets.size())));
}

void preset_buttons(double& value, std::span<const PresetButton> presets) {
  const ImGuiStyle& style = ImGui::GetStyle();
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(3.0f, style.ItemSpacing.y));
  for (std::size_t i = 0; i < presets.size(); ++i) {
    if (i > 0) ImGui::SameLine();
    const bool selected = presets[i].value == value;
    if (selected) ImGui::PushStyleColor(ImGuiCol_Button, style.Colors[ImGuiCol_ButtonActive]);
    ImGui::PushID(static_cast<int>(i));
    if (ImGui::Button(drawable_text(presets[i].text).c_str())) value = presets[i].value;
    ImGui::PopID();
    if (selected) ImGui::PopStyleColor();
  }
  ImGui::PopStyleVar();
}

bool number_field(std::string_view id, double& value, double minimum, double maximum) {
  const std::string label = widget_id(id);
  const ImGuiID key = ImGui::GetID(label.c_str());
  auto& kept = kept_field_texts();
  const auto found = kept.find(key);
  std::string text = found != kept.end() ? found->second : shortest_plain_text(value);
  ImGui::SetNextItemWidth(kNumberFieldWidth);
  ImGui::InputText(label.c_str(), &text);
  if (ImGui::IsItemDeactivated()) {
    kept.erase(key);
    const std::optional<double> typed = parse_float_text(trim_unicode_space(text));
    if (!typed || std::isnan(*typed)) return false;
    const double clamped = std::clamp(*typed, minimum, maximum);
    if (clamped == value) return false;
    value = clamped;
    return true;
  }
  if (ImGui::IsItemActive()) kept.insert_or_assign(key, std::move(text));
  else kept.erase(key);
  return false;
}

bool slider_with_readout(const char* id, ImGuiDataType type, void* value, const void* minimum, const void* maximum,
                         const std::string& readout, const std::string& widest, ImGuiSliderFlags flags) {
  const float spacing = ImGui::GetStyle().ItemSpacing.x;
  const float reserve = std::max(ImGui::CalcTextSize(widest.c_str()).x, ImGui::CalcTextSize(readout.c_str()).x);
  ImGui::SetNextItemWidth(std::max(ImGui::GetContentRegionAvail().x - reserve - spacing, 40.0f));
  // No text in the frame, so no typed input either: 1.86 would type into an empty format.
  const bool changed = ImGui::SliderScalar(id, type, value, minimum, maximum, "", flags | ImGuiSliderFlags_NoInput);
  align_right(ImGui::CalcTextSize(readout.c_str()).x);
  draw_text(readout);
  return changed;
}

bool finite_slider(const char* id, double& value, double minimum, double maximum, ImGuiSliderFlags flags) {
  constexpr double kReach = std::numeric_limits<double>::max() / 2;
  const auto within = [&](double end, double otherwise) {
    return std::isnan(end) ? otherwise : std::clamp(end, -kReach, kReach);
  };
  const double low = within(minimum, 0);
  const double high = within(maximum, low);
  return ImGui::SliderScalar(id, ImGuiDataType_Double, &value, &low, &high, "", flags);
}

void info_row(std::string_view label, std::string_view value) {
  ImGui::PushID(label.data(), label.data() + label.size());
  const std::string shown_label = drawable_text(label);
  const ImVec2 label_size = ImGui::CalcTextSize(shown_label.c_str());
  const ImVec2 cell(std::max(kInfoLabelWidth, label_size.x), std::max(kCellHeight, label_size.y));
  const ImVec2 corner = ImGui::GetCursorPos();
  ImGui::SetCursorPos(ImVec2(corner.x + (cell.x - label_size.x) * 0.5f, corner.y + (cell.y - label_size.y) * 0.5f));
  weak_label(shown_label);
  ImGui::SetCursorPos(corner);
  ImGui::Dummy(cell);
  ImGui::SameLine();

  // Read-only fields without a frame: the text looks like a label but can be selected and copied,
  // a field a line when the value takes more than one.
  FontScope mono(FontFace::Mono, kInfoValueSize);
  const std::string shown = drawable_text(value);
  const float avail = ImGui::GetContentRegionAvail().x;
  const InfoValueLayout layout = info_value_layout(shown, std::max(avail - 2, 1.0f),
                                                   std::max(avail + ImGui::GetCursorPosX() - corner.x - 2, 1.0f));
  // One point of padding above and below: the field clips to its frame, and with none the
  // mono face's underscores fall outside it.
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(0.0f, 1.0f));
  ImGui::PushStyleColor(ImGuiCol_FrameBg, ImVec4(0, 0, 0, 0));
  const float x = layout.under_label ? corner.x : ImGui::GetCursorPosX();
  const float first = layout.under_label ? corner.y + cell.y + ImGui::GetStyle().ItemSpacing.y
                                         : corner.y + (cell.y - ImGui::GetTextLineHeight()) * 0.5f - 1.0f;
  for (std::size_t i = 0; i < layout.lines.size(); ++i) {
    std::string line = layout.lines[i];
    ImGui::SetCursorPos(ImVec2(x, first + static_cast<float>(i) * ImGui::GetFrameHeight()));
    ImGui::SetNextItemWidth(std::max(ImGui::CalcTextSize(line.c_str()).x + 2.0f, 1.0f));
    ImGui::PushID(static_cast<int>(i));
    ImGui::InputText("##value", &line, ImGuiInputTextFlags_ReadOnly);
    ImGui::PopID();
  }
  ImGui::PopStyleColor();
  ImGui::PopStyleVar();
  ImGui::PopID();
}

namespace detail {

Cell::Cell(float width, CellDirection direction) : width_(width) {
  origin_ = ImGui::GetCursorScreenPos();
  // Keyed by where the cell sits in its window, so each keeps the size its contents had.
  const ImVec2 local = ImGui::GetCursorPos();
  id_ = ImGui::GetID(
      reinterpret_cast<const void*>(static_cast<std::intptr_t>(std::lround(local.x)) * 1048576 + std::lround(local.y)));
  ImGuiStorage* storage = ImGui::GetStateStorage();
  const float last_width = storage->GetFloat(id_, 0.0f);
  const float last_height = storage->GetFloat(id_ + 1, ImGui::GetTextLineHeight());
  const float x = direction == CellDirection::LeftToRight ? origin_.x : origin_.x + width - last_width;
  const float window_top = ImGui::GetWindowPos().y;
  const float window_bottom = window_top + ImGui::GetWindowSize().y;
  ImGui::PushClipRect(ImVec2(origin_.x, window_top), ImVec2(origin_.x + width, window_bottom), true);
  ImGui::SetCursorScreenPos(ImVec2(x, origin_.y + (kCellHeight - last_height) * 0.5f));
  ImGui::BeginGroup();
}

CellResponse Cell::finish() {
  ImGui::EndGroup();
  const ImVec2 size = ImGui::GetItemRectSize();
  ImGuiStorage* storage = ImGui::GetStateStorage();
  storage->SetFloat(id_, size.x);
  storage->SetFloat(id_ + 1, size.y);
  ImGui::PopClipRect();
  ImGui::SetCursorScreenPos(origin_);
  ImGui::Dummy(ImVec2(width_, kCellHeight));
  CellResponse response;
  response.hovered = ImGui::IsItemHovered();
  response.clicked = response.hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Left);
  return response;
}

}  // namespace detail
}  // namespace vantolin::ui
