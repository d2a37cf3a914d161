// The Profiles and Recipe menus: two buttons with popups, and the operations they ask for.
#include "vantolin-ui/top_bar/profile_and_recipe_menus.h"

#include <cfloat>
#include <optional>
#include <string>
#include <string_view>

#include <imgui.h>

#include "vantolin-core/common/recipe/recipe_layers.h"
#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/app/profile_ops.h"
#include "vantolin-ui/app/recipe_actions.h"
#include "vantolin-ui/host/host.h"
#include "vantolin-ui/widgets/drawn_text.h"
#include "vantolin-ui/widgets/row_flow.h"

namespace vantolin::ui {
namespace {

namespace fs = std::filesystem;

// Each menu starts the frame with an empty request struct, draws its button and popup through
// `menu_button`, lets the body fill the struct, and passes it to a `carry_out_` function once the
// popup has ended. Profiles and settings are thus not changed halfway through drawing the rows
// that read them. What must outlast a frame lives elsewhere: profile edits in `App`, the answer to
// whether a recipe can be loaded in the popup's ImGui storage.
constexpr const char* kProfilesPopup = "##profiles_menu";
constexpr const char* kRecipePopup = "##recipe_menu";

// Only a workspace recipes are for has the menu.
bool shows_recipe_menu(const App& app) {
  const WorkspaceSeam* shown = find_workspace(app.workspaces, app.workspace);
  return shown && shown->recipe_asset;
}

// A folder that happens to bear a recipe's name does not count.
bool is_file(const Host& host, const fs::path& path) { return host.exists(path) && !host.is_dir(path); }

// The suffix goes after the whole file name, extension included: "rock.png" with ".recipe.ron"
// gives "rock.png.recipe.ron".
fs::path with_suffix(const fs::path& path, std::string_view suffix) {
  return fs::path(path.string() + std::string(suffix));
}

// The button and its popup, opened under it: ending at its right edge, or starting at its left
// one where that would leave the screen; whether the popup is open.
bool menu_button(const char* label, const char* popup, float min_width) {
  if (ImGui::Button(label)) ImGui::OpenPopup(popup);
  // Reads the rectangle of the last item, so nothing may be drawn between the button and this
  // line.
  const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
  // With a `min_width` of 320, a button ending at x = 300 would put the popup's left edge at -20,
  // so it starts at the button's left edge instead.
  const bool from_right = max.x >= min_width;
  ImGui::SetNextWindowPos(ImVec2(from_right ? max.x : min.x, max.y), ImGuiCond_Appearing,
                          ImVec2(from_right ? 1.0f : 0.0f, 0));
  ImGui::SetNextWindowSizeConstraints(ImVec2(min_width, 0), ImVec2(FLT_MAX, FLT_MAX));
  // When the popup is closed, BeginPopup drops the position and size set above, so they do not
  // reach another window. The caller calls EndPopup only after true.
  return ImGui::BeginPopup(popup);
}

void hover_text(const std::string& text) {
  // Disabled items are included so that a greyed "Load recipe" can still say why. The text goes
  // through "%s" because a path may contain percent signs.
  if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) ImGui::SetTooltip("%s", drawable_text(text).c_str());
}

void profiles_menu(App& app, Host& host) {
  ProfileMenuRequests requests;
  if (menu_button("Profiles", kProfilesPopup, 320)) {
    // The edits are references to the `App` fields, so typed text and a pending question survive
    // to the next frame.
    profile_menu(app.profiles.profiles, {app.new_profile_name, app.profile_rename, app.profile_delete_pending},
                 requests);
    ImGui::EndPopup();
  } else {
    // A closed menu ends a rename and a question about deleting.
    app.profile_rename.reset();
    app.profile_delete_pending.reset();
  }
  // Runs with the popup closed too; the requests are then empty and nothing happens.
  carry_out_profile_requests(app, host, requests);
}

void recipe_menu(App& app, Host& host) {
  const core::Result<fs::path> target = resolve_recipe_target(app, std::nullopt);
  RecipeMenuRequests requests;
  if (menu_button("Recipe", kRecipePopup, 280)) {
    if (!target) {
      ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyle().Colors[ImGuiCol_TextDisabled]);
      draw_text(target.error());
      ImGui::PopStyleColor();
    } else {
      const fs::path own = with_suffix(*target, core::kOwnRecipeSuffix);
      const fs::path folder = core::folder_recipe_path(core::path_parent(*target).value_or(fs::path()));
      if (ImGui::Button("Save recipe beside the asset")) requests.save_beside = true;
      hover_text("Write the current settings to " + own.string() + ": how a build makes what ships from it.");
      if (ImGui::Button("Save as the folder's recipe")) requests.save_folder = true;
      hover_text("Write the current settings to " + folder.string() +
                 ": what every file in that folder, and in the folders below it, starts from. A file's own recipe "
                 "says only what differs.");
      // Looking for recipes reads folders up to the root, so it is done when the menu opens or its
      // asset changes, not on every frame it stays open.
      ImGuiStorage& storage = *ImGui::GetStateStorage();
      const ImGuiID asset_id = ImGui::GetID("##asset"), loadable_id = ImGui::GetID("##loadable");
      // The path is kept as a hash, since ImGui's storage holds plain numbers and not strings.
      const int asset_hash = static_cast<int>(ImGui::GetID(target->string().c_str()));
      // The appearing test matters even for an unchanged asset: a recipe may have been added or
      // removed while the menu was closed.
      if (ImGui::IsWindowAppearing() || storage.GetInt(asset_id) != asset_hash) {
        storage.SetInt(asset_id, asset_hash);
        storage.SetBool(loadable_id, asset_has_recipe(host, *target));
      }
      const bool loadable = storage.GetBool(loadable_id);
      ImGui::BeginDisabled(!loadable);
      if (ImGui::Button("Load recipe")) requests.load = true;
      ImGui::EndDisabled();
      hover_text(loadable ? "Put " + own.string() + " into the settings." : std::string("No recipe beside it yet."));
      // Closing after a save also means that the next opening looks again and finds the new
      // recipe.
      if (requests.save_beside || requests.save_folder || requests.load) ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
  }
  if (target) carry_out_recipe_requests(app, host, *target, requests);
}

}  // namespace

