// The Models settings panel and its output section.
#include "vantolin-ui/models/ui/models_settings_panel.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include <imgui.h>

#include "foundation/number_text.h"
#include "vantolin-ui/panels/rows.h"
#include "vantolin-ui/text/number_texts.h"
#include "vantolin-ui/widgets/drawn_text.h"
#include "vantolin-ui/widgets/fonts.h"
#include "vantolin-ui/widgets/fitted_text.h"

namespace vantolin::ui {

namespace {

// Draws the side panel that edits a model's optimise settings, using ImGui, so the widgets are
// built anew on every call. models_settings_panel goes through simplify, Draco, normals and output
// in that order, and its helpers write straight into the settings held by the context. An edit
// also raises the context's changed flag; nothing here lowers it, so the caller starts from false
// and reads it after the call. hubo_precision_row differs: it returns the new choice and leaves
// storing it to models_output_section. Half-typed quantisation text is the one piece of state kept
// between frames, in a map the context points to.
ImVec4 rgb(int r, int g, int b) { return ImVec4(r / 255.0f, g / 255.0f, b / 255.0f, 1.0f); }

void coloured_text(std::string_view text, ImVec4 colour, float size = 11.0f, FontFace face = FontFace::Sans) {
  FontScope font(face, size);
  ImGui::PushStyleColor(ImGuiCol_Text, colour);
  draw_text(text);
  ImGui::PopStyleColor();
}

// Refers to the item drawn just before the call, so it has to follow that item directly. The text
// goes in as an argument to "%s" because tooltips here contain percent signs, as in "95% of
// corners", which a format string would misread.
void hover_text(std::string_view text, ImGuiHoveredFlags flags = 0) {
  if (ImGui::IsItemHovered(flags)) ImGui::SetTooltip("%s", drawable_text(text).c_str());
}

// A checkbox whose text is in the heading style.
bool heading_checkbox(const char* id, std::string_view text, bool& value) {
  // The id starts with "##", so the checkbox shows no label of its own and the heading can be
  // drawn beside it in another font and colour.
  const bool changed = ImGui::Checkbox(id, &value);
  ImGui::SameLine();
  FontScope bold(FontFace::Bold, 11.0f);
  ImGui::PushStyleColor(ImGuiCol_Text, kAccentColour);
  ImGui::AlignTextToFramePadding();
  draw_text(text);
  ImGui::PopStyleColor();
  return changed;
}

// The callers share one caption, "Reset to defaults", and differ only after "##", which ImGui
// leaves out of the drawn text but counts in the id.
bool full_button(const char* label, float height) {
  return ImGui::Button(label, ImVec2(ImGui::GetContentRegionAvail().x, height));
}

// The key serves both as the ImGui id and as the key into the map of half-typed texts, so it must
// differ for each field.
constexpr std::array<std::pair<const char*, std::int32_t core::QuantizationBits::*>, 5> kBitsFields{{
    {"position", &core::QuantizationBits::position},
    {"normal", &core::QuantizationBits::normal},
    {"texcoord", &core::QuantizationBits::texcoord},
    {"color", &core::QuantizationBits::color},
    {"generic", &core::QuantizationBits::generic},
}};
// Drawn names, matched to kBitsFields by index: the two arrays must keep the same order and
// length.
constexpr std::array<const char*, 5> kBitsNames{"Position", "Normal", "Tex coord", "Color", "Generic"};

// Room for three digits, one more than any bit count.
float bits_field_width() { return ImGui::CalcTextSize("000").x + ImGui::GetStyle().FramePadding.x * 2; }

// A quantisation field: half-typed text survives frames in the workspace's map and is read when
// the field lets go of the keyboard.
void bits_field(ModelsPanelContext& c, std::size_t i) {
  const auto [key, member] = kBitsFields[i];
  std::int32_t& stored = c.settings.draco.quantization.*member;
  std::map<std::string, std::string>* texts = c.draco_bits_text;
  char buffer[64];
  const auto kept = texts ? texts->find(key) : std::map<std::string, std::string>::iterator{};
  // Half-typed text wins over the stored number, so a field being emptied before retyping is not
  // refilled at once. Without a map the stored number is shown.
  const std::string shown = texts && kept != texts->end() ? kept->second : std::to_string(stored);
  std::snprintf(buffer, sizeof buffer, "%s", shown.c_str());
  ImGui::SetNextItemWidth(bits_field_width());
  ImGui::InputText((std::string("##bits_") + key).c_str(), buffer, sizeof buffer);
  if (ImGui::IsItemActive() && texts) (*texts)[key] = buffer;
  // Text that cannot be read, or that gives the number already stored, changes nothing. Reading
  // only at this point keeps the first digit of "12" from being taken as a setting of 1.
  if (ImGui::IsItemDeactivated()) {
    if (const std::optional<std::int32_t> bits = read_quantization_bits(buffer); bits && *bits != stored) {
      stored = *bits;
      c.changed = true;
    }
    // Dropping the kept text makes the next frame show the stored number again, which is how
    // unreadable input reverts.
    if (texts) texts->erase(key);
  }
}

void draco_body(ModelsPanelContext& c) {
  core::DracoSettings& d = c.settings.draco;
  // The |= operator evaluates its right side even when changed is already true. With a
  // short-circuiting || the widget would vanish for a frame after an earlier edit.
  c.changed |= labelled_drag_f64("Compression level " + core::js_to_fixed(d.compression_level, 0) + "##draco_level",
                                 d.compression_level, 0, 10, 1);
  draw_text("Quantization (bits)");
  // Two names and fields a row, or one where the panel has no room for two whole names.
  float widest = 0;
  for (const char* name : kBitsNames) widest = std::max(widest, ImGui::CalcTextSize(name).x);
  // A pair is two cells, each padded left and right, hence four paddings. With names 60 wide,
  // fields 30 and padding 4, a pair takes 106, so four columns need at least 212 of free width.
  const float pair = widest + bits_field_width() + ImGui::GetStyle().CellPadding.x * 4;
  const int columns = 2 * pair <= ImGui::GetContentRegionAvail().x ? 4 : 2;
  if (ImGui::BeginTable("##draco_bits", columns)) {
    // Odd columns hold the number fields at a fixed width; even ones hold the names and stretch
    // over what is left.
    for (int column = 0; column < columns; ++column)
      ImGui::TableSetupColumn(nullptr,
                              column % 2 ? ImGuiTableColumnFlags_WidthFixed : ImGuiTableColumnFlags_WidthStretch,
                              column % 2 ? bits_field_width() : 0.0f);
    for (std::size_t i = 0; i < kBitsFields.size(); ++i) {
      ImGui::TableNextColumn();
      ImGui::AlignTextToFramePadding();
      draw_text(kBitsNames[i]);
      ImGui::TableNextColumn();
      bits_field(c, i);
    }
    ImGui::EndTable();
  }
  // Restores the level and the bit counts but leaves the enabled flag alone. It reports a change
  // even if the values were already the defaults.
  if (full_button("Reset to defaults##draco", 20)) {
    d.compression_level = 6;
    d.quantization = core::QuantizationBits{};
    c.changed = true;
  }
}

// Draws one entry of the method row. The Selectable is cut to the width of its label, since by
// default it would fill the line and leave no room for the next entry.
void method_choice(ModelsPanelContext& c, core::NormalMethod method, const char* label, bool enabled,
                   std::string_view hover, std::string_view disabled_hover) {
  core::NormalSettings& n = c.settings.normals;
  ImGui::BeginDisabled(!enabled);
  const bool current = n.method == method;
  const ImVec2 size(ImGui::CalcTextSize(label).x, 0);
  // A click on the method already chosen is ignored, so it does not count as a change.
  if (ImGui::Selectable(label, current, 0, size) && !current) {
    n.method = method;
    c.changed = true;
  }
  ImGui::EndDisabled();
  // ImGui reports a disabled item as not hovered unless the flag allows it, so the explanation of
  // why the entry is greyed out needs that flag.
  if (enabled) hover_text(hover);
  else hover_text(disabled_hover, ImGuiHoveredFlags_AllowWhenDisabled);
}

std::string_view weighting_text(core::NormalWeighting w) {
  switch (w) {
    case core::NormalWeighting::Angle: return "Angle weighted";
    case core::NormalWeighting::Area: return "Area weighted";
    case core::NormalWeighting::Uniform: return "Uniform";
    case core::NormalWeighting::AreaAngle: return "Area × angle weighted";
  }
  // Reached only for a value outside the four named ones. A new weighting needs a case above and
  // an entry in the list that normals_body offers.
  return "";
}

void normals_body(ModelsPanelContext& c) {
  core::NormalSettings& n = c.settings.normals;
  if (ImGui::Checkbox("Weld split vertices first", &n.weld)) {
    // Smart cannot be picked while welding is on, so a current choice of Smart moves to Smooth;
    // otherwise the active method would be the greyed-out one. Unticking the box does not bring
    // Smart back.
    if (n.weld && n.method == core::NormalMethod::Smart) n.method = core::NormalMethod::Smooth;
    c.changed = true;
  }
  hover_text(
      "Merge vertices that were split only by their normals — a flat-shaded mesh — so it can be smoothed and "
      "simplified as one surface. Shading also joins across UV seams. Discards the file's normals.");
  method_choice(c, core::NormalMethod::Smart, "Smart", !n.weld,
                "Recovers the artist's hard/smooth edges from the original normals and re-fits them to the decimated "
                "mesh. Pair with Lock hard edges.",
                "Smart learns from the file's normals, and Weld discards them.");
  ImGui::SameLine();
  method_choice(c, core::NormalMethod::Smooth, "Smooth", true,
                "Averaged per-vertex normals; optionally split at sharp angles.", "");
  ImGui::SameLine();
  method_choice(c, core::NormalMethod::Flat, "Flat", true, "Per-face (faceted) normals.", "");
  // Flat uses none of the controls below, so they are hidden. Their values stay in the settings
  // and show again when another method is picked.
  if (n.method != core::NormalMethod::Flat) {
    if (fitted_combo("##weighting", weighting_text(n.weighting), ImGui::CalcItemWidth())) {
      for (core::NormalWeighting w : {core::NormalWeighting::Area, core::NormalWeighting::Angle,
                                      core::NormalWeighting::AreaAngle, core::NormalWeighting::Uniform}) {
        if (ImGui::Selectable(drawable_text(weighting_text(w)).c_str(), n.weighting == w) && n.weighting != w) {
          n.weighting = w;
          c.changed = true;
        }
      }
      ImGui::EndCombo();
    }
    if (n.method == core::NormalMethod::Smooth) c.changed |= ImGui::Checkbox("Keep sharp edges", &n.keep_sharp);
    const bool smart = n.method == core::NormalMethod::Smart;
    // The angle applies to Smart at all times, but to Smooth only while sharp edges are kept. Both
    // methods share the one stored angle; only the label differs.
    if (smart || n.keep_sharp) {
      c.changed |= labelled_drag_f64(std::string(smart ? "Hard-edge angle " : "Sharp angle ") +
                                         core::js_to_fixed(n.sharp_angle, 0) + "°##sharp_angle",
                                     n.sharp_angle, 1, 180, 1);
    }
  }
  // Also clears weld, which has to go together with the return to Smart, as the two exclude each
  // other. Whether normals are recomputed at all is left as it was.
  if (full_button("Reset to defaults##normals", 20)) {
    n.sharp_angle = 20;
    n.weighting = core::NormalWeighting::Area;
    n.method = core::NormalMethod::Smart;
    n.weld = false;
    n.keep_sharp = true;
    c.changed = true;
  }
}

// Shows the size and summary of the written file, then a collapsible table for each mesh, then the
// clip lines and the warnings.
void hubo_report(const core::CookReport& report) {
  vertical_space(4);
  draw_text(format_size_or_dash(report.hubo_size) + " · " + format_size_or_dash(report.gzipped_size) + " gzipped");
  const ImVec4 secondary = rgb(122, 130, 150);
  coloured_text(hubo_summary_line(report), secondary);
  for (const core::MeshCookStats& mesh : report.meshes) {
    // The counts go into the ImGui ids so that meshes of the same name but different size can be
    // opened and closed separately.
    const std::string counts = std::to_string(mesh.triangles) + ":" + std::to_string(mesh.source_vertices);
    const std::string title = mesh.name + (mesh.skinned ? " · skinned" : "");
    // Up to three meshes start open; from four on they all start closed. The Once condition
    // applies this a single time, so a header the user has toggled stays that way.
    ImGui::SetNextItemOpen(report.meshes.size() < 4, ImGuiCond_Once);
    if (!ImGui::CollapsingHeader(drawable_text(title + "##hubo-mesh" + mesh.name + counts).c_str())) continue;
    if (ImGui::BeginTable(("hubo-grid" + mesh.name + counts).c_str(), 3, 0)) {
      ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(10, 2));
      // The first cell of the heading row stays empty, above the column of row names.
      ImGui::TableNextColumn();
      ImGui::TableNextColumn();
      coloured_text("bits", secondary);
      ImGui::TableNextColumn();
      coloured_text("worst", secondary);
      ImGui::TableNextColumn();
      draw_text("position");
      ImGui::TableNextColumn();
      // Zero bits means the positions are not quantised, so the cell names the float type instead
      // of a bit count.
      draw_text(mesh.position_bits == 0 ? std::string("f32") : std::to_string(mesh.position_bits) + "b");
      ImGui::TableNextColumn();
      // The factor of 1000 turns the error into millimetres: 0.0005 becomes 0.5.
      draw_text(small_length_text(mesh.position_error * 1000) + " mm");
      if (mesh.uv_stored) {
        ImGui::TableNextColumn();
        draw_text("uv");
        ImGui::TableNextColumn();
        draw_text(std::to_string(mesh.uv_bits) + "b");
        ImGui::TableNextColumn();
        draw_text(core::js_to_fixed(mesh.uv_error.value_or(0), 3) + " texel");
        const std::string size =
            std::to_string(mesh.texture_size) + " px" + (mesh.texture_size_known ? "" : ", assumed");
        hover_text("Texels of a " + size + " texture");
      }
      ImGui::TableNextColumn();
      draw_text("normal");
      ImGui::TableNextColumn();
      draw_text(hubo_normals_text(mesh));
      ImGui::TableNextColumn();
      draw_text(hubo_normal_worst_text(mesh));
      // Follows the last cell of the row, so the tooltip belongs to the worst-error figure and not
      // to the whole row.
      hover_text(
          "Against the normals the model had before writing. A rebuild's worst is often a sliver or a hard edge "
          "the crease angle smooths; 95% of corners are within the second figure.");
      ImGui::PopStyleVar();
      ImGui::EndTable();
    }
    coloured_text(hubo_mesh_footer(mesh), secondary);
  }
  for (const core::ClipCookStats& clip : report.clips) coloured_text(hubo_clip_line(clip), secondary);
  for (const std::string& warning : report.warnings) coloured_text(warning, rgb(86, 93, 107));
}

}  // namespace

