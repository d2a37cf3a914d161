// The assets panel: image rows, the result palette and the locked colours.
#include "vantolin-ui/images/ui/assets/assets_panel.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/number_text.h"
#include "vantolin-core/image/quantize/palette_text.h"
#include "vantolin-ui/images/close_image.h"
#include "vantolin-ui/images/pipeline_queue.h"
#include "vantolin-ui/images/ui/assets/paint.h"
#include "vantolin-ui/panels/rows.h"
#include "vantolin-ui/widgets/drawn_text.h"
#include "vantolin-ui/widgets/fitted_text.h"
#include "vantolin-ui/widgets/fonts.h"
#include "vantolin-ui/widgets/imgui_internals.h"

namespace vantolin::ui {

namespace {

// Draws the panel that lists the open images, the selected result's palette and the locked
// colours, in ImGui's immediate mode: a widget is drawn and its click read in the same call. The
// loops over image rows and colour chips only note what was clicked and act on it once they end,
// so no list changes while it is being drawn. An edit to the locked colours goes to the current
// group and to each of its images, then queues their runs. The captions and grid sums come from
// functions that draw nothing.
constexpr ImU32 kWhite = IM_COL32(255, 255, 255, 255);
constexpr ImU32 kAccent = IM_COL32(138, 180, 255, 255);

ImU32 style_colour(ImGuiCol which) { return ImGui::GetColorU32(ImGui::GetStyle().Colors[which]); }

// Asks about the last item submitted, so it has to follow that item directly. The text goes
// through "%s" so that a percent sign in it is not read as a format.
void hover_text(std::string_view text) {
  if (!ImGui::IsItemHovered()) return;
  const std::string drawn = drawable_text(text);
  ImGui::SetTooltip("%s", drawn.c_str());
}

const core::Settings& working_settings(const ImagesWorkspace& images) {
  if (images.selection)
    if (const ImageEntry* entry = find_image(images, *images.selection)) return entry->settings;
  return images.groups.at("images").settings;
}

// Applies `edit` to the locked colours of the current group and of each of its images.
template <class Edit>
void edit_locked_colours(ImagesWorkspace& images, Edit edit) {
  const std::string key = current_group_key(images);
  const auto group = images.groups.find(key);
  if (group == images.groups.end()) return;
  // The edit runs once for each record and alters that record's own list, so images whose lists
  // differ from the group's keep their differences.
  edit(group->second.settings.palette.lockedColors);
  group->second.changed = true;
  std::vector<std::uint64_t> ids;
  for (ImageEntry& entry : images.entries) {
    if (entry.group != key) continue;
    edit(entry.settings.palette.lockedColors);
    ids.push_back(entry.id);
  }
  for (std::uint64_t id : ids) queue_image_job(images, id);
}

// One image row; gives whether the row or its remove button was clicked.
struct RowClicks {
  bool row = false;
  bool remove = false;
};

RowClicks image_row(const ImageEntry& entry, std::size_t position, bool selected) {
  RowClicks clicks;
  const ImVec2 min = ImGui::GetCursorScreenPos();
  const float width = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
  const ImVec2 max(min.x + width, min.y + 48);
  // A row scrolled out of view only keeps its place: each thumbnail is a draw call of its own.
  if (!ImGui::IsRectVisible(ImVec2(width, 48))) {
    // Takes the same height as a drawn row, so the scroll range and the places of later rows do
    // not shift.
    ImGui::Dummy(ImVec2(width, 48));
    return clicks;
  }
  // PushID takes an int, so the 64-bit id goes in as two halves: ids 1 and 4294967297 share the
  // low half and are told apart by the high one.
  ImGui::PushID(static_cast<int>(entry.id));
  ImGui::PushID(static_cast<int>(entry.id >> 32));
  // The row's button is submitted first and allows overlap, so the remove button laid over it
  // later can still take the hover and the click.
  clicks.row = imgui_internals::invisible_button_under_items("##row", ImVec2(width, 48));
  const bool row_hovered = ImGui::IsItemHovered();
  ImGui::SetItemAllowOverlap();
  // Placing the remove button moves the cursor, so the spot below the row is kept here and
  // restored at the end for the next row.
  const ImVec2 after_row = ImGui::GetCursorScreenPos();
  ImDrawList& painter = *ImGui::GetWindowDrawList();
  painter.PushClipRect(min, max, true);

  if (selected) {
    painter.AddRectFilled(min, max, IM_COL32(35, 40, 58, 255), 3.0f);
    painter.AddRect(ImVec2(min.x + 0.5f, min.y + 0.5f), ImVec2(max.x - 0.5f, max.y - 0.5f), IM_COL32(58, 74, 107, 255),
                    3.0f, 0, 1.0f);
  } else if (row_hovered) {
    painter.AddRectFilled(min, max, premultiplied_colour(8, 8, 8, 8), 3.0f);
  }
  // The thumbnail: the before picture scaled whole into a 40-point cell.
  const ImVec2 cell(min.x + 4, min.y + 4);
  paint_checkerboard(painter, cell, ImVec2(cell.x + 40, cell.y + 40), 6);
  if (entry.before_texture) {
    const float w = static_cast<float>(entry.size.width);
    const float h = static_cast<float>(entry.size.height);
    // The smaller ratio keeps the whole picture inside the cell: 200×100 gives min(0.2, 0.4) =
    // 0.2, so it is drawn at 40×20 and moved down 10 to be centred. Small pictures are enlarged by
    // the same rule, and the floor of 1 avoids dividing by zero.
    const float scale = std::min(40.0f / std::max(w, 1.0f), 40.0f / std::max(h, 1.0f));
    const ImVec2 size(w * scale, h * scale);
    const ImVec2 corner(cell.x + (40 - size.x) / 2, cell.y + (40 - size.y) / 2);
    painter.AddImage(entry.before_texture->id, corner, ImVec2(corner.x + size.x, corner.y + size.y));
  }
  // An 18-point square centred 12 points in from the right edge, so it runs from 21 to 3 points
  // before that edge. In a row 300 wide this leaves the text 300 − 21 − 4 − 52 = 223 points.
  const ImVec2 x_min(max.x - 12 - 9, (min.y + max.y) / 2 - 9);
  const ImVec2 x_max(x_min.x + 18, x_min.y + 18);

  // The name is cut in its middle, keeping its extension, and the line under it at its end; the
  // hover text has whatever was cut.
  const float room = x_min.x - 4 - (min.x + 52);
  // Widths depend on the font in force, so it is set while measuring; the face and size must match
  // those given to paint_text below, or the text would be cut at the wrong place.
  const auto fitted = [room](FontFace face, float size, const std::string& text, CutAt at) {
    FontScope font(face, size);
    return fit_text(text, room, at);
  };
  const FittedText name = fitted(FontFace::Sans, 13, std::to_string(position) + ". " + entry.name, CutAt::Middle);
  const std::string info = image_info_line(entry);
  const FittedText info_shown = fitted(FontFace::Sans, 11, info, CutAt::End);
  painter.PushClipRect(ImVec2(min.x + 52, min.y), ImVec2(x_min.x - 4, max.y), true);
  paint_text(ImVec2(min.x + 52, min.y + 14), ImVec2(0, 0.5f), FontFace::Sans, 13, style_colour(ImGuiCol_Text),
             name.shown);
  paint_text(ImVec2(min.x + 52, min.y + 32), ImVec2(0, 0.5f), FontFace::Sans, 11, style_colour(ImGuiCol_TextDisabled),
             info_shown.shown);
  painter.PopClipRect();

  ImGui::SetCursorScreenPos(x_min);
  clicks.remove = ImGui::InvisibleButton("##remove", ImVec2(18, 18));
  const bool x_hovered = ImGui::IsItemHovered();
  paint_text(ImVec2((x_min.x + x_max.x) / 2, (x_min.y + x_max.y) / 2), ImVec2(0.5f, 0.5f), FontFace::Sans, 15,
             x_hovered ? kWhite : style_colour(ImGuiCol_TextDisabled), "\xC3\x97");
  painter.PopClipRect();
  // When both buttons report a click, removal wins, so an image being removed is not also
  // selected.
  if (clicks.remove) clicks.row = false;
  if (row_hovered && !x_hovered)
    ImGui::SetTooltip("%s",
                      drawable_text(entry.name + " \xE2\x80\x94 " + std::to_string(entry.size.width) + "\xC3\x97" +
                                    std::to_string(entry.size.height) + (info_shown.cut ? "\n" + info : std::string()))
                          .c_str());
  ImGui::SetCursorScreenPos(after_row);
  ImGui::PopID();
  ImGui::PopID();
  return clicks;
}

void image_rows(ImagesWorkspace& images, TexturePort* textures) {
  if (images.entries.empty()) {
    weak_label("No images");
    return;
  }
  // Ids are copied and each entry is looked up afresh, because ensure_image_textures gets the
  // workspace for writing and no pointer is held across that call.
  std::vector<std::uint64_t> ids;
  ids.reserve(images.entries.size());
  for (const ImageEntry& entry : images.entries) ids.push_back(entry.id);
  std::optional<std::uint64_t> select;
  std::optional<std::uint64_t> remove;
  for (std::size_t p = 0; p < ids.size(); ++p) {
    ensure_image_textures(images, textures, ids[p]);
    const ImageEntry* entry = find_image(images, ids[p]);
    if (!entry) continue;
    const RowClicks clicks = image_row(*entry, p + 1, images.selection == ids[p]);
    if (clicks.remove) remove = ids[p];
    else if (clicks.row) select = ids[p];
  }
  // A frame carries out at most one selection and one removal, after every row has been drawn.
  if (select) images.selection = select;
  if (remove) close_image(images, *remove);
}

void result_palette(const ImagesWorkspace& images) {
  const ImageEntry* entry = images.selection ? find_image(images, *images.selection) : nullptr;
  // `preview` points into the entry's result and is null for a result of another kind. The test
  // below also asks for at least one whole four-byte entry, so `n` is never 0 further down.
  const auto* preview = entry && entry->result ? std::get_if<ImagePreview>(&*entry->result) : nullptr;
  if (!preview || !preview->output.palette || preview->decoded_lossy || preview->output.palette->palette.size() < 4) {
    weak_label("No palette \xE2\x80\x94 colour reduction is off.");
    return;
  }
  const core::StagePalette& palette = *preview->output.palette;
  const std::optional<std::uint32_t> reserved =
      palette.has_transparent ? std::optional<std::uint32_t>(palette.transparent_index) : std::nullopt;
  const std::size_t n = palette.palette.size() / 4;
  const PaletteGrid grid = palette_grid(ImGui::GetContentRegionAvail().x, n);
  const ImVec2 block = ImGui::GetCursorScreenPos();
  // One Dummy reserves the layout space for the whole grid. The swatches are painted straight onto
  // the draw list and are not items, which is why hovering is tested by rectangle.
  ImGui::Dummy(ImVec2(std::max(ImGui::GetContentRegionAvail().x, 1.0f), static_cast<float>(grid.rows) * 20.0f));
  const ImVec2 after_block = ImGui::GetCursorScreenPos();
  ImDrawList& painter = *ImGui::GetWindowDrawList();
  for (std::size_t i = 0; i < n; ++i) {
    // Swatches are 18 points wide with a gap of 2. With 8 columns, entry 19 falls in column 19 % 8
    // = 3 and row 19 / 8 = 2, so it starts 60 points right and 40 down.
    const ImVec2 min(block.x + 20.0f * static_cast<float>(i % grid.columns),
                     block.y + 20.0f * static_cast<float>(i / grid.columns));
    const ImVec2 max(min.x + 18, min.y + 18);
    paint_checkerboard(painter, min, max, 4);
    painter.AddRectFilled(min, max, rgba_word(&palette.palette[i * 4]));
    const bool is_reserved = reserved && *reserved == i;
    if (is_reserved) painter.AddRect(ImVec2(min.x + 0.5f, min.y + 0.5f), ImVec2(max.x - 0.5f, max.y - 0.5f), kAccent);
    // The rectangle test knows nothing of windows lying on top; the window test keeps a covered
    // swatch from showing its tip.
    if (ImGui::IsMouseHoveringRect(min, max) && ImGui::IsWindowHovered())
      ImGui::SetTooltip("%s", (std::to_string(i) + ": " + core::format_palette_hex(palette.palette, i) +
                               (is_reserved ? " (reserved transparent)" : ""))
                                  .c_str());
  }
  ImGui::SetCursorScreenPos(after_block);
  weak_label(palette_caption(palette.palette, reserved));
}

void locked_colours(ImagesWorkspace& images) {
  // A copy, not a reference: "clear" changes the stored lists partway through this function, while
  // the chips and the summary still read `locked`. They show the old list until the next frame.
  const core::Settings working = working_settings(images);
  if (!working.palette.enabled) return;
  const std::vector<std::string>& locked = working.palette.lockedColors;
  section_heading("Locked colours");
  if (!locked.empty()) {
    ImGui::SameLine();
    ImGui::PushStyleColor(ImGuiCol_Text, ImGui::ColorConvertU32ToFloat4(kAccent));
    ImGui::TextUnformatted("clear");
    ImGui::PopStyleColor();
    if (ImGui::IsItemHovered()) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    if (ImGui::IsItemClicked()) clear_locked_colours(images);
  }
  ImGui::BeginDisabled(!images.selection);
  // Read once before the button can flip the flag, so the style colour pushed for it is popped
  // under the same condition.
  const bool picking = images.picking_colour;
  if (picking) ImGui::PushStyleColor(ImGuiCol_Button, ImGui::GetStyle().Colors[ImGuiCol_ButtonActive]);
  // ImGui takes the id from "###" onwards, so the button remains the same item when its visible
  // label changes.
  const char* label = picking ? "Click a pixel \xC2\xB7 Esc or right-click to stop###pick" : "Pick from image###pick";
  if (ImGui::Button(label, ImVec2(std::max(ImGui::GetContentRegionAvail().x, 1.0f), 0)))
    images.picking_colour = !images.picking_colour;
  if (picking) ImGui::PopStyleColor();
  ImGui::EndDisabled();

  const std::vector<bool> not_supplied = locked_not_supplied(working);
  std::optional<std::size_t> unlock;
  ImDrawList& painter = *ImGui::GetWindowDrawList();
  const float right = ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x;
  for (std::size_t j = 0; j < locked.size(); ++j) {
    if (j > 0) {
      ImGui::SameLine();
      // SameLine has already put the cursor after the previous chip; if 22 more points would pass
      // the right edge, NewLine moves this chip to a new row.
      if (ImGui::GetCursorScreenPos().x + 22 > right) ImGui::NewLine();
    }
    // The position serves as the id, so two chips with equal text remain separate items.
    ImGui::PushID(static_cast<int>(j));
    const ImVec2 min = ImGui::GetCursorScreenPos();
    const ImVec2 max(min.x + 22, min.y + 22);
    if (ImGui::InvisibleButton("##chip", ImVec2(22, 22))) unlock = j;
    paint_checkerboard(painter, min, max, 5);
    const std::vector<std::string> one{locked[j]};
    // A text that does not parse leaves just the checkerboard, and its chip can still be clicked
    // to unlock it.
    if (const auto colour = core::parse_hex_colors(one)) {
      const std::uint8_t* c = colour->data();
      ImU32 fill = rgba_word(c);
      if (not_supplied[j]) {
        // Dimmed the way a premultiplied colour is scaled: the colour stays, its cover shrinks.
        const auto dim = [](std::uint8_t v) { return static_cast<std::uint8_t>(std::lround(v * 0.55)); };
        // Colour is multiplied by its alpha first and then dimmed together with it: red 200 at
        // alpha 128 becomes 100 and then 55, while the alpha itself becomes 70.
        const auto pre = [&](std::uint8_t v) { return static_cast<std::uint8_t>(std::lround(v * c[3] / 255.0)); };
        fill = premultiplied_colour(dim(pre(c[0])), dim(pre(c[1])), dim(pre(c[2])), dim(c[3]));
      }
      painter.AddRectFilled(min, max, fill, 2.0f);
    }
    if (not_supplied[j])
      painter.AddRect(ImVec2(min.x + 0.5f, min.y + 0.5f), ImVec2(max.x - 0.5f, max.y - 0.5f),
                      IM_COL32(180, 106, 106, 255));
    hover_text(locked[j] + (not_supplied[j] ? " \xE2\x80\x94 not in the supplied list, so ignored. Click to unlock."
                                            : " \xE2\x80\x94 click to unlock"));
    ImGui::PopID();
  }
  // The text passed on belongs to the local copy, so erasing from the stored lists cannot alter it
  // while it is being compared.
  if (unlock) unlock_colour(images, locked[*unlock]);
  const std::size_t m = static_cast<std::size_t>(std::count(not_supplied.begin(), not_supplied.end(), true));
  if (const std::string summary = locked_summary(working, m); !summary.empty()) {
    ImGui::PushFont(app_font(FontFace::Sans, 11));
    weak_label(summary);
    ImGui::PopFont();
  }
}

}  // namespace

std::string image_info_line(const ImageEntry& entry) {
  std::string line = std::to_string(entry.size.width) + "\xC3\x97" + std::to_string(entry.size.height) + " \xC2\xB7 " +
                     core::format_byte_size(source_file_size(entry));
  if (entry.origin) line += " \xC2\xB7 in " + entry.origin->first;
  if (entry.before_pixels) line += " \xC2\xB7 painted";
  return line;
}

PaletteGrid palette_grid(float available_width, std::size_t entries) {
  PaletteGrid grid;
  // The last column needs no gap after it, hence the + 2: a width of 158 gives 160 / 20 = 8
  // columns, while 157 gives 7.
  const float fits = std::floor((available_width + 2) / 20);
  // A width too small for one cell, or negative, still gives one column, which also keeps the
  // division below from a zero divisor.
  grid.columns = fits >= 1 ? static_cast<std::size_t>(fits) : 1;
  // Rounds up: 17 entries in 8 columns give (17 + 7) / 8 = 3 rows, and no entries give 0.
  grid.rows = (entries + grid.columns - 1) / grid.columns;
  return grid;
}

std::string palette_caption(std::span<const std::uint8_t> palette, std::optional<std::uint32_t> reserved) {
  const std::size_t n = palette.size() / 4;
  // The reserved entry is left out so that it is not counted twice: alphas 0, 255, 128, 255 with
  // index 0 reserved give 4 entries, 1 translucent and 1 reserved.
  std::size_t translucent = 0;
  for (std::size_t i = 0; i < n; ++i)
    if (palette[i * 4 + 3] != 255 && !(reserved && *reserved == i)) ++translucent;
  std::string caption = std::to_string(n) + " entries";
  if (translucent > 0) caption += " \xC2\xB7 " + std::to_string(translucent) + " translucent";
  if (reserved) caption += " \xC2\xB7 1 reserved";
  return caption;
}

std::vector<bool> locked_not_supplied(const core::Settings& settings) {
  const core::PaletteSettings& palette = settings.palette;
  std::vector<bool> marks(palette.lockedColors.size(), false);
  // With an automatic palette there is no supplied list for a colour to be missing from, so
  // nothing is marked.
  if (palette.source == core::PaletteSource::Auto) return marks;
  std::vector<std::optional<std::string>> supplied;
  supplied.reserve(palette.fixedColors.size());
  // Both lists are normalised before comparing, so spellings with the same normal form count as
  // one colour.
  for (const std::string& text : palette.fixedColors) supplied.push_back(core::normalize_hex_color(text));
  for (std::size_t j = 0; j < marks.size(); ++j)
    marks[j] = std::find(supplied.begin(), supplied.end(), core::normalize_hex_color(palette.lockedColors[j])) ==
               supplied.end();
  return marks;
}

std::string locked_summary(const core::Settings& settings, std::size_t not_supplied) {
  const std::size_t locked = settings.palette.lockedColors.size();
  if (locked == 0) return {};
  // The colour count as a whole number: fractions dropped, negative or not a number is 0.
  const double size = settings.palette.size;
  // The range is tested before the cast because converting a NaN or too large double to an integer
  // is undefined. NaN fails both tests and leaves 0; 16.9 gives 16.
  std::size_t fit = 0;
  if (size >= static_cast<double>(std::numeric_limits<std::size_t>::max()))
    fit = std::numeric_limits<std::size_t>::max();
  else if (size >= 1) fit = static_cast<std::size_t>(size);
  // Binary alpha leaves one place fewer for locked colours: a size of 16 fits 15, so 16 locked
  // colours bring up the "only the first 15 fit" note. A fit of 0 is left alone, as lowering it
  // would wrap round.
  if (settings.alpha.mode == core::AlphaMode::Binary && fit > 0) --fit;
  std::string summary = std::to_string(locked) + " locked";
  if (locked > fit) summary += " \xC2\xB7 only the first " + std::to_string(fit) + " fit \xE2\x80\x94 raise Colours";
  if (not_supplied > 0) summary += " \xC2\xB7 " + std::to_string(not_supplied) + " not in the supplied list";
  return summary;
}

std::string current_group_key(const ImagesWorkspace& images) {
  // A selection whose image is not found falls through to "images", as having no selection does.
  if (images.selection)
    if (const ImageEntry* entry = find_image(images, *images.selection)) return entry->group;
  return "images";
}

void unlock_colour(ImagesWorkspace& images, const std::string& text) {
  // Erases each entry with exactly this text, so duplicates go together while another spelling of
  // the same colour stays.
  edit_locked_colours(images, [&text](std::vector<std::string>& locked) { std::erase(locked, text); });
}

void clear_locked_colours(ImagesWorkspace& images) {
  edit_locked_colours(images, [](std::vector<std::string>& locked) { locked.clear(); });
}

void assets_panel(ImagesWorkspace& images, TexturePort* textures) {
  section_heading("Images");
  // The rows come first, so a click on one already decides which palette and locked colours are
  // drawn below it in the same frame.
  image_rows(images, textures);
  ImGui::Separator();
  section_heading("Palette");
  result_palette(images);
  locked_colours(images);
}

}  // namespace vantolin::ui
