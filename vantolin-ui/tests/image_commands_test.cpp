// Tests of the image list and info commands on a headless App, called as the script and MCP call them.
#include "vantolin-ui/commands/images/image_commands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/number_text.h"
#include "vantolin-core/image/io/hdr.h"
#include "vantolin-core/image/io/png_writer.h"
#include "vantolin-core/tests/interop_tools.h"
#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/commands/registry/image_summaries.h"
#include "vantolin-ui/commands/registry/image_target.h"
#include "vantolin-ui/commands/registry/queue.h"
#include "vantolin-ui/commands/registry/settings_edits.h"
#include "vantolin-ui/commands/shell/table.h"
#include "vantolin-ui/images/status.h"
#include "vantolin-ui/shell/workspaces.h"
#include "vantolin-ui/tests/command_rig.h"
#include "vantolin-ui/tests/fake_host.h"
#include "vantolin-ui/tests/image_fixtures.h"

namespace vantolin::ui {
namespace {

// Runs the image commands on a headless App and compares their answers word for word. The rig's
// helpers act on the shared `app` and `host`: text() gives a command's answer, now() also whether
// it succeeded, and import() opens bytes under a path. State builds up within a test, so the ids
// and list positions expected later depend on the imports and removals before them. Some tests
// call the describing and parsing functions directly, and the last ones compare answers with what
// Pillow, ImageMagick and pngcheck say of the same files.
class ImageCommandsTest : public testing::CommandRig {};

// --- naming an image ---

TEST_F(ImageCommandsTest, TargetsByIdTextNameAndPosition) {
  // Entries are put straight into the list, as naming an image needs no file. Selecting the second
  // one lets a fall-back to the selection be told from position 1.
  app.images.entries.push_back(ImageEntry{.id = 1, .name = "a.png"});
  app.images.entries.push_back(ImageEntry{.id = 2, .name = "b.png"});
  app.images.selection = 2;
  const std::string out_of_range_tail = " out of range (1–2)";
  // `expected` holds an id when the target must resolve and the exact error text when it must not.
  struct Case {
    std::optional<std::string_view> target;
    std::variant<std::uint64_t, std::string> expected;
  };
  // An absent or empty target means the selection. Plain digits are a position counted from 1,
  // leading zeros allowed; names ignore case, but the "img" of an id does not. A sign or a space
  // stops the text from being a position, so it is looked up as a name. Digits too long for 64
  // bits must still give the range error: 18446744073709551616 is 2^64 and would wrap to 0.
  const Case cases[] = {
      {std::nullopt, 2u},
      {"", 2u},
      {"img1", 1u},
      {"1", 1u},
      {"01", 1u},
      {"A.PNG", 1u},
      {"a.png", 1u},
      {"img2", 2u},
      {"IMG1", "no image matching \"IMG1\""},
      {"+1", "no image matching \"+1\""},
      {" 1", "no image matching \" 1\""},
      {" ", "no image matching \" \""},
      {"0", "image index 0" + out_of_range_tail},
      {"3", "image index 3" + out_of_range_tail},
      {"1234567890123456789012345", "image index 1234567890123456789012345" + out_of_range_tail},
      {"18446744073709551616", "image index 18446744073709551616" + out_of_range_tail},
  };
  for (const Case& c : cases) {
    const core::Result<std::uint64_t> got = resolve_image_target(app.images, c.target);
    const std::string label(c.target.value_or("(none)"));
    if (const auto* id = std::get_if<std::uint64_t>(&c.expected)) {
      // This must stop the test on failure, because the next line reads the value.
      ASSERT_TRUE(got.ok()) << label << ": " << got.error();
      EXPECT_EQ(*got, *id) << label;
    } else {
      ASSERT_FALSE(got.ok()) << label;
      EXPECT_EQ(got.error(), std::get<std::string>(c.expected)) << label;
    }
  }
  // A target that is not a JSON string counts as absent: the selection.
  EXPECT_EQ(target_arg({{"target", 1}}), std::nullopt);
  // Had the JSON number been read as a position, this would give image 1 instead of the selected
  // 2.
  EXPECT_EQ(*resolve_image_target(app.images, target_arg({{"target", 1}})), 2u);

  app.images.selection.reset();
  EXPECT_EQ(resolve_image_target(app.images, std::nullopt).error(), "no image selected — specify one by name or index");
  // With no images the range reads 1–0, since its upper end is the image count.
  app.images.entries.clear();
  EXPECT_EQ(resolve_image_target(app.images, "1").error(), "image index 1 out of range (1–0)");
}

TEST_F(ImageCommandsTest, ANameTwoImagesShareIsAmbiguousButTheirIdsAndPositionsReachThem) {
  // The ids 5, 9 and 12 differ from the positions 1 to 3, so mixing the two up would show.
  app.images.entries.push_back(ImageEntry{.id = 5, .name = "sprite.png"});
  app.images.entries.push_back(ImageEntry{.id = 9, .name = "Sprite.PNG"});
  app.images.entries.push_back(ImageEntry{.id = 12, .name = "ÉTÉ.png"});
  EXPECT_EQ(resolve_image_target(app.images, "sprite.png").error(),
            "image name \"sprite.png\" is ambiguous — use an index or id");
  EXPECT_EQ(*resolve_image_target(app.images, "img9"), 9u);
  EXPECT_EQ(*resolve_image_target(app.images, "2"), 9u);
  EXPECT_EQ(*resolve_image_target(app.images, "1"), 5u);
  // Lower-cased beyond ASCII.
  EXPECT_EQ(*resolve_image_target(app.images, "été.PNG"), 12u);
  // An id text wins over an equal name.
  app.images.entries.push_back(ImageEntry{.id = 13, .name = "img5"});
  EXPECT_EQ(*resolve_image_target(app.images, "img5"), 5u);
}

// --- the image list ---

// What the reader warned of while it read the file comes with the answer, not only in the log.
TEST_F(ImageCommandsTest, AnImportAnswersWithTheReadersWarnings) {
  host.fs.files["/w/damaged.png"] = *testing::png_with_bad_checksum(4, 4);
  host.fs.files["/w/fine.png"] = *testing::png_file(4, 4);
  const std::string warning = std::string("\n  warning: ") + testing::kBadChecksumWarning;
  // The cases run in order on one App. The damaged file is opened twice and takes img1 and img2,
  // which is why the fine one becomes img3.
  const struct {
    const char* command;
    const char* path;
    std::string answer;
  } cases[] = {
      {"image.import", "/w/damaged.png", "Loaded damaged.png as img1." + warning},
      {"app.import", "/w/damaged.png", "Opened damaged.png. The Images workspace is showing." + warning},
      {"image.import", "/w/fine.png", "Loaded fine.png as img3."},
      {"app.import", "/w/fine.png", "Opened fine.png. The Images workspace is showing."},
  };
  for (const auto& c : cases) {
    const CommandOutput out = now(c.command, {{"path", c.path}});
    EXPECT_TRUE(out.ok) << c.command;
    EXPECT_EQ(out.text, c.answer) << c.command;
  }
  // The window's log keeps its own warning line too.
  const std::string logged = std::string("damaged.png: ") + testing::kBadChecksumWarning;
  // Two of the four imports read the damaged file, and each leaves one line.
  EXPECT_EQ(std::count_if(app.log.begin(), app.log.end(), [&](const core::LogEntry& e) { return e.text == logged; }),
            2);
}

TEST_F(ImageCommandsTest, ImportListSelectAndRemove) {
  const SharedBytes a = testing::png_file(2, 2);
  EXPECT_EQ(import("/w/a.png", a), "Loaded a.png as img1.");
  EXPECT_EQ(import("/w/b.png", testing::png_file(4, 3)), "Loaded b.png as img2.");
  EXPECT_EQ(import("/w/c.png", testing::png_file(5, 5)), "Loaded c.png as img3.");
  const std::string a_size = core::format_byte_size(a->size());

  // No line has a star yet: these imports leave nothing selected.
  EXPECT_EQ(text("image.list"), "  1. a.png — PNG 2×2, " + a_size + "\n  2. b.png — PNG 4×3, " +
                                    core::format_byte_size(testing::png_file(4, 3)->size()) +
                                    "\n  3. c.png — PNG 5×5, " +
                                    core::format_byte_size(testing::png_file(5, 5)->size()));
  EXPECT_EQ(text("image.select", {{"target", "B.PNG"}}), "Selected b.png.");
  const std::string listed = text("image.list");
  // The inner find stops at the first line break and the outer one at the second, so this compares
  // the first two lines.
  EXPECT_EQ(listed.substr(0, listed.find('\n', listed.find('\n') + 1)),
            "  1. a.png — PNG 2×2, " + a_size + "\n* 2. b.png — PNG 4×3, " +
                core::format_byte_size(testing::png_file(4, 3)->size()));
  EXPECT_EQ(std::count(listed.begin(), listed.end(), '*'), 1);
  // An empty target keeps the selection and reports it.
  EXPECT_EQ(text("image.select", {{"target", ""}}), "Selected b.png.");

  // Removing the selected image moves the selection to a.png, the one before it, and c.png moves
  // up to position 2.
  EXPECT_EQ(text("image.remove", {{"target", "img2"}}), "Removed b.png.");
  EXPECT_EQ(app.images.selection, 1u);
  EXPECT_EQ(text("image.list").substr(0, 2), "* ");
  EXPECT_NE(text("image.list").find("  2. c.png"), std::string::npos);
  EXPECT_EQ(text("image.remove", {{"target", "1"}}), "Removed a.png.");
  // The same position now reaches c.png, because removing a.png moved it to the front. Positions
  // shift on removal; ids do not.
  EXPECT_EQ(text("image.remove", {{"target", "1"}}), "Removed c.png.");
  EXPECT_EQ(app.images.selection, std::nullopt);
  EXPECT_EQ(text("image.list"), "No images loaded.");
  const CommandOutput info = now("image.info");
  EXPECT_FALSE(info.ok);
  // A failing command puts its own name before the reason.
  EXPECT_EQ(info.text, "image.info: no image selected — specify one by name or index");
}

// A Radiance HDR or OpenEXR file is shown through an 8-bit PNG view, but the loaded line, the list,
// image.info and the status line give the file's own format and size.
TEST_F(ImageCommandsTest, FloatSourcesAreListedAsTheirOwnFiles) {
  auto codecs = std::make_shared<testing::LossyFakeCodecs>();
  core::HdrImage picture{std::vector<float>(64 * 32 * 4, 0.5f), 64, 32};
  // The fake codec gets the picture to hand out for OpenEXR, so the test needs no real encoder for
  // that format.
  codecs->exr_image = picture;
  app.codecs = codecs;
  std::vector<std::uint8_t> hdr = core::write_hdr(picture);
  std::vector<std::uint8_t> exr{0x76, 0x2F, 0x31, 0x01};
  // Filler bytes bring the file to 40000, a size that can be told from that of the PNG view made
  // for it.
  exr.resize(40000, 7);
  const struct {
    const char* name;
    const std::vector<std::uint8_t>& bytes;
    const char* format;
  } cases[] = {{"pano.hdr", hdr, "Radiance HDR"}, {"pano.exr", exr, "OpenEXR"}};
  for (const auto& c : cases) {
    // Without a fresh start the second format would add to the first one's entry, and the count of
    // one below would fail.
    fresh();
    app.log.clear();
    import(std::string("/w/") + c.name, testing::shared(c.bytes));
    const std::string size = core::format_byte_size(c.bytes.size());
    ASSERT_EQ(app.images.entries.size(), 1u);
    // If the two sizes were equal, the checks below could not tell whether the file or its view is
    // being described.
    ASSERT_NE(app.images.entries[0].file_bytes->size(), c.bytes.size()) << "the view is not the file";
    // The star in the list, image.info without a target and the active status line all depend on
    // this selection.
    app.images.selection = app.images.entries[0].id;
    bool loaded = false;
    for (const core::LogEntry& entry : app.log)
      loaded = loaded || entry.text == std::string("Loaded ") + c.name + " — 64×32, " + size + ".";
    EXPECT_TRUE(loaded) << c.name;
    EXPECT_EQ(text("image.list"), std::string("* 1. ") + c.name + " — " + c.format + " 64×32, " + size);
    const std::string info = text("image.info");
    EXPECT_NE(info.find("\n  64×32, " + size + " on disk\n"), std::string::npos) << info;
    std::vector<std::string> status;
    images_status_lines(app.images, status);
    EXPECT_EQ(status.back(), std::string("active:  ") + c.name + " — 64×32, " + size);
  }
}
TEST_F(ImageCommandsTest, ImportFailures) {
  host.fs.files["/w/notes.txt"] = {'h', 'i', '\n'};
  CommandOutput out = now("image.import", {{"path", "/w/notes.txt"}});
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(out.text,
            "image.import: Could not import /w/notes.txt: notes.txt is not an image this tool reads — PNG, "
            "TGA, JPEG, WebP or ZORB.");
  // A file that decodes badly: the console line names it, the answer gives the decoder's reason.
  std::vector<std::uint8_t> cut = *testing::png_file(8, 8);
  // The PNG signature takes 8 bytes and the header chunk 25, so 40 bytes keep the header and 7
  // bytes of the next chunk: the file is still known as a PNG but cannot be decoded.
  cut.resize(40);
  host.fs.files["/w/cut.png"] = cut;
  out = now("image.import", {{"path", "/w/cut.png"}});
  EXPECT_FALSE(out.ok);
  ASSERT_FALSE(app.log.empty());
  const std::string line = app.log.entries().back().text;
  ASSERT_TRUE(line.starts_with("cut.png: ")) << line;
  // "cut.png: " is 9 characters long; what follows is the decoder's reason. The answer must repeat
  // it and end in a full stop, whether or not the log line does.
  std::string why = line.substr(9);
  if (!why.ends_with('.')) why += '.';
  EXPECT_EQ(out.text, "image.import: Could not import /w/cut.png: " + why);
  out = now("image.import", {{"path", "/w/missing.png"}});
  EXPECT_FALSE(out.ok);
  // A file that cannot be read at all gives the host's own message, without the "Could not import"
  // wording used for bad contents.
  EXPECT_EQ(out.text, "image.import: No such file or directory");
  EXPECT_TRUE(app.images.entries.empty());
  EXPECT_EQ(app.images.next_image_id, 1u) << "a failed import uses up no id";
}

TEST_F(ImageCommandsTest, ImportFromAnArchive) {
  // A path inside an archive is read from it; the name is the path's last component.
  ASSERT_TRUE(host.write_file("/w/pack.zip/art/tree.png", *testing::png_file(6, 2)).ok());
  EXPECT_EQ(text("image.import", {{"path", "/w/pack.zip/art/tree.png"}}), "Loaded tree.png as img1.");
  // Trailing "/" and "." steps are not the name.
  host.fs.files["/w/y.png"] = *testing::png_file(2, 2);
  EXPECT_EQ(text("image.import", {{"path", "/w/y.png/./"}}), "Loaded y.png as img2.");
  // The size listed is that of the picture's own bytes, not of the archive holding it.
  EXPECT_EQ(text("image.list").substr(0, text("image.list").find('\n')),
            "  1. tree.png — PNG 6×2, " + core::format_byte_size(testing::png_file(6, 2)->size()));
}

TEST_F(ImageCommandsTest, InfoDescribesTheSourceAndItsIgnoredColourChunks) {
  import("/w/a.png", testing::png_file(2, 2));
  // The test edits the entry through this reference, which stays valid as long as nothing is added
  // to or removed from the list.
  ImageEntry& entry = app.images.entries.front();
  // The head is built from the entry's own data, so this test fixes the layout of the answer and
  // not the fixture's byte count. The checks below must find it unchanged, with at most a colour
  // line after it.
  const std::string head = "a.png  [img1]\n  2×2, " + core::format_byte_size(entry.file_bytes->size()) +
                           " on disk\n  source: " + core::describe_source_image(entry.source_info);
  EXPECT_EQ(text("image.info", {{"target", "img1"}}), head);
  entry.source_info.warnings = {"16-bit samples were truncated to 8-bit — this tool works in 8-bit sRGB."};
  EXPECT_EQ(text("image.info", {{"target", "1"}}), head) << "logged at opening, not a colour chunk";
  entry.source_info.colour_chunks = {"gAMA", "iCCP"};
  EXPECT_EQ(text("image.info", {{"target", "1"}}),
            head +
                "\n  colour: ignored gAMA, iCCP — every image is treated as sRGB, whatever colour space its file "
                "declares");
  // No entry has the id 7. A selection pointing at nothing gives a different error from having no
  // selection, and selecting another image still works afterwards.
  app.images.selection = 7;
  const CommandOutput gone = now("image.info");
  EXPECT_FALSE(gone.ok);
  EXPECT_EQ(gone.text, "image.info: no such image");
  EXPECT_EQ(text("image.select", {{"target", "img1"}}), "Selected a.png.");
}

TEST_F(ImageCommandsTest, InfoGivesBothWebpSizesOfAResultEncodedBothWays) {
  import("/w/a.png", testing::png_file(2, 2));
  ImageEntry& entry = app.images.entries.front();
  // Taken before there is a result, so whatever follows it later comes from the result.
  const std::string head = text("image.info", {{"target", "img1"}});
  struct Case {
    std::optional<WebpSizes> sizes;
    bool lossless_kept;
    std::string line;
  };
  // Sizes are divided by 1024 and given one decimal: 41200 / 1024 = 40.23 becomes 40.2 KB, and
  // 9800 / 1024 = 9.57 becomes 9.6 KB. A missing size reads "refused". The last words follow the
  // lossless setting and not a comparison of sizes, so the third row still says lossy kept. With
  // no sizes at all the line is left out.
  const Case cases[] = {
      {WebpSizes{41200, 9800}, false, "\n  webp smallest: lossless 40.2 KB, quality 85 9.6 KB — lossy kept"},
      {WebpSizes{12345, std::nullopt}, true, "\n  webp smallest: lossless 12.1 KB, quality 85 refused — lossless kept"},
      {WebpSizes{std::nullopt, std::nullopt}, false,
       "\n  webp smallest: lossless refused, quality 85 refused — lossy kept"},
      {std::nullopt, true, ""},
  };
  for (const Case& c : cases) {
    ImagePreview preview;
    preview.format = core::ImageFormat::Webp;
    preview.output_settings.format = core::OutputFormat::Webp;
    preview.output_settings.webpSmallest = true;
    preview.output_settings.webpLossless = c.lossless_kept;
    preview.smallest_webp = c.sizes;
    entry.result = PreviewOutput(preview);
    EXPECT_EQ(text("image.info", {{"target", "img1"}}), head + c.line);
  }
  // A distance field shipped instead of the image has no WebP sizes.
  entry.result = PreviewOutput(FieldPreview{});
  EXPECT_EQ(text("image.info", {{"target", "img1"}}), head);
}

TEST_F(ImageCommandsTest, SummariesOfTheGradeAndTheWeighting) {
  core::AdjustSettings adjust;
  EXPECT_EQ(describe_adjust(adjust), "off");
  adjust.enabled = true;
  // White is the neutral tint, so switching the grade on with it alone changes nothing.
  adjust.tint = "#FFFFFF";
  EXPECT_EQ(describe_adjust(adjust), "on, but every value is neutral");
  adjust.brightness = 0.25;
  adjust.contrast = -0.1;
  EXPECT_EQ(describe_adjust(adjust), "brightness +25%, contrast -10%");
  // 0.4% rounds to 0 either way, yet both values are still listed because they are not exactly
  // neutral. The plus sign comes from the value before rounding; the rounded negative shows no
  // minus.
  adjust.brightness = 0.004;
  adjust.contrast = -0.004;
  EXPECT_EQ(describe_adjust(adjust), "brightness +0%, contrast 0%");
  adjust = core::AdjustSettings{.enabled = true,
                                .saturation = 0.5,
                                .tint = "#C08A6A",
                                .tintStrength = 0.125,
                                .ao = true,
                                .aoStrength = 0.8,
                                .aoDistance = 0.05,
                                .aoSamples = 64,
                                .zenith = true,
                                .zenithStrength = 0.5,
                                .zenithReach = -0.25};
  // The parts come in a fixed order, with zenith before baked AO although its fields are set
  // later. 0.125 is 12.5% and rounds up to 13%; the AO reach is shown as a percentage, the zenith
  // reach as a plain number.
  EXPECT_EQ(describe_adjust(adjust),
            "saturation 50%, tint #C08A6A at 13%, zenith 50% (reach -0.25), baked AO 80% (reach 5%, 64 rays)");
  // NaN does not count as neutral, so it shows up in the summary instead of vanishing.
  adjust = core::AdjustSettings{.enabled = true, .brightness = std::numeric_limits<double>::quiet_NaN()};
  EXPECT_EQ(describe_adjust(adjust), "brightness NaN%");

  core::PaletteSettings p;
  EXPECT_EQ(describe_palette_weights(p), std::nullopt);
  p.chromaBias = 0.5;
  p.hueBlue = 2;
  EXPECT_EQ(describe_palette_weights(p), "saturation +0.5, blue ×2");
  EXPECT_EQ(describe_palette_saturation(p), std::nullopt);
  p.saturateEnabled = true;
  // Enabling the step is not enough: with all multipliers neutral there is still nothing to
  // describe.
  EXPECT_EQ(describe_palette_saturation(p), std::nullopt);
  p.satMagenta = 0.75;
  EXPECT_EQ(describe_palette_saturation(p), "magenta ×0.75");

  EXPECT_EQ(js_round(2.5), 3);
  // Halves round towards positive infinity, as in JavaScript's Math.round; std::round would give
  // -3 here.
  EXPECT_EQ(js_round(-2.5), -2);
}

TEST_F(ImageCommandsTest, ColourListsAndCubeLayouts) {
  // Commas and white space both separate, and empty pieces are dropped. The wide space U+3000
  // counts as white space, and a colour without "#" is passed on as typed.
  EXPECT_EQ(split_colour_list(" ,#c08a6a,, \u3000 3a2a22\t"), (std::vector<std::string>{"#c08a6a", "3a2a22"}));
  // The no-break space and U+FEFF separate but U+0085 does not, which is the set JavaScript treats
  // as white space.
  EXPECT_EQ(split_colour_list("a\u00a0b\ufeffc\u0085d"), (std::vector<std::string>{"a", "b", "c\u0085d"}));
  EXPECT_TRUE(split_colour_list(" , ").empty());

  core::CubeLayout cube;
  // Turns are counted in quarters, so 1 at the third place shows as 90° after +Y.
  cube.turns[2] = 1;
  EXPECT_EQ(describe_cube_layout(cube), "6×1 row, Y up, left-handed (Unity) — +X −X +Y 90° −Y +Z −Z");
  cube = core::CubeLayout{
      .layout = core::FaceLayout::CrossV,
      .order = {core::Face::Nz, core::Face::Px, core::Face::Nx, core::Face::Py, core::Face::Ny, core::Face::Pz},
      .turns = {0, 0, 0, 0, 0, 2},
      .world = core::World::ZUpLeft};
  // A turn belongs to a place in `order`, not to a fixed face: the 2 in the last place turns +Z,
  // because that face stands there.
  EXPECT_EQ(describe_cube_layout(cube), "3×4 cross, Z up, left-handed (Unreal) — −Z +X −X +Y −Y +Z 180°");
}

TEST_F(ImageCommandsTest, SettingsEditsFollowTheMapsKeyOrder) {
  // A JSON object keeps its keys sorted, so "enabled" comes before "size" although it was written
  // after it. An array stays together as one item's value.
  const nlohmann::json map = {{"size", 8}, {"enabled", true}, {"fixedColors", {"#000000"}}};
  const std::vector<SettingsItem> items = settings_edit_items(map, "palette");
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].key, "enabled");
  EXPECT_EQ(items[1].key, "fixedColors");
  EXPECT_EQ(items[1].value, nlohmann::json::array({"#000000"}));
  EXPECT_EQ(items[2].section, "palette");
  EXPECT_TRUE(settings_edit_items(nlohmann::json::object(), "palette").empty());
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // JSON has no NaN, so it becomes null, while a finite number as large as 1e300 passes through
  // unchanged.
  EXPECT_TRUE(settings_edit_items({{"size", nan}}, "palette")[0].value.is_null());
  EXPECT_EQ(settings_edit_items({{"size", 1e300}}, "palette")[0].value, 1e300);
}

