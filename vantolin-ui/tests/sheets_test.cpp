// Tests of the Sheets workspace: when the pack and the split run again, what the pack waits for,
// the members' status lines, splitting a sheet into opened pieces, and the over-budget strip.
#include "vantolin-ui/sheets/workspace.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vantolin-core/tests/interop_tools.h"
#include "vantolin-ui/images/close_image.h"
#include "vantolin-ui/images/open_image.h"
#include "vantolin-ui/images/save_image.h"
#include "vantolin-ui/sheets/members.h"
#include "vantolin-ui/sheets/overflow_strip.h"
#include "vantolin-ui/sheets/piece_names.h"
#include "vantolin-ui/tests/fake_host.h"
#include "vantolin-ui/tests/image_fixtures.h"
#include "vantolin-ui/tests/images_rig.h"

namespace vantolin::ui {
namespace {

namespace tools = core::testing;
using testing::HandWorker;

// What Debian's Python prints running the script with the arguments.
std::string python_says(const std::filesystem::path& dir, const std::string& script, const std::string& args) {
  // Both streams go to out.txt, so a failed assertion in the script comes back as a traceback and
  // shows in the caller's comparison with the expected text. The arguments reach the shell as they
  // are, so a caller passes two paths by putting a space between them, and dir must hold no
  // spaces.
  tools::write_text(dir / "check.py", script);
  const std::string out = (dir / "out.txt").string();
  tools::run(std::string(tools::kPython) + " " + (dir / "check.py").string() + " " + args + " > " + out + " 2>&1");
  const std::vector<std::uint8_t> text = tools::read_file(out);
  return std::string(text.begin(), text.end());
}

// Tests put preview results and failures into the image entries by hand, then call refresh_pack or
// refresh_split themselves and look at what ran. GoogleTest builds a new fixture for each test, so
// keys, exclusions and the log start empty.
class SheetsTest : public ::testing::Test {
 protected:
  // EXPECT rather than ASSERT, because ASSERT can't be used in a function that returns a value. A
  // refused image is recorded as a failure and gives id 0.
  std::uint64_t open(std::string_view name, SharedBytes bytes) {
    auto id = open_image_bytes(images, name, std::nullopt, std::move(bytes), codecs, log);
    EXPECT_TRUE(id);
    return id.value_or(0);
  }
  std::uint64_t open(std::string_view name, std::uint32_t width, std::uint32_t height) {
    return open(name, testing::png_file(width, height));
  }
  // The pointer is dereferenced unchecked, so the id must belong to an image that is open at the
  // time of the call.
  ImageEntry& entry(std::uint64_t id) { return *find_image(images, id); }
  // As the per-frame update stores a finished run.
  void give_result(std::uint64_t id, std::uint32_t width, std::uint32_t height) {
    // The pixels are a gradient of the given size and not those of the opened file. Tests that
    // compare pixels with the source use give_own_pixels instead.
    ImagePreview preview;
    preview.output.image = testing::shared(testing::gradient(width, height));
    preview.output.width = width;
    preview.output.height = height;
    entry(id).result = PreviewOutput(preview);
    // The counter is shared with give_own_pixels, so a result gets a version not yet used in the
    // test. That makes a second 8×8 gradient count as new content for the pack.
    entry(id).result_version = ++result_counter;
    // A finished run clears the earlier failure, which lets an image that failed first join the
    // sheet later.
    entry(id).error.reset();
  }
  // The result is the image's own pixels, as a run with nothing to do makes it.
  void give_own_pixels(std::uint64_t id) {
    // Shares the source pixels instead of copying them. An error set earlier stays, unlike in
    // give_result.
    ImagePreview preview;
    preview.output.image = entry(id).source_pixels;
    preview.output.width = entry(id).size.width;
    preview.output.height = entry(id).size.height;
    entry(id).result = PreviewOutput(preview);
    entry(id).result_version = ++result_counter;
  }
  // Only the error is set. An earlier result stays in the entry, and the pack goes on using it
  // after a late failure.
  void give_failure(std::uint64_t id, std::string text) { entry(id).error = std::move(text); }
  std::size_t lines_with(std::string_view text) const {
    // Counts the entries that contain the text, so a test can tell a line logged once from one
    // logged twice.
    std::size_t n = 0;
    for (const core::LogEntry& line : log) n += line.text.find(text) != std::string::npos;
    return n;
  }
  std::string status_of(std::uint64_t id) {
    // Members are listed afresh on each call, and slots are matched to them by index, so both must
    // come from the same list. Before the first successful pack the sheet pointer is null.
    const std::vector<SheetMember> members = sheet_members(sheets, images);
    const core::PackedSheet* sheet = sheets.sheet ? &*sheets.sheet : nullptr;
    const auto slots = member_slots(members, sheet);
    for (std::size_t i = 0; i < members.size(); ++i)
      if (members[i].id == id) return member_status(members[i], slots[i], sheet).text;
    return "(not a member)";
  }

