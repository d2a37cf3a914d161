// The swizzle rows and the combine slots of the Images settings panel's Channels section.
#include "vantolin-ui/images/ui/inspector/channel_rows.h"

#include <algorithm>
#include <string_view>

#include <imgui.h>

#include "vantolin-ui/panels/rows.h"
#include "vantolin-ui/panels/setting_rows.h"
#include "vantolin-ui/widgets/drawn_text.h"
#include "vantolin-ui/widgets/fonts.h"
#include "vantolin-ui/widgets/fitted_text.h"

namespace vantolin::ui {
namespace {

// The numbers are the bytes stored in the channel settings, so their order must stay in step with
// the source enum: 0 to 3 pick a channel, 4 and 5 a constant.
constexpr Choice kChannelSources[] = {{0, "R"}, {1, "G"}, {2, "B"}, {3, "A"}, {4, "0"}, {5, "1"}};
constexpr Choice kImageChannels[] = {{0, "R"}, {1, "G"}, {2, "B"}, {3, "A"}};
// Indexed by slot position in combine_section, so there must be a letter for each combine slot.
constexpr char kLetters[] = {'R', 'G', 'B', 'A'};

template <class Enum>
void choice_over(const std::string& id, Enum& field, std::span<const Choice> choices) {
  // The combo edits a byte, so the enum goes through a copy and is written back each time, changed
  // or not. The choices must therefore hold values the enum knows.
  auto byte = static_cast<std::uint8_t>(field);
  choice_combo(id, byte, choices);
  field = static_cast<Enum>(byte);
}

void arrow_label(char letter) {
  FontScope mono(FontFace::Mono, kMonospaceFontSize);
  ImGui::AlignTextToFramePadding();
  draw_text(std::string(1, letter) + " \xE2\x86\x90");
}

void hover_text(std::string_view text) {
  // The flag lets the tooltip show over a greyed item, so the Combine button can explain itself
  // while it is disabled.
  if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) ImGui::SetTooltip("%s", drawable_text(text).c_str());
}

void weak_wrapped(std::string_view text) {
  // A wrap position of 0 wraps at the window's right edge.
  ImGui::PushTextWrapPos(0.0f);
  weak_label(text);
  ImGui::PopTextWrapPos();
}

bool is_current(const CombineSlot& slot, const CombineOption& option) {
  // The Constant option, which has no image, matches any slot that is not taking an image,
  // whatever id the slot still holds.
  return option.image ? slot.is_image && slot.image == *option.image : !slot.is_image;
}

void take(CombineSlot& slot, const CombineOption& option) {
  // Going back to Constant clears only the flag; the slot's image id, channel and constant value
  // stay stored.
  slot.is_image = option.image.has_value();
  if (option.image) slot.image = *option.image;
}

void combine_slot_row(char letter, CombineSlot& slot, const std::vector<CombineOption>& options) {
  const char scope[2] = {letter, '\0'};
  // The letter scopes the row's ids, so the four rows can use the same widgets without clashing.
  ImGui::PushID(scope);
  arrow_label(letter);
  ImGui::SameLine();
  // The Constant option is skipped in the search, because this starting text already covers it and
  // a slot whose image is not in the list.
  std::string closed = "Constant";
  for (const CombineOption& option : options)
    if (option.image && is_current(slot, option)) {
      closed = option.name;
      break;
    }
  const std::string id = std::string("##combine-image-") + letter;
  if (fitted_combo(id.c_str(), closed, std::max(ImGui::GetContentRegionAvail().x * 0.6f, 1.0f), CutAt::Middle)) {
    for (std::size_t i = 0; i < options.size(); ++i) {
      // Two open images may share a name, so the option's index is what keeps their entries apart.
      ImGui::PushID(static_cast<int>(i));
      const bool current = is_current(slot, options[i]);
      if (ImGui::Selectable(drawable_text(options[i].name).c_str(), current) && !current) take(slot, options[i]);
      ImGui::PopID();
    }
    ImGui::EndCombo();
  }
  ImGui::SameLine();
  if (slot.is_image) {
    choice_combo(std::string("combine-channel-") + letter, slot.channel, kImageChannels);
  } else {
    int constant = slot.constant;
    ImGui::SetNextItemWidth(std::max(ImGui::GetContentRegionAvail().x - 8.0f, 1.0f));
    // Dragging moves a quarter step per pixel. ImGui also lets a value be typed into a drag field,
    // past the limits given here, hence the clamp before narrowing: 300 is stored as 255, not
    // wrapped to 44.
    if (ImGui::DragInt((std::string("##combine-constant-") + letter).c_str(), &constant, 0.25f, 0, 255))
      slot.constant = static_cast<std::uint8_t>(std::clamp(constant, 0, 255));
  }
  ImGui::PopID();
}

}  // namespace

