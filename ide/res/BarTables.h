#pragma once
// Toolbars and accelerator tables as data, by the numbers the environment
// gives them. A toolbar is its list of command numbers in button order, 0
// for a separator. An accelerator is a key in Qt's portable text form
// ("Ctrl+Shift+F2"; "Num+" marks the numeric keypad, "Pause" is Break) with
// the command it runs.

struct ToolBarResource {
    int id;
    const int* buttons;
    int count;
};

struct AcceleratorItem {
    const char* keys;
    int command;
};

struct AcceleratorResource {
    int id;
    const AcceleratorItem* items;
    int count;
};

// The toolbar or accelerator table with this number, or null.
const ToolBarResource* FindToolBarResource(int id);
const AcceleratorResource* FindAcceleratorResource(int id);
// The whole tables, sorted by number.
const ToolBarResource* ToolBarResourcesBegin();
const ToolBarResource* ToolBarResourcesEnd();
const AcceleratorResource* AcceleratorResourcesBegin();
const AcceleratorResource* AcceleratorResourcesEnd();