// --- the table ---

TEST_F(ImageCommandsTest, TheRowsAreInTableOrderAndReachTheRegistry) {
  std::vector<std::string> names;
  // The three families are joined in the order given, which the list below relies on.
  for (const CommandSpec& spec :
       command_families({register_image_commands(), sheet_commands(Workspace::Sheets), envmap_commands()})) {
    names.push_back(spec.name);
    EXPECT_FALSE(spec.console_only) << spec.name;
    EXPECT_TRUE(spec.handler) << spec.name;
  }
  // The whole list is compared, so adding, renaming or moving a command in these families means
  // changing it here too.
  EXPECT_EQ(
      names,
      (std::vector<std::string>{
          "image.import",   "image.list",     "image.info",       "image.select",  "image.remove",  "resize.get",
          "resize.set",     "crop.get",       "crop.set",         "adjust.get",    "adjust.set",    "alpha.set",
          "alpha.get",      "dither.get",     "dither.set",       "output.set",    "palette.get",   "palette.list",
          "palette.set",    "palette.weight", "palette.saturate", "palette.lock",  "palette.fixed", "view.get",
          "view.split",     "view.zoom",      "view.fit",         "view.actual",   "view.mode",     "view.background",
          "capture.region", "export.save",    "export.png",       "export.zorb",   "export.all",    "zorb.check",
          "channels.get",   "channels.set",   "image.split",      "image.combine", "sheet.set",     "sheet.include",
          "sheet.info",     "sheet.mode",     "split.set",        "split.info",    "split.run",     "sheet.send",
          "env.set",        "env.info",       "env.save",         "env.send"}));
  const CommandSpec* weight = find_command(app.commands.registry, "palette.weight");
  // The pointer is null for an unknown name, so the test has to stop here before reading the
  // arguments.
  ASSERT_NE(weight, nullptr);
  std::vector<std::string> args;
  for (const ArgSpec& arg : weight->args) args.push_back(arg.name);
  EXPECT_EQ(args, (std::vector<std::string>{"evenness", "saturation", "red", "yellow", "green", "cyan", "blue",
                                            "magenta", "reset"}));
  EXPECT_EQ(weight->args[3].description,
            "Multiplier for the yellow hue family, 0.125–16 (1 = neutral). Skin sits between red and yellow, so raise "
            "both; ×4 is a clear improvement and ×16 is about where it stops helping.");
  const CommandSpec* saturate = find_command(app.commands.registry, "palette.saturate");
  ASSERT_NE(saturate, nullptr);
  // The first 46 characters end just after "family, ", so the wording after that is free to
  // change.
  EXPECT_EQ(saturate->args[7].description.substr(0, 46), "Chroma multiplier for the magenta hue family, ");
  for (const auto& [command, arg] : std::vector<std::pair<std::string, std::string>>{
           {"image.import", "path"}, {"palette.lock", "colors"}, {"palette.fixed", "colors"}}) {
    const CommandSpec* spec = find_command(app.commands.registry, command);
    ASSERT_NE(spec, nullptr) << command;
    EXPECT_EQ(spec->args.at(0).name, arg);
    // These arguments take the rest of the line, so a path with spaces or a list of colours needs
    // no quotes.
    EXPECT_TRUE(spec->args.at(0).rest) << command;
  }
  // image.select has to be told which image, while image.info can fall back on the selection.
  EXPECT_TRUE(find_command(app.commands.registry, "image.select")->args.at(0).required);
  EXPECT_FALSE(find_command(app.commands.registry, "image.info")->args.at(0).required);

  // help lists the arguments in that order.
  submit_console_line(app, host, "help palette.weight");
  const std::string help = app.log.entries().back().text;
  std::size_t at = 0;
  // Each search starts where the last one ended, so a name out of order is not found. The dash
  // before and the bracket after keep a mention inside a description from matching.
  for (const std::string& arg : args) {
    const std::size_t found = help.find("- " + arg + " (", at);
    ASSERT_NE(found, std::string::npos) << arg << " in:\n" << help;
    at = found;
  }
}

