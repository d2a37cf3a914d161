// The Animations workspace's tracks table.
#include "vantolin-ui/animations/ui/tracks_panel.h"

#include <imgui.h>

#include "vantolin-ui/animations/clip_jobs.h"
#include "vantolin-ui/animations/ui/draw.h"
#include "vantolin-ui/animations/ui/texts.h"
#include "vantolin-ui/panels/rows.h"
#include "vantolin-ui/widgets/drawn_text.h"
#include "vantolin-ui/widgets/fonts.h"

namespace vantolin::ui {

using anim_draw::hover_text;
using anim_draw::rgb;

namespace {

struct Column {
  const char* caption;
  float width;
  CellDirection direction;
};

constexpr Column kColumns[] = {
    {"BONE", 180, CellDirection::LeftToRight},  {"", 64, CellDirection::LeftToRight},
    {"KEYS", 84, CellDirection::RightToLeft},   {"", 96, CellDirection::LeftToRight},
    {"BYTES", 150, CellDirection::RightToLeft}, {"WHAT HAPPENED", 280, CellDirection::LeftToRight},
    {"ERROR", 70, CellDirection::RightToLeft},
};

ImVec4 path_colour(const core::TargetPath& path) {
  if (path.is<core::TargetPath::Translation>()) return rgb(127, 209, 139);
  if (path.is<core::TargetPath::Rotation>()) return rgb(138, 180, 255);
  if (path.is<core::TargetPath::Scale>()) return rgb(216, 166, 87);
  return rgb(201, 155, 255);
}

void captions() {
  for (std::size_t i = 0; i < std::size(kColumns); ++i) {
    if (i > 0) ImGui::SameLine();
    sized_cell(kColumns[i].width, kColumns[i].direction, [&] {
      // Letter spacing 0.4: one glyph at a time.
      FontScope font(FontFace::Sans, 10.0f);
      ImGui::PushStyleColor(ImGuiCol_Text, anim_draw::kCaption);
      bool first = true;
      for (const char* c = kColumns[i].caption; *c; ++c) {
        if (!first) ImGui::SameLine(0, 0.4f);
        first = false;
        const char glyph[2] = {*c, 0};
        ImGui::TextUnformatted(glyph);
      }
      if (first) ImGui::Dummy(ImVec2(0, 0));
      ImGui::PopStyleColor();
    });
  }
}

void track_row(const core::TrackReport& track) {
  const bool dim = track_dimmed(track.status);
  const ImVec4 main = dim ? anim_draw::kNote : anim_draw::kMain;
  auto cell = [](std::size_t i, auto&& contents) {
    if (i > 0) ImGui::SameLine();
    return sized_cell(kColumns[i].width, kColumns[i].direction, contents);
  };
  if (cell(0, [&] { anim_draw::sized_text(track.node_name, main, 11.0f); }).hovered)
    ImGui::SetTooltip("%s", drawable_text(track.node_name).c_str());
  const std::string_view word = track.path.word();
  const CellResponse path = cell(1, [&] {
    anim_draw::sized_text(path_letter(track.path), dim ? anim_draw::kNote : path_colour(track.path), 11.0f);
    const char* kind = std::holds_alternative<core::Interpolation::Step>(track.interpolation.kind) ? " step"
                       : track.interpolation.is_cubic()                                            ? " cubic"
                                                                                                   : nullptr;
    if (kind) {
      ImGui::SameLine(0, 0);
      anim_draw::sized_text(kind, anim_draw::kCaption, 10.0f);
    }
  });
  if (path.hovered) ImGui::SetTooltip("%s", drawable_text(word).c_str());
  cell(2, [&] {
    anim_draw::mono_arrow_label(std::to_string(track.keys_before) + " → " + std::to_string(track.keys_after), main);
  });
  cell(3, [&] {
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const ImVec2 min(at.x + (96 - 90) / 2.0f, at.y + 5);
    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw->AddRectFilled(min, ImVec2(min.x + 90, min.y + 6), ImGui::GetColorU32(rgb(42, 45, 54)), 3);
    const float filled = 90 * key_bar_fraction(track.keys_before, track.keys_after);
    if (filled > 0)
      draw->AddRectFilled(min, ImVec2(min.x + filled, min.y + 6), ImGui::GetColorU32(rgb(107, 140, 214)), 3);
    ImGui::Dummy(ImVec2(96, 16));
  });
  cell(4, [&] {
    anim_draw::mono_arrow_label(track_bytes(track.bytes_before) + " → " + track_bytes(track.bytes_after), main);
  });
  cell(5, [&] {
    const ImVec4 colour = dim ? anim_draw::kNote : track.fixed ? anim_draw::kWarning : anim_draw::kSecondary;
    anim_draw::sized_text(track_outcome_label(track), colour, 11.0f);
  });
  cell(6, [&] { anim_draw::sized_text(track_error_text(track), main, 11.0f); });
}

}  // namespace

void tracks_panel(AnimationsWorkspace& animations) {
  const ClipEntry* clip = selected_clip(animations);
  const bool optimizing = clip && clip_optimizing(*clip);
  const core::ClipReport* outcome = selected_outcome(animations);
  const ImVec2 top = ImGui::GetCursorScreenPos();
  ImGui::SetCursorScreenPos(ImVec2(top.x + 12, top.y + 5));
  ImGui::BeginGroup();
  if (!outcome) {
    anim_draw::sized_text("Tracks", anim_draw::kMain, 11.0f);
    ImGui::SameLine();
    anim_draw::sized_text(optimizing ? "optimizing…" : "Select a clip to see its tracks.", anim_draw::kNote, 11.0f);
  } else {
    const std::string summary = tracks_summary(*outcome, optimizing);
    FontScope font(FontFace::Sans, 11.0f);
    const float box =
        ImGui::GetFrameHeight() + ImGui::GetStyle().ItemInnerSpacing.x + ImGui::CalcTextSize("Changed only").x;
    // Cut short of the checkbox, whole on hover.
    anim_draw::mono_arrow_label(
        summary, anim_draw::kMain,
        ImGui::GetWindowContentRegionMax().x - 12 - box - ImGui::GetCursorPosX() - ImGui::GetStyle().ItemSpacing.x);
    ImGui::SameLine(std::max(ImGui::GetCursorPosX(), ImGui::GetWindowContentRegionMax().x - 12 - box));
    ImGui::Checkbox("Changed only", &animations.changed_only);
  }
  ImGui::EndGroup();
  const float line_y = ImGui::GetItemRectMax().y + 5;
  ImDrawList* draw = ImGui::GetWindowDrawList();
  draw->AddLine(ImVec2(ImGui::GetWindowPos().x, line_y),
                ImVec2(ImGui::GetWindowPos().x + ImGui::GetWindowSize().x, line_y), ImGui::GetColorU32(rgb(33, 35, 42)),
                1);
  ImGui::SetCursorScreenPos(ImVec2(top.x, line_y + 1));
  if (!outcome) return;
  const std::vector<core::TrackReport> rows = changed_tracks(outcome->tracks, animations.changed_only);
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(8, 2));
  ImGui::BeginChild("##anim_tracks_scroll", ImVec2(0, 0), false, ImGuiWindowFlags_HorizontalScrollbar);
  const ImVec2 band = ImGui::GetCursorScreenPos();
  float total = 0;
  for (const Column& column : kColumns) total += column.width + 8;
  draw = ImGui::GetWindowDrawList();
  draw->AddRectFilled(band, ImVec2(band.x + std::max(total + 24, ImGui::GetWindowSize().x), band.y + 20),
                      ImGui::GetColorU32(rgb(22, 24, 29)));
  ImGui::SetCursorScreenPos(ImVec2(band.x + 12, band.y + 2));
  captions();
  ImGui::SetCursorScreenPos(ImVec2(band.x + 12, band.y + 20));
  ImGui::BeginGroup();
  ImGuiListClipper clipper;
  clipper.Begin(int(rows.size()));
  while (clipper.Step())
    for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
      ImGui::PushID(i);
      track_row(rows[std::size_t(i)]);
      ImGui::PopID();
    }
  ImGui::EndGroup();
  ImGui::EndChild();
  ImGui::PopStyleVar();
}

}  // namespace vantolin::ui
