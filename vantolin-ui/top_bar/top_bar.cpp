// The top bar: what it shows is rebuilt from the application state every frame.
#include "vantolin-ui/top_bar/top_bar.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <imgui.h>

#include "vantolin-core/image/image_source.h"
#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/image_users.h"
#include "vantolin-ui/images/export_images.h"
#include "vantolin-ui/images/save_format.h"
#include "vantolin-ui/images/save_image.h"
#include "vantolin-ui/host/host.h"
#include "vantolin-ui/images/ui/compare_control.h"
#include "vantolin-ui/top_bar/profile_and_recipe_menus.h"
#include "vantolin-ui/widgets/drawn_text.h"
#include "vantolin-ui/widgets/imgui_internals.h"
#include "vantolin-ui/widgets/row_flow.h"

namespace vantolin::ui {
namespace {

const ImageEntry* selected_entry(const ImagesWorkspace& images) {
  return images.selection ? find_image(images, *images.selection) : nullptr;
}

std::string format_name(core::ImageFormat format) { return std::string(core::image_format_name(format)); }

constexpr core::ImageFormat kFormats[] = {core::ImageFormat::Png, core::ImageFormat::Tga, core::ImageFormat::Jpeg,
                                          core::ImageFormat::Webp, core::ImageFormat::Zorb};

bool button_in(RowFlow& flow, const char* label, float room = 0) {
  flow.place(RowFlow::button_width(label), room);
  return ImGui::Button(label);
}

void text_in(RowFlow& flow, std::string_view text, float room = 0) {
  const std::string shown = drawable_text(text);
  flow.place(RowFlow::label_width(shown.c_str()), room);
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(shown.c_str());
}

// The widest a button labelled `before` a format name `after` gets, or with `otherwise`.
float widest_format_button(const std::string& before, const std::string& after, const char* otherwise) {
  float widest = RowFlow::button_width(otherwise);
  for (const core::ImageFormat format : kFormats)
    widest = std::max(widest, RowFlow::button_width((before + format_name(format) + after).c_str()));
  return widest;
}

// Its busy label and its count at their widest: a minute and more of work, and two digits.
float widest_busy_label() { return std::max(RowFlow::label_width("working…"), RowFlow::label_width("working 99s")); }
float widest_count_label() { return std::max(RowFlow::label_width("No images"), RowFlow::label_width("99 loaded")); }

}  // namespace

void images_top_bar(App& app, Host& host, RowFlow& flow) {
  ImagesWorkspace& images = app.images;
  const ImageOwner owner = image_owner(images.selection, images, app.models, app.scenes);

  // What is selected, changed or busy never changes how many lines the bar takes: each item that
  // comes, goes or changes its words counts at its widest.
  const SaveButtonState save = save_button_state(images);
  ImGui::BeginDisabled(!save.enabled);
  const bool save_clicked = button_in(flow, save.label.c_str(), widest_format_button("Save as ", "…", "Save as…"));
  if (!save.hover.empty() && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
    ImGui::SetTooltip("%s", drawable_text(save.hover).c_str());
  ImGui::EndDisabled();
  if (save_clicked) save_selected_image(images, host);

  const float save_all_room = widest_format_button("Save all as ", "…", "Save all…");
  if (const std::optional<SaveAllButtonState> save_all = save_all_button_state(images)) {
    ImGui::BeginDisabled(!save_all->enabled);
    if (button_in(flow, save_all->label.c_str(), save_all_room)) request_save_all(images);
    ImGui::EndDisabled();
  } else {
    flow.reserve(save_all_room);
  }
  flow.separator();

  const ImVec2 content = app.screen ? ImVec2(app.screen->width, app.screen->height) : ImGui::GetIO().DisplaySize;
  ImGui::PushID("##compare");
  compare_control(images.selection.has_value(), images, owner, app.on_model, content, &flow);
  ImGui::PopID();

  if (const std::optional<std::string> busy = busy_label(images)) {
    ImGui::PushStyleColor(ImGuiCol_Text, kTopBarAccent);
    text_in(flow, *busy, widest_busy_label());
    ImGui::PopStyleColor();
  } else {
    flow.reserve(widest_busy_label());
  }
  ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyle().Colors[ImGuiCol_TextDisabled]);
  text_in(flow, images_count_label(images), widest_count_label());
  ImGui::PopStyleColor();
}

SaveButtonState save_button_state(const ImagesWorkspace& images) {
  const ImageEntry* entry = selected_entry(images);
  if (entry == nullptr) return {.label = "Save as…"};
  SaveButtonState state{.label = "Save as " + format_name(save_format(*entry)) + "…"};
  if (entry->encoded && !entry->encoded->problems.empty()) {
    for (const std::string& problem : entry->encoded->problems) {
      if (!state.hover.empty()) state.hover += '\n';
      state.hover += problem;
    }
    return state;
  }
  state.enabled = true;
  if (entry->encoded) state.hover = entry->encoded->note;
  return state;
}

std::optional<SaveAllButtonState> save_all_button_state(const ImagesWorkspace& images) {
  if (images.entries.size() < 2) return std::nullopt;
  const core::OutputFormat first = images.entries.front().settings.output.format;
  std::optional<core::ImageFormat> common = named_image_format(first);
  for (const ImageEntry& entry : images.entries)
    if (entry.settings.output.format != first) common.reset();
  return SaveAllButtonState{
      .label = common ? "Save all as " + format_name(*common) + "…" : std::string("Save all…"),
      .enabled = std::holds_alternative<ExportIdle>(images.export_state),
  };
}

bool request_save_all(ImagesWorkspace& images) { return request_images_export(images, kExportOwnFormats); }

std::optional<std::string> busy_label(const ImagesWorkspace& images) {
  if (!images.busy_since) return std::nullopt;
  const double elapsed = images.now - *images.busy_since;
  if (!(elapsed >= 2.0)) return std::string("working…");
  return "working " + std::to_string(static_cast<long long>(std::floor(elapsed))) + "s";
}

std::string images_count_label(const ImagesWorkspace& images) {
  if (images.entries.empty()) return "No images";
  return std::to_string(images.entries.size()) + " loaded";
}

void top_bar(App& app, Host& host) {
  const float top = ImGui::GetCursorScreenPos().y;
  const float right = ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x;
  RowFlow flow(right);

  ImGui::PushStyleColor(ImGuiCol_Text, kTopBarAccent);
  text_in(flow, "VANTOLIN");
  ImGui::PopStyleColor();
  flow.separator();

  for (const WorkspaceSeam& seam : app.workspaces) {
    const Workspace workspace = seam.tab;
    const std::string name(seam.word);
    const float width = RowFlow::label_width(name.c_str());
    flow.place(width);
    // Switching at once lets this frame's group below be the new workspace's.
    if (ImGui::Selectable(name.c_str(), app.workspace == workspace, 0, ImVec2(width, 0)) && app.workspace != workspace)
      app.workspace = workspace;
  }
  flow.separator();

  if (button_in(flow, "Open…")) host.show_dialog(dialog::Open{});
  flow.separator();

  // The shown workspace's own group; a workspace without one leaves the slot empty.
  if (const WorkspaceSeam* shown = find_workspace(app.workspaces, app.workspace))
    call_handler(shown->top_bar, app, host, flow);

  // The menus end the bar at its right edge, on the line the bar's items at their widest leave them.
  const float menus = profile_and_recipe_menus_width(app);
  flow.place_settled(menus);
  const float x = ImGui::GetCursorScreenPos().x;
  ImGui::SetCursorScreenPos(ImVec2(std::max(x, right - menus), ImGui::GetCursorScreenPos().y));
  profile_and_recipe_menus(app, host);
  // As many lines as the items take at their widest: the bar's height follows the window's width,
  // and what is selected below it never moves.
  imgui_internals::reach_down_to(top + flow.settled_height());
}

void top_bar_row(App& app, Host& host) {
  ImGui::BeginGroup();
  ImGui::Dummy(ImVec2(0, ImGui::GetFrameHeight()));
  ImGui::SameLine(0, 0);
  top_bar(app, host);
  ImGui::EndGroup();
}

}  // namespace vantolin::ui
