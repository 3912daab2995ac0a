#pragma once
// The menu table: every menu of the environment as data, by the number the
// environment gives it. A menu is a flat list of items in display order; the
// depth of an item says which popup holds it (a popup's items follow it, one
// level deeper), as a menu script lists them.

enum MenuItemKind { kMenuCommand, kMenuPopup, kMenuSeparator };

struct MenuItemResource {
    int depth;  // 0 for the menu bar's own items
    MenuItemKind kind;
    int id;            // the command number; 0 for popups and separators
    const char* text;  // UTF-8, with '&' before the access key; null for separators
};

struct MenuResource {
    int id;
    const MenuItemResource* items;
    int count;
};

// The menu with this number, or null.
const MenuResource* FindMenuResource(int id);
// The whole table, sorted by number.
const MenuResource* MenuResourcesBegin();
const MenuResource* MenuResourcesEnd();
