// The Animations workspace's tracks table.
#include "vantolin-ui/animations/ui/tracks_panel.h"

#include <algorithm>

#include <imgui.h>

#include "vantolin-ui/animations/clip_jobs.h"
#include "vantolin-ui/animations/ui/draw.h"
#include "vantolin-ui/animations/ui/texts.h"
#include "vantolin-ui/panels/rows.h"
#include "vantolin-ui/widgets/drawn_text.h"
#include "vantolin-ui/widgets/fonts.h"

namespace vantolin::ui {

using anim_draw::rgb;

namespace {

// Draws the tracks table: a header line with the summary and a filter box, a caption band, then
// one row per track in a scrolling child. A column plan is made each frame from the width at hand,
// and captions and rows both follow it, which keeps them lined up. Cells are chosen by a column's
// index in the table below, whatever its place on screen. The tracks come from the selected
// animation's report; without one, a short message stands in the header and no table is drawn.
struct Column {
  const char* caption;
  float width;
  CellDirection direction;
};

// The order is fixed by its users: the index constants below, the switch in track_cell and the
// narrow order in track_columns all count on it. Move a column and those must move too.
constexpr Column kColumns[] = {
    {"BONE", 180, CellDirection::LeftToRight},  {"", 64, CellDirection::LeftToRight},
    {"KEYS", 84, CellDirection::RightToLeft},   {"", 96, CellDirection::LeftToRight},
    {"BYTES", 150, CellDirection::RightToLeft}, {"WHAT HAPPENED", 280, CellDirection::LeftToRight},
    {"ERROR", 70, CellDirection::RightToLeft},
};
static_assert(std::size(kColumns) == kTrackColumns);
// Indexes into kColumns, not places on screen, which differ once the narrow order is in use.
constexpr std::size_t kBone = 0, kPath = 1, kKeys = 2, kWhatHappened = 5;
// Used twice, in the width sums and as the item spacing between cells; the two must agree or the
// plan misjudges what fits.
constexpr float kColumnGap = 8;
constexpr float kMargin = 12;
// How narrow the bone names and the path letters may go: a dozen letters of a name, "R cubic".
constexpr float kBoneLeast = 110;
constexpr float kPathLeast = 48;
// The outcome's first words, which must be in view where it stands.
constexpr float kWhatHappenedLeast = 140;

ImVec4 path_colour(const core::TargetPath& path) {
  if (path.is<core::TargetPath::Translation>()) return rgb(127, 209, 139);
  if (path.is<core::TargetPath::Rotation>()) return rgb(138, 180, 255);
  if (path.is<core::TargetPath::Scale>()) return rgb(216, 166, 87);
  return rgb(201, 155, 255);
}

void captions(const TrackColumns& plan) {
  for (std::size_t n = 0; n < plan.order.size(); ++n) {
    const std::size_t i = plan.order[n];
    if (n > 0) ImGui::SameLine();
    sized_cell(plan.width[i], kColumns[i].direction, [&] {
      // Letter spacing 0.4: one glyph at a time.
      FontScope font(FontFace::Sans, 10.0f);
      ImGui::PushStyleColor(ImGuiCol_Text, anim_draw::kCaption);
      bool first = true;
      for (const char* c = kColumns[i].caption; *c; ++c) {
        if (!first) ImGui::SameLine(0, 0.4f);
        first = false;
        // A one-character string with its end mark. This goes byte by byte, so captions must stay
        // plain ASCII.
        const char glyph[2] = {*c, 0};
        ImGui::TextUnformatted(glyph);
      }
      // An empty caption has drawn nothing, so an empty item stands in for the cell's contents.
      if (first) ImGui::Dummy(ImVec2(0, 0));
      ImGui::PopStyleColor();
    });
  }
}

// The column picks the contents and the direction, while the width comes from the plan, as the
// bone and path columns may have shrunk. Dimmed tracks lose their path and warning colours too.
void track_cell(const core::TrackReport& track, std::size_t column, float width) {
  const bool dim = track_dimmed(track.status);
  const ImVec4 main = dim ? anim_draw::kNote : anim_draw::kMain;
  const auto cell = [&](auto&& contents) { return sized_cell(width, kColumns[column].direction, contents); };
  switch (column) {
    case 0:
      if (cell([&] { anim_draw::sized_text(track.node_name, main, 11.0f); }).hovered)
        ImGui::SetTooltip("%s", drawable_text(track.node_name).c_str());
      return;
    case 1:
      if (cell([&] {
            anim_draw::sized_text(path_letter(track.path), dim ? anim_draw::kNote : path_colour(track.path), 11.0f);
            // Interpolation that is neither step nor cubic gets no word, so the letter stands
            // alone.
            const char* kind = std::holds_alternative<core::Interpolation::Step>(track.interpolation.kind) ? " step"
                               : track.interpolation.is_cubic()                                            ? " cubic"
                                                                                                           : nullptr;
            if (kind) {
              ImGui::SameLine(0, 0);
              anim_draw::sized_text(kind, anim_draw::kCaption, 10.0f);
            }
          }).hovered)
        ImGui::SetTooltip("%s", drawable_text(track.path.word()).c_str());
      return;
    case 2:
      cell([&] {
        anim_draw::mono_arrow_label(std::to_string(track.keys_before) + " → " + std::to_string(track.keys_after), main);
      });
      return;
    case 3:
      cell([&] {
        const ImVec2 at = ImGui::GetCursorScreenPos();
        // The 90-point bar sits in the middle of the 96-point cell, 3 points in from each side.
        const ImVec2 min(at.x + (96 - 90) / 2.0f, at.y + 5);
        ImDrawList* draw = ImGui::GetWindowDrawList();
        draw->AddRectFilled(min, ImVec2(min.x + 90, min.y + 6), ImGui::GetColorU32(rgb(42, 45, 54)), 3);
        // 32 keys cut to 8 fill 90 × 0.25 = 22.5 points.
        const float filled = 90 * key_bar_fraction(track.keys_before, track.keys_after);
        if (filled > 0)
          draw->AddRectFilled(min, ImVec2(min.x + filled, min.y + 6), ImGui::GetColorU32(rgb(107, 140, 214)), 3);
        // Draw-list shapes take no room in the layout, so this reserves the cell's size for them.
        ImGui::Dummy(ImVec2(96, 16));
      });
      return;
    case 4:
      cell([&] {
        anim_draw::mono_arrow_label(track_bytes(track.bytes_before) + " → " + track_bytes(track.bytes_after), main);
      });
      return;
    case 5:
      cell([&] {
        // Dimming comes first: a fixed track that is gone from the output is not shown as a
        // warning.
        const ImVec4 colour = dim ? anim_draw::kNote : track.fixed ? anim_draw::kWarning : anim_draw::kSecondary;
        anim_draw::sized_text(track_outcome_label(track), colour, 11.0f);
      });
      return;
    default: cell([&] { anim_draw::sized_text(track_error_text(track), main, 11.0f); });
  }
}

void track_row(const core::TrackReport& track, const TrackColumns& plan) {
  for (std::size_t n = 0; n < plan.order.size(); ++n) {
    if (n > 0) ImGui::SameLine();
    track_cell(track, plan.order[n], plan.width[plan.order[n]]);
  }
}

// The summary, cut before the "Changed only" box at the row's right end, whole on hover.
void tracks_header(const core::ClipReport& outcome, bool optimizing, bool& changed_only) {
  const std::string summary = tracks_summary(outcome, optimizing);
  float box = 0;
  {
    // Measured in the font the checkbox is drawn with below; another size would put the box in the
    // wrong place.
    FontScope font(FontFace::Sans, 11.0f);
    box = ImGui::GetFrameHeight() + ImGui::GetStyle().ItemInnerSpacing.x + ImGui::CalcTextSize("Changed only").x;
  }
  const float box_x = ImGui::GetWindowContentRegionMax().x - kMargin - box;
  const float room = box_x - ImGui::GetStyle().ItemSpacing.x - ImGui::GetCursorPosX();
  // Cut short of the checkbox, whole on hover.
  anim_draw::mono_arrow_label(summary, anim_draw::kMain, std::max(room, 0.0f));
  FontScope font(FontFace::Sans, 11.0f);
  ImGui::SameLine(std::max(ImGui::GetCursorPosX(), box_x));
  ImGui::Checkbox("Changed only", &changed_only);
}

}  // namespace

// All columns need 924 points and six gaps of 8, so 972. At 900 the shortfall is 72: the names
// give 70, down to 110, and the letters the other 2, down to 62. Both at their least save 86, so
// below 886 the row is wider than the room and the table scrolls sideways.
TrackColumns track_columns(float width) {
  TrackColumns plan;
  float full = 0;
  for (std::size_t i = 0; i < kTrackColumns; ++i) {
    plan.order[i] = i;
    plan.width[i] = kColumns[i].width;
    full += kColumns[i].width + (i > 0 ? kColumnGap : 0);
  }
  if (full <= width) return plan;
  // The names and the path letters give up what is missing, down to their least.
  const float short_by = full - width;
  // The names give first, and the letters only what is still missing after them.
  const float from_bone = std::min(short_by, kColumns[kBone].width - kBoneLeast);
  plan.width[kBone] -= from_bone;
  plan.width[kPath] -= std::min(short_by - from_bone, kColumns[kPath].width - kPathLeast);
  // Where the outcome would start out of sight, it follows the keys, before the bar and the bytes.
  float what_at = 0;
  // With both columns at their least the outcome starts at 488 + 40 = 528, so below 668 its first
  // 140 points no longer fit and the order changes.
  for (std::size_t i = 0; i < kWhatHappened; ++i) what_at += plan.width[i] + kColumnGap;
  if (what_at + kWhatHappenedLeast > width) {
    // Only the order changes: width stays indexed by column, so the widths need no shuffling. The
    // outcome now starts at 266 when both columns are at their least.
    const std::array<std::size_t, kTrackColumns> narrow{kBone, kPath, kKeys, kWhatHappened, 3, 4, 6};
    plan.order = narrow;
  }
  return plan;
}

void tracks_panel(AnimationsWorkspace& animations) {
  const ClipEntry* clip = selected_clip(animations);
  const bool optimizing = clip && clip_optimizing(*clip);
  const core::ClipReport* outcome = selected_outcome(animations);
  const ImVec2 top = ImGui::GetCursorScreenPos();
  ImGui::SetCursorScreenPos(ImVec2(top.x + kMargin, top.y + 5));
  // The group makes either header a single item, so its bottom edge can be read below to place the
  // line.
  ImGui::BeginGroup();
  if (!outcome) {
    anim_draw::sized_text("Tracks", anim_draw::kMain, 11.0f);
    ImGui::SameLine();
    anim_draw::sized_text(optimizing ? "optimizing…" : "Select a clip to see its tracks.", anim_draw::kNote, 11.0f);
  } else {
    tracks_header(*outcome, optimizing, animations.changed_only);
  }
  ImGui::EndGroup();
  const float line_y = ImGui::GetItemRectMax().y + 5;
  ImDrawList* draw = ImGui::GetWindowDrawList();
  draw->AddLine(ImVec2(ImGui::GetWindowPos().x, line_y),
                ImVec2(ImGui::GetWindowPos().x + ImGui::GetWindowSize().x, line_y), ImGui::GetColorU32(rgb(33, 35, 42)),
                1);
  ImGui::SetCursorScreenPos(ImVec2(top.x, line_y + 1));
  // Leaves before the style and the child are opened, so there is nothing to close.
  if (!outcome) return;
  // Read after the header has drawn its box, so a tick takes effect in the same frame.
  const std::vector<core::TrackReport> rows = changed_tracks(outcome->tracks, animations.changed_only);
  // Pushed before the child opens and popped after it closes, so captions and rows share the
  // spacing.
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(kColumnGap, 2));
  ImGui::BeginChild("##anim_tracks_scroll", ImVec2(0, 0), false, ImGuiWindowFlags_HorizontalScrollbar);
  const TrackColumns plan = track_columns(ImGui::GetContentRegionAvail().x - 2 * kMargin);
  const ImVec2 band = ImGui::GetCursorScreenPos();
  float total = 0;
  for (float width : plan.width) total += width + kColumnGap;
  // The child window has its own draw list; the one fetched above belongs to the parent and would
  // not scroll or clip with the rows.
  draw = ImGui::GetWindowDrawList();
  // At least as wide as the window, and wider when the columns are, so the band still reaches the
  // edge after scrolling sideways. It is drawn before the captions, to lie behind them.
  draw->AddRectFilled(band, ImVec2(band.x + std::max(total + 2 * kMargin, ImGui::GetWindowSize().x), band.y + 20),
                      ImGui::GetColorU32(rgb(22, 24, 29)));
  ImGui::SetCursorScreenPos(ImVec2(band.x + kMargin, band.y + 2));
  captions(plan);
  ImGui::SetCursorScreenPos(ImVec2(band.x + kMargin, band.y + 20));
  ImGui::BeginGroup();
  ImGuiListClipper clipper;
  // Only rows in view are drawn, which relies on rows of equal height.
  clipper.Begin(int(rows.size()));
  while (clipper.Step())
    for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
      // The row number keeps apart the ids of cells that repeat from row to row.
      ImGui::PushID(i);
      track_row(rows[std::size_t(i)], plan);
      ImGui::PopID();
    }
  ImGui::EndGroup();
  ImGui::EndChild();
  ImGui::PopStyleVar();
}

}  // namespace vantolin::ui
