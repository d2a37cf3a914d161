// What every model command shares: the mesh resolver, the drop flags, and the number, material
// and HUBO texts of their reports, with the reader of unit values.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "foundation/number_text.h"
#include "vantolin-ui/commands/models/model_commands.h"
#include "vantolin-ui/commands/registry/number.h"
#include "vantolin-ui/models/workspace.h"
#include "vantolin-ui/text/text.h"

namespace vantolin::ui {

namespace {

// An optional sign, digits and at most one point, with at least one digit.
std::optional<double> parse_plain_decimal(std::string_view text) {
  std::string_view body = text;
  bool negative = false;
  // The sign is taken off by hand because from_chars does not accept a leading plus. A second
  // sign, as in "+-5", then fails the character check.
  if (!body.empty() && (body[0] == '+' || body[0] == '-')) {
    negative = body[0] == '-';
    body.remove_prefix(1);
  }
  // Checked before from_chars, which by itself would also read exponents, "inf" and "nan". A lone
  // point passes the character test but has no digit.
  if (body.empty() || std::count(body.begin(), body.end(), '.') > 1 ||
      !std::any_of(body.begin(), body.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
      !std::all_of(body.begin(), body.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; }))
    return std::nullopt;
  double value = 0;
  // The whole text has to be used up. A number too large for a double fails here and again on the
  // padded text, so it ends as no value rather than infinity.
  const auto [end, error] = std::from_chars(body.data(), body.data() + body.size(), value);
  if (error != std::errc() || end != body.data() + body.size()) {
    // "5." and ".5" are read by hand when from_chars leaves the point.
    const std::string padded = (body.front() == '.' ? "0" : "") + std::string(body) + (body.back() == '.' ? "0" : "");
    const auto [end2, error2] = std::from_chars(padded.data(), padded.data() + padded.size(), value);
    if (error2 != std::errc() || end2 != padded.data() + padded.size()) return std::nullopt;
  }
  return negative ? -value : value;
}

// These words serve both as the spelling to match and as the choices shown in error messages, so
// changing one changes what users may type.
std::string_view unit_word(ValueUnit unit) {
  switch (unit) {
    case ValueUnit::Mm: return "mm";
    case ValueUnit::Bits: return "bits";
    case ValueUnit::Deg: return "deg";
    case ValueUnit::Texel: return "texel";
  }
  return "";
}

bool unit_matches(ValueUnit unit, std::string_view text) {
  // Without this test empty text would match, since every word starts with it, and a bare "5"
  // would silently take the first unit.
  if (text.empty()) return false;
  const std::string_view word = unit_word(unit);
  // Works in both directions: "b" and "bit" are beginnings of "bits", and "texels" and "degrees"
  // begin with their unit's word.
  const bool starts = text.starts_with(word) || word.starts_with(text);
  switch (unit) {
    // A single "m" is read as millimetres, not metres.
    case ValueUnit::Mm: return text.starts_with("mm") || text == "m";
    case ValueUnit::Bits:
    case ValueUnit::Texel: return starts;
    case ValueUnit::Deg: return starts || text == "\u00b0";
  }
  return false;
}

}  // namespace

// Writes just the flags that were given and leaves the others as they are, so one reader serves
// both the pack and the split options.
void read_drop_flags(const CommandArgs& args, bool& cameras, bool& lights, bool& animations) {
  if (const auto v = arg_bool(args, "dropCameras")) cameras = *v;
  if (const auto v = arg_bool(args, "dropLights")) lights = *v;
  if (const auto v = arg_bool(args, "dropAnimations")) animations = *v;
}

std::string mesh_id_text(std::uint64_t id) { return "mesh" + std::to_string(id); }

// Tries the exact id text first, then a position, then a name without regard to case. "mesh7" is
// thus the model with id 7, while "7" is the seventh in the list.
core::Result<std::uint64_t> resolve_mesh(const ModelsWorkspace& models, std::optional<std::string_view> target) {
  if (!target || target->empty()) {
    // The selected id is looked up before it is used, so a selection that no longer names a model
    // gives the error instead of a dead id.
    if (models.selected && find_model(models, *models.selected)) return *models.selected;
    return core::fail("no mesh selected — specify one by name or index");
  }
  const std::string_view text = *target;
  for (const ModelEntry& model : models.models)
    if (mesh_id_text(model.id) == text) return model.id;
  // All-digit text is settled here, as an index or an error, and does not go on to the name
  // search. A model named 12 has to be reached by its id or position.
  if (all_ascii_digits(text)) {
    const std::optional<std::uint64_t> n = parse_u64(text);
    // Zero is ruled out before the subtraction below, where it would wrap. With three models, "3"
    // gives the last entry, and "0" and "4" fail.
    if (!n || *n == 0 || *n > models.models.size())
      return core::fail("mesh index " + std::string(text) + " out of range (1–" + std::to_string(models.models.size()) +
                        ")");
    return models.models[*n - 1].id;
  }
  const std::string wanted = lower_case(text);
  // The scan goes on after a match to find a second one. "Chair" and "chair" count as the same
  // name, and picking either could change the wrong model.
  std::optional<std::uint64_t> found;
  for (const ModelEntry& model : models.models) {
    if (lower_case(model.name) != wanted) continue;
    if (found) return core::fail("mesh name \"" + std::string(text) + "\" is ambiguous — use an index or id");
    found = model.id;
  }
  if (!found) return core::fail("no mesh matching \"" + std::string(text) + "\"");
  return *found;
}

std::string model_name_or_id(const ModelsWorkspace& models, std::uint64_t id) {
  const ModelEntry* model = find_model(models, id);
  return model ? model->name : mesh_id_text(id);
}

std::string format_short_number(double x) {
  // Whole numbers and non-finite values skip the rounding. Others keep at most three decimals:
  // 0.25 becomes "0.250" and then "0.25", and 1.9999 becomes "2.000" and then "2".
  if (!std::isfinite(x) || x == std::trunc(x)) return core::js_number_to_string(x);
  std::string text = core::js_to_fixed(x, 3);
  while (!text.empty() && text.back() == '0') text.pop_back();
  // When all the decimals were zeros the point is left at the end and goes too.
  if (!text.empty() && text.back() == '.') text.pop_back();
  // toFixed(3) of 0.0001 leaves nothing but a zero: the value is then written in full.
  if (text == "0" || text == "-0") return core::js_number_to_string(x);
  return text;
}

std::string format_number_list(const std::vector<double>& values) {
  std::string out;
  for (std::size_t i = 0; i < values.size(); ++i) out += (i ? "," : "") + format_short_number(values[i]);
  return out;
}

std::string describe_material_values(const core::MaterialFactors& values) {
  const auto& c = values.base_color;
  const auto& e = values.emissive;
  static constexpr std::string_view kModes[] = {"OPAQUE", "MASK", "BLEND"};
  // Indexes the table by the enum's numeric value, so the order of kModes has to follow the enum.
  // A value past the end shows as BLEND.
  const auto mode = static_cast<std::size_t>(values.alpha_mode);
  std::string out = "baseColor " + format_number_list({c[0], c[1], c[2], c[3]}) + ", metallic " +
                    format_short_number(values.metallic) + ", roughness " + format_short_number(values.roughness) +
                    ", emissive " + format_number_list({e[0], e[1], e[2]}) + ", alpha " +
                    std::string(kModes[std::min<std::size_t>(mode, 2)]);
  // The cutoff is shown for Mask alone, though a value set under another mode is still kept.
  if (values.alpha_mode == core::MaterialAlphaMode::Mask)
    out += " (cutoff " + format_short_number(values.alpha_cutoff) + ")";
  if (values.double_sided) out += ", double-sided";
  return out;
}

std::string describe_hubo_settings(const core::HuboSettings& hubo) {
  namespace hp = core::hubo_precision;
  // The count is a small integer type, which to_string widens to int, so it prints as digits and
  // not as a character.
  const auto bits = [](const hp::Bits& b) { return std::to_string(b.count) + " bits"; };
  // The last branch takes whatever is not listed before it. An alternative added to this variant
  // would be printed as "floats" without a compile error, so it needs its own branch.
  const std::string positions = std::visit(
      [&](const auto& p) -> std::string {
        using T = std::decay_t<decltype(p)>;
        if constexpr (std::is_same_v<T, hp::Millimetres>) return "within " + format_short_number(p.value) + " mm";
        else if constexpr (std::is_same_v<T, hp::Bits>) return bits(p);
        else return "floats";
      },
      hubo.positions.value);
  // Here the last branch passes its value to bits, so an added alternative that does not convert
  // to Bits stops the build.
  const std::string uvs = std::visit(
      [&](const auto& p) -> std::string {
        using T = std::decay_t<decltype(p)>;
        if constexpr (std::is_same_v<T, hp::Texels>) return "within " + format_short_number(p.value) + " texel";
        else return bits(p);
      },
      hubo.uvs.value);
  // As with positions, the last branch catches everything unlisted, so a new kind of normals would
  // read as "none" until it gets a branch.
  const std::string normals = std::visit(
      [&](const auto& p) -> std::string {
        using T = std::decay_t<decltype(p)>;
        if constexpr (std::is_same_v<T, hp::Degrees>) return "within " + format_short_number(p.value) + "\u00b0";
        else if constexpr (std::is_same_v<T, hp::Bits>) return bits(p);
        else if constexpr (std::is_same_v<T, hp::Rebuild>)
          return "rebuilt at load, " + format_short_number(p.crease) + "\u00b0 crease";
        else return "none";
      },
      hubo.normals.value);
  const std::string rotations = std::visit(
      [&](const auto& p) -> std::string {
        using T = std::decay_t<decltype(p)>;
        if constexpr (std::is_same_v<T, hp::Degrees>) return "within " + format_short_number(p.value) + "\u00b0";
        else return bits(p);
      },
      hubo.rotations.value);
  const std::string translations = std::visit(
      [&](const auto& p) -> std::string {
        using T = std::decay_t<decltype(p)>;
        if constexpr (std::is_same_v<T, hp::Millimetres>) return "within " + format_short_number(p.value) + " mm";
        else return bits(p);
      },
      hubo.translations.value);
  return "positions " + positions + ", uvs " + uvs + ", normals " + normals + ", rotations " + rotations +
         ", translations " + translations + ", reorder " +
         (hubo.reorder == core::Reorder::VertexCache ? "vertexCache" : "none");
}

// Cuts the text into a number and a unit and returns both. Range is left to the caller: "-5mm"
// comes back as -5 millimetres.
core::Result<std::pair<ValueUnit, double>> parse_unit_value(std::string_view text, std::string_view name,
                                                            std::pair<ValueUnit, ValueUnit> units) {
  const std::string_view trimmed = trim_unicode_space(text);
  // Takes the longest run of digits, signs and points as the number. "12 bits" splits after 2
  // characters; "1e-3mm" splits after the 1, and its rest "e-3mm" then matches no unit. A run such
  // as "1-2" is refused by parse_plain_decimal.
  std::size_t split = 0;
  while (split < trimmed.size() && ((trimmed[split] >= '0' && trimmed[split] <= '9') || trimmed[split] == '+' ||
                                    trimmed[split] == '-' || trimmed[split] == '.'))
    ++split;
  std::string unit(trim_unicode_space(trimmed.substr(split)));
  // Lowers ASCII letters only, which leaves the bytes of the degree sign intact for unit_matches.
  for (char& c : unit)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  const std::string allowed = std::string(unit_word(units.first)) + ", " + std::string(unit_word(units.second));
  const std::optional<double> number = parse_plain_decimal(trimmed.substr(0, split));
  if (!number)
    return core::fail("--" + std::string(name) + ": \"" + std::string(trimmed) + "\" is not a number with a unit (" +
                      allowed + ")");
  // The units are tried in the order given and the first match wins. The pairs used by mesh.hubo
  // start with different letters, so no text fits both.
  for (const ValueUnit unit_kind : {units.first, units.second})
    if (unit_matches(unit_kind, unit)) return std::pair{unit_kind, *number};
  return core::fail("--" + std::string(name) + ": \"" + std::string(trimmed) + "\" — give one of " + allowed);
}

}  // namespace vantolin::ui