  // Declared before images, which is built with it: members are initialised in this order and
  // destroyed in reverse, so the worker outlives the workspace.
  HandWorker worker;
  ImagesWorkspace images = testing::workspace_with(worker);
  testing::LossyFakeCodecs codecs;
  core::MessageLog log;
  SheetsWorkspace sheets;
  std::uint64_t result_counter = 0;
};

TEST_F(SheetsTest, NoLooseImageFailsOnceWithAWarning) {
  // True means that a pack was tried, not that it succeeded: here it leaves an error and no sheet.
  EXPECT_TRUE(sheets.refresh_pack(images, log));
  EXPECT_EQ(sheets.pack_error, "No sprites to pack: open some images.");
  EXPECT_FALSE(sheets.sheet);
  EXPECT_FALSE(sheets.refresh_pack(images, log));  // nothing changed
  sheets.pack.padding = 2;                         // a new key, the same failure: not logged again
  EXPECT_TRUE(sheets.refresh_pack(images, log));
  // Two runs failed with the same text, and the log still holds a single line.
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log.entries()[0].text, "Sheets: No sprites to pack: open some images.");
  EXPECT_EQ(log.entries()[0].level, core::LogLevel::Warning);
}

TEST_F(SheetsTest, AnImageBeingMadeHoldsThePackAndAFailedOneDoesNot) {
  const std::uint64_t a = open("a.png", 8, 8), b = open("b.png", 4, 6);
  // Neither image has a result or an error yet, so both count as being made and the pack waits.
  EXPECT_FALSE(sheets.refresh_pack(images, log));
  // Waiting is not recorded as a run: the key stays empty.
  EXPECT_FALSE(sheets.pack_key);
  EXPECT_EQ(status_of(a), "being made in Images…");
  give_result(a, 8, 8);
  EXPECT_FALSE(sheets.refresh_pack(images, log));  // b is still being made
  EXPECT_EQ(members_being_made(sheet_members(sheets, images)), 1u);
  give_failure(b, "boom");
  // The failure of b ends the wait. Nothing is being made any more, so the pack runs with a alone
  // and places one sprite.
  ASSERT_TRUE(sheets.refresh_pack(images, log));
  ASSERT_TRUE(sheets.sheet);
  EXPECT_EQ(sheets.sheet->placed.size(), 1u);
  EXPECT_TRUE(sheets.pack_view.refit);
  EXPECT_EQ(status_of(a), "8×8 at 0,0");
  EXPECT_EQ(status_of(b), "failed in Images — not in the sheet: boom");

  // A result that arrives later joins the sheet, and a later failure does not take it out.
  give_result(b, 4, 6);
  EXPECT_TRUE(sheets.refresh_pack(images, log));
  EXPECT_EQ(sheets.sheet->placed.size(), 2u);
  give_failure(b, "second run failed");
  // The new error is a change and sets off a run, but b still has its earlier 4×6 result and keeps
  // its place.
  EXPECT_TRUE(sheets.refresh_pack(images, log));
  EXPECT_EQ(sheets.sheet->placed.size(), 2u);
}

TEST_F(SheetsTest, WhatPacksAgain) {
  const std::uint64_t a = open("a.png", 8, 8), b = open("b.png", 4, 6);
  give_result(a, 8, 8);
  give_result(b, 4, 6);
  ASSERT_TRUE(sheets.refresh_pack(images, log));
  EXPECT_FALSE(sheets.refresh_pack(images, log));

  // An excluded image is still a member with a status line; it only loses its place in the sheet.
  sheets.excluded.insert(b);  // unticked
  ASSERT_TRUE(sheets.refresh_pack(images, log));
  EXPECT_EQ(sheets.sheet->placed.size(), 1u);
  EXPECT_EQ(status_of(b), "4×6 · left out");
  sheets.excluded.erase(b);
  ASSERT_TRUE(sheets.refresh_pack(images, log));
  EXPECT_EQ(sheets.sheet->placed.size(), 2u);
  EXPECT_NE(status_of(b), "4×6 · left out");

  // One change that must cause exactly one new pack; what names it in a failure message.
  struct Change {
    const char* what;
    std::function<void()> apply;
  };
  const Change changes[] = {
      {"a new result", [&] { give_result(a, 8, 8); }},     {"a rename", [&] { entry(a).name = "renamed.png"; }},
      {"a failure", [&] { give_failure(a, "late"); }},     {"a setting", [&] { sheets.pack.margin = 1; }},
      {"a closed image", [&] { close_image(images, b); }},
  };
  // The changes pile up, since nothing is undone between rounds. The first refresh must run and
  // the second must not, which shows that the new state was stored in the key. Closing b comes
  // last and leaves a as the only sprite.
  for (const Change& c : changes) {
    c.apply();
    EXPECT_TRUE(sheets.refresh_pack(images, log)) << c.what;
    EXPECT_FALSE(sheets.refresh_pack(images, log)) << c.what;
  }
  // An id left out stays so once its image is closed.
  EXPECT_TRUE(sheets.excluded.empty());
  sheets.excluded.insert(a);
  close_image(images, a);
  EXPECT_TRUE(sheets.excluded.contains(a));
  // Images outside the "images" group are no sprites.
  const std::uint64_t other = open("t.png", 4, 4);
  // Both a and b are closed by now, so this image is the only one open. It has a result, and only
  // its group keeps it out of the list.
  entry(other).group = "model:1";
  give_result(other, 4, 4);
  EXPECT_TRUE(loose_images(images).empty());
}

TEST_F(SheetsTest, SplitRunsAgainOnlyForNewSettingsOrContent) {
  const std::uint64_t sheet = open("walk.png", 16, 8);
  EXPECT_TRUE(sheets.frames.empty());
  // No split_source is set, so the selected image is the one split.
  images.selection = sheet;
  sheets.split.mode = SplitMode::Grid;
  sheets.split.cellWidth = sheets.split.cellHeight = 4;
  sheets.refresh_split(images);
  // A 16×8 sheet in 4×4 cells gives 4 columns by 2 rows, 8 frames.
  EXPECT_EQ(sheets.frames.size(), 8u);
  EXPECT_TRUE(sheets.split_view.refit);
  // Emptying the frames by hand makes a run visible: they fill again only if the split is computed
  // anew.
  sheets.frames.clear();  // not recomputed while nothing changed
  sheets.refresh_split(images);
  EXPECT_TRUE(sheets.frames.empty());
  sheets.split.cellWidth = 8;
  sheets.refresh_split(images);
  // The cells are now 8×4, so 2 columns by 2 rows.
  EXPECT_EQ(sheets.frames.size(), 4u);
  sheets.frames.clear();
  entry(sheet).source_revision += 1;  // new content
  sheets.refresh_split(images);
  EXPECT_EQ(sheets.frames.size(), 4u);
  // Without a source, the frames and the key are both cleared, so nothing of the old sheet is left
  // to show.
  images.selection.reset();
  sheets.refresh_split(images);
  EXPECT_TRUE(sheets.frames.empty());
  EXPECT_FALSE(sheets.split_key);
}

TEST_F(SheetsTest, SplitOpensEveryPieceAndLeavesTheSheetOutOfThePack) {
  EXPECT_EQ(sheets.run_split(images, codecs, log).error(), "Choose a sheet to split: open one in Images.");
  // 4 × 3 cells of 8 × 8 pixels, every cell opaque.
  const std::uint64_t walk = open("walk.png", 32, 24);
  const std::uint64_t other = open("other.png", 2, 2);
  images.selection = other;
  // An explicit source wins over the selection: other.png is selected, yet walk.png is split.
  sheets.split_source = walk;
  sheets.split.mode = SplitMode::Grid;
  // A cell 64 wide doesn't fit in a sheet 32 wide, so the grid yields no piece and the split
  // reports an error.
  sheets.split.cellWidth = 64;
  EXPECT_EQ(sheets.run_split(images, codecs, log).error(), "No pieces found: change the split settings.");
  sheets.split.cellWidth = sheets.split.cellHeight = 8;
  const core::Result<std::vector<std::uint64_t>> ids = sheets.run_split(images, codecs, log);
  ASSERT_TRUE(ids) << ids.error();
  ASSERT_EQ(ids->size(), 12u);
  EXPECT_EQ(entry(ids->front()).name, "walk_000.png");
  EXPECT_EQ(entry(ids->back()).name, "walk_011.png");
  EXPECT_EQ(entry(ids->back()).group, "images");
  EXPECT_EQ(entry(ids->back()).size.width, 8u);
  // Opening twelve pieces moves neither the selection nor the split source.
  EXPECT_EQ(images.selection, other);
  EXPECT_EQ(sheets.split_source, walk);
  // The sheet would otherwise be packed together with its own pieces.
  EXPECT_TRUE(sheets.excluded.contains(walk));
  EXPECT_EQ(lines_with("Split walk.png into 12 images; the sheet itself is left out of the pack."), 1u);
  // close_image is given only the images, so split_source may still hold the id of walk. An id
  // whose image is gone counts as no choice, and with the selection emptied too, the first error
  // returns.
  close_image(images, walk);
  images.selection.reset();
  EXPECT_EQ(sheets.run_split(images, codecs, log).error(), "Choose a sheet to split: open one in Images.");
}

TEST(SplitPieceNames, StemAndDigits) {
  // The index counts from 0, and the number of digits follows the count, not the index, so the
  // pieces of one sheet have names of equal length. Three digits is the least: 1000 pieces end at
  // 999 and still fit, while 1001 pieces end at 1000 and need four from the first on. A folder is
  // dropped, only the last extension is cut, and a name with no usable stem becomes "sheet".
  struct Case {
    const char* sheet;
    std::size_t index, count;
    const char* piece;
  };
  const Case cases[] = {
      {"walk.png", 0, 12, "walk_000.png"},
      {"walk.png", 11, 12, "walk_011.png"},
      {"walk.png", 999, 1000, "walk_999.png"},
      {"walk.png", 0, 1001, "walk_0000.png"},
      {"walk.png", 1000, 1001, "walk_1000.png"},
      {".png", 0, 2, ".png_000.png"},
      {"a.b.png", 3, 5, "a.b_003.png"},
      {"noext", 0, 1, "noext_000.png"},
      {"", 0, 1, "sheet_000.png"},
      {"..", 0, 1, "sheet_000.png"},
      {"art/walk.png", 0, 1, "walk_000.png"},
  };
  for (const Case& c : cases) EXPECT_EQ(piece_name(piece_stem(c.sheet), c.index, c.count), c.piece) << c.sheet;
}

TEST_F(SheetsTest, PaddedPiecesHaveAClearBorderAndTheirOwnPixels) {
  ASSERT_TRUE(tools::have_pil()) << "python3-pil comes from scripts/install-deps.sh";
  // Two 16 × 16 opaque squares apart on a clear 48 × 16 sheet.
  const std::vector<std::uint8_t> pixels = testing::rgba_image(48, 16, [](std::uint32_t x, std::uint32_t y) {
    // Pixels are written as 0xRRGGBBAA, so the last 0xFF is full opacity.
    if (x < 16) return 0x10203000u | 0xFFu;
    // Red steps by 9 with x and green by 13 with y. Over 16 pixels neither repeats (red runs from
    // 32 to 167, green from 0 to 195), so each pixel of this square has its own colour and a piece
    // shifted by one pixel would not match.
    if (x >= 32) return ((x * 9) & 0xFFu) << 24 | (y * 13 & 0xFFu) << 16 | 0x4000u | 0xFFu;
    return 0u;
  });
  const std::uint64_t sheet = open("s.png", testing::shared(core::encodeRgba8(pixels, 48, 16, 6).value()));
  images.selection = sheet;
  // Two pixels on each side turn a 16×16 square into a 20×20 piece.
  sheets.split.padding = 2;
  const auto ids = sheets.run_split(images, codecs, log);
  ASSERT_TRUE(ids) << ids.error();
  ASSERT_EQ(ids->size(), 2u);
  const auto dir = tools::scratch_dir("sheets_split_padding");
  tools::write_file(dir / "piece.png", *entry(ids->back()).file_bytes);
  tools::write_file(dir / "sheet.png", *entry(sheet).file_bytes);
  // The last piece is the right square, which starts at x 32 in the sheet. Piece pixel (2, 2) is
  // therefore compared with sheet pixel (32 + 2 - 2, 2 - 2) = (32, 0). In the border only alpha is
  // checked.
  const std::string script = R"(
import sys
from PIL import Image
piece = Image.open(sys.argv[1]).convert("RGBA")
sheet = Image.open(sys.argv[2]).convert("RGBA")
assert piece.size == (20, 20), piece.size
px = piece.load()
for y in range(20):
    for x in range(20):
        inside = 2 <= x < 18 and 2 <= y < 18
        if not inside:
            assert px[x, y][3] == 0, (x, y, px[x, y])
        else:
            assert px[x, y] == sheet.getpixel((32 + x - 2, y - 2)), (x, y)
print("ok")
)";
  EXPECT_EQ(python_says(dir, script, (dir / "piece.png").string() + " " + (dir / "sheet.png").string()), "ok\n");
}

