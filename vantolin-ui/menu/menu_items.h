// Menus as data: a title and its entries, drawn by one renderer that only reports which entry
// was clicked.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vantolin::ui {

// A key combination; `command` is the platform's command key (Ctrl here).
struct MenuShortcut {
  bool alt = false;
  bool ctrl = false;
  bool shift = false;
  bool mac_cmd = false;
  bool command = false;
  char key = 0;  // an upper-case letter
  bool operator==(const MenuShortcut&) const = default;
};

struct MenuItem {
  const char* label = "";
  std::optional<MenuShortcut> shortcut;
  std::uint8_t action = 0;
  std::optional<bool> check_state;  // none: a button; else a check box, ticked when true
  bool enabled = true;
  bool separator_before = false;
};

struct Menu {
  std::vector<MenuItem> items;
  const char* title = "";
};

// The action chosen this frame, if any.
using MenuActionSlot = std::optional<std::uint8_t>;

// "Ctrl+O", "Ctrl+Shift+S": Ctrl (for ctrl or command), Alt, Shift, then the key.
std::string shortcut_text(const MenuShortcut& shortcut);

// One menu button a menu, inside the current menu bar; a click on an entry puts its action into
// the slot (replacing one already there) and closes the menu.
void show_menu_bar_menus(std::span<const Menu> menus, MenuActionSlot& action);

// The entries of one open menu.
void show_menu_items(const Menu& menu, MenuActionSlot& action);

}  // namespace vantolin::ui
