// Tests that each described Sheets and EnvMaps number is what its command argument says and
// clamps to, and that it lands in the field it names.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vantolin-core/image/envmap/envmap_fields.h"
#include "vantolin-core/image/sheet/pack_fields.h"
#include "vantolin-core/image/sheet_split/split_fields.h"
#include "vantolin-ui/commands/shell/table.h"
#include "vantolin-ui/shell/workspaces.h"
#include "vantolin-ui/tests/command_rig.h"

namespace vantolin::ui {
namespace {

struct Described {
  const char* command;
  const core::NumberField* field;
  std::function<double(const App&)> stored;
  bool whole = true;  // a whole-number field: a command truncates toward zero after the clamp
};

std::vector<Described> described_numbers() {
  return {
      {"sheet.set", &core::kPackMaxSize, [](const App& a) { return double(a.sheets.pack.maxSize); }},
      {"sheet.set", &core::kPackMargin, [](const App& a) { return double(a.sheets.pack.margin); }},
      {"sheet.set", &core::kPackPadding, [](const App& a) { return double(a.sheets.pack.padding); }},
      {"sheet.set", &core::kPackExtrude, [](const App& a) { return double(a.sheets.pack.extrude); }},
      {"sheet.set", &core::kPackAlphaThreshold, [](const App& a) { return double(a.sheets.pack.alphaThreshold); }},
      {"sheet.set", &core::kPackScale, [](const App& a) { return a.sheets.pack.scale; }, false},
      {"sheet.set", &core::kPackSpriteMax, [](const App& a) { return double(a.sheets.pack.spriteMax); }},
      {"split.set", &core::kSplitGap, [](const App& a) { return double(a.sheets.split.gap); }},
      {"split.set", &core::kSplitMinSize, [](const App& a) { return double(a.sheets.split.minSize); }},
      {"split.set", &core::kSplitCellWidth, [](const App& a) { return double(a.sheets.split.cellWidth); }},
      {"split.set", &core::kSplitCellHeight, [](const App& a) { return double(a.sheets.split.cellHeight); }},
      {"split.set", &core::kSplitOffsetX, [](const App& a) { return double(a.sheets.split.offsetX); }},
      {"split.set", &core::kSplitOffsetY, [](const App& a) { return double(a.sheets.split.offsetY); }},
      {"split.set", &core::kSplitSpacingX, [](const App& a) { return double(a.sheets.split.spacingX); }},
      {"split.set", &core::kSplitSpacingY, [](const App& a) { return double(a.sheets.split.spacingY); }},
      {"split.set", &core::kSplitAlphaThreshold, [](const App& a) { return double(a.sheets.split.alphaThreshold); }},
      {"split.set", &core::kSplitPadding, [](const App& a) { return double(a.sheets.split.padding); }},
      {"env.set", &core::kEnvSize, [](const App& a) { return double(a.envmaps.settings.size); }},
      {"env.set", &core::kEnvYaw, [](const App& a) { return a.envmaps.settings.yaw; }, false},
      {"env.set", &core::kEnvSamples, [](const App& a) { return double(a.envmaps.settings.samples); }},
      {"env.save", &core::kEnvExposure, [](const App& a) { return double(a.envmaps.exposure); }, false},
  };
}

const ArgSpec* argument_of(const std::vector<CommandSpec>& table, std::string_view command, std::string_view name) {
  for (const CommandSpec& spec : table)
    if (spec.name == command)
      for (const ArgSpec& arg : spec.args)
        if (arg.name == name) return &arg;
  return nullptr;
}

class SheetEnvmapNumbersTest : public testing::CommandRig {};

// A value far out on either side lands at that end of the described range, one inside it as
// given (truncated for a whole number); the argument's words are the description's.
TEST_F(SheetEnvmapNumbersTest, EachCommandArgumentClampsToItsDescribedRange) {
  const std::vector<CommandSpec> table = build_command_table(builtin_workspaces());
  for (const Described& d : described_numbers()) {
    const core::NumberField& f = *d.field;
    const std::string name(f.argument_name());
    SCOPED_TRACE(std::string(d.command) + " --" + name);
    const ArgSpec* arg = argument_of(table, d.command, name);
    ASSERT_NE(arg, nullptr);
    EXPECT_EQ(arg->kind.type, ArgKind::Type::Number);
    EXPECT_EQ(arg->description, f.words);

    const double inside = (f.minimum + f.maximum) / 2 + 0.7;
    for (const double given : {1e7 + 0.3, -1e7 - 0.3, inside}) {
      CommandArgs args{{name, given}};
      // env.save takes its exposure before it looks for something to save, which it has not.
      if (std::string_view(d.command) == "env.save") args["path"] = "/nowhere/env.png";
      now(d.command, args);
      const double expected = std::clamp(given, f.minimum, f.maximum);
      const double value = d.stored(app);
      if (d.whole) EXPECT_EQ(value, std::trunc(expected)) << given;
      else EXPECT_FLOAT_EQ(value, expected) << given;
    }
  }
}

}  // namespace
}  // namespace vantolin::ui
