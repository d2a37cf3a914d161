// Tests of the palette commands on a headless App, called as the script and MCP call them.
#include "vantolin-ui/commands/images/image_commands.h"

#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/commands/registry/image_target.h"
#include "vantolin-ui/commands/registry/queue.h"
#include "vantolin-ui/shell/workspaces.h"
#include "vantolin-ui/tests/command_rig.h"
#include "vantolin-ui/tests/image_fixtures.h"

namespace vantolin::ui {
namespace {

// The commands run against the rig's App, and the tests then read the settings, the logged or
// returned text and the image jobs to see what was stored.
class PaletteCommandsTest : public testing::CommandRig {
 protected:
  // Returns a reference to the live settings, so a test that compares before and after has to copy
  // them first.
  const core::PaletteSettings& palette() { return current_image_settings(app.images).palette; }
};

// --- palette settings ---

TEST_F(PaletteCommandsTest, PaletteSetStoresClampedValues) {
  struct Case {
    nlohmann::json args;
    double size;
    bool enabled;
    double alpha_weight;
  };
  // Read from the struct, so these rows hold whatever the default is.
  const double default_weight = core::PaletteSettings{}.alphaWeight;
  // Sizes are rounded and held to 2..256, and weights are held to 0..8 without rounding: 15.5
  // gives 16, 15.49 gives 15 and 2.25 stays as it is. Giving a size turns the palette on unless
  // enabled says otherwise. Giving only a weight leaves it off and the size at 256.
  const Case cases[] = {
      {{{"size", 300}}, 256, true, default_weight},
      {{{"size", 1}}, 2, true, default_weight},
      {{{"size", 15.5}}, 16, true, default_weight},
      {{{"size", 15.49}}, 15, true, default_weight},
      {{{"size", 16}, {"enabled", false}}, 16, false, default_weight},
      {{{"alphaWeight", -2}}, 256, false, 0},
      {{{"alphaWeight", 9.5}}, 256, false, 8},
      {{{"alphaWeight", 2.25}}, 256, false, 2.25},
  };
  for (const Case& c : cases) {
    // A new App for each row keeps an earlier size or enabled flag out of the rows that expect the
    // defaults.
    App fresh{start_with_workspaces(AppStart{.spawn_workers = false})};
    queue_command_json(fresh, host, "palette.set", c.args);
    const auto results = take_finished_commands(fresh);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].output.text, "Palette updated. Call app.wait before reading the result.");
    // No image is open here, so the values land in the settings of the "images" group.
    const core::PaletteSettings& p = fresh.images.groups.at("images").settings.palette;
    EXPECT_EQ(p.size, c.size) << c.args.dump();
    EXPECT_EQ(p.enabled, c.enabled) << c.args.dump();
    EXPECT_EQ(p.alphaWeight, c.alpha_weight) << c.args.dump();
    EXPECT_TRUE(fresh.images.groups.at("images").changed);
  }
}

TEST_F(PaletteCommandsTest, PaletteSetReachesTheSelectedGroupAndQueuesItsImages) {
  import("/w/a.png", testing::png_file(4, 4));
  import("/w/b.png", testing::png_file(4, 4));
  wait();
  // Read after the wait, so a higher number later can only come from the command and not from the
  // imports.
  const std::uint64_t generation = app.images.entries[1].job.generation;
  text("palette.set", {{"source", "imported"}, {"method", "medianCut"}, {"space", "srgb"}, {"refine", true}});
  // Both images belong to the selected group, so both must carry the new settings and not just the
  // selected one.
  for (const ImageEntry& entry : app.images.entries) {
    EXPECT_EQ(entry.settings.palette.source, core::PaletteSource::Imported);
    EXPECT_EQ(entry.settings.palette.method, core::PaletteMethod::MedianCut);
    EXPECT_EQ(entry.settings.palette.space, core::PaletteSpace::Srgb);
    EXPECT_TRUE(entry.settings.palette.refine);
  }
  EXPECT_GT(app.images.entries[1].job.generation, generation) << "every image of the group runs again";

  // Nothing recognised: nothing applied, no run queued.
  wait();
  // The wait before this lets the run from the first command finish. Otherwise busy could still be
  // set below for that reason.
  const std::uint64_t before = app.images.entries[1].job.generation;
  EXPECT_EQ(text("palette.set"), "Nothing to change.");
  EXPECT_EQ(app.images.entries[1].job.generation, before);
  EXPECT_FALSE(app.images.entries[1].job.busy);
}

