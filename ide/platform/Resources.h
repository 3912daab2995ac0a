#pragma once
// The environment's string resources, by the numbers the environment uses.
#include <QList>
#include <QString>

// The string with this number; empty when there is none.
QString LoadResString(int id);
// n < 0: the whole string; otherwise its n-th "\n"-separated line (from 0),
// empty when the string has fewer lines.
QString LoadStringLine(int id, int n);

// One item of a menu: a command, a popup with its items, or a separator.
struct MenuNode {
    enum Kind { Command, Popup, Separator };
    Kind kind = Command;
    int id = 0;             // the command number of a command item
    QString text;           // with '&' before the access key
    QList<MenuNode> items;  // a popup's items

    bool operator==(const MenuNode& other) const {
        return kind == other.kind && id == other.id && text == other.text && items == other.items;
    }
};

// The top-level items of the menu with this number; empty when there is none.
QList<MenuNode> LoadMenuResource(int id);

// The command numbers of a toolbar's buttons in order, 0 for a separator;
// empty when there is no such toolbar.
QList<int> LoadToolBarResource(int id);

// One key of an accelerator table, in Qt's portable key text.
struct Accelerator {
    QString keys;
    int command = 0;
};
// The keys of the accelerator table with this number; empty when there is none.
QList<Accelerator> LoadAcceleratorResource(int id);