// --- against independent tools ---

namespace tools = core::testing;

// The standard output of a shell command.
std::string capture(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  // A command that cannot be started gives an empty text, and the exit status is not looked at, so
  // callers notice a failure by the missing output.
  if (pipe == nullptr) return out;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  pclose(pipe);
  return out;
}

// The text after "key: " on the line that holds it.
std::string field(const std::string& text, const std::string& key) {
  const std::size_t at = text.find(key + ": ");
  // A missing key gives an empty text, which lets the test below treat "no colour line" as an
  // ordinary value.
  if (at == std::string::npos) return "";
  const std::size_t from = at + key.size() + 2;
  // On the last line find() gives npos; the length is then far too large and substr cuts it at the
  // end of the text.
  return text.substr(from, text.find('\n', from) - from);
}

TEST_F(ImageCommandsTest, InfoAgreesWithIdentifyAndPngcheck) {
  // A missing tool fails the test instead of skipping it.
  ASSERT_TRUE(tools::have_pil()) << "Debian's python3-pil comes from scripts/install-deps.sh";
  ASSERT_TRUE(tools::have_tool("identify") && tools::have_tool("convert"))
      << "ImageMagick comes from scripts/install-deps.sh";
  ASSERT_TRUE(tools::have_tool("pngcheck")) << "pngcheck comes from scripts/install-deps.sh";
  const auto dir = tools::scratch_dir("image_commands_info");
  const std::string d = dir.string();
  // The quotes around EOF keep the shell from expanding anything in the script. It writes an
  // indexed picture with 16 colours at 4 bits and a grey one with alpha at 8 bits.
  ASSERT_EQ(tools::run(std::string(tools::kPython) +
                       " - <<'EOF'\n"
                       "from PIL import Image\n"
                       "im = Image.new('P', (16, 2))\n"
                       "im.putpalette(sum(([i * 16, 255 - i * 16, i * 7] for i in range(16)), []))\n"
                       "im.putdata([i % 16 for i in range(32)])\n"
                       "im.save('" +
                       d +
                       "/ind4.png', bits=4)\n"
                       "la = Image.new('LA', (8, 8))\n"
                       "la.putdata([(i * 4, 255 - i * 3) for i in range(64)])\n"
                       "la.save('" +
                       d +
                       "/ga8.png')\n"
                       "EOF"),
            0);
  ASSERT_EQ(tools::run("convert -size 8x8 gradient:red-blue -alpha set -channel A -evaluate set 50% +channel -depth 16 "
                       "PNG64:" +
                       d + "/rgba16.png"),
            0);
  // The numbers are the colour types of the PNG header, paired with the words image.info uses for
  // them. An unknown or missing type makes at() throw.
  const std::map<std::string, std::string> kinds = {
      {"0", "grey"}, {"2", "RGB"}, {"3", "indexed"}, {"4", "grey+alpha"}, {"6", "RGBA"}};
  struct Case {
    std::string file;
    std::string expected;  // what the tools are expected to agree on
  };
  for (const Case& c : {Case{"ind4.png", "indexed 4-bit, 16 entries"}, Case{"rgba16.png", "RGBA 16-bit"},
                        Case{"ga8.png", "grey+alpha 8-bit"}}) {
    const std::string path = d + "/" + c.file;
    const std::string identified = capture("identify -verbose " + path);
    std::string from_tools = kinds.at(field(identified, "png:IHDR.color-type-orig")) + " " +
                             field(identified, "png:IHDR.bit-depth-orig") + "-bit";
    const std::string checked = capture("pngcheck -v " + path);
    if (const std::size_t plte = checked.find(" palette entries"); plte != std::string::npos) {
      // For "16 palette entries" this finds the space before the number and steps past it, so the
      // piece taken is "16". Files without a palette skip this part.
      const std::size_t start = checked.rfind(' ', plte - 1) + 1;
      from_tools += ", " + checked.substr(start, plte - start) + " entries";
    }
    // The tools are checked against the expected words first. If this holds and the later
    // comparison fails, the difference lies in image.info and not in the test file.
    EXPECT_EQ(from_tools, c.expected) << c.file;

    // The tools need a real file, while the App reads from the memory host, so the same bytes are
    // placed there under the same path.
    host.fs.files[path] = tools::read_file(path);
    const std::string answer = text("image.import", {{"path", path}});
    const std::string loaded = answer.substr(0, answer.find('\n'));  // the reader's warnings follow
    // Takes the last word without its full stop. "Loaded ind4.png as img1." has 24 characters with
    // its last space at 18, so 24 - 18 - 2 = 4 characters remain: "img1".
    const std::string id = loaded.substr(loaded.rfind(' ') + 1, loaded.size() - loaded.rfind(' ') - 2);
    const std::string info = text("image.info", {{"target", id}});
    EXPECT_EQ(field(info, "  source"), from_tools) << info;

    // The colour chunks pngcheck lists, in file order, are the ones said to be ignored.
    std::vector<std::string> chunks;
    for (std::size_t at = checked.find("chunk "); at != std::string::npos; at = checked.find("chunk ", at + 1)) {
      const std::string name = checked.substr(at + 6, 4);
      // Keeps the four colour chunks, each once and in the order of first appearance, to match how
      // the answer names them.
      if ((name == "gAMA" || name == "cHRM" || name == "iCCP" || name == "sRGB") &&
          std::find(chunks.begin(), chunks.end(), name) == chunks.end())
        chunks.push_back(name);
    }
    const std::string colour = field(info, "  colour");
    // Without such chunks the colour line must be missing altogether, which field() reports as an
    // empty text.
    EXPECT_EQ(colour, chunks.empty() ? ""
                                     : "ignored " + join_comma(chunks) +
                                           " — every image is treated as sRGB, whatever colour space its file declares")
        << info;
    if (c.file == "rgba16.png") EXPECT_FALSE(chunks.empty()) << "ImageMagick writes gAMA and cHRM";
  }
}