// Comparisons with NaN are false, so a clamp lets it through, and the refusal has to come where
// the settings are stored.
TEST_F(PaletteCommandsTest, ANumberThatIsNotANumberPassesTheClampsAndTheSettingsRefuseIt) {
  // A copy and not a reference, or the checks below would compare the settings with themselves.
  const core::PaletteSettings before = palette();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Calls the handler directly, past the argument checks that the console applies.
  const CommandOutcome outcome = palette_set_command(app, host, {{"size", nan}, {"alphaWeight", nan}});
  // The command finishes normally even though nothing was stored.
  ASSERT_TRUE(std::holds_alternative<CommandOutcome::Done>(outcome.value));
  EXPECT_EQ(palette(), before);
  palette_weight_command(app, host, {{"red", nan}});
  palette_saturate_command(app, host, {{"amount", nan}});
  EXPECT_EQ(palette(), before);
  // The console refuses the word before any handler sees it.
  submit_console_line(app, host, "palette.set --size NaN");
  EXPECT_EQ(app.log.entries().back().text, "palette.set: \"size\" must be a number (got \"NaN\")");
}

TEST_F(PaletteCommandsTest, PaletteWeight) {
  // The reset puts the other hues back to 1, and the red given in the same call is applied on top.
  text("palette.weight", {{"reset", true}, {"red", 2}});
  EXPECT_EQ(palette().hueRed, 2);
  for (double v : {palette().hueYellow, palette().hueGreen, palette().hueCyan, palette().hueBlue, palette().hueMagenta})
    EXPECT_EQ(v, 1);
  // The values are out of range on purpose: saturation 5 is held to 3, blue 0 to 0.125 and
  // evenness 3 to 1.
  EXPECT_EQ(text("palette.weight", {{"saturation", 5}, {"blue", 0}, {"evenness", 3}}),
            "Palette weighting updated. Call app.wait before reading the result.");
  EXPECT_EQ(palette().chromaBias, 3);
  EXPECT_EQ(palette().hueBlue, 0.125);
  EXPECT_EQ(palette().evenness, 1);
  // Without arguments the command reports, and lists only what is not neutral. Red is still 2 from
  // the first call, as a call changes only what it names.
  EXPECT_EQ(text("palette.weight"), "evenness 1, saturation +3, red ×2, blue ×0.125");
  // The reset comes first; an explicit value wins over it.
  text("palette.weight", {{"reset", true}, {"magenta", 20}});
  EXPECT_EQ(text("palette.weight"), "magenta ×16");
  text("palette.weight", {{"reset", true}});
  EXPECT_EQ(text("palette.weight"), "Weighting is neutral — entries follow pixel area.");
  text("palette.weight", {{"reset", false}});
  // A reset of false counts as no argument, so this returns the report and not the update message.
  EXPECT_EQ(text("palette.weight", {{"reset", false}}), "Weighting is neutral — entries follow pixel area.");
}

