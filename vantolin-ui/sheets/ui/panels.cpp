// The Sheets workspace's panels and centre view.
#include "vantolin-ui/sheets/ui/panels.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <imgui.h>

#include "vantolin-core/image/sheet/pack_fields.h"
#include "vantolin-core/image/sheet_split/split_fields.h"
#include "vantolin-ui/panels/rows.h"
#include "vantolin-ui/panels/side_split.h"
#include "vantolin-ui/panels/source_picker.h"
#include "vantolin-ui/sheets/members.h"
#include "vantolin-ui/sheets/overflow_strip.h"
#include "vantolin-ui/sheets/piece_names.h"
#include "vantolin-ui/widgets/drawn_text.h"
#include "vantolin-ui/widgets/fitted_text.h"
#include "vantolin-ui/widgets/fonts.h"
#include "vantolin-ui/widgets/layout.h"
#include "vantolin-ui/widgets/row_flow.h"
#include "vantolin-ui/widgets/steady_block.h"

namespace vantolin::ui {

namespace {

// Draws the Sheets workspace with ImGui: settings, a centre view and a list, each in a Pack and a
// Split form. sheets_workspace_ui brings the current mode's result up to date, then draws the
// three from it. The settings widgets edit a copy, which is stored back when it differs. Split
// settings take effect within the same frame, while pack settings wait for the refresh that opens
// the next one. Textures are cached under a key that stands for the content they were made from.
const ImVec4 kRed{255 / 255.0f, 90 / 255.0f, 90 / 255.0f, 1.0f};
const ImVec4 kAmber{216 / 255.0f, 166 / 255.0f, 87 / 255.0f, 1.0f};
constexpr float kDragSpeed = 0.25f;
constexpr float kDragWidth = 72;

void weak_wrapped(std::string_view text) { coloured_wrapped(ImGui::GetStyle().Colors[ImGuiCol_TextDisabled], text); }

// Belongs to the item drawn just before the call. The text goes through "%s", so a percent sign in
// it is shown as it is.
void tooltip(const char* text) {
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", text);
}

// A drag value that pulls a value from outside its range into it as soon as it is shown.
template <class T>
void drag_value(const char* id, T& value, T lo, T hi, const char* format, const char* hint = nullptr,
                float width = kDragWidth) {
  value = std::clamp(value, lo, hi);
  // ImGui edits a 32-bit value whatever T is, so one data type serves the std::uint8_t thresholds
  // too. The result is clamped to lo and hi before it is narrowed, so it fits T again.
  std::uint32_t wide = value, min = lo, max = hi;
  ImGui::SetNextItemWidth(width);
  if (ImGui::DragScalar(id, ImGuiDataType_U32, &wide, kDragSpeed, &min, &max, format, ImGuiSliderFlags_AlwaysClamp))
    value = static_cast<T>(std::clamp(wide, min, max));
  if (hint != nullptr) tooltip(hint);
}

// The same over a described number's panel range, with its hover where it has one.
template <class T>
void drag_value(const char* id, T& value, const core::NumberField& field, const char* format,
                float width = kDragWidth) {
  // The tip is passed on as a C string, so its text must end in a null character.
  drag_value<T>(id, value, static_cast<T>(field.slider_minimum), static_cast<T>(field.slider_maximum), format,
                field.tip.empty() ? nullptr : field.tip.data(), width);
}

// A drag value just wide enough for its longest text, so that the rows the panel lists fit its
// default width.
float snug_width(const char* format, const core::NumberField& field) {
  // Measures the text at the top of the range, where a number has the most digits: a maximum of 64
  // with "%u px" is measured as "64 px". The frame padding on both sides and 8 spare pixels are
  // added.
  char text[64];
  std::snprintf(text, sizeof text, format, static_cast<unsigned>(field.slider_maximum));
  return ImGui::CalcTextSize(text).x + ImGui::GetStyle().FramePadding.x * 2 + 8;
}

// Framed widgets set their text lower than plain text does; the alignment puts the label on the
// baseline of the widget that follows on the same line.
void label_then(const char* text) {
  ImGui::AlignTextToFramePadding();
  draw_text(text);
  ImGui::SameLine();
}

// The items of one row from the left, going on onto a further line where the panel is too narrow
// for the next one; a label and the drag value after it count as one item.
class PanelRow {
 public:
  // The cursor plus the width still available is the right edge of the panel in screen
  // coordinates: 20 + 240 gives 260. Each method below is called just before its item is drawn and
  // must be told the width the item will really take, or the row breaks too early or too late.
  PanelRow() : flow_(ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x) {}

