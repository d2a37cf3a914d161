// The sheet and split commands: the Sheets workspace's pack and split settings, the pack report,
// sending the sheet to Images and opening a sheet's pieces.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/number_text.h"
#include "vantolin-core/image/sheet/description.h"
#include "vantolin-core/image/sheet/pack_fields.h"
#include "vantolin-core/image/sheet_split/split_fields.h"
#include "vantolin-ui/app/idle.h"
#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/commands/images/image_commands.h"
#include "vantolin-ui/commands/registry/image_target.h"
#include "vantolin-ui/sheets/members.h"
#include "vantolin-ui/sheets/piece_names.h"

namespace vantolin::ui {

namespace {

std::string yes_no(bool value) { return value ? "true" : "false"; }

std::string size_text(std::uint32_t width, std::uint32_t height) {
  return std::to_string(width) + "×" + std::to_string(height);
}

// Builds one indented frame line. A sprite hero.png at 2,4, sized 16×32, stored turned, with angle
// 0 and trim 1,3 of a 20×40 source gives "  hero.png at 2,4 16×32, stored turned, trim 1,3 of
// 20×40".
std::string sprite_line(const core::PlacedSprite& sprite) {
  std::string line = "  " + sprite.name + " at " + std::to_string(sprite.x) + "," + std::to_string(sprite.y) + " " +
                     size_text(sprite.width, sprite.height);
  // The stored quarter turn and the whole-degree angle are separate properties, so a line can
  // carry both notes, one of them or neither.
  if (sprite.turned) line += ", stored turned";
  if (sprite.angle != 0) line += ", turned " + std::to_string(sprite.angle) + "°";
  return line + ", trim " + std::to_string(sprite.trim_x) + "," + std::to_string(sprite.trim_y) + " of " +
         size_text(sprite.source_width, sprite.source_height);
}

// The placed frames come from the sheet but the settings line comes from pack, so the caller must
// pass the settings the sheet was packed with. sheet_info_settled does this by refreshing just
// before it calls here.
std::string sheet_report(const core::PackedSheet& sheet, const PackSettings& pack) {
  // Built before the text because its size is printed above the frame list, while the data itself
  // goes last. The size is in bytes, so a non-ASCII sprite name adds more than its number of
  // characters.
  const std::string json = core::write_sheet_json("sheet.png", sheet);
  // The frame count covers placed sprites only; those left out are counted separately below. The
  // scale is a double and goes through js_number_to_string, because std::to_string would print 50
  // as 50.000000. The alpha threshold is a byte, which std::to_string prints as a number and not
  // as a character. A spriteMax of 0 means no cap and is shown as "any".
  std::string text = "sheet: " + size_text(sheet.width, sheet.height) + ", " + std::to_string(sheet.placed.size()) +
                     " frames — max " + std::to_string(pack.maxSize) + (pack.powerOfTwo ? " (power of two)" : "") +
                     (pack.square ? " (square)" : "") + ", margin " + std::to_string(pack.margin) + ", padding " +
                     std::to_string(pack.padding) + ", extrude " + std::to_string(pack.extrude) + ", quarter turns " +
                     yes_no(pack.rotate90) + ", trim " + yes_no(pack.trim) + " (α ≤ " +
                     std::to_string(pack.alphaThreshold) + "), scale " + core::js_number_to_string(pack.scale) +
                     "%, sprite max " + (pack.spriteMax == 0 ? std::string("any") : std::to_string(pack.spriteMax)) +
                     ", smallest footprint " + yes_no(pack.rotateFree);
  text += "\ndata: " + std::to_string(json.size()) + " bytes";
  for (const core::PlacedSprite& sprite : sheet.placed) text += "\n" + sprite_line(sprite);
  // Sprites that were left out appear nowhere in the frame lines, so they are named here. The
  // block is absent when everything was placed.
  if (!sheet.left_out.empty())
    text += "\nover budget (" + std::to_string(sheet.left_out.size()) + "): " + sheet_member_names(sheet) +
            " — not in the sheet or its data";
  return text + "\n" + json;
}

// Runs once per poll. While Images is still working it answers pending and touches nothing,
// because the sheet is packed from the finished results. After the refresh, pack_error is looked
// at before the empty case, so a failed pack is not reported as having nothing to pack.
CommandOutcome sheet_info_settled(App& app, Host&) {
  if (images_busy(app.images)) return pending();
  SheetsWorkspace& sheets = app.sheets;
  sheets.refresh_pack(app.images, app.log);
  if (sheets.pack_error) return failed("Sprite sheet: " + *sheets.pack_error);
  if (!sheets.sheet) return done("Nothing to pack: open images in Images.");
  return done(sheet_report(*sheets.sheet, sheets.pack));
}

// Waits for Images in the same way as sheet_info_settled. The refresh has to come before the send,
// since sheet.set only stores settings and a change may not have been packed yet. Unlike
// sheet.info, this reports the error that send_to_images returns and does not read pack_error.
CommandOutcome sheet_send_settled(App& app, Host&) {
  if (images_busy(app.images)) return pending();
  app.sheets.refresh_pack(app.images, app.log);
  core::Result<std::uint64_t> id = app.sheets.send_to_images(app.images, app.image_codecs(), app.log);
  if (!id) return failed(id.error());
  return done("Sent the sheet to Images as " + image_id_text(*id) + ". Call app.wait before reading its result.");
}

}  // namespace

// Edits a copy of the settings and stores it whole at the end. Arguments that are not given keep
// their current value. With reset the copy starts from the defaults and the other arguments still
// apply on top, so reset together with a padding of 4 gives the defaults with padding 4.
CommandOutcome sheet_set_command(App& app, Host&, const CommandArgs& args) {
  PackSettings pack = arg_bool(args, "reset").value_or(false) ? PackSettings{} : app.sheets.pack;
  if (auto v = arg_clamped_u32(args, core::kPackMaxSize)) pack.maxSize = *v;
  if (auto v = arg_clamped_u32(args, core::kPackMargin)) pack.margin = *v;
  if (auto v = arg_clamped_u32(args, core::kPackPadding)) pack.padding = *v;
  if (auto v = arg_clamped_u32(args, core::kPackExtrude)) pack.extrude = *v;
  // The narrowing to a byte relies on the clamp range of kPackAlphaThreshold staying within 0 to
  // 255. If that range were widened, 256 would wrap to 0 here.
  if (auto v = arg_clamped_u32(args, core::kPackAlphaThreshold)) pack.alphaThreshold = std::uint8_t(*v);
  if (auto v = arg_clamped_u32(args, core::kPackSpriteMax)) pack.spriteMax = *v;
  if (auto v = arg_clamped(args, core::kPackScale)) pack.scale = *v;
  if (auto v = arg_bool(args, "powerOfTwo")) pack.powerOfTwo = *v;
  if (auto v = arg_bool(args, "square")) pack.square = *v;
  if (auto v = arg_bool(args, "rotate90")) pack.rotate90 = *v;
  if (auto v = arg_bool(args, "trim")) pack.trim = *v;
  if (auto v = arg_bool(args, "rotateFree")) pack.rotateFree = *v;
  // Nothing is packed at this point. The next sheet.info or sheet.send picks the new values up
  // through refresh_pack.
  app.sheets.pack = pack;
  return done("Sheet settings set. sheet.info packs and shows the sheet.");
}

// Membership is kept as a set of excluded ids, so an image nobody has mentioned is in the sheet,
// and an empty set means no image is left out. Repeating the same call changes nothing further.
CommandOutcome sheet_include_command(App& app, Host&, const CommandArgs& args) {
  core::Result<std::uint64_t> id = resolve_image_target(app.images, target_arg(args));
  if (!id) return failed(id.error());
  const ImageEntry* entry = find_image(app.images, *id);
  // The name is only for the answer; the id text stands in for it when the entry is not found.
  const std::string name = entry ? entry->name : image_id_text(*id);
  // Only an explicit false leaves the image out. A missing argument is an empty optional, which
  // does not equal optional(false), so it falls through and puts the image in, just as true does.
  if (arg_bool(args, "included") == std::optional(false)) {
    app.sheets.excluded.insert(*id);
    return done(name + " is left out of the sheet.");
  }
  app.sheets.excluded.erase(*id);
  return done(name + " is in the sheet.");
}

// Returns before any packing is done; sheet_info_settled does the work on a later poll.
CommandOutcome sheet_info_command(App&, Host&, const CommandArgs&) { return deferred(sheet_info_settled); }

CommandOutcome sheet_send_command(App&, Host&, const CommandArgs&) { return deferred(sheet_send_settled); }

// Any word other than "split", and also a missing one, selects Pack. This handler does not bring
// the workspace into view; the sheet.mode row does that before calling it.
CommandOutcome sheet_mode_command(App& app, Host&, const CommandArgs& args) {
  const bool split = arg_str(args, "mode") == std::optional<std::string_view>("split");
  app.sheets.mode = split ? SheetsMode::Split : SheetsMode::Pack;
  return done(std::string("Sheets: ") + (split ? "split" : "pack") + ".");
}

// Writes straight into the live settings through a reference, and there is no reset here as there
// is in sheet.set. Grid and region values are stored whatever the current mode is, so cell sizes
// can be set before switching to grid.
CommandOutcome split_set_command(App& app, Host&, const CommandArgs& args) {
  SplitSettings& split = app.sheets.split;
  // "grid" selects Grid and any other word selects Regions; without the argument the mode stays as
  // it was.
  if (auto word = arg_str(args, "mode")) split.mode = *word == "grid" ? SplitMode::Grid : SplitMode::Regions;
  if (auto v = arg_clamped_u32(args, core::kSplitGap)) split.gap = *v;
  if (auto v = arg_clamped_u32(args, core::kSplitMinSize)) split.minSize = *v;
  if (auto v = arg_clamped_u32(args, core::kSplitCellWidth)) split.cellWidth = *v;
  if (auto v = arg_clamped_u32(args, core::kSplitCellHeight)) split.cellHeight = *v;
  if (auto v = arg_clamped_u32(args, core::kSplitOffsetX)) split.offsetX = *v;
  if (auto v = arg_clamped_u32(args, core::kSplitOffsetY)) split.offsetY = *v;
  if (auto v = arg_clamped_u32(args, core::kSplitSpacingX)) split.spacingX = *v;
  if (auto v = arg_clamped_u32(args, core::kSplitSpacingY)) split.spacingY = *v;
  if (auto v = arg_clamped_u32(args, core::kSplitPadding)) split.padding = *v;
  // As with the pack threshold, the cast keeps the value only while the field's clamp range fits
  // in a byte.
  if (auto v = arg_clamped_u32(args, core::kSplitAlphaThreshold)) split.alphaThreshold = std::uint8_t(*v);
  if (auto v = arg_bool(args, "skipEmpty")) split.skipEmpty = *v;
  if (auto v = arg_bool(args, "trim")) split.trim = *v;
  return done("Split settings set. split.info shows the pieces.");
}

// The order matters. choose_target works on split_source, and the refresh and the image lookup
// that follow depend on that choice. A string from choose_target is a refusal to pass on, and an
// empty optional means carry on.
CommandOutcome split_info_command(App& app, Host&, const CommandArgs& args) {
  if (std::optional<std::string> refused = choose_target(app.images, args, app.sheets.split_source))
    return failed(*refused);
  app.sheets.refresh_split(app.images);
  const ImageEntry* sheet = split_source_image(app.sheets, app.images);
  // There may be no source image even though no target was refused, so this check comes before the
  // name is used.
  if (sheet == nullptr) return failed("No sheet to split: open one in Images.");
  std::string text = sheet->name + ": " + std::to_string(app.sheets.frames.size()) + " piece(s)";
  for (std::size_t i = 0; i < app.sheets.frames.size(); ++i) {
    const core::FrameRect& piece = app.sheets.frames[i];
    text += "\n  " + piece_index(i) + "  " + size_text(piece.width, piece.height) + " at " + std::to_string(piece.x) +
            "," + std::to_string(piece.y);
  }
  return done(std::move(text));
}

// Picks the source as split.info does, so a target given here also changes the choice held in
// split_source. run_split then opens the pieces and returns their ids, or an error that is passed
// on unchanged.
CommandOutcome split_run_command(App& app, Host&, const CommandArgs& args) {
  if (std::optional<std::string> refused = choose_target(app.images, args, app.sheets.split_source))
    return failed(*refused);
  core::Result<std::vector<std::uint64_t>> opened = app.sheets.run_split(app.images, app.image_codecs(), app.log);
  if (!opened) return failed(opened.error());
  std::string ids;
  // The separator goes in front of every id except the first, so there is none at the end of the
  // list.
  for (const std::uint64_t id : *opened) ids += (ids.empty() ? "" : ", ") + image_id_text(id);
  return done("Opened " + std::to_string(opened->size()) + " piece(s): " + ids + ".");
}

// Number arguments are described from the same field constants the handlers clamp with, so help
// and limits stay in step. Boolean names are plain strings written both here and in the handler,
// and must be spelled alike or the setting is silently ignored. A new setting therefore needs an
// entry in its row and a line in its handler. The tab is used only by sheet.mode.
std::vector<CommandSpec> sheet_commands(Workspace tab) {
  std::vector<CommandSpec> rows;
  rows.push_back(
      {"Set how the Sheets workspace packs. It packs every loose image in Images as Images makes it (its result: "
       "resized, reduced, dithered…), each sprite first scaled, capped, trimmed and turned to its smallest footprint "
       "as set here, into the smallest sheet within a max size — optionally power of two and/or square, with a margin "
       "to the edges, padding between sprites, extrusion and quarter turns. sheet.info shows the pack; sheet.send "
       "sends it to Images to optimise.",
       {
           setting_number_spec(core::kPackMaxSize),
           ArgSpec{"Power-of-two sides.", ArgKind::boolean(), "powerOfTwo", false, false},
           ArgSpec{"Width and height the same (with powerOfTwo, the same power).", ArgKind::boolean(), "square", false,
                   false},
           setting_number_spec(core::kPackMargin),
           setting_number_spec(core::kPackPadding),
           setting_number_spec(core::kPackExtrude),
           ArgSpec{"A sprite may be stored a quarter turn clockwise (listed in the data's rot).", ArgKind::boolean(),
                   "rotate90", false, false},
           ArgSpec{"Cut transparent borders away (where they were is in the data's trim).", ArgKind::boolean(), "trim",
                   false, false},
           setting_number_spec(core::kPackAlphaThreshold),
           setting_number_spec(core::kPackScale),
           setting_number_spec(core::kPackSpriteMax),
           ArgSpec{"Turn each sprite to the whole-degree angle with the smallest footprint (resampled; in the data's "
                   "angle).",
                   ArgKind::boolean(), "rotateFree", false, false},
           ArgSpec{"Every setting back to its default.", ArgKind::boolean(), "reset", false, false},
       },
       "sheet.set",
       sheet_set_command});
  rows.push_back(
      {"Put an image in the sheet, or leave it out (--included false). Every loose image is in until left out.",
       {
           ArgSpec{"Image id, name, or 1-based index. Omit for the selected one.", ArgKind::string(), "target", true,
                   false},
           ArgSpec{"In the sheet (default true).", ArgKind::boolean(), "included", false, false},
       },
       "sheet.include",
       sheet_include_command});
  rows.push_back(
      {"Pack (once Images has made every result) and show the sheet: its settings, size, each frame, and the data a "
       "save of it writes.",
       {},
       "sheet.info",
       sheet_info_command});
  rows.push_back({"Show the Sheets workspace packing or splitting.",
                  {
                      ArgSpec{"pack or split.", ArgKind::one_of({"pack", "split"}), "mode", true, false},
                  },
                  "sheet.mode",
                  [tab](App& app, Host& host, const CommandArgs& args) {
                    // Switches to the Sheets tab first so that the mode being set is the one on
                    // screen. The tab is captured by value because the row outlives this call.
                    app.workspace = tab;
                    return sheet_mode_command(app, host, args);
                  }});
  // Both modes share one row, so arguments that matter only to the other mode are accepted and
  // kept for later.
  rows.push_back(
      {"Set how Sheets splits a sprite sheet. regions: every connected area of pixels above an alpha threshold is a "
       "piece — areas closer than --gap pixels are one, pieces under --minSize on both sides are dropped. grid: cells "
       "of --cellWidth × --cellHeight from --offsetX/--offsetY with --spacingX/--spacingY between them, empty cells "
       "skipped (--skipEmpty), each piece trimmed if --trim. Pieces come in reading order.",
       {
           ArgSpec{"regions (by alpha) or grid.", ArgKind::one_of({"regions", "grid"}), "mode", false, false},
           setting_number_spec(core::kSplitGap),
           setting_number_spec(core::kSplitMinSize),
           setting_number_spec(core::kSplitCellWidth),
           setting_number_spec(core::kSplitCellHeight),
           setting_number_spec(core::kSplitOffsetX),
           setting_number_spec(core::kSplitOffsetY),
           setting_number_spec(core::kSplitSpacingX),
           setting_number_spec(core::kSplitSpacingY),
           ArgSpec{"Grid: leave out cells with nothing visible.", ArgKind::boolean(), "skipEmpty", false, false},
           ArgSpec{"Grid: cut each piece to what is visible in it.", ArgKind::boolean(), "trim", false, false},
           setting_number_spec(core::kSplitAlphaThreshold),
           setting_number_spec(core::kSplitPadding),
       },
       "split.set",
       split_set_command});
  rows.push_back(
      {"The pieces Sheets finds in a sprite sheet open in Images (the selected one when no target), in reading order.",
       {
           ArgSpec{"Image id, name, or 1-based index. Omit for the selected one.", ArgKind::string(), "target", false,
                   false},
       },
       "split.info",
       split_info_command});
  rows.push_back(
      {"Split a sprite sheet open in Images (the selected one when no target) into its pieces, each opened in Images "
       "as name_000.png, name_001.png, … — loose images, ready to tune and pack. The sheet itself is left out of the "
       "pack.",
       {
           ArgSpec{"Image id, name, or 1-based index. Omit for the selected one.", ArgKind::string(), "target", false,
                   false},
       },
       "split.run",
       split_run_command});
  // Takes no arguments: what gets sent depends wholly on the settings and exclusions already held
  // in app.sheets.
  rows.push_back(
      {"Pack, and send the sheet to Images as sheet.png — in a settings group of its own, selected — to optimise it as "
       "one image. Sending again replaces it there and keeps its settings. Saving it (export.save, Save, Save all) "
       "writes its .json beside it.",
       {},
       "sheet.send",
       sheet_send_command});
  return rows;
}

}  // namespace vantolin::ui
