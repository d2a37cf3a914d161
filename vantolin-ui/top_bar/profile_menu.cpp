// The Profiles menu body: one row per profile (plain, renaming or confirming a deletion) and the
// new-profile row.
#include "vantolin-ui/top_bar/profile_menu.h"

#include <algorithm>
#include <string>

#include <imgui.h>
#include <imgui_stdlib.h>

#include "vantolin-ui/widgets/drawn_text.h"
#include "vantolin-ui/widgets/imgui_internals.h"

namespace vantolin::ui {
namespace {

bool key_pressed(ImGuiKey key) { return ImGui::IsKeyPressed(ImGui::GetKeyIndex(key), false); }

void hover_text(const char* text) {
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", text);
}

void rename_row(ProfileMenuEdits& edits, ProfileMenuRequests& requests) {
  // Focus is taken only while the field is not already active, so the caret and selection live.
  if (!imgui_internals::is_active(ImGui::GetID("##rename"))) ImGui::SetKeyboardFocusHere();
  ImGui::SetNextItemWidth(-1);
  ImGui::InputText("##rename", &edits.rename->second);
  if (key_pressed(ImGuiKey_Enter)) {
    requests.rename = std::move(*edits.rename);
    edits.rename.reset();
  } else if (key_pressed(ImGuiKey_Escape)) {
    edits.rename.reset();
  }
}

float small_button_width(const char* label) {
  return ImGui::CalcTextSize(label).x + ImGui::GetStyle().FramePadding.x * 2;
}

float button_width(const char* label) {
  return ImGui::CalcTextSize(label, nullptr, true).x + ImGui::GetStyle().FramePadding.x * 2;
}

void profile_delete_row(const core::Profile& profile, ProfileMenuEdits& edits, ProfileMenuRequests& requests,
                        float right) {
  const std::string question = drawable_text("Delete \"" + profile.name + "\"?");
  const float spacing = ImGui::GetStyle().ItemSpacing.x;
  const float buttons = spacing + button_width("Delete") + spacing + button_width("Cancel");
  ImGui::AlignTextToFramePadding();
  if (ImGui::GetCursorPosX() + ImGui::CalcTextSize(question.c_str()).x + buttons <= right) {
    ImGui::TextUnformatted(question.c_str());
    ImGui::SameLine();
  } else {
    // A long name wraps, and the buttons go under it rather than past the window's edge.
    ImGui::PushTextWrapPos(right);
    ImGui::TextUnformatted(question.c_str());
    ImGui::PopTextWrapPos();
  }
  if (ImGui::Button("Delete")) {
    requests.remove = std::move(*edits.delete_pending);
    edits.delete_pending.reset();
  }
  ImGui::SameLine();
  if (ImGui::Button("Cancel")) edits.delete_pending.reset();
}

float actions_width() { return small_button_width("✎") + ImGui::GetStyle().ItemSpacing.x + small_button_width("✕"); }

// The body's width: 320 points, or the widest row, but no wider than the window less the popup's
// padding (a very long name is clipped in its row). It is measured from the rows themselves, as
// the popup takes its size from its contents and a row placed from the popup's edge would widen
// it a little every frame.
float body_width(std::span<const core::Profile> profiles) {
  const ImGuiStyle& style = ImGui::GetStyle();
  float width = 320;
  for (const core::Profile& profile : profiles) {
    float row = ImGui::CalcTextSize(drawable_text(profile.name).c_str(), nullptr, true).x + style.FramePadding.x * 2;
    if (!profile.built_in) row += style.ItemSpacing.x + actions_width();
    width = std::max(width, row);
  }
  const float most = ImGui::GetMainViewport()->WorkSize.x - style.WindowPadding.x * 2;
  return std::min(width, std::max(320.0f, most));
}

// The two small buttons at the right end of a user profile's row, ending at `right` (window x).
void profile_row_actions(const core::Profile& profile, ProfileMenuEdits& edits, float right) {
  const float remove_width = small_button_width("✕");
  ImGui::SameLine(right - actions_width());
  if (ImGui::SmallButton("✎")) edits.rename.emplace(profile.id, profile.name);
  hover_text("Rename");
  ImGui::SameLine(right - remove_width);
  if (ImGui::SmallButton("✕")) edits.delete_pending = profile.id;
  hover_text("Delete");
}

void profile_row(std::size_t index, const core::Profile& profile, ProfileMenuEdits& edits,
                 ProfileMenuRequests& requests, float right) {
  const std::string name = drawable_text(profile.name);
  const ImGuiStyle& style = ImGui::GetStyle();
  const float room = right - ImGui::GetCursorPosX() - (profile.built_in ? 0 : style.ItemSpacing.x + actions_width());
  // A name wider than its room is clipped by its button, from the left, so the row's buttons stay.
  const bool clip = button_width(name.c_str()) > room;
  ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0, 0, 0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_ButtonTextAlign, ImVec2(0, 0.5f));
  const bool clicked = ImGui::Button(name.c_str(), clip ? ImVec2(std::max(room, 1.0f), 0) : ImVec2(0, 0));
  ImGui::PopStyleVar();
  ImGui::PopStyleColor();
  if (clicked) {
    requests.apply = index;
    ImGui::CloseCurrentPopup();
  }
  if (!profile.built_in) profile_row_actions(profile, edits, right);
}

void new_profile_row(ProfileMenuEdits& edits, ProfileMenuRequests& requests, float width) {
  ImGui::SetNextItemWidth(width - 64);
  ImGui::InputTextWithHint("##new_profile", "New profile name", &edits.new_name);
  const bool entered = ImGui::IsItemDeactivated() && key_pressed(ImGuiKey_Enter);
  const bool present = profile_name_present(edits.new_name);
  ImGui::SameLine();
  ImGui::BeginDisabled(!present);
  const bool clicked = ImGui::Button("Save as");
  hover_text("Save the current settings as a new profile");
  ImGui::EndDisabled();
  if (present && (clicked || entered)) {
    requests.save_as_new = std::move(edits.new_name);
    edits.new_name.clear();
    ImGui::CloseCurrentPopup();
  }
}

}  // namespace

bool profile_name_present(std::string_view name) {
  return name.find_first_not_of(" \t\n\v\f\r") != std::string_view::npos;
}

void profile_menu(std::span<const core::Profile> profiles, ProfileMenuEdits edits, ProfileMenuRequests& requests) {
  const float width = body_width(profiles);
  const float right = ImGui::GetCursorPosX() + width;
  ImGui::Dummy(ImVec2(width, 0));
  for (std::size_t i = 0; i < profiles.size(); ++i) {
    const core::Profile& profile = profiles[i];
    ImGui::PushID(static_cast<int>(i));
    if (edits.rename && edits.rename->first == profile.id) rename_row(edits, requests);
    else if (edits.delete_pending && *edits.delete_pending == profile.id)
      profile_delete_row(profile, edits, requests, right);
    else profile_row(i, profile, edits, requests, right);
    ImGui::PopID();
  }
  ImGui::Separator();
  new_profile_row(edits, requests, width);
}

}  // namespace vantolin::ui