TEST_F(PaletteCommandsTest, PaletteSaturate) {
  EXPECT_EQ(text("palette.saturate"), "The saturation grade is off — the entries are as built.");
  // Giving an amount turns the grade on by itself.
  EXPECT_EQ(text("palette.saturate", {{"amount", 1.2}}),
            "Palette saturation updated. Call app.wait before reading the result.");
  EXPECT_TRUE(palette().saturateEnabled);
  EXPECT_EQ(palette().saturate, 1.2);
  // Hue factors are held to 0.5..1.5, so 3 becomes 1.5 and 0.1 becomes 0.5. The amount of 1.2 from
  // the call before is kept.
  text("palette.saturate", {{"red", 3}, {"cyan", 0.1}});
  EXPECT_EQ(text("palette.saturate"), "amount ×1.2, red ×1.5, cyan ×0.5");

  // A reset also turns the grade off, and an amount in the same call is stored without turning it
  // back on.
  text("palette.saturate", {{"reset", true}, {"amount", 1.2}});
  EXPECT_FALSE(palette().saturateEnabled);
  EXPECT_EQ(palette().saturate, 1.2);
  EXPECT_EQ(palette().satRed, 1);
  // An explicit enabled wins over the switching on that an amount would cause.
  text("palette.saturate", {{"enabled", false}, {"amount", 1.3}});
  EXPECT_FALSE(palette().saturateEnabled);
  EXPECT_EQ(palette().saturate, 1.3);
  // The reset clears the 1.3, and the explicit enabled leaves the grade on with nothing to do,
  // which the report words differently from off.
  text("palette.saturate", {{"reset", true}, {"enabled", true}});
  EXPECT_EQ(text("palette.saturate"), "The grade is on, but every knob is neutral.");

  // The grade has no effect on supplied colours, so the command still succeeds but says so in its
  // message.
  text("palette.set", {{"source", "fixed"}});
  EXPECT_EQ(text("palette.saturate", {{"green", 1.1}}),
            "Palette saturation updated. Note: the source is \"fixed\", where entries are supplied colours used "
            "verbatim, never moved — the grade applies in Auto only. Call app.wait before reading the result.");
}

TEST_F(PaletteCommandsTest, PaletteLock) {
  EXPECT_EQ(text("palette.lock"), "Nothing is locked.");
  // Spaces and commas both separate colours. The three spellings are one colour, with or without
  // the hash, in either case, and with a full alpha written out or left off. The first spelling is
  // the one kept.
  EXPECT_EQ(text("palette.lock", {{"colors", "#FF0000 ff0000, #ff0000ff"}}),
            "1 locked: #FF0000. Call app.wait before reading the result.");
  EXPECT_EQ(palette().lockedColors, (std::vector<std::string>{"#FF0000"}));
  // Added to what is locked, once however it is written.
  EXPECT_EQ(text("palette.lock", {{"colors", "FF0000FF 00ff00"}}),
            "2 locked: #FF0000, 00ff00. Call app.wait before reading the result.");
  // Colours are reported as they were typed, so the second has no hash.
  EXPECT_EQ(text("palette.lock"), "2 locked: #FF0000, 00ff00");

  // One bad colour refuses the whole list. #0000ff is valid but is not added, so the count below
  // is still 2.
  const CommandOutput bad = now("palette.lock", {{"colors", "#0000ff #12345"}});
  EXPECT_FALSE(bad.ok);
  EXPECT_EQ(bad.text, "palette.lock: \"#12345\" is not a hex colour (expected #rrggbb or #rrggbbaa)");
  EXPECT_EQ(palette().lockedColors.size(), 2u);

  EXPECT_EQ(text("palette.lock", {{"clear", true}}), "Unlocked everything.");
  EXPECT_TRUE(palette().lockedColors.empty());
  // A clear with colours starts the list again.
  text("palette.lock", {{"colors", "#111111"}});
  // The clear runs before the colours are added, whatever is locked at the time.
  EXPECT_EQ(text("palette.lock", {{"clear", true}, {"colors", "#222222"}}),
            "1 locked: #222222. Call app.wait before reading the result.");

  // The budget: the size, less the reserved entry of binary alpha.
  text("palette.lock", {{"clear", true}});
  text("palette.set", {{"size", 4}});
  // Binary alpha reserves one entry for transparent, so a size of 4 leaves room for 3 locks.
  app.images.groups.at("images").settings.alpha.mode = core::AlphaMode::Binary;
  EXPECT_EQ(text("palette.lock", {{"colors", "#000000 #ffffff #ff0000 #00ff00"}}),
            "4 locked: #000000, #ffffff, #ff0000, #00ff00. Only the first 3 fit the current size. Call app.wait "
            "before reading the result.");
  // Full alpha reserves nothing, so 4 fit. The list has grown to five, which shows that locks over
  // the budget are kept and only reported.
  app.images.groups.at("images").settings.alpha.mode = core::AlphaMode::Full;
  EXPECT_EQ(text("palette.lock", {{"colors", "#0000ff"}}),
            "5 locked: #000000, #ffffff, #ff0000, #00ff00, #0000ff. Only the first 4 fit the current size. Call "
            "app.wait before reading the result.");
}