  // A label and the fields after it, `fields` wide.
  void labelled(const char* label, float fields) {
    flow_.place(RowFlow::label_width(label) + ImGui::GetStyle().ItemSpacing.x + fields);
    label_then(label);
  }
  void item(float width) { flow_.place(width); }
  void checkbox(const char* label) {
    // ImGui draws a checkbox as a square of the frame height, the inner spacing and then the
    // label, and the sum follows that.
    flow_.place(ImGui::GetFrameHeight() + ImGui::GetStyle().ItemInnerSpacing.x + RowFlow::label_width(label));
  }
  void small_button(const char* label) {
    // A small button gives up its vertical frame padding only, so the horizontal padding still
    // counts on both sides.
    flow_.place(RowFlow::label_width(label) + ImGui::GetStyle().FramePadding.x * 2);
  }
  // The 6 pixels are the ones selectable_button adds; change both together.
  void selectable(const char* label) { flow_.place(RowFlow::label_width(label) + 6); }
  void text(const char* label) { flow_.place(RowFlow::label_width(label)); }

 private:
  RowFlow flow_;
};

// A Selectable with no width of its own fills the rest of the line, which would leave no room for
// a second one beside it. A height of 0 keeps the height of the text.
bool selectable_button(const char* text, bool selected) {
  const ImVec2 size = ImGui::CalcTextSize(text);
  return ImGui::Selectable(text, selected, 0, ImVec2(size.x + 6, 0));
}

// Draws the source picker, the fields of the chosen mode, and the button that opens the pieces.
// The order matters: the source and the settings are settled first, then the frames are refreshed,
// and only then are they counted and offered for splitting.
void split_settings(SheetsWorkspace& sheets, ImagesWorkspace& images, const core::ImageCodecs& codecs,
                    core::MessageLog& log) {
  section_heading("Split a sheet");
  weak_wrapped(
      "Finds the sprites in a sheet open in Images, from its pixels as opened, and opens each as an image of "
      "its own.");
  const ImageEntry* source = split_source_image(sheets, images);
  label_then("Sheet");
  const std::string closed = source != nullptr ? drawable_text(source->name) : "open one in Images";
  // The combo stops 8 pixels short of the right edge and is at least 40 wide. A sheet's name is
  // cut in the middle, so that its start and its extension stay readable, while the hint is cut at
  // its end.
  if (fitted_combo("##split_sheet", closed, std::max(ImGui::GetContentRegionAvail().x - 8, 40.0f),
                   source != nullptr ? CutAt::Middle : CutAt::End)) {
    source_image_list(images.entries, source ? std::optional(source->id) : std::nullopt, sheets.split_source);
    ImGui::EndCombo();
  }
  // The list may just have changed split_source, and the grid presets below need the size of the
  // sheet chosen now.
  source = split_source_image(sheets, images);

  SplitSettings copy = sheets.split;
  {
    PanelRow row;
    row.selectable("Alpha regions");
    if (selectable_button("Alpha regions", copy.mode == SplitMode::Regions)) copy.mode = SplitMode::Regions;
    row.selectable("Grid");
    if (selectable_button("Grid", copy.mode == SplitMode::Grid)) copy.mode = SplitMode::Grid;
  }
  // Only the chosen mode's own fields are drawn and clamped; those of the other mode keep their
  // values and are back when the mode is switched again.
  if (copy.mode == SplitMode::Regions) {
    label_then("Join parts within");
    drag_value<std::uint32_t>("##gap", copy.gap, core::kSplitGap, "%u px");
    label_then("Drop pieces under");
    drag_value<std::uint32_t>("##min_size", copy.minSize, core::kSplitMinSize, "%u px");
  } else {
    {
      PanelRow row;
      row.labelled("Cell", kDragWidth);
      drag_value<std::uint32_t>("##cell_w", copy.cellWidth, core::kSplitCellWidth, "%u");
      row.labelled("×", kDragWidth);
      drag_value<std::uint32_t>("##cell_h", copy.cellHeight, core::kSplitCellHeight, "%u");
    }
    {
      PanelRow row;
      // Two drag values and the spacing between them are placed as one item, so that x and y stay
      // on one line: with a spacing of 8 this is 2 × 72 + 8 = 152.
      const float pair = 2 * kDragWidth + ImGui::GetStyle().ItemSpacing.x;
      row.labelled("Offset", pair);
      drag_value<std::uint32_t>("##offset_x", copy.offsetX, core::kSplitOffsetX, "%u");
      ImGui::SameLine();
      drag_value<std::uint32_t>("##offset_y", copy.offsetY, core::kSplitOffsetY, "%u");
      row.labelled("Spacing", pair);
      drag_value<std::uint32_t>("##spacing_x", copy.spacingX, core::kSplitSpacingX, "%u");
      ImGui::SameLine();
      drag_value<std::uint32_t>("##spacing_y", copy.spacingY, core::kSplitSpacingY, "%u");
    }
    // The presets divide the sheet's size, so they are offered only when there is a sheet.
    if (source != nullptr) {
      PanelRow row;
      row.text("Columns × rows:");
      label_then("Columns × rows:");
      for (std::uint32_t n : {2u, 4u, 8u, 16u}) {
        const std::string text = std::to_string(n) + "×" + std::to_string(n);
        row.small_button(text.c_str());
        // The cell fields above are already drawn by now, so they show the preset's numbers in the
        // next frame, though the refresh below uses them in this one.
        if (ImGui::SmallButton(text.c_str())) apply_grid_preset(copy, source->size, n);
      }
    }
    ImGui::Checkbox("Skip empty cells", &copy.skipEmpty);
    ImGui::Checkbox("Trim each piece", &copy.trim);
  }
  label_then("Transparent at α ≤");
  drag_value<std::uint8_t>("##split_alpha", copy.alphaThreshold, core::kSplitAlphaThreshold, "%u");
  label_then("Add padding");
  drag_value<std::uint32_t>("##split_padding", copy.padding, core::kSplitPadding, "%u px");
  if (!(copy == sheets.split)) sheets.split = copy;
  // Comes before the count and the button, so that both speak of the settings as they stand after
  // this frame's edits. With an unchanged key it returns early.
  sheets.refresh_split(images);

  draw_text(std::to_string(sheets.frames.size()) + " piece(s)");
  ImGui::BeginDisabled(sheets.frames.empty());
  const bool split = ImGui::Button("Split into Images");
  ImGui::EndDisabled();
  // A disabled item does not count as hovered without this flag, and the tooltip would be gone
  // while there are no pieces.
  if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
    ImGui::SetTooltip("%s",
                      "Open each piece in Images as name_000.png, name_001.png, … — loose images, ready to tune "
                      "and pack. The sheet is left out of the pack.");
  if (split) {
    // run_split logs its own success, so only a failure is reported here.
    core::Result<std::vector<std::uint64_t>> done = sheets.run_split(images, codecs, log);
    if (!done) log.push(core::LogLevel::Error, "Sheets: " + done.error());
  }
}

// Shows the state of the last pack and the send button first, then the settings for each sprite
// and for the whole sheet. The state therefore belongs to the settings as they were before this
// frame's edits.
void pack_settings(SheetsWorkspace& sheets, ImagesWorkspace& images, const core::ImageCodecs& codecs,
                   core::MessageLog& log) {
  section_heading("Sprite sheet");
  weak_wrapped("Packs every loose image in Images as Images makes it — tune a sprite there, pack it here.");
  const std::vector<SheetMember> members = sheet_members(sheets, images);
  const std::size_t waiting = members_being_made(members);
  {
    // The pack's state changes with every setting below it, while the pointer is on one.
    SteadyBlock status("##pack_status");
    // Waiting is tested first, because refresh_pack keeps the old sheet or error while images are
    // being made, and either would pass for the current result.
    if (waiting > 0) {
      weak_wrapped("Waiting for " + std::to_string(waiting) + " image(s) in Images…");
    } else if (sheets.pack_error) {
      coloured_wrapped(kAmber, *sheets.pack_error);
    } else if (sheets.sheet) {
      const core::PackedSheet& sheet = *sheets.sheet;
      // Wrapped: a narrow panel would otherwise cut the byte count.
      coloured_wrapped(ImGui::GetStyle().Colors[ImGuiCol_Text], std::to_string(sheet.placed.size()) + " sprites in " +
                                                                    std::to_string(sheet.width) + "×" +
                                                                    std::to_string(sheet.height) + " · data " +
                                                                    std::to_string(sheets.sheet_data_bytes) + " bytes");
      // A pack with left-out sprites is still a sheet, so this line is added to the one above and
      // does not take its place.
      if (!sheet.left_out.empty())
        coloured_wrapped(kRed, std::to_string(sheet.left_out.size()) + " over the " +
                                   std::to_string(sheets.pack.maxSize) + "×" + std::to_string(sheets.pack.maxSize) +
                                   " budget: " + sheet_member_names(sheet) +
                                   ". Raise the max size or lower the scale.");
    }
  }

  // An image still being made means that the sheet on hand is out of date, so sending waits for it
  // as well as for at least one placed sprite.
  ImGui::BeginDisabled(!(sheets.sheet && !sheets.sheet->placed.empty() && waiting == 0));
  const bool send = ImGui::Button("Send to Images");
  ImGui::EndDisabled();
  if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
    ImGui::SetTooltip("%s",
                      "Open the sheet in Images as sheet.png, in a settings group of its own, to optimise it as "
                      "one image. Sending again replaces it and keeps its settings; saving it writes its .json "
                      "beside it.");
  if (send) {
    // A click is handled after EndDisabled, so that whatever the send does lies outside the
    // disabled block. Success is logged by send_to_images.
    core::Result<std::uint64_t> sent = sheets.send_to_images(images, codecs, log);
    if (!sent) log.push(core::LogLevel::Error, "Sheets: " + sent.error());
  }
  ImGui::Separator();

  PackSettings copy = sheets.pack;
  {
    FontScope bold(FontFace::Bold, 12);
    draw_text("Each sprite");
  }
  label_then("Scale");
  const double scale_low = core::kPackScale.slider_minimum, scale_high = core::kPackScale.slider_maximum;
  // The scale is a double while the slider works on a float, so a float twin is edited. Only an
  // edit rounds the stored percentage, 66.4 becoming 66; an untouched fraction within the range is
  // kept, though the readout shows it rounded.
  float scale = static_cast<float>(std::clamp(copy.scale, scale_low, scale_high));
  copy.scale = std::clamp(copy.scale, scale_low, scale_high);
  const float scale_lowest = float(scale_low), scale_highest = float(scale_high);
  if (slider_with_readout("##scale", ImGuiDataType_Float, &scale, &scale_lowest, &scale_highest,
                          std::to_string(static_cast<int>(std::lround(scale))) + "%", "100%"))
    copy.scale = std::round(static_cast<double>(scale));
  label_then("Longest side at most");
  // 0 is shown as "any". A format without a conversion prints as plain text, so the number itself
  // does not appear.
  drag_value<std::uint32_t>("##sprite_max", copy.spriteMax, core::kPackSpriteMax,
                            copy.spriteMax == 0 ? "any" : "%u px");
  {
    PanelRow row;
    row.checkbox("Trim transparent edges");
    ImGui::Checkbox("Trim transparent edges", &copy.trim);
    // The threshold is shown only while trimming is on; its value is kept while hidden.
    if (copy.trim) {
      // One measured width goes to both the row and the widget, so that the place reserved is the
      // place used.
      const float alpha = snug_width("α ≤ %u", core::kPackAlphaThreshold);
      row.item(alpha);
      drag_value<std::uint8_t>("##pack_alpha", copy.alphaThreshold, core::kPackAlphaThreshold, "α ≤ %u", alpha);
    }
  }
  {
    PanelRow row;
    row.checkbox("Turn to smallest footprint");
    ImGui::Checkbox("Turn to smallest footprint", &copy.rotateFree);
    // The row moves the note to a further line when it does not fit beside the checkbox; drawing
    // it wrapped covers a panel narrower than the note itself.
    row.text("resamples: not for pixel art");
    weak_wrapped("resamples: not for pixel art");
  }

  {
    FontScope bold(FontFace::Bold, 12);
    draw_text("The sheet");
  }
  label_then("Max size");
  // The closed combo shows the size in use even when it is none of the six listed, in which case
  // no entry is marked.
  if (fitted_combo("##max_size", std::to_string(copy.maxSize), kDragWidth + 16)) {
    for (std::uint32_t size : {256u, 512u, 1024u, 2048u, 4096u, 8192u})
      if (ImGui::Selectable(std::to_string(size).c_str(), copy.maxSize == size)) copy.maxSize = size;
    ImGui::EndCombo();
  }
  {
    PanelRow row;
    const float margin = snug_width("%u px", core::kPackMargin), padding = snug_width("%u px", core::kPackPadding);
    row.labelled("Margin", margin);
    drag_value<std::uint32_t>("##margin", copy.margin, core::kPackMargin, "%u px", margin);
    row.labelled("Padding", padding);
    drag_value<std::uint32_t>("##padding", copy.padding, core::kPackPadding, "%u px", padding);
  }
  {
    PanelRow row;
    const float extrude = snug_width("%u px", core::kPackExtrude);
    row.labelled("Extrude", extrude);
    drag_value<std::uint32_t>("##extrude", copy.extrude, core::kPackExtrude, "%u px", extrude);
    row.checkbox("Quarter turns");
    ImGui::Checkbox("Quarter turns", &copy.rotate90);
  }
  {
    PanelRow row;
    row.checkbox("Power of two");
    ImGui::Checkbox("Power of two", &copy.powerOfTwo);
    row.checkbox("Square");
    ImGui::Checkbox("Square", &copy.square);
  }
  // refresh_pack compares change keys rather than being told of the edit, so storing the copy is
  // all that is needed here.
  if (!(copy == sheets.pack)) sheets.pack = copy;
}

// A vertical bar that resizes the panel beside it; the width is kept in the window's storage.
}  // namespace

// Division rounds down: a width of 100 with n = 8 gives cells 12 wide, which cover 96 pixels.
// Raising n to 1 avoids a division by zero, and a source smaller than n still gets cells of 1
// pixel.
void apply_grid_preset(SplitSettings& split, PixelSize source, std::uint32_t n) {
  n = std::max<std::uint32_t>(n, 1);
  split.cellWidth = std::max<std::uint32_t>(source.width / n, 1);
  split.cellHeight = std::max<std::uint32_t>(source.height / n, 1);
  split.offsetX = split.offsetY = split.spacingX = split.spacingY = 0;
}

void sheets_settings_panel(SheetsWorkspace& sheets, ImagesWorkspace& images, const core::ImageCodecs& codecs,
                           core::MessageLog& log) {
  // A switch takes hold at once for everything drawn after it in this frame. Split refreshes its
  // frames within its settings, while Pack shows the last packed result until the next frame.
  if (selectable_button("Pack", sheets.mode == SheetsMode::Pack)) sheets.mode = SheetsMode::Pack;
  ImGui::SameLine();
  if (selectable_button("Split", sheets.mode == SheetsMode::Split)) sheets.mode = SheetsMode::Split;
  ImGui::Separator();
  if (sheets.mode == SheetsMode::Split) split_settings(sheets, images, codecs, log);
  else pack_settings(sheets, images, codecs, log);
  ImGui::Separator();
  // One flag serves both modes.
  ImGui::Checkbox("Outlines", &sheets.outlines);
}

// Lists the frames found in Split mode, and in Pack mode the images with a tick box and their
// place in the pack. Both draw results made elsewhere; the one thing changed here is the set of
// excluded ids.
void sheets_list_panel(SheetsWorkspace& sheets, const ImagesWorkspace& images) {
  if (sheets.mode == SheetsMode::Split) {
    section_heading("Pieces");
    if (sheets.frames.empty()) {
      weak_label("None found.");
      return;
    }
    begin_side_scroll("##pieces");
    // Only the rows in view are drawn, because a fine grid can yield a huge number of pieces. The
    // clipper takes all rows to be equally high, so each piece is one unwrapped line, and it
    // counts in int, hence the cap.
    ImGuiListClipper clipper;
    clipper.Begin(static_cast<int>(std::min<std::size_t>(sheets.frames.size(), INT32_MAX)));
    while (clipper.Step()) {
      for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
        const core::FrameRect& f = sheets.frames[static_cast<std::size_t>(i)];
        // Piece 7 reads "007  32×48 at 64,0": its index, size and top left corner in the sheet.
        draw_text(piece_index(static_cast<std::size_t>(i)) + "  " + std::to_string(f.width) + "×" +
                  std::to_string(f.height) + " at " + std::to_string(f.x) + "," + std::to_string(f.y));
      }
    }
    end_side_scroll();
    return;
  }
  section_heading("Sprites");
  const std::vector<SheetMember> members = sheet_members(sheets, images);
  if (members.empty()) {
    weak_wrapped("No loose images in Images: open some there.");
    return;
  }
  // Null before the first successful pack and after a failed one; the images are listed all the
  // same.
  const core::PackedSheet* sheet = sheets.sheet ? &*sheets.sheet : nullptr;
  // The slots run parallel to the members: slots[i] belongs to members[i].
  const std::vector<std::optional<core::SheetSlot>> slots = member_slots(members, sheet);
  begin_side_scroll("##sprites");
  for (std::size_t i = 0; i < members.size(); ++i) {
    const SheetMember& member = members[i];
    // Every row has a checkbox with the same label, so the image's id on the ID stack keeps them
    // apart, and a row's state follows its image when the list changes.
    ImGui::PushID(static_cast<int>(member.id));
    bool included = member.included;
    // The tick is written to the excluded set and not to the member, because the members are built
    // anew on each call.
    if (ImGui::Checkbox("##included", &included)) {
      if (included) sheets.excluded.erase(member.id);
      else sheets.excluded.insert(member.id);
    }
    ImGui::SameLine();
    coloured_wrapped(ImGui::GetStyle().Colors[ImGuiCol_Text], member.name);
    const MemberStatus status = member_status(member, slots[i], sheet);
    coloured_wrapped(status.tone == StatusTone::Red ? kRed : ImGui::GetStyle().Colors[ImGuiCol_TextDisabled],
                     status.text);
    ImGui::PopID();
  }
  end_side_scroll();
}

