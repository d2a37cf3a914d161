// The rules behind the Models screen, apart from drawing.
#include "vantolin-ui/models/screen_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <variant>

#include "foundation/ascii.h"
#include "foundation/number_text.h"
#include "vantolin-core/model/cook/report.h"
#include "vantolin-ui/images/settings_groups.h"
#include "vantolin-ui/images/workspace.h"
#include "vantolin-ui/models/busy.h"
#include "vantolin-ui/models/open.h"
#include "vantolin-ui/text/number_texts.h"

namespace vantolin::ui {

namespace {

namespace hp = core::hubo_precision;

// Truncated toward zero, saturated to i32, NaN as 0.
std::int32_t saturate_i32(double v) {
  // NaN has to leave first: it fails both range tests below, and casting it to an integer is
  // undefined.
  if (std::isnan(v)) return 0;
  // The range is settled before the cast because converting a double that does not fit an i32 is
  // undefined. 3e9 comes back as 2147483647.
  if (v >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(std::trunc(v));
}

// A row's value as a bit count: rounded half away from zero, saturated, clamped.
std::uint8_t bit_count(double v, int lowest) {
  // Rounding comes before the clamp: 13.5 is stored as 14, 0.2 rounds to 0 and is raised to
  // `lowest`, 40 is cut to 16, and NaN ends at `lowest`. The clamp also makes the narrowing to a
  // byte lossless. `lowest` must not exceed 16, or std::clamp is undefined.
  const double rounded = std::round(v);
  const std::int32_t n = saturate_i32(rounded);
  return static_cast<std::uint8_t>(std::clamp(n, lowest, 16));
}

// A row's index here is the mode number that shown_precision returns and store_precision branches
// on: 0 millimetres, 1 bits, 2 floats. Reordering or inserting a row means changing both functions
// with it. The same holds for the four tables below.
constexpr PrecisionOption kPositions[] = {
    {"Within", " mm", 0.5, 0.01, 3, 0.001, 100, true},
    {"Bits", " bits", 14, 0.05, 0, 1, 16, true},
    {"Floats", "", 0, 0, 0, 0, 0, false},
};
// There is no float mode for UVs, so store_precision takes every mode other than 0 as bits.
constexpr PrecisionOption kUvs[] = {
    {"Within", " texel", 0.125, 0.005, 3, 0.001, 4, true},
    {"Bits", " bits", 12, 0.05, 0, 1, 16, true},
};
// The number means something different in each mode: a crease angle in 0, an error in degrees in
// 1, a bit count in 2. Mode 3 carries none.
constexpr PrecisionOption kNormals[] = {
    {"Rebuild at load", "° crease", 45, 0.5, 0, 0, 180, true},
    {"Within", "°", 0.5, 0.01, 2, 0.01, 30, true},
    {"Bits", " bits", 10, 0.05, 0, 1, 16, true},
    {"None (unlit)", "", 0, 0, 0, 0, 0, false},
};
// The fixed 12 and 16 bit choices are modes of their own without a value. The free bit count
// starts at 2, the same floor store_precision passes to bit_count for rotations.
constexpr PrecisionOption kRotations[] = {
    {"12 bits", "", 0, 0, 0, 0, 0, false},
    {"16 bits", "", 0, 0, 0, 0, 0, false},
    {"Within", "°", 0.05, 0.001, 3, 0.001, 10, true},
    {"Bits", " bits", 14, 0.05, 0, 2, 16, true},
};
constexpr PrecisionOption kTranslations[] = {
    {"Within", " mm", 0.5, 0.01, 3, 0.001, 100, true},
    {"Bits", " bits", 16, 0.05, 0, 1, 16, true},
};

// The words bring their own leading space, and zero takes the plural: "0 meshes", "1 mesh".
std::string plural(std::uint64_t n, std::string_view one, std::string_view many) {
  return std::to_string(n) + std::string(n == 1 ? one : many);
}

}  // namespace

// The number is truncated here, not rounded as in bit_count: "7.9" gives 7. Readable numbers
// outside the range are pulled in instead of refused, so "0" gives 2 and "40" gives 16.
std::optional<std::int32_t> read_quantization_bits(std::string_view text) {
  const std::optional<double> number = parse_float_text(core::trim_ascii(text));
  if (!number) return std::nullopt;
  return std::clamp(saturate_i32(*number), 2, 16);
}

std::int64_t keep_triangles_percent(double ratio) {
  const double x = ratio * 100;
  // Comparing the fraction with a half sends halves upward for negative input too: 12.5 gives 13
  // and -12.5 gives -12, where std::round would give -13.
  const double f = std::floor(x);
  return static_cast<std::int64_t>(x - f >= 0.5 ? f + 1 : f);
}

// The views point at string literals, so a caller may keep them for as long as it likes.
PrecisionRowText precision_row_text(PrecisionRow row) {
  switch (row) {
    case PrecisionRow::Positions:
      return {"positions", "Positions",
              "How far a vertex may move: an error (a model unit is a metre), bits over each mesh's bounds, or "
              "32-bit floats. Past what 16 bits hold, floats."};
    case PrecisionRow::Uvs:
      return {"uvs", "UVs",
              "A fraction of a texel of the texture each mesh samples (1024 px where it has none), or bits."};
    case PrecisionRow::Normals:
      return {"normals", "Normals",
              "Left out and rebuilt when the game loads the model — faces meeting at more than the crease angle "
              "stay hard, area × angle weighted — or shipped within an angle or at bits, or none at all."};
    case PrecisionRow::Rotations:
      return {
          "rotations", "Clip rotations",
          "Smallest-three quaternions: 12 bits err by about 0.05°, 16 by about 0.004°; or within an angle, or bits."};
    case PrecisionRow::Translations:
      return {"translations", "Clip moves",
              "Translations within an error over each track's range (scales read it as a fraction: 1 mm = 0.001), "
              "or bits."};
  }
  return {};
}

// The spans look into the constant tables above, which live as long as the program. Index them
// with PrecisionChoice::mode.
std::span<const PrecisionOption> precision_options(PrecisionRow row) {
  switch (row) {
    case PrecisionRow::Positions: return kPositions;
    case PrecisionRow::Uvs: return kUvs;
    case PrecisionRow::Normals: return kNormals;
    case PrecisionRow::Rotations: return kRotations;
    case PrecisionRow::Translations: return kTranslations;
  }
  // Reached only for a row value outside the enumerators; the caller then gets an empty span.
  return {};
}

// The inverse of store_precision: the type held by the variant picks the mode, and its number
// becomes the value. Modes without a number report 0. Where a row ends in std::get, a type not
// tested for throws std::bad_variant_access, so a new alternative in those settings needs a branch
// here.
PrecisionChoice shown_precision(const core::HuboSettings& hubo, PrecisionRow row) {
  switch (row) {
    case PrecisionRow::Positions: {
      const auto& v = hubo.positions.value;
      if (const auto* mm = std::get_if<hp::Millimetres>(&v)) return {0, mm->value};
      if (const auto* bits = std::get_if<hp::Bits>(&v)) return {1, double(bits->count)};
      return {2, 0};
    }
    case PrecisionRow::Uvs: {
      const auto& v = hubo.uvs.value;
      if (const auto* t = std::get_if<hp::Texels>(&v)) return {0, t->value};
      return {1, double(std::get<hp::Bits>(v).count)};
    }
    case PrecisionRow::Normals: {
      const auto& v = hubo.normals.value;
      if (const auto* r = std::get_if<hp::Rebuild>(&v)) return {0, r->crease};
      if (const auto* d = std::get_if<hp::Degrees>(&v)) return {1, d->value};
      if (const auto* bits = std::get_if<hp::Bits>(&v)) return {2, double(bits->count)};
      return {3, 0};
    }
    case PrecisionRow::Rotations: {
      const auto& v = hubo.rotations.value;
      if (const auto* d = std::get_if<hp::Degrees>(&v)) return {2, d->value};
      const std::uint8_t n = std::get<hp::Bits>(v).count;
      // Counts of 12 and 16 are shown as the fixed modes, however they were stored. A free count
      // of 12 stored through mode 3 therefore comes back as mode 0 with value 0, while 14 comes
      // back as mode 3 with 14.
      if (n == 12) return {0, 0};
      if (n == 16) return {1, 0};
      return {3, double(n)};
    }
    case PrecisionRow::Translations: {
      const auto& v = hubo.translations.value;
      if (const auto* mm = std::get_if<hp::Millimetres>(&v)) return {0, mm->value};
      return {1, double(std::get<hp::Bits>(v).count)};
    }
  }
  return {};
}

// Only bit counts are rounded and bounded on the way in, so a position count of 13.6 is stored as
// 14 and shown as 14 afterwards. Lengths, texels and angles are stored just as given; the min and
// max of the option tables are not applied here.
void store_precision(core::HuboSettings& hubo, PrecisionRow row, PrecisionChoice c) {
  const double v = c.value;
  switch (row) {
    case PrecisionRow::Positions:
      if (c.mode == 0) hubo.positions.value = hp::Millimetres{v};
      else if (c.mode == 1) hubo.positions.value = hp::Bits{bit_count(v, 1)};
      else hubo.positions.value = hp::Float{};
      return;
    case PrecisionRow::Uvs:
      if (c.mode == 0) hubo.uvs.value = hp::Texels{v};
      else hubo.uvs.value = hp::Bits{bit_count(v, 1)};
      return;
    case PrecisionRow::Normals:
      if (c.mode == 0) hubo.normals.value = hp::Rebuild{v};
      else if (c.mode == 1) hubo.normals.value = hp::Degrees{v};
      else if (c.mode == 2) hubo.normals.value = hp::Bits{bit_count(v, 1)};
      else hubo.normals.value = hp::None{};
      return;
    case PrecisionRow::Rotations:
      // The two fixed modes ignore the value passed with them.
      if (c.mode == 0) hubo.rotations.value = hp::Bits{12};
      else if (c.mode == 1) hubo.rotations.value = hp::Bits{16};
      else if (c.mode == 2) hubo.rotations.value = hp::Degrees{v};
      else hubo.rotations.value = hp::Bits{bit_count(v, 2)};
      return;
    case PrecisionRow::Translations:
      if (c.mode == 0) hubo.translations.value = hp::Millimetres{v};
      else hubo.translations.value = hp::Bits{bit_count(v, 1)};
      return;
  }
}

// One rule with the cook report's own lines.
std::string bits_range_text(const std::optional<core::BitRange>& bits) { return core::bit_range_text(bits); }

std::string small_length_text(double mm) {
  // Exact zero is taken out first, as it would otherwise pass the test below and be written with
  // an exponent.
  if (mm == 0) return "0";
  if (std::fabs(mm) < 0.001) {
    // printf writes at least two exponent digits, so 0.0005 arrives as "5.0e-04". The steps below
    // take the text apart at the "e" and join it again as "5.0e-4", dropping a plus sign and
    // keeping a minus.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.1e", mm);
    std::string text(buffer);
    const std::size_t e = text.find('e');
    std::string mantissa = text.substr(0, e);
    std::string exponent = text.substr(e + 1);
    bool negative = false;
    if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-')) {
      negative = exponent[0] == '-';
      exponent.erase(0, 1);
    }
    // The leading zeros go, but the last digit stays: "04" loses one character, and for "00" the
    // search finds nothing, so the limit of size - 1 leaves "0".
    exponent.erase(0, std::min(exponent.find_first_not_of('0'), exponent.size() - 1));
    return mantissa + "e" + (negative ? "-" : "") + exponent;
  }
  return core::js_to_fixed(mm, 3);
}

// The mesh count is written even when it is zero, whereas bones and clips appear only when there
// are some.
std::string hubo_summary_line(const core::CookReport& report) {
  std::string line = plural(report.meshes.size(), " mesh", " meshes");
  if (report.bones > 0) line += ", " + std::to_string(report.bones) + " bones";
  if (!report.clips.empty()) line += ", " + plural(report.clips.size(), " clip", " clips");
  if (report.vertex_cache_order) line += " · vertex-cache order";
  return line;
}

std::string hubo_mesh_footer(const core::MeshCookStats& m) {
  std::string line = digits_with_commas(m.triangles) + " tris · " + digits_with_commas(m.source_vertices) +
                     " verts → " + digits_with_commas(m.stored_vertices) + " stored";
  // The third figure appears only when it differs from the stored one, as in "650 stored → 700
  // after the rebuild".
  if (m.drawn_vertices != m.stored_vertices)
    line += " → " + digits_with_commas(m.drawn_vertices) + " after the rebuild";
  return line;
}

std::string hubo_clip_line(const core::ClipCookStats& c) {
  return "▶ " + c.name + " · " + std::to_string(c.tracks) + " tracks (" + std::to_string(c.constant_tracks) +
         " constant) · rotations " + bits_range_text(c.rotation_bits) + " ≤ " + core::js_to_fixed(c.rotation_error, 4) +
         "° · moves " + bits_range_text(c.move_bits) + " ≤ " + small_length_text(c.move_error * 1000) + " mm";
}

// Every mode other than 1 and 2 reads as "none".
std::string hubo_normals_text(const core::MeshCookStats& m) {
  if (m.normal_mode == 1) return std::to_string(m.normal_bits) + "b";
  if (m.normal_mode == 2) return "rebuilt " + core::js_to_fixed(m.crease, 0) + "°";
  return "none";
}

std::string hubo_normal_worst_text(const core::MeshCookStats& m) {
  if (!m.normal_error) return "—";
  // Without a 95% figure the worst error stands in, which is still a true upper bound: a worst of
  // 1.5 reads "1.50° · 95% ≤ 1.50°".
  const double p95 = m.normal_error_95.value_or(*m.normal_error);
  return core::js_to_fixed(*m.normal_error, 2) + "° · 95% ≤ " + core::js_to_fixed(p95, 2) + "°";
}

std::vector<SummaryRun> model_summary_runs(const ModelEntry& model) {
  std::vector<SummaryRun> runs;
  runs.push_back({model.before_counts ? digits_with_commas(model.before_counts->triangles) + " tris" : "—"});
  // The second count needs both counts, a finished result and a real difference, so a model whose
  // triangles were all kept shows one figure without an arrow.
  if (model.before_counts && model.after_counts && model.optimized &&
      model.before_counts->triangles != model.after_counts->triangles) {
    runs.push_back({" → ", {122, 130, 150}, true});
    runs.push_back({digits_with_commas(model.after_counts->triangles), {156, 163, 175}});
  }
  if (!model.textures.empty()) {
    const std::size_t n = model.textures.size();
    runs.push_back({" · " + std::to_string(n) + " texture" + (n == 1 ? "" : "s")});
  }
  return runs;
}

// models_busy does not stand for an export here, so the export state is tested beside it.
bool models_badge_busy(const ModelsWorkspace& models) {
  return models_busy(models) || !std::holds_alternative<model_export::Idle>(models.export_state);
}

bool store_model_recipe(ModelsWorkspace& models, std::uint64_t id, const core::OptimizeSettings& recipe) {
  ModelEntry* model = find_model(models, id);
  // An equal recipe returns before anything is scheduled, so offering the same recipe again and
  // again causes no re-run. An unknown id also gives false.
  if (!model || model->recipe == recipe) return false;
  model->recipe = recipe;
  model->job.schedule(models.now + kReoptimizeDelay);
  return true;
}

bool remove_model(ModelsWorkspace& models, std::uint64_t id, ImagesWorkspace& images) {
  const auto it =
      std::find_if(models.models.begin(), models.models.end(), [&](const ModelEntry& m) { return m.id == id; });
  if (it == models.models.end()) return false;
  // The entry is moved out before the erase, which invalidates `it`; its texture list is still
  // needed below. The images are released when the model has already left the list.
  const ModelEntry gone = std::move(*it);
  models.models.erase(it);
  for (const ModelTexture& texture : gone.textures)
    if (texture.image_id) release_image(models, *texture.image_id);
  // The key must be spelled as settings_group in models_seam spells it, "model:" and the id, or
  // the group would not be found.
  close_image_group(images, "model:" + std::to_string(id));
  // Otherwise the selection would go on naming an id that is no longer in the list.
  if (models.selected == id) models.selected.reset();
  models.uv_revision += 1;
  return true;
}

SplitColumns split_columns(float left, float right) {
  // For 0..801 the middle 400.5 becomes 401, so the viewer ends at 401, the line is drawn at 401.5
  // and the UV editor starts at 402. The one-unit gap belongs to the divider.
  const float middle = std::round((left + right) / 2);  // halves away from zero
  return {middle, middle + 0.5f, middle + 1};
}

std::string totals_text(std::uint64_t bytes, const std::optional<ModelCounts>& counts) {
  const std::string size = format_size_or_dash(bytes);
  // Missing counts give a dash, while counts that are present and zero are written out as numbers.
  if (!counts) return size + " · —";
  return size + " · " + digits_with_commas(counts->triangles) + " tris, " + digits_with_commas(counts->vertices) +
         " verts";
}

}  // namespace vantolin::ui