std::vector<CombineOption> combine_options(const ImagesWorkspace& images) {
  std::vector<CombineOption> options;
  // One more than the open images, for the Constant entry that comes first.
  options.reserve(images.entries.size() + 1);
  options.push_back({"Constant", std::nullopt});
  for (const ImageEntry& entry : images.entries) options.push_back({entry.name, entry.id});
  return options;
}

void prune_combine_slots(ImagesWorkspace& images) {
  for (CombineSlot& slot : images.combine_slots.slots)
    if (slot.is_image && find_image(images, slot.image) == nullptr) slot.is_image = false;
}

void channel_row(char letter, std::uint8_t& source, bool& invert) {
  const char scope[2] = {letter, '\0'};
  ImGui::PushID(scope);
  arrow_label(letter);
  ImGui::SameLine();
  ImGui::Checkbox("invert", &invert);
  ImGui::SameLine();
  choice_combo(std::string("channel-") + letter, source, kChannelSources);
  ImGui::PopID();
}

void channels_section(core::ChannelSettings& channels, ImagesWorkspace& images,
                      std::optional<std::uint64_t> shown_image) {
  ImGui::PushID("channels");
  section_heading("Channels");
  checkbox_with_note(channels.enabled, "Swizzle", "each channel from any channel");
  if (channels.enabled) {
    // The combo writes straight into the enum's storage through a byte pointer, so each source
    // enum must be exactly one byte wide and use the values of kChannelSources.
    channel_row('R', *reinterpret_cast<std::uint8_t*>(&channels.red), channels.invertRed);
    channel_row('G', *reinterpret_cast<std::uint8_t*>(&channels.green), channels.invertGreen);
    channel_row('B', *reinterpret_cast<std::uint8_t*>(&channels.blue), channels.invertBlue);
    channel_row('A', *reinterpret_cast<std::uint8_t*>(&channels.alpha), channels.invertAlpha);
    ImGui::AlignTextToFramePadding();
    draw_text("Alpha storage");
    // The choices come from the described setting rather than a list here; the result is
    // dereferenced unchecked, so the id must exist in that table.
    choice_over("channels-storage", channels.storage, setting_row("channels.storage")->choices);
    if (channels.storage != core::ChannelStorage::Keep)
      weak_wrapped(
          "Colour under low alpha keeps few levels either way; unpremultiplying cannot bring back what "
          "premultiplying lost.");
    weak_wrapped("Applied to the source, before everything else. Normal map DirectX \xE2\x86\x94 OpenGL: invert G.");
  }
  vertical_space(4.0f);
  if (shown_image) {
    // The click only leaves a request holding the image id in the workspace; nothing is split
    // while the panel is drawing.
    if (ImGui::Button("Split into channels")) images.pending_channel_op = SplitChannelsOp{*shown_image};
    hover_text("Open R, G, B and A as four grey PNGs beside this image \xE2\x80\x94 its source, before any setting.");
  }
  if (ImGui::CollapsingHeader("Combine from channels")) combine_section(images);
  ImGui::PopID();
}

void combine_section(ImagesWorkspace& images) {
  // Pruning comes before the list is built, so a slot pointing at a closed image is already a
  // constant when its row is drawn and when any_image is worked out.
  prune_combine_slots(images);
  const std::vector<CombineOption> options = combine_options(images);
  auto& slots = images.combine_slots.slots;
  for (std::size_t i = 0; i < slots.size(); ++i) combine_slot_row(kLetters[i], slots[i], options);
  const bool any_image = std::any_of(slots.begin(), slots.end(), [](const CombineSlot& slot) { return slot.is_image; });
  // At least one slot must take an image, since four constants give no size for the result.
  ImGui::BeginDisabled(!any_image);
  // Copies the slots into the request, so later edits to the rows do not alter it.
  if (ImGui::Button("Combine")) images.pending_channel_op = images.combine_slots;
  ImGui::EndDisabled();
  hover_text("Open a new image made of these four planes. Every image used must be the same size.");
}

}  // namespace vantolin::ui