// Gathers an image, its outlines and, for a pack, the strip of left-out sprites, and passes them
// to the texture view. Each mode has its own view state and cached texture, so neither disturbs
// the other's.
void sheets_centre_view(SheetsWorkspace& sheets, const ImagesWorkspace& images, TexturePort* textures) {
  if (sheets.mode == SheetsMode::Split) {
    const ImageEntry* source = split_source_image(sheets, images);
    std::optional<ViewImage> image;
    std::span<const ViewOutline> outlines;
    if (source != nullptr && source->source_pixels) {
      // The source's revision is the key, so new pixels in the same entry call for a new texture.
      if (auto texture = cached_texture(sheets.split_texture, textures, source->source_revision, "sheets-split",
                                        *source->source_pixels, source->size.width, source->size.height))
        image = ViewImage{*texture, source->size.width, source->size.height};
      // Borrowed from the workspace rather than copied, as refresh_split has already built them.
      outlines = sheets.frame_outlines;
    }
    show_texture_view(sheets.split_view, image, outlines, sheets.outlines,
                      "Open a sprite sheet in Images to split it here.", nullptr);
    return;
  }
  std::optional<ViewImage> image;
  std::vector<ViewOutline> outlines;
  std::optional<ViewOverflow> overflow;
  if (sheets.sheet) {
    const core::PackedSheet& sheet = *sheets.sheet;
    // refresh_pack sets pack_key before it stores a sheet, so the key names the pack that this
    // sheet came from. The strip's texture shares it.
    const std::uint64_t key = sheets.pack_key.value_or(0);
    if (auto texture =
            cached_texture(sheets.pack_texture, textures, key, "sheets-pack", sheet.pixels, sheet.width, sheet.height))
      image = ViewImage{*texture, sheet.width, sheet.height};
    for (const core::PlacedSprite& sprite : sheet.placed) {
      std::string label = sprite.name;
      // Both notes can apply to one sprite: "hero, stored turned, turned 30°".
      if (sprite.turned) label += ", stored turned";
      if (sprite.angle != 0) label += ", turned " + std::to_string(sprite.angle) + "°";
      outlines.push_back({sprite.x, sprite.y, sprite.width, sprite.height, std::move(label)});
    }
    if (!sheet.left_out.empty()) {
      // The strip's pixels are built only when its texture has to be made; in other frames the
      // strip gives just its size and outlines, with an empty buffer. This test must agree with
      // cached_texture's own, or that empty buffer would be uploaded.
      const bool reload = !(sheets.overflow_texture.texture && sheets.overflow_texture.key == key);
      OverflowStrip strip = make_overflow_strip(sheet.left_out, reload);
      // Only the outlines are moved out, so the strip's pixels and size can still be used for the
      // texture below.
      overflow = ViewOverflow{std::nullopt, overflow_strip_offset(sheet.width), strip.width, strip.height,
                              std::move(strip.outlines)};
      overflow->texture = cached_texture(sheets.overflow_texture, textures, key, "sheets-overflow", strip.pixels,
                                         strip.width, strip.height);
    }
  }
  const std::string empty = sheets.pack_error.value_or("Open images in Images; they are packed here.");
  // Without a texture port the view still lays out what it would show.
  if (!image && sheets.sheet && textures == nullptr) image = ViewImage{{}, sheets.sheet->width, sheets.sheet->height};
  show_texture_view(sheets.pack_view, image, outlines, sheets.outlines, empty, overflow ? &*overflow : nullptr);
}

