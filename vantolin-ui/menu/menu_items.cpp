// The renderer of the menus: buttons with their shortcut text, check boxes and separators.
#include "vantolin-ui/menu/menu_items.h"

#include <imgui.h>

namespace vantolin::ui {

std::string shortcut_text(const MenuShortcut& shortcut) {
  std::string text;
  if (shortcut.ctrl || shortcut.command) text += "Ctrl+";
  if (shortcut.alt) text += "Alt+";
  if (shortcut.shift) text += "Shift+";
  text += shortcut.key;
  return text;
}

void show_menu_bar_menus(std::span<const Menu> menus, MenuActionSlot& action) {
  for (const Menu& menu : menus) {
    if (!ImGui::BeginMenu(menu.title)) continue;
    show_menu_items(menu, action);
    ImGui::EndMenu();
  }
}

void show_menu_items(const Menu& menu, MenuActionSlot& action) {
  for (const MenuItem& item : menu.items) {
    if (item.separator_before) ImGui::Separator();
    bool clicked = false;
    if (item.check_state) {
      // A box that shows the state as read when the menu was built: it edits a copy, and the
      // click only reports. (A menu item would show no box while unticked.)
      bool ticked = *item.check_state;
      ImGui::BeginDisabled(!item.enabled);
      clicked = ImGui::Checkbox(item.label, &ticked);
      ImGui::EndDisabled();
      if (clicked) ImGui::CloseCurrentPopup();
    } else {
      const std::string shortcut = item.shortcut ? shortcut_text(*item.shortcut) : std::string();
      clicked = ImGui::MenuItem(item.label, item.shortcut ? shortcut.c_str() : nullptr, false, item.enabled);
    }
    // A clicked entry closes the menu; the rest of it is still drawn this frame.
    if (clicked) action = item.action;
  }
}

}  // namespace vantolin::ui
