// Tests of the sheet and split commands on a headless App whose pipeline runs inline.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vantolin-core/image/io/png_writer.h"
#include "vantolin-core/image/sheet/description.h"
#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/commands/images/image_commands.h"
#include "vantolin-ui/commands/registry/queue.h"
#include "vantolin-ui/sheets/change_keys.h"
#include "vantolin-ui/shell/workspaces.h"
#include "vantolin-ui/tests/fake_host.h"
#include "vantolin-ui/tests/image_fixtures.h"

namespace vantolin::ui {
namespace {

using testing::rgba_image;

// Drives the sheet and split commands by name through the command queue, against an App with no
// worker threads and a fake host whose files live in memory. Images are opened by writing a PNG
// into that host and running image.import, so their results come into being only as frames are
// stepped. A command that needs no frame is read back straight after queueing, while one that
// waits for images is run over simulated frames until its answer appears. Both the reply text and
// the state left in app.sheets and app.images are then compared. The reply strings are matched to
// the letter, so rewording one breaks its test.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A w × h PNG, transparent except an opaque block of `colour` at (bx, by) of bw × bh.
std::vector<std::uint8_t> block_png(std::uint32_t w, std::uint32_t h, std::uint32_t bx, std::uint32_t by,
                                    std::uint32_t bw, std::uint32_t bh, std::uint32_t colour) {
  // Pixels outside the block are 0, which is fully transparent. The low byte of a colour is its
  // alpha: 0x00ff00ff counts as opaque below.
  const auto pixels = rgba_image(w, h, [&](std::uint32_t x, std::uint32_t y) {
    return x >= bx && x < bx + bw && y >= by && y < by + bh ? colour : 0u;
  });
  return core::encodeRgba8(pixels, w, h, 6).value();
}
std::vector<std::uint8_t> solid_png(std::uint32_t w, std::uint32_t h, std::uint32_t colour) {
  return block_png(w, h, 0, 0, w, h, colour);
}

class SheetCommandsTest : public ::testing::Test {
 protected:
  // Opens the file as image.import does; the pipeline runs on the next frames.
  std::uint64_t import(const std::string& path, std::vector<std::uint8_t> bytes) {
    host.fs.files[path] = std::move(bytes);
    const CommandOutput out = now("image.import", {{"path", path}});
    EXPECT_TRUE(out.ok) << out.text;
    // EXPECT_TRUE does not stop the test, so a failed import still gets here; returning 0 keeps
    // back() from being called on an empty list.
    return app.images.entries.empty() ? 0 : app.images.entries.back().id;
  }
  // A command that answers in the call itself.
  CommandOutput now(std::string_view name, const CommandArgs& args = nlohmann::json::object()) {
    // The answer is picked out by id. Other results taken in the same call are dropped, so a test
    // that needs several answers must call take_finished_commands itself.
    const std::uint64_t id = queue_command_json(app, host, name, args);
    for (const CommandResult& result : take_finished_commands(app))
      if (result.id == id) return result.output;
    ADD_FAILURE() << name << " did not answer at once";
    return {};
  }
  // A command run over frames until it answers; `frames` counts the frames it took.
  CommandOutput run(std::string_view name, const CommandArgs& args = nlohmann::json::object()) {
    const std::uint64_t id = queue_command_json(app, host, name, args);
    // Results are looked at before each frame is stepped, so a command that answers in the call
    // leaves `frames` at 0. The limit of 200 turns a command that never answers into a failure
    // instead of a hang.
    for (frames = 0; frames < 200; ++frames) {
      for (const CommandResult& result : take_finished_commands(app))
        if (result.id == id) return result.output;
      // The clock moves by 0.1 a frame, from 0.1 up to 20.0 at the limit, and starts again at 0.1
      // in each run().
      update_app_state(app, host, FrameInput{.now = (frames + 1) * 0.1});
    }
    ADD_FAILURE() << name << " never answered";
    return {};
  }
  // Splits at every newline and keeps what follows the last one, so "x\ny" gives two lines, text
  // without a newline gives one, and a trailing newline gives an empty last line.
  std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
      out.push_back(text.substr(start, end - start));
    out.push_back(text.substr(start));
    return out;
  }

