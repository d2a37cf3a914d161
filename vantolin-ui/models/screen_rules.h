// The rules behind the Models screen, apart from drawing: quantisation field reading, the HUBO
// precision rows both ways, report texts, the summary runs, the busy badge, recipe storing,
// model removal and the Split rectangles.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vantolin-core/common/settings/optimize_settings.h"
#include "vantolin-core/model/gltf/optimize/cook_result.h"
#include "vantolin-ui/models/workspace.h"

namespace vantolin::ui {

struct ImagesWorkspace;

// A quantisation field's text on losing focus: the stored bit count 2..16, or none when the
// text does not read as a number.
std::optional<std::int32_t> read_quantization_bits(std::string_view text);

// "Keep triangles {}%": ratio × 100, halves rounded up.
std::int64_t keep_triangles_percent(double ratio);

struct PrecisionOption {
  std::string_view label;
  std::string_view suffix;
  double start = 0;  // the value a newly chosen mode starts with
  double speed = 0;
  int decimals = 0;
  double min = 0;
  double max = 0;
  bool has_value = false;
};

enum class PrecisionRow : std::uint8_t { Positions, Uvs, Normals, Rotations, Translations };
inline constexpr std::array<PrecisionRow, 5> kPrecisionRows{PrecisionRow::Positions, PrecisionRow::Uvs,
                                                            PrecisionRow::Normals, PrecisionRow::Rotations,
                                                            PrecisionRow::Translations};

struct PrecisionRowText {
  std::string_view key;
  std::string_view label;
  std::string_view hover;
};

PrecisionRowText precision_row_text(PrecisionRow row);
std::span<const PrecisionOption> precision_options(PrecisionRow row);

struct PrecisionChoice {
  std::size_t mode = 0;
  double value = 0;
  bool operator==(const PrecisionChoice&) const = default;
};

// The mode and value a stored setting shows, and the setting a row's mode and value stand for.
PrecisionChoice shown_precision(const core::HuboSettings& hubo, PrecisionRow row);
void store_precision(core::HuboSettings& hubo, PrecisionRow row, PrecisionChoice choice);

// "—", "12b" or "10–14b".
std::string bits_range_text(const std::optional<core::BitRange>& bits);

// A millimetre figure of the report: "0", "5.0e-4" below 0.001, else three decimals.
std::string small_length_text(double millimetres);

// "1 mesh, 3 bones, 2 clips · vertex-cache order".
std::string hubo_summary_line(const core::CookReport& report);
std::string hubo_mesh_footer(const core::MeshCookStats& mesh);
std::string hubo_clip_line(const core::ClipCookStats& clip);
// "rebuilt 45°", "10b" or "none".
std::string hubo_normals_text(const core::MeshCookStats& mesh);
std::string hubo_normal_worst_text(const core::MeshCookStats& mesh);

// The runs of a model row's second line, each with its colour as (r, g, b) and whether it is
// the monospaced arrow.
struct SummaryRun {
  std::string text;
  std::array<std::uint8_t, 3> colour{122, 130, 150};
  bool monospace = false;
  bool operator==(const SummaryRun&) const = default;
};
std::vector<SummaryRun> model_summary_runs(const ModelEntry& model);

// The " optimizing… " badge shows: a model waits for something, the worker holds jobs, paint
// waits, or an export is under way.
bool models_badge_busy(const ModelsWorkspace& models);

// Stores an edited recipe into the selected model when it differs from the stored one: the
// generation moves and the re-run is due 0.25 s later. True when stored.
bool store_model_recipe(ModelsWorkspace& models, std::uint64_t id, const core::OptimizeSettings& recipe);

// Takes the model out, releases its open textures and closes its image group; an unknown id
// does nothing. True when a model was removed.
bool remove_model(ModelsWorkspace& models, std::uint64_t id, ImagesWorkspace& images);

// The viewer and the UV editor side by side over left..right: the viewer to `middle`, the
// divider line at `middle` + 0.5, the UV editor from `middle` + 1.
struct SplitColumns {
  float viewer_right = 0;
  float divider_x = 0;
  float uv_left = 0;
};
SplitColumns split_columns(float left, float right);

// The "{} · {} tris, {} verts" line of a totals column, or "{} · —".
std::string totals_text(std::uint64_t bytes, const std::optional<ModelCounts>& counts);

}  // namespace vantolin::ui