TEST_F(SheetsTest, SendingAgainReplacesTheSameSheetImageAndKeepsItsSettings) {
  // Two refusals: before any pack there is nothing to send, and after a failed pack the pack's own
  // error is passed on.
  EXPECT_EQ(sheets.send_to_images(images, codecs, log).error(), "Nothing packed yet.");
  sheets.refresh_pack(images, log);
  EXPECT_EQ(sheets.send_to_images(images, codecs, log).error(), "No sprites to pack: open some images.");
  const std::uint64_t a = open("a.png", 8, 8);
  give_own_pixels(a);
  ASSERT_TRUE(sheets.refresh_pack(images, log));
  const core::Result<std::uint64_t> first = sheets.send_to_images(images, codecs, log);
  ASSERT_TRUE(first) << first.error();
  EXPECT_EQ(entry(*first).name, "sheet.png");
  EXPECT_EQ(entry(*first).group, "sheet");
  EXPECT_EQ(images.selection, *first);
  ASSERT_TRUE(images.sent_sheet);
  EXPECT_EQ(images.sent_sheet->image_id, *first);
  EXPECT_EQ(lines_with("Sent the sheet to Images: 1 sprites in 8×8."), 1u);
  // The sheet is no sprite of its own pack.
  EXPECT_EQ(loose_images(images).size(), 1u);

  // The setting belongs to the group and not to the pack, so a second send must leave it as it is.
  images.groups.at("sheet").settings.output.format = core::OutputFormat::Webp;  // tuned in Images
  const std::uint64_t b = open("b.png", 4, 4);
  give_own_pixels(b);
  ASSERT_TRUE(sheets.refresh_pack(images, log));
  const core::Result<std::uint64_t> second = sheets.send_to_images(images, codecs, log);
  ASSERT_TRUE(second) << second.error();
  // The same id shows that the open image was replaced in place, while its size and the sent
  // entries below follow the new pack.
  EXPECT_EQ(*second, *first);
  EXPECT_EQ(entry(*second).settings.output.format, core::OutputFormat::Webp);
  EXPECT_EQ(entry(*second).size.width, sheets.sheet->width);
  EXPECT_EQ(images.sent_sheet->entries.size(), 2u);

  close_image(images, *first);
  ASSERT_TRUE(images.sent_sheet);  // kept after its image closed
  // The old image is gone, so a new one is opened under another id and sent_sheet is moved to it.
  const core::Result<std::uint64_t> third = sheets.send_to_images(images, codecs, log);
  ASSERT_TRUE(third) << third.error();
  EXPECT_NE(*third, *first);
  EXPECT_EQ(entry(*third).name, "sheet.png");
  EXPECT_EQ(images.sent_sheet->image_id, *third);
}

