// The EnvMaps settings panel, its cube layout editor and the result view.
#include "vantolin-ui/envmaps/ui/panels.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <new>
#include <string>

#include <imgui.h>

#include "foundation/number_text.h"
#include "vantolin-core/image/colour/hdr_view.h"
#include "vantolin-core/image/envmap/envmap_fields.h"
#include "vantolin-ui/images/workspace.h"
#include "vantolin-ui/panels/rows.h"
#include "vantolin-ui/panels/side_split.h"
#include "vantolin-ui/panels/source_picker.h"
#include "vantolin-ui/widgets/drawn_text.h"
#include "vantolin-ui/widgets/fitted_text.h"
#include "vantolin-ui/widgets/fonts.h"
#include "vantolin-ui/widgets/row_flow.h"
#include "vantolin-ui/widgets/steady_block.h"

namespace vantolin::ui {

namespace {

// Draws the EnvMaps workspace anew each frame from the state held in `EnvMapsWorkspace`.
// `envmaps_workspace_ui` refreshes that state first, then hands it to the settings panel on the
// left and the result view in the centre. The panel edits a copy of the conversion settings,
// stores it when it differs and refreshes again, so its lower rows already describe the new
// result. The view turns the float result into 8-bit pixels at the view exposure and keeps the
// texture until the conversion or the exposure changes. The small functions between them hold the
// rules for cube slots, layouts and texture keys.
const ImVec4 kAmber{216 / 255.0f, 166 / 255.0f, 87 / 255.0f, 1.0f};
constexpr CubePreset kPresets[] = {CubePreset::Unity, CubePreset::Godot, CubePreset::Unreal};
constexpr FaceLayout kLayouts[] = {FaceLayout::Row, FaceLayout::Column, FaceLayout::CrossH, FaceLayout::CrossV,
                                   FaceLayout::Grid3x2};
constexpr World kWorlds[] = {World::YUpLeft, World::YUpRight, World::ZUpLeft};
constexpr Face kFaces[] = {Face::Px, Face::Nx, Face::Py, Face::Ny, Face::Pz, Face::Nz};

// Refers to the item drawn last, so it has to follow its widget directly. The text goes through
// "%s" so that a percent sign in it is not read as a format.
void tooltip(const char* text) {
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", text);
}

void strong_label(std::string_view text) {
  FontScope bold(FontFace::Bold, kBodyFontSize);
  draw_text(text);
}

// Leaves the cursor on the same line, so the next widget drawn lands beside the label; the frame
// padding lines the text up with a framed widget's text.
void label_then(std::string_view text) {
  ImGui::AlignTextToFramePadding();
  draw_text(text);
  ImGui::SameLine();
}

// ImGui hides what follows "##" but still hashes it into the ID: "env-to-cube" and "layout" give
// "##env-to-cube-layout".
std::string key_of(const char* id, const char* part) { return std::string("##") + id + "-" + part; }

// What follows the image's name in the Image box: its size, kept whole when the name is cut.
std::string input_size_text(const ImageEntry& input) {
  return " — " + std::to_string(input.size.width) + "×" + std::to_string(input.size.height) +
         (input.hdr ? " · HDR" : "");
}

std::string_view size_label(Projection to) {
  switch (to) {
    case Projection::Cube: return "Face";
    case Projection::Angular: return "Diameter";
    default: return "Width";
  }
}

// Counts quarter turns, so 3 reads "270°"; callers pass 0 to 3.
std::string degrees(unsigned turns) { return std::to_string(turns * 90) + "°"; }

}  // namespace

std::string format_output_size(std::uint32_t value) {
  return value == 0 ? "from the input" : std::to_string(value) + " px";
}

// A missing settings key counts as 0. The exposure's bits are widened to 64 before the shift so
// none fall off the top: 1.0f is 0x3F800000 and flips the bits 0x7F0000000000, while 0.0f leaves
// the settings key as it is.
std::uint64_t envmaps_texture_key(std::optional<std::uint64_t> settings_key, float exposure) {
  return settings_key.value_or(0) ^ (std::uint64_t{std::bit_cast<std::uint32_t>(exposure)} << 17);
}

// Takes the largest whole square that fits both ways, dropping remainders. With 3 columns and 2
// rows, 1536 × 1024 gives min(512, 512) = 512, and the cell in column 2, row 1 starts at (1024,
// 512). Slots count from 0 here and from 1 in the label.
std::vector<ViewOutline> cube_slot_outlines(std::uint32_t width, std::uint32_t height, const CubeLayout& cube) {
  const core::CubeSheetGeometry& sheet = core::cube_sheet_geometry(cube.layout);
  const std::uint32_t face = std::min(width / sheet.columns, height / sheet.rows);
  std::vector<ViewOutline> outlines;
  for (std::size_t slot = 0; slot < 6; ++slot) {
    const auto [column, row] = sheet.cells[slot];
    outlines.push_back({column * face, row * face, face, face,
                        "slot " + std::to_string(slot + 1) + " · " + std::string(core::face_label(cube.order[slot]))});
  }
  return outlines;
}

// Swapping rather than overwriting keeps each face in the order exactly once. From +X −X +Y,
// putting +Y into slot 0 gives +Y −X +X. A slot past the end is ignored, and a face already in its
// slot stays put.
void put_face_in_slot(CubeLayout& cube, std::size_t slot, Face face) {
  if (slot >= cube.order.size()) return;
  const auto held = std::find(cube.order.begin(), cube.order.end(), face);
  // Has to run before the slot is overwritten, as the face being replaced is read from there.
  if (held != cube.order.end()) *held = cube.order[slot];
  cube.order[slot] = face;
}

void choose_face_layout(CubeLayout& cube, FaceLayout layout) {
  // The whole cube is replaced, so the order, turns and axes are whatever `cube_face_layout`
  // returns with the new layout. The check spares a hand-made order when the current layout is
  // clicked again.
  if (cube.layout != layout) cube = core::cube_face_layout(cube, layout);
}

bool projection_selector(Projection& projection) {
  bool changed = false;
  // On as many lines as the panel's width needs.
  RowFlow flow(ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x);
  for (Projection p : {Projection::Equirect, Projection::Cube, Projection::Angular}) {
    const std::string label(core::projection_label(p));
    const ImVec2 size = ImGui::CalcTextSize(label.c_str());
    // The flow is told the same width the selectable is drawn with. That width is explicit because
    // a selectable of width 0 stretches over the rest of the line and leaves no room for the next
    // one.
    flow.place(size.x + 6);
    // A click on the projection already chosen also returns true from `Selectable`, so the second
    // test keeps it from counting as a change.
    if (ImGui::Selectable(label.c_str(), projection == p, 0, ImVec2(size.x + 6, 0)) && projection != p) {
      projection = p;
      changed = true;
    }
  }
  return changed;
}

void cube_layout_editor(const char* id, CubeLayout& cube) {
  ImGui::PushID(id);
  label_then("Layout");
  const std::string layout_label(core::face_layout_label(cube.layout));
  if (fitted_combo(key_of(id, "layout").c_str(), layout_label, ImGui::CalcItemWidth())) {
    for (FaceLayout layout : kLayouts)
      if (ImGui::Selectable(std::string(core::face_layout_label(layout)).c_str(), cube.layout == layout))
        choose_face_layout(cube, layout);
    // Stays inside the branch: ImGui wants `EndCombo` only for a combo that is open. The same
    // holds for the other combos and for `EndTable` below.
    ImGui::EndCombo();
  }

  label_then("Preset");
  for (CubePreset preset : kPresets) {
    // Keeps the presets on the label's line. Unity is skipped because `label_then` has already
    // done this for the first entry, so Unity must remain first in `kPresets`.
    if (preset != CubePreset::Unity) ImGui::SameLine();
    const std::string label(core::preset_label(preset));
    const ImVec2 size = ImGui::CalcTextSize(label.c_str());
    // The mark is worked out from the cube itself and no chosen preset is stored, so an edit by
    // hand that departs from a preset clears its mark by itself.
    if (ImGui::Selectable(label.c_str(), core::matches_preset(cube, preset), 0, ImVec2(size.x + 6, 0)))
      core::apply_preset(cube, preset);
    if (ImGui::IsItemHovered()) {
      const std::string hint =
          std::string(core::world_label(core::preset_world(preset))) + " axes, faces +X −X +Y −Y +Z −Z";
      ImGui::SetTooltip("%s", hint.c_str());
    }
  }

  label_then("Axes");
  const std::string world_label(core::world_label(cube.world));
  if (fitted_combo(key_of(id, "world").c_str(), world_label, ImGui::CalcItemWidth())) {
    for (World world : kWorlds)
      if (ImGui::Selectable(std::string(core::world_label(world)).c_str(), cube.world == world)) cube.world = world;
    ImGui::EndCombo();
  }

  // Only "Face order and turns" is visible; the part from "##" on keeps the input's section and
  // the output's section from sharing one open state.
  if (ImGui::CollapsingHeader(("Face order and turns" + key_of(id, "faces")).c_str())) {
    if (ImGui::BeginTable(key_of(id, "slots").c_str(), 3)) {
      for (std::size_t slot = 0; slot < 6; ++slot) {
        // The face and turn combos use the same keys in all six rows; the slot number in the ID
        // stack tells them apart.
        ImGui::PushID(static_cast<int>(slot));
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        ImGui::AlignTextToFramePadding();
        draw_text("Slot " + std::to_string(slot + 1));
        ImGui::TableNextColumn();
        if (fitted_combo(key_of(id, "face").c_str(), core::face_label(cube.order[slot]), 60)) {
          for (Face face : kFaces)
            if (ImGui::Selectable(std::string(core::face_label(face)).c_str(), cube.order[slot] == face))
              put_face_in_slot(cube, slot, face);
          ImGui::EndCombo();
        }
        ImGui::TableNextColumn();
        // The mask brings a stored count into 0 to 3, so 5 shows as 90°. The stored value itself
        // changes only when a turn is picked.
        if (fitted_combo(key_of(id, "turn").c_str(), degrees(cube.turns[slot] & 3u), 60)) {
          for (std::uint8_t turn = 0; turn < 4; ++turn)
            if (ImGui::Selectable(degrees(turn).c_str(), (cube.turns[slot] & 3u) == turn)) cube.turns[slot] = turn;
          ImGui::EndCombo();
        }
        ImGui::PopID();
      }
      ImGui::EndTable();
    }
    weak_label("Turns are clockwise, as the face sits in its slot.");
  }
  ImGui::PopID();
}

// Conversion settings go through a copy that is stored near the end, while the source, the by-hand
// switch, the exposure and the outlines switch are written to the workspace directly. The exposure
// is not part of the conversion's change key, so moving it redraws the view without converting
// again.
void envmaps_settings_panel(EnvMapsWorkspace& env, ImagesWorkspace& images, Host& host, const core::ImageCodecs& codecs,
                            core::MessageLog& log) {
  section_heading("Environment map");
  ImGui::PushTextWrapPos(0);
  weak_label(
      "Converts an image open in Images between equirectangular, cubemap and angular map — an HDR or EXR at "
      "its full range.");
  ImGui::PopTextWrapPos();

  const ImageEntry* input = env.input(images);
  label_then("Image");
  const std::string tail = input ? input_size_text(*input) : std::string();
  const std::string closed = input                    ? drawable_text(input->name) + tail
                             : images.entries.empty() ? "open one in Images"
                                                      : "choose an image";
  // The width has a floor of 40, so a very narrow panel cannot drive it to zero or below: 30
  // available would give 22 and becomes 40.
  if (fitted_combo("##env-image", closed, std::max(ImGui::GetContentRegionAvail().x - 8, 40.0f), CutAt::Middle,
                   tail.size())) {
    source_image_list(images.entries, input ? std::optional(input->id) : std::nullopt, env.source);
    ImGui::EndCombo();
  }
  ImGui::Separator();

  EnvMapSettings copy = env.settings;
  strong_label("From");
  bool by_hand = env.from_by_hand;
  if (ImGui::Checkbox("Set by hand", &by_hand)) {
    env.from_by_hand = by_hand;
    // The refresh reads the proportions only when the input or its content changed. Forgetting
    // what was read makes it read them again now; otherwise the projection set by hand would stay.
    if (!by_hand) env.detected_for.reset();
  }
  tooltip(
      "Off: read from the image's proportions — 2:1 equirectangular, 6:1 or 1:6 strip, 4:3 or 3:4 cross, 3:2 "
      "grid, square angular map.");
  // Only the projection choice is greyed out while the proportions decide it; the cube editor
  // below accepts edits in both modes.
  ImGui::BeginDisabled(!env.from_by_hand);
  // Both selectors draw the same three labels, so without the "from" and "to" scopes their ImGui
  // IDs would clash.
  ImGui::PushID("from");
  projection_selector(copy.from);
  ImGui::PopID();
  ImGui::EndDisabled();
  if (copy.from == Projection::Cube) cube_layout_editor("env-from-cube", copy.fromCube);
  ImGui::Separator();

  strong_label("To");
  ImGui::PushID("to");
  projection_selector(copy.to);
  ImGui::PopID();
  if (copy.to == Projection::Cube) cube_layout_editor("env-to-cube", copy.toCube);
  ImGui::Separator();

  label_then(size_label(copy.to));
  const std::uint32_t size_min = std::uint32_t(core::kEnvSize.slider_minimum),
                      size_max = std::uint32_t(core::kEnvSize.slider_maximum);
  // A stored size above the slider's maximum is shown as the maximum, but is left alone until the
  // control is moved.
  std::uint32_t size = std::min<std::uint32_t>(copy.size, size_max);
  const std::string size_text = format_output_size(size);
  // The finished text is passed as the format. It holds no percent sign, so ImGui prints it as it
  // stands, which lets 0 read "from the input". The clamp flag also bounds typed values.
  if (ImGui::DragScalar("##env-size", ImGuiDataType_U32, &size, 0.25f, &size_min, &size_max, size_text.c_str(),
                        ImGuiSliderFlags_AlwaysClamp))
    copy.size = std::min(size, size_max);

  label_then("Yaw");
  float yaw = static_cast<float>(copy.yaw);
  const float yaw_lowest = float(core::kEnvYaw.slider_minimum), yaw_highest = float(core::kEnvYaw.slider_maximum);
  char yaw_text[32];
  std::snprintf(yaw_text, sizeof yaw_text, "%.0f°", yaw);
  // Stored only when the slider moved, rounded to whole degrees: 44.6 becomes 45. A finer yaw that
  // came from elsewhere survives being displayed.
  if (slider_with_readout("##env-yaw", ImGuiDataType_Float, &yaw, &yaw_lowest, &yaw_highest, yaw_text, "-360°"))
    copy.yaw = std::round(static_cast<double>(yaw));

  label_then("Samples");
  const auto fewest_samples = std::uint32_t(core::kEnvSamples.slider_minimum);
  // The setting holds n while the label shows n × n, the samples per pixel: a stored 3 reads "9".
  for (std::uint32_t n = fewest_samples; n <= std::uint32_t(core::kEnvSamples.slider_maximum); ++n) {
    if (n > fewest_samples) ImGui::SameLine();
    const std::string text = std::to_string(n * n);
    ImGui::PushID(static_cast<int>(n));
    const ImVec2 text_size = ImGui::CalcTextSize(text.c_str());
    if (ImGui::Selectable(text.c_str(), copy.samples == n, 0, ImVec2(text_size.x + 6, 0))) copy.samples = n;
    tooltip("Per pixel, averaged: more for a smaller output.");
    ImGui::PopID();
  }

  // Stored before the refresh, which may write a projection read from the image's proportions;
  // storing the copy afterwards would overwrite that with the old choice.
  if (!(copy == env.settings)) env.settings = copy;
  env.refresh(images);
  ImGui::Separator();

  {
    // The result's line follows the settings above while the pointer is on the rows below.
    SteadyBlock result_line("##env_result");
    if (env.result) {
      ImGui::PushTextWrapPos(0);
      draw_text(std::string(core::projection_label(env.settings.to)) + " " + std::to_string(env.result->width) + "×" +
                std::to_string(env.result->height) + ", peak " + core::fixed_text(env.result_peak, 2));
      ImGui::PopTextWrapPos();
    } else if (env.error) {
      ImGui::PushStyleColor(ImGuiCol_Text, kAmber);
      ImGui::PushTextWrapPos(0);
      draw_text(*env.error);
      ImGui::PopTextWrapPos();
      ImGui::PopStyleColor();
    }
  }

  label_then("View exposure");
  float exposure = env.exposure;
  const float exposure_lowest = float(core::kEnvExposure.slider_minimum),
              exposure_highest = float(core::kEnvExposure.slider_maximum);
  char exposure_text[32];
  std::snprintf(exposure_text, sizeof exposure_text, "%.1f EV", exposure);
  // Rounded to tenths, so 1.26 becomes 1.3. Drags within the same tenth leave the texture key
  // unchanged and the 8-bit view is not made again.
  if (slider_with_readout("##env-exposure", ImGuiDataType_Float, &exposure, &exposure_lowest, &exposure_highest,
                          exposure_text, "-10.0 EV"))
    env.exposure = static_cast<float>(std::round(exposure * 10.0) / 10.0);
  tooltip(
      "How the result is shown, and the 8-bit view Send to Images makes. Saving .hdr or .exr keeps the full range.");

  const bool has_result = env.result.has_value();
  // Covers the save and send buttons up to `EndDisabled`, which must run on each path. ImGui does
  // not report disabled items as hovered here, so their tooltips stay away as well.
  ImGui::BeginDisabled(!has_result);
  if (ImGui::Button("Save .hdr…")) env.request_save(host, images, "hdr");
  tooltip("Radiance HDR, the full range.");
  ImGui::SameLine();
  if (ImGui::Button("Save .exr…")) env.request_save(host, images, "exr");
  tooltip("OpenEXR, half floats, ZIP: the full range.");
  if (ImGui::Button("Send to Images", ImVec2(ImGui::GetContentRegionAvail().x, 24))) {
    // A failed send goes to the log and the rest of the panel is still drawn.
    if (core::Result<std::uint64_t> sent = env.send_to_images(images, codecs, log); !sent)
      log.push(core::LogLevel::Error, "EnvMaps: " + sent.error());
  }
  tooltip(
      "Open the result in Images, at the view exposure, to optimise and save as 8-bit. Sending again replaces it "
      "there and keeps its settings.");
  ImGui::EndDisabled();

  ImGui::Checkbox("Face outlines", &env.face_outlines);
  tooltip("Point at a face to see its slot and name.");
}

// The costly step is the 8-bit conversion of the whole result, so it runs only when the slot has
// no texture for the current key. The size passed on is the result's own, whether or not a texture
// could be made.
void envmaps_result_view(EnvMapsWorkspace& env, const ImagesWorkspace& images, TexturePort* textures) {
  std::optional<ViewImage> image;
  std::vector<ViewOutline> outlines;
  if (env.result) {
    const core::HdrImage& result = *env.result;
    const std::uint64_t key = envmaps_texture_key(env.settings_key, env.exposure);
    std::optional<Texture> texture;
    // The key alone is not enough: without a settings key and at exposure 0 it is 0, which a slot
    // holding nothing might match.
    if (env.result_texture.texture && env.result_texture.key == key) {
      texture = env.result_texture.texture;
    } else {
      // The 8-bit view of a large result is a gigabyte; without the memory it is not shown.
      std::vector<std::uint8_t> view;
      try {
        view = core::hdr_to_srgb8(result.data, env.exposure);
      } catch (const std::bad_alloc&) {
        view.clear();
      }
      // An empty view skips the upload and leaves the slot untouched, so the next frame tries
      // again.
      if (!view.empty())
        texture =
            cached_texture(env.result_texture, textures, key, "envmaps-result", view, result.width, result.height);
    }
    image = view_image(texture, textures, result.width, result.height);
    if (env.settings.to == Projection::Cube)
      outlines = cube_slot_outlines(result.width, result.height, env.settings.toCube);
  }
  // A conversion error takes precedence over both prompts.
  const std::string empty =
      env.error.value_or(images.entries.empty() ? "Open an environment map in Images to convert it here."
                                                : "Choose an environment map in the Image box to convert it here.");
  show_texture_view(env.view, image, outlines, env.face_outlines, empty, nullptr);
}

void envmaps_workspace_ui(EnvMapsWorkspace& env, ImagesWorkspace& images, Host& host, const core::ImageCodecs& codecs,
                          core::MessageLog& log, TexturePort* textures) {
  // Picks up changes made to the images or settings outside this panel, so both sides start the
  // frame from the same result.
  env.refresh(images);
  left_panel_and_centre(
      "##envmaps", 300, 240, 640, [&] { envmaps_settings_panel(env, images, host, codecs, log); },
      [&] { envmaps_result_view(env, images, textures); });
}

}  // namespace vantolin::ui
