// The rules of the Models screen as tables, and its panels drawn windowless with injected input.
#include "vantolin-ui/models/screen_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "vantolin-core/model/cook/report.h"
#include "vantolin-ui/records/workspace_seam.h"
#include "vantolin-ui/images/workspace.h"
#include "vantolin-ui/models/ui/models_inspector.h"
#include "vantolin-ui/models/ui/models_screen.h"
#include "vantolin-ui/models/ui/models_settings_panel.h"
#include "vantolin-ui/models/worker.h"
#include "vantolin-ui/tests/fake_host.h"
#include "vantolin-ui/tests/images_rig.h"
#include "vantolin-ui/tests/panel_window.h"
#include "vantolin-ui/text/number_texts.h"
#include "vantolin-ui/widgets/row_flow.h"

namespace vantolin::ui {
namespace {

namespace hp = core::hubo_precision;

// An empty workspace whose runner is passed inline with a context of two null pointers, so the
// tests below need to set up no services for it.
ModelsWorkspace make_models() {
  return ModelsWorkspace(ModelsRemote::run_inline(models_runner(ModelsWorkerContext{nullptr, nullptr})), nullptr);
}

TEST(ModelsScreenRules, QuantizationFieldReading) {
  const struct {
    const char* text;
    std::optional<std::int32_t> bits;
  } cases[] = {
      {"40", 16},    {"1.9", 2},  {"abc", std::nullopt}, {" 7 ", 7}, {"-inf", 2},
      {"inf", 16},   {"NaN", 2},  // NaN saturates to 0, then clamps
      {"12.99", 12}, {"1e1", 10}, {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(read_quantization_bits(c.text), c.bits) << c.text;
}

// 0.125 is exact in binary and gives 12.5, so it tells rounding half up, 13, from rounding half to
// even, 12.
TEST(ModelsScreenRules, KeepTrianglesRoundsHalfUp) {
  EXPECT_EQ(keep_triangles_percent(0.125), 13);
  EXPECT_EQ(keep_triangles_percent(0.5), 50);
  EXPECT_EQ(keep_triangles_percent(0.02), 2);
  EXPECT_EQ(keep_triangles_percent(0.994), 99);
}

// Compared for exact equality: the result must be the very double that the short decimal is
// written as, not a neighbour that would print with a long tail.
TEST(ModelsScreenRules, StepSnappingLeavesShortDecimals) {
  EXPECT_EQ(round_to_step(0.35000000000000003, 0.01), 0.35);
  // 0.123 / 0.05 is 2.46, which rounds to 2 steps, 0.1.
  EXPECT_EQ(snap_light(0.123, 0.05), 0.1);
  // A step of 0 means no snapping; dividing by it would give no usable number.
  EXPECT_EQ(snap_light(0.123, 0), 0.123);
  EXPECT_EQ(round_to_step(0.0015, 0.001), 0.002);
}

// Stores a choice into default settings, then reads it back. A choice is a mode, the index into
// the row's options, and a number. What is shown can differ from what was chosen, as numbers are
// rounded and clamped, and a stored setting may match an earlier mode.
TEST(ModelsScreenRules, PrecisionRowsMapBothWays) {
  struct Case {
    const char* what;
    PrecisionRow row;
    PrecisionChoice choice;
    core::HuboSettings stored;  // after storing the choice
    PrecisionChoice shown;      // what the stored setting shows
  };
  // Defaults with one edit. Comparing whole settings this way also catches a store that touches
  // another row's field.
  auto with = [](auto edit) {
    core::HuboSettings h;
    edit(h);
    return h;
  };
  const std::vector<Case> cases{
      {"positions within",
       PrecisionRow::Positions,
       {0, 2.5},
       with([](auto& h) { h.positions.value = hp::Millimetres{2.5}; }),
       {0, 2.5}},
      {"positions bits round",
       PrecisionRow::Positions,
       {1, 13.5},
       with([](auto& h) { h.positions.value = hp::Bits{14}; }),
       {1, 14}},
      {"positions floats",
       PrecisionRow::Positions,
       {2, 0},
       with([](auto& h) { h.positions.value = hp::Float{}; }),
       {2, 0}},
      {"uv bits clamp", PrecisionRow::Uvs, {1, 40}, with([](auto& h) { h.uvs.value = hp::Bits{16}; }), {1, 16}},
      {"normals rebuild",
       PrecisionRow::Normals,
       {0, 30},
       with([](auto& h) { h.normals.value = hp::Rebuild{30}; }),
       {0, 30}},
      {"normals none", PrecisionRow::Normals, {3, 0}, with([](auto& h) { h.normals.value = hp::None{}; }), {3, 0}},
      {"normals bits NaN",
       PrecisionRow::Normals,
       {2, std::nan("")},
       with([](auto& h) { h.normals.value = hp::Bits{1}; }),
       {2, 1}},
      {"rotations 12 bits",
       PrecisionRow::Rotations,
       {0, 0},
       with([](auto& h) { h.rotations.value = hp::Bits{12}; }),
       {0, 0}},
      {"rotations bits dragged to 12 show 12 bits",
       PrecisionRow::Rotations,
       {3, 12},
       with([](auto& h) { h.rotations.value = hp::Bits{12}; }),
       {0, 0}},
      {"rotations bits 1 clamp to 2",
       PrecisionRow::Rotations,
       {3, 1},
       with([](auto& h) { h.rotations.value = hp::Bits{2}; }),
       {3, 2}},
      {"rotations 16",
       PrecisionRow::Rotations,
       {1, 0},
       with([](auto& h) { h.rotations.value = hp::Bits{16}; }),
       {1, 0}},
      {"rotations within",
       PrecisionRow::Rotations,
       {2, 0.05},
       with([](auto& h) { h.rotations.value = hp::Degrees{0.05}; }),
       {2, 0.05}},
      {"moves bits",
       PrecisionRow::Translations,
       {1, 9},
       with([](auto& h) { h.translations.value = hp::Bits{9}; }),
       {1, 9}},
  };
  // Worth knowing from the table: bits round half up, so 13.5 becomes 14. The lowest value is 1
  // bit for normals, where a NaN ends too, but 2 for rotations. Choosing 12 in rotation mode 3
  // comes back as mode 0, since both store the same 12 bits.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Fresh settings per row, so no row sees what an earlier one stored.
    core::HuboSettings h;
    store_precision(h, c.row, c.choice);
    EXPECT_EQ(h, c.stored);
    EXPECT_EQ(shown_precision(h, c.row), c.shown);
    // Matters for rotations only: their first two modes stand for fixed bit counts, 12 and 16, and
    // must not offer a number field. For other rows the condition is false from the start.
    EXPECT_FALSE(precision_options(c.row)[c.shown.mode].has_value && c.row == PrecisionRow::Rotations &&
                 c.shown.mode < 2);
  }
  // The defaults show their first modes, rotations as "12 bits" without a field.
  const core::HuboSettings defaults;
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ(shown_precision(defaults, PrecisionRow::Positions), (PrecisionChoice{0, 0.5}));
  EXPECT_EQ(shown_precision(defaults, PrecisionRow::Rotations), (PrecisionChoice{0, 0}));
  EXPECT_EQ(precision_options(PrecisionRow::Rotations)[0].label, "12 bits");
  EXPECT_FALSE(precision_options(PrecisionRow::Rotations)[0].has_value);
  EXPECT_EQ(precision_options(PrecisionRow::Positions)[1].start, 14);
  EXPECT_EQ(precision_options(PrecisionRow::Normals)[0].start, 45);
}

// These texts are shown to the user as they stand, so spacing, dashes and plural forms are part of
// what is checked.
TEST(ModelsScreenRules, ReportTexts) {
  EXPECT_EQ(bits_range_text(std::nullopt), "—");
  // Equal ends collapse into one number instead of 12–12b.
  EXPECT_EQ(bits_range_text(core::BitRange{12, 12}), "12b");
  EXPECT_EQ(bits_range_text(core::BitRange{10, 14}), "10–14b");
  // Ties the panel's wording to the core's own, so the two cannot drift apart unnoticed.
  EXPECT_EQ(bits_range_text(core::BitRange{10, 14}), core::bit_range_text(core::BitRange{10, 14}));
  // 0.0005 is too small for three decimals and takes the exponent form, while 1.23 further down is
  // written as 1.230. Zero has a form of its own, a bare 0.
  EXPECT_EQ(small_length_text(0.0000005 * 1000), "5.0e-4");
  EXPECT_EQ(small_length_text(0), "0");
  EXPECT_EQ(small_length_text(0.00123 * 1000), "1.230");
  EXPECT_EQ(small_length_text(0.0000123), "1.2e-5");

  core::CookReport report;
  report.meshes.resize(1);
  // Bones and clips that number zero are left out of the line, and one mesh is written in the
  // singular.
  EXPECT_EQ(hubo_summary_line(report), "1 mesh");
  report.meshes.resize(2);
  report.bones = 3;
  report.clips.resize(1);
  report.vertex_cache_order = true;
  EXPECT_EQ(hubo_summary_line(report), "2 meshes, 3 bones, 1 clip · vertex-cache order");

  core::MeshCookStats mesh;
  mesh.triangles = 1200;
  mesh.source_vertices = 800;
  mesh.stored_vertices = 700;
  mesh.drawn_vertices = 700;
  // As many vertices are drawn as stored, so the part about the rebuild is left out; with 650
  // drawn of 700 it appears.
  EXPECT_EQ(hubo_mesh_footer(mesh), "1,200 tris · 800 verts → 700 stored");
  mesh.drawn_vertices = 650;
  EXPECT_EQ(hubo_mesh_footer(mesh), "1,200 tris · 800 verts → 700 stored → 650 after the rebuild");
  mesh.normal_mode = 2;
  mesh.crease = 45;
  EXPECT_EQ(hubo_normals_text(mesh), "rebuilt 45°");
  // No error has been measured yet, which shows as a dash and not as 0.
  EXPECT_EQ(hubo_normal_worst_text(mesh), "—");
  mesh.normal_error = 3.256;
  // Only normal_error was set, and the 95% part shows that same figure, rounded from 3.256 to two
  // decimals.
  EXPECT_EQ(hubo_normal_worst_text(mesh), "3.26° · 95% ≤ 3.26°");
  core::ClipCookStats clip{.name = "Walk", .tracks = 5, .constant_tracks = 2, .rotation_error = 0.05, .move_error = 0};
  clip.rotation_bits = core::BitRange{12, 12};
  // No move bits were set, hence the dash, while the move error of 0 is a real value and is
  // written as one.
  EXPECT_EQ(hubo_clip_line(clip), "▶ Walk · 5 tracks (2 constant) · rotations 12b ≤ 0.0500° · moves — ≤ 0 mm");
}

// A run is a piece of text with an optional colour, so the line is checked together with its
// colouring. Vertex counts are set below but do not appear in the line.
TEST(ModelsScreenRules, SummaryRuns) {
  ModelEntry m;
  EXPECT_EQ(model_summary_runs(m), (std::vector<SummaryRun>{{"—"}}));
  m.before_counts = ModelCounts{1234, 800};
  m.after_counts = ModelCounts{617, 400};
  // after_counts alone is not enough for the arrow; the entry must also hold an optimized result.
  EXPECT_EQ(model_summary_runs(m), (std::vector<SummaryRun>{{"1,234 tris"}}));  // no result yet
  m.optimized = core::OptimizeOutput{};
  m.textures.resize(1);
  EXPECT_EQ(model_summary_runs(m),
            (std::vector<SummaryRun>{
                {"1,234 tris"}, {" → ", {122, 130, 150}, true}, {"617", {156, 163, 175}}, {" · 1 texture"}}));
  // Equal counts drop the arrow and the second number even though a result exists.
  m.after_counts = m.before_counts;
  m.textures.resize(2);
  EXPECT_EQ(model_summary_runs(m), (std::vector<SummaryRun>{{"1,234 tris"}, {" · 2 textures"}}));
}

// An odd width shows the rounding: of 801 the viewer takes 401, the divider is one wide with its
// centre at 401.5, and the UV side starts at 402. With 800 the viewer ends at exactly 400.
TEST(ModelsScreenRules, SplitColumnsAndTotals) {
  const SplitColumns c = split_columns(0, 801);
  EXPECT_EQ(c.viewer_right, 401);
  EXPECT_EQ(c.divider_x, 401.5f);
  EXPECT_EQ(c.uv_left, 402);
  EXPECT_EQ(split_columns(0, 800).viewer_right, 400);
  // A size of 0 counts as unknown and becomes a dash, just as missing counts do.
  EXPECT_EQ(totals_text(0, std::nullopt), "— · —");
  // Sizes are divided by 1024: 4700 / 1024 is 4.59, shown as 4.6 KB.
  EXPECT_EQ(totals_text(4700, ModelCounts{12345, 24}), "4.6 KB · 12,345 tris, 24 verts");
}

// Goes through the reasons for a busy badge one at a time, putting the state back in between: a
// running export, a missing preview scene, and a re-run that is due.
TEST(ModelsScreenRules, BusyBadgeAndRecipeStoring) {
  ModelsWorkspace models = make_models();
  EXPECT_FALSE(models_badge_busy(models));
  ModelEntry m;
  m.id = 4;
  // An empty scene is enough to count as a preview; without one the model would be busy from the
  // start.
  m.before_scene = std::make_shared<DrawScene>();
  models.models.push_back(m);
  // The due time expected further down, 3.25, is this clock plus 0.25.
  models.now = 3;
  EXPECT_FALSE(models_badge_busy(models));
  models.export_state = model_export::ExportAll{};
  EXPECT_TRUE(models_badge_busy(models));
  models.export_state = model_export::Idle{};
  models.models[0].before_scene.reset();
  EXPECT_TRUE(models_badge_busy(models));  // no preview yet
  // Puts the preview back, so that the last busy check can only come from the due re-run.
  models.models[0].before_scene = std::make_shared<DrawScene>();

  core::OptimizeSettings same = models.models[0].recipe;
  // An equal recipe is refused, and neither the generation nor the due time moves. Otherwise
  // redrawing an unchanged panel would start the model over.
  EXPECT_FALSE(store_model_recipe(models, 4, same));
  EXPECT_EQ(models.models[0].job.generation, 0u);
  EXPECT_FALSE(models.models[0].job.due);
  core::OptimizeSettings other = same;
  other.decimate = true;
  EXPECT_TRUE(store_model_recipe(models, 4, other));
  EXPECT_EQ(models.models[0].job.generation, 1u);
  EXPECT_EQ(models.models[0].job.due, 3.25);
  EXPECT_TRUE(models_badge_busy(models));
  // An unknown id answers false as well, although this recipe would have been a change.
  EXPECT_FALSE(store_model_recipe(models, 9, other));
}

// Models 3 and 5 with one texture each, and an images workspace to match. The two sides are linked
// by numbers and names only: image id = model id * 10, and group "model:" plus the model's id.
struct InspectorRig {
  InspectorRig() : models(make_models()), images(testing::workspace_with(worker)) {
    for (std::uint64_t id : {3, 5}) {
      ModelEntry m;
      m.id = id;
      m.name = "model" + std::to_string(id);
      ModelTexture t;
      t.image_id = id * 10;
      m.textures.push_back(t);
      models.models.push_back(m);
      images.groups["model:" + std::to_string(id)] = SettingsGroup{};
      ImageEntry e;
      e.id = id * 10;
      e.name = "tex" + std::to_string(id);
      e.group = "model:" + std::to_string(id);
      images.entries.push_back(std::move(e));
    }
    // An image that belongs to no model, there to show that removing a model leaves it alone.
    ImageEntry own;
    own.id = 99;
    own.name = "loose.png";
    own.group = "images";
    images.entries.push_back(std::move(own));
  }
  // Declared before the images workspace, which is built from it; members are constructed in the
  // order they are declared.
  testing::HandWorker worker;
  ModelsWorkspace models;
  ImagesWorkspace images;
};

// One call can carry visibility changes, a removal and a click, as one drawn frame may produce
// them together. The click is judged after the removal, so a click on the removed row cannot
// select it.
TEST(ModelsInspector, RowsApplyVisibilityThenRemovalNeverSelecting) {
  InspectorRig rig;
  rig.models.selected = 3;
  // Hides model 5, removes model 3 and clicks model 3, which is the selected one.
  apply_model_rows(rig.models, {{5, false}}, 3, 3, rig.images);
  ASSERT_EQ(rig.models.models.size(), 1u);
  EXPECT_EQ(rig.models.models[0].id, 5u);
  EXPECT_FALSE(rig.models.models[0].visible);
  EXPECT_FALSE(rig.models.selected);  // removed, not selected
  // Removing a model takes its image group and its images with it.
  EXPECT_FALSE(rig.images.groups.contains("model:3"));
  EXPECT_TRUE(rig.images.groups.contains("images"));
  EXPECT_TRUE(rig.images.groups.contains("model:5"));
  for (const ImageEntry& e : rig.images.entries) EXPECT_NE(e.id, 30u);
  // Images 50 and 99 are left.
  EXPECT_EQ(rig.images.entries.size(), 2u);  // the loose image stays
  // A click alone selects; a click on a model that is gone selects nothing.
  apply_model_rows(rig.models, {}, std::nullopt, 5, rig.images);
  EXPECT_EQ(rig.models.selected, 5u);
  apply_model_rows(rig.models, {}, std::nullopt, 3, rig.images);
  // The selection was 5 before this click and is now empty: a click on a missing model clears it
  // instead of keeping the old one.
  EXPECT_FALSE(rig.models.selected);
  EXPECT_FALSE(remove_model(rig.models, 3, rig.images));
}

TEST(ModelsInspector, ChoicesStatusAndEditInImages) {
  InspectorRig rig;
  // Asked for model 5, the second in the list, so that "own first" differs from the order in which
  // the images are stored.
  const auto choices = slot_image_choices(rig.models.models[1], rig.images);
  ASSERT_EQ(choices.size(), 3u);
  EXPECT_EQ(choices[0].second, "tex5");  // the model's own first
  EXPECT_EQ(choices[1].second, "tex3");
  EXPECT_EQ(choices[2].second, "loose.png");
  ModelTexture locked;
  locked.status = "image/ktx2 cannot be decoded here";
  // The lock wins although the flag passed is true, which for an unlocked texture gives the
  // "changed" text below.
  EXPECT_EQ(texture_status_text(locked, rig.images, true).first, "locked — image/ktx2 cannot be decoded here");
  EXPECT_EQ(texture_status_text(rig.models.models[0].textures[0], rig.images, true).first,
            "changed — re-encoded on export");
  EXPECT_EQ(texture_status_text(rig.models.models[0].textures[0], rig.images, false).first,
            "unchanged — written back as it is");
}

// Drives the real panel: the import button must only send a request to the host, and the edit
// button must switch the workspace and select the image.
TEST(ModelsInspector, PanelImportsAndEditsInImages) {
  InspectorRig rig;
  testing::FakeHost host;
  Workspace current = Workspace::Models;
  testing::PanelWindow panel([&] { models_inspector(rig.models, host, rig.images, current, Workspace::Images); });
  std::string shown = panel.texts();
  EXPECT_NE(shown.find("Textures"), std::string::npos);
  EXPECT_NE(shown.find("Select a mesh to see its textures."), std::string::npos);
  ASSERT_TRUE(panel.click(testing::PanelWindow::id({"Import mesh…"})));
  // The click has been injected; this frame lets the panel finish acting on it before the request
  // is looked up.
  panel.frame();
  ASSERT_EQ(host.requests.size(), 1u);
  const auto* pick = std::get_if<dialog::PickFiles>(&host.requests[0]);
  ASSERT_NE(pick, nullptr);
  EXPECT_EQ(pick->title, "Import mesh");
  EXPECT_EQ(pick->filters, (std::vector<FileFilter>{{"glTF binary", {"glb"}}}));
  // The same number goes into pending_import and into the request, so that the answer can be
  // matched to this import.
  EXPECT_EQ(rig.models.pending_import, kModelsRequestStart + 1);
  EXPECT_EQ(pick->id, kModelsRequestStart + 1);

  rig.models.selected = 3;
  // The selection was changed from outside, and the texts read here already reflect it without a
  // separate frame.
  shown = panel.texts();
  EXPECT_NE(shown.find("Textures · model3"), std::string::npos);
  EXPECT_NE(shown.find("unchanged — written back as it is"), std::string::npos);
  // These two numbers are scopes in the button's id: the texture's row and its image id, 3 * 10.
  // They must be int, because ImGui hashes the raw bytes of the value and another width would give
  // another id.
  const int row = 0;
  const int image = 30;
  const ImGuiID window = ImGui::FindWindowByName(testing::kPanelWindow)->ID;
  const ImGuiID edit =
      ImHashStr("Edit in Images", 0, ImHashData(&image, sizeof image, ImHashData(&row, sizeof row, window)));
  ASSERT_TRUE(panel.click(edit));
  panel.frame();
  EXPECT_EQ(current, Workspace::Images);
  // The panel writes through the reference it was given to `current`, so the switch is visible
  // here at once.
  EXPECT_EQ(rig.images.selection, 30u);
}

// The right panel's default 264 points less its scroll bar, in the window's own fonts: the model
// rows' remove buttons stay inside their frames and the material numbers inside their column.
TEST(ModelsInspector, RowsAndMaterialValuesStayInsideTheSidePanelsDefaultWidth) {
  InspectorRig rig;
  // models[0] has id 3 and this is its first material, hence the "material-grid-3-0" looked up
  // below.
  rig.models.models[0].materials.push_back(core::MaterialInfo{.name = "Skin", .index = 0});
  rig.models.selected = 3;
  testing::FakeHost host;
  Workspace current = Workspace::Models;
  testing::PanelWindow panel([&] { models_inspector(rig.models, host, rig.images, current, Workspace::Images); },
                             ImVec2(250, 2400));
  // Other fonts change the widths of texts, so a frame has to be laid out with them before
  // anything is measured.
  testing::use_app_fonts();
  panel.frame();
  const std::string shown = panel.texts();
  // Shows that the material entry is open; were it closed, the width checks would pass with
  // nothing drawn to measure.
  EXPECT_NE(shown.find("Emissive"), std::string::npos);
  // Half a point is allowed for rounding.
  EXPECT_LE(testing::reach_past_edge(testing::kPanelWindow), 0.5f);
  ImGuiTable* grid = ImGui::TableFindByID(testing::PanelWindow::id({"material-grid-3-0", "grid"}));
  ASSERT_NE(grid, nullptr);
  // The window check above says nothing about a cell that outgrows its own column, so the furthest
  // content of the second column is compared with that column's usable edge.
  EXPECT_LE(grid->Columns[1].ContentMaxXUnfrozen, grid->Columns[1].WorkMaxX + 0.5f);
}

// Draws the settings panel on its own, with the state that must live from one frame to the next.
// The panel's callback holds `this`, so a rig must stay where it was made, and the panel comes
// last so the fields it uses exist first.
struct SettingsRig {
  ModelsPanelContext context;
  std::map<std::string, std::string> texts;
  int changes = 0;
  testing::PanelWindow panel{[this] {
    // Cleared before each draw, so `changes` counts the frames that reported a change, not the
    // number of edits.
    context.changed = false;
    context.draco_bits_text = &texts;
    models_settings_panel(context);
    changes += context.changed ? 1 : 0;
  }};
};

// Typed text is parked in the map under the field's name and becomes a setting only when editing
// ends. The cases run in order on one field: "abc" leaves the 2 stored by the case before it, and
// typing 2 again reports no change.
TEST(ModelsSettingsPanel, QuantizationFieldsTypedThenLetGo) {
  SettingsRig rig;
  rig.context.settings.draco.enabled = true;
  rig.panel.frame();
  const ImGuiID field = testing::PanelWindow::id({"draco_body", "##draco_bits", "##bits_position"});
  const struct {
    const char* typed;
    std::int32_t stored;
    int changes;
  } cases[] = {{"40", 16, 1}, {"1.9", 2, 1}, {"abc", 2, 0}, {"2", 2, 0}};
  for (const auto& c : cases) {
    // Starts from zero for each case, leaving out changes reported earlier.
    rig.changes = 0;
    ASSERT_TRUE(rig.panel.click(field)) << c.typed;
    rig.panel.ui().press_key(12, true);
    rig.panel.ui().type(c.typed);
    rig.panel.frame();
    EXPECT_EQ(rig.texts.count("position"), 1u) << c.typed;  // kept while focused
    // This key press ends the editing: the value is stored if the text can be read, and the parked
    // text is dropped in either case.
    rig.panel.ui().press_key(10);
    EXPECT_EQ(rig.context.settings.draco.quantization.position, c.stored) << c.typed;
    EXPECT_EQ(rig.changes, c.changes) << c.typed;
    EXPECT_TRUE(rig.texts.empty()) << c.typed;
  }
}

// Two rules that tie settings together: switching on welding also sets the normal method to
// Smooth, and the HUBO format disables the Draco switch without altering its value.
TEST(ModelsSettingsPanel, WeldTurnsSmartIntoSmoothAndHuboGreysDraco) {
  SettingsRig rig;
  rig.context.settings.normals.enabled = true;
  rig.panel.frame();
  ASSERT_TRUE(rig.panel.click(testing::PanelWindow::id({"normals_body", "Weld split vertices first"})));
  rig.panel.frame();
  EXPECT_TRUE(rig.context.settings.normals.weld);
  EXPECT_EQ(rig.context.settings.normals.method, core::NormalMethod::Smooth);
  // At least one, as the exact number of frames that report the change is not fixed here.
  EXPECT_GE(rig.changes, 1);

  // HUBO: the Draco switch is inert and the flag is kept.
  rig.context.settings.format = core::ModelFormat::Hubo;
  rig.context.settings.draco.enabled = true;
  rig.panel.frame();
  // The click's result is not asserted, since a greyed switch may not accept it; what counts is
  // the flag checked afterwards.
  rig.panel.click(testing::PanelWindow::id({"##draco"}));
  rig.panel.frame();
  EXPECT_TRUE(rig.context.settings.draco.enabled);
  const std::string shown = rig.panel.texts();
  EXPECT_NE(shown.find("Clip rotations"), std::string::npos);
  EXPECT_NE(shown.find("12 bits"), std::string::npos);
}

// The panel reports the click on a reset button even if the values were at their defaults. The
// host compares the recipes and starts a re-run only for a real difference.
TEST(ModelsSettingsPanel, ResetButtonsReportChangesTheHostFindsEqual) {
  ModelsWorkspace models = make_models();
  ModelEntry m;
  m.id = 1;
  // Both sections are switched on so that their bodies and reset buttons are drawn. The reset
  // keeps the switch and restores the rest, which already is at its defaults here.
  m.recipe.draco.enabled = true;
  m.recipe.normals.enabled = true;
  m.recipe.format = core::ModelFormat::Glb;
  models.models.push_back(m);
  models.selected = 1;
  {
    [[maybe_unused]] int reported = 0;
    testing::PanelWindow panel([&] {
      models_settings_host(models);
      ++reported;
    });
    panel.frame();
    for (const char* reset : {"Reset to defaults##draco", "Reset to defaults##normals"}) {
      const char* scope = std::string(reset).ends_with("draco") ? "draco_body" : "normals_body";
      ASSERT_TRUE(panel.click(testing::PanelWindow::id({scope, reset}))) << reset;
      panel.frame();
      // A generation still at 0 and no due time show that the host stored nothing.
      EXPECT_EQ(models.models[0].job.generation, 0u) << reset;
      EXPECT_FALSE(models.models[0].job.due) << reset;
    }
  }
  {
    // The panel itself reports the click as a change.
    SettingsRig rig;
    rig.context.settings.draco.enabled = true;
    rig.panel.frame();
    rig.changes = 0;
    ASSERT_TRUE(rig.panel.click(testing::PanelWindow::id({"draco_body", "Reset to defaults##draco"})));
    // The same click seen without the host: one change is reported although the settings, compared
    // on the next line, stay equal.
    EXPECT_EQ(rig.changes, 1);
    EXPECT_EQ(rig.context.settings, core::OptimizeSettings{.draco = {.enabled = true}});
  }
  // HUBO's reset at defaults reports nothing either way, and a changed field is restored.
  ModelsPanelContext c;
  c.settings.format = core::ModelFormat::Hubo;
  // Moves one field away from its default, so the first click has something to restore and the
  // second does not.
  c.settings.hubo.positions.value = hp::Float{};
  int changed = 0;
  testing::PanelWindow hubo([&] {
    c.changed = false;
    models_output_section(c);
    changed += c.changed;
  });
  hubo.frame();
  ASSERT_TRUE(hubo.click(testing::PanelWindow::id({"Reset to defaults##hubo"})));
  hubo.frame();
  EXPECT_TRUE(c.settings.hubo.is_default());
  EXPECT_EQ(changed, 1);
  ASSERT_TRUE(hubo.click(testing::PanelWindow::id({"Reset to defaults##hubo"})));
  hubo.frame();
  // Still 1: unlike the Draco and normals buttons, this one stays silent when there is nothing to
  // reset.
  EXPECT_EQ(changed, 1);
}

// The report has no state of its own. It is drawn from the cook statistics of the selected model's
// result, and only while the recipe's format is HUBO.
TEST(ModelsSettingsPanel, HuboReportIsTheOptimizedOutputsCookStatistics) {
  ModelsWorkspace models = make_models();
  ModelEntry m;
  m.id = 1;
  m.recipe.format = core::ModelFormat::Hubo;
  core::CookReport report;
  report.hubo_size = 2048;
  report.gzipped_size = 1024;
  report.vertex_cache_order = true;
  core::MeshCookStats mesh;
  mesh.name = "Rock";
  mesh.triangles = 12;
  mesh.source_vertices = 8;
  mesh.stored_vertices = 8;
  mesh.drawn_vertices = 8;
  mesh.position_bits = 14;
  // Held in metres and shown in millimetres: 0.0000005 * 1000 is 0.0005, written as 5.0e-4 mm.
  mesh.position_error = 0.0000005;
  mesh.normal_mode = 2;
  mesh.crease = 45;
  report.meshes.push_back(mesh);
  report.warnings.push_back("a note of the cook");
  m.optimized = core::OptimizeOutput{};
  // The result has to exist before its cook statistics can be set, hence the empty output on the
  // line before.
  m.optimized->cook = report;
  models.models.push_back(m);
  models.selected = 1;
  testing::PanelWindow panel([&] { models_settings_host(models); });
  panel.frame();
  std::string shown = panel.texts();
  for (const std::string& line :
       {format_size_or_dash(2048) + " · " + format_size_or_dash(1024) + " gzipped",
        std::string("1 mesh · vertex-cache order"), std::string("Rock"), std::string("14b"), std::string("5.0e-4 mm"),
        std::string("rebuilt 45°"), std::string("12 tris · 8 verts → 8 stored"), std::string("a note of the cook")})
    EXPECT_NE(shown.find(line), std::string::npos) << line;
  // Without cook statistics there is no report; as .glb there is none either.
  models.models[0].optimized->cook.reset();
  shown = panel.texts();
  EXPECT_EQ(shown.find("gzipped"), std::string::npos);
  models.models[0].optimized->cook = report;
  // The statistics are back in place by now, so it is the format alone that hides the report.
  models.models[0].recipe.format = core::ModelFormat::Glb;
  shown = panel.texts();
  EXPECT_EQ(shown.find("gzipped"), std::string::npos);
}

// The two groups are enabled separately. The steps go from both greyed, to the mode buttons alone,
// to both usable, on one window whose callback reads the flags anew each time it draws.
TEST(ModelsViewControls, PresetsAndGreyedGroups) {
  ViewerState viewer;
  // A copy taken before any click, to show that the greyed presets leave the camera where it was.
  const CompareCamera start = viewer.camera;
  std::uint8_t mode = 0;
  bool modes_enabled = false;
  bool options_enabled = false;
  testing::PanelWindow panel(
      [&] {
        models_view_mode_buttons(modes_enabled, mode);
        models_view_options(options_enabled, viewer);
      },
      ImVec2(1400, 200));
  panel.frame();
  const ImGuiID top_far = testing::PanelWindow::id({"models_view_options", "Top far"});
  const ImGuiID split = testing::PanelWindow::id({"Split"});
  // Greyed: clicks do nothing.
  panel.click(top_far);
  panel.click(split);
  EXPECT_EQ(mode, 0);
  EXPECT_EQ(viewer.camera.eye, start.eye);
  // The first group alone usable, as in UV mode.
  modes_enabled = true;
  // Draws once with the new flag so the button is active before it is clicked.
  panel.frame();
  ASSERT_TRUE(panel.click(split));
  EXPECT_EQ(mode, 2);
  panel.click(top_far);
  EXPECT_EQ(viewer.camera.eye, start.eye);
  // Twice "Top far": the same camera, and each click resets whatever moved it in between.
  options_enabled = true;
  panel.frame();
  ASSERT_TRUE(panel.click(top_far));
  EXPECT_EQ(viewer.camera.eye, (std::array<double, 3>{0, 3.2, 1.6}));
  // An orbit and a pan in motion between the clicks are dropped by the second.
  viewer.camera.target = {1, 2, 3};
  viewer.camera.yaw_velocity = 0.5;
  viewer.camera.pan_velocity = {0.1, 0, 0};
  viewer.camera.zoom = 0.5;
  ASSERT_TRUE(panel.click(top_far));
  EXPECT_EQ(viewer.camera.eye, (std::array<double, 3>{0, 3.2, 1.6}));
  EXPECT_EQ(viewer.camera.target, (std::array<double, 3>{0, 0, 0}));
  EXPECT_EQ(viewer.camera.yaw_velocity, 0);
  EXPECT_EQ(viewer.camera.pan_velocity, (std::array<double, 3>{0, 0, 0}));
  // The zoom returns to 1.0, so the preset gives the same framing whatever was zoomed before.
  EXPECT_EQ(viewer.camera.zoom, 1.0);
  ASSERT_TRUE(panel.click(testing::PanelWindow::id({"models_view_options", "Wireframe"})));
  EXPECT_EQ(viewer.render_mode, RenderMode::Wireframe);
  ASSERT_TRUE(panel.click(testing::PanelWindow::id({"models_view_options", "Toggle"})));
  EXPECT_EQ(viewer.hold_mode, 1);
}

// No model is selected, and the larger one comes second. A preset scaled by the first model, of
// size 1, would put the eye at 3.2 instead of 19.2 and too close to the other.
TEST(ModelsViewControls, TopBarPresetsReachAModelBeyondTheFirst) {
  ModelsWorkspace models = make_models();
  for (const auto& [id, size] : {std::pair<std::uint64_t, double>{1, 1}, {2, 6}}) {
    ModelEntry m;
    m.id = id;
    DrawScene scene;
    scene.size = size;
    m.before_scene = std::make_shared<const DrawScene>(std::move(scene));
    models.models.push_back(std::move(m));
  }
  core::MessageLog log;
  testing::PanelWindow panel(
      [&] {
        // The flow needs the right edge in screen coordinates: the cursor's x plus the width still
        // available.
        RowFlow flow(ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x);
        models_top_bar(models, log, flow);
      },
      ImVec2(1400, 200));
  panel.frame();
  ASSERT_TRUE(panel.click(testing::PanelWindow::id({"models_view_options", "Front far"})));
  EXPECT_EQ(models.viewer.camera.eye, (std::array<double, 3>{0, 3, 6 * 3.2}));  // the 6 m one, 6 times as far
}

// The ambient slider is shorter and finer under Pbr, 1 in steps of 0.02 against 4 in steps of
// 0.05, so its limits have to be looked up again when the shading model changes.
TEST(ModelsViewControls, LightRangesFollowTheShadingModel) {
  const LightRange phong = light_range(ShadingModel::BlinnPhong);
  const LightRange pbr = light_range(ShadingModel::Pbr);
  EXPECT_EQ(phong.ambient_max, 4);
  EXPECT_EQ(phong.ambient_step, 0.05);
  EXPECT_EQ(pbr.ambient_max, 1);
  EXPECT_EQ(pbr.ambient_step, 0.02);
  EXPECT_EQ(pbr.sun_max, 4);
}

}  // namespace
}  // namespace vantolin::ui
