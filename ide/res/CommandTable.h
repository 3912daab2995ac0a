#pragma once
// The command catalogue (res/Commands.def) as names and as a table: every
// command number and bar number once, by name, with the command's menu text.

// The numbers by name.
enum : int {
#define VELIX_COMMAND(name, number, text) name = number,
#define VELIX_WINDOW(name, number) name = number,
#include "res/Commands.def"
#undef VELIX_COMMAND
#undef VELIX_WINDOW
};

// The menu texts by name, for the resource tables (CommandText::ID_FILE_NEW).
namespace CommandText {
#define VELIX_COMMAND(name, number, text) inline constexpr char name[] = text;
#define VELIX_WINDOW(name, number)
#include "res/Commands.def"
#undef VELIX_COMMAND
#undef VELIX_WINDOW
}  // namespace CommandText

enum class CatalogueKind { Command, Window };

struct CommandResource {
    int id;
    CatalogueKind kind;
    const char* name;  // the name in the code, "ID_FILE_NEW"
    const char* text;  // the menu text; empty where no menu shows it
};

// The row with this number, or null.
const CommandResource* FindCommandResource(int id);
// The whole catalogue, sorted by number.
const CommandResource* CommandResourcesBegin();
const CommandResource* CommandResourcesEnd();
