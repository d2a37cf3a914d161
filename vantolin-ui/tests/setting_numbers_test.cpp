// Tests that each described image setting number is what its command argument says and clamps to,
// and what its panel row moves over.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vantolin-core/common/settings/image_number_fields.h"
#include "vantolin-ui/commands/registry/image_target.h"
#include "vantolin-ui/commands/shell/table.h"
#include "vantolin-ui/panels/setting_rows.h"
#include "vantolin-ui/shell/workspaces.h"
#include "vantolin-ui/tests/command_rig.h"

namespace vantolin::ui {
namespace {

struct Described {
  const char* command;
  const core::NumberField* field;
};

std::vector<Described> described_numbers() {
  std::vector<Described> all{
      {"resize.set", &core::kResizeWidth},
      {"resize.set", &core::kResizeHeight},
      {"resize.set", &core::kResizeBlend},
      {"resize.set", &core::kResizeLobes},
      {"crop.set", &core::kCropMargin},
      {"crop.set", &core::kCropAlphaThreshold},
      {"crop.set", &core::kCropLeft},
      {"crop.set", &core::kCropTop},
      {"crop.set", &core::kCropRight},
      {"crop.set", &core::kCropBottom},
      {"adjust.set", &core::kAdjustBrightness},
      {"adjust.set", &core::kAdjustContrast},
      {"adjust.set", &core::kAdjustSaturation},
      {"adjust.set", &core::kAdjustTintStrength},
      {"adjust.set", &core::kAdjustAoStrength},
      {"adjust.set", &core::kAdjustAoDistance},
      {"adjust.set", &core::kAdjustAoSamples},
      {"adjust.set", &core::kAdjustZenithStrength},
      {"adjust.set", &core::kAdjustZenithReach},
      {"palette.set", &core::kPaletteSize},
      {"palette.set", &core::kPaletteAlphaWeight},
      {"palette.weight", &core::kPaletteEvenness},
      {"palette.weight", &core::kPaletteChromaBias},
      {"palette.saturate", &core::kPaletteSaturate},
      {"alpha.set", &core::kAlphaThreshold},
      {"alpha.set", &core::kAlphaLevels},
      {"dither.set", &core::kDitherStrength},
      {"dither.set", &core::kDitherAlphaStrength},
      {"output.set", &core::kOutputPngLevel},
      {"output.set", &core::kOutputJpegQuality},
      {"output.set", &core::kOutputWebpQuality},
  };
  for (const core::NumberField& hue : core::kPaletteHueWeights) all.push_back({"palette.weight", &hue});
  for (const core::NumberField& hue : core::kPaletteHueSaturations) all.push_back({"palette.saturate", &hue});
  return all;
}

const ArgSpec* argument_of(const std::vector<CommandSpec>& table, std::string_view command, std::string_view name) {
  for (const CommandSpec& spec : table)
    if (spec.name == command)
      for (const ArgSpec& arg : spec.args)
        if (arg.name == name) return &arg;
  return nullptr;
}

class SettingNumbersTest : public testing::CommandRig {};

// A value far out on either side lands in the field the description names, at its end of the
// range (rounded where it says so); the argument's words are the description's.
TEST_F(SettingNumbersTest, EachCommandArgumentClampsToItsDescribedRange) {
  const std::vector<CommandSpec> table = build_command_table(builtin_workspaces());
  for (const Described& d : described_numbers()) {
    const core::NumberField& f = *d.field;
    SCOPED_TRACE(std::string(d.command) + " --" + std::string(f.argument_name()));
    const ArgSpec* arg = argument_of(table, d.command, f.argument_name());
    ASSERT_NE(arg, nullptr);
    EXPECT_EQ(arg->kind.type, ArgKind::Type::Number);
    std::string words(f.words);
    if (const std::size_t at = words.find("{}"); at != std::string::npos) words.replace(at, 2, f.argument_name());
    EXPECT_EQ(arg->description, words);

    for (const double far : {1e7 + 0.3, -1e7 - 0.3}) {
      fresh();
      text(d.command, {{std::string(f.argument_name()), far}});
      core::Settings stored = current_image_settings(app.images);
      const SettingField field = setting_field(stored, f.key);
      double* const* value = std::get_if<double*>(&field);
      ASSERT_NE(value, nullptr);
      const double end = far > 0 ? std::min(f.maximum, far) : std::max(f.minimum, far);
      EXPECT_EQ(**value, f.rounded ? std::floor(end + 0.5) : end) << far;
    }
  }
}

// A slider row moves over the description's panel range in its step (a hue weight's slider over
// log2 of it), and a new record's value lies inside both ranges.
TEST(SettingNumbers, PanelRowsAndDefaultsKeepToTheDescriptions) {
  core::Settings defaults;
  for (const Described& d : described_numbers()) {
    const core::NumberField& f = *d.field;
    SCOPED_TRACE(std::string(f.key));
    const SettingField field = setting_field(defaults, f.key);
    double* const* value = std::get_if<double*>(&field);
    ASSERT_NE(value, nullptr);
    EXPECT_GE(**value, f.minimum);
    EXPECT_LE(**value, f.maximum);
    EXPECT_GE(**value, f.slider_minimum);
    EXPECT_LE(**value, f.slider_maximum);

    const SettingRow* row = setting_row(f.key);
    if (row == nullptr || row->shape == RowShape::PresetChoice) continue;  // a field or a list of its own
    const bool log_scale = f.key.starts_with("palette.hue");
    EXPECT_EQ(row->minimum, log_scale ? std::log2(f.minimum) : f.slider_minimum);
    EXPECT_EQ(row->maximum, log_scale ? std::log2(f.maximum) : f.slider_maximum);
    EXPECT_EQ(row->step, f.step);
  }
}

}  // namespace
}  // namespace vantolin::ui
