// The rows of the Images settings panel as data: for every setting its label, shape, key, range,
// step, value text, hints, presets, default and when it is drawn; the value texts; the drawing of
// the common shapes over a working copy of the settings.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "vantolin-core/common/settings/settings.h"
#include "vantolin-ui/panels/rows.h"

namespace vantolin::ui {

enum class RowShape : std::uint8_t {
  Checkbox,
  Choice,
  PresetChoice,
  UnitSlider,        // 0..maximum with a percent read-out
  SignedUnitSlider,  // −1..1 with a signed percent read-out
  Slider,            // any range, with the row's value text
  Special,           // drawn by its own row function
};

enum class ValueText : std::uint8_t {
  None,
  Plain,              // "128", "0.5"
  Percent,            // "46%"
  SignedPercent,      // "+12%", "−25%", "0%"
  FactorPercent,      // the signed percent of v − 1
  OneDecimal,         // "0.5"
  SignedOneDecimal,   // "+0.0", "-1.5"
  PercentOneDecimal,  // "100.0%"
  ShareOfModel,       // "10% of the model"
  AngleFromUp,        // "straight up", "90° from up"
  Levels,             // "full (256)", "255"
};

// The short text at the right end of a slider row's header line.
std::string value_text(ValueText kind, double value);

// What decides whether a row is drawn beyond its section: the copy as drawn so far, whether a
// model or scene gives the image geometry to bake on, whether the output is lossy, and the format
// whose output rows are being drawn.
struct RowScope {
  const core::Settings& settings;
  bool bake_source = false;
  bool lossy = false;
  core::OutputFormat written = core::OutputFormat::Source;
};

using RowDefault = std::variant<bool, double, std::uint8_t, std::string_view>;

struct SettingRow {
  std::string_view section;  // "Resize", "Crop", … "Output"
  std::string_view label;    // may be empty
  RowShape shape = RowShape::Checkbox;
  std::string_view key;  // "resize.width"
  double minimum = 0;
  double maximum = 0;
  double step = 0;
  ValueText text = ValueText::None;
  std::optional<HintPair> hints;
  std::span<const PresetButton> presets;
  std::span<const Choice> choices;
  std::span<const PresetChoice> preset_choices;
  std::string_view id;  // the combo's id; the key when empty
  std::string_view note;
  bool note_while_off = false;  // the note shows only while the box is off
  bool label_inline = false;    // a combo on the label's line
  std::string_view hover;
  RowDefault default_value;
  bool (*shown)(const RowScope&) = nullptr;  // none: always within its section
};

// Every row in panel order, section by section.
std::span<const SettingRow> setting_rows();

// The row of a key (the first, for keys drawn in two places); none for an unknown key.
const SettingRow* setting_row(std::string_view key);

// A reference to the field of a dotted key; choices are their one byte. Empty for an unknown key.
using SettingField =
    std::variant<std::monostate, bool*, double*, std::uint8_t*, std::string*, std::vector<std::string>*>;
SettingField setting_field(core::Settings& settings, std::string_view key);

// Draws a row of the shapes Checkbox … Slider over its field of the copy, inside its own id scope.
// A Special row draws nothing.
void draw_setting_row(const SettingRow& row, core::Settings& copy);
// The same for the row of a key.
void draw_setting_row(std::string_view key, core::Settings& copy);

}  // namespace vantolin::ui