void sheets_workspace_ui(SheetsWorkspace& sheets, ImagesWorkspace& images, const core::ImageCodecs& codecs,
                         core::MessageLog& log, TexturePort* textures) {
  // Only the mode on screen is refreshed; changes that concern the other one are picked up when it
  // is shown again.
  if (sheets.mode == SheetsMode::Split) sheets.refresh_split(images);
  else sheets.refresh_pack(images, log);

  const ImVec2 avail = ImGui::GetContentRegionAvail();
  float left = kept_panel_width("##sheets_left_width", 264, 200, 640);
  float right = kept_panel_width("##sheets_right_width", 240, 160, 640);
  const ImGuiWindowFlags padded = ImGuiWindowFlags_AlwaysUseWindowPadding;

  begin_side_scroll("##sheets_settings", ImVec2(left, avail.y), padded);
  sheets_settings_panel(sheets, images, codecs, log);
  end_side_scroll();
  // A spacing of 0 sets the children and splitters edge to edge, so that their widths add up to
  // the space available.
  ImGui::SameLine(0, 0);
  // The limits 200 and 640 are those given to kept_panel_width above, and the two have to agree;
  // the same goes for 160 and 640 on the right.
  panel_splitter("##sheets_left_split", avail.y, left, 1, 200, 640);
  ImGui::SameLine(0, 0);
  // 1000 pixels with the default widths leave 1000 − 264 − 240 − 8 = 488. The floor of 1 matters
  // because ImGui reads a child width of 0 or less as a request to fill or measure from the
  // remaining space.
  const float centre = std::max(avail.x - left - right - 8, 1.0f);
  ImGui::BeginChild("##sheets_centre", ImVec2(centre, avail.y), false,
                    ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
  sheets_centre_view(sheets, images, textures);
  // EndChild is due whatever BeginChild returned, so its result is not tested.
  ImGui::EndChild();
  ImGui::SameLine(0, 0);
  panel_splitter("##sheets_right_split", avail.y, right, -1, 160, 640);
  ImGui::SameLine(0, 0);
  // Its lists scroll, each keeping room for its scrollbar; the headings above them stay.
  ImGui::BeginChild("##sheets_list", ImVec2(right, avail.y), false, padded | ImGuiWindowFlags_NoScrollbar);
  sheets_list_panel(sheets, images);
  ImGui::EndChild();

  // Must come after the last EndChild: within a child, both the storage and the ids would be the
  // child's, and the widths would not be found again.
  ImGuiStorage* storage = ImGui::GetStateStorage();
  storage->SetFloat(ImGui::GetID("##sheets_left_width"), left);
  storage->SetFloat(ImGui::GetID("##sheets_right_width"), right);
}

}  // namespace vantolin::ui