TEST_F(PaletteCommandsTest, PaletteFixed) {
  EXPECT_EQ(text("palette.fixed", {{"colors", "#000000"}}), "Palette pinned to 1 colour.");
  // The size follows the number of colours given, and here goes below the 2 that palette.set stops
  // at.
  EXPECT_EQ(palette().size, 1);
  EXPECT_EQ(palette().source, core::PaletteSource::Fixed);
  EXPECT_TRUE(palette().enabled);
  EXPECT_EQ(text("palette.fixed", {{"colors", "#000000,#FFFFFF  #000000"}}), "Palette pinned to 3 colours.");
  // Repeated colours stay, unlike in palette.lock: supplied entries are kept in order and one for
  // one.
  EXPECT_EQ(palette().fixedColors, (std::vector<std::string>{"#000000", "#FFFFFF", "#000000"}));
  EXPECT_EQ(palette().size, 3);
  // A list of separators alone counts as no colours, and one bad word refuses the whole list.
  for (const auto& [colours, message] :
       std::vector<std::pair<std::string, std::string>>{{" , ", "palette.fixed: no colours given"},
                                                        {"#000000 red",
                                                         "palette.fixed: \"red\" is not a hex colour "
                                                         "(expected #rrggbb or #rrggbbaa)"}}) {
    const CommandOutput out = now("palette.fixed", {{"colors", colours}});
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.text, message);
  }
  // Neither refused call has touched the three colours pinned before.
  EXPECT_EQ(palette().size, 3);
}

// --- palette reports ---

// A result whose palette has these RGBA entries.
PreviewOutput indexed_result(std::vector<std::uint8_t> entries, std::optional<std::uint32_t> transparent) {
  ImagePreview image;
  // Without a transparent entry the index is 0 as well, so it means something only when the flag
  // before it is set.
  image.output.palette = core::StagePalette{std::move(entries), transparent.has_value(), transparent.value_or(0)};
  return image;
}

TEST_F(PaletteCommandsTest, PaletteListMarksTheReservedAndLockedEntries) {
  app.images.entries.push_back(ImageEntry{.id = 1, .name = "a.png"});
  app.images.selection = 1;
  EXPECT_EQ(text("palette.list"), "No palette — colour reduction is off.");
  // Four bytes make one entry. Alpha is printed only when it is not 255, so the third entry reads
  // #10203080 and the red one has six digits.
  app.images.entries[0].result = indexed_result({0, 0, 0, 0, 255, 0, 0, 255, 16, 32, 48, 128}, 0);
  // The lock is written without a hash and still marks entry 1. The text that is no colour is
  // passed over without an error.
  app.images.entries[0].settings.palette.lockedColors = {"FF0000", "not a colour"};
  EXPECT_EQ(text("palette.list"), "  0  #00000000 (reserved transparent)\n  1  #ff0000 (locked)\n  2  #10203080");

  std::vector<std::uint8_t> many;
  // With 120 entries the indexes reach three digits, and the red byte equals the index: entry 99
  // is 63 in hex and 100 is 64.
  for (int i = 0; i < 120; ++i) many.insert(many.end(), {std::uint8_t(i), 1, 2, 255});
  app.images.entries[0].result = indexed_result(many, std::nullopt);
  const std::string listed = text("palette.list", {{"target", "a.png"}});
  // Checks the step from two digits to three, where the index must stay right-aligned.
  EXPECT_NE(listed.find("\n 99  #630102\n100  #640102\n"), std::string::npos);

  // A lossy result shows the decoded file, which has no palette.
  std::get<ImagePreview>(*app.images.entries[0].result).decoded_lossy = true;
  EXPECT_EQ(text("palette.list"), "No palette — colour reduction is off.");
  EXPECT_EQ(now("palette.list", {{"target", "b.png"}}).text, "palette.list: no image matching \"b.png\"");
}

