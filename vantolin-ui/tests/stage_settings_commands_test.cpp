// Tests of the adjust, alpha, dither and output commands: clamps, colour texts, the Bayer size,
// the reports, and what the pipeline makes of alpha and output settings.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vantolin-ui/commands/images/image_commands.h"
#include "vantolin-ui/commands/registry/image_summaries.h"
#include "vantolin-ui/commands/registry/image_target.h"
#include "vantolin-ui/tests/command_rig.h"

namespace vantolin::ui {
namespace {

using testing::rgba_image;
using testing::shared;

// A json object can hold a NaN as a number, although its dump prints null. The tests that use it
// pass the object straight to the command function.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Commands are run through the rig: text gives the answer of one that succeeds and failure the
// message of one that is refused. The tests then compare the stored settings with that answer.
class StageSettingsCommandsTest : public testing::CommandRig {
 protected:
  // Returns the live settings by reference, so a test that compares before and after has to take a
  // copy first.
  const core::Settings& settings() { return current_image_settings(app.images); }
};

TEST_F(StageSettingsCommandsTest, AdjustSetClampsAndChecksTheTint) {
  // Fields left out of a row keep these defaults, the values a fresh workspace has, so a row runs
  // only as far as its last changed value.
  struct Case {
    nlohmann::json args;
    double brightness = 0, ao_samples = 32, ao_distance = 0.1, zenith_reach = 1;
    std::string tint = "#ffffff";
    // A fresh workspace has adjust off. Setting a value turns it on, unless the same call says
    // enabled false.
    bool enabled = true;
  };
  // Values are brought into range rather than refused: brightness 2 becomes 1, 1000 samples become
  // 256 and 3 become 8, distance 0 becomes 0.01 and reach -2 becomes -0.9. 31.5 samples round to
  // 32. A reset doesn't wipe a value given in the same call. A tint is trimmed, gets its # and is
  // put in lower case.
  const Case cases[] = {
      {{{"brightness", 2}}, 1},
      {{{"brightness", 0.2}, {"reset", true}}, 0.2},
      {{{"aoSamples", 31.5}}, 0, 32},
      {{{"aoSamples", 1000}}, 0, 256},
      {{{"aoSamples", 3}, {"aoDistance", 0}, {"zenithReach", -2}}, 0, 8, 0.01, -0.9},
      {{{"tint", "  FFAA00 "}}, 0, 32, 0.1, 1, "#ffaa00"},
      {{{"tint", "#FFAA00"}, {"enabled", false}}, 0, 32, 0.1, 1, "#ffaa00", false},
  };
  for (const Case& c : cases) {
    fresh();
    const std::string answer = text("adjust.set", c.args);
    const core::AdjustSettings& a = settings().adjust;
    EXPECT_EQ(a.brightness, c.brightness) << c.args.dump();
    EXPECT_EQ(a.aoSamples, c.ao_samples) << c.args.dump();
    EXPECT_EQ(a.aoDistance, c.ao_distance) << c.args.dump();
    EXPECT_EQ(a.zenithReach, c.zenith_reach) << c.args.dump();
    EXPECT_EQ(a.tint, c.tint) << c.args.dump();
    EXPECT_EQ(a.enabled, c.enabled) << c.args.dump();
    // The answer is checked against the stored settings and not the arguments, so it must report
    // the clamped values.
    EXPECT_EQ(answer, "Adjust → " + describe_adjust(a) + ". Call app.wait before reading the result.");
  }

  fresh();
  EXPECT_EQ(text("adjust.set", {{"enabled", false}}), "Adjust → off. Call app.wait before reading the result.");
  // Reset also switches the section on, after the call above switched it off.
  EXPECT_EQ(text("adjust.set", {{"reset", true}}),
            "Adjust → on, but every value is neutral. Call app.wait before reading the result.");
  // A false reset counts as no argument at all.
  EXPECT_EQ(text("adjust.set", {{"reset", false}}), "Nothing to change.");

  const core::AdjustSettings before = settings().adjust;
  // The message quotes the text after trimming, as the second pair shows. The valid brightness in
  // the same call must not be applied either, so the tint has to be checked before anything is
  // stored.
  for (const auto& [tint, quoted] : std::vector<std::pair<std::string, std::string>>{
           {"ffaa0", "ffaa0"}, {" #ffaa00ff", "#ffaa00ff"}, {"orange", "orange"}, {"##ffaa00", "##ffaa00"}})
    EXPECT_EQ(failure("adjust.set", {{"tint", tint}, {"brightness", 0.5}}),
              "tint must be #rrggbb; got '" + quoted + "'");
  EXPECT_EQ(settings().adjust, before) << "a refused tint applies nothing";
}

TEST_F(StageSettingsCommandsTest, AlphaSetRoundsAndKeepsTheMattesCase) {
  // Threshold 0 rises to 1 and levels 1 to 2; 127.5 rounds to 128 and 300 falls to 256. The matte
  // gets its # and loses outer spaces but keeps its case, unlike the tint of adjust.set.
  const struct {
    nlohmann::json args;
    double threshold, levels;
    std::string matte;
  } cases[] = {
      {{{"threshold", 0}, {"levels", 1}}, 1, 2, "#000000"},
      {{{"threshold", 127.5}, {"levels", 300}}, 128, 256, "#000000"},
      {{{"matte", "00FF00"}}, 128, 256, "#00FF00"},
      {{{"matte", " #00ff00"}, {"mode", "opaque"}}, 128, 256, "#00ff00"},
  };
  for (const auto& c : cases) {
    fresh();
    EXPECT_EQ(text("alpha.set", c.args), "Alpha updated. Call app.wait before reading the result.");
    EXPECT_EQ(settings().alpha.threshold, c.threshold) << c.args.dump();
    EXPECT_EQ(settings().alpha.levels, c.levels) << c.args.dump();
    EXPECT_EQ(settings().alpha.matte, c.matte) << c.args.dump();
  }
  EXPECT_EQ(failure("alpha.set", {{"matte", " green "}, {"mode", "full"}}), "\"green\" is not a #rrggbb colour");
  EXPECT_EQ(failure("alpha.set", {{"matte", "#00ff0"}}), "\"#00ff0\" is not a #rrggbb colour");
  // The loop's last row set opaque, and no fresh() came after it. Still finding it here shows that
  // the refused matte also kept mode "full" from being applied.
  EXPECT_EQ(settings().alpha.mode, core::AlphaMode::Opaque);
  EXPECT_EQ(text("alpha.set"), "Nothing to change.");
}

TEST_F(StageSettingsCommandsTest, DitherSetUnlinksAndRefusesOtherMatrixSizes) {
  // Giving alphaStrength alone breaks the link to strength, since a linked value would be ignored.
  // An explicit linkAlpha in the same call wins, as the next call shows, where 1.4 is also clamped
  // to 1.
  text("dither.set", {{"alphaStrength", 0.2}});
  EXPECT_EQ(settings().dither.alphaStrength, 0.2);
  EXPECT_FALSE(settings().dither.linkAlpha);
  text("dither.set", {{"alphaStrength", 1.4}, {"linkAlpha", true}});
  EXPECT_EQ(settings().dither.alphaStrength, 1);
  EXPECT_TRUE(settings().dither.linkAlpha);

  // The number is rounded first and then compared with the allowed sizes: 7.6 becomes 8 and 1.5
  // becomes 2.
  for (const auto& [given, side] : std::vector<std::pair<double, std::uint32_t>>{{7.6, 8}, {16.4, 16}, {1.5, 2}}) {
    text("dither.set", {{"matrix", given}});
    EXPECT_EQ(core::bayer_matrix_size(settings().dither.matrix), side) << given;
  }
  const core::DitherSettings before = settings().dither;
  // 3 and 32 are whole numbers but not allowed sizes. 1e300 and NaN have no integer value, and
  // converting them to an integer type would be undefined in C++, so they must be refused before
  // that.
  for (const double bad : {3.0, 0.0, -4.0, 1e300, 32.0, kNaN}) {
    const CommandOutcome outcome = dither_set_command(app, host, {{"matrix", bad}, {"strength", 0.9}});
    ASSERT_TRUE(std::holds_alternative<CommandOutcome::Failed>(outcome.value)) << bad;
    EXPECT_EQ(std::get<CommandOutcome::Failed>(outcome.value).message, "matrix must be 2, 4, 8 or 16");
  }
  // The strength of 0.9 sent with each bad matrix was not applied.
  EXPECT_EQ(settings().dither, before);
  EXPECT_EQ(text("dither.set"), "Nothing to change.");
}

TEST_F(StageSettingsCommandsTest, OutputSetReportsAndStoresClampedLevels) {
  const std::string report =
      "format:         source\n"
      "pngLevel:       9\n"
      "tgaRle:         true\n"
      "tgaColorMapped: true\n"
      "jpegQuality:    85\n"
      "webpQuality:    85\n"
      "webpLossless:   false\n"
      "webpSmallest:   false";
  // Without arguments the command only reports: the line about app.wait is missing, and the group
  // is not marked as changed.
  EXPECT_EQ(text("output.set"), report);
  EXPECT_FALSE(app.images.groups.at("images").changed) << "no arguments applies nothing";

  // 12 is clamped to 9 and 0 to 1, while 85.5 rounds to 86. The report shows the stored values,
  // not those given.
  EXPECT_EQ(text("output.set", {{"pngLevel", 12},
                                {"jpegQuality", 0},
                                {"webpQuality", 85.5},
                                {"format", "webp"},
                                {"webpSmallest", true},
                                {"tgaRle", false}}),
            "format:         webp\n"
            "pngLevel:       9\n"
            "tgaRle:         false\n"
            "tgaColorMapped: true\n"
            "jpegQuality:    1\n"
            "webpQuality:    86\n"
            "webpLossless:   false\n"
            "webpSmallest:   true\n"
            "Call app.wait before reading the size or capturing.");
  const core::OutputSettings& o = settings().output;
  EXPECT_EQ(o.pngLevel, 9);
  EXPECT_EQ(o.jpegQuality, 1);
  EXPECT_EQ(o.webpQuality, 86);
  EXPECT_EQ(o.format, core::OutputFormat::Webp);
  EXPECT_TRUE(app.images.groups.at("images").changed);
}

TEST_F(StageSettingsCommandsTest, NotANumberNeverBecomesAnIntegerAndChangesNothing) {
  const core::Settings before = settings();
  for (const auto& [command, key] :
       std::vector<std::pair<CommandHandler, std::string>>{{adjust_set_command, "aoSamples"},
                                                           {adjust_set_command, "brightness"},
                                                           {alpha_set_command, "threshold"},
                                                           {alpha_set_command, "levels"},
                                                           {dither_set_command, "strength"},
                                                           {output_set_command, "pngLevel"},
                                                           {output_set_command, "jpegQuality"},
                                                           {output_set_command, "webpQuality"}}) {
    // The command still counts as done and leaves the value out. That differs from the matrix of
    // dither.set, where NaN is a failure.
    const CommandOutcome outcome = command(app, host, {{key, kNaN}});
    EXPECT_TRUE(std::holds_alternative<CommandOutcome::Done>(outcome.value)) << key;
  }
  EXPECT_EQ(settings(), before);
  // The answer describes the section as it stands: the settings refused the value.
  const CommandOutcome outcome = output_set_command(app, host, {{"pngLevel", kNaN}});
  EXPECT_TRUE(std::get<CommandOutcome::Done>(outcome.value)
                  .output.text.starts_with("format:         source\npngLevel:       9\n"));
}

TEST_F(StageSettingsCommandsTest, GetReports) {
  EXPECT_EQ(text("adjust.get"),
            "enabled:     no\n"
            "brightness:  0\n"
            "contrast:    0\n"
            "saturation:  1\n"
            "tint:        #ffffff at 0.5\n"
            "ao:          off — strength 1, distance 0.1, 32 rays\n"
            "zenith:      off — strength 0.5, reach 1\n"
            "summary:     off");
  EXPECT_EQ(text("alpha.get"),
            "mode:      full\n"
            "threshold: 128  (binary mode)\n"
            "levels:    256  (full mode)\n"
            "matte:     #000000  (opaque mode)");

  // The reference writes straight into the group's settings, so the reports are tested apart from
  // dither.set.
  core::DitherSettings& d = app.images.groups["images"].settings.dither;
  // The matrix line belongs to bayer, and the serpentine line shows up for atkinson with
  // serpentine off. A linked alpha repeats the strength, 35% in the first row. An unlinked 0.125
  // is 12.5% and prints as 13%.
  const struct {
    core::DitherSettings dither;
    std::string report;
  } cases[] = {
      {{.method = core::DitherMethod::None, .strength = 0.35},
       "method:        none\nstrength:      35%\nalphaStrength: 35% (linked)"},
      {{.method = core::DitherMethod::Bayer,
        .strength = 0.5,
        .alphaStrength = 0.125,
        .linkAlpha = false,
        .matrix = core::BayerMatrix::S4},
       "method:        bayer\nstrength:      50%\nalphaStrength: 13%\nmatrix:        4×4"},
      {{.method = core::DitherMethod::Atkinson, .strength = 1, .serpentine = false},
       "method:        atkinson\nstrength:      100%\nalphaStrength: 100% (linked)\nserpentine:    off"},
  };
  for (const auto& c : cases) {
    d = c.dither;
    EXPECT_EQ(text("dither.get"), c.report);
  }
}

// The pipeline behind the commands: alpha modes and the stored output format reach the result.
TEST_F(StageSettingsCommandsTest, AlphaModesReachTheResult) {
  // Left half clear, right half at alpha 100, every colour red.
  const auto source =
      rgba_image(8, 4, [](std::uint32_t x, std::uint32_t) { return x < 4 ? 0xFF000000u : 0xFF000064u; });
  import("/w/a.png", shared(core::encodeRgba8(source, 8, 4, 6).value()));
  // Binary alpha is decided where the palette reserves its clear entry.
  text("palette.set", {{"size", 8}});
  // Without dithering, the outcome for each pixel depends on its own alpha and not on its
  // neighbours or position.
  text("dither.set", {{"method", "none"}});
  text("alpha.set", {{"mode", "binary"}, {"threshold", 50}});
  wait();
  // Looks the result up on each call, because the second run stores a new one and a reference kept
  // from the first could dangle.
  auto result = [&]() -> const std::vector<std::uint8_t>& {
    return *std::get<ImagePreview>(*app.images.entries[0].result).output.image;
  };
  // i / 4 is the pixel's number, and its remainder by the width of 8 is the column. Columns 0 to 3
  // have alpha 0 and stay clear; the others have 100, which is above the threshold of 50, and
  // become 255.
  for (std::size_t i = 0; i < result().size(); i += 4) EXPECT_EQ(result()[i + 3], (i / 4) % 8 < 4 ? 0 : 255) << i;

  text("palette.set", {{"enabled", false}});
  text("alpha.set", {{"mode", "opaque"}, {"matte", "00ff00"}});
  wait();
  // Stops the test before the first four bytes are read if the result has another size.
  ASSERT_EQ(result().size(), source.size());
  // The first pixel was fully clear, so only the green matte shows and its hidden red is gone.
  EXPECT_EQ(std::vector<std::uint8_t>(result().begin(), result().begin() + 4),
            (std::vector<std::uint8_t>{0, 255, 0, 255}));
  // Starting at 3 and stepping by 4 visits the alpha bytes only.
  for (std::size_t i = 3; i < result().size(); i += 4) EXPECT_EQ(result()[i], 255);
}

}  // namespace
}  // namespace vantolin::ui