TEST_F(SheetsTest, ANothingFitsSheetIsNotSentAndOverBudgetSpritesAreNamed) {
  const std::uint64_t big = open("big.png", 40, 40), small = open("small.png", 8, 8);
  give_own_pixels(big);
  give_own_pixels(small);
  // A 40×40 sprite can't fit in 16×16. That is no pack error: the sheet holds the small sprite and
  // lists the big one in left_out.
  sheets.pack.maxSize = 16;
  ASSERT_TRUE(sheets.refresh_pack(images, log));
  ASSERT_TRUE(sheets.sheet);
  ASSERT_EQ(sheets.sheet->left_out.size(), 1u);
  EXPECT_EQ(status_of(big), "over budget — not in the sheet");
  ASSERT_TRUE(sheets.send_to_images(images, codecs, log));
  EXPECT_EQ(lines_with("Sheets: sent without 1 sprite(s) over the budget: big."), 1u);
  // Only the sprite that is too big remains. The pack still gives a sheet, but with nothing
  // placed, and sending it is refused.
  sheets.excluded.insert(small);
  ASSERT_TRUE(sheets.refresh_pack(images, log));
  ASSERT_TRUE(sheets.sheet);
  EXPECT_EQ(sheets.send_to_images(images, codecs, log).error(),
            "No sprite fits in 16×16: raise the max size, or lower the sprites' scale.");
}