TEST_F(PaletteCommandsTest, PaletteGetReport) {
  // The group's settings could be reported, but the command asks for a selected image first.
  const CommandOutput nothing = now("palette.get");
  EXPECT_FALSE(nothing.ok) << "no image selected, though settings exist";
  app.images.entries.push_back(ImageEntry{.id = 1, .name = "a.png"});
  app.images.selection = 1;
  // A reference into the entries, so later changes through it show up in the next report without a
  // command. Adding another entry could leave it dangling.
  core::Settings& s = app.images.entries[0].settings;
  s = core::Settings{};
  s.palette.size = 16;
  s.palette.refine = true;
  const std::string head =
      "enabled:     yes\nsize:        16 (total, including any reserved transparent entry)\nsource:      auto\n"
      "method:      variance + k-means refine\nspace:       oklab\nalphaWeight: 0.5\n";
  const std::string tail = "weighting:   neutral (entries follow pixel area)\nsaturation:  off (entries as built)";
  EXPECT_EQ(text("palette.get"), head + "alpha mode:  full\n" + tail);

  s.alpha.levels = 8;
  // Alpha levels appear only when they are set.
  EXPECT_EQ(text("palette.get"), head + "alpha mode:  full (8 levels)\n" + tail);
  // In binary mode the line shows the threshold in place of the 8 levels, which are still set.
  s.alpha.mode = core::AlphaMode::Binary;
  s.palette.saturateEnabled = true;
  s.palette.chromaBias = -0.5;
  s.palette.lockedColors = {"#FF0000", "00ff00"};
  s.palette.source = core::PaletteSource::Fixed;
  // The three entries have alpha 0, 200 and 255. Only the second counts as translucent, as the
  // clear one is reported as reserved.
  app.images.entries[0].result = indexed_result({0, 0, 0, 0, 255, 0, 0, 200, 1, 2, 3, 255}, 0);
  // Only the source changes in the first six lines, so the shared text is reused with that word
  // replaced.
  std::string fixed_head = head;
  fixed_head.replace(fixed_head.find("auto"), 4, "fixed");
  EXPECT_EQ(text("palette.get"), fixed_head +
                                     "alpha mode:  binary (threshold 128)\nweighting:   saturation -0.5\nsaturation:  "
                                     "on, but every knob is neutral\nlocked:      #FF0000, 00ff00\ncolours:     (none "
                                     "set)\nbuilt:       3 entries, 1 translucent, index 0 reserved transparent");
}

TEST_F(PaletteCommandsTest, ConsoleLinesTakeTheRestOfTheLineForColourLists) {
  // The colour list takes the words up to the next option, so both colours arrive as one value and
  // --clear is still read as an option.
  submit_console_line(app, host, "palette.lock #c08a6a #3a2a22 --clear true");
  EXPECT_EQ(palette().lockedColors, (std::vector<std::string>{"#c08a6a", "#3a2a22"}));
  submit_console_line(app, host, "palette.set --size 16");
  EXPECT_EQ(app.log.entries().back().text, "Palette updated. Call app.wait before reading the result.");
  EXPECT_EQ(palette().size, 16);
}

}  // namespace
}  // namespace vantolin::ui