bool labelled_slider_f64(const char* id, double& value, double minimum, double maximum, double step) {
  double t = value;
  ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x);
  // The slider moves a copy. While it is not being moved the function returns here, so a stored
  // value that lies between two steps is not snapped merely by being shown.
  if (!ImGui::SliderScalar(id, ImGuiDataType_Double, &t, &minimum, &maximum, "", ImGuiSliderFlags_AlwaysClamp))
    return false;
  const double r = step != 0 ? round_to_step(t, step) : t;
  // Compared after snapping: with a step of 0.01, dragging from 0.50 to 0.503 snaps back to 0.50
  // and reports no change. A step of zero turns snapping off.
  const bool changed = r != value;
  value = r;
  return changed;
}

// Edits a copy of the choice and returns it only if it differs from the one passed in. The mode of
// that choice is used as an index, so it must be valid for the options of this row.
std::optional<PrecisionChoice> hubo_precision_row(PrecisionRow row, PrecisionChoice current) {
  const PrecisionRowText text = precision_row_text(row);
  const std::span<const PrecisionOption> options = precision_options(row);
  draw_text(text.label);
  hover_text(text.hover);
  PrecisionChoice next = current;
  // Each row uses the same "##hubo" and "##value" ids, so the row's key has to be pushed to tell
  // them apart.
  ImGui::PushID(text.key.data(), text.key.data() + text.key.size());
  if (fitted_combo("##hubo", options[current.mode].label, 118)) {
    for (std::size_t i = 0; i < options.size(); ++i)
      if (ImGui::Selectable(drawable_text(options[i].label).c_str(), i == current.mode) && i != current.mode)
        next = {i, options[i].start};
    ImGui::EndCombo();
  }
  // Taken from the new choice, so a mode picked in this frame shows its own number field at once,
  // beginning at that mode's start value rather than the former mode's number.
  const PrecisionOption& mode = options[next.mode];
  if (mode.has_value) {
    ImGui::SameLine();
    char format[32];
    // Builds the format ImGui prints the number with: two decimals and a suffix of " mm" give
    // "%.2f mm".
    std::snprintf(format, sizeof format, "%%.%df%s", mode.decimals, drawable_text(mode.suffix).c_str());
    double v = next.value;
    ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x);
    if (ImGui::DragScalar("##value", ImGuiDataType_Double, &v, float(mode.speed), &mode.min, &mode.max, format,
                          ImGuiSliderFlags_AlwaysClamp))
      next.value = v;
  }
  ImGui::PopID();
  if (next == current) return std::nullopt;
  return next;
}