  // Without workers no image work goes on between calls, so a test decides when a result may
  // appear by stepping frames.
  App app{start_with_workspaces(AppStart{.spawn_workers = false})};
  testing::FakeHost host;
  int frames = 0;
};

TEST_F(SheetCommandsTest, SheetSetClampsTruncatesAndResets) {
  using P = PackSettings;
  // `expect` edits a copy of the starting settings rather than listing a whole result, so each
  // case also checks that the fields it does not name stay untouched.
  struct Case {
    nlohmann::json args;
    std::function<void(P&)> expect;  // the change from the settings before the call
  };
  // Numbers are clamped to the field's range and whole-number fields then drop the fraction: 300.9
  // becomes 300, while scale keeps 37.5. An infinity lands on the end of the range, so a margin of
  // -kInf becomes 0. In the last case the reset comes before the other arguments, otherwise the
  // 4096 given beside it would be lost.
  const Case cases[] = {
      {{{"maxSize", 0}}, [](P& p) { p.maxSize = 1; }},
      {{{"maxSize", 100000}}, [](P& p) { p.maxSize = 16384; }},
      {{{"maxSize", 300.9}}, [](P& p) { p.maxSize = 300; }},
      {{{"maxSize", kNaN}}, [](P&) {}},  // NaN leaves an integer field as it was
      {{{"padding", 100}, {"margin", -kInf}, {"extrude", 33}},
       [](P& p) { p.padding = 64, p.margin = 0, p.extrude = 32; }},
      {{{"scale", 0.5}}, [](P& p) { p.scale = 1; }},
      {{{"scale", 2500}}, [](P& p) { p.scale = 1000; }},
      {{{"scale", 37.5}}, [](P& p) { p.scale = 37.5; }},  // a float, not truncated
      {{{"alphaThreshold", 255}, {"spriteMax", 20000}}, [](P& p) { p.alphaThreshold = 254, p.spriteMax = 16384; }},
      {{{"powerOfTwo", true}, {"square", true}, {"rotate90", true}, {"trim", false}, {"rotateFree", true}},
       [](P& p) { p.powerOfTwo = p.square = p.rotate90 = p.rotateFree = true, p.trim = false; }},
      {{{"reset", false}}, [](P&) {}},
      {{{"reset", true}, {"maxSize", 4096}}, [](P& p) { p = P{}, p.maxSize = 4096; }},
  };
  for (const Case& c : cases) {
    // Start from settings away from the defaults, so that a reset shows.
    app.sheets.pack = P{.maxSize = 512, .margin = 3, .trim = false, .scale = 50};
    P expected = app.sheets.pack;
    c.expect(expected);
    const CommandOutput out = now("sheet.set", c.args);
    // The reply is the same whether a value was clamped, ignored or taken as given, so only the
    // comparison of the settings shows what happened.
    EXPECT_EQ(out.text, "Sheet settings set. sheet.info packs and shows the sheet.") << c.args.dump();
    EXPECT_EQ(app.sheets.pack, expected) << c.args.dump();
  }
  // Values of other JSON types (an MCP caller's, past the queue's checks) count as absent.
  const PackSettings before = app.sheets.pack;
  // Calls the handler directly, since the point is what it does with types the queue would refuse.
  // The settings still hold maxSize 4096 from the last case, so a string taken as a reset or as
  // the number 64 would show.
  sheet_set_command(app, host, {{"reset", "true"}, {"trim", "no"}, {"maxSize", "64"}});
  EXPECT_EQ(app.sheets.pack, before);
}

TEST_F(SheetCommandsTest, SplitSetClampsEachField) {
  using S = SplitSettings;
  struct Case {
    nlohmann::json args;
    std::function<void(S&)> expect;
  };
  // Offsets and cell sizes end at 16384 but spacings at 4096, so 20000 and 4097 are cut to
  // different ends. The "grid" case starts from Grid already; it shows that the word is recognised
  // and does not fall through to Regions, as unknown words do.
  const Case cases[] = {
      {{{"cellWidth", 0}, {"cellHeight", 99999}}, [](S& s) { s.cellWidth = 1, s.cellHeight = 16384; }},
      {{{"gap", 5000}, {"minSize", 9000}, {"padding", -3}},
       [](S& s) { s.gap = 4096, s.minSize = 8192, s.padding = 0; }},
      {{{"offsetX", 20000}, {"offsetY", 7.9}, {"spacingX", 4097}, {"spacingY", kInf}},
       [](S& s) { s.offsetX = 16384, s.offsetY = 7, s.spacingX = 4096, s.spacingY = 4096; }},
      {{{"alphaThreshold", 300}, {"skipEmpty", false}, {"trim", true}},
       [](S& s) { s.alphaThreshold = 254, s.skipEmpty = false, s.trim = true; }},
      {{{"mode", "grid"}}, [](S& s) { s.mode = SplitMode::Grid; }},
      {{{"mode", "regions"}}, [](S& s) { s.mode = SplitMode::Regions; }},
      {{{"cellWidth", kNaN}, {"gap", kNaN}}, [](S&) {}},
  };
  for (const Case& c : cases) {
    // A cellWidth of 10 and a gap of 2 lie inside their ranges, so a NaN written as 0 or as an end
    // of the range would not go unnoticed.
    app.sheets.split = S{.mode = SplitMode::Grid, .cellWidth = 10, .gap = 2};
    S expected = app.sheets.split;
    c.expect(expected);
    EXPECT_EQ(now("split.set", c.args).text, "Split settings set. split.info shows the pieces.");
    EXPECT_EQ(app.sheets.split, expected) << c.args.dump();
  }
  // The mode is put to Grid first, so that ending in Regions can only come from the call.
  app.sheets.split.mode = SplitMode::Grid;
  split_set_command(app, host, {{"mode", "anything"}});  // a word outside the choices is regions
  EXPECT_EQ(app.sheets.split.mode, SplitMode::Regions);
}

TEST_F(SheetCommandsTest, IncludeAndModeAnswer) {
  const std::uint64_t a = import("/in/a.png", solid_png(4, 4, 0xff0000ff));
  CommandOutput out = now("sheet.include", {{"target", "a.png"}, {"included", false}});
  EXPECT_EQ(out.text, "a.png is left out of the sheet.");
  // The set holds image ids, not names.
  EXPECT_TRUE(app.sheets.excluded.contains(a));
  out = now("sheet.include", {{"target", "1"}});  // no `included`: back in
  EXPECT_EQ(out.text, "a.png is in the sheet.");
  EXPECT_FALSE(app.sheets.excluded.contains(a));
  // A target that matches nothing must fail without adding an entry to the excluded set.
  out = now("sheet.include", {{"target", "b.png"}, {"included", false}});
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(out.text, "sheet.include: no image matching \"b.png\"");
  EXPECT_TRUE(app.sheets.excluded.empty());
  // Refused before the handler without its target.
  EXPECT_FALSE(now("sheet.include").ok);

  EXPECT_FALSE(now("sheet.mode").ok);  // refused without its one argument
  // The refused call must not have switched the workspace, which an accepted sheet.mode does.
  EXPECT_EQ(app.workspace, Workspace::Images);
  EXPECT_EQ(now("sheet.mode", {{"mode", "split"}}).text, "Sheets: split.");
  EXPECT_EQ(app.sheets.mode, SheetsMode::Split);
  // Going back to Images first shows that the second sheet.mode opens Sheets by itself, and not
  // only the first one.
  app.workspace = Workspace::Images;
  EXPECT_EQ(now("sheet.mode", {{"mode", "pack"}}).text, "Sheets: pack.");
  EXPECT_EQ(app.sheets.mode, SheetsMode::Pack);
  EXPECT_EQ(app.workspace, Workspace::Sheets);
}

TEST_F(SheetCommandsTest, InfoWaitsForImagesThenReportsTheSheet) {
  // An 8×8 picture whose opaque part is the 4×3 block at (2,1): trimmed to it.
  import("/in/a.png", block_png(8, 8, 2, 1, 4, 3, 0x00ff00ff));
  const CommandOutput out = run("sheet.info");
  EXPECT_GT(frames, 0) << "answered before Images had made the result";
  ASSERT_TRUE(out.ok) << out.text;
  ASSERT_TRUE(app.sheets.sheet);
  // The expected data is written again from the sheet the app holds, under the same file name as
  // the command uses, so the byte count and the last line follow the writer instead of a copied
  // string. It has to be a single line, because lines() would otherwise split it.
  const std::string json = core::write_sheet_json("sheet.png", *app.sheets.sheet);
  // With no margin or padding the sheet is just the trimmed sprite, 4×3 at 0,0. "trim 2,1 of 8×8"
  // says where that piece sat in the picture before trimming.
  EXPECT_EQ(lines(out.text),
            (std::vector<std::string>{
                "sheet: 4×3, 1 frames — max 2048, margin 0, padding 0, extrude 0, quarter turns false, "
                "trim true (α ≤ 0), scale 100%, sprite max any, smallest footprint false",
                "data: " + std::to_string(json.size()) + " bytes",
                "  a at 0,0 4×3, trim 2,1 of 8×8",
                json,
            }));
}

TEST_F(SheetCommandsTest, AnImagesOperationWaitingHoldsThePack) {
  import("/in/a.png", solid_png(4, 4, 0xff0000ff));
  // Finishes the image first, so that the operations set below are the only thing left for
  // sheet.info to wait for.
  run("app.wait");
  const std::uint64_t image = app.images.entries[0].id;
  // Each later call runs the queue again; the pending sheet.info holds everything behind it.
  app.images.pending_channel_op = SplitChannelsOp{image};
  // No frame is stepped from here on, so a pending operation stays until the test clears it.
  const std::uint64_t info = queue_command_json(app, host, "sheet.info", nlohmann::json::object());
  EXPECT_TRUE(take_finished_commands(app).empty());
  app.images.pending_channel_op.reset();
  app.images.pending_hdr_convert = std::pair<std::uint64_t, float>{image, 0.0f};
  // sheet.set answers at once when nothing is ahead of it. Here it must wait behind sheet.info,
  // which keeps commands in the order they were queued and keeps the new padding out of the
  // earlier pack.
  queue_command_json(app, host, "sheet.set", {{"padding", 1}});
  EXPECT_TRUE(take_finished_commands(app).empty());
  app.images.pending_hdr_convert.reset();
  queue_command_json(app, host, "sheet.set", {{"padding", 0}});
  const auto results = take_finished_commands(app);
  // With both operations cleared, one run of the queue answers all three commands, the oldest
  // first. The size is asserted because results[0] is read next.
  ASSERT_EQ(results.size(), 3u);
  EXPECT_EQ(results[0].id, info);
  EXPECT_TRUE(results[0].output.ok) << results[0].output.text;
}

TEST_F(SheetCommandsTest, InfoNamesSettingsTurnsAndSpritesOverBudget) {
  import("/in/a.png", solid_png(8, 4, 0xff0000ff));
  import("/in/b.png", solid_png(8, 4, 0x0000ffff));
  import("/in/c.png", solid_png(9, 2, 0x00ff00ff));  // wider than the sheet may be
  // The two 8×4 sprites fill the 8×8 limit exactly when stacked, and that size is already square
  // and a power of two, so neither option enlarges it.
  now("sheet.set", {{"maxSize", 8},
                    {"powerOfTwo", true},
                    {"square", true},
                    {"trim", false},
                    {"spriteMax", 8},
                    {"alphaThreshold", 9},
                    {"scale", 100}});
  const CommandOutput out = run("sheet.info");
  ASSERT_TRUE(out.ok) << out.text;
  const std::vector<std::string> got = lines(out.text);
  // Six lines are needed by the indexes below: the settings, the data size, two sprites, the
  // over-budget line and the data itself.
  ASSERT_GE(got.size(), 6u) << out.text;
  EXPECT_EQ(
      got[0],
      "sheet: 8×8, 2 frames — max 8 (power of two) (square), margin 0, padding 0, extrude 0, quarter turns false, "
      "trim false (α ≤ 9), scale 100%, sprite max 8, smallest footprint false");
  // Trimming off: every sprite line still ends with its trim piece.
  EXPECT_EQ(got[2].substr(0, 7), "  a at ");
  EXPECT_TRUE(got[2].ends_with(" 8×4, trim 0,0 of 8×4")) << got[2];
  EXPECT_TRUE(got[3].ends_with(" 8×4, trim 0,0 of 8×4")) << got[3];
  EXPECT_EQ(got[4], "over budget (1): c — not in the sheet or its data");
  EXPECT_EQ(got[5].substr(0, 22), "{\"image\":\"sheet.png\",\"");
  // The quotes are part of the search, so a letter c inside some other word of the data does not
  // count.
  EXPECT_EQ(got[5].find("\"c\""), std::string::npos) << "the left-out sprite is not in the data";
}

TEST_F(SheetCommandsTest, InfoMarksTurnedSprites) {
  import("/in/tall.png", solid_png(2, 6, 0xff00ffff));
  import("/in/wide.png", solid_png(6, 2, 0xffff00ff));
  // Unturned, the 2×6 sprite leaves only 4 columns free and the 6×2 one needs 6. With one turned,
  // they stand side by side and take 4 of the 6 columns.
  now("sheet.set", {{"rotate90", true}, {"maxSize", 6}, {"square", true}});
  const CommandOutput out = run("sheet.info");
  ASSERT_TRUE(out.ok) << out.text;
  ASSERT_TRUE(app.sheets.sheet);
  std::size_t turned = 0;
  // `turned` is added as 0 or 1. Which of the two is turned is left to the packer, so only the
  // count is checked.
  for (const core::PlacedSprite& sprite : app.sheets.sheet->placed) turned += sprite.turned;
  ASSERT_EQ(turned, 1u) << out.text;  // one of the two is stored turned to share the 6×6 sheet
  std::size_t marked = 0;
  for (const std::string& line : lines(out.text))
    marked += line.find(", stored turned, trim 0,0 of ") != std::string::npos;
  EXPECT_EQ(marked, 1u) << out.text;
}

TEST_F(SheetCommandsTest, InfoFailuresAndNothingPacked) {
  CommandOutput out = run("sheet.info");  // nothing open: the workspace's own failure
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(out.text, "sheet.info: Sprite sheet: No sprites to pack: open some images.");

  import("/in/a.png", solid_png(4, 4, 0xff0000ff));
  // The margin is taken from both sides: 16 - 2 × 8 leaves 0 pixels for sprites.
  now("sheet.set", {{"maxSize", 16}, {"margin", 8}});
  out = run("sheet.info");
  EXPECT_EQ(out.text, "sheet.info: Sprite sheet: A margin of 8 leaves no room in 16×16.");

  // Neither a sheet nor an error held: the settings were looked at and nothing came of them.
  app.sheets.pack_error.reset();
  // Storing the key of the present settings and images makes the pack count as up to date, so
  // sheet.info does not pack again and bring the error back. The reply is then a success with a
  // message, not a failure.
  app.sheets.pack_key = pack_change_key(app.sheets, app.images);
  out = run("sheet.info");
  EXPECT_TRUE(out.ok);
  EXPECT_EQ(out.text, "Nothing to pack: open images in Images.");
}

TEST_F(SheetCommandsTest, SendOpensTheSheetAndSendingAgainKeepsItsImage) {
  EXPECT_EQ(run("sheet.send").text, "sheet.send: No sprites to pack: open some images.");
  import("/in/a.png", solid_png(4, 4, 0xff0000ff));
  import("/in/b.png", solid_png(4, 4, 0x0000ffff));
  const CommandOutput out = run("sheet.send");
  ASSERT_TRUE(out.ok) << out.text;
  const ImageEntry& sheet = app.images.entries.back();
  EXPECT_EQ(sheet.name, "sheet.png");
  EXPECT_EQ(out.text, "Sent the sheet to Images as img" + std::to_string(sheet.id) +
                          ". Call app.wait before reading its result.");
  EXPECT_EQ(app.images.selection, sheet.id);
  // The id is copied because `sheet` refers into the entries, which the second send may change.
  const std::uint64_t first = sheet.id;
  // A new padding makes the second send carry a different pack, so keeping the id means that the
  // same image was given new contents.
  now("sheet.set", {{"padding", 2}});
  EXPECT_EQ(run("sheet.send").text,
            "Sent the sheet to Images as img" + std::to_string(first) + ". Call app.wait before reading its result.");
  // The two imported images and one sheet; a second sheet would make four.
  EXPECT_EQ(app.images.entries.size(), 3u);
}

TEST_F(SheetCommandsTest, SplitInfoAndRun) {
  EXPECT_EQ(now("split.info").text, "split.info: No sheet to split: open one in Images.");
  // Three opaque pieces in a row on transparency: a 4×4, a 2×3 and a 5×2.
  const auto pixels = rgba_image(20, 6, [](std::uint32_t x, std::uint32_t y) -> std::uint32_t {
    // Three empty columns lie between neighbouring pieces, 4 to 6 and 9 to 11. The expected count
    // relies on the default split settings not joining pieces that far apart.
    if (x < 4 && y < 4) return 0xff0000ff;
    if (x >= 7 && x < 9 && y >= 1 && y < 4) return 0x00ff00ff;
    if (x >= 12 && x < 17 && y >= 4) return 0x0000ffff;
    return 0;
  });
  const std::uint64_t sheet = import("/in/s.png", core::encodeRgba8(pixels, 20, 6, 6).value());
  import("/in/other.png", solid_png(2, 2, 0xffffffff));
  app.images.selection = app.images.entries.back().id;  // not the sheet: the target names it

  EXPECT_EQ(now("split.info", {{"target", "nope"}}).text, "split.info: no image matching \"nope\"");
  // A target that is not found must not be remembered as the source.
  EXPECT_FALSE(app.sheets.split_source);
  CommandOutput out = now("split.info", {{"target", "s.png"}});
  EXPECT_EQ(out.text, "s.png: 3 piece(s)\n  000  4×4 at 0,0\n  001  2×3 at 7,1\n  002  5×2 at 12,4");
  EXPECT_EQ(app.sheets.split_source, sheet);

  out = now("split.run");  // the source chosen before stays
  ASSERT_TRUE(out.ok) << out.text;
  // Two imported images and three pieces. The pieces are added at the end, so they are entries 2
  // to 4.
  ASSERT_EQ(app.images.entries.size(), 5u);
  std::string ids;
  for (std::size_t i = 2; i < 5; ++i) ids += (i > 2 ? ", img" : "img") + std::to_string(app.images.entries[i].id);
  EXPECT_EQ(out.text, "Opened 3 piece(s): " + ids + ".");
  // Entry 3 is the second piece, the 2×3 one. Its size is known without stepping a frame.
  EXPECT_EQ(app.images.entries[3].size.width, 2u);
  // Splitting leaves the source out of the sheet, so a later pack does not hold both the picture
  // and its pieces.
  EXPECT_TRUE(app.sheets.excluded.contains(sheet));

  // The 5×2 piece stays although its height is under 5, so the limit is not asked of both sides.
  // The pieces left are numbered from 000 again.
  now("split.set", {{"minSize", 5}});  // only the 5×2 piece is as wide
  EXPECT_EQ(now("split.info").text, "s.png: 1 piece(s)\n  000  5×2 at 12,4");
  now("split.set", {{"minSize", 100}});
  EXPECT_EQ(now("split.run").text, "split.run: No pieces found: change the split settings.");
}

}  // namespace
}  // namespace vantolin::ui
