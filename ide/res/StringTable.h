#pragma once
// The string table: every user-visible text with its number. Texts are UTF-8
// and stand exactly as the environment shows them; lists are one string whose
// lines are separated by "\n".

struct StringResource {
    int id;
    const char* text;
};

// The entry with this number, or null.
const StringResource* FindStringResource(int id);
// The whole table, sorted by number (for tests and lookups by text).
const StringResource* StringResourcesBegin();
const StringResource* StringResourcesEnd();