void carry_out_profile_requests(App& app, Host& host, const ProfileMenuRequests& requests) {
  if (requests.apply && *requests.apply < app.profiles.profiles.size()) {
    const core::Profile& picked = app.profiles.profiles[*requests.apply];
    // Copies, because `picked` refers into the profile list of the same `app` that `apply_profile`
    // may modify, and the name is still needed for the message.
    const std::string id = picked.id, name = picked.name;
    if (const core::Result<std::uint64_t> n = apply_profile(app, id)) {
      if (*n > 0) {
        app.log.push(core::LogLevel::Info, "Loaded \"" + name + "\" — applied to " + std::to_string(*n) + " image" +
                                               (*n == 1 ? "" : "s") + ".");
      } else {
        app.log.push(core::LogLevel::Info, "Loaded \"" + name + "\" — the next images opened get it.");
      }
    }
  }
  // Generic, so that results with different value types can share it.
  auto warn = [&app](const auto& result) {
    if (!result) app.log.push(core::LogLevel::Warning, result.error());
  };
  if (requests.save_as_new) warn(save_profile(app, host, *requests.save_as_new));
  if (requests.rename) warn(rename_profile(app, host, requests.rename->first, requests.rename->second));
  if (requests.remove) warn(delete_profile(app, host, *requests.remove));
}

void carry_out_recipe_requests(App& app, Host& host, const fs::path& asset, const RecipeMenuRequests& requests) {
  auto log_error = [&app](const auto& result) {
    if (!result) app.log.push(core::LogLevel::Error, result.error());
  };
  // Saving comes before loading, so a load asked for together with a save would see the files just
  // written.
  if (requests.save_beside) log_error(save_asset_recipe(app, host, asset));
  if (requests.save_folder) log_error(save_folder_recipe(app, host, asset));
  if (requests.load) log_error(apply_asset_recipe(app, host, asset));
}

bool asset_has_recipe(const Host& host, const fs::path& asset) {
  const std::optional<fs::path> stop = host.recipe_root(asset);
  bool found = false;
  // With the root at /a, the asset /a/b/c.png has /a/b and then /a looked at. Without a root, the
  // walk goes on until a folder has no parent.
  for (std::optional<fs::path> folder = core::path_parent(asset); folder; folder = core::path_parent(*folder)) {
    found = found || is_file(host, core::folder_recipe_path(*folder));
    // Tested after the lookup, so the root folder's own recipe counts.
    if (stop && core::same_path(*folder, *stop)) break;
  }
  return found || is_file(host, with_suffix(asset, core::kOwnRecipeSuffix)) ||
         is_file(host, with_suffix(asset, core::kOlderOwnRecipeSuffix));
}

// Must add up the same widths and spacing as `profile_and_recipe_menus` lays out, or the menus
// would not end at the bar's right edge.
float profile_and_recipe_menus_width(const App& app) {
  float width = RowFlow::button_width("Profiles");
  if (shows_recipe_menu(app)) width += RowFlow::button_width("Recipe") + ImGui::GetStyle().ItemSpacing.x;
  return width;
}

void profile_and_recipe_menus(App& app, Host& host) {
  // Right to left: "Profiles" at the end, done first; "Recipe" directly to its left.
  const ImVec2 start = ImGui::GetCursorScreenPos();
  // Read once, before `profiles_menu` can change the application state, so the gap left for
  // "Recipe" and the decision to draw it agree.
  const bool recipe = shows_recipe_menu(app);
  if (recipe)
    ImGui::SetCursorScreenPos(
        ImVec2(start.x + RowFlow::button_width("Recipe") + ImGui::GetStyle().ItemSpacing.x, start.y));
  profiles_menu(app, host);
  if (!recipe) return;
  // Goes back to the gap left of "Profiles".
  ImGui::SetCursorScreenPos(start);
  recipe_menu(app, host);
}

}  // namespace vantolin::ui
