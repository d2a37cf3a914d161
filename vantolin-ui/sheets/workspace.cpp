// The Sheets workspace's pack and split runs.
#include "vantolin-ui/sheets/workspace.h"

#include <string>

#include "vantolin-core/image/sheet/description.h"
#include "vantolin-ui/images/replace_content.h"
#include "vantolin-ui/sheets/change_keys.h"
#include "vantolin-ui/sheets/members.h"
#include "vantolin-ui/sheets/piece_names.h"

namespace vantolin::ui {

// Does the workspace's two jobs, packing images into a sheet and splitting a sheet into frames.
// Both refreshes compare a change key with that of their last run and do the work only when it
// differs, leaving the results in the workspace for the panels to draw. run_split brings the
// frames up to date, opens each as an image of its own and excludes the sheet from the pack.
bool SheetsWorkspace::refresh_pack(const ImagesWorkspace& images, core::MessageLog& log) {
  const std::uint64_t key = pack_change_key(*this, images);
  if (pack_key == key) return false;
  const std::vector<SheetMember> members = sheet_members(*this, images);
  if (members_being_made(members) > 0) return false;  // tried again next frame, the old sheet kept
  // Stored only once no image is being made, or the next frame would take this key as done and
  // skip the pack. Stored before packing, so that a failure is not tried again each frame with the
  // same input.
  pack_key = key;

  std::vector<core::SpriteInput> sprites;
  for (const SheetMember& m : members) {
    if (!m.included || !m.pixels) continue;
    sprites.push_back({m.name, *m.pixels, m.size.width, m.size.height});
  }
  core::Result<core::PackedSheet> packed = core::pack_sheet(sprites, pack);
  if (!packed) {
    // A message is logged only when it differs from the last one, so a setting dragged through
    // failing values does not fill the log.
    if (pack_error != packed.error()) log.push(core::LogLevel::Warning, "Sheets: " + packed.error());
    sheet.reset();
    pack_error = packed.error();
    return true;
  }
  // Compared before the old sheet is overwritten. A pack of the same size leaves the view as it
  // is; the first one, or one after a failure, refits it.
  if (!sheet || sheet->width != packed->width || sheet->height != packed->height) pack_view.refit = true;
  sheet = std::move(*packed);
  // The size of the sheet's JSON description, not of its pixels.
  sheet_data_bytes = core::write_sheet_json("sheet.png", *sheet).size();
  pack_error.reset();
  return true;
}

void SheetsWorkspace::refresh_split(const ImagesWorkspace& images) {
  const ImageEntry* source = split_source_image(*this, images);
  if (source == nullptr) {
    frames.clear();
    frame_outlines.clear();
    // Without this, the same sheet coming back would match the old key and its cleared frames
    // would not be found again.
    split_key.reset();
    return;
  }
  const std::uint64_t key = split_change_key(split, *source);
  if (split_key == key) return;
  // The texture's key is the revision last shown, so a changed setting keeps the view and another
  // sheet or new pixels refit it.
  if (!split_texture.texture || split_texture.key != source->source_revision) split_view.refit = true;
  split_key = key;
  const std::span<const std::uint8_t> pixels =
      source->source_pixels ? std::span<const std::uint8_t>(*source->source_pixels) : std::span<const std::uint8_t>();
  frames = core::find_sheet_frames(pixels, source->size.width, source->size.height, split);
  // Made once per split rather than every frame: a fine grid can have millions of pieces.
  frame_outlines.clear();
  frame_outlines.reserve(frames.size());
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const core::FrameRect& f = frames[i];
    frame_outlines.push_back({f.x, f.y, f.width, f.height, piece_index(i)});
  }
}

core::Result<std::vector<std::uint64_t>> SheetsWorkspace::run_split(ImagesWorkspace& images,
                                                                    const core::ImageCodecs& codecs,
                                                                    core::MessageLog& log) {
  // The pieces are cut with the frames, so these must match the present source and settings.
  refresh_split(images);
  const ImageEntry* found = split_source_image(*this, images);
  if (found == nullptr) return core::fail("Choose a sheet to split: open one in Images.");
  if (frames.empty()) return core::fail("No pieces found: change the split settings.");
  const std::uint64_t sheet_id = found->id;
  // Opening pieces grows the entry list, so the source is held by its shared pixels, not the entry.
  const SharedBytes pixels = found->source_pixels;
  const std::uint32_t width = found->size.width;
  const std::string sheet_name = found->name;
  if (!pixels) return core::fail("That sheet is no longer open.");

  const std::string stem = piece_stem(sheet_name);
  const std::optional<std::uint64_t> selection = images.selection;
  std::vector<std::uint64_t> opened;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    core::Result<core::CutFrame> cut = core::cut_sheet_frame(*pixels, width, frames[i], split.padding);
    if (!cut) return core::fail(cut.error());
    core::Result<std::uint64_t> id =
        open_rgba_as_png(images, piece_name(stem, i, frames.size()), cut->pixels, cut->width, cut->height, codecs, log);
    if (!id) return core::fail(id.error());
    opened.push_back(*id);
  }
  // Opening the pieces may have moved the selection, so the one from before is put back.
  images.selection = selection;
  split_source = sheet_id;
  excluded.insert(sheet_id);
  log.push(core::LogLevel::Info, "Split " + sheet_name + " into " + std::to_string(frames.size()) +
                                     " images; the sheet itself is left out of the pack.");
  return opened;
}

}  // namespace vantolin::ui