void models_output_section(ModelsPanelContext& c) {
  core::OptimizeSettings& s = c.settings;
  const struct {
    core::ModelFormat format;
    const char* label;
    std::string_view hover;
  } formats[] = {
      {core::ModelFormat::Glb, ".glb", "glTF binary, with Draco when it is on"},
      {core::ModelFormat::Hubo, ".hubo",
       "HUBO v2, Galvreth's shipped model format: precision chosen below, no Draco. The viewer's After is the file "
       "read back, as a game loads it."},
  };
  for (std::size_t i = 0; i < 2; ++i) {
    if (i > 0) ImGui::SameLine();
    const bool current = s.format == formats[i].format;
    if (ImGui::Selectable(formats[i].label, current, 0, ImVec2(ImGui::CalcTextSize(formats[i].label).x, 0)) &&
        !current) {
      s.format = formats[i].format;
      c.changed = true;
    }
    hover_text(formats[i].hover);
  }
  // The controls below concern .hubo files only. Their settings are kept while .glb is chosen.
  if (s.format != core::ModelFormat::Hubo) return;
  for (PrecisionRow row : kPrecisionRows) {
    if (const std::optional<PrecisionChoice> choice = hubo_precision_row(row, shown_precision(s.hubo, row))) {
      store_precision(s.hubo, row, *choice);
      c.changed = true;
    }
  }
  // The enum is shown as a tick and written back only on a click, so drawing the row never alters
  // it.
  bool reorder = s.hubo.reorder == core::Reorder::VertexCache;
  if (ImGui::Checkbox("Reorder for the vertex cache", &reorder)) {
    s.hubo.reorder = reorder ? core::Reorder::VertexCache : core::Reorder::None;
    c.changed = true;
  }
  hover_text(
      "Triangles in the order the GPU's vertex cache likes, then vertices in the order they are first used. "
      "Lossless; pays off for skinned meshes and heavy vertex shaders. On by default: the gzipped size comes "
      "out smaller about as often as bigger.");
  // The button comes first in the condition because it must be drawn even when there is nothing to
  // reset. Pressing it on default settings reports no change.
  if (full_button("Reset to defaults##hubo", 20) && !s.hubo.is_default()) {
    s.hubo = core::HuboSettings{};
    c.changed = true;
  }
  if (c.cook_report) hubo_report(*c.cook_report);
}