TEST_F(SheetsTest, SavingTheSentSheetWritesItsDescriptionBesideIt) {
  ASSERT_TRUE(tools::have_pil()) << "python3-pil comes from scripts/install-deps.sh";
  // Sprites with clear edges, so that their rectangles are trimmed.
  const auto framed = [](std::uint32_t w, std::uint32_t h, std::uint32_t seed) {
    return testing::rgba_image(w, h, [=](std::uint32_t x, std::uint32_t y) {
      // Leaves 2 clear columns on the left, 3 on the right, 1 clear row on top and 2 at the
      // bottom. The margins differ so that swapped offsets show up. For hero, 20×12, the opaque
      // part is x 2 to 16 and y 1 to 9, which is 15×9. Adding to x and y rather than subtracting
      // from w and h keeps the unsigned arithmetic from wrapping.
      const bool inside = x >= 2 && y >= 1 && x + 3 < w && y + 2 < h;
      return inside ? ((x * seed) & 0xFFu) << 24 | ((y * 31 + seed) & 0xFFu) << 16 | 0x8000u | 0xFFu : 0u;
    });
  };
  const auto dir = tools::scratch_dir("sheets_saved_atlas");
  std::vector<std::uint64_t> ids;
  for (auto [name, w, h] : {std::tuple{"hero", 20u, 12u}, std::tuple{"coin", 9u, 9u}, std::tuple{"door", 14u, 30u}}) {
    const std::vector<std::uint8_t> png = core::encodeRgba8(framed(w, h, w * 7), w, h, 6).value();
    // The script reads these files as the reference for each sprite, found by the name given in
    // the description.
    tools::write_file(dir / (std::string(name) + ".png"), png);
    ids.push_back(open(std::string(name) + ".png", testing::shared(png)));
    give_own_pixels(ids.back());
  }
  sheets.pack.padding = 1;
  ASSERT_TRUE(sheets.refresh_pack(images, log));
  ASSERT_TRUE(sheets.send_to_images(images, codecs, log));
  testing::FakeHost host;
  // Saving only asks the host for a file name. Sending has selected the sheet, so the request is
  // for that image, and the reply below must carry the request's id.
  save_selected_image(images, host);
  ASSERT_EQ(host.requests.size(), 1u);
  images.on_save_reply(std::get<dialog::SaveImage>(host.requests[0]).id, std::filesystem::path("/out/atlas.png"), host,
                       log);
  ASSERT_TRUE(host.fs.files.contains("/out/atlas.json"));
  // The fake host keeps its files in memory, so they are written to disk for Python.
  tools::write_file(dir / "atlas.png", host.fs.files.at("/out/atlas.png"));
  tools::write_file(dir / "atlas.json", host.fs.files.at("/out/atlas.json"));
  // Each sprite has four numbers in rects (x, y, width, height in the atlas) and four in trim
  // (offset in the source, then the source's full size). Cropping the source at the trim offset to
  // the rectangle's size must give the atlas pixels. A rectangle as large as its source fails, as
  // nothing was trimmed then.
  const std::string script = R"(
import json, os, sys
from PIL import Image
folder = sys.argv[1]
d = json.load(open(os.path.join(folder, "atlas.json")))
assert d["image"] == "atlas.png", d["image"]
atlas = Image.open(os.path.join(folder, "atlas.png")).convert("RGBA")
assert list(atlas.size) == d["size"], (atlas.size, d["size"])
assert "rot" not in d
for i, name in enumerate(d["names"]):
    x, y, w, h = d["rects"][4 * i: 4 * i + 4]
    assert 0 <= x and 0 <= y and x + w <= atlas.size[0] and y + h <= atlas.size[1], name
    tx, ty, sw, sh = d["trim"][4 * i: 4 * i + 4]
    source = Image.open(os.path.join(folder, name + ".png")).convert("RGBA")
    assert source.size == (sw, sh), (name, source.size)
    assert (w, h) != (sw, sh), name
    want = source.crop((tx, ty, tx + w, ty + h))
    assert list(atlas.crop((x, y, x + w, y + h)).getdata()) == list(want.getdata()), name
print(len(d["names"]))
)";
  // The count is printed because an empty list of names would pass the loop without checking
  // anything.
  EXPECT_EQ(python_says(dir, script, dir.string()), "3\n");
}