TEST_F(ImageCommandsTest, PaletteListOfATwelveColourImageIsWhatPilCounts) {
  ASSERT_TRUE(tools::have_pil()) << "Debian's python3-pil comes from scripts/install-deps.sh";
  const auto dir = tools::scratch_dir("image_commands_twelve");
  const std::string path = (dir / "twelve.png").string();
  // The picture is 24 wide with cells 2 wide, so each row runs through all twelve colours. The
  // fixed seed keeps them the same from run to run, and Pillow prints what it counts after reading
  // the saved file back.
  const std::string colours =
      capture(std::string(tools::kPython) +
              " - <<'EOF'\n"
              "from PIL import Image\n"
              "import random\n"
              "random.seed(7)\n"
              "cols = [(random.randrange(256), random.randrange(256), random.randrange(256)) for _ in range(12)]\n"
              "im = Image.new('RGB', (24, 16))\n"
              "im.putdata([cols[(x // 2 + y * 3) % 12] for y in range(16) for x in range(24)])\n"
              "im.save('" +
              path +
              "')\n"
              "for n, c in Image.open('" +
              path +
              "').getcolors():\n"
              "    print('#%02x%02x%02x' % c[:3])\n"
              "EOF");
  std::vector<std::string> expected;
  for (std::size_t at = 0; at < colours.size();) {
    const std::size_t end = colours.find('\n', at);
    expected.push_back(colours.substr(at, end - at));
    at = end + 1;
  }
  // Fewer than twelve would mean that two random colours were equal or that the script failed; the
  // output is shown to tell which.
  ASSERT_EQ(expected.size(), 12u) << colours;

  host.fs.files[path] = tools::read_file(path);
  EXPECT_EQ(text("image.import", {{"path", path}}), "Loaded twelve.png as img1.");
  // Sixteen places for twelve colours leave no need to merge any, so the palette should hold
  // exactly the picture's own.
  text("palette.set", {{"size", 16}});
  // The palette is listed from the finished result, so the work started by the new size has to end
  // first.
  wait();
  const std::string listed = text("palette.list", {{"target", "1"}});
  std::vector<std::string> got;
  for (std::size_t at = 0; at < listed.size();) {
    std::size_t end = listed.find('\n', at);
    if (end == std::string::npos) end = listed.size();
    // The colour starts after the first five characters of a list line. The last line has no line
    // break, hence the end set by hand above.
    got.push_back(listed.substr(at + 5, end - at - 5));
    at = end + 1;
  }
  // Pillow and the palette may list the colours in different orders; sorting both leaves just the
  // colours to compare.
  std::sort(expected.begin(), expected.end());
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, expected) << listed;
}

}  // namespace
}  // namespace vantolin::ui