void models_settings_panel(ModelsPanelContext& c) {
  core::OptimizeSettings& s = c.settings;
  section_heading("Simplify");
  c.changed |= ImGui::Checkbox("Decimate", &s.decimate);
  hover_text("Reduce the triangle count. Off, the mesh keeps every triangle; normals, Draco and textures still apply.");
  if (s.decimate) {
    const std::string percent = std::to_string(keep_triangles_percent(s.ratio)) + "%";
    // The label is drawn in two parts, joined without a gap, so that only the percentage gets the
    // accent colour.
    draw_text("Keep triangles ");
    ImGui::SameLine(0, 0);
    ImGui::PushStyleColor(ImGuiCol_Text, kAccentColour);
    draw_text(percent);
    ImGui::PopStyleColor();
    c.changed |= labelled_slider_f64("##ratio", s.ratio, 0.02, 1.0, 0.01);
    // The error is stored as a fraction and labelled as a percentage: 0.01 reads "1.0%", and the
    // range runs from 0.1% to 20%.
    c.changed |=
        labelled_drag_f64("Max error " + core::js_to_fixed(s.error * 100, 1) + "%##error", s.error, 0.001, 0.2, 0.001);
    c.changed |= ImGui::Checkbox("Lock hard edges & borders", &s.lock_border);
  }
  vertical_space(6);
  const bool glb = s.format == core::ModelFormat::Glb;
  // Only the widget is disabled. The Draco flag keeps its value, so going back to .glb brings the
  // earlier choice back.
  ImGui::BeginDisabled(!glb);
  c.changed |= heading_checkbox("##draco", "DRACO COMPRESSION", s.draco.enabled);
  ImGui::EndDisabled();
  if (!glb)
    hover_text("Draco is for a .glb; an .hubo has its own precision, under Output.",
               ImGuiHoveredFlags_AllowWhenDisabled);
  ImGui::BeginDisabled(!(glb && s.draco.enabled));
  ImGui::PushID("draco_body");
  draco_body(c);
  ImGui::PopID();
  ImGui::EndDisabled();
  vertical_space(6);
  c.changed |= heading_checkbox("##normals", "RECOMPUTE NORMALS", s.normals.enabled);
  ImGui::BeginDisabled(!s.normals.enabled);
  ImGui::PushID("normals_body");
  normals_body(c);
  ImGui::PopID();
  ImGui::EndDisabled();
  vertical_space(6);
  section_heading("Output");
  models_output_section(c);
}

// Draws the name on one line and the summary runs on the next. The 28 taken off the width is kept
// free for the row's buttons, and hovering shows the name in full.
void model_summary_label(const ModelEntry& model) {
  const float width = ImGui::GetContentRegionAvail().x - 28;
  {
    FontScope font(FontFace::Sans, 12.0f);
    ImGui::PushStyleColor(ImGuiCol_Text, rgb(230, 230, 230));
    // A long name stops short of the row's buttons, cut with "…".
    fitted_label(model.name, width);
    ImGui::PopStyleColor();
    hover_text(model.name);
  }
  bool first = true;
  for (const SummaryRun& run : model_summary_runs(model)) {
    // The runs differ in colour and font, so each is an item of its own; joining them without
    // spacing makes them read as one line.
    if (!first) ImGui::SameLine(0, 0);
    first = false;
    coloured_text(run.text, rgb(run.colour[0], run.colour[1], run.colour[2]), 11.0f,
                  run.monospace ? FontFace::Mono : FontFace::Sans);
  }
}

}  // namespace vantolin::ui