TEST(OverflowStrip, SpritesStackedFourPixelsApartBesideTheSheet) {
  std::vector<core::LeftOutSprite> sprites(2);
  // One byte value fills all four channels, so the alpha read below tells which sprite a pixel
  // came from.
  sprites[0] = {"tall", std::vector<std::uint8_t>(10 * 20 * 4, 0xAA), 10, 20};
  sprites[1] = {"wide", std::vector<std::uint8_t>(30 * 5 * 4, 0x55), 30, 5};
  const OverflowStrip strip = make_overflow_strip(sprites);
  EXPECT_EQ(strip.width, 30u);
  // 20 rows, a gap of 4 and 5 rows make 29, so the second sprite starts at row 24. The width is
  // that of the widest sprite.
  EXPECT_EQ(strip.height, 29u);
  ASSERT_EQ(strip.outlines.size(), 2u);
  EXPECT_EQ(strip.outlines[1].y, 24u);
  EXPECT_EQ(strip.outlines[1].label, "wide — over budget");
  const auto at = [&](std::uint32_t x, std::uint32_t y) { return strip.pixels[(std::size_t{y} * 30 + x) * 4 + 3]; };
  EXPECT_EQ(at(9, 19), 0xAA);
  EXPECT_EQ(at(10, 0), 0);  // right of the narrow sprite: clear
  EXPECT_EQ(at(0, 22), 0);  // in the gap
  EXPECT_EQ(at(29, 28), 0x55);
  // With false the pixels are skipped, but the measurements stay the same.
  EXPECT_TRUE(make_overflow_strip(sprites, false).pixels.empty());
  EXPECT_EQ(make_overflow_strip(sprites, false).height, 29u);

  // The distance agrees with a sixteenth of the sheet's width, rounded down: 144 / 16 is 9, 143 /
  // 16 gives 8 and 512 / 16 is 32.
  EXPECT_EQ(overflow_strip_offset(144), 144u + 9u);
  EXPECT_EQ(overflow_strip_offset(143), 143u + 8u);
  EXPECT_EQ(overflow_strip_offset(512), 512u + 32u);
}

}  // namespace
}  // namespace vantolin::ui
